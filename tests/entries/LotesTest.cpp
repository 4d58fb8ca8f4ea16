// The batch register's service: keys, next number, the working batch, the
// closing into the journal, reopening, deleting and the pull of journal
// entries into a new batch; each change whole or not at all, with the running
// totals equal to a recount of the rows.

#include "LotesFixture.h"
#include "core/Presenca.h"
#include "core/CodigosConta.h"

#include <optional>
#include <stdexcept>

using namespace entriestest;

namespace {

// Each test gets its own company folder in e and a scripted message service that lives as long as
// the test. Services built with servico() all work on that folder, so one service sees what
// another wrote.
class Lotes : public ::testing::Test {
protected:
    EmpresaDeLotes e;
    msg::ScriptedMessages mensagens;

    // Each call builds a new service. loteAtual becomes the environment's working batch: empty by
    // default, or a key for tests where the operator already works on that batch.
    ServicoLotes servico(const QString& loteAtual = {}) { return ServicoLotes(e.ambienteLotes(loteAtual)); }

    // Batch 001/2024 with its own table: main 1 (two counter-entries), main 4
    // (one counter-entry) and an orphan counter-entry of a main entry that is
    // not there; the journal already holds numbers up to 7 (as a link).
    void loteComTabela() {
        // The batch's period is all of March 2024. The pull tests rely on that range through
        // montaDiario.
        e.lote("001/2024", QDate(2024, 3, 1), QDate(2024, 3, 31));
        // Selecting first is what creates TbLcl0012024, so the rows below have a table to go into.
        // It also leaves operator 1 on 001/2024.
        ASSERT_TRUE(servico().seleciona("001/2024").ok);
        const QString t = "TbLcl0012024";
        e.insere(t, e.linha(1, "100,00", "1.1.01", ""));
        e.insere(t, e.linha(2, "60,00", "", "2.1.01", 1));
        e.insere(t, e.linha(3, "40,00", "", "3.1.01", 1));
        e.insere(t, e.linha(4, "25,50", "1.1.02", "2.1.01"));
        e.insere(t, e.linha(5, "25,50", "", "3.1.01", 4));
        // Row 6 links to 77, and no row has that number, so it is the orphan counter-entry.
        e.insere(t, e.linha(6, "9,99", "3.1.01", "", 77));
        e.insere("TbLct", e.linha(1, "5,00", "1.1.01", "2.1.01"));
        // Journal row 2 carries link 7. That makes 7 the highest number or link in use even though
        // only numbers 1 and 2 exist.
        e.insere("TbLct", e.linha(2, "5,00", "", "2.1.01", 7));
        // Rebuilds the totals from the rows, so every test starts with totals equal to a recount.
        // An empty answer is what the tests count as success.
        ASSERT_TRUE(RecalculaTotais(e.empresa).isEmpty());
    }
};

// Keys are NNN/YYYY. The number is padded to three digits and surrounding spaces are trimmed.
// Numbers 0 and 1000, two-digit years, other separators, wildcards and extra characters are all
// refused.
TEST(ChavesDeLote, NormalizadasOuRecusadas) {
    const struct {
        const char* texto;
        const char* chave; // "" = refused
    } casos[] = {
        {"001/2024", "001/2024"}, {"5/2024", "005/2024"},   {" 42/2023 ", "042/2023"}, {"999/2024", "999/2024"},
        {"0/2024", ""},           {"1000/2024", ""},         {"5/24", ""},              {"5-2024", ""},
        {"../2024", ""},          {"001/2024*", ""},         {"*", ""},                 {"", ""},
        {"001/20245", ""},        {"a01/2024", ""},
    };
    for (const auto& c : casos) {
        // value_or(QString()) turns a refusal into an empty string, so each case can be checked
        // against "".
        const std::optional<QString> k = NormalizaChaveLote(QString::fromLatin1(c.texto));
        EXPECT_EQ(k.value_or(QString()), QString::fromLatin1(c.chave)) << c.texto;
    }
    // Names are built from the normal key without its slash: "001/2024" gives TbLcl0012024, the
    // companion table adds "_x", and the panel name puts "L " in front.
    EXPECT_EQ(TabelaDoLote("001/2024"), "TbLcl0012024");
    EXPECT_EQ(CompanheiraDoLote("001/2024"), "TbLcl0012024_x");
    EXPECT_EQ(PainelDoLote("001/2024"), "L 0012024");
    // A name is made only from a key already in its normal form.
    for (const char* k : {"5/2024", "001/2024*", "*", "", "../../x"}) {
        EXPECT_EQ(TabelaDoLote(QString::fromLatin1(k)), QString()) << k;
        EXPECT_EQ(CompanheiraDoLote(QString::fromLatin1(k)), QString()) << k;
    }
}

// The proposal is one above the highest number of the same year. {998,005} in 2024 gives 999; lots
// from other years are ignored, so 2024 starts at 001; 999/2024 leaves no number and brings the
// message.
TEST_F(Lotes, ProximoNumeroPorAno) {
    const struct {
        QStringList lotes;
        int ano;
        const char* numero;
        bool mensagem;
    } casos[] = {
        {{}, 2024, "001", false},
        {{"998/2024", "005/2024"}, 2024, "999", false},
        {{"999/2024"}, 2024, "", true},
        {{"500/2023", "999/2025"}, 2024, "001", false},
        {{"500/2023"}, 2023, "501", false},
    };
    for (const auto& c : casos) {
        // The fixture folder is shared by every case in the loop, so TbCtl is emptied before each
        // case registers its own batches.
        db::Query limpa;
        limpa.setDatabaseName(e.empresa);
        limpa.addLine("DELETE FROM TbCtl");
        limpa.exec();
        for (const QString& l : c.lotes)
            e.lote(l);
        const PropostaNumeroLote p = ProximoNumeroLote(e.empresa, c.ano);
        EXPECT_EQ(p.numero, QString::fromLatin1(c.numero)) << c.lotes.join(",").toStdString();
        EXPECT_EQ(!p.mensagem.isEmpty(), c.mensagem) << p.mensagem.toStdString();
        if (c.mensagem)
            EXPECT_EQ(p.mensagem, "Número inválido!");
    }
}

TEST_F(Lotes, SelecionarCriaTabelasEMarcaOOperador) {
    e.lote("001/2024");
    ServicoLotes s = servico();
    const RespostaLote r = s.seleciona("001/2024");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_TRUE(e.existe("TbLcl0012024"));
    EXPECT_TRUE(e.existe("TbLcl0012024_x"));
    EXPECT_EQ(e.loteDoOperador(1), "001/2024");
    EXPECT_EQ(s.ambiente().loteAtual, "001/2024");

    // A second selection of the batch already in use is refused with a message instead of being
    // redone.
    EXPECT_EQ(s.seleciona("001/2024").mensagem, "Lote já está selecionado!");
    // The table is made again whenever it is missing, also while another
    // operator names the batch.
    e.operador(2, "BIA", "001/2024");
    db::Database::instance().remove(e.empresa, "TbLcl0012024");
    // The missing table is made again even though operator 2 also names the batch.
    ASSERT_TRUE(servico().seleciona("001/2024").ok);
    EXPECT_TRUE(e.existe("TbLcl0012024"));

    // Refusals leave the operator's row as it was.
    e.lote("002/2024");
    db::Query q;
    q.setDatabaseName(e.empresa);
    // The status is written straight into TbCtl to produce a closed batch without running a close.
    q.addLine("UPDATE TbCtl SET STA_LOT = \"E\" WHERE NUM_LOT = \"002/2024\"");
    q.exec();
    EXPECT_EQ(s.seleciona("002/2024").mensagem, "Impossível selecionar lote encerrado!");
    e.lote("003/2024");
    // While bia exists, the TbCtl row of 003/2024 carries the signature of operator 2 from a live
    // station, so selecting it must be refused with her name.
    const AssinaturaDeOutraEstacao bia(e.empresa, "TbCtl", "NUM_LOT", "003/2024", 2); // her station is alive
    EXPECT_EQ(s.seleciona("003/2024").mensagem,
              "Lote está sendo alterado pelo usuário BIA\nSeleção indisponível temporariamente!");
    // Both refusals leave operator 1 on the batch selected earlier.
    EXPECT_EQ(e.loteDoOperador(1), "001/2024");
}

TEST_F(Lotes, FecharDevolveOLoteDeTrabalho) {
    e.lote("001/2024");
    e.lote("002/2024");
    ServicoLotes s = servico();
    // The checks run in order. First comes whether any batch is selected, then whether it is the
    // one named; only after that does closing succeed.
    EXPECT_EQ(s.verificaFechar("001/2024").mensagem, "Não existe nenhum lote selecionado para ser fechado!");
    ASSERT_TRUE(s.seleciona("001/2024").ok);
    EXPECT_EQ(s.verificaFechar("002/2024").mensagem, "O lote selecionado não é o mesmo que está em uso pelo operador!");
    ASSERT_TRUE(s.verificaFechar("001/2024").ok);
    // Closing the working batch only releases it: the operator and the environment forget it,
    // while the status stays "A" and the table stays.
    ASSERT_TRUE(s.fecha().ok);
    EXPECT_EQ(e.loteDoOperador(1), "");
    EXPECT_EQ(s.ambiente().loteAtual, "");
    EXPECT_EQ(e.status("001/2024"), "A");
    EXPECT_TRUE(e.existe("TbLcl0012024")); // the batch keeps its table
}

TEST_F(Lotes, EncerrarMoveParaODiarioRenumerandoEVinculando) {
    loteComTabela();
    const TotaisDaLinha antesEmpresa = e.totais();
    const TotaisDaLinha antesLote = e.totais("001/2024");
    ServicoLotes s = servico("001/2024");
    const ResultadoEncerramento r = s.encerra("001/2024");
    ASSERT_TRUE(r.resposta.ok) << r.resposta.mensagem.toStdString();
    EXPECT_EQ(r.resposta.mensagem, "Encerramento do lote foi concluído!");
    // All six rows move, the orphan included.
    EXPECT_EQ(r.linhasMovidas, 6);

    // Numbers continue above the highest number or link in use (7).
    QStringList diario;
    for (const Lancamento& l : e.diario())
        diario << QStringLiteral("%1>%2 %3 %4").arg(l.numero).arg(l.vinculo).arg(l.valor.format(), l.lote);
    // New numbers start above 7. Batch rows 1..6 become 8..13, links 1 and 4 follow to 8 and 11,
    // and the orphan's link 77 becomes 0. Journal rows 1 and 2 keep their numbers and link.
    EXPECT_EQ(diario, (QStringList{"1>0 5,00 ", "2>7 5,00 ", "8>0 100,00 001/2024", "9>8 60,00 001/2024",
                                   "10>8 40,00 001/2024", "11>0 25,50 001/2024", "12>11 25,50 001/2024",
                                   "13>0 9,99 001/2024"}));
    // Debit is 100,00 + 25,50 + 9,99 = 135,49 from rows 1, 4 and 6. Credit is 60,00 + 40,00 +
    // 25,50 + 25,50 = 151,00 from rows 2 to 5.
    EXPECT_EQ(r.debito, R("135,49"));
    EXPECT_EQ(r.credito, R("151,00"));
    EXPECT_EQ(e.totais().debito, antesEmpresa.debito + r.debito);
    EXPECT_EQ(e.totais().credito, antesEmpresa.credito + r.credito);
    // The batch's own totals row stays as it was. The company row gains exactly what moved.
    EXPECT_EQ(e.totais("001/2024").debito, antesLote.debito);
    EXPECT_EQ(e.totais("001/2024").credito, antesLote.credito);
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_EQ(e.status("001/2024"), "E");
    // Both the batch table and its companion are dropped on closing.
    EXPECT_FALSE(e.existe("TbLcl0012024"));
    EXPECT_FALSE(e.existe("TbLcl0012024_x"));
    EXPECT_EQ(e.loteDoOperador(1), "");
    EXPECT_EQ(s.ambiente().loteAtual, "");
    for (const Lancamento& l : e.diario())
        EXPECT_EQ(InvariantesQuebradas(l), QStringList()) << l.numero;

    // A closed batch is not closed again.
    EXPECT_FALSE(s.encerra("001/2024").resposta.ok);
    EXPECT_EQ(e.diario().size(), 8);
}

// With no batch table nothing moves. The status still becomes "E" and the company totals row is
// created.
TEST_F(Lotes, EncerrarSemTabelaSoMudaOStatusECriaALinhaDaEmpresa) {
    e.lote("004/2024");
    const ResultadoEncerramento r = servico().encerra("004/2024");
    ASSERT_TRUE(r.resposta.ok);
    EXPECT_EQ(e.status("004/2024"), "E");
    EXPECT_TRUE(e.totais().existe);
    EXPECT_TRUE(e.diario().isEmpty());
}

// A batch another live station signed since the window checked it: the close
// is refused inside its write with the update error, and the batch stays open.
TEST_F(Lotes, EncerrarLoteAssinadoPorOutraEstacaoVivaERecusado) {
    e.lote("001/2024");
    ServicoLotes s = servico();
    // The signature is held in an optional built in place, so reset() can end it in the middle of
    // the test.
    std::optional<AssinaturaDeOutraEstacao> bia(std::in_place, e.empresa, "TbCtl", "NUM_LOT", "001/2024", 2);
    const ResultadoEncerramento r = s.encerra("001/2024");
    EXPECT_FALSE(r.resposta.ok);
    EXPECT_EQ(r.resposta.mensagem.toStdString(), "ERRO DE ATUALIZAÇÃO\r\nNão foi possível completar esta alteração.\r\n"
                                   "Registro já modificado por outro usuário.");
    // The refused close leaves the batch open.
    EXPECT_EQ(e.status("001/2024"), "A");
    bia.reset(); // her station died: its signature holds nothing
    EXPECT_TRUE(s.encerra("001/2024").resposta.ok);
    EXPECT_EQ(e.status("001/2024"), "E");
}

TEST_F(Lotes, FalhaNoMeioDoEncerramentoNaoMoveNada) {
    loteComTabela();
    const QList<Lancamento> doLote = e.diario("TbLcl0012024");
    const QStringList totais = e.tbtot();
    ServicoLotes s = servico("001/2024");
    // The hook throws when it is called with 3, partway through the move, to check that the whole
    // close is undone.
    s.antesDeMoverLinha = [](int linha) {
        if (linha == 3)
            throw std::runtime_error("disco cheio");
    };
    const ResultadoEncerramento r = s.encerra("001/2024");
    EXPECT_FALSE(r.resposta.ok);
    EXPECT_EQ(r.resposta.tipo, msg::Kind::Error);
    EXPECT_TRUE(r.resposta.mensagem.contains("O lote continua aberto")) << r.resposta.mensagem.toStdString();
    // Only the two journal rows from before remain, and the batch table still holds all of its
    // rows.
    EXPECT_EQ(e.diario().size(), 2);
    EXPECT_EQ(e.diario("TbLcl0012024").size(), doLote.size());
    EXPECT_EQ(e.tbtot(), totais);
    EXPECT_EQ(e.status("001/2024"), "A");
    // The operator is still on the batch after the failed close.
    EXPECT_EQ(e.loteDoOperador(1), "001/2024");

    // Closing again moves each row once.
    s.antesDeMoverLinha = nullptr;
    // With the hook cleared, the same service closes the batch. The journal ends with 2 + 6 rows,
    // so no row moved by the failed attempt was kept.
    ASSERT_TRUE(s.encerra("001/2024").resposta.ok);
    EXPECT_EQ(e.diario().size(), 8);
    EXPECT_EQ(divergencias(e), QString());
}

TEST_F(Lotes, RecuperarReabreOLoteSemTocarNoDiario) {
    loteComTabela();
    ServicoLotes s = servico("001/2024");
    ASSERT_TRUE(s.encerra("001/2024").resposta.ok);
    // A batch that is not closed is refused; 002/2024 was never even registered here.
    EXPECT_EQ(servico().verificaRecuperar("002/2024").mensagem, "Só é possível recuperar lote que já foi encerrado!");
    // An empty leftover table from a removal that failed is dropped first
    // (one that holds rows keeps them: see LotesEncerradosTest).
    criaTabela(e.empresa, "TbLcl0012024", "TbLcl");
    ASSERT_TRUE(s.recupera("001/2024").ok);
    EXPECT_EQ(e.status("001/2024"), "A");
    EXPECT_FALSE(e.existe("TbLcl0012024"));
    // Reopening changes only the status; the eight journal rows stay where the close put them.
    EXPECT_EQ(e.diario().size(), 8);
    // Once reopened the batch counts as open, so a second recovery is refused.
    EXPECT_EQ(servico().verificaRecuperar("001/2024").mensagem, "Só é possível recuperar lote que já foi encerrado!");
    // Selecting it again gives it a new, empty table.
    ASSERT_TRUE(s.seleciona("001/2024").ok);
    EXPECT_TRUE(e.existe("TbLcl0012024"));
    EXPECT_TRUE(e.diario("TbLcl0012024").isEmpty());
    EXPECT_EQ(divergencias(e), QString());
}

TEST_F(Lotes, ExcluirLevaLoteTabelaLancamentosETotaisJuntos) {
    loteComTabela();
    // A journal row tagged with the batch. Deleting the batch removes it too, leaving only the two
    // untagged rows.
    e.insere("TbLct", [&] {
        Lancamento l = e.linha(8, "3,00", "1.1.01", "2.1.01");
        l.lote = "001/2024";
        return l;
    }());
    ASSERT_TRUE(RecalculaTotais(e.empresa).isEmpty());
    // Operator 2 is not logged in and belongs to this company, so the deletion releases that
    // operator. Operator 3 is in another company and keeps the key.
    e.operador(2, "BIA", "001/2024", 1, false); // not logged in
    e.operador(3, "CIA", "001/2024", 2, false); // another company
    ServicoLotes s = servico();                 // this operator works on no batch
    ASSERT_TRUE(s.verificaExcluir("001/2024").ok);
    const RespostaLote r = s.exclui("001/2024");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    // A deleted batch shows status "-". Its tables, journal rows and totals row all go with it.
    EXPECT_EQ(e.status("001/2024"), "-");
    EXPECT_FALSE(e.existe("TbLcl0012024"));
    EXPECT_FALSE(e.existe("TbLcl0012024_x"));
    EXPECT_EQ(e.diario().size(), 2);
    EXPECT_FALSE(e.totais("001/2024").existe);
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_EQ(e.loteDoOperador(1), "");
    EXPECT_EQ(e.loteDoOperador(2), "");
    EXPECT_EQ(e.loteDoOperador(3), "001/2024");
}

TEST_F(Lotes, ExcluirQueFalhaNaoApagaNada) {
    loteComTabela();
    e.operador(2, "BIA");
    const QStringList tabelas = e.tabelas();
    const QStringList totais = e.tbtot();
    ServicoLotes s = servico();
    int chamadas = 0;
    // Fails after the own table was dropped, before its companion.
    s.antesDeMoverLinha = [&](int) {
        if (++chamadas == 2)
            throw std::runtime_error("tabela aberta em outra estação");
    };
    const RespostaLote r = s.exclui("001/2024");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.startsWith("Não foi possível excluir o lote 001/2024")) << r.mensagem.toStdString();
    // The whole deletion rolls back: the same tables, the six batch rows, the totals, the status
    // and the operator's batch.
    EXPECT_EQ(e.tabelas(), tabelas);
    EXPECT_EQ(e.diario("TbLcl0012024").size(), 6);
    EXPECT_EQ(e.tbtot(), totais);
    EXPECT_EQ(e.status("001/2024"), "A");
    EXPECT_EQ(e.loteDoOperador(1), "001/2024");
}

