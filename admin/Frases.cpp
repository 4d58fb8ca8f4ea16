/*
 * Handles the phrase of the day apart from its window: where the phrase file lives, installing the
 * shipped phrases, splitting a phrase into saying and author, the list of drawn record numbers
 * with a cursor into it, and the operator's start-up flag. A HistoricoFrases must be opened with
 * abre before proxima or anterior are called, and each abre starts a new list. When no drawing
 * function is given, Qt's global random generator is used. GravaMostrarFrases first finds the
 * logged operator, then edits and posts that row, and cancels the edit on any failure.
 */
#include "admin/Frases.h"

#include "core/Contexto.h"
#include "core/OperadorLogado.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/text/TextFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

QString ArquivoFrases() {
    return paths::resolve(DiretorioRaiz + QStringLiteral("Tabelas\\Frases.txt"));
}

bool InstalaFrases(const QString& pastaTabelas) {
    if (pastaTabelas.isEmpty())
        return false;
    const QString arquivo = paths::resolve(paths::join(pastaTabelas, QStringLiteral("Frases.txt")));
    // A file that is already there is never overwritten, so changes made to it are kept; it counts
    // as success before the folder is checked.
    if (QFileInfo::exists(arquivo))
        return true;
    // A missing folder is refused, not created.
    if (!QFileInfo(paths::resolve(pastaTabelas)).isDir())
        return false;
    // The first line is the field name of the one-field text table; each phrase follows on its own
    // line.
    QStringList linhas{QStringLiteral("Frase")};
    linhas += FrasesGuardadas();
    return textfile::writeLines(arquivo, linhas);
}

FraseDividida DivideFrase(const QString& frase) {
    // Only the first bar splits: "a|b|c" gives saying "a" and author "b|c".
    const qsizetype p = frase.indexOf(u'|');
    if (p < 0)
        return {QString(), frase};
    return {frase.left(p), frase.mid(p + 1)};
}

HistoricoFrases::HistoricoFrases(Sorteio sorteio) : sorteio_(std::move(sorteio)) {
    if (!sorteio_)
        sorteio_ = [](int de, int ate) { return int(QRandomGenerator::global()->bounded(de, ate + 1)); };
}

int HistoricoFrases::sorteia() {
    // With total 5 the draw is from 1 to 4; with a total of 1, 0 or less, no draw is made and 1 is
    // returned.
    return total_ > 1 ? sorteio_(1, total_ - 1) : 1;
}

int HistoricoFrases::abre(int total) {
    total_ = total;
    itens_ = {sorteia()};
    posicao_ = 0;
    return atual();
}

int HistoricoFrases::proxima() {
    // A new number is drawn only at the end of the list, so going back and then forward shows the
    // same phrases again: with items {3, 7} at position 0, proxima gives 7 without a draw.
    if (posicao_ == itens_.size() - 1)
        itens_ << sorteia();
    ++posicao_;
    return atual();
}

int HistoricoFrases::anterior(bool* primeira) {
    const bool jaNaPrimeira = posicao_ == 0;
    if (!jaNaPrimeira)
        --posicao_;
    if (primeira)
        *primeira = jaNaPrimeira;
    return atual();
}

ResultadoFrases GravaMostrarFrases(db::Table& tbOpr, bool mostrar) {
    if (!LocalizaOperadorLogado(tbOpr)) {
        OperadorLogadoAusente(QStringLiteral("Operador não encontrado!"));
        return ResultadoFrases::OperadorNaoEncontrado;
    }
    try {
        if (tbOpr.edit() != db::EditResult::Granted) {
            msg::error(QStringLiteral("Não foi possível atualizar configuração!"));
            return ResultadoFrases::NaoGravado;
        }
        if (mostrar)
            tbOpr.field(QStringLiteral("frs_opr")).clear();
        else
            tbOpr.field(QStringLiteral("frs_opr")).setString(QStringLiteral("N"));
        // Cancelling after a refused post takes the row out of edit state.
        if (!tbOpr.post()) {
            tbOpr.cancel();
            msg::error(QStringLiteral("Não foi possível atualizar configuração!"));
            return ResultadoFrases::NaoGravado;
        }
    } catch (const std::exception&) {
        // The exception may come from edit or from post; the row is cancelled only when it was
        // left in edit.
        if (tbOpr.state() != db::State::Browse)
            tbOpr.cancel();
        msg::error(QStringLiteral("Não foi possível atualizar configuração!"));
        return ResultadoFrases::NaoGravado;
    }
    return ResultadoFrases::Gravado;
}
