// The supplier window: opened from its menu item, inserting, altering and
// deleting on the registry frame, the questions of the card, the products
// page and the listing.
#include "parties/ui/UniFor.h"
#include "platform/ui/ScrollInside.h"

#include "core/CodigosConta.h"
#include "core/Inicio.h"
#include "SaidaDoCampo.h"
#include "SeletorFalso.h"
#include "core/ui/UniPri.h"
#include "parties/ui/AbaContabil.h"
#include "parties/ui/JanelasFornecedores.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/support/AcessoSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

class UniForTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('2.1.05', 25, 'FORNECEDORES')");
        seletor.instala();
    }
    void TearDown() override {
        JanelaCadastro::TearDown();
    }
    void abre() {
        janela = new TForFor;
        janela->show();
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtFor%1").arg(n)); }
    void enter(QWidget* campo) {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Return);
    }
    void fornecedor(qint64 codigo, const QString& nome, const QString& cgc = {}, qint64 exportador = 0) {
        sql("INSERT INTO TbFor (cod_for, nom_for, cgc_for, exp_for) VALUES (:P0, :P1, :P2, :P3)",
            {codigo, nome, cgc, exportador});
    }
    QPointer<TForFor> janela;
    SeletorFalso seletor;
};

// The menu item opens the window (after the access check); two suppliers
// saved in a row get codes 1 and 2, each card empty afterwards; an
// alteration keeps what the card does not show and gives the signature back.
TEST_F(UniForTest, DoMenuIncluiEAltera) {
    RegistraJanelasFornecedores();
    auto pri = std::make_unique<TForPri>();
    pri->AtualizaMenus();
    QAction* item = pri->Item("CadFor");
    ASSERT_NE(item, nullptr);
    item->trigger();
    QCoreApplication::processEvents();
    ASSERT_FALSE(pri->Mdi->subWindowList().isEmpty());
    janela = qobject_cast<TForFor*>(pri->Mdi->subWindowList().first()->widget());
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Cadastro de Fornecedores");
    ASSERT_TRUE(janela->TabelasAbertas);

    bt(1)->click();
    EXPECT_EQ(janela->Modo, u'i');
    EXPECT_EQ(janela->Cb_Paises->currentText(), "BRASIL");
    EXPECT_FALSE(janela->Cb_Retencao->isChecked());
    janela->Ed_Nome->setText("ACME COMERCIO LTDA");
    enter(janela->Ed_Nome);
    EXPECT_EQ(janela->Ed_Fan->text(), "ACME"); // the first word proposed
    janela->Ed_CodExp->setText("");
    janela->Pagina->setCurrentWidget(janela->Quorvalindeto);
    EXPECT_TRUE(janela->Cabecalho->isVisibleTo(janela)); // the header goes with the page, name typed on the card only
    EXPECT_FALSE(janela->Ed_Nome->isEnabled());
    QLineEdit* conta = janela->Quorvalindeto->CampoConta(0);
    conta->setFocus();
    conta->setText("2.1.05");
    QTest::keyClick(conta, Qt::Key_Return);
    QTest::keyClick(janela->Quorvalindeto->CampoConta(1), Qt::Key_PageDown); // saves
    EXPECT_EQ(valor("SELECT nom_for FROM TbFor WHERE cod_for = 1").toString(), "ACME COMERCIO LTDA");
    EXPECT_EQ(valor("SELECT ccn_for FROM TbFor WHERE cod_for = 1").toString(), "2.1.05");
    EXPECT_EQ(valor("SELECT fan_for || pai_for || ret_for || col_for FROM TbFor WHERE cod_for = 1").toString(),
              "ACMEBRASILN0");
    EXPECT_EQ(janela->Modo, u'i');
    EXPECT_EQ(janela->Ed_Nome->text(), "");
    EXPECT_EQ(janela->Quorvalindeto->Contas(), ContasParte{});

    janela->Ed_Nome->setText("SEGUNDO");
    janela->Ed_Fan->setText("DOIS");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT fan_for FROM TbFor WHERE cod_for = 2").toString(), "DOIS");
    bt(7)->click();
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_FALSE(janela->Cabecalho->isVisibleTo(janela));

    sql("UPDATE TbFor SET des_for = 8 WHERE cod_for = 1");
    janela->tabela().refresh();
    ASSERT_TRUE(janela->tabela().locate("cod_for", {1}));
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_EQ(valor("SELECT ass_opr FROM TbFor WHERE cod_for = 1").toInt(), 1);
    EXPECT_EQ(janela->Quorvalindeto->CampoConta(0)->text(), FormataReduzido(25) + "  FORNECEDORES");
    janela->Ed_Nome->setText("ACME ALTERADA");
    bt(5)->click();
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(valor("SELECT nom_for || '/' || ccn_for || '/' || des_for || '/' || ass_opr FROM TbFor WHERE cod_for = 1")
                  .toString(),
              "ACME ALTERADA/2.1.05/8/0");
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
    janela->close();
    RemoveJanela("TForFor");
}

