// The client window: opened from its menu item, a client inserted, altered
// and deleted through the card with its grids, the pages each operator and
// company sees, and the account request to the chart window.
#include "parties/ui/UniCli.h"

#include "AcessoSupport.h"
#include "SaidaDoCampo.h"
#include "SeletorFalso.h"
#include "companies/PedidoConta.h"
#include "core/ui/UniPri.h"
#include "parties/ui/AbaContabil.h"
#include "parties/ui/GradeDetalhe.h"
#include "parties/ui/JanelasClientes.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/ui/JanelaCadastro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QSet>
#include <QTabBar>
#include <QTest>

namespace {

class UniCliTest : public JanelaCadastro {
protected:
    void TearDown() override {
        if (janela)
            janela->close();
        pri.reset();
        RemoveJanela("TForCli");
        RemoveJanela("TForPla");
        JanelaCadastro::TearDown();
    }
    // Position 1 (automatic client codes) and 36 (supplier from the client).
    void configura(bool automatico, bool fornecedor) {
        db::Table& emp = TabPadroes->TbEmp;
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineMarcado(1, automatico);
        cfg.defineMarcado(36, fornecedor);
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
    }
    void abre() {
        janela = new TForCli;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas) << mensagens.texts().join("|").toStdString();
    }
    // Opened and active, so that its keys (Tab as Enter, the page keys) are bound.
    void abreAtiva() {
        abre();
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
    }
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtCli%1").arg(n)); }
    void digita(QLineEdit* e, const QString& texto) {
        ui::enterField(e);
        e->selectAll();
        QTest::keyClicks(e, texto);
    }
    bool visivel(QWidget* pagina) { return janela->PaginaVisivel(pagina); }
    static int sqlEm(const QString& pastaSql, const QString& texto) {
        db::Query q;
        q.setDatabaseName(pastaSql);
        q.setSql(texto);
        return q.exec();
    }

    std::unique_ptr<TForPri> pri;
    QPointer<TForCli> janela;
};

// The menu item opens the window; a client with a partner is inserted,
// altered (the seller code another program stored survives) and deleted.
TEST_F(UniCliTest, IncluiAlteraEExcluiPeloMenu) {
    configura(true, true);
    pri = std::make_unique<TForPri>();
    RegistraJanelasClientes();
    pri->AtualizaMenus();
    ASSERT_TRUE(pri->Item("CadCli")->isEnabled());
    pri->Item("CadCli")->trigger();
    janela = qobject_cast<TForCli*>(pri->Filha("TForCli"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Cadastro de Clientes");
    ASSERT_TRUE(janela->TabelasAbertas) << mensagens.texts().join("|").toStdString();

    bt(1)->click();
    EXPECT_EQ(janela->Modo, QChar(u'i'));
    EXPECT_TRUE(janela->Cb_Fornecedor->isChecked());
    EXPECT_FALSE(janela->Ed_Codigo->isEnabled()); // automatic codes
    digita(janela->Ed_Nome, "loja acme");
    digita(janela->Ed_LimiteCredito, "1.500,00");
    janela->Grade_QSoc->Carrega({{{"SOCIO UM", "1234567890", "SSP", "52998224725", "", "", "", "", "", "", "", "",
                                   "", "", "Casado(a)", "", "01/01/2020", "", "", "", "50,00", "1.500,00", "", "", ""},
                                  {}}});
    bt(5)->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->Modo, QChar(u'i')); // ready for the next client
    EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 1").toString(), "LOJA ACME");
    EXPECT_EQ(valor("SELECT lcm_cli FROM TbCli WHERE cod_cli = 1").toDouble(), 1500.0);
    EXPECT_EQ(valor("SELECT for_cli FROM TbCli WHERE cod_cli = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT nom_for FROM TbFor WHERE cod_for = 1").toString(), "LOJA ACME");
    EXPECT_EQ(valor("SELECT apo_cqs FROM TbCliQS WHERE cli_cqs = 1").toDouble(), 1500.0);
    EXPECT_EQ(valor("SELECT civ_cqs FROM TbCliQS WHERE cli_cqs = 1").toString(), "0");
    bt(7)->click();
    EXPECT_EQ(janela->Modo, QChar(u'x'));

    sql("UPDATE TbCli SET ven_cli = 12 WHERE cod_cli = 1");
    ASSERT_TRUE(janela->tabela().locate("cod_cli", {1}));
    bt(2)->click();
    ASSERT_EQ(janela->Modo, QChar(u'a'));
    EXPECT_EQ(janela->Ed_Nome->text(), "LOJA ACME");
    EXPECT_EQ(janela->Grade_QSoc->Dados().first().celulas[21], "1.500,00");
    // Right from the contribution shows it with its thousand separators.
    janela->Grade_QSoc->item(0, 21)->setText("2500");
    janela->Grade_QSoc->setCurrentCell(0, 21);
    janela->Grade_QSoc->Navega(GradeDetalhe::Tecla::Direita);
    EXPECT_EQ(janela->Grade_QSoc->item(0, 21)->text(), "2.500,00");
    EXPECT_EQ(janela->Grade_QSoc->currentColumn(), 22);
    digita(janela->Ed_Nome, "LOJA ACME LTDA");
    bt(5)->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->Modo, QChar(u'x'));
    EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 1").toString(), "LOJA ACME LTDA");
    EXPECT_EQ(valor("SELECT ven_cli FROM TbCli WHERE cod_cli = 1").toInt(), 12);
    EXPECT_EQ(valor("SELECT lcm_cli FROM TbCli WHERE cod_cli = 1").toDouble(), 1500.0);
    EXPECT_EQ(valor("SELECT apo_cqs FROM TbCliQS WHERE cli_cqs = 1").toDouble(), 2500.0);
    EXPECT_EQ(valor("SELECT ass_opr FROM TbCli WHERE cod_cli = 1").toInt(), 0);

    ASSERT_TRUE(janela->tabela().locate("cod_cli", {1}));
    mensagens.expect(msg::Answer::Yes);
    bt(3)->click();
    EXPECT_TRUE(mensagens.texts().contains("Deseja realmente excluir o cliente?"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliQS").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli2").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 1); // the supplier stays
    EXPECT_EQ(janela->Modo, QChar(u'x'));
}

// A typed code, a refused save and the grid check that keeps a trailing empty row out.
TEST_F(UniCliTest, CodigoDigitadoEGradeComLinhaVaziaRecusada) {
    configura(false, false);
    abre();
    bt(1)->click();
    EXPECT_TRUE(janela->Ed_Codigo->isEnabled());
    EXPECT_FALSE(janela->Cb_Fornecedor->isEnabled());
    digita(janela->Ed_Codigo, "0");
    digita(janela->Ed_Nome, "SEM CODIGO");
    bt(5)->click();
    EXPECT_TRUE(mensagens.texts().contains("Código de cliente inválido!")) << mensagens.texts().join("|").toStdString();
    mensagens.clear();
    digita(janela->Ed_Codigo, "77");
    janela->Grade_Fat->Carrega({{{"03/2024", "1,00", "2,00", ""}, {}}, LinhaEmBranco(GradeCliente::Faturamento)});
    bt(5)->click();
    EXPECT_TRUE(mensagens.texts().contains("Competência é um campo obrigatório!"))
        << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->Pagina->currentWidget(), janela->Faturamento);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), 0);
    // Up on the empty row removes it; the save then goes through.
    janela->Grade_Fat->setCurrentCell(1, 0);
    janela->Grade_Fat->Navega(GradeDetalhe::Tecla::Acima);
    EXPECT_EQ(janela->Grade_Fat->rowCount(), 1);
    mensagens.clear();
    bt(5)->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT cod_cli FROM TbCli").toInt(), 77);
    EXPECT_EQ(valor("SELECT cpt_fat FROM TbCliFat").toString(), "032024");
}

