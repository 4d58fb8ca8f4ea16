/*
 * Rules behind the entry card and its grid: default and proposed entry dates, checks of due and
 * payment dates, the working batch's fixed accounts, cost centre and period read from TbCtl,
 * guards against changing closing entries or entries made under the other chart, the grid's
 * columns, titles and keys, and the card's field order and Enter navigation. Most functions decide
 * over values the window passes in; the few that read take a company folder and run one query each
 * (the linked managerial account takes two). Results are mostly an empty string for accepted and a
 * message otherwise, or nullopt for "leave the field as it is".
 */
#include "entries/RegrasCartao.h"

#include "core/CodigosConta.h"
#include "core/ConfigEmpresa.h"
#include "core/Periodo.h"
#include "entries/Lancamento.h"
#include "platform/db/Query.h"
#include "platform/text/Dates.h"

namespace {

// A blank batch key returns empty without a query, as does a key missing from the register. The
// query selects only GRD_LOT, GRC_LOT and CCD_LOT, so `campo` is one of those; the value comes
// back trimmed.
QString campoDoLote(const QString& pasta, const QString& lote, const QString& campo) {
    if (lote.trimmed().isEmpty())
        return {};
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT GRD_LOT, GRC_LOT, CCD_LOT FROM TbCtl WHERE NUM_LOT = :LOTE"));
    q.setParam(QStringLiteral("LOTE"), lote.trimmed());
    q.open();
    return q.eof() ? QString() : q.field(campo).asString().trimmed();
}

} // namespace

// The day is clamped to the month's last day: today the 31st, month 2, year 2024 gives 29 Feb
// 2024; a pinned day 31 in month 4 gives the 30th. A month outside 1..12 or a year below 1 gives
// an invalid date.
QDate DataPadraoDoPeriodo(const QDate& hoje, int mes, int ano, int diaFixado) {
    if (mes < 1 || mes > 12 || ano <= 0)
        return {};
    const int ultimo = QDate(ano, mes, 1).daysInMonth();
    const int dia = diaFixado > 0 ? diaFixado : hoje.day();
    return QDate(ano, mes, qMin(dia, ultimo));
}

// An invalid entry date skips the ordering check, and a due date on the same day as the entry
// passes. RecusaDoVencimento tells the two refusals apart by the word "anterior" in the second.
QString VerificaVencimento(const QDate& data, const DataDigitada& vencimento) {
    if (!vencimento.valida())
        return QStringLiteral("Data de Vencimento inválida");
    if (data.isValid() && data > vencimento.data)
        return QStringLiteral("Data de Vencimento não pode ser anterior a Data do Lançamento");
    return {};
}

// An empty payment date is accepted. A filled one that is invalid, or any filled one when the
// entry date is invalid, gives "Data inválida", which RecusaDoPagamento compares exactly.
QString VerificaPagamento(const QDate& data, const DataDigitada& pagamento) {
    if (!pagamento.preenchida)
        return {};
    if (!pagamento.valida() || !data.isValid())
        return QStringLiteral("Data inválida");
    if (data > pagamento.data)
        return QStringLiteral("Data do Pagamento não pode ser menor que a Data do Lançamento");
    return {};
}

// Both ends are inclusive: period 1..31 Mar with a current date of 15 Apr, or an invalid current
// date, proposes 1 Mar. Without both period dates nothing is proposed.
QDate DataPropostaNoLote(const QDate& atual, const QDate& inicio, const QDate& fim) {
    if (!inicio.isValid() || !fim.isValid())
        return {};
    return atual.isValid() && atual >= inicio && atual <= fim ? atual : inicio;
}

// The first closing by NUM_ENC whose period covers the date, ends inclusive; nullopt for an
// invalid date or when no closing covers it.
std::optional<QString> GrupoEncerradoNaData(const QString& pasta, const QDate& data) {
    if (!data.isValid())
        return std::nullopt;
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT GRU_ENC FROM TbEnc"));
    q.addLine(QStringLiteral("WHERE INI_ENC <= :DATA AND FIM_ENC >= :DATA"));
    q.addLine(QStringLiteral("ORDER BY NUM_ENC"));
    q.setParam(QStringLiteral("DATA"), data);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(QStringLiteral("GRU_ENC")).asString().trimmed();
}

