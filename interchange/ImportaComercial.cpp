#include "interchange/ImportaComercial.h"

#include "platform/db/Dataset.h"

namespace {

// The commercial program's origin codes, with the kind that reads them and
// the movement type the listing shows.
struct Movimento {
    TipoComercial tipo;
    const char* origem;
    const char* descricao;
};

constexpr Movimento kMovimentos[] = {
    {TipoComercial::Saidas, "CMV", "Vendas"},          {TipoComercial::Saidas, "CMS", "Sucateamento"},
    {TipoComercial::Saidas, "CMO", "Orçamento"},       {TipoComercial::Saidas, "CMI", "Consumo Interno"},
    {TipoComercial::Saidas, "CDC", "Devolução de Compras"}, {TipoComercial::Saidas, "CBS", "Balanço de Saída"},
    {TipoComercial::Entradas, "CMC", "Compras"},       {TipoComercial::Entradas, "CDV", "Devolução de Vendas"},
    {TipoComercial::Entradas, "CBE", "Balanço de Entrada"},
};

} // namespace

QStringList OrigensDoComercial(TipoComercial tipo) {
    QStringList r;
    for (const Movimento& m : kMovimentos)
        if (tipo == TipoComercial::Ambos || m.tipo == tipo)
            r << QString::fromLatin1(m.origem);
    return r;
}

QString DescricaoMovimento(const QString& origem) {
    const QString o = origem.trimmed().toUpper();
    for (const Movimento& m : kMovimentos)
        if (o == QLatin1String(m.origem))
            return QString::fromUtf8(m.descricao);
    return {};
}

std::optional<CondicaoSql> ImportaComercial::condicaoOrigem() const {
    CondicaoSql c;
    QStringList nomes;
    const QStringList origens = OrigensDoComercial(m_tipo);
    for (int i = 0; i < origens.size(); ++i) {
        const QString nome = QStringLiteral("ORIGEM%1").arg(i);
        nomes << u':' + nome;
        c.parametros.insert(nome, origens[i]);
    }
    c.texto = QStringLiteral("ORL_LCT IN (") + nomes.join(QStringLiteral(", ")) + u')';
    return c;
}

LinhaOrigem ImportaComercial::linha(db::Dataset& o, const std::optional<QDate>&) const {
    const auto texto = [&](const char* c) { return o.field(QString::fromLatin1(c)).asString().trimmed(); };
    const auto inteiro = [&](const char* c) { return o.field(QString::fromLatin1(c)).asInteger(); };
    LinhaOrigem r;
    Lancamento& l = r.lancamento;
    l.data = o.field(QStringLiteral("dat_lct")).asDate();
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
    return r;
}
