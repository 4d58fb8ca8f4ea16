// Keys typed at once after a click on a grid's cell: one editor opens, for
// the click or for the first key, and it takes every key. No second editor
// opens a moment later (Qt's delayed editor for a click on the selected
// cell, which waits out the double-click interval) over the one the keys
// opened, and no key goes elsewhere meanwhile. Each case clicks and types
// as the operator does, lets the double-click interval pass as real time,
// and reads what the cell's editor holds, where the keys are and what the
// window then stores.

#include "tests/app/CelulasDaGrade.h"
#include "tests/app/ComJanelaPrincipal.h"
#include "tests/app/SeletorModal.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/entries/ui/CartaoDoEncerramento.h"
#include "tests/interchange/ui/LivrosPorTotais.h"

#include "entries/ui/UniEnc.h"
#include "entries/ui/UniLan.h"
#include "interchange/ui/MoveGrid.h"
#include "interchange/ui/UniImp.h"
#include "interchange/ui/UniImpLivTot.h"
#include "parties/ui/GradeDetalhe.h"
#include "parties/ui/UniCli.h"
#include "parties/ui/UniFor.h"
#include "platform/ui/FieldEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {

using celulas::texto;
const auto clicaCelula = celulas::clica;

class TeclasAposCliqueNaGradeTest : public ComGradesDigitadas {
protected:
    // A click on the cell and `teclas` typed at once; then the double-click
    // interval goes by, as it does on the screen.
    static void clicaEDigita(QTableWidget* grade, int linha, int coluna, const QString& teclas) {
        clicaCelula(grade, linha, coluna);
        ASSERT_NO_FATAL_FAILURE(digita(teclas));
        QTest::qWait(QApplication::doubleClickInterval() + 200);
    }
    // The cell current, its editor open with the keys, reading `lido`.
    static void editorLe(QTableWidget* grade, int linha, int coluna, const QString& lido) {
        QWidget* foco = QApplication::focusWidget();
        EXPECT_EQ(grade->currentRow(), linha);
        EXPECT_EQ(grade->currentColumn(), coluna);
        const bool aberto =
            foco && foco != grade && grade->indexWidget(grade->model()->index(linha, coluna)) == foco;
        ASSERT_TRUE(aberto) << "no editor of the cell has the keys; focus on " << nomeDoFoco().toStdString()
                            << ", the cell reads \"" << texto(grade, linha, coluna).toStdString() << "\"";
        EXPECT_EQ(celulas::lido(foco).toStdString(), lido.toStdString());
    }
};

