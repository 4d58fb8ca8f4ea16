// The keys every card shares, window by window, as the main window opens
// them (inside their scroll frame): Up never leaves a card's fields, a check
// box takes Enter and Tab as the next field, Page Down in a grid cell being
// typed is the grid's own, a pasted sign is no amount, and a save refused on
// a field of a hidden page shows that page.

#include "tests/app/ComJanelaPrincipal.h"

#include "app/Programa.h"
#include "core/ui/CadastroBase.h"
#include "core/ui/UniPri.h"
#include "entries/ui/UniLan.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

class TeclasDosCartoesTest : public ComJanelaPrincipal {
protected:
    static void cola(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->selectAll();
        QApplication::clipboard()->setText(texto);
        campo->paste();
    }

};

// Up from a card's first enabled field, or from a field whose field before is
// disabled, keeps the focus where it is: never the page's tabs, the scroll
// frame or a button.
TEST_F(TeclasDosCartoesTest, SetaAcimaNaoSaiDoCartao) {
    ASSERT_NO_FATAL_FAILURE(lucroReal());
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'BANCO', 1, 'C')");
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'VENDAS')");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, cdi_cli) VALUES (1, 'CLIENTE', 'X1')");
    testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbCtl (NUM_LOT, STA_LOT) VALUES ('001/2024', 'A')");
    enum Modo { Inclui, Altera, Nenhum };
    const struct Caso {
        const char* janela;
        Modo modo;
        const char* campo;
        const char* destino; // none: the focus stays
    } casos[] = {
        {"TForOpr", Inclui, "Ed_Nome", nullptr},           // the name box: Up does nothing
        {"TForBan", Inclui, "Ed_codigo", nullptr},         // the code field: nothing
        {"TForBan", Altera, "Ed_Nome", nullptr},           // past the disabled code
        {"TForBan", Inclui, "Quorvalindeto", nullptr},     // the accounting page's first field
        {"TForEmp", Altera, "Ed_Nome", nullptr},           // the company's name in alteration
        {"TForCent", Altera, "Ed_Desc", nullptr},          // past the disabled code
        {"TForCent", Altera, "Ed_DataCad", "Ed_Desc"},     // a field with one before: back to it
        {"TForReD", Inclui, "Ed_Nome", nullptr},           // the description: no Up
        {"TForLot", Altera, "Ed_Inicio", nullptr},         // year and number disabled
        {"TForCli", Altera, "Ed_CodInterno", nullptr},     // past the disabled code
        {"TForTit", Nenhum, "Ed_Campo1", nullptr},         // a page's first field
        {"TForTit", Nenhum, "Ed_Campo2", "Ed_Campo1"},     //
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo);
        QWidget* janela = abre(c.janela);
        if (!janela)
            continue;
        if (auto* cadastro = qobject_cast<TCadastroBase*>(janela)) {
            if (c.modo == Inclui)
                cadastro->BtIncluir->click();
            else if (c.modo == Altera)
                cadastro->BtAlterar->click();
            ASSERT_EQ(cadastro->Modo, c.modo == Inclui ? u'i' : u'a') << mensagens.texts().join("|").toStdString();
        }
        QWidget* campo = janela->findChild<QWidget*>(c.campo);
        ASSERT_NE(campo, nullptr);
        if (!qobject_cast<QLineEdit*>(campo)) // a page: its first field
            campo = campo->findChild<QLineEdit*>();
        ASSERT_NE(campo, nullptr);
        ASSERT_NO_FATAL_FAILURE(mostraPaginaEFoca(janela, campo));
        QTest::keyClick(campo, Qt::Key_Up);
        QWidget* esperado = c.destino ? janela->findChild<QWidget*>(c.destino) : campo;
        EXPECT_EQ(QApplication::focusWidget(), esperado) << "went to " << nomeDoFoco().toStdString();
        fecha(janela);
    }
}

