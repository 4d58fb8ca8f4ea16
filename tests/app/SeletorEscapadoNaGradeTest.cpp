// A grid's code cell typed with a text its lookup does not find: the picker
// opens on the way out, and the operator escapes it. On any move other than
// Enter (an arrow, a click on another row or on another cell of its own
// row, Ok, Page Down) the move is refused: the row stays as he typed it, its
// held code and what it showed beside it kept, he is on it with the cell's
// editor open, what he typed selected (handed back, as a field is: the
// first key replaces it, and a click places the caret, the keys joining
// there), no box is added, and nothing is imported or stored. A valid value
// typed over it and taken by Enter then goes through.
// Each case is the operator's own keys and clicks on a window opened as the
// menu opens it.

#include "tests/app/CelulasDaGrade.h"
#include "tests/app/ComJanelaPrincipal.h"
#include "tests/app/SeletorModal.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/entries/ui/CartaoDoEncerramento.h"
#include "tests/interchange/ui/LivrosPorTotais.h"

#include "entries/GravacaoLancamento.h"
#include "entries/ui/UniEnc.h"
#include "entries/ui/UniLan.h"
#include "interchange/ui/MoveGrid.h"
#include "interchange/ui/UniImp.h"
#include "interchange/ui/UniImpLivTot.h"
#include "parties/ui/GradeDetalhe.h"
#include "parties/ui/UniCli.h"
#include "platform/os/Paths.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {

using celulas::codigo;
using celulas::texto;
const auto clicaCelula = celulas::clica;

class SeletorEscapadoNaGradeTest : public ComGradesDigitadas {
protected:
    // The operator is on the cell as he left it: the cell current, its
    // editor open with the keys, reading what the cell holds (what he
    // typed), selected whole: handed back, the next keys replace it.
    static QWidget* naCelula(QTableWidget* grade, int linha, int coluna) {
        QApplication::processEvents();
        QWidget* foco = QApplication::focusWidget();
        EXPECT_EQ(grade->currentRow(), linha);
        EXPECT_EQ(grade->currentColumn(), coluna);
        const bool aberto = foco && foco != grade && grade->isAncestorOf(foco) &&
                            grade->indexWidget(grade->model()->index(linha, coluna)) == foco;
        EXPECT_TRUE(aberto) << "the cell's editor is closed; focus on " << nomeDoFoco().toStdString();
        if (!aberto)
            return nullptr;
        EXPECT_EQ(celulas::lido(foco).toStdString(), texto(grade, linha, coluna).toStdString());
        EXPECT_EQ(celulas::selecionado(foco).toStdString(), celulas::lido(foco).toStdString());
        return foco;
    }
    // A click into the cell's editor past the end of its text: the caret
    // stands there, nothing selected, and `teclas` join the text.
    static void clicaNoFimEDigita(QWidget* editor, const QString& teclas) {
        ASSERT_NE(editor, nullptr);
        auto* bloco = qobject_cast<QPlainTextEdit*>(editor);
        QWidget* alvo = bloco ? bloco->viewport() : editor;
        clica(alvo, QPoint(alvo->width() - 3, alvo->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), editor) << nomeDoFoco().toStdString();
        EXPECT_EQ(celulas::selecionado(editor).toStdString(), "") << "the click left a selection";
        ASSERT_NO_FATAL_FAILURE(digita(teclas));
    }
    // Entry 1 altered in the entry card, `digitado` typed into the cell of
    // `coluna` of counter-entry row `linha` after a click on it; no box and
    // no picker noted yet.
    TForLan* digitaNaContrapartida(int linha, ColunaGrade coluna, const char* digitado) {
        TForLan* janela = alteraOPrimeiroLancamento();
        if (!janela)
            return nullptr;
        clicaCelula(janela->GradeLan, linha, janela->ColunaDe(coluna));
        digita(digitado);
        mensagens.clear();
        seletor.titulos.clear();
        return janela;
    }
    // The move refused in silence by the picker escaped: the picker opened
    // once, with the keys, no box, the card still altered, the operator on
    // the cell with what he typed (naCelula).
    QWidget* recusadoComoDigitado(TForLan* janela, int linha, int coluna, const char* digitado) {
        EXPECT_EQ(seletor.titulos.size(), 1) << seletor.titulos.join("|").toStdString();
        EXPECT_EQ(seletor.semOFoco, 0) << "the picker had the keys";
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(janela->Modo, u'a');
        EXPECT_EQ(texto(janela->GradeLan, linha, coluna).toStdString(), digitado);
        return naCelula(janela->GradeLan, linha, coluna);
    }
    // The editor handed back: a click past its text and a key join the
    // text there; Backspaces then erase it all, for what is typed next.
    static void juntaEApaga(QWidget* editor) {
        ASSERT_NE(editor, nullptr);
        const QString antes = celulas::lido(editor);
        ASSERT_NO_FATAL_FAILURE(clicaNoFimEDigita(editor, "7"));
        EXPECT_EQ(celulas::lido(editor).toStdString(), (antes + "7").toStdString());
        for (qsizetype i = 0; i <= antes.size(); ++i)
            tecla(Qt::Key_Backspace);
        ASSERT_EQ(QApplication::focusWidget(), editor) << nomeDoFoco().toStdString();
        EXPECT_EQ(celulas::lido(editor).toStdString(), "");
    }
};

