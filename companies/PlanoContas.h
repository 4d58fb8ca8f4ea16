#pragma once

// The chart of accounts (TbPla) and the managerial chart (TbPlaG): saving an
// account, deleting a group, proposing the next code. The chart windows
// gather the card and call these; every rule is here and tested headless.
//
//   ContaPlano conta;
//   conta.estrutural = "1.1.01.006";
//   conta.nome = "CAIXA";
//   const GravacaoConta r = IncluiConta(TabEmpresa->TbPla, conta, ConfiguracaoNoTbEmp());
//   if (r.resultado == ResultadoConta::Gravada) ...r.reduzido...
//
// A save is one write unit of the central folder: the account, its reduced
// code (numbered inside the unit), the party's back-link and the removal of
// the old one commit together or not at all, and the chart's semaphore is
// given back on every way out. The chart cursor given is only read and
// refreshed: the writes go through cursors of their own, so the data
// module's lock handlers never release the semaphore halfway.

#include "core/ConfigEmpresa.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Table;
}

// ---- Link kinds ("Espécie") ---------------------------------------------------

struct EspecieConta {
    const char* texto;   // as the Espécie list shows it
    const char* tabela;  // party table, nullptr for "Normal"
    const char* chave;   // key column
    const char* nome;    // name column
    const char* coluna;  // back-link column
};
constexpr int QuantidadeEspecies = 17;
// The kind `vinculo` (0..16); "Normal" for any other value.
const EspecieConta& Especie(int vinculo);
QStringList TextosEspecie();
// The link-name label of a kind: "Cliente", "Fornecedor", "Banco",
// "Receitas e Despesas"; empty for "Normal".
QString RotuloVinculo(int vinculo);
// The four back-link columns of the kind's party table.
QStringList ColunasVinculo(int vinculo);

// The party of kind `vinculo` named by `texto` in the central folder: its
// code typed whole, else its name (clients exactly, the others by the
// beginning), case as typed. An empty text names nothing. `atual` is the
// party already chosen: when `texto` is its name, it is kept, so a namesake
// is never linked in its place.
struct PartidaVinculo {
    int codigo = 0;
    QString nome;
};
std::optional<PartidaVinculo> LocalizaParte(int vinculo, const QString& texto, int atual = 0);

// ---- Saving ---------------------------------------------------------------------

// The card of an account. What is std::nullopt is not written (an alteration
// keeps the stored value): the managerial account when its field is off, the
// head-office account when the head office's chart is not open here, the
// referential code when the referential chart is not loaded on this station.
struct ContaPlano {
    QString estrutural;
    QString reduzidoDigitado;     // the typed reduced code (used when not automatic)
    QString nome;
    std::optional<int> tipo;      // TIP_PLA: side; nullopt on a synthetic insert
    int vinculo = 0;              // VIN_PLA
    int codigoVinculo = 0;        // CVN_PLA
    std::optional<QString> gerencial;  // PLAG_PLA
    std::optional<QString> matriz;     // CVM_PLA
    // IND_PLA (list index + 1). Not given: an insertion takes the proposal
    // (NaturezaProposta), an alteration keeps the stored nature.
    std::optional<int> natureza;
    int naturezaManad = 1;        // MAD_PLA: list index + 1
    QDate data;                   // DAT_PLA; today when invalid
    std::optional<QString> referencial; // REF_PLA (already resolved)
};

enum class ResultadoConta {
    Gravada,
    TravaRecusada,    // the operator gave up waiting for the semaphore
    CodigoRecusado,   // the structural code (its message was shown)
    ReduzidoRecusado, // empty, zero or used (its message was shown)
    NaoEncontrada,    // the altered account is gone
    ParteRecusada,    // the party's row is held elsewhere (its message was shown)
    Assinada,         // another live station signed the account (its message was shown)
    Falhou,           // a database failure: nothing written, `erro` says why
};

struct GravacaoConta {
    ResultadoConta resultado = ResultadoConta::Falhou;
    QString codigo;   // structural code saved
    int reduzido = 0; // reduced code saved
    QString erro;
};

// Which chart: the fiscal chart (TbPla/TbPla2, kind "F") or the managerial
// chart (TbPlaG/TbPlaG2, kind "G").
enum class TipoPlano { Fiscal, Gerencial };

// The reduced-code check of a typed text: empty, zero, or in use in the
// chart (read from the database). Empty answer: accepted.
QString RecusaReduzido(db::Table& plano, const QString& texto);

// The mask a new account's code fills: the one of the accounts of its first
// level (the codes of one first level share one mask) or, for a first level
// without accounts yet, the card's (`mascaraDaFicha`, given by the mask
// dialog; empty when the dialog was left). Empty: no mask is known.
QString MascaraDoPrimeiroNivel(db::Table& plano, const QString& codigo, const QString& mascaraDaFicha);
// "Código estrutural inválido!" for a code that does not fill that mask
// (every digit position, the separators where the mask has them) or that
// has no mask at all; empty when it does.
QString RecusaMascaraDoCodigo(db::Table& plano, const QString& codigo, const QString& mascaraDaFicha);