// Which pages an operator sees: the level's rights to the four detail
// modules, the company's free-field captions and the program's marker file.
TEST_F(UniCliTest, PaginasVisiveis) {
    testsupport::gravaNivel(1, 3, "QUADROSOCIAL", "NNNS");
    testsupport::gravaNivel(2, 3, "FATURAMENTO", "SSSN");
    testsupport::gravaNivel(3, 3, "MATRICULAS", "SSSS");
    struct Caso {
        int nivel;
        bool legenda, ostrel;
        const char* esperado; // Q E M F Complemento Moratoria
    };
    const Caso casos[] = {
        {0, false, false, "QEMF--"},
        {0, true, false, "QEMFC-"},
        {3, false, true, "Q-M---" "R"},
        {3, true, true, "Q-M-CR"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nivel);
        sqlEm(DiretorioEmpresa, "DELETE FROM TbTit");
        if (c.legenda)
            sqlEm(DiretorioEmpresa, "INSERT INTO TbTit (C01_tit) VALUES ('CAMPO UM')");
        const QString ostrel = PastaPrograma() + "/Ostrel.dll";
        QFile::remove(ostrel);
        if (c.ostrel) {
            QFile f(ostrel);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        NivelOperador = c.nivel;
        abre();
        QString visto;
        visto += visivel(janela->QuadroSocial) ? "Q" : "-";
        visto += visivel(janela->Enquadramentos) ? "E" : "-";
        visto += visivel(janela->Matriculas) ? "M" : "-";
        visto += visivel(janela->Faturamento) ? "F" : "-";
        visto += visivel(janela->Complemento) ? "C" : "-";
        visto += visivel(janela->Moratoria) ? "R" : "-";
        QString esperado = QString::fromLatin1(c.esperado);
        if (esperado.size() > 6)
            esperado.remove(5, 1);
        EXPECT_EQ(visto, esperado);
        EXPECT_FALSE(visivel(janela->Financeiro));
        EXPECT_TRUE(visivel(janela->Quorvalindeto));
        EXPECT_EQ(!janela->Ed_FontePag->isHidden(), c.ostrel);
        if (c.legenda) {
            EXPECT_EQ(janela->Lb_Campo[0]->text(), "Campo um:");
        }
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    NivelOperador = 0;
}

// A hidden page's rows and columns are left as they are by an alteration.
TEST_F(UniCliTest, PaginaEscondidaNaoEGravada) {
    testsupport::gravaNivel(1, 3, "QUADROSOCIAL", "NNNS");
    testsupport::gravaNivel(2, 3, "CAD_CLI", "SSSS");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, cae1_cli, mmu_cli) VALUES (5, 'ANTIGO', '1234', '5')");
    sql("INSERT INTO TbCliEnq (cod_ceq, cli_ceq, cat_ceq, mod_ceq, dat_ceq) VALUES (1, 5, '0', '5', '2021-06-01')");
    NivelOperador = 3;
    abre();
    ASSERT_FALSE(visivel(janela->Enquadramentos));
    ASSERT_TRUE(janela->tabela().locate("cod_cli", {5}));
    bt(2)->click();
    ASSERT_EQ(janela->Modo, QChar(u'a'));
    digita(janela->Ed_Nome, "NOVO");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 5").toString(), "NOVO");
    EXPECT_EQ(valor("SELECT cae1_cli FROM TbCli WHERE cod_cli = 5").toString(), "1234");
    EXPECT_EQ(valor("SELECT mmu_cli FROM TbCli WHERE cod_cli = 5").toString(), "5");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliEnq").toInt(), 1);
    NivelOperador = 0;
}

// The chart window's answer lands in the field of the kind asked for, and a
// request never outlives the client window.
TEST_F(UniCliTest, PedidoDeContaPreencheOCampoCerto) {
    int abertas = 0;
    RegistraJanela("TForPla", [&abertas] {
        ++abertas;
        return new QWidget;
    });
    abre();
    bt(1)->click();
    digita(janela->Ed_Nome, "CLIENTE");
    janela->Quorvalindeto->BotaoPlano(2)->click(); // "Baixado", Tag 3
    EXPECT_EQ(abertas, 1);
    EXPECT_TRUE(PedidoConta().pendente);
    EXPECT_EQ(PedidoConta().tipo, 3);
    EXPECT_EQ(PedidoConta().nome, "CLIENTE");
    EntregaContaPedida("1.1.02.003");
    EXPECT_EQ(janela->Quorvalindeto->CampoConta(2)->text(), "1.1.02.003");
    EXPECT_EQ(janela->Quorvalindeto->CampoConta(0)->text(), "");
    EXPECT_FALSE(PedidoConta().pendente);

    // A retention button opens the chart but asks for no field.
    janela->Quorvalindeto->BotaoPlano(6)->click();
    EXPECT_EQ(PedidoConta().tipo, 0);

    janela->Quorvalindeto->BotaoPlano(0)->click();
    ASSERT_TRUE(PedidoConta().pendente);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_FALSE(PedidoConta().pendente);
    EntregaContaPedida("1.1.02.004"); // no window to write into: nothing happens
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("ClasseJanela").toString() == "TForPla")
            delete w;
}

