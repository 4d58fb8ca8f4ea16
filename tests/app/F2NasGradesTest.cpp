// F2 is the main menu's Empresas from every grid of the program: on a cell
// not being edited as on one whose editor is open. The grid keeps no edit
// key of its own against it; back by the grid window's title the operator
// finds the grid as he left it, an open editor still open with its text.
// Each grid is reached by the operator's own keys and clicks on a window
// opened as the menu opens it.

#include "tests/app/ComJanelaPrincipal.h"

#include "core/ui/CadastroBase.h"
#include "entries/ui/UniEnc.h"
#include "entries/ui/UniLan.h"
#include "interchange/ui/UniImp.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <QMdiSubWindow>
#include <QStyle>

#include <functional>

namespace {

class F2NasGradesTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        pri->AtualizaMenus();
    }
    // The editor open in `grade` with the keys (a line or a text editor), or none.
    static QWidget* editorDe(QAbstractItemView* grade) {
        QWidget* e = QApplication::focusWidget();
        return e && e != grade && e != grade->viewport() && grade->isAncestorOf(e) ? e : nullptr;
    }
    static QString textoDo(QWidget* editor) {
        if (auto* linha = qobject_cast<QLineEdit*>(editor))
            return linha->text();
        if (auto* texto = qobject_cast<QPlainTextEdit*>(editor))
            return texto->toPlainText();
        ADD_FAILURE() << "an editor of class " << editor->metaObject()->className();
        return {};
    }
    static void clicaCelula(QTableWidget* grade, int linha, int coluna) {
        clica(grade->viewport(), grade->visualRect(grade->model()->index(linha, coluna)).center());
    }
};

// Each grid reached as the operator reaches it, the keys on one of its
// cells, no editor open; `digitavel` the key that opens its editor (none:
// the grid takes no typing).
struct Grade {
    const char* nome;
    const char* classe;
    std::function<QAbstractItemView*(F2NasGradesTest&, QWidget* janela)> chega;
    const char* digitavel;
};

