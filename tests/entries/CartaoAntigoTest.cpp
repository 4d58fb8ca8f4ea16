// A card that outlived its row or its batch: its save or deletion is refused
// in words and writes nothing. The row went while the card held it and a
// new entry took its number and its rowid (whoever deleted it, whoever holds
// the new entry now); or another station closed the card's batch (and
// perhaps reopened it) while the card waited.
#include "CartaoEstacao.h"
#include "EstacaoProcesso.h"
#include "LotesFixture.h"
#include "core/Presenca.h"
#include "core/Semaforo.h"
#include "entries/Lotes.h"

#include <optional>

using namespace entriestest;

namespace {

enum class Operacao { Alteracao, Exclusao };

// The rows of a table as texts (signatures left out: holding is not writing).
QStringList linhasDe(const EmpresaDeLotes& e, const QString& tabela) {
    QStringList r;
    if (!e.existe(tabela))
        return r;
    for (const Lancamento& l : e.diario(tabela))
        r << QStringLiteral("%1 %2 %3 %4 %5 [%6]")
                 .arg(l.numero)
                 .arg(l.valor.format(), l.contaFiscalDebito, l.contaFiscalCredito)
                 .arg(l.vinculo)
                 .arg(l.historicoVariavelDebito);
    return r;
}

// A's card of entry `numero`: its values, its counter-entries, another history.
CartaoLancamento alterado(qint64 numero) {
    CartaoLancamento c = cartaoDaEstacao();
    c.historicoVariavelDebito = QStringLiteral("ALTERADO EM A");
    for (int i = 0; i < c.contraPartidas.size(); ++i)
        c.contraPartidas[i].numero = numero + 1 + i;
    return c;
}

class CartaoAntigo : public ::testing::Test {
protected:
    void SetUp() override {
        DefineConfiguracaoSemaforo({});
        CodigoEmpresa = 1;
        CodigoOperador = 1;
        TravamentoAtivo = true;
        raiz = e.folder.path();
        e.operador(2, "BETO");
        e.operador(3, "CAIO");
    }
    void TearDown() override {
        TravamentoAtivo = false;
        CodigoOperador = 0;
    }
    // Signs entry `numero` for the operation, as the window does before
    // showing the card (an alteration) or asking its question (a deletion).
    static RegistroDoCartao assina(ServicoLancamentos& s, Operacao operacao, qint64 numero) {
        RegistroDoCartao r;
        const RespostaGravacao a =
            operacao == Operacao::Alteracao ? s.AssinaParaAlterar(numero, r) : s.AssinaParaExcluir(numero, r);
        EXPECT_TRUE(a.gravado()) << a.mensagem.toStdString();
        return r;
    }
    // An entry with its counter-entries saved in the journal and pulled by
    // station `b` into batch 001/2024's own table; A's service on that table.
    ServicoLancamentos noLoteTransferido(Estacao& b) {
        e.lote("001/2024");
        ServicoLancamentos noDiario(e.ambiente());
        EXPECT_TRUE(noDiario.gravaNovo(cartaoDaEstacao()).gravado());
        EXPECT_EQ(b.pede("transfere 001/2024"), "feito 0");
        AmbienteLancamento ambiente = e.ambiente(QStringLiteral("001/2024"));
        ambiente.tabela = TabelaDoLote(QStringLiteral("001/2024"));
        return ServicoLancamentos(ambiente);
    }
    static RespostaGravacao executa(ServicoLancamentos& s, Operacao operacao, const RegistroDoCartao& r) {
        return operacao == Operacao::Alteracao ? s.gravaAlteracao(r, alterado(r.numero)) : s.exclui(r);
    }

    EmpresaDeLotes e;
    QString raiz;
    msg::ScriptedMessages mensagens;
};

struct CasoLinha {
    Operacao operacao;
    bool mesmoOperador; // the row deleted by operator 1 himself at another station
    bool abertaDeNovo;  // the new entry then opened by operator 1 at another station
};

std::string nomeDoCaso(const ::testing::TestParamInfo<CasoLinha>& i) {
    return std::string(i.param.operacao == Operacao::Alteracao ? "Alteracao" : "Exclusao") +
           (i.param.mesmoOperador ? "_ExcluidaPeloMesmoOperador" : "_ExcluidaPorOutro") +
           (i.param.abertaDeNovo ? "_NovaAberta" : "_NovaLivre");
}

class LinhaQueVoltou : public CartaoAntigo, public ::testing::WithParamInterface<CasoLinha> {};

struct CasoLote {
    Operacao operacao;
    bool reaberto;
};

std::string nomeDoCasoLote(const ::testing::TestParamInfo<CasoLote>& i) {
    return std::string(i.param.operacao == Operacao::Alteracao ? "Alteracao" : "Exclusao") +
           (i.param.reaberto ? "_FechadoEReaberto" : "_Fechado");
}

class LoteFechadoSobOCartao : public CartaoAntigo, public ::testing::WithParamInterface<CasoLote> {};

} // namespace

