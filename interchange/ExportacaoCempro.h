#pragma once

// Export to the outside accounting system (ContabMilenium): the chart, the
// cost centres and the entries of a period of one or more companies, in the
// two fixed-position files "CWPlanoContas.exp" (blocks 01, 02, 07) and
// "CWLanc.exp" (block 04), Windows-1252 with CR LF, every line ending with the
// company's tax id.
//
//   PedidoExportacaoCempro p;
//   p.empresas = {1, 4};
//   p.pasta = "/home/escritorio";          // "Exportação ContabMilenium" is made under it
//   p.inicio = QDate(2024, 1, 1); p.fim = QDate(2024, 1, 31);
//   const ResultadoExportacao r = ExportaContabMilenium(p);
//
// Both files are written under temporary names and take their final names
// only when the whole run succeeded: a failure leaves earlier files as they
// were. A code that does not fit its field (a reduced code, a managerial
// account, a cost centre, a one-character field) is written cut, as the
// layout demands, and reported in `avisos`; names and histories are cut
// silently.

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// ---- Text routines of the layout ----------------------------------------------

// The number of the code's first group, 0 to 255 (see the layout's rule).
int PrimeiroGrupo(const QString& codigo);
// The code's groups: every "." or "-" starts the next one, a blank reads "0"; at most 30.
QStringList SeparaGrupos(const QString& codigo);
// "S" when the last group's number is zero or less, "A" otherwise; empty when
// the last group is not a number (the account cannot be classified).
QString TipoConta(const QString& codigo);
// The trimmed text with every "-" made ".".
QString TrocaTracoPorPonto(const QString& texto);
QString RepeteCaractere(QChar caractere, int quantidade);
int DiasDoMes(int mes, int ano);
// True when the text ("dd/mm/yyyy") is a date.
bool DataValida(const QString& texto);


// ---- The run ------------------------------------------------------------------

struct PedidoExportacaoCempro {
    QList<int> empresas; // cod_emp, in the order they are exported
    QString pasta;       // the folder chosen by the operator
    QDate inicio;
    QDate fim;
    QChar separadorDecimal = QLatin1Char(',');
};

// What the window refuses before a run: the message, shown as an error or
// as information, and the field to focus (its objectName; none for the
// company list and the folder).
struct RecusaCempro {
    QString mensagem;
    bool erro = false;
    QString foco;
};
// The window's fields checked and read once into `pedido`, in the order the
// operator is told: at least one company (cod_emp), a folder, the start
// date, the end date ("dd/mm/yyyy").
std::optional<RecusaCempro> LePedidoCempro(const QStringList& empresas, const QString& pasta, const QString& inicio,
                                           const QString& fim, PedidoExportacaoCempro& pedido);

struct ResultadoExportacao {
    bool ok = false;
    QString pastaExportacao; // where the files went (ends without a separator)
    QString erro;            // the failure, already worded for the operator
    QStringList avisos;      // values that did not fit their fields
};

// Progress of a pass: text ("Exportando Plano de Contas.Registro: "), position, maximum.
using ProgressoExportacao = std::function<void(const QString& texto, int posicao, int maximo)>;

ResultadoExportacao ExportaContabMilenium(const PedidoExportacaoCempro& pedido, const ProgressoExportacao& progresso = {});

// Names of the two files.
inline constexpr const char* ArquivoPlanoCempro = "CWPlanoContas.exp";
inline constexpr const char* ArquivoLancamentosCempro = "CWLanc.exp";
// The subfolder the run creates under the chosen folder.
QString SubpastaExportacaoCempro();
