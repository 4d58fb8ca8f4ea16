#pragma once

#include "interchange/Importacao.h"
#include "interchange/ImportacaoContas.h"

#include <QHash>

#include <functional>

// The import of the tax books by totals per CFOP: one month of the entry and
// exit records summed per fiscal operation code, proposed as grid lines with
// the accounts and history of the company's CFOP table (TbCnl), edited by
// the operator and written as "LFT" entries. Here the rules without the
// window: the month's period, the source of the sums, the sums themselves
// and which lines are written.

// The last day of `mes` in `ano` by the Gregorian rule (February has 29
// days in years divisible by 4, except centuries not divisible by 400).
int UltimoDiaDoMes(int mes, int ano);

struct PeriodoCfop {
    QDate inicio, fim;
};
// The first and last day of the month; nothing for a month outside 1..12
// or a year outside 1..9999.
std::optional<PeriodoCfop> PeriodoDoMes(int mes, int ano);

// Which tables the sums come from: the detailed books (TBLEC, TBLSC), the
// simplified ones (TBSUM) or none, by the company's type and position 18 of
// its books configuration (lfc_emp).
enum class FonteCfop { Detalhada, Simplificada, Nenhuma };
FonteCfop FonteDosTotais(QChar tipoEmpresa, QChar livrosPequenaEmpresa);

// One sum of the month: entries (debit side) first, then exits (credit).
struct TotalCfop {
    QString cfop;
    Money valor;
    bool entrada = true;
};
// The sums of `pasta` for the period, every value bound; cancelled exits
// ("S") stay out. Throws db::Error when a table cannot be read.
QList<TotalCfop> TotaisPorCfop(const QString& pasta, FonteCfop fonte, const PeriodoCfop& periodo);
// One side only: the entries' sums or the exits'. Throws db::Error also for
// a company whose books are summed nowhere.
QList<TotalCfop> TotaisPorCfop(const QString& pasta, FonteCfop fonte, const PeriodoCfop& periodo, bool entrada);
// What the operator is told when a side's sums cannot be read.
QString FalhaTotaisCfop(bool entrada);

// A grid line as the operator leaves it.
struct LinhaCfop {
    QString cfop, valor, debito, credito, historico, historicoVariavel;
};

// Why a line is or is not written.
enum class MotivoCfop { Gravar, SemCfop, NaoNumerico, Zero, Negativo, ContaSintetica };
// `sintetica` answers whether a structural code is a synthetic account of
// the chart. On Gravar, `valor` receives the amount.
MotivoCfop ClassificaLinhaCfop(const LinhaCfop& linha, const std::function<bool(const QString&)>& sintetica,
                               Money* valor = nullptr);
// The listing's text for a line not written ("" for Gravar).
QString DescricaoMotivoCfop(MotivoCfop motivo);

// The registries the grid's codes are checked against and described by:
// the fiscal chart (TbPla, or TbPla2 by the configuration) and the standard
// histories (TbHis) of the central folder.
struct CadastrosCfop {
    QList<ContaDoPlano> plano;
    QHash<qint64, QString> historicos; // cod_his -> nom_his
    QString configuracao;              // cfg_emp, for how reduced codes are typed
    const ContaDoPlano* conta(const QString& estrutural) const;
};
CadastrosCfop CarregaCadastrosCfop(const QString& pastaCentral, const QString& configuracao);

// An account cell left by the operator: the text, trimmed, resolved as the
// account grid of the imports resolves a typed row (structural code, reduced
// code, beginning of a name); `escolhe` is the picker, asked only when the
// text names no account, answering the chosen structural code or nothing
// when closed. The cell then holds the account's structural code, or is
// cleared (picker closed, an account outside the balance-sheet levels 1 and
// 2, with `mensagem` to show). An empty cell stays as it is.
struct ContaDaCelula {
    QString texto;
    QString mensagem;
};
ContaDaCelula ValidaContaCfop(const QString& digitado, const CadastrosCfop& cadastros,
                              const std::function<std::optional<QString>()>& escolhe);

enum ColunaCfop { ColCfop, ColValor, ColDebito, ColCredito, ColHistorico, ColHistoricoVariavel };

// The checks before a run, line by line from the first (accounts in the
// chart and of levels 1 or 2, the history in TbHis, an account on every line
// with a CFOP, debit and credit apart, and its "Valor" an amount as an
// operator types it, or blank): the first failure, with its line (from 0),
// the cell to go back to and whether it is shown as information.
struct FalhaGradeCfop {
    int linha = 0;
    ColunaCfop coluna = ColCfop;
    QString mensagem;
    bool informacao = false;
};
std::optional<FalhaGradeCfop> ValidaGradeCfop(const QList<LinhaCfop>& linhas, const CadastrosCfop& cadastros);

// What a double click on a line shows: the names of its two accounts and of
// its history (each empty when the cell is empty or names nothing).
QString DescricaoLinhaCfop(const LinhaCfop& linha, const CadastrosCfop& cadastros);

// The origin code of the entries this import writes ("LFT").
QString OrigemPorCfop();
// The mark of a month's run, kept as its entries' source record (COR_LCT):
// year * 100 + month (202402 for February 2024). A re-run of the month finds
// by it exactly what the earlier run wrote, whatever date either was given.
qint64 MarcaDoMesCfop(const QDate& diaDoMes);

// The run: the entries the month's earlier run wrote (its mark; entries an
// earlier version wrote carry none, and are those of origin "LFT" dated in
// the month) are replaced by one entry per line that is written, dated
// `data`, marked with the month, with the line's history on the debit
// side; lines left out are listed "NÃO" with their line number (1 on) as the
// origin record, except blank lines. All or nothing, under the journal's
// lock, as the table imports; Interrompido only when `continua` stopped it
// (asked before each earlier entry taken back and each line). `barra` hears
// the percentage done of each phase, `status` the phase's text.
ResultadoImportacao ImportaTotaisCfop(const AmbienteImportacao& ambiente, const PeriodoCfop& periodo,
                                      const QDate& data, const QList<LinhaCfop>& linhas,
                                      const std::function<bool()>& continua = {},
                                      const std::function<void(int)>& barra = {},
                                      const std::function<void(const QString&)>& status = {});