// Operator 1 (this process, station A) holds entry 1. Another station deletes
// its counter-entries and then the entry over A's signature; station C saves
// a new entry, which takes numbers 1 to 3 and rowids 1 to 3 again; operator 1
// may open it at station D. A's Gravar or deletion is refused with the update
// error and C's entry stays as C saved it.
TEST_P(LinhaQueVoltou, AStaleCardNeverLandsOnTheEntryThatTookItsNumberAndRow) {
    const CasoLinha caso = GetParam();
    ServicoLancamentos a(e.ambiente());
    const RespostaGravacao novo = a.gravaNovo(cartaoDaEstacao());
    ASSERT_TRUE(novo.gravado()) << novo.mensagem.toStdString();
    ASSERT_EQ(novo.numeros, (QList<qint64>{1, 2, 3}));
    const RegistroDoCartao registro = assina(a, caso.operacao, 1);

    {
        Estacao apaga(raiz, caso.mesmoOperador ? 1 : 2);
        for (const char* n : {"3", "2", "1"}) {
            const QString r = apaga.pede(QByteArray("exclui ") + n);
            ASSERT_TRUE(r.startsWith("excluido")) << n << ": " << r.toStdString();
        }
    }
    ASSERT_TRUE(e.diario().isEmpty());
    Estacao c(raiz, 3);
    ASSERT_EQ(c.pede("grava"), "gravado 1 2 3 0");
    // The premise: the new entry carries the card's number on the card's row.
    ASSERT_EQ(LinhaDaChave(e.empresa, QStringLiteral("TbLct"), QStringLiteral("NUM_LCT"), 1), registro.linha);
    std::optional<Estacao> d;
    if (caso.abertaDeNovo) {
        d.emplace(raiz, 1);
        ASSERT_EQ(d->pede("assina 1"), "sim 0");
    }
    const QStringList deC = linhasDe(e, QStringLiteral("TbLct"));

    const RespostaGravacao r = executa(a, caso.operacao, registro);
    EXPECT_EQ(r.situacao, RespostaGravacao::Situacao::Recusado) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.contains("Registro já modificado")) << r.mensagem.toStdString();
    a.LiberaRegistro(registro);
    EXPECT_EQ(linhasDe(e, QStringLiteral("TbLct")), deC);
    EXPECT_EQ(divergencias(e), QString());
    if (d) // D's card of the new entry is still D's
        EXPECT_EQ(e.diario().value(0).assinatura, 1);
}

INSTANTIATE_TEST_SUITE_P(, LinhaQueVoltou,
                         ::testing::Values(CasoLinha{Operacao::Alteracao, false, true},
                                           CasoLinha{Operacao::Alteracao, false, false},
                                           CasoLinha{Operacao::Alteracao, true, true},
                                           CasoLinha{Operacao::Alteracao, true, false},
                                           CasoLinha{Operacao::Exclusao, false, true},
                                           CasoLinha{Operacao::Exclusao, false, false},
                                           CasoLinha{Operacao::Exclusao, true, true},
                                           CasoLinha{Operacao::Exclusao, true, false}),
                         nomeDoCaso);