TEST_F(Lotes, RecusasDaExclusao) {
    e.lote("001/2024");
    e.lote("002/2024");
    e.lote("003/2024");
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.addLine("UPDATE TbCtl SET STA_LOT = \"E\" WHERE NUM_LOT = \"003/2024\"");
    q.exec();
    // The first operator naming the batch is not logged in; the second is.
    e.operador(2, "BIA", "002/2024", 1, false);
    e.operador(3, "CIA", "002/2024", 1, true);
    const struct {
        const char* lote;
        const char* mensagem;
    } casos[] = {
        {"001/2024", "Não é possível excluir um lote que está em uso!"},
        {"002/2024", "Lote em uso pelo operador CIA!"},
        {"003/2024", "Não é possível excluir um lote onde já foi efetuado lançamentos! \r\nOperação cancelada."},
        {"009/2024", "Registro não encontrado!"},
    };
    // This service's own working batch is 001/2024, which is why that key counts as in use.
    ServicoLotes s = servico("001/2024");
    for (const auto& c : casos) {
        // Each case gets its own refusal message from the check, and exclui refuses it as well.
        EXPECT_EQ(s.verificaExcluir(c.lote).mensagem, QString::fromUtf8(c.mensagem)) << c.lote;
        EXPECT_FALSE(s.exclui(c.lote).ok) << c.lote;
    }
    EXPECT_EQ(e.status("001/2024"), "A");
    EXPECT_EQ(e.status("002/2024"), "A");
    EXPECT_EQ(e.status("003/2024"), "E");
    // operadorUsandoLote still reports someone for 002/2024, because CIA is logged in on it.
    EXPECT_FALSE(s.operadorUsandoLote("002/2024").isEmpty());
}

