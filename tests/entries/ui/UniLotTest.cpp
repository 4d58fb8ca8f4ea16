// The batch register window, opened from its menu item as an operator opens
// it: a new batch pulls the period's entries and becomes the working batch,
// entries are recorded in it, it is given up, selected again, closed and
// reopened, with the running totals equal to a recalculation at every step.

#include "entries/ui/Lancamentos.h"
#include "entries/ui/UniLot.h"

#include "core/Acesso.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/ui/UniPri.h"
#include "entries/GravacaoLancamento.h"
#include "entries/Totais.h"
#include "platform/ui/FieldEntry.h"
#include "platform/db/Database.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/support/MensagensObservadas.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class UniLotTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        ASSERT_NO_FATAL_FAILURE(contas({
            {"1.1.01", 101, "CAIXA"},
            {"2.1.01", 201, "FORNECEDORES"},
            {"3.1.01", 301, "RECEITAS"}}));
        if (sistemaSql("UPDATE TbOpr SET emp_opr = 1 WHERE cod_opr = 1") == 0)
            sistemaSql("INSERT INTO TbOpr (cod_opr, nom_opr, emp_opr) VALUES (1, 'ZUVARU', 1)");
        RegistraJanelasLancamentos();
    }
    void TearDown() override {
        pri.reset();
        RemoveJanela(QStringLiteral("TForLot"));
        RemoveJanela(QStringLiteral("TForLan"));
        RemoveJanela(QStringLiteral("TForRecalculo"));
        JanelaCadastro::TearDown();
    }
    int sistemaSql(const QString& texto) {
        db::Query q;
        q.setDatabaseName(sistema());
        q.setSql(texto);
        return q.exec();
    }
    QVariant empresaValor(const QString& texto) {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql(texto);
        q.open();
        return q.eof() ? QVariant() : q.field(0).value();
    }
    QString loteDoOperador() {
        db::Query q;
        q.setDatabaseName(sistema());
        q.setSql("SELECT lot_opr FROM TbOpr WHERE cod_opr = 1");
        q.open();
        return q.field(0).asString();
    }
    void lancamento(const char* valor) {
        CartaoLancamento c;
        c.data = QDate(2024, 3, 15);
        Money::parseTyped(QString::fromLatin1(valor), c.valor);
        c.contaFiscalDebito = "1.1.01";
        c.contaFiscalCredito = "2.1.01";
        const RespostaGravacao r = ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c);
        ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    }
    QStringList tbtot() {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("SELECT COD_TOT, DEB_TOT, CRE_TOT FROM TbTot ORDER BY COD_TOT");
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.field(0).asString() + "=" + q.field(1).asMoney().format() + "/" + q.field(2).asMoney().format();
        return r;
    }
    // The totals as they stand equal what the recalculation makes of the rows.
    void totaisConferem(const char* passo) {
        const QStringList antes = tbtot();
        ASSERT_TRUE(RecalculaTotais(DiretorioEmpresa).isEmpty());
        EXPECT_EQ(antes, tbtot()) << passo;
    }
    // The register, opened from the main window's menu item "Lo&tes".
    TForLot* abrePeloMenu() {
        pri = std::make_unique<TForPri>();
        pri->AtualizaMenus();
        QAction* item = pri->Item(QStringLiteral("CadLot"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QCoreApplication::processEvents();
        for (QMdiSubWindow* s : pri->Mdi->subWindowList())
            if (auto* j = qobject_cast<TForLot*>(s->widget()))
                return j;
        return nullptr;
    }
    QPushButton* bt(TForLot* j, int n) { return j->findChild<QPushButton*>(QString("BtLot%1").arg(n)); }

    std::unique_ptr<TForPri> pri;
};

TEST_F(UniLotTest, CriaSelecionaLancaFechaEncerraEReabre) {
    lancamento("100,00");
    lancamento("50,00");
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(janela->TabelasAbertas);
    EXPECT_EQ(janela->windowTitle(), "Cadastro de Lotes");
    QStringList legendas;
    for (int n : {1, 2, 3, 8, 9, 10, 11, 4, 6, 5, 7})
        legendas << bt(janela, n)->text();
    EXPECT_EQ(legendas, (QStringList{"&Incluir", "&Alterar", "&Excluir", "Selecio&nar", "&Fechar", "En&cerrar",
                                     "&Recuperar", "&Listar", "Locali&zar", "&OK", "&Sair"}));

    // A new batch: the number proposed, the period's entries pulled in.
    bt(janela, 1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    EXPECT_EQ(janela->Ed_Num->text(), "001");
    EXPECT_FALSE(bt(janela, 8)->isEnabled());
    janela->Ed_Ano->setText("2024");
    janela->Ed_Inicio->setText("01/03/2024");
    janela->Ed_Fim->setText("31/03/2024");
    janela->Cb_Recuperar->setChecked(true);
    bt(janela, 5)->click();
    ASSERT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(empresaValor("SELECT STA_LOT FROM TbCtl WHERE NUM_LOT = '001/2024'").toString(), "A");
    EXPECT_EQ(LoteAtual.str(), "001/2024");
    EXPECT_EQ(loteDoOperador(), "001/2024");
    EXPECT_EQ(pri->TextoPainel(3), "L 0012024");
    EXPECT_TRUE(TabEmpresa->TbCtl.isOpen()); // the register stays open on its grid
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbLcl0012024").toInt(), 2);
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbLct").toInt(), 0);
    EXPECT_TRUE(db::Database::instance().exists(DiretorioEmpresa, "TbLcl0012024_x"));
    EXPECT_EQ(janela->Modo, u'i'); // ready for the next batch
    // The card proposes again, for the working year (no period set: this year).
    EXPECT_EQ(janela->Ed_Ano->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(janela->Ed_Num->text(), "001");
    totaisConferem("after the new batch");
    bt(janela, 7)->click();
    ASSERT_EQ(janela->Modo, u'x');
    EXPECT_TRUE(bt(janela, 8)->isEnabled());

    // Entries recorded while the batch is the working batch.
    lancamento("7,25");
    EXPECT_EQ(empresaValor("SELECT LOT_LCT FROM TbLct").toString(), "001/2024");
    totaisConferem("after an entry in the batch");

    // Given up, then selected again.
    ASSERT_TRUE(TabEmpresa->TbCtl.locate("NUM_LOT", {"001/2024"}));
    mensagens.expect(msg::Answer::Yes);
    bt(janela, 9)->click();
    EXPECT_EQ(LoteAtual.str(), "");
    EXPECT_EQ(loteDoOperador(), "");
    EXPECT_EQ(pri->TextoPainel(3), "");
    bt(janela, 8)->click();
    EXPECT_EQ(LoteAtual.str(), "001/2024");
    EXPECT_EQ(pri->TextoPainel(3), "L 0012024");
    bt(janela, 8)->click();
    EXPECT_EQ(mensagens.texts().last(), "Lote já está selecionado!");

    // Closed: the batch's rows join the journal, its table goes.
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    bt(janela, 10)->click();
    EXPECT_EQ(mensagens.texts().last(), "Encerramento do lote foi concluído!") << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(empresaValor("SELECT STA_LOT FROM TbCtl WHERE NUM_LOT = '001/2024'").toString(), "E");
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbLct WHERE LOT_LCT = '001/2024'").toInt(), 3);
    EXPECT_FALSE(db::Database::instance().exists(DiretorioEmpresa, "TbLcl0012024"));
    EXPECT_EQ(LoteAtual.str(), "");
    EXPECT_EQ(loteDoOperador(), "");
    EXPECT_EQ(janela->Modo, u'x');
    totaisConferem("after closing");
    EXPECT_EQ(tbtot(), (QStringList{"=157,25/157,25", "001/2024=157,25/157,25"}));
    bt(janela, 8)->click();
    EXPECT_EQ(mensagens.texts().last(), "Impossível selecionar lote encerrado!");

    // Reopened: open again, the working batch, its entries still in the journal.
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    bt(janela, 11)->click();
    EXPECT_EQ(mensagens.texts().last(), "Lote recuperado!") << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(empresaValor("SELECT STA_LOT FROM TbCtl WHERE NUM_LOT = '001/2024'").toString(), "A");
    EXPECT_EQ(LoteAtual.str(), "001/2024");
    EXPECT_EQ(pri->TextoPainel(3), "L 0012024");
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbLct WHERE LOT_LCT = '001/2024' AND ASS_OPR > 0").toInt(), 0);
    EXPECT_TRUE(db::Database::instance().exists(DiretorioEmpresa, "TbLcl0012024"));
    totaisConferem("after reopening");
    EXPECT_EQ(mensagens.pendingAnswers(), 0);
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();

    // Status drawn in colour.
    QStyleOptionViewItem o;
    janela->DBGrid1->cellStyler()(janela->DBGrid1->gridModel()->index(0, 0), o);
    EXPECT_EQ(o.palette.color(QPalette::Text), QColor(0, 255, 0));
}

// Deleting from the window takes the batch's journal rows and totals along,
// after the question; the working batch of this operator is refused.
TEST_F(UniLotTest, ExcluirPelaJanela) {
    sql("INSERT INTO TbCtl (NUM_LOT, STA_LOT) VALUES ('002/2024', 'A')");
    LoteAtual = "002/2024";
    lancamento("12,00");
    LoteAtual.clear();
    lancamento("1,00");
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(TabEmpresa->TbCtl.locate("NUM_LOT", {"002/2024"}));

    LoteAtual = "002/2024";
    bt(janela, 3)->click();
    EXPECT_EQ(mensagens.texts().last(), "Não é possível excluir um lote que está em uso!");
    LoteAtual.clear();

    mensagens.clear();
    {
        // The card the question stands over shows the batch's number and year.
        testsupport::MensagensObservadas pergunta;
        QStringList cartao;
        pergunta.aoMostrar = [&](const QString&) {
            for (const char* n : {"Ed_Num", "Ed_Ano"})
                cartao << janela->findChild<QLineEdit*>(n)->text();
        };
        pergunta.expect(msg::Answer::No);
        bt(janela, 3)->click();
        EXPECT_EQ(cartao, (QStringList{"002", "2024"}));
    }
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbCtl").toInt(), 1);
    EXPECT_EQ(empresaValor("SELECT ASS_OPR FROM TbCtl").toInt(), 0);

    mensagens.expect(msg::Answer::Yes);
    bt(janela, 3)->click();
    EXPECT_EQ(mensagens.texts().last(), "Deseja realmente excluir o lote e todos os seus lançamentos? ");
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbCtl").toInt(), 0);
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbLct").toInt(), 1);
    totaisConferem("after deleting");
    EXPECT_EQ(tbtot(), (QStringList{"=1,00/1,00"}));
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// The pull cannot start again while it runs, and asks for both dates.
TEST_F(UniLotTest, TransferenciaPedeAsDuasDatas) {
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    bt(janela, 1)->click();
    janela->Ed_Ano->setText("2024");
    janela->Ed_Fim->setText("");
    janela->Cb_Recuperar->setChecked(true);
    bt(janela, 5)->click();
    EXPECT_EQ(mensagens.texts().last(), "Informe as datas inicial e final para recuperar lançamentos!");
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbCtl").toInt(), 0);
    EXPECT_FALSE(janela->Transferindo());
}

} // namespace

namespace {

// While the pull runs its progress display is shown modal, and the pull
// cannot be started again from inside it.
TEST_F(UniLotTest, TransferenciaModalSemReentrada) {
    lancamento("10,00");
    lancamento("20,00");
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    ASSERT_NE(janela->Progresso, nullptr);
    EXPECT_FALSE(janela->Progresso->isVisible());
    QList<int> valores;
    bool modal = false, reentrou = true;
    QObject::connect(janela->Progresso->Barra, &QProgressBar::valueChanged, janela, [&](int v) {
        valores << v;
        modal = modal || (janela->Progresso->isVisible() && QApplication::activeModalWidget() == janela->Progresso);
        if (v > 0)
            reentrou = janela->TransfereLancamentos("001/2024");
    });
    bt(janela, 1)->click();
    janela->Ed_Ano->setText("2024");
    janela->Ed_Inicio->setText("01/03/2024");
    janela->Ed_Fim->setText("31/03/2024");
    janela->Cb_Recuperar->setChecked(true);
    bt(janela, 5)->click();
    EXPECT_TRUE(modal);
    EXPECT_FALSE(reentrou);
    EXPECT_EQ(valores.last(), 2);
    EXPECT_EQ(janela->Progresso->Barra->maximum(), 2);
    EXPECT_FALSE(janela->Progresso->isVisible());
    EXPECT_FALSE(janela->Transferindo());
    EXPECT_EQ(empresaValor("SELECT COUNT(*) FROM TbLcl0012024").toInt(), 2);
    totaisConferem("after the pull");
}

// Altering: a batch with its own table keeps its period; the limits change.
TEST_F(UniLotTest, AlterarMantemOPeriodoDeLoteComTabela) {
    sql("INSERT INTO TbCtl (NUM_LOT, STA_LOT, INI_LOT, FIM_LOT) VALUES ('001/2024', 'A', '2024-03-01', '2024-03-31')");
    sql("INSERT INTO TbCtl (NUM_LOT, STA_LOT) VALUES ('002/2024', 'A')");
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(TabEmpresa->TbCtl.locate("NUM_LOT", {"001/2024"}));
    bt(janela, 8)->click(); // selected: its table exists now
    ASSERT_EQ(LoteAtual.str(), "001/2024");
    bt(janela, 2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_EQ(janela->Ed_Inicio->text(), "01/03/2024");
    EXPECT_FALSE(janela->Ed_Inicio->isEnabled());
    EXPECT_FALSE(janela->Ed_Fim->isEnabled());
    EXPECT_FALSE(janela->Cb_Recuperar->isEnabled());
    EXPECT_FALSE(bt(janela, 8)->isEnabled());
    janela->Ed_Deb->setText("1.500,00");
    bt(janela, 5)->click();
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(empresaValor("SELECT DEB_LOT FROM TbCtl WHERE NUM_LOT = '001/2024'").toDouble(), 1500.0);
    EXPECT_EQ(empresaValor("SELECT INI_LOT FROM TbCtl WHERE NUM_LOT = '001/2024'").toString(), "2024-03-01");
    EXPECT_EQ(empresaValor("SELECT ASS_OPR FROM TbCtl WHERE NUM_LOT = '001/2024'").toInt(), 0);

    ASSERT_TRUE(TabEmpresa->TbCtl.locate("NUM_LOT", {"002/2024"}));
    bt(janela, 2)->click();
    EXPECT_TRUE(janela->Ed_Inicio->isEnabled());
    bt(janela, 7)->click();
    EXPECT_EQ(janela->Modo, u'x');
}

// A fixed account or group typed by structural code, by reduced code or by
// name; a group is accepted.
TEST_F(UniLotTest, LocalizaGrupo) {
    ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('1.1.00', 100, 'ATIVO "
                     "CIRCULANTE', 'S')"));
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    for (const char* texto : {"1.1.00", "ATIVO CIRCULANTE"})
        EXPECT_TRUE(janela->LocalizaGrupo(QString::fromUtf8(texto)).endsWith("ATIVO CIRCULANTE")) << texto;
    const QString reduzido = janela->LocalizaGrupo(FormataReduzido(301));
    EXPECT_TRUE(reduzido.endsWith("RECEITAS")) << reduzido.toStdString();
}

// Listar hands the register to the listings library, which writes a PDF of it.
TEST_F(UniLotTest, ListagemEmPdf) {
    usaPelmora();
    sql("INSERT INTO TbCtl (NUM_LOT, STA_LOT) VALUES ('007/2024', 'A')");
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    bt(janela, 4)->click();
    const QStringList textos = listagens();
    ASSERT_EQ(textos.size(), 1) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(textos[0].contains("007/2024"));
}

} // namespace

namespace {

// Encerrar asks for the closing's right, Recuperar for the register's
// insertion; refused, nothing changes.
TEST_F(UniLotTest, AcessoRecusadoNaoMudaNada) {
    sql("INSERT INTO TbCtl (NUM_LOT, STA_LOT) VALUES ('001/2024', 'A')");
    sql("INSERT INTO TbCtl (NUM_LOT, STA_LOT) VALUES ('002/2024', 'E')");
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    QList<QPair<int, QString>> pedidos;
    DefineLiberacaoAcesso([&](int op, const QString& modulo) {
        pedidos.append({op, modulo});
        return false;
    });
    NivelOperador = 3;
    ASSERT_TRUE(TabEmpresa->TbCtl.locate("NUM_LOT", {"001/2024"}));
    bt(janela, 10)->click();
    ASSERT_TRUE(TabEmpresa->TbCtl.locate("NUM_LOT", {"002/2024"}));
    bt(janela, 11)->click();
    NivelOperador = 0;
    DefineLiberacaoAcesso({});
    EXPECT_EQ(pedidos, (QList<QPair<int, QString>>{{Pesquisa, "ENC_LOT"}, {Inclusao, "CAD_LOT"}}));
    EXPECT_EQ(empresaValor("SELECT STA_LOT FROM TbCtl WHERE NUM_LOT = '001/2024'").toString(), "A");
    EXPECT_EQ(empresaValor("SELECT STA_LOT FROM TbCtl WHERE NUM_LOT = '002/2024'").toString(), "E");
    EXPECT_FALSE(ui::pressionado(bt(janela, 10)));
    EXPECT_FALSE(ui::pressionado(bt(janela, 11)));
    EXPECT_EQ(janela->Modo, u'x');
}

} // namespace

namespace {

// The fixed debit account: shown by name, by its code on entering the box,
// changed by typing another code and Enter, saved by its structural code.
TEST_F(UniLotTest, GrupoADebitoNaFicha) {
    sql("INSERT INTO TbCtl (NUM_LOT, STA_LOT, GRD_LOT) VALUES ('001/2024', 'A', '1.1.01')");
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    pri->show();
    QApplication::setActiveWindow(pri.get());
    bt(janela, 2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_TRUE(janela->Ed_GDe->text().endsWith("CAIXA")) << janela->Ed_GDe->text().toStdString();
    ui::enterField(janela->Ed_GDe);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->Ed_GDe->text(), "1.1.01");
    janela->Ed_GDe->setText("3.1.01");
    QTest::keyClick(janela->Ed_GDe, Qt::Key_Return);
    EXPECT_EQ(janela->GrupoDebito, "3.1.01");
    EXPECT_TRUE(janela->Ed_GDe->text().endsWith("RECEITAS")) << janela->Ed_GDe->text().toStdString();
    bt(janela, 5)->click();
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(empresaValor("SELECT GRD_LOT FROM TbCtl").toString(), "3.1.01");
}

// A fixed account typed over and left by the mouse, Page Down or Ok is
// resolved before the batch is saved: the register holds what the card shows.
TEST_F(UniLotTest, ContaFixaRedigitadaDeixadaDeQualquerModo) {
    sql("INSERT INTO TbCtl (NUM_LOT, STA_LOT, GRD_LOT) VALUES ('001/2024', 'A', '1.1.01')");
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    pri->show();
    QApplication::setActiveWindow(pri.get());
    for (const QString modo : {"mouse", "PageDown", "Ok"}) {
        SCOPED_TRACE(modo.toStdString());
        bt(janela, 2)->click();
        ASSERT_EQ(janela->Modo, u'a');
        ui::enterField(janela->Ed_GDe);
        janela->Ed_GDe->selectAll();
        QTest::keyClicks(janela->Ed_GDe, modo == "Ok" ? "1.1.01" : "3.1.01");
        EXPECT_TRUE(janela->GrupoDebito.isEmpty()) << "the held code goes with the first key";
        if (modo == "mouse") {
            QTest::mouseClick(janela->Ed_CCD, Qt::LeftButton);
            EXPECT_TRUE(janela->Ed_GDe->text().endsWith("RECEITAS")) << janela->Ed_GDe->text().toStdString();
            bt(janela, 5)->click();
        } else if (modo == "PageDown") {
            QTest::keyClick(janela->Ed_GDe, Qt::Key_PageDown);
        } else {
            bt(janela, 5)->click();
        }
        EXPECT_EQ(janela->Modo, u'x');
        EXPECT_EQ(empresaValor("SELECT GRD_LOT FROM TbCtl").toString(), modo == "Ok" ? "1.1.01" : "3.1.01");
    }
}

// A batch whose totals hold ten digits: the register's grid and the card's
// total fields show every digit.
TEST_F(UniLotTest, TotaisGrandesInteirosNaTela) {
    ASSERT_EQ(
        testsupport::executaSql(
            DiretorioEmpresa,
            "INSERT INTO TbCtl (NUM_LOT, STA_LOT, INI_LOT, FIM_LOT) VALUES ('001/2024', 'A', '2024-03-01', "
            "'2024-03-31')"),
        1);
    ASSERT_EQ(testsupport::executaSql(
                  DiretorioEmpresa,
                  "INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) VALUES ('001/2024', 1234567890.12, "
                  "1235651441.71)"),
              1);
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    ui::TDB3DGrid* grade = janela->DBGrid1;
    QAbstractItemModel* m = grade->model();
    grade->gridModel()->reload();
    ASSERT_GE(m->rowCount(), 1);
    grade->grab(); // the cells are drawn
    QCoreApplication::processEvents();
    QStringList vistas;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString titulo = m->headerData(c, Qt::Horizontal).toString();
        if (!titulo.startsWith("Total a"))
            continue;
        const QString figura = m->index(0, c).data().toString();
        vistas << figura;
        EXPECT_GE(grade->columnWidth(c), grade->fontMetrics().horizontalAdvance(figura) + 5)
            << titulo.toStdString() << ": " << figura.toStdString();
    }
    EXPECT_EQ(vistas, (QStringList{"1234567890,12", "1235651441,71"}));

    bt(janela, 2)->click(); // Alterar: the card with its totals
    ASSERT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
    QCoreApplication::processEvents();
    for (QLineEdit* e : {janela->Ed_TotalDeb, janela->Ed_TotalCred}) {
        ASSERT_TRUE(e->text().startsWith("1.23")) << e->text().toStdString();
        EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 4)
            << e->objectName().toStdString() << ": " << e->text().toStdString();
    }
    bt(janela, 7)->click(); // Sair
}

} // namespace

namespace {

// The period a new batch proposes is replaced whole by what is typed, the
// start date reached by key or by the mouse: "2/1/25" is saved as
// 02/01/2025 or refused, never merged into the proposed date.
TEST_F(UniLotTest, PeriodoPropostoSubstituidoInteiro) {
    TForLot* janela = abrePeloMenu();
    ASSERT_NE(janela, nullptr);
    pri->show();
    QApplication::setActiveWindow(pri.get());
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "key");
        mensagens.clear();
        const int antes = empresaValor("SELECT COUNT(*) FROM TbCtl").toInt();
        bt(janela, 1)->click(); // Incluir
        ASSERT_EQ(janela->Modo, u'i');
        const QString proposta = janela->Ed_Inicio->text();
        ASSERT_TRUE(proposta.startsWith("01/")) << proposta.toStdString();
        if (mouse) {
            QTest::mouseClick(janela->Ed_Inicio, Qt::LeftButton, {},
                              QPoint(4, janela->Ed_Inicio->height() / 2));
        } else {
            ui::enterField(janela->Ed_Ano);
            QTest::keyClick(janela->Ed_Ano, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), janela->Ed_Inicio);
        QTest::keyClicks(janela->Ed_Inicio, "2/1/25");
        janela->Ed_Fim->setText("31/12/2999"); // far enough for a merged start to pass
        bt(janela, 5)->click();                // Ok
        if (empresaValor("SELECT COUNT(*) FROM TbCtl").toInt() > antes) {
            EXPECT_EQ(empresaValor("SELECT INI_LOT FROM TbCtl ORDER BY NUM_LOT DESC").toDate(),
                      QDate(2025, 1, 2))
                << janela->Ed_Inicio->text().toStdString();
        } else {
            EXPECT_FALSE(mensagens.texts().isEmpty()) << "refused in words";
        }
        bt(janela, 7)->click(); // Sair
        ASSERT_EQ(janela->Modo, u'x');
    }
}

} // namespace