// Shift+Tab stops at a card's first field as Up does, never on the page's
// tabs or the frame the card scrolls in: the operator stays where he is, and
// what he types goes on there. From a field with one before, it goes back
// to it.
TEST_F(TeclasDosCartoesTest, ShiftTabParaNoPrimeiroCampo) {
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'VENDAS')");
    const struct Caso {
        const char* janela;
        bool inclui; // else alters
        const char* campo;
        const char* destino; // none: the focus stays
    } casos[] = {
        {"TForLan", true, "Ed_Data", nullptr},    {"TForCent", true, "Ed_Cod", nullptr},
        {"TForLot", true, "Ed_Num", nullptr},     {"TForHis", true, "Ed_codigo", nullptr},
        {"TForHis", true, "Ed_Nome", nullptr},    {"TForBan", true, "Ed_codigo", nullptr},
        {"TForEmp", true, "Ed_Codigo", nullptr},  {"TForCent", false, "Ed_Desc", nullptr},
        {"TForCent", false, "Ed_DataCad", "Ed_Desc"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo);
        QWidget* janela = abre(c.janela);
        ASSERT_NE(janela, nullptr);
        QPushButton* botao = nullptr;
        for (QPushButton* b : janela->findChildren<QPushButton*>())
            if (b->text() == (c.inclui ? "&Incluir" : "&Alterar"))
                botao = b;
        ASSERT_NE(botao, nullptr);
        botao->click();
        QApplication::processEvents();
        auto* campo = janela->findChild<QLineEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        ui::enterField(campo);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
        const QString antes = campo->text();
        mensagens.clear();
        QTest::keyClick(campo, Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        QWidget* esperado = c.destino ? janela->findChild<QWidget*>(c.destino) : campo;
        EXPECT_EQ(QApplication::focusWidget(), esperado) << "went to " << nomeDoFoco().toStdString();
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        if (!c.destino) {
            QTest::keyClicks(campo, "7");
            EXPECT_NE(campo->text(), antes) << "the key went nowhere";
        }
        mensagens.clear();
        fecha(janela);
        mensagens.clear();
    }
}

// A key a field is not given does nothing there: Up from the bank's
// "Provisão Financeira" account, from the payroll's default date and from
// the accountant's fields without it (the phone takes no Enter either);
// Enter on the copy window's chart boxes but the managerial one. Beside
// them, the same key where it is given still moves.
TEST_F(TeclasDosCartoesTest, TeclaQueOCampoNaoTemNadaFaz) {
    ASSERT_NO_FATAL_FAILURE(lucroReal());
    const struct Caso {
        const char* janela;
        bool inclui;
        const char* campo;
        Qt::Key tecla;
        const char* destino; // none: the focus stays
    } casos[] = {
        {"TForBan", true, "Ed_ContaProv", Qt::Key_Up, nullptr},
        {"TForBan", true, "Ed_HistoricoProv", Qt::Key_Up, "Ed_ContaProv"},
        {"TForImpFolha", false, "Ed_Data", Qt::Key_Up, nullptr},
        {"TForCopia", false, "Cb_Fiscal", Qt::Key_Return, nullptr},
        {"TForCopia", false, "Cb_Fiscal2", Qt::Key_Return, nullptr},
        {"TForCopia", false, "Cb_Gerencial2", Qt::Key_Return, nullptr},
        {"TForCopia", false, "Cb_Fiscal2", Qt::Key_Up, "Cb_Fiscal"},
        {"TForCtd", true, "Ed_Fone", Qt::Key_Return, nullptr},
        {"TForCtd", true, "Ed_Fone", Qt::Key_Up, nullptr},
        {"TForCtd", true, "Ed_Uf", Qt::Key_Up, nullptr},
        {"TForCtd", true, "ed_Escritorio", Qt::Key_Up, nullptr},
        {"TForCtd", true, "Ed_Email", Qt::Key_Up, nullptr},
        {"TForCtd", true, "ed_Cre", Qt::Key_Up, nullptr},
        {"TForCtd", true, "Ed_Crc", Qt::Key_Up, "Ed_Nome"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo + (c.tecla == Qt::Key_Up ? " Up" : " Enter"));
        QWidget* janela = abre(c.janela);
        if (!janela)
            continue;
        if (auto* cadastro = qobject_cast<TCadastroBase*>(janela); cadastro && c.inclui) {
            cadastro->BtIncluir->click();
            ASSERT_EQ(cadastro->Modo, u'i');
        }
        QWidget* campo = janela->findChild<QWidget*>(c.campo);
        ASSERT_NE(campo, nullptr);
        ASSERT_NO_FATAL_FAILURE(mostraPaginaEFoca(janela, campo));
        mensagens.clear();
        QTest::keyClick(campo, c.tecla);
        QWidget* esperado = c.destino ? janela->findChild<QWidget*>(c.destino) : campo;
        EXPECT_EQ(QApplication::focusWidget(), esperado) << "went to " << nomeDoFoco().toStdString();
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        fecha(janela);
    }
}

