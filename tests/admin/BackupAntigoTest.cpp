/*
 * Tests for the old-format backup archive: a round trip with one volume and with several, the
 * rules for what a restore brings back, archives built by hand byte by byte, damaged archives
 * refused without writing anything, a cancelled or failed backup keeping the previous archive, a
 * missing header being reported, and the name helpers. The fixture builds a source data tree and
 * points DiretorioRaiz at a separate system folder. ScriptedMessages collects the message boxes so
 * tests can count and read them.
 */
#include "admin/BackupAntigo.h"
#include "admin/Lzrw1kh.h"
#include "core/Contexto.h"

#include "TestSupport.h"
#include "platform/messages/ScriptedMessages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using backupantigo::ErroBackup;
using backupantigo::TBackupFile;

// Four bytes, low byte first, as the archive stores its integers: 1 gives 01 00 00 00 and -5 gives
// FB FF FF FF.
QByteArray inteiro(qint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}
// A length-prefixed string, four bytes of size and then the bytes. "T" takes 5 bytes, which is why
// later cases use bom.mid(5) to skip the title.
QByteArray texto(const QByteArray& t) { return inteiro(qint32(t.size())) + t; }

// Every file under `pasta` with its contents, names relative, sorted.
QMap<QString, QByteArray> arvore(const QString& pasta) {
    QMap<QString, QByteArray> m;
    // Hidden is included and subfolders are walked, so a stray hidden or nested file left by a
    // restore still shows up in the comparison.
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        f.open(QIODevice::ReadOnly);
        // Keys are relative with forward slashes, so trees under different roots can be compared.
        // QMap keeps them sorted, so nomes() gives a stable order.
        m.insert(QDir(pasta).relativeFilePath(caminho), f.readAll());
    }
    return m;
}
QStringList nomes(const QMap<QString, QByteArray>& m) { return m.keys(); }

class BackupAntigo : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed keeps the 100 KB file identical on every run, so the volume counts and
        // sizes checked below are reproducible.
        QRandomGenerator g(42);
        QByteArray grande;
        // Repeated words compress, while the random noise mostly does not. The mix makes
        // compression and volume splitting both happen.
        while (grande.size() < 100000) {
            grande += "LANCAMENTO " + QByteArray::number(g.bounded(1000)) + ' ';
            grande += QByteArray(int(g.bounded(40)), char('a' + g.bounded(26)));
            QByteArray ruido(int(g.bounded(60)), Qt::Uninitialized);
            for (char& c : ruido)
                c = char(g.bounded(256));
            grande += ruido;
        }
        // Edge cases: an empty file, an upper-case .DB extension, the TbStr dictionary, a
        // CepBrasil file the restore never brings back, and a .txt that no mask matches.
        origem.write("dados/Tabelas/Vazio.db", {});
        origem.write("dados/Tabelas/Grande.db", grande);
        origem.write("dados/Tabelas/TbEmp.DB", "empresas");
        origem.write("dados/Tabelas/TbStr.db", "dicionario");
        origem.write("dados/Tabelas/CepBrasil.db", "ceps: not stored");
        origem.write("dados/Tabelas/Outro.txt", "not matched");
        origem.write("dados/Tabelas/005/TbLct.db", "lancamentos 5");
        origem.write("dados/Tabelas/006/TbLct.db", "lancamentos 6");
        origem.write("dados/Reports/Razao.rnf", "layout");
        // Backslash form, matching how the masks and the stored names are written.
        raiz = origem.file("dados") + "\\";
        // A data folder of its own: the archive's writing lock lives in its system folder.
        sistema.write("Tabelas/.mantem", {});
        // DiretorioRaiz is process-wide; TearDown clears it so it does not leak into other tests.
        DiretorioRaiz = sistema.path() + "/";
    }
    void TearDown() override { DiretorioRaiz.clear(); }
    QStringList mascaras() const {
        return {raiz + "Tabelas\\*.db", raiz + "Tabelas\\005\\*.db", raiz + "Tabelas\\006\\*.db",
                raiz + "Reports\\*.rnf"};
    }
    QString arquivo() const { return destino.file("copia.bck"); }
    QString pastaNova() const { return destino.file("novo"); }

    testsupport::TempFolder origem;
    testsupport::TempFolder destino;
    testsupport::TempFolder sistema;
    QString raiz;
    msg::ScriptedMessages mensagens;
};