// Listar hands the client table to the listings library.
TEST_F(UniCliTest, ListarPassaOsClientesABiblioteca) {
    usaPelmora();
    bibliotecas::Referencias r; // the tables handed over are the data modules' components
    r.padroes = [](const QString& c) -> void* { return TabPadroes->componente(c); };
    r.empresa = [](const QString& c) -> void* { return TabEmpresa->componente(c); };
    bibliotecas::DefineReferencias(r);
    abre();
    bt(4)->click();
    EXPECT_TRUE(mensagens.texts().contains("Não há clientes para listar!"));
    sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (31, 'CLIENTE LISTADO')");
    janela->tabela().refresh();
    mensagens.clear();
    bt(4)->click();
    const QStringList textos = listagens();
    ASSERT_FALSE(textos.isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(textos.last().contains("CLIENTE LISTADO")) << textos.last().toStdString();
    bibliotecas::DefineReferencias({});
}

// A product typed by its name's beginning is found without touching the
// items table's filter; with the marker file the card flag of a new client
// is stored.
TEST_F(UniCliTest, ProdutoPeloNomeECartaoNaInclusao) {
    QFile marcador(PastaPrograma() + "/Ostrel.dll");
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P1', '10', 'PARAFUSO', '1')");
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('S1', '20', 'PARAFUSAGEM', '3')");
    configura(true, false);
    abre();
    db::Table& itens = TabEmpresa->TbIte;
    itens.setFilter("tip_ite = '1'");
    itens.setFiltered(false);
    bt(1)->click();
    digita(janela->Ed_Nome, "COM PRODUTO");
    janela->Cb_Visa->setChecked(true);
    GradeDetalhe* g = janela->Grade_Produtos;
    g->item(0, 0)->setText("PARAF");
    g->setCurrentCell(0, 0);
    g->Navega(GradeDetalhe::Tecla::Direita);
    EXPECT_EQ(g->item(0, 0)->text(), "PARAFUSO");
    EXPECT_EQ(g->currentColumn(), 1);
    EXPECT_EQ(g->item(0, 1)->text(), QDate::currentDate().toString("dd/MM/yyyy")); // today, as the acquisition date
    EXPECT_EQ(itens.filter(), "tip_ite = '1'");
    EXPECT_FALSE(itens.filtered());
    bt(5)->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT Pro_PCli FROM TbPCli").toString(), "P1");
    EXPECT_EQ(valor("SELECT Vis_cli FROM TbCli").toString(), "S");
    QFile::remove(PastaPrograma() + "/Ostrel.dll");
}

// The observation memo takes one line break; a second Enter moves on to the
// accounting page.
TEST_F(UniCliTest, ObservacaoComDuasTeclasEnterSegueAdiante) {
    sqlEm(DiretorioEmpresa, "INSERT INTO TbTit (C01_tit) VALUES ('CAMPO UM')");
    abre();
    bt(1)->click();
    ui::enterField(janela->Ed_Obs);
    QTest::keyClicks(janela->Ed_Obs, "linha");
    QTest::keyClick(janela->Ed_Obs, Qt::Key_Return);
    EXPECT_EQ(janela->Pagina->currentWidget(), janela->PaginaDoCampo(janela->Ed_Obs)); // the memo's own page
    QTest::keyClick(janela->Ed_Obs, Qt::Key_Return);
    EXPECT_EQ(janela->Ed_Obs->toPlainText(), "linha\n");
    EXPECT_EQ(janela->Pagina->currentWidget(), janela->Quorvalindeto);
}

// Enter in a cell's editor keeps the typed text and moves to the next cell.
TEST_F(UniCliTest, EnterNoEditorDaCelulaSegueParaAProxima) {
    abre();
    bt(1)->click();
    GradeDetalhe* g = janela->Grade_Fat;
    g->setCurrentCell(0, 0);
    g->editItem(g->item(0, 0));
    // The month is typed into its month mask.
    const QList<ui::MaskEdit*> editores = g->viewport()->findChildren<ui::MaskEdit*>();
    ASSERT_EQ(editores.size(), 1);
    QTest::keyClicks(editores.first(), "032024");
    QTest::keyClick(editores.first(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->item(0, 0)->text(), "03/2024");
    EXPECT_EQ(g->currentColumn(), 1);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
}

// The moratorium grid (with the marker file) keeps one "Ativo" row at most.
TEST_F(UniCliTest, MoratoriaComUmaSoAtiva) {
    QFile marcador(PastaPrograma() + "/Ostrel.dll");
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    abre();
    bt(1)->click();
    GradeDetalhe* g = janela->Grade_Moratoria;
    EXPECT_EQ(g->item(0, 1)->text(), "Inativo");
    g->Carrega({{{"01/01/2024", "Ativo", ""}, {}}, {{"01/02/2024", "Inativo", ""}, {}}});
    g->item(1, 1)->setText("Ativo");
    EXPECT_TRUE(mensagens.texts().contains("Cliente com moratória ATIVA!"));
    EXPECT_EQ(g->item(1, 1)->text(), "Inativo");
    QFile::remove(PastaPrograma() + "/Ostrel.dll");
}

// While inserting, a page changes only after the card validates, never to
// the list; entering the billing page copies the main address; the header
// panel goes along with the page shown.
TEST_F(UniCliTest, MudancaDePaginaValidaAFicha) {
    abre();
    bt(1)->click();
    ui::PageControl* paginas = janela->Pagina;
    const int cobranca = paginas->indexOf(janela->EnderecoCobranca);
    EXPECT_FALSE(paginas->requestCurrentIndex(cobranca));
    EXPECT_TRUE(mensagens.texts().contains("Nome do cliente é obrigatório!"));
    EXPECT_EQ(paginas->currentWidget(), janela->Ficha);
    digita(janela->Ed_Nome, "CLIENTE");
    digita(janela->Ed_end, "RUA DAS FLORES");
    digita(janela->Ed_Num, "10");
    EXPECT_FALSE(paginas->requestCurrentIndex(paginas->indexOf(janela->Tabela)));
    EXPECT_TRUE(paginas->requestCurrentIndex(cobranca));
    EXPECT_EQ(janela->Ed_Enc->text(), "RUA DAS FLORES");
    EXPECT_EQ(janela->Ed_Nuc->text(), "10");
    EXPECT_EQ(janela->Pn_DadosPri->parentWidget(), janela->EnderecoCobranca);
    EXPECT_FALSE(janela->Ed_Nome->isEnabled());
}

// A list cell: choosing the civil status in its list writes it and moves on.
TEST_F(UniCliTest, ListaDaCelulaEscreveESegue) {
    abre();
    bt(1)->click();
    GradeDetalhe* g = janela->Grade_QSoc;
    g->item(0, 0)->setText("SOCIO");
    g->setCurrentCell(0, 14);
    g->editItem(g->item(0, 14));
    const QList<QComboBox*> listas = g->viewport()->findChildren<QComboBox*>();
    ASSERT_EQ(listas.size(), 1);
    EXPECT_EQ(listas.first()->count(), 6);
    listas.first()->setCurrentIndex(3);
    emit listas.first()->activated(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->item(0, 14)->text(), "Divorciado(a)");
    EXPECT_EQ(g->currentColumn(), 15);
}

// Enter in the activity field resolves what was typed; in the C.E.I. it
// opens the regimes grid's category list. Leaving by mouse resolves too, but
// a picker that chose nothing refuses that move (the operator is back on
// what he typed); Enter's own rule then leaves an activity not found empty,
// as it is saved.
TEST_F(UniCliTest, EnterNosCamposDosEnquadramentos) {
    sqlEm(sistema(), "INSERT INTO TbCae (cod_cae, nom_cae) VALUES ('1234', 'COMERCIO')");
    abre();
    bt(1)->click();
    janela->Pagina->setCurrentWidget(janela->Enquadramentos);
    ui::enterField(janela->Ed_CAE1);
    QTest::keyClicks(janela->Ed_CAE1, "1234");
    QTest::keyClick(janela->Ed_CAE1, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->Ed_CAE1->text(), "1234 - COMERCIO");
    EXPECT_EQ(janela->CodigosAtividade[0], "1234");
    EXPECT_TRUE(janela->Ed_CAE2->hasFocus()); // found: the second activity is a tab stop now
    EXPECT_EQ(janela->Ed_CNAE2->focusPolicy(), Qt::ClickFocus);
    ui::enterField(janela->Ed_CAE2);
    QTest::keyClicks(janela->Ed_CAE2, "999");
    ui::enterField(janela->Ed_CEI); // by mouse
    QCoreApplication::processEvents();
    EXPECT_TRUE(janela->Ed_CAE2->hasFocus());
    EXPECT_EQ(janela->Ed_CAE2->text(), "999");
    EXPECT_EQ(janela->Ed_CAE2->selectedText(), "999");
    EXPECT_EQ(janela->CodigosAtividade[1], "");
    QTest::keyClick(janela->Ed_CAE2, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->Ed_CAE2->text(), "");
    EXPECT_EQ(janela->CodigosAtividade[1], "");
    ui::enterField(janela->Ed_CEI);
    QCoreApplication::processEvents();
    QTest::keyClick(janela->Ed_CEI, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->Grade_Enq->viewport()->findChildren<QComboBox*>().size(), 1);
}

// An alteration that changes only the name keeps what the card did not load
// or did not show: a regime row of an unknown category, a registration of an
// agency gone from TbOrg, a payment source whose row is gone, and an old
// supplier link another client also holds.
TEST_F(UniCliTest, AlteracaoGuardaOQueACargaDeixouDeFora) {
    QFile marcador(PastaPrograma() + "/Ostrel.dll");
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    testsupport::executaSql(DiretorioRaiz + "Tabelas", "INSERT INTO TbOrg (cod_org, nom_org) VALUES (1, 'ORGAO')");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, for_cli, Fpg_cli) VALUES (5, 'ANTIGO', 3, 7)");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, for_cli) VALUES (6, 'OUTRO', 3)");
    sql("INSERT INTO TbCliEnq (cod_ceq, cli_ceq, cat_ceq, mod_ceq, dat_ceq) VALUES "
        "(1, 5, '0', '1', '2021-06-01'), (2, 5, '9', '1', '2021-06-01')");
    sql("INSERT INTO TbCliMV (cod_cmv, cli_cmv, org_cmv, des_cmv, ven_cmv) VALUES "
        "(1, 5, 1, 'VISTA', '2030-01-01'), (2, 5, 99, 'SEM ORGAO', '2030-01-01')");
    abre();
    ASSERT_TRUE(visivel(janela->Enquadramentos));
    ASSERT_TRUE(visivel(janela->Matriculas));
    ASSERT_TRUE(janela->tabela().locate("cod_cli", {5}));
    bt(2)->click();
    ASSERT_EQ(janela->Modo, QChar(u'a'));
    digita(janela->Ed_Nome, "NOVO");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 5").toString(), "NOVO")
        << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliEnq WHERE cli_ceq = 5 AND cat_ceq = '9'").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliEnq WHERE cli_ceq = 5 AND cat_ceq = '0'").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliMV WHERE cli_cmv = 5 AND org_cmv = 99").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliMV WHERE cli_cmv = 5 AND org_cmv = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT Fpg_cli FROM TbCli WHERE cod_cli = 5").toInt(), 7);
    EXPECT_EQ(valor("SELECT for_cli FROM TbCli WHERE cod_cli = 5").toInt(), 3);
    QFile::remove(marcador.fileName());
}

} // namespace

