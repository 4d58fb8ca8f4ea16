// Every operation each statement editor offers, done once through the window
// as the operator does it (the window opened as the menu opens it, keys and
// clicks) and read back from the kind's line and link tables: lines included
// (the mask dialog for a new first group), altered field by field, links to
// accounts and to other lines added and removed, a link node deleted, the
// card left with Esc, Localizar, Listar, a line with links deleted answered
// "Não" and "Sim". The tree has no sort menu: it is always in code order.
#include "tests/app/ComJanelaPrincipal.h"
#include "tests/app/SeletorModal.h"

#include "companies/ui/UniCriaMascara.h"
#include "core/Ligacoes.h"
#include "core/ui/UniLocaliza.h"
#include "platform/ui/MaskEdit.h"
#include "statements/ui/UniDemonstrativo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Each instance works on one statement kind, chosen by the int parameter. Every query below takes
// its table and field names from that kind's model, so the same keys and checks serve all six
// kinds.
class OperacoesDosDemonstrativosTest : public ComJanelaPrincipal, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        LigaServicosBibliotecas(); // as the program's start: the listing gets the data modules' tables
    }
    void TearDown() override {
        // Empties the references that SetUp registered through LigaServicosBibliotecas, before the
        // base fixture is torn down.
        bibliotecas::DefineReferencias({});
        ComJanelaPrincipal::TearDown();
    }
    const TipoModelo& m() const { return Modelo(GetParam()); }

    // The kind's lines as "code|description|origin", in code order.
    QString linhas() {
        return daEmpresa(QString("SELECT group_concat(l, ';') FROM (SELECT %1 || '|' || %2 || '|' || %3 AS l "
                                 "FROM %4 ORDER BY %1)")
                             .arg(m().campoLinha("COD"), m().campoLinha("DES"), m().campoLinha("ORG"),
                                  m().tabelaLinhas));
    }
    // The kind's links as "line>item", by line and item.
    QString vinculos() {
        // Ordered by line and then by item, so two links of 1.1 come out as
        // "1.1>1.1.01;1.1>2.1.01", whatever order they were stored in.
        return daEmpresa(QString("SELECT group_concat(v, ';') FROM (SELECT %1 || '>' || %2 AS v FROM %3 "
                                 "ORDER BY %1, %2)")
                             .arg(m().campoVinculo("COD"), m().campoVinculo("VIN"), m().tabelaVinculos));
    }
    // Reads one field of the line whose code is bound as :P0. `prefixo` is the field prefix that
    // campoLinha maps, as in "DES", "ORG", "SPA" and "ENC".
    QString coluna(const char* prefixo, const QString& codigo) {
        return daEmpresa(QString("SELECT %1 FROM %2 WHERE %3 = :P0")
                             .arg(m().campoLinha(prefixo), m().tabelaLinhas, m().campoLinha("COD")),
                         {codigo});
    }
    static QStringList nos(QTreeWidget* arvore) {
        QStringList r;
        for (QTreeWidgetItemIterator it(arvore); *it; ++it)
            r << QString((*it)->parent() ? "  " : "") + (*it)->text(0);
        return r;
    }
    // A click on the tree's node `texto` (under the line `pai` when given).
    void clicaNo(TForDemonstrativo* w, const QString& texto, const QString& pai = {}) {
        // The first matching node wins. Without `pai`, a match is a top-level node, or a node
        // whose UserRole+2 data is 0. With `pai`, only a child of the node with that text matches.
        // The node is scrolled into view first, so that its visual rect lies inside the viewport
        // that receives the click. If nothing matches, the failure lists every node.
        for (QTreeWidgetItemIterator it(w->Arvore); *it; ++it)
            if ((*it)->text(0) == texto &&
                (pai.isEmpty() ? !(*it)->parent() || (*it)->data(0, Qt::UserRole + 2).toInt() == 0
                               : (*it)->parent() && (*it)->parent()->text(0) == pai)) {
                w->Arvore->scrollToItem(*it);
                clica(w->Arvore->viewport(), w->Arvore->visualItemRect(*it).center());
                ASSERT_EQ(w->NoSelecionado(), *it);
                return;
            }
        FAIL() << "no node " << texto.toStdString() << " in " << nos(w->Arvore).join("|").toStdString();
    }
    // `responde` runs on the modal dialog of class T once it is open (the
    // keys and clicks before it run their events first).
    template <class T>
    static void quandoAbrir(std::function<void(T*)> responde, int tentativas = 300) {
        // Polls every 10 ms through chained single-shot timers, up to 300 times, for the active
        // modal widget of type T. The call returns at once, so it must come before the key or
        // click that opens the dialog; the timer then fires inside that dialog's event loop. If no
        // such dialog appears in time, `responde` never runs.
        QTimer::singleShot(10, [responde, tentativas] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()))
                responde(d);
            else if (tentativas > 0)
                quandoAbrir<T>(responde, tentativas - 1);
        });
    }
    // The mask dialog answered with `mascara` and its OK.
    static void respondeMascara(const QString& mascara, bool& aberto) {
        // `aberto` is captured by reference. The caller checks it after the keys that should have
        // opened the dialog, which tells it whether the mask was really asked for.
        quandoAbrir<TForCriaMascara>([mascara, &aberto](TForCriaMascara* d) {
            aberto = true;
            d->campoMascara()->setText(mascara);
            clica(d->botaoOk());
        });
    }
    // A click on a check box's square.
    static void marca(QCheckBox* caixa) { clica(caixa, QPoint(8, caixa->height() / 2)); }
    // The description field emptied and typed again.
    static void redigita(const QString& texto) {
        // Acts on whatever widget has focus: Ctrl+A selects its text and Delete clears it, so the
        // typed text replaces the old text instead of being appended to it.
        tecla(Qt::Key_A, Qt::ControlModifier);
        tecla(Qt::Key_Delete);
        digita(texto);
    }
};

