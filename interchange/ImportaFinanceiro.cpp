/*
 * Builds the SQL for the financial import and runs it in three passes that must keep their order.
 * The payables and receivables records (TbLan/Tbll tables) are written first, and each settlement
 * with an operation number is remembered by kind and operation. The prepared entries of TBLCTFN
 * follow, each main row followed by its linked rows. The cheques (TbChq/Tbcl tables) come last and
 * read that map of settlements to decide which are written. Each pass first replaces the earlier
 * run's entries of its origin codes, and a refusal there ends the run or, for cheques, only drops
 * the cheques.
 */
#include "interchange/ImportaFinanceiro.h"

#include "core/CodigosConta.h"
#include "core/Periodo.h"
#include "interchange/ImportacaoFinanceiro.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/messages/Messages.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

using Situacao = ResultadoImportacao::Situacao;

// The window name that GravaErroSQL records next to a failed query's text.
const QString kJanela = QStringLiteral("ForImpFin");

// True for every kind except Recebimentos, so a kind that is neither side alone passes both this
// test and the next.
bool pagamentos(TipoFinanceiro t) {
    return t != TipoFinanceiro::Recebimentos;
}
bool recebimentos(TipoFinanceiro t) {
    return t != TipoFinanceiro::Pagamentos;
}

// The table a kind reads: the source batch's own table when it exists, else
// the plain table (`simples`); nothing when neither exists.
std::optional<std::pair<QString, bool>> tabelaDoTipo(const QString& pasta, const QString& simples,
                                                     const QString& daLote, int lote) {
    db::Database& banco = db::Database::instance();
    if (lote > 0) {
        // The batch's own table is the batch table's name plus the batch padded to three digits,
        // e.g. "TbllPag" with batch 7 gives "TbllPag007"; false marks it as not the plain table.
        const QString propria = daLote + QStringLiteral("%1").arg(lote, 3, 10, QChar(u'0'));
        if (banco.exists(pasta, propria))
            return std::pair{propria, false};
    }
    // The plain table comes with true, which makes the callers add a batch-column filter, since it
    // holds every batch.
    if (banco.exists(pasta, simples))
        return std::pair{simples, true};
    return std::nullopt;
}

// Copies only the parameters; the caller composes the text, because the same filters are pasted
// into several UNION blocks.
void junta(CondicaoSql& destino, const CondicaoSql& parte) {
    for (auto it = parte.parametros.cbegin(); it != parte.parametros.cend(); ++it)
        destino.parametros.insert(it.key(), it.value());
}

// A block's text with the filters, when there are any.
QString comFiltros(const QString& texto, const CondicaoSql& filtros) {
    // With no filters the text is left without a dangling " AND ".
    return filtros.vazia() ? texto : texto + QStringLiteral(" AND ") + filtros.texto;
}

// The blocks of the chosen kinds whose table exists ("Pag" and "Rec" after
// the plain and the batch tables' names), joined by UNION and ordered.
void uneBlocos(ConsultaFinanceiro& c, const QString& pasta, TipoFinanceiro tipo, int lote, const QString& simples,
               const QString& daLote, const std::function<QStringList(QChar, const QString&, bool)>& blocos,
               const QString& ordem) {
    // Payables come before receivables, which matches the ascending TIPO ('P' before 'R') of the
    // ORDER BY.
    QStringList todos;
    for (const QChar t : {QChar(u'P'), QChar(u'R')}) {
        if (t == u'P' ? !pagamentos(tipo) : !recebimentos(tipo))
            continue;
        const QString sufixo = t == u'P' ? QStringLiteral("Pag") : QStringLiteral("Rec");
        const auto tabela = tabelaDoTipo(pasta, simples + sufixo, daLote + sufixo, lote);
        if (!tabela)
            continue;
        // c.tabelas lists only tables that exist; when it stays empty, c.sql.texto is never set,
        // and callers test c.tabelas before opening.
        c.tabelas << tabela->first;
        todos << blocos(t, tabela->first, tabela->second);
    }
    if (!todos.isEmpty())
        c.sql.texto = todos.join(QStringLiteral("\nUNION\n")) + QStringLiteral("\nORDER BY ") + ordem;
}

