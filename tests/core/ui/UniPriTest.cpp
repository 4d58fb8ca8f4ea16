// The main window: which items the working company, its configuration and
// the libraries present enable; the items still waiting for their windows;
// the status panels; Esc routing; windows opened once; the access checks of
// the commands and the level refusal across tool-bar moves.

#include "core/ui/UniPri.h"
#include "tests/core/ConfiguracaoMarcada.h"

#include "core/ui/Aparencia.h"

#include "core/Acesso.h"
#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Inicio.h"
#include "core/OperadorLogado.h"
#include "core/Periodo.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/KeyHook.h"

#include "AcessoSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

namespace {

// Sends a full key stroke, press and release, so a hook that acts on either one sees it.
void tecla(QWidget* alvo, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(alvo, &release);
}

// Every window class the menu opens.
const char* const TodasAsClasses[] = {"TForLan",
                                      "TForEnc",
                                      "TForPla",
                                      "TForPlaG",
                                      "TForLot",
                                      "TForCli",
                                      "TForFor",
                                      "TForReD",
                                      "TForHis",
                                      "TForBan",
                                      "TForCtd",
                                      "TForCent",
                                      "TForDRE",
                                      "TForDELPA",
                                      "TForDOAR",
                                      "TForDMPL",
                                      "TForDVCC",
                                      "TForDFC",
                                      "TForEmp",
                                      "TForBac",
                                      "TForCalc",
                                      "TForPer",
                                      "TForNiv",
                                      "TForImp",
                                      "TForPerso",
                                      "TForTit",
                                      "TForTrava",
                                      "TForOpr",
                                      "TForImpComerc",
                                      "TForImpLiv",
                                      "TForImpArq",
                                      "TForImpLivTot",
                                      "TForImpDarf",
                                      "TForImpFin",
                                      "TForImpFolVispo",
                                      "TForImpFolha",
                                      "TForExpImp",
                                      "TForCopia",
                                      "TFormImpFolSolucao",
                                      "TForExpDataCemproCont"};

// The fixture builds a root folder with a company folder 007 and a program folder, creates the
// system tables, adds operator 1 "ANA", and replaces the main window's services before it builds a
// fresh TForPri for each test.
class UniPriTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    // Held by pointer so TearDown can destroy the main window before it undoes the registrations
    // and globals the window uses; some tests also replace it.
    std::unique_ptr<TForPri> pri;
    // Counts calls to the exit query. The default stub always answers false, so the exit is never
    // confirmed unless a test swaps the stub.
    int consultasSaida = 0;
    // Every (operation, module) pair put to the access override, in order. `liberar` is the
    // override's answer.
    QList<QPair<int, QString>> liberacoes;
    bool liberar = false;
    // How many widgets each registered factory built, by window class.
    QMap<QString, int> criadas;

    QString sistema() const { return pasta.path() + "/Tabelas"; }
    QString programa() const { return pasta.path() + "/prog"; }

    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas/007");
        QDir(pasta.path()).mkpath("prog");
        // The trailing slash matters: empresa() appends "TABELAS\\007" straight to this root.
        DiretorioRaiz = pasta.path() + "/";
        DefinePrograma(programa() + "/Contab");
        bibliotecas::DefinePastaBibliotecas(programa());
        // The four system tables are created from the program's own dictionary definitions, so the
        // columns match what the main window reads.
        const Dicionario dic = carregaDicionario();
        for (const char* nome : {"TbMod", "TbNiv", "TbOpr", "TbEmp"})
            db::Database::instance().createTable(sistema(), dic.find(nome)->def);
        // Only these modules exist in TbMod at the start. A test that runs a command checking
        // another module must record that module first (see LAN_CON and the catalogue test).
        for (const char* m : {"CAD_HIS", "CAD_DOAR", "CAD_PLA", "REL_BALANCO"})
            testsupport::gravaModulo(m);
        auto opr = AbreTabelaSistema("TbOpr");
        opr->append();
        opr->field("cod_opr").setInteger(1);
        opr->field("nom_opr").setString("ANA");
        // The same hash is given to DefineOperador; the activation test later changes the row's
        // hash to show the row is found by code alone.
        opr->field("sen_opr").setString("hash-da-ana");
        opr->field("frs_opr").setString("N");
        opr->post();
        DefineOperador(1, "ANA", "hash-da-ana", 0);
        // Activations here skip the first-activation work (phrase of the day, opening sound,
        // recalculation) unless a test sets this back to true.
        PrimeiraAtivacao = false;

        // All services go back to their defaults first, so no callback left by an earlier test
        // reaches this window.
        ServicosDoPrincipal() = {};
        // A fixed screen width makes the status panels deterministic: 1024 gives panels of 307,
        // 512 and 153 pixels.
        ServicosDoPrincipal().larguraTela = [] { return 1024; };
        ServicosDoPrincipal().consultaSaida = [this](QWidget*) {
            ++consultasSaida;
            return false;
        };
        // Records each question and answers with `liberar`, which is false unless a test grants
        // access.
        DefineLiberacaoAcesso([this](int op, const QString& mod) {
            liberacoes.append({op, mod});
            return liberar;
        });
        // Built last, because its constructor reads the program INI, the library folder and the
        // services set above.
        pri = std::make_unique<TForPri>();
    }

    void TearDown() override {
        // The main window goes first, so its children and key hooks are gone before their
        // factories are unregistered and the globals cleared.
        pri.reset();
        for (const char* c : TodasAsClasses)
            RemoveJanela(c);
        // Windows built outside the MDI area and tagged with a ClasseJanela property are deleted
        // here, so none is carried into the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->property("ClasseJanela").isValid())
                delete w;
        ServicosDoPrincipal() = {};
        DefineLiberacaoAcesso({});
        bibliotecas::DefinePastaBibliotecas({});
        DefinePrograma({});
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }

    // Inserts or updates company 7 with the given configuration and makes it the working company.
    // findKey chooses between edit and append, so calling it twice keeps a single row.
    void empresa(const QString& cfg) {
        auto t = AbreTabelaSistema("TbEmp");
        t->setIndexFieldNames("cod_emp");
        if (t->findKey({7}))
            t->edit();
        else
            t->append();
        t->field("cod_emp").setInteger(7);
        t->field("nom_emp").setString("ACME");
        t->field("cfg_emp").setString(cfg);
        t->post();
        DefineEmpresaDeTrabalho(7, 7, DiretorioRaiz + "TABELAS\\007", DiretorioRaiz + "TABELAS\\007");
    }

    // Every window class gets a factory of plain named widgets.
    void registraTodas() {
        for (const char* c : TodasAsClasses) {
            const QString classe = c;
            // Each factory names its widget after the class without the leading "T" ("TForHis"
            // becomes "ForHis") and counts itself in `criadas`.
            RegistraJanela(classe, [this, classe] {
                ++criadas[classe];
                auto* w = new QWidget;
                w->setObjectName(classe.mid(1));
                return w;
            });
        }
    }

    // An unknown item fails the test with its name but returns false, so the loops that call this
    // keep checking the other items.
    bool habilitado(const QString& nome) const {
        QAction* a = pri->Item(nome);
        EXPECT_NE(a, nullptr) << nome.toStdString();
        return a && a->isEnabled();
    }
};

using coretest::configuracao;

TEST_F(UniPriTest, AtualizaMenusPelaEmpresaConfiguracaoEBibliotecas) {
    registraTodas();
    const QStringList observados = {"Arqmen",
                                    "Cadmen",
                                    "LanMen",
                                    "Relmen",
                                    "Saldos",
                                    "CadPla",
                                    "CadPlaG",
                                    "SerArq",
                                    "BacArq",
                                    "bForLan",
                                    "bForBac",
                                    "bForEmp",
                                    "bForCalc",
                                    "QuorvalindetoDigital1",
                                    "Configuraes1",
                                    "Exportao1",
                                    "FCONT2",
                                    "ConfiguraesSPEDPisCofins1",
                                    "ExportaoSPEDPisCofins1"};
    // Enabled in every case, with or without a company.
    const QStringList livres = {"Arqmen", "Cadmen", "bForEmp", "bForCalc"};
    // Enabled only while a company is open, whatever its configuration or libraries.
    const QStringList daEmpresa = {"LanMen", "Relmen", "Saldos",  "CadPla",
                                   "SerArq", "BacArq", "bForLan", "bForBac"};
    struct Caso {
        const char* nome;
        bool aberta;
        QString cfg;
        QStringList bibliotecas;
        QStringList habilitados; // besides the free items (and the company items when open)
    } casos[] = {
        {"sem empresa, sem bibliotecas", false, {}, {}, {}},
        {"empresa, nada marcado", true, configuracao({}), {}, {}},
        {"empresa, 27 78 91 sem bibliotecas", true, configuracao({27, 78, 91}), {}, {"CadPlaG"}},
        {"empresa, 27 78 91 com Tarsk",
         true,
         configuracao({27, 78, 91}),
         {"Tarsk.so"},
         {"CadPlaG", "QuorvalindetoDigital1", "Configuraes1", "Exportao1", "FCONT2"}},
        {"empresa, 78 com Drevantil",
         true,
         configuracao({78}),
         {"Drevantil.so"},
         {"QuorvalindetoDigital1", "Configuraes1", "Exportao1"}},
        {"empresa, 91 com as duas",
         true,
         configuracao({91}),
         {"Drevantil.so", "Tarsk.so"},
         {"QuorvalindetoDigital1", "Configuraes1", "FCONT2"}},
        {"empresa, configuração antiga curta",
         true,
         configuracao({1, 2, 3}, 20),
         {"Tarsk.so", "Varnoquel.so"},
         {"QuorvalindetoDigital1", "Configuraes1", "ConfiguraesSPEDPisCofins1", "ExportaoSPEDPisCofins1"}},
        {"sem empresa, com Drevantil e Varnoquel",
         false,
         {},
         {"Drevantil.so", "Varnoquel.so"},
         {"QuorvalindetoDigital1", "Configuraes1", "ConfiguraesSPEDPisCofins1", "ExportaoSPEDPisCofins1"}},
    };
    // The tool bar is shown so that the button items take part in the enabling too.
    pri->BarraBotoes->show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Libraries are detected by their files in the program folder: each case first deletes all
        // three, then writes empty files for its own. An empty file is enough here.
        for (const char* lib : {"Drevantil.so", "Tarsk.so", "Varnoquel.so"})
            QFile::remove(programa() + "/" + lib);
        for (const QString& lib : c.bibliotecas)
            pasta.write("prog/" + lib, "");
        if (c.aberta)
            empresa(c.cfg);
        else
            LimpaEmpresaDeTrabalho();

        // Enabling is recomputed only on this call; changing the company or the files does nothing
        // until it runs.
        pri->AtualizaMenus();

        // The expected set is the free items plus the case's own items, plus the company items
        // when a company is open. Every other observed item must be disabled.
        QStringList esperados = livres + c.habilitados;
        if (c.aberta)
            esperados += daEmpresa;
        for (const QString& nome : observados)
            EXPECT_EQ(habilitado(nome), esperados.contains(nome)) << nome.toStdString();
    }
}