TEST_F(BackupAntigo, FixtureTreeRoundTripsInOneAndInSeveralVolumes) {
    // Volume size 0 writes a single file; 20000 forces a split.
    for (qint64 volume : {qint64(0), qint64(20000)}) {
        SCOPED_TRACE(volume);
        QDir(destino.path()).removeRecursively();
        QDir().mkpath(pastaNova());
        TBackupFile escrita;
        escrita.BackupTitle = "Backup de teste";
        escrita.MaxSize = volume;
        int discos = 0;
        // Counts the calls for a new disk, one per extra volume.
        escrita.OnNeedDisk = [&discos](int, bool&) { ++discos; };
        ASSERT_TRUE(escrita.BackupFiles(mascaras(), arquivo(), 7, {"000 - ARQUIVOS PADRÕES", "005 - EMPRESA"},
                                        "ZUVARU"));
        if (volume > 0) {
            EXPECT_GE(discos, 2); // 100 KB, partly compressible, over 20 KB volumes
            EXPECT_TRUE(QFileInfo::exists(TBackupFile::ArquivoVolume(arquivo(), 2)));
            // The first file may overshoot the volume size by at most one maximum compressed block
            // plus 100 bytes of slack.
            EXPECT_LE(QFileInfo(arquivo()).size(), volume + lzrw1kh::MaxBlocoCompactado + 100);
        }
        EXPECT_EQ(TBackupFile::ReadBackupTitle(arquivo()), "Backup de teste");
        EXPECT_EQ(TBackupFile::ReadDictionaryVersion(arquivo()), 7);
        QStringList linhas;
        ASSERT_TRUE(TBackupFile::ReadContentList(arquivo(), linhas));
        EXPECT_EQ(linhas, QStringList({"000 - ARQUIVOS PADRÕES", "005 - EMPRESA"}));

        TBackupFile leitura;
        // Every folder is selected and the dictionary is included, so everything stored should
        // come back.
        const int n = leitura.RestoreFiles(arquivo(), {"Tabelas", "Reports", "Tabelas\\005", "Tabelas\\006"}, true,
                                           pastaNova() + "\\");
        auto esperado = arvore(origem.file("dados"));
        // The CEPs file is not brought back, and Outro.txt was never matched, leaving 7 expected
        // files.
        esperado.remove("Tabelas/CepBrasil.db");
        esperado.remove("Tabelas/Outro.txt");
        EXPECT_EQ(n, esperado.size());
        const auto obtido = arvore(pastaNova());
        EXPECT_EQ(nomes(obtido), nomes(esperado));
        EXPECT_TRUE(obtido == esperado);
        // Times are compared in 2-second units, the resolution of the stored DOS date and time.
        EXPECT_EQ(QFileInfo(pastaNova() + "/Tabelas/Grande.db").lastModified().toSecsSinceEpoch() / 2,
                  QFileInfo(origem.file("dados/Tabelas/Grande.db")).lastModified().toSecsSinceEpoch() / 2);
        EXPECT_TRUE(mensagens.unexpected().isEmpty());
    }
}

TEST_F(BackupAntigo, SelectionAndDictionaryDecideWhatComesBack) {
    TBackupFile escrita;
    ASSERT_TRUE(escrita.BackupFiles(mascaras(), arquivo(), 7, {}, "ZUVARU"));
    TBackupFile leitura;
    // Company 5 only: the system folder's files and company 6 stay out.
    EXPECT_EQ(leitura.RestoreFiles(arquivo(), {"Tabelas\\005"}, true, pastaNova()), 1);
    EXPECT_EQ(nomes(arvore(pastaNova())), QStringList({"Tabelas/005/TbLct.db"}));
    // The standard files without the dictionary.
    EXPECT_EQ(leitura.RestoreFiles(arquivo(), {"Tabelas"}, false, pastaNova()), 3);
    EXPECT_FALSE(QFileInfo::exists(pastaNova() + "/Tabelas/TbStr.db"));
    EXPECT_TRUE(QFileInfo::exists(pastaNova() + "/Tabelas/TbEmp.DB"));
    // Nothing selected, nothing restored; a missing archive restores nothing.
    EXPECT_EQ(leitura.RestoreFiles(arquivo(), {}, true, pastaNova()), 0);
    // A missing archive returns 0 rather than throwing.
    EXPECT_EQ(leitura.RestoreFiles(destino.file("nao-existe.bck"), {"Tabelas"}, true, pastaNova()), 0);
}

