// The year-end closing window: opened from its menu item, a year closed from
// the card with the keyboard, the closing entries seen in the entry window,
// the closings listed by the books library and the closing cancelled.
#include "entries/ui/Lancamentos.h"
#include "entries/ui/UniEnc.h"
#include "entries/ui/UniFilter.h"
#include "entries/ui/UniLan.h"

#include "core/Ligacoes.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/ui/UniPri.h"
#include "entries/Totais.h"
#include "platform/ui/FieldEntry.h"
#include "platform/text/Dates.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/app/SeletorModal.h"
#include "tests/entries/ui/CartaoDoEncerramento.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// The chart the closings stand on: the balance sheet's groups 1 and 2, the
// accumulated profit and loss accounts, and the result group 3.
const struct {
    const char* codigo;
    int reduzido;
    const char* nome;
} PlanoDoEncerramento[] = {
    {"1", 1, "ATIVO"},
    {"1.1.01", 101, "CAIXA"},
    {"2", 2, "PASSIVO"},
    {"2.3.01", 231, "LUCROS ACUMULADOS"},
    {"2.3.02", 232, "PREJUIZOS ACUMULADOS"},
    {"3", 3, "RESULTADO"},
    {"3.1.01", 311, "RECEITAS"},
    {"3.1.02", 312, "DESPESAS"}};

// The company closes its years into one account (position 51 of its
// configuration).
void MarcaContaUnica() {
    db::Table& emp = TabPadroes->TbEmp;
    ASSERT_TRUE(emp.locate("cod_emp", {1}));
    ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
    cfg.defineMarcado(51, true);
    ASSERT_EQ(emp.edit(), db::EditResult::Granted);
    emp.field("cfg_emp").setString(cfg.codifica());
    ASSERT_TRUE(emp.post());
}

class UniEncTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        for (const auto& c : PlanoDoEncerramento)
            ASSERT_NO_FATAL_FAILURE(contas({{c.codigo, c.reduzido, c.nome}}));
        lanca(1, "1.1.01", "3.1.01", "5.000,00");
        lanca(2, "3.1.02", "1.1.01", "3.000,00");
        RegistraJanelasLancamentos();
    }
    void TearDown() override {
        pri.reset();
        RemoveJanela("TForEnc");
        RemoveJanela("TForLan");
        RemoveJanela("TForRecalculo");
        bibliotecas::DefineReferencias({});
        JanelaCadastro::TearDown();
    }
    void lanca(int numero, const char* debito, const char* credito, const char* valor) {
        Lancamento l;
        l.numero = numero;
        l.data = QDate(2024, 5, 10);
        l.contaFiscalDebito = debito;
        l.contaFiscalCredito = credito;
        Money::parseTyped(valor, l.valor);
        l.plano = 1;
        entriestest::insereNoDiario(DiretorioEmpresa, l);
    }
    QStringList diario() {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("SELECT NUM_LCT, CFD_LCT, CFC_LCT, VAL_LCT, ENC_LCT FROM TbLct ORDER BY NUM_LCT");
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << QString("%1 D=%2 C=%3 %4 E=%5")
                     .arg(q.field(0).asInteger())
                     .arg(q.field(1).asString().trimmed(), q.field(2).asString().trimmed(),
                          q.field(3).asMoney().format())
                     .arg(q.field(4).asInteger());
        return r;
    }
    // Types into the field that has the focus and presses Enter there.
    void digita(const QString& texto) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClicks(foco, texto);
        enter();
    }
    // The company closes its years into one account (position 51 of its
    // configuration).
    void contaUnica() { ASSERT_NO_FATAL_FAILURE(MarcaContaUnica()); }
    // A closing window shown and active, as the menu leaves it.
    void abre(TForEnc*& janela) {
        janela = new TForEnc;
        janela->show();
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
    }
    void enter() {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClick(foco, Qt::Key_Return);
    }
    // A closing of the year's result group into the accumulated accounts.
    static CartaoEncerramento cartaoDoAno(int ano) {
        CartaoEncerramento c;
        c.inicio = QDate(ano, 1, 1);
        c.fim = c.dataLancamentos = QDate(ano, 12, 31);
        c.contaLucro = "2.3.01";
        c.contaPrejuizo = "2.3.02";
        c.grupos = {"3"};
        return c;
    }

    std::unique_ptr<TForPri> pri;
};

