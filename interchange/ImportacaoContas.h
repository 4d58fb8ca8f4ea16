#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The account grid of the table imports ("Contas para importação"): the
// accounts that restrict a run, typed as a structural code, a reduced code
// or the beginning of a name, checked against the chart and against each
// other, and kept per company in a suggestion file (one structural code per
// line, CR LF).

struct ContaDoPlano {
    QString estrutural; // CDE_PLA
    qint64 reduzido = 0; // CDR_PLA
    QString nome;       // NOM_PLA
};

// The chart rows the grid resolves against, in CDE_PLA order: the fiscal
// chart of `pasta` (TbPla, or TbPla2 by the company's configuration).
QList<ContaDoPlano> PlanoDaGrade(const QString& pasta, const QString& configuracao);

// What a typed text is.
enum class TipoTextoConta { Estrutural, Nome, Reduzido, Seletor };
// Two or more "." and nothing else: a structural code; any character other
// than a digit, "." or "-": a name; no "." with digits, where a "-" occurs
// exactly when the company's reduced codes carry their check digit
// (position 17 of cfg_emp "S"): a reduced code; anything else goes to the
// picker.
TipoTextoConta ClassificaTextoConta(const QString& texto, const QString& configuracao);

// The account a typed text names; nothing when it goes to the picker.
std::optional<ContaDoPlano> ResolveTextoConta(const QString& texto, const QList<ContaDoPlano>& plano,
                                              const QString& configuracao);

// Why `candidata` may not go into row `linha` (from 1) of a grid holding
// `codigos` (row 1 first): its first level outside [nivelMinimo, nivelMaximo],
// the same code in another row, a code under another row's account or above
// it. Empty when it may.
QString ConflitoDaConta(const QString& candidata, const QStringList& codigos, int linha, int nivelMinimo,
                        int nivelMaximo);

// The suggestion file: the codes it holds that the chart knows, in order
// (blank lines and codes that left the chart dropped). When the file exists
// but cannot be read, is larger than TamanhoMaximoSugestoes or has a line
// longer than TamanhoMaximoLinhaSugestoes, nothing is taken and `erro` says
// why (naming the line); otherwise `erro` is emptied.
inline constexpr qint64 TamanhoMaximoSugestoes = 1024 * 1024;
inline constexpr int TamanhoMaximoLinhaSugestoes = 256;
QStringList CarregaSugestoes(const QString& arquivo, const QList<ContaDoPlano>& plano, QString* erro = nullptr);
// Rewrites the file whole with the non-blank codes; false when it cannot.
bool SalvaSugestoes(const QString& arquivo, const QStringList& codigos);

// The message of the final check: the first row (from 1) whose code is not
// in the chart; empty when the grid passes (one empty row passes).
QString ValidaGradeContas(const QStringList& codigos, const QList<ContaDoPlano>& plano);
