/*
 * Turns one source row of the financial program into an EntradaFinanceira; the row is a payable or
 * receivable, a prepared entry, or a cheque. Each Mapeia function first tests whether the row can
 * be written and, when not, returns a listing-only record from naoGravada. Otherwise base sets
 * date, value, origin, source record and batch, and the function fills accounts, cost centres and
 * histories. codigos then looks up the chart codes through the caller's codigoDoPlano, and conclui
 * sets the totals and the listed record. The writer numbers the entry afterwards and calls
 * EntradaGravada, which runs conclui again so the record shows the written row.
 */
#include "interchange/ImportacaoFinanceiro.h"

namespace {

QString junta(const QString& a, const QString& b) {
    // Trimming after the join drops the space when either side is empty: junta("", "X") gives "X".
    return (a + u' ' + b).trimmed();
}

void codigos(Lancamento& l, const RegrasFinanceiro& r) {
    // The reduced code and check digit are left untouched when the account is blank, no lookup
    // function was given, or the chart does not know the account.
    const auto um = [&](const QString& conta, qint64& reduzido, qint64& digito) {
        if (conta.trimmed().isEmpty() || !r.codigoDoPlano)
            return;
        if (const auto c = r.codigoDoPlano(conta.trimmed())) {
            reduzido = c->first;
            digito = c->second;
        }
    };
    um(l.contaFiscalDebito, l.reduzidoDebito, l.digitoDebito);
    um(l.contaFiscalCredito, l.reduzidoCredito, l.digitoCredito);
    // Every entry that goes through codigos takes the chart number from the rules; cheques skip
    // codigos and set 0 themselves.
    l.plano = r.plano;
}

// The written row's record and totals (the financial records have no
// managerial accounts).
void conclui(EntradaFinanceira& e, const QString& rp) {
    const Lancamento& l = e.lancamento;
    e.grava = true;
    // Each total moves by the full value, and only on a side the entry has.
    e.debito = l.temDebito() ? l.valor : Money();
    e.credito = l.temCredito() ? l.valor : Money();
    // The record is built from the entry as it stands, so codes and number must already be in
    // place. Its managerial accounts are then blanked.
    e.registro = RegistroGravado(l);
    e.registro.CGD_LCT.clear();
    e.registro.CGC_LCT.clear();
    e.registro.R_P = rp;
}

EntradaFinanceira naoGravada(qint64 registro, const QDate& data, Money valor, const QString& rp) {
    EntradaFinanceira e;
    // `grava` stays false and debit and credit stay at their defaults, so the row is listed but
    // changes no total.
    e.registro = RegistroNaoGravado(registro, data, valor);
    e.registro.R_P = rp;
    return e;
}

// What every written row of the financial program takes the same way.
Lancamento base(const QDate& data, Money valor, qint64 registro, const QString& origem,
                qint64 receitaDespesa, const RegrasFinanceiro& r) {
    Lancamento l;
    // A fixed date from the rules overrides the row's own date for every written entry.
    l.data = r.dataPadrao ? *r.dataPadrao : data;
    l.valor = valor;
    l.registroOrigem = registro;
    l.origem = origem;
    l.receitaDespesa = receitaDespesa;
    l.lote = r.lote;
    return l;
}

} // namespace

EntradaFinanceira MapeiaPagarReceber(const PagarReceber& p, const RegrasFinanceiro& r) {
    const QString rp = p.tipo == u'R' ? QStringLiteral("Receber") : QStringLiteral("Pagar");
    if (p.valor == Money() || (p.contaDebito.trimmed().isEmpty() && p.contaCredito.trimmed().isEmpty()) ||
        p.numero <= 0)
        return naoGravada(p.numero, p.data, p.valor, rp);
    EntradaFinanceira e;
    // A row whose situation equals the settlement code is dated by its date; any other row by its
    // due date.
    e.lancamento = base(p.situacao.trimmed() == r.codigoBaixa ? p.data : p.vencimento, p.valor, p.numero,
                        p.tipo == u'P' ? QStringLiteral("FP") : QStringLiteral("FR"), p.receitaDespesa, r);
    Lancamento& l = e.lancamento;
    l.contaFiscalDebito = p.contaDebito;
    l.contaFiscalCredito = p.contaCredito;
    l.centroCustoDebito = l.centroCustoCredito = p.centro;
    l.historicoDebito = p.historico;
    // The history formats of the payables and receivables.
    QString t = p.documento > 0 ? QString::number(p.documento) : QString();
    if (!p.nomeParte.isEmpty())
        t = junta(t, p.nomeParte);
    t = junta(t, p.historicoVariavel);
    const QString docHist = junta(QString::number(p.documento), p.historicoVariavel);
    QString debito = p.historicoVariavel, credito = p.historicoVariavel;
    // Formats 0 and 2 put t or docHist on both sides, and format 4 puts t on debit and docHist on
    // credit. Any other index keeps the plain variable history.
    switch (r.formatoHistorico) {
    case 0:
        debito = credito = t;
        break;
    case 2:
        debito = credito = docHist;
        break;
    case 4:
        debito = t;
        credito = docHist;
        break;
    default:
        break;
    }
    l.historicoVariavelDebito = debito;
    // The credit histories are filled only when the company keeps separate histories; otherwise
    // only the debit side carries one.
    if (r.historicosSeparados) {
        l.historicoCredito = p.historico;
        l.historicoVariavelCredito = credito;
    }
    codigos(l, r);
    conclui(e, rp);
    return e;
}

