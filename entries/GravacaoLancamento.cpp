/*
 * Checks and saves journal entries typed on an entry card: new entries with their counter-entry
 * rows, alterations, deletions of one entry, and the row signatures that keep stations from
 * working on the same row. The public calls gravaNovo, gravaAlteracao and exclui wrap the
 * *NaUnidade methods and turn any exception into a failure response. Each of those runs the card
 * checks, the link, balance and batch-limit questions outside any write unit. It then takes the
 * semaphore on kTrava, opens a write unit, repeats the batch and ownership checks inside it, and
 * writes rows through insere, atualiza and apaga while MovimentoTotais gathers the totals it
 * applies just before the commit. An alteration or deletion needs a RegistroDoCartao (entry number
 * plus rowid) that AssinaParaAlterar or AssinaParaExcluir filled; LiberaRegistro and
 * LiberaLancamento give the signature back. The service keeps its environment and reuses the chart
 * queries in m_plano and the inserter in m_diario across saves.
 */
#include "entries/GravacaoLancamento.h"

#include "core/Assinaturas.h"
#include "core/Cadastro.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Presenca.h"
#include "core/Rotinas.h"
#include "core/SelecaoEmpresa.h"
#include "core/Semaforo.h"
#include "core/TabPadroes.h"
#include "entries/Numeracao.h"
#include "entries/RegrasCartao.h"
#include "entries/Totais.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/RowInsert.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/text/Dates.h"

#include <algorithm>

using Situacao = RespostaGravacao::Situacao;

namespace {

// The journal is locked under one name whatever the working batch, and the
// totals under theirs, for the other programs of the suite that honour the
// semaphore (this program's writers are kept apart by the write unit).
const QStringList kTrava{QStringLiteral("TbLct"), QStringLiteral("TbTot")};

// Refusal texts shown verbatim to the operator; each is used at more than one place below.
const QString kDatasAnteriores =
    QStringLiteral("As datas de vencimento e pagamento não podem ser anteriores à data do lançamento!");
const QString kSemConta = QStringLiteral("É necessário a descrição de uma das contas de débito ou crédito");
const QString kDataContraPartida = QStringLiteral("A data do lançamento de contra-partida inválido.");
const QString kNaoLocalizado =
    QStringLiteral("Não foi possível localizar registro que estava sendo alterado. Processo cancelado!");
const QString kVinculados = QStringLiteral("Não foi possivel buscar dados de lancamentos vinculados!");
const QString kLoteEncerrado = QStringLiteral("Impossível gravar em lote encerrado!");
const QString kExclusaoLoteEncerrado = QStringLiteral("Impossível excluir lançamento de lote encerrado!");

// A default response: verifica returns it when every check passes, callers go on only while it
// reads as gravado(), and the save methods reuse it to collect the numbers they wrote.
RespostaGravacao gravado() {
    return {};
}

// A refusal carries the message, the card field to focus, the dialog kind and the counter-entry
// row it is about; -1 means no row, and only the grid checks in verifica pass an index.
RespostaGravacao recusa(const QString& mensagem, CampoLancamento foco, msg::Kind tipo = msg::Kind::Warning,
                        int linha = -1) {
    RespostaGravacao r;
    r.situacao = Situacao::Recusado;
    r.mensagem = mensagem;
    r.foco = foco;
    r.tipo = tipo;
    r.linha = linha;
    return r;
}

// An outcome with no refusal text of its own (Interrompido, Encerrado, Recarregar), used where the
// operator answered No or the row is gone; the message kind stays the default.
RespostaGravacao situacao(Situacao s, CampoLancamento foco = CampoLancamento::Nenhum, const QString& mensagem = {}) {
    RespostaGravacao r;
    r.situacao = s;
    r.foco = foco;
    r.mensagem = mensagem;
    return r;
}

// The failure text is a fixed lead line followed by the exception text, always shown as an error.
RespostaGravacao falha(const QString& inicio, const QString& erro) {
    RespostaGravacao r;
    r.situacao = Situacao::Falhou;
    r.tipo = msg::Kind::Error;
    r.mensagem = inicio + erro;
    return r;
}

bool cheio(const QString& s) {
    return !db::isBlank(s);
}

// Ends a write unit that finds its batch closed (the unit rolls back).
struct LoteFechado {};

} // namespace

// True only when all three are empty: a row with a date, a stored number or a value counts as
// typed.
bool LinhaSemNadaDigitado(const LinhaContraPartida& g) {
    return !g.data.preenchida && g.numero == 0 && g.valor.isZero();
}

// ---------------------------------------------------------------------------

AmbienteLancamento AmbienteLancamento::doContexto() {
    // Reads the program's global context once. The central folder falls back to the company folder
    // when unset, and the working batch is trimmed so a blank batch reads as "no batch" wherever
    // loteAtual.isEmpty() is tested below.
    AmbienteLancamento a;
    a.pastaEmpresa = DiretorioEmpresa;
    a.pastaCentral = DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral;
    a.loteAtual = LoteAtual.str().trimmed();
    a.configuracao = EmpresaDeTrabalho().texto(QStringLiteral("cfg_emp"));
    a.operador = CodigoOperador;
    return a;
}

ServicoLancamentos::ServicoLancamentos(AmbienteLancamento ambiente) : m_ambiente(std::move(ambiente)) {}

// The working batch's control row: achou stays false when there is no batch key or no TbCtl row,
// and the other fields then stay empty. The two accounts are the ones the batch fixes for debit
// and credit.
struct ServicoLancamentos::Lote {
    bool achou = false;
    QString numero;
    QDate inicio, fim;
    QString contaDebito, contaCredito;
};

// An empty batch key returns "not found" without any query; otherwise the first matching TbCtl row
// is used.
ServicoLancamentos::Lote ServicoLancamentos::leLote(const QString& lote) const {
    Lote l;
    if (lote.isEmpty())
        return l;
    db::Query q;
    q.setName(QStringLiteral("QLote"));
    q.setDatabaseName(m_ambiente.pastaEmpresa);
    q.addLine(QStringLiteral("SELECT NUM_LOT, INI_LOT, FIM_LOT, GRD_LOT, GRC_LOT FROM TbCtl WHERE NUM_LOT = :LOTE"));
    q.setParam(QStringLiteral("LOTE"), lote);
    q.open();
    if (q.recordCount() == 0)
        return l;
    q.first();
    l.achou = true;
    l.numero = q.field(QStringLiteral("NUM_LOT")).asString();
    l.inicio = q.field(QStringLiteral("INI_LOT")).asDate();
    l.fim = q.field(QStringLiteral("FIM_LOT")).asDate();
    l.contaDebito = q.field(QStringLiteral("GRD_LOT")).asString().trimmed();
    l.contaCredito = q.field(QStringLiteral("GRC_LOT")).asString().trimmed();
    return l;
}

// Reads the status of the batch the rows are tagged with (loteDaGravacao), not of the working
// batch. "E" after trimming means closed; no batch key or no control row reads as not closed. The
// save methods call it again inside their write unit so a close by another station is seen.
bool ServicoLancamentos::loteEncerrado() const {
    const QString lote = loteDaGravacao();
    if (lote.isEmpty())
        return false;
    db::Query q;
    q.setName(QStringLiteral("QLote"));
    q.setDatabaseName(m_ambiente.pastaEmpresa);
    q.addLine(QStringLiteral("SELECT STA_LOT FROM TbCtl WHERE NUM_LOT = :LOTE"));
    q.setParam(QStringLiteral("LOTE"), lote);
    q.open();
    if (q.recordCount() == 0)
        return false;
    q.first();
    return q.field(QStringLiteral("STA_LOT")).asString().trimmed() == QLatin1String("E");
}