// A CNPJ of another supplier is asked once in the field; the Yes is not
// asked again at saving. Wrong check digits are refused before anything is written.
TEST_F(UniForTest, CnpjDuplicadoPerguntadoUmaVez) {
    fornecedor(1, "PRIMEIRO", "11.222.333/0001-81");
    abre();
    sql("UPDATE TbFor SET cdi_for = 'X1'");
    bt(1)->click();
    janela->Ed_CodInterno->setText("X1");
    enter(janela->Ed_CodInterno);
    EXPECT_EQ(mensagens.lastText(), "Código Interno de Fornecedor já existe!");
    EXPECT_TRUE(janela->Ed_CodInterno->hasFocus());
    janela->Ed_CodInterno->setText("X2");
    QTest::keyClick(janela->Ed_CodInterno, Qt::Key_Return);
    EXPECT_TRUE(janela->Ed_Nome->hasFocus());
    janela->Ed_Nome->setText("OUTRO");
    janela->Ed_cgc->setFocus();
    janela->Ed_cgc->setText("11.222.333/0001-80");
    QTest::keyClick(janela->Ed_cgc, Qt::Key_Return);
    EXPECT_EQ(mensagens.lastText(), "C.N.P.J. inválido!");
    EXPECT_TRUE(janela->Ed_cgc->hasFocus());
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    janela->Ed_cgc->setText("11.222.333/0001-81");
    QTest::keyClick(janela->Ed_cgc, Qt::Key_Return);
    EXPECT_EQ(mensagens.texts(), QStringList{"C.N.P.J já cadastrado deseja continuar?"});
    EXPECT_TRUE(janela->Ed_Cpf->hasFocus());
    bt(5)->click();
    EXPECT_EQ(mensagens.texts().size(), 1) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT cgc_for FROM TbFor WHERE cod_for = 2").toString(), "11.222.333/0001-81");
    EXPECT_TRUE(valor("SELECT cpf_for FROM TbFor WHERE cod_for = 2").isNull());
}

// Deleting a supplier linked to clients asks twice; No to the second keeps
// everything; Yes deletes it and unlinks every client naming it.
TEST_F(UniForTest, ExclusaoComClientesVinculados) {
    fornecedor(1, "LIGADO");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, for_cli) VALUES (7, 'CLIENTE SETE', 1)");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, for_cli) VALUES (8, 'CLIENTE OITO', 1)");
    abre();
    ASSERT_TRUE(janela->tabela().locate("cod_for", {1}));
    mensagens.expect(msg::Answer::Yes);
    mensagens.expect(msg::Answer::No);
    bt(3)->click();
    ASSERT_EQ(mensagens.texts().size(), 2);
    EXPECT_EQ(mensagens.texts()[0], "Deseja realmente excluir o fornecedor?");
    EXPECT_EQ(mensagens.texts()[1], "Este fornecedor está vinculado ao cliente: \n7 - CLIENTE SETE\n"
                                    "Deseja realmente excluir o fornecedor e perder o vínculo do cliente?");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli WHERE for_cli = 1").toInt(), 2);
    EXPECT_EQ(valor("SELECT ass_opr FROM TbFor").toInt(), 0);

    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    mensagens.expect(msg::Answer::Yes);
    bt(3)->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli WHERE for_cli = 0").toInt(), 2);
    EXPECT_EQ(janela->Modo, u'x');
}

