// The text-mode printer settings: the station file made at the first
// opening, station and operator saves, the machine's ports offered and the
// typed ones checked against them, a hand-edited setting that is not a number.

#include "admin/ConfigImpressora.h"
#include "admin/ui/UniImp.h"

#include "core/Acesso.h"
#include "core/Impressora.h"
#include "core/ui/UniPri.h"
#include "platform/ini/IniFile.h"

#include "JanelaAdministracao.h"
#include "PastaDeDispositivos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts, from now on, how often a file of a folder is opened (each read of
// an INI file opens it) and how often it is put in place (each write renames
// a new file over it).
class AcessosDoArquivo {
public:
    AcessosDoArquivo(const QString& pasta, const QString& nome) : nome_(nome.toUtf8()) {
        fd_ = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(fd_, pasta.toUtf8().constData(), IN_OPEN | IN_MOVED_TO | IN_CREATE);
    }
    ~AcessosDoArquivo() { close(fd_); }
    // {aberturas, gravações} since the start.
    std::pair<int, int> conta() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && nome_ == e->name) {
                    if (e->mask & IN_OPEN)
                        ++aberturas_;
                    if (e->mask & (IN_MOVED_TO | IN_CREATE))
                        ++gravacoes_;
                }
                p += sizeof(inotify_event) + e->len;
            }
        return {aberturas_, gravacoes_};
    }

private:
    int fd_;
    QByteArray nome_;
    int aberturas_ = 0, gravacoes_ = 0;
};

TEST(ConfigImpressoraTest, PortasDaMaquina) {
    FontesPortas f;
    const QStringList presentes = {"/dev/usb/lp0", "/dev/lp1", "/dev/ttyS0"};
    f.existe = [&](const QString& d) { return presentes.contains(d); };
    f.filas = [] { return QStringList{"Laser_Sala2"}; };
    const PortasMaquina p = PortasDaMaquina(f);
    EXPECT_EQ(p.portas, (QStringList{"LPT1", "LPT2", "Laser_Sala2"}));
    EXPECT_EQ(p.enderecos, (QStringList{"Laser_Sala2"}));
    EXPECT_EQ(p.cheques, (QStringList{"LPT1", "LPT2", "Laser_Sala2", "COM1"}));
    // The printout finds the same devices again.
    EXPECT_EQ(DestinoDaPorta("LPT1", f.existe).dispositivo, "/dev/usb/lp0");
    EXPECT_EQ(DestinoDaPorta("LPT2", f.existe).dispositivo, "/dev/lp1");

    // A device by its full path only when it is there, as the printout takes
    // it; a file in a folder that exists.
    testsupport::PastaDeDispositivos dev;
    ASSERT_TRUE(dev.cria("lp1"));
    const struct {
        const char* digitado;
        std::optional<QString> aceito;
    } casos[] = {{"", QString()},
                 {"lpt1", QString("LPT1")},
                 {"LPT2:", QString("LPT2")},
                 {"LPT3", std::nullopt},
                 {"laser_sala2", QString("Laser_Sala2")},
                 {"/dev/lp1", QString("/dev/lp1")},
                 {"/dev/lp2", std::nullopt},
                 {"/tmp/saida.prn", QString("/tmp/saida.prn")},
                 {"/nao/existe/saida.prn", std::nullopt}};
    for (const auto& c : casos)
        EXPECT_EQ(PortaDaLista(c.digitado, p.portas), c.aceito) << c.digitado;
}

TEST(ConfigImpressoraTest, ArquivoDaEstacao) {
    testsupport::TempFolder pasta;
    const QString arquivo = pasta.file("Impressoras.ini");
    ASSERT_TRUE(CriaArquivoImpressoras(arquivo));
    IniFile ini(arquivo);
    EXPECT_EQ(ini.keys("CONFIGURACOES"), ChavesImpressoras());
    for (const QString& k : ChavesImpressoras())
        EXPECT_TRUE(ini.readString("CONFIGURACOES", k).isEmpty()) << k.toStdString();
    EXPECT_EQ(LeEstacao(arquivo).modelo, -1);
    EXPECT_EQ(LeEstacao(arquivo).modeloCon, 0);

    // Settings typed by hand that are not numbers read as none.
    ini.writeString("CONFIGURACOES", "ESTACAO", "S");
    ini.writeString("CONFIGURACOES", "IMPRESSORA", "Epson");
    ini.writeString("CONFIGURACOES", "IMPRESSORA_CON", "x");
    EXPECT_EQ(LeEstacao(arquivo).modelo, -1);
    EXPECT_EQ(LeEstacao(arquivo).modeloCon, 0);
    ini.writeString("CONFIGURACOES", "IMPRESSORA", "99");
    EXPECT_EQ(LeEstacao(arquivo).modelo, -1);
    ini.writeString("CONFIGURACOES", "IMPRESSORA", "12");
    EXPECT_EQ(LeEstacao(arquivo).modelo, 12);
    // An existing file is left as it is.
    ASSERT_TRUE(CriaArquivoImpressoras(arquivo));
    EXPECT_EQ(IniFile(arquivo).readString("CONFIGURACOES", "IMPRESSORA"), "12");
}