// Reads the row with this number from the service's table; none gives nullopt, several give the
// first. Database errors propagate, and verificaVinculo catches them.
std::optional<Lancamento> ServicoLancamentos::leRegistro(qint64 numero) const {
    db::Query q;
    q.setName(QStringLiteral("QRegistro"));
    q.setDatabaseName(m_ambiente.pastaEmpresa);
    q.addLine(QStringLiteral("SELECT * FROM ") + m_ambiente.tabela);
    q.addLine(QStringLiteral("WHERE NUM_LCT = :NUM"));
    q.setParam(QStringLiteral("NUM"), numero);
    q.open();
    if (q.recordCount() == 0)
        return std::nullopt;
    q.first();
    return LeLancamento(q);
}

// ---------------------------------------------------------------------------
// Checks

RespostaGravacao ServicoLancamentos::verifica(const CartaoLancamento& c) const {
    // Runs the checks in a fixed order and returns the first refusal with its field to focus, so a
    // card with several faults is refused on the earliest one. Position 86 of the configuration
    // set to S means the counter-entry rows carry their own due and payment dates, checked in step
    // 11.
    const bool datasNaFicha = PosicaoConfiguracao(m_ambiente.configuracao, 86) == QLatin1String("S");
    // The batch rules below come from the working batch, read once for the whole check, even when
    // the table is a batch's own table.
    const Lote lote = leLote(m_ambiente.loteAtual);
    const QDate& data = c.data;

    // The date against the working batch's range (the working period when
    // the batch has no full range).
    // (the card's own rule: RecusaDataDoLancamento)
    const LoteDoCartao doCartao{!m_ambiente.loteAtual.isEmpty(), lote.achou, lote.inicio, lote.fim};
    const auto foraDoLote = [&](const QDate& d) { return RecusaDataDoLancamento(d, doCartao); };

    // Only a valid date with a found batch is checked here; an invalid date falls through to the
    // "Data inválida" refusal below.
    if (data.isValid() && lote.achou) {
        const QString motivo = foraDoLote(data);
        if (!motivo.isEmpty())
            return recusa(motivo, CampoLancamento::Data);
    }
    // When the card asks for dates, an empty due date is refused before any date comparison; it is
    // an information message, not a warning.
    if (c.datasPedidas && !c.vencimento.preenchida)
        return recusa(QStringLiteral("Data de Vencimento deve ser informada!"), CampoLancamento::Vencimento,
                      msg::Kind::Information);
    // Equal dates pass: with an entry on the 10th, a due date on the 10th is accepted and one on
    // the 9th refused. An invalid due or payment date is not compared here.
    if (data.isValid()) {
        const QDate &venc = c.vencimento.data, &pag = c.pagamento.data;
        if ((venc.isValid() && venc < data) || (pag.isValid() && pag < data))
            return recusa(kDatasAnteriores, CampoLancamento::Data);
    }

    // 1-3.
    if (!data.isValid())
        return recusa(QStringLiteral("Data inválida!"), CampoLancamento::Data);
    // Unlike the main date, due and payment dates fail here only through ilegivelDigitada(); step
    // 207 is what makes a due date required.
    if (c.vencimento.ilegivelDigitada())
        return recusa(QStringLiteral("Data de Vencimento inválida!"), CampoLancamento::Vencimento);
    if (c.pagamento.ilegivelDigitada())
        return recusa(QStringLiteral("Data de Pagamento inválida!"), CampoLancamento::Pagamento);
    // 4.
    if (c.valor.isZero())
        return recusa(QStringLiteral("Valor inválido!"), CampoLancamento::Valor);
    // 5.
    if (const QString motivo = MotivoForaDoPeriodo(data); !motivo.isEmpty())
        return recusa(motivo, CampoLancamento::Data);
    // 6-8.
    if (!cheio(c.contaFiscalDebito) && !cheio(c.contaFiscalCredito) && !cheio(c.contaGerencialDebito) &&
        !cheio(c.contaGerencialCredito))
        return recusa(kSemConta, CampoLancamento::ContaFiscalDebito);
    // The accounts are compared after trimming, so "1.1 " and "1.1" count as equal and are
    // refused. An empty debit with a filled credit passes; both empty was refused above.
    if (cheio(c.contaFiscalDebito) && c.contaFiscalDebito.trimmed() == c.contaFiscalCredito.trimmed())
        return recusa(QStringLiteral("As contas fiscal de débito e crédito não podem ser iguais!"),
                      CampoLancamento::ContaFiscalDebito);
    if (cheio(c.contaGerencialDebito) && c.contaGerencialDebito.trimmed() == c.contaGerencialCredito.trimmed())
        return recusa(QStringLiteral("As contas gerenciais de débito e crédito não podem ser iguais!"),
                      CampoLancamento::ContaGerencialDebito);
    // 9-10. The accounts the working batch fixes.
    const auto contaDoLote = [&](const QString& conta, const QString& fixada, CampoLancamento foco)
        -> std::optional<RespostaGravacao> {
        // No batch row found or an empty account skips the rule; RecusaContaDoLote decides with
        // the account the batch fixes.
        if (!lote.achou || !cheio(conta))
            return std::nullopt;
        if (const QString motivo = RecusaContaDoLote(fixada, conta); !motivo.isEmpty())
            return recusa(motivo, foco, msg::Kind::Information);
        return std::nullopt;
    };
    // Only the fiscal accounts are held to the batch's accounts; the managerial ones are not
    // checked against it.
    if (auto r = contaDoLote(c.contaFiscalDebito, lote.contaDebito, CampoLancamento::ContaFiscalDebito))
        return *r;
    if (auto r = contaDoLote(c.contaFiscalCredito, lote.contaCredito, CampoLancamento::ContaFiscalCredito))
        return *r;

    // 11. Every counting row, checked whole whatever key left its cells.
    for (int i = 0; i < c.contraPartidas.size(); ++i) {
        const LinhaContraPartida& g = c.contraPartidas[i];
        // Rows marked for deletion are not checked: the saves skip them or remove them instead of
        // writing them.
        if (g.excluir)
            continue;
        // A row with neither date nor value is ignored as empty, while a value without a date is
        // refused as an error on that row.
        if (!g.data.preenchida) {
            if (g.valor.isZero())
                continue; // an empty row
            return recusa(kDataContraPartida, CampoLancamento::Grade, msg::Kind::Error, i);
        }
        // A date typed but invalid.
        const QDate& dg = g.data.data;
        if (!dg.isValid())
            return recusa(kDataContraPartida, CampoLancamento::Grade, msg::Kind::Error, i);
        if (g.valor.isZero())
            return recusa(QStringLiteral("Valor inválido!"), CampoLancamento::Grade, msg::Kind::Warning, i);
        if (!cheio(g.contaFiscalDebito) && !cheio(g.contaFiscalCredito) && !cheio(g.contaGerencialDebito) &&
            !cheio(g.contaGerencialCredito))
            return recusa(kSemConta, CampoLancamento::Grade, msg::Kind::Warning, i);
        // Unlike the main date, the range is checked even when the batch's control row was not
        // found; RecusaDataDoLancamento receives the found flag and decides.
        if (const QString motivo = foraDoLote(dg); !motivo.isEmpty())
            return recusa(motivo, CampoLancamento::Grade, msg::Kind::Warning, i);
        // Without position 86 the rows' own dates are not compared, matching linhaContraPartida,
        // which then stores none.
        if (datasNaFicha) {
            const QDate &venc = g.vencimento, &pag = g.pagamento;
            if ((venc.isValid() && venc < dg) || (pag.isValid() && pag < dg))
                return recusa(kDatasAnteriores, CampoLancamento::Grade, msg::Kind::Warning, i);
        }
    }
    // Every check passed.
    return gravado();
}

