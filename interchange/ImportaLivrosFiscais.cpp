#include "interchange/ImportaLivrosFiscais.h"

#include "interchange/ImportaCfop.h"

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
    // Every code of the tax-books program; "LFT" begins alike but is this
    // system's own (the totals-per-CFOP import), whose entries name the month
    // they were run for: neither a source row nor an earlier run of this one.
    if (m_origem == QStringLiteral("LF"))
        return CondicaoSql{
            QStringLiteral("SUBSTR(ORL_LCT, 1, 2) = :ORIGEM AND ORL_LCT <> :PORCFOP"),
            {{QStringLiteral("ORIGEM"), m_origem}, {QStringLiteral("PORCFOP"), OrigemPorCfop()}}};
    return CondicaoSql{QStringLiteral("ORL_LCT = :ORIGEM"), {{QStringLiteral("ORIGEM"), m_origem}}};
}

LinhaOrigem ImportaLivrosFiscais::linha(db::Dataset& o, const std::optional<QDate>& dataPadrao) const {
    LinhaOrigem r;
    r.lancamento = LeLancamentoPreparado(o, AlemDoPreparado::Vencimentos);
    const Lancamento& l = r.lancamento;
    // With a default date, a row due before it stays out; a row without a
    // due date goes in.
    if (dataPadrao && l.vencimento.isValid() && l.vencimento < *dataPadrao)
        r.recusada = true;
    return r;
}