// The exporter field shows the named supplier, the bare number of a missing
// one, "0" for none; typed by name it holds the code.
TEST_F(UniForTest, ExportadorEFabricante) {
    fornecedor(1, "EXPORTA SA");
    fornecedor(2, "COM EXPORTADOR", {}, 1);
    fornecedor(3, "SEM EXPORTADOR", {}, 0);
    fornecedor(4, "EXPORTADOR SUMIDO", {}, 99);
    abre();
    const std::pair<int, const char*> casos[] = {{2, "EXPORTA SA"}, {3, "0"}, {4, "99"}};
    for (const auto& [codigo, texto] : casos) {
        ASSERT_TRUE(janela->tabela().locate("cod_for", {codigo}));
        janela->Pagina->setCurrentWidget(janela->Tabela);
        janela->Pagina->setCurrentWidget(janela->Ficha); // browsing: the card shows the current row
        EXPECT_EQ(janela->Ed_CodExp->text(), texto) << codigo;
    }
    ASSERT_TRUE(janela->tabela().locate("cod_for", {3}));
    bt(2)->click();
    janela->Ed_CodFab->setFocus();
    janela->Ed_CodFab->setText("exporta");
    QTest::keyClick(janela->Ed_CodFab, Qt::Key_Return);
    EXPECT_EQ(janela->CodigoFabricante, 1);
    EXPECT_EQ(janela->Ed_CodFab->text(), "EXPORTA SA");
    janela->Ed_CodExp->setFocus();
    janela->Ed_CodExp->setText("nada disso");
    QTest::keyClick(janela->Ed_CodExp, Qt::Key_Return);
    EXPECT_EQ(mensagens.lastText(), "Fornecedor inválido!");
    EXPECT_EQ(seletor.titulos, QStringList{"Seleciona Fornecedor"});
    EXPECT_EQ(janela->CodigoExportador, 0);
    // Left by a click with a supplier's code: resolved as well.
    janela->Ed_CodExp->setFocus();
    janela->Ed_CodExp->setText("4");
    janela->Ed_Preco->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(janela->CodigoExportador, 4);
    EXPECT_EQ(janela->Ed_CodExp->text(), "EXPORTADOR SUMIDO");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT fab_for FROM TbFor WHERE cod_for = 3").toInt(), 1);
    EXPECT_EQ(valor("SELECT exp_for FROM TbFor WHERE cod_for = 3").toInt(), 4);
    EXPECT_EQ(janela->tabela().field("cod_for").asInteger(), 3);
}