TEST_F(UniPriTest, DiariosPersonalizadosComONomeDoIni) {
    // The name is stored with surrounding spaces, which the caption drops.
    pasta.write("prog/Contab.ini", "[Config]\r\nDP1_NAME= Di\xe1rio Fiscal \r\n"); // Windows-1252
    pri->AtualizaMenus();
    EXPECT_EQ(pri->Item("RelDiaCustom1")->text(), "Diário Fiscal");
    // DP2_NAME is missing, so the second item keeps its built-in caption and stays visible.
    EXPECT_EQ(pri->Item("RelDiaCustom2")->text(), "Diario Personalizado #2");
    EXPECT_TRUE(pri->Item("RelDiaCustom2")->isVisible());
}

TEST_F(UniPriTest, ItensQueAguardamSuasJanelas) {
    // Only what this library registers itself; the program registers the rest
    // at start, and this list shrinks as windows arrive.
    const QStringList aguardando = pri->ItensAguardandoJanela();
    // The list goes to standard output for whoever runs the test; the test only checks the
    // equality below.
    std::cout << "Itens do menu aguardando suas janelas (" << aguardando.size() << "):\n";
    for (const QString& item : aguardando)
        std::cout << "  " << item.toStdString() << "\n";

    const QStringList esperados = {
        "ArqCopia (TForCopia)",
        "BacArq (TForBac)",
        "CadBan (TForBan)",
        "CadCen (TForCent)",
        "CadCli (TForCli)",
        "CadCon (TForCtd)",
        "CadDELPA (TForDELPA)",
        "CadDFC (TForDFC)",
        "CadDMPL (TForDMPL)",
        "CadDOAR (TForDOAR)",
        "CadDRE (TForDRE)",
        "CadDVCC (TForDVCC)",
        "CadFor (TForFor)",
        "CadHis (TForHis)",
        "CadLot (TForLot)",
        "CadPla (TForPla)",
        "CadPlaG (TForPlaG)",
        "CadRed (TForReD)",
        "CalArq (TForCalc)",
        "ComercSer (TForImpComerc)",
        "DarfSer (TForImpDarf)",
        "EILSer (TForExpImp)",
        "EmpArq (TForEmp)",
        "EncLan (TForEnc)",
        "ExportaoQuorvalindetoDataCempro1 (TForExpDataCemproCont)",
        "FinSer (TForImpFin)",
        "FisSer (TForImpLiv)",
        "FisSerTot (TForImpLivTot)",
        "FolhaSer (TForImpFolha)",
        "ImpCon (TForImp)",
        "ImportaoFolhaPagamentoVispo1 (TForImpFolVispo)",
        "ImportaodaFolhadePagamentoSoluo1 (TFormImpFolSolucao)",
        "ImportaodeArquivo1 (TForImpArq)",
        "LanLan (TForLan)",
        "LogCon (TForPerso)",
        "NivArq (TForNiv)",
        "OpeArq (TForOpr)",
        "PerArq (TForPer)",
        "TitCon (TForTit)",
        "Travamento1 (TForTrava)",
        "bForBac (TForBac)",
        "bForBan (TForBan)",
        "bForCalc (TForCalc)",
        "bForCen (TForCent)",
        "bForCli (TForCli)",
        "bForDELPA (TForDELPA)",
        "bForDFC (TForDFC)",
        "bForDMPL (TForDMPL)",
        "bForDOAR (TForDOAR)",
        "bForDRE (TForDRE)",
        "bForDVCC (TForDVCC)",
        "bForEmp (TForEmp)",
        "bForFor (TForFor)",
        "bForHis (TForHis)",
        "bForLan (TForLan)",
        "bForLot (TForLot)",
        "bForOpr (TForOpr)",
        "bForPer (TForPer)",
        "bForPla (TForPla)",
        "bForRed (TForReD)",
    };
    // Exact equality, order included: the list is in plain string order, so the lowercase "bFor"
    // buttons come after every capitalised item.
    EXPECT_EQ(aguardando, esperados);

    // A waiting item stays disabled, company open or not; its factory enables it.
    empresa(configuracao({}));
    pri->BarraBotoes->show();
    pri->AtualizaMenus();
    EXPECT_FALSE(habilitado("CadHis"));
    EXPECT_FALSE(habilitado("bForHis"));
    EXPECT_FALSE(habilitado("PerArq"));
    // RelBal needs no factory: its module REL_BALANCO is in TbMod and the command calls a library.
    EXPECT_TRUE(habilitado("RelBal")); // a library command waits for nothing
    // Registering a factory after the main window exists is enough; the next AtualizaMenus enables
    // both the menu item and its button twin.
    RegistraJanela("TForHis", [] { return new QWidget; });
    pri->AtualizaMenus();
    EXPECT_TRUE(habilitado("CadHis"));
    EXPECT_TRUE(habilitado("bForHis"));
    EXPECT_FALSE(pri->ItensAguardandoJanela().contains("CadHis (TForHis)"));
    // So does it for an item no company rule governs, registered after the
    // main window was created.
    EXPECT_FALSE(habilitado("CadCon"));
    RegistraJanela("TForCtd", [] { return new QWidget; });
    pri->AtualizaMenus();
    EXPECT_TRUE(habilitado("CadCon"));
}

TEST_F(UniPriTest, PaineisDaBarraDeStatus) {
    // The three panels take 30%, 50% and 15% of the width, cut to whole pixels: 307.2, 512 and
    // 153.6 become 307, 512 and 153. Both scale factors shown equal the width divided by 8.
    EXPECT_EQ(TForPri::LargurasPaineis(1024), (QList<int>{307, 512, 153}));
    EXPECT_EQ(TForPri::FatorEscala(1024), 128);
    EXPECT_EQ(TForPri::FatorEscala(800), 100);
    EXPECT_EQ(pri->Painel(0)->maximumWidth(), 307);
    // The fourth panel has a fixed width of 90 pixels, whatever the screen.
    EXPECT_EQ(pri->Painel(3)->width(), 90);
    EXPECT_EQ(pri->TextoPainel(0), "Nenhuma empresa selecionada");

    pri->MostraEmpresa(7, "ACME");
    // The company code is padded to three digits.
    EXPECT_EQ(pri->TextoPainel(0), "007 - ACME");

    struct Caso {
        const char* lote;
        const char* mes;
        const char* ano;
        const char* painel;
    } casos[] = {
        {"001/2024", "03", "24", "L 001/2024"},
        {"0", "03", "24", "03/24"},
        {"", "03", "24", "03/24"},
        {"", "", "24", "24"},
        {"", "", "", ""},
    };
    for (const Caso& c : casos) {
        LoteAtual = c.lote;
        MesPeriodo = c.mes;
        AnoPeriodo = c.ano;
        pri->MostraLoteOuPeriodo();
        EXPECT_EQ(pri->TextoPainel(3), c.painel) << c.lote << " " << c.mes << " " << c.ano;
    }

    // Activation: the operator's name, the period when no batch is set, the
    // status text cleared.
    LoteAtual = "";
    MesPeriodo = "11";
    AnoPeriodo = "23";
    // Activation must clear this status text, put the operator's name in panel 2 and, since no
    // batch is set, the period in panel 3.
    pri->DefinePainel(1, "Processando...");
    pri->FormActivate();
    EXPECT_EQ(pri->TextoPainel(2), "ANA");
    EXPECT_EQ(pri->TextoPainel(3), "11/23");
    EXPECT_EQ(pri->TextoPainel(1), "");
    // The free function writes the same status panel the main window clears.
    MostraStatus("Gerando balancete...");
    EXPECT_EQ(pri->TextoPainel(1), "Gerando balancete...");
}

