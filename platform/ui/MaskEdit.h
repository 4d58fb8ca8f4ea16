#pragma once

#include "platform/ui/EditMask.h"

#include <QLineEdit>
#include <functional>

class QMenu;

namespace ui {

enum class CharCase { Normal, Upper, Lower };

// Masked edit in the desktop mask syntax (see EditMask). Without a mask it is
// a plain edit with an optional case conversion and maximum length. With one,
// typing overwrites position by position: a character the position does not
// take is refused, the caret skips literals, Backspace and Delete blank
// positions, a paste goes through the same filter. The mask may be set and
// removed at run time; the current text is placed into the new mask.
//
// text() is the field's Text as the windows read it: with the literals for a
// ";1" mask, without them for ";0", blanks as spaces ("  /  /    " for an empty
// date). editText() always holds the literals. What is shown uses the mask's
// blank character. text() and setText() hide QLineEdit's: call them on a
// MaskEdit, not through a QLineEdit pointer.
class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    QString editMask() const { return mask_.mask(); }
    bool isMasked() const { return !mask_.isEmpty(); }
    const EditMask& mask() const { return mask_; }

    QString text() const;
    void setText(const QString& text);
    QString editText() const;
    void setEditText(const QString& text);
    void clear() { setText(QString()); }
    // Every position blank (or, without a mask, no text).
    bool isBlank() const;
    // Every required position filled.
    bool isComplete() const;

    void setCharCase(CharCase c);
    CharCase charCase() const { return case_; }

    // A value the card proposes (today's date on a new card): set as the
    // text and selected whole whenever the field is entered (ui::isEntering),
    // by key or by mouse, while it stays as proposed, so what the operator
    // types replaces it and never merges into it unseen. A date still as
    // proposed is replaced whole wherever the caret stands (moved by Home or
    // End after the entering): a whole date typed is the date taken.
    // Defined with the program's entering rule (EntrySelection.cpp).
    void propose(const QString& text);
    // The same where the program's focus watcher is not at hand (a run-time
    // library's dialog): `entering` tells whether a focus-in enters the field.
    using EntryRule = bool (*)(const QWidget* field, Qt::FocusReason reason);
    void propose(const QString& text, EntryRule entering);

    // The edit's context menu while masked: paste, cut and delete go through
    // the mask, undo and redo are hidden.
    QMenu* createMaskedContextMenu();

signals:
    // The text changed, typed or assigned (also when the shown text stays the
    // same, as a typed "0" over a blank shown as "0").
    void changed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    void showEdit(const QString& editText, int cursor);
    void typeText(const QString& s);
    bool typeChar(QChar c);
    void blankRange(int from, int to);
    void backspace();
    void deleteForward();
    void pasteFiltered();
    void cutFiltered();
    void resync();
    void applyPlainCase();

    EditMask mask_;
    QString buffer_; // edit text while masked
    CharCase case_ = CharCase::Normal;
    bool updating_ = false;
    QString proposed_;
    EntryRule entering_ = nullptr;
};

// Entering `edit` selects its whole text, so that what is typed replaces it
// and never merges into it: selected now and, when a click brought the
// focus (`reason`), once more as that click ends, since its press puts the
// caret where it falls. Called as the field gets the focus, after whatever
// text its entering shows (a proposed date, a held code); a focus that
// comes back to a field never left (ui::isEntering) selects nothing.
// Defined with the program's entering rule (EntrySelection.cpp).
void selectWholeOnEntry(QLineEdit* edit, Qt::FocusReason reason);
// The selection itself, for a focus-in known to enter `edit`.
void selectWholeAsEntered(QLineEdit* edit, Qt::FocusReason reason);

// Upper-case typing on any QLineEdit (typed and pasted text, accented letters
// included), as the desktop edits with an upper-case CharCase.
void setUpperCase(QLineEdit* edit);

// Key filter of numeric fields: `filter`(current text, typed character)
// returns the character to keep or a null QChar to drop it (the routine
// library's Numerico fits, with its decimals bound). Control keys such as
// Backspace pass untouched. With `emptySelectedFirst`, a typed character
// first empties the field when part of its text is selected.
using KeyFilter = std::function<QChar(const QString& text, QChar key)>;
void setKeyFilter(QLineEdit* edit, KeyFilter filter, bool emptySelectedFirst = false);
// The same, for a filter that also weighs where the key goes: `cursor` is
// the insertion point in `text` (after a selection is emptied).
using KeyFilterAt = std::function<QChar(const QString& text, int cursor, QChar key)>;
void setKeyFilter(QLineEdit* edit, KeyFilterAt filter, bool emptySelectedFirst = false);

} // namespace ui
