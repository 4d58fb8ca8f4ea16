// Entering a field is the operator moving the focus into it from another
// control of its window. The focus coming back to the field it never left
// (from the sub-window's frame after a press on a button that takes no
// focus, from a menu, from another program) runs no entering rule and no
// leave check: what was typed or erased stays, so a save never stores a date
// nobody typed. The cards are opened as the menu opens them, inside the main
// window's frame, and clicked with a real press and release.

#include "tests/app/ComJanelaPrincipal.h"

#include "core/ui/CadastroBase.h"
#include "entries/ui/UniLan.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include "admin/ui/UniPer.h"
#include "platform/db/Query.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class EntrarNoCampoTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(cartaoComVencimentos());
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
    // The operator into `campo` from another field of its window, as Enter
    // or a click would bring him.
    static void entra(QWidget* janela, ui::MaskEdit* campo) {
        for (QLineEdit* outro : janela->findChildren<QLineEdit*>())
            if (outro != campo && outro->isVisible() && outro->isEnabled()) {
                ui::enterField(outro);
                break;
            }
        ui::enterField(campo);
        QApplication::processEvents();
        ASSERT_TRUE(campo->hasFocus()) << nomeDoFoco().toStdString();
    }
    static void apaga(ui::MaskEdit* campo) {
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        ASSERT_TRUE(campo->isBlank()) << campo->text().toStdString();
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
        ui::enterField(campo);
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
    ui::enterField(data);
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

// An entry's dates refused by a click on another field of the card, under a
// working batch: one message, the focus back on the date with what was typed
// (or left empty), never the batch's first day or another date proposed in
// its place.
TEST_F(EntrarNoCampoTest, DataRecusadaPorCliqueFicaComoDigitada) {
    {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql(
            "INSERT INTO TbCtl (NUM_LOT, INI_LOT, FIM_LOT) VALUES ('002/2024', '2024-03-01', '2024-03-31')");
        ASSERT_EQ(q.exec(), 1);
    }
    LoteAtual = "002/2024";
    auto* janela = qobject_cast<TForLan*>(abre("TForLan"));
    ASSERT_NE(janela, nullptr);
    const struct Caso {
        ui::MaskEdit* TForLan::*campo;
        const char* antes; // typed in the entry's date first
        const char* digitado;
        const char* recusa; // the one message
        const char* fica;
    } casos[] = {
        {&TForLan::Ed_Data, nullptr, "10052024", "Data fora do período do lote!", "10/05/2024"},
        {&TForLan::Ed_Data, nullptr, "31022024", "Data inválida!", "31/02/2024"},
        {&TForLan::Ed_DataVenc, "15/03/2024", "", "Data de Vencimento inválida", "  /  /    "},
    };
    for (const Caso& c : casos) {
        ui::MaskEdit* campo = janela->*c.campo;
        SCOPED_TRACE(campo->objectName().toStdString() + " \"" + c.digitado + "\"");
        clica(janela->BtIncluir);
        ASSERT_EQ(janela->Modo, u'i');
        if (c.antes)
            janela->Ed_Data->setText(c.antes);
        ASSERT_NO_FATAL_FAILURE(entra(janela, campo));
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, c.digitado);
        mensagens.clear();
        QTest::mouseClick(janela->Ed_Valor, Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        EXPECT_EQ(mensagens.texts(), QStringList{c.recusa});
        EXPECT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
        EXPECT_EQ(campo->text().toStdString(), c.fica);
        mensagens.clear();
        janela->BtSair->click();
        QApplication::processEvents();
        mensagens.clear();
    }
    LoteAtual = "";
}

// Keys typed ahead of the screen: every key of a burst is queued before the
// first is handled, and each goes to the widget that has the focus when its
// turn comes, as a fast operator's keys do. Whatever a field does on
// entering (a date proposed, its mask, its selection) is done before the
// next key reaches it, and nothing done later takes a key away.
class TeclasAdiantadas : public QObject {
public:
    void digita(const QString& texto) {
        for (const QChar c : texto) {
            QCoreApplication::postEvent(this, new Tecla(c));
        }
    }
    void espera() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::sendPostedEvents(this, Tecla::Tipo);
        QApplication::processEvents();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != Tecla::Tipo)
            return QObject::event(e);
        const QChar c = static_cast<Tecla*>(e)->c;
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (c == u'\n')
            QTest::keyClick(alvo, Qt::Key_Return);
        else
            QTest::keyClick(alvo, c.toLatin1());
        return true;
    }