namespace {

QString tipoDoPreparado(const LancamentoPreparado& p) {
    // Only "FNR" is a receivable; every other origin is listed as "Pagar".
    return p.origem.trimmed() == QStringLiteral("FNR") ? QStringLiteral("Receber") : QStringLiteral("Pagar");
}

} // namespace

EntradaFinanceira VinculadoSemPrincipal(const LancamentoPreparado& p) {
    return naoGravada(p.registro, p.data, p.valor, tipoDoPreparado(p));
}

EntradaFinanceira MapeiaPreparado(const LancamentoPreparado& p, qint64 vinculo, const RegrasFinanceiro& r) {
    const QString rp = tipoDoPreparado(p);
    // A row without its source record has no identity a re-run could find:
    // this import's re-run would write it again, and the payroll import's
    // (whose own entries carry no record) would take it for one of its own.
    if (p.valor == Money() || (p.contaDebito.trimmed().isEmpty() && p.contaCredito.trimmed().isEmpty()) ||
        p.registro <= 0)
        return naoGravada(p.registro, p.data, p.valor, rp);
    EntradaFinanceira e;
    // Only "FNP" becomes origin "FP"; any other origin becomes "FR".
    e.lancamento = base(p.data, p.valor, p.registro,
                        p.origem.trimmed() == QStringLiteral("FNP") ? QStringLiteral("FP") : QStringLiteral("FR"),
                        p.receitaDespesa, r);
    Lancamento& l = e.lancamento;
    l.contaFiscalDebito = p.contaDebito;
    l.contaFiscalCredito = p.contaCredito;
    l.centroCustoDebito = p.centroDebito;
    l.centroCustoCredito = p.centroCredito;
    l.historicoDebito = p.historicoDebito;
    l.historicoVariavelDebito = p.historicoVariavelDebito;
    if (r.historicosSeparados) {
        l.historicoCredito = p.historicoCredito;
        l.historicoVariavelCredito = p.historicoVariavelCredito;
    }
    // 0 for the main row; a linked row carries the number the writer gave its main row.
    l.vinculo = vinculo;
    codigos(l, r);
    conclui(e, rp);
    return e;
}

EntradaFinanceira MapeiaCheque(const Cheque& c, bool baixaEncontrada, const RegrasFinanceiro& r,
                               const QString& historicoDaBaixa) {
    const QString rp = c.tipo == u'R' ? QStringLiteral("Cheque Receber") : QStringLiteral("Cheque Pagar");
    // A cheque tied to an operation is written only when its settlement was found, while one with
    // operation 0 needs none. A cheque without its record number is never written.
    if ((c.operacao != 0 && !baixaEncontrada) || c.lancamento <= 0)
        return naoGravada(c.lancamento, c.data, c.valor, rp);
    EntradaFinanceira e;
    // Dated by due date or by its own date, per the rules; cheques carry revenue/expense code 0.
    e.lancamento = base(r.chequePorVencimento ? c.vencimento : c.data, c.valor, c.lancamento,
                        c.tipo == u'P' ? QStringLiteral("FCP") : QStringLiteral("FCR"), 0, r);
    Lancamento& l = e.lancamento;
    // A received cheque enters the account, a paid one leaves it.
    if (c.tipo == u'R')
        l.contaFiscalDebito = c.conta;
    else if (c.tipo == u'P')
        l.contaFiscalCredito = c.conta;
    l.centroCustoDebito = l.centroCustoCredito = c.centro;
    // Example: numero 45 and an empty history give "Nº Cheque: 45,", since trimmed drops only the
    // trailing space.
    const QString numeroCheque = (QStringLiteral("Nº Cheque: ") + QString::number(c.numero) + QStringLiteral(", ") + c.historico).trimmed();
    // Format 3 uses the cheque text. Format 4 puts the settlement's history before it, joined by "
    // - ", or uses the cheque text alone when that history is blank. Any other format leaves the
    // debit variable history empty.
    if (r.formatoHistorico == 3)
        l.historicoVariavelDebito = numeroCheque;
    else if (r.formatoHistorico == 4)
        l.historicoVariavelDebito = historicoDaBaixa.trimmed().isEmpty()
                                        ? numeroCheque
                                        : historicoDaBaixa.trimmed() + QStringLiteral(" - ") + numeroCheque;
    // With separate histories the credit side gets the cheque's raw history, without the number.
    if (r.historicosSeparados)
        l.historicoVariavelCredito = c.historico;
    l.plano = 0; // cheques carry no chart codes
    // conclui runs without codigos, so the record keeps the entry's default reduced codes and
    // check digits.
    conclui(e, rp);
    return e;
}

void EntradaGravada(EntradaFinanceira& e) {
    // R_P is read before conclui rebuilds the record, which would otherwise drop it; `grava` and
    // the totals are set again too.
    const QString rp = e.registro.R_P;
    conclui(e, rp);
}
