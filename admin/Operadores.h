#pragma once

// The operator registry's rules, without its window.
//
// Operators are told apart by their code (`cod_opr`): names need not be
// unique, and two rows may share a name as long as their passwords differ.
// An operator above level 0 alters only his own row and never his own level;
// only level 0 includes and deletes operators. The office can never lock
// itself out: the last level-0 operator is neither deleted nor moved to
// another level. An operator whose session row another program holds (any
// application code) is in use and cannot be deleted.
//
//   FichaOperador f{"BIA", "FISCAL", "2201", {}, "SENHA", 3};
//   if (const RecusaOperador r = VerificaInclusao(pasta, f); r != RecusaOperador::Nenhuma)
//       msg::information(MensagemRecusa(r));
//   else
//       IncluiOperador(tbOpr, f);

#include "core/Cadastro.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace db {
class Table;
}

// The card of an operator, read off the window once.
struct FichaOperador {
    QString nome;
    QString departamento;
    QString telefone;
    QDate nascimento;         // null: none
    QString senha;            // as typed; only its hash is stored
    std::optional<int> nivel; // nullopt: the level box was left blank
};

enum class RecusaOperador {
    Nenhuma,
    InclusaoNaoPermitida, // Incluir by a level other than 0
    AcessoNaoAutorizado,  // Alterar another's row, or Excluir, by a level other than 0
    ProprioNivel,         // a level other than 0 changing his own level
    UltimoNivelZero,      // the last level-0 operator deleted or moved to another level
    NivelObrigatorio,     // level box blank (on saving)
    NivelInvalido,        // level box blank (on leaving it)
    DadosIncompletos,     // name or password blank
    NivelNaoCadastrado,   // a level other than 0 missing from TbNiv
    JaCadastrado,         // another row with the same name and password
    EmUso,                // another program holds a session row of the operator
};

// The text the window shows for a refusal; empty for Nenhuma.
QString MensagemRecusa(RecusaOperador recusa);

// The level typed: its number; 0 when the text is not a number ("000" is 0).
int NivelDaFicha(const QString& texto);
// The level box as the card holds it: nullopt when blank, else NivelDaFicha.
std::optional<int> NivelDaCaixa(const QString& texto);

// Enter on the level box: NivelInvalido when blank, NivelNaoCadastrado for a
// level TbNiv lacks; Nenhuma lets the card be saved.
RecusaOperador RecusaDoNivel(const QString& pastaSistema, std::optional<int> nivel);

// The settings a new operator inherits, in the order they are read.
const QStringList& ConfiguracoesHerdadas();
// The inherited settings from the first row of `tbOpr` in its current order
// (refreshed first); empty values when the table is empty.
QMap<QString, QVariant> LeConfiguracoesHerdadas(db::Table& tbOpr);

// Writes a new operator's row (in insert state), the key apart: the card,
// the password's hash, the inherited settings and the fixed starting values.
void PreencheNovoOperador(db::Table& tbOpr, const FichaOperador& ficha, const QMap<QString, QVariant>& herdadas);
// Writes the card into an operator's row in edit state.
void PreencheOperadorAlterado(db::Table& tbOpr, const FichaOperador& ficha);

// True when the operator at work (`codigoAtual`, `nivelAtual`) may alter
// the operator `codigoAlvo`: level 0 any, the others only their own row.
bool PodeAlterarOperador(int codigoAtual, int nivelAtual, int codigoAlvo);

// The checks of the card before a save, in the window's order (level
// blank, name, password, the level's existence, a duplicate pair; the
// window checks a typed birth date after the password). Reads
// the system folder `pastaSistema`. `codigoAlvo` is the row under alteration
// (0 when including).
RecusaOperador VerificaFicha(const QString& pastaSistema, const FichaOperador& ficha, int codigoAlvo);

// The rules of an alteration of row `codigoAlvo` to the level typed, for the
// operator at work (`codigoAtual`, `nivelAtual`).
RecusaOperador VerificaAlteracao(const QString& pastaSistema, int codigoAtual, int nivelAtual, int codigoAlvo,
                                 int nivelNovo);

// The rules of a deletion of `codigoAlvo` by an operator of `nivelAtual`:
// the level, the session rows (OperadorEmUso), the last level-0 operator.
RecusaOperador VerificaExclusao(const QString& pastaSistema, int nivelAtual, int codigoAlvo);

// True when the level exists in TbNiv (level 0 always does).
bool NivelCadastrado(const QString& pastaSistema, int nivel);
// True when another row than `exceto` has the name and a hash of the password.
bool OperadorDuplicado(const QString& pastaSistema, const QString& nome, const QString& senhaDigitada, int exceto);
// The stored level of the operator `codigo`, read by its code (never from
// a cursor a window shows); nullopt when the row is gone.
std::optional<int> NivelDoOperador(const QString& pastaSistema, int codigo);
// True when `codigo` is of level 0 and no other operator is.
bool UltimoNivelZero(const QString& pastaSistema, int codigo);
// True when a session row of the operator (any application) is held by a
// live station, this one included (LinhaDeSessaoViva): tested without taking
// the rows, so the test never makes the operator's login be refused.
bool OperadorEmUso(const QString& pastaSistema, int codigo);

// The inclusion without the window: the checks of the card, then one write
// unit that numbers the row one above the highest code and writes it (the
// semaphore "TbOpr" held around it). `recusa` gets the refusal, if any.
InclusaoCadastro IncluiOperador(db::Table& tbOpr, const FichaOperador& ficha, RecusaOperador* recusa = nullptr);
