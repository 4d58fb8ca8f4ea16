// The totals-per-CFOP window: opened from its menu item, a month chosen in
// the controls after it opened is the one processed and written, the grid
// proposes the CFOP table's accounts, and Ok writes the entries; the cells
// resolve what is typed in them, Ok checks the grid, and closing the window
// during a run asks before it stops the run.
#include "interchange/ui/JanelasImportacao.h"
#include "interchange/ui/UniImpLivTot.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/ui/UniPri.h"
#include "interchange/ui/MoveGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/interchange/ui/LivrosPorTotais.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

class UniImpLivTotTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        ASSERT_NO_FATAL_FAILURE(contas({
            {"1.1.01", 101, "CAIXA"},
            {"2.1.01", 201, "FORNECEDORES"}}));
        interchangetest::criaLivrosPorTotais(DiretorioEmpresa);
        testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES (:P0, 0, :P1)",
                                {"1102", "1.1.01"});
        testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES (:P0, 0, :P1)",
                                {"5102", "2.1.01"});
        TipoEmpresa = u'G';
        RegistraJanelasImportacao();
    }
    void TearDown() override {
        InstalaSeletorRegistros({});
        pri.reset();
        RemoveJanela("TForImpLivTot");
        JanelaCadastro::TearDown();
    }
    // The window opened from its menu item, with February 2024 processed
    // and the entry date filled.
    TForImpLivTot* abre() {
        pri = std::make_unique<TForPri>();
        pri->show();
        pri->AtualizaMenus();
        QAction* item = pri->Item("FisSerTot");
        if (!item)
            return nullptr;
        item->trigger();
        auto* janela = qobject_cast<TForImpLivTot*>(pri->Filha("TForImpLivTot"));
        if (!janela)
            return nullptr;
        janela->CoBMes->setCurrentIndex(1);
        janela->Ed_Ano->setValue(2024);
        janela->Color95Button1->click();
        janela->Ed_DataCt->setText("29/02/2024");
        QCoreApplication::processEvents(); // what the main window posted when it opened
        mensagens.clear();
        return janela;
    }
    int lancamentosLft() {
        return testsupport::valorSql(DiretorioEmpresa, "SELECT COUNT(*) FROM TbLct WHERE ORL_LCT = 'LFT'").toInt();
    }
    std::unique_ptr<TForPri> pri;
};