// "ORL_LCT IN (...)" for the chosen kinds' two origin codes.
CondicaoSql origens(TipoFinanceiro tipo, const QString& pagar, const QString& receber) {
    // For Pagamentos with "FNP"/"FNR" this gives "ORL_LCT IN (:ORIGEMP)" and binds only ORIGEMP; a
    // kind covering both sides binds both names.
    CondicaoSql c;
    QStringList nomes;
    if (pagamentos(tipo)) {
        c.parametros.insert(QStringLiteral("ORIGEMP"), pagar);
        nomes << QStringLiteral(":ORIGEMP");
    }
    if (recebimentos(tipo)) {
        c.parametros.insert(QStringLiteral("ORIGEMR"), receber);
        nomes << QStringLiteral(":ORIGEMR");
    }
    c.texto = QStringLiteral("ORL_LCT IN (") + nomes.join(QStringLiteral(", ")) + u')';
    return c;
}

// Opens a selection; a failure names the query and is logged (a success is
// not: the log keeps failures only).
void abre(db::Query& q, const QString& nome, const QString& pasta, const ConsultaFinanceiro& c,
          const FiltroImportacao& f, const QString& erro) {
    // Closing first lets one Query object be reopened for each main row's linked rows.
    q.close();
    q.setName(nome);
    q.setDatabaseName(pasta);
    q.setSql(c.sql.texto);
    for (auto it = c.sql.parametros.cbegin(); it != c.sql.parametros.cend(); ++it)
        q.setParam(it.key(), it.value());
    // Every query of this file filters its dates by :DATA1 and :DATA2, so the filter's period is
    // always bound here.
    q.setParam(QStringLiteral("DATA1"), f.inicio);
    q.setParam(QStringLiteral("DATA2"), f.fim);
    try {
        q.open();
    } catch (const db::Error& e) {
        // The failure is logged with the query's name and SQL before being rethrown with the
        // caller's prefix, a line break and the original message.
        GravaErroSQL(nome, kJanela, q.sqlText());
        throw db::Error(erro + QStringLiteral("\r\n") + e.message());
    }
}

// The supplier's (payables) or client's (receivables) name in the central
// folder, read once per code; empty when not found.
class NomesDasPartes {
public:
    explicit NomesDasPartes(QString pasta) : m_pasta(std::move(pasta)) {}
    // Code 0 means the record names no party; it answers empty without a lookup or a cache entry.
    QString nome(QChar tipo, qint64 codigo) {
        if (codigo == 0)
            return {};
        const bool cliente = tipo == u'R';
        // The kind prefixes the key so that supplier 5 ("P5") and client 5 ("R5") are cached
        // apart.
        const QString chave = QString(tipo) + QString::number(codigo);
        const auto it = m_nomes.constFind(chave);
        if (it != m_nomes.cend())
            return *it;
        const QString tabela = cliente ? QStringLiteral("TbCli") : QStringLiteral("TbFor");
        QString nome;
        // When the table is missing the name stays empty; that empty answer is cached, so the
        // table is not probed again for the same code.
        if (db::Database::instance().exists(m_pasta, tabela)) {
            db::Query q;
            q.setDatabaseName(m_pasta);
            q.setSql(cliente ? QStringLiteral("SELECT NOM_CLI FROM TbCli WHERE COD_CLI = :COD")
                             : QStringLiteral("SELECT NOM_FOR FROM TbFor WHERE COD_FOR = :COD"));
            q.setParam(QStringLiteral("COD"), codigo);
            q.open();
            // As stored: the history's format trims the joined text's ends only.
            if (!q.eof())
                nome = q.field(0).asString();
        }
        // Misses are cached as well, so each code costs at most one query per run.
        m_nomes.insert(chave, nome);
        return nome;
    }

private:
    QString m_pasta;
    QHash<QString, QString> m_nomes;
};

QChar tipoDaLinha(db::Query& q) {
    const QString t = q.field(QStringLiteral("TIPO")).asString().trimmed();
    // A blank TIPO is read as payables; otherwise its first character, uppercased, is the kind.
    return t.isEmpty() ? QChar(u'P') : t.at(0).toUpper();
}

