// The totals recalculation window: made from the window table, it rebuilds
// TbTot as a recount of the rows says, showing its passes; the main window
// runs it at a LIBERAR start.

#include "entries/ui/Lancamentos.h"
#include "entries/ui/UniRecalculo.h"

#include "LancamentosFixture.h"
#include "core/Acesso.h"
#include "core/Inicio.h"
#include "core/ui/UniPri.h"
#include "tests/support/AcessoSupport.h"

#include <QApplication>
#include <QMetaObject>
#include <QProgressBar>
#include <QStatusBar>

#include <memory>

using namespace entriestest;

namespace {

class UniRecalculoTest : public ::testing::Test {
protected:
    EmpresaDeLancamentos e;
    msg::ScriptedMessages mensagens;
    QStringList lotes{"001/2024", "002/2024"};

    void SetUp() override {
        DiretorioRaiz = e.folder.path() + u'/';
        const QString sistema = e.folder.path() + QStringLiteral("/Tabelas");
        for (const char* t : {"TbMod", "TbNiv", "TbOpr", "TbEmp"})
            criaTabela(sistema, QString::fromLatin1(t), QString::fromLatin1(t));
        testsupport::gravaModulo("LAN_CON");
        DefineOperador(1, QStringLiteral("ANA"), QStringLiteral("hash"), 0);
        auto emp = AbreTabelaSistema(QStringLiteral("TbEmp"));
        emp->append();
        emp->field("cod_emp").setInteger(1);
        emp->field("nom_emp").setString(QStringLiteral("ACME"));
        emp->post();
        DefineEmpresaDeTrabalho(1, 1, e.empresa, e.empresa);

        // Journal rows of the company and of two batches, one batch with its
        // own table; the totals left wrong.
        e.lote("001/2024");
        e.lote("002/2024");
        criaTabela(e.empresa, QStringLiteral("TbLcl0012024"), QStringLiteral("TbLcl"));
        insere("TbLct", 1, "10,10", "1.1.01", "2.1.01", "");
        insere("TbLct", 2, "0,20", "1.1.01", "", "001/2024");
        insere("TbLct", 3, "3,00", "", "2.1.01", "002/2024");
        insere("TbLcl0012024", 1, "100,00", "1.1.02", "2.1.01", "001/2024");
        estraga();
        RegistraJanelasLancamentos();
    }
    void TearDown() override {
        RemoveJanela(QStringLiteral("TForRecalculo"));
        DefineLiberacaoAcesso({});
    }

    void insere(const char* tabela, int numero, const char* valor, const char* debito, const char* credito,
                const char* lote) {
        db::Query q;
        q.setDatabaseName(e.empresa);
        q.addLine(QStringLiteral("INSERT INTO ") + QString::fromLatin1(tabela) +
                  QStringLiteral(" (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, LOT_LCT)"));
        q.addLine(QStringLiteral("VALUES (:NUM, :DAT, :VAL, :DEB, :CRE, :LOTE)"));
        q.setParam("NUM", numero);
        q.setParam("DAT", QDate(2024, 3, 15));
        q.setParam("VAL", R(valor).toDouble());
        q.setParam("DEB", QString::fromLatin1(debito));
        q.setParam("CRE", QString::fromLatin1(credito));
        q.setParam("LOTE", QString::fromLatin1(lote));
        q.exec();
    }
    void estraga() {
        MovimentoTotais m;
        m.soma(QString(), R("50,00"), Money());
        m.soma("001/2024", Money(), R("7,00"));
        m.aplica(e.empresa);
    }
    bool recontado() const { return e.tbtot() == tbtotRecontado(e, lotes); }
};

TEST_F(UniRecalculoTest, JanelaRefazOsTotaisMostrandoOsPassos) {
    std::unique_ptr<QWidget> w(CriaJanela(QStringLiteral("TForRecalculo")));
    auto* janela = qobject_cast<TForRecalculo*>(w.get());
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->objectName(), "ForRecalculo");
    EXPECT_EQ(janela->windowTitle(), "Recálculo de Totais");
    EXPECT_FALSE(janela->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    auto* barra = janela->findChild<QProgressBar*>(QStringLiteral("Barra"));
    auto* status = janela->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    ASSERT_NE(barra, nullptr);
    ASSERT_NE(status, nullptr);
    QStringList textos;
    QList<int> valores;
    QObject::connect(status, &QStatusBar::messageChanged, [&](const QString& t) { textos << t; });
    QObject::connect(barra, &QProgressBar::valueChanged, [&](int v) { valores << v; });
    ASSERT_FALSE(recontado());

    janela->show();
    QMetaObject::invokeMethod(janela, "RecalculaTotais", Qt::DirectConnection);
    EXPECT_TRUE(recontado()) << e.tbtot().join(" ").toStdString();
    EXPECT_EQ(e.tbtot(), (QStringList{"=10,30/13,10", "001/2024=100,20/100,00", "002/2024=0,00/3,00"}));
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos.first(), "Calculando totais da tabela principal...");
    EXPECT_TRUE(textos.contains("Calculando totais do lote 001/2024"));
    EXPECT_EQ(status->currentMessage(), QString());
    ASSERT_FALSE(valores.isEmpty());
    EXPECT_EQ(*std::max_element(valores.cbegin(), valores.cend()), 100);
    EXPECT_EQ(barra->value(), 0);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
}

// A run stopped by an error outside its passes (here the totals table gone)
// says why instead of letting the error escape the window.
TEST_F(UniRecalculoTest, FalhaQueInterrompeORecalculoEMostrada) {
    TForRecalculo janela;
    db::Database::instance().remove(e.empresa, QStringLiteral("TbTot"));
    janela.RecalculaTotais();
    EXPECT_EQ(mensagens.count(msg::Kind::Error), 1) << mensagens.texts().join("|").toStdString();
}

// At a LIBERAR start, with no access check (the totals are derived from the
// entries, nothing else is written): an operator without the right to the
// entries starts with them rebuilt; no menu item runs it.
TEST_F(UniRecalculoTest, InicioLiberarRecalculaSemVerificarAcesso) {
    auto pri = std::make_unique<TForPri>();
    pri->AtualizaMenus();
    EXPECT_EQ(pri->Item(QStringLiteral("RecalculoSer")), nullptr);

    QList<QPair<int, QString>> pedidos;
    DefineLiberacaoAcesso([&](int op, const QString& modulo) {
        pedidos.append({op, modulo});
        return false;
    });
    NivelOperador = 3;
    DefinePrimeiroArgumento(QStringLiteral("LIBERAR"));
    PrimeiraAtivacao = true;
    pri->FormActivate();
    RestauraPrimeiroArgumento();
    EXPECT_TRUE(recontado()) << e.tbtot().join(" ").toStdString();
    EXPECT_TRUE(pedidos.isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TForRecalculo*>(w), nullptr);
    pri.reset();
}

} // namespace
