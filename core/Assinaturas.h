#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace db {
class Table;
}

// Record signatures: every editable table carries the integer column
// `ass_opr`, the code of the operator who holds the row (0 or empty: free).
// Other stations and the other programs of the suite read it, so it is kept
// in the table itself. Before altering or deleting a row a window asks
// VerificaAssinatura; ranges of rows (a batch's entries) are checked, signed
// and released together with the range forms.
//
// A key range is given as key field names and one value per name: the rows
// whose fields equal the values, where a field left empty (NULL) matches a
// value that reads as empty text. The same rule serves checking, signing and
// releasing.

// A signature belongs to the live station that signed it: a row whose
// signing station holds no mark on it (core/Presenca.h) was left by a
// station that died, even while its operator works at another station, and
// every check and signing here takes it as free, without asking. Signing
// marks the row for this station; releasing takes the mark back.
bool AssinaturaAbandonada(const QString& pasta, const QString& tabela, qint64 rowid, qint64 dono);
// The same for the row whose `campoChave` equals `chave`.
bool AssinaturaAbandonada(const QString& pasta, const QString& tabela, const QString& campoChave,
                          const QVariant& chave, qint64 dono);

// The check a save makes inside its write unit, whatever the window did
// before: empty when the row (`rowid` of `tabela` in `pasta`, or the
// table's current row) is unsigned, this operator's, or left by a station
// that died; otherwise the update error naming the holder ("ERRO DE
// ATUALIZAÇÃO ... Registro já modificado pelo usuário ..."), and the save
// writes nothing. It accepts an unsigned row: a save whose card signed its
// row adds RecusaDoCartao (below), for which a row found unsigned was taken
// from it.
QString RecusaDeGravacao(const QString& pasta, const QString& tabela, qint64 rowid);
QString RecusaDeGravacao(db::Table& tabela);
// The same for the row whose `campoChave` equals `chave` (none: empty).
QString RecusaDeGravacao(const QString& pasta, const QString& tabela, const QString& campoChave,
                         const QVariant& chave);

// The check a card's save or deletion makes inside its write unit: the row
// whose `campoChave` equals `chave` must be the row the card signed (`linha`,
// its row identity when it was signed) and still carry `operador`'s
// signature as this station signed it (its signing stamp, core/Presenca.h).
// A row gone, another row that took the key, a signature cleared or
// another's, a row signed since by another station (the same operator at
// another station, or a new row on a deleted row's rowid): the row was taken
// from the card (pulled into a batch, renumbered, taken over), and the
// answer is the update error ("ERRO DE ATUALIZAÇÃO ... Registro já modificado
// ...", with `exclusao` the deletion's) naming the holder; the caller then
// writes nothing. Empty: go ahead.
QString RecusaDoCartao(const QString& pasta, const QString& tabela, const QString& campoChave,
                       const QVariant& chave, qint64 linha, qint64 operador, bool exclusao = false);

// Answers of the checks.
constexpr int AssinaturaLivre = 0;     // go ahead
constexpr int AssinaturaRecarrega = 1; // reload the row and start the operation again
constexpr int AssinaturaDesiste = 2;   // give the operation up

// Modes of the checks.
constexpr int AssinaturaAlteracao = 0;           // before an alteration
constexpr int AssinaturaExclusao = 1;            // before a deletion
constexpr int AssinaturaExclusaoAposAlterar = 2; // the final check right before the delete
constexpr int AssinaturaPropria = 3;             // is the row signed by this operator?

// Name of the operator with code `codigo` (nom_opr of TbOpr), nothing when no
// row has it. The system data module installs it; until then every holder
// reads as "por outro usuário.".
using NomeOperadorAssinatura = std::function<std::optional<QString>(int codigo)>;
void InstalaNomeOperadorAssinatura(NomeOperadorAssinatura nomeOperador);

// Holder text of the messages: "pelo usuário " + name, or "por outro usuário.".
QString TextoDoDetentor(int codigo);

// Check of the current row of `tabela` (see the modes above); asks the
// operator when another operator holds it. A database failure propagates.
int VerificaAssinatura(db::Table& tabela, int modo);

// Clears the current row's signature (edit, 0, post). False when any step
// failed, also when the row is in edit at another cursor or there is no row;
// nothing is shown.
bool LiberaAssinatura(db::Table& tabela);
bool LiberaAssinaturaAtual(db::Table& tabela);

// Signs every row of the key range with CodigoOperador, in one write: only
// when every row of the range is free or already this operator's, so two
// stations never both sign. The one exception is an explicit answer: when
// the range check just before (VerificaAssinaturaRegistros in mode 1, on the
// same range) was answered "Sim" to "Deseja exclui-lo mesmo assim?" for the
// rows of other operators, this signing takes those operators' rows too (the
// batch recovery goes on so). That answer serves one signing; a row held by
// an operator the question did not name still refuses. False when the range
// is empty (nothing shown), or after showing "Erro na assinatura de
// registros!" when a row is held by another operator or the write failed;
// then nothing was signed.
bool AssinaRegistros(db::Table& tabela, const QStringList& campos, const QVariantList& valores);

// Check of every row of the key range, in modes 0 to 2, with the dialogs of
// the single check; a range without rows answers 0. In mode 1 a "Sim" for
// rows of other operators lets the next AssinaRegistros of the range take
// them. Switches the table's filter off (left off); the current row stays. A
// database failure propagates.
int VerificaAssinaturaRegistros(db::Table& tabela, int modo, const QStringList& campos,
                                const QVariantList& valores);

// Clears the signatures of the range that are free or this operator's; rows
// held by others keep theirs. True when the range has rows; false when it has
// none or the write failed (nothing shown). Switches the filter off (left off).
bool LiberaAssinaturaRegistros(db::Table& tabela, const QStringList& campos, const QVariantList& valores);

// Clears every signature of the table `arquivo` in `diretorio` when it has the
// column ass_opr (the maintenance start). The dictionary name and the data
// root are not used. A failure (table locked, folder missing) propagates.
void LimpaAssinaturas(const QString& arquivo, const QString& nomeDicionario, const QString& diretorio,
                      const QString& diretorioRaiz);

// At login: clears every signature of `codigoOperador` that no live station
// holds (left by a station of his that died), in every table with the
// column ass_opr of the system folder and of every company folder, in one
// write unit per folder (one commit, however many rows). Rows his live
// stations hold keep theirs. False when a folder could not be read.
bool LimpaAssinaturasDoOperador(int codigoOperador);

// The field names joined with ";" (the index field list of a key range).
QString JuntaCampos(const QStringList& campos);