namespace {

// Clients whose products are named alike: the card and its products grid,
// for the tests of what passing through and retyping a row keeps.
class UniCliItensTest : public UniCliTest {
protected:
    void SetUp() override {
        UniCliTest::SetUp();
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P1', '10', 'PARAFUSO', '1')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P2', '11', 'PARAFUSO', '1')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P3', '12', 'parafuso', '1')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('A1', '20', 'ARRUELA', '1')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('U1', '30', 'CANO_1%', '1')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('U2', '31', 'CANOX1 LONGO', '1')");
        seletor.instala();
        configura(true, false);
        abre();
        bt(1)->click();
        digita(janela->Ed_Nome, "CLIENTE");
        bt(5)->click();
        ASSERT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
        bt(7)->click();
        // The second and third of the items named alike.
        sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli, mnt_pcli) VALUES (1, 1, 'P2', 'A')");
        sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli, mnt_pcli) VALUES (2, 1, 'P3', 'B')");
    }
    void altera() {
        ASSERT_TRUE(janela->tabela().locate("cod_cli", {1}));
        bt(2)->click();
        ASSERT_EQ(janela->Modo, QChar(u'a'));
        janela->Pagina->setCurrentWidget(janela->ProdutosServicos);
        g = janela->Grade_Produtos;
        ASSERT_EQ(g->rowCount(), 2);
    }
    QStringList itens() {
        db::Query q;
        q.setDatabaseName(DiretorioCentral);
        q.setSql("SELECT Pro_PCli FROM TbPCli WHERE Cli_PCli = 1 ORDER BY Pro_PCli");
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
    // Types `texto` into a cell through its editor, as the operator does.
    QPlainTextEdit* digitaNaCelula(int linha, const QString& texto) {
        ui::enterField(g);
        g->setCurrentCell(linha, 0);
        g->editItem(g->item(linha, 0));
        auto* editor = qobject_cast<QPlainTextEdit*>(g->indexWidget(g->currentIndex()));
        if (!editor)
            return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        return editor;
    }

    SeletorFalso seletor;
    GradeDetalhe* g = nullptr;
};

// Passing through the rows (arrows, Enter, the mouse) without typing looks
// nothing up again by name: the client keeps the items it had, even when
// another item bears the same name or differs from it only in case.
TEST_F(UniCliItensTest, PassarPelaLinhaNaoTrocaOItem) {
    altera();
    ui::enterField(g);
    g->setCurrentCell(0, 0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(g, Qt::Key_Right);
    QTest::keyClick(g, Qt::Key_Up);
    QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Return);
    g->setCurrentCell(0, 0);
    g->setCurrentCell(1, 1); // by mouse
    ui::enterField(janela->Grade_Servicos);
    bt(5)->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(itens(), (QStringList{"P2", "P3"}));
    EXPECT_TRUE(seletor.titulos.isEmpty());
}

// A retyped cell is resolved however it is left, or refused: with the
// lookup's message on Enter (Tab is Enter), in silence on any other way
// out, where the operator escaped the picker; the save then writes nothing,
// and the cell is back as typed.
TEST_F(UniCliItensTest, CelulaRedigitadaResolvidaOuRecusadaAoSair) {
    enum class Saida { Enter, Tab, Abaixo, Mouse, OutroCampo, Ok };
    const std::pair<Saida, const char*> saidas[] = {{Saida::Enter, "Enter"}, {Saida::Tab, "Tab"},
                                                    {Saida::Abaixo, "Abaixo"}, {Saida::Mouse, "Mouse"},
                                                    {Saida::OutroCampo, "OutroCampo"}, {Saida::Ok, "Ok"}};
    for (auto [saida, nome] : saidas) {
        for (bool achado : {true, false}) {
            SCOPED_TRACE(std::string(nome) + (achado ? " achado" : " recusado"));
            mensagens.clear();
            altera();
            QPlainTextEdit* editor = digitaNaCelula(0, achado ? "ARRUELA" : "XYZ");
            ASSERT_NE(editor, nullptr);
            switch (saida) {
            case Saida::Enter:
                QTest::keyClick(editor, Qt::Key_Return);
                break;
            case Saida::Tab:
                QTest::keyClick(editor, Qt::Key_Tab);
                break;
            case Saida::Abaixo:
                QTest::keyClick(editor, Qt::Key_Down);
                break;
            case Saida::Mouse: {
                const QRect r = g->visualItemRect(g->item(1, 1));
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
                break;
            }
            case Saida::OutroCampo:
                ui::enterField(janela->Grade_Servicos);
                break;
            case Saida::Ok:
                break;
            }
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            bt(5)->click();
            if (achado) {
                EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
                EXPECT_EQ(itens(), (QStringList{"A1", "P3"}));
                sql("UPDATE TbPCli SET Pro_PCli = 'P2' WHERE Pro_PCli = 'A1'");
            } else if (saida == Saida::Enter || saida == Saida::Tab) {
                EXPECT_TRUE(mensagens.texts().contains("Produto não encontrado!"))
                    << mensagens.texts().join("|").toStdString();
            } else {
                // The picker escaped on a move (Ok included) refuses it in silence.
                EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
                EXPECT_EQ(g->item(0, 0)->text().toStdString(), "XYZ");
            }
            if (!achado) {
                EXPECT_EQ(janela->Modo, QChar(u'a'));
                EXPECT_EQ(itens(), (QStringList{"P2", "P3"}));
                EXPECT_EQ(g->currentRow(), 0);
                EXPECT_EQ(g->currentColumn(), 0);
            }
            if (janela->Editando())
                bt(7)->click();
            ASSERT_FALSE(janela->Editando());
        }
    }
}

// Leaving an item's name proposes today as its acquisition date; the date
// cell's editor, opened by a key or by a double click, takes what is typed in
// place of the whole proposal, and the date saved is the one typed.
TEST_F(UniCliItensTest, DataDeAquisicaoPropostaDigitadaPorCima) {
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "tecla");
        sql("UPDATE TbPCli SET Dat_PCli = NULL");
        altera();
        ui::enterField(g);
        g->setCurrentCell(0, 0);
        QTest::keyClick(g, Qt::Key_Return);
        ASSERT_EQ(g->currentColumn(), 1);
        ASSERT_EQ(g->item(0, 1)->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        QString digitos = "2/1/25";
        if (mouse) {
            const QRect r = g->visualItemRect(g->item(0, 1));
            const QPoint ponto(r.left() + r.width() / 3, r.center().y());
            // A double click as the system delivers it: press, release, double click, release.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, ponto);
        } else {
            QTest::keyClick(g, digitos[0].toLatin1()); // opens the editor with its first key
            digitos.remove(0, 1);
        }
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->hasFocus());
        QTest::keyClicks(editor, digitos);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        bt(5)->click();
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(valor("SELECT Dat_PCli FROM TbPCli WHERE Cli_PCli = 1 AND Pro_PCli = 'P2'").toString(),
                  "2025-01-02");
        if (janela->Editando())
            bt(7)->click();
    }
}