TEST_F(BackupAntigo, HandBuiltMinimalArchiveParses) {
    // The date-time word packs year 45 after 1980 in bits 25 and up, month 3 at bit 21 and day 7
    // at bit 16, giving 2025-03-07. The segment length 8 is the 4-byte block length plus the 4
    // block bytes. The final 0 is the end mark.
    const QByteArray arq = texto("Titulo") + inteiro(0) + inteiro(1) + texto("C:\\DADOS\\TABELAS\\A.db") +
                           inteiro((45 << 25) | (3 << 21) | (7 << 16)) + QByteArray("ECS\0", 4) + inteiro(8) +
                           inteiro(4) + QByteArray("\x80" "abc") + inteiro(0);
    destino.write("mao.bck", arq);
    TBackupFile leitura;
    EXPECT_EQ(TBackupFile::ReadBackupTitle(destino.file("mao.bck")), "Titulo");
    EXPECT_EQ(leitura.RestoreFiles(destino.file("mao.bck"), {"Tabelas"}, true, pastaNova()), 1);
    // The data folder's prefix is dropped and the stored case is kept, so "TABELAS" still matches
    // the selection "Tabelas".
    EXPECT_EQ(destino.read("novo/TABELAS/A.db"), "abc");
    EXPECT_EQ(QFileInfo(destino.file("novo/TABELAS/A.db")).lastModified().date(), QDate(2025, 3, 7));
}

TEST_F(BackupAntigo, DamagedArchivesAreRefusedAndWriteNothing) {
    const QByteArray registro = texto("C:\\DADOS\\Tabelas\\A.db") + inteiro(0);
    const QByteArray segmento = QByteArray("ECS\0", 4) + inteiro(8) + inteiro(4) + QByteArray("\x80" "abc");
    // The valid archive that each bad case bends: title, two integers, one record, one segment and
    // the end mark.
    const QByteArray bom = texto("T") + inteiro(0) + inteiro(1) + registro + segmento + inteiro(0);
    const struct {
        const char* caso;
        QByteArray bytes;
    } casos[] = {
        {"cut in the title", bom.left(3)},
        {"cut in a record", bom.left(12)},
        {"cut in a block", bom.chopped(6)},
        {"no end mark", bom.chopped(4)},
        {"bad ECS", texto("T") + inteiro(0) + inteiro(1) + registro + QByteArray("ECX\0", 4) + segmento.mid(4) +
                        inteiro(0)},
        {"huge title", inteiro(0x7FFFFFFF) + bom.mid(5)},
        {"negative name", texto("T") + inteiro(0) + inteiro(1) + inteiro(-5) + bom.mid(13)},
        {"huge name", texto("T") + inteiro(0) + inteiro(1) + inteiro(40000) + QByteArray(40000, 'a')},
        {"huge segment", texto("T") + inteiro(0) + inteiro(1) + registro + QByteArray("ECS\0", 4) +
                             inteiro(0x7FFFFFF0) + segmento.mid(8) + inteiro(0)},
        {"huge block", texto("T") + inteiro(0) + inteiro(1) + registro + QByteArray("ECS\0", 4) + inteiro(40008) +
                           inteiro(40004) + QByteArray(40004, '\x80') + inteiro(0)},
        {"block longer than its segment", texto("T") + inteiro(0) + inteiro(1) + registro +
                                              QByteArray("ECS\0", 4) + inteiro(6) + inteiro(4) + "\x80" "abc" +
                                              inteiro(0)},
        {"malformed block", texto("T") + inteiro(0) + inteiro(1) + registro + QByteArray("ECS\0", 4) + inteiro(9) +
                                inteiro(5) + QByteArray("\x40\x80\x00\x00\x13", 5) + inteiro(0)},
        {"climbing name", texto("T") + inteiro(0) + inteiro(1) + texto("C:\\DADOS\\Tabelas\\..\\..\\fora.db") +
                              inteiro(0) + segmento + inteiro(0)},
        {"climbing name with slashes", texto("T") + inteiro(0) + inteiro(1) +
                                           texto("C:/DADOS/Tabelas/../../fora.db") + inteiro(0) + segmento +
                                           inteiro(0)},
        {"next volume out of order", texto("T") + inteiro(0) + inteiro(1) + registro + segmento +
                                         texto("NEXT:DISK005") + inteiro(0)},
    };
    // A file already in place proves that a refused archive overwrites nothing, not even partly.
    destino.write("novo/Tabelas/A.db", "anterior");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        destino.write("ruim.bck", c.bytes);
        TBackupFile leitura;
        try {
            leitura.RestoreFiles(destino.file("ruim.bck"), {"Tabelas"}, true, pastaNova());
            ADD_FAILURE() << "accepted";
        } catch (const ErroBackup& e) {
            // Every kind of damage reports the same TipoInvalido text.
            EXPECT_EQ(e.texto(), backupantigo::TipoInvalido);
        }
        // Only the old file and the bad archive remain, so no temporary or partial file is left
        // behind.
        EXPECT_EQ(nomes(arvore(destino.path())), QStringList({"novo/Tabelas/A.db", "ruim.bck"}));
        EXPECT_EQ(destino.read("novo/Tabelas/A.db"), "anterior");
        EXPECT_EQ(QDir(pastaNova()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"Tabelas"}));
    }
    // The good one is good.
    destino.write("bom.bck", bom);
    TBackupFile leitura;
    EXPECT_EQ(leitura.RestoreFiles(destino.file("bom.bck"), {"Tabelas"}, true, pastaNova()), 1);
    EXPECT_EQ(destino.read("novo/Tabelas/A.db"), "abc");
}

