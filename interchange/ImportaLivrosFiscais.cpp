#include "interchange/ImportaLivrosFiscais.h"

#include "platform/db/Dataset.h"

QString OrigemDoLivro(TipoLivro tipo, QChar tipoEmpresa, bool pagaIPI) {
    const QChar t = tipoEmpresa.toUpper();
    const bool geralOuPequena = t == u'G' || t == u'P';
    switch (tipo) {
    case TipoLivro::Compras:
        return geralOuPequena ? QStringLiteral("LFE") : t == u'M' ? QStringLiteral("LFN") : QString();
    case TipoLivro::Vendas:
        return geralOuPequena ? QStringLiteral("LFS") : t == u'M' ? QStringLiteral("LFM") : QString();
    case TipoLivro::Servicos:
        return QStringLiteral("LFI");
    case TipoLivro::ICMS:
        if (t == u'M')
            return {};
        return t == u'P' && !pagaIPI ? QStringLiteral("LFP") : QStringLiteral("LFA");
    case TipoLivro::IPI:
        return t == u'M' ? QString() : QStringLiteral("LFB");
    case TipoLivro::ISSQN:
        return QStringLiteral("LFQ");
    case TipoLivro::Todos:
        return QStringLiteral("LF");
    }
    return {};
}

std::optional<CondicaoSql> ImportaLivrosFiscais::condicaoOrigem() const {
    if (m_origem.isEmpty())
        return std::nullopt;
    if (m_origem == QStringLiteral("LF"))
        return CondicaoSql{QStringLiteral("SUBSTR(ORL_LCT, 1, 2) = :ORIGEM"), {{QStringLiteral("ORIGEM"), m_origem}}};
    return CondicaoSql{QStringLiteral("ORL_LCT = :ORIGEM"), {{QStringLiteral("ORIGEM"), m_origem}}};
}

LinhaOrigem ImportaLivrosFiscais::linha(db::Dataset& o, const std::optional<QDate>& dataPadrao) const {
    const auto texto = [&](const char* c) { return o.field(QLatin1String(c)).asString().trimmed(); };
    const auto inteiro = [&](const char* c) { return o.field(QLatin1String(c)).asInteger(); };
    LinhaOrigem r;
    Lancamento& l = r.lancamento;
    l.data = o.field(QStringLiteral("dat_lct")).asDate();
    l.vencimento = o.field(QStringLiteral("dtv_lct")).asDate();
    l.pagamento = o.field(QStringLiteral("dtp_lct")).asDate();
    l.valor = o.field(QStringLiteral("val_lct")).asMoney();
    l.receitaDespesa = inteiro("red_lct");
    l.registroOrigem = inteiro("cor_lct");
    l.origem = texto("orl_lct");
    l.contaFiscalDebito = texto("cfd_lct");
    l.contaFiscalCredito = texto("cfc_lct");
    l.contaGerencialDebito = texto("cgd_lct");
    l.contaGerencialCredito = texto("cgc_lct");
    l.centroCustoDebito = texto("ccd_lct");
    l.centroCustoCredito = texto("ccc_lct");
    l.historicoDebito = inteiro("chd_lct");
    l.historicoVariavelDebito = o.field(QStringLiteral("hvd_lct")).asString();
    l.historicoCredito = inteiro("chc_lct");
    l.historicoVariavelCredito = o.field(QStringLiteral("hvc_lct")).asString();
    // With a default date, a row due before it stays out; a row without a
    // due date goes in.
    if (dataPadrao && l.vencimento.isValid() && l.vencimento < *dataPadrao)
        r.recusada = true;
    return r;
}
