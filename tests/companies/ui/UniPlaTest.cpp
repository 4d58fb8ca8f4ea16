// The chart of accounts window and the managerial chart window: opened from
// the main menu on a company made in the company window, accounts typed in
// through the card, the rights of each operation, alterations, links,
// account requests, group deletion and the referential chart.
#include "companies/ui/UniPla.h"
#include "companies/ui/UniPlaGerencial.h"

#include "JanelaCadastro.h"
#include "tests/companies/PlanoPadrao.h"
#include "companies/PedidoConta.h"
#include "companies/ui/Cadastros.h"
#include "companies/ui/UniCriaMascara.h"
#include "companies/ui/UniEmp.h"
#include "core/Acesso.h"
#include "core/Ligacoes.h"
#include "core/SelecaoEmpresa.h"
#include "core/Presenca.h"
#include "core/Procura.h"
#include "core/SelecaoEmpresa.h"
#include "core/CodigosConta.h"
#include "platform/ui/FieldEntry.h"
#include "platform//ui/DB3DGrid.h"
#include "core/ui/UniPri.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QGroupBox>
#include <QTest>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

class UniPlaTest : public JanelaCadastro {
protected:
    void TearDown() override {
        EncerraPedidoConta();
        DefineLiberacaoAcesso({});
        for (const char* c : {"TForPla", "TForPlaG", "TForEmp", "TForHis", "TForCtd", "TForCent", "TForBan", "TForReD"})
            RemoveJanela(c);
        JanelaCadastro::TearDown();
    }
    template <class J>
    J* abre() {
        auto* j = new J;
        j->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(j->TabelasAbertas);
        return j;
    }
    QPushButton* bt(QWidget* j, const char* nome) { return j->findChild<QPushButton*>(nome); }
    template <class T = QLineEdit>
    T* campo(QWidget* j, const char* nome) {
        return j->findChild<T*>(nome);
    }
    void conta(const QString& codigo, int reduzido, const QString& nome, const QString& tabela = "TbPla") {
        sql(QString("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)").arg(tabela),
            {codigo, reduzido, nome});
    }
    QString doPlano(const QString& campo, const QString& codigo, const QString& tabela = "TbPla") {
        return valor(QString("SELECT %1 FROM %2 WHERE CDE_PLA = :P0").arg(campo, tabela), {codigo}).toString();
    }
    void planoPadrao() {
        PlanoPadrao([this](const QString& c, int r, const QString& n) { conta(c, r, n); });
    }
    void cfg(const std::function<void(ConfiguracaoEmpresa&)>& muda) {
        ConfiguracaoEmpresa c = ConfiguracaoEmpresa::novaEmpresa();
        muda(c);
        db::Query q;
        q.setDatabaseName(sistema());
        q.setSql("UPDATE TbEmp SET cfg_emp = :P0 WHERE cod_emp = :P1");
        q.setParam("P0", c.codifica());
        q.setParam("P1", CodigoEmpresa);
        q.exec();
        AtualizaEmpresaDeTrabalho(); // as the company window's save does
        TabPadroes->TbEmp.refresh();
        TabPadroes->TbEmp.locate("cod_emp", {CodigoEmpresa});
    }
    // Types a structural code the way an operator does: the first level and
    // its point, then the digits (the mask skips its points). The mask dialog,
    // when it opens, gets `mascara`.
    void digitaCodigo(ui::MaskEdit* e, const QString& codigo, const QString& mascara = "9.9.99.999") {
        e->setFocus();
        const QStringList niveis = codigo.split('.');
        QTimer vigia; // answers the dialog while it is open; gone with this call
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<TForMascara*>(QApplication::activeModalWidget())) {
                d->campoMascara()->setText(mascara);
                d->botaoOk()->click();
            }
        });
        vigia.start();
        QTest::keyClicks(e, niveis.first() + ".");
        QTest::keyClicks(e, niveis.mid(1).join("")); // over the level the mask left selected
    }
    // The chart window, active, its head office's chart this one.
    TForPla* abreComMatriz() {
        TemMatriz = true;
        DiretorioMatriz = DiretorioCentral;
        auto* j = abre<TForPla>();
        j->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(j));
        EXPECT_TRUE(j->matrizAberta());
        j->tabela().setIndexFieldNames("CDE_PLA");
        return j;
    }
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    QString selecao(QLineEdit* e) { return e->text().left(e->cursorPosition()); }
};