private:
    struct Tecla : QEvent {
        static constexpr QEvent::Type Tipo = QEvent::Type(QEvent::User + 84);
        explicit Tecla(QChar c) : QEvent(Tipo), c(c) {}
        QChar c;
    };
};

// New cost centres typed at full speed, one after another (code, Enter,
// name, Enter, a whole date, Enter: the card saves and starts the next):
// every one stored with every character typed, no box shown.
TEST_F(EntrarNoCampoTest, DigitacaoAdiantadaGuardaCadaTecla) {
    QWidget* janela = abre("TForCent");
    ASSERT_NE(janela, nullptr);
    clica(botao(janela, "&Incluir"));
    ASSERT_EQ(modo(janela), u'i');
    TeclasAdiantadas teclado;
    const int rodadas = 30;
    const auto doisDigitos = [](int n) { return QString("%1").arg(n, 2, 10, QChar('0')); };
    for (int i = 0; i < rodadas; ++i)
        teclado.digita("T" + doisDigitos(i) + "\nCENTRO " + doisDigitos(i) + "\n" + doisDigitos(i % 28 + 1) +
                       "022026\n");
    teclado.espera();
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    for (int i = 0; i < rodadas; ++i) {
        const QString codigo = "T" + doisDigitos(i);
        SCOPED_TRACE(codigo.toStdString());
        EXPECT_EQ(valor("SELECT nom_cen FROM TbCen WHERE cod_cen = :P0", {codigo}).toString(),
                  "CENTRO " + doisDigitos(i));
        EXPECT_EQ(valor("SELECT dat_cen FROM TbCen WHERE cod_cen = :P0", {codigo}).toString(),
                  "2026-02-" + doisDigitos(i % 28 + 1));
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCen WHERE cod_cen LIKE 'T%'").toInt(), rodadas);
}

// A date erased on a card of many pages, then another page shown and the
// date's page brought back, by the tabs and by the page keys: Qt hands the
// focus back to the date, which the operator did not enter. It stays empty
// (a click into it would enter it), and Ok stores it empty: a new client's
// "Cadastro", one in alteration over a stored date, a new company's "Data
// Junta Comercial".
TEST_F(EntrarNoCampoTest, PaginaViradaEVoltadaGuardaADataApagada) {
    sql("INSERT INTO TbCli (cod_cli, nom_cli, cad_cli) VALUES (7, 'ANTIGO', '2020-02-03')");
    const auto aba = [](ui::PageControl* paginas, const char* titulo) {
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->tabText(i).remove('&') == titulo)
                return i;
        ADD_FAILURE() << "no page " << titulo;
        return 0;
    };
    const auto clicaAba = [](ui::PageControl* paginas, int i) {
        QTabBar* abas = paginas->tabBar();
        QTest::mousePress(abas, Qt::LeftButton, {}, abas->tabRect(i).center());
        QTest::mouseRelease(abas, Qt::LeftButton, {}, abas->tabRect(i).center());
        QApplication::processEvents();
    };
    const auto tecla = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k, Qt::ControlModifier);
        QApplication::processEvents();
    };
    const struct Volta {
        const char* como;
        std::function<void(ui::PageControl*, int outra, int daData)> vira;
    } voltas[] = {
        {"its tab and back by its tab",
         [&](ui::PageControl* p, int outra, int daData) {
             clicaAba(p, outra);
             EXPECT_EQ(p->currentIndex(), outra);
             clicaAba(p, daData);
         }},
        {"Ctrl+PgDn and back by Ctrl+PgUp",
         [&](ui::PageControl* p, int, int) {
             const int antes = p->currentIndex();
             tecla(Qt::Key_PageDown);
             EXPECT_NE(p->currentIndex(), antes);
             tecla(Qt::Key_PageUp);
         }},
        {"its tab and back by Ctrl+PgUp",
         [&](ui::PageControl* p, int outra, int daData) {
             clicaAba(p, daData + 1);
             (void)outra;
             tecla(Qt::Key_PageUp);
         }},
    };
    const struct Cartao {
        const char* janela;
        bool altera; // the stored client, else a new card
        QList<std::pair<const char*, const char*>> campos;
        const char* data;
        const char* outraPagina;
        const char* lugar;
        const char* consulta; // the stored date after Ok
    } cartoes[] = {
        {"TForCli", false, {{"Ed_Nome", "NOVO #"}}, "Ed_DataCad", "Endereço Cobrança", "central",
         "SELECT cad_cli FROM TbCli WHERE nom_cli = 'NOVO #'"},
        {"TForCli", true, {}, "Ed_DataCad", "Endereço Cobrança", "central",
         "SELECT cad_cli FROM TbCli WHERE cod_cli = 7"},
        {"TForEmp", false, {{"Ed_Codigo", "#"}, {"Ed_Nome", "EMPRESA #"}}, "Ed_DataJunta", "Complemento",
         "sistema", "SELECT djc_emp FROM TbEmp WHERE cod_emp = #"},
    };
    int rodada = 10;
    for (const Volta& v : voltas)
        for (const Cartao& c : cartoes) {
            SCOPED_TRACE(std::string(c.janela) + (c.altera ? " altered" : " new") + ", " + v.como);
            ++rodada;
            QWidget* janela = abre(c.janela);
            ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
            clica(botao(janela, c.altera ? "&Alterar" : "&Incluir"));
            ASSERT_EQ(modo(janela), c.altera ? u'a' : u'i') << mensagens.texts().join("|").toStdString();
            escreve(janela, c.campos, rodada);
            auto* data = janela->findChild<ui::MaskEdit*>(c.data);
            auto* paginas = janela->findChild<ui::PageControl*>();
            ASSERT_TRUE(data && paginas);
            ASSERT_NO_FATAL_FAILURE(entra(janela, data));
            EXPECT_FALSE(data->isBlank());
            ASSERT_NO_FATAL_FAILURE(apaga(data));
            mensagens.clear();
            const int daData = paginas->currentIndex();
            ASSERT_NO_FATAL_FAILURE(v.vira(paginas, aba(paginas, c.outraPagina), daData));
            EXPECT_EQ(paginas->currentIndex(), daData);
            EXPECT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
            EXPECT_TRUE(data->isBlank()) << "proposed again: " << data->text().toStdString();
            EXPECT_FALSE(data->hasSelectedText());
            clica(botao(janela, "&Ok"));
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            const QString consulta = QString(c.consulta).replace('#', QString::number(rodada + 2));
            EXPECT_TRUE(testsupport::valorSql(pasta(c.lugar), consulta).toString().isEmpty())
                << "stored " << testsupport::valorSql(pasta(c.lugar), consulta).toString().toStdString();
            mensagens.clear();
            fecha(janela);
            mensagens.clear();
        }
}

