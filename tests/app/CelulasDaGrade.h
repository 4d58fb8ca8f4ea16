#pragma once

// A grid's cells as the window tests read and click them: a cell's text and
// held code, a click on it, the editor open on the current cell and what it
// reads; and an entry with counter-entries stored through the entries'
// service, for the tests that alter it in the entry card's grid.

#include "tests/app/ComJanelaPrincipal.h"
#include "tests/entries/ui/CartaoDoEncerramento.h"
#include "tests/interchange/ui/LivrosPorTotais.h"

#include "entries/GravacaoLancamento.h"
#include "entries/ui/UniLan.h"
#include "interchange/ui/MoveGrid.h"
#include "interchange/ui/UniImpLivTot.h"
#include "parties/ui/GradeDetalhe.h"
#include "parties/ui/UniCli.h"
#include "platform/text/Money.h"
#include "platform/ui/CodeField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <initializer_list>

namespace celulas {

inline QString texto(const QTableWidget* grade, int linha, int coluna) {
    const QTableWidgetItem* i = grade->item(linha, coluna);
    return i ? i->text() : QString();
}
inline QString codigo(const QTableWidget* grade, int linha, int coluna) {
    const QTableWidgetItem* i = grade->item(linha, coluna);
    return i ? i->data(ui::CodeRole).toString() : QString();
}
// A click on a cell of `grade` (scrolled into sight first).
inline void clica(QTableWidget* grade, int linha, int coluna) {
    const QModelIndex i = grade->model()->index(linha, coluna);
    grade->scrollTo(i);
    ComJanelaPrincipal::clica(grade->viewport(), grade->visualRect(i).center());
}
// The editor of the grid's current cell, when it has the keys.
inline QWidget* editorAberto(const QTableWidget* grade) {
    QWidget* foco = QApplication::focusWidget();
    return foco && foco != grade && grade->indexWidget(grade->currentIndex()) == foco ? foco : nullptr;
}
// What a cell's editor reads, what of it is selected, where its caret is.
inline QString lido(const QWidget* editor) {
    if (auto* e = qobject_cast<const QLineEdit*>(editor))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(editor))
        return e->toPlainText();
    return QStringLiteral("(no editor)");
}
inline QString selecionado(const QWidget* editor) {
    if (auto* e = qobject_cast<const QLineEdit*>(editor))
        return e->selectedText();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(editor))
        return e->textCursor().selectedText();
    return QString();
}
inline int cursor(const QWidget* editor) {
    if (auto* e = qobject_cast<const QLineEdit*>(editor))
        return e->cursorPosition();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(editor))
        return e->textCursor().position();
    return -1;
}

// An entry of 15/03/2024 of `valor` to `debito` or `credito` (the other
// empty), with a counter-entry on the other side for each of `linhas`,
// stored through the entries' service (the entry number 1, its
// counter-entries 2, 3...).
struct Contrapartida {
    const char* valor;
    const char* debito = "";
    const char* credito = "";
    qint64 receitaDespesa = 0;
};
inline void gravaLancamento(const char* valor, const char* debito, const char* credito,
                            std::initializer_list<Contrapartida> linhas) {
    CartaoLancamento c;
    c.data = QDate(2024, 3, 15);
    Money::parseTyped(QString::fromLatin1(valor), c.valor);
    c.contaFiscalDebito = QString::fromLatin1(debito);
    c.contaFiscalCredito = QString::fromLatin1(credito);
    for (const Contrapartida& cp : linhas) {
        LinhaContraPartida l;
        l.data = c.data;
        Money::parseTyped(QString::fromLatin1(cp.valor), l.valor);
        l.contaFiscalDebito = QString::fromLatin1(cp.debito);
        l.contaFiscalCredito = QString::fromLatin1(cp.credito);
        l.receitaDespesa = cp.receitaDespesa;
        c.contraPartidas << l;
    }
    ASSERT_TRUE(ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c).gravado());
}

} // namespace celulas

// The main window's fixture with the modal picker, for the tests of the
// grids the operator types codes in.
class ComGradesDigitadas : public ComCartaoDoEncerramento {
public:
    // The entry card opened as the menu opens it, on entry 1, Alterar pressed.
    TForLan* alteraOPrimeiroLancamento() {
        auto* janela = qobject_cast<TForLan*>(abre("TForLan"));
        if (!janela)
            return nullptr;
        TabEmpresa->TbLan.refresh();
        EXPECT_TRUE(TabEmpresa->TbLan.locate("num_lct", {1}));
        clica(janela->BtAlterar);
        EXPECT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
        return janela->Modo == u'a' ? janela : nullptr;
    }
    // Client 1 altered in the client card opened as the menu opens it, on
    // its products' page.
    TForCli* produtosDoClienteAlterado() {
        auto* janela = qobject_cast<TForCli*>(abre("TForCli"));
        if (!janela)
            return nullptr;
        EXPECT_TRUE(janela->tabela().locate("cod_cli", {1}));
        clica(botao(janela, "&Alterar"));
        EXPECT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
        janela->Pagina->setCurrentWidget(janela->ProdutosServicos);
        return janela->Modo == u'a' ? janela : nullptr;
    }
    // The tax books of February 2024 for the import by totals (CFOP 1102's
    // account 1.1.01, 5102's `conta5102`), in a company of real profit.
    void livrosPorTotais(const char* conta5102) {
        interchangetest::criaLivrosPorTotais(DiretorioEmpresa);
        sql("INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES ('1102', 0, '1.1.01')");
        sql("INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES ('5102', 0, :P0)",
            {QString::fromLatin1(conta5102)});
        TipoEmpresa = u'G';
    }
    // The import by totals opened as the menu opens it, February 2024
    // processed: its lines in the grid.
    TForImpLivTot* totaisDeFevereiro() {
        auto* janela = qobject_cast<TForImpLivTot*>(abre("TForImpLivTot"));
        if (!janela)
            return nullptr;
        janela->CoBMes->setCurrentIndex(1);
        janela->Ed_Ano->setValue(2024);
        clica(janela->Color95Button1);
        EXPECT_GE(janela->GradeLan->rowCount(), 2) << mensagens.texts().join("|").toStdString();
        return janela;
    }
};