// Products typed on their page resolve by code or name, Ctrl+Delete marks a
// row, Enter on the empty last row leaves for the budget page; nothing of it
// is stored and the next card starts empty. The items table keeps its filter.
TEST_F(UniForTest, ProdutosNaoSaoGravados) {
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P1', '10', 'PARAFUSO', '1')");
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('S1', '11', 'SERVICO', '3')");
    abre();
    TabEmpresa->TbIte.setFilter("tip_ite = '3'");
    TabEmpresa->TbIte.setFiltered(true);
    bt(1)->click();
    janela->Ed_Nome->setText("COM PRODUTOS");
    janela->Pagina->setCurrentWidget(janela->Produtos);
    QTableWidget* g = janela->Grade_Produtos;
    g->setFocus();
    g->setItem(0, 0, new QTableWidgetItem("10"));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->item(0, 0)->text(), "PARAFUSO");
    EXPECT_EQ(janela->GradeCodigosFornecedor.value(0), "P1");
    EXPECT_EQ(g->rowCount(), 2);
    g->setItem(1, 0, new QTableWidgetItem("11")); // a service is not a product
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(mensagens.lastText(), "Produto não encontrado!");
    EXPECT_EQ(seletor.titulos, QStringList{"Pesquisa de Produtos"});
    EXPECT_EQ(TabEmpresa->TbIte.filter(), "tip_ite = '3'");
    EXPECT_TRUE(TabEmpresa->TbIte.filtered());
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->item(1, 1)->text(), "*");
    g->setItem(1, 0, new QTableWidgetItem(""));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_TRUE(janela->Ed_ContaOrc->hasFocus());
    mensagens.expect(msg::Answer::Yes);
    QTest::keyClick(janela->Ed_ContaOrc, Qt::Key_Return);
    EXPECT_EQ(mensagens.lastText(), "Concluir a gravação?");
    EXPECT_EQ(valor("SELECT nom_for FROM TbFor WHERE cod_for = 1").toString(), "COM PRODUTOS");
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->item(0, 0), nullptr);
}

// With the payment-day marker in the program folder the field shows; an
// empty day is stored "0" on insertion and empty on alteration, and a stored
// "0" shows empty.
TEST_F(UniForTest, DiaDePagamentoComMarcador) {
    QFile marcador(PastaPrograma() + "Ostrel.dll");
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    abre();
    EXPECT_TRUE(janela->MarcadorDia);
    EXPECT_FALSE(janela->Ed_Dia->isHidden());
    bt(1)->click();
    EXPECT_TRUE(janela->Ed_Dia->isEnabled());
    janela->Ed_Nome->setText("COM DIA");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT dpg_for FROM TbFor WHERE cod_for = 1").toString(), "0");
    bt(7)->click();
    janela->tabela().refresh();
    ASSERT_TRUE(janela->tabela().locate("cod_for", {1}));
    bt(2)->click();
    EXPECT_EQ(janela->Ed_Dia->text(), "");
    bt(5)->click();
    EXPECT_TRUE(valor("SELECT dpg_for FROM TbFor WHERE cod_for = 1").isNull());
    ASSERT_TRUE(janela->tabela().locate("cod_for", {1}));
    bt(2)->click();
    janela->Ed_Dia->setText("15");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT dpg_for FROM TbFor WHERE cod_for = 1").toString(), "15");
}

// Opened from its menu in a main window the size of a 1280x800 screen, the
// supplier window shows its whole card, header included, without scrolling.
TEST_F(UniForTest, FichaInteiraNaAbertura) {
    RegistraJanelasFornecedores();
    auto pri = std::make_unique<TForPri>();
    pri->resize(1280, 800);
    pri->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pri.get()));
    pri->AtualizaMenus();
    pri->Item("CadFor")->trigger();
    QCoreApplication::processEvents();
    ASSERT_FALSE(pri->Mdi->subWindowList().isEmpty());
    janela = qobject_cast<TForFor*>(pri->Mdi->subWindowList().first()->widget());
    ASSERT_NE(janela, nullptr);
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    QCoreApplication::processEvents();
    QScrollArea* rolagem = ui::insideScroll(janela);
    ASSERT_NE(rolagem, nullptr);
    EXPECT_FALSE(rolagem->verticalScrollBar()->isVisible());
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible());
    janela->close();
}