TEST_F(BackupAntigo, CancelledOrFailedBackupKeepsThePreviousArchive) {
    destino.write("copia.bck", "anterior");
    // A header that claims version 3. It must survive the cancelled backup unchanged.
    destino.write("copia001.ID", "[CABECALHO]\r\nVersaoStr=3\r\n");
    TBackupFile escrita;
    escrita.OnProgress = [](const QString&, int, bool& continuar, backupantigo::Acao acao) {
        // Cancels at the first compression step, after the backup has started.
        if (acao == backupantigo::Acao::Compactando)
            continuar = false;
    };
    EXPECT_FALSE(escrita.BackupFiles(mascaras(), arquivo(), 7, {"000 - ARQUIVOS PADRÕES"}, "ZUVARU"));
    EXPECT_EQ(destino.read("copia.bck"), "anterior");
    EXPECT_EQ(TBackupFile::ReadDictionaryVersion(arquivo()), 3);
    // No volume, temporary file or new header is left next to the old archive.
    EXPECT_EQ(nomes(arvore(destino.path())), QStringList({"copia.bck", "copia001.ID"}));

    // A folder that cannot be written: the failure's text, nothing replaced.
    TBackupFile falha;
    try {
        // The target's folders do not exist, so the write fails and throws NaoGravou instead of
        // returning false.
        falha.BackupFiles(mascaras(), destino.file("nao/existe/copia.bck"), 7, {}, "ZUVARU");
        ADD_FAILURE() << "accepted";
    } catch (const ErroBackup& e) {
        EXPECT_EQ(e.texto(), backupantigo::NaoGravou);
    }
}

TEST_F(BackupAntigo, MissingHeaderIsReported) {
    TBackupFile escrita;
    // No header file is written, so the content list and the version cannot be read.
    escrita.SaveFileID = false;
    ASSERT_TRUE(escrita.BackupFiles(mascaras(), arquivo(), 7, {"x"}, "ZUVARU"));
    QStringList linhas;
    EXPECT_FALSE(TBackupFile::ReadContentList(arquivo(), linhas));
    EXPECT_EQ(TBackupFile::ReadDictionaryVersion(arquivo()), 0);
    // Two messages, one for each read that failed. The last one names the missing header file.
    ASSERT_EQ(mensagens.count(), 2);
    EXPECT_TRUE(mensagens.lastText().startsWith(
        "Não foi possível identificar o conteúdo do backup.\r\nArquivo não encontrado:\r\n"));
    EXPECT_TRUE(mensagens.lastText().endsWith("copia001.ID"));
}

TEST(BackupAntigoNomes, SelectionHeaderAndVolumeNames) {
    // The header name replaces the extension with 001.ID; volume n replaces it with n in three
    // digits.
    EXPECT_EQ(TBackupFile::ArquivoCabecalho("/b/BKP.bck"), "/b/BKP001.ID");
    EXPECT_EQ(TBackupFile::ArquivoVolume("/b/BKP.bck", 2), "/b/BKP.002");
    const struct {
        const char* nome;
        QStringList selecao;
        bool dicionario;
        bool esperado;
    } casos[] = {
        {"C:\\D\\Tabelas\\TbEmp.db", {"Tabelas"}, true, true},
        {"C:\\D\\Tabelas\\005\\TbLct.db", {"Tabelas"}, true, false},
        {"C:\\D\\Tabelas\\005\\TbLct.db", {"Tabelas\\005"}, true, true},
        {"C:\\D\\Tabelas\\TbLct.db", {"Tabelas\\005"}, true, false},
        {"C:\\D\\Reports\\R.rnf", {"Reports"}, true, true},
        {"C:\\D\\Tabelas\\TbStrD.db", {"Tabelas"}, false, false},
        {"C:\\D\\Tabelas\\TbStrD.db", {"Tabelas"}, true, true},
        {"C:\\D\\Tabelas\\CEPS.db", {"Tabelas"}, true, false},
        {"C:\\D\\Tabelas\\RestTemp1.db", {"Tabelas"}, true, false},
        {"C:\\D\\Tabelas\\TbEmp.db", {}, true, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TBackupFile::IsSelectedForRestore(c.nome, c.selecao, c.dicionario), c.esperado) << c.nome;
}

} // namespace