// A card with both fiscal accounts balances itself and never counts as different. Otherwise each
// counted row goes to the debit side when its fiscal debit is filled, else to credit, and the main
// value is added the same way. Example: a debit-only main of 100 with credit rows of 60 and 40
// gives 100 against 100, no difference; with only the 60 row it gives 100 against 60 and returns
// true. Only the fiscal accounts are looked at.
bool ServicoLancamentos::DiferencaDebitoCredito(const CartaoLancamento& c) {
    if (cheio(c.contaFiscalDebito) && cheio(c.contaFiscalCredito))
        return false;
    Money debito, credito;
    for (const LinhaContraPartida& g : c.contraPartidas) {
        // Rows marked for deletion and rows without a date are not saved.
        if (g.excluir || !g.data.preenchida)
            continue;
        (cheio(g.contaFiscalDebito) ? debito : credito) += g.valor;
    }
    (cheio(c.contaFiscalDebito) ? debito : credito) += c.valor;
    return debito != credito;
}

// The origin is trimmed and upper-cased, so "fm1" reads as "FM1". An empty origin asks nothing.
// Each known prefix asks its question with No as the default, and a No stops the alteration.
bool ServicoLancamentos::VerificaOrigem(const QString& origem) {
    const QString o = origem.trimmed().toUpper();
    if (o.isEmpty())
        return true;
    const auto pergunta = [](const QString& sistema) {
        return msg::askYesNo(QStringLiteral("Este lançamento teve sua origem no sistema ") + sistema +
                             QStringLiteral("\r\nDeseja continuar a alteração? "),
                             {}, msg::Answer::No);
    };
    if (o.startsWith(u'A') && !pergunta(QStringLiteral("de Armazenagem")))
        return false;
    // "FM" also starts with F, so it is kept out of this question and asked as the payroll origin
    // below; "FM1" asks only that one.
    if (o.startsWith(u'F') && !o.startsWith(QLatin1String("FM")) && !pergunta(QStringLiteral("Financeiro")))
        return false;
    if (o.startsWith(u'L') && !pergunta(QStringLiteral("de Livros Fiscais")))
        return false;
    if (o.startsWith(QLatin1String("FM")) && !pergunta(QStringLiteral("Folha de Pagamento Vispo")))
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Rows

QString ServicoLancamentos::loteDaGravacao() const {
    // A batch's own table tags its rows with its batch; the journal with the
    // working batch.
    const QString daTabela = LoteDaTabela(m_ambiente.tabela);
    // An empty result means the table is the journal itself, whose rows take the working batch.
    return daTabela.isEmpty() ? m_ambiente.loteAtual : daTabela;
}

// Builds the main row from the card, leaving the number for the caller. Accounts are trimmed and
// the check digits are computed from the card's reduced codes. Cost centres are copied only with
// position 46 set to S, and the credit history only with position 19 (two histories), so on a
// single-history company the credit history keeps Lancamento's default. Line breaks are removed
// from the variable histories.
Lancamento ServicoLancamentos::linhaPrincipal(const CartaoLancamento& c) const {
    const QString& cfg = m_ambiente.configuracao;
    const bool centros = PosicaoConfiguracao(cfg, 46) == QLatin1String("S");
    const bool dupla = PosicaoConfiguracao(cfg, 19) == QLatin1String("S");
    Lancamento l;
    l.data = c.data;
    l.receitaDespesa = c.receitaDespesa;
    l.valor = c.valor;
    l.contaFiscalDebito = c.contaFiscalDebito.trimmed();
    l.contaGerencialDebito = c.contaGerencialDebito.trimmed();
    l.contaFiscalCredito = c.contaFiscalCredito.trimmed();
    l.contaGerencialCredito = c.contaGerencialCredito.trimmed();
    l.reduzidoDebito = c.reduzidoDebito;
    l.reduzidoCredito = c.reduzidoCredito;
    l.digitoDebito = DigitoVerificador(int(c.reduzidoDebito));
    l.digitoCredito = DigitoVerificador(int(c.reduzidoCredito));
    if (centros) {
        l.centroCustoDebito = c.centroCustoDebito.trimmed();
        l.centroCustoCredito = c.centroCustoCredito.trimmed();
    }
    l.historicoDebito = c.historicoDebito;
    l.historicoVariavelDebito = RemoveQuebras(c.historicoVariavelDebito).trimmed();
    if (dupla) {
        l.historicoCredito = c.historicoCredito;
        l.historicoVariavelCredito = RemoveQuebras(c.historicoVariavelCredito).trimmed();
    }
    l.lote = loteDaGravacao();
    l.plano = PlanoDaConfiguracao(cfg);
    l.vinculo = c.vinculo;
    l.vencimento = c.vencimento.data;
    l.pagamento = c.pagamento.data;
    return l;
}

// Collects the distinct trimmed fiscal codes of every row given and looks them up in the chart in
// chunks of PlanoPorConsulta codes. Codes not in the chart get no entry, so their rows keep the
// default reduced code and digit. On a database error the codes read in earlier chunks are kept
// and the rest stay out.
ServicoLancamentos::CodigosDoPlano ServicoLancamentos::codigosDoPlano(const QList<LinhaContraPartida>& linhas) const {
    QStringList contas;
    for (const LinhaContraPartida& g : linhas)
        for (const QString& c : {g.contaFiscalDebito.trimmed(), g.contaFiscalCredito.trimmed()})
            if (!c.isEmpty() && !contas.contains(c))
                contas << c;
    CodigosDoPlano codigos;
    // One parameter name per position within a chunk.
    static const QString parametros[PlanoPorConsulta] = {QStringLiteral("C1"), QStringLiteral("C2"),
                                                         QStringLiteral("C3"), QStringLiteral("C4")};
    try {
        for (qsizetype inicio = 0; inicio < contas.size(); inicio += PlanoPorConsulta) {
            // The last chunk may be short: with 6 codes the first pass reads 4 (inicio 0) and the
            // second 2 (inicio 4).
            const int n = int(std::min<qsizetype>(PlanoPorConsulta, contas.size() - inicio));
            // One cached query per chunk size, stored through the reference so later saves with
            // the same size reuse it; it is built against the central folder and the chart table
            // of the configuration at the time it was first built.
            std::shared_ptr<db::Query>& guardada = m_plano[n - 1];
            if (!guardada) {
                // A lookup by the key per code, joined by UNION ALL: a list
                // (IN) would build a temporary table on every save.
                auto q = std::make_shared<db::Query>();
                q->setName(QStringLiteral("QPlano"));
                q->setDatabaseName(m_ambiente.pastaCentral);
                const QString tabela = TabelaDoPlano(QStringLiteral("F"), m_ambiente.configuracao);
                // For n = 2 the text is two single-key SELECTs joined by UNION ALL, bound to :C1
                // and :C2.
                for (int i = 0; i < n; ++i) {
                    if (i > 0)
                        q->addLine(QStringLiteral("UNION ALL"));
                    q->addLine(QStringLiteral("SELECT CDE_PLA, CDR_PLA, DIG_PLA FROM ") + tabela +
                               QStringLiteral(" WHERE CDE_PLA = :") + parametros[i]);
                }
                guardada = std::move(q);
            }
            db::Query& q = *guardada;
            // Only the parameters change between uses; the cached query is opened again with them.
            for (int i = 0; i < n; ++i)
                q.setParam(parametros[i], contas[inicio + i]);
            q.open();
            // The three names in this order, so fields 0, 1 and 2 below are the code, the reduced
            // code and the digit.
            static thread_local db::FieldIndexes campos{"CDE_PLA", "CDR_PLA", "DIG_PLA"};
            const db::FieldIndexes::Found c = campos.in(q);
            for (q.first(); !q.eof(); q.next())
                codigos.insert(c.field(q, 0).asString().trimmed(),
                               {c.field(q, 1).asInteger(), c.field(q, 2).asInteger()});
        }
    } catch (const db::Error&) {
        // no chart: the codes stay 0
    }
    return codigos;
}

// Builds a stored row from a counter-entry row, leaving the number and link to the caller. Reduced
// codes and digits come from the chart map, not from the row. The row has a single history, placed
// on the debit side when the company uses one history or the row has a debit, else on the credit
// side. Due and payment dates are stored only with position 86.
Lancamento ServicoLancamentos::linhaContraPartida(const LinhaContraPartida& g, const CodigosDoPlano& plano) const {
    const QString& cfg = m_ambiente.configuracao;
    const bool centros = PosicaoConfiguracao(cfg, 46) == QLatin1String("S");
    const bool dupla = PosicaoConfiguracao(cfg, 19) == QLatin1String("S");
    const bool datasNaFicha = PosicaoConfiguracao(cfg, 86) == QLatin1String("S");
    Lancamento l;
    l.data = g.data.data;
    l.receitaDespesa = g.receitaDespesa;
    l.valor = g.valor;
    l.contaFiscalDebito = g.contaFiscalDebito.trimmed();
    l.contaGerencialDebito = g.contaGerencialDebito.trimmed();
    l.contaFiscalCredito = g.contaFiscalCredito.trimmed();
    l.contaGerencialCredito = g.contaGerencialCredito.trimmed();
    if (centros) {
        l.centroCustoDebito = g.centroCustoDebito.trimmed();
        l.centroCustoCredito = g.centroCustoCredito.trimmed();
    }
    // Reduced codes and check digits from the chart rows of the fiscal codes.
    const auto doPlano = [&](const QString& conta, qint64& reduzido, qint64& digito) {
        // A code missing from the map leaves both fields at their defaults.
        const auto it = plano.constFind(conta);
        if (it != plano.cend()) {
            reduzido = it->first;
            digito = it->second;
        }
    };
    doPlano(l.contaFiscalDebito, l.reduzidoDebito, l.digitoDebito);
    doPlano(l.contaFiscalCredito, l.reduzidoCredito, l.digitoCredito);
    // Example: with two histories and a row holding only a credit account, the history and
    // variable history go to the credit side.
    if (!dupla || l.temDebito()) {
        l.historicoDebito = g.historico;
        l.historicoVariavelDebito = dupla ? g.historicoVariavel.trimmed() : g.historicoVariavel;
    } else {
        l.historicoCredito = g.historico;
        l.historicoVariavelCredito = g.historicoVariavel.trimmed();
    }
    if (datasNaFicha) {
        l.vencimento = g.vencimento;
        l.pagamento = g.pagamento;
    }
    l.lote = loteDaGravacao();
    l.plano = PlanoDaConfiguracao(cfg);
    return l;
}

// The inserter is opened on the first insert and kept for every later insert of this service, on
// the folder and table it had then.
void ServicoLancamentos::insere(const Lancamento& l) {
    if (!m_diario) {
        auto t = std::make_shared<db::RowInsert>();
        t->open(m_ambiente.pastaEmpresa, m_ambiente.tabela);
        m_diario = std::move(t);
    }
    InsereLancamento(*m_diario, l);
}

// Builds the UPDATE from ColunasDoLancamento minus the kept columns and binds every field of the
// row by name, NUM_LCT included for the WHERE. Any affected-row count but 1 throws, which ends the
// caller's write unit uncommitted.
void ServicoLancamentos::atualiza(const Lancamento& l, bool devolveAssinatura) {
    // An alteration writes the columns the card owns: the origin, its
    // record, the batch, the closing, the two marks and (on the "Simples"
    // card, which shows one history) the credit history stay as stored, and
    // a counter-entry keeps its signature.
    const bool dupla = PosicaoConfiguracao(m_ambiente.configuracao, 19) == QLatin1String("S");
    // NUM_LCT is the key in the WHERE, so it is never set.
    static const QStringList guardadas{"NUM_LCT", "ORL_LCT", "COR_LCT", "LOT_LCT", "ENC_LCT", "ALT_LCT", "CAI_LCT"};
    db::Query q;
    q.setName(QStringLiteral("QAlterar"));
    q.setDatabaseName(m_ambiente.pastaEmpresa);
    q.addLine(QStringLiteral("UPDATE ") + m_ambiente.tabela + QStringLiteral(" SET "));
    QStringList atribuicoes;
    for (const QString& c : ColunasDoLancamento()) {
        if (guardadas.contains(c) || (c == QLatin1String("ASS_OPR") && !devolveAssinatura) ||
            (!dupla && (c == QLatin1String("CHC_LCT") || c == QLatin1String("HVC_LCT"))))
            continue;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    q.addLine(atribuicoes.join(QStringLiteral(",\n")));
    q.addLine(QStringLiteral("WHERE ( NUM_LCT = :NUM_LCT )"));
    DefineParametros(q, l);
    if (q.exec() != 1)
        throw db::Error(QStringLiteral("Lançamento %1 não encontrado").arg(l.numero));
}

// Removes every row with this number; the count is not checked, so a number with no row deletes
// nothing and does not throw.
void ServicoLancamentos::apaga(qint64 numero) {
    db::Query q;
    q.setName(QStringLiteral("QExcluir"));
    q.setDatabaseName(m_ambiente.pastaEmpresa);
    q.addLine(QStringLiteral("DELETE FROM ") + m_ambiente.tabela);
    q.addLine(QStringLiteral("WHERE NUM_LCT = :VINCULO"));
    q.setParam(QStringLiteral("VINCULO"), numero);
    q.exec();
}

// ---------------------------------------------------------------------------
// Signatures

bool ServicoLancamentos::AssinaLancamento(qint64 numero) {
    // True only when AssinaRegistro signed exactly one row and read its rowid.
    return AssinaRegistro(numero).has_value();
}

// Signs the row by number for the operator inside a write unit, then reads that row's rowid in the
// same unit. No row signed, or a rowid of 0, gives nullopt. A database error where the table no
// longer exists also gives nullopt; any other error is rethrown.
std::optional<RegistroDoCartao> ServicoLancamentos::AssinaRegistro(qint64 numero) {
    qint64 linha = 0;
    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        const int feitas = AssinaLinha(m_ambiente.pastaEmpresa, m_ambiente.tabela, QStringLiteral("NUM_LCT"),
                                       numero, m_ambiente.operador);
        // The row signed, read in the same unit: the card's row from now on.
        linha = feitas == 1 ? LinhaDaChave(m_ambiente.pastaEmpresa, m_ambiente.tabela, QStringLiteral("NUM_LCT"),
                                           numero)
                            : 0;
        unidade.commit();
    } catch (const db::Error&) {
        // A batch's table that another station's close took along holds
        // nothing to sign: a refusal, as a row gone is.
        if (!db::Database::instance().exists(m_ambiente.pastaEmpresa, m_ambiente.tabela))
            return std::nullopt;
        throw;
    }
    if (linha == 0)
        return std::nullopt;
    return RegistroDoCartao{numero, linha};
}

// Any exception while signing becomes a failure with the deletion's lead text instead of leaving
// the method.
RespostaGravacao ServicoLancamentos::AssinaParaExcluir(qint64 numero, RegistroDoCartao& registro) {
    try {
        return assina(numero, AssinaturaExclusao, registro);
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Erro:\r\nNão foi possivel excluir lançamentos da grade\r\n"),
                     QString::fromUtf8(e.what()));
    }
}