// Incluir after the card showed a stored supplier starts empty, however the
// window was used: "Nome fantasia" too, so the name's first word is proposed
// on entering it, and what is typed over the proposal is stored as typed.
TEST_F(UniForTest, IncluirDepoisDeMostrarUmFornecedor) {
    sql("INSERT INTO TbFor (cod_for, nom_for, fan_for, end_for, tel_for, cid_for, cgc_for) VALUES "
        "(1, 'LENTO TRANSPORTES', 'LENTO1LENT', 'RUA A', '1234', 'SALTA', '11222333000181')");
    abre();
    janela->Pagina->setCurrentWidget(janela->Tabela);
    janela->Pagina->setCurrentWidget(janela->Ficha); // browsing over the stored supplier
    ASSERT_EQ(janela->Ed_Fan->text(), "LENTO1LENT");
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    for (QLineEdit* e : janela->findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(e->parentWidget()) || e == janela->Ed_Uf ||
            !(janela->Ficha->isAncestorOf(e) || janela->Cabecalho->isAncestorOf(e)))
            continue;
        auto* m = qobject_cast<ui::MaskEdit*>(e);
        EXPECT_TRUE(m ? m->isBlank() : e->text().isEmpty()) << e->objectName().toStdString() << ": "
                                                             << e->text().toStdString();
    }
    janela->Ed_Nome->setText("FORNECEDOR NOVO");
    enter(janela->Ed_Nome);
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_Fan);
    EXPECT_EQ(janela->Ed_Fan->text(), "FORNECEDOR"); // the first word proposed
    QTest::keyClicks(janela->Ed_Fan, "RAPIDO");
    EXPECT_EQ(janela->Ed_Fan->text(), "RAPIDO");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT fan_for FROM TbFor WHERE cod_for = 2").toString(), "RAPIDO")
        << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT fan_for FROM TbFor WHERE cod_for = 1").toString(), "LENTO1LENT");
}

// A supplier deleted at another station while its card is altered here:
// "Fornecedor não encontrado !" on Enter in the internal code and at saving;
// nothing is stored, and the card stays as typed.
TEST_F(UniForTest, FornecedorExcluidoDuranteAAlteracao) {
    fornecedor(1, "ACME");
    abre();
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    janela->Ed_Nome->setText("ACME NOVA");
    sql("DELETE FROM TbFor WHERE cod_for = 1");
    mensagens.clear();
    enter(janela->Ed_CodInterno);
    EXPECT_EQ(mensagens.texts(), QStringList{"Fornecedor não encontrado !"});
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_CodInterno);
    mensagens.clear();
    bt(5)->click();
    EXPECT_EQ(mensagens.texts(), QStringList{"Fornecedor não encontrado !"});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 0);
    EXPECT_EQ(janela->Modo, u'a');
    EXPECT_EQ(janela->Ed_Nome->text(), "ACME NOVA");
}

// Tab (as Enter) walks the card in its field order: the header, then the
// card's fields (the address and documents in between are walked the same
// way) down to the price field, which goes on to the accounting page.
TEST_F(UniForTest, TabNaOrdemDaFicha) {
    abre();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    const std::pair<QWidget*, QWidget*> passos[] = {{janela->Ed_CodInterno, janela->Ed_Nome},
                                                    {janela->Ed_Nome, janela->Ed_Fan},
                                                    {janela->Ed_DataComp, janela->Cb_ProdRural},
                                                    {janela->Ed_CodExp, janela->Ed_CodFab},
                                                    {janela->Ed_CodFab, janela->Ed_Preco}};
    janela->Ed_Nome->setText("ACME");
    for (const auto& [de, para] : passos) {
        de->setFocus();
        QTest::keyClick(de, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), para) << de->objectName().toStdString();
    }
    janela->Ed_Preco->setFocus();
    QTest::keyClick(janela->Ed_Preco, Qt::Key_Tab);
    EXPECT_EQ(janela->Pagina->currentWidget(), janela->Quorvalindeto);
}

