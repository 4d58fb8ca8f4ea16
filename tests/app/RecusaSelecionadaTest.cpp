// A value refused after its message comes back selected, as every proposal
// is, so what the operator types next replaces it: codes (cost centres,
// histories, banks, the company, the charts' structural and reduced codes),
// numbers (the levels'), dates (the cost centre's, the operator's birth, an
// import's period) and documents (C.N.P.J., C.P.F.); one message for each
// refusal; and the batch card's proposed number is selected however the
// card was started. The windows are opened as the menu opens them, in their
// frames inside the main window.

#include "tests/app/ComJanelaPrincipal.h"

#include "core/ui/CadastroBase.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/PlanoPadrao.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

class RecusaSelecionadaTest : public ComJanelaPrincipal {
protected:
    static QString semPontuacao(const QString& texto) {
        return QString(texto).remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z]")));
    }
};

TEST_F(RecusaSelecionadaTest, ValorRecusadoVoltaSelecionado) {
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'COMPRAS')");
    sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (12, 'PAGAMENTO')");
    sql("INSERT INTO TbBan (cod_ban, nom_ban) VALUES (34, 'BANCO')");
    for (const char* plano : {"TbPla", "TbPlaG"})
        PlanoPadrao([&](const QString& c, int r, const QString& n) {
            sql(QString("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)").arg(plano), {c, r, n});
        });
    enum Tecla { Enter, Ok, PageDown };
    const struct Caso {
        const char* janela;
        const char* aceito; // typed first into the card's first field, with Enter
        const char* campo;
        const char* digitado; // refused
        Tecla tecla;          // the key (or button) that refuses it
        const char* mensagem;
        const char* correcao; // typed next: replaces the value refused
    } casos[] = {
        {"TForCent", nullptr, "Ed_Cod", "A1", Enter, "Código já existe!", "B2"},
        {"TForCent", nullptr, "Ed_DataCad", "31022025", Enter, "Data inválida!", "01022025"},
        {"TForCent", nullptr, "Ed_DataCad", "31022025", Ok, "Data inválida!", "01022025"},
        {"TForHis", nullptr, "Ed_codigo", "0", Enter, "Código inválido!", "7"},
        {"TForHis", nullptr, "Ed_codigo", "12", Enter, "Código já cadastrado!", "7"},
        {"TForBan", nullptr, "Ed_codigo", "34", Enter, "Código já cadastrado!", "7"},
        {"TForCli", nullptr, "Ed_cgc", "11222333000100", Enter, "C.N.P.J. inválido!", "11222333000181"},
        {"TForCli", nullptr, "Ed_Cpf", "12345678900", Enter, "C.P.F. inválido!", "12345678909"},
        {"TForFor", nullptr, "Ed_cgc", "11222333000100", Enter, "C.N.P.J. inválido!", "11222333000181"},
        {"TForFor", nullptr, "Ed_Cpf", "12345678900", Enter, "C.P.F. inválido!", "12345678909"},
        {"TForCtd", nullptr, "Ed_Cpf", "12345678900", Enter, "C.P.F. inválido!", "12345678909"},
        {"TForOpr", nullptr, "Ed_Nascimento", "31022025", Enter, "Data inválida!", "01022025"},
        {"TForNiv", nullptr, "Ed_Niv", "0", Enter, "Nível inválido!", "7"},
        {"TForEmp", nullptr, "Ed_Codigo", "0", Enter, "Código inválido!", "2"},
        {"TForEmp", nullptr, "Ed_Codigo", "1", Enter, "Código já cadastrado!", "2"},
        {"TForEmp", nullptr, "Ed_Codigo", "1", Ok, "Código já cadastrado!", "2"},
        {"TForEmp", nullptr, "Ed_Codigo", "0", PageDown, "Código inválido!", "2"},
        {"TForPla", nullptr, "Ed_Estrutural", "11", Enter, "Código estrutural inválido!", "1.1.01.003"},
        {"TForPla", nullptr, "Ed_Estrutural", "11", PageDown, "Código estrutural inválido!", "1.1.01.003"},
        {"TForPla", nullptr, "Ed_Estrutural", "11", Ok, "Código estrutural inválido!", "1.1.01.003"},
        {"TForPla", "1.1.01", "Ed_Reduzido", "3", Enter, "Código reduzido já existe!", "7"},
        {"TForPlaG", nullptr, "Ed_Estrutural", "11", Enter, "Código estrutural inválido!", "1.1.01.003"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo + " '" + c.digitado + "' " +
                     (c.tecla == Enter ? "Enter" : c.tecla == Ok ? "Ok" : "Page Down"));
        auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
        ASSERT_NE(janela, nullptr);
        QTest::mouseClick(janela->BtIncluir, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
        // The rest of the card is filled, so the refusal is the field's.
        for (const char* nome : {"Ed_Cod", "Ed_Desc", "Ed_Descricao", "Ed_Nome"})
            if (auto* outro = janela->findChild<QLineEdit*>(nome); outro && nome != std::string(c.campo))
                outro->setText(QString(nome) == "Ed_Cod" ? "C1" : "VENDAS");
        if (c.aceito) {
            QWidget* primeiro = QApplication::focusWidget();
            ASSERT_NE(primeiro, nullptr);
            QTest::keyClicks(primeiro, c.aceito);
            QTest::keyClick(primeiro, Qt::Key_Return);
            ASSERT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        }
        auto* campo = janela->findChild<QLineEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        ASSERT_TRUE(campo->isEnabled());
        janela->Pagina->setCurrentWidget(janela->PaginaDoCampo(campo));
        ui::enterField(campo);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo);
        campo->selectAll();
        QTest::keyClicks(campo, c.digitado);
        ASSERT_EQ(semPontuacao(campo->text()), c.digitado);
        mensagens.clear();
        if (c.tecla == Ok)
            QTest::mouseClick(janela->BtOk, Qt::LeftButton);
        else
            QTest::keyClick(campo, c.tecla == Enter ? Qt::Key_Return : Qt::Key_PageDown);
        QApplication::processEvents();
        EXPECT_EQ(mensagens.texts().join("|").toStdString(), c.mensagem);
        EXPECT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
        // Typed after a text left unselected, the correction would run on
        // past it (into the chart's mask dialog).
        ASSERT_EQ(campo->selectedText().toStdString(), campo->text().toStdString());
        QTest::keyClicks(campo, c.correcao);
        EXPECT_EQ(semPontuacao(campo->text()).toStdString(), semPontuacao(c.correcao).toStdString());
        mensagens.clear();
        QTest::mouseClick(janela->BtSair, Qt::LeftButton);
        fecha(janela);
    }
}

