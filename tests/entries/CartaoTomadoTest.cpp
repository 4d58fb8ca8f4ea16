// An entry open on one station while other stations pull its period into a
// batch and save new entries: a card saves or deletes only the row it loaded,
// and a pull leaves the entries another live station holds.
#include "CartaoEstacao.h"
#include "EstacaoProcesso.h"
#include "LotesFixture.h"
#include "core/Assinaturas.h"
#include "core/Semaforo.h"

#include <QHash>
#include <QSet>

using namespace entriestest;

namespace {

enum class Operacao { Alteracao, Exclusao };

struct Caso {
    Operacao operacao;
    bool cFirst; // C saves its new entry before A presses Gravar
    bool travamento;
};

std::string nomeDoCaso(const ::testing::TestParamInfo<Caso>& i) {
    return std::string(i.param.operacao == Operacao::Alteracao ? "Alteracao" : "Exclusao") +
           (i.param.cFirst ? "_CAntes" : "_AAntes") + (i.param.travamento ? "_ComTrava" : "_SemTrava");
}

class CartaoTomado : public ::testing::Test {
protected:
    void SetUp() override {
        DefineConfiguracaoSemaforo({});
        CodigoEmpresa = 1;
        CodigoOperador = 1;
        raiz = e.folder.path();
        e.operador(2, "BETO");
        e.operador(3, "CAIO");
        e.lote("001/2024");
    }
    void TearDown() override {
        TravamentoAtivo = false;
        CodigoOperador = 0;
    }
    // A's card of the entry it loaded: the same values, its saved
    // counter-entries, another history.
    static CartaoLancamento alterado(qint64 numero) {
        CartaoLancamento c = cartaoDaEstacao();
        c.historicoVariavelDebito = QStringLiteral("ALTERADO EM A");
        for (int i = 0; i < c.contraPartidas.size(); ++i)
            c.contraPartidas[i].numero = numero + 1 + i;
        return c;
    }
    // Every entry once: no number twice, no counter-entry without its main
    // entry in the same table, the totals equal a recount.
    void confereInteiro(const QString& tabela = QStringLiteral("TbLct")) {
        QHash<qint64, Lancamento> porNumero;
        for (const Lancamento& l : e.diario(tabela)) {
            EXPECT_FALSE(porNumero.contains(l.numero)) << l.numero;
            porNumero.insert(l.numero, l);
        }
        for (const Lancamento& l : std::as_const(porNumero))
            if (l.vinculo != 0) {
                EXPECT_TRUE(porNumero.contains(l.vinculo)) << "counter-entry " << l.numero << " orphaned";
                EXPECT_EQ(porNumero.value(l.vinculo).lote, l.lote) << l.numero;
            }
        EXPECT_EQ(divergencias(e), QString());
    }

    EmpresaDeLotes e;
    QString raiz;
    msg::ScriptedMessages mensagens;
};

class CartaoTomadoCasos : public CartaoTomado, public ::testing::WithParamInterface<Caso> {};

} // namespace

