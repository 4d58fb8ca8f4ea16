#pragma once

// The headless steps every registry window shares: inserting a row under a
// typed or automatic code, and taking and giving back a row's signature.
//
//   const InclusaoCadastro r = IncluiRegistro(tabela, "cod_his", codigo, "TbHis",
//       [&](db::Table& t) { t.field("nom_his").setString(nome); });
//   if (r.resultado == ResultadoInclusao::JaCadastrado) ...   // "Código já cadastrado"
//
// The registry windows call these; the rules are tested without a window.

#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class Table;
}

enum class ResultadoInclusao {
    Incluido,      // the row is in the table, under `codigo`
    JaCadastrado,  // the code was already used: nothing written
    TravaRecusada, // the operator gave up waiting for the table's semaphore
    Falhou,        // a database failure: nothing written, `erro` says why
};

struct InclusaoCadastro {
    ResultadoInclusao resultado = ResultadoInclusao::Falhou;
    QVariant codigo; // the code used (the automatic one when none was given)
    QString erro;
};

// Fills the new row's fields other than the key.
using PreencheRegistro = std::function<void(db::Table& tabela)>;

// Inserts one row into the open `tabela` as one write unit of its folder:
// takes the semaphore of `nomeTrava` (when not empty), opens the unit, tests
// the code for a duplicate (or, when `codigo` is null, takes the highest
// integer code + 1), appends, fills and posts the row, and commits. The
// semaphore is given back on every exit, success or failure; a failure
// leaves no row behind and the table in browse. Two stations inserting at
// once never get the same automatic code: the unit holds the folder's write
// lock from the number to the commit.
InclusaoCadastro IncluiRegistro(db::Table& tabela, const QString& campoChave, const QVariant& codigo,
                                const QString& nomeTrava, const PreencheRegistro& preenche);

// Puts the cursor on the row whose key is `codigo`: at once when it is on
// it already (keys compared as text), else by a locate. False when no row
// has the key.
bool PosicionaCodigo(db::Table& tabela, const QString& campoChave, const QVariant& codigo);

enum class ResultadoAlteracao {
    Alterado,        // the fields written, the signature given back, committed
    Sumiu,           // the row is gone (another station deleted it)
    Recarregar,      // the signature check asked to reload the row: nothing written
    Desistiu,        // the operator gave the alteration up at the signature check
    EdicaoRecusada,  // the edit was refused (the semaphore given up): nothing written
    NaoGravado,      // the row was not posted: nothing written
};

// The save of an alteration of the row `codigo`: the table re-read and put
// on the row, its signature checked (with its dialogs), then, once the edit
// is granted, one write unit fills the fields, clears the signature
// (`ass_opr` 0) and posts. A failure (db::Error or whatever `preenche`
// throws) leaves nothing written and the table in browse, and propagates.
// `linha`, when given, is the row the card signed (its rowid when the
// signature was taken): inside the unit the row with the code must still be
// that row, signed by this operator; otherwise (a row deleted elsewhere and
// its code taken by a new one, a signature cleared) the update error is
// shown and nothing is written (Desistiu).
ResultadoAlteracao GravaAlteracao(db::Table& tabela, const QString& campoChave, const QVariant& codigo,
                                  const PreencheRegistro& preenche, qint64 linha = 0);
// The same check for a card that signed row `linha` of the code `codigo`
// (see RecusaDoCartao): empty when it is still the card's.
QString RecusaDoCartao(db::Table& tabela, const QString& campoChave, const QVariant& codigo, qint64 linha,
                       bool exclusao = false);

// True when a row with the key `codigo` exists (read from the database, not
// from the cursor's window).
bool CodigoCadastrado(db::Table& tabela, const QString& campoChave, const QVariant& codigo);

// The one conditional update behind every record signature, for the row of
// table `tabela` in folder `pasta` whose `campoChave` is `chave` (as stored):
// AssinaLinha signs it for `operador` where it is free, already his, or
// signed by an operator with no live station (core/Presenca.h), LiberaLinha clears it where it is his. Each answers the rows changed.
int AssinaLinha(const QString& pasta, const QString& tabela, const QString& campoChave, const QVariant& chave,
                qint64 operador);
int LiberaLinha(const QString& pasta, const QString& tabela, const QString& campoChave, const QVariant& chave,
                qint64 operador);

// Takes the signature of the row whose key is `codigo` for CodigoOperador in
// one conditional update (`ass_opr` := the operator where it is free or
// already the operator's). True when the row is now signed by the operator;
// false when another operator holds it or the row is gone. The cursor is
// refreshed so its current row shows the signature.
bool TomaAssinatura(db::Table& tabela, const QString& campoChave, const QVariant& codigo);

// Gives the row's signature back when it is this operator's (another
// operator's stays). True when a signature was cleared; never throws (a
// row whose table went has nothing to give back).
bool DevolveAssinatura(db::Table& tabela, const QString& campoChave, const QVariant& codigo);