// A code already in use, found when the card is saved from its accounting
// page: the card page comes back with the focus on the code, so the next
// keys go where the operator sees them.
TEST_F(TeclasDosCartoesTest, CodigoRepetidoMostraAFicha) {
    ASSERT_NO_FATAL_FAILURE(lucroReal());
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'BANCO', 1, 'C')");
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'VENDAS')");
    const struct Caso {
        const char* janela;
        QList<std::pair<const char*, const char*>> campos; // the code first
    } casos[] = {
        {"TForCent", {{"Ed_Cod", "A1"}, {"Ed_Desc", "OUTRO"}, {"Ed_DataCad", "05/03/2024"}}},
        {"TForBan", {{"Ed_codigo", "1"}, {"Ed_Nome", "OUTRO"}, {"Ed_Num", "2"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.janela);
        mensagens.clear();
        auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
        ASSERT_NE(janela, nullptr);
        const int linhas = valor(QString("SELECT COUNT(*) FROM %1").arg(c.janela == QString("TForBan") ? "TbBan" : "TbCen")).toInt();
        janela->BtIncluir->click();
        for (const auto& [nome, texto] : c.campos)
            if (auto* mascara = janela->findChild<ui::MaskEdit*>(nome))
                mascara->setText(texto);
            else
                janela->findChild<QLineEdit*>(nome)->setText(texto);
        QWidget* contabil = janela->findChild<QWidget*>("Quorvalindeto");
        ASSERT_NE(contabil, nullptr);
        janela->Pagina->setCurrentWidget(contabil);
        contabil->findChild<QLineEdit*>()->setFocus();
        janela->BtOk->click();
        QApplication::processEvents();
        EXPECT_EQ(mensagens.lastText().toStdString(), "Código já existe!");
        EXPECT_EQ(janela->Pagina->currentWidget(), janela->Ficha);
        EXPECT_EQ(nomeDoFoco().toStdString(), std::string(c.campos.first().first) + " (QLineEdit)");
        EXPECT_EQ(valor(QString("SELECT COUNT(*) FROM %1").arg(c.janela == QString("TForBan") ? "TbBan" : "TbCen")).toInt(), linhas);
        fecha(janela);
    }
}

// The import frame's and the interchange window's check boxes take Enter,
// and Tab as Enter, as the next control: the keyboard is never stuck there,
// and the box keeps its mark.
TEST_F(TeclasDosCartoesTest, CaixaDeMarcarAvancaComEnterETab) {
    const struct Caso {
        const char* caixa;
        const char* proxima; // none: any other field
    } caixas[] = {{"Cb_Hist", "Cb_Red"}, {"Cb_Red", "Cb_Cent"}, {"Cb_Cent", nullptr}};
    for (const char* classe : {"TForImpLiv", "TForExpImp"})
        for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Tab})
            for (const Caso& c : caixas) {
                SCOPED_TRACE(std::string(classe) + " " + c.caixa + (tecla == Qt::Key_Tab ? " Tab" : " Enter"));
                QWidget* janela = abre(classe);
                ASSERT_NE(janela, nullptr);
                auto* caixa = janela->findChild<QCheckBox*>(c.caixa);
                ASSERT_NE(caixa, nullptr);
                for (const Caso& outra : caixas) // as choosing the export does
                    janela->findChild<QCheckBox*>(outra.caixa)->setEnabled(true);
                caixa->setFocus();
                ASSERT_EQ(QApplication::focusWidget(), caixa);
                const bool marcada = caixa->isChecked();
                QTest::keyClick(caixa, tecla);
                QWidget* foco = QApplication::focusWidget();
                EXPECT_NE(foco, caixa) << "stuck";
                if (c.proxima)
                    EXPECT_EQ(nomeDoFoco().toStdString(), std::string(c.proxima) + " (QCheckBox)");
                else
                    EXPECT_TRUE(foco && janela->isAncestorOf(foco)) << nomeDoFoco().toStdString();
                EXPECT_EQ(caixa->isChecked(), marcada);
                EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
                fecha(janela);
            }
}

