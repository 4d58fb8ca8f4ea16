#include "interchange/ImportaComercial.h"

#include "entries/Lotes.h"
#include "platform/db/Database.h"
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
    // The prepared row is in the journal's layout; the frame gives number,
    // batch and chart number. The reduced codes are the row's own, even when
    // the chart holds others for its accounts, with their check digits. What
    // the commercial program does not prepare (due and payment dates, the
    // entry window's marks) stays empty.
    LinhaOrigem r;
    r.lancamento = LeLancamentoPreparado(o, AlemDoPreparado::Reduzidos);
    // Written or not, the record names its movement.
    r.tipo = DescricaoMovimento(r.lancamento.origem);
    return r;
}

QString ImportaComercial::tabelaDestino(const QString& lote) const {
    // The frame hands over a key already checked ("NNN/YYYY") or nothing.
    return lote.isEmpty() ? QStringLiteral("TbLct") : TabelaDoLote(lote);
}

std::optional<QString> ImportaComercial::recusa(const QString& pastaEmpresa, const QString&) const {
    if (db::Database::instance().exists(pastaEmpresa, tabelaOrigem()))
        return std::nullopt;
    return QStringLiteral("Arquivo de lançamentos do comercial não encontrado\rProcesso de importação Cancelado!");
}