// Done: on a company registered in the company window and selected, both
// charts open from their menu items and take accounts typed in their cards.
TEST_F(UniPlaTest, AbertasPeloMenuNaEmpresaCriadaNoPrograma) {
    RegistraJanelasCadastros();
    ServicosSelecao& selecao = ServicosSelecaoDoPrograma();
    const ServicosSelecao guardados = selecao;
    selecao.recriaModuloEmpresa = [] { RecriaTabEmpresa(); }; // as the program does
    auto* emp = abre<TForEmp>();
    bt(emp, "BtEmp1")->click();
    emp->Ed_Codigo->setText("5");
    emp->Ed_Nome->setText("NOVA COMERCIAL");
    emp->Caixa("CB_GACR")->click(); // reduced codes numbered
    emp->Caixa("CB_PCG")->click();  // the managerial chart in use
    bt(emp, "BtEmp6")->click();
    bt(emp, "BtEmp8")->click(); // Sair
    emp->tabela().refresh();
    ASSERT_TRUE(emp->tabela().locate("cod_emp", {5}));
    bt(emp, "BtEmp4")->click(); // Selecionar
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(CodigoEmpresa, 5) << mensagens.texts().join("|").toStdString();

    ServicosDoPrincipal().consultaSaida = [](QWidget*) { return true; };
    ServicosDoPrincipal().larguraTela = [] { return 1280; };
    PrimeiraAtivacao = false;
    auto pri = std::make_unique<TForPri>();
    pri->show();
    pri->AtualizaMenus();
    ASSERT_TRUE(pri->Item("CadPla")->isEnabled());
    pri->Item("CadPla")->trigger();
    auto* pla = qobject_cast<TForPla*>(pri->Filha("TForPla"));
    ASSERT_NE(pla, nullptr);
    ASSERT_TRUE(pla->TabelasAbertas) << mensagens.texts().join("|").toStdString();

    // The first account of an empty chart asks for its mask.
    struct Nova {
        const char* codigo;
        const char* nome;
        const char* proposta; // what the field shows once the level before the last is typed
    };
    const Nova novas[] = {
        {"1", "ATIVO", ""},
        {"1.1", "CIRCULANTE", ""},
        {"1.1.01", "DISPONIVEL", ""},
        {"1.1.01.001", "CAIXA", ""},
        {"1.1.01", "BANCOS", "1.1.01.002"},
    };
    for (const Nova& n : novas) {
        SCOPED_TRACE(n.codigo);
        if (pla->Modo != u'i')
            pla->BtIncluir->click();
        ASSERT_EQ(pla->Modo, u'i');
        digitaCodigo(pla->Ed_Estrutural, n.codigo);
        if (*n.proposta) {
            EXPECT_EQ(pla->Ed_Estrutural->text(), n.proposta);
        }
        enter(pla->Ed_Estrutural);
        ASSERT_FALSE(pla->CodigoAceito.isEmpty()) << mensagens.texts().join("|").toStdString();
        pla->Ed_Descricao->setText(n.nome);
        pla->BtOk->click();
        EXPECT_EQ(pla->Modo, u'i') << "the card waits for the next account";
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbPla").toInt(), 5);
    EXPECT_EQ(doPlano("NOM_PLA", "1.0.00.000"), "ATIVO");
    EXPECT_EQ(doPlano("CDR_PLA", "1.0.00.000").toInt(), 0);
    EXPECT_EQ(doPlano("CDR_PLA", "1.1.01.001").toInt(), 1);
    EXPECT_EQ(doPlano("CDR_PLA", "1.1.01.002").toInt(), 2);
    EXPECT_EQ(doPlano("DIG_PLA", "1.1.01.002").toInt(), DigitoVerificador(2));
    pla->BtSair->click();
    EXPECT_EQ(pla->Modo, u'x');

    ASSERT_TRUE(pri->Item("CadPlaG")->isEnabled());
    pri->Item("CadPlaG")->trigger();
    auto* plag = qobject_cast<TForPlaG*>(pri->Filha("TForPlaG"));
    ASSERT_NE(plag, nullptr);
    ASSERT_TRUE(plag->TabelasAbertas);
    for (const Nova& n : {Nova{"1", "RECEITAS", ""}, Nova{"1.1.01.001", "VENDAS", ""}}) {
        SCOPED_TRACE(n.codigo);
        if (plag->Modo != u'i')
            plag->BtIncluir->click();
        if (QString(n.codigo) == "1.1.01.001") {
            conta("1.1.00.000", 0, "GRUPO", "TbPlaG");
            conta("1.1.01.000", 0, "SUBGRUPO", "TbPlaG");
        }
        digitaCodigo(plag->Ed_Estrutural, n.codigo);
        enter(plag->Ed_Estrutural);
        ASSERT_FALSE(plag->CodigoAceito.isEmpty()) << mensagens.texts().join("|").toStdString();
        plag->Ed_Descricao->setText(n.nome);
        plag->BtOk->click();
    }
    EXPECT_EQ(doPlano("NOM_PLA", "1.0.00.000", "TbPlaG"), "RECEITAS");
    EXPECT_EQ(doPlano("TIP_PLA", "1.0.00.000", "TbPlaG").toInt(), 3);
    EXPECT_EQ(doPlano("TIP_PLA", "1.1.01.001", "TbPlaG").toInt(), 0);
    EXPECT_EQ(doPlano("CDR_PLA", "1.1.01.001", "TbPlaG").toInt(), 1);
    plag->BtSair->click();
    pri.reset();
    ServicosDoPrincipal() = {};
    selecao = guardados;
}

// Incluir, Alterar and Excluir of both charts ask for their rights; an
// operator who may only look changes nothing.
TEST_F(UniPlaTest, OperadorDeConsultaNaoMudaNada) {
    planoPadrao();
    conta("1.0.00.000", 0, "GERENCIAL", "TbPlaG");
    QStringList pedidos;
    DefineLiberacaoAcesso([&](int operacao, const QString& modulo) {
        pedidos << QString("%1 %2").arg(operacao).arg(modulo);
        return false;
    });
    for (int janela = 0; janela < 2; ++janela) {
        SCOPED_TRACE(janela);
        TJanelaPlano* j = janela == 0 ? static_cast<TJanelaPlano*>(abre<TForPla>()) : abre<TForPlaG>();
        const QString tabela = janela == 0 ? "TbPla" : "TbPlaG";
        const int antes = valor("SELECT COUNT(*) FROM " + tabela).toInt();
        NivelOperador = 5;
        pedidos.clear();
        j->BtIncluir->click();
        EXPECT_NE(j->Modo, u'i');
        j->BtAlterar->click();
        EXPECT_NE(j->Modo, u'a');
        mensagens.expect(msg::Answer::Yes);
        j->BtExcluir->click();
        EXPECT_EQ(j->Modo, u'x');
        EXPECT_EQ(pedidos, (QStringList{"1 CAD_PLA", "2 CAD_PLA", "3 CAD_PLA"}));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM " + tabela).toInt(), antes);
        NivelOperador = 0;
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mensagens.clear();
    }
}

// An alteration writes onto the account it loaded (found again by its
// structural code), links it to a party through the Espécie field, and an
// empty party text links nothing.
TEST_F(UniPlaTest, AlteracaoEVinculo) {
    planoPadrao();
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban) VALUES (3, 'BANCO TRES', 1)");
    auto* j = abre<TForPla>();
    j->tabela().setIndexFieldNames("CDE_PLA");
    ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.02.000"}));
    j->BtAlterar->click();
    ASSERT_EQ(j->Modo, u'a');
    EXPECT_FALSE(j->Ed_Estrutural->isEnabled());
    EXPECT_FALSE(j->CB_Especie->isEnabled()) << "a synthetic account takes no link";
    // While altering, the card's own pages turn among themselves; the grid
    // page is refused (shown, it would leave the card with no way back).
    EXPECT_TRUE(j->Pagina->requestCurrentIndex(j->Pagina->indexOf(j->Manad)));
    EXPECT_FALSE(j->Pagina->requestCurrentIndex(j->Pagina->indexOf(j->Tabela)));
    EXPECT_TRUE(j->Pagina->requestCurrentIndex(j->Pagina->indexOf(j->Ficha)));
    EXPECT_EQ(j->Modo, u'a');
    j->Pagina->setCurrentWidget(j->Ficha);
    j->Ed_Descricao->setText("CLIENTES A RECEBER");
    j->tabela().first(); // another station's refresh may move the cursor
    mensagens.expect(msg::Answer::No); // no copy to the group
    j->BtOk->click();
    EXPECT_EQ(j->Modo, u'x');
    EXPECT_EQ(doPlano("NOM_PLA", "1.1.02.000"), "CLIENTES A RECEBER");
    EXPECT_EQ(doPlano("NOM_PLA", "1.0.00.000"), "ATIVO");
    EXPECT_EQ(doPlano("ASS_OPR", "1.1.02.000").toInt(), 0);

    ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.01.003"}));
    j->BtAlterar->click();
    ASSERT_TRUE(j->CB_Especie->isEnabled());
    j->CB_Especie->setCurrentIndex(10);
    EXPECT_EQ(j->LEspecie->text(), "Banco");
    mensagens.clear();
    j->BtOk->click(); // nothing typed: no party
    EXPECT_EQ(mensagens.lastText(), "Banco não cadastrado!");
    EXPECT_EQ(j->Modo, u'a');
    // A name that matches nothing opens the picker on the party's table.
    QStringList titulos;
    InstalaSeletorRegistros([&](const QString& titulo, db::Dataset&, const QStringList&, const QStringList&, bool,
                                QStringList& chaves, const QString&) {
        titulos << titulo;
        chaves = {"3"};
    });
    j->Ed_Especie->setText("XYZ");
    enter(j->Ed_Especie);
    InstalaSeletorRegistros({});
    EXPECT_EQ(titulos, QStringList{"Seleciona Banco"});
    EXPECT_EQ(j->Ed_Especie->text(), "BANCO TRES");
    EXPECT_EQ(j->CodigoVinculo, 3);
    j->BtOk->click();
    EXPECT_EQ(j->Modo, u'x');
    EXPECT_EQ(valor("SELECT ccn_ban FROM TbBan WHERE cod_ban = 3").toString(), "1.1.01.003");
    EXPECT_EQ(doPlano("VIN_PLA", "1.1.01.003").toInt(), 10);
}