// "%" and "_" typed in the item lookup are letters, never wildcards.
TEST_F(UniCliItensTest, PorcentagemESublinhadoSaoLetras) {
    altera();
    QPlainTextEdit* editor = digitaNaCelula(0, "CANO_1%");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->item(0, 0)->text(), "CANO_1%");
    mensagens.clear();
    editor = digitaNaCelula(1, "CANO_");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->item(1, 0)->text(), "CANO_1%");
    bt(5)->click();
    EXPECT_EQ(itens(), (QStringList{"U1", "U1"}));
}

} // namespace

namespace {

// Opened from its menu in a main window the size of a 1280x800 screen, the
// client window shows every page's tab (no tab scrolled out of sight), in
// browse and while inserting, and its pages are reached by keyboard too.
TEST_F(UniCliTest, TodasAsPaginasAoAlcanceNaAbertura) {
    pri = std::make_unique<TForPri>();
    pri->resize(1280, 800);
    pri->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pri.get()));
    RegistraJanelasClientes();
    pri->AtualizaMenus();
    pri->Item("CadCli")->trigger();
    QCoreApplication::processEvents();
    janela = qobject_cast<TForCli*>(pri->Filha("TForCli"));
    ASSERT_NE(janela, nullptr);
    QTabBar* abas = janela->Pagina->tabBar();
    const auto todasAVista = [&](const char* quando) {
        QCoreApplication::processEvents();
        const QRect janelaVisivel(janela->mapTo(pri.get(), QPoint(0, 0)), janela->size());
        for (int i = 0; i < abas->count(); ++i) {
            if (!abas->isTabVisible(i))
                continue;
            const QRect r = abas->tabRect(i);
            EXPECT_TRUE(abas->rect().contains(r)) << quando << " " << abas->tabText(i).toStdString();
            const QRect naJanela(abas->mapTo(pri.get(), r.topLeft()), r.size());
            EXPECT_TRUE(pri->Mdi->geometry().contains(naJanela)) << quando << " " << abas->tabText(i).toStdString();
        }
    };
    todasAVista("browse");
    bt(1)->click();
    ASSERT_EQ(janela->Modo, QChar(u'i'));
    todasAVista("inserting");
    // Ctrl+PageDown walks the pages while inserting.
    digita(janela->Ed_Nome, "CLIENTE");
    QSet<QWidget*> vistas{janela->Pagina->currentWidget()};
    for (int i = 0; i < abas->count(); ++i) {
        QTest::keyClick(janela->Pagina, Qt::Key_PageDown, Qt::ControlModifier);
        vistas << janela->Pagina->currentWidget();
    }
    for (int i = 0; i < abas->count(); ++i)
        if (abas->isTabVisible(i) && janela->Pagina->widget(i) != janela->Tabela) {
            EXPECT_TRUE(vistas.contains(janela->Pagina->widget(i))) << abas->tabText(i).toStdString();
        }
}

// Tab (as Enter) from the header's name goes on into the card, as the
// header's fields lead one to the next.
TEST_F(UniCliTest, TabDoCabecalhoSegueParaAFicha) {
    abreAtiva();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    const std::pair<QWidget*, QWidget*> passos[] = {{janela->Ed_CodInterno, janela->Ed_Nome},
                                                    {janela->Ed_Nome, janela->Ed_Fan}};
    digita(janela->Ed_Nome, "CLIENTE");
    for (const auto& [de, para] : passos) {
        ui::enterField(de);
        QTest::keyClick(de, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), para) << de->objectName().toStdString();
    }
}

// The card's keys: "&" is no situation, the amounts of the free fields take
// no letters, Up goes back (the name to the internal code, the first free
// field stays), the last history goes to the linked products, and Enter in
// the empty moratorium grid never saves the client.
TEST_F(UniCliTest, TeclasDaFicha) {
    QFile marcador(PastaPrograma() + "/Ostrel.dll");
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    sqlEm(DiretorioEmpresa, "INSERT INTO TbTit (C01_tit, C09_tit) VALUES ('CAMPO UM', 'VALOR')");
    abre();
    bt(1)->click();
    digita(janela->Ed_Sit, "&A");
    EXPECT_EQ(janela->Ed_Sit->text(), "A");
    janela->Pagina->setCurrentWidget(janela->Complemento);
    digita(janela->Ed_Campo[8], "12a,5x");
    EXPECT_EQ(janela->Ed_Campo[8]->text(), "12,5");

    janela->Pagina->setCurrentWidget(janela->Ficha);
    ui::enterField(janela->Ed_Nome);
    QTest::keyClick(janela->Ed_Nome, Qt::Key_Up);
    EXPECT_TRUE(janela->Ed_CodInterno->hasFocus());
    janela->Pagina->setCurrentWidget(janela->Complemento);
    ui::enterField(janela->Ed_Campo[0]);
    QTest::keyClick(janela->Ed_Campo[0], Qt::Key_Up);
    EXPECT_TRUE(janela->Ed_Campo[0]->hasFocus());
    ui::enterField(janela->Ed_Campo[1]);
    QTest::keyClick(janela->Ed_Campo[1], Qt::Key_Up);
    EXPECT_TRUE(janela->Ed_Campo[0]->hasFocus());

    digita(janela->Ed_Nome, "CLIENTE");
    janela->Pagina->setCurrentWidget(janela->Quorvalindeto);
    ui::enterField(janela->Quorvalindeto->CampoHistorico(7));
    QTest::keyClick(janela->Quorvalindeto->CampoHistorico(7), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->Pagina->currentWidget(), janela->Produtos);
    EXPECT_TRUE(janela->Grade_ProdVin->hasFocus());

    mensagens.clear();
    janela->Pagina->setCurrentWidget(janela->Moratoria);
    ui::enterField(janela->Grade_Moratoria);
    janela->Grade_Moratoria->setCurrentCell(0, 0);
    QTest::keyClick(janela->Grade_Moratoria, Qt::Key_Return);
    QTest::keyClick(janela->Grade_Moratoria, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->Modo, QChar(u'i'));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), 0);
    QFile::remove(PastaPrograma() + "/Ostrel.dll");
}

} // namespace

namespace {

// "Complemento" is checked again at every activation; a card loaded while
// it was hidden never writes its (unloaded, empty) free fields.
TEST_F(UniCliTest, ComplementoRevistoACadaAtivacao) {
    configura(true, false);
    abre();
    EXPECT_FALSE(visivel(janela->Complemento));
    bt(1)->click();
    digita(janela->Ed_Nome, "CLIENTE");
    bt(5)->click();
    ASSERT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    bt(7)->click();
    sql("UPDATE TbCli2 SET C01_Cli = 'GUARDADO' WHERE Cod_cli = 1");
    ASSERT_TRUE(janela->tabela().locate("cod_cli", {1}));
    bt(2)->click();
    ASSERT_EQ(janela->Modo, QChar(u'a'));

    sqlEm(DiretorioEmpresa, "INSERT INTO TbTit (C01_tit) VALUES ('CAMPO UM')");
    QEvent ativa(QEvent::WindowActivate);
    QCoreApplication::sendEvent(janela, &ativa);
    EXPECT_TRUE(visivel(janela->Complemento));
    EXPECT_EQ(janela->Lb_Campo[0]->text(), "Campo um:");
    bt(5)->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT C01_Cli FROM TbCli2 WHERE Cod_cli = 1").toString(), "GUARDADO");

    // Loaded with the page shown, the fields are written again.
    ASSERT_TRUE(janela->tabela().locate("cod_cli", {1}));
    bt(2)->click();
    EXPECT_EQ(janela->Ed_Campo[0]->text(), "GUARDADO");
    digita(janela->Ed_Campo[0], "NOVO");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT C01_Cli FROM TbCli2 WHERE Cod_cli = 1").toString(), "NOVO");
}

} // namespace