// Whatever the operation, a key that is not NNN/YYYY never becomes a table
// name: nothing is made, nothing removed.
TEST_F(Lotes, ChaveMalformadaNaoCriaNemApaga) {
    loteComTabela();
    // An extra table named TbLcl5 exists. It must survive every refused call just like the rest.
    criaTabela(e.empresa, "TbLcl5", "TbLcl");
    const QStringList tabelas = e.tabelas();
    const QStringList totais = e.tbtot();
    // Every kind of bad key is covered: an unpadded one, wildcards, an empty key, a key without a
    // year, a path and a table name. Each is passed to every operation.
    for (const char* chave : {"5/2024", "001/2024*", "*", "", "001", "../001/2024", "TbLcl0012024"}) {
        const QString k = QString::fromLatin1(chave);
        ServicoLotes s = servico();
        EXPECT_FALSE(s.seleciona(k).ok) << chave;
        EXPECT_FALSE(s.encerra(k).resposta.ok) << chave;
        EXPECT_FALSE(s.recupera(k).ok) << chave;
        EXPECT_FALSE(s.exclui(k).ok) << chave;
        FiltroTransferencia f;
        f.inicio = QDate(2024, 1, 1);
        f.fim = QDate(2024, 12, 31);
        EXPECT_FALSE(s.transfere(k, f).ok) << chave;
        EXPECT_EQ(e.tabelas(), tabelas) << chave;
    }
    EXPECT_EQ(e.tbtot(), totais);
    // The refusals leave operator 1 on the batch selected by loteComTabela.
    EXPECT_EQ(e.loteDoOperador(1), "001/2024");
}