// A holds an entry of batch 001/2024 (in the batch's own table) for an
// alteration, or for a deletion waiting on its question; station B closes
// the batch (its table goes), and perhaps reopens it. A's Gravar or deletion
// ends with the closed batch's message or the update error, never a storage
// message naming a table or a folder; giving the signature back throws
// nothing; nothing is written.
TEST_P(LoteFechadoSobOCartao, IsRefusedInWordsAndWritesNothing) {
    const CasoLote caso = GetParam();
    const QString tabelaDoLote = TabelaDoLote(QStringLiteral("001/2024"));
    Estacao b(raiz, 2);
    ServicoLancamentos a = noLoteTransferido(b);
    ASSERT_EQ(linhasDe(e, tabelaDoLote).size(), 3);
    const RegistroDoCartao registro = assina(a, caso.operacao, 1);
    ASSERT_EQ(b.pede("encerra 001/2024"), "feito 0");
    if (caso.reaberto)
        ASSERT_EQ(b.pede("recupera 001/2024"), "feito 0");
    const QStringList diario = linhasDe(e, QStringLiteral("TbLct"));
    const QStringList doLote = linhasDe(e, tabelaDoLote);

    RespostaGravacao r;
    ASSERT_NO_THROW(r = executa(a, caso.operacao, registro));
    EXPECT_EQ(r.situacao, RespostaGravacao::Situacao::Recusado) << r.mensagem.toStdString();
    const QString fechado = caso.operacao == Operacao::Alteracao
                                ? QStringLiteral("Impossível gravar em lote encerrado!")
                                : QStringLiteral("Impossível excluir lançamento de lote encerrado!");
    if (caso.reaberto) // the batch's table made again, or not yet
        EXPECT_TRUE(r.mensagem == fechado || r.mensagem.contains("Registro já modificado"))
            << r.mensagem.toStdString();
    else
        EXPECT_EQ(r.mensagem, fechado);
    EXPECT_FALSE(r.mensagem.contains(tabelaDoLote, Qt::CaseInsensitive)) << r.mensagem.toStdString();
    EXPECT_FALSE(r.mensagem.contains(e.empresa)) << r.mensagem.toStdString();
    EXPECT_NO_THROW(a.LiberaRegistro(registro));
    EXPECT_EQ(linhasDe(e, QStringLiteral("TbLct")), diario);
    EXPECT_EQ(linhasDe(e, tabelaDoLote), doLote);
    EXPECT_EQ(divergencias(e), QString());
}

INSTANTIATE_TEST_SUITE_P(, LoteFechadoSobOCartao,
                         ::testing::Values(CasoLote{Operacao::Alteracao, false}, CasoLote{Operacao::Alteracao, true},
                                           CasoLote{Operacao::Exclusao, false}, CasoLote{Operacao::Exclusao, true}),
                         nomeDoCasoLote);

namespace {

// Station B closes batch 001/2024 (its table goes) before A signs an entry
// of it: every way of signing answers a refusal, in the closed batch's
// words where it speaks, and none throws or writes.
TEST_F(CartaoAntigo, SigningInABatchWhoseTableWentIsARefusal) {
    const QString tabelaDoLote = TabelaDoLote(QStringLiteral("001/2024"));
    Estacao b(raiz, 2);
    ServicoLancamentos a = noLoteTransferido(b);
    ASSERT_EQ(b.pede("encerra 001/2024"), "feito 0");
    ASSERT_FALSE(e.existe(tabelaDoLote));
    const QStringList diario = linhasDe(e, QStringLiteral("TbLct"));

    std::optional<RegistroDoCartao> assinado;
    EXPECT_NO_THROW(assinado = a.AssinaRegistro(1));
    EXPECT_FALSE(assinado.has_value());
    bool lancamento = true;
    EXPECT_NO_THROW(lancamento = a.AssinaLancamento(1));
    EXPECT_FALSE(lancamento);
    const struct {
        Operacao operacao;
        const char* mensagem;
    } casos[] = {
        {Operacao::Alteracao, "Impossível gravar em lote encerrado!"},
        {Operacao::Exclusao, "Impossível excluir lançamento de lote encerrado!"},
    };
    for (const auto& c : casos) {
        RegistroDoCartao r;
        RespostaGravacao resposta;
        ASSERT_NO_THROW(resposta = c.operacao == Operacao::Alteracao ? a.AssinaParaAlterar(1, r)
                                                                     : a.AssinaParaExcluir(1, r));
        EXPECT_EQ(resposta.situacao, RespostaGravacao::Situacao::Recusado) << resposta.mensagem.toStdString();
        EXPECT_EQ(resposta.mensagem, c.mensagem);
    }
    EXPECT_FALSE(e.existe(tabelaDoLote));
    EXPECT_EQ(linhasDe(e, QStringLiteral("TbLct")), diario);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.lastText().toStdString();
}

} // namespace
