#pragma once

// The accounts and standard histories a client or supplier names for each
// kind of posting that concerns it (the accounting page of both cards). The
// card shows display texts; these held values are what is stored.

#include <QString>
#include <array>

namespace db {
class Dataset;
}

constexpr int KindsContaParte = 8;

// Column stems in the order of the page: Normal, Provisão Financeira, Baixado,
// Multa, Juros, Desconto, Provisão Retenção, Baixa Retenção. The table's
// suffix follows: "ccn" + "_cli", "hpn" + "_for".
inline constexpr std::array<const char*, KindsContaParte> ColunasContaParte = {"ccn", "ccp", "ccb", "ccm",
                                                                              "ccj", "ccd", "ccrp", "ccrb"};
inline constexpr std::array<const char*, KindsContaParte> ColunasHistoricoParte = {
    "hpn", "hpp", "hpb", "hpm", "hpj", "hpd", "hprp", "hprb"};

struct ContasParte {
    std::array<QString, KindsContaParte> conta{};   // structural code (cde_pla), at most 30 characters; empty: none
    std::array<int, KindsContaParte> historico{};   // cod_his; 0: none
    bool operator==(const ContasParte&) const = default;
};

// Reads the sixteen columns of the current row; `sufixo` is "cli" or "for".
ContasParte LeContasParte(db::Dataset& linha, const QString& sufixo);
// Writes the sixteen columns into the row being edited or inserted.
void GravaContasParte(db::Dataset& linha, const QString& sufixo, const ContasParte& contas);