// A press on a tab that turns no page (the page shown; the grid's page while
// a card is being typed, which the card refuses) is no move: the operator
// stays in his field, and a click into it only places the caret. An erased
// date stays erased (Ok refuses it in words or stores it empty); an amount
// half typed takes what is typed after it.
TEST_F(EntrarNoCampoTest, AbaQueNaoViraNaoEMovimento) {
    const struct Cartao {
        const char* janela;
        QList<std::pair<const char*, const char*>> campos;
        const char* campo;
        const char* digitado; // "" erases it
        const char* depois;   // typed after the click, and what it makes; or Ok pressed
        const char* esperado;
        const char* recusa;
        const char* lugar;
        const char* consulta; // the stored date after Ok
    } cartoes[] = {
        {"TForCent",
         {{"Ed_Cod", "T#"}, {"Ed_Desc", "CENTRO"}},
         "Ed_DataCad",
         "",
         nullptr,
         nullptr,
         "Informe a Data",
         "central",
         "SELECT COUNT(*) FROM TbCen"},
        {"TForCli",
         {{"Ed_Nome", "CLIENTE #"}},
         "Ed_DataCad",
         "",
         nullptr,
         nullptr,
         nullptr,
         "central",
         "SELECT cad_cli FROM TbCli WHERE nom_cli = 'CLIENTE #'"},
        {"TForEmp",
         {{"Ed_Codigo", "#"}, {"Ed_Nome", "EMPRESA #"}},
         "Ed_DataJunta",
         "",
         nullptr,
         nullptr,
         nullptr,
         "sistema",
         "SELECT djc_emp FROM TbEmp WHERE cod_emp = #"},
        {"TForLan", {}, "Ed_Valor", "12", "3,45", "123,45"},
    };
    int rodada = 20;
    for (const bool aTabela : {false, true})
        for (const Cartao& c : cartoes) {
            SCOPED_TRACE(std::string(c.janela) + " " + c.campo +
                         (aTabela ? ", the grid's tab" : ", its own tab"));
            ++rodada;
            QWidget* janela = abre(c.janela);
            ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
            clica(botao(janela, "&Incluir"));
            ASSERT_EQ(modo(janela), u'i') << mensagens.texts().join("|").toStdString();
            escreve(janela, c.campos, rodada);
            auto* campo = janela->findChild<QLineEdit*>(c.campo);
            auto* paginas = janela->findChild<ui::PageControl*>();
            ASSERT_TRUE(campo && paginas);
            if (auto* data = qobject_cast<ui::MaskEdit*>(campo)) {
                ASSERT_NO_FATAL_FAILURE(entra(janela, data));
                ASSERT_NO_FATAL_FAILURE(apaga(data));
            } else {
                ui::enterField(campo);
                campo->selectAll();
                QTest::keyClick(campo, Qt::Key_Backspace);
                QTest::keyClicks(campo, c.digitado);
            }
            const QString deixado = campo->displayText();
            mensagens.clear();
            const int pagina = paginas->currentIndex();
            QTabBar* abas = paginas->tabBar();
            const int aba = aTabela ? 0 : pagina;
            ASSERT_NE(aTabela, aba == pagina);
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(aba).center());
            QApplication::processEvents();
            EXPECT_EQ(paginas->currentIndex(), pagina);
            // A click at the end of what the field shows.
            const QPoint fim(campo->width() - 4, campo->height() / 2);
            QTest::mouseClick(campo, Qt::LeftButton, {}, fim);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
            EXPECT_EQ(campo->displayText(), deixado) << "proposed again";
            EXPECT_FALSE(campo->hasSelectedText()) << "selected: " << campo->selectedText().toStdString();
            if (c.depois) {
                QTest::keyClicks(campo, c.depois);
                EXPECT_EQ(campo->text().toStdString(), c.esperado);
            } else {
                const QString consulta = QString(c.consulta).replace('#', QString::number(rodada + 2));
                const QString antes = testsupport::valorSql(pasta(c.lugar), consulta).toString();
                clica(botao(janela, "&Ok"));
                if (c.recusa) {
                    EXPECT_TRUE(mensagens.texts().contains(c.recusa))
                        << mensagens.texts().join("|").toStdString();
                    EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), consulta).toString(), antes);
                } else {
                    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
                    EXPECT_TRUE(testsupport::valorSql(pasta(c.lugar), consulta).toString().isEmpty())
                        << "stored "
                        << testsupport::valorSql(pasta(c.lugar), consulta).toString().toStdString();
                }
            }
            mensagens.clear();
            fecha(janela);
            mensagens.clear();
        }
}