// One move of the operator's away from the cell typed, with the pickers it
// opens (a move after a refused one finds the cell's editor open again, and
// is refused again).
struct Movimento {
    const char* como;
    std::function<void(QTableWidget* grade, QWidget* janela)> faz;
    int seletores;
};

// The moves away from a code typed in row 1 that every checked grid
// refuses: the arrows (a second Down after the first was refused), clicks
// on row 0 and on the row's own description, Ok. `seletores` is how many
// pickers they open.
std::vector<Movimento> movimentosDaLinha1() {
    const auto abaixoRecusado = [] { SeletorEscapadoNaGradeTest::tecla(Qt::Key_Down); };
    return {
        {"Down", [](QTableWidget*, QWidget*) { SeletorEscapadoNaGradeTest::tecla(Qt::Key_Down); }, 1},
        {"Up", [](QTableWidget*, QWidget*) { SeletorEscapadoNaGradeTest::tecla(Qt::Key_Up); }, 1},
        {"Down, after Down",
         [=](QTableWidget*, QWidget*) {
             abaixoRecusado();
             SeletorEscapadoNaGradeTest::tecla(Qt::Key_Down);
         },
         2},
        {"a click on row 0, after Down",
         [=](QTableWidget* g, QWidget*) {
             abaixoRecusado();
             clicaCelula(g, 0, 0);
         },
         2},
        {"a click on row 0", [](QTableWidget* g, QWidget*) { clicaCelula(g, 0, 0); }, 1},
        {"a click on its own Descrição", [](QTableWidget* g, QWidget*) { clicaCelula(g, 1, 1); }, 1},
        {"a click on row 0's Descrição", [](QTableWidget* g, QWidget*) { clicaCelula(g, 0, 1); }, 1},
        {"Ok", [](QTableWidget*, QWidget* j) { SeletorEscapadoNaGradeTest::clica(SeletorEscapadoNaGradeTest::botao(j, "&Ok")); }, 1},
    };
}