QString AvisoEncerramento(const QString& grupo) {
    return QStringLiteral(
               "A data informada compreende o período do encerramento\r\nde exercício para o grupo ") +
           grupo;
}

// 'D' reads the debit column; any other side reads the credit one.
QString ContaOuGrupoDoLote(const QString& pasta, const QString& lote, QChar lado) {
    return campoDoLote(pasta, lote, lado == u'D' ? QStringLiteral("GRD_LOT") : QStringLiteral("GRC_LOT"));
}

// A group (synthetic code) is not filled into the field, only an analytic account.
QString ContaFixadaDoLote(const QString& pasta, const QString& lote, QChar lado) {
    const QString conta = ContaOuGrupoDoLote(pasta, lote, lado);
    return conta.isEmpty() || ContaSintetica(conta) ? QString() : conta;
}

// Nothing is refused when no account is fixed or the field is blank. An analytic fixed account
// must equal the trimmed account exactly; a group admits what ContaDoGrupo accepts under it.
QString RecusaContaDoLote(const QString& fixada, const QString& conta) {
    const QString a = conta.trimmed();
    if (fixada.isEmpty() || a.isEmpty())
        return {};
    if (!ContaSintetica(fixada))
        return fixada == a ? QString()
                           : QStringLiteral("Erro:\r\nA conta informada ") + a +
                                 QStringLiteral(" não é a mesma fixada no cadastro") + QStringLiteral("\r\n") +
                                 QStringLiteral("do lote em uso ") + fixada;
    return ContaDoGrupo(fixada, a) ? QString()
                                   : QStringLiteral("Erro:\r\nA conta informada ") + a +
                                         QStringLiteral(" não pertence ao grupo") + QStringLiteral("\r\n") +
                                         QStringLiteral("fixado no cadastro do lote em uso ") + fixada;
}

// Only the debit cost centre column is read.
QString CentroCustoDoLote(const QString& pasta, const QString& lote) {
    return campoDoLote(pasta, lote, QStringLiteral("CCD_LOT"));
}

// Fills the account only under a selected batch and only into an empty field; a typed account is
// never replaced.
QString ContaDoLoteAoEntrar(const QString& pasta, const QString& lote, QChar lado, const QString& atual) {
    if (lote.trimmed().isEmpty() || !atual.trimmed().isEmpty())
        return {};
    return ContaFixadaDoLote(pasta, lote, lado);
}

QString CentroCustoDoLoteAoEntrar(const QString& pasta, const QString& lote, const QString& atual) {
    if (lote.trimmed().isEmpty() || !atual.trimmed().isEmpty())
        return {};
    return CentroCustoDoLote(pasta, lote);
}

// Two flags pick one of four chart tables: managerial or fiscal, secondary or main.
QString PlanoDaFicha(const ConfiguracaoEmpresa& cfg, bool gerencial) {
    const bool secundario = cfg.planoSecundario();
    if (gerencial)
        return secundario ? QStringLiteral("TbPlaG2") : QStringLiteral("TbPlaG");
    return secundario ? QStringLiteral("TbPla2") : QStringLiteral("TbPla");
}

// Only fills an empty managerial field once the fiscal account is typed. The fiscal chart's
// PLAG_PLA link is read first, then looked up in the managerial chart, so a link that is not there
// gives empty; the code is returned as stored, untrimmed.
QString GerencialLigadaAoDeixar(const QString& pastaCentral, const ConfiguracaoEmpresa& cfg, const QString& conta,
                                const QString& gerencialAtual) {
    if (conta.trimmed().isEmpty() || !gerencialAtual.trimmed().isEmpty())
        return {};
    // nullopt when the chart has no row with that code.
    const auto le = [&](bool gerencial, const QString& campo, const QString& codigo) {
        db::Query q;
        q.setDatabaseName(pastaCentral);
        q.addLine(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + PlanoDaFicha(cfg, gerencial) +
                  QStringLiteral(" WHERE CDE_PLA = :CONTA"));
        q.setParam(QStringLiteral("CONTA"), codigo);
        q.open();
        return q.eof() ? std::optional<QString>() : q.field(campo).asString();
    };
    const QString ligada = le(false, QStringLiteral("PLAG_PLA"), conta).value_or(QString()).trimmed();
    if (ligada.isEmpty())
        return {};
    return le(true, QStringLiteral("CDE_PLA"), ligada).value_or(QString());
}