// A client's "Cadastro" half typed and refused by a click on another page's
// tab (or Ctrl+PgDn): one message, the page stays, the date back selected as
// typed, so the whole date typed next replaces it (was "12/03/1503").
TEST_F(EntrarNoCampoTest, DataRecusadaAoVirarAPaginaVoltaSelecionada) {
    for (const bool porTecla : {false, true}) {
        SCOPED_TRACE(porTecla ? "Ctrl+PgDn" : "a tab");
        auto* janela = abre("TForCli");
        ASSERT_NE(janela, nullptr);
        clica(botao(janela, "&Incluir"));
        escreve(janela, {{"Ed_Nome", "CLIENTE RECUSADO"}}, 0);
        auto* data = janela->findChild<ui::MaskEdit*>("Ed_DataCad");
        auto* paginas = janela->findChild<ui::PageControl*>();
        ASSERT_TRUE(data && paginas);
        ASSERT_NO_FATAL_FAILURE(entra(janela, data));
        ASSERT_NO_FATAL_FAILURE(apaga(data));
        QTest::keyClicks(data, "1203");
        mensagens.clear();
        const int daData = paginas->currentIndex();
        if (porTecla) {
            QTest::keyClick(data, Qt::Key_PageDown, Qt::ControlModifier);
        } else {
            QTabBar* abas = paginas->tabBar();
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(daData + 1).center());
        }
        QApplication::processEvents();
        EXPECT_EQ(mensagens.texts(), QStringList{"Data inválida!"});
        EXPECT_EQ(paginas->currentIndex(), daData);
        EXPECT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
        EXPECT_EQ(data->selectedText().toStdString(), data->displayText().toStdString());
        QTest::keyClicks(data, "15032024");
        EXPECT_EQ(data->text().toStdString(), "15/03/2024");
        mensagens.clear();
        fecha(janela);
        mensagens.clear();
    }
}

