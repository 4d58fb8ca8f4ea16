// A field of the closing card, the batch card or the entry filter that
// refuses a value on Enter refuses it however it is left: by Up, by a click
// on another field or by the window's Ok. The refusal says why, the focus
// comes back to the field, and nothing is stored.
#include "entries/ui/UniEnc.h"
#include "entries/ui/UniFilter.h"
#include "entries/ui/UniLan.h"
#include "entries/ui/UniLot.h"

#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {

// The three ways a field is left in these tests: the Up key, a mouse click on another field, and
// the window's Ok button. nomeDa indexes its names by this order, so both must change together.
enum class Saida { Acima, Clique, Ok };

// Gives the label used in each trace line, indexed by the enum value. For example, Saida::Clique
// is 1 and gives "click".
const char* nomeDa(Saida s) {
    const char* const nomes[] = {"Up", "click", "Ok"};
    return nomes[int(s)];
}

// A window with a card that Ok would store as it stands.
struct Janela {
    // The button that stores the card. It is clicked both as a way of leaving a field and
    // afterwards, to prove nothing gets stored.
    QAbstractButton* ok = nullptr;
    // Finds a child widget of the window by objectName. A wrong name gives null, which the tests
    // assert against.
    std::function<QWidget*(const char*)> campo; // by objectName
    // The field a Clique exit clicks. Each window points it at the field its setup left focused.
    std::function<QWidget*()> outroCampo;       // what a click reaches
    // Each window decides what counts as stored: a closing row, more batch rows than before, or an
    // accepted filter.
    std::function<bool()> gravou;               // something stored
    std::function<void()> fecha;
};

// Fixture on the card-window base. Each test works on a plan of seven accounts, operator 1 tied to
// company 1, and one journal entry of 2024.
class CamposDeixadosTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        ASSERT_NO_FATAL_FAILURE(contas({{"1", 1, "ATIVO"},
                                        {"1.1.01", 101, "CAIXA"},
                                        {"2", 2, "PASSIVO"},
                                        {"2.3.01", 231, "LUCROS ACUMULADOS"},
                                        {"2.3.02", 232, "PREJUIZOS ACUMULADOS"},
                                        {"3", 3, "RESULTADO"},
                                        {"3.1.01", 311, "RECEITAS"}}));
        // When the update touches no row, operator 1 does not exist yet. He is inserted with
        // company 1 so the windows run under a known operator.
        if (testsupport::executaSql(sistema(), "UPDATE TbOpr SET emp_opr = 1 WHERE cod_opr = 1") == 0)
            testsupport::executaSql(sistema(),
                                    "INSERT INTO TbOpr (cod_opr, nom_opr, emp_opr) VALUES (1, 'ZUVARU', 1)");
        // A year that moved, for the closing to close.
        Lancamento l;
        // Dated 2024-05-10, inside the closing period 01/01/2024 to 31/12/2024. It debits 1.1.01
        // and credits 3.1.01, so group 3 carries a balance of 5.000,00 to close.
        l.numero = 1;
        l.data = QDate(2024, 5, 10);
        l.contaFiscalDebito = "1.1.01";
        l.contaFiscalCredito = "3.1.01";
        Money::parseTyped("5.000,00", l.valor);
        l.plano = 1;
        entriestest::insereNoDiario(DiretorioEmpresa, l);
    }
    // Row count of a table in the company folder. The gravou checks compare it against zero or
    // against a count taken earlier.
    int linhas(const char* tabela) {
        return testsupport::valorSql(DiretorioEmpresa, QString("SELECT COUNT(*) FROM ") + tabela).toInt();
    }
    // Shows and activates the window, then processes events. Without this, setFocus and key clicks
    // sent right after could reach no active window.
    static void ativa(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
    }
    // The text goes in with real key clicks and then Enter, so the field's own Enter check runs as
    // a user would trigger it.
    static void digitaEEnter(QWidget* campo, const QString& texto) {
        campo->setFocus();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }

    // A new closing of 2024 with both accounts and group 3.
    Janela encerramento() {
        // The two account fields are typed with Enter so their lookups run. The dates are set
        // directly.
        auto* j = new TForEnc;
        ativa(j);
        j->BtIncluir->click();
        j->Ed_Data1->setText("01/01/2024");
        j->Ed_Data2->setText("31/12/2024");
        j->Ed_DataEnc->setText("31/12/2024");
        j->Ed_ContaLucro->setFocus();
        digitaEEnter(j->Ed_ContaLucro, "2.3.01");
        digitaEEnter(j->Ed_ContaPreju, "2.3.02");
        j->GradeGrupos->setFocus();
        j->GradeGrupos->setCurrentCell(0, 0);
        // Keys go to whatever has focus after the cell is made current, which is where the grid
        // takes typed input.
        QTest::keyClicks(QApplication::focusWidget(), "3");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Focus is parked on ed_HPLucros. A Clique exit clicks this same field, so every case
        // starts from it.
        j->ed_HPLucros->setFocus();
        return {j->BtOk, [j](const char* nome) { return j->findChild<QWidget*>(nome); },
                [j] { return j->ed_HPLucros; }, [this] { return linhas("TbEnc") > 0; },
                [j] {
                    // Sair runs before close so the edit started by Incluir is ended before the
                    // window goes.
                    j->Sair();
                    j->close();
                }};
    }

    // A new batch 001 of 2024 for March.
    Janela lote() {
        auto* j = new TForLot;
        ativa(j);
        // Counted before Incluir, so gravou only sees rows added by this card and not rows left by
        // earlier cases.
        const int antes = linhas("TbCtl");
        j->BtIncluir->click();
        j->Ed_Num->setText("001");
        j->Ed_Ano->setText("2024");
        j->Ed_Inicio->setText("01/03/2024");
        j->Ed_Fim->setText("31/03/2024");
        j->Ed_Deb->setFocus();
        return {j->BtOk, [j](const char* nome) { return j->findChild<QWidget*>(nome); },
                [j] { return j->Ed_Deb; }, [this, antes] { return linhas("TbCtl") > antes; },
                [j] {
                    // Sair only while still editing. After an Ok that stored the batch, the window
                    // may no longer be in edit mode.
                    if (j->Editando())
                        j->Sair();
                    j->close();
                }};
    }

    // The entry filter over the journal, dates of 2024 typed.
    Janela filtro() {
        auto* lan = new TForLan;
        ativa(lan);
        // The filter works on the company's TbLan with the entry window as its parent. A stored
        // filter shows as an accepted dialog or a non-empty filter left on TbLan.
        auto* f = new TForFilter(TabEmpresa->TbLan, lan);
        ativa(f);
        f->Ed_DataIni->setText("01/01/2024");
        f->Ed_DataFim->setText("31/12/2024");
        f->Ed_ValorIni->setFocus();
        return {f->Bt_Filtrar, [f](const char* nome) { return f->findChild<QWidget*>(nome); },
                [f] { return f->Ed_ValorIni; },
                [f] { return f->result() == QDialog::Accepted || !TabEmpresa->TbLan.filter().isEmpty(); },
                [f, lan] {
                    f->close();
                    lan->close();
                }};
    }

    Janela abre(const std::string& qual) {
        // Any name other than ForEnc or ForLot opens the filter.
        return qual == "ForEnc" ? encerramento() : qual == "ForLot" ? lote() : filtro();
    }
};

