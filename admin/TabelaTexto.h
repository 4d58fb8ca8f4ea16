#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A read-write table over a delimited text file held whole in memory. The
// file's first line names the fields; every following line is one record,
// its values separated by the divider (a tab unless set otherwise). Lines
// end in CR LF and are Windows-1252.
//
// Reading: line by line, the file bounded by MaximoArquivo; at most 4096
// characters of a line are taken; extra values of a
// line are ignored and missing ones read as empty; an empty line ends the
// data. A table may carry rows of its own (`defineDadosGuardados`), used
// when the file cannot be read. Nothing is written except at closing, and
// only after a change (post, append or delete).
//
// Fields are texts. Each field's size is the longest text of its column,
// its name included, + 5, unless the user declares its fields with their
// sizes (`declaraCampo`); values are cut to the field's size when read.
class TTextTable {
public:
    TTextTable() = default;
    ~TTextTable();
    TTextTable(const TTextTable&) = delete;
    TTextTable& operator=(const TTextTable&) = delete;

    static constexpr int MaximoLinha = 4096;
    static constexpr qint64 MaximoArquivoPadrao = 4 * 1024 * 1024;

    QChar DivChar = u'\t';
    bool KeepData = true;
    QString FileName; // the file system's path
    // The file is read line by line; a larger file is refused whole.
    qint64 MaximoArquivo = MaximoArquivoPadrao;
    // When set, a file without a record is refused as well.
    bool ExigeRegistro = false;

    // Fields declared by the user, in order, before opening: the table then
    // keeps these sizes instead of measuring the columns.
    void declaraCampo(const QString& nome, int tamanho);
    // Field names and rows held with the table (no header row among them).
    void defineDadosGuardados(const QStringList& campos, const QList<QStringList>& linhas);

    // Loads the file (a failure keeps what the table held) and makes the
    // fields; no row is current.
    void open();
    // Why the last open did not take the file (empty when it did, or when
    // there was no file to take); a line's fault names the line.
    const QString& erro() const { return erro_; }
    // Writes the rows back when something changed and the table has a file.
    void close();
    bool active() const { return aberta_; }

    // ---- Fields ------------------------------------------------------------
    const QStringList& campos() const { return nomes_; }
    int tamanhoCampo(const QString& nome) const;
    // The current row's value (cut to the field's size); empty without a row.
    QString valor(const QString& campo) const;
    void defineValor(const QString& campo, const QString& valor);

    // ---- Rows ----------------------------------------------------------------
    int recordCount() const { return int(linhas_.size()); }
    // The current row + 1; 1 when none is current and the table has rows.
    int recNo() const;
    // 1 to recordCount() makes that row current; anything else changes nothing.
    void setRecNo(int n);
    void first();
    void last();
    void next();
    void prior();
    // Moves `n` rows on from the current one (stops at the last).
    void moveBy(int n);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // A row identity (1, 2, ... in file order, then the next for every new row).
    int bookmark() const;
    // Makes the row of the identity current; false ("Bookmark not found")
    // when no row holds it.
    bool gotoBookmark(int identidade);

    // Insert-and-post and edit-and-post in one call each: `append` adds a
    // row at the end with the values given (by field order), `post` writes
    // the values into the current row, `remove` deletes the current row.
    void append(const QStringList& valores);
    void post(const QStringList& valores);
    void remove();
    bool alterada() const { return alterada_; }

private:
    struct Linha {
        int identidade;
        QStringList celulas;
    };
    bool carregaArquivo(QStringList& nomes, QList<QStringList>& linhas);
    void salvaArquivo() const;
    int indiceCampo(const QString& nome) const;

    QList<QPair<QString, int>> declarados_;
    QString erro_;
    QStringList nomes_;
    QList<int> tamanhos_;
    QList<Linha> linhas_;
    int atual_ = -1;
    int ultimaIdentidade_ = 0;
    bool aberta_ = false;
    bool alterada_ = false;
    bool eof_ = true;
    bool bof_ = true;
};