// A client card's request: the name proposed at Incluir, the internal code
// as the last level, the new code handed back once; Sair drops the request.
TEST_F(UniPlaTest, PedidoDeContaDoCliente) {
    planoPadrao();
    QStringList respostas;
    PedidoConta() = {true, 5, "", "JOAO DA SILVA", "37"};
    InstalaRespostaPedidoConta([&](int tipo, const QString& codigo) { respostas << QString("%1 %2").arg(tipo).arg(codigo); });
    cfg([](ConfiguracaoEmpresa& c) { c.defineMarcado(PosCfg::GACR, true); });
    auto* j = abre<TForPla>();
    j->tabela().setIndexFieldNames("CDR_PLA");
    j->BtIncluir->click();
    EXPECT_EQ(j->Ed_Descricao->text(), "JOAO DA SILVA");
    digitaCodigo(j->Ed_Estrutural, "1.1.01");
    EXPECT_EQ(j->Ed_Estrutural->text(), "1.1.01.037");
    enter(j->Ed_Estrutural);
    // The card's pages keep what was typed (the code accepted: leaving it
    // is no refusal); the grid page is refused while the card is typed.
    EXPECT_TRUE(j->Pagina->requestCurrentIndex(j->Pagina->indexOf(j->Drevantil)));
    EXPECT_TRUE(j->Pagina->requestCurrentIndex(j->Pagina->indexOf(j->Ficha)));
    EXPECT_FALSE(j->Pagina->requestCurrentIndex(j->Pagina->indexOf(j->Tabela)));
    j->Pagina->setCurrentWidget(j->Ficha);
    EXPECT_EQ(j->Ed_Descricao->text(), "JOAO DA SILVA");
    EXPECT_EQ(j->Ed_Estrutural->text(), "1.1.01.037");
    j->BtOk->click();
    EXPECT_EQ(respostas, QStringList{"5 1.1.01.037"});
    EXPECT_FALSE(PedidoConta().pendente);
    // A second account of the same run answers nothing.
    digitaCodigo(j->Ed_Estrutural, "1.1.01");
    EXPECT_EQ(j->Ed_Estrutural->text(), "1.1.01.038");
    enter(j->Ed_Estrutural);
    j->Ed_Descricao->setText("OUTRA");
    j->BtOk->click();
    EXPECT_EQ(respostas.size(), 1);

    PedidoConta() = {true, 1, "", "MARIA", ""};
    j->BtSair->click();
    EXPECT_FALSE(PedidoConta().pendente);
    EXPECT_EQ(j->tabela().indexFieldNames().toUpper(), "CDR_PLA") << "the grid's order is back";

    // The asking card closed (its request ended): a later account answers nothing.
    PedidoConta() = {true, 2, "", "CARLOS", ""};
    InstalaRespostaPedidoConta([&](int tipo, const QString& codigo) { respostas << QString("%1 %2").arg(tipo).arg(codigo); });
    EncerraPedidoConta();
    j->BtIncluir->click();
    EXPECT_EQ(j->Ed_Descricao->text(), "");
    digitaCodigo(j->Ed_Estrutural, "1.1.01");
    enter(j->Ed_Estrutural);
    j->Ed_Descricao->setText("MAIS UMA");
    j->BtOk->click();
    EXPECT_EQ(respostas.size(), 1);
}