// As AssinaParaExcluir, with the alteration's lead text.
RespostaGravacao ServicoLancamentos::AssinaParaAlterar(qint64 numero, RegistroDoCartao& registro) {
    try {
        return assina(numero, AssinaturaAlteracao, registro);
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Erro:\r\nAlteração nao efetuada\r\n"), QString::fromUtf8(e.what()));
    }
}

namespace {

// The signature of the card's row passed from `de` to `para` (0: none), only
// while the row is that row and still carries `de`; the rows changed.
int passaAssinatura(const AmbienteLancamento& a, const RegistroDoCartao& registro, qint64 de, qint64 para) {
    // ifnull turns a NULL signature into 0, so de = 0 matches an unsigned row. The rowid and the
    // number must both match, so a row renumbered, or another row now holding that rowid, is left
    // unchanged and the count is 0.
    db::Query q;
    q.setName(QStringLiteral("QAssinatura"));
    q.setDatabaseName(a.pastaEmpresa);
    q.setSql(QStringLiteral("UPDATE ") + a.tabela +
             QStringLiteral(
                 " SET ASS_OPR = :PARA WHERE rowid = :R AND NUM_LCT = :N AND ifnull(ASS_OPR, 0) = :DE"));
    q.setParam(QStringLiteral("PARA"), para);
    q.setParam(QStringLiteral("R"), registro.linha);
    q.setParam(QStringLiteral("N"), registro.numero);
    q.setParam(QStringLiteral("DE"), de);
    return q.exec();
}

} // namespace