// Copies one payables/receivables row into the form MapeiaPagarReceber maps; the party's name is
// filled by the caller only for the formats that use it.
PagarReceber lePagarReceber(db::Query& q) {
    PagarReceber p;
    p.tipo = tipoDaLinha(q);
    p.numero = q.field(QStringLiteral("NUM_LAN")).asInteger();
    p.data = q.field(QStringLiteral("DAT_LAN")).asDate();
    p.vencimento = q.field(QStringLiteral("VEN_LAN")).asDate();
    p.valor = q.field(QStringLiteral("VAL_LAN")).asMoney();
    p.contaDebito = q.field(QStringLiteral("CDE_LAN")).asString();
    p.contaCredito = q.field(QStringLiteral("CCR_LAN")).asString();
    p.centro = q.field(QStringLiteral("CEN_LAN")).asString();
    p.historico = q.field(QStringLiteral("CON_LAN")).asInteger();
    p.receitaDespesa = q.field(QStringLiteral("RED_LAN")).asInteger();
    p.documento = q.field(QStringLiteral("NF_LAN")).asInteger();
    p.historicoVariavel = q.field(QStringLiteral("HIS_LAN")).asString();
    p.situacao = q.field(QStringLiteral("SIT_LAN")).asString();
    return p;
}

// Copies the prepared row's journal columns; both main and linked rows of TBLCTFN are read through
// it.
LancamentoPreparado lePreparado(db::Query& q) {
    LancamentoPreparado p;
    p.registro = q.field(QStringLiteral("COR_LCT")).asInteger();
    p.origem = q.field(QStringLiteral("ORL_LCT")).asString();
    p.data = q.field(QStringLiteral("DAT_LCT")).asDate();
    p.valor = q.field(QStringLiteral("VAL_LCT")).asMoney();
    p.receitaDespesa = q.field(QStringLiteral("RED_LCT")).asInteger();
    p.contaDebito = q.field(QStringLiteral("CFD_LCT")).asString();
    p.contaCredito = q.field(QStringLiteral("CFC_LCT")).asString();
    p.centroDebito = q.field(QStringLiteral("CCD_LCT")).asString();
    p.centroCredito = q.field(QStringLiteral("CCC_LCT")).asString();
    p.historicoDebito = q.field(QStringLiteral("CHD_LCT")).asInteger();
    p.historicoCredito = q.field(QStringLiteral("CHC_LCT")).asInteger();
    p.historicoVariavelDebito = q.field(QStringLiteral("HVD_LCT")).asString();
    p.historicoVariavelCredito = q.field(QStringLiteral("HVC_LCT")).asString();
    return p;
}

// Reads a cheque row; NOP_CHQ is the operation number used to find the cheque's settlement.
Cheque leCheque(db::Query& q) {
    Cheque c;
    c.tipo = tipoDaLinha(q);
    c.lancamento = q.field(QStringLiteral("LAN_CHQ")).asInteger();
    c.numero = q.field(QStringLiteral("NUM_CHQ")).asInteger();
    c.operacao = q.field(QStringLiteral("NOP_CHQ")).asInteger();
    c.data = q.field(QStringLiteral("DAT_CHQ")).asDate();
    c.vencimento = q.field(QStringLiteral("VEN_CHQ")).asDate();
    c.valor = q.field(QStringLiteral("VAL_CHQ")).asMoney();
    c.conta = q.field(QStringLiteral("CCT_CHQ")).asString();
    c.centro = q.field(QStringLiteral("CEN_CHQ")).asString();
    c.historico = q.field(QStringLiteral("HIS_CHQ")).asString();
    return c;
}