TEST_F(UniImpLivTotTest, OpensFromMenuProcessesTheChosenMonthAndWrites) {
    usaPelmora();
    pri = std::make_unique<TForPri>();
    pri->show();
    pri->AtualizaMenus();
    QAction* item = pri->Item("FisSerTot");
    ASSERT_NE(item, nullptr);
    item->trigger();
    mensagens.clear();
    auto* janela = qobject_cast<TForImpLivTot*>(pri->Filha("TForImpLivTot"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Importação do Livros Fiscais por Totais");

    janela->CoBMes->setCurrentIndex(1);
    janela->Ed_Ano->setValue(2024);
    janela->Color95Button1->click();
    ASSERT_EQ(janela->GradeLan->rowCount(), 3) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->GradeLan->Celula(0, 0), "1102");
    EXPECT_EQ(janela->GradeLan->Celula(0, 1), "12,50");
    EXPECT_EQ(janela->GradeLan->Celula(0, 2), "1.1.01");
    EXPECT_EQ(janela->GradeLan->Celula(1, 3), "2.1.01");
    EXPECT_TRUE(janela->GradeLan->LinhaEmBranco(2));

    janela->Ed_DataCt->setText("29/02/2024");
    mensagens.expect(msg::Answer::No); // no listing
    janela->BtOk->click();
    EXPECT_EQ(janela->UltimoResultado().importados, 2) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(mensagens.texts().join("|").contains("Processo concluído"));
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// Closing the window during a run asks; Yes stops the run before its next
// line and nothing is written, the window stays; No lets the run end
// normally, and "Processo interrompido!" is not shown.
TEST_F(UniImpLivTotTest, FecharDuranteOProcessoPerguntaEInterrompe) {
    TForImpLivTot* janela = abre();
    ASSERT_NE(janela, nullptr);
    auto* moldura = qobject_cast<QMdiSubWindow*>(janela->parentWidget());
    ASSERT_NE(moldura, nullptr);

    // The close request arrives while the run lets the window answer.
    QMetaObject::invokeMethod(moldura, &QWidget::close, Qt::QueuedConnection);
    mensagens.expect(msg::Answer::Yes); // cancel the import
    janela->BtOk->click();
    EXPECT_EQ(mensagens.texts(),
              (QStringList{"Deseja cancelar o processo de importação?",
                           "Processo interrompido! Nenhum lançamento foi alterado."}));
    EXPECT_EQ(janela->UltimoResultado().situacao, ResultadoImportacao::Situacao::Interrompido);
    EXPECT_EQ(lancamentosLft(), 0);
    EXPECT_FALSE(janela->Executando());
    EXPECT_EQ(janela->Barra->value(), 0);
    EXPECT_EQ(pri->Filha("TForImpLivTot"), janela);

    mensagens.clear();
    QMetaObject::invokeMethod(moldura, &QWidget::close, Qt::QueuedConnection);
    mensagens.expect(msg::Answer::No); // go on importing
    mensagens.expect(msg::Answer::No); // no listing
    janela->BtOk->click();
    EXPECT_EQ(mensagens.texts(), (QStringList{"Deseja cancelar o processo de importação?",
                                              "Processo concluído\r\nVisualizar os registros Importados ?"}));
    EXPECT_EQ(lancamentosLft(), 2);
    EXPECT_EQ(pri->Filha("TForImpLivTot"), janela);
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();

    // Idle, the window closes without a question.
    mensagens.clear();
    moldura->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens.count(), 0);
}

// A history code that TbHis does not know stops Ok with the line's message
// and the cell chosen; a known one passes.
TEST_F(UniImpLivTotTest, HistoricoDesconhecidoRecusado) {
    ASSERT_EQ(1, sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (7, 'VENDAS DO MES')"));
    TForImpLivTot* janela = abre();
    ASSERT_NE(janela, nullptr);
    janela->GradeLan->DefineCelula(1, 4, "99");
    janela->BtOk->click();
    EXPECT_EQ(mensagens.texts(), QStringList{"Histórico Padrão na linha: 2 inválido!"});
    EXPECT_EQ(janela->GradeLan->currentRow(), 1);
    EXPECT_EQ(janela->GradeLan->currentColumn(), 4);
    EXPECT_EQ(lancamentosLft(), 0);

    mensagens.clear();
    janela->GradeLan->DefineCelula(1, 4, "7");
    mensagens.expect(msg::Answer::No); // no listing
    janela->BtOk->click();
    EXPECT_EQ(lancamentosLft(), 2) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(testsupport::valorSql(DiretorioEmpresa, "SELECT CHD_LCT FROM TbLct WHERE CFC_LCT = '2.1.01'").toInt(), 7);
}

// What is typed in a cell is resolved when it is left: a reduced code
// becomes the structural code (Right stays in the cell, Enter goes on), an
// unknown text asks the picker, an account of the result levels is refused,
// a history is found by its code or becomes 0; a double click names the
// line's accounts and history.
TEST_F(UniImpLivTotTest, CelulasResolvemOQueFoiDigitado) {
    ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('3.1.01', 301, 'VENDAS', 'A')"));
    ASSERT_EQ(1, sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (7, 'VENDAS DO MES')"));
    QStringList titulos;
    QString escolha;
    InstalaSeletorRegistros([&](const QString& titulo, db::Dataset&, const QStringList&, const QStringList&, bool,
                                QStringList& chaves, const QString&) {
        titulos << titulo;
        chaves = escolha.isEmpty() ? QStringList{} : QStringList{escolha};
    });
    TForImpLivTot* janela = abre();
    ASSERT_NE(janela, nullptr);
    TMoveGrid* g = janela->GradeLan;
    const QString cfg = AmbienteImportacao::doContexto().configuracao;

    g->DefineCelula(0, 2, FormataReduzido(201, cfg));
    g->setCurrentCell(0, 2);
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(g->Celula(0, 2), "2.1.01");
    EXPECT_EQ(g->currentColumn(), 2);
    QTest::keyClick(g, Qt::Key_Left);
    EXPECT_EQ(g->currentColumn(), 1);

    // Typed in the cell's editor and left by Enter.
    g->setCurrentCell(1, 2);
    g->editItem(g->item(1, 2) ? g->item(1, 2) : (g->DefineCelula(1, 2, ""), g->item(1, 2)));
    auto* editor = g->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, FormataReduzido(101, cfg));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(g->Celula(1, 2), "1.1.01");
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 3);
    EXPECT_TRUE(titulos.isEmpty());

    // Tab acts as Enter.
    g->setCurrentCell(0, 3);
    g->editItem(g->item(0, 3) ? g->item(0, 3) : (g->DefineCelula(0, 3, ""), g->item(0, 3)));
    editor = nullptr; // the cell's new editor (the one closed before may still be around)
    for (QLineEdit* e : g->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "FORN");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(g->Celula(0, 3), "2.1.01");
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->currentColumn(), 4);

    escolha = "2.1.01";
    g->setCurrentCell(1, 3);
    g->DefineCelula(1, 3, "9.9.99");
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(titulos, QStringList{"Seleciona Conta"});
    EXPECT_EQ(g->Celula(1, 3), "2.1.01");

    // The picker closed: Right, no Enter, leaves the cell as typed; Enter
    // takes the lookup's empty answer.
    escolha.clear();
    g->DefineCelula(1, 3, "ZZZ9");
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(g->Celula(1, 3), "ZZZ9");
    EXPECT_EQ(g->currentColumn(), 3);
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->Celula(1, 3), "");
    g->setCurrentCell(1, 3);

    g->DefineCelula(1, 3, "3.1.01");
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(g->Celula(1, 3), "");
    EXPECT_EQ(mensagens.texts(), QStringList{"Não é permitido informar contas de resultado!"});

    g->setCurrentCell(1, 4);
    g->DefineCelula(1, 4, "7");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->Celula(1, 4), "7");
    EXPECT_EQ(g->currentColumn(), 5);
    g->setCurrentCell(0, 4);
    g->DefineCelula(0, 4, "99");
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(g->Celula(0, 4), "99");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->Celula(0, 4), "0");

    mensagens.clear();
    g->DefineCelula(1, 3, "2.1.01");
    janela->GradeLanDblClick(1);
    EXPECT_EQ(mensagens.lastText(),
              "Conta Débito: CAIXA\r\nConta Crébito: FORNECEDORES\r\nHistórico Padrão: VENDAS DO MES");
}