// Page Down while a grid cell is being typed is the grid's own: the entry
// card saves nothing with the counter-entry half typed, and the import frame
// neither asks nor starts its run.
TEST_F(TeclasDosCartoesTest, PageDownNaCelulaEDaGrade) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    const auto lancamentos = [this] {
        return testsupport::valorSql(DiretorioEmpresa, "SELECT COUNT(*) FROM TbLct").toInt();
    };
    const auto tecla = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };
    const auto campo = [&](const QString& texto) {
        for (const QChar c : texto)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        tecla(Qt::Key_Return);
    };
    {
        SCOPED_TRACE("TForLan");
        auto* janela = qobject_cast<TForLan*>(abre("TForLan"));
        ASSERT_NE(janela, nullptr);
        janela->BtIncluir->click();
        ASSERT_EQ(nomeDoFoco().toStdString(), "Ed_Data (ui::MaskEdit)");
        campo("15032024");
        tecla(Qt::Key_Return); // the income/expense item
        campo("10,00");
        campo("101");
        // The rest of the card passed with Enter (a memo takes two) up to the grid.
        for (int i = 0; i < 12 && !nomeDoFoco().startsWith("GradeLan"); ++i)
            tecla(Qt::Key_Return);
        ASSERT_EQ(nomeDoFoco().toStdString().substr(0, 8), "GradeLan");
        const int antes = lancamentos();
        QTest::keyClicks(QApplication::focusWidget(), "1503");
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_NE(qobject_cast<QAbstractItemView*>(QApplication::focusWidget()), QApplication::focusWidget())
            << "a cell editor is open";
        tecla(Qt::Key_PageDown);
        QApplication::processEvents();
        EXPECT_EQ(lancamentos(), antes) << "saved";
        EXPECT_EQ(janela->Modo, u'i');
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        fecha(janela);
    }
    {
        SCOPED_TRACE("TForImpLiv");
        mensagens.clear();
        QWidget* janela = abre("TForImpLiv");
        ASSERT_NE(janela, nullptr);
        auto* grade = janela->findChild<QTableWidget*>("GradeContas");
        ASSERT_NE(grade, nullptr);
        grade->setFocus();
        grade->setCurrentCell(0, 0);
        QTest::keyClicks(grade, "CAI");
        ASSERT_NE(QApplication::focusWidget(), grade) << "a cell editor is open";
        const int antes = lancamentos();
        tecla(Qt::Key_PageDown);
        QApplication::processEvents();
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(lancamentos(), antes);
        fecha(janela);
    }
}