TEST_F(UniEncTest, ClosesAYearSeesListsAndCancelsIt) {
    pri = std::make_unique<TForPri>();
    pri->show();
    pri->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    pri->AtualizaMenus();
    QAction* item = pri->Item("EncLan");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(pri->ItensAguardandoJanela().contains("EncLan (TForEnc)"));
    item->trigger();
    mensagens.clear(); // what the main window said at its start
    auto* janela = qobject_cast<TForEnc*>(pri->Filha("TForEnc"));
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(janela->TabelasAbertas);
    EXPECT_EQ(janela->windowTitle(), "Encerramento de Exercícios");
    EXPECT_FALSE(janela->ContaUnica());
    EXPECT_TRUE(janela->RG_ForEnc->isHidden());
    EXPECT_EQ(janela->Cb_Tipo->count(), 1); // no managerial chart

    // A new closing, typed from the keyboard.
    janela->BtIncluir->click();
    EXPECT_EQ(janela->Modo, u'i');
    const QString ano = QString::number(QDate::currentDate().year());
    EXPECT_EQ(janela->Ed_Data1->text(), "01/01/" + ano);
    EXPECT_EQ(janela->Ed_DataEnc->text(), "31/12/" + ano);
    janela->Ed_Data1->setText("01/01/2024");
    janela->Ed_Data2->setText("31/12/2024");
    janela->Ed_DataEnc->clear();
    ui::enterField(janela->Ed_DataEnc); // an empty entries' date takes the period's last day
    EXPECT_EQ(janela->Ed_DataEnc->text(), "31/12/2024");
    janela->Ed_DataEnc->setText("01/01/2025");
    enter(); // after the period: refused, the focus stays
    EXPECT_TRUE(mensagens.lastText().startsWith("Erro na data do encerramento."));
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_DataEnc);
    janela->Ed_DataEnc->setText("31/12/2024");
    ui::enterField(janela->Ed_ContaLucro);
    enter(); // an empty account is refused
    EXPECT_TRUE(mensagens.lastText().startsWith("Informe a conta de lucro acumulado"));
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_ContaLucro);
    digita("2.3.01");
    EXPECT_EQ(janela->ContaLucro, "2.3.01");
    EXPECT_EQ(janela->ReduzidoLucro, 231);
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_ContaPreju);
    digita("2.3.02");
    EXPECT_EQ(janela->ContaPreju, "2.3.02");

    // The groups grid: the balance sheet's groups are never offered, not
    // even by the picker.
    QStringList oferecidos;
    InstalaSeletorRegistros([&](const QString& titulo, db::Dataset& dados, const QStringList&, const QStringList&,
                                bool, QStringList& chaves, const QString&) {
        EXPECT_EQ(titulo, "Seleciona Grupo");
        auto& q = dynamic_cast<db::Query&>(dados);
        for (q.first(); !q.eof(); q.next())
            oferecidos << q.field("cde_pla").asString();
        chaves.clear();
    });
    ui::enterField(janela->GradeGrupos);
    janela->GradeGrupos->setCurrentCell(0, 0);
    janela->GradeGrupos->setItem(0, 0, new QTableWidgetItem("1"));
    enter();
    EXPECT_EQ(mensagens.lastText(), "Grupo não encontrado!");
    EXPECT_EQ(oferecidos, QStringList{"3"});
    InstalaSeletorRegistros({});
    janela->GradeGrupos->item(0, 0)->setText("3");
    enter(); // resolved, a new row below
    EXPECT_EQ(janela->GradeOculta->item(0, 0)->text(), "3");
    EXPECT_EQ(janela->GradeGrupos->item(0, 1)->text(), "RESULTADO");
    EXPECT_EQ(janela->GradeGrupos->rowCount(), 2);
    enter(); // Enter on the empty last row removes it and presses Ok
    EXPECT_EQ(janela->GradeGrupos->rowCount(), 1);
    // The refused entries' date is the one error shown.
    EXPECT_EQ(mensagens.count(msg::Kind::Error), 1) << mensagens.texts().join("|").toStdString();

    EXPECT_EQ(diario(), (QStringList{"1 D=1.1.01 C=3.1.01 5.000,00 E=0", "2 D=3.1.02 C=1.1.01 3.000,00 E=0",
                                     "3 D=2.3.01 C=3.1.02 3.000,00 E=1", "4 D=3.1.01 C=2.3.01 5.000,00 E=1"}))
        << diario().join("\n").toStdString();
    EXPECT_EQ(janela->Modo, u'i'); // ready for the next closing
    EXPECT_TRUE(janela->Ed_ContaLucro->text().isEmpty());
    janela->BtSair->click();
    ASSERT_EQ(janela->tabela().recordCount(), 1);
    EXPECT_EQ(janela->tabela().field("gru_enc").asString(), "3");

    // The closing entries in the entry window.
    pri->Executa("LanLan");
    auto* lan = qobject_cast<TForLan*>(pri->Filha("TForLan"));
    ASSERT_NE(lan, nullptr);
    EXPECT_EQ(lan->DBGrid1->gridModel()->rowCount(), 4);
    lan->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Listed through the books library.
    LigaServicosBibliotecas(); // the program hands the libraries its tables
    bibliotecas::DefinePastaBibliotecas(testsupport::programDir());
    qputenv("CONTAB_PASTA_RELATORIOS", QFile::encodeName(pasta.file("relatorios")));
    MostraStatus("ocupado");
    janela->BtListar->click();
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    EXPECT_FALSE(mensagens.texts().join("|").contains("Erro na carga")) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(pri->TextoPainel(1), ""); // the status text cleared once the library has run
    const QStringList pdfs = QDir(pasta.file("relatorios")).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    QProcess p;
    p.start("/usr/bin/pdftotext", {"-layout", QDir(pasta.file("relatorios")).filePath(pdfs.first()), "-"});
    p.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains("Listagem de Encerramentos de Exercícios"));

    // Altered: the closing is written again with the new entries' date.
    janela->BtAlterar->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_EQ(janela->NumeroAlterado, 1);
    EXPECT_EQ(janela->ContaLucro, "2.3.01");
    EXPECT_EQ(janela->GradeOculta->item(0, 0)->text(), "3");
    janela->Ed_DataEnc->setText("30/12/2024");
    janela->BtOk->click();
    EXPECT_EQ(janela->Modo, u'x');
    ASSERT_EQ(janela->tabela().recordCount(), 1);
    EXPECT_EQ(janela->tabela().field("dle_enc").asDate(), QDate(2024, 12, 30));
    EXPECT_EQ(diario().size(), 4);

    // Cancelled: the journal and the totals as they were.
    mensagens.expect(msg::Answer::Yes);
    janela->BtExcluir->click();
    EXPECT_TRUE(mensagens.lastText().startsWith("Deseja realmente cancelar este encerramento"))
        << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(diario(), (QStringList{"1 D=1.1.01 C=3.1.01 5.000,00 E=0", "2 D=3.1.02 C=1.1.01 3.000,00 E=0"}));
    EXPECT_EQ(janela->tabela().recordCount(), 0);
    const TotaisDaLinha t = LeTotais(DiretorioEmpresa, QString());
    EXPECT_EQ(t.debito.format(), "8.000,00");
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_FALSE(janela->BtExcluir->isChecked());
    janela->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bibliotecas::biblioteca(bibliotecas::Biblioteca::Relatorios).carregada());
}