// Another window of the program over a card, and back, as the operator does
// it: a child window opened by the menu, by an F-key or by the tool bar, one
// already open brought forward or closed (by its Sair, by the program), the
// card minimised and restored, a click on another open child. The card comes
// back on the field it was left on with what was typed or erased: no date or
// amount proposed again, nothing selected, no leave check; what is typed next
// goes on from there, and Ok refuses in words or stores the field empty.
TEST_F(EntrarNoCampoTest, OutraJanelaSobreOCartao) {
    {
        db::Query q; // the entry card under a working batch
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql(
            "INSERT INTO TbCtl (NUM_LOT, INI_LOT, FIM_LOT) VALUES ('002/2024', '2024-03-01', '2024-03-31')");
        ASSERT_EQ(q.exec(), 1);
    }
    LoteAtual = "002/2024";
    pri->AtualizaMenus(); // the company's items, as its selection leaves them
    if (QAction* barra = pri->Item("Bot_Con"); !barra->isChecked())
        barra->trigger(); // the tool bar shown
    QMdiArea* area = pri->Mdi;
    const auto subDe = [](QWidget* janela) { return qobject_cast<QMdiSubWindow*>(janela->parentWidget()); };
    const auto acao = [this](const char* nome) {
        auto* a = pri->findChild<QAction*>(nome);
        EXPECT_NE(a, nullptr) << nome;
        if (a)
            a->trigger();
        QApplication::processEvents();
    };
    const auto tecla = [](Qt::Key k) {
        QWidget* alvo = QApplication::focusWidget();
        QTest::keyClick(alvo ? alvo : QApplication::activeWindow(), k);
        QApplication::processEvents();
    };
    const auto filha = [area](const char* classe) -> QWidget* {
        for (QMdiSubWindow* s : area->subWindowList())
            if (s->widget() && s->widget()->inherits(classe))
                return s->widget();
        return nullptr;
    };
    // The card clicked back: a press and a release on its title bar.
    const auto volta = [&](QWidget* cartao) {
        QMdiSubWindow* sub = subDe(cartao);
        if (sub->isMinimized())
            sub->showNormal();
        const QPoint titulo(sub->width() / 2,
                            sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) / 2);
        QTest::mouseClick(sub, Qt::LeftButton, {}, titulo);
        QApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow(), sub);
    };
    const struct Jeito {
        const char* como;
        std::function<void()> antes; // before the card opens
        std::function<void(QWidget* cartao)> sobre;
    } jeitos[] = {
        {"Históricos opened by the menu",
         {},
         [&](QWidget* c) {
             acao("CadHis");
             ASSERT_NE(filha("TForHis"), nullptr);
             volta(c);
         }},
        {"Período opened by F9",
         {},
         [&](QWidget* c) {
             tecla(Qt::Key_F9);
             ASSERT_NE(filha("TForPer"), nullptr);
             volta(c);
         }},
        {"Operadores opened by the tool bar",
         {},
         [&](QWidget* c) {
             auto* botao = pri->findChild<QToolButton*>("bForOpr");
             ASSERT_NE(botao, nullptr);
             QTest::mouseClick(botao, Qt::LeftButton);
             QApplication::processEvents();
             ASSERT_NE(filha("TForOpr"), nullptr);
             volta(c);
         }},
        {"Históricos already open brought forward", [&] { acao("CadHis"); },
         [&](QWidget* c) {
             acao("CadHis");
             ASSERT_EQ(area->activeSubWindow(), subDe(filha("TForHis")));
             volta(c);
         }},
        {"Históricos closed by its Sair", [&] { acao("CadHis"); },
         [&](QWidget* c) {
             acao("CadHis");
             auto* his = qobject_cast<TCadastroBase*>(filha("TForHis"));
             ASSERT_NE(his, nullptr);
             clica(his->BtSair);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             QApplication::processEvents();
             ASSERT_EQ(filha("TForHis"), nullptr);
             if (area->activeSubWindow() != subDe(c))
                 volta(c);
         }},
        {"Período closed by its Selecionar",
         {},
         [&](QWidget* c) {
             tecla(Qt::Key_F9);
             auto* per = qobject_cast<TForPer*>(filha("TForPer"));
             ASSERT_NE(per, nullptr);
             mensagens.expect(msg::Answer::No); // for this operator only
             clica(per->Bt_Mudar);
             EXPECT_EQ(mensagens.texts(), QStringList{"Deseja selecionar período para demais operadores?"});
             mensagens.clear();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             QApplication::processEvents();
             ASSERT_EQ(filha("TForPer"), nullptr);
             if (area->activeSubWindow() != subDe(c))
                 volta(c);
         }},
        {"the card minimised by F6 and restored",
         {},
         [&](QWidget* c) {
             tecla(Qt::Key_F6);
             ASSERT_TRUE(subDe(c)->isMinimized());
             volta(c);
         }},
        {"a click on another open child", [&] { acao("CadHis"); },
         [&](QWidget* c) {
             auto* his = filha("TForHis");
             auto* grade = his ? his->findChild<QAbstractItemView*>() : nullptr;
             ASSERT_NE(grade, nullptr);
             QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
             QApplication::processEvents();
             ASSERT_EQ(area->activeSubWindow(), subDe(his));
             volta(c);
         }},
    };
    const struct Campo {
        const char* janela;
        QList<std::pair<const char*, const char*>> campos; // what else the card needs
        const char* campo;
        const char* digitado; // "" erases it
        const char* depois;   // typed after the return, and what it makes; or Ok pressed
        const char* esperado;
        const char* recusa; // Ok's refusal; none: stored with the date empty
        const char* lugar;
        const char* tabela;
        const char* coluna;
    } campos[] = {
        {"TForLan", {}, "Ed_Valor", "12", "3,45", "123,45"},
        {"TForLan", {}, "Ed_Data", "2003", "2024", "20/03/2024"},
        {"TForLan",
         {{"Ed_Valor", "10,00"}, {"Ed_CFD1", "101"}, {"Ed_CFC1", "201"}},
         "Ed_Data",
         "",
         nullptr,
         nullptr,
         "Data inválida!",
         "empresa",
         "TbLct",
         "DAT_LCT"},
        {"TForLan",
         {{"Ed_Data", "15/03/2024"}, {"Ed_Valor", "10,00"}, {"Ed_CFD1", "101"}, {"Ed_CFC1", "201"}},
         "Ed_DataVenc",
         "",
         nullptr,
         nullptr,
         "Data de Vencimento inválida",
         "empresa",
         "TbLct",
         "DTV_LCT"},
        {"TForEnc", {}, "Ed_Data2", "", nullptr, nullptr, "Data inválida!", "empresa", "TbEnc", "fim_enc"},
        {"TForCent",
         {{"Ed_Cod", "C#"}, {"Ed_Desc", "OUTRO"}},
         "Ed_DataCad",
         "",
         nullptr,
         nullptr,
         "Informe a Data",
         "central",
         "TbCen",
         "dat_cen"},
        {"TForCli",
         {{"Ed_Nome", "CLIENTE"}},
         "Ed_DataCad",
         "",
         nullptr,
         nullptr,
         nullptr,
         "central",
         "TbCli",
         "cad_cli"},
        {"TForEmp",
         {{"Ed_Codigo", "#"}, {"Ed_Nome", "EMPRESA #"}},
         "Ed_DataJunta",
         "",
         nullptr,
         nullptr,
         nullptr,
         "sistema",
         "TbEmp",
         "djc_emp"},
    };
    int rodada = 0;
    for (const Jeito& j : jeitos)
        for (const Campo& c : campos) {
            SCOPED_TRACE(std::string(j.como) + " over " + c.janela + " " + c.campo + " \"" + c.digitado +
                         "\"");
            ++rodada;
            LoteAtual = "002/2024"; // a period chosen again may have let it go
            if (j.antes)
                j.antes();
            QWidget* janela = abre(c.janela);
            ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
            QPushButton* incluir = botao(janela, "&Incluir");
            QPushButton* ok = botao(janela, "&Ok");
            ASSERT_TRUE(incluir && ok);
            clica(incluir);
            ASSERT_EQ(modo(janela), u'i') << mensagens.texts().join("|").toStdString();
            escreve(janela, c.campos, rodada + 10);
            auto* campo = janela->findChild<QLineEdit*>(c.campo);
            ASSERT_NE(campo, nullptr);
            if (auto* mascara = qobject_cast<ui::MaskEdit*>(campo))
                ASSERT_NO_FATAL_FAILURE(entra(janela, mascara));
            else
                ui::enterField(campo);
            campo->selectAll();
            QTest::keyClick(campo, Qt::Key_Backspace);
            QTest::keyClicks(campo, c.digitado);
            const QString deixado = campo->displayText();
            const int linhas =
                c.tabela
                    ? testsupport::valorSql(pasta(c.lugar), QString("SELECT COUNT(*) FROM %1").arg(c.tabela))
                          .toInt()
                    : 0;
            mensagens.clear();
            ASSERT_NO_FATAL_FAILURE(j.sobre(janela));
            EXPECT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
            EXPECT_EQ(campo->displayText(), deixado) << "proposed again";
            EXPECT_FALSE(campo->hasSelectedText()) << "selected again";
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            mensagens.clear();
            if (c.depois) {
                QTest::keyClicks(campo, c.depois);
                const QString texto = qobject_cast<ui::MaskEdit*>(campo)
                                          ? static_cast<ui::MaskEdit*>(campo)->text()
                                          : campo->text();
                EXPECT_EQ(texto.toStdString(), c.esperado);
            } else {
                const QString todas = QString("SELECT COUNT(*) FROM %1").arg(c.tabela);
                const QString datadas = todas + QString(" WHERE %1 IS NOT NULL AND %1 <> ''").arg(c.coluna);
                const int comData = testsupport::valorSql(pasta(c.lugar), datadas).toInt();
                clica(ok);
                EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), datadas).toInt(), comData)
                    << "a date nobody typed";
                if (c.recusa) {
                    EXPECT_TRUE(mensagens.texts().contains(c.recusa))
                        << mensagens.texts().join("|").toStdString();
                    EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), todas).toInt(), linhas);
                } else {
                    EXPECT_EQ(testsupport::valorSql(pasta(c.lugar), todas).toInt(), linhas + 1)
                        << mensagens.texts().join("|").toStdString();
                }
            }
            mensagens.clear();
            for (QMdiSubWindow* s : area->subWindowList())
                fecha(s->widget());
            mensagens.clear();
        }
    LoteAtual = "";
}

} // namespace
