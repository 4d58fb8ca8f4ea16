#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Table;
}

// The phrase of the day without its window: the phrase file, the split of a
// phrase into saying and author, the history of the phrases shown, and the
// operator's setting that shows the window at start.
//
// The phrase file "Frases.txt" in the system folder (DiretorioRaiz +
// "Tabelas") is a text table with one field, "Frase": each line the saying,
// "|", then its author.

// Width of the field "Frase": longer phrases are cut there.
inline constexpr int TamanhoFrase = 293;
// The largest phrase file read: some thousands of phrases. A larger one, or
// one without a phrase, is refused and the shipped phrases are shown.
inline constexpr qint64 TamanhoMaximoArquivoFrases = 2 * 1024 * 1024;

// The file system's path of the phrase file in the system folder.
QString ArquivoFrases();
// The phrases shipped with the program, in the file's form.
QStringList FrasesGuardadas();
// Writes the shipped phrases as the phrase file of the system folder
// `pastaTabelas` when it has none; true when the file is there afterwards.
bool InstalaFrases(const QString& pastaTabelas);

// A phrase split at its first "|": the saying before, the author after; a
// phrase without "|" is all author.
struct FraseDividida {
    QString dito;
    QString autor;
};
FraseDividida DivideFrase(const QString& frase);

// The phrases shown in one window, in the order shown, and the one on
// display. Record numbers are drawn from 1 to count - 1 (record 0 is never
// drawn); a table of one record gives 1, which shows that record.
class HistoricoFrases {
public:
    // Draws a whole number from `de` to `ate`, both included.
    using Sorteio = std::function<int(int de, int ate)>;
    explicit HistoricoFrases(Sorteio sorteio = {});

    // The first phrase: a draw among `total` records.
    int abre(int total);
    // "&Próxima": the next of the history, or a new draw at its end.
    int proxima();
    // "&Anterior": one back; at the first phrase it stays there and
    // `primeira` tells that the button goes off.
    int anterior(bool* primeira = nullptr);

    int atual() const { return itens_.value(posicao_, 0); }
    int posicao() const { return posicao_; }
    const QList<int>& itens() const { return itens_; }

private:
    int sorteia();
    Sorteio sorteio_;
    QList<int> itens_;
    int posicao_ = 0;
    int total_ = 0;
};

// Writes the operator's start-up setting `frs_opr` on the logged operator's
// row of `tbOpr` (by CodigoOperador): empty to show the phrases at start,
// "N" not to. The messages are shown here.
enum class ResultadoFrases { Gravado, OperadorNaoEncontrado, NaoGravado };
ResultadoFrases GravaMostrarFrases(db::Table& tbOpr, bool mostrar);
