// The running program's "Relatórios" menu: on a company with entries, a
// year-end closing and a DRE model, every item calls the books library of
// the build and gets its document (written straight to PDF, as the print
// preview's "save as PDF" does); the balance inquiry shows its figures.

#include "companies/ui/Cadastros.h"
#include "core/Ligacoes.h"
#include "core/ui/Aparencia.h"
#include "core/ui/CadastroBase.h"
#include "core/ui/UniPri.h"
#include "platform/ui/DB3DGrid.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/libs/quorvalindeto/ConsultaSaldos.h"
#include "tests/libs/quorvalindeto/menu/EscrituracaoDoMenu.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class MenuRelatoriosTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        ASSERT_NO_FATAL_FAILURE(contas({
            {"1", 1, "ATIVO"},
            {"1.1.01", 101, "CAIXA"},
            {"2", 2, "PASSIVO"},
            {"2.1.01", 211, "CAPITAL SOCIAL"},
            {"2.3.01", 231, "LUCROS ACUMULADOS"},
            {"2.3.02", 232, "PREJUIZOS ACUMULADOS"},
            {"3", 3, "RESULTADO"},
            {"3.1.01", 311, "RECEITAS"},
            {"3.1.02", 312, "DESPESAS"}}));
        lanca(1, QDate(2024, 1, 2), "1.1.01", "2.1.01", "10.000,00");
        lanca(2, QDate(2024, 5, 10), "1.1.01", "3.1.01", "5.000,00");
        lanca(3, QDate(2024, 6, 11), "3.1.02", "1.1.01", "3.000,00");

        // The year closed into the accumulated profit; a DRE model: revenue,
        // expenses and the result by lines.
        ASSERT_NO_FATAL_FAILURE(menutest::encerra2024());
        ASSERT_NO_FATAL_FAILURE(menutest::modeloDoDre());

        LigaServicosBibliotecas(); // the program hands the libraries its tables
        bibliotecas::DefinePastaBibliotecas(testsupport::programDir());
        qputenv("CONTAB_PASTA_RELATORIOS", QFile::encodeName(pasta.file("relatorios")));
        qputenv("CONTAB_PARAMETROS_RELATORIO", "inicio=01/01/2024;fim=31/12/2024;livro=Diário;data=31/12/2024");
        mensagens.clear();
    }
    void TearDown() override {
        pri.reset();
        DefineLeitorAparencia({});
        bibliotecas::biblioteca(bibliotecas::Biblioteca::Relatorios).libera();
        bibliotecas::DefineReferencias({});
        qunsetenv("CONTAB_PASTA_RELATORIOS");
        qunsetenv("CONTAB_PARAMETROS_RELATORIO");
        JanelaCadastro::TearDown();
    }
    void lanca(int numero, QDate data, const char* debito, const char* credito, const char* valor) {
        Lancamento l;
        l.numero = numero;
        l.data = data;
        l.contaFiscalDebito = debito;
        l.contaFiscalCredito = credito;
        Money::parseTyped(valor, l.valor);
        l.plano = 1;
        entriestest::insereNoDiario(DiretorioEmpresa, l);
    }
    // The text of the PDFs written since the last call, newest last.
    QStringList novos() {
        QStringList textos;
        const QDir dir(pasta.file("relatorios"));
        for (const QString& pdf : dir.entryList({"*.pdf"}, QDir::Files, QDir::Name)) {
            QProcess p;
            p.start("/usr/bin/pdftotext", {"-layout", dir.filePath(pdf), "-"});
            p.waitForFinished(30000);
            textos << QString::fromUtf8(p.readAllStandardOutput()).simplified();
            QFile::remove(dir.filePath(pdf));
        }
        return textos;
    }

    std::unique_ptr<TForPri> pri;
};

