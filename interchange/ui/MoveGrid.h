#pragma once

// A grid typed line by line without the mouse: Enter walks cell by cell and
// line by line, the grid grows by one line when the operator moves on from a
// filled last line and drops a blank last line when the cursor leaves it
// upwards; Ctrl+Delete deletes the current line. The captions are the column
// headers (or, with VertCaptions, the row headers); the rows are the data
// lines, at least one.

#include <QFont>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class TMoveGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TMoveGrid(QWidget* parent = nullptr);

    QStringList Captions() const { return captions_; }
    void SetCaptions(const QStringList& captions);
    bool VertCaptions() const { return vertCaptions_; }
    void SetVertCaptions(bool vertical);
    Qt::Alignment CaptionTextAlignment() const { return alinhamento_; }
    void SetCaptionTextAlignment(Qt::Alignment a);
    QFont CaptionFont() const { return fonte_; }
    void SetCaptionFont(const QFont& f);

    // Every cell emptied, one blank line left.
    void ClearRows();
    // The current line deleted: the lines below move up and the last line is
    // left blank (the line count stays); outside the lines a warning.
    void DeleteCurrentRow();

    // A line whose cells are all blank after trimming (a line past the last
    // counts as blank).
    bool LinhaEmBranco(int linha) const;
    QString Celula(int linha, int coluna) const;
    void DefineCelula(int linha, int coluna, const QString& texto);

    // The owner's key handler: sees each key pressed on the grid (and Enter,
    // Up and Down pressed while a cell is being typed, once the cell has
    // taken the text) before the grid moves; setting the key to 0 keeps the
    // grid's own movement from happening. The line rules above still apply.
    std::function<void(int& tecla, Qt::KeyboardModifiers modificadores)> AoPressionarTecla;

    // A key pressed in the editor of a cell being typed: Enter, Up and Down
    // end the typing (the cell takes the text) and go to the grid; true when
    // the key was taken. For key hooks that see the keys before the editor.
    bool TeclaDaEdicao(QWidget* editor, QKeyEvent* e);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void dispoeCaptions();
    void acrescentaLinha(int coluna);
    QStringList captions_;
    bool vertCaptions_ = false;
    Qt::Alignment alinhamento_ = Qt::AlignCenter;
    QFont fonte_;
};