// Deleting a synthetic account deletes its group by whole levels; the
// group 1 does not hold 10.
TEST_F(UniPlaTest, ExclusaoDoGrupo) {
    planoPadrao();
    auto* j = abre<TForPla>();
    j->tabela().setIndexFieldNames("CDE_PLA");
    ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.0.00.000"}));
    mensagens.expect(msg::Answer::Yes);
    j->BtExcluir->click();
    EXPECT_TRUE(mensagens.texts().contains(
        "Confirma a exclusão desta conta sintética e todas as contas analíticas dela?"));
    EXPECT_EQ(j->Modo, u'x');
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbPla").toInt(), 4);
    EXPECT_EQ(doPlano("NOM_PLA", "10.1.01.001"), "AVAIS");
}

// A group deletion that does not happen (Não to its question, or an account
// of the group held by another live station and given up) leaves the grid on
// the account it was asked for, not on one of its group.
TEST_F(UniPlaTest, ExclusaoDoGrupoNaoFeitaMantemAConta) {
    planoPadrao();
    auto* j = abre<TForPla>();
    const struct {
        const char* nome;
        bool outraEstacao;
        std::vector<msg::Answer> respostas;
    } casos[] = {
        {"Não", false, {msg::Answer::No}},
        {"held elsewhere, given up", true, {msg::Answer::No, msg::Answer::Cancel}},
    };
    const int contas = valor("SELECT COUNT(*) FROM TbPla").toInt();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::optional<AssinaturaDeOutraEstacao> outra;
        if (c.outraEstacao)
            outra.emplace(j->tabela().databaseName(), "TbPla", "CDE_PLA", "1.1.01.001", 2);
        j->tabela().setIndexFieldNames("CDE_PLA");
        ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.0.00.000"}));
        mensagens.clear();
        for (const msg::Answer r : c.respostas)
            mensagens.expect(r);
        j->BtExcluir->click();
        EXPECT_EQ(j->Modo, u'x');
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbPla").toInt(), contas) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(j->tabela().field("CDE_PLA").asString(), "1.0.00.000");
    }
}