// An amount field has no sign key: "-5" or "+5" pasted into it is refused in
// words when the card is saved, and nothing is stored.
TEST_F(TeclasDosCartoesTest, SinalColadoRecusado) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    const struct Caso {
        const char* janela;
        const char* campo;
        const char* tabela;
        QList<std::pair<const char*, const char*>> antes; // other fields the card needs
    } casos[] = {
        {"TForLan", "Ed_Valor", "TbLct", {{"Ed_Data", "15/03/2024"}, {"Ed_CFD1", "101"}}},
        {"TForReD", "ED_VALOR", "TbReD", {{"Ed_Nome", "ALUGUEL"}}},
        {"TForLot", "Ed_Deb", "TbCtl", {}},
        {"TForLot", "Ed_Cre", "TbCtl", {}},
        {"TForCli", "Ed_LimiteCredito", "TbCli", {{"Ed_Nome", "CLIENTE"}}},
    };
    for (const Caso& c : casos)
        for (const char* colado : {"-5", "+5"}) {
            SCOPED_TRACE(std::string(c.janela) + " " + c.campo + " " + colado);
            mensagens.clear();
            QWidget* janela = abre(c.janela);
            ASSERT_NE(janela, nullptr);
            const int linhas = testsupport::valorSql(DiretorioEmpresa, QString("SELECT COUNT(*) FROM %1").arg(c.tabela)).toInt();
            QPushButton* incluir = nullptr;
            for (QPushButton* b : janela->findChildren<QPushButton*>())
                if (b->text() == "&Incluir")
                    incluir = b;
            ASSERT_NE(incluir, nullptr);
            incluir->click();
            for (const auto& [nome, texto] : c.antes)
                if (auto* mascara = janela->findChild<ui::MaskEdit*>(nome))
                    mascara->setText(texto);
                else
                    janela->findChild<QLineEdit*>(nome)->setText(texto);
            auto* campo = janela->findChild<QLineEdit*>(c.campo);
            ASSERT_NE(campo, nullptr);
            cola(campo, colado);
            ASSERT_EQ(campo->text(), colado) << "the paste reached the field";
            for (QPushButton* b : janela->findChildren<QPushButton*>())
                if (b->text().remove('&').compare("Ok", Qt::CaseInsensitive) == 0)
                    b->click();
            QApplication::processEvents();
            EXPECT_TRUE(mensagens.texts().contains("Valor inválido!")) << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(testsupport::valorSql(DiretorioEmpresa, QString("SELECT COUNT(*) FROM %1").arg(c.tabela)).toInt(),
                      linhas);
            fecha(janela);
        }
    // A counter-entry's value cell, pasted into while its editor is open.
    for (const char* colado : {"-5", "+5"}) {
        SCOPED_TRACE(std::string("GradeLan ") + colado);
        mensagens.clear();
        auto* janela = qobject_cast<TForLan*>(abre("TForLan"));
        ASSERT_NE(janela, nullptr);
        const int linhas = testsupport::valorSql(DiretorioEmpresa, "SELECT COUNT(*) FROM TbLct").toInt();
        janela->BtIncluir->click();
        janela->findChild<ui::MaskEdit*>("Ed_Data")->setText("15/03/2024");
        janela->Ed_Valor->setText("10,00");
        janela->findChild<QLineEdit*>("Ed_CFD1")->setText("101");
        const int coluna = janela->ColunaDe(ColunaGrade::Valor);
        ASSERT_GE(coluna, 0);
        if (janela->GradeLan->rowCount() == 0)
            janela->GradeLan->setRowCount(1);
        if (!janela->GradeLan->item(0, coluna))
            janela->GradeLan->setItem(0, coluna, new QTableWidgetItem);
        janela->GradeLan->setFocus();
        janela->GradeLan->setCurrentCell(0, coluna);
        janela->GradeLan->editItem(janela->GradeLan->item(0, coluna));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << nomeDoFoco().toStdString();
        QApplication::clipboard()->setText(colado);
        editor->paste();
        janela->BtOk->click();
        QApplication::processEvents();
        EXPECT_TRUE(mensagens.texts().contains("Valor inválido!")) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(testsupport::valorSql(DiretorioEmpresa, "SELECT COUNT(*) FROM TbLct").toInt(), linhas);
        fecha(janela);
    }
}

} // namespace

namespace {

// A registry window the menu opens takes the keys in its grid: Insert,
// Enter and the arrows work at once, without a click, and the page's tabs
// never hold the focus.
TEST_F(TeclasDosCartoesTest, JanelaAbertaComOFocoNaGrade) {
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'VENDAS')");
    for (const char* classe : {"TForCent", "TForBan", "TForHis", "TForEmp", "TForCli"}) {
        SCOPED_TRACE(classe);
        QWidget* janela = abre(classe);
        ASSERT_NE(janela, nullptr);
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QWidget* foco = QApplication::focusWidget();
        EXPECT_TRUE(janela->isAncestorOf(foco));
        EXPECT_TRUE(qobject_cast<QAbstractItemView*>(foco) != nullptr)
            << foco->metaObject()->className() << " " << foco->objectName().toStdString();
        fecha(janela);
    }
}

} // namespace