// ---- The pull ----------------------------------------------------------------

// The journal the pull chooses from.
void montaDiario(EmpresaDeLotes& e) {
    // Each call adds a 10,00 row to TbLct with the given date, accounts, link, batch, closing mark
    // and cost centres.
    const auto l = [&](qint64 n, QDate d, const char* deb, const char* cre, qint64 vin = 0, const char* lote = "",
                       qint64 enc = 0, const char* ccd = "", const char* ccc = "") {
        Lancamento x = e.linha(n, "10,00", deb, cre, vin, d);
        x.lote = QString::fromLatin1(lote);
        x.encerramento = enc;
        x.centroCustoDebito = QString::fromLatin1(ccd);
        x.centroCustoCredito = QString::fromLatin1(ccc);
        e.insere("TbLct", x);
    };
    l(1, QDate(2024, 3, 1), "1.1.01", "2.1.01");                        // first day
    l(2, QDate(2024, 3, 31), "1.1.02", "2.1.01", 0, "", 0, "C1", "C2"); // last day, centres
    l(3, QDate(2024, 2, 29), "1.1.01", "2.1.01");                       // before
    l(4, QDate(2024, 4, 1), "1.1.01", "2.1.01");                        // after
    l(5, QDate(2024, 3, 10), "1.1.01", "2.1.01", 0, "009/2024");        // another batch
    // Batch "0" with closing mark 1 stands for a closing's row; no filter below ever pulls it.
    l(6, QDate(2024, 3, 10), "1.1.01", "2.1.01", 0, "0", 1);            // a closing's row
    l(7, QDate(2024, 3, 12), "1.1.01", "");                             // main with two counter-entries
    l(8, QDate(2024, 3, 12), "", "2.1.01", 7);
    l(9, QDate(2024, 5, 12), "", "3.1.01", 7);  // outside the period, comes with its main
    // Row 10's main entry is 4, which falls outside March, so row 10 stays behind even though its
    // own date is inside.
    l(10, QDate(2024, 3, 20), "", "2.1.01", 4); // its main is not selected: stays
    l(11, QDate(2024, 3, 21), "3.1.01", "1.1.01");
    e.lote("009/2024");
    e.lote("001/2024", QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The totals are rebuilt after all rows and batches exist, so every pull starts from a
    // recount.
    ASSERT_TRUE(RecalculaTotais(e.empresa).isEmpty());
}

class Transferencia : public Lotes {
protected:
    void SetUp() override { montaDiario(e); }
    // Lists the numbers still in the journal, in the order e.diario returns them.
    QList<qint64> restantes() const {
        QList<qint64> n;
        for (const Lancamento& l : e.diario())
            n << l.numero;
        return n;
    }
};

// Each case builds its own company, so cases do not affect each other. Filters are tested on main
// entries only, and counter-entries follow their main. Under "credit group", row 8 has credit
// 2.1.01 but stays, because its main 7 has no credit account.
TEST(TransferenciaCondicao, CondicaoDaSelecao) {
    msg::ScriptedMessages mensagens;
    const QDate ini(2024, 3, 1), fim(2024, 3, 31);
    const struct {
        const char* nome;
        FiltroTransferencia filtro;
        QList<qint64> movidos;
    } casos[] = {
        {"period", {ini, fim, {}, {}, {}, {}}, {1, 2, 7, 8, 9, 11}},
        {"analytic debit", {ini, fim, "1.1.02", {}, {}, {}}, {2}},
        {"debit group", {ini, fim, "1.1.00", {}, {}, {}}, {1, 2, 7, 8, 9}},
        {"debit top group", {ini, fim, "1.0.00", {}, {}, {}}, {1, 2, 7, 8, 9}},
        {"credit account", {ini, fim, {}, "1.1.01", {}, {}}, {11}},
        {"credit group", {ini, fim, {}, "2.0.00", {}, {}}, {1, 2}},
        {"debit centre", {ini, fim, {}, {}, "C1", {}}, {2}},
        {"credit centre", {ini, fim, {}, {}, {}, "C9"}, {}},
        {"one day", {QDate(2024, 3, 12), QDate(2024, 3, 12), {}, {}, {}, {}}, {7, 8, 9}},
    };
    for (const auto& c : casos) {
        EmpresaDeLotes e;
        montaDiario(e);
        // Kept so that a pull that moves nothing can be shown to leave TbTot untouched.
        const QStringList antes = e.tbtot();
        ServicoLotes s(e.ambienteLotes());
        const ResultadoTransferencia r = s.transfere("001/2024", c.filtro);
        ASSERT_TRUE(r.ok) << c.nome << " " << r.mensagem.toStdString();
        EXPECT_EQ(r.movidos, c.movidos) << c.nome;
        // The batch table gets exactly the rows that were moved.
        EXPECT_EQ(e.diario("TbLcl0012024").size(), c.movidos.size()) << c.nome;
        EXPECT_EQ(divergencias(e), QString()) << c.nome;
        if (c.movidos.isEmpty())
            EXPECT_EQ(e.tbtot(), antes) << c.nome;
    }
}

TEST_F(Transferencia, CopiaTodasAsColunasEMoveOsTotais) {
    // Every column of a row, due and payment dates and item included.
    Lancamento cheio = e.linha(20, "77,70", "1.1.02", "3.1.01", 0, QDate(2024, 3, 5));
    cheio.historicoDebito = 3;
    cheio.historicoVariavelDebito = "PAGO EM DINHEIRO";
    cheio.historicoCredito = 4;
    cheio.historicoVariavelCredito = "RECEBIDO";
    cheio.origem = "FP";
    cheio.registroOrigem = 555;
    cheio.contaGerencialDebito = "9.1";
    cheio.contaGerencialCredito = "9.2";
    cheio.centroCustoDebito = "C1";
    cheio.centroCustoCredito = "C2";
    cheio.receitaDespesa = 12;
    cheio.alt = "S";
    cheio.cai = "N";
    cheio.reduzidoDebito = 102;
    cheio.reduzidoCredito = 301;
    cheio.plano = 2;
    cheio.vencimento = QDate(2024, 4, 5);
    cheio.pagamento = QDate(2024, 4, 6);
    cheio.assinatura = 9;
    e.insere("TbLct", cheio);
    ASSERT_TRUE(RecalculaTotais(e.empresa).isEmpty());
    const TotaisDaLinha empresaAntes = e.totais();

    FiltroTransferencia f{QDate(2024, 3, 5), QDate(2024, 3, 5), {}, {}, {}, {}};
    const ResultadoTransferencia r = servico().transfere("001/2024", f);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    ASSERT_EQ(r.movidos, QList<qint64>{20});
    const QList<Lancamento> lote = e.diario("TbLcl0012024");
    ASSERT_EQ(lote.size(), 1);
    // The copy is renumbered from 1 in the batch table and tagged with the batch. Its signature is
    // cleared to 0, and the check digits are derived from the reduced codes 102 and 301.
    Lancamento esperado = cheio;
    esperado.numero = 1;
    esperado.lote = "001/2024";
    esperado.assinatura = 0;
    esperado.digitoDebito = DigitoVerificador(102);
    esperado.digitoCredito = DigitoVerificador(301);
    const Lancamento copiado = lote.first();
    // All columns are joined into one string, so a single mismatch shows the whole row in the
    // failure.
    const auto texto = [](const Lancamento& l) {
        return QStringList{QString::number(l.numero), l.data.toString(Qt::ISODate), l.contaFiscalDebito,
                           l.centroCustoDebito, QString::number(l.historicoDebito), l.historicoVariavelDebito,
                           l.contaFiscalCredito, QString::number(l.historicoCredito), l.historicoVariavelCredito,
                           l.valor.format(), l.origem, QString::number(l.registroOrigem),
                           QString::number(l.assinatura), l.lote, l.contaGerencialDebito, l.contaGerencialCredito,
                           l.centroCustoCredito, QString::number(l.receitaDespesa), QString::number(l.encerramento),
                           l.alt, l.cai, QString::number(l.reduzidoDebito), QString::number(l.reduzidoCredito),
                           QString::number(l.plano), QString::number(l.vinculo), QString::number(l.digitoDebito),
                           QString::number(l.digitoCredito), l.vencimento.toString(Qt::ISODate),
                           l.pagamento.toString(Qt::ISODate)}
            .join(u'|');
    };
    EXPECT_EQ(texto(copiado), texto(esperado));
    EXPECT_TRUE(restantes().indexOf(20) < 0);
    // The company totals lose 77,70 on both sides, and the batch totals gain the same amount on
    // debit.
    EXPECT_EQ(e.totais().debito, empresaAntes.debito - R("77,70"));
    EXPECT_EQ(e.totais().credito, empresaAntes.credito - R("77,70"));
    EXPECT_EQ(e.totais("001/2024").debito, R("77,70"));
    EXPECT_EQ(divergencias(e), QString());

    // Closing brings every column back into the journal.
    ASSERT_TRUE(servico().encerra("001/2024").resposta.ok);
    const Lancamento devolvido = e.diario().last();
    // After closing, the row is back in the journal under a new number, with every other column as
    // copied.
    esperado.numero = devolvido.numero;
    EXPECT_EQ(texto(devolvido), texto(esperado));
}

TEST_F(Transferencia, FalhaNoMeioNaoDuplicaNada) {
    const QStringList totais = e.tbtot();
    ServicoLotes s = servico();
    s.antesDeMoverLinha = [](int linha) {
        if (linha == 2)
            throw std::runtime_error("falha simulada");
    };
    FiltroTransferencia f{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, {}, {}};
    const ResultadoTransferencia r = s.transfere("001/2024", f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.tipo, msg::Kind::Error);
    // The failed pull leaves all eleven journal rows, an empty batch table and unchanged totals.
    EXPECT_EQ(restantes().size(), 11);
    EXPECT_TRUE(e.diario("TbLcl0012024").isEmpty());
    EXPECT_EQ(e.tbtot(), totais);

    s.antesDeMoverLinha = nullptr;
    ASSERT_TRUE(s.transfere("001/2024", f).ok);
    EXPECT_EQ(e.diario("TbLcl0012024").size(), 6);
    // The March pull takes 1, 2, 7, 8, 9 and 11. Rows 3 and 4 are out of the period, 5 belongs to
    // another batch, 6 is a closing's row, and 10's main stays.
    EXPECT_EQ(restantes(), (QList<qint64>{3, 4, 5, 6, 10}));
    // Pulling again finds nothing more: no row is in both places.
    const ResultadoTransferencia outra = s.transfere("001/2024", f);
    EXPECT_TRUE(outra.ok);
    EXPECT_TRUE(outra.movidos.isEmpty());
    EXPECT_EQ(e.diario("TbLcl0012024").size(), 6);
    EXPECT_EQ(divergencias(e), QString());
}

TEST_F(Transferencia, SemAsDuasDatasNadaAcontece) {
    const QStringList tabelas = e.tabelas();
    // Three filters are tried: one without an end date, one without a start date, and one with
    // neither.
    for (const FiltroTransferencia& f : {FiltroTransferencia{QDate(2024, 3, 1), {}, {}, {}, {}, {}},
                                         FiltroTransferencia{{}, QDate(2024, 3, 1), {}, {}, {}, {}},
                                         FiltroTransferencia{}}) {
        const ResultadoTransferencia r = servico().transfere("001/2024", f);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.mensagem, "Informe as datas inicial e final para recuperar lançamentos!");
    }
    // The refusal comes before any table is created.
    EXPECT_EQ(e.tabelas(), tabelas);
    EXPECT_EQ(restantes().size(), 11);
}