// Desmarca runs DesmarcaAssinatura for the card's rowid and operator on every way out of the
// method: the early return, the commit and a caught exception. Returns true only when exactly one
// row passed from this operator to no signature.
bool ServicoLancamentos::LiberaRegistro(const RegistroDoCartao& registro) {
    struct Desmarca {
        const AmbienteLancamento& a;
        qint64 linha;
        ~Desmarca() { DesmarcaAssinatura(a.pastaEmpresa, a.tabela, linha, int(a.operador)); }
    } desmarca{m_ambiente, registro.linha};
    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        // A table gone (its batch closed meanwhile) holds nothing to give back,
        // and a row signed since by another station (the same operator at
        // another station, on the card's old rowid) keeps its signature.
        if (!db::Database::instance().exists(m_ambiente.pastaEmpresa, m_ambiente.tabela) ||
            AssinadaDepoisPorOutro(m_ambiente.pastaEmpresa, m_ambiente.tabela, registro.linha,
                                   int(m_ambiente.operador)))
            return false;
        // From this operator to 0: a signature another operator holds now is left in place.
        const int feitas = passaAssinatura(m_ambiente, registro, m_ambiente.operador, 0);
        unidade.commit();
        return feitas == 1;
    } catch (const std::exception&) {
        // Nothing given back (the folder busy or gone): the signature stays
        // until this station ends, when it no longer holds anything.
        return false;
    }
}

// An empty text means the row is still the card's; any other text is the refusal to show, and then
// the card's mark on that rowid is dropped as well.
QString ServicoLancamentos::recusaDoCartao(const RegistroDoCartao& registro, bool exclusao) const {
    const QString recusa =
        RecusaDoCartao(m_ambiente.pastaEmpresa, m_ambiente.tabela, QStringLiteral("NUM_LCT"), registro.numero,
                       registro.linha, m_ambiente.operador, exclusao);
    // The row is no longer the card's: the card holds nothing there.
    if (!recusa.isEmpty())
        DesmarcaAssinatura(m_ambiente.pastaEmpresa, m_ambiente.tabela, registro.linha,
                           int(m_ambiente.operador));
    return recusa;
}

// Gives the signature back by entry number instead of rowid; the deletion uses it after a stop or
// a failure so the entry is free again.
bool ServicoLancamentos::LiberaLancamento(qint64 numero) {
    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        const int feitas = LiberaLinha(m_ambiente.pastaEmpresa, m_ambiente.tabela, QStringLiteral("NUM_LCT"),
                                       numero, m_ambiente.operador);
        unidade.commit();
        return feitas == 1;
    } catch (const std::exception&) {
        return false; // as LiberaRegistro
    }
}

// Applies only while in a batch, either the table's own or the working batch. Saving is allowed
// while the table exists and its batch is not closed; a table removed by a close elsewhere, or a
// closed batch, gives the refusal whose text follows exclusao.
std::optional<RespostaGravacao> ServicoLancamentos::recusaDoLote(bool exclusao) const {
    const bool emLote = !LoteDaTabela(m_ambiente.tabela).isEmpty() || !m_ambiente.loteAtual.isEmpty();
    if (!emLote)
        return std::nullopt;
    // Closed by another station (the batch's table goes with the close), or
    // closed and reopened: refused in words, before any read of the table.
    if (db::Database::instance().exists(m_ambiente.pastaEmpresa, m_ambiente.tabela) && !loteEncerrado())
        return std::nullopt;
    return recusa(exclusao ? kExclusaoLoteEncerrado : kLoteEncerrado, CampoLancamento::Nenhum);
}