namespace {

bool ehAbaOuMoldura(QWidget* w) {
    return qobject_cast<QTabBar*>(w) || qobject_cast<QScrollArea*>(w);
}

// Enter on a field whose own rule keeps the focus, or moves it on, never
// leaves it on the page's tabs or the frame the window scrolls in.
TEST_F(TeclasDosCartoesTest, EnterNuncaVaiParaAsAbas) {
    sql("INSERT INTO TbCli (cod_cli, nom_cli, cdi_cli) VALUES (1, 'CLIENTE', 'X1')");
    testsupport::executaSql(sistema(), "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (1, 'CONTADOR')");
    const struct Caso {
        const char* janela;
        const char* campo;
        bool fica; // the field's Enter keeps the focus
    } casos[] = {
        {"TForCli", "CB_Retencao", true},
        {"TForCli", "Cb_CalcModT", false},
        {"TForCli", "Cb_Unimed", false},
        {"TForCtd", "CbAssinRepres", true},
    };
    for (const Caso& c : casos)
        for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(std::string(c.janela) + " " + c.campo + (tecla == Qt::Key_Tab ? " Tab" : " Enter"));
            auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
            ASSERT_NE(janela, nullptr);
            janela->BtAlterar->click();
            ASSERT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
            auto* campo = janela->findChild<QWidget*>(c.campo);
            ASSERT_NE(campo, nullptr);
            campo->setEnabled(true);
            campo->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
            QTest::keyClick(campo, tecla);
            QApplication::processEvents();
            QWidget* foco = QApplication::focusWidget();
            EXPECT_FALSE(ehAbaOuMoldura(foco)) << nomeDoFoco().toStdString();
            EXPECT_TRUE(foco && janela->isAncestorOf(foco)) << nomeDoFoco().toStdString();
            if (c.fica)
                EXPECT_EQ(foco, campo) << nomeDoFoco().toStdString();
            janela->BtSair->click();
            fecha(janela);
        }
}

// The company card: the Enter that opens the next page leaves the focus on a
// field of that page, never on the frame the page scrolls in.
TEST_F(TeclasDosCartoesTest, EnterQueAbreAPaginaFocaUmCampoDela) {
    const struct Caso {
        const char* campo;
        int enters;
        const char* pagina;
    } casos[] = {
        {"Cb_ConfNat", 1, "Comercial"},
        {"CB_GerarHistVariavel", 1, "Quorvalindeto"},
        {"CB_OrdemPesquisa", 1, "Conhecimento"},
        {"Ed_Obs", 2, "Complemento"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        auto* janela = qobject_cast<TCadastroBase*>(abre("TForEmp"));
        ASSERT_NE(janela, nullptr);
        janela->BtAlterar->click();
        ASSERT_EQ(janela->Modo, u'a');
        auto* campo = janela->findChild<QWidget*>(c.campo);
        ASSERT_NE(campo, nullptr);
        for (int i = 0; i < janela->Pagina->count(); ++i)
            if (janela->Pagina->widget(i)->isAncestorOf(campo))
                janela->Pagina->setCurrentIndex(i);
        campo->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo);
        for (int i = 0; i < c.enters; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* pagina = janela->findChild<QWidget*>(c.pagina);
        ASSERT_NE(pagina, nullptr);
        QWidget* foco = QApplication::focusWidget();
        EXPECT_TRUE(foco && pagina->isAncestorOf(foco)) << nomeDoFoco().toStdString();
        EXPECT_FALSE(ehAbaOuMoldura(foco)) << nomeDoFoco().toStdString();
        // A key typed there goes into the field.
        janela->BtSair->click();
        fecha(janela);
    }
}

// A run of Enters from the natures option, the last field of "Complemento",
// passes every later page's fields before the last Enter saves. (The
// start of operations, before it on the same page, saves by its own rule.)
TEST_F(TeclasDosCartoesTest, EntersPassamPorTodasAsPaginasAntesDeGravar) {
    auto* janela = qobject_cast<TCadastroBase*>(abre("TForEmp"));
    ASSERT_NE(janela, nullptr);
    janela->BtAlterar->click();
    ASSERT_EQ(janela->Modo, u'a');
    QStringList todas;
    QSet<QString> vistas;
    // The innermost page holding a field (a page's inner pages count apart).
    const auto paginaDe = [&](QWidget* w) -> QString {
        for (QWidget* p = w; p && p != janela; p = p->parentWidget())
            if (auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget());
                pilha && qobject_cast<QTabWidget*>(pilha->parentWidget()))
                return p->objectName();
        return {};
    };
    for (QTabWidget* paginas : janela->findChildren<QTabWidget*>())
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->isTabVisible(i) && paginas->widget(i)->findChildren<QTabWidget*>().isEmpty())
                todas << paginas->widget(i)->objectName();
    for (const char* antes : {"Tabela", "Ficha", "Complemento"})
        todas.removeAll(antes);
    QWidget* primeiro = janela->findChild<QWidget*>("Cb_ConfNat");
    ASSERT_NE(primeiro, nullptr);
    janela->Pagina->setCurrentWidget(janela->findChild<QWidget*>("Complemento"));
    primeiro->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), primeiro);
    for (int enters = 0; enters < 300 && janela->Modo == u'a'; ++enters) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        ASSERT_FALSE(ehAbaOuMoldura(foco)) << "Enter " << enters << ": " << nomeDoFoco().toStdString();
        vistas.insert(paginaDe(foco));
        QTest::keyClick(foco, Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_EQ(janela->Modo, u'x') << mensagens.texts().join("|").toStdString();
    ASSERT_FALSE(todas.isEmpty());
    for (const QString& p : todas)
        EXPECT_TRUE(vistas.contains(p)) << "saved with page " << p.toStdString() << " never reached";
    fecha(janela);
}