QString perguntaCheques(int quantidade, const FiltroImportacao& f) {
    return QStringLiteral("Atenção. Já existem cheques importados neste período.\r\n"
                          "Serão eliminados %1 cheques de %2 a %3.\r\n"
                          "Deseja eliminá-los e refazer a importação?")
        .arg(quantidade)
        .arg(f.inicio.toString(QStringLiteral("dd/MM/yyyy")), f.fim.toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace

// Provisions and settlements are told apart only by SIT_LAN, so positions 21 and 22 of the
// configuration must both be filled and differ; with equal codes the provision and settlement
// blocks would select the same rows.
std::optional<QString> RecusaSituacoesFinanceiro(const QString& configuracao) {
    const QString provisao = PosicaoConfiguracao(configuracao, 21).trimmed();
    const QString baixa = PosicaoConfiguracao(configuracao, 22).trimmed();
    if (!baixa.isEmpty() && !provisao.isEmpty() && baixa != provisao)
        return std::nullopt;
    return QStringLiteral("A importação é feita para os lançamentos de provisões e baixas\r\n"
                          "diferenciados através do campo situação no sistema Financeiro.\r\n"
                          "Para que o processo possa prosseguir, defina estas situações\r\n"
                          "acessando o cadastro de empresas e escolhendo a aba Financeiro.");
}

CondicaoSql CondicaoPagarReceber(QChar tipo, bool baixa, const QString& configuracao, int loteOrigem,
                                 bool tabelaSimples) {
    // The prefix keeps the four blocks' parameter names apart in one UNION: payables settlement
    // "PB", payables provision "PV", receivables settlement "RB", receivables provision "RV" (e.g.
    // :PBSIT, :RVLOTE).
    const QString p = QString(tipo.toUpper()) + (baixa ? u'B' : u'V');
    const bool pagar = tipo.toUpper() == u'P';
    CondicaoSql c;
    c.texto = QStringLiteral("(SIT_LAN = :%1SIT)").arg(p);
    c.parametros[p + QStringLiteral("SIT")] = PosicaoConfiguracao(configuracao, baixa ? 22 : 21).trimmed();
    // Settlements are taken by their entry date and provisions by their due date.
    c.texto += QStringLiteral(" AND (%1 BETWEEN :DATA1 AND :DATA2)").arg(baixa ? QStringLiteral("DAT_LAN") : QStringLiteral("VEN_LAN"));
    // Only the plain table holds several batches, so only it needs the batch column; a batch's own
    // table is selected whole.
    if (tabelaSimples && loteOrigem > 0) {
        c.texto += QStringLiteral(" AND (LOT_LAN = :%1LOTE)").arg(p);
        c.parametros[p + QStringLiteral("LOTE")] = loteOrigem;
    }
    // Besides blank or null origins, payables accept MAI plus CMP (settlements) or GMP
    // (provisions); receivables bind GMR to both names.
    c.texto += QStringLiteral(" AND (ORL_LAN = '' OR ORL_LAN IS NULL OR ORL_LAN = :%1O1 OR ORL_LAN = :%1O2)").arg(p);
    c.parametros[p + QStringLiteral("O1")] = pagar ? QStringLiteral("MAI") : QStringLiteral("GMR");
    c.parametros[p + QStringLiteral("O2")] = pagar ? (baixa ? QStringLiteral("CMP") : QStringLiteral("GMP")) : QStringLiteral("GMR");
    return c;
}

// Blank gives 0 (no source batch) and one to three digits give their value ("007" gives 7);
// anything else, such as "1234" or "1a", gives nothing.
std::optional<int> LoteDeOrigem(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,3}$"));
    if (!digitos.match(t).hasMatch())
        return std::nullopt;
    return t.toInt();
}

QString MensagemLoteDeOrigemInvalido() {
    return QStringLiteral("Lote do Financeiro inválido: informe até 3 dígitos.");
}

ConsultaFinanceiro ConsultaPagarReceber(const QString& pasta, const FiltroImportacao& filtro,
                                        const QString& configuracao, TipoFinanceiro tipo, int loteOrigem) {
    ConsultaFinanceiro c;
    ColunasDoFiltro colunas;
    colunas.contas = {QStringLiteral("CDE_LAN"), QStringLiteral("CCR_LAN")};
    // A record tied to a cheque passes whatever its accounts: the cheques
    // pass looks its settlement up here.
    colunas.alemDasContas = QStringLiteral("NOP_LAN > 0");
    // The history, revenue/expense and cost-centre filters test the record's own columns.
    colunas.historicos = {QStringLiteral("CON_LAN")};
    colunas.receitas = {QStringLiteral("RED_LAN")};
    colunas.centros = {QStringLiteral("CEN_LAN")};
    const CondicaoSql filtros = CondicaoDoFiltro(filtro, colunas);
    // The filter parameters are joined once, since every block shares the same names.
    junta(c.sql, filtros);
    uneBlocos(c, pasta, tipo, loteOrigem, QStringLiteral("TbLan"), QStringLiteral("Tbll"),
              [&](QChar t, const QString& tabela, bool simples) {
                  // Settlements first, then provisions.
                  QStringList blocos;
                  for (const bool baixa : {true, false}) {
                      const CondicaoSql condicao = CondicaoPagarReceber(t, baixa, configuracao, loteOrigem, simples);
                      // Each block's condition adds its own prefixed parameters to the shared
                      // query.
                      junta(c.sql, condicao);
                      blocos << comFiltros(
                          QStringLiteral("SELECT NUM_LAN, VEN_LAN, CON_LAN, HIS_LAN, VAL_LAN, NOP_LAN, CDE_LAN, "
                                         "CCR_LAN, SIT_LAN, CEN_LAN, DAT_LAN, RED_LAN, '%1' AS TIPO, NF_LAN, CCF_LAN "
                                         "FROM %2 WHERE (%3)")
                              .arg(QString(t), tabela, condicao.texto),
                          filtros);
                  }
                  return blocos;
              },
              QStringLiteral("TIPO, VEN_LAN, NUM_LAN"));
    return c;
}

// With vinculo false it selects the main rows (VIN_LCT zero or null); with true, the rows linked
// to :VINC, which the caller binds to one main row's NUM_LCT before each opening.
ConsultaFinanceiro ConsultaPreparados(const FiltroImportacao& filtro, TipoFinanceiro tipo, bool vinculo) {
    ConsultaFinanceiro c;
    c.tabelas << QStringLiteral("TBLCTFN");
    const CondicaoSql origem = origens(tipo, QStringLiteral("FNP"), QStringLiteral("FNR"));
    ColunasDoFiltro colunas;
    // Prepared rows are filtered on their debit-side history and cost centre only.
    colunas.historicos = {QStringLiteral("CHD_LCT")};
    colunas.centros = {QStringLiteral("CCD_LCT")};
    const CondicaoSql filtros = CondicaoDoFiltro(filtro, colunas);
    junta(c.sql, origem);
    junta(c.sql, filtros);
    c.sql.texto = QStringLiteral("SELECT NUM_LCT, COR_LCT, ORL_LCT, DAT_LCT, VAL_LCT, RED_LCT, CFD_LCT, CFC_LCT, "
                                 "CCD_LCT, CCC_LCT, CHD_LCT, HVD_LCT, CHC_LCT, HVC_LCT FROM TBLCTFN\n"
                                 "WHERE (") +
                  origem.texto + QStringLiteral(") AND (DAT_LCT BETWEEN :DATA1 AND :DATA2)");
    c.sql.texto = comFiltros(c.sql.texto, filtros);
    c.sql.texto += vinculo ? QStringLiteral(" AND (VIN_LCT = :VINC)") : QStringLiteral(" AND (VIN_LCT = 0 OR VIN_LCT IS NULL)");
    c.sql.texto += QStringLiteral("\nORDER BY DAT_LCT, NUM_LCT");
    return c;
}

ConsultaFinanceiro ConsultaCheques(const QString& pasta, const FiltroImportacao& filtro, TipoFinanceiro tipo,
                                   int loteOrigem, bool porVencimento) {
    ConsultaFinanceiro c;
    ColunasDoFiltro colunas;
    colunas.contas = {QStringLiteral("CCT_CHQ")};
    // Cheques carry no standard history or revenue/expense code, so only their account and cost
    // centre are filtered.
    colunas.historicos.clear();
    colunas.receitas.clear();
    colunas.centros = {QStringLiteral("CEN_CHQ")};
    const CondicaoSql filtros = CondicaoDoFiltro(filtro, colunas);
    junta(c.sql, filtros);
    uneBlocos(c, pasta, tipo, loteOrigem, QStringLiteral("TbChq"), QStringLiteral("Tbcl"),
              [&](QChar t, const QString& tabela, bool simples) {
                  QString bloco = QStringLiteral("SELECT LAN_CHQ, VEN_CHQ, HIS_CHQ, VAL_CHQ, NOP_CHQ, CCT_CHQ, DAT_CHQ, "
                                                 "NUM_CHQ, CEN_CHQ, '%1' AS TIPO FROM %2 "
                                                 "WHERE (CCT_CHQ IS NOT NULL AND CCT_CHQ <> '')")
                                      .arg(QString(t), tabela);
                  // Both kinds' blocks bind the same LOTECHQ name with the same value, so
                  // inserting it twice is harmless.
                  if (simples && loteOrigem > 0) {
                      bloco += QStringLiteral(" AND (LOT_CHQ = :LOTECHQ)");
                      c.sql.parametros.insert(QStringLiteral("LOTECHQ"), loteOrigem);
                  }
                  // The cheque's date column follows the option: due date or issue date.
                  bloco += porVencimento ? QStringLiteral(" AND (VEN_CHQ BETWEEN :DATA1 AND :DATA2)")
                                         : QStringLiteral(" AND (DAT_CHQ BETWEEN :DATA1 AND :DATA2)");
                  return QStringList{comFiltros(bloco, filtros)};
              },
              QStringLiteral("TIPO, VEN_CHQ, LAN_CHQ"));
    return c;
}

std::optional<QString> ImportaFinanceiro::recusa(const QString&, const QString& configuracao) const {
    if (const auto motivo = RecusaSituacoesFinanceiro(configuracao))
        return motivo;
    // The source batch must fit the three digits of a batch table name, 0 to 999, with 0 meaning
    // none.
    if (m_opcoes.loteOrigem < 0 || m_opcoes.loteOrigem > 999)
        return MensagemLoteDeOrigemInvalido();
    return std::nullopt;
}

void ImportaFinanceiro::executa(ExecucaoImportacao& x) const {
    const AmbienteImportacao& amb = x.ambiente();
    const FiltroImportacao& f = x.filtro();
    const int lote = m_opcoes.loteOrigem;
    const TipoFinanceiro tipo = m_opcoes.tipo;

    RegrasFinanceiro regras;
    regras.dataPadrao = x.dataPadrao();
    regras.lote = x.lote();
    // The settlement situation code is kept to recognise settlement records in the first pass.
    regras.codigoBaixa = PosicaoConfiguracao(amb.configuracao, 22).trimmed();
    regras.historicosSeparados = PosicaoConfiguracao(amb.configuracao, 19) == QStringLiteral("S");
    regras.formatoHistorico = m_opcoes.formatoHistorico;
    regras.chequePorVencimento = m_opcoes.chequePorVencimento;
    regras.plano = PlanoDaConfiguracao(amb.configuracao);
    regras.codigoDoPlano = [&x](const QString& conta) { return x.codigoDoPlano(conta); };
    // Only formats 0 and 4 take the party's name; other formats skip the central-folder lookups.
    const bool comNome = regras.formatoHistorico == 0 || regras.formatoHistorico == 4;
    NomesDasPartes partes(amb.pastaCentral);
    const QString erroConsulta = QStringLiteral("Erro na consulta aos dados:");

    // Query A and query B.
    x.mostra(QStringLiteral("Processando importação de lançamentos..."));
    const ConsultaFinanceiro a = ConsultaPagarReceber(amb.pastaEmpresa, f, amb.configuracao, tipo, lote);
    // No payables or receivables table of the chosen kinds exists, so nothing can be read and the
    // run ends.
    if (a.tabelas.isEmpty())
        throw FimDaImportacao{Situacao::SemLancamentos,
                              QStringLiteral("Tabelas de lançamentos do sistema Financeiro não encontradas!")};
    db::Query lan;
    abre(lan, QStringLiteral("QLan"), amb.pastaEmpresa, a, f, erroConsulta);
    db::Query lanFin;
    abre(lanFin, QStringLiteral("QLanFin"), amb.pastaEmpresa, ConsultaPreparados(f, tipo, false), f, erroConsulta);
    const ConsultaFinanceiro vinculados = ConsultaPreparados(f, tipo, true);

    // With neither records nor prepared entries, the operator may go on with the cheques only; the
    // first pass is then skipped, and no settlement is known to the cheques.
    const bool passaLancamentos = !lan.eof() || !lanFin.eof();
    if (!passaLancamentos &&
        !msg::askYesNo(QStringLiteral("Não há lançamentos para os dados informados.\r\n"
                                      "Deseja continuar o processo e importar apenas os cheques?")))
        throw FimDaImportacao{Situacao::Cancelado, {}};

    // Settlements by kind and operation number, for the cheques pass.
    QHash<QPair<QChar, qint64>, QString> baixas; // with the debit history of their entry
    // This map is the state the cheques pass depends on; it stays empty when the first pass is
    // skipped.
    if (passaLancamentos) {
        // The earlier run of the payables, receivables and prepared entries.
        // The source batch narrows the new selection but not the deletion.
        const bool filtrado = f.estreita() || lote > 0;
        const auto pergunta = [&](int quantidade) {
            return PerguntaReimportacao(quantidade, f.inicio, f.fim, filtrado);
        };
        // With a default date outside the period, the entries it dated count
        // when this run writes their records again (read here only then).
        QSet<QPair<QString, qint64>> relidos;
        // The rows are mapped only on the first call, so a run that never needs this check reads
        // nothing twice; the write loop later rewinds with first().
        bool lidos = false;
        const auto insere = [&](const EntradaFinanceira& e) {
            if (e.grava)
                relidos.insert({e.lancamento.origem, e.lancamento.registroOrigem});
        };
        const auto regravado = [&](const Lancamento& l) {
            if (!lidos) {
                lidos = true;
                for (lan.first(); !lan.eof(); lan.next())
                    insere(MapeiaPagarReceber(lePagarReceber(lan), regras));
                db::Query v;
                for (lanFin.first(); !lanFin.eof(); lanFin.next()) {
                    // Main rows left out carry no linked rows into the set, matching the write
                    // loop below, where their linked rows are not written.
                    const EntradaFinanceira principal = MapeiaPreparado(lePreparado(lanFin), 0, regras);
                    if (!principal.grava)
                        continue;
                    insere(principal);
                    ConsultaFinanceiro c = vinculados;
                    c.sql.parametros.insert(QStringLiteral("VINC"), lanFin.field(QStringLiteral("NUM_LCT")).asInteger());
                    abre(v, QStringLiteral("QLanFinVinc"), amb.pastaEmpresa, c, f,
                         QStringLiteral("Erro na consulta aos dados de vinculos:"));
                    for (v.first(); !v.eof(); v.next())
                        insere(MapeiaPreparado(lePreparado(v), 1, regras));
                }
            }
            // The origin is trimmed because stored codes may keep padding, while the mapped ones
            // are compared as the set holds them.
            return relidos.contains({l.origem.trimmed(), l.registroOrigem});
        };
        // The earlier records and prepared entries are those of origins FP/FR; a refusal cancels
        // the whole run before anything is written.
        if (x.substituiAnteriores(origens(tipo, QStringLiteral("FP"), QStringLiteral("FR")), pergunta, {}, regravado) ==
            ExecucaoImportacao::Reimportacao::Recusada)
            throw FimDaImportacao{Situacao::Cancelado, QStringLiteral("Processo cancelado!")};

        x.mostra(QStringLiteral("Processando importação..."));
        // The count drives the progress of this phase only; the prepared entries restart it with
        // their own total.
        const int total = lan.recordCount();
        int feitos = 0;
        for (lan.first(); !lan.eof(); lan.next()) {
            x.verificaInterrupcao();
            PagarReceber p = lePagarReceber(lan);
            const qint64 operacao = lan.field(QStringLiteral("NOP_LAN")).asInteger();
            if (comNome)
                p.nomeParte = partes.nome(p.tipo, lan.field(QStringLiteral("CCF_LAN")).asInteger());
            EntradaFinanceira e = MapeiaPagarReceber(p, regras);
            // A settlement is remembered even when its record is not written, with its mapped
            // debit history for the cheque tied to it.
            if (operacao != 0 && p.situacao.trimmed() == regras.codigoBaixa)
                baixas.insert({p.tipo, operacao}, e.lancamento.historicoVariavelDebito);
            if (e.grava) {
                x.grava(e.lancamento);
                EntradaGravada(e);
            }
            // Every record read is listed, written or not.
            x.registra(e.registro);
            x.progresso(++feitos, total);
        }

        // The prepared entries: each main row, then its linked rows tied to
        // the number the main row received.
        db::Query vinc;
        // The progress of the prepared entries counts main rows only; linked rows do not advance
        // it.
        const int principais = lanFin.recordCount();
        feitos = 0;
        for (lanFin.first(); !lanFin.eof(); lanFin.next()) {
            x.verificaInterrupcao();
            EntradaFinanceira principal = MapeiaPreparado(lePreparado(lanFin), 0, regras);
            if (principal.grava) {
                x.grava(principal.lancamento);
                EntradaGravada(principal);
            }
            x.registra(principal.registro);
            // The linked rows of a main row left out are listed too: nothing
            // the run read goes unmentioned.
            ConsultaFinanceiro c = vinculados;
            c.sql.parametros.insert(QStringLiteral("VINC"), lanFin.field(QStringLiteral("NUM_LCT")).asInteger());
            abre(vinc, QStringLiteral("QLanFinVinc"), amb.pastaEmpresa, c, f,
                 QStringLiteral("Erro na consulta aos dados de vinculos:"));
            for (vinc.first(); !vinc.eof(); vinc.next()) {
                x.verificaInterrupcao();
                EntradaFinanceira ligado = principal.grava
                                               ? MapeiaPreparado(lePreparado(vinc), principal.lancamento.numero, regras)
                                               : VinculadoSemPrincipal(lePreparado(vinc));
                if (ligado.grava) {
                    x.grava(ligado.lancamento);
                    EntradaGravada(ligado);
                }
                x.registra(ligado.registro);
            }
            x.progresso(++feitos, principais);
        }
    }

    // The cheques: written when tied to no record or to a settlement the
    // first pass read.
    x.mostra(QStringLiteral("Processando importação de cheques..."));
    x.progresso(0, 0);
    const ConsultaFinanceiro c = ConsultaCheques(amb.pastaEmpresa, f, tipo, lote, m_opcoes.chequePorVencimento);
    // Without a cheque table of the chosen kinds the run ends normally, keeping the first pass's
    // entries.
    if (c.tabelas.isEmpty())
        return;
    db::Query cheques;
    abre(cheques, QStringLiteral("QCheques"), amb.pastaEmpresa, c, f, erroConsulta);
    // No cheque in the period also ends the run normally.
    if (cheques.eof())
        return;
    // All cheques are mapped before the replacement, since which earlier entries are replaced
    // depends on which of these are written.
    QList<EntradaFinanceira> entradas;
    QSet<QPair<QString, qint64>> regravados;
    entradas.reserve(cheques.recordCount());
    for (cheques.first(); !cheques.eof(); cheques.next()) {
        const Cheque q = leCheque(cheques);
        const auto baixa = baixas.constFind({q.tipo, q.operacao});
        // A cheque found among the settlements passes that settlement's debit history to its
        // mapping.
        EntradaFinanceira e =
            MapeiaCheque(q, baixa != baixas.cend(), regras, baixa != baixas.cend() ? *baixa : QString());
        if (e.grava)
            regravados.insert({e.lancamento.origem, e.lancamento.registroOrigem});
        entradas << e;
    }
    // Only the earlier cheque entries this run writes again are replaced (by
    // origin and source record): a cheque left out now (its settlement not
    // read, as when only cheques are imported) keeps its earlier entry
    // instead of being lost. A refusal leaves the cheques out.
    const auto substitui = [&](const Lancamento& l) {
        return regravados.contains({l.origem.trimmed(), l.registroOrigem});
    };
    const auto pergunta = [&](int quantidade) { return perguntaCheques(quantidade, f); };
    // Origins FCP/FCR; on refusal the cheques are left out while the entries already written by
    // the first pass stand.
    if (x.substituiAnteriores(origens(tipo, QStringLiteral("FCP"), QStringLiteral("FCR")), pergunta, substitui,
                              substitui) ==
        ExecucaoImportacao::Reimportacao::Recusada)
        return;
    x.mostra(QStringLiteral("Processando importação dos cheques..."));
    int feitos = 0;
    // The mapped entries are written in the query's order, each listed whether written or not.
    for (EntradaFinanceira& e : entradas) {
        x.verificaInterrupcao();
        if (e.grava) {
            x.grava(e.lancamento);
            EntradaGravada(e);
        }
        x.registra(e.registro);
        x.progresso(++feitos, entradas.size());
    }
}