// Takes the signature; when another operator holds the row, the signature
// dialogs of `modo` decide (a deletion may go on anyway).
RespostaGravacao ServicoLancamentos::assina(qint64 numero, int modo, RegistroDoCartao& registro) {
    // A batch closed by another station (its table gone with the close):
    // its message, before any signing or read of the table.
    if (std::optional<RespostaGravacao> fechado = recusaDoLote(modo != AssinaturaAlteracao))
        return *fechado;
    // The plain signature first; when it takes, the card's record is filled and nothing is asked.
    if (const std::optional<RegistroDoCartao> assinado = AssinaRegistro(numero)) {
        registro = *assinado;
        return gravado();
    }
    // Otherwise the row is found by number to show who holds it; a number no longer stored ends
    // the card with kNaoLocalizado.
    db::Table t;
    t.setDatabaseName(m_ambiente.pastaEmpresa);
    t.setTableName(m_ambiente.tabela);
    t.open();
    t.setIndexFieldNames(QStringLiteral("NUM_LCT"));
    if (!t.findKey({numero}))
        return situacao(Situacao::Encerrado, CampoLancamento::Nenhum, kNaoLocalizado);
    // The global operator code is swapped for the environment's operator around the dialogs and
    // put back after.
    const qint64 salvo = CodigoOperador;
    CodigoOperador = int32_t(m_ambiente.operador);
    const int resposta = VerificaAssinatura(t, modo);
    CodigoOperador = int32_t(salvo);
    // Any answer but "free" ends here: AssinaturaRecarrega asks the window to reload, anything
    // else closes the card.
    if (resposta != AssinaturaLivre)
        return situacao(resposta == AssinaturaRecarrega ? Situacao::Recarregar : Situacao::Encerrado);
    // An alteration signs again after the dialogs; if that still fails, the window reloads.
    if (modo == AssinaturaAlteracao) {
        const std::optional<RegistroDoCartao> assinado = AssinaRegistro(numero);
        if (!assinado)
            return situacao(Situacao::Recarregar);
        registro = *assinado;
        return gravado();
    }
    // A deletion the operator confirmed over another operator's signature
    // takes the row over, so the deletion works on the row it was asked for.
    const qint64 linha = t.rowId();
    const qint64 dono = t.field(QStringLiteral("ASS_OPR")).asInteger();
    t.close();
    db::WriteUnit unidade(m_ambiente.pastaEmpresa);
    MarcaAssinatura(m_ambiente.pastaEmpresa, m_ambiente.tabela, linha, int(m_ambiente.operador));
    if (passaAssinatura(m_ambiente, RegistroDoCartao{numero, linha}, dono, m_ambiente.operador) != 1) {
        DesmarcaAssinatura(m_ambiente.pastaEmpresa, m_ambiente.tabela, linha, int(m_ambiente.operador));
        return situacao(Situacao::Recarregar);
    }
    // Only after the row passed to this operator is the signature stamped and the unit committed.
    CarimbaAssinatura(m_ambiente.pastaEmpresa, m_ambiente.tabela, linha, int(m_ambiente.operador));
    unidade.commit();
    registro = RegistroDoCartao{numero, linha};
    return gravado();
}

// ---------------------------------------------------------------------------
// A new entry

RespostaGravacao ServicoLancamentos::gravaNovoNaUnidade(const CartaoLancamento& c) {
    // The response from verifica is kept and later collects the numbers written. Every question to
    // the operator is asked before the semaphore and the write unit, so none is pending while
    // tables are held.
    RespostaGravacao r = verifica(c);
    if (!r.gravado())
        return r;
    // A link names an existing main entry.
    if (c.vinculo != 0) {
        // The link must be positive, name a stored row, and that row must itself be a main entry
        // (link 0); otherwise the link field is refused.
        const std::optional<Lancamento> alvo = leRegistro(c.vinculo);
        if (c.vinculo < 0 || !alvo || alvo->vinculo != 0)
            return recusa(QStringLiteral("Lançamento vinculado não encontrado!"), CampoLancamento::Vinculo);
    }

    // The question defaults to No; a No interrupts with focus on the value and nothing written.
    if (DiferencaDebitoCredito(c) &&
        !msg::askYesNo(QStringLiteral("O valor total informado para lançamento de crédito \r\ndifere do valor total "
                                      "informado para lançamento de débito!! \r\nDeseja continuar assim mesmo?"),
                       {}, msg::Answer::No))
        return situacao(Situacao::Interrompido, CampoLancamento::Valor);

    // Limits apply only when the rows go into a batch, and each side only when its fiscal account
    // is filled: a card with both accounts checks D and C with its value. A new entry has no old
    // value, hence Money().
    const QString lote = loteDaGravacao();
    if (!lote.isEmpty()) {
        for (QChar lado : {u'D', u'C'}) {
            if (!cheio(lado == u'D' ? c.contaFiscalDebito : c.contaFiscalCredito))
                continue;
            const LimiteLote limite = VerificaLimiteLote(m_ambiente.pastaEmpresa, lote, lado, Money(), c.valor);
            if (limite == LimiteLote::LoteNaoEncontrado)
                return recusa(QStringLiteral("Lote não encontrado: ") + lote, CampoLancamento::Valor,
                              msg::Kind::Information);
            if (limite == LimiteLote::Excede && !msg::askYesNo(PerguntaLimiteLote(lado), {}, msg::Answer::No))
                return situacao(Situacao::Interrompido, CampoLancamento::Valor);
        }
    }

    // Both names are taken before the write unit; failing to take them interrupts with nothing
    // written.
    TravasTabelas trava(kTrava);
    if (!trava.toma())
        return situacao(Situacao::Interrompido, CampoLancamento::Valor);
    try {
        // A return before commit leaves the unit uncommitted, so a refusal found inside writes
        // nothing.
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        // The batch may have been closed by another station since the card
        // was checked: its status is read again where no closing can follow.
        if (loteEncerrado())
            return recusa(kLoteEncerrado, CampoLancamento::Nenhum);
        // Read inside the unit, in its transaction: no read transaction of
        // its own, and the codes as they stand when the rows are written.
        const CodigosDoPlano plano = codigosDoPlano(c.contraPartidas);
        MovimentoTotais totais;
        // The main row takes the next number and the counted rows the ones after it: with 500
        // next, the main is 500 and two rows are 501 and 502. Skipped rows take no number.
        qint64 numero = ProximoNumeroLancamento(unidade, m_ambiente.tabela);
        Lancamento principal = linhaPrincipal(c);
        principal.numero = numero;
        // The callback gets 0 for the main row and 1, 2, ... for each row actually written, in
        // order.
        if (antesDeGravarLinha)
            antesDeGravarLinha(0);
        insere(principal);
        // Totals are gathered in memory and applied once, just before the commit.
        totais.entra(m_ambiente.tabela, principal);
        r.numeros << numero;
        int linha = 0;
        for (const LinhaContraPartida& g : c.contraPartidas) {
            if (g.excluir || !g.data.preenchida)
                continue;
            Lancamento cp = linhaContraPartida(g, plano);
            cp.numero = ++numero;
            // Every counter-entry written here links to the new main entry.
            cp.vinculo = principal.numero;
            if (antesDeGravarLinha)
                antesDeGravarLinha(++linha);
            insere(cp);
            totais.entra(m_ambiente.tabela, cp);
            r.numeros << cp.numero;
        }
        // An exception anywhere above, the totals included, becomes a failure with the unit not
        // committed.
        totais.aplica(m_ambiente.pastaEmpresa);
        unidade.commit();
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Erro:\r\nLançamento nao efetuado\r\n"), QString::fromUtf8(e.what()));
    }
    // The numbers written, main first, then the rows in grid order.
    return r;
}

// ---------------------------------------------------------------------------
// An altered entry