// Whether an insertion stores a reduced code, and whether it is automatic:
// synthetic accounts get one only with position 18; position 16 numbers it.
struct RegraReduzido {
    bool guarda = true;      // false: CDR_PLA 0
    bool automatico = false; // the greatest in the chart + 1
};
RegraReduzido RegraDoReduzido(const QString& estrutural, const ConfiguracaoEmpresa& cfg);

// Inserts a new account: semaphore, code validation (ValidaCodigoEstrutural
// of the chart's kind), reduced code (typed and checked, or numbered inside
// the unit), the row with its check digit (fiscal chart), the party's
// back-link. `plano` is the chart component the window shows.
GravacaoConta IncluiConta(db::Table& plano, const ContaPlano& conta, const ConfiguracaoEmpresa& cfg,
                          TipoPlano tipo = TipoPlano::Fiscal);

// Alters the account whose structural code is `codigoSalvo` (never found by
// its reduced code, which synthetic accounts share as 0): its columns other
// than the codes, the signature given back, the old party's back-link to it
// removed and the new one written. With `copiaGrupo`, the referential code,
// nature and date are copied to every account of its group (whole levels:
// the group 1 does not hold 10).
GravacaoConta AlteraConta(db::Table& plano, const QString& codigoSalvo, const ContaPlano& conta,
                          bool copiaGrupo = false, TipoPlano tipo = TipoPlano::Fiscal);

// The codes a deletion of `codigo` removes: the account, and for a synthetic
// account every account of its group, in code order.
QStringList ContasDoGrupo(db::Table& plano, const QString& codigo);

// Deletes `codigo` and, for a synthetic account, its whole group in one
// unit under the chart's semaphore, children before the parent: a failure
// deletes nothing. False (with `erro`) on failure.
bool ExcluiConta(db::Table& plano, const QString& codigo, QString* erro = nullptr,
                 TipoPlano tipo = TipoPlano::Fiscal);

// ---- Proposals -------------------------------------------------------------------

// The nature (IND_PLA) proposed for a new account: the one of its nearest
// group in the chart that names one; a first-level account, or one whose
// groups name none, by its first level: 1 assets (1), 2 liabilities (2),
// any other the result (4).
int NaturezaProposta(db::Table& plano, const QString& codigo);

// A fiscal-chart account an import appends (the row `conta`, being
// inserted): the natures its card would propose where the file gave none,
// IND_PLA by NaturezaProposta and MAD_PLA the card's first item.
void PropoeNaturezas(db::Table& conta, const QString& codigo);

// The next code under `prefixo` (the code up to and including its last
// separator, "1.1.01."), `largura` digits wide: the internal code of an
// account request when given, else one above the greatest level under the
// prefix. Nothing when no account begins with the prefix or the number does
// not fit the width.
std::optional<QString> ProximoCodigo(db::Table& plano, const QString& prefixo, int largura,
                                     const QString& codInterno = {});

// The date a card proposes: today's day in the working period's month and
// year ("MM", "YY"), cut to the month's last day; today without a period.
QDate PropostaData(const QDate& hoje, const QString& mes, const QString& ano);

// The file of the head office's chart in DiretorioMatriz: the head office's
// own chart choice (its position 73). Empty without a head office.
QString ArquivoPlanoMatriz(TipoPlano tipo = TipoPlano::Fiscal);

// ---- Referential chart ----------------------------------------------------------

// The official referential chart read from "PlaContSRF.csv": one row per
// line (`CODIGO`, `DESCRICAO`, `DATA_INI`, `DATA_FIN`, `TIPO`), kept as the
// table "CdsPlanRef" of a private folder so the picker can browse it.
// The file is read line by line and bounded by what the official chart can
// be (some thousands of accounts, descriptions of some hundred letters).
inline constexpr qint64 TamanhoMaximoPlanoReferencial = 8 * 1024 * 1024;
inline constexpr int TamanhoMaximoLinhaPlanoReferencial = 2048;

class PlanoReferencial {
public:
    // Reads `arquivo` (Windows-1252, ";" fields) into `pasta`; the previous
    // content is dropped; blank lines are skipped. False (empty chart, `erro`
    // telling why) when the file cannot be read, is over its bounds or holds
    // no account.
    bool carrega(const QString& arquivo, const QString& pasta);
    const QString& erro() const { return erro_; }
    bool carregado() const { return carregado_; }
    int linhas() const { return linhas_; }
    QString pasta() const { return pasta_; }
    // The description of `codigo`; nothing when the chart has no such code.
    std::optional<QString> descricao(const QString& codigo) const;
    // The code part of a field's text ("1.01 - CAIXA" gives "1.01").
    static QString codigoDoTexto(const QString& texto);

private:
    bool carregado_ = false;
    int linhas_ = 0;
    QString pasta_;
    QString erro_;
};