// The single closing account: its fields show only when the company uses
// it, and the side choice opens once an account is found.
// The groups grid takes typed text: "3" and Enter chooses group 3. F2 in
// the grid is the grid's own (edit the cell), never the main window's
// company window; the grid shows more than a row and a half.
TEST_F(UniEncTest, GroupsGridTakesTypedText) {
    pri = std::make_unique<TForPri>();
    pri->show();
    pri->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    pri->AtualizaMenus();
    pri->Item("EncLan")->trigger();
    mensagens.clear();
    auto* janela = qobject_cast<TForEnc*>(pri->Filha("TForEnc"));
    ASSERT_NE(janela, nullptr);
    janela->BtIncluir->click();
    ui::enterField(janela->GradeGrupos);
    janela->GradeGrupos->setCurrentCell(0, 0);
    QTest::keyClicks(QApplication::focusWidget(), "3");
    enter();
    EXPECT_EQ(janela->GradeOculta->item(0, 0) ? janela->GradeOculta->item(0, 0)->text() : QString(), "3")
        << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->GradeGrupos->rowCount(), 2);
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    // F2 on the new row is the main window's Empresas, as from a field.
    ASSERT_EQ(QApplication::focusWidget(), janela->GradeGrupos);
    ASSERT_NE(pri->Item("EmpArq"), nullptr);
    // The menu item is enabled here as it is for an operator who may open it;
    // F2 typed in a card field still reaches it.
    pri->Item("EmpArq")->setEnabled(true);
    QObject::disconnect(pri->Item("EmpArq"), &QAction::triggered, nullptr, nullptr);
    QSignalSpy empresas(pri->Item("EmpArq"), &QAction::triggered);
    ui::enterField(janela->Ed_Data1);
    QTest::keyClick(janela->Ed_Data1, Qt::Key_F2);
    EXPECT_EQ(empresas.count(), 1);
    ui::enterField(janela->GradeGrupos);
    QTest::keyClick(janela->GradeGrupos, Qt::Key_F2);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), janela->GradeGrupos) << "no cell editor opens";
    EXPECT_EQ(empresas.count(), 2) << "F2 is the company window's from the grid too";
    EXPECT_GE(janela->GradeGrupos->viewport()->height(), 3 * janela->GradeGrupos->rowHeight(0));
    janela->Sair();
}