// Listing: an empty registry says so; the listing needs the right of deletion
// on LIS_FOR; the library writes the suppliers.
TEST_F(UniForTest, Listagem) {
    usaPelmora();
    abre();
    bt(4)->click();
    EXPECT_EQ(mensagens.lastText(), "Não há fornecedores para listar!");
    fornecedor(5, "FORNECEDOR LISTADO");
    janela->tabela().refresh();
    bt(4)->click();
    const QStringList textos = listagens();
    ASSERT_FALSE(textos.isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(textos.last().contains("FORNECEDOR LISTADO")) << textos.last().toStdString();

    // Level 3: search granted, deletion not.
    testsupport::gravaNivel(1, 3, "LIS_FOR", "NNNS");
    NivelOperador = 3;
    QDir(pasta.file("listagens")).removeRecursively();
    DefineLiberacaoAcesso([](int, const QString&) { return false; });
    bt(4)->click();
    EXPECT_TRUE(listagens().isEmpty());

    // Level 4: deletion granted, search not: the listing asks nothing more.
    testsupport::gravaNivel(2, 4, "LIS_FOR", "NNSN");
    NivelOperador = 4;
    bt(4)->click();
    EXPECT_FALSE(listagens().isEmpty()) << mensagens.texts().join("|").toStdString();
    DefineLiberacaoAcesso({});
}

// The accounting page's fields are resolved however they are left: a
// retyped account is saved as shown; a history that finds nothing is
// refused, keeps the focus and nothing is written.
TEST_F(UniForTest, CampoDaAbaContabilResolvidoEmCadaSaida) {
    sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.1.02', 12, 'BANCO DO BRASIL')");
    sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (4, 'PAGAMENTO')");
    sql("INSERT INTO TbFor (cod_for, nom_for, ccn_for, hpn_for) VALUES (1, 'ACME', '2.1.05', 0)");
    abre();
    enum class Saida { Tab, Acima, Clique, PageDown, Ok, Pagina };
    const std::pair<Saida, const char*> saidas[] = {{Saida::Tab, "Tab"},           {Saida::Acima, "Acima"},
                                                    {Saida::Clique, "Clique"},     {Saida::PageDown, "PageDown"},
                                                    {Saida::Ok, "Ok"},             {Saida::Pagina, "Pagina"}};
    for (auto [saida, nome] : saidas) {
        for (bool achado : {true, false}) {
            SCOPED_TRACE(std::string(nome) + (achado ? " achado" : " recusado"));
            mensagens.clear();
            ASSERT_TRUE(janela->tabela().locate("cod_for", {1}));
            bt(2)->click();
            ASSERT_EQ(janela->Modo, u'a');
            janela->Pagina->setCurrentWidget(janela->Quorvalindeto);
            QLineEdit* campo = achado ? janela->Quorvalindeto->CampoConta(3) : janela->Quorvalindeto->CampoHistorico(3);
            campo->setFocus();
            campo->selectAll();
            QTest::keyClicks(campo, achado ? "1.1.02" : "XYZ");
            switch (saida) {
            case Saida::Tab:
                QTest::keyClick(campo, Qt::Key_Tab);
                break;
            case Saida::Acima:
                QTest::keyClick(campo, Qt::Key_Up);
                break;
            case Saida::Clique:
                janela->Quorvalindeto->CampoConta(5)->setFocus(Qt::MouseFocusReason);
                break;
            case Saida::PageDown:
                QTest::keyClick(campo, Qt::Key_PageDown);
                break;
            case Saida::Ok:
                break;
            case Saida::Pagina:
                janela->Pagina->requestCurrentIndex(janela->Pagina->indexOf(janela->Ficha));
                break;
            }
            QCoreApplication::processEvents();
            if (janela->Editando())
                bt(5)->click();
            if (achado) {
                EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
                EXPECT_EQ(valor("SELECT ccm_for FROM TbFor WHERE cod_for = 1").toString(), "1.1.02");
                sql("UPDATE TbFor SET ccm_for = NULL WHERE cod_for = 1");
            } else {
                EXPECT_EQ(janela->Modo, u'a');
                EXPECT_TRUE(campo->hasFocus());
                EXPECT_EQ(campo->text(), "XYZ");
                EXPECT_EQ(valor("SELECT COALESCE(hpm_for, 0) FROM TbFor WHERE cod_for = 1").toInt(), 0);
                bt(7)->click();
            }
            ASSERT_FALSE(janela->Editando());
        }
    }
}

} // namespace