// The import frame and the interchange window open on their choice (the
// checked button where one is), and Enter, and Tab, reach the dates.
TEST_F(TeclasDosCartoesTest, GrupoDeOpcoesAvancaAteAsDatas) {
    for (const char* classe : {"TForImpLiv", "TForExpImp"})
        for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(std::string(classe) + (tecla == Qt::Key_Tab ? " Tab" : " Enter"));
            mensagens.clear();
            QWidget* janela = abre(classe);
            ASSERT_NE(janela, nullptr);
            QTRY_VERIFY(QApplication::focusWidget() != nullptr);
            // Opened on a control that takes keys: never a radio button the
            // choice does not hold.
            QRadioButton* marcada = nullptr;
            const QList<QRadioButton*> opcoes =
                janela->findChild<QWidget*>("Rg_Tipo")->findChildren<QRadioButton*>();
            ASSERT_FALSE(opcoes.isEmpty());
            for (QRadioButton* r : opcoes)
                if (r->isChecked())
                    marcada = r;
            if (auto* foco = qobject_cast<QRadioButton*>(QApplication::focusWidget()); foco && marcada)
                EXPECT_EQ(foco, marcada) << nomeDoFoco().toStdString();
            // From the choice, the keys go on to the dates.
            QRadioButton* opcao = marcada ? marcada : opcoes.first();
            opcao->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), opcao);
            int teclas = 0;
            while (teclas < 3 && QApplication::focusWidget() &&
                   QApplication::focusWidget()->objectName() != "Ed_Data1") {
                QTest::keyClick(QApplication::focusWidget(), tecla);
                ++teclas;
            }
            EXPECT_EQ(nomeDoFoco().toStdString(), "Ed_Data1 (ui::MaskEdit)");
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            fecha(janela);
        }
}

// A card being typed: its "&Alterar" and "&Listar" are disabled, so Alt and
// their letters open the main menu's "&Arquivos" and "&Lançamentos"; the
// letter typed next is the menu's, never the field's. An enabled button of
// the card still takes its letter first ("&Ok").
TEST_F(TeclasDosCartoesTest, LetraDeBotaoDesabilitadoAbreOMenu) {
    const struct Caso {
        Qt::Key letra;
        const char* menu;
    } casos[] = {{Qt::Key_A, "&Arquivos"}, {Qt::Key_L, "&Lançamentos"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.menu);
        auto* janela = qobject_cast<TCadastroBase*>(abre("TForCent"));
        ASSERT_NE(janela, nullptr);
        janela->BtIncluir->click();
        QApplication::processEvents();
        auto* codigo = janela->findChild<QLineEdit*>("Ed_Cod");
        ASSERT_NE(codigo, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), codigo) << nomeDoFoco().toStdString();
        QTest::keyClicks(codigo, "2002");
        QTest::keyClick(codigo, c.letra, Qt::AltModifier);
        QApplication::processEvents();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu opened";
        EXPECT_EQ(menu->title().toStdString(), c.menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the menu bar lets go
        QApplication::processEvents();
        EXPECT_EQ(codigo->text().toStdString(), "2002");
        EXPECT_EQ(janela->Modo, u'i');
        mensagens.clear();
        janela->BtSair->click();
        fecha(janela);
    }
    // An enabled button of the card keeps its letter: Ok saves the card.
    auto* janela = qobject_cast<TCadastroBase*>(abre("TForCent"));
    ASSERT_NE(janela, nullptr);
    janela->BtIncluir->click();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(mensagens.texts().isEmpty()) << "Ok refused the empty card in words";
    mensagens.clear();
    janela->BtSair->click();
    fecha(janela);
}