namespace {

// A grid's date cell is typed into the date mask: digits only, the slashes
// kept; Enter writes the date and moves on.
TEST_F(UniCliTest, CelulaDeDataComMascara) {
    abre();
    bt(1)->click();
    GradeDetalhe* g = janela->Grade_Produtos;
    janela->Pagina->setCurrentWidget(janela->ProdutosServicos);
    ui::enterField(g);
    g->setCurrentCell(0, 1);
    g->editItem(g->item(0, 1));
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "0a1022024");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->item(0, 1)->text(), "01/02/2024");
}

} // namespace

namespace {

// The page keys change pages and never save: from every visible page of the
// card, in insertion and in alteration, Ctrl+Tab / Ctrl+PageDown go on and
// Ctrl+Shift+Tab / Ctrl+PageUp come back through the visible pages only
// (the list page cannot be shown while editing), the focus lands on the
// page's first field, and no client is written.
TEST_F(UniCliTest, TeclasDePaginaMudamDePaginaENuncaGravam) {
    struct Tecla {
        const char* nome;
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        int rumo;
    };
    const Tecla teclas[] = {{"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, 1},
                            {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
                            {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
                            {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1}};
    struct Caso {
        QChar modo;
        bool complemento; // the free-field page shown (a caption) or hidden
    };
    const Caso casos[] = {{u'i', false}, {u'a', false}, {u'i', true}, {u'a', true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(c.modo).arg(c.complemento).toStdString());
        sqlEm(DiretorioEmpresa, "DELETE FROM TbTit");
        if (c.complemento)
            sqlEm(DiretorioEmpresa, "INSERT INTO TbTit (C01_tit) VALUES ('CAMPO UM')");
        sql("DELETE FROM TbCli");
        if (c.modo == u'a')
            sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (5, 'ANTIGO')");
        abreAtiva();
        ASSERT_EQ(visivel(janela->Complemento), c.complemento);
        QList<QWidget*> visiveis; // the card's visible pages, in order
        for (int i = 0; i < janela->Pagina->count(); ++i)
            if (janela->Pagina->isTabVisible(i) && janela->Pagina->widget(i) != janela->Tabela)
                visiveis << janela->Pagina->widget(i);
        ASSERT_TRUE(visiveis.contains(janela->Matriculas) && visiveis.contains(janela->Faturamento) &&
                    visiveis.contains(janela->ControleOrcamentario));
        QList<QWidget*> mostradas;
        QObject::connect(janela->Pagina, &QTabWidget::currentChanged, janela,
                         [&] { mostradas << janela->Pagina->currentWidget(); });
        if (c.modo == u'a') {
            ASSERT_TRUE(janela->tabela().locate("cod_cli", {5}));
            bt(2)->click();
        } else {
            bt(1)->click();
        }
        ASSERT_EQ(janela->Modo, c.modo);
        digita(janela->Ed_Nome, "NOVO");
        for (const Tecla& t : teclas) {
            SCOPED_TRACE(t.nome);
            // From the first page going on, from the last coming back.
            janela->Pagina->setCurrentWidget(t.rumo > 0 ? visiveis.first() : visiveis.last());
            if (t.rumo > 0)
                ui::enterField(janela->Ed_Nome);
            mostradas.clear();
            for (int passo = 0; passo < visiveis.size(); ++passo) {
                QWidget* antes = janela->Pagina->currentWidget();
                QWidget* foco = QApplication::focusWidget();
                ASSERT_NE(foco, nullptr);
                QTest::keyClick(foco, t.tecla, t.mods);
                QCoreApplication::processEvents();
                const int i = visiveis.indexOf(antes) + t.rumo;
                QWidget* esperada = i >= 0 && i < visiveis.size() ? visiveis[i] : antes;
                EXPECT_EQ(janela->Pagina->currentWidget(), esperada)
                    << "from " << janela->Pagina->tabText(janela->Pagina->indexOf(antes)).toStdString();
                QWidget* agora = QApplication::focusWidget();
                EXPECT_TRUE(agora && (esperada->isAncestorOf(agora) || agora == janela->Pagina->tabBar()))
                    << "focus on " << (agora ? agora->objectName().toStdString() : "nothing");
                EXPECT_EQ(janela->Modo, c.modo);
            }
            for (QWidget* p : mostradas)
                EXPECT_TRUE(visiveis.contains(p)) << "a hidden page was entered";
            EXPECT_EQ(mostradas.size(), visiveis.size() - 1);
        }
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), c.modo == u'a' ? 1 : 0);
        if (c.modo == u'a') {
            EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 5").toString(), "ANTIGO");
        }
        bt(7)->click();
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mensagens.clear();
    }
}

// Tab acts as Enter in the regimes grid's list cell too: the item shown is
// chosen and the focus moves on, never stays in the open list.
TEST_F(UniCliTest, TabNaListaDosEnquadramentosSegue) {
    abreAtiva();
    bt(1)->click();
    digita(janela->Ed_Nome, "CLIENTE");
    ASSERT_TRUE(janela->Pagina->requestCurrentIndex(janela->Pagina->indexOf(janela->Enquadramentos)));
    ui::enterField(janela->Ed_CEI);
    QTest::keyClick(janela->Ed_CEI, Qt::Key_Tab);
    QCoreApplication::processEvents();
    const QList<QComboBox*> listas = janela->Grade_Enq->viewport()->findChildren<QComboBox*>();
    ASSERT_EQ(listas.size(), 1);
    QPointer<QComboBox> lista = listas.first();
    QTest::qWait(50);
    ASSERT_TRUE(lista->view()->isVisible()) << "the list opens with its items shown";
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClick(foco, Qt::Key_Down); // past the empty item of the new row
    const QString escolhido = lista->view()->currentIndex().data().toString();
    ASSERT_FALSE(escolhido.isEmpty());
    QTest::keyClick(foco, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!lista || !lista->view()->isVisible()) << "the list was left";
    EXPECT_EQ(janela->Grade_Enq->item(0, 0)->text(), escolhido);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->Grade_Enq->currentColumn(), 1) << escolhido.toStdString();
    EXPECT_EQ(janela->Modo, QChar(u'i'));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), 0);
}

} // namespace

