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
    // The source's columns, found by name once per selection.
    enum { DAT, DTV, DTP, VAL, RED, COR, ORL, CFD, CFC, CGD, CGC, CCD, CCC, CHD, HVD, CHC, HVC };
    static thread_local db::FieldIndexes colunas{"dat_lct", "dtv_lct", "dtp_lct", "val_lct", "red_lct", "cor_lct",
                                                 "orl_lct", "cfd_lct", "cfc_lct", "cgd_lct", "cgc_lct", "ccd_lct",
                                                 "ccc_lct", "chd_lct", "hvd_lct", "chc_lct", "hvc_lct"};
    const db::FieldIndexes::Found c = colunas.in(o);
    const auto campo = [&](int k) { return c.field(o, k); };
    const auto texto = [&](int k) { return campo(k).asString().trimmed(); };
    const auto inteiro = [&](int k) { return campo(k).asInteger(); };
    LinhaOrigem r;
    Lancamento& l = r.lancamento;
    l.data = campo(DAT).asDate();
    l.vencimento = campo(DTV).asDate();
    l.pagamento = campo(DTP).asDate();
    l.valor = campo(VAL).asMoney();
    l.receitaDespesa = inteiro(RED);
    l.registroOrigem = inteiro(COR);
    l.origem = texto(ORL);
    l.contaFiscalDebito = texto(CFD);
    l.contaFiscalCredito = texto(CFC);
    l.contaGerencialDebito = texto(CGD);
    l.contaGerencialCredito = texto(CGC);
    l.centroCustoDebito = texto(CCD);
    l.centroCustoCredito = texto(CCC);
    l.historicoDebito = inteiro(CHD);
    l.historicoVariavelDebito = campo(HVD).asString();
    l.historicoCredito = inteiro(CHC);
    l.historicoVariavelCredito = campo(HVC).asString();
    // With a default date, a row due before it stays out; a row without a
    // due date goes in.
    if (dataPadrao && l.vencimento.isValid() && l.vencimento < *dataPadrao)
        r.recusada = true;
    return r;
}
