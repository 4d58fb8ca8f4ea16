/*
 * Drives the login window, the recovery window for an unfinished session and the verification
 * results window. They run against real operator, session-log and company tables created in a
 * temporary data folder. The fixture seeds two operators, writes the session marker and gives the
 * window a ServicosLogin whose callbacks only count calls or keep values. Each test reads the
 * outcome from those counters and from shared context globals such as CodigoOperador,
 * CodigoEmpresa, ModoLiberar and the termination request. Keys are sent as events and scripted
 * messages supply answers. TearDown frees the window, closes the tables and resets the context, so
 * no state leaks between tests.
 */
#include "core/ui/UniApr.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Inicio.h"
#include "core/Senhas.h"
#include "core/ui/UniLiberar.h"
#include "core/ui/UniVerResult.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/ScriptedMessages.h"

#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Keys as the operator types them, delivered to the widget (and seen by
// the application's filters first).
void tecla(QWidget* w, int key, const QString& texto = {}) {
    // Press and release are sent synchronously through sendEvent, which also runs the installed
    // event filters. That is how the window's own key handling sees them.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &release);
}

// A letter maps to Qt::Key_A onward by its capital, so 'z' gives Key_A + 25. Any other character
// sends its own code. The event text keeps the original case.
void digita(QWidget* w, const QString& texto) {
    for (QChar c : texto)
        tecla(w, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : int(c.unicode()), QString(c));
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Puts senhas in its minimum-cost mode before any password is generated below.
        senhas::usaCustoMinimo(true);
        ReiniciaContexto();
        CancelaTermino();
        QDir().mkpath(pasta.file("prog"));
        // The program path decides where Contab.ini is looked for, which the debug test relies on.
        DefinePrograma(pasta.file("prog/Contab"));
        DiretorioRaiz = pasta.file("dados") + "/";
        sistema = DiretorioRaiz + "Tabelas";
        QDir().mkpath(sistema);
        const Dicionario d = carregaDicionario();
        for (const char* nome : {"TbOpr", "TbOprLog", "TbEmp"})
            db::Database::instance().createTable(sistema, d.find(nome)->def);
        // Opens each table on the Tabelas folder created above. Tests append rows and read state
        // through these same handles.
        for (auto [t, nome] : {std::pair{&opr, "TbOpr"}, {&log, "TbOprLog"}, {&emp, "TbEmp"}}) {
            t->setDatabaseName(sistema);
            t->setTableName(nome);
            t->open();
        }
        // Operator 1 is at level 0 and operator 2 at level 2. Each is stored with the generated
        // form of its password.
        operador(1, "ZUVARU", "ZUVARU", 0);
        operador(2, "ANA", "SEGREDO", 2);
        // The marker written here lets tests check whether cancelling or failing deletes it.
        ASSERT_TRUE(GravaMarcadorSessao());

        servicos.tbOpr = &opr;
        servicos.tbOprLog = &log;
        servicos.tbEmp = &emp;
        // The callbacks only record. mostraEmpresa keeps the panel text, the others count calls,
        // and encerraProcesso keeps the exit code without ending the test process.
        servicos.selecao.mostraEmpresa = [this](const QString& t) { painel0 = t; };
        servicos.selecao.recriaModuloEmpresa = [this] { ++modulos; };
        servicos.mostraPrincipal = [this] { ++principal; };
        servicos.recusaEmpresaPorNivel = [this] { ++recusas; };
        servicos.mostraResultados = [this] { ++resultados; };
        servicos.encerraProcesso = [this](int codigo) { saida = codigo; };
        servicos.limpaTravas = [](int) {};
    }
    void TearDown() override {
        // Deleting the window and then flushing deferred deletes makes sure a window freed through
        // deleteLater is gone before the tables close.
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (db::Table* t : {&opr, &log, &emp})
            t->close();
        db::Database::instance().closeAll();
        DefinePrograma({});
        RestauraPrimeiroArgumento();
        CancelaTermino();
        ReiniciaContexto();
    }
    void operador(int codigo, const QString& nome, const QString& senha, int nivel) {
        opr.append();
        opr["cod_opr"].setInteger(codigo);
        opr["nom_opr"].setString(nome);
        opr["sen_opr"].setString(senhas::gera(senha));
        opr["niv_opr"].setInteger(nivel);
        opr.post();
    }
    void empresa(int codigo, const QString& nome, int nivel = 9) {
        emp.append();
        emp["cod_emp"].setInteger(codigo);
        emp["nom_emp"].setString(nome);
        emp["niv_emp"].setInteger(nivel);
        emp.post();
    }
    // PreparaLogin runs after show. It fills the operator list and starts the attempt count.
    TForApr* abre() {
        janela = new TForApr(servicos);
        janela->show();
        janela->PreparaLogin();
        return janela;
    }
    // Each call clears the password, types it key by key and presses Return, so every call is one
    // full attempt.
    void entra(const QString& nome, const QString& senha) {
        janela->Ed_Nome->setCurrentText(nome);
        janela->Ed_Senha->setFocus();
        janela->Ed_Senha->clear();
        digita(janela->Ed_Senha, senha);
        tecla(janela->Ed_Senha, Qt::Key_Return);
    }

    testsupport::TempFolder pasta;
    QString sistema;
    db::Table opr, log, emp;
    msg::ScriptedMessages mensagens;
    ServicosLogin servicos;
    QPointer<TForApr> janela;
    QString painel0 = "antes";
    int modulos = 0, principal = 0, recusas = 0, resultados = 0, saida = -1;
};