// The entries window opened as the menu opens it takes Insert at once.
TEST_F(TeclasDosCartoesTest, LancamentosPeloMenuAceitamInsert) {
    auto* janela = qobject_cast<TForLan*>(abre("TForLan"));
    ASSERT_NE(janela, nullptr);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    EXPECT_EQ(nomeDoFoco().toStdString(), "DBGrid1 (ui::TDB3DGrid)");
    QTest::keyClick(foco, Qt::Key_Insert);
    EXPECT_EQ(janela->Modo, u'i');
    fecha(janela);
}

// While a registry window is active, Alt and its buttons' underlined letters
// press them, never the main menu's items of the same letters.
TEST_F(TeclasDosCartoesTest, LetrasDosBotoesDaJanela) {
    const auto menuAberto = [this] {
        for (QMenu* m : pri->findChildren<QMenu*>())
            if (m->isVisible())
                return m->objectName();
        return QString();
    };
    {
        SCOPED_TRACE("Alt+A");
        sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'VENDAS')");
        auto* janela = qobject_cast<TCadastroBase*>(abre("TForCent"));
        ASSERT_NE(janela, nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(janela->Modo, u'a');
        EXPECT_EQ(menuAberto().toStdString(), "");
        janela->BtSair->click();
        fecha(janela);
    }
    {
        SCOPED_TRACE("Alt+L");
        mensagens.clear();
        auto* janela = qobject_cast<TCadastroBase*>(abre("TForBan"));
        ASSERT_NE(janela, nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(mensagens.texts(), QStringList{"Não há bancos para listar!"});
        EXPECT_EQ(menuAberto().toStdString(), "");
        fecha(janela);
    }
    {
        SCOPED_TRACE("Alt+S");
        QPointer<QWidget> janela = abre("TForHis");
        ASSERT_TRUE(janela);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_FALSE(janela) << "the window stayed open";
        EXPECT_EQ(menuAberto().toStdString(), "");
        if (janela)
            fecha(janela);
    }
    // The child is the active window though no field of it has the focus (a
    // window of its own closed over it, or the menu bar holds the keyboard
    // after Esc closed one of its menus): its letters are still its own.
    for (const bool barra : {false, true}) {
        SCOPED_TRACE(barra ? "Alt+S, menu bar" : "Alt+S, no field");
        QPointer<QWidget> janela = abre("TForHis");
        ASSERT_TRUE(janela);
        QWidget* destino = pri.get();
        if (barra) {
            destino = pri->menuBar();
            destino->setFocus();
        } else if (QApplication::focusWidget()) {
            QApplication::focusWidget()->clearFocus();
        }
        QApplication::processEvents();
        QTest::keyClick(destino, Qt::Key_S, Qt::AltModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_FALSE(janela) << "the window stayed open";
        EXPECT_EQ(menuAberto().toStdString(), "");
        if (janela)
            fecha(janela);
    }
}

// Esc while a menu of the main menu is open closes the menu and nothing else;
// Esc on the menu bar then leaves the menu bar.
TEST_F(TeclasDosCartoesTest, EscSobreMenuAbertoSoFechaOMenu) {
    QPointer<QWidget> janela = abre("TForEmp");
    ASSERT_TRUE(janela);
    auto* menu = pri->findChild<QMenu*>("Arqmen");
    ASSERT_NE(menu, nullptr);
    pri->menuBar()->setActiveAction(menu->menuAction());
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(janela) << "the window under the menu was closed";
    // The menu bar keeps the keyboard while the focus stays in the window (on
    // a real display it grabs the keys): a second Esc leaves the menu bar and
    // the window stays.
    ASSERT_TRUE(janela);
    janela->findChild<QAbstractItemView*>()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(ui::KeyHook::instance().handlerSlot().owner, janela.data());
    QTest::keyClick(pri->menuBar(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(janela) << "the second Esc closed the window";
    if (janela)
        fecha(janela);
}

} // namespace