namespace {

// What the operator types into the card's amounts (the credit limit, the two
// numeric free fields) and into the amount and rate cells of its grids (a
// partner's share and contribution, a month's sales and purchases) is stored
// as it reads in Brazilian notation, through one key filter that takes two
// decimals at most; a pasted text that does not read is refused in words and
// nothing is saved. Each value is typed, left with Enter (the window active,
// so its keys run as the operator's do) and saved with Ok in a new client.
TEST_F(UniCliTest, ValoresDigitadosGuardadosComoSeLeem) {
    sqlEm(DiretorioEmpresa, "INSERT INTO TbTit (C01_tit, C09_tit, C10_tit) VALUES ('CAMPO UM', 'VALOR', 'OUTRO')");
    configura(true, false);
    abreAtiva();
    ASSERT_TRUE(visivel(janela->Complemento) && visivel(janela->QuadroSocial) && visivel(janela->Faturamento));
    struct Campo {
        const char* nome;
        int livre;        // the card's field: -1 the credit limit, 8 or 9 a free field; -2 a grid cell
        GradeCliente grade;
        int coluna;
        const char* leitura; // the stored value of client :P0
    };
    const Campo campos[] = {
        {"Ed_LimiteCredito", -1, {}, 0, "SELECT lcm_cli FROM TbCli WHERE cod_cli = :P0"},
        {"Ed_Campo9", 8, {}, 0, "SELECT C09_Cli FROM TbCli2 WHERE Cod_cli = :P0"},
        {"Ed_Campo10", 9, {}, 0, "SELECT C10_Cli FROM TbCli2 WHERE Cod_cli = :P0"},
        {"Perc. Participação", -2, GradeCliente::QuadroSocial, 20, "SELECT par_cqs FROM TbCliQS WHERE cli_cqs = :P0"},
        {"Aporte Financeiro", -2, GradeCliente::QuadroSocial, 21, "SELECT apo_cqs FROM TbCliQS WHERE cli_cqs = :P0"},
        {"Vendas", -2, GradeCliente::Faturamento, 1, "SELECT ven_fat FROM TbCliFat WHERE cli_fat = :P0"},
        {"Compras", -2, GradeCliente::Faturamento, 2, "SELECT com_fat FROM TbCliFat WHERE cli_fat = :P0"},
    };
    struct Caso {
        const char* texto;
        bool colado;       // pasted (set as the text) instead of typed key by key
        const char* tela;  // what the field shows once typed
        double guardado;   // < 0: refused
    };
    const Caso casos[] = {
        {"1.234", false, "1.234", 1234.00},
        {"1.234,56", false, "1.234,56", 1234.56},
        {"12,345", false, "12,34", 12.34},
        {"12,345", true, "12,345", -1},
    };
    const auto linhaValida = [](GradeCliente grade) -> LinhaGrade {
        if (grade == GradeCliente::Faturamento)
            return {{"03/2024", "0,00", "0,00", ""}, {}};
        return {{"SOCIO", "1234567890", "SSP", "52998224725", "", "", "", "", "", "", "", "", "", "", "Casado(a)", "",
                 "01/01/2020", "", "", "", "0,00", "0,00", "", "", ""},
                {}};
    };
    for (const Campo& c : campos) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(std::string(c.nome) + " '" + k.texto + (k.colado ? "' colado" : "'"));
            mensagens.clear();
            const int antes = valor("SELECT COUNT(*) FROM TbCli").toInt();
            bt(1)->click();
            ASSERT_EQ(janela->Modo, QChar(u'i'));
            digita(janela->Ed_Nome, "CLIENTE");
            QLineEdit* campo = nullptr;
            GradeDetalhe* g = nullptr;
            if (c.livre == -2) {
                g = c.grade == GradeCliente::Faturamento ? janela->Grade_Fat : janela->Grade_QSoc;
                janela->MostraPagina(c.grade == GradeCliente::Faturamento ? janela->Faturamento : janela->QuadroSocial);
                g->Carrega({linhaValida(c.grade)});
                ui::enterField(g);
                g->setCurrentCell(0, c.coluna);
                g->editItem(g->item(0, c.coluna));
                campo = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
                ASSERT_NE(campo, nullptr) << "the amount cell is typed into a line editor";
                campo->selectAll();
            } else {
                campo = c.livre < 0 ? janela->Ed_LimiteCredito : janela->Ed_Campo[c.livre];
                janela->MostraPagina(c.livre < 0 ? janela->Ficha : janela->Complemento);
                ui::enterField(campo);
                campo->selectAll();
            }
            if (k.colado)
                campo->setText(k.texto);
            else
                QTest::keyClicks(campo, k.texto);
            EXPECT_EQ(campo->text(), k.tela);
            QTest::keyClick(campo, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (g && k.guardado >= 0) {
                // Enter moves on to the next cell; from the last one to a new
                // row, which Up takes away again.
                const bool ultima = c.coluna == g->definicao().colunasDados() - 1;
                EXPECT_EQ(g->currentRow(), ultima ? 1 : 0);
                EXPECT_EQ(g->currentColumn(), ultima ? 0 : c.coluna + 1);
                if (ultima)
                    QTest::keyClick(g, Qt::Key_Up);
                EXPECT_EQ(g->rowCount(), 1);
            }
            bt(5)->click();
            QCoreApplication::processEvents();
            if (k.guardado < 0) {
                EXPECT_TRUE(mensagens.texts().contains("Valor inválido!")) << mensagens.texts().join("|").toStdString();
                EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), antes) << "nothing saved";
            } else {
                EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
                ASSERT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), antes + 1);
                const int codigo = valor("SELECT MAX(cod_cli) FROM TbCli").toInt();
                EXPECT_DOUBLE_EQ(valor(c.leitura, {codigo}).toDouble(), k.guardado);
            }
            bt(7)->click();
            ASSERT_EQ(janela->Modo, QChar(u'x'));
        }
    }
}

// The card proposes today as the registration date; reached by Enter or by a
// click anywhere in it, the proposal is replaced whole by what is typed, so
// the date saved is the one typed, never a blend of the two.
TEST_F(UniCliTest, DataDeCadastroPropostaDigitadaPorCima) {
    configura(true, false);
    abreAtiva();
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "Enter");
        mensagens.clear();
        bt(1)->click();
        ASSERT_EQ(janela->Modo, QChar(u'i'));
        digita(janela->Ed_Nome, "CLIENTE");
        ui::MaskEdit* data = janela->Ed_DataCad;
        if (mouse) {
            ui::enterField(janela->Ed_Sit);
            QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(data->width() / 3, data->height() / 2));
        } else {
            ui::enterField(janela->Ed_Aniv);
            QTest::keyClick(janela->Ed_Aniv, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(data->hasFocus());
        EXPECT_EQ(data->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        QTest::keyClicks(data, "2/1/25");
        bt(5)->click();
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
        const int codigo = valor("SELECT MAX(cod_cli) FROM TbCli").toInt();
        EXPECT_EQ(valor("SELECT cad_cli FROM TbCli WHERE cod_cli = :P0", {codigo}).toString(), "2025-01-02");
        bt(7)->click();
    }
}

} // namespace

