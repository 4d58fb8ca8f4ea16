#pragma once

// Fields that hold a code behind the text they show (an account shown by its
// name, a history by its title), and the leaving of fields in general.
//
// What the screen shows is what is saved: a held code is dropped the moment
// the operator changes the text, and the field is resolved again (or refuses,
// keeping the focus) however it is left: Enter, Tab, the arrows, a mouse
// click on another field, a page change, Ok or Page Down. A value loaded from
// the database keeps its stored code until its text is changed; it is never
// looked up again by name. The window brings the lookups and the messages;
// nothing here knows what a code means.

#include <QAbstractItemView>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>



namespace ui {

class CodeEdit;
class CodeCells;

// The exits of one window's fields. Each watched field has a check that runs
// whenever the operator moves from it to another control of the same window
// (a click, a key taken as a move, a move the program makes for him, a page
// turned: ui::isOperatorMove; a box, a pop-up, another window or Qt moving
// the focus on its own is no leaving), and that the window runs itself for
// Enter, Ok and Page Down through leave() and leaveFocused(). A check that
// returns false has shown its message; the focus goes back to the field.
//
// A field's check runs before the next field is entered: while it runs the
// field keeps the focus (its message box gives the focus back to it), and
// only once it passes does the widget the focus was going to see it come,
// so that widget's entering rule (a date proposed into it, its code shown)
// never runs for a leaving that was refused, and a click that was refused
// does nothing where it landed.
class FieldExits : public QObject {
    Q_OBJECT
public:
    using Check = std::function<bool()>;

    explicit FieldExits(QWidget* window);
    ~FieldExits() override;

    // While `quiet` answers true, leaving runs no check (Sair, Esc, a card
    // being reset, no edit in progress).
    void setQuiet(std::function<bool()> quiet);

    // A field and what leaving it checks (also any widget holding other
    // widgets, such as a grid and its cell editors: leaving means leaving
    // the whole).
    void watch(QWidget* field, Check check);
    // A code field: its resolver when its text was changed, then `after`
    // (checks that run on every exit whether or not the text changed; not
    // after a picker the resolver opened was escaped on a move, which
    // refuses the move in silence).
    void watch(CodeEdit* field, Check after = {});
    // A grid whose cells hold codes: the cell being left is resolved.
    void watch(CodeCells* cells);

    // Runs the check of `field` now (Enter). True when the field may be left;
    // the focus change that follows does not check it again.
    //
    // A picker the check opens is part of it. Escaped (nothing chosen) on
    // any other way of leaving (a click, Up, a page turned, Ok, Page Down),
    // it refuses that move: the field is put back as the operator left it
    // (his text, the code it held) and handed to him selected, so no value
    // he typed is emptied by a picker he only closed. Enter keeps what the
    // check made of it (a field's own rule may empty it so).
    bool leave(QWidget* field);
    // The same check for a save (Ok, Page Down) of a field that does not
    // hold the focus: a way of leaving other than Enter.
    bool leaveForSave(QWidget* field);
    // The same for the watched field that holds the focus (Ok, Page Down,
    // a page change by code): true when there is none.
    bool leaveFocused();

    // A check is running (its message may be open).
    bool checking() const { return checking_; }

    // The operator turns the page that holds the focus (a page key, a press
    // on another page's tab) and the page control allows it: the focused
    // field's check runs. False when it refused: the page stays, the
    // operator is back on the field. A page the card refuses runs no check.
    static bool leavingPage();
    // How many checks have run so far, in every window (a page control's
    // veto that checked the field itself leaves no second check to run).
    static int checksRun();

    // A refused field (by a check here or by the window's own rule): its
    // pages shown, the focus back on it and its text selected, so what is
    // typed next replaces the value refused.
    void voltaAoCampo(QWidget* field);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    QWidget* watchedHolding(QWidget* w) const;
    bool run(QWidget* field, bool enter = false);
    bool leaveAs(QWidget* field, bool enter);
    bool leavingChecked(QWidget* from, QWidget* field, Qt::FocusReason reason);
    void comesBackIfStaying(QWidget* field);
    bool leaveForPage();