const char* const SenhaIncorreta = "A senha digitada está incorreta! Acesso negado.";

// The operator list is sorted, so ANA comes first. Tentativas starts at 1 and rises with each
// wrong password, reaching 3 after two failures with one message each. The third try, in small
// letters, succeeds: the only company is picked and shown padded as "003 - TRES", and the
// session-log row stays in edit. The window then frees itself and clears ForApr.
TEST_F(LoginTest, ErradaErradaCertaEntra) {
    empresa(3, "TRES");
    abre();
    EXPECT_EQ(janela->Ed_Nome->currentText(), "ANA") << "sorted list, first entry";
    EXPECT_EQ(janela->Tentativas, 1);
    entra("ZUVARU", "errada");
    entra("ZUVARU", "outra");
    EXPECT_EQ(janela->Tentativas, 3);
    EXPECT_EQ(mensagens.count(), 2);
    EXPECT_EQ(mensagens.lastText(), QString::fromUtf8(SenhaIncorreta));
    EXPECT_TRUE(janela->Ed_Senha->text().isEmpty());
    // Typed in small letters: the box turns them into capitals.
    entra("ZUVARU", "zuvaru");
    EXPECT_EQ(principal, 1);
    EXPECT_EQ(CodigoOperador, 1);
    EXPECT_EQ(NomeOperador, "ZUVARU");
    EXPECT_EQ(CodigoEmpresa, 3);
    EXPECT_EQ(painel0, "003 - TRES");
    EXPECT_EQ(modulos, 1);
    EXPECT_FALSE(TerminoSolicitado());
    EXPECT_TRUE(MarcadorSessaoExiste());
    EXPECT_EQ(log.state(), db::State::Edit) << "the session row stays held";
    EXPECT_EQ(log["cod_opr"].asInteger(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull()) << "the login window is freed";
    EXPECT_EQ(ForApr, nullptr);
}

// Checking termination before each try shows that only the third wrong password ends the run. That
// failure also deletes the session marker.
TEST_F(LoginTest, TresErradasEncerramEApagamOMarcador) {
    abre();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(TerminoSolicitado()) << i;
        entra("ANA", "NAO");
    }
    EXPECT_TRUE(TerminoSolicitado());
    EXPECT_FALSE(MarcadorSessaoExiste());
    EXPECT_EQ(principal, 0);
    EXPECT_EQ(mensagens.count(), 3);
}