// A signs entry 1 (Alterar, or Excluir before its question); the signatures
// are cleared meanwhile (the maintenance start's clean-up), so B's pull takes
// the entry; C then saves a new entry, which gets the freed numbers. A's
// Gravar (or deletion), before or after C's save, is refused and writes
// nothing: C's entry stays whole and A's entry is in the batch once.
TEST_P(CartaoTomadoCasos, ACardWhoseRowWasTakenIsRefusedAndWritesNothing) {
    const Caso caso = GetParam();
    TravamentoAtivo = caso.travamento;
    ServicoLancamentos a(e.ambiente());
    const RespostaGravacao novo = a.gravaNovo(cartaoDaEstacao());
    ASSERT_TRUE(novo.gravado()) << novo.mensagem.toStdString();
    ASSERT_EQ(novo.numeros, (QList<qint64>{1, 2, 3}));

    RegistroDoCartao registro;
    if (caso.operacao == Operacao::Alteracao) {
        const std::optional<RegistroDoCartao> r = a.AssinaRegistro(1);
        ASSERT_TRUE(r);
        registro = *r;
    } else {
        ASSERT_TRUE(a.AssinaParaExcluir(1, registro).gravado());
    }
    LimpaAssinaturas(QStringLiteral("TbLct"), {}, e.empresa, {});

    Estacao b(raiz, 2), c(raiz, 3);
    const QByteArray trava = caso.travamento ? "travamento S" : "travamento N";
    ASSERT_EQ(b.pede(trava), "pronto 0");
    ASSERT_EQ(c.pede(trava), "pronto 0");
    ASSERT_EQ(b.pede("transfere 001/2024"), "feito 0");
    ASSERT_TRUE(e.diario().isEmpty());

    const auto gravaA = [&] {
        const RespostaGravacao r = caso.operacao == Operacao::Alteracao
                                       ? a.gravaAlteracao(registro, alterado(1))
                                       : a.exclui(registro);
        EXPECT_EQ(r.situacao, RespostaGravacao::Situacao::Recusado) << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.startsWith(caso.operacao == Operacao::Alteracao ? "ERRO DE ATUALIZAÇÃO"
                                                                               : "ERRO DE EXCLUSÃO"))
            << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains("Registro já modificado")) << r.mensagem.toStdString();
    };
    if (!caso.cFirst)
        gravaA();
    ASSERT_EQ(c.pede("grava"), "gravado 1 2 3 0");
    if (caso.cFirst)
        gravaA();

    // C's entry as C saved it.
    const QList<Lancamento> diario = e.diario();
    ASSERT_EQ(diario.size(), 3);
    EXPECT_EQ(diario[0].valor, R("1,00"));
    EXPECT_TRUE(diario[0].historicoVariavelDebito.isEmpty())
        << diario[0].historicoVariavelDebito.toStdString();
    EXPECT_EQ(diario[1].vinculo, 1);
    EXPECT_EQ(diario[2].vinculo, 1);
    confereInteiro();
    EXPECT_EQ(e.diario(QStringLiteral("TbLcl0012024")).size(), 3);
    confereInteiro(QStringLiteral("TbLcl0012024"));

    ASSERT_EQ(b.pede("encerra 001/2024"), "feito 0");
    int doLote = 0;
    for (const Lancamento& l : e.diario())
        doLote += l.lote == QLatin1String("001/2024");
    EXPECT_EQ(doLote, 3); // A's entry, once
    EXPECT_EQ(e.diario().size(), 6);
    confereInteiro();
}

INSTANTIATE_TEST_SUITE_P(
    , CartaoTomadoCasos,
    ::testing::Values(Caso{Operacao::Alteracao, true, true}, Caso{Operacao::Alteracao, false, true},
                      Caso{Operacao::Alteracao, true, false}, Caso{Operacao::Alteracao, false, false},
                      Caso{Operacao::Exclusao, true, true}, Caso{Operacao::Exclusao, false, true},
                      Caso{Operacao::Exclusao, true, false}, Caso{Operacao::Exclusao, false, false}),
    nomeDoCaso);

// A pulls the period while it holds entry 1 open and a killed station left
// its signature on entry 4: entry 1 stays in the journal (A is told), entry 4
// moves with the rest. A's card then saves its own entry; after the batch
// closes every entry exists once.
TEST_F(CartaoTomado, APullLeavesTheEntriesALiveStationHolds) {
    TravamentoAtivo = true;
    ServicoLancamentos a(e.ambiente());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(a.gravaNovo(cartaoDaEstacao()).gravado());
    const std::optional<RegistroDoCartao> registro = a.AssinaRegistro(1);
    ASSERT_TRUE(registro);
    {
        Estacao morta(raiz, 3);
        ASSERT_EQ(morta.pede("assina 4"), "sim 0");
        morta.mata();
    }

    Estacao b(raiz, 2);
    const QString puxou = b.pede("transfere 001/2024");
    EXPECT_TRUE(puxou.startsWith("feito 1 lançamento")) << puxou.toStdString();
    EXPECT_TRUE(puxou.contains("ANA")) << puxou.toStdString();
    QSet<qint64> ficaram;
    for (const Lancamento& l : e.diario())
        ficaram << l.numero;
    EXPECT_EQ(ficaram, (QSet<qint64>{1, 2, 3}));
    EXPECT_EQ(e.diario(QStringLiteral("TbLcl0012024")).size(), 6);
    confereInteiro();

    const RespostaGravacao r = a.gravaAlteracao(*registro, alterado(1));
    ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    EXPECT_EQ(e.diario().value(0).historicoVariavelDebito, "ALTERADO EM A");
    EXPECT_EQ(e.diario().value(0).assinatura, 0);

    ASSERT_EQ(b.pede("encerra 001/2024"), "feito 0");
    EXPECT_EQ(e.diario().size(), 9);
    int doLote = 0;
    for (const Lancamento& l : e.diario())
        doLote += l.lote == QLatin1String("001/2024");
    EXPECT_EQ(doLote, 6);
    confereInteiro();
}
