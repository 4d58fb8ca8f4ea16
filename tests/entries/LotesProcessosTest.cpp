// Closing a batch while another station keeps saving journal entries on the
// same company folder: the batch's rows and the station's entries get
// distinct numbers, every link stays inside its own entry and the totals
// equal a recount.
#include "LotesFixture.h"
#include "tests/support/StationProcess.h"

#include <QSet>

using namespace entriestest;

TEST(ProcessosLotes, EncerramentoEnquantoOutraEstacaoGrava) {
    EmpresaDeLotes e;
    msg::ScriptedMessages mensagens;
    e.lote("001/2024");
    ServicoLotes s(e.ambienteLotes());
    ASSERT_TRUE(s.seleciona("001/2024").ok);
    const int entradas = 400;
    for (int i = 0; i < entradas; ++i) {
        e.insere("TbLcl0012024", e.linha(2 * i + 1, "2,00", "1.1.02", ""));
        e.insere("TbLcl0012024", e.linha(2 * i + 2, "2,00", "", "3.1.01", 2 * i + 1));
    }
    ASSERT_TRUE(RecalculaTotais(e.empresa).isEmpty());
    db::Database::instance().closeAll();

    testsupport::StationProcess outra("lancamentos_station", {e.empresa, "0"});
    ASSERT_EQ(outra.readLine(), "pronto");
    ASSERT_FALSE(outra.readLine(60000).isEmpty());
    const ResultadoEncerramento r = s.encerra("001/2024");
    ASSERT_TRUE(r.resposta.ok) << r.resposta.mensagem.toStdString();
    ASSERT_FALSE(outra.readLine(60000).isEmpty()); // it goes on saving afterwards
    outra.process.kill();
    ASSERT_TRUE(outra.process.waitForFinished());

    EXPECT_EQ(db::Database::instance().integrityCheck(e.empresa), "ok");
    const QList<Lancamento> d = e.diario();
    QSet<qint64> numeros;
    QHash<qint64, const Lancamento*> porNumero;
    for (const Lancamento& l : d) {
        EXPECT_FALSE(numeros.contains(l.numero)) << l.numero;
        numeros.insert(l.numero);
        porNumero.insert(l.numero, &l);
    }
    int doLote = 0;
    for (const Lancamento& l : d) {
        if (l.lote == QLatin1String("001/2024"))
            ++doLote;
        if (l.vinculo != 0) {
            const Lancamento* principal = porNumero.value(l.vinculo);
            ASSERT_NE(principal, nullptr) << l.numero;
            EXPECT_EQ(principal->vinculo, 0);
            EXPECT_EQ(principal->lote, l.lote) << l.numero; // never a station's entry adopting a batch row
        }
    }
    EXPECT_EQ(doLote, 2 * entradas);
    EXPECT_EQ(r.numeros.size(), 2 * entradas);
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_EQ(e.status("001/2024"), "E");
}