// Refuses when the entry's chart differs from the company's current one; the message names the
// entry's chart (under a secondary current chart, "principal") and puts `acao` as the verb.
QString GuardaDoPlano(const ConfiguracaoEmpresa& cfg, const Lancamento& l, const QString& acao) {
    const bool secundario = cfg.planoSecundario();
    if (secundario == l.planoSecundario())
        return {};
    return QStringLiteral("Este Lançamento Foi Feito pelo plano de contas ") +
           (secundario ? QStringLiteral("principal") : QStringLiteral("Secundário")) +
           QStringLiteral("!\r\nAltere seu plano de contas para ") + acao +
           QStringLiteral(" este lançamento!");
}

// The chart guard comes first. The closing-entry refusal is skipped when flag 67 is set or the
// card works under a batch.
QString GuardaAlteracao(const ConfiguracaoEmpresa& cfg, const Lancamento& l, bool comLote) {
    if (QString m = GuardaDoPlano(cfg, l, QStringLiteral("alterar")); !m.isEmpty())
        return m;
    if (!cfg.marcado(67) && !comLote && l.deEncerramento())
        return QStringLiteral("Impossível alterar lançamento gerado por encerramento de exercício!");
    return {};
}

// Unlike a change, a deletion has no chart guard and flag 67 does not lift the refusal.
QString GuardaExclusao(const Lancamento& l, bool comLote) {
    if (!comLote && l.deEncerramento())
        return QStringLiteral("Impossível excluir lançamento gerado por encerramento de exercício!");
    return {};
}

// Three states: no batch selected (blank key), selected but not in the register (dates left
// invalid), and registered with its dates as stored.
LoteDoCartao LeLoteDoCartao(const QString& pasta, const QString& lote) {
    LoteDoCartao l;
    l.selecionado = !lote.trimmed().isEmpty();
    if (!l.selecionado)
        return l;
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT INI_LOT, FIM_LOT FROM TbCtl WHERE NUM_LOT = :LOTE"));
    q.setParam(QStringLiteral("LOTE"), lote.trimmed());
    q.open();
    if (q.eof())
        return l;
    l.registrado = true;
    l.inicio = q.field(QStringLiteral("INI_LOT")).asDate();
    l.fim = q.field(QStringLiteral("FIM_LOT")).asDate();
    return l;
}

// Order matters: an invalid date first, then a batch with a full period (inclusive ends), then a
// selected batch missing from the register skips every period check; only otherwise does
// MotivoForaDoPeriodo decide.
QString RecusaDataDoLancamento(const QDate& data, const LoteDoCartao& lote) {
    if (!data.isValid())
        return QStringLiteral("Data inválida!");
    if (lote.periodoCompleto())
        return data >= lote.inicio && data <= lote.fim ? QString() : QStringLiteral("Data fora do período do lote!");
    if (lote.selecionado && !lote.registrado)
        return {};
    return MotivoForaDoPeriodo(data);
}