// The referential chart: read when the company answers for it and the file
// is beside the program; the card resolves the code. A station without the
// file keeps the stored code when the account is altered.
TEST_F(UniPlaTest, PlanoReferencialNaFicha) {
    planoPadrao();
    sql("UPDATE TbPla SET REF_PLA = '1.01.02' WHERE CDE_PLA = '1.1.01.001'");
    QByteArray csv;
    for (int i = 1; i <= 2000; ++i)
        csv += encoding::toWindows1252(QString("1.01.%1;Disponibilidades em espécie nº %1;01012014;;S\r\n")
                                           .arg(i, 2, 10, QChar('0')));
    pasta.write("Programa/PlaContSRF.csv", csv);
    for (const bool responde : {true, false}) {
        SCOPED_TRACE(responde);
        cfg([&](ConfiguracaoEmpresa& c) { c.defineTrecho(int(PosCfg::RespPlaRef), responde ? "10" : "20"); });
        auto* j = abre<TForPla>();
        EXPECT_EQ(j->referencial().carregado(), responde);
        j->tabela().setIndexFieldNames("CDE_PLA");
        ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.01.001"}));
        j->BtAlterar->click();
        ASSERT_EQ(j->Modo, u'a');
        if (responde) {
            EXPECT_EQ(j->Ed_RefPla->text(), "1.01.02 - DISPONIBILIDADES EM ESPECIE Nº 02");
            j->Pagina->requestCurrentIndex(j->Pagina->indexOf(j->Drevantil));
            j->activateWindow();
            j->Ed_RefPla->setFocus();
            // A code not in the chart opens the picker at the nearest code.
            QString primeiro;
            InstalaSeletorRegistros([&](const QString& titulo, db::Dataset& dados, const QStringList&,
                                        const QStringList&, bool, QStringList& chaves, const QString&) {
                EXPECT_EQ(titulo, "Pesquisa de Contas Referenciais");
                primeiro = dados.field("CODIGO").asString();
                chaves = {"1.01.07"};
            });
            j->Ed_RefPla->setText("1.01.0");
            enter(j->Ed_RefPla);
            InstalaSeletorRegistros({});
            EXPECT_EQ(primeiro, "1.01.01");
            EXPECT_EQ(j->Ed_RefPla->text(), "1.01.07 - DISPONIBILIDADES EM ESPECIE Nº 07");
            j->Ed_RefPla->setFocus();
            j->Ed_RefPla->setText("1.01.05");
            enter(j->Ed_RefPla);
            EXPECT_EQ(j->Ed_RefPla->text(), "1.01.05 - DISPONIBILIDADES EM ESPECIE Nº 05");
        } else {
            EXPECT_EQ(j->Ed_RefPla->text(), "");
        }
        j->BtOk->click();
        EXPECT_EQ(doPlano("REF_PLA", "1.1.01.001"), "1.01.05");
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A head office whose chart cannot be opened here: the window opens, the
// head-office field stays off and the stored link survives an alteration.
TEST_F(UniPlaTest, VinculoDaMatrizMantidoSemOPlanoDaMatriz) {
    planoPadrao();
    sql("UPDATE TbPla SET CVM_PLA = '9.9.99.999' WHERE CDE_PLA = '1.1.01.001'");
    TemMatriz = true;
    DiretorioMatriz = pasta.file("matriz-ausente");
    auto* j = abre<TForPla>();
    ASSERT_TRUE(j->TabelasAbertas);
    EXPECT_FALSE(j->matrizAberta());
    j->tabela().setIndexFieldNames("CDE_PLA");
    ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.01.001"}));
    j->BtAlterar->click();
    ASSERT_EQ(j->Modo, u'a');
    EXPECT_FALSE(j->Ed_Matriz->isEnabled());
    j->Ed_Descricao->setText("CAIXA GERAL");
    j->BtOk->click();
    EXPECT_EQ(doPlano("NOM_PLA", "1.1.01.001"), "CAIXA GERAL");
    EXPECT_EQ(doPlano("CVM_PLA", "1.1.01.001"), "9.9.99.999");
    TemMatriz = false;
}

TEST_F(UniPlaTest, ColunaDVEListagem) {
    planoPadrao();
    for (const bool dv : {true, false}) {
        cfg([&](ConfiguracaoEmpresa& c) { c.defineMarcado(PosCfg::DVCR, dv); });
        auto* j = abre<TForPla>();
        EXPECT_EQ(j->DBGrid1->isColumnHidden(2), !dv);
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    usaPelmora();
    LigaServicosBibliotecas(); // the listing gets the data modules' tables
    auto* j = abre<TForPla>();
    j->BtListar->click();
    QStringList textos = listagens();
    ASSERT_FALSE(textos.isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(textos.last().contains("1.1.01.003")) << textos.last().toStdString();
    j->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    conta("7.1.00.000", 0, "GRUPO GERENCIAL", "TbPlaG");
    auto* g = abre<TForPlaG>();
    g->BtListar->click();
    bibliotecas::DefineReferencias({});
    textos = listagens();
    ASSERT_FALSE(textos.isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(textos.last().contains("GRUPO GERENCIAL")) << textos.last().toStdString();
}

// The managerial account field holds the code behind the name it shows: a
// retyped account is resolved however the field is left and saved as shown;
// entering and leaving it unchanged keeps the stored link.
TEST_F(UniPlaTest, ContaGerencialResolvidaEmCadaSaida) {
    planoPadrao();
    conta("7.1.01.001", 1, "GERENCIAL UM", "TbPlaG");
    conta("7.1.01.002", 2, "GERENCIAL DOIS", "TbPlaG");
    sql("UPDATE TbPla SET PLAG_PLA = '7.1.01.001' WHERE CDE_PLA = '1.1.01.003'");
    cfg([](ConfiguracaoEmpresa& c) { c.defineMarcado(PosCfg::PCG, true); });
    auto* j = abre<TForPla>();
    j->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j));
    j->tabela().setIndexFieldNames("CDE_PLA");
    enum class Saida { Nenhuma, Tab, Clique, Ok };
    const std::tuple<Saida, const char*, const char*> casos[] = {{Saida::Nenhuma, "intacto", "7.1.01.001"},
                                                                 {Saida::Tab, "Tab", "7.1.01.002"},
                                                                 {Saida::Clique, "Clique", "7.1.01.001"},
                                                                 {Saida::Ok, "Ok", "7.1.01.002"}};
    for (auto [saida, nome, esperado] : casos) {
        SCOPED_TRACE(nome);
        mensagens.clear();
        ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.01.003"}));
        j->BtAlterar->click();
        ASSERT_EQ(j->Modo, u'a');
        ASSERT_TRUE(j->Ed_Gerencial->isEnabled());
        j->Ed_Gerencial->setFocus();
        if (saida != Saida::Nenhuma) {
            j->Ed_Gerencial->selectAll();
            QTest::keyClicks(j->Ed_Gerencial, QString(esperado));
        }
        switch (saida) {
        case Saida::Nenhuma:
            j->Ed_Descricao->setFocus();
            break;
        case Saida::Tab:
            QTest::keyClick(j->Ed_Gerencial, Qt::Key_Tab);
            break;
        case Saida::Clique:
            j->Ed_Descricao->setFocus(Qt::MouseFocusReason);
            break;
        case Saida::Ok:
            break;
        }
        QCoreApplication::processEvents();
        if (saida != Saida::Ok)
            EXPECT_EQ(j->Ed_Gerencial->code(), QString(esperado));
        mensagens.expect(msg::Answer::No);
        j->BtOk->click();
        EXPECT_EQ(j->Modo, u'x') << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(doPlano("PLAG_PLA", "1.1.01.003"), QString(esperado));
    }
}

// The chart's coded fields entered by a click at a point inside their text:
// the code shown is selected, so what is typed replaces it and the account
// saved is the one typed.
TEST_F(UniPlaTest, CliqueNoCampoDeCodigoSubstituiOCodigo) {
    planoPadrao();
    conta("7.1.01.001", 1, "GERENCIAL UM", "TbPlaG");
    conta("7.1.01.002", 2, "GERENCIAL DOIS", "TbPlaG");
    QByteArray csv;
    for (int i = 1; i <= 9; ++i)
        csv += QString("1.01.0%1;Disponibilidades %1;01012014;;S\r\n").arg(i).toLatin1();
    pasta.write("Programa/PlaContSRF.csv", csv);
    sql("UPDATE TbPla SET PLAG_PLA = '7.1.01.001', CVM_PLA = '1.1.01.001', REF_PLA = '1.01.07' "
        "WHERE CDE_PLA = '1.1.01.003'");
    cfg([](ConfiguracaoEmpresa& c) {
        c.defineMarcado(PosCfg::PCG, true);
        c.defineTrecho(int(PosCfg::RespPlaRef), "10");
    });
    auto* j = abreComMatriz();
    struct Caso {
        QLineEdit* campo;
        const char* mostrado; // selected once the click has entered
        QString digitado;
        const char* coluna;
        const char* gravado;
    };
    const Caso casos[] = {
        {j->Ed_Gerencial, "7.1.01.001", FormataReduzido(2), "PLAG_PLA", "7.1.01.002"},
        {j->Ed_Matriz, "1.1.01.001", FormataReduzido(2), "CVM_PLA", "1.1.01.002"},
        {j->Ed_RefPla, "1.01.07", "1.01.05", "REF_PLA", "1.01.05"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo->objectName().toStdString());
        ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.01.003"}));
        j->BtAlterar->click();
        ASSERT_EQ(j->Modo, u'a');
        j->Pagina->setCurrentWidget(j->PaginaDoCampo(c.campo));
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.campo->isEnabled());
        QTest::mouseClick(c.campo, Qt::LeftButton, {}, QPoint(6, c.campo->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), c.campo);
        EXPECT_EQ(c.campo->selectedText(), c.mostrado);
        QTest::keyClicks(c.campo, c.digitado);
        if (c.campo == j->Ed_RefPla) // the referential code is looked up by Enter
            QTest::keyClick(c.campo, Qt::Key_Return);
        mensagens.expect(msg::Answer::No);
        j->BtOk->click();
        EXPECT_EQ(j->Modo, u'x') << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(doPlano(c.coluna, "1.1.01.003"), c.gravado);
        sql("UPDATE TbPla SET PLAG_PLA = '7.1.01.001', CVM_PLA = '1.1.01.001', REF_PLA = '1.01.07' "
            "WHERE CDE_PLA = '1.1.01.003'");
        j->tabela().refresh();
    }
    TemMatriz = false;
}

// The managerial chart's side list: Up moves back whatever side is chosen,
// and the side stays.
TEST_F(UniPlaTest, LadoGerencialComSetaAcima) {
    conta("7.1.01.001", 1, "GERENCIAL UM", "TbPlaG");
    auto* j = abre<TForPlaG>();
    j->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j));
    ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"7.1.01.001"}));
    for (int lado : {0, 1, 2}) {
        j->BtAlterar->click();
        ASSERT_EQ(j->Modo, u'a');
        ASSERT_TRUE(j->Cb_Tipo->isEnabled());
        j->Cb_Tipo->setCurrentIndex(lado);
        j->Cb_Tipo->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), j->Cb_Tipo);
        QTest::keyClick(j->Cb_Tipo, Qt::Key_Up);
        EXPECT_EQ(j->Cb_Tipo->currentIndex(), lado);
        // In alteration the code and the reduced code are closed: the side
        // is the card's first open field, so Up stays on it.
        EXPECT_EQ(QApplication::focusWidget(), j->Cb_Tipo) << lado;
        j->BtSair->click();
        ASSERT_EQ(j->Modo, u'x');
    }
}

