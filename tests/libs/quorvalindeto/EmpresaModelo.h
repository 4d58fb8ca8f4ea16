/*
 * Builds a small model company on disk and fills its tables directly, for tests of the books
 * library. The constructor does all of it in order. It lays out the folders, saves the program
 * dictionary, creates each table the dictionary defines, then inserts the company, a standard
 * history, the chart and every journal entry. `criaDre` optionally adds a DRE model on top of the
 * same company. `escopo` hands out a `livros::Escopo` pointing at these folders, and `lancamentos`
 * keeps the entries as inserted so tests can check results against them.
 */
#pragma once

// A small company with a known journal, written straight into its tables:
// a chart with synthetic levels, entries with both sides, an entry split
// into counter-entries, a counter-entry whose entry is gone, a closing,
// entries of the secondary chart, before and after the period, and amounts
// whose sum floating point gets wrong.

#include "core/Dicionario.h"
#include "core/Estrutura.h"
#include "libs/quorvalindeto/Livros.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/os/Paths.h"

#include "TestSupport.h"

#include <QDate>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace modelo {

// One TbLct row. A nonzero `vinculo` is the number of the entry this row is a counter-entry of.
// `encerramento` set to 1 marks a closing entry, and `plano` picks the principal chart (1) or the
// secondary one (2).
struct Lancamento {
    int numero;
    QDate data;
    const char* debito;
    const char* credito;
    // Parsed by `Money::parse` in `lanca`, so "1.500,25" means 1500.25.
    const char* valor; // Brazilian notation
    int vinculo = 0;
    int encerramento = 0;
    int plano = 1;
    const char* historico = "";
    int historicoPadrao = 0;
};

class EmpresaModelo {
public:
    // The folders are raiz/Tabelas for the system, then 001 under it for the company and 002 for
    // the chart, histories and cost centres.
    explicit EmpresaModelo(const QString& base) {
        raiz = base + "/dados/";
        sistema = paths::join(raiz, "Tabelas");
        empresa = paths::join(sistema, "001");
        central = paths::join(sistema, "002");
        paths::mkpath(empresa);
        paths::mkpath(central);
        GravaDicionario(sistema, DicionarioDoPrograma());
        for (const char* t : {"TbEmp", "TbOpr", "TbCtd"})
            cria(sistema, t);
        for (const char* t : {"TbLct", "TbNpg"})
            cria(empresa, t);
        for (const char* t : {"TbPla", "TbPlaG", "TbHis", "TbCen"})
            cria(central, t);

        insere(sistema, "TbEmp", {{"cod_emp", 1},
                                  {"nom_emp", "COMERCIO MODELO LTDA"},
                                  {"cgc_emp", "12.345.678/0001-95"},
                                  {"cen_emp", 2}});
        // History 7 is the one entry 3 cites through `historicoPadrao`.
        insere(central, "TbHis", {{"cod_his", 7}, {"nom_his", "PAGAMENTO DE ALUGUEL"}});

        // The third column is the reduced code as text: "0" for synthetic groups, otherwise the
        // account's number, converted with `toInt` on insertion.
        const char* plano[][3] = {
            {"1.0.00.000", "ATIVO", "0"},
            {"1.1.00.000", "ATIVO CIRCULANTE", "0"},
            {"1.1.01.000", "DISPONIVEL", "0"},
            {"1.1.01.001", "CAIXA", "11"},
            {"1.1.01.002", "BANCO MOVIMENTO", "12"},
            {"1.2.00.000", "ATIVO NAO CIRCULANTE", "0"},
            // 1.2.01.000 is missing on purpose: the level is skipped
            {"1.2.01.001", "IMOVEIS", "21"},
            {"2.0.00.000", "PASSIVO", "0"},
            {"2.1.00.000", "PASSIVO CIRCULANTE", "0"},
            {"2.1.01.001", "FORNECEDORES", "31"},
            {"2.3.00.000", "PATRIMONIO LIQUIDO", "0"},
            {"2.3.01.001", "CAPITAL SOCIAL", "41"},
            {"2.3.01.002", "LUCROS ACUMULADOS", "42"},
            {"3.0.00.000", "RESULTADO", "0"},
            {"3.1.01.001", "RECEITA DE VENDAS", "51"},
            {"3.2.01.001", "DESPESA DE ALUGUEL", "61"},
            {"3.2.01.002", "DESPESA SEM MOVIMENTO", "62"},
        };
        for (const auto& c : plano)
            insere(central, "TbPla",
                   {{"CDE_PLA", c[0]}, {"NOM_PLA", c[1]}, {"CDR_PLA", QString(c[2]).toInt()}});

        const QDate a(2024, 1, 1);
        // Entry 3 has only a debit of 800,10. Entries 4 and 5 carry its credits, 500,05 + 300,05 =
        // 800,10, each with `vinculo` 3.
        lancamentos = {
            {1, QDate(2023, 12, 1), "1.1.01.001", "2.3.01.001", "10.000,00"},
            {2, QDate(2024, 1, 10), "1.1.01.002", "3.1.01.001", "1.500,25"},
            // one debit split into two counter-entries
            {3, QDate(2024, 2, 5), "3.2.01.001", "", "800,10", 0, 0, 1, "REF. FEVEREIRO", 7},
            {4, QDate(2024, 2, 5), "", "1.1.01.001", "500,05", 3},
            {5, QDate(2024, 2, 5), "", "1.1.01.002", "300,05", 3},
            {6, QDate(2024, 3, 1), "1.2.01.001", "2.1.01.001", "2.000,00"},
            // managerial accounts only: no fiscal side
            {7, QDate(2024, 3, 1), "", "", "50,00"},
            // the secondary chart's entry
            {8, QDate(2024, 6, 30), "1.1.01.001", "3.1.01.001", "999,00", 0, 0, 2},
            // a counter-entry whose entry was deleted
            {12, QDate(2024, 4, 1), "1.1.01.002", "1.1.01.001", "10,00", 999},
            // an account the chart does not have, under an existing group
            {13, QDate(2024, 4, 2), "1.1.01.009", "1.1.01.001", "5,00"},
            // after the period
            {11, QDate(2025, 1, 5), "1.1.01.001", "3.1.01.001", "77,00"},
        };
        // ten times 0,10: floating point makes 0,9999...
        for (int i = 0; i < 10; ++i)
            lancamentos.push_back({20 + i, QDate(2024, 5, 1 + i), "1.1.01.001", "3.1.01.001", "0,10"});
        // the year-end closing
        lancamentos.push_back({40, QDate(2024, 12, 31), "3.1.01.001", "2.3.01.002", "1.501,25", 0, 1});
        // The closing amounts match the period's movement. Revenue is entry 2's 1.500,25 plus ten
        // times 0,10, which gives 1.501,25; entry 8 (secondary chart) and entry 11 (2025) are left
        // out. The expense is entry 3's 800,10.
        lancamentos.push_back({41, QDate(2024, 12, 31), "2.3.01.002", "3.2.01.001", "800,10", 0, 1});
        (void)a;
        // Entries are inserted in vector order, which is neither number nor date order.
        for (const Lancamento& l : lancamentos)
            lanca(l);
    }

