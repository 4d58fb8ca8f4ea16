/*
 * Builds the entry window's filter text from the dialog's values. Each condition quotes its value
 * and they are joined with " and ". A working batch's condition goes last and replaces the typed
 * batch. A bad date or a malformed typed batch stops the build, returning only the refused field
 * with an empty text.
 */
#include "entries/FiltroLancamentos.h"

#include "entries/Lancamento.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QStringList>

namespace {

QString literal(QString valor) {
    // Doubling each single quote keeps the value inside its literal: O'Neil becomes 'O''Neil'.
    valor.replace(u'\'', QStringLiteral("''"));
    return u'\'' + valor + u'\'';
}

bool vazia(const QString& texto) {
    const QString t = texto.trimmed();
    return t.isEmpty() || t == QStringLiteral("/  /") || t == QStringLiteral("/");
}

QString data(const QString& texto) {
    // Parsing and reformatting turns an impossible day into an empty string, which MontaFiltro
    // reports as the refused field.
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// An amount in the filter's notation ("1000,00"); empty for 0, no condition.
QString valor(const Money& m) {
    return m.isZero() ? QString() : m.format(QStringLiteral("0.00"));
}

} // namespace

QString CondicaoDoLote(const QString& loteAtual) {
    const QString lote = loteAtual.trimmed();
    return ChaveDeLoteValida(lote) ? QStringLiteral("lot_lct = ") + literal(lote) : QString();
}

ExpressaoFiltro MontaFiltro(const FiltroLancamentos& f, const QString& loteAtual) {
    using Campo = ExpressaoFiltro::Campo;
    ExpressaoFiltro r;
    QStringList c;
    // Dates filter only when both ends are filled; with one blank end there is no date condition.
    // When both ends are bad, the initial date is the one refused.
    if (!vazia(f.dataInicial) && !vazia(f.dataFinal)) {
        const QString ini = data(f.dataInicial), fim = data(f.dataFinal);
        if (ini.isEmpty() || fim.isEmpty()) {
            r.recusado = ini.isEmpty() ? Campo::DataInicial : Campo::DataFinal;
            return r;
        }
        c << QStringLiteral("Dat_Lct >= ") + literal(ini) + QStringLiteral(" and Dat_Lct <= ") + literal(fim);
    }
    if (const QString v = valor(f.valorMinimo); !v.isEmpty())
        c << QStringLiteral("Val_Lct >= ") + literal(v);
    if (const QString v = valor(f.valorMaximo); !v.isEmpty())
        c << QStringLiteral("Val_Lct <= ") + literal(v);
    if (!f.contaDebito.trimmed().isEmpty())
        c << QStringLiteral("CFD_Lct = ") + literal(f.contaDebito.trimmed());
    if (!f.contaCredito.trimmed().isEmpty())
        c << QStringLiteral("CFC_Lct = ") + literal(f.contaCredito.trimmed());
    const QString condicaoLote = CondicaoDoLote(loteAtual);
    // The typed batch is read only without a working batch, and it must pass the same key check.
    if (condicaoLote.isEmpty() && !vazia(f.lote)) {
        if (!ChaveDeLoteValida(f.lote.trimmed())) {
            r.recusado = Campo::Lote;
            return r;
        }
        c << QStringLiteral("Lot_lct = ") + literal(f.lote.trimmed());
    }
    if (!f.centroCusto.trimmed().isEmpty())
        c << QStringLiteral("(CCD_lct = ") + literal(f.centroCusto.trimmed()) + u')';
    // The working batch's condition is never lifted by the dialog.
    if (!condicaoLote.isEmpty())
        c << condicaoLote;
    r.texto = c.join(QStringLiteral(" and "));
    return r;
}