// Processar by the keys: Enter in the entry date runs it when the date is
// blank or valid; Enter in the month and the year go on to the date. A side
// of the books that cannot be read is reported and leaves the lines read so
// far; a company that keeps no books gets one blank line.
// Every activation shows the working period again: coming back from another
// window shows the month it now names.
TEST_F(UniImpLivTotTest, EveryActivationShowsTheWorkingPeriod) {
    MesPeriodo = "05";
    AnoPeriodo = "23";
    TForImpLivTot* janela = abre();
    ASSERT_NE(janela, nullptr);
    auto* outra = pri->Mdi->addSubWindow(new QWidget);
    outra->show();
    pri->Mdi->setActiveSubWindow(outra);
    MesPeriodo = "07";
    pri->Mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(janela->parentWidget()));
    EXPECT_EQ(janela->CoBMes->currentIndex(), 6);
    EXPECT_EQ(janela->Ed_Ano->value(), AnoDoPeriodo());
    outra->close();
}

TEST_F(UniImpLivTotTest, ProcessarPelasTeclasEFalhas) {
    TForImpLivTot* janela = abre();
    ASSERT_NE(janela, nullptr);
    janela->activateWindow();
    QApplication::setActiveWindow(pri.get());
    janela->CoBMes->setFocus();
    QTest::keyClick(janela->CoBMes, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_DataCt);
    janela->Ed_Ano->setFocus();
    QTest::keyClick(janela->Ed_Ano, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_DataCt);

    janela->GradeLan->ClearRows();
    janela->Ed_DataCt->setText("31/02/2024");
    QTest::keyClick(janela->Ed_DataCt, Qt::Key_Return);
    EXPECT_EQ(janela->GradeLan->rowCount(), 1); // not a date: nothing
    janela->Ed_DataCt->setText("29/02/2024");
    QTest::keyClick(janela->Ed_DataCt, Qt::Key_Return);
    EXPECT_EQ(janela->GradeLan->rowCount(), 3);

    ASSERT_TRUE(db::Database::instance().remove(DiretorioEmpresa, "TBLSC"));
    mensagens.clear();
    janela->Color95Button1->click();
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith(
        "Não foi possível abrir consulta dos lançamentos de saídas. Processo cancelado!"))
        << mensagens.lastText().toStdString();
    EXPECT_EQ(janela->GradeLan->rowCount(), 2);
    EXPECT_EQ(janela->GradeLan->Celula(0, 0), "1102");
    // The failed sum query is in the SQL error log, with the window's name.
    QFile log(ArquivoErrosSQL());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString registrado = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(registrado.contains("QTotaisSaidas")) << registrado.toStdString();
    EXPECT_TRUE(registrado.contains("ForImpLivTot")) << registrado.toStdString();
    EXPECT_TRUE(registrado.contains("TBLSC")) << registrado.toStdString();

    TipoEmpresa = u'0';
    mensagens.clear();
    janela->Color95Button1->click();
    EXPECT_TRUE(mensagens.lastText().startsWith(
        "Não foi possível abrir consulta dos lançamentos de entradas. Processo cancelado!"))
        << mensagens.lastText().toStdString();
    EXPECT_EQ(janela->GradeLan->rowCount(), 1);
    EXPECT_TRUE(janela->GradeLan->LinhaEmBranco(0));
}

} // namespace