std::optional<QDate> DataAoEntrar(const EntradaNaData& e) {
    // Under a working batch a new card's entry date falls in the batch's
    // period: the pinned (or typed) date when inside, else the first day.
    if (e.dataDoLancamento && e.inclusao && e.lote.periodoCompleto())
        return DataPropostaNoLote(e.atual, e.lote.inicio, e.lote.fim);
    // An empty field without a working period gets today.
    if (e.vazia && e.mesPeriodo == 0)
        return e.hoje;
    // An edit, or no working period, leaves the date as it is.
    if (e.alteracao || e.mesPeriodo == 0)
        return std::nullopt;
    if (!e.fixada && !e.vazia)
        return std::nullopt; // a date already typed stays
    // Under a working period the date falls in its month; a pinned date keeps its day.
    const QDate d = DataPadraoDoPeriodo(e.hoje, e.mesPeriodo, e.anoPeriodo, e.fixada ? e.diaDigitado : 0);
    // A period with an out-of-range month or year leaves the field alone.
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Re-dates only a pinned, filled date under a working period into that period's month, keeping its
// day where the month has it: day 31 in period 6/2024 gives 30 Jun 2024.
std::optional<QDate> DataFixadaNaNovaFicha(const QDate& hoje, int mesPeriodo, int anoPeriodo, bool fixada,
                                           bool vazia, int diaDigitado) {
    if (!fixada || vazia || mesPeriodo <= 0)
        return std::nullopt;
    const QDate d = DataPadraoDoPeriodo(hoje, mesPeriodo, anoPeriodo, diaDigitado);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Blank text is not kept. Text that does not parse as an amount with two decimals and no sign
// stays for the operator to see; a parsed zero is dropped.
bool ValorFicaAoEntrar(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return false;
    Money valor;
    return !Money::parseTyped(texto, valor, 2, Money::Sign::Refused) || valor != Money();
}

// Skipped when dates are not asked and none was typed. The second member is set only for the
// ordering refusal, the third never.
RecusaDoCampo RecusaDoVencimento(const QDate& data, const DataDigitada& vencimento, bool datasPedidas) {
    if (!datasPedidas && !vencimento.preenchida)
        return {};
    const QString erro = VerificaVencimento(data, vencimento);
    return {erro, erro.contains(QStringLiteral("anterior")), false};
}

// The third member is set only for "Data inválida", never for the ordering refusal.
RecusaDoCampo RecusaDoPagamento(const QDate& data, const DataDigitada& pagamento) {
    const QString erro = VerificaPagamento(data, pagamento);
    return {erro, false, erro == QStringLiteral("Data inválida")};
}

// Flag 67 silences the warning; no closing covering the date gives empty.
QString AvisoEncerramentoNaData(const ConfiguracaoEmpresa& cfg, const QString& pasta, const QDate& data) {
    if (cfg.marcado(67))
        return {};
    const std::optional<QString> grupo = GrupoEncerradoNaData(pasta, data);
    return grupo ? AvisoEncerramento(*grupo) : QString();
}

// A blank credit cost centre takes the debit one as given; otherwise the credit one stays
// untouched.
QString CentroCustoDoCredito(const QString& debito, const QString& credito) {
    return credito.trimmed().isEmpty() && !debito.trimmed().isEmpty() ? debito : credito;
}

// The first Enter breaks the memo's line, a second moves on. On the last memo the card saves only
// with both accounts filled; with one missing it goes to the grid of counter-entries.
EnterNoMemo AposEnterNoMemo(bool segundoEnter, bool ultimoMemo, bool contaDebito, bool contaCredito) {
    if (!segundoEnter)
        return EnterNoMemo::QuebraLinha;
    if (!ultimoMemo)
        return EnterNoMemo::ProximoCampo;
    return contaDebito && contaCredito ? EnterNoMemo::Grava : EnterNoMemo::Grade;
}

// Digits and both separators only, so no sign can be typed.
bool TeclaAceitaNoValor(QChar tecla) {
    return tecla.isDigit() || tecla == u',' || tecla == u'.';
}

// The whole key text is compared: only an apostrophe or a section sign is refused.
bool TeclaAceitaNoHistoricoVariavel(const QString& texto) {
    return texto != QStringLiteral("'") && texto != QStringLiteral("§");
}

// Non-printing keys always pass so editing keys work; the number and delete columns take no typed
// text and the value column only what the value field takes.
bool TeclaAceitaNaGrade(ColunaGrade c, QChar tecla) {
    if (!tecla.isPrint())
        return true;
    if (c == ColunaGrade::Numero || c == ColunaGrade::Excluir)
        return false;
    if (c == ColunaGrade::Valor)
        return TeclaAceitaNoValor(tecla);
    return true;
}

// A due date must pass valida() even when left empty; a payment date only when filled.
QString RecusaDaCelula(ColunaGrade c, const DataDigitada& data) {
    switch (c) {
    case ColunaGrade::Vencimento:
        return data.valida() ? QString() : QStringLiteral("Data de Vencimento inválida!");
    case ColunaGrade::Pagamento:
        return !data.preenchida || data.valida() ? QString() : QStringLiteral("Data de Pagamento inválida!");
    default:
        return {};
    }
}

// A missing or zero value is refused.
QString RecusaDoValorDaCelula(const std::optional<Money>& valor) {
    return valor && *valor != Money() ? QString() : QStringLiteral("Valor inválido!");
}

// The revenue/expense column always edits a code, even when blank; the others edit text when
// blank.
CodigoNaCelula CodigoAoEntrarNaCelula(ColunaGrade c, const QString& codigo) {
    switch (c) {
    case ColunaGrade::ReceitaDespesa:
        return CodigoNaCelula::Codigo;
    case ColunaGrade::Historico:
        return codigo.trimmed().isEmpty() ? CodigoNaCelula::Texto : CodigoNaCelula::Codigo;
    case ColunaGrade::ContaFiscalDebito:
    case ColunaGrade::ContaFiscalCredito:
        return codigo.trimmed().isEmpty() ? CodigoNaCelula::Texto : CodigoNaCelula::ContaFiscal;
    case ColunaGrade::ContaGerencialDebito:
    case ColunaGrade::ContaGerencialCredito:
        return codigo.trimmed().isEmpty() ? CodigoNaCelula::Texto : CodigoNaCelula::ContaGerencial;
    default:
        return CodigoNaCelula::Texto;
    }
}

// The number and delete columns do nothing on Enter. Enter in the date of an empty row saves, the
// second member true only when the grid has more than one row; other cells get the default step.
PassoDaGrade EnterNaGrade(ColunaGrade c, bool linhaVazia, int linhas) {
    if (c == ColunaGrade::Numero || c == ColunaGrade::Excluir)
        return {PassoDaGrade::Destino::Nada, false};
    if (c == ColunaGrade::Data && linhaVazia)
        return {PassoDaGrade::Destino::Grava, linhas > 1};
    return {};
}

AposCelulaAceita DepoisDaCelula(const ConfiguracaoEmpresa& cfg, ColunaGrade c, int linha, int linhas) {
    AposCelulaAceita a;
    if (c == ColunaGrade::Data && cfg.marcado(86)) {
        a.perguntaDatas = true;
        a.colunasSeNao = 3; // past the due and payment dates
    }
    // Repeating the previous row's history needs flag 82 off and a row after the first.
    const bool repete = !cfg.marcado(82) && linha > 0;
    a.repeteHistorico = c == ColunaGrade::CentroCustoCredito && cfg.marcado(46) && repete;
    a.repeteHistoricoVariavel = c == ColunaGrade::Historico && repete;
    if (c != ColunaGrade::HistoricoVariavel)
        a.vai = AposCelulaAceita::Vai::ProximaColuna;
    else if (linha == linhas - 1)
        a.vai = AposCelulaAceita::Vai::NovaLinha;
    else
        a.vai = AposCelulaAceita::Vai::ProximaLinha;
    return a;
}

// With neither flag the grid has 11 columns; flag 86 adds the two dates after Data and flag 46 a
// cost centre after each side's accounts, 15 columns with both.
QList<ColunaGrade> ColunasDaGrade(const ConfiguracaoEmpresa& cfg) {
    using C = ColunaGrade;
    QList<C> c{C::Numero, C::Data};
    if (cfg.marcado(86))
        c << C::Vencimento << C::Pagamento;
    c << C::ReceitaDespesa << C::Valor << C::ContaFiscalDebito << C::ContaGerencialDebito;
    if (cfg.marcado(46))
        c << C::CentroCustoDebito;
    c << C::ContaFiscalCredito << C::ContaGerencialCredito;
    if (cfg.marcado(46))
        c << C::CentroCustoCredito;
    c << C::Historico << C::HistoricoVariavel << C::Excluir;
    return c;
}

// The grid's header texts; a value outside the enum gets an empty title.
QString TituloDaColuna(ColunaGrade c) {
    switch (c) {
    case ColunaGrade::Numero:
        return QStringLiteral("Lançamento");
    case ColunaGrade::Data:
        return QStringLiteral("Data");
    case ColunaGrade::Vencimento:
        return QStringLiteral("Data Vencimento");
    case ColunaGrade::Pagamento:
        return QStringLiteral("Data Pagamento");
    case ColunaGrade::ReceitaDespesa:
        return QStringLiteral("Receita/Despesa");
    case ColunaGrade::Valor:
        return QStringLiteral("Valor");
    case ColunaGrade::ContaFiscalDebito:
        return QStringLiteral("Conta Fiscal Débito");
    case ColunaGrade::ContaGerencialDebito:
        return QStringLiteral("Conta Gerencial Débito");
    case ColunaGrade::CentroCustoDebito:
        return QStringLiteral("Centro de Custos Débito");
    case ColunaGrade::ContaFiscalCredito:
        return QStringLiteral("Conta Fiscal Crédito");
    case ColunaGrade::ContaGerencialCredito:
        return QStringLiteral("Conta Gerencial Crédito");
    case ColunaGrade::CentroCustoCredito:
        return QStringLiteral("Centro de Custos Crédito");
    case ColunaGrade::Historico:
        return QStringLiteral("Histórico Padrão");
    case ColunaGrade::HistoricoVariavel:
        return QStringLiteral("Histórico Variável");
    case ColunaGrade::Excluir:
        return QStringLiteral("Excluir");
    }
    return {};
}

// The other rows of the card's group. A main entry (link below 1) lists the rows linked to its
// number; a counter-entry lists its main entry and its siblings. The row itself is dropped by
// number: number 10 linked to 7 lists every row with VIN_LCT 7 or NUM_LCT 7 but 10, by number.
QList<Lancamento> ContraPartidasDaFicha(const QString& pasta, qint64 numero, qint64 vinculo) {
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT *"));
    q.addLine(QStringLiteral("FROM TbLct LCT"));
    if (vinculo < 1)
        q.addLine(QStringLiteral("WHERE LCT.VIN_LCT = :VINCULO"));
    else
        q.addLine(QStringLiteral("WHERE ((LCT.VIN_LCT = :VINCULO) OR (LCT.NUM_LCT = :VINCULO))"));
    q.addLine(QStringLiteral("ORDER BY LCT.NUM_LCT"));
    q.setParam(QStringLiteral("VINCULO"), vinculo < 1 ? numero : vinculo);
    q.open();
    QList<Lancamento> linhas;
    for (q.first(); !q.eof(); q.next())
        if (Lancamento l = LeLancamento(q); l.numero != numero)
            linhas << l;
    return linhas;
}

// On a card with two histories the grid shows the credit pair only when its variable text is
// filled; otherwise the debit pair.
HistoricoDaLinha HistoricoNaGrade(const Lancamento& l, bool dupla) {
    if (dupla && !l.historicoVariavelCredito.trimmed().isEmpty())
        return {l.historicoCredito, l.historicoVariavelCredito};
    return {l.historicoDebito, l.historicoVariavelDebito};
}

// With both accounts filled the card stands alone and the totals stay zero. Otherwise the live
// rows add to their side and the card's value to the side of its filled account: debit account
// only, value 100, credit rows 60 and 40 give 100 against 100.
TotaisDaFicha SomaDaFicha(bool contaDebito, bool contaCredito, const Money& valor, const QList<ValorDaLinha>& linhas) {
    TotaisDaFicha t;
    if (contaDebito && contaCredito)
        return t;
    for (const ValorDaLinha& l : linhas)
        if (!l.excluida)
            (l.debito ? t.debito : t.credito) += l.valor;
    (contaDebito ? t.debito : t.credito) += valor;
    return t;
}

// Fields open in modes 'i' and 'a'; pins and the date question only in 'i'; the dates also need
// the card to show them.
HabilitacaoDaFicha HabilitacaoNoModo(QChar modo, bool datasNaFicha) {
    HabilitacaoDaFicha h;
    h.campos = modo == u'i' || modo == u'a';
    h.datas = h.campos && datasNaFicha;
    h.pinos = modo == u'i';
    h.datasPedidas = datasNaFicha && modo == u'i';
    return h;
}

// A two-history card puts each side's history after that side's accounts (16 fields); otherwise
// one history pair closes the card (14 fields).
QList<CampoFicha> OrdemDaFicha(bool dupla) {
    using C = CampoFicha;
    QList<C> o{C::Data,     C::Vencimento,        C::Pagamento,           C::ReceitaDespesa, C::Valor,
               C::Vinculo,  C::ContaFiscalDebito, C::ContaGerencialDebito, C::CentroCustoDebito};
    if (dupla)
        o << C::HistoricoDebito << C::HistoricoVariavelDebito;
    o << C::ContaFiscalCredito << C::ContaGerencialCredito << C::CentroCustoCredito;
    if (dupla)
        o << C::HistoricoCredito << C::HistoricoVariavelCredito;
    else
        o << C::HistoricoDebito << C::HistoricoVariavelDebito;
    return o;
}

// Starts after `de`, or at the first field when `de` is nullopt or not in the order (indexOf gives
// -1). An empty recebeFoco lets every field take focus; nullopt when no later field does.
std::optional<CampoFicha> ProximoCampoDaFicha(const EstadoDaFicha& e, std::optional<CampoFicha> de) {
    const QList<CampoFicha> ordem = OrdemDaFicha(e.dupla);
    for (int j = de ? int(ordem.indexOf(*de)) + 1 : 0; j < ordem.size(); ++j)
        if (!e.recebeFoco || e.recebeFoco(ordem[j]))
            return ordem[j];
    return std::nullopt;
}

PassoDaFicha EnterNaFicha(const EstadoDaFicha& e, CampoFicha de) {
    using A = PassoDaFicha::Acao;
    const auto adiante = [&] {
        const std::optional<CampoFicha> proximo = ProximoCampoDaFicha(e, de);
        return proximo ? PassoDaFicha{A::Foco, *proximo} : PassoDaFicha{A::Grava};
    };
    if (de == CampoFicha::HistoricoVariavelDebito || de == CampoFicha::HistoricoVariavelCredito) {
        // The last memo is the credit one on a two-history card, the debit one otherwise.
        const bool ultimo = de == (e.dupla ? CampoFicha::HistoricoVariavelCredito : CampoFicha::HistoricoVariavelDebito);
        switch (AposEnterNoMemo(e.segundoEnterNoMemo, ultimo, e.contaDebito, e.contaCredito)) {
        case EnterNoMemo::QuebraLinha:
            return {A::QuebraLinha, de};
        case EnterNoMemo::ProximoCampo:
            return adiante();
        case EnterNoMemo::Grava:
            return {A::Grava};
        case EnterNoMemo::Grade:
            return {A::Grade};
        }
    }
    // The item and the link always move on: with every later field of the
    // page pinned, to the counter-entries, never to the save.
    if (de == CampoFicha::ReceitaDespesa || de == CampoFicha::Vinculo)
        if (!ProximoCampoDaFicha(e, de))
            return {A::Grade};
    // The date question is asked only after leaving Data on a new card that shows the dates, and
    // only on this path, never from the memos.
    PassoDaFicha p = adiante();
    p.perguntaDatas = de == CampoFicha::Data && e.datasNaFicha && e.inclusao;
    return p;
}