RespostaGravacao ServicoLancamentos::verificaVinculo(const Lancamento& armazenado, const CartaoLancamento& c) const {
    // An unchanged link passes at once. Changing it is refused when the card has both fiscal
    // accounts, or when other rows link to this entry; a count that cannot run refuses too.
    // Setting it to 0 passes after the count; any other new link must be positive, not the entry
    // itself, stored, and a main entry.
    if (c.vinculo == armazenado.vinculo)
        return gravado();
    if (cheio(c.contaFiscalDebito) && cheio(c.contaFiscalCredito))
        return recusa(QStringLiteral("Não é possivel efetuar alteração!\r\nEste lançamento ja possui sua contra-partida"),
                      CampoLancamento::Vinculo, msg::Kind::Error);
    try {
        db::Query q;
        q.setName(QStringLiteral("QVinculo"));
        q.setDatabaseName(m_ambiente.pastaEmpresa);
        q.addLine(QStringLiteral("SELECT COUNT(NUM_LCT) TOTAL "));
        q.addLine(QStringLiteral("FROM ") + m_ambiente.tabela);
        q.addLine(QStringLiteral("WHERE VIN_LCT = :VINCULO"));
        q.setParam(QStringLiteral("VINCULO"), armazenado.numero);
        q.open();
        q.first();
        if (q.field(QStringLiteral("TOTAL")).asInteger() > 0)
            return recusa(
                QStringLiteral("Não é possivel efetuar alteração!\r\nExistem contra-partidas vinculadas a este lançamento"),
                CampoLancamento::Vinculo, msg::Kind::Error);
    } catch (const db::Error&) {
        // A check that cannot run refuses the change.
        return recusa(kVinculados, CampoLancamento::Vinculo, msg::Kind::Error);
    }
    if (c.vinculo != 0) {
        std::optional<Lancamento> alvo;
        try {
            alvo = leRegistro(c.vinculo);
        } catch (const db::Error&) {
            return recusa(kVinculados, CampoLancamento::Vinculo, msg::Kind::Error);
        }
        if (c.vinculo < 0 || c.vinculo == armazenado.numero || !alvo || alvo->vinculo != 0)
            return recusa(QStringLiteral("Lançamento vinculado não encontrado!"), CampoLancamento::Vinculo);
    }
    return gravado();
}

RespostaGravacao ServicoLancamentos::gravaAlteracaoNaUnidade(const RegistroDoCartao& doCartao,
                                                             const CartaoLancamento& c) {
    // Same order as a new entry, with the card's row and batch checked first outside the unit and
    // again inside it.
    const qint64 numero = doCartao.numero;
    RespostaGravacao r = verifica(c);
    if (!r.gravado())
        return r;
    // A card that lost its row (or its batch) asks nothing: it is refused at once.
    if (std::optional<RespostaGravacao> fechado = recusaDoLote(false))
        return *fechado;
    if (const QString recusa = recusaDoCartao(doCartao, false); !recusa.isEmpty())
        return ::recusa(recusa, CampoLancamento::Nenhum, msg::Kind::Error);
    // This read serves the link and limit checks; the totals use the row read again inside the
    // unit.
    const std::optional<Lancamento> armazenado = leRegistro(numero);
    if (!armazenado)
        return situacao(Situacao::Encerrado, CampoLancamento::Nenhum, kNaoLocalizado);
    if (RespostaGravacao v = verificaVinculo(*armazenado, c); !v.gravado())
        return v;
    if (DiferencaDebitoCredito(c) &&
        !msg::askYesNo(QStringLiteral("O valor total informado para lançamento de crédito \r\ndifere do valor total "
                                      "informado para lançamento de débito!! \r\nDeseja continuar assim mesmo?"),
                       {}, msg::Answer::No))
        return situacao(Situacao::Interrompido, CampoLancamento::Valor);

    // Limits of the entry's batch: the working batch, else the batch the row is tagged with.
    const QString lote = !m_ambiente.loteAtual.isEmpty() ? m_ambiente.loteAtual : armazenado->lote.trimmed();
    // Limits apply when a working batch is set or the stored batch key is valid, with the stored
    // value as the old one so only the change counts. A missing batch is refused only with a
    // working batch; a stored tag whose batch is missing passes.
    if (ChaveDeLoteValida(lote) || !m_ambiente.loteAtual.isEmpty()) {
        for (QChar lado : {u'D', u'C'}) {
            if (!cheio(lado == u'D' ? c.contaFiscalDebito : c.contaFiscalCredito))
                continue;
            const LimiteLote limite =
                VerificaLimiteLote(m_ambiente.pastaEmpresa, lote, lado, armazenado->valor, c.valor);
            if (limite == LimiteLote::LoteNaoEncontrado && !m_ambiente.loteAtual.isEmpty())
                return recusa(QStringLiteral("Lote não encontrado: ") + lote, CampoLancamento::Valor,
                              msg::Kind::Information);
            if (limite == LimiteLote::Excede && !msg::askYesNo(PerguntaLimiteLote(lado), {}, msg::Answer::No))
                return situacao(Situacao::Interrompido, CampoLancamento::Valor);
        }
    }

    // An origin in another system asks first; a No closes the card without saving.
    if (!VerificaOrigem(armazenado->origem))
        return situacao(Situacao::Encerrado);

    TravasTabelas trava(kTrava);
    if (!trava.toma())
        return situacao(Situacao::Interrompido, CampoLancamento::Valor);
    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        const CodigosDoPlano plano = codigosDoPlano(c.contraPartidas); // in the unit, as on a new entry
        MovimentoTotais totais;
        // Checked again inside the unit, since a close elsewhere may have come after the first
        // check.
        if (std::optional<RespostaGravacao> fechado = recusaDoLote(false))
            return *fechado;
        // The row is the card's own (the one it signed, still signed): a
        // signature gone or another's, or another row that took the number,
        // means another station saved, pulled or took it meanwhile.
        if (const QString recusa = recusaDoCartao(doCartao, false); !recusa.isEmpty())
            return ::recusa(recusa, CampoLancamento::Nenhum, msg::Kind::Error);
        // The stored rows are read again inside the unit: the deltas come
        // from what is stored now, not from what the window loaded.
        const std::optional<Lancamento> agora = leRegistro(numero);
        if (!agora)
            return situacao(Situacao::Encerrado, CampoLancamento::Nenhum, kNaoLocalizado);
        // The batch's status read again where no closing can follow, as on a new entry.
        if (loteEncerrado())
            return recusa(kLoteEncerrado, CampoLancamento::Nenhum);

        Lancamento novo = linhaPrincipal(c);
        novo.numero = numero;
        // The save gives the signature back; what the card does not show
        // stays as stored (atualiza writes only the card's columns; the row
        // in memory follows the stored one for the totals).
        novo.origem = agora->origem;
        novo.registroOrigem = agora->registroOrigem;
        novo.lote = agora->lote;
        novo.encerramento = agora->encerramento;
        // With atualiza's devolveAssinatura set, the UPDATE writes ASS_OPR = 0, giving the
        // signature back in the same statement as the change.
        novo.assinatura = 0;
        if (antesDeGravarLinha)
            antesDeGravarLinha(0);
        atualiza(novo, true);
        // The stored values leave the totals and the new ones enter, so the totals move by the
        // difference.
        totais.sai(m_ambiente.tabela, *agora);
        totais.entra(m_ambiente.tabela, novo);
        r.numeros << numero;

        int linha = 0;
        // 0 means no number taken yet; the next number is read once, on the first new row, and
        // counted up from there.
        qint64 proximo = 0;
        for (const LinhaContraPartida& g : c.contraPartidas) {
            // Only stored rows (number above 0) that are still found are deleted; a missing one is
            // passed over silently.
            if (g.excluir) {
                // ExcluiContraPartida: the stored value leaves the totals, the row goes.
                if (g.numero <= 0)
                    continue;
                if (const std::optional<Lancamento> cp = leRegistro(g.numero)) {
                    if (antesDeGravarLinha)
                        antesDeGravarLinha(++linha);
                    totais.sai(m_ambiente.tabela, *cp);
                    apaga(cp->numero);
                }
                continue;
            }
            // A stored row that has vanished throws, so the whole alteration fails with nothing
            // committed.
            if (g.numero > 0) {
                const std::optional<Lancamento> cp = leRegistro(g.numero);
                if (!cp)
                    throw db::Error(QStringLiteral("Lançamento %1 não encontrado").arg(g.numero));
                Lancamento alterado = linhaContraPartida(g, plano);
                alterado.numero = cp->numero;
                // Link, batch and closing follow the stored row, a link below 1 being stored as 0;
                // atualiza without devolveAssinatura keeps the row's signature.
                alterado.vinculo = cp->vinculo < 1 ? 0 : cp->vinculo;
                alterado.lote = cp->lote;
                alterado.encerramento = cp->encerramento;
                if (antesDeGravarLinha)
                    antesDeGravarLinha(++linha);
                atualiza(alterado, false);
                totais.sai(m_ambiente.tabela, *cp);
                totais.entra(m_ambiente.tabela, alterado);
                r.numeros << alterado.numero;
                continue;
            }
            // New rows need a date, as in verifica and on a new entry.
            if (!g.data.preenchida)
                continue;
            Lancamento nova = linhaContraPartida(g, plano);
            if (proximo == 0)
                proximo = ProximoNumeroLancamento(unidade, m_ambiente.tabela);
            nova.numero = proximo++;
            // New rows link to the card's link when it is 1 or more, else to the altered entry:
            // with the card linked to 300 they link to 300.
            nova.vinculo = c.vinculo >= 1 ? c.vinculo : numero;
            nova.lote = agora->lote; // the altered entry's batch
            if (antesDeGravarLinha)
                antesDeGravarLinha(++linha);
            insere(nova);
            totais.entra(m_ambiente.tabela, nova);
            r.numeros << nova.numero;
        }
        // Totals applied once, then the commit; the card's mark is dropped only after a commit.
        totais.aplica(m_ambiente.pastaEmpresa);
        unidade.commit();
        // The save gave the signature back with the row.
        DesmarcaAssinatura(m_ambiente.pastaEmpresa, m_ambiente.tabela, doCartao.linha,
                           int(m_ambiente.operador));
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Erro:\r\nAlteração nao efetuada\r\n"), QString::fromUtf8(e.what()));
    }
    return r;
}