TEST_F(Transferencia, NadaSelecionadoDeixaATabelaCriadaSemTotaisDoLote) {
    FiltroTransferencia f{QDate(2025, 1, 1), QDate(2025, 1, 31), {}, {}, {}, {}};
    // No row is dated January 2025. The pull still succeeds and creates the batch table, but
    // writes no batch totals row.
    const ResultadoTransferencia r = servico().transfere("001/2024", f);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(e.existe("TbLcl0012024"));
    EXPECT_FALSE(e.totais("001/2024").existe);
}

// The balance of every account, summed straight from the rows, is the same
// before the pull, after it and after the closing.
TEST_F(Transferencia, SaldosDasContasNaoMudamComTransferenciaEEncerramento) {
    // The balances are summed from the rows themselves and do not depend on TbTot. The check
    // requires at least one account.
    const std::map<QString, Money> antes = e.saldos();
    ASSERT_FALSE(antes.empty());
    FiltroTransferencia f{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, {}, {}};
    ServicoLotes s = servico();
    ASSERT_TRUE(s.transfere("001/2024", f).ok);
    // The pull only moves rows between tables, so no account's balance changes.
    EXPECT_EQ(e.saldos(), antes);
    ASSERT_TRUE(s.encerra("001/2024").resposta.ok);
    EXPECT_EQ(e.saldos(), antes);
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_FALSE(e.existe("TbLcl0012024"));
}

} // namespace