// Entering the link field shows the code of the linked party, and nothing
// when none is linked (a name typed and never found is not kept).
TEST_F(UniPlaTest, VinculoMostraOCodigoAoEntrar) {
    planoPadrao();
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban) VALUES (3, 'BANCO TRES', 1)");
    sql("UPDATE TbPla SET VIN_PLA = 10, CVN_PLA = 3 WHERE CDE_PLA = '1.1.01.003'");
    auto* j = abre<TForPla>();
    j->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j));
    j->tabela().setIndexFieldNames("CDE_PLA");
    ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.01.003"}));
    j->BtAlterar->click();
    ASSERT_EQ(j->Modo, u'a');
    EXPECT_EQ(j->Ed_Especie->text(), "BANCO TRES");
    ui::enterField(j->Ed_Especie);
    QCoreApplication::processEvents();
    EXPECT_EQ(j->Ed_Especie->text(), "3");
    ui::enterField(j->Ed_Descricao);
    j->CB_Especie->setCurrentIndex(9);
    ASSERT_EQ(j->CodigoVinculo, 0);
    j->Ed_Especie->setText("XYZ");
    ui::enterField(j->Ed_Especie);
    QCoreApplication::processEvents();
    EXPECT_EQ(j->Ed_Especie->text(), "");
}