// In a chart typed with a mask the groups are "3.0.00.000": their first level
// typed alone chooses them, without the picker.
TEST_F(UniEncTest, AGroupIsChosenByItsFirstLevel) {
    ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('4.0.00.000', 0, 'DESPESAS', "
                     "'S')"));
    int picker = 0;
    InstalaSeletorRegistros([&](const QString&, db::Dataset&, const QStringList&, const QStringList&, bool,
                                QStringList& chaves, const QString&) {
        ++picker;
        chaves.clear();
    });
    TForEnc* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(abre(janela));
    janela->BtIncluir->click();
    ui::enterField(janela->GradeGrupos);
    janela->GradeGrupos->setCurrentCell(0, 0);
    QTest::keyClicks(QApplication::focusWidget(), "4");
    enter();
    InstalaSeletorRegistros({});
    EXPECT_EQ(picker, 0);
    EXPECT_EQ(janela->GradeOculta->item(0, 0) ? janela->GradeOculta->item(0, 0)->text() : QString(), "4.0.00.000");
    EXPECT_EQ(janela->GradeGrupos->item(0, 1) ? janela->GradeGrupos->item(0, 1)->text() : QString(), "DESPESAS");
    janela->Sair();
    janela->close();
}

// In Ed_Data1 the Up arrow moves back only while the chart list is enabled.
TEST_F(UniEncTest, UpArrowInTheFirstDate) {
    TForEnc* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(abre(janela));
    EXPECT_LE(janela->minimumSizeHint().height(), 800) << "fits a 1280x800 screen";
    EXPECT_LE(janela->minimumSizeHint().width(), 1280);
    janela->BtIncluir->click();
    ui::enterField(janela->Ed_Data1);
    QTest::keyClick(janela->Ed_Data1, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), janela->Cb_Tipo);
    janela->Cb_Tipo->setEnabled(false); // as while altering
    ui::enterField(janela->Ed_Data1);
    QTest::keyClick(janela->Ed_Data1, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_Data1);
    janela->close();
}

// The dates a new closing proposes are replaced whole, whether the field is
// reached by a click or by key: "2/1/25" typed over "31/12/2026" never reads
// as another date.
TEST_F(UniEncTest, ProposedDatesAreReplacedWhole) {
    TForEnc* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(abre(janela));
    janela->BtIncluir->click();
    for (ui::MaskEdit* campo : {janela->Ed_Data1, janela->Ed_Data2, janela->Ed_DataEnc}) {
        for (const bool mouse : {false, true}) {
            SCOPED_TRACE((campo->objectName() + (mouse ? " mouse" : " key")).toStdString());
            ASSERT_TRUE(datas::fromText(campo->text()).isValid()) << "a date proposed";
            ui::enterField(janela->Cb_Tipo);
            if (mouse)
                QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(4, campo->height() / 2));
            else
                ui::enterField(campo);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), campo);
            const QString proposta = campo->text();
            QTest::keyClicks(campo, "2/1/25");
            const QDate lida = datas::fromText(campo->text());
            EXPECT_TRUE(!lida.isValid() || lida == QDate(2025, 1, 2)) << campo->text().toStdString();
            campo->propose(proposta); // as a new card proposes it again
        }
    }
    janela->close();
}