TEST_F(CamposDeixadosTest, RecusadoDeQualquerModoSemNadaGravado) {
    const QString lucro =
        "Informe a conta de lucro acumulado que devem ser gerados os lançamentos de encerramento!";
    const QString prejuizo =
        "Informe a conta de prejuízo acumulado que devem ser gerados os lançamentos de encerramento!";
    const QString intervalo =
        "Erro no intervalo de datas.\r\nA segunda data não pode ser menor que a primeira.";
    const QString depois =
        "Erro na data do encerramento.\r\nA data do encerramento não pode ser maior que a data "
        "final do período!";
    // Each case names a window, one field in it, the text the field is left holding, the single
    // message expected, and the exits to try. ForFilter's Ed_DataIni is tried only by click and
    // Ok.
    const struct {
        const char* janela;
        const char* campo;
        const char* texto; // what the field is left holding
        QString mensagem;
        std::initializer_list<Saida> saidas;
    } casos[] = {
        {"ForEnc", "Ed_Data1", "31/02/2024", "Data inválida!", {Saida::Acima, Saida::Clique, Saida::Ok}},
        {"ForEnc", "Ed_Data2", "01/01/2023", intervalo, {Saida::Acima, Saida::Clique, Saida::Ok}},
        {"ForEnc", "Ed_DataEnc", "01/01/2025", depois, {Saida::Acima, Saida::Clique, Saida::Ok}},
        {"ForEnc", "Ed_ContaLucro", "", lucro, {Saida::Acima, Saida::Clique, Saida::Ok}},
        {"ForEnc", "Ed_ContaPreju", "", prejuizo, {Saida::Acima, Saida::Clique, Saida::Ok}},
        {"ForLot", "Ed_Ano", "", "Ano inválido!", {Saida::Acima, Saida::Clique, Saida::Ok}},
        {"ForLot", "Ed_Inicio", "31/02/2024", "Data inválida!", {Saida::Acima, Saida::Clique, Saida::Ok}},
        {"ForLot", "Ed_Fim", "32/03/2024", "Data inválida!", {Saida::Acima, Saida::Clique, Saida::Ok}},
        {"ForFilter", "Ed_DataIni", "31/02/2024", "Data inválida!", {Saida::Clique, Saida::Ok}},
        {"ForFilter", "Ed_DataFim", "32/12/2024", "Data inválida!", {Saida::Acima, Saida::Clique, Saida::Ok}},
    };
    for (const auto& caso : casos) {
        // A fresh window for every pair of case and exit, so one refusal cannot leave state behind
        // for the next.
        for (const Saida saida : caso.saidas) {
            SCOPED_TRACE(std::string(caso.janela) + "." + caso.campo + " left by " + nomeDa(saida));
            Janela j = abre(caso.janela);
            QWidget* campo = j.campo(caso.campo);
            ASSERT_NE(campo, nullptr);
            campo->setFocus();
            QCoreApplication::processEvents();
            // The field must really hold focus first. Otherwise leaving it would prove nothing,
            // and the focus check after the refusal would be meaningless.
            ASSERT_EQ(QApplication::focusWidget(), campo);
            // Date fields are MaskEdits and the rest are line edits. A field of neither type keeps
            // its text.
            if (auto* data = qobject_cast<ui::MaskEdit*>(campo))
                data->setText(caso.texto);
            else if (auto* edit = qobject_cast<QLineEdit*>(campo))
                edit->setText(caso.texto);
            // Only messages raised by leaving the field are compared, never those from filling the
            // card.
            mensagens.clear();
            switch (saida) {
            case Saida::Acima:
                QTest::keyClick(campo, Qt::Key_Up);
                break;
            case Saida::Clique:
                QTest::mouseClick(j.outroCampo(), Qt::LeftButton);
                break;
            case Saida::Ok:
                j.ok->click();
                break;
            }
            QCoreApplication::processEvents();
            // Exactly one message, equal to the expected one. A second refusal, such as one from
            // the clicked field, fails this check.
            EXPECT_EQ(mensagens.texts(), QStringList{caso.mensagem});
            EXPECT_EQ(QApplication::focusWidget(), campo);
            // Ok after a refused leaving stores nothing either.
            if (saida != Saida::Ok)
                j.ok->click();
            EXPECT_FALSE(j.gravou()) << mensagens.texts().join("|").toStdString();
            j.fecha();
            // Runs pending deferred deletions now, so a closed window scheduled for deletion is
            // gone before the next one opens.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The same cards, as filled, are stored by Ok (the batch last: it
    // becomes the working batch).
    for (const char* qual : {"ForEnc", "ForFilter", "ForLot"}) {
        SCOPED_TRACE(qual);
        mensagens.clear();
        Janela j = abre(qual);
        j.ok->click();
        EXPECT_TRUE(j.gravou()) << mensagens.texts().join("|").toStdString();
        j.fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A refused leaving by a click runs before the clicked field is entered: a
// date field clicked keeps its blank (no date proposed into it, which could
// itself be refused), and the refusal is the only message.
TEST_F(CamposDeixadosTest, CliqueRecusadoNaoEntraNoCampoClicado) {
    const QString intervalo =
        "Erro no intervalo de datas.\r\nA segunda data não pode ser menor que a primeira.";
    const QString lucro =
        "Informe a conta de lucro acumulado que devem ser gerados os lançamentos de encerramento!";
    const struct {
        const char* campo;
        const char* texto;
        const char* clicado; // blank before the click
        QString mensagem;
    } casos[] = {
        {"Ed_Data1", "31/02/2024", "Ed_Data2", "Data inválida!"},
        {"Ed_Data2", "01/01/2023", "Ed_DataEnc", intervalo},
        {"Ed_ContaLucro", "", "Ed_DataEnc", lucro},
        {"Ed_ContaPreju", "", "Ed_Data2",
         "Informe a conta de prejuízo acumulado que devem ser gerados os "
         "lançamentos de encerramento!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.campo) + " -> " + caso.clicado);
        Janela j = encerramento();
        QWidget* campo = j.campo(caso.campo);
        auto* clicado = qobject_cast<ui::MaskEdit*>(j.campo(caso.clicado));
        ASSERT_TRUE(campo && clicado);
        // Blanked before the click, so isBlank afterwards shows that nothing was proposed into the
        // clicked field.
        clicado->setText("");
        campo->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo);
        if (auto* data = qobject_cast<ui::MaskEdit*>(campo))
            data->setText(caso.texto);
        else
            static_cast<QLineEdit*>(campo)->setText(caso.texto);
        mensagens.clear();
        // Clicks 4 pixels in from the left edge, at half the height, which lands inside the
        // clicked field itself.
        QTest::mouseClick(clicado, Qt::LeftButton, {}, QPoint(4, clicado->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(mensagens.texts(), QStringList{caso.mensagem});
        EXPECT_EQ(QApplication::focusWidget(), campo);
        // The field's text is printed when it is not blank, showing what was entered into it.
        EXPECT_TRUE(clicado->isBlank()) << clicado->text().toStdString();
        j.fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