TEST_F(MenuRelatoriosTest, CadaItemProduzSeuDocumento) {
    pri = std::make_unique<TForPri>();
    // The operator's appearance, which the main window applies whenever it is active again.
    DefineLeitorAparencia([] { return std::optional<AparenciaOperador>(AparenciaOperador{}); });
    // The first activation's work (the phrase of the day, read from the
    // operator's row) is not what this test looks at.
    PrimeiraAtivacao = false;
    pri->show();
    pri->AtualizaMenus();
    mensagens.clear();

    const struct {
        const char* item;
        QStringList textos; // what its document shows
    } casos[] = {
        {"RelBal", {"Balanço Patrimonial em 31/12/2024", "TOTAL DO ATIVO 12.000,00 D", "TOTAL DO PASSIVO 12.000,00 C"}},
        {"RelBct", {"Balancete de Verificação", "EMPRESA 1", "Total de débitos: 26.000,00 Total de créditos: 26.000,00"}},
        {"RelRaz", {"Livro Razão", "Conta: 1.1.01 CAIXA", "TOTAIS DA CONTA 15.000,00 3.000,00 12.000,00 D"}},
        {"RelDia", {"Livro Diário", "Lançamentos: 5"}},
        {"RelDiaCustom1", {"Modelo Personalizado 1", "TOTAL DO DIA 31/12/2024 8.000,00 8.000,00"}},
        {"RelDiaCustom2", {"Modelo Personalizado 2", "TOTAL DE 12/2024 8.000,00 8.000,00"}},
        {"RelDRE", {"Demonstração do Resultado do Exercício", "1.00 RECEITA BRUTA 5.000,00",
                    "2.00 DESPESAS (3.000,00)", "3.00 RESULTADO LIQUIDO 2.000,00"}},
        {"DELPA", {"Demonstração do Lucro ou Prejuízo Acumulado"}},
        {"DOAR1", {"Demonstração de Origem e Aplicação de Recursos"}},
        {"DVCC1", {"Demonstração da Variação do Capital Circulante"}},
        {"DMPL", {"Demonstração das Mutações do Patrimônio Líquido"}},
        {"DFC", {"Demonstração de Fluxo de Caixa"}},
        {"RelTer", {"TERMO DE ABERTURA", "Livro Diário nº 1"}},
        {"NotasExp", {"Notas Explicativas", "EMPRESA 1"}},
        {"Declaro1", {"Declaração", "EMPRESA 1"}},
        {"Ressalva1", {"Ressalva", "EMPRESA 1"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        QAction* item = pri->Item(c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        mensagens.clear();
        const QStringList documentos = novos();
        ASSERT_EQ(documentos.size(), 1);
        for (const QString& t : c.textos)
            EXPECT_TRUE(documentos.first().contains(t)) << t.toStdString() << "\n" << documentos.first().toStdString();
    }

    // The balance inquiry: the trial balance on screen.
    const testsupport::SaldosNaTela tela = testsupport::consultaSaldos2024([&] { pri->Item("Saldos")->trigger(); });
    QStringList caixa;
    for (const QStringList& l : tela.linhas)
        if (l.value(0) == "1.1.01")
            caixa = l;
    const QString& totais = tela.totais;
    EXPECT_EQ(caixa, QStringList({"1.1.01", "101", "CAIXA", "0,00", "15.000,00", "3.000,00", "12.000,00 D"}));
    EXPECT_EQ(totais, "Total de débitos: 26.000,00    Total de créditos: 26.000,00");
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
}

// A book's dialog closed, given up or after its preview: the child window
// that was active has the keys again where it had them, so the next key
// acts there (Insert on the grid starts a card, a digit reaches the card's
// field).
TEST_F(MenuRelatoriosTest, TeclasVoltamAJanelaDepoisDoDialogoDeUmLivro) {
    qunsetenv("CONTAB_PASTA_RELATORIOS"); // the dialogs and the preview, as on the screen
    sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (12, 'PAGAMENTO')");
    pri = std::make_unique<TForPri>();
    DefineLeitorAparencia([] { return std::optional<AparenciaOperador>(AparenciaOperador{}); });
    PrimeiraAtivacao = false;
    pri->show();
    pri->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    pri->AtualizaMenus();
    RegistraJanelasCadastros();
    auto* his = qobject_cast<TCadastroBase*>(pri->AbreFilha("TForHis"));
    ASSERT_NE(his, nullptr);
    QApplication::processEvents();
    mensagens.clear();

    const struct {
        const char* item;
        bool imprime; // Ok in its dialog, then the preview closed
        bool naFicha; // a card being typed
    } casos[] = {{"RelTer", false, false}, {"RelTer", true, false}, {"RelTer", false, true}, {"RelBct", true, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.item) + (c.imprime ? " impresso" : " desistido") + (c.naFicha ? " ficha" : ""));
        if (c.naFicha) {
            QTest::keyClick(his->DBGrid1, Qt::Key_Insert);
            ASSERT_EQ(his->Modo, u'i');
        }
        QWidget* antes = QApplication::focusWidget();
        ASSERT_NE(antes, nullptr);
        ASSERT_TRUE(his->isAncestorOf(antes));
        QStringList vistos;
        QTimer operador;
        QObject::connect(&operador, &QTimer::timeout, [&] {
            // The operator answers a dialog once it is there before him.
            QWidget* w = QApplication::activeModalWidget();
            if (!w || QApplication::activeWindow() != w)
                return;
            if (auto* previa = qobject_cast<QDialog*>(w); previa && previa->inherits("QPrintPreviewDialog")) {
                vistos << "previa";
                previa->reject();
            } else if (w && (w->objectName() == "TForTermos" || w->objectName() == "TForParametrosLivro")) {
                vistos << w->objectName();
                w->findChild<QPushButton*>(c.imprime ? "Bt_Ok" : "Bt_Sair")->click();
            }
        });
        operador.start(20);
        pri->Item(c.item)->trigger();
        operador.stop();
        QTest::qWait(20);
        EXPECT_EQ(vistos.size(), c.imprime ? 2 : 1) << vistos.join(' ').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), antes);
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : pri.get();
        if (c.naFicha) {
            QTest::keyClicks(alvo, "7");
            EXPECT_EQ(his->findChild<QLineEdit*>("Ed_codigo")->text(), "7");
            his->BtSair->click();
        } else {
            QTest::keyClick(alvo, Qt::Key_Insert);
            EXPECT_EQ(his->Modo, u'i');
            his->BtSair->click();
        }
        QApplication::processEvents();
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        mensagens.clear();
    }
}

} // namespace