namespace {

// The supplier card's page keys walk its visible pages only (the hidden
// financial and rate pages are never entered) and never save, whichever
// field holds the focus when they are pressed.
TEST_F(UniForTest, TeclasDePaginaNaoGravam) {
    abre();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    janela->Ed_Nome->setText("ACME");
    QList<QWidget*> visiveis;
    for (int i = 0; i < janela->Pagina->count(); ++i)
        if (janela->Pagina->isTabVisible(i) && janela->Pagina->widget(i) != janela->Tabela)
            visiveis << janela->Pagina->widget(i);
    ASSERT_FALSE(visiveis.contains(janela->Financeiro));
    for (const Qt::Key tecla : {Qt::Key_PageDown, Qt::Key_Tab}) {
        janela->Pagina->setCurrentWidget(visiveis.first());
        janela->Ed_Nome->setFocus();
        QList<QWidget*> vistas{janela->Pagina->currentWidget()};
        for (int i = 1; i < visiveis.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), tecla, Qt::ControlModifier);
            vistas << janela->Pagina->currentWidget();
        }
        EXPECT_EQ(vistas, visiveis) << tecla;
        EXPECT_EQ(janela->Modo, u'i');
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 0) << mensagens.texts().join("|").toStdString();
}

} // namespace

namespace {

// A situation letter the situations table lacks is added as the field is
// left, whichever way it is left.
TEST_F(UniForTest, LetraDeSituacaoNovaAcrescentadaEmQualquerSaida) {
    abre();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    for (const SaidaDoCampo saida : TodasAsSaidas) {
        const QString letra = QString(NomeDaSaida(saida)).left(1).toUpper();
        SCOPED_TRACE(NomeDaSaida(saida));
        janela->Ed_sit->setFocus();
        janela->Ed_sit->selectAll();
        QTest::keyClicks(janela->Ed_sit, letra);
        SaiDoCampo(janela->Ed_sit, saida, janela->Ed_Fan);
        EXPECT_FALSE(janela->Ed_sit->hasFocus());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbSitua WHERE Nom_Situa = :P0 AND Tip_Situa = 'F'", {letra}).toInt(), 1);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 0);
}

// Enter on the rural producer and the retention boxes goes to the
// accounting page's first account.
TEST_F(UniForTest, EnterNasCaixasVaiParaAAbaContabil) {
    abre();
    for (QCheckBox* caixa : {janela->Cb_ProdRural, janela->Cb_Retencao}) {
        SCOPED_TRACE(caixa->objectName().toStdString());
        bt(1)->click();
        ASSERT_EQ(janela->Modo, u'i');
        janela->Ed_Nome->setText("ACME");
        caixa->setFocus();
        QTest::keyClick(caixa, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(janela->Pagina->currentWidget(), janela->Quorvalindeto);
        EXPECT_TRUE(janela->Quorvalindeto->CampoConta(0)->hasFocus());
        EXPECT_FALSE(caixa->isChecked());
        bt(7)->click();
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 0);
}

// Leaving the city puts its caret at the start, so a long name shows from
// its beginning.
TEST_F(UniForTest, CidadeMostradaDoInicioAoSair) {
    abre();
    bt(1)->click();
    for (const SaidaDoCampo saida : TodasAsSaidas) {
        SCOPED_TRACE(NomeDaSaida(saida));
        janela->Ed_Cid->setFocus();
        janela->Ed_Cid->selectAll();
        QTest::keyClicks(janela->Ed_Cid, "SAO JOSE DOS CAMPOS");
        SaiDoCampo(janela->Ed_Cid, saida, janela->Ed_Fan);
        ASSERT_FALSE(janela->Ed_Cid->hasFocus());
        EXPECT_EQ(janela->Ed_Cid->cursorPosition(), 0);
        EXPECT_EQ(janela->Ed_Cid->text(), "SAO JOSE DOS CAMPOS");
    }
}

} // namespace
