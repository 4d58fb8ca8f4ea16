/*
 * Looks up table and index captions in the dictionary tables of the system data module; the
 * caption lookups return an empty string when the module or its table is not open or nothing
 * matches.
 */
#include "core/Descricoes.h"

#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"

namespace {

const QString PrefixoIndice = QStringLiteral("Índice por ");

bool terminaEmExcluidos(const QString& nome) {
    return nome.right(2).toUpper() == QLatin1String("_X");
}

QString semExtensao(const QString& nome) {
    return nome.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? nome.chopped(3) : nome;
}

} // namespace

QString DescricaoTabela(const QString& tabela) {
    if (!TabPadroes || !TabPadroes->TbStr.isOpen())
        return {};
    // A name like "Clientes_x" is looked up as "Clientes", and its caption gets " excluidos"
    // appended.
    const bool excluidos = terminaEmExcluidos(tabela);
    const QString base = excluidos ? tabela.chopped(2) : tabela;
    db::Table& str = TabPadroes->TbStr;
    // This sets the order of the shared TbStr component itself, and findKey then moves that
    // component's current row.
    str.setIndexFieldNames(QStringLiteral("tab_str"));
    if (!str.findKey({base.toUpper()}))
        return {};
    QString descricao = PrimeiraLetraMaiuscula(str.field(QStringLiteral("nom_str")).asString());
    if (excluidos)
        descricao += QStringLiteral(" excluidos");
    return descricao;
}

QString DescricaoTabelaDe(const db::Table& tabela) {
    // A data module's component is known by its own name, whatever file a
    // window gave it (TbLcl on the batch's TbLcl0012024, TbLan on TbLct).
    QString nome;
    if (TabPadroes)
        nome = TabPadroes->nomeDoComponente(&tabela);
    if (nome.isEmpty() && TabEmpresa)
        nome = TabEmpresa->nomeDoComponente(&tabela);
    if (nome.isEmpty())
        nome = semExtensao(tabela.tableName());
    return DescricaoTabela(nome);
}

QString DescricaoIndice(const QString& tabela, const QString& campos) {
    if (!TabPadroes || !TabPadroes->QDesCampo.isOpen())
        return {};
    db::Query& q = TabPadroes->QDesCampo;
    // The dictionary keeps field lists as written; field names know no case.
    if (!q.locate(QStringLiteral("tab_str;cam_str"), {tabela.toUpper(), campos.toUpper()},
                  db::LocateCaseInsensitive))
        return {};
    // The stored caption begins with "Índice por "; cutting that many characters leaves only the
    // menu text, e.g. "Índice por Nome" gives "Nome".
    return q.field(QStringLiteral("des_str")).asString().mid(PrefixoIndice.size());
}

QString CamposDoIndice(const QString& tabela, const QString& descricao) {
    if (!TabPadroes || !TabPadroes->QDesCampo.isOpen())
        return {};
    QString legenda = descricao;
    // Only the first "&" is removed, so "Índice por &Nome" is looked up as "Índice por Nome".
    const int marca = legenda.indexOf(QLatin1Char('&'));
    if (marca >= 0)
        legenda.remove(marca, 1);
    db::Query& q = TabPadroes->QDesCampo;
    if (!q.locate(QStringLiteral("tab_str;des_str"), {tabela.toUpper(), legenda}))
        return {};
    return q.field(QStringLiteral("cam_str")).asString();
}

bool ColunaIndexada(const QString& campo, db::Table& tabela) {
    if (tabela.isOpen())
        tabela.refresh();
    const QString nome = campo.trimmed().toUpper();
    // Each index's fields are joined with ";" and compared uppercased, so "cod_cli" matches an
    // index on COD_CLI alone but not one on "cod_cli;nom_cli".
    for (const db::IndexDef& indice : tabela.indexDefs())
        if (indice.fields.join(QLatin1Char(';')).toUpper() == nome)
            return true;
    return false;
}