// The history memos take the caret after their last character, entered by
// key or by a click, so "X" typed ends the history; Page Down in a memo
// presses Ok and the closing is written with both histories as typed.
TEST_F(UniEncTest, MemosAppendAndPageDownPressesOk) {
    TForEnc* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(abre(janela));
    janela->BtIncluir->click();
    janela->Ed_Data1->setText("01/01/2024");
    janela->Ed_Data2->setText("31/12/2024");
    janela->Ed_DataEnc->setText("31/12/2024");
    ui::enterField(janela->Ed_ContaLucro);
    digita("2.3.01");
    digita("2.3.02");
    ui::enterField(janela->GradeGrupos);
    janela->GradeGrupos->setCurrentCell(0, 0);
    QTest::keyClicks(QApplication::focusWidget(), "3");
    enter();
    ASSERT_EQ(janela->GradeOculta->item(0, 0) ? janela->GradeOculta->item(0, 0)->text() : QString(), "3");
    for (QPlainTextEdit* memo : {janela->ed_HVLucro, janela->ed_HVPreju}) {
        for (const bool mouse : {false, true}) {
            SCOPED_TRACE((memo->objectName() + (mouse ? " mouse" : " key")).toStdString());
            memo->setPlainText("PRIMEIRA LINHA");
            ui::enterField(janela->ed_HPLucros);
            if (mouse)
                QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
            else
                ui::enterField(memo);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), memo);
            QTest::keyClicks(memo, "X");
            EXPECT_EQ(memo->toPlainText(), "PRIMEIRA LINHAX");
        }
    }
    QTest::keyClick(janela->ed_HVPreju, Qt::Key_Return); // a line break, then Page Down: none kept
    QTest::keyClick(janela->ed_HVPreju, Qt::Key_PageDown);
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    ASSERT_EQ(janela->tabela().recordCount(), 1);
    EXPECT_EQ(janela->tabela().field("hvc_enc").asString(), "PRIMEIRA LINHAX\r\n");
    EXPECT_EQ(janela->tabela().field("hvd_enc").asString(), "PRIMEIRA LINHAX\r\n");
    janela->close();
}

// Up moves back through the card's fields; the chart list keeps Up for its
// choice and never leaves by it.
TEST_F(UniEncTest, UpMovesBackThroughTheCard) {
    TForEnc* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(abre(janela));
    janela->BtIncluir->click();
    // The accounts given: an account left empty refuses every way out.
    ui::enterField(janela->Ed_ContaLucro);
    digita("2.3.01");
    digita("2.3.02");
    const std::pair<QWidget*, QWidget*> casos[] = {
        {janela->Ed_Data2, janela->Ed_Data1},        {janela->Ed_DataEnc, janela->Ed_Data2},
        {janela->Ed_ContaLucro, janela->Ed_DataEnc}, {janela->Ed_ContaPreju, janela->Ed_ContaLucro},
        {janela->ed_HPLucros, janela->Ed_ContaPreju}, {janela->ed_HPPreju, janela->ed_HPLucros},
        {janela->ed_HVLucro, janela->ed_HPPreju},    {janela->ed_HVPreju, janela->ed_HVLucro},
        {janela->ed_Red, janela->ed_HVPreju},        {janela->Cb_Tipo, janela->Cb_Tipo},
    };
    for (const auto& [de, para] : casos) {
        SCOPED_TRACE(de->objectName().toStdString());
        ui::enterField(de);
        ASSERT_EQ(QApplication::focusWidget(), de);
        QTest::keyClick(de, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), para);
    }
    EXPECT_EQ(janela->Cb_Tipo->currentIndex(), 0);
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    janela->close();
}

