// The statement editors as an operator uses them: each of the six opened
// from its menu item and its tool-bar button after the access check, a line
// stored through its card; a DRE model built through the keyboard (the mask
// dialog, the mask taken from a stored line, the account picker) and
// listed; the refusals of the tree's link nodes and the grid's own editing.
#include "statements/ui/Demonstrativos.h"
#include "statements/ui/UniDemonstrativo.h"

#include "tests/companies/ui/JanelaCadastro.h"

#include "companies/ui/UniCriaMascara.h"
#include "core/Acesso.h"
#include "core/Ligacoes.h"
#include "core/Procura.h"
#include "core/ui/UniLocaliza.h"
#include "core/ui/UniPri.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

class UniDemonstrativoTest : public JanelaCadastro {
protected:
    std::unique_ptr<TForPri> pri;
    QStringList escolhas;
    QString tituloSeletor;

    void SetUp() override {
        JanelaCadastro::SetUp();
        for (const char* c : {"1.1.00", "1.1.01", "1.1.02", "2.1.01"})
            sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla) VALUES (:P0, :P1, :P2)",
                {c, QString(c).remove('.').toInt(), QString("CONTA ") + c});
        // The main window reads the operator's row: the default operator's.
        db::Table& opr = TabPadroes->TbOpr;
        ASSERT_TRUE(opr.locate("cod_opr", {1}));
        NomeOperador = opr.field("nom_opr").asString();
        RegistraJanelasDemonstrativos();
        LigaServicosBibliotecas(); // the listing gets the company data module's components
        InstalaSeletorRegistros([this](const QString& titulo, db::Dataset&, const QStringList&, const QStringList&,
                                       bool, QStringList& chaves, const QString&) {
            tituloSeletor = titulo;
            chaves = escolhas;
        });
        pri = std::make_unique<TForPri>();
        pri->show();
        QApplication::setActiveWindow(pri.get());
    }
    void TearDown() override {
        InstalaSeletorRegistros({});
        bibliotecas::DefineReferencias({});
        DefineLiberacaoAcesso({});
        pri.reset();
        for (const TipoModelo& m : Modelos())
            RemoveJanela(m.classe);
        JanelaCadastro::TearDown();
    }

    TForDemonstrativo* editor(const TipoModelo& m) {
        return qobject_cast<TForDemonstrativo*>(pri->Filha(m.classe));
    }
    static QStringList nos(QTreeWidget* arvore) {
        QStringList r;
        for (QTreeWidgetItemIterator it(arvore); *it; ++it)
            r << QString((*it)->parent() ? "  " : "") + (*it)->text(0);
        return r;
    }
    static void tecla(QWidget* w, int k) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key(k));
    }
    static QStringList grade(QTableWidget* g) {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i)
            r << (g->item(i, 0) ? g->item(i, 0)->text() : QString());
        return r;
    }
};