// Fornecedores, Incluir, the "Produtos" page: a click on row 1's cell (the
// grid's current, selected cell) and "ABC" at once. Enter finds the product
// by its code and shows its name, the next row waits; Ok stores the
// supplier (the products are this window's only: nothing of them is stored).
TEST_F(TeclasAposCliqueNaGradeTest, ProdutoDoFornecedor) {
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('ABC', '10', 'ARRUELA ABC', '1')");
    auto* janela = qobject_cast<TForFor*>(abre("TForFor"));
    ASSERT_NE(janela, nullptr);
    clica(botao(janela, "&Incluir"));
    ASSERT_TRUE(janela->Editando()) << mensagens.texts().join("|").toStdString();
    janela->Ed_Nome->setText("FORNECEDOR NOVO");
    clicaAba(paginasDe(janela), paginaDoCampo(janela, janela->Grade_Produtos));
    QTableWidget* grade = janela->Grade_Produtos;
    ASSERT_EQ(grade->currentRow(), 0);
    ASSERT_TRUE(grade->item(0, 0) == nullptr || grade->item(0, 0)->isSelected() ||
                grade->selectionModel()->isSelected(grade->model()->index(0, 0)));

    ASSERT_NO_FATAL_FAILURE(clicaEDigita(grade, 0, 0, "ABC"));
    ASSERT_NO_FATAL_FAILURE(editorLe(grade, 0, 0, "ABC"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(texto(grade, 0, 0).toStdString(), "ARRUELA ABC") << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->GradeCodigosFornecedor.value(0).toStdString(), "ABC");
    EXPECT_EQ(grade->currentRow(), 1);
    EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
    mensagens.expect(msg::Answer::Yes);
    clica(botao(janela, "&Ok"));
    EXPECT_EQ(central("SELECT nom_for FROM TbFor").toStdString(), "FORNECEDOR NOVO")
        << mensagens.texts().join("|").toStdString();
}

// A new closing: group 3 typed and taken by Enter, which makes the next row
// current; a click on that row's cell and "4" at once. Enter takes group 4,
// the Enter on the empty row after it runs the closing, which stores both.
TEST_F(TeclasAposCliqueNaGradeTest, GrupoDoEncerramento) {
    ASSERT_NO_FATAL_FAILURE(planoDoEncerramento());
    TForEnc* janela = incluiEncerramento();
    ASSERT_NE(janela, nullptr);
    QTableWidget* grade = janela->GradeGrupos;
    ASSERT_NO_FATAL_FAILURE(clicaEDigita(grade, 0, 0, "3"));
    ASSERT_NO_FATAL_FAILURE(editorLe(grade, 0, 0, "3"));
    tecla(Qt::Key_Return);
    ASSERT_EQ(texto(janela->GradeOculta, 0, 0).toStdString(), "3")
        << mensagens.texts().join("|").toStdString();
    ASSERT_EQ(grade->currentRow(), 1);

    ASSERT_NO_FATAL_FAILURE(clicaEDigita(grade, 1, 0, "4"));
    ASSERT_NO_FATAL_FAILURE(editorLe(grade, 1, 0, "4"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(texto(janela->GradeOculta, 1, 0).toStdString(), "4")
        << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(texto(grade, 1, 1).toStdString(), "CUSTOS");
    EXPECT_EQ(daEmpresa("SELECT COUNT(*) FROM TbEnc").toStdString(), "0");
    tecla(Qt::Key_Return); // the empty row: the closing runs
    EXPECT_EQ(daEmpresa("SELECT GROUP_CONCAT(gru_enc) FROM (SELECT gru_enc FROM TbEnc ORDER BY gru_enc)")
                  .toStdString(),
              "3,4")
        << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
}

// The import by totals: a click on the first line's credit (the grid's
// current, selected cell) and "2.1.01" at once: no key is lost (the first
// one lost would leave ".1.01", whose lookup opens the picker), and Enter
// takes the account.
TEST_F(TeclasAposCliqueNaGradeTest, ContaDosTotais) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    livrosPorTotais("");
    TForImpLivTot* janela = totaisDeFevereiro();
    ASSERT_NE(janela, nullptr);
    ASSERT_EQ(janela->GradeLan->rowCount(), 3) << mensagens.texts().join("|").toStdString();
    QTableWidget* grade = janela->GradeLan;
    ui::enterField(grade);
    grade->setCurrentCell(0, 3); // the credit current and selected
    mensagens.clear();

    ASSERT_NO_FATAL_FAILURE(clicaEDigita(grade, 0, 3, "2.1.01"));
    ASSERT_NO_FATAL_FAILURE(editorLe(grade, 0, 3, "2.1.01"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(texto(grade, 0, 3).toStdString(), "2.1.01") << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
}

// The grids whose clicks never waited for a second editor keep doing so: a
// counter-entry's Valor, an import's account, a client's product.
TEST_F(TeclasAposCliqueNaGradeTest, ContrapartidaImportacaoECliente) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    {
        SCOPED_TRACE("a counter-entry's Valor");
        ASSERT_NO_FATAL_FAILURE(celulas::gravaLancamento("10,00", "1.1.01", "", {{"10,00", "", "2.1.01"}}));
        TForLan* janela = alteraOPrimeiroLancamento();
        ASSERT_NE(janela, nullptr);
        const int valor = janela->ColunaDe(ColunaGrade::Valor);
        ASSERT_NO_FATAL_FAILURE(clicaEDigita(janela->GradeLan, 0, valor, "50"));
        ASSERT_NO_FATAL_FAILURE(editorLe(janela->GradeLan, 0, valor, "50"));
        fechaTodasCalado();
    }
    {
        SCOPED_TRACE("an import's account");
        entriestest::criaTabela(DiretorioEmpresa, "TbLctLF", "TbLct");
        auto* janela = qobject_cast<TForImportacao*>(abre("TForImpLiv"));
        ASSERT_NE(janela, nullptr);
        ASSERT_NO_FATAL_FAILURE(clicaEDigita(janela->GradeContas, 0, 0, "1.1.01"));
        ASSERT_NO_FATAL_FAILURE(editorLe(janela->GradeContas, 0, 0, "1.1.01"));
        fechaTodasCalado();
    }
    {
        SCOPED_TRACE("a client's product");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P2', '11', 'PARAFUSO', '1')");
        sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (1, 'CLIENTE')");
        TForCli* janela = produtosDoClienteAlterado();
        ASSERT_NE(janela, nullptr);
        ASSERT_NO_FATAL_FAILURE(clicaEDigita(janela->Grade_Produtos, 0, 0, "P2"));
        ASSERT_NO_FATAL_FAILURE(editorLe(janela->Grade_Produtos, 0, 0, "P2"));
        fechaTodasCalado();
    }
}

} // namespace
