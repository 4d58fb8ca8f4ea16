// Entering a field is the operator moving the focus into it from another
// control of its window. The focus coming back to the field it never left
// (from the sub-window's frame after a press on a button that takes no
// focus, from a menu, from another program) runs no entering rule and no
// leave check: what was typed or erased stays, so a save never stores a date
// nobody typed. The cards are opened as the menu opens them, inside the main
// window's frame, and clicked with a real press and release.

#include "tests/app/ComJanelaPrincipal.h"

#include "core/ConfigEmpresa.h"
#include "core/ui/CadastroBase.h"
#include "entries/ui/UniLan.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class EntrarNoCampoTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        // The entry card shows its due date.
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineMarcado(86, true);
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
        ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    }

    // The fields' texts, "#" made the round's digit (a code stored once
    // is not stored again).
    static void escreve(QWidget* janela, const QList<std::pair<const char*, const char*>>& campos, int volta) {
        for (const auto& [nome, modelo] : campos) {
            const QString texto = QString(modelo).replace('#', QString::number(volta + 2));
            if (auto* mascara = janela->findChild<ui::MaskEdit*>(nome))
                mascara->setText(texto);
            else if (auto* linha = janela->findChild<QLineEdit*>(nome))
                linha->setText(texto);
            else
                ADD_FAILURE() << "no field " << nome;
        }
    }
    // A press and a release on the button, as the mouse gives them.
    static void clica(QWidget* botao) {
        QTest::mousePress(botao, Qt::LeftButton, {}, botao->rect().center());
        QTest::mouseRelease(botao, Qt::LeftButton, {}, botao->rect().center());
        QApplication::processEvents();
    }
    // The focus into `campo` from another field of its window, as Enter or
    // a click would bring it.
    static void entra(QWidget* janela, ui::MaskEdit* campo) {
        for (QLineEdit* outro : janela->findChildren<QLineEdit*>())
            if (outro != campo && outro->isVisible() && outro->isEnabled()) {
                outro->setFocus(Qt::TabFocusReason);
                break;
            }
        campo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(campo->hasFocus());
    }
    static void apaga(ui::MaskEdit* campo) {
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        ASSERT_TRUE(campo->isBlank()) << campo->text().toStdString();
    }
    static QPushButton* botao(QWidget* janela, const QString& texto) {
        for (QPushButton* b : janela->findChildren<QPushButton*>())
            if (b->text() == texto)
                return b;
        return nullptr;
    }
    static QChar modo(QWidget* janela) {
        if (auto* cadastro = qobject_cast<TCadastroBase*>(janela))
            return cadastro->Modo;
        if (auto* lan = qobject_cast<TForLan*>(janela))
            return lan->Modo;
        return {};
    }
    QString pasta(const char* lugar) {
        const QString l(lugar);
        return l == "central" ? DiretorioCentral : l == "sistema" ? sistema() : DiretorioEmpresa;
    }
};