// Either control file in the tables folder ends the process with code 1 before any password check.
// Each shows one information message and leaves the marker in place.
TEST_F(LoginTest, ArquivoDeControleEncerraComCodigo1) {
    for (const char* arquivo : {"Web.Ctr", "AtualProd.Ctr"}) {
        pasta.write(QString("dados/Tabelas/") + arquivo, "");
        saida = -1;
        abre();
        entra("ZUVARU", "ZUVARU");
        EXPECT_EQ(saida, 1) << arquivo;
        EXPECT_EQ(principal, 0);
        EXPECT_EQ(CodigoOperador, 0) << "no password was even checked";
        EXPECT_TRUE(MarcadorSessaoExiste());
        QFile::remove(pasta.file(QString("dados/Tabelas/") + arquivo));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(mensagens.count(msg::Kind::Information), 2);
}

// A backup marker whose run is over (nobody holds its lock) is offered to a
// level-0 operator once the password is checked; anyone else is refused
// with a message that says so.
TEST_F(LoginTest, MarcadorDeBackupAbandonadoOferecidoAoNivelZero) {
    pasta.write("dados/Tabelas/trava.bkp", "");
    saida = -1;
    abre();
    entra("ANA", "SEGREDO");
    EXPECT_EQ(saida, 1);
    EXPECT_TRUE(mensagens.lastText().contains("Um operador de nível 0 pode liberar o acesso"));
    EXPECT_EQ(CodigoOperador, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    saida = -1;
    abre();
    // Answering No declines the release: the exit code is 1, nobody is logged in and the backup
    // marker stays.
    mensagens.expect(msg::Answer::No);
    entra("ZUVARU", "ZUVARU");
    EXPECT_EQ(saida, 1);
    EXPECT_EQ(CodigoOperador, 0);
    EXPECT_TRUE(QFileInfo::exists(pasta.file("dados/Tabelas/trava.bkp")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    saida = -1;
    abre();
    // Answering Yes deletes the backup marker, and the login goes on to the main window.
    mensagens.expect(msg::Answer::Yes);
    entra("ZUVARU", "ZUVARU");
    EXPECT_NE(saida, 1);
    EXPECT_EQ(principal, 1);
    EXPECT_FALSE(QFileInfo::exists(pasta.file("dados/Tabelas/trava.bkp")));
}

// The operator logged in on another station (a real second process) is
// refused; once that process dies the login goes through.
TEST_F(LoginTest, MesmoOperadorEmOutroProcesso) {
    // The separate station program takes operator 2's session and prints "tomada" once it holds
    // it. The login is only attempted after that line arrives.
    QProcess estacao;
    estacao.setProgram(testsupport::testBinDir() + "/sessao_station");
    estacao.setArguments({"sessao", DiretorioRaiz, "2"});
    estacao.start();
    ASSERT_TRUE(estacao.waitForReadyRead(10000)) << "sessao_station missing? build it with core_tests";
    ASSERT_EQ(estacao.readLine().trimmed(), "tomada");

    abre();
    entra("ANA", "SEGREDO");
    EXPECT_EQ(mensagens.lastText(), QString::fromUtf8("Operador já está logado! Acesso negado."));
    EXPECT_EQ(principal, 0);
    // This refusal keeps the password field visible and does not count as a wrong attempt.
    EXPECT_TRUE(janela->SenhaVisivel());
    EXPECT_EQ(janela->Tentativas, 1) << "not a wrong password";

    // Killing the station frees its hold, so the same window now logs in without being reopened.
    estacao.kill();
    ASSERT_TRUE(estacao.waitForFinished(5000));
    mensagens.clear();
    entra("ANA", "SEGREDO");
    EXPECT_EQ(principal, 1);
    EXPECT_EQ(CodigoOperador, 2);
}

// With no company row, one message is shown and the main window still opens. The company code is
// 0, and the company folder and panel are empty.
TEST_F(LoginTest, PrimeiroInicioSemEmpresaChegaAJanelaPrincipal) {
    abre();
    entra("ZUVARU", "ZUVARU");
    EXPECT_EQ(mensagens.texts(), QStringList({QString::fromUtf8("Não há empresas para selecionar!")}));
    EXPECT_EQ(principal, 1);
    EXPECT_EQ(CodigoEmpresa, 0);
    EXPECT_TRUE(DiretorioEmpresa.isEmpty());
    EXPECT_TRUE(painel0.isEmpty());
    EXPECT_EQ(recusas, 0);
    EXPECT_FALSE(TerminoSolicitado());
}

// ANA is at level 2 and the company at level 1. The company is still selected, but
// recusaEmpresaPorNivel runs once and its message is shown.
TEST_F(LoginTest, EmpresaDeNivelAbaixoDoOperador) {
    empresa(1, "RESTRITA", 1);
    abre();
    entra("ANA", "SEGREDO");
    EXPECT_EQ(principal, 1);
    EXPECT_EQ(CodigoEmpresa, 1);
    EXPECT_EQ(recusas, 1);
    EXPECT_EQ(mensagens.lastText(),
              QString::fromUtf8(
                  "Operador com Nível não permitido para acessar esta empresa, Selecione outra empresa!"));
}

// Mode 1 shows the results once, resets ModoLiberar to 0 and goes on to the main window.
TEST_F(LoginTest, InicioDeManutencaoMostraResultados) {
    ModoLiberar = 1;
    abre();
    entra("ZUVARU", "ZUVARU");
    EXPECT_EQ(resultados, 1);
    EXPECT_EQ(ModoLiberar, 0);
    EXPECT_EQ(principal, 1);
}

// Mode 2 shows the results and then requests termination instead of opening the main window.
TEST_F(LoginTest, ModoDoisEncerraDepoisDosResultados) {
    ModoLiberar = 2;
    abre();
    entra("ZUVARU", "ZUVARU");
    EXPECT_EQ(resultados, 1);
    EXPECT_TRUE(TerminoSolicitado());
    EXPECT_EQ(principal, 0);
}

TEST_F(LoginTest, DebugPreencheASenhaDoPrimeiroOperador) {
    // With the debug argument, FormActivate fills operator 1's password with its name. Once
    // SENHAINICIAL is set in Contab.ini, it fills that value in capitals instead. For another
    // operator it fills nothing.
    DefinePrimeiroArgumento("debug");
    abre();
    janela->Ed_Nome->setCurrentText("ZUVARU");
    janela->FormActivate();
    EXPECT_EQ(janela->Ed_Senha->text(), "ZUVARU");
    // From the program's setting, never a text of the code.
    IniFile(pasta.file("prog/Contab.ini")).writeString("CONFIG", "SENHAINICIAL", "Primeira");
    janela->FormActivate();
    EXPECT_EQ(janela->Ed_Senha->text(), "PRIMEIRA");
    // Another operator shown: nothing filled.
    janela->Ed_Senha->clear();
    janela->Ed_Nome->setCurrentText("ANA");
    janela->FormActivate();
    EXPECT_TRUE(janela->Ed_Senha->text().isEmpty());
}

TEST_F(LoginTest, CancelaEFuncoes) {
    abre();
    // FiltraTeclas consumes F5 and lets a plain letter through.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_TRUE(janela->FiltraTeclas(&f5, janela));
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(janela->FiltraTeclas(&a, janela));

    // A maintenance start asks first; "Não" changes nothing.
    ModoLiberar = 1;
    // In mode 1, cancelling asks first. No keeps the run going; Yes ends it but keeps the marker.
    mensagens.expect(msg::Answer::No);
    tecla(janela->Ed_Senha, Qt::Key_Escape);
    EXPECT_FALSE(TerminoSolicitado());
    EXPECT_TRUE(MarcadorSessaoExiste());
    mensagens.expect(msg::Answer::Yes);
    janela->BtSen2->click();
    EXPECT_TRUE(TerminoSolicitado());
    EXPECT_TRUE(MarcadorSessaoExiste()) << "the next start offers the check again";
}

// A normal cancel ends without asking and deletes the marker.
TEST_F(LoginTest, CancelaNormalApagaOMarcador) {
    abre();
    janela->BtSen2->click();
    EXPECT_TRUE(TerminoSolicitado());
    EXPECT_FALSE(MarcadorSessaoExiste());
    EXPECT_EQ(mensagens.count(), 0);
}

// ---- Recovery and results windows -------------------------------------------

TEST_F(LoginTest, JanelaDeRecuperacao) {
    // Writes a marker with a fixed start time. The recovery label must end with that time,
    // formatted as day/month/two-digit year and time.
    ASSERT_TRUE(GravaMarcadorSessao(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 59))));
    const struct {
        int item;
        bool continua;
        int modo;
    } casos[] = {{0, true, 1}, {1, true, 2}, {2, true, 0}, {3, false, 7}};
    for (const auto& c : casos) {
        CancelaTermino();
        ModoLiberar = 7;
        TForLiberar l;
        EXPECT_TRUE(l.lb_encerrado->text().endsWith("iniciada em 11/12/26 09:30:59"));
        EXPECT_EQ(l.ItemEscolhido(), 0);
        l.show();
        l.EscolheItem(c.item);
        l.btOk->click();
        EXPECT_EQ(l.Continuar, c.continua) << c.item;
        EXPECT_EQ(ModoLiberar, c.modo) << c.item;
        EXPECT_EQ(TerminoSolicitado(), !c.continua) << c.item;
    }
    // Choosing an item never rewrites the marker.
    EXPECT_EQ(LeMarcadorSessao(), "11/12/26 09:30:59") << "the old marker stays";

    // Esc ends the program before the start window; Enter confirms the choice.
    CancelaTermino();
    {
        TForLiberar l;
        l.show();
        tecla(&l, Qt::Key_Escape);
        EXPECT_TRUE(TerminoSolicitado());
    }
    // Closed by the system menu (the close box): the same.
    CancelaTermino();
    {
        TForLiberar l;
        l.show();
        l.close();
        EXPECT_FALSE(l.Continuar);
        EXPECT_TRUE(TerminoSolicitado());
    }
    CancelaTermino();
    {
        TForLiberar l;
        l.show();
        l.EscolheItem(2);
        // Return goes to the focused widget when there is one, so the chosen item is confirmed the
        // way a user would confirm it.
        tecla(l.focusWidget() ? l.focusWidget() : &l, Qt::Key_Return);
        EXPECT_TRUE(l.Continuar);
        EXPECT_EQ(ModoLiberar, 0);
        EXPECT_FALSE(TerminoSolicitado());
    }
}

// The windows' own texts, as the operator reads them.
TEST_F(LoginTest, TextosDasJanelasDeInicio) {
    // Collects the text of every child of the given widget type. The null pointer argument only
    // carries the type.
    auto textos = [](QWidget& w, auto tipo) {
        QStringList t;
        for (auto* c : w.findChildren<decltype(tipo)>())
            t << c->text();
        return t;
    };
    ASSERT_TRUE(GravaMarcadorSessao(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 59))));
    TForLiberar l;
    EXPECT_EQ(l.windowTitle(), QString::fromUtf8("Sistema não encerrado corretamente"));
    EXPECT_EQ(
        textos(l, static_cast<QLabel*>(nullptr)),
        QStringList({QString::fromUtf8("ATENÇÃO:"),
                     QString::fromUtf8("O sistema não foi encerrado corretamente na sessão iniciada em "
                                       "11/12/26 09:30:59"),
                     QString::fromUtf8("Caso isto aconteça com freqüência, verifique se seu equipamento "
                                       "está em condições adequadas de uso (instalação do Windows,  rede "
                                       "local, rede elétrica) e certifique-se de encerrar o sistema pela "
                                       "opção Arquivos / Sair."),
                     QString::fromUtf8("É recomendável que se faça uma verificação de integridade dos "
                                       "arquivos do sistema. Para isto, feche todos os aplicativos que "
                                       "estejam em execução e peça para todos os usuários que estejam no "
                                       "sistema abandoná-lo."),
                     "O que deseja fazer?"}));
    EXPECT_EQ(textos(*l.Rd_Liberar, static_cast<QRadioButton*>(nullptr)),
              QStringList({"&Verificar arquivos e Entrar ", "Verificar arquivos e &Abandonar",
                           "&Entrar sem verificar arquivos", QString::fromUtf8("&Encerrar execução")}));
    EXPECT_EQ(l.btOk->text(), "&Ok");

    TForVerResult r;
    EXPECT_EQ(r.windowTitle(), QString::fromUtf8("Resultado da Verificação"));
    EXPECT_EQ(r.Color95Button1->text(), "&Sair");
    EXPECT_EQ(r.Color95Button2->text(), "&Limpar");

    abre();
    EXPECT_EQ(janela->Lb_Opr->text(), "Operador:");
    EXPECT_EQ(janela->Lb_Sen->text(), "Senha:");
    EXPECT_EQ(janela->BtSen1->text(), "&Ok");
    EXPECT_EQ(janela->BtSen2->text(), "&Cancela");
    // The password box takes at most 8 characters, turns input into capitals and shows asterisks.
    EXPECT_EQ(janela->Ed_Senha->maxLength(), 8);
    janela->Ed_Senha->setText("abc");
    EXPECT_EQ(janela->Ed_Senha->text(), "ABC");
    EXPECT_EQ(janela->Ed_Senha->displayText(), "***");
}

TEST_F(LoginTest, JanelaDeResultados) {
    // The results window loads the log kept next to the program. Limpar empties the memo and
    // deletes the file, so a later window finds nothing.
    pasta.write("prog/QVIntDB.log", "TbOpr: ok\r\nTbEmp: 2 erros\r\n");
    {
        TForVerResult r;
        r.show();
        // The CRLF line ends come back as plain newlines, and the final line break adds no empty
        // line.
        EXPECT_EQ(r.Memo1->toPlainText(), "TbOpr: ok\nTbEmp: 2 erros");
        r.Color95Button2->click();
        EXPECT_TRUE(r.Memo1->toPlainText().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(pasta.file("prog/QVIntDB.log")));
    }
    TForVerResult vazio;
    vazio.show();
    EXPECT_TRUE(vazio.Memo1->toPlainText().isEmpty());
}

} // namespace
