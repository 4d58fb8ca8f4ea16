// A value refused after its message comes back selected, as every proposal
// is, so what the operator types next replaces it: the cost centre's date,
// the histories' and the banks' codes, the client's and the supplier's C.N.P.J. and C.P.F.; and the batch card's
// proposed number is selected however the card was started. The windows are
// opened as the menu opens them, in their frames inside the main window.

#include "tests/app/ComJanelaPrincipal.h"

#include "core/ui/CadastroBase.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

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
    const struct Caso {
        const char* janela;
        const char* campo;
        const char* digitado; // refused
        bool peloOk;          // refused by Ok instead of Enter
        const char* mensagem;
        const char* correcao; // typed next: replaces the value refused
    } casos[] = {
        {"TForCent", "Ed_Cod", "A1", false, "Código já existe!", "B2"},
        {"TForCent", "Ed_DataCad", "31022025", false, "Data inválida!", "01022025"},
        {"TForCent", "Ed_DataCad", "31022025", true, "Data inválida!", "01022025"},
        {"TForHis", "Ed_codigo", "0", false, "Código inválido!", "7"},
        {"TForHis", "Ed_codigo", "12", false, "Código já cadastrado!", "7"},
        {"TForBan", "Ed_codigo", "34", false, "Código já cadastrado!", "7"},
        {"TForCli", "Ed_cgc", "11222333000100", false, "C.N.P.J. inválido!", "11222333000181"},
        {"TForCli", "Ed_Cpf", "12345678900", false, "C.P.F. inválido!", "12345678909"},
        {"TForFor", "Ed_cgc", "11222333000100", false, "C.N.P.J. inválido!", "11222333000181"},
        {"TForFor", "Ed_Cpf", "12345678900", false, "C.P.F. inválido!", "12345678909"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo + (c.peloOk ? " Ok" : " Enter"));
        auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
        ASSERT_NE(janela, nullptr);
        QTest::mouseClick(janela->BtIncluir, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
        if (auto* codigo = janela->findChild<QLineEdit*>("Ed_Cod"))
            codigo->setText("C1");
        if (auto* descricao = janela->findChild<QLineEdit*>("Ed_Desc"))
            descricao->setText("VENDAS");
        auto* campo = janela->findChild<QLineEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        janela->Pagina->setCurrentWidget(janela->PaginaDoCampo(campo));
        campo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo);
        campo->selectAll();
        QTest::keyClicks(campo, c.digitado);
        ASSERT_EQ(semPontuacao(campo->text()), c.digitado);
        mensagens.clear();
        if (c.peloOk)
            QTest::mouseClick(janela->BtOk, Qt::LeftButton);
        else
            QTest::keyClick(campo, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(mensagens.texts().join("|").toStdString(), c.mensagem);
        EXPECT_EQ(QApplication::focusWidget(), campo);
        EXPECT_EQ(campo->selectedText().toStdString(), campo->text().toStdString());
        QTest::keyClicks(campo, c.correcao);
        EXPECT_EQ(semPontuacao(campo->text()).toStdString(), c.correcao);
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