// The head-office account field likewise: retyped and left by Tab or by a
// click, it is saved as shown.
TEST_F(UniPlaTest, ContaDaMatrizResolvidaAoSair) {
    planoPadrao();
    auto* j = abreComMatriz();
    for (bool tab : {true, false}) {
        SCOPED_TRACE(tab ? "Tab" : "Clique");
        const QString conta = tab ? "1.1.01.002" : "1.1.01.003";
        ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.01.001"}));
        j->BtAlterar->click();
        ASSERT_EQ(j->Modo, u'a');
        ASSERT_TRUE(j->Ed_Matriz->isEnabled());
        j->Ed_Matriz->setFocus();
        j->Ed_Matriz->selectAll();
        QTest::keyClicks(j->Ed_Matriz, conta);
        if (tab)
            QTest::keyClick(j->Ed_Matriz, Qt::Key_Tab);
        else
            j->Ed_Descricao->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(j->ContaMatriz, conta);
        mensagens.expect(msg::Answer::No);
        j->BtOk->click();
        EXPECT_EQ(j->Modo, u'x') << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(doPlano("CVM_PLA", "1.1.01.001"), conta);
    }
    TemMatriz = false;
}

// A new account's code fills the mask of its first level: "5" alone (a new
// first level, or the mask dialog left with Sair) and "1" (a first level
// whose accounts read 9.9.99.999) are refused with their message however
// the code is confirmed, and nothing is saved.
TEST_F(UniPlaTest, CodigoQueNaoPreencheAMascaraRecusado) {
    planoPadrao();
    const int antes = valor("SELECT COUNT(*) FROM TbPla").toInt();
    auto* j = abre<TForPla>();
    j->activateWindow();
    struct Caso {
        const char* digitado;
        bool dialogo; // "." typed: the mask dialog opens and is left with Sair
        const char* confirma;
    };
    const Caso casos[] = {
        {"5", false, "Enter"}, {"5", false, "PageDown"}, {"5", false, "Ok"},
        {"5", true, "Enter"},  {"5", true, "PageDown"},  {"1", false, "Ok"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + (c.dialogo ? " dialog " : " ") + c.confirma);
        mensagens.clear();
        if (j->Modo != u'i')
            j->BtIncluir->click();
        ASSERT_EQ(j->Modo, u'i');
        j->Ed_Estrutural->setFocus();
        QTest::keyClicks(j->Ed_Estrutural, c.digitado);
        if (c.dialogo) {
            bool aberto = false;
            QTimer::singleShot(0, [&] {
                if (auto* d = qobject_cast<TForMascara*>(QApplication::activeModalWidget())) {
                    aberto = true;
                    d->botaoSair()->click();
                }
            });
            QTest::keyClicks(j->Ed_Estrutural, ".");
            ASSERT_TRUE(aberto) << "Criação da máscara";
            ASSERT_EQ(j->Ed_Estrutural->text(), c.digitado);
        }
        j->Ed_Descricao->setText("CONTA CURTA");
        if (QString(c.confirma) == "Ok") {
            j->BtOk->click();
        } else {
            j->Ed_Estrutural->setFocus();
            QTest::keyClick(j->Ed_Estrutural,
                            QString(c.confirma) == "Enter" ? Qt::Key_Return : Qt::Key_PageDown);
        }
        EXPECT_EQ(mensagens.texts(), QStringList{"Código estrutural inválido!"});
        EXPECT_TRUE(j->CodigoAceito.isEmpty());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbPla").toInt(), antes);
        QTest::mouseClick(j->BtSair, Qt::LeftButton);
    }
    // A code that fills its first level's mask is taken.
    mensagens.clear();
    j->BtIncluir->click();
    digitaCodigo(j->Ed_Estrutural, "5");
    j->Ed_Descricao->setText("CONTA CHEIA");
    j->BtOk->click();
    EXPECT_EQ(doPlano("NOM_PLA", "5.0.00.000"), "CONTA CHEIA") << mensagens.texts().join("|").toStdString();
    j->close();
}

} // namespace

