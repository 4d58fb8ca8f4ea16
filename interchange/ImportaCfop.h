#pragma once

#include "interchange/Importacao.h"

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

// The run: the "LFT" entries of the period are replaced by one entry per
// line that is written, dated `data`, with the line's history on the debit
// side; lines left out are listed "NÃO" with their line number (1 on) as the
// origin record, except blank lines. All or nothing, under the journal's
// lock, as the table imports; Interrompido only when `continua` stopped it.
ResultadoImportacao ImportaTotaisCfop(const AmbienteImportacao& ambiente, const PeriodoCfop& periodo,
                                      const QDate& data, const QList<LinhaCfop>& linhas,
                                      const std::function<bool()>& continua = {});