TEST_F(UniPriTest, TravamentoSoComATIVOEmMaiusculas) {
    // The section and key names are read whatever their case, but the value must be exactly
    // "ATIVO". The flag is set when a main window is built, so each check uses a new window.
    pasta.write("prog/Contab.ini", "[CONFIG]\r\nTRAVAMENTO=ativo\r\n");
    TForPri minusculas;
    EXPECT_FALSE(TravamentoAtivo);
    pasta.write("prog/Contab.ini", "[config]\r\ntravamento=ATIVO\r\n");
    TForPri maiusculas;
    EXPECT_TRUE(TravamentoAtivo);
}

TEST_F(UniPriTest, EscNaJanelaPrincipalENaJanelaFilha) {
    int sair = 0;
    // The factory builds a child with its own exit button, bound to KeyHook so that Esc inside the
    // child presses it.
    RegistraJanela("TForHis", [&sair] {
        auto* w = new QWidget;
        w->setObjectName("ForHis");
        auto* bt = new QPushButton("Sai&r", w);
        bt->setObjectName("BtHis7");
        QObject::connect(bt, &QPushButton::clicked, [&sair] { ++sair; });
        (new QVBoxLayout(w))->addWidget(bt);
        ui::WindowKeys teclas;
        teclas.exitButton = bt;
        ui::KeyHook::instance().bindToWindow(w, teclas.handler());
        return w;
    });
    pri->show();
    // The main window must be active for the key hook to route Esc to it.
    QApplication::setActiveWindow(pri.get());
    pri->FormActivate();
    QApplication::processEvents();

    // No child: Esc starts the exit.
    tecla(pri->Mdi, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(consultasSaida, 1);
    EXPECT_TRUE(pri->isVisible()); // the exit was not confirmed

    // A child window active: Esc goes to its own hook.
    QWidget* his = pri->AbreFilha("TForHis");
    ASSERT_NE(his, nullptr);
    QApplication::processEvents();
    his->findChild<QPushButton*>("BtHis7")->setFocus();
    // Focus inside the child makes it the owner of the hook, so its Esc presses its button and the
    // main window's exit query is not called.
    ASSERT_EQ(ui::KeyHook::instance().handlerSlot().owner, his);
    tecla(his->findChild<QPushButton*>("BtHis7"), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(sair, 1);
    EXPECT_EQ(consultasSaida, 1);
    // The window menu is enabled while a child is open.
    EXPECT_TRUE(pri->Item("JanArq")->isEnabled());

    // The child closes: the main window's own Esc applies again.
    his->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // Activating the main window again after the child is gone gives the hook back to the main
    // window, and the window menu is disabled again.
    pri->AtivaFormulario(pri.get());
    EXPECT_FALSE(pri->Item("JanArq")->isEnabled());
    tecla(pri->Mdi, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(consultasSaida, 2);

    // A child window without a hook of its own never ends the program by Esc.
    RegistraJanela("TForPer", [] { return new QPushButton("Per"); });
    QWidget* per = pri->AbreFilha("TForPer");
    ui::KeyHook::instance().clearHandler();
    tecla(per, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(consultasSaida, 2);
}

TEST_F(UniPriTest, JanelasAbertasUmaVez) {
    registraTodas();
    empresa(configuracao({}));
    // At level 0 these commands open without the override refusing them; `liberar` stays false.
    NivelOperador = 0;

    pri->Executa("CadHis");
    ASSERT_EQ(pri->Filhas().size(), 1);
    QWidget* his = pri->Filha("TForHis");
    ASSERT_NE(his, nullptr);
    // Each child lives inside a QMdiSubWindow, and the test drives that frame's state.
    auto* sub = qobject_cast<QMdiSubWindow*>(his->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showMinimized();

    // The button and the menu item share one command, which restores the existing window instead
    // of building a second one.
    pri->Executa("bForHis"); // the button runs the same command
    EXPECT_EQ(criadas["TForHis"], 1);
    EXPECT_EQ(pri->Filhas().size(), 1);
    EXPECT_FALSE(sub->isMinimized()); // brought back to normal size

    // The statement buttons bring a maximized or minimized editor back to
    // normal size.
    pri->Executa("CadDOAR");
    auto* doar = qobject_cast<QMdiSubWindow*>(pri->Filha("TForDOAR")->parentWidget());
    // Calls each state change through a pointer to member. Neither maximized nor minimized
    // survives the button.
    for (auto estado : {&QMdiSubWindow::showMaximized, &QMdiSubWindow::showMinimized}) {
        (doar->*estado)();
        pri->Executa("bForDOAR");
        EXPECT_FALSE(doar->isMinimized());
        EXPECT_FALSE(doar->isMaximized());
    }
    EXPECT_EQ(criadas["TForDOAR"], 1);

    // A window that closes itself can be opened again.
    his->close();
    // The deferred delete must run before Filha stops finding the closed window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(pri->Filha("TForHis"), nullptr);
    pri->Executa("CadHis");
    EXPECT_EQ(criadas["TForHis"], 2);

    // The calculator: a new separate window every time.
    pri->Executa("CalArq");
    // Each calculator command builds a new widget that is never a tracked child, so Filha finds
    // none.
    pri->Executa("bForCalc");
    EXPECT_EQ(criadas["TForCalc"], 2);
    EXPECT_EQ(pri->Filha("TForCalc"), nullptr);

    // "&Fechar" closes every child.
    pri->Executa("Fechar1");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(pri->Filhas().isEmpty());
}

TEST_F(UniPriTest, ComandosVerificamOAcesso) {
    registraTodas();
    empresa(configuracao({}));
    // Operator level 3 has no TbNiv row, so each check goes to the override as operation 4. The
    // override refuses because `liberar` is false.
    NivelOperador = 3; // no row of TbNiv for level 3

    // Refused: nothing opens, by the menu or by the button.
    for (const char* comando : {"CadDOAR", "bForDOAR", "CadHis", "bForHis", "bForPla"})
        pri->Executa(comando);
    EXPECT_TRUE(pri->Filhas().isEmpty());
    // One request per command in the order run: a menu item and its button ask about the same
    // module, and bForPla asks about CAD_PLA.
    const QList<QPair<int, QString>> pedidos = {
        {4, "CAD_DOAR"}, {4, "CAD_DOAR"}, {4, "CAD_HIS"}, {4, "CAD_HIS"}, {4, "CAD_PLA"}};
    EXPECT_EQ(liberacoes, pedidos);

    // Granted by the override: the button opens its editor.
    liberar = true;
    pri->Executa("bForDOAR");
    EXPECT_NE(pri->Filha("TForDOAR"), nullptr);

    // A module missing from TbMod stops a report before its library.
    pri->Executa("RelBct");
    // REL_BALANCETE was never recorded in TbMod, so the report stops with this message.
    EXPECT_EQ(mensagens.lastText(), "Módulo não disponível.\r\nAcesso negado.");

    // Levels other than 0 never reach the access-level window.
    mensagens.clear();
    // At any level but 0 the level window is refused with a message and never built. Level 0 opens
    // it.
    pri->Executa("NivArq");
    EXPECT_EQ(mensagens.lastText(), "Cadastro de níveis só pode ser acessado por operadores de nível zero!");
    EXPECT_EQ(pri->Filha("TForNiv"), nullptr);
    NivelOperador = 0;
    pri->Executa("NivArq");
    EXPECT_NE(pri->Filha("TForNiv"), nullptr);
}

TEST_F(UniPriTest, RecusaPorNivelSobreviveAosMovimentosDaBarra) {
    registraTodas();
    empresa(configuracao({27}));
    pri->BarraBotoes->show();
    pri->AtualizaMenus();
    // The refusal is applied after the menu update. The lambda below lists what it disables and
    // what stays free.
    pri->RecusaEmpresaPorNivel();

    auto confereRecusa = [this] {
        for (const char* i : {"LanMen", "Cadmen", "Relmen", "Saldos", "QuorvalindetoDigital1", "bForLan",
                              "bForDOAR", "bForPer", "bForOpr", "bForBac"})
            EXPECT_FALSE(habilitado(i)) << i;
        for (const char* i : {"Arqmen", "bForEmp", "bForCalc"})
            EXPECT_TRUE(habilitado(i)) << i;
    };
    confereRecusa();
    // Each tool-bar move rebuilds the bar's position and must not re-enable the refused items.
    // "Topo" comes last, so the bar ends at the top.
    for (const char* mover : {"Baixo", "Esquerda", "Direita1", "Topo"}) {
        SCOPED_TRACE(mover);
        pri->Executa(mover);
        confereRecusa();
    }
    EXPECT_EQ(pri->toolBarArea(pri->BarraBotoes), Qt::TopToolBarArea);
    pri->Item("Bot_Con")->setChecked(true);
    pri->Item("Bot_Con")->trigger(); // hides
    pri->Item("Bot_Con")->trigger(); // shows again at the top
    EXPECT_FALSE(pri->BarraBotoes->isHidden());
    confereRecusa();

    // Another company, selected and allowed: the menu follows it again.
    DefineEmpresaDeTrabalho(8, 8, DiretorioRaiz + "TABELAS\\008", DiretorioRaiz + "TABELAS\\008");
    pri->AtualizaMenus();
    EXPECT_TRUE(habilitado("LanMen"));
    EXPECT_TRUE(habilitado("bForLan"));
}

TEST_F(UniPriTest, PosicaoDaBarraGravadaNoOperador) {
    // Reads bot_opr of operator 1. The tests show "B" for the bottom, "N" for hidden, "" for the
    // top and "L" for the left.
    auto botOpr = [] {
        auto t = AbreTabelaSistema("TbOpr");
        t->setIndexFieldNames("cod_opr");
        t->findKey({1});
        return t->field("bot_opr").asString();
    };
    pri->show();
    // Moving the bar is saved to the operator's row at once.
    pri->Executa("Baixo");
    EXPECT_EQ(botOpr(), "B");
    EXPECT_EQ(pri->toolBarArea(pri->BarraBotoes), Qt::BottomToolBarArea);
    EXPECT_FALSE(pri->BarraBotoes->isHidden());

    pri->Item("Bot_Con")->setChecked(true);
    pri->Executa("Ocultar1");
    EXPECT_EQ(botOpr(), "N");
    EXPECT_TRUE(pri->BarraBotoes->isHidden());
    EXPECT_FALSE(pri->Item("Bot_Con")->isChecked());

    // Showing it again through "Barra de Botões" always puts it at the top.
    pri->Item("Bot_Con")->trigger();
    EXPECT_EQ(botOpr(), "");
    EXPECT_FALSE(pri->BarraBotoes->isHidden());
    EXPECT_EQ(pri->toolBarArea(pri->BarraBotoes), Qt::TopToolBarArea);

    // The operator's row missing: the setting is not changed, the mark comes back.
    DefineOperador(2, "ANA", "outra-senha", 0);
    pri->Item("Fra_Con")->setChecked(false);
    pri->Item("Fra_Con")->trigger();
    EXPECT_EQ(mensagens.lastText(), "Não foi possível atualizar configuração!");
    EXPECT_FALSE(pri->Item("Fra_Con")->isChecked());
}

TEST_F(UniPriTest, PrimeiraAtivacaoSemArquivoDeFrases) {
    // The phrase setting is emptied and the bar set to the left before the first activation reads
    // the row.
    auto opr = AbreTabelaSistema("TbOpr");
    opr->setIndexFieldNames("cod_opr");
    opr->findKey({1});
    opr->edit();
    opr->field("frs_opr").setString("");
    opr->field("bot_opr").setString("L");
    opr->post();
    opr.reset();
    PrimeiraAtivacao = true;

    pri->FormActivate();
    EXPECT_FALSE(PrimeiraAtivacao);
    // No phrase file exists in the tables folder, so the first activation reports it. It still
    // checks "Frase do Dia" and places the bar from bot_opr.
    EXPECT_EQ(mensagens.lastText(), "Arquivo de Frases não encontrado!");
    EXPECT_TRUE(pri->Item("Fra_Con")->isChecked());
    EXPECT_FALSE(pri->Item("Bot_Con")->isChecked());
    EXPECT_EQ(pri->toolBarArea(pri->BarraBotoes), Qt::LeftToolBarArea);

    // The next activation does not repeat it.
    mensagens.clear();
    // The first activation cleared PrimeiraAtivacao, so this one shows nothing.
    pri->FormActivate();
    EXPECT_EQ(mensagens.count(), 0);
}

} // namespace

namespace {

TEST_F(UniPriTest, AbreJanelaDeixaAJanelaDaFrenteComoEsta) {
    registraTodas();
    pri->show();
    // The free function opens the window as a child of the given main window, or returns the one
    // already open.
    QWidget* tot = AbreJanela(pri.get(), "TForImpLivTot");
    auto* sub = qobject_cast<QMdiSubWindow*>(tot->parentWidget());
    sub->showMaximized();
    EXPECT_EQ(AbreJanela(pri.get(), "TForImpLivTot"), tot);
    // A second request for the window already in front returns it unchanged, maximized state
    // included.
    EXPECT_TRUE(sub->isMaximized()); // the child in front is left alone

    // Behind another child it is brought back to the front at normal size.
    sub->showNormal();
    QWidget* arq = AbreJanela(pri.get(), "TForImpArq");
    sub->showMinimized();
    pri->Mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(arq->parentWidget()));
    // When another child is in front, the same request restores the minimized window and makes it
    // current, without building a new one.
    EXPECT_EQ(AbreJanela(pri.get(), "TForImpLivTot"), tot);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(pri->Mdi->currentSubWindow(), sub);
    EXPECT_EQ(criadas["TForImpLivTot"], 1);
}

TEST_F(UniPriTest, FundoDoOperador) {
    auto muda = [](const char* coluna, const QString& valor) {
        auto t = AbreTabelaSistema("TbOpr");
        t->setIndexFieldNames("cod_opr");
        t->findKey({1});
        t->edit();
        t->field(coluna).setString(valor);
        t->post();
    };
    // "Cor sólida" selects a brush and esl_opr its pattern. With no colour stored, the brush is
    // blue.
    muda("tpf_opr", "Cor sólida");
    muda("esl_opr", "Cruz");
    pri->AplicaFundo();
    Fundo f = FundoMdi::de(pri->Mdi)->fundo();
    EXPECT_EQ(f.tipo, TipoFundo::Pincel);
    EXPECT_EQ(f.estilo, Qt::CrossPattern);
    EXPECT_EQ(f.cor, QColor(0, 0, 255)); // no colour: blue

    // An unknown pattern name leaves the earlier pattern in place.
    muda("esl_opr", "Xadrez"); // not in the list: the pattern stays
    pri->AplicaFundo();
    EXPECT_EQ(FundoMdi::de(pri->Mdi)->fundo().estilo, Qt::CrossPattern);

    muda("tpf_opr", "Imagem");
    // A picture file that does not exist is reported with its path, and no image is set.
    muda("ima_opr", pasta.file("nao-existe.png"));
    pri->AplicaFundo();
    EXPECT_EQ(mensagens.lastText(), "Arquivo não encontrado:\r\n" + pasta.file("nao-existe.png"));
    EXPECT_TRUE(FundoMdi::de(pri->Mdi)->fundo().imagem.isNull());

    // An empty background type removes the background.
    muda("tpf_opr", "");
    pri->AplicaFundo();
    EXPECT_EQ(FundoMdi::de(pri->Mdi)->fundo().tipo, TipoFundo::Nenhum);

    mensagens.clear();
    // Operator 2 has no row, so applying the background reports the operator by name.
    DefineOperador(2, "BIA", "x", 0);
    pri->AplicaFundo();
    EXPECT_EQ(mensagens.lastText(), "Operador BIA não encontrado!");
}

// The background is applied at every activation, and closing a box
// activates the window again: the operator's row found by code whatever
// hash it holds now; a row that is gone said once, and the station sent back
// to its login once, however often the window comes back.
TEST_F(UniPriTest, AtivacaoSemALinhaDoOperadorAvisaUmaVez) {
    // Counts how often the station is sent back to its login. The callback captures this local, so
    // it is removed at the end.
    int retornos = 0;
    InstalaRetornoAoLogin([&] { ++retornos; });
    auto opr = AbreTabelaSistema("TbOpr");
    opr->setIndexFieldNames("cod_opr");
    const auto muda = [&](const char* coluna, const QString& valor) {
        ASSERT_TRUE(opr->findKey({1}));
        opr->edit();
        opr->field(coluna).setString(valor);
        opr->post();
    };
    // A background picture that is missing is said once, and again only
    // once the setting names another.
    muda("tpf_opr", "Imagem");
    muda("ima_opr", pasta.file("nao-existe.png"));
    // Three activations with the same missing picture give one message. Naming another picture
    // gives one more, and repeated activations nothing further.
    for (int vez = 0; vez < 3; ++vez)
        pri->FormActivate();
    muda("ima_opr", pasta.file("outra.png"));
    pri->FormActivate();
    pri->FormActivate();
    EXPECT_EQ(mensagens.texts(), (QStringList{"Arquivo não encontrado:\r\n" + pasta.file("nao-existe.png"),
                                              "Arquivo não encontrado:\r\n" + pasta.file("outra.png")}));
    muda("tpf_opr", "");
    mensagens.clear();

    // Only the stored hash changes; the row is still found by code 1, so no activation complains.
    muda("sen_opr", "outro-hash-da-ana");
    for (int vez = 0; vez < 3; ++vez)
        pri->FormActivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();

    ASSERT_TRUE(opr->findKey({1}));
    // With the row deleted, three activations give a single message and a single return to the
    // login.
    opr->remove();
    for (int vez = 0; vez < 3; ++vez)
        pri->FormActivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens.texts(), QStringList{"Operador ANA não encontrado!"});
    EXPECT_EQ(retornos, 1);

    // Back at the login (no operator): an activation that comes late says
    // nothing, the first activation's work included, and returns no more.
    LimpaOperador();
    PrimeiraAtivacao = true;
    pri->FormActivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens.texts(), QStringList{"Operador ANA não encontrado!"});
    EXPECT_EQ(retornos, 1);

    // The next session is told again.
    DefineOperador(3, "BIA", "x", 0);
    pri->FormActivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens.lastText(), "Operador BIA não encontrado!");
    EXPECT_EQ(retornos, 2);
    InstalaRetornoAoLogin({});
}

TEST_F(UniPriTest, SobreFechaComEsc) {
    // The version global must be set before the About box is built, since its label is filled
    // then.
    VersaoPrograma = "1.2.3";
    TForSob sobre;
    EXPECT_TRUE(sobre.Lb_Versao->text().contains("1.2.3"));
    sobre.show();
    QApplication::setActiveWindow(&sobre);
    QApplication::processEvents();
    tecla(sobre.findChild<QPushButton*>("BtOk"), Qt::Key_Escape);
    EXPECT_FALSE(sobre.isVisible());
    // Esc closes the About box as accepted, not rejected.
    EXPECT_EQ(sobre.result(), QDialog::Accepted);
}

} // namespace