// A station's settings are written with one read and one write of the file,
// and the file comes out byte for byte as key-by-key writes leave it.
TEST(ConfigImpressoraTest, EstacaoGravadaDeUmaVez) {
    testsupport::TempFolder pasta;
    const QString arquivo = pasta.file("Impressoras.ini");
    const QString chaveAChave = pasta.file("Chave a chave.ini");
    const QByteArray inicial = "; estacao da sala 2\r\n[CONFIGURACOES]\r\nESTACAO=N\r\nPORTA=LPT1\r\n"
                               "BOLETIM=S\r\n\r\n[OUTRA]\r\nX=1\r\n";
    for (const QString& f : {arquivo, chaveAChave}) {
        QFile a(f);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(inicial);
    }
    ConfiguracaoImpressao c;
    c.modelo = 3;
    c.porta = "LPT2";
    c.endereco = "Laser";
    c.spool = true;
    c.caracter = true;
    c.modeloCon = 1;
    c.portaCon = "COM1";

    AcessosDoArquivo acessos(pasta.path(), "Impressoras.ini");
    ASSERT_TRUE(GravaEstacao(arquivo, c));
    EXPECT_EQ(acessos.conta(), std::make_pair(1, 1));

    IniFile umaAUma(chaveAChave);
    for (const auto& [chave, valor] : std::initializer_list<std::pair<const char*, const char*>>{
             {"IMPRESSORA", "3"}, {"PORTA", "LPT2"}, {"ENDERECO", "Laser"}, {"ESTACAO", "S"}, {"SPOOL", "S"},
             {"ESTADO", "N"}, {"CARACTER", "S"}, {"IMPRESSORA_CON", "1"}, {"PORTA_CON", "COM1"}})
        ASSERT_TRUE(umaAUma.writeString("CONFIGURACOES", chave, valor));
    QFile a(arquivo), b(chaveAChave);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(LeEstacao(arquivo).modelo, 3);

    // The operator's station marks: the same, two keys.
    AcessosDoArquivo doOperador(pasta.path(), "Impressoras.ini");
    ASSERT_TRUE(GravaEstacaoDoOperador(arquivo, false));
    EXPECT_EQ(doOperador.conta(), std::make_pair(1, 1));
    EXPECT_FALSE(LeEstacao(arquivo).estacao);
    EXPECT_FALSE(LeEstacao(arquivo).caracter);
}

class UniImpTest : public JanelaAdministracao {
protected:
    void SetUp() override {
        JanelaAdministracao::SetUp();
        FontesPortas f;
        f.existe = [](const QString& d) { return d == "/dev/usb/lp0" || d == "/dev/ttyS1"; };
        f.filas = [] { return QStringList{"Laser"}; };
        TForImp::DefineFontesPortas(f);
    }
    void TearDown() override {
        TForImp::DefineFontesPortas({});
        JanelaAdministracao::TearDown();
    }
    TForImp* abre() { return JanelaAdministracao::abre<TForImp>("ImpCon", "TForImp"); }
    QString opr(const char* campo) { return JanelaAdministracao::opr(1, campo).toString(); }
    QString ini(const char* chave) { return IniFile(TForImp::ArquivoEstacao()).readString("CONFIGURACOES", chave); }
};