    // A DRE model: revenue, a title over the expenses, the result by lines
    // and the same result by the synthetic result account.
    void criaDre() {
        cria(empresa, "TbDREM");
        cria(empresa, "TbDRED");
        // `ORG_DREM` is stored as the text given, with no conversion.
        const char* linhas[][3] = {{"1.00", "RECEITA BRUTA", "1"},
                                   {"2.00", "DESPESAS OPERACIONAIS", "0"},
                                   {"2.01", "ALUGUEIS", "1"},
                                   {"3.00", "RESULTADO DO EXERCICIO", "2"},
                                   {"4.00", "RESULTADO PELO GRUPO", "1"}};
        for (const auto& l : linhas)
            insere(empresa, "TbDREM", {{"COD_DREM", l[0]}, {"DES_DREM", l[1]}, {"ORG_DREM", l[2]}});
        const char* vinculos[][2] = {
            {"1.00", "3.1.01.001"}, {"2.01", "3.2.01.001"}, {"3.00", "1.00"}, {"3.00", "2.01"}, {"4.00", "3.0.00.000"},
            {"3.00", "3.00"} /* a line never counts itself */};
        for (const auto& v : vinculos)
            insere(empresa, "TbDRED", {{"COD_DRED", v[0]}, {"VIN_DRED", v[1]}});
    }

    // Defaults to the year 2024. The chart and the histories are both read from the central
    // folder.
    livros::Escopo escopo(QDate inicio = QDate(2024, 1, 1), QDate fim = QDate(2024, 12, 31)) const {
        livros::Escopo e;
        e.pastaEmpresa = empresa;
        e.pastaPlano = central;
        e.tabelaPlano = "TbPla";
        e.pastaHistoricos = central;
        e.inicio = inicio;
        e.fim = fim;
        return e;
    }

    void lanca(const Lancamento& l) {
        Money valor;
        // The parse result is not checked. The amount reaches `VAL_LCT` as a double, which is how
        // the ten 0,10 entries carry their rounding error.
        Money::parse(QString::fromUtf8(l.valor), valor);
        insere(empresa, "TbLct",
               {{"NUM_LCT", l.numero},
                {"DAT_LCT", l.data},
                {"CFD_LCT", l.debito},
                {"CFC_LCT", l.credito},
                {"VAL_LCT", valor.toDouble()},
                {"VIN_LCT", l.vinculo},
                {"ENC_LCT", l.encerramento},
                {"LOT_LCT", l.encerramento ? "0" : ""},
                {"PLA_LCT", l.plano},
                {"CHD_LCT", l.historicoPadrao},
                {"HVD_LCT", QString::fromUtf8(l.historico)},
                {"CGD_LCT", QString(l.debito).isEmpty() && QString(l.credito).isEmpty() ? "9.1" : ""}});
    }

    // The assertion returns early from this void function when the dictionary lacks the table. The
    // existence check lets the same table be asked for twice without failing.
    static void cria(const QString& pasta, const QString& nome) {
        const TabelaDicionario* t = DicionarioDoPrograma().find(nome);
        ASSERT_NE(t, nullptr) << nome.toStdString();
        if (!db::Database::instance().exists(pasta, nome))
            db::Database::instance().createTable(pasta, t->def);
    }

    // Opens the table, appends one record, sets each field by its name, and fails the test if the
    // post is refused.
    static void insere(const QString& pasta, const QString& nome, const QVariantMap& valores) {
        db::Table t;
        t.setDatabaseName(pasta);
        t.setTableName(nome);
        t.open();
        t.append();
        for (auto it = valores.begin(); it != valores.end(); ++it)
            t.field(it.key()).setValue(it.value());
        ASSERT_TRUE(t.post());
    }

    // `sistema`, `empresa` and `central` are the paths that `escopo` and every `cria`/`insere`
    // call use.
    QString raiz, sistema, empresa, central;
    std::vector<Lancamento> lancamentos;
};

} // namespace modelo
