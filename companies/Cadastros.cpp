#include "companies/Cadastros.h"

#include "core/Contexto.h"
#include "platform/db/Query.h"

std::optional<int> EmpresaDoContador(int codigo) {
    db::Query q;
    q.setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
    q.setSql(QStringLiteral("SELECT MIN(cod_emp) N FROM TbEmp WHERE ctd_emp = :C"));
    q.setParam(QStringLiteral("C"), codigo);
    q.open();
    if (q.eof() || q.field(0).isNull())
        return std::nullopt;
    return int(q.field(0).asInteger());
}

#include "core/ContaEmUso.h"
#include "core/Semaforo.h"
#include "core/TabEmpresa.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

namespace {

// The first chart account of the central folder linked to the party `codigo`
// with a link kind from `de` to `ate`; empty when none.
QString contaVinculada(int de, int ate, int codigo) {
    for (const QString& tabela : {QStringLiteral("TbPla"), QStringLiteral("TbPla2")}) {
        if (!db::Database::instance().exists(DiretorioCentral, tabela))
            continue;
        db::Query q;
        q.setDatabaseName(DiretorioCentral);
        q.setSql(QStringLiteral("SELECT MIN(CDE_PLA) C FROM ") + tabela +
                 QStringLiteral(" WHERE VIN_PLA >= :DE AND VIN_PLA <= :ATE AND CVN_PLA = :C"));
        q.setParam(QStringLiteral("DE"), de);
        q.setParam(QStringLiteral("ATE"), ate);
        q.setParam(QStringLiteral("C"), codigo);
        q.open();
        if (!q.eof() && !q.field(0).isNull())
            return q.field(0).asString();
    }
    return {};
}

// The row of `tabela` (in `pasta`) whose `coluna` holds `codigo`, named by its
// `chave`; nothing when the table is missing or no row holds it.
std::optional<QString> linhaQueNomeia(const QString& pasta, const QString& tabela, const QString& coluna,
                                      const QString& chave, int codigo) {
    try {
        if (!db::Database::instance().exists(pasta, tabela))
            return std::nullopt;
    } catch (const db::Error&) {
        return std::nullopt; // a company folder never created holds nothing
    }
    db::Table t;
    t.setDatabaseName(pasta);
    t.setTableName(tabela);
    t.open();
    if (!t.locate(coluna, {codigo}))
        return std::nullopt;
    return t.field(chave).asString().trimmed();
}

// Where an item's code is kept outside the chart: one row per (table,
// column). A registry of the central folder, or a table of every company
// whose registries live there ("TbLcl" standing for each batch's own table).
struct UsoDeItem {
    bool central;
    const char* tabela;
    const char* coluna;
    const char* chave;
    const char* texto; // %1 the row, %2 the company
};

const UsoDeItem UsosDeItem[] = {
    {true, "TbCli", "rec_cli", "cod_cli", "Esta receita/despesa é a receita do cliente %1."},
    {true, "TbFor", "des_for", "cod_for", "Esta receita/despesa é a despesa do fornecedor %1."},
    {false, "TbLct", "RED_LCT", "NUM_LCT", "Esta receita/despesa é usada em lançamentos da empresa %2."},
    {false, "TbLcl", "RED_LCT", "NUM_LCT", "Esta receita/despesa é usada em lançamentos do lote %1 da empresa %2."},
    {false, "TbEnc", "red_enc", "num_enc", "Esta receita/despesa é usada no encerramento %1 da empresa %2."},
};

QString recusa(const QString& onde) {
    return onde + QStringLiteral("\r\nExclusão não permitida!");
}

// The use's text with its row (%1) and company (%2); either may be absent.
QString onde(const char* texto, const QString& linha, const QString& empresa = {}) {
    return QString::fromUtf8(texto).replace(QStringLiteral("%2"), empresa).replace(QStringLiteral("%1"), linha);
}

} // namespace

QString UsoDaContaBancaria(int codigo) {
    // Only chart accounts name a bank account: no client, supplier or entry
    // column holds its code.
    const QString conta = contaVinculada(9, 12, codigo);
    if (conta.isEmpty())
        return {};
    return recusa(QStringLiteral("Esta conta bancária está vinculada à conta %1 do plano de contas.").arg(conta));
}

QString UsoDaReceitaDespesa(int codigo) {
    const QString conta = contaVinculada(13, 16, codigo);
    if (!conta.isEmpty())
        return recusa(QStringLiteral("Esta receita/despesa está vinculada à conta %1 do plano de contas.").arg(conta));
    const QList<EmpresaDaCentral> empresas = EmpresasDaCentral();
    for (const UsoDeItem& uso : UsosDeItem) {
        const QString tabela = QString::fromLatin1(uso.tabela);
        const QString coluna = QString::fromLatin1(uso.coluna);
        const QString chave = QString::fromLatin1(uso.chave);
        if (uso.central) {
            if (const auto linha = linhaQueNomeia(DiretorioCentral, tabela, coluna, chave, codigo))
                return recusa(onde(uso.texto, *linha));
            continue;
        }
        for (const EmpresaDaCentral& e : empresas) {
            const QString empresa = QStringLiteral("%1").arg(e.codigo, 3, 10, QLatin1Char('0'));
            if (tabela != QLatin1String("TbLcl")) {
                if (const auto linha = linhaQueNomeia(e.pasta, tabela, coluna, chave, codigo))
                    return recusa(onde(uso.texto, *linha, empresa));
                continue;
            }
            // Each batch of the company with its own table.
            try {
                if (!db::Database::instance().exists(e.pasta, QStringLiteral("TbCtl")))
                    continue;
            } catch (const db::Error&) {
                continue;
            }
            db::Table ctl;
            ctl.setDatabaseName(e.pasta);
            ctl.setTableName(QStringLiteral("TbCtl"));
            ctl.open();
            for (ctl.first(); !ctl.eof(); ctl.next()) {
                const QString lote = ctl.field(QStringLiteral("NUM_LOT")).asString().trimmed();
                if (!lote.isEmpty() && linhaQueNomeia(e.pasta, NomeTabelaLote(lote), coluna, chave, codigo))
                    return recusa(onde(uso.texto, lote, empresa));
            }
        }
    }
    return {};
}

QString UsoDoContador(int codigo) {
    const std::optional<int> empresa = EmpresaDoContador(codigo);
    if (!empresa)
        return {};
    return QStringLiteral("Este contador é o responsável pela empresa %1 e não pode ser excluído!")
        .arg(*empresa, 3, 10, QLatin1Char('0'));
}

bool ExcluiSemUso(db::Table& tabela, const QStringList& nomes, const std::function<QString()>& uso,
                  QString* recusa) {
    TravasTabelas trava(nomes);
    if (!trava.toma())
        return false;
    db::WriteUnit unidade(tabela.databaseName());
    if (const QString texto = uso(); !texto.isEmpty()) {
        if (recusa)
            *recusa = texto;
        return false; // the unit ends unused
    }
    if (tabela.remove() != db::EditResult::Granted)
        return false;
    unidade.commit();
    return true;
}