// ---------------------------------------------------------------------------
// Deleting one entry (its counter-entries stay)

RespostaGravacao ServicoLancamentos::excluiNaUnidade(const RegistroDoCartao& doCartao) {
    // Checks the batch and the card's row before any question, then again inside the unit, where
    // only this one row and its totals change.
    const qint64 numero = doCartao.numero;
    if (std::optional<RespostaGravacao> fechado = recusaDoLote(true))
        return *fechado;
    if (const QString recusa = recusaDoCartao(doCartao, true); !recusa.isEmpty())
        return ::recusa(recusa, CampoLancamento::Nenhum, msg::Kind::Error);
    const std::optional<Lancamento> armazenado = leRegistro(numero);
    if (!armazenado)
        return situacao(Situacao::Encerrado);
    // Entries made by the year-end closing cannot be deleted from the journal; inside a working
    // batch this check does not apply.
    if (m_ambiente.loteAtual.isEmpty() && armazenado->deEncerramento())
        return recusa(QStringLiteral("Impossível excluir lançamento gerado por encerramento de exercício!"),
                      CampoLancamento::Nenhum);

    TravasTabelas trava(kTrava);
    if (!trava.toma()) {
        LiberaLancamento(numero); // stopped at the semaphore: the entry is free again
        return situacao(Situacao::Interrompido);
    }
    RespostaGravacao r;
    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        // A closed batch throws instead of returning, so the catch below gives the signature back
        // and shows the deletion's own message.
        if (recusaDoLote(true))
            throw LoteFechado();
        // Only the row the card signed goes: one pulled or renumbered
        // meanwhile, or another that took its number, stays as it is.
        if (const QString recusa = recusaDoCartao(doCartao, true); !recusa.isEmpty())
            return ::recusa(recusa, CampoLancamento::Nenhum, msg::Kind::Error);
        // The row read inside the unit, so the totals take what is stored now.
        const std::optional<Lancamento> agora = leRegistro(numero);
        if (!agora)
            return situacao(Situacao::Encerrado);
        if (loteEncerrado())
            throw LoteFechado();
        MovimentoTotais totais;
        // The stored row leaves the totals before it is deleted.
        totais.sai(m_ambiente.tabela, *agora);
        if (antesDeGravarLinha)
            antesDeGravarLinha(0);
        apaga(numero);
        totais.aplica(m_ambiente.pastaEmpresa);
        unidade.commit();
        // The number is reported only after the commit.
        r.numeros << numero;
    } catch (const LoteFechado&) {
        // The unit ended uncommitted; the entry is freed and the closed-batch refusal shown.
        LiberaLancamento(numero);
        return recusa(kExclusaoLoteEncerrado, CampoLancamento::Nenhum);
    } catch (const std::exception& e) {
        // Any other failure also frees the entry before reporting.
        LiberaLancamento(numero);
        return falha(QStringLiteral("Erro:\r\nNão foi possivel excluir lançamentos da grade\r\n"),
                     QString::fromUtf8(e.what()));
    }
    return r;
}

// ---------------------------------------------------------------------------
// A read that fails before the write (a table missing or held exclusively)
// stops the operation with the database's message, as a failed write does.

RespostaGravacao ServicoLancamentos::gravaNovo(const CartaoLancamento& c) {
    try {
        // The inner method catches inside its write unit; this catch covers the checks and reads
        // that run before it.
        return gravaNovoNaUnidade(c);
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Erro:\r\nLançamento nao efetuado\r\n"), QString::fromUtf8(e.what()));
    }
}

RespostaGravacao ServicoLancamentos::gravaAlteracao(const RegistroDoCartao& registro,
                                                    const CartaoLancamento& c) {
    try {
        // As gravaNovo, for an alteration.
        return gravaAlteracaoNaUnidade(registro, c);
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Erro:\r\nAlteração nao efetuada\r\n"), QString::fromUtf8(e.what()));
    }
}

RespostaGravacao ServicoLancamentos::exclui(const RegistroDoCartao& registro) {
    try {
        // As gravaNovo, for a deletion.
        return excluiNaUnidade(registro);
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Erro:\r\nNão foi possivel excluir lançamentos da grade\r\n"),
                     QString::fromUtf8(e.what()));
    }
}