// First opening: the file with its twelve empty keys, the operator's
// settings shown; an operator save writes the row, ESTACAO "N" and the
// special characters.
TEST_F(UniImpTest, PrimeiraAberturaESalvaNoOperador) {
    ASSERT_FALSE(QFile::exists(TForImp::ArquivoEstacao()));
    TForImp* w = abre();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Configuração de Impressão em Modo Texto");
    ASSERT_TRUE(QFile::exists(TForImp::ArquivoEstacao()));
    EXPECT_EQ(IniFile(TForImp::ArquivoEstacao()).keys("CONFIGURACOES"), ChavesImpressoras());
    EXPECT_FALSE(w->Cb_ConImp->isChecked());
    EXPECT_EQ(w->Cb_Porta->currentText(), "LPT1"); // the default operator's port
    EXPECT_EQ(w->Cb_PortasCheque->currentText(), "LPT1");

    w->Cb_Imp->setCurrentText("Epson 24 pinos");
    w->Cb_Porta->setEditText("laser");
    w->Cb_PortasCheque->setEditText("COM2");
    w->Cb_Spool->setChecked(true);
    w->cb_caracter->setChecked(true);
    w->BtImp1->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(opr("imp_opr"), "Epson 24 pinos");
    EXPECT_EQ(opr("lpt_opr"), "Laser");
    EXPECT_EQ(opr("pic_opr"), "COM2");
    EXPECT_EQ(opr("spi_opr"), "S");
    EXPECT_EQ(opr("vei_opr"), "N");
    EXPECT_EQ(ini("ESTACAO"), "N");
    EXPECT_EQ(ini("CARACTER"), "S");
    EXPECT_TRUE(ini("IMPRESSORA").isEmpty());
    EXPECT_EQ(pri->Filha("TForImp"), nullptr); // closed
}

// A station save keeps the model's position in the file and leaves the
// operator's row alone; a typed port the machine lacks is refused.
TEST_F(UniImpTest, SalvaNaEstacaoEPortaInexistenteRecusada) {
    TForImp* w = abre();
    ASSERT_NE(w, nullptr);
    w->Cb_ConImp->setChecked(true);
    w->Cb_Imp->setCurrentIndex(12);
    w->Cb_Porta->setEditText("LPT3");
    w->BtImp1->click();
    EXPECT_EQ(mensagens.lastText(), "Porta não disponível neste computador: LPT3");
    EXPECT_NE(pri->Filha("TForImp"), nullptr);
    w->Cb_Porta->setEditText("lpt1:");
    w->BtImp1->click();
    EXPECT_EQ(ini("ESTACAO"), "S");
    EXPECT_EQ(ini("IMPRESSORA"), "12");
    EXPECT_EQ(ini("PORTA"), "LPT1");
    EXPECT_EQ(opr("imp_opr"), "");
    EXPECT_EQ(opr("lpt_opr"), "LPT1");

    // The next opening shows the station's settings, even with a model
    // position edited by hand into something that is not a number.
    IniFile(TForImp::ArquivoEstacao()).writeString("CONFIGURACOES", "IMPRESSORA", "Epson");
    w = abre();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Cb_ConImp->isChecked());
    EXPECT_EQ(w->Cb_Imp->currentIndex(), -1);
    EXPECT_EQ(w->Cb_Porta->currentText(), "LPT1");
}

// A port typed as a long file path (35 characters, the operator's column
// holds 20): per operator it is refused in words that name where it can be
// kept, and nothing is stored; per station Impressoras.ini keeps it whole.
// Never a cut path.
TEST_F(UniImpTest, PortaLongaGuardadaInteiraOuRecusada) {
    testsupport::TempFolder saida;
    const QString porta = QDir(saida.path()).filePath("relatorios/saida-do-relatorio.prn");
    QDir().mkpath(QFileInfo(porta).path());
    const QString longa = porta; // a full path, well past 20 characters
    ASSERT_GT(longa.size(), 20);
    TForImp* w = abre();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->Cb_ConImp->isChecked());
    w->Cb_Porta->setEditText(longa);
    mensagens.clear();
    w->BtImp1->click();
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().contains(longa)) << mensagens.lastText().toStdString();
    EXPECT_TRUE(mensagens.lastText().contains("Impressoras.ini")) << mensagens.lastText().toStdString();
    EXPECT_TRUE(mensagens.lastText().contains("Utilizar configurações de impressora por estação"))
        << mensagens.lastText().toStdString();
    EXPECT_EQ(opr("lpt_opr"), "LPT1"); // nothing stored
    EXPECT_NE(pri->Filha("TForImp"), nullptr);
    EXPECT_EQ(w->Cb_Porta->currentText(), longa); // nor cut on the screen
    EXPECT_TRUE(w->focusWidget() == w->Cb_Porta || w->Cb_Porta->isAncestorOf(w->focusWidget()));

    // The station's settings keep the whole path.
    w->Cb_ConImp->setChecked(true);
    w->BtImp1->click();
    EXPECT_EQ(ini("ESTACAO"), "S");
    EXPECT_EQ(ini("PORTA"), longa);
    EXPECT_EQ(opr("lpt_opr"), "LPT1");
}

} // namespace