// Entering a field that shows a name shows the code behind it, selected, so
// that a code typed replaces it; the entry filter's values show selected, or
// empty when 0. The closing's fields come from a stored closing being
// altered, the filter's from what was typed and left.
TEST_F(UniEncTest, EnteringAFieldShowsWhatIsTypedOver) {
    ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('2.3.09', 239, 'ENCERRAMENTO', "
                     "'A')"));
    ASSERT_EQ(1, sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (5, 'PREJUIZO DO ANO')"));
    ASSERT_EQ(1, sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (6, 'LUCRO DO ANO')"));
    ASSERT_EQ(1, sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (8, 'ENCERRAMENTO DO ANO')"));
    ASSERT_EQ(1, sql("INSERT INTO TbReD (cod_red, nom_red) VALUES (9, 'RESULTADO')"));
    ASSERT_EQ(1, sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('01', 'ADMINISTRACAO')"));
    ASSERT_NO_FATAL_FAILURE(contaUnica());
    CartaoEncerramento c = cartaoDoAno(2024);
    c.contaUnica = "2.3.09";
    c.historicoPrejuizo = 5;
    c.historicoLucro = 6;
    c.historicoUnica = 8;
    c.receitaDespesa = 9;
    ASSERT_TRUE(ServicoEncerramento(AmbienteEncerramento::doContexto()).encerra(c).gravado());

    auto* lan = new TForLan;
    lan->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(lan->TabelasAbertas);
    TForFilter filtro(TabEmpresa->TbLan, lan);
    filtro.show();
    QApplication::setActiveWindow(&filtro);
    const std::pair<QLineEdit*, const char*> digitados[] = {{filtro.Ed_ContaDebito, "101"},
                                                            {filtro.Ed_ContaCredito, "1.1.01"},
                                                            {filtro.Ed_Custos, "01"},
                                                            {filtro.Ed_ValorIni, "0,00"},
                                                            {filtro.Ed_ValorFim, "150,00"}};
    for (const auto& [campo, texto] : digitados) {
        ui::enterField(campo);
        QTest::keyClicks(campo, texto);
    }
    ui::enterField(filtro.Ed_DataIni); // leaving the last one resolves it

    auto* enc = new TForEnc;
    enc->show();
    ASSERT_TRUE(enc->tabela().locate("num_enc", {1}));
    enc->BtAlterar->click();
    ASSERT_EQ(enc->Modo, u'a');
    ASSERT_NE(enc->Ed_ContaLucro->text(), "2.3.01") << "the account shows by its name";

    struct Caso {
        QWidget* janela;
        QLineEdit* campo;
        const char* mostrado;
    };
    const Caso casos[] = {
        {&filtro, filtro.Ed_ContaDebito, "1.1.01"},
        {&filtro, filtro.Ed_ContaCredito, "1.1.01"},
        {&filtro, filtro.Ed_Custos, "01"},
        {&filtro, filtro.Ed_ValorIni, ""},
        {&filtro, filtro.Ed_ValorFim, "150,00"},
        {enc, enc->Ed_ContaLucro, "2.3.01"},
        {enc, enc->Ed_ContaPreju, "2.3.02"},
        {enc, enc->ed_ContaEnc, "2.3.09"},
        {enc, enc->ed_HPLucros, "6"},
        {enc, enc->ed_HPPreju, "5"},
        {enc, enc->ed_HPEnc, "8"},
        {enc, enc->ed_Red, "9"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE((caso.janela->objectName() + "." + caso.campo->objectName()).toStdString());
        QApplication::setActiveWindow(caso.janela);
        ui::enterField(caso.campo);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), caso.campo);
        EXPECT_EQ(caso.campo->text(), caso.mostrado);
        EXPECT_EQ(caso.campo->selectedText(), caso.mostrado) << "selected whole";
        ui::enterField(caso.janela == enc ? static_cast<QWidget*>(enc->Ed_Data1) : filtro.Ed_DataIni);
        if (qobject_cast<ui::CodeEdit*>(caso.campo))
            EXPECT_NE(caso.campo->text(), caso.mostrado) << "left unchanged, the name again";
    }
    EXPECT_EQ(filtro.Filtro().contaDebito.trimmed(), "1.1.01");
    EXPECT_EQ(filtro.Filtro().centroCusto, "01");
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    enc->Sair();
    enc->close();
    filtro.close();
    lan->close();
}

// A closing's erased dates refused by a click on another of its dates, in a
// new closing and in a saved one altered: the refusal in words, the date left
// empty (never the year's first or last day proposed in its place), and Ok
// refused with nothing written: the closing entries stay as they were.
TEST_F(UniEncTest, DataApagadaRecusadaPorCliqueFicaVazia) {
    ASSERT_TRUE(ServicoEncerramento(AmbienteEncerramento::doContexto()).encerra(cartaoDoAno(2024)).gravado());
    const QStringList antes = diario();
    TForEnc* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(abre(janela));
    const struct Caso {
        bool altera;
        ui::MaskEdit* TForEnc::*campo;
        ui::MaskEdit* TForEnc::*clicado;
    } casos[] = {
        {false, &TForEnc::Ed_Data1, &TForEnc::Ed_Data2},
        {true, &TForEnc::Ed_Data1, &TForEnc::Ed_DataEnc},
        {true, &TForEnc::Ed_Data2, &TForEnc::Ed_Data1},
    };
    for (const Caso& k : casos) {
        ui::MaskEdit* campo = janela->*k.campo;
        SCOPED_TRACE(campo->objectName().toStdString() + (k.altera ? " altered" : " new"));
        if (k.altera) {
            ASSERT_TRUE(janela->tabela().locate("num_enc", {1}));
            janela->BtAlterar->click();
            ASSERT_EQ(janela->Modo, u'a');
        } else {
            janela->BtIncluir->click();
            ASSERT_EQ(janela->Modo, u'i');
        }
        ui::enterField(campo);
        QApplication::processEvents();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        ASSERT_TRUE(campo->isBlank());
        mensagens.clear();
        ui::MaskEdit* outro = janela->*k.clicado;
        QTest::mouseClick(outro, Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        EXPECT_EQ(mensagens.texts(), QStringList{"Data inválida!"});
        EXPECT_EQ(QApplication::focusWidget(), campo);
        EXPECT_TRUE(campo->isBlank()) << campo->text().toStdString();
        mensagens.clear();
        QTest::mouseClick(janela->BtOk, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(mensagens.texts().isEmpty()) << "Ok refused in words";
        EXPECT_TRUE(campo->isBlank()) << campo->text().toStdString();
        EXPECT_EQ(diario(), antes);
        mensagens.clear();
        janela->Sair();
        QApplication::processEvents();
        mensagens.clear();
    }
    janela->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(UniEncTest, SingleClosingAccountFields) {
    ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('2.3.09', 239, 'ENCERRAMENTO', "
                     "'A')"));
    ASSERT_NO_FATAL_FAILURE(contaUnica());
    TForEnc* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(abre(janela));
    EXPECT_TRUE(janela->ContaUnica());
    EXPECT_FALSE(janela->RG_ForEnc->isHidden());
    janela->BtIncluir->click();
    EXPECT_FALSE(janela->RG_ForEnc->isEnabled());
    EXPECT_EQ(janela->Forma(), FormaEncerramento::Ambos);
    ui::enterField(janela->ed_ContaEnc);
    digita("2.3.09");
    EXPECT_EQ(janela->ContaEnc, "2.3.09");
    EXPECT_TRUE(janela->RG_ForEnc->isEnabled());
    janela->findChild<QRadioButton*>("RG_ForEnc_1")->setChecked(true);
    EXPECT_EQ(janela->Cartao().forma, FormaEncerramento::Debito);
    EXPECT_EQ(janela->Cartao().contaUnica, "2.3.09");
    janela->close();
}

} // namespace

namespace {

// Cancelling a closing whose group has a later closing asks once more.
TEST_F(UniEncTest, LaterClosingOfTheGroupAsksBeforeCancelling) {
    AmbienteEncerramento a = AmbienteEncerramento::doContexto();
    ServicoEncerramento s(a);
    CartaoEncerramento c = cartaoDoAno(2023);
    ASSERT_TRUE(s.encerra(c).gravado());
    c.inicio = QDate(2024, 1, 1);
    c.fim = c.dataLancamentos = QDate(2024, 12, 31);
    ASSERT_TRUE(s.encerra(c).gravado());

    auto* janela = new TForEnc;
    janela->show();
    ASSERT_TRUE(janela->tabela().locate("num_enc", {1}));
    mensagens.expect(msg::Answer::Yes); // cancel this closing?
    mensagens.expect(msg::Answer::No);  // a later one exists: stop
    janela->BtExcluir->click();
    EXPECT_TRUE(mensagens.lastText().startsWith("Existem encerramentos para o mesmo grupo com datas posteriores."));
    EXPECT_EQ(janela->tabela().recordCount(), 2);
    EXPECT_EQ(janela->Modo, u'x');

    ASSERT_TRUE(janela->tabela().locate("num_enc", {2}));
    mensagens.expect(msg::Answer::Yes); // the latest: no second question
    janela->BtExcluir->click();
    EXPECT_EQ(janela->tabela().recordCount(), 1);
    EXPECT_EQ(diario().size(), 2); // 2023 had no movement: its closing wrote no entry
    janela->close();
}

} // namespace

namespace {

// The closing window opened as the menu opens it, with the program's modal
// picker stand-in answered by a real Esc.
class ContaDoEncerramentoTest : public ComCartaoDoEncerramento {
protected:
    void SetUp() override {
        ComSeletorModal::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto& c : PlanoDoEncerramento)
            ASSERT_NO_FATAL_FAILURE(contas({{c.codigo, c.reduzido, c.nome}}));
        ASSERT_NO_FATAL_FAILURE(contas({{"2.3.09", 239, "ENCERRAMENTO"}}));
        // The single closing account's fields shown too.
        ASSERT_NO_FATAL_FAILURE(MarcaContaUnica());
    }
    // Incluir, the period, the three accounts and group 3 taken.
    TForEnc* novoEncerramento() {
        TForEnc* janela = incluiEncerramento();
        if (!janela)
            return nullptr;
        janela->ed_ContaEnc->setCode("2.3.09", "2.3.09");
        janela->ContaEnc = "2.3.09";
        ui::enterField(janela->GradeGrupos);
        janela->GradeGrupos->setCurrentCell(0, 0);
        digita("3");
        tecla(Qt::Key_Return);
        EXPECT_EQ(janela->GradeOculta->item(0, 0) ? janela->GradeOculta->item(0, 0)->text() : QString(), "3");
        return janela;
    }
};

// Each account of the closing card: "2.1.0" typed over it (no account), then
// a move that leaves it; its check opens the picker and the operator escapes
// it. The move is refused in silence (no "Informe a conta…" box: the field is
// not empty, he typed into it), he is on the field with what he typed,
// selected, and nothing is closed. An account typed over it and taken by
// Enter is what Page Down stores. A field truly emptied and left still says
// what it wants.
TEST_F(ContaDoEncerramentoTest, PickerEscapadoNaContaRecusaSemAviso) {
    const struct Conta {
        const char* nome;
        ui::CodeEdit* TForEnc::*campo;
        const char* coluna;
        const char* valida;
        const char* vazia;
    } contasDoCartao[] = {
        {"profit", &TForEnc::Ed_ContaLucro, "cla_enc", "2.3.01",
         "Informe a conta de lucro acumulado que devem ser gerados os lançamentos de encerramento!"},
        {"loss", &TForEnc::Ed_ContaPreju, "cpa_enc", "2.3.02",
         "Informe a conta de prejuízo acumulado que devem ser gerados os lançamentos de encerramento!"},
        {"single", &TForEnc::ed_ContaEnc, "cue_enc", "2.3.09",
         "Informe a conta de encerramento que devem ser gerados os lançamentos de encerramento!"},
    };
    const struct Movimento {
        const char* como;
        std::function<void(TForEnc*)> faz;
    } movimentos[] = {
        {"a click into the first date", [](TForEnc* j) { clica(j->Ed_Data1); }},
        {"a click into the groups grid",
         [](TForEnc* j) {
             clica(j->GradeGrupos->viewport(),
                   j->GradeGrupos->visualRect(j->GradeGrupos->model()->index(0, 0)).center());
         }},
        {"Up", [](TForEnc*) { tecla(Qt::Key_Up); }},
        {"Ok", [](TForEnc* j) { clica(j->BtOk); }},
        {"Page Down", [](TForEnc*) { tecla(Qt::Key_PageDown); }},
    };
    const QString gravados = "SELECT COUNT(*) FROM TbEnc";
    for (const Conta& c : contasDoCartao) {
        for (const Movimento& m : movimentos) {
            SCOPED_TRACE(std::string(c.nome) + ", " + m.como);
            testsupport::executaSql(DiretorioEmpresa, "DELETE FROM TbEnc");
            TForEnc* janela = novoEncerramento();
            ASSERT_NE(janela, nullptr);
            ui::CodeEdit* campo = janela->*c.campo;
            clica(campo);
            ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
            campo->selectAll();
            ASSERT_NO_FATAL_FAILURE(digita("2.1.0"));
            ASSERT_EQ(campo->text().toStdString(), "2.1.0");
            mensagens.clear();
            seletor.titulos.clear();

            m.faz(janela);
            EXPECT_EQ(seletor.titulos.size(), 1) << seletor.titulos.join("|").toStdString();
            EXPECT_EQ(seletor.semOFoco, 0) << "the picker had the keys";
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
            EXPECT_EQ(campo->text().toStdString(), "2.1.0");
            EXPECT_EQ(campo->selectedText().toStdString(), "2.1.0") << "handed back selected";
            EXPECT_TRUE(campo->code().isEmpty());
            EXPECT_EQ(janela->Modo, u'i');
            EXPECT_EQ(daEmpresa(gravados).toStdString(), "0");

            // An account typed over it and taken by Enter is what Page Down stores.
            ASSERT_NO_FATAL_FAILURE(digita(c.valida));
            tecla(Qt::Key_Return);
            EXPECT_EQ(campo->code().trimmed().toStdString(), c.valida) << mensagens.texts().join("|").toStdString();
            tecla(Qt::Key_PageDown);
            EXPECT_EQ(daEmpresa(QString("SELECT %1 FROM TbEnc").arg(c.coluna)).toStdString(), c.valida)
                << mensagens.texts().join("|").toStdString();
            fechaTodasCalado();
        }
        SCOPED_TRACE(std::string(c.nome) + ", emptied and left by a click");
        TForEnc* janela = novoEncerramento();
        ASSERT_NE(janela, nullptr);
        ui::CodeEdit* campo = janela->*c.campo;
        clica(campo);
        campo->selectAll();
        tecla(Qt::Key_Backspace);
        ASSERT_TRUE(campo->text().isEmpty());
        mensagens.clear();
        seletor.titulos.clear();
        clica(janela->Ed_Data1);
        EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
        EXPECT_EQ(mensagens.texts(), QStringList{c.vazia});
        EXPECT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
        fechaTodasCalado();
    }
}

} // namespace