// A date its entering rule proposes, erased, then Ok pressed with the mouse
// (and, the second time round, Page Down first): the card's refusal in words
// and nothing stored, or the row stored with the date empty where the card
// keeps it so. Never a date nobody typed.
TEST_F(EntrarNoCampoTest, DataApagadaEOkClicadoNaoGravaDataNenhuma) {
    const struct Caso {
        const char* janela;
        QList<std::pair<const char*, const char*>> campos; // what else the card needs
        const char* data;
        const char* lugar;  // "central", "sistema" or the company's folder
        const char* tabela;
        const char* coluna; // the date's column
        const char* recusa; // none: the card stores the date empty
    } casos[] = {
        {"TForLan", {{"Ed_Valor", "10,00"}, {"Ed_CFD1", "101"}, {"Ed_CFC1", "201"}}, "Ed_Data", "empresa", "TbLct",
         "DAT_LCT", "Data inválida!"},
        {"TForLan", {{"Ed_Data", "15/03/2024"}, {"Ed_Valor", "10,00"}, {"Ed_CFD1", "101"}, {"Ed_CFC1", "201"}},
         "Ed_DataVenc", "empresa", "TbLct", "DTV_LCT", "Data de Vencimento inválida"},
        {"TForEnc", {}, "Ed_Data1", "empresa", "TbEnc", "ini_enc", "Data inválida!"},
        {"TForEnc", {}, "Ed_Data2", "empresa", "TbEnc", "fim_enc", "Data inválida!"},
        {"TForEnc", {}, "Ed_DataEnc", "empresa", "TbEnc", "dle_enc", "Data inválida!"},
        {"TForCent", {{"Ed_Cod", "B1"}, {"Ed_Desc", "OUTRO"}}, "Ed_DataCad", "central", "TbCen", "dat_cen",
         "Informe a Data"},
        {"TForCli", {{"Ed_Nome", "CLIENTE"}}, "Ed_DataCad", "central", "TbCli", "cad_cli", nullptr},
        {"TForEmp", {{"Ed_Codigo", "1#"}, {"Ed_Nome", "EMPRESA 1#"}}, "Ed_DataJunta", "sistema", "TbEmp", "djc_emp",
         nullptr},
    };
    for (const bool pageDownAntes : {false, true})
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.janela) + " " + c.data + (pageDownAntes ? " after Page Down" : ""));
            QWidget* janela = abre(c.janela);
            ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
            QPushButton* incluir = botao(janela, "&Incluir");
            QPushButton* ok = botao(janela, "&Ok");
            ASSERT_TRUE(incluir && ok);
            const QString todas = QString("SELECT COUNT(*) FROM %1").arg(c.tabela);
            const QString datadas = todas + QString(" WHERE %1 IS NOT NULL AND %1 <> ''").arg(c.coluna);
            const int linhas = testsupport::valorSql(pasta(c.lugar), todas).toInt();
            const int comData = testsupport::valorSql(pasta(c.lugar), datadas).toInt();
            incluir->click();
            QApplication::processEvents();
            ASSERT_EQ(modo(janela), u'i') << mensagens.texts().join("|").toStdString();
            escreve(janela, c.campos, pageDownAntes);
            auto* data = janela->findChild<ui::MaskEdit*>(c.data);
            ASSERT_NE(data, nullptr);
            ASSERT_NO_FATAL_FAILURE(entra(janela, data));
            EXPECT_FALSE(data->isBlank()) << "its entering proposes a date";
            ASSERT_NO_FATAL_FAILURE(apaga(data));
            mensagens.clear();
            if (pageDownAntes) {
                QTest::keyClick(data, Qt::Key_PageDown);
                QApplication::processEvents();
                if (c.recusa)
                    EXPECT_TRUE(mensagens.texts().contains(c.recusa)) << mensagens.texts().join("|").toStdString();
                if (!c.recusa) { // stored at once, the date empty
                    EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), datadas).toInt(), comData);
                    EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), todas).toInt(), linhas + 1)
                        << mensagens.texts().join("|").toStdString();
                    fecha(janela);
                    continue;
                }
                EXPECT_TRUE(data->isBlank()) << data->text().toStdString();
                mensagens.clear();
            }
            clica(ok);
            EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), datadas).toInt(), comData) << "a date nobody typed";
            if (c.recusa) {
                EXPECT_TRUE(mensagens.texts().contains(c.recusa)) << mensagens.texts().join("|").toStdString();
                EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), todas).toInt(), linhas);
                EXPECT_TRUE(data->isBlank()) << data->text().toStdString();
            } else {
                EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), todas).toInt(), linhas + 1)
                    << mensagens.texts().join("|").toStdString();
            }
            fecha(janela);
        }
}

// The entry card with a date and an amount half typed, the program
// deactivated (another program clicked) and activated again: each keeps its
// text, and what is typed next completes it.
TEST_F(EntrarNoCampoTest, MeioDigitadoSobreviveAOutroPrograma) {
    auto* janela = qobject_cast<TForLan*>(abre("TForLan"));
    ASSERT_NE(janela, nullptr);
    janela->BtIncluir->click();
    QApplication::processEvents();
    const struct Caso {
        const char* campo;
        const char* antes;
        const char* depois;
        const char* esperado;
    } casos[] = {
        {"Ed_Data", "2912", "2026", "29/12/2026"},
        {"Ed_Valor", "12", "3,45", "123,45"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        auto* campo = janela->findChild<QLineEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        campo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, c.antes);
        const QString meio = static_cast<QLineEdit*>(campo)->displayText();
        QApplication::setActiveWindow(nullptr);
        QApplication::processEvents();
        QApplication::setActiveWindow(pri.get());
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo);
        EXPECT_EQ(campo->displayText(), meio);
        QTest::keyClicks(campo, c.depois);
        const QString texto = qobject_cast<ui::MaskEdit*>(campo) ? static_cast<ui::MaskEdit*>(campo)->text() : campo->text();
        EXPECT_EQ(texto.toStdString(), c.esperado);
    }
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
}

// Alt and a letter of the main menu over a half-typed date open the menu
// and nothing else: the date's leave check is for leaving it in its window.
TEST_F(EntrarNoCampoTest, MenuPelaLetraNaoChecaOCampo) {
    auto* janela = qobject_cast<TForLan*>(abre("TForLan"));
    ASSERT_NE(janela, nullptr);
    janela->BtIncluir->click();
    QApplication::processEvents();
    auto* data = janela->findChild<ui::MaskEdit*>("Ed_Data");
    ASSERT_NE(data, nullptr);
    data->setFocus(Qt::TabFocusReason);
    data->selectAll();
    QTest::keyClick(data, Qt::Key_Backspace);
    QTest::keyClicks(data, "2912");
    mensagens.clear();
    QTest::keyClick(data, Qt::Key_R, Qt::AltModifier); // "&Relatórios"
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr) << "the menu opened";
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    if (menu)
        QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the menu bar lets go
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(data->text().toStdString(), "29/12/    ");
}

} // namespace