    QPointer<QWidget> window_;
    QHash<QWidget*, Check> checks_;
    std::function<bool()> quiet_;
    QPointer<QWidget> passed_;
    bool checking_ = false;
    bool returning_ = false;
    // The widget the focus was going to when a check refused a click: the
    // click itself goes nowhere.
    QPointer<QWidget> refusedClick_;
    // The field whose leaving was just checked on its focus-out: the focus
    // change that follows checks nothing.
    QPointer<QWidget> settling_;
    // The field the frame holding the window took the focus from.
    QPointer<QWidget> pelaMoldura_;
    // The field a menu, a box or another program has just taken the focus
    // from: no leaving.
    QPointer<QWidget> semSaida_;
    // Where the focus waits while a leaving is checked.
    QPointer<QWidget> sink_;
    // The focus change under way is the operator's move (ui::isOperatorMove),
    // and his click.
    bool porOperador_ = false;
    bool porClique_ = false;
};

// ---- A picker escaped on a move -------------------------------------------------------
//
// Every check of a field or a cell, however it runs (FieldExits, CodeCells,
// checkLeaving), follows one rule: a picker it opens that the operator
// escapes (msg::choicesCancelled) on a move other than his Enter refuses the
// move, and what he typed is put back as he left it.

// The cells of a grid's rows as they stand now (the text, the code and the
// changed mark of each), put back by restore(): a row as the operator left
// it. A cell whose row has gone meanwhile is left alone.
class CellsAsTyped {
public:
    // Every cell of `row` of `model` (a table: no parent).
    CellsAsTyped& row(const QAbstractItemModel* model, int row);
    // The same for a row of the grid the operator types in, the cell he is
    // typing in `column` of it (-1: the grid's current column): put back,
    // that cell is open in its editor again as he typed it
    // (editAgainAsTyped).
    CellsAsTyped& row(QAbstractItemView* view, int row, int column = -1);
    void restore() const;

private:
    struct Cell {
        QPersistentModelIndex at;
        QVariant text, code, changed;
    };
    QList<Cell> cells_;
    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex typed_;
};

// A check that a window runs itself on a way of leaving a row or a cell (its
// own keys, its Ok): `enter` for the operator's Enter, otherwise a move (an
// arrow, a click on another row, Ok, Page Down). A picker the check opens,
// escaped on a move, refuses it: `asTyped` is put back and false answered,
// whatever the check made of the row. Enter keeps what the check made. Run
// inside a field's check (FieldExits::leave for Enter), it runs as that one.
bool checkLeaving(const std::function<bool()>& check, bool enter, const CellsAsTyped& asTyped);

// The check under way is for a move other than Enter and the operator has
// escaped the picker it opened: the move is refused in silence, so the
// check adds no box of its own ("not found"). On Enter, or outside any
// check, false: the check says what it says.
bool escapedOnMove();

// A refused field comes back selected whole (a code field showing its code
// for retyping), so what is typed next replaces the value refused.
void selectRefused(QWidget* field);

// A line edit that holds a code behind its text.
//
// - setCode(code, text): a resolved or loaded value; the field is clean.
// - Any other change of the text (typed, pasted, or setText()) drops the
//   code at once: code() is empty and isChanged() true until the field is
//   resolved again.
// - editAs(text) shows the code (say) while the field is edited, keeping it.
// - resolve() runs the window's resolver, which looks the text up and calls
//   setCode() or clearCode(), or shows its message and returns false.
class CodeEdit : public QLineEdit {
    Q_OBJECT
public:
    using Resolver = std::function<bool(CodeEdit& field)>;

    explicit CodeEdit(QWidget* parent = nullptr);

    void setResolver(Resolver resolver) { resolver_ = std::move(resolver); }

    QString code() const { return code_; }
    bool hasCode() const { return !code_.isEmpty(); }
    // The text was changed since the field was last resolved or loaded.
    bool isChanged() const { return changed_; }

    void setCode(const QString& code, const QString& text);
    void clearCode();

    // Shows `text` (the code behind the name, say) while the field is being
    // edited; the code stays, and a field left unchanged shows its text again.
    void editAs(const QString& text);

    // The field's entering rule, however it is reached (Enter, Tab, Up, a
    // click, the window's own focus): the held code is shown for retyping
    // (editAs), as `shown` writes it when given, and the whole text is
    // selected, also once the click that brought the focus has placed its
    // caret, so a key typed replaces the code and never adds to it. A text
    // typed and not yet resolved stays as typed, selected.
    void showCodeOnEntry(std::function<QString(const QString& code)> shown = {});

    // A refusal brought the operator back to the field (it was never left):
    // the held code shown for retyping, as on entering, and the whole text
    // selected, so what is typed next replaces the value refused.
    void showRefused();

    // Runs the resolver whatever the state.
    bool resolve();