TEST_F(UniDemonstrativoTest, SeisEditoresAbremPeloMenuEPelaBarra) {
    struct Caso {
        int tipo;
        const char* item;
        const char* botao;
        const char* tabelaLinhas;
    };
    const Caso casos[] = {
        {DRE, "CadDRE", "bForDRE", "TbDREM"},       {DELPA, "CadDELPA", "bForDELPA", "TbDelpaM"},
        {DOAR, "CadDOAR", "bForDOAR", "TbDoarM"},   {DMPL, "CadDMPL", "bForDMPL", "TbDmplM"},
        {DVCC, "CadDVCC", "bForDVCC", "TbDvccM"},   {DFC, "CadDFC", "bForDFC", "TbDFCM"},
    };
    usaPelmora();
    for (const Caso& c : casos) {
        const TipoModelo& m = Modelo(c.tipo);
        SCOPED_TRACE(m.sigla.toStdString());

        // A level without the right to look: neither the item nor the button opens it.
        NivelOperador = 5;
        mensagens.clear();
        pri->Executa(c.item);
        pri->Executa(c.botao);
        EXPECT_EQ(editor(m), nullptr);
        NivelOperador = 0;

        pri->Executa(c.item);
        TForDemonstrativo* w = editor(m);
        ASSERT_NE(w, nullptr);
        pri->Executa(c.botao); // the same window again
        EXPECT_EQ(editor(m), w);
        QApplication::processEvents();
        EXPECT_TRUE(TabEmpresa->componente(m.componenteLinhas)->isOpen());
        EXPECT_EQ(w->objectName(), m.nomeJanela);
        EXPECT_EQ(w->windowTitle(), m.legenda);
        ASSERT_NE(w->findChild<QTreeWidget*>(m.arvore), nullptr);
        EXPECT_EQ(w->Ed_Descricao->maxLength(), m.larguraDescricao);
        EXPECT_EQ(w->findChild<QCheckBox*>("Cb_PerAnt") != nullptr, m.saldoAnterior);
        EXPECT_EQ(w->findChild<QCheckBox*>("Cb_Titulo") != nullptr, m.marcaTitulo);

        // One line through the card.
        w->BtIncluir->click();
        ASSERT_EQ(w->Modo, u'i');
        EXPECT_EQ(w->Pagina->currentWidget(), w->Ficha);
        w->Ed_Codigo->setText("5.0");
        w->Ed_Descricao->setText(QString("linha do ") + m.sigla);
        if (w->Cb_PerAnt) {
            w->Cb_PerAnt->click();
            EXPECT_TRUE(w->Cb_LanEnc->isVisible());
            w->Cb_LanEnc->click();
        }
        w->BtOK->click();
        EXPECT_EQ(w->Modo, u'i'); // ready for the next line
        EXPECT_TRUE(w->Ed_Codigo->text().isEmpty());
        if (w->Cb_PerAnt)
            EXPECT_FALSE(w->Cb_PerAnt->isChecked());
        w->BtSair->click();
        EXPECT_EQ(w->Modo, u'x');
        EXPECT_EQ(nos(w->Arvore), QStringList({"5.0  LINHA DO " + m.sigla}));
        EXPECT_EQ(valor(QString("SELECT %1 FROM %2").arg(m.campoLinha("DES"), c.tabelaLinhas)).toString(),
                  "LINHA DO " + m.sigla);
        if (m.saldoAnterior)
            EXPECT_EQ(valor(QString("SELECT %1 FROM %2").arg(m.campoLinha("ENC"), c.tabelaLinhas)).toString(), "S");

        // Listar: a PDF of the model for five kinds; the DFC's is clickable and does nothing.
        QDir(pasta.file("listagens")).removeRecursively();
        w->Arvore->setCurrentItem(w->Arvore->topLevelItem(0));
        mensagens.clear();
        w->BtListar->click();
        const QStringList pdfs = listagens();
        if (m.listagem) {
            ASSERT_EQ(pdfs.size(), 1) << mensagens.texts().join("|").toStdString();
            EXPECT_TRUE(pdfs[0].contains("LINHA DO " + m.sigla)) << pdfs[0].toStdString();
        } else {
            EXPECT_TRUE(w->BtListar->isEnabled());
            EXPECT_FALSE(w->BtListar->isChecked());
            EXPECT_TRUE(pdfs.isEmpty());
            EXPECT_EQ(mensagens.count(), 0) << mensagens.lastText().toStdString();
        }
        w->BtSair->click(); // closes the window
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(editor(m), nullptr);
    }
}