namespace {

class RecalculoFalso : public QWidget {
    Q_OBJECT
public:
    // Static counters, because the factory builds the instance out of the test's reach. The test
    // resets the count before use.
    static inline int recalculos = 0;
    static inline bool visivelAoRecalcular = false;
    Q_INVOKABLE void RecalculaTotais() {
        // Records whether the window was already shown when it was asked to recalculate.
        visivelAoRecalcular = isVisible();
        ++recalculos;
    }
};

TEST_F(UniPriTest, PrimeiraAtivacaoComFraseERecalculoDoLiberar) {
    auto opr = AbreTabelaSistema("TbOpr");
    opr->setIndexFieldNames("cod_opr");
    opr->findKey({1});
    opr->edit();
    opr->field("frs_opr").setString("");
    opr->post();
    opr.reset();
    // A phrase file with one line, so the first activation has a phrase to show.
    pasta.write("Tabelas/Frases.txt", "Frase|Autor\r\n");
    int frases = 0;
    RegistraJanela("TForFrase", [&frases] {
        ++frases;
        auto* d = new QDialog;
        // Accepting on the next turn of the event loop ends the dialog's modal run, so activation
        // does not block.
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    RegistraJanela("TForRecalculo", [] { return new RecalculoFalso; });
    testsupport::gravaModulo("LAN_CON"); // the recalculation checks the right to the entries
    // The first program argument "LIBERAR" makes the first activation run the recalculation. It is
    // restored right after, so no later test sees it.
    DefinePrimeiroArgumento("LIBERAR");
    PrimeiraAtivacao = true;
    RecalculoFalso::recalculos = 0;

    pri->FormActivate();
    RestauraPrimeiroArgumento();
    EXPECT_EQ(frases, 1);
    EXPECT_EQ(RecalculoFalso::recalculos, 1);
    EXPECT_TRUE(RecalculoFalso::visivelAoRecalcular);
    EXPECT_EQ(mensagens.count(), 0);
    RemoveJanela("TForFrase");
    RemoveJanela("TForRecalculo");
}

TEST_F(UniPriTest, SaidaConfirmadaSoltaOsGanchos) {
    bool confirmar = false;
    ServicosDoPrincipal().consultaSaida = [&](QWidget*) {
        ++consultasSaida;
        return confirmar;
    };
    pri->show();
    pri->FormActivate();
    pri->Executa("Sair1");
    EXPECT_EQ(consultasSaida, 1);
    EXPECT_TRUE(pri->isVisible());
    // A refused exit keeps the key hook, so Esc can still ask again.
    EXPECT_TRUE(ui::KeyHook::instance().current().isSet()); // Esc still closes the main window

    confirmar = true;
    pri->Executa("Sair1");
    EXPECT_EQ(consultasSaida, 2);
    EXPECT_FALSE(pri->isVisible());
    // A confirmed exit hides the window and releases its hook.
    EXPECT_FALSE(ui::KeyHook::instance().current().isSet());
}

} // namespace

namespace {

// One line of the menu's catalogue: the item, its caption and function key,
// the module its command checks (operation 4) and what it then opens: a
// window class ("TFor..."), a library export ("f...", with the argument
// values it must receive), or nothing run here ("").
struct ItemCatalogo {
    const char* nome;
    const char* texto;
    // The function key as a Qt key code; 0 means the item has no shortcut.
    int atalho;
    const char* modulo;
    const char* acao;
    // "name=value" strings that must appear among the tab-separated fields the recording library
    // logs for the call.
    QStringList argumentos = {};
};

const ItemCatalogo Catalogo[] = {
    {"LanMen", "&Lançamentos", 0, nullptr, ""},
    {"LanLan", "&Lançamentos", 0, "LAN_CON", "TForLan"},
    {"EncLan", "&Encerramento de Exercícios", 0, "ENC_EXERCICIOS", "TForEnc"},
    {"Cadmen", "&Cadastros", 0, nullptr, ""},
    {"CadPla", "&Plano de Contas", 0, "CAD_PLA", "TForPla"},
    {"CadPlaG", "Plano de Contas &Gerencial", 0, "CAD_PLA", "TForPlaG"},
    {"CadLot", "Lo&tes", 0, "CAD_LOT", "TForLot"},
    {"CadCli", "Cl&ientes", 0, "CAD_CLI", "TForCli"},
    {"CadFor", "&Fornecedores", 0, "CAD_FOR", "TForFor"},
    {"CadRed", "&Receitas e Despesas", 0, "CAD_RED", "TForReD"},
    {"CadHis", "&Históricos Padrão", 0, "CAD_HIS", "TForHis"},
    {"CadBan", "Contas &Bancárias", 0, "CAD_BAN", "TForBan"},
    {"CadCon", "C&ontadores", 0, "CAD_CTD", "TForCtd"},
    {"CadCen", "Cent&ro de Custos", 0, "CAD_CEN", "TForCent"},
    {"CadDRE", "&D.R.E", 0, "CAD_DRE", "TForDRE"},
    {"CadDELPA", "D.&E.L.P.A", 0, "CAD_DELPA", "TForDELPA"},
    {"CadDOAR", "DOAR", 0, "CAD_DOAR", "TForDOAR"},
    {"CadDMPL", "DMPL", 0, "CAD_DMPL", "TForDMPL"},
    {"CadDVCC", "DVCC", 0, "CAD_DVCC", "TForDVCC"},
    {"CadDFC", "DFC", 0, "CAD_DFC", "TForDFC"},
    {"Relmen", "&Relatórios", 0, nullptr, ""},
    {"RelBal", "Bala&nço", 0, "REL_BALANCO", "fBalanco"},
    {"RelBct", "Balance&te", 0, "REL_BALANCETE", "fBalancete"},
    {"RelRaz", "&Livro Razão", 0, "REL_RAZAO", "fRazao"},
    {"RelDia", "Li&vro Diário", 0, "REL_DIARIO", "fDiario", {"ModeloDiario=0"}},
    {"RelDiaCustom1",
     "Livro Diário - Modelo Personalizado 1",
     0,
     "REL_DIARIO",
     "fDiario",
     {"ModeloDiario=1"}},
    {"RelDiaCustom2",
     "Livro Diário - Modelo Personalizado 2",
     0,
     "REL_DIARIO",
     "fDiario",
     {"ModeloDiario=2"}},
    {"RelDRE", "D.R.&E.", 0, "REL_DRE", "fDemonstrativo", {"ItemMenu=RelDRE", "TipoDemonstrativo=0"}},
    {"DELPA", "D.E.L.P.&A.", 0, "REL_DELPA", "fDemonstrativo", {"ItemMenu=DELPA", "TipoDemonstrativo=1"}},
    {"DOAR1", "D.O.A.&R.", 0, "REL_DOAR", "fDemonstrativo", {"ItemMenu=DOAR1", "TipoDemonstrativo=2"}},
    {"DVCC1", "D.V.&C.C.", 0, "REL_DVCC", "fDemonstrativo", {"ItemMenu=DVCC1", "TipoDemonstrativo=4"}},
    {"DMPL", "D.M.&P.L.", 0, "REL_DMPL", "fDemonstrativo", {"ItemMenu=DMPL", "TipoDemonstrativo=3"}},
    {"DFC", "D.F.C.", 0, "REL_DFC", "fDemonstrativo", {"ItemMenu=DFC", "TipoDemonstrativo=5"}},
    {"RelTer", "Termos de Abertura Encerrament&o", 0, "TER_ABE_CON", "fTermos"},
    {"NotasExp", "&Notas Explicativas", 0, nullptr, "fNotasExp"},
    {"Declaro1", "Declaração", 0, nullptr, "fDeclaracao"},
    {"Ressalva1", "Ressalva", 0, nullptr, "fRessalva"},
    {"Saldos", "Consulta &Saldos", 0, nullptr, "fSaldos"},
    {"QuorvalindetoDigital1", "Programas Sped", 0, nullptr, ""},
    {"Configuraes1", "Configurações Sped Contabil/FCONT", 0, nullptr, "fConfig_Drevantil"},
    {"Exportao1", "Sped Contabil", 0, nullptr, ""},
    {"ExportacaoAnosAnteriores1", "Anos Anteriores", 0, nullptr, "fExporta_Quorvalindeto"},
    {"Exportacao2014", "2014", 0, nullptr, "fExporta_Quorvalindeto_V3"},
    {"FCONT2", "FCONT", 0, nullptr, "fExporta_FCont"},
    {"ConfiguraesSPEDPisCofins1", "Configurações SPED Pis Cofins", 0, nullptr, "fConfig_EFDPis_Cofins"},
    {"ExportaoSPEDPisCofins1", "SPED Pis Cofins", 0, nullptr, "fExporta_EFDPis_Cofins"},
    {"Arqmen", "&Arquivos", 0, nullptr, ""},
    {"EmpArq", "&Empresas", Qt::Key_F2, "CAD_EMP", "TForEmp"},
    {"BacArq", "Back&up", Qt::Key_F3, nullptr, "TForBac"},
    {"CalArq", "&Calculadora", Qt::Key_F4, nullptr, "TForCalc"},
    {"PerArq", "&Período", Qt::Key_F9, nullptr, "TForPer"},
    {"NivArq", "&Níveis de Senha", 0, nullptr, ""}, // its level rule: ComandosVerificamOAcesso
    {"ConArq", "Con&figurações", 0, nullptr, ""},
    {"ImpCon", "&Impressora", 0, "CAD_IMP", "TForImp"},
    {"LogCon", "&Aparência", Qt::Key_F11, nullptr, "TForPerso"},
    {"Fra_Con", "Frase do Dia", 0, nullptr, ""},
    {"Bot_Con", "Barra de Botões", 0, nullptr, ""},
    {"TitCon", "&Titulos de Campos", 0, nullptr, "TForTit"},
    {"Travamento1", "T&ravamento", 0, nullptr, "TForTrava"},
    {"OpeArq", "&Operadores", Qt::Key_F10, nullptr, "TForOpr"},
    {"JanArq", "&Janelas", 0, nullptr, ""},
    {"Arranjar1", "&Arranjar", 0, nullptr, ""},
    {"Cascata1", "&Cascata", Qt::Key_F5, nullptr, ""},
    {"Minimizar1", "&Minimizar", Qt::Key_F6, nullptr, ""},
    {"Ordenar1", "&Ordenar", Qt::Key_F7, nullptr, ""},
    {"Fechar1", "&Fechar", Qt::Key_F8, nullptr, ""},
    {"SerArq", "Ser&viços", 0, nullptr, ""},
    {"ComercSer", "Importação &Sistema Comercial", 0, "IMP_COM", "TForImpComerc"},
    {"FisSer", "Importação &Livros Fiscais", 0, "IMP_LIV", "TForImpLiv"},
    {"ImportaodeArquivo1", "Importação de Arquivo", 0, "IMP_EXP_CONTAB_TXT", "TForImpArq"},
    {"FisSerTot", "Importação Livros Fiscais - Por Totais", 0, "IMP_LIV", "TForImpLivTot"},
    {"DarfSer", "Importação &DARF", 0, "IMPORTA_DARF", "TForImpDarf"},
    {"FinSer", "Importação &Financeiro", 0, "IMP_FINANCEIRO", "TForImpFin"},
    {"ImportaoFolhaPagamentoVispo1", "Importação Folha de Pagamento  Vispo", 0, "IMP_FOLHA", "TForImpFolVispo"},
    {"FolhaSer", "Importação Folha de &Pagamento", 0, "IMP_FOLHA", "TForImpFolha"},
    {"EILSer", "&Exportação e Importação de lançamentos", 0, "IMP_EXP_CONTAB_TXT", "TForExpImp"},
    {"ArqCopia", "&Cópia de Dados entre Empresas", 0, "COPIAR_DADOS_CON", "TForCopia"},
    {"ArqPad", "&Geração de arquivos Manad", 0, nullptr, ""},
    {"Pad_Mov", "&Movimento", 0, nullptr, "fProcessaPadMovimento", {"PosicaoCfg19=1"}},
    {"ImportaodaFolhadePagamentoSoluo1", "Importação da Folha de Pagamento Darodiz", 0, "IMP_FOLHA",
     "TFormImpFolSolucao"},
    {"ExportaoQuorvalindetoDataCempro1", "Exportação Quorvalindeto Data Cempro", 0, "IMP_EXP_CONTAB_TXT",
     "TForExpDataCemproCont"},
    {"SobArq", "So&bre", 0, nullptr, ""},
    {"Sair1", "Sai&r", Qt::Key_F12, nullptr, ""},
    {"Topo", "Topo", 0, nullptr, ""},
    {"Baixo", "Baixo", 0, nullptr, ""},
    {"Esquerda", "Esquerda", 0, nullptr, ""},
    {"Direita1", "Direita", 0, nullptr, ""},
    {"Ocultar1", "Ocultar", 0, nullptr, ""},
    // The tool buttons run their menu twin's command, checks included.
    {"bForLan", "bForLan", 0, "LAN_CON", "TForLan"},
    {"bForLot", "bForLot", 0, "CAD_LOT", "TForLot"},
    {"bForDRE", "bForDRE", 0, "CAD_DRE", "TForDRE"},
    {"bForDELPA", "bForDELPA", 0, "CAD_DELPA", "TForDELPA"},
    {"bForDOAR", "bForDOAR", 0, "CAD_DOAR", "TForDOAR"},
    {"bForDVCC", "bForDVCC", 0, "CAD_DVCC", "TForDVCC"},
    {"bForDMPL", "bForDMPL", 0, "CAD_DMPL", "TForDMPL"},
    {"bForDFC", "bForDFC", 0, "CAD_DFC", "TForDFC"},
    {"bForPla", "bForPla", 0, "CAD_PLA", "TForPla"},
    {"bForCli", "bForCli", 0, "CAD_CLI", "TForCli"},
    {"bForFor", "bForFor", 0, "CAD_FOR", "TForFor"},
    {"bForRed", "bForRed", 0, "CAD_RED", "TForReD"},
    {"bForHis", "bForHis", 0, "CAD_HIS", "TForHis"},
    {"bForBan", "bForBan", 0, "CAD_BAN", "TForBan"},
    {"bForCen", "bForCen", 0, "CAD_CEN", "TForCent"},
    {"bForEmp", "bForEmp", 0, "CAD_EMP", "TForEmp"},
    {"bForCalc", "bForCalc", 0, nullptr, "TForCalc"},
    {"bForPer", "bForPer", 0, nullptr, "TForPer"},
    {"bForBac", "bForBac", 0, nullptr, "TForBac"},
    {"bForOpr", "bForOpr", 0, nullptr, "TForOpr"},
};

// Each library file is a copy of one recording test library, and the environment variable names
// the file where it logs its calls.
class CatalogoDoMenu : public UniPriTest {
protected:
    void SetUp() override {
        UniPriTest::SetUp();
        const QString origem = QDir(testsupport::testBinDir()).absoluteFilePath("TesteBiblioteca.so");
        for (const char* lib : {"Quorvalindeto.so", "Drevantil.so", "Tarsk.so", "Varnoquel.so", "Quilm.so"})
            ASSERT_TRUE(QFile::copy(origem, programa() + "/" + lib)) << lib;
        qputenv("CONTAB_TESTLIB_REGISTRO", QFile::encodeName(pasta.file("registro.txt")));
    }
    void TearDown() override {
        // Every library the commands loaded is released, so the next test starts with none loaded.
        for (auto b :
             {bibliotecas::Biblioteca::Relatorios, bibliotecas::Biblioteca::Ecd,
              bibliotecas::Biblioteca::Fcont, bibliotecas::Biblioteca::Efd, bibliotecas::Biblioteca::Manad})
            bibliotecas::biblioteca(b).libera();
        qunsetenv("CONTAB_TESTLIB_REGISTRO");
        UniPriTest::TearDown();
    }
    // The calls the recording library received, in order.
    QStringList chamadas() const {
        // Drops the load and release lines. Each remaining line is one call, its fields
        // tab-separated with the export name first.
        QStringList r;
        const QString texto = QString::fromUtf8(pasta.read("registro.txt"));
        for (const QString& l : texto.split('\n', Qt::SkipEmptyParts))
            if (!l.startsWith("carregada\t") && !l.startsWith("liberada\t"))
                r << l;
        return r;
    }
};

TEST_F(CatalogoDoMenu, TextosAtalhosVerificacoesEComandos) {
    registraTodas();
    pasta.write("registro.txt", "");
    // The four modules SetUp recorded are skipped. Every other module the catalogue names is
    // recorded once, so no check stops for a missing module.
    QSet<QString> modulos = {"CAD_HIS", "CAD_DOAR", "CAD_PLA", "REL_BALANCO"}; // already in TbMod
    for (const ItemCatalogo& c : Catalogo)
        if (c.modulo && !modulos.contains(c.modulo)) {
            modulos.insert(c.modulo);
            testsupport::gravaModulo(c.modulo);
        }
    // Configuration 19 is marked; the MANAD item's expected arguments include PosicaoCfg19=1.
    empresa(configuracao({19}));
    NivelOperador = 3; // no TbNiv rows: every check goes to the override, which grants
    liberar = true;

    for (const ItemCatalogo& c : Catalogo) {
        SCOPED_TRACE(c.nome);
        QAction* a = pri->Item(c.nome);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(a->shortcut(), c.atalho ? QKeySequence(c.atalho) : QKeySequence());
        const QString acao = QString::fromUtf8(c.acao);
        if (acao.isEmpty())
            continue;

        // All children are closed and deleted first, so each window command must build exactly one
        // new widget.
        pri->Mdi->closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        liberacoes.clear();
        const int chamadasAntes = int(chamadas().size());
        const int criadasAntes = criadas.value(acao);
        // The status text is set before each command to see whether the command clears it.
        MostraStatus("ocupado");

        pri->Executa(c.nome);

        const QList<QPair<int, QString>> esperadas =
            c.modulo ? QList<QPair<int, QString>>{{4, c.modulo}} : QList<QPair<int, QString>>{};
        EXPECT_EQ(liberacoes, esperadas);
        // A window command builds its class and calls no library. A library command makes exactly
        // one logged call, with its export name and arguments.
        if (acao.startsWith("TFor")) {
            EXPECT_EQ(criadas.value(acao), criadasAntes + 1);
            EXPECT_EQ(chamadas().size(), chamadasAntes);
        } else {
            const QStringList depois = chamadas();
            ASSERT_EQ(depois.size(), chamadasAntes + 1);
            const QStringList campos = depois.last().split('\t');
            EXPECT_EQ(campos.first(), acao);
            for (const QString& arg : c.argumentos)
                EXPECT_TRUE(campos.contains(arg))
                    << arg.toStdString() << " in " << depois.last().toStdString();
            // The status text is cleared after every library command but MANAD's.
            EXPECT_EQ(pri->TextoPainel(1), acao == "fProcessaPadMovimento" ? "ocupado" : "");
        }
    }
    EXPECT_EQ(mensagens.count(), 0) << mensagens.lastText().toStdString();

    // Without the ECD library the configuration goes to the FCONT library.
    bibliotecas::biblioteca(bibliotecas::Biblioteca::Ecd).libera();
    QFile::remove(programa() + "/Drevantil.so");
    pri->Executa("Configuraes1");
    EXPECT_EQ(chamadas().last().split('\t').first(), "fConfig_FCont");

    // Refused by the override: nothing opens and no library is called.
    liberar = false;
    pri->Mdi->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int chamadasAntes = int(chamadas().size());
    // Only items that check a module are run; with the override now refusing, none may open a
    // window or call a library.
    for (const ItemCatalogo& c : Catalogo) {
        if (!c.modulo)
            continue;
        SCOPED_TRACE(c.nome);
        MostraStatus("ocupado");
        pri->Executa(c.nome);
        // A refused library command still clears the status text.
        const QString acao = QString::fromUtf8(c.acao);
        if (!acao.isEmpty() && !acao.startsWith("TFor")) {
            EXPECT_EQ(pri->TextoPainel(1), acao == "fProcessaPadMovimento" ? "ocupado" : "");
        }
    }
    EXPECT_TRUE(pri->Filhas().isEmpty());
    EXPECT_EQ(chamadas().size(), chamadasAntes);
}

// The menu bar holds only the items of the catalogue: no command of its own
// that an operator would find nowhere else described.
TEST_F(UniPriTest, MenuSoComOsItensDoCatalogo) {
    QSet<QString> catalogo;
    for (const ItemCatalogo& c : Catalogo)
        catalogo.insert(QString::fromLatin1(c.nome));
    QStringList alheios;
    // Walks the menu bar recursively and skips separators and unnamed actions. Every named action
    // must be in the catalogue.
    const std::function<void(const QList<QAction*>&)> percorre = [&](const QList<QAction*>& acoes) {
        for (QAction* a : acoes) {
            if (a->isSeparator() || a->objectName().isEmpty())
                continue;
            if (!catalogo.contains(a->objectName()))
                alheios << a->objectName() + " \"" + a->text() + "\"";
            if (a->menu())
                percorre(a->menu()->actions());
        }
    };
    percorre(pri->MainMenu->actions());
    EXPECT_EQ(alheios, QStringList());
    // The recalculation has no menu item; the first activation with the LIBERAR argument runs it.
    EXPECT_EQ(pri->Item("RecalculoSer"), nullptr);
}

// With no working company only the company, calculator, period and operators
// commands are usable; every company-bound item and button is disabled.
TEST_F(UniPriTest, SemEmpresaSoOsItensLivres) {
    registraTodas();
    pri->BarraBotoes->show();
    const QStringList daEmpresa = {
        "LanMen",   "Relmen",    "CadBan",  "Saldos",  "CadLot",   "CadPla",    "CadCli",  "CadFor",
        "CadRed",   "CadHis",    "CadCen",  "CadDRE",  "CadDELPA", "CadDOAR",   "CadDMPL", "CadDFC",
        "CadDVCC",  "BacArq",    "TitCon",  "SerArq",  "FisSer",   "FisSerTot", "DarfSer", "FinSer",
        "FolhaSer", "ComercSer", "CadPlaG", "bForLan", "bForLot",  "bForPla",   "bForCli", "bForFor",
        "bForHis",  "bForCen",   "bForBac", "bForRed", "bForDRE",  "bForDELPA", "bForDFC", "bForDMPL",
        "bForDOAR", "bForDVCC",  "bForBan"};
    const QStringList livres = {"Arqmen", "Cadmen",  "EmpArq",   "CalArq",  "PerArq",
                                "OpeArq", "bForEmp", "bForCalc", "bForPer", "bForOpr"};
    // The same lists are checked with no company and with one open: the company items follow, and
    // the free items stay enabled both times.
    for (bool aberta : {false, true}) {
        SCOPED_TRACE(aberta ? "empresa aberta" : "sem empresa");
        if (aberta)
            empresa(configuracao({27}));
        else
            LimpaEmpresaDeTrabalho();
        pri->AtualizaMenus();
        for (const QString& nome : daEmpresa)
            EXPECT_EQ(habilitado(nome), aberta) << nome.toStdString();
        for (const QString& nome : livres)
            EXPECT_TRUE(habilitado(nome)) << nome.toStdString();
    }

    LimpaEmpresaDeTrabalho();
    pri->AtualizaMenus();
    // The period and operators buttons work without a company.
    pri->Executa("bForPer");
    pri->Executa("bForOpr");
    EXPECT_NE(pri->Filha("TForPer"), nullptr);
    EXPECT_NE(pri->Filha("TForOpr"), nullptr);
}

} // namespace

namespace {

// The theme's sounds: "abertura" at the first activation, "saida" when the
// exit is confirmed, only with cst_opr "S" and files inside "bitmaps".
TEST_F(UniPriTest, SonsDoTema) {
    pasta.write("prog/bitmaps/abre.wav", "RIFF");
    pasta.write("prog/bitmaps/fecha.wav", "RIFF");
    pasta.write("fora.wav", "RIFF");
    QStringList tocados;
    bool confirmar = false;
    // Records only the file name of each sound played, so the cases can compare names alone.
    ServicosDoPrincipal().tocaSom = [&tocados](const QString& f) { tocados << QFileInfo(f).fileName(); };
    ServicosDoPrincipal().consultaSaida = [&confirmar](QWidget*) { return confirmar; };
    auto operador = [](const QString& cst, const QString& tema) {
        auto t = AbreTabelaSistema("TbOpr");
        t->setIndexFieldNames("cod_opr");
        t->findKey({1});
        t->edit();
        t->field("cst_opr").setString(cst);
        t->field("tem_opr").setString(tema);
        t->post();
    };
    struct Caso {
        const char* nome;
        const char* cst;
        const char* tema; // the [Geral] section, or nullptr: no theme file
        QStringList tocados;
    } casos[] = {
        {"sons ligados", "S", "abertura=abre.wav\r\nsaida=FECHA.WAV", {"abre.wav", "fecha.wav"}},
        {"sons desligados", "N", "abertura=abre.wav\r\nsaida=fecha.wav", {}},
        {"arquivo de som ausente", "S", "abertura=falta.wav\r\nsaida=fecha.wav", {"fecha.wav"}},
        {"som fora da pasta", "S", "abertura=..\\..\\fora.wav\r\nsaida=/etc/passwd", {}},
        {"sem arquivo de tema", "S", nullptr, {}},
    };
    // Cases: the names match whatever their case ("FECHA.WAV" plays fecha.wav). A missing file
    // drops only that sound. Any path that resolves outside the program's bitmaps folder plays
    // nothing. Without a theme file nothing plays.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(pasta.file("Tema.ini"));
        if (c.tema)
            pasta.write("Tema.ini", QByteArray("[Geral]\r\n") + c.tema + "\r\n");
        operador(c.cst, pasta.file("Tema.ini"));
        tocados.clear();
        confirmar = false;
        // A new main window per case reads the operator's row afresh.
        TForPri janela;
        PrimeiraAtivacao = true;
        janela.FormActivate();
        janela.show();
        // The first close is refused by the stub and must stay silent. Only the confirmed second
        // close plays the exit sound.
        janela.close(); // refused: no sound
        confirmar = true;
        janela.close();
        EXPECT_EQ(tocados, c.tocados);
    }
}

// Without a player of its own the program hands the file to the system's
// wave player, found on the PATH.
TEST_F(UniPriTest, SomTocadoPeloTocadorDoSistema) {
    pasta.write("prog/bitmaps/abre.wav", "RIFF");
    pasta.write("Tema.ini", "[Geral]\r\nabertura=abre.wav\r\n");
    auto t = AbreTabelaSistema("TbOpr");
    t->setIndexFieldNames("cod_opr");
    t->findKey({1});
    t->edit();
    t->field("cst_opr").setString("S");
    t->field("tem_opr").setString(pasta.file("Tema.ini"));
    t->post();
    t.reset();

    QDir(pasta.path()).mkpath("bin");
    const QString registro = pasta.file("tocou.txt");
    // The fake player writes its arguments to a temporary file and then moves it into place, so
    // the test never reads a half-written file.
    pasta.write("bin/aplay", ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + registro + ".tmp' && /bin/mv '" +
                              registro + ".tmp' '" + registro + "'\n")
                                 .toUtf8());
    QFile(pasta.file("bin/aplay")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the fake player's folder during the activation and is restored at once.
    qputenv("PATH", QFile::encodeName(pasta.file("bin")));
    PrimeiraAtivacao = true;
    pri->FormActivate();
    qputenv("PATH", path);

    // The player runs on its own; waits up to 100 × 50 ms, five seconds, for its record to appear.
    for (int i = 0; i < 100 && !QFile::exists(registro); ++i)
        QThread::msleep(50);
    const QStringList args = QString::fromUtf8(pasta.read("tocou.txt")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 2);
    // The player must receive "-q" and then the sound's full path.
    EXPECT_EQ(args[0], "-q");
    EXPECT_EQ(QFileInfo(args[1]).canonicalFilePath(),
              QFileInfo(pasta.file("prog/bitmaps/abre.wav")).canonicalFilePath());
}

} // namespace

namespace {

// "&Janelas" follows the child windows by itself: enabled while one is open.
TEST_F(UniPriTest, MenuJanelasSegueAsFilhas) {
    registraTodas();
    empresa(configuracao({}));
    pri->show();
    QApplication::setActiveWindow(pri.get());
    pri->FormActivate();
    QApplication::processEvents();
    EXPECT_FALSE(pri->Item("JanArq")->isEnabled());

    pri->Executa("CadHis");
    pri->Executa("PerArq");
    QApplication::processEvents();
    ASSERT_EQ(pri->Filhas().size(), 2);
    EXPECT_TRUE(pri->Item("JanArq")->isEnabled());

    pri->Filha("TForHis")->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // One child is still open, so the window menu stays enabled.
    EXPECT_TRUE(pri->Item("JanArq")->isEnabled());

    pri->Executa("Fechar1");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(pri->Filhas().isEmpty());
    // With every child closed, the window menu is disabled again.
    EXPECT_FALSE(pri->Item("JanArq")->isEnabled());
}


// A company the login's level test refused leaves the menu as no working
// company would, the sub-items of "&Arquivos" included; only the top-level
// items and the buttons the refusal names differ.
TEST_F(UniPriTest, RecusaPorNivelDeixaOMenuComoSemEmpresa) {
    registraTodas();
    pri->BarraBotoes->show();
    QSet<QString> topo = {"LanMen", "Cadmen", "Relmen", "Saldos", "QuorvalindetoDigital1", "Arqmen"};
    // The state of every item except the top-level ones and the buttons, which are the ones the
    // refusal is allowed to change.
    auto estado = [this, &topo] {
        QMap<QString, bool> e;
        for (const QString& nome : pri->NomesDosItens())
            if (!topo.contains(nome) && !nome.startsWith("bFor"))
                e.insert(nome, pri->Item(nome)->isEnabled());
        return e;
    };
    LimpaEmpresaDeTrabalho();
    pri->AtualizaMenus();
    const QMap<QString, bool> semEmpresa = estado();

    empresa(configuracao({27, 78, 91}));
    pri->AtualizaMenus();
    pri->RecusaEmpresaPorNivel();
    const QMap<QString, bool> recusada = estado();
    // Every item compared must have the same state as with no working company.
    for (auto it = semEmpresa.cbegin(); it != semEmpresa.cend(); ++it)
        EXPECT_EQ(recusada.value(it.key()), it.value()) << it.key().toStdString();
    for (const char* i : {"BacArq", "SerArq", "TitCon", "CadPlaG", "bForBac", "bForLan"})
        EXPECT_FALSE(habilitado(i)) << i;
    for (const char* i : {"Arqmen", "EmpArq", "CalArq", "PerArq", "OpeArq", "bForEmp", "bForCalc"})
        EXPECT_TRUE(habilitado(i)) << i;

    // Still so after a later menu update (an appearance change, say).
    pri->AtualizaMenus();
    EXPECT_EQ(estado(), recusada);
}

// The status panels fit the window on any screen from 1024 pixels wide:
// they take their share of the screen at most and shrink alike.
TEST_F(UniPriTest, JanelaCabeNaTela) {
    for (int largura : {1024, 1280, 1600}) {
        SCOPED_TRACE(largura);
        ServicosDoPrincipal().larguraTela = [largura] { return largura; };
        // A new window per width, since the panels are sized from the screen width when it is
        // built.
        pri = std::make_unique<TForPri>();
        pri->BarraBotoes->show();
        pri->FormActivate();
        EXPECT_LE(pri->minimumSizeHint().width(), largura);
        pri->resize(largura, 700);
        pri->show();
        QApplication::processEvents();
        EXPECT_EQ(pri->width(), largura);
        const QList<int> nominais = TForPri::LargurasPaineis(largura);
        // Every panel ends inside the window. The first three are at most their nominal width and
        // above 80% of it; for example, at 1024 panel 1 stays between 409 and 512 pixels.
        for (int i = 0; i < 4; ++i) {
            QLabel* p = pri->Painel(i);
            const QRect r(p->mapTo(pri.get(), QPoint(0, 0)), p->size());
            EXPECT_LE(r.right(), largura - 1) << i;
            if (i < 3) {
                EXPECT_LE(p->width(), nominais[i]) << i;
                EXPECT_GT(p->width(), nominais[i] * 8 / 10) << i;
            }
        }
        EXPECT_EQ(pri->Painel(3)->width(), 90);
        EXPECT_GT(pri->Painel(1)->width(), pri->Painel(0)->width());
        EXPECT_GT(pri->Painel(0)->width(), pri->Painel(2)->width());
        pri->hide();
    }
}

// A disabled tool button shows a pale grey picture, not a dark coloured one.
TEST_F(UniPriTest, BotoesDesabilitadosParecemDesabilitados) {
    // Averages the grey level of the opaque pixels (alpha at least 200) in a band 24 pixels wide
    // and 16 high. `cor` receives the largest difference between any two colour channels seen
    // there, so 0 means pure grey; with no opaque pixel the average is 0.
    auto media = [](const QImage& imagem, int& cor) {
        long soma = 0, n = 0;
        cor = 0;
        for (int y = 8; y < 24; ++y)
            for (int x = 4; x < 28; ++x) {
                const QColor c = imagem.pixelColor(x, y);
                if (c.alpha() < 200)
                    continue;
                soma += qGray(c.rgb());
                cor = std::max({cor, std::abs(c.red() - c.green()), std::abs(c.green() - c.blue()),
                                std::abs(c.red() - c.blue())});
                ++n;
            }
        return n ? int(soma / n) : 0;
    };
    QAction* lan = pri->Item("bForLan");
    ASSERT_FALSE(lan->isEnabled());
    int corHabilitado = 0, corDesabilitado = 0;
    const int claroHabilitado = media(lan->icon().pixmap(32, QIcon::Normal).toImage(), corHabilitado);
    const int claroDesabilitado = media(lan->icon().pixmap(32, QIcon::Disabled).toImage(), corDesabilitado);
    EXPECT_LT(claroHabilitado, 100);
    // The disabled picture must be light (grey above 150) and nearly colourless (channel spread at
    // most 10). The enabled one must be dark (below 100).
    EXPECT_GT(claroDesabilitado, 150);
    EXPECT_LE(corDesabilitado, 10);

    // Drawn on screen: the button's own picture is the pale one.
    pri->BarraBotoes->show();
    pri->show();
    QApplication::processEvents();
    QWidget* botao = pri->BarraBotoes->widgetForAction(lan);
    ASSERT_NE(botao, nullptr);
    int corBotao = 0;
    const QImage tela = botao->grab().toImage();
    // Only the 32×32 centre of the grabbed button is measured, where the icon is drawn.
    const QRect centro((tela.width() - 32) / 2, (tela.height() - 32) / 2, 32, 32);
    EXPECT_GT(media(tela.copy(centro), corBotao), 150);
}

// Destroying the main window with a child window open runs nothing of the
// main window's own once its members are gone.
TEST_F(UniPriTest, DestruirComFilhaAbertaNaoTocaOsItens) {
    registraTodas();
    empresa(configuracao({}));
    pri->show();
    pri->Executa("CadHis");
    QApplication::processEvents();
    ASSERT_EQ(pri->Filhas().size(), 1);
    QAction* janelas = pri->Item("JanArq");
    ASSERT_TRUE(janelas->isEnabled());
    // Any change of the window menu's state from here on comes from the
    // main window's handlers.
    janelas->setEnabled(false);
    bool destruindo = false;
    int mudancas = 0;
    // Counts changes only once destruction starts; the main window's destruction must leave the
    // action untouched.
    QObject::connect(janelas, &QAction::changed, janelas, [&] {
        if (destruindo)
            ++mudancas;
    });
    destruindo = true;
    pri.reset();
    EXPECT_EQ(mudancas, 0);
}
} // namespace

#include "UniPriTest.moc"