// The account grid of an import by entries: row 0 holds 1.1.01 taken by
// Enter, "XYZ" is typed in row 1.
TEST_F(SeletorEscapadoNaGradeTest, ContaDaImportacaoFicaComoDigitada) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    entriestest::criaTabela(DiretorioEmpresa, "TbLctLF", "TbLct");
    testsupport::executaSql(DiretorioEmpresa,
                            "INSERT INTO TbLctLF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                            "CHD_LCT) VALUES (1, :P0, 10, 'LFE', '1.1.01', '2.1.01', 101, 0)",
                            {QDate::currentDate().addDays(-1)});
    std::vector<Movimento> movimentos = movimentosDaLinha1();
    movimentos.push_back({"Ok, after Down",
                          [](QTableWidget*, QWidget* j) {
                              tecla(Qt::Key_Down);
                              clica(botao(j, "&Ok"));
                          },
                          2});
    const QString importados = "SELECT COUNT(*) FROM TbLct WHERE ORL_LCT = 'LFE'";
    for (const Movimento& m : movimentos) {
        SCOPED_TRACE(m.como);
        testsupport::executaSql(DiretorioEmpresa, "DELETE FROM TbLct");
        QFile::remove(paths::resolve(paths::join(DiretorioEmpresa, "ContasQV.TXT"))); // the last run's rows
        auto* janela = qobject_cast<TForImportacao*>(abre("TForImpLiv"));
        ASSERT_NE(janela, nullptr);
        QTableWidget* grade = janela->GradeContas;
        clicaCelula(grade, 0, 0);
        ASSERT_NO_FATAL_FAILURE(digita("1.1.01"));
        tecla(Qt::Key_Return);
        ASSERT_EQ(texto(grade, 0, 1).toStdString(), "CAIXA") << mensagens.texts().join("|").toStdString();
        ASSERT_EQ(grade->currentRow(), 1);
        ASSERT_NO_FATAL_FAILURE(digita("XYZ"));
        mensagens.clear();
        seletor.titulos.clear();

        m.faz(grade, janela);
        EXPECT_EQ(seletor.titulos.size(), m.seletores) << seletor.titulos.join("|").toStdString();
        EXPECT_EQ(seletor.semOFoco, 0) << "the picker had the keys";
        EXPECT_EQ(texto(grade, 1, 0).toStdString(), "XYZ");
        EXPECT_EQ(codigo(grade, 1, 0).toStdString(), "");
        EXPECT_EQ(texto(grade, 1, 1).toStdString(), "");
        EXPECT_EQ(texto(grade, 0, 0).toStdString(), "1.1.01");
        QWidget* editor = naCelula(grade, 1, 0);
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(daEmpresa(importados).toStdString(), "0") << "imported without the account";
        ASSERT_NO_FATAL_FAILURE(juntaEApaga(editor));

        // The account typed over it and taken by Enter is what the run uses.
        ASSERT_NO_FATAL_FAILURE(digita("2.1.01"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(texto(grade, 1, 0).toStdString(), "2.1.01");
        EXPECT_EQ(texto(grade, 1, 1).toStdString(), "FORNECEDORES");
        mensagens.expect(msg::Answer::No); // no listing
        clica(janela->BtOk);
        EXPECT_EQ(daEmpresa(importados).toStdString(), "1") << mensagens.texts().join("|").toStdString();
        fechaTodasCalado();
    }
}

// The import by totals: the credit of the first line (its debit is the
// CFOP's) typed "XYZ" and closed by Up, which keeps the cursor on it.
TEST_F(SeletorEscapadoNaGradeTest, ContaDosTotaisFicaComoDigitada) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    livrosPorTotais("2.1.01");
    const Movimento movimentos[] = {
        {"Right", [](QTableWidget*, QWidget*) { tecla(Qt::Key_Right); }, 1},
        {"Left", [](QTableWidget*, QWidget*) { tecla(Qt::Key_Left); }, 1},
        {"a click on its history", [](QTableWidget* g, QWidget*) { clicaCelula(g, 0, 4); }, 1},
        {"a click on its debit", [](QTableWidget* g, QWidget*) { clicaCelula(g, 0, 2); }, 1},
        {"a click on row 1's credit", [](QTableWidget* g, QWidget*) { clicaCelula(g, 1, 3); }, 1},
        {"Ok", [](QTableWidget*, QWidget* j) { clica(botao(j, "&Ok")); }, 1},
        {"Right, then Ok", [](QTableWidget*, QWidget* j) {
             tecla(Qt::Key_Right);
             clica(botao(j, "&Ok"));
         }, 2},
    };
    const QString gravados = "SELECT COUNT(*) FROM TbLct";
    for (const Movimento& m : movimentos) {
        SCOPED_TRACE(m.como);
        testsupport::executaSql(DiretorioEmpresa, "DELETE FROM TbLct");
        TForImpLivTot* janela = totaisDeFevereiro();
        ASSERT_NE(janela, nullptr);
        ASSERT_EQ(janela->GradeLan->rowCount(), 3) << mensagens.texts().join("|").toStdString();
        janela->Ed_DataCt->setText("29/02/2024");
        QTableWidget* grade = janela->GradeLan;
        clicaCelula(grade, 0, 3);
        ASSERT_NO_FATAL_FAILURE(digita("XYZ"));
        tecla(Qt::Key_Up);
        ASSERT_EQ(texto(grade, 0, 3).toStdString(), "XYZ");
        mensagens.clear();
        seletor.titulos.clear();

        m.faz(grade, janela);
        EXPECT_EQ(seletor.titulos.size(), m.seletores) << seletor.titulos.join("|").toStdString();
        EXPECT_EQ(seletor.semOFoco, 0) << "the picker had the keys";
        EXPECT_EQ(texto(grade, 0, 3).toStdString(), "XYZ");
        EXPECT_EQ(codigo(grade, 0, 3).toStdString(), "");
        EXPECT_EQ(texto(grade, 0, 2).toStdString(), "1.1.01");
        QWidget* editor = naCelula(grade, 0, 3);
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(daEmpresa(gravados).toStdString(), "0") << "written without the account";
        ASSERT_NO_FATAL_FAILURE(juntaEApaga(editor));

        // The account typed over it and taken by Enter is what Ok writes.
        ASSERT_NO_FATAL_FAILURE(digita("FORN"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(texto(grade, 0, 3).toStdString(), "2.1.01");
        mensagens.expect(msg::Answer::No); // no listing
        clica(janela->BtOk);
        EXPECT_EQ(daEmpresa("SELECT CFC_LCT FROM TbLct WHERE ORL_LCT = 'LFT' AND VAL_LCT = 12.5").toStdString(),
                  "2.1.01")
            << mensagens.texts().join("|").toStdString();
        fechaTodasCalado();
    }
}

// The groups of a year-end closing: rows 0 and 1 hold groups 4 and 5 taken
// by Enter; "X" is typed over group 5.
TEST_F(SeletorEscapadoNaGradeTest, GrupoDoEncerramentoFicaComoDigitado) {
    ASSERT_NO_FATAL_FAILURE(planoDoEncerramento());
    std::vector<Movimento> movimentos = movimentosDaLinha1();
    movimentos.push_back({"Page Down", [](QTableWidget*, QWidget*) { tecla(Qt::Key_PageDown); }, 1});
    for (const Movimento& m : movimentos) {
        SCOPED_TRACE(m.como);
        TForEnc* janela = incluiEncerramento();
        ASSERT_NE(janela, nullptr);
        QTableWidget* grade = janela->GradeGrupos;
        ui::enterField(grade);
        grade->setCurrentCell(0, 0);
        for (const char* grupo : {"4", "5"}) {
            ASSERT_NO_FATAL_FAILURE(digita(grupo));
            tecla(Qt::Key_Return);
        }
        ASSERT_EQ(texto(janela->GradeOculta, 1, 0).toStdString(), "5") << mensagens.texts().join("|").toStdString();
        tecla(Qt::Key_Up); // the empty last row goes
        ASSERT_EQ(grade->rowCount(), 2);
        ASSERT_EQ(grade->currentRow(), 1);
        ASSERT_NO_FATAL_FAILURE(digita("X"));
        mensagens.clear();
        seletor.titulos.clear();

        m.faz(grade, janela);
        EXPECT_EQ(seletor.titulos.size(), m.seletores) << seletor.titulos.join("|").toStdString();
        EXPECT_EQ(seletor.semOFoco, 0) << "the picker had the keys";
        EXPECT_EQ(texto(grade, 1, 0).toStdString(), "X");
        EXPECT_EQ(texto(janela->GradeOculta, 1, 0).toStdString(), "5") << "the group confirmed before";
        EXPECT_EQ(texto(janela->GradeOculta, 1, 1).toStdString(), "OUTROS");
        EXPECT_EQ(texto(grade, 0, 0).toStdString(), "4");
        QWidget* editor = naCelula(grade, 1, 0);
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(janela->Modo, u'i');
        EXPECT_EQ(daEmpresa("SELECT COUNT(*) FROM TbEnc").toStdString(), "0");
        ASSERT_NO_FATAL_FAILURE(juntaEApaga(editor));

        // A group typed over it and taken by Enter is the row's.
        ASSERT_NO_FATAL_FAILURE(digita("3"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(texto(janela->GradeOculta, 1, 0).toStdString(), "3") << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(texto(grade, 1, 1).toStdString(), "RESULTADO");
        clica(janela->BtSair);
        fechaTodasCalado();
    }
}

// A new closing's first group: a click on the first "Código" cell, "3.1"
// typed (no group; the editor still open), then a click on the same row's
// "Descrição". That click is a move like any other: the group's check runs
// and opens the picker. Escaped, the move is refused in silence, the cell
// still reads "3.1", open for typing on, and Ok stores nothing until a group
// is taken; chosen, the row holds the group chosen and Ok closes it.
TEST_F(SeletorEscapadoNaGradeTest, CliqueNaDescricaoDaLinhaChecaOGrupo) {
    ASSERT_NO_FATAL_FAILURE(planoDoEncerramento());
    const QString gravados = "SELECT COUNT(*) FROM TbEnc";
    const struct Caso {
        const char* escolha; // "": Esc in the picker
        const char* codigo;  // the code cell after the click
        const char* confirmado;
        const char* descricao;
    } casos[] = {{"", "3.1", "", ""}, {"3", "3", "3", "RESULTADO"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(*c.escolha ? "chosen" : "escaped");
        TForEnc* janela = incluiEncerramento();
        ASSERT_NE(janela, nullptr);
        QTableWidget* grade = janela->GradeGrupos;
        clicaCelula(grade, 0, 0);
        ASSERT_NO_FATAL_FAILURE(digita("3.1"));
        ASSERT_TRUE(grade->isAncestorOf(QApplication::focusWidget())) << "the cell's editor is open";
        mensagens.clear();
        seletor.titulos.clear();
        seletor.escolha = c.escolha;

        clicaCelula(grade, 0, 1);
        EXPECT_EQ(seletor.titulos, QStringList{"Seleciona Grupo"});
        EXPECT_EQ(seletor.semOFoco, 0) << "the picker had the keys";
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(texto(grade, 0, 0).toStdString(), c.codigo);
        EXPECT_EQ(texto(grade, 0, 1).toStdString(), c.descricao);
        EXPECT_EQ(texto(janela->GradeOculta, 0, 0).toStdString(), c.confirmado);
        seletor.escolha.clear();
        if (*c.escolha) { // the move made: the code cell current (the description never is), the grid's
            EXPECT_EQ(grade->currentRow(), 0);
            EXPECT_EQ(grade->currentColumn(), 0);
            QWidget* foco = QApplication::focusWidget();
            EXPECT_TRUE(foco == grade || grade->isAncestorOf(foco)) << nomeDoFoco().toStdString();
        } else {
            // Refused: the group's editor open as typed; Ok (its picker
            // escaped again) stores nothing; a group typed over it and
            // taken by Enter is the row's.
            ASSERT_NO_FATAL_FAILURE(juntaEApaga(naCelula(grade, 0, 0)));
            ASSERT_NO_FATAL_FAILURE(digita("3.1"));
            seletor.titulos.clear();
            clica(janela->BtOk);
            EXPECT_EQ(seletor.titulos.size(), 1);
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(texto(grade, 0, 0).toStdString(), "3.1");
            naCelula(grade, 0, 0);
            EXPECT_EQ(daEmpresa(gravados).toStdString(), "0");
            EXPECT_EQ(janela->Modo, u'i');
            ASSERT_NO_FATAL_FAILURE(digita("3"));
            tecla(Qt::Key_Return);
            EXPECT_EQ(texto(janela->GradeOculta, 0, 0).toStdString(), "3");
        }
        clica(janela->BtOk);
        EXPECT_EQ(daEmpresa("SELECT gru_enc FROM TbEnc").toStdString(), "3")
            << mensagens.texts().join("|").toStdString();
        testsupport::executaSql(DiretorioEmpresa, "DELETE FROM TbEnc");
        fechaTodasCalado();
    }
}

// A client's products: row 0 holds A1 (ARRUELA), row 1 P2 (PARAFUSO), both
// loaded; "XYZ" is typed over A1 and the picker escaped on each move.
TEST_F(SeletorEscapadoNaGradeTest, ProdutoDoClienteFicaComoDigitado) {
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P2', '11', 'PARAFUSO', '1')");
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('A1', '20', 'ARRUELA', '1')");
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('B1', '21', 'BUCHA', '1')");
    sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (1, 'CLIENTE')");
    sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli, mnt_pcli) VALUES (1, 1, 'P2', 'A')");
    sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli, mnt_pcli) VALUES (2, 1, 'A1', 'A')");
    const Movimento movimentos[] = {
        {"a click on its Data Aquisição", [](QTableWidget* g, QWidget*) { clicaCelula(g, 0, 1); }, 1},
        {"a click on its Situação", [](QTableWidget* g, QWidget*) { clicaCelula(g, 0, 2); }, 1},
        {"a click on row 1", [](QTableWidget* g, QWidget*) { clicaCelula(g, 1, 0); }, 1},
        {"a click on row 1's Data Aquisição", [](QTableWidget* g, QWidget*) { clicaCelula(g, 1, 1); }, 1},
        {"Down", [](QTableWidget*, QWidget*) { tecla(Qt::Key_Down); }, 1},
        {"Ok", [](QTableWidget*, QWidget* j) { clica(botao(j, "&Ok")); }, 1},
    };
    const QString itens = "SELECT GROUP_CONCAT(Pro_PCli) FROM (SELECT Pro_PCli FROM TbPCli ORDER BY Pro_PCli)";
    for (const Movimento& m : movimentos) {
        SCOPED_TRACE(m.como);
        TForCli* janela = produtosDoClienteAlterado();
        ASSERT_NE(janela, nullptr);
        QTableWidget* grade = janela->Grade_Produtos;
        ASSERT_EQ(grade->rowCount(), 2);
        clicaCelula(grade, 0, 0);
        ASSERT_NO_FATAL_FAILURE(digita("XYZ"));
        mensagens.clear();
        seletor.titulos.clear();

        m.faz(grade, janela);
        EXPECT_EQ(seletor.titulos, QStringList{"Pesquisa de Produtos"});
        EXPECT_EQ(seletor.semOFoco, 0) << "the picker had the keys";
        EXPECT_EQ(texto(grade, 0, 0).toStdString(), "XYZ");
        QWidget* editor = naCelula(grade, 0, 0);
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(janela->Modo, u'a');
        EXPECT_EQ(central(itens).toStdString(), "A1,P2");

        // A product typed over it and taken by Enter is what Ok stores.
        ASSERT_NO_FATAL_FAILURE(juntaEApaga(editor));
        ASSERT_NO_FATAL_FAILURE(digita("BUCHA"));
        tecla(Qt::Key_Return);
        clica(botao(janela, "&Ok"));
        EXPECT_EQ(central(itens).toStdString(), "B1,P2") << mensagens.texts().join("|").toStdString();
        sql("UPDATE TbPCli SET Pro_PCli = 'A1' WHERE Pro_PCli = 'B1'");
        fechaTodasCalado();
    }
}

// An entry's counter-entry holding the income/expense item 7: "XYZ" typed
// over it, the picker escaped on each move, the cells beside it in its own
// row included.
TEST_F(SeletorEscapadoNaGradeTest, ItemDaContrapartidaFicaComoDigitado) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    sql("INSERT INTO TbReD (cod_red, nom_red) VALUES (7, 'ALUGUEL')");
    sql("INSERT INTO TbReD (cod_red, nom_red) VALUES (8, 'LUZ')");
    ASSERT_NO_FATAL_FAILURE(celulas::gravaLancamento("10,00", "1.1.01", "", {{"10,00", "", "2.1.01", 7}}));
    const QString item = "SELECT RED_LCT FROM TbLct WHERE NUM_LCT = 2";
    ASSERT_EQ(daEmpresa(item).toStdString(), "7");
    const struct Movimento {
        const char* como;
        std::function<void(TForLan* janela, int item)> faz;
    } movimentos[] = {
        {"a click on the next cell of its row",
         [](TForLan* j, int red) { clicaCelula(j->GradeLan, 0, red + 1); }},
        {"a click on the first cell of its row", [](TForLan* j, int) { clicaCelula(j->GradeLan, 0, 0); }},
        {"Ok", [](TForLan* j, int) { clica(j->BtOk); }},
    };
    for (const Movimento& m : movimentos) {
        SCOPED_TRACE(m.como);
        TForLan* janela = digitaNaContrapartida(0, ColunaGrade::ReceitaDespesa, "XYZ");
        ASSERT_NE(janela, nullptr);
        const int red = janela->ColunaDe(ColunaGrade::ReceitaDespesa);
        m.faz(janela, red);
        QWidget* editor = recusadoComoDigitado(janela, 0, red, "XYZ");
        EXPECT_EQ(daEmpresa(item).toStdString(), "7");
        ASSERT_NO_FATAL_FAILURE(juntaEApaga(editor));

        // An item typed over it and taken by Enter is what Ok stores.
        ASSERT_NO_FATAL_FAILURE(digita("8"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(janela->GradeLan->codigo(0, red).toStdString(), "8") << mensagens.texts().join("|").toStdString();
        clica(janela->BtOk);
        EXPECT_EQ(daEmpresa(item).toStdString(), "8") << mensagens.texts().join("|").toStdString();
        testsupport::executaSql(DiretorioEmpresa, "UPDATE TbLct SET RED_LCT = 7 WHERE NUM_LCT = 2");
        fechaTodasCalado();
    }
}

// An entry's second counter-entry, debited to 1.1.01: "1.1.0" typed over
// its debit account (no account has that code), then a move away from the
// cell, whose picker the operator escapes. The move is refused and the cell's editor
// stays open with "1.1.0", selected; a click past its end places the caret
// and "2" joins it there: "1.1.02", which Enter takes and Ok stores.
TEST_F(SeletorEscapadoNaGradeTest, ContaDaContrapartidaJuntaOndeSeClica) {
    ASSERT_NO_FATAL_FAILURE(
        contas({{"1.1.01", 101, "CAIXA"}, {"1.1.02", 102, "BANCOS"}, {"2.1.01", 201, "FORNECEDORES"}}));
    ASSERT_NO_FATAL_FAILURE(
        celulas::gravaLancamento("20,00", "", "2.1.01", {{"10,00", "1.1.01"}, {"10,00", "1.1.01"}}));
    const QString conta = "SELECT CFD_LCT FROM TbLct WHERE NUM_LCT = 3";
    ASSERT_EQ(daEmpresa(conta).toStdString(), "1.1.01");
    const struct Movimento {
        const char* como;
        std::function<void(TForLan* janela, int conta)> faz;
    } movimentos[] = {
        {"a click on its Valor",
         [](TForLan* j, int) { clicaCelula(j->GradeLan, 1, j->ColunaDe(ColunaGrade::Valor)); }},
        {"a click on its Data",
         [](TForLan* j, int) { clicaCelula(j->GradeLan, 1, j->ColunaDe(ColunaGrade::Data)); }},
        {"a click on the next cell of its row",
         [](TForLan* j, int cfd) { clicaCelula(j->GradeLan, 1, cfd + 1); }},
        {"a click on the row above", [](TForLan* j, int cfd) { clicaCelula(j->GradeLan, 0, cfd); }},
        {"Up", [](TForLan*, int) { tecla(Qt::Key_Up); }},
        {"a click on the card's Valor", [](TForLan* j, int) { clica(j->Ed_Valor); }},
        {"Ok", [](TForLan* j, int) { clica(j->BtOk); }},
    };
    for (const Movimento& m : movimentos) {
        SCOPED_TRACE(m.como);
        TForLan* janela = digitaNaContrapartida(1, ColunaGrade::ContaFiscalDebito, "1.1.0");
        ASSERT_NE(janela, nullptr);
        const int cfd = janela->ColunaDe(ColunaGrade::ContaFiscalDebito);
        m.faz(janela, cfd);
        QWidget* editor = recusadoComoDigitado(janela, 1, cfd, "1.1.0");
        EXPECT_EQ(daEmpresa(conta).toStdString(), "1.1.01");

        ASSERT_NO_FATAL_FAILURE(clicaNoFimEDigita(editor, "2"));
        EXPECT_EQ(celulas::lido(editor).toStdString(), "1.1.02");
        tecla(Qt::Key_Return);
        EXPECT_EQ(janela->GradeLan->codigo(1, cfd).toStdString(), "1.1.02")
            << mensagens.texts().join("|").toStdString();
        clica(janela->BtOk);
        EXPECT_EQ(janela->Modo, u'x') << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(daEmpresa(conta).toStdString(), "1.1.02") << mensagens.texts().join("|").toStdString();
        testsupport::executaSql(DiretorioEmpresa, "UPDATE TbLct SET CFD_LCT = '1.1.01' WHERE NUM_LCT = 3");
        fechaTodasCalado();
    }
}

} // namespace