    // What the field holds and shows, to be put back as it was (a check
    // whose picker the operator escaped on a move).
    struct Held {
        QString text, code, shown;
        bool changed = false, editing = false;
    };
    Held held() const { return {text(), code_, shown_, changed_, editing_}; }
    void restore(const Held& held);
    // What leaving runs: the resolver when the text was changed; otherwise
    // nothing is looked up and the field shows what it showed before editAs.
    bool leaveField();

signals:
    // The text changed and the held code is gone.
    void codeDropped();

protected:
    void focusInEvent(QFocusEvent* e) override;
    // Keys never join the name the field shows for its code: the first key
    // typed into the field the focus was handed to (a page turned by its tab
    // or a page key, a refusal, an escaped picker), and the first key that
    // edits it while it shows what was loaded or resolved into it, however
    // the operator came back to it (a page turned and back, another window,
    // a box), enter it first, as a click does, so its entering rule shows
    // the code for retyping and the key replaces it; a name no rule turns
    // into the code is replaced whole.
    void keyPressEvent(QKeyEvent* e) override;
    // A click into the field he is in while it shows what was loaded or
    // resolved into it enters it again: its entering rule (its own or its
    // window's) shows the code selected, as a click entering the field
    // does. Any other text he clicks into takes the caret where he clicked.
    void mousePressEvent(QMouseEvent* e) override;

private:
    void showOwn(const QString& text);
    // The field shows what was loaded or resolved into it: a held code,
    // neither typed over nor shown for editing.
    bool showsAsHeld() const;
    // ... and that is the code's name, not the code itself.
    bool showsHeldName() const;

    QString code_;
    QString shown_;
    bool own_ = false;
    bool editing_ = false;
    bool changed_ = false;
    Resolver resolver_;
    bool showsOnEntry_ = false;
    bool showsItsCode_ = false;
    std::function<QString(const QString&)> shownOnEntry_;
};

// Roles of a code cell: the code behind its text, and whether its text was
// typed since it was last resolved.
inline constexpr int CodeRole = Qt::UserRole;
inline constexpr int ChangedRole = Qt::UserRole + 100;

// Delegate of a grid whose cells hold codes: a cell edit that changes the
// text drops the cell's code and marks it changed; an edit that leaves the
// text as it was keeps both.
//
// A column given an edit mask (the desktop syntax, "!99/99/9999;1;_") is
// typed into a MaskEdit, as the card's field of the same kind: "01032025"
// becomes 01/03/2025, and a cell left blank holds no text. Up and Down
// always leave the cell editor, also on the first and last rows, where the
// view itself has nowhere to move.
class CodeCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setColumnMask(int column, const QString& mask);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    QHash<int, QString> masks_;
};

// The code cells of one grid. Installs a CodeCellDelegate on the view (a
// view whose delegate already is one, a grid's own editors, keeps it) and
// runs the resolver for a changed cell when the current cell moves away from
// it (arrows, mouse, Tab) or the grid is left; a refusal puts the current
// cell back. The Enter path calls resolveCurrent() itself.
class CodeCells : public QObject {
    Q_OBJECT
public:
    // The resolver turns the cell's text into text and code (setting both
    // roles) or shows its message and returns false.
    using Resolver = std::function<bool(const QModelIndex& cell)>;

    CodeCells(QAbstractItemView* view, Resolver resolver);

    QAbstractItemView* view() const { return view_; }
    // The cells of `column` are typed into `mask` (see CodeCellDelegate).
    void setColumnMask(int column, const QString& mask);

    static bool isChanged(const QModelIndex& cell);
    static void setResolved(QAbstractItemModel* model, const QModelIndex& cell, const QString& text,
                            const QString& code);

    // Ends the cell edit in progress, keeping what was typed.
    void commitEditor();
    // The rows are about to be replaced (the card cleared or left): the
    // edit in progress and every typed, unresolved cell are dropped, never
    // looked up as the rows go.
    void discard();
    // Runs the resolver on the current cell (Enter); clears its mark.
    // `enter` false: a key of the window's own that resolves the cell where
    // it stands (Right, say), a move under the rule below.
    bool resolveCurrent(bool enter = true);
    // A resolver's picker escaped on any other way of leaving the cell
    // refuses it, the cell's row put back as typed (see FieldExits::leave).
    // Leaving the grid or the cell (Ok, Page Down): resolves the current
    // cell when it was changed.
    bool leaveCurrent();

private:
    void currentChanged(const QModelIndex& now, const QModelIndex& before);
    bool resolveCell(const QModelIndex& cell, bool enter = false);

    QPointer<QAbstractItemView> view_;
    Resolver resolver_;
    bool returning_ = false;
};

} // namespace ui