// An operator builds a DRE model through the keyboard and lists it.
TEST_F(UniDemonstrativoTest, OperadorMontaOModeloDREELista) {
    usaPelmora();
    const TipoModelo& m = Modelo(DRE);
    pri->Executa("CadDRE");
    TForDemonstrativo* w = editor(m);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();

    // First line: the first group and a point on an empty model open the mask dialog.
    tecla(w->Arvore, Qt::Key_Insert);
    ASSERT_EQ(w->Modo, u'i');
    bool dialogo = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TForCriaMascara*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        dialogo = true;
        d->campoMascara()->setText("9.9.9");
        d->botaoOk()->click();
    });
    QTest::keyClicks(w->Ed_Codigo, "3.");
    EXPECT_TRUE(dialogo);
    QApplication::setActiveWindow(pri.get());
    EXPECT_EQ(w->Ed_Codigo->text(), "3.0.0");
    tecla(w->Ed_Codigo, Qt::Key_Return);
    QTest::keyClicks(w->Ed_Descricao, "receitas");
    tecla(w->Ed_Descricao, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w->CB_Origem);
    tecla(w->CB_Origem, Qt::Key_Return); // "Nenhum": stored at once
    EXPECT_EQ(valor("SELECT DES_DREM FROM TbDREM WHERE COD_DREM = '3.0.0'").toString(), "RECEITAS");

    // Second line: the mask comes from the stored line; the accounts from the picker.
    QTest::keyClicks(w->Ed_Codigo, "3.");
    EXPECT_EQ(w->Ed_Codigo->editMask(), "!9.9.9;1;0");
    QTest::keyClicks(w->Ed_Codigo, "1");
    EXPECT_EQ(w->Ed_Codigo->text(), "3.1.0");
    tecla(w->Ed_Codigo, Qt::Key_Return);
    QTest::keyClicks(w->Ed_Descricao, "vendas");
    tecla(w->Ed_Descricao, Qt::Key_Return);
    w->CB_Origem->setCurrentIndex(OrigemPlano);
    escolhas = {"1.1.01", "1.1.00", "2.1.01"};
    tecla(w->CB_Origem, Qt::Key_Return);
    EXPECT_EQ(tituloSeletor, "Seleção de Contas Fiscais");
    EXPECT_EQ(grade(w->Grade_Vinc), QStringList({"1.1.00", "2.1.01"})); // 1.1.01 lies under 1.1.00
    EXPECT_EQ(w->Grade_Vinc->horizontalHeaderItem(0)->text(), "Estrutural");
    tecla(w->Grade_Vinc, Qt::Key_PageDown);

    // Page Down from the code field checks the code as OK does: a missing parent is refused.
    QTest::keyClicks(w->Ed_Codigo, "3.21");
    EXPECT_EQ(w->Ed_Codigo->text(), "3.2.1");
    w->Ed_Descricao->setText("ORFA");
    mensagens.clear();
    tecla(w->Ed_Codigo, Qt::Key_PageDown);
    EXPECT_EQ(mensagens.lastText(), "Não existe código com nível superior para este DRE!");
    EXPECT_EQ(QApplication::focusWidget(), w->Ed_Codigo);
    tecla(w->BtSair, Qt::Key_Escape);
    EXPECT_EQ(w->Modo, u'x');
    EXPECT_EQ(nos(w->Arvore), QStringList({"3.0.0  RECEITAS", "  3.1.0  VENDAS", "  1.1.00  CONTA 1.1.00",
                                           "  2.1.01  CONTA 2.1.01"}));

    // A link to an account is neither altered nor shown on the card.
    w->SelecionaNo("1.1.00  CONTA 1.1.00");
    mensagens.clear();
    tecla(w->Arvore, Qt::Key_Return);
    EXPECT_EQ(mensagens.lastText(), "Não é possível alterar este item!");
    EXPECT_EQ(w->Modo, u'x');

    // Altering: the grid's Delete on row 1 blanks it; the origin change asks, No keeps the grid.
    w->SelecionaNo("3.1.0  VENDAS");
    tecla(w->Arvore, Qt::Key_Return);
    ASSERT_EQ(w->Modo, u'a');
    EXPECT_FALSE(w->Ed_Codigo->isEnabled());
    EXPECT_EQ(grade(w->Grade_Vinc), QStringList({"1.1.00", "2.1.01"}));
    mensagens.expect(msg::Answer::No);
    w->CB_Origem->setCurrentIndex(OrigemDemonstrativo);
    EXPECT_EQ(w->CB_Origem->currentIndex(), OrigemPlano);
    EXPECT_EQ(grade(w->Grade_Vinc).size(), 2);
    w->Grade_Vinc->setCurrentCell(0, 0);
    mensagens.expect(msg::Answer::Yes);
    tecla(w->Grade_Vinc, Qt::Key_Delete);
    EXPECT_EQ(grade(w->Grade_Vinc), QStringList({" ", "2.1.01"}));
    w->BtOK->click();
    EXPECT_EQ(w->Modo, u'x');
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbDRED").toInt(), 1);

    // Listed: the lines with their links.
    w->BtListar->click();
    const QStringList pdfs = listagens();
    ASSERT_EQ(pdfs.size(), 1) << mensagens.texts().join("|").toStdString();
    for (const char* t : {"3.0.0", "RECEITAS", "3.1.0", "VENDAS", "2.1.01", "CONTA 2.1.01"})
        EXPECT_TRUE(pdfs[0].contains(t)) << t << "\n" << pdfs[0].toStdString();
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// Excluir, Limpar and Limpar Tudo from the tree; Localizar selects the line
// found; the flags of DELPA and DOAR on the card.
TEST_F(UniDemonstrativoTest, ExclusoesLocalizarEMarcasDaFicha) {
    ServicoModelo s = ServicoModelo::DaEmpresa(Modelo(DOAR));
    pri->Executa("CadDOAR");
    TForDemonstrativo* w = editor(Modelo(DOAR));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(w->BtLimpar->isEnabled()); // no links yet

    // The card of DOAR: "Título" stored, the next empty card unchecked; the
    // closing-entries flag only with the previous year's balance.
    w->BtIncluir->click();
    w->Ed_Codigo->setText("3.0");
    w->Ed_Descricao->setText("TITULO");
    w->Cb_Titulo->click();
    EXPECT_FALSE(w->Cb_LanEnc->isVisible());
    w->Cb_PerAnt->click();
    w->Cb_LanEnc->click();
    w->Cb_PerAnt->click(); // hides the closing-entries flag again
    w->BtOK->click();
    EXPECT_FALSE(w->Cb_Titulo->isChecked());
    const LinhaModelo titulo = *s.Linha("3.0");
    EXPECT_TRUE(titulo.titulo);
    EXPECT_FALSE(titulo.saldoAnterior);
    EXPECT_FALSE(titulo.soEncerramento);
    for (const char* c : {"3.1", "31.0"}) {
        w->Ed_Codigo->setText(c);
        w->Ed_Descricao->setText(QString("LINHA ") + c);
        w->CB_Origem->setCurrentIndex(OrigemPlano);
        escolhas = {"1.1.01"};
        tecla(w->CB_Origem, Qt::Key_Return);
        w->BtOK->click();
    }
    w->BtSair->click();
    EXPECT_TRUE(w->BtLimpar->isEnabled());
    EXPECT_EQ(nos(w->Arvore).size(), 5) << nos(w->Arvore).join("|").toStdString();

    // Localizar: the dialog positions the line table; its node is selected.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TForLocaliza*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->Edit, "31");
        d->BtSair->click();
    });
    w->BtLocalizar->click();
    ASSERT_NE(w->NoSelecionado(), nullptr);
    EXPECT_EQ(w->NoSelecionado()->text(0), "31.0  LINHA 31.0");

    // Limpar: the links of the selected line go, the line stays.
    mensagens.expect(msg::Answer::Yes);
    w->BtLimpar->click();
    EXPECT_EQ(mensagens.lastText(), "Deseja realmente limpar o(s) vínculos?");
    EXPECT_EQ(s.VinculosDaLinha("31.0"), QStringList());
    EXPECT_EQ(s.VinculosDaLinha("3.1"), QStringList({"1.1.01"}));

    // Excluir on the top line 3.0: its subtree goes, 31.0 stays.
    ASSERT_TRUE(w->SelecionaNo("3.0  TITULO"));
    mensagens.expect(msg::Answer::Yes);
    tecla(w->Arvore, Qt::Key_Delete);
    EXPECT_EQ(mensagens.lastText(), "Deseja realmente excluir este item do DOAR?");
    EXPECT_EQ(w->Modo, u'x');
    EXPECT_EQ(nos(w->Arvore), QStringList({"31.0  LINHA 31.0"}));
    EXPECT_FALSE(w->BtLimpar->isEnabled());

    // Limpar Tudo.
    mensagens.expect(msg::Answer::Yes);
    w->BtLimparTudo->click();
    EXPECT_EQ(mensagens.lastText(), "Deseja realmente limpar o DOAR?");
    EXPECT_EQ(w->Arvore->topLevelItemCount(), 0);
    EXPECT_FALSE(s.TemLinhas());
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// A node that links another line acts on that link only: Limpar says so and
// changes nothing, Excluir removes the one link; the linked line, its child
// line and their links stay.
TEST_F(UniDemonstrativoTest, ExcluirELimparNumNoDeVinculo) {
    ServicoModelo s = ServicoModelo::DaEmpresa(Modelo(DRE));
    ASSERT_TRUE(s.Grava(u'i', {"1.0", "LINHA 1", OrigemPlano}, {"1.1.01"}).feito());
    ASSERT_TRUE(s.Grava(u'i', {"1.1", "LINHA 1.1", OrigemPlano}, {"1.1.02"}).feito());
    ASSERT_TRUE(s.Grava(u'i', {"3.0", "LINHA 3", OrigemDemonstrativo}, {"1.0"}).feito());
    pri->Executa("CadDRE");
    TForDemonstrativo* w = editor(Modelo(DRE));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const auto selecionaVinculo = [&] {
        for (QTreeWidgetItemIterator it(w->Arvore); *it; ++it)
            if ((*it)->parent() && (*it)->parent()->text(0).startsWith("3.0") &&
                (*it)->text(0) == "1.0  LINHA 1") {
                w->Arvore->setCurrentItem(*it);
                return true;
            }
        return false;
    };
    const auto intacto = [&] {
        EXPECT_EQ(s.Codigos(), QStringList({"1.0", "1.1", "3.0"}));
        EXPECT_EQ(s.VinculosDaLinha("1.0"), QStringList({"1.1.01"}));
        EXPECT_EQ(s.VinculosDaLinha("1.1"), QStringList({"1.1.02"}));
    };

    ASSERT_TRUE(selecionaVinculo()) << nos(w->Arvore).join("|").toStdString();
    w->BtLimpar->click();
    EXPECT_EQ(mensagens.lastText(), "Este item é um vínculo. Não há vínculos para limpar!");
    intacto();
    EXPECT_EQ(s.VinculosDaLinha("3.0"), QStringList({"1.0"}));

    ASSERT_TRUE(selecionaVinculo());
    mensagens.expect(msg::Answer::Yes);
    w->BtExcluir->click();
    EXPECT_EQ(mensagens.lastText(), "Deseja realmente excluir o vínculo?");
    EXPECT_EQ(w->Modo, u'x');
    intacto();
    EXPECT_EQ(s.VinculosDaLinha("3.0"), QStringList());
    EXPECT_FALSE(selecionaVinculo()) << nos(w->Arvore).join("|").toStdString();
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace
