// The registries' code fields (the accounting page's accounts and histories,
// the item's history): what the card shows is what is saved, however the
// field is left.
#include "companies/ui/ContasLancamento.h"
#include "companies/ui/UniBan.h"
#include "companies/ui/UniCent.h"
#include "companies/ui/UniReD.h"

#include "JanelaCadastro.h"
#include "core/Procura.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>

namespace {

class CamposDeCodigoTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        // A picker answered by nobody: a text that finds nothing stays unresolved.
        InstalaSeletorRegistros([](const QString&, db::Dataset&, const QStringList&, const QStringList&, bool,
                                   QStringList& chaves, const QString&) { chaves.clear(); });
    }
    void TearDown() override {
        InstalaSeletorRegistros({});
        JanelaCadastro::TearDown();
    }
    template <class J>
    J* abre(const QString& prefixo) {
        auto* j = new J;
        j->show();
        j->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(j));
        EXPECT_TRUE(j->TabelasAbertas);
        prefixo_ = prefixo;
        janela_ = j;
        return j;
    }
    QPushButton* bt(int n) { return janela_->findChild<QPushButton*>(prefixo_ + QString::number(n)); }
    template <class W = QLineEdit>
    W* campo(const char* nome) {
        W* w = janela_->findChild<W*>(nome);
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Focus `w` as the operator does and retype its text.
    static void redigita(QLineEdit* w, const QString& texto) {
        w->setFocus();
        QCoreApplication::processEvents();
        w->selectAll();
        QTest::keyClicks(w, texto);
    }

    QPointer<QWidget> janela_;
    QString prefixo_;
};

// The ways of leaving a field; `salva` says whether the way saves by itself.
struct Saida {
    const char* nome;
    std::function<void(QWidget* campo, QWidget* outro, QPushButton* ok)> sai;
    bool salva;
};
const Saida Saidas[] = {
    {"Enter", [](QWidget* c, QWidget*, QPushButton*) { QTest::keyClick(c, Qt::Key_Return); }, false},
    {"Tab", [](QWidget* c, QWidget*, QPushButton*) { QTest::keyClick(c, Qt::Key_Tab); }, false},
    {"Clique", [](QWidget*, QWidget* o, QPushButton*) { QTest::mouseClick(o, Qt::LeftButton); }, false},
    {"PageDown", [](QWidget* c, QWidget*, QPushButton*) { QTest::keyClick(c, Qt::Key_PageDown); }, true},
    {"Ok", [](QWidget*, QWidget*, QPushButton* ok) { ok->click(); }, true},
};

// A cost centre's account resolved, then retyped and left each way: the
// account saved is the one the field shows.
TEST_F(CamposDeCodigoTest, ContaRedigitadaGravaOQueMostra) {
    lucroReal();
    contas({{"1.1.01.001", 11, "CAIXA"}, {"1.1.01.002", 12, "BANCO"}});
    for (const Saida& s : Saidas) {
        SCOPED_TRACE(s.nome);
        sql("DELETE FROM TbCen");
        sql("INSERT INTO TbCen (cod_cen, nom_cen, dat_cen, con_cen, his_cen) "
            "VALUES ('C1', 'ADM', '2024-01-02', '1.1.01.001', 0)");
        auto* j = abre<TForCent>("BtCen");
        ASSERT_TRUE(j->Contas->ativa());
        bt(2)->click();
        ASSERT_EQ(j->Modo, u'a');
        auto* conta = campo("Ed_Conta");
        EXPECT_TRUE(conta->text().endsWith("CAIXA")) << conta->text().toStdString();
        j->Pagina->setCurrentWidget(j->Quorvalindeto);
        redigita(conta, "1.1.01.002");
        s.sai(conta, campo("Ed_Historico"), bt(5));
        QCoreApplication::processEvents();
        if (!s.salva) {
            EXPECT_TRUE(conta->text().endsWith("BANCO")) << conta->text().toStdString();
            bt(5)->click();
        }
        EXPECT_EQ(valor("SELECT con_cen FROM TbCen WHERE cod_cen = 'C1'").toString(), "1.1.01.002");
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Loaded and left untouched, a field keeps its stored code even when the
// chart's rows changed names (nothing is looked up again).
TEST_F(CamposDeCodigoTest, CampoCarregadoNaoEProcuradoDeNovo) {
    lucroReal();
    contas({{"1.1.01.001", 11, "CAIXA"}, {"1.1.01.002", 12, "CAIXA"}});
    sql("INSERT INTO TbCen (cod_cen, nom_cen, dat_cen, con_cen, his_cen) "
        "VALUES ('C1', 'ADM', '2024-01-02', '1.1.01.002', 0)");
    auto* j = abre<TForCent>("BtCen");
    bt(2)->click();
    j->Pagina->setCurrentWidget(j->Quorvalindeto);
    auto* conta = campo("Ed_Conta");
    conta->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(conta, Qt::Key_Return); // passes through without typing
    QTest::mouseClick(campo("Ed_Historico"), Qt::LeftButton);
    bt(5)->click();
    EXPECT_EQ(valor("SELECT con_cen FROM TbCen WHERE cod_cen = 'C1'").toString(), "1.1.01.002");
}

// The item's history: a text that finds no history is refused however the
// field is left (the focus stays, nothing is saved as "no history"); an
// emptied field holds none.
TEST_F(CamposDeCodigoTest, HistoricoNaoEncontradoSeguraOFoco) {
    sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (7, 'PAGAMENTO')");
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, d_c_ReD, e_s_ReD, n_o_ReD, His_ReD) "
        "VALUES (1, 'ALUGUEL', 'D', 'E', 'N', 7)");
    for (const Saida& s : Saidas) {
        SCOPED_TRACE(s.nome);
        auto* j = abre<TForReD>("BtReD");
        bt(2)->click();
        ASSERT_EQ(j->Modo, u'a');
        redigita(j->Ed_HisPadrao, "INEXISTENTE");
        s.sai(j->Ed_HisPadrao, j->ED_VALOR, bt(5));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), j->Ed_HisPadrao);
        EXPECT_EQ(j->Modo, u'a');
        EXPECT_EQ(valor("SELECT His_ReD FROM TbReD WHERE cod_ReD = 1").toInt(), 7);
        bt(7)->click(); // Sair leaves silently
        EXPECT_EQ(j->Modo, u'x');
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    auto* j = abre<TForReD>("BtReD");
    bt(2)->click();
    redigita(j->Ed_HisPadrao, "");
    QTest::keyClick(j->Ed_HisPadrao, Qt::Key_Backspace);
    QTest::mouseClick(j->ED_VALOR, Qt::LeftButton);
    bt(5)->click();
    EXPECT_EQ(valor("SELECT His_ReD FROM TbReD WHERE cod_ReD = 1").toInt(), 0);
}

// Entered by a click at a point inside its text, a field showing a held code
// shows it selected: one digit typed replaces the code, and the card saves
// the digit's record (history 2, never 72).
TEST_F(CamposDeCodigoTest, CliqueNoCampoSubstituiOCodigo) {
    lucroReal();
    contas({{"1.1.01.001", 11, "CAIXA"}, {"1.1.01.002", 12, "BANCO"}});
    for (const auto& [codigo, nome] : {std::pair{2, "DOIS"}, {7, "SETE"}, {72, "SETENTA E DOIS"}})
        sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (:P0, :P1)", {codigo, nome});
    struct Caso {
        const char* janela;
        std::function<TCadastroBase*()> cria;
        const char* prefixo;
        const char* linha;
        const char* campo;
        const char* gravado;
    };
    const Caso casos[] = {
        {"centros de custo", [] { return new TForCent; }, "BtCen",
         "INSERT INTO TbCen (cod_cen, nom_cen, dat_cen, con_cen, his_cen) "
         "VALUES ('C1', 'ADM', '2024-01-02', '1.1.01.001', 7)",
         "Ed_Historico", "SELECT his_cen FROM TbCen"},
        {"bancos", [] { return new TForBan; }, "BtBan",
         "INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban, ccn_ban, hpn_ban) "
         "VALUES (1, 'BANCO', 1, 'C', '1.1.01.001', 7)",
         "Ed_HistoricoNormal", "SELECT hpn_ban FROM TbBan"},
        {"receitas e despesas", [] { return new TForReD; }, "BtReD",
         "INSERT INTO TbReD (cod_ReD, nom_ReD, d_c_ReD, e_s_ReD, n_o_ReD, His_ReD) "
         "VALUES (1, 'ALUGUEL', 'D', 'E', 'N', 7)",
         "Ed_HisPadrao", "SELECT His_ReD FROM TbReD"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.janela);
        sql(c.linha);
        TCadastroBase* j = c.cria();
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(j));
        ASSERT_TRUE(j->TabelasAbertas);
        janela_ = j;
        prefixo_ = c.prefixo;
        bt(2)->click();
        ASSERT_EQ(j->Modo, u'a');
        auto* campo = this->campo<ui::CodeEdit>(c.campo);
        ASSERT_TRUE(campo);
        ASSERT_EQ(campo->code(), "7");
        j->Pagina->setCurrentWidget(j->PaginaDoCampo(campo));
        QCoreApplication::processEvents();
        QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(6, campo->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), campo);
        EXPECT_EQ(campo->selectedText(), "7");
        QTest::keyClicks(campo, "2");
        bt(5)->click();
        EXPECT_EQ(j->Modo, u'x') << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(valor(c.gravado).toInt(), 2);
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// After an alteration, Incluir starts with "Débito" and "Entrada"; after an
// insertion, the next item keeps the sides just saved.
TEST_F(CamposDeCodigoTest, InclusaoAposAlteracaoComecaComOsPadroes) {
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, d_c_ReD, e_s_ReD, n_o_ReD) VALUES (1, 'TARIFA', 'C', 'S', 'N')");
    auto* j = abre<TForReD>("BtReD");
    bt(2)->click();
    EXPECT_EQ(j->Cb_DC->currentIndex(), 1);
    bt(5)->click();
    ASSERT_EQ(j->Modo, u'x');
    bt(1)->click();
    EXPECT_EQ(j->Cb_DC->currentIndex(), 0);
    EXPECT_EQ(j->Cb_ES->currentIndex(), 0);
    j->Ed_Nome->setText("ENERGIA");
    j->Cb_DC->setCurrentIndex(2);
    bt(5)->click();
    EXPECT_EQ(j->Cb_DC->currentIndex(), 2);
    bt(7)->click();
    bt(1)->click();
    EXPECT_EQ(j->Cb_DC->currentIndex(), 0);
}

} // namespace