namespace {

// A sum typed over in the grid's "Valor" column is written as a Brazilian
// operator means it: "1.234" is one thousand two hundred and thirty-four,
// no key gets a third decimal in, and a pasted text that does not read stops
// Ok with nothing written.
TEST_F(UniImpLivTotTest, ValorDigitadoNaGradeGravadoComoSeLe) {
    struct Caso {
        const char* texto;
        bool colado;         // pasted whole rather than typed key by key
        const char* naTela;  // what the cell's editor shows then
        const char* gravado; // the entry's value; nullptr: refused, nothing written
    };
    const Caso casos[] = {
        {"1.234", false, "1.234", "1.234,00"},
        {"1.234,56", false, "1.234,56", "1.234,56"},
        {"12,345", false, "12,34", "12,34"},
        {"12,345", true, "12,345", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1%2").arg(c.texto, c.colado ? " pasted" : "").toStdString());
        testsupport::executaSql(DiretorioEmpresa, "DELETE FROM TbLct");
        TForImpLivTot* janela = abre();
        ASSERT_NE(janela, nullptr);
        QApplication::setActiveWindow(pri.get());
        TMoveGrid* g = janela->GradeLan;
        g->setFocus();
        g->setCurrentCell(0, 1);
        ASSERT_EQ(g->Celula(0, 1), "12,50");
        if (c.colado) {
            // The cell's editor, to paste into: a click on the cell already
            // selected (F2 is the main window's Empresas from every grid).
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->currentIndex()).center());
            ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 3000));
        } else
            QTest::keyClicks(g, QString(c.texto).left(1));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the cell's editor";
        if (c.colado)
            editor->setText(c.texto);
        else
            QTest::keyClicks(editor, QString(c.texto).mid(1));
        EXPECT_EQ(editor->text().toStdString(), c.naTela);
        QTest::keyClick(editor, Qt::Key_Return);
        if (c.gravado)
            mensagens.expect(msg::Answer::No); // no listing
        janela->BtOk->click();
        const QVariant gravado =
            testsupport::valorSql(DiretorioEmpresa, "SELECT VAL_LCT FROM TbLct WHERE CFD_LCT = '1.1.01'");
        if (c.gravado) {
            EXPECT_EQ(gravado.isValid() ? Money::fromDouble(gravado.toDouble()).format().toStdString()
                                        : std::string("nothing written"),
                      c.gravado)
                << mensagens.texts().join("|").toStdString();
        } else {
            EXPECT_EQ(lancamentosLft(), 0);
            EXPECT_EQ(mensagens.texts(), QStringList{"Valor inválido!"});
            EXPECT_EQ(g->currentRow(), 0);
            EXPECT_EQ(g->currentColumn(), 1);
        }
    }
}

// Up and Down move no line: the window keeps them, and only the grid's own
// growing and shrinking run (a filled last line opens one below, a blank
// last line left upwards goes).
TEST_F(UniImpLivTotTest, UpAndDownMoveNoLine) {
    TForImpLivTot* janela = abre();
    ASSERT_NE(janela, nullptr);
    TMoveGrid* g = janela->GradeLan;
    ASSERT_EQ(g->rowCount(), 3); // two CFOP lines and the blank one
    g->setFocus();
    const struct Caso {
        int linha;
        Qt::Key tecla;
        int linhaDepois;
        int linhas;
    } casos[] = {
        {0, Qt::Key_Down, 0, 3}, {1, Qt::Key_Up, 1, 3},
        {1, Qt::Key_Down, 1, 3}, {2, Qt::Key_Up, 1, 2}, // the blank last line goes
        {1, Qt::Key_Down, 2, 3},                        // the filled last line opens one below
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.linha) + (c.tecla == Qt::Key_Up ? " Up" : " Down"));
        g->setCurrentCell(c.linha, 2);
        QTest::keyClick(g, c.tecla);
        EXPECT_EQ(g->currentRow(), c.linhaDepois);
        EXPECT_EQ(g->currentColumn(), 2);
        EXPECT_EQ(g->rowCount(), c.linhas);
    }
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
}

} // namespace
