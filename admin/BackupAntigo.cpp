/*
 * Writes and reads the older multi-volume backup format. It is one stream of length-prefixed
 * Windows-1252 texts and little-endian 32-bit integers: a title, the declared total in KB and a
 * file count, then for each file its stored name, DOS timestamp and one or more segments of
 * lzrw1kh blocks, ending with a zero length. BackupFiles expands the masks, takes the archive's
 * lock and provisional folder from backup7z, writes every volume and INI header there, and puts
 * them in place only when the stream is complete. RestoreFiles checks every length against what is
 * left of the volume, follows NEXT:DISK records across volumes, stages the selected files in an
 * AreaRestauracao and applies them. Failures travel as ErroBackup; continua_ is set true when a
 * run starts and from then on can only turn false.
 */
#include "admin/BackupAntigo.h"

#include "admin/Backup7z.h"
#include "admin/Lzrw1kh.h"
#include "admin/Restauracao.h"
#include "core/Sessao.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/text/Encoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace backupantigo {

namespace {

// Starts every segment. The reader compares the first four bytes of each segment with it, so the
// trailing NUL is part of the marker.
const QByteArray Marca("ECS\0", 4);
// Prefix of the record that closes a full volume. The three digits after it name the next volume:
// volume 1 ends with NEXT:DISK002.
const QString ProximoDisco = QStringLiteral("NEXT:DISK");

// Every failure in this file leaves through here as ErroBackup, so each catch block below deals
// with one type.
[[noreturn]] void falha(const QString& texto) { throw ErroBackup(texto); }

// ---- Writing -------------------------------------------------------------

void escreve(QFile& f, const QByteArray& bytes) {
    // A short write (disk full, volume gone) fails the run rather than leaving a truncated stream
    // behind.
    if (f.write(bytes) != bytes.size())
        falha(NaoGravou);
}

// Little-endian whatever the platform: 0x01020304 is written as the bytes 04 03 02 01, which
// Leitor::inteiro puts back together.
void escreveInteiro(QFile& f, qint32 valor) {
    const quint32 v = quint32(valor);
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    escreve(f, QByteArray(b, 4));
}

// The length prefix counts the Windows-1252 bytes, not the QString's characters, so the reader
// takes exactly that many bytes.
void escreveTexto(QFile& f, const QString& texto) {
    const QByteArray b = encoding::toWindows1252(texto);
    escreveInteiro(f, qint32(b.size()));
    escreve(f, b);
}

// Packs a time into 32 bits: years since 1980 in bits 25-31, month in 21-24, day in 16-20, hour in
// 11-15, minute in 5-10, and halved seconds in 0-4. For 15/03/2024 10:30:44 this gives 44<<25 |
// 3<<21 | 15<<16 | 10<<11 | 30<<5 | 22.
quint32 dataDos(const QDateTime& quando) {
    const QDate d = quando.date();
    const QTime t = quando.time();
    // Seven bits of years cover only 1980..2107. Outside that range, or on an invalid date, the
    // file is stamped 01/01/1980 00:00:00.
    if (!d.isValid() || d.year() < 1980 || d.year() > 2107)
        return (1u << 21) | (1u << 16); // 01/01/1980
    return (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) | (quint32(d.day()) << 16) |
           (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
}

// Unpacks the layout dataDos builds. A damaged value (month 0, hour 24, seconds 60 or 62) gives a
// null QDateTime, and fechaAlvo then leaves the file's time alone.
QDateTime deDataDos(quint32 v) {
    const QDate d(int(v >> 25) + 1980, int((v >> 21) & 0x0F), int((v >> 16) & 0x1F));
    const QTime t(int((v >> 11) & 0x1F), int((v >> 5) & 0x3F), int(v & 0x1F) * 2);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

// The name a file is stored under: its full path in the system's form.
QString nomeGuardado(const QString& caminho) {
    // C:/Dados/Tabelas/TbCli.db is stored as C:\Dados\Tabelas\TbCli.db. The restore splits and
    // matches stored names on the backslash.
    QString n = caminho;
    n.replace(u'/', u'\\');
    return n.trimmed();
}

// Files whose names start with CEP or RESTTEMP, in any case, are never backed up.
// IsSelectedForRestore refuses the same prefixes on the way back.
bool excluidoPeloNome(const QString& nome) {
    const QString n = nome.toUpper();
    return n.startsWith(u"CEP") || n.startsWith(u"RESTTEMP");
}

// The files a mask names: its folder's entries that match its file part,
// without regard to case, in name order; plain files only.
QStringList junta(const QStringList& mascaras) {
    // A file named by two masks is listed twice, because nothing here removes duplicates.
    QStringList nomes;
    for (const QString& mascara : mascaras) {
        QString m = mascara;
        m.replace(u'/', u'\\');
        const qsizetype barra = m.lastIndexOf(u'\\');
        const QString padrao = m.mid(barra + 1);
        const QString pasta = paths::resolve(barra >= 0 ? m.left(barra + 1) : QString());
        const QFileInfoList lista =
            QDir(pasta).entryInfoList({padrao}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& fi : lista) {
            // Links are skipped even when they point to a file, and so are folders that the
            // pattern matches.
            if (excluidoPeloNome(fi.fileName()) || fi.isSymLink() || !fi.isFile())
                continue;
            // Absolute paths are used, so each file is stored under its full path.
            nomes << fi.absoluteFilePath();
        }
    }
    return nomes;
}

// Writes one INI header. Section CABECALHO holds the disk number, date, time, operator and
// dictionary version; section LISTA holds the content lines under the three-digit keys 000, 001, …
// in list order, which ReadContentList reads back.
void gravaCabecalho(const QString& caminho, const QString& disco, const QDateTime& quando, const QString& operador,
                    int versao, const QStringList& linhas) {
    // Removing the file first means no section or key of an earlier header with the same name
    // survives into this one.
    QFile::remove(caminho);
    IniFile ini(caminho);
    // Each section in one read and one write of the file.
    QList<QPair<QString, QString>> lista;
    for (int i = 0; i < linhas.size(); ++i)
        lista.append({QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')), linhas[i]});
    const bool ok =
        ini.writeStrings(QStringLiteral("CABECALHO"),
                         {{QStringLiteral("Disco"), disco},
                          {QStringLiteral("Data"), quando.toString(QStringLiteral("dd/MM/yyyy"))},
                          {QStringLiteral("Hora"), quando.toString(QStringLiteral("HH:mm:ss"))},
                          {QStringLiteral("Operador"), operador},
                          {QStringLiteral("VersaoStr"), QString::number(versao)}}) &&
        ini.writeStrings(QStringLiteral("LISTA"), lista);
    // If either section fails to write, the whole backup fails.
    if (!ok)
        falha(NaoGravou);
}

// ---- Reading -------------------------------------------------------------

// One volume read with every length checked against what is left of it.
class Leitor {
public:
    // Opening under a new name is how RestoreFiles moves on to the next volume after fecha.
    bool abre(const QString& caminho) {
        f_.setFileName(caminho);
        return f_.open(QIODevice::ReadOnly);
    }
    void fecha() { f_.close(); }
    // Bytes left in the current volume. Every length read is checked against it, so a damaged
    // length fails as TipoInvalido instead of asking for a huge read past the end.
    qint64 resta() const { return f_.size() - f_.pos(); }
    // An n beyond what is left means the length field is wrong (TipoInvalido). A short read of a
    // length that does fit is an I/O failure (NaoLeu).
    QByteArray bytes(qint64 n) {
        if (n < 0 || n > resta())
            falha(TipoInvalido);
        QByteArray b = f_.read(n);
        if (b.size() != n)
            falha(NaoLeu);
        return b;
    }
    qint32 inteiro() {
        const QByteArray b = bytes(4);
        // Reverses escreveInteiro: the bytes 04 03 02 01 give 0x01020304.
        return qint32(quint32(uint8_t(b[0])) | (quint32(uint8_t(b[1])) << 8) | (quint32(uint8_t(b[2])) << 16) |
                      (quint32(uint8_t(b[3])) << 24));
    }
    // A length field: 0..maximo, else the archive is not one of ours.
    qint32 tamanho(qint32 maximo) {
        // A negative value (top bit set) is refused just like one above maximo.
        const qint32 n = inteiro();
        if (n < 0 || n > maximo)
            falha(TipoInvalido);
        return n;
    }

private:
    QFile f_;
};

// True when any component of a stored name is "..", or it holds a NUL.
bool nomePerigoso(const QString& nome) {
    // Every stored name is checked here before use, selected or not. A match fails the whole
    // restore rather than skipping the file.
    if (nome.contains(QChar(0)))
        return true;
    QString n = nome;
    n.replace(u'/', u'\\');
    // Both separators count, so a\..\b and a/../b are both refused. A component that merely
    // contains dots, such as x..y, is not.
    const QStringList partes = n.split(u'\\');
    return partes.contains(QStringLiteral(".."));
}

// The name relative to the data folder. The data folder's own path may hold
// a folder named "Tabelas" (or "Reports"), so the name is taken from the
// last "Tabelas\" that is followed by a file or by a company's folder and
// a file; else from the last "Reports\" followed by a file; empty when
// there is neither.
QString relativoDe(const QString& nome) {
    QString n = nome;
    n.replace(u'/', u'\\');
    // What follows the key must be one nonempty file name. For Tabelas it may also be a
    // three-digit company folder and a file. Anything deeper does not count.
    auto doItem = [](const QString& resto, bool empresas) {
        const QStringList partes = resto.split(u'\\');
        if (partes.size() == 1)
            return !partes[0].isEmpty();
        return empresas && partes.size() == 2 && partes[0].size() == 3 && !partes[1].isEmpty() &&
               std::all_of(partes[0].begin(), partes[0].end(), [](QChar c) { return c.isDigit(); });
    };
    // Tabelas is tried before Reports, and each is searched from its last occurrence backwards.
    for (const auto& [chave, empresas] :
         {std::pair{QStringLiteral("Tabelas\\"), true}, std::pair{QStringLiteral("Reports\\"), false}}) {
        for (qsizetype i = n.lastIndexOf(chave, -1, Qt::CaseInsensitive); i >= 0;
             i = i == 0 ? -1 : n.lastIndexOf(chave, i - 1, Qt::CaseInsensitive)) {
            if ((i == 0 || n[i - 1] == u'\\') && doItem(n.mid(i + chave.size()), empresas))
                return n.mid(i);
        }
    }
    return {};
}

} // namespace

// Header names carry the volume number: C:/Bkp/Semana.bkp gives C:/Bkp/Semana001.ID for volume 1.
QString TBackupFile::ArquivoCabecalho(const QString& arquivo, int volume) {
    const QFileInfo fi(arquivo);
    return fi.path() + u'/' + fi.completeBaseName() + QStringLiteral("%1").arg(volume, 3, 10, QChar(u'0')) +
           QStringLiteral(".ID");
}

// Volume n takes the archive's name with its extension replaced by n in three digits, so
// Semana.bkp gives Semana.002; a name without an extension gets .002 appended. Volume 1 is the
// archive file itself and is never named this way.
QString TBackupFile::ArquivoVolume(const QString& arquivo, int volume) {
    const QFileInfo fi(arquivo);
    const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    return fi.path() + u'/' + base + u'.' + QStringLiteral("%1").arg(volume, 3, 10, QChar(u'0'));
}

// A stored file is selected when the last three characters of its folder equal, in any case, the
// last three of some selection line after its trailing separators are removed.
// …\Tabelas\005\TbCli.db matches a line ending in 005\, and a file directly in Tabelas matches a
// line ending in Tabelas.
bool TBackupFile::IsSelectedForRestore(const QString& nomeGuardado, const QStringList& selecao,
                                       bool dicionarioPermitido) {
    // An empty selection restores nothing.
    if (selecao.isEmpty())
        return false;
    QString n = nomeGuardado;
    n.replace(u'/', u'\\');
    const qsizetype barra = n.lastIndexOf(u'\\');
    const QString arquivo = n.mid(barra + 1).toUpper();
    // Names starting with TbStr are refused unless dicionarioPermitido is set.
    if (arquivo.startsWith(u"TBSTR") && !dicionarioPermitido)
        return false;
    if (arquivo.startsWith(u"CEP") || arquivo.startsWith(u"RESTTEMP"))
        return false;
    const QString pasta = barra >= 0 ? n.left(barra) : QString();
    for (const QString& linha : selecao) {
        QString l = linha;
        while (l.endsWith(u'\\') || l.endsWith(u'/'))
            l.chop(1);
        // Both sides need at least three characters, so a stored name with no folder never
        // matches.
        if (l.size() >= 3 && pasta.size() >= 3 && l.right(3).compare(pasta.right(3), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The percentage is clamped to 0..100 before the handler sees it. The handler gets a copy of
// continua_ and can only turn it off: answering true after a cancel does not resume the run.
void TBackupFile::progresso(const QString& arquivo, int percentual, Acao acao) {
    if (!OnProgress)
        return;
    bool continuar = continua_;
    OnProgress(arquivo, std::clamp(percentual, 0, 100), continuar, acao);
    if (!continuar)
        continua_ = false;
}

bool TBackupFile::BackupFiles(const QStringList& mascaras, const QString& arquivo, int versaoDicionario,
                              const QStringList& linhasConteudo, const QString& operador) {
    // Marks the object busy (ocupado_) for the whole call. The flag drops however the function
    // leaves, including by exception.
    struct Ocupacao {
        bool& o;
        explicit Ocupacao(bool& x) : o(x) { o = true; }
        ~Ocupacao() { o = false; }
    } ocupacao(ocupado_);

    const QStringList nomes = junta(mascaras);
    continua_ = true;
    progresso({}, 0, Acao::Inicio);

    // Each file's size is rounded down to whole KB, so files under 1 KB add nothing. The restore
    // allows for this loss when it checks what the archive holds.
    qint64 totalKb = 0;
    for (const QString& n : nomes)
        totalKb += QFileInfo(n).size() / 1024;

    // Everything is written in the archive's provisional folder (held by
    // this run) under the final names, and put in place in one step once
    // complete (backup7z::ColocaNoLugar). Another run writing into the same
    // name goes first.
    backup7z::TravaDoArquivo travaDoArquivo;
    // While waiting, TextoAguardando is reported at 0% through progresso. This also lets the
    // operator's OnProgress handler cancel the wait.
    const bool livre = travaDoArquivo.espera(
        arquivo,
        [this] {
            progresso(backup7z::TextoAguardando, 0, Acao::Aguardando);
            return continua_;
        },
        [this] { progresso(backup7z::TextoAguardando, 0, Acao::Aguardando); });
    // Giving up because of a cancel is an ordinary unsuccessful run and answers false. Any other
    // refusal of the lock is a write failure.
    if (!livre) {
        if (!continua_) {
            progresso({}, 100, Acao::Fim);
            return false;
        }
        falha(NaoGravou);
    }
    // The archive's folder must be there: it is never made.
    if (!QFileInfo(QFileInfo(arquivo).absolutePath()).isDir())
        falha(NaoGravou);
    // The provisional folder is held for the whole run. descarta releases it before removing the
    // folder.
    TravaDeBackup travaProvisoria;
    const QString provisoria = backup7z::TomaPastaProvisoria(arquivo, travaProvisoria);
    if (provisoria.isEmpty())
        falha(NaoGravou);
    // Maps a final path to the same file name inside the provisional folder, so C:/Bkp/Semana.002
    // is written there as Semana.002.
    auto provisorio = [&provisoria](const QString& final) {
        return provisoria + u'/' + QFileInfo(final).fileName();
    };
    auto descarta = [&provisoria, &travaProvisoria] {
        travaProvisoria.solta();
        compactador::removePasta(provisoria);
    };

    const QDateTime quando = QDateTime::currentDateTime();
    int volume = 1;
    QFile saida;
    // Set once the pieces start being renamed into place. From then on a failure must not remove
    // the provisional folder, because its marked remainder is finished by the next sweep.
    bool colocando = false;
    try {
        // Volume 1's header is written before any data, naming disk 001. It is rewritten if that
        // volume fills.
        if (SaveFileID)
            gravaCabecalho(provisorio(ArquivoCabecalho(arquivo, 1)), QStringLiteral("001"), quando, operador,
                           versaoDicionario, linhasConteudo);
        saida.setFileName(provisorio(arquivo));
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
            falha(NaoGravou);
        escreveTexto(saida, BackupTitle);
        // The declared total is capped so that it fits the int32 field.
        escreveInteiro(saida, qint32(std::min<qint64>(totalKb, INT32_MAX)));
        // The restore reads this count only to widen its size allowance, after checking that it is
        // not negative.
        escreveInteiro(saida, qint32(nomes.size()));

        qint64 processadoKb = 0;
        QByteArray entrada(lzrw1kh::MaxBloco, Qt::Uninitialized);
        // The output buffer has FolgaSaida bytes of room beyond MaxBloco for a block that
        // CompactaBloco makes larger than its input.
        QByteArray bloco(lzrw1kh::MaxBloco + lzrw1kh::FolgaSaida, Qt::Uninitialized);
        for (const QString& nome : nomes) {
            // A cancel between files leaves the stream without its end marker, so the run is
            // discarded below.
            if (!continua_)
                break;
            QFile origem(nome);
            // An unreadable source fails the whole backup rather than skipping the file.
            if (!origem.open(QIODevice::ReadOnly)) {
                continua_ = false;
                falha(NaoLeu);
            }
            const QString guardado = nomeGuardado(nome);
            escreveTexto(saida, guardado);
            // The source's DOS timestamp follows its name. The restore gives it back to the staged
            // copy.
            escreveInteiro(saida, qint32(dataDos(QFileInfo(nome).lastModified())));
            qint64 restante = origem.size();
            bool primeiro = true;
            // primeiro makes an empty file still get one empty segment, because the reader reads
            // one segment after each name.
            while (continua_ && (primeiro || restante > 0)) {
                primeiro = false;
                // One segment: "ECS", its length (filled in at its end), blocks.
                escreve(saida, Marca);
                // The segment length is written as 0 and patched once the blocks are known, by
                // seeking back to lugar.
                const qint64 lugar = saida.pos();
                escreveInteiro(saida, 0);
                qint64 tamanhoSegmento = 0;
                while (restante > 0 && continua_) {
                    // A volume counts as full 100 bytes short of MaxSize, but only once the
                    // segment holds a block, so every segment carries data and each pass moves the
                    // file forward. A MaxSize of 0 or less means one volume without limit.
                    if (MaxSize > 0 && saida.pos() >= MaxSize - 100 && tamanhoSegmento > 0)
                        break; // the volume is full
                    const qint64 n = std::min<qint64>(restante, lzrw1kh::MaxBloco);
                    if (origem.read(entrada.data(), n) != n) {
                        continua_ = false;
                        falha(NaoLeu);
                    }
                    // Each block holds at most MaxBloco input bytes and is preceded by its
                    // compressed size. The segment length counts both (size + 4), which is what
                    // leSegmento subtracts for each block.
                    const int tamanho =
                        lzrw1kh::CompactaBloco(reinterpret_cast<const uint8_t*>(entrada.constData()),
                                               reinterpret_cast<uint8_t*>(bloco.data()), int(n));
                    escreveInteiro(saida, tamanho);
                    escreve(saida, bloco.left(tamanho));
                    tamanhoSegmento += tamanho + 4;
                    restante -= n;
                    // Progress counts whole KB per block, the same rounding as totalKb.
                    processadoKb += n / 1024;
                    progresso(guardado, totalKb > 0 ? int(processadoKb * 100 / totalKb) : 0, Acao::Compactando);
                }
                const qint64 fim = saida.pos();
                if (!saida.seek(lugar))
                    falha(NaoGravou);
                escreveInteiro(saida, qint32(tamanhoSegmento));
                if (!saida.seek(fim))
                    falha(NaoGravou);

                // Bytes left after a segment, with no cancel, mean the volume filled in the middle
                // of a file. The volume is closed with a NEXT:DISK record and the file goes on in
                // another segment in the next volume.
                if (restante > 0 && continua_) {
                    // Volume full: its header tells which volume comes next.
                    if (SaveFileID)
                        gravaCabecalho(provisorio(ArquivoCabecalho(arquivo, volume)),
                                       QStringLiteral("%1").arg(volume + 1, 3, 10, QChar(u'0')), quando, operador,
                                       versaoDicionario, linhasConteudo);
                    ++volume;
                    escreveTexto(saida, ProximoDisco + QStringLiteral("%1").arg(volume, 3, 10, QChar(u'0')));
                    saida.close();
                    // OnNeedDisk can cancel before the next volume is opened. The output is then
                    // already closed, so no end marker is written.
                    if (OnNeedDisk) {
                        bool continuar = true;
                        OnNeedDisk(volume, continuar);
                        if (!continuar)
                            continua_ = false;
                    }
                    if (!continua_)
                        break;
                    saida.setFileName(provisorio(ArquivoVolume(arquivo, volume)));
                    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        falha(NaoGravou);
                }
            }
        }
        // The zero length ends the stream, since the reader stops at an empty name. It is written
        // only when every file went in whole.
        bool completo = false;
        if (continua_) {
            escreveInteiro(saida, 0);
            completo = true;
        }
        if (saida.isOpen() && !saida.flush())
            falha(NaoGravou);
        saida.close();
        if (completo) {
            // Complete: every piece takes its name, by one rename over the previous one.
            AvisaPasso(QStringLiteral("arquivo pronto"));
            colocando = true;
            // On failure colocando stays true, so the catch below rethrows without removing what
            // ColocaNoLugar left marked.
            if (!backup7z::ColocaNoLugar(provisoria))
                throw ErroBackup(NaoGravou); // what is left is put in place by the next sweep
        } else {
            // Cancelled: the partial volumes never take their names, and any previous archive
            // under that name stays as it was.
            descarta();
        }
        progresso({}, 100, Acao::Fim);
        return completo;
    } catch (const ErroBackup&) {
        // Any failure also stops the run, so later callbacks see it as cancelled.
        continua_ = false;
        saida.close();
        if (!colocando)
            descarta();
        throw;
    }
}

// Returns 0 at once, with no busy flag and no progress, when the archive file does not exist.
int TBackupFile::RestoreFiles(const QString& arquivo, const QStringList& selecao, bool dicionarioPermitido,
                              const QString& destino) {
    continua_ = true;
    if (!QFileInfo(arquivo).isFile())
        return 0;
    struct Ocupacao {
        bool& o;
        explicit Ocupacao(bool& x) : o(x) { o = true; }
        ~Ocupacao() { o = false; }
    } ocupacao(ocupado_);
    progresso({}, 0, Acao::Inicio);

    try {
        Leitor leitor;
        if (!leitor.abre(arquivo))
            falha(NaoLeu);
        // The title is skipped, but its length must still fit MaxTexto and the volume.
        leitor.bytes(leitor.tamanho(MaxTexto)); // title
        const qint32 totalKb = leitor.inteiro();
        const qint32 nomesGuardados = leitor.inteiro();
        if (totalKb < 0 || nomesGuardados < 0)
            falha(TipoInvalido);
        // What the archive declares must fit the data folder's disk, a
        // tenth of its free space to spare; what it holds may pass that
        // only by the KB each file's size lost to rounding.
        const qint64 util = compactador::espacoUtil(destino);
        // The restore is refused up front when the declared KB exceed the usable space, and the
        // message gives both sizes in words.
        if (qint64(totalKb) * 1024 > util)
            falha(QStringLiteral("O conteúdo do backup (") + compactador::tamanhoEmPalavras(qint64(totalKb) * 1024) +
                  QStringLiteral(") não cabe no espaço livre do disco (") +
                  compactador::tamanhoEmPalavras(compactador::espacoLivre(destino)) + QStringLiteral(")."));
        // Allowance for what the files may really hold: each file lost under 1 KB to rounding,
        // plus 1 KB more. Three files of 1500 bytes declare 3 KB, may hold up to (3 + 3 + 1) ×
        // 1024 = 7168 bytes, and actually hold 4500.
        const qint64 declarado = (qint64(totalKb) + nomesGuardados + 1) * 1024;
        // Bytes written to staging stop at the smallest of the configured limit, that allowance
        // and the usable space.
        const qint64 limite = std::min({Limites.bytes, declarado, util});

        AreaRestauracao area(destino);
        if (!area.valida())
            falha(NaoGravou);
        area.antesDaTroca(AntesDaTroca);

        qint64 processadoKb = 0;
        qint64 bytes = 0;
        qint64 entradas = 0;
        int volume = 1;
        QString atual;            // the stored name of the file being read
        QFile alvo;               // its staged copy, when restored
        QDateTime dataAtual;
        // Holds one decoded block at a time. A block must decode within MaxBloco bytes or the
        // archive is refused.
        QByteArray saida(lzrw1kh::MaxBloco, Qt::Uninitialized);

        // One segment of the current file, into `alvo` when it is open.
        auto leSegmento = [&] {
            // Each segment starts with Marca. Anything else there means the stream is out of step
            // or is not in this format.
            if (leitor.bytes(4) != Marca)
                falha(TipoInvalido);
            qint64 tamanho = leitor.tamanho(INT32_MAX);
            // A segment must end within the current volume, since the writer never lets one cross
            // into the next.
            if (tamanho > leitor.resta())
                falha(TipoInvalido);
            while (tamanho > 0 && continua_) {
                const qint32 n = leitor.tamanho(MaxBlocoLido);
                // Each block is at least one byte long and, together with its 4-byte size, fits in
                // what is left of the segment. A segment length of 0 holds no blocks.
                if (n < 1 || qint64(n) + 4 > tamanho)
                    falha(TipoInvalido);
                const QByteArray bloco = leitor.bytes(n);
                tamanho -= qint64(n) + 4;
                const auto decodificado =
                    lzrw1kh::DescompactaBloco(reinterpret_cast<const uint8_t*>(bloco.constData()), n,
                                              reinterpret_cast<uint8_t*>(saida.data()), lzrw1kh::MaxBloco);
                if (!decodificado)
                    falha(TipoInvalido);
                // Unselected files are still decoded, so a damaged block fails the restore even
                // when its file is being skipped.
                if (alvo.isOpen()) {
                    bytes += *decodificado;
                    // The byte count runs across all restored files. Going past the declared
                    // allowance is reported as damage; going past only the limit or the free space
                    // is reported as lack of room.
                    if (bytes > limite)
                        falha(bytes > declarado
                                  ? QStringLiteral("O backup contém mais dados do que declara (") +
                                        compactador::tamanhoEmPalavras(declarado) +
                                        QStringLiteral("): arquivo danificado.")
                                  : QStringLiteral("Espaço insuficiente no disco para a restauração."));
                    if (alvo.write(saida.constData(), *decodificado) != *decodificado)
                        falha(NaoGravou);
                }
                processadoKb += *decodificado / 1024;
                progresso(atual, totalKb > 0 ? int(processadoKb * 100 / totalKb) : 0, Acao::Descompactando);
            }
        };
        // Flushes the staged copy and stamps it with its stored time after its last segment. A
        // null time leaves the time of the restore.
        auto fechaAlvo = [&] {
            if (!alvo.isOpen())
                return;
            if (!alvo.flush())
                falha(NaoGravou);
            if (dataAtual.isValid())
                alvo.setFileTime(dataAtual, QFileDevice::FileModificationTime);
            alvo.close();
        };

        while (continua_) {
            // A zero-length name is the end marker written by BackupFiles.
            const qint32 n = leitor.tamanho(MaxTexto);
            if (n == 0)
                break;
            const QString nome = encoding::fromWindows1252(leitor.bytes(n));
            if (nome.startsWith(ProximoDisco)) {
                // The file goes on in the next volume.
                const QString digitos = nome.mid(ProximoDisco.size());
                bool numero = false;
                const int proximo = digitos.toInt(&numero);
                // The record must come after a file's name and must name exactly the next volume
                // in three digits: in volume 1 only NEXT:DISK002 is accepted.
                if (atual.isEmpty() || digitos.size() != 3 || !numero || proximo != volume + 1)
                    falha(TipoInvalido);
                leitor.fecha();
                const QString caminho = ArquivoVolume(arquivo, proximo);
                // Asks until the volume's file exists or the operator cancels. Without OnNeedDisk,
                // an OK/Cancel message asks for the disk.
                while (continua_ && !QFileInfo(caminho).isFile()) {
                    bool continuar = true;
                    if (OnNeedDisk)
                        OnNeedDisk(proximo, continuar);
                    else
                        continuar = msg::askOkCancel(QStringLiteral("Por favor insira o disco ") +
                                                     QString::number(proximo));
                    if (!continuar)
                        continua_ = false;
                }
                // A cancel here leaves the loop with the current file partly staged. The cancel
                // path below then returns without applying anything.
                if (!continua_)
                    break;
                volume = proximo;
                if (!leitor.abre(caminho))
                    falha(NaoLeu);
                leSegmento(); // the same file goes on; it may span more volumes
                continue;
            }
            // A new name ends the previous file, whose staged copy is closed and stamped before
            // the next one opens.
            fechaAlvo();
            if (nomePerigoso(nome))
                falha(TipoInvalido);
            dataAtual = deDataDos(quint32(leitor.inteiro()));
            atual = nome;
            const QString relativo = relativoDe(nome);
            QString local = relativo;
            local.replace(u'\\', u'/');
            // A file is restored only when its name has a place under Tabelas or Reports, it is
            // selected, and it is not one of the staging area's control files.
            bool restaura = !relativo.isEmpty() && IsSelectedForRestore(nome, selecao, dicionarioPermitido) &&
                            !AreaRestauracao::arquivoDeControle(local);
            // A selected name must also pass compactador::nomeSeguro and hold no drive colon, or
            // the whole archive is refused.
            if (restaura && (!compactador::nomeSeguro(local) || local.contains(u':')))
                falha(TipoInvalido);
            // OnRestoreFile sees the proposed path and may veto the file. The path it hands back
            // is not used, and it cannot bring back a file the selection refused.
            if (OnRestoreFile) {
                QString proposto = area.pasta() + u'/' + local;
                bool decisao = restaura;
                OnRestoreFile(proposto, decisao);
                restaura = restaura && decisao; // the name stays inside the staging folder
            }
            if (restaura) {
                // Limites.entradas caps the number of restored files. Going past it is treated as
                // a damaged archive.
                if (++entradas > Limites.entradas)
                    falha(TipoInvalido);
                const QString caminho = area.pasta() + u'/' + local;
                // Company folders such as Tabelas/005 are created inside the staging folder as
                // they are needed.
                if (!QDir().mkpath(QFileInfo(caminho).path()))
                    falha(NaoGravou);
                alvo.setFileName(caminho);
                if (!alvo.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    falha(NaoGravou);
            }
            leSegmento();
        }
        fechaAlvo();
        leitor.fecha();
        progresso({}, 100, Acao::Descompactando);
        if (!continua_)
            return 0; // cancelled: the staging goes, the data folder stays as it was

        const QStringList preparados = area.arquivos();
        // Nothing selected was found in the archive, so there is nothing to apply and the answer
        // is 0.
        if (preparados.isEmpty()) {
            progresso({}, 100, Acao::Fim);
            return 0;
        }
        QString erro;
        if (!dicionarioPermitido &&
            !area.mantemTabelas(QStringLiteral("Tabelas"), {QStringLiteral("TbStr"), QStringLiteral("TbStrD")}, &erro))
            falha(NaoGravou);
        // The staged set is checked as a whole before aplica touches the data folder. A failed
        // check counts as an unreadable backup; a failed apply counts as a write failure.
        if (!area.verifica(&erro))
            falha(TipoInvalido);
        progresso({}, 0, Acao::Copiando);
        QStringList aplicados;
        if (!area.aplica(&erro, &aplicados))
            falha(NaoGravou);
        progresso({}, 100, Acao::Fim);
        // The answer is the number of files aplica reports as applied, not the number staged.
        return int(aplicados.size());
    } catch (const ErroBackup&) {
        // Marks the run as stopped before passing the error up, so later callbacks see it as
        // cancelled.
        continua_ = false;
        throw;
    }
}

// Reads only the first text of the archive. A missing file gives an empty title; any other
// failure, a bad length included, is NaoLeu.
QString TBackupFile::ReadBackupTitle(const QString& arquivo) {
    if (!QFileInfo(arquivo).isFile())
        return {};
    Leitor leitor;
    if (!leitor.abre(arquivo))
        falha(NaoLeu);
    try {
        return encoding::fromWindows1252(leitor.bytes(leitor.tamanho(MaxTexto)));
    } catch (const ErroBackup&) {
        falha(NaoLeu);
    }
}

namespace {
// When motivo is given, the reason goes there instead of into a message box, so callers can check
// headers without showing anything.
bool cabecalhoPresente(const QString& cabecalho, QString* motivo) {
    if (QFileInfo(cabecalho).isFile())
        return true;
    const QString texto = QStringLiteral("Não foi possível identificar o conteúdo do backup.\r\nArquivo não encontrado:\r\n") +
                          QDir::toNativeSeparators(cabecalho);
    if (motivo)
        *motivo = texto;
    else
        msg::information(texto);
    return false;
}
} // namespace

// Reads VersaoStr from volume 1's header. The answer is 0 both when the header is missing and when
// the key is absent.
int TBackupFile::ReadDictionaryVersion(const QString& arquivo, QString* motivo) {
    const QString cabecalho = ArquivoCabecalho(arquivo, 1);
    if (!cabecalhoPresente(cabecalho, motivo))
        return 0;
    return IniFile(cabecalho).readInteger(QStringLiteral("CABECALHO"), QStringLiteral("VersaoStr"), 0);
}

// Lines are appended to linhas, which is not cleared first. Keys in LISTA that are not three
// characters long are ignored.
bool TBackupFile::ReadContentList(const QString& arquivo, QStringList& linhas, QString* motivo) {
    const QString cabecalho = ArquivoCabecalho(arquivo, 1);
    if (!cabecalhoPresente(cabecalho, motivo))
        return false;
    const IniFile ini(cabecalho);
    for (const QString& chave : ini.keys(QStringLiteral("LISTA")))
        if (chave.size() == 3)
            linhas << ini.readString(QStringLiteral("LISTA"), chave);
    return true;
}

} // namespace backupantigo