// Outside the registries too: a date a window's Enter refuses in words
// comes back selected (the import windows' period).
TEST_F(RecusaSelecionadaTest, DataRecusadaForaDosCadastros) {
    const struct Caso {
        const char* janela;
        const char* campo;
        const char* digitado;
        const char* correcao;
    } casos[] = {
        {"TForImpComerc", "Ed_Data1", "31022025", "01022025"},
        {"TForImpComerc", "Ed_Data2", "31022025", "01022025"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo);
        QWidget* janela = abre(c.janela);
        ASSERT_NE(janela, nullptr);
        auto* campo = janela->findChild<QLineEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        ASSERT_NO_FATAL_FAILURE(mostraPaginaEFoca(janela, campo));
        campo->selectAll();
        QTest::keyClicks(campo, c.digitado);
        mensagens.clear();
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_EQ(mensagens.texts().join("|").toStdString(), "Data inválida!");
        EXPECT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
        ASSERT_EQ(campo->selectedText().toStdString(), campo->text().toStdString());
        QTest::keyClicks(campo, c.correcao);
        EXPECT_EQ(semPontuacao(campo->text()).toStdString(), c.correcao);
        mensagens.clear();
        fecha(janela);
    }
}

// A code refused and then left by a save that refuses something else first
// (the chart's empty description): one message, the save's, and the
// operator on the field it names.
TEST_F(RecusaSelecionadaTest, UmaMensagemPorRecusa) {
    for (const char* janelaNome : {"TForPla", "TForPlaG"}) {
        SCOPED_TRACE(janelaNome);
        auto* janela = qobject_cast<TCadastroBase*>(abre(janelaNome));
        ASSERT_NE(janela, nullptr);
        QTest::mouseClick(janela->BtIncluir, Qt::LeftButton);
        QApplication::processEvents();
        auto* codigo = janela->findChild<QLineEdit*>("Ed_Estrutural");
        auto* descricao = janela->findChild<QLineEdit*>("Ed_Descricao");
        ASSERT_NE(codigo, nullptr);
        ASSERT_NE(descricao, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), codigo);
        QTest::keyClicks(codigo, "11");
        QTest::keyClick(codigo, Qt::Key_Return);
        ASSERT_EQ(mensagens.texts().join("|").toStdString(), "Código estrutural inválido!");
        mensagens.clear();
        QTest::keyClick(codigo, Qt::Key_PageDown);
        QApplication::processEvents();
        ASSERT_EQ(mensagens.count(), 1) << mensagens.texts().join("|").toStdString();
        EXPECT_TRUE(mensagens.lastText().startsWith("É necess")) << mensagens.lastText().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), descricao) << nomeDoFoco().toStdString();
        mensagens.clear();
        QTest::mouseClick(janela->BtSair, Qt::LeftButton);
        fecha(janela);
    }
}

// The batch's number proposed by the new card ("001") is selected as the
// focus reaches it, whether the card was started by Incluir's click or by
// Insert on the grid: the first digit typed replaces it.
TEST_F(RecusaSelecionadaTest, NumeroDoLotePropostoSelecionado) {
    for (const bool pelaTecla : {false, true}) {
        SCOPED_TRACE(pelaTecla ? "Insert" : "Incluir");
        auto* janela = qobject_cast<TCadastroBase*>(abre("TForLot"));
        ASSERT_NE(janela, nullptr);
        if (pelaTecla) {
            janela->DBGrid1->setFocus();
            QApplication::processEvents();
            QTest::keyClick(janela->DBGrid1, Qt::Key_Insert);
        } else {
            QTest::mouseClick(janela->BtIncluir, Qt::LeftButton);
        }
        QApplication::processEvents();
        ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
        auto* numero = janela->findChild<QLineEdit*>("Ed_Num");
        ASSERT_NE(numero, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), numero);
        EXPECT_EQ(numero->text(), "001");
        EXPECT_EQ(numero->selectedText(), "001");
        QTest::keyClicks(numero, "5");
        EXPECT_EQ(numero->text(), "5");
        QTest::mouseClick(janela->BtSair, Qt::LeftButton);
        fecha(janela);
    }
}

} // namespace