TEST_F(F2NasGradesTest, F2AbreEmpresasDeQualquerGrade) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1", 1, "ATIVO"},
                                    {"1.1.01", 101, "CAIXA"},
                                    {"2.1.01", 201, "FORNECEDORES"},
                                    {"2.3.01", 231, "LUCROS ACUMULADOS"},
                                    {"2.3.02", 232, "PREJUIZOS ACUMULADOS"},
                                    {"4", 4, "CUSTOS"}}));
    sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (1, 'HISTORICO')");
    const Grade grades[] = {
        {"the entry's counter-entries", "TForLan",
         [](F2NasGradesTest&, QWidget* j) -> QAbstractItemView* {
             auto* lan = qobject_cast<TForLan*>(j);
             clica(lan->BtIncluir);
             EXPECT_EQ(QApplication::focusWidget(), lan->Ed_Data) << nomeDoFoco().toStdString();
             digita("15032024");
             tecla(Qt::Key_Return);
             if (QApplication::focusWidget() != lan->Ed_Valor)
                 tecla(Qt::Key_Return); // past the income/expense item
             digita("50,25");
             tecla(Qt::Key_Return);
             digita("101"); // the debit account; no credit
             for (int i = 0; i < 9 && QApplication::focusWidget() != lan->GradeLan; ++i)
                 tecla(Qt::Key_Return);
             return lan->GradeLan;
         },
         "1"},
        {"the closing's groups", "TForEnc",
         [](F2NasGradesTest&, QWidget* j) -> QAbstractItemView* {
             auto* enc = qobject_cast<TForEnc*>(j);
             clica(enc->BtIncluir);
             enc->Ed_Data1->setText("01/01/2024");
             enc->Ed_Data2->setText("31/12/2024");
             enc->Ed_DataEnc->setText("31/12/2024");
             enc->Ed_ContaLucro->setCode("2.3.01", "2.3.01");
             enc->ContaLucro = "2.3.01";
             enc->Ed_ContaPreju->setCode("2.3.02", "2.3.02");
             enc->ContaPreju = "2.3.02";
             ui::enterField(enc->GradeGrupos);
             enc->GradeGrupos->setCurrentCell(0, 0);
             digita("4"); // a group taken by Enter: on the next row
             tecla(Qt::Key_Return);
             return enc->GradeGrupos;
         },
         "5"},
        {"an import's accounts", "TForImpLiv",
         [](F2NasGradesTest&, QWidget* j) -> QAbstractItemView* {
             auto* imp = qobject_cast<TForImportacao*>(j);
             clicaCelula(imp->GradeContas, 0, 0);
             return imp->GradeContas;
         },
         "1"},
        {"a client's partners", "TForCli",
         [](F2NasGradesTest&, QWidget* j) -> QAbstractItemView* {
             auto* cli = qobject_cast<TCadastroBase*>(j);
             clica(cli->BtIncluir);
             if (auto* nome = j->findChild<QLineEdit*>("Ed_Nome"))
                 nome->setText("CLIENTE");
             auto* grade = j->findChild<QTableWidget*>("Grade_QSoc");
             if (!grade)
                 return nullptr;
             ui::PageControl* p = cli->Pagina;
             for (int i = 0; i < p->count(); ++i)
                 if (p->widget(i)->isAncestorOf(grade))
                     clicaAba(p, i);
             clicaCelula(grade, 0, 0);
             return grade;
         },
         "A"},
        {"a registry's table (Históricos)", "TForHis",
         [](F2NasGradesTest&, QWidget* j) -> QAbstractItemView* {
             auto* his = qobject_cast<TCadastroBase*>(j);
             ui::enterField(his->DBGrid1);
             return his->DBGrid1;
         },
         nullptr},
    };
    for (const Grade& g : grades)
        for (const bool editando : {false, true}) {
            if (editando && !g.digitavel)
                continue;
            SCOPED_TRACE(std::string(g.nome) + (editando ? ", a cell being edited" : ", no cell being edited"));
            QWidget* janela = abre(g.classe);
            ASSERT_NE(janela, nullptr);
            QAbstractItemView* grade = g.chega(*this, janela);
            ASSERT_NE(grade, nullptr);
            ASSERT_EQ(QApplication::focusWidget(), grade)
                << nomeDoFoco().toStdString() << " " << mensagens.texts().join("|").toStdString();
            const QModelIndex celula = grade->currentIndex();
            QString texto;
            if (editando) {
                ASSERT_NO_FATAL_FAILURE(digita(g.digitavel));
                ASSERT_NE(editorDe(grade), nullptr) << "the cell's editor: " << nomeDoFoco().toStdString();
                texto = textoDo(editorDe(grade));
            }
            mensagens.clear();

            tecla(Qt::Key_F2);
            QWidget* emp = filha("TForEmp");
            ASSERT_NE(emp, nullptr) << "F2 opened no Empresas; focus on " << nomeDoFoco().toStdString();
            EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(emp));
            EXPECT_TRUE(emp->isAncestorOf(QApplication::focusWidget())) << nomeDoFoco().toStdString();

            peloTitulo(janela);
            EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(janela));
            EXPECT_EQ(grade->currentIndex(), celula);
            if (editando) {
                QWidget* editor = editorDe(grade);
                ASSERT_NE(editor, nullptr) << "the editor closed; focus on " << nomeDoFoco().toStdString();
                EXPECT_EQ(textoDo(editor).toStdString(), texto.toStdString());
            } else {
                EXPECT_EQ(QApplication::focusWidget(), grade) << nomeDoFoco().toStdString();
                EXPECT_EQ(editorDe(grade), nullptr) << "F2 opened the cell's editor";
            }
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            fechaTodasCalado();
        }
}