// Clicking Sair from an empty new card leaves it without "Código inválido!";
// leaving the empty code for another field still warns.
TEST_F(UniPlaTest, SairDaFichaVaziaSemAviso) {
    planoPadrao();
    auto* j = abre<TForPla>();
    j->activateWindow();
    j->BtIncluir->click();
    ASSERT_EQ(j->Modo, u'i');
    j->Ed_Estrutural->setFocus();
    QCoreApplication::processEvents();
    j->Ed_Descricao->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(mensagens.texts().contains("Código inválido!"));
    mensagens.clear();
    j->Ed_Estrutural->setFocus();
    QCoreApplication::processEvents();
    QTest::mouseClick(j->BtSair, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(mensagens.texts().contains("Código inválido!"));
    EXPECT_EQ(j->Modo, u'x');
    j->close();
}

// The nature stands on the card the operator types in: a new account's is
// proposed from its group (a first-level account's from its first digit),
// and one the operator chooses is kept; altering a group asks, in words
// that say so, whether its nature goes to every account of the group.
TEST_F(UniPlaTest, NaturezaNaFichaPropostaPeloGrupo) {
    planoPadrao();
    auto* j = abre<TForPla>();
    EXPECT_TRUE(j->Ficha->isAncestorOf(j->Rg_IndNat));
    const QList<QRadioButton*> naturezas = j->Rg_IndNat->findChildren<QRadioButton*>();
    ASSERT_EQ(naturezas.size(), 6);
    const struct {
        const char* codigo;
        int proposta;
        int escolhida; // 0: left as proposed
    } novas[] = {
        {"3", 4, 0},
        {"2.1", 2, 3},   // the operator chooses equity
        {"2.1.01", 3, 0}, // its group's nature
        {"3.1", 4, 0},
    };
    for (const auto& n : novas) {
        SCOPED_TRACE(n.codigo);
        if (j->Modo != u'i')
            j->BtIncluir->click();
        digitaCodigo(j->Ed_Estrutural, n.codigo);
        enter(j->Ed_Estrutural);
        ASSERT_FALSE(j->CodigoAceito.isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(j->natureza(), n.proposta);
        EXPECT_TRUE(naturezas[n.proposta - 1]->isChecked());
        if (n.escolhida)
            naturezas[n.escolhida - 1]->click();
        j->Ed_Descricao->setText("GRUPO");
        const QString codigo = j->CodigoAceito;
        j->BtOk->click();
        EXPECT_EQ(doPlano("IND_PLA", codigo).toInt(), n.escolhida ? n.escolhida : n.proposta);
        EXPECT_EQ(j->natureza(), 1) << "the next card starts afresh";
    }
    j->BtSair->click();

    j->tabela().setIndexFieldNames("CDE_PLA");
    ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"2.0.00.000"}));
    j->BtAlterar->click();
    ASSERT_EQ(j->Modo, u'a');
    naturezas[1]->click();
    mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    EXPECT_TRUE(mensagens.texts().join("|").contains(
        "Deseja copiar a natureza, a data e o código referencial desta conta para todas as contas do grupo"))
        << mensagens.texts().join("|").toStdString();
    for (const char* c : {"2.0.00.000", "2.1.00.000", "2.1.01.000"})
        EXPECT_EQ(doPlano("IND_PLA", c).toInt(), 2) << c;
    EXPECT_EQ(doPlano("IND_PLA", "3.1.00.000").toInt(), 4);
}

namespace {

// A date typed on the digital-bookkeeping page that is no date is said, and
// nothing is saved: it is never stored as today unseen. One left blank is
// today, as the save has it.
TEST_F(UniPlaTest, DataInexistenteRecusadaEmBrancoHoje) {
    planoPadrao();
    auto* j = abre<TForPla>();
    j->tabela().setIndexFieldNames("CDE_PLA");
    for (const char* data : {"31/02/2025", ""}) {
        SCOPED_TRACE(data);
        ASSERT_TRUE(j->tabela().locate("CDE_PLA", {"1.1.01.003"}));
        j->BtAlterar->click();
        ASSERT_EQ(j->Modo, u'a');
        j->Ed_Data->setText(data);
        mensagens.clear();
        j->BtOk->click();
        if (*data) {
            EXPECT_EQ(mensagens.lastText().toStdString(), "Data inválida!");
            EXPECT_EQ(j->Modo, u'a');
            EXPECT_EQ(j->Pagina->currentWidget(), j->Drevantil);
            EXPECT_TRUE(valor("SELECT DAT_PLA FROM TbPla WHERE CDE_PLA = '1.1.01.003'").isNull());
            j->BtSair->click();
        } else {
            EXPECT_EQ(j->Modo, u'x') << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(doPlano("DAT_PLA", "1.1.01.003"), QDate::currentDate().toString("yyyy-MM-dd"));
        }
    }
}

} // namespace