namespace {

// A situation letter the situations table lacks is added as the field is
// left, whichever way it is left; the card's own letter is saved apart.
TEST_F(UniCliTest, LetraDeSituacaoNovaAcrescentadaEmQualquerSaida) {
    abreAtiva();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, QChar(u'i'));
    for (const SaidaDoCampo saida : TodasAsSaidas) {
        const QString letra = QString(NomeDaSaida(saida)).left(1).toUpper();
        SCOPED_TRACE(NomeDaSaida(saida));
        digita(janela->Ed_Sit, letra);
        SaiDoCampo(janela->Ed_Sit, saida, janela->Ed_Fan);
        EXPECT_FALSE(janela->Ed_Sit->hasFocus());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbSitua WHERE Nom_Situa = :P0 AND Tip_Situa = 'C'", {letra}).toInt(), 1);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), 0);
}

// The card's and the billing address's country lists take what is typed in
// upper case.
TEST_F(UniCliTest, PaisesDigitadosEmMaiusculas) {
    abreAtiva();
    bt(1)->click();
    for (QComboBox* pais : {janela->Cb_Paises, janela->Cb_PaisesCob}) {
        SCOPED_TRACE(pais->objectName().toStdString());
        janela->MostraPagina(pais == janela->Cb_Paises ? janela->Ficha : janela->EnderecoCobranca);
        ui::enterField(pais);
        pais->lineEdit()->selectAll();
        QTest::keyClicks(pais->lineEdit(), "argentina");
        EXPECT_EQ(pais->currentText(), "ARGENTINA");
    }
}

// Enter in a detail grid of a client being browsed moves the focus on to the
// next control, never onto the page's tabs (browsing, no other field of the
// page takes it, so it stays); the sales grid keeps it.
TEST_F(UniCliTest, EnterNaGradeDeUmClienteConsultado) {
    sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (5, 'CLIENTE')");
    sql("INSERT INTO TbCliFat (cli_fat, cpt_fat, ven_fat, com_fat) VALUES (5, '032024', 1, 2)");
    abreAtiva();
    ASSERT_TRUE(janela->tabela().locate("cod_cli", {5}));
    const std::pair<GradeDetalhe*, bool> casos[] = {
        {janela->Grade_QSoc, true}, {janela->Grade_Mat, true}, {janela->Grade_Fat, false}};
    for (const auto& [grade, segue] : casos) {
        SCOPED_TRACE(grade->objectName().toStdString());
        ASSERT_TRUE(janela->Pagina->requestCurrentIndex(janela->Pagina->indexOf(grade->parentWidget())));
        ASSERT_FALSE(janela->Editando());
        ui::enterField(grade);
        QTest::keyClick(grade, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(qobject_cast<QTabBar*>(QApplication::focusWidget()));
        if (!segue)
            EXPECT_TRUE(grade->hasFocus());
    }
    EXPECT_EQ(janela->Grade_Fat->item(0, 0)->text(), "03/2024");
}

// Entering column 0 of a registration puts the agency's code in the cell to
// be typed over, in every mode; left unchanged it shows the name again and
// the row keeps its agency; a code typed over it is resolved to its name.
TEST_F(UniCliTest, CodigoDoOrgaoNaCelulaAoEntrar) {
    testsupport::executaSql(DiretorioRaiz + "Tabelas",
                            "INSERT INTO TbOrg (cod_org, nom_org) VALUES (1, 'ORGAO UM'), (2, 'ORGAO DOIS')");
    sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (5, 'CLIENTE')");
    sql("INSERT INTO TbCliMV (cod_cmv, cli_cmv, org_cmv, des_cmv, ven_cmv) VALUES (1, 5, 1, 'VISTA', '2030-01-01')");
    abreAtiva();
    ASSERT_TRUE(janela->tabela().locate("cod_cli", {5}));
    GradeDetalhe* g = janela->Grade_Mat;
    for (const bool alterando : {false, true}) {
        SCOPED_TRACE(alterando ? "alteração" : "consulta");
        if (alterando)
            bt(2)->click();
        janela->MostraPagina(janela->Matriculas);
        ASSERT_EQ(janela->Editando(), alterando);
        ui::enterField(g);
        g->setCurrentCell(0, 1);
        EXPECT_EQ(g->item(0, 0)->text(), "ORGAO UM");
        g->setCurrentCell(0, 0);
        EXPECT_EQ(g->item(0, 0)->text(), "1");
        g->setCurrentCell(0, 1);
        EXPECT_EQ(g->item(0, 0)->text(), "ORGAO UM");
        EXPECT_EQ(g->Dados().first().codigo, "1");
    }
    g->setCurrentCell(0, 0);
    g->editItem(g->item(0, 0));
    auto* editor = qobject_cast<QPlainTextEdit*>(g->indexWidget(g->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->item(0, 0)->text(), "ORGAO DOIS");
    EXPECT_EQ(g->currentColumn(), 1);
    bt(5)->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT org_cmv FROM TbCliMV WHERE cli_cmv = 5").toInt(), 2);
}

// The list cells (civil status, categories, modalities, a moratorium's
// status), with their list open or closed: Left and Right write the item and
// move; Up on the first item and Down on the last write it and move only
// where the grid has a row that way; Delete and Backspace change nothing.
TEST_F(UniCliTest, TeclasNaListaDaCelula) {
    abreAtiva();
    bt(1)->click();
    GradeDetalhe* g = janela->Grade_QSoc;
    janela->MostraPagina(janela->QuadroSocial);
    const LinhaGrade socio{{"SOCIO", "1234567890", "SSP", "52998224725", "", "", "", "", "", "", "", "", "", "",
                            "Casado(a)", "", "01/01/2020", "", "", "", "0,00", "0,00", "", "", ""},
                           {}};
    struct Caso {
        const char* nome;
        bool aberta;        // the list's items shown
        int linha;          // the row whose list is opened
        int item;           // the item chosen before the key, -1 the last
        Qt::Key tecla;
        int linhaDepois, colunaDepois;
        bool ficaNaLista;
    };
    const int ultimo = int(EstadosCivis().size()) - 1;
    const Caso casos[] = {
        {"Left", false, 0, 3, Qt::Key_Left, 0, 13, false},
        {"Left, open", true, 0, 3, Qt::Key_Left, 0, 13, false},
        {"Right", false, 0, 3, Qt::Key_Right, 0, 15, false},
        {"Right, open", true, 0, 2, Qt::Key_Right, 0, 15, false},
        {"Up on the first, row 2", false, 1, 0, Qt::Key_Up, 0, 14, false},
        {"Up on the first, row 2, open", true, 1, 0, Qt::Key_Up, 0, 14, false},
        {"Up on the first, row 1", false, 0, 0, Qt::Key_Up, 0, 14, true},
        {"Down on the last, row 1", false, 0, -1, Qt::Key_Down, 1, 14, false},
        {"Down on the last, row 1, open", true, 0, -1, Qt::Key_Down, 1, 14, false},
        {"Down on the last, row 2", false, 1, -1, Qt::Key_Down, 1, 14, true},
        {"Delete", false, 0, 0, Qt::Key_Delete, 0, 14, true}, // the row's "Casado(a)"
        {"Backspace", false, 0, 0, Qt::Key_Backspace, 0, 14, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        g->Carrega({socio, socio});
        ui::enterField(g);
        g->setCurrentCell(c.linha, 14);
        g->editItem(g->item(c.linha, 14));
        const QList<QComboBox*> listas = g->viewport()->findChildren<QComboBox*>();
        ASSERT_EQ(listas.size(), 1);
        QPointer<QComboBox> lista = listas.first();
        QTest::qWait(20); // the list opens with its items shown
        const int item = c.item < 0 ? ultimo : c.item;
        const QString texto = lista->itemText(item);
        QWidget* alvo = lista;
        if (c.aberta) {
            ASSERT_TRUE(lista->view()->isVisible());
            lista->view()->setCurrentIndex(lista->model()->index(item, 0));
            alvo = lista->view();
        } else {
            lista->hidePopup();
            lista->setCurrentIndex(item);
        }
        QTest::keyClick(alvo, c.tecla);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(g->item(c.linha, 14)->text(), texto);
        EXPECT_EQ(g->currentRow(), c.linhaDepois);
        EXPECT_EQ(g->currentColumn(), c.colunaDepois);
        EXPECT_EQ(!lista.isNull() && lista->isVisible(), c.ficaNaLista);
        if (lista) {
            EXPECT_EQ(lista->currentIndex(), item);
            lista->hidePopup();
        }
        ui::enterField(g);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli").toInt(), 0);
}

} // namespace

namespace {

// In alteration, entering column 0 of a product puts the item's internal
// code in the cell to be typed over; passed on unchanged, the cell shows the
// name again and the client keeps its item. Browsing shows the name.
TEST_F(UniCliItensTest, CodigoDoItemNaCelulaAoEntrar) {
    ASSERT_TRUE(janela->tabela().locate("cod_cli", {1}));
    janela->MostraPagina(janela->ProdutosServicos);
    g = janela->Grade_Produtos;
    ASSERT_EQ(g->rowCount(), 2);
    ui::enterField(g);
    g->setCurrentCell(1, 1);
    g->setCurrentCell(1, 0);
    EXPECT_EQ(g->item(1, 0)->text(), "parafuso");
    altera();
    ui::enterField(g);
    g->setCurrentCell(0, 1);
    g->setCurrentCell(1, 0);
    EXPECT_EQ(g->item(1, 0)->text(), "P3");
    EXPECT_EQ(g->item(0, 0)->text(), "PARAFUSO");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->currentColumn(), 1);
    EXPECT_EQ(g->item(1, 0)->text(), "parafuso");
    g->setCurrentCell(1, 0);
    ui::enterField(janela->Grade_Servicos); // the grid left with the code shown
    EXPECT_EQ(g->item(1, 0)->text(), "parafuso");
    bt(5)->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(itens(), (QStringList{"P2", "P3"}));
    EXPECT_TRUE(seletor.titulos.isEmpty());
}

} // namespace