// A cell being edited survives every return, however many other windows were
// opened and closed before it: F2 from a counter-entry cell not being edited
// (Empresas opens over the card), the card back by its title or the tool
// bar, the counter-entry's Valor typed ("10"), then a return (the card
// minimised and restored, or Empresas again and back): the editor is open
// on "10", what is typed joins it and the counter-entry is stored with
// 100,00.
TEST_F(F2NasGradesTest, CelulaEditadaDepoisDoF2SobreviveAVolta) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    if (QAction* barra = pri->Item("Bot_Con"); !barra->isChecked())
        barra->trigger(); // the tool bar shown
    const struct Caminho {
        const char* como;
        std::function<void(F2NasGradesTest&, QWidget*)> faz;
    } voltasDoF2[] = {
        {"its title", [](F2NasGradesTest&, QWidget* j) { peloTitulo(j); }},
        {"the tool bar", [](F2NasGradesTest& t, QWidget*) { t.pelaBarra("bForLan"); }},
    },
      voltas[] = {
          {"minimised and restored by its buttons",
           [](F2NasGradesTest&, QWidget* j) {
               QMdiSubWindow* sub = subDe(j);
               clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarMinButton).center());
               ASSERT_TRUE(sub->isMinimized());
               clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarNormalButton).center());
               ASSERT_FALSE(sub->isMinimized());
           }},
          {"F6, its bar clicked, restored",
           [](F2NasGradesTest&, QWidget* j) {
               tecla(Qt::Key_F6);
               QMdiSubWindow* sub = subDe(j);
               ASSERT_TRUE(sub->isMinimized());
               peloTitulo(j);
               clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarNormalButton).center());
               ASSERT_FALSE(sub->isMinimized());
           }},
          {"F2 again, back by its title",
           [](F2NasGradesTest& t, QWidget* j) {
               tecla(Qt::Key_F2);
               ASSERT_NE(t.filha("TForEmp"), nullptr) << "F2 opened no Empresas";
               peloTitulo(j);
           }},
      };
    for (const Caminho& f2 : voltasDoF2)
        for (const Caminho& v : voltas) {
            SCOPED_TRACE(std::string("back from Empresas by ") + f2.como + "; " + v.como);
            auto* lan = qobject_cast<TForLan*>(abre("TForLan"));
            ASSERT_NE(lan, nullptr);
            clica(lan->BtIncluir);
            ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Data) << nomeDoFoco().toStdString();
            digita("15032024");
            tecla(Qt::Key_Return);
            if (QApplication::focusWidget() != lan->Ed_Valor)
                tecla(Qt::Key_Return); // past the income/expense item
            digita("100");
            tecla(Qt::Key_Return);
            digita("101"); // the debit account; the credit goes to the counter-entry
            for (int i = 0; i < 9 && QApplication::focusWidget() != lan->GradeLan; ++i)
                tecla(Qt::Key_Return);
            GradeLancamentos* grade = lan->GradeLan;
            ASSERT_EQ(QApplication::focusWidget(), grade) << nomeDoFoco().toStdString();
            ASSERT_EQ(editorDe(grade), nullptr);

            tecla(Qt::Key_F2);
            ASSERT_NE(filha("TForEmp"), nullptr) << "F2 opened no Empresas";
            ASSERT_NO_FATAL_FAILURE(f2.faz(*this, lan));
            ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(lan));
            ASSERT_EQ(QApplication::focusWidget(), grade) << nomeDoFoco().toStdString();

            const int valor = lan->ColunaDe(ColunaGrade::Valor);
            ASSERT_EQ(grade->currentColumn(), lan->ColunaDe(ColunaGrade::Data));
            digita("15/03/2024");
            tecla(Qt::Key_Return);
            clicaCelula(grade, 0, valor);
            digita("10");
            ASSERT_NE(editorDe(grade), nullptr) << nomeDoFoco().toStdString();
            ASSERT_NO_FATAL_FAILURE(v.faz(*this, lan));
            EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(lan));
            QWidget* editor = editorDe(grade);
            if (!editor) {
                ADD_FAILURE() << "the editor is gone; focus on " << nomeDoFoco().toStdString();
                fechaTodasCalado();
                continue;
            }
            EXPECT_EQ(grade->currentIndex(), grade->model()->index(0, valor));
            EXPECT_EQ(textoDo(editor).toStdString(), "10");
            digita("0,00");
            tecla(Qt::Key_Return);
            EXPECT_EQ(grade->texto(0, valor).toStdString(), "100,00");
            clicaCelula(grade, 0, lan->ColunaDe(ColunaGrade::ContaFiscalCredito));
            digita("201");
            tecla(Qt::Key_Return);
            const auto contraPartidas = [this] {
                return daEmpresa("SELECT COUNT(*) FROM TbLct WHERE VAL_LCT = 100 AND CFC_LCT = '2.1.01' AND "
                                 "VIN_LCT > 0")
                    .toInt();
            };
            const int antes = contraPartidas();
            mensagens.clear();
            clica(lan->BtOk);
            EXPECT_EQ(contraPartidas(), antes + 1) << mensagens.texts().join("|").toStdString();
            fechaTodasCalado();
        }
}

} // namespace