TEST_P(OperacoesDosDemonstrativosTest, CadaOperacaoPelaJanela) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    usaPelmora();
    // The installed selector answers each picker with `seletor.escolha`. The operations set that
    // value before the key that opens a picker, and clear it where the picker is meant to be
    // escaped.
    SeletorModal seletor;
    seletor.instala();
    auto* w = qobject_cast<TForDemonstrativo*>(abre(m().classe));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->Arvore) << nomeDoFoco().toStdString();
    // Only some kinds show the flag check boxes. When this is false, the flags operation does
    // nothing and checks nothing.
    const bool flags = w->Cb_PerAnt != nullptr;

    // Each operation starts from the state the previous one left: its mode, focus, selection and
    // stored rows. The array is therefore one script in order, and no step can be moved or removed
    // without changing the ones after it.
    struct Operacao {
        const char* nome;
        std::function<void()> faz;
        std::function<void()> confere;
    };
    const Operacao operacoes[] = {
        {"Incluir: a first line, its mask asked; origin Nenhum stored with Enter",
         [&] {
             // Insert switches to mode 'i' with focus on the code field.
             tecla(Qt::Key_Insert);
             ASSERT_EQ(w->Modo, u'i');
             ASSERT_EQ(QApplication::focusWidget(), w->Ed_Codigo) << nomeDoFoco().toStdString();
             bool aberto = false;
             // The kind has no line yet, so typing the code opens the mask dialog. Its responder
             // is queued before the keys that open it.
             respondeMascara("9.9", aberto);
             digita("1.");
             EXPECT_TRUE(aberto);
             // Once the dialog has closed, the main window is made active again, so the keys that
             // follow reach the editor.
             pri->activateWindow();
             QApplication::setActiveWindow(pri.get());
             EXPECT_EQ(w->Ed_Codigo->text(), "1.0");
             tecla(Qt::Key_Return);
             digita("receitas");
             tecla(Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), w->CB_Origem) << nomeDoFoco().toStdString();
             // Enter on the origin box stores the line with origin Nenhum (0). The editor stays in
             // mode 'i' with focus back on the code, which the next operation relies on.
             tecla(Qt::Key_Return);
         },
         [&] {
             EXPECT_EQ(linhas(), "1.0|RECEITAS|0");
             EXPECT_EQ(w->Modo, u'i');
             EXPECT_EQ(QApplication::focusWidget(), w->Ed_Codigo) << nomeDoFoco().toStdString();
         }},
        {"Incluir: a line linked to an account (origin 1), stored with Page Down",
         [&] {
             // The editor is still including from the first operation. The mask now exists, so no
             // dialog opens and "1.1" stays as typed.
             digita("1.1");
             EXPECT_EQ(w->Ed_Codigo->text(), "1.1");
             tecla(Qt::Key_Return);
             digita("vendas");
             tecla(Qt::Key_Return);
             // One step down from Nenhum selects origin 1. The following Enter opens the account
             // picker, which answers 1.1.01 and fills row 0 of the link grid.
             tecla(Qt::Key_Down); // "Plano de Contas"
             seletor.escolha = "1.1.01";
             tecla(Qt::Key_Return);
             EXPECT_EQ(w->Grade_Vinc->item(0, 0) ? w->Grade_Vinc->item(0, 0)->text() : "", "1.1.01");
             tecla(Qt::Key_PageDown);
         },
         [&] {
             EXPECT_EQ(linhas(), "1.0|RECEITAS|0;1.1|VENDAS|1");
             EXPECT_EQ(vinculos(), "1.1>1.1.01");
         }},
        {"Incluir: a line of a new group linked to another line (origin 2)",
         [&] {
             // Group 2 does not exist yet, so the mask dialog is asked for once more.
             bool aberto = false;
             respondeMascara("9.9", aberto);
             digita("2.");
             EXPECT_TRUE(aberto);
             pri->activateWindow();
             QApplication::setActiveWindow(pri.get());
             tecla(Qt::Key_Return);
             digita("resultado");
             tecla(Qt::Key_Return);
             tecla(Qt::Key_Down);
             tecla(Qt::Key_Down); // "Demonstrativo"
             seletor.escolha = "1.0";
             tecla(Qt::Key_Return);
             tecla(Qt::Key_PageDown);
         },
         [&] {
             EXPECT_EQ(linhas(), "1.0|RECEITAS|0;1.1|VENDAS|1;2.0|RESULTADO|2");
             EXPECT_EQ(vinculos(), "1.1>1.1.01;2.0>1.0");
         }},
        {"Esc while including: nothing stored, back on the tree",
         [&] {
             // A line is half typed and then abandoned with Esc. The check expects mode 'x', the
             // table page shown again, focus on the tree and no new row.
             digita("1.2");
             tecla(Qt::Key_Return);
             digita("nada");
             tecla(Qt::Key_Escape);
         },
         [&] {
             EXPECT_EQ(w->Modo, u'x');
             EXPECT_EQ(w->Pagina->currentWidget(), w->Tabela);
             EXPECT_EQ(linhas(), "1.0|RECEITAS|0;1.1|VENDAS|1;2.0|RESULTADO|2");
             EXPECT_EQ(QApplication::focusWidget(), w->Arvore) << nomeDoFoco().toStdString();
         }},
        {"Alterar: the description, stored with Page Down",
         [&] {
             // Tree nodes read "code  DESCRIPTION", with two spaces. Enter on a line opens it in
             // mode 'a' with focus on the description.
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "1.0  RECEITAS"));
             tecla(Qt::Key_Return);
             ASSERT_EQ(w->Modo, u'a');
             ASSERT_EQ(QApplication::focusWidget(), w->Ed_Descricao) << nomeDoFoco().toStdString();
             redigita("receitas brutas");
             tecla(Qt::Key_PageDown);
         },
         [&] {
             EXPECT_EQ(w->Modo, u'x');
             EXPECT_EQ(linhas(), "1.0|RECEITAS BRUTAS|0;1.1|VENDAS|1;2.0|RESULTADO|2");
         }},
        {"Esc while altering: nothing stored",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "2.0  RESULTADO"));
             // Space opens the line for altering just as Enter does.
             tecla(Qt::Key_Space);
             ASSERT_EQ(w->Modo, u'a');
             redigita("outra");
             tecla(Qt::Key_Escape);
         },
         [&] {
             EXPECT_EQ(w->Modo, u'x');
             EXPECT_EQ(coluna("DES", "2.0"), "RESULTADO");
         }},
        {"Alterar: the origin (Nenhum to Plano de Contas) with a link picked, stored with OK",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "1.0  RECEITAS BRUTAS"));
             tecla(Qt::Key_Return);
             // Enter on the description moves to the origin. Down changes it from Nenhum to Plano
             // de Contas, whose picker then returns 2.1.01. The check expects origin 1 and the new
             // link 1.0>2.1.01.
             tecla(Qt::Key_Return); // to the origin
             tecla(Qt::Key_Down);
             seletor.escolha = "2.1.01";
             tecla(Qt::Key_Return);
             clica(w->BtOK);
         },
         [&] {
             EXPECT_EQ(w->Modo, u'x');
             EXPECT_EQ(coluna("ORG", "1.0"), "1");
             EXPECT_EQ(vinculos(), "1.0>2.1.01;1.1>1.1.01;2.0>1.0");
         }},
        {"Alterar: a link added in the grid with Insert",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "1.1  VENDAS"));
             tecla(Qt::Key_Return);
             tecla(Qt::Key_Return);
             seletor.escolha.clear(); // the picker from the origin escaped
             tecla(Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), w->Grade_Vinc) << nomeDoFoco().toStdString();
             seletor.escolha = "2.1.01";
             // Insert in the grid opens the picker again, and it answers 2.1.01.
             tecla(Qt::Key_Insert);
             tecla(Qt::Key_PageDown);
         },
         [&] { EXPECT_EQ(vinculos(), "1.0>2.1.01;1.1>1.1.01;1.1>2.1.01;2.0>1.0"); }},
        {"Alterar: a link removed from the grid with Delete, answered Não then Sim",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "1.1  VENDAS"));
             tecla(Qt::Key_Return);
             tecla(Qt::Key_Return);
             seletor.escolha.clear();
             tecla(Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), w->Grade_Vinc) << nomeDoFoco().toStdString();
             // Row 1 holds the 2.1.01 link added in the previous operation. The first Delete is
             // answered "Não" and both rows stay; the second is answered "Sim" and removes that
             // row.
             tecla(Qt::Key_Down);
             ASSERT_EQ(w->Grade_Vinc->currentRow(), 1);
             mensagens.expect(msg::Answer::No);
             tecla(Qt::Key_Delete);
             EXPECT_EQ(w->Grade_Vinc->rowCount(), 2);
             mensagens.expect(msg::Answer::Yes);
             tecla(Qt::Key_Delete);
             EXPECT_EQ(mensagens.lastText(), "Deseja realmente excluir o vínculo?");
             tecla(Qt::Key_PageDown);
         },
         [&] {
             EXPECT_EQ(w->Modo, u'x');
             EXPECT_EQ(vinculos(), "1.0>2.1.01;1.1>1.1.01;2.0>1.0");
         }},
        {"Alterar: the flags (a check box clicked, Page Down from it)",
         [&] {
             if (!flags)
                 return;
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "2.0  RESULTADO"));
             tecla(Qt::Key_Return);
             ASSERT_EQ(w->Modo, u'a');
             marca(w->Cb_PerAnt);
             // The lançamentos box is expected to be visible only once the período anterior box
             // has been checked, so the order of the clicks matters.
             ASSERT_TRUE(w->Cb_LanEnc->isVisible());
             marca(w->Cb_LanEnc);
             if (w->Cb_Titulo)
                 marca(w->Cb_Titulo);
             tecla(Qt::Key_PageDown);
         },
         [&] {
             if (!flags)
                 return;
             EXPECT_EQ(w->Modo, u'x');
             EXPECT_EQ(coluna("SPA", "2.0"), "S");
             EXPECT_EQ(coluna("ENC", "2.0"), "S");
             // The title flag is read through a literal column name rather than through
             // campoLinha.
             if (w->Cb_Titulo)
                 EXPECT_EQ(daEmpresa(QString("SELECT tit_doarm FROM %1 WHERE cod_doarm = '2.0'").arg(m().tabelaLinhas)),
                           "S");
         }},
        {"Excluir: a link node of the tree, answered Não then Sim",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "1.0  RECEITAS BRUTAS", "2.0  RESULTADO"));
             mensagens.expect(msg::Answer::No);
             tecla(Qt::Key_Delete);
             EXPECT_EQ(vinculos(), "1.0>2.1.01;1.1>1.1.01;2.0>1.0");
             // "Não" leaves the operator where he was: on the same node of the tree.
             EXPECT_EQ(QApplication::focusWidget(), w->Arvore) << nomeDoFoco().toStdString();
             ASSERT_NE(w->NoSelecionado(), nullptr);
             ASSERT_NE(w->NoSelecionado()->parent(), nullptr);
             EXPECT_EQ(w->NoSelecionado()->parent()->text(0), "2.0  RESULTADO");
             mensagens.expect(msg::Answer::Yes);
             tecla(Qt::Key_Delete);
         },
         [&] {
             EXPECT_EQ(vinculos(), "1.0>2.1.01;1.1>1.1.01");
             EXPECT_EQ(linhas(), "1.0|RECEITAS BRUTAS|1;1.1|VENDAS|1;2.0|RESULTADO|2");
         }},
        {"Localizar: the line found is selected",
         [&] {
             quandoAbrir<TForLocaliza>([](TForLocaliza* d) {
                 QTest::keyClicks(d->Edit, "1.1");
                 clica(d->BtSair);
             });
             clica(w->BtLocalizar);
         },
         [&] {
             ASSERT_NE(w->NoSelecionado(), nullptr);
             EXPECT_EQ(w->NoSelecionado()->text(0), "1.1  VENDAS");
         }},
        {"Listar: the lines and links listed (DFC: nothing)",
         [&] {
             // Clears the earlier messages, so the checks below count only those the listing
             // produces.
             mensagens.clear();
             clica(w->BtListar);
         },
         [&] {
             const QStringList pdfs = listagens();
             if (!m().listagem) {
                 EXPECT_TRUE(pdfs.isEmpty());
                 EXPECT_EQ(mensagens.count(), 0) << mensagens.lastText().toStdString();
                 return;
             }
             ASSERT_EQ(pdfs.size(), 1) << mensagens.texts().join("|").toStdString();
             for (const char* t : {"RECEITAS BRUTAS", "VENDAS", "1.1.01", "CAIXA", "RESULTADO"})
                 EXPECT_TRUE(pdfs[0].contains(t)) << t << "\n" << pdfs[0].toStdString();
         }},
        {"Excluir: a line with links and a child, answered Não",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "1.0  RECEITAS BRUTAS"));
             mensagens.expect(msg::Answer::No);
             tecla(Qt::Key_Delete);
         },
         [&] {
             EXPECT_EQ(QApplication::focusWidget(), w->Arvore) << nomeDoFoco().toStdString();
             ASSERT_NE(w->NoSelecionado(), nullptr);
             EXPECT_EQ(w->NoSelecionado()->text(0), "1.0  RECEITAS BRUTAS");
             EXPECT_EQ(mensagens.lastText(), "Deseja realmente excluir este item do " + m().sigla + "?");
             EXPECT_EQ(w->Modo, u'x');
             EXPECT_EQ(linhas(), "1.0|RECEITAS BRUTAS|1;1.1|VENDAS|1;2.0|RESULTADO|2");
             EXPECT_EQ(vinculos(), "1.0>2.1.01;1.1>1.1.01");
         }},
        {"Excluir: the same line answered Sim (the button): its subtree and their links go",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNo(w, "1.0  RECEITAS BRUTAS"));
             mensagens.expect(msg::Answer::Yes);
             // "Sim" given through the button removes 1.0 together with 1.1 and every link of
             // both. Only 2.0 is left, in the table and in the tree.
             clica(w->BtExcluir);
         },
         [&] {
             EXPECT_EQ(w->Modo, u'x');
             EXPECT_EQ(linhas(), "2.0|RESULTADO|2");
             EXPECT_EQ(vinculos(), "");
             EXPECT_EQ(nos(w->Arvore), QStringList({"2.0  RESULTADO"}));
         }},
        {"Sair while browsing closes the window",
         [&] { clica(w->BtSair); },
         [&] {
             // Posted deferred deletions are delivered before the search, so a closed window no
             // longer shows up as a child of the main window.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             QApplication::processEvents();
             EXPECT_EQ(filha("TForDemonstrativo"), nullptr);
         }},
    };
    // The trace labels every failure with the kind and the operation. After a fatal failure the
    // loop stops, because every later step depends on the state this one should have left. Any
    // message that was not queued as expected fails the operation.
    for (const Operacao& o : operacoes) {
        SCOPED_TRACE(m().sigla.toStdString() + ": " + o.nome);
        o.faz();
        if (HasFatalFailure())
            return;
        o.confere();
        EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
        if (HasFatalFailure())
            return;
    }
}

// Runs the script for six kinds. Each test is named after its kind's sigla, as in DRE or DFC.
INSTANTIATE_TEST_SUITE_P(SeisModelos, OperacoesDosDemonstrativosTest,
                         ::testing::Values(DRE, DELPA, DOAR, DMPL, DVCC, DFC),
                         [](const ::testing::TestParamInfo<int>& i) { return Modelo(i.param).sigla.toStdString(); });

} // namespace
