#include "platform/ui/CodeField.h"

#include "platform/messages/Messages.h"
#include "platform/ui/CellEditing.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <utility>

namespace ui {

// ---- FieldExits -----------------------------------------------------------------------

namespace {

// Every window's exits, for the page turns that ask the one holding the focus.
QList<FieldExits*>& todas() {
    static QList<FieldExits*> lista;
    return lista;
}

} // namespace

FieldExits::FieldExits(QWidget* window) : QObject(window), window_(window) {
    connect(qApp, &QApplication::focusChanged, this, &FieldExits::focusChanged);
    qApp->installEventFilter(this);
    todas().append(this);
}

FieldExits::~FieldExits() { todas().removeAll(this); }

namespace {

int checagens = 0;

// A check under way (a field's, a cell's, a row's): whether it runs for the
// operator's Enter, whether a value he typed is at stake, and how many
// pickers had been escaped when it began. Checks run inside one another (a
// grid's check resolving its cell): the innermost is the one asked, and one
// run inside a check for Enter runs for Enter too.
class CheckUnderway {
public:
    CheckUnderway(bool enter, bool typed, bool inheritsEnter = true)
        : outer_(innermost_), enter_(enter || (inheritsEnter && outer_ && outer_->enter_)), typed_(typed),
          escapes_(msg::choicesCancelled()) {
        innermost_ = this;
    }
    ~CheckUnderway() { innermost_ = outer_; }
    CheckUnderway(const CheckUnderway&) = delete;
    CheckUnderway& operator=(const CheckUnderway&) = delete;

    // The operator escaped a picker this check opened on a move other than
    // Enter, over a value he typed: the move is refused.
    bool escaped() const { return !enter_ && typed_ && msg::choicesCancelled() != escapes_; }
    static const CheckUnderway* innermost() { return innermost_; }

private:
    static inline const CheckUnderway* innermost_ = nullptr;
    const CheckUnderway* outer_;
    const bool enter_, typed_;
    const int escapes_;
};

} // namespace

bool escapedOnMove() {
    const CheckUnderway* check = CheckUnderway::innermost();
    return check && check->escaped();
}

CellsAsTyped& CellsAsTyped::row(const QAbstractItemModel* model, int row) {
    if (!model || row < 0 || row >= model->rowCount())
        return *this;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QModelIndex i = model->index(row, c);
        cells_.append({i, i.data(Qt::EditRole), i.data(CodeRole), i.data(ChangedRole)});
    }
    return *this;
}

CellsAsTyped& CellsAsTyped::row(QAbstractItemView* view, int r, int column) {
    if (!view || !view->model())
        return *this;
    if (!view_) {
        view_ = view;
        typed_ = view->model()->index(r, column >= 0 ? column : qMax(0, view->currentIndex().column()));
    }
    return row(view->model(), r);
}

void CellsAsTyped::restore() const {
    editAgainAsTyped(view_, typed_);
    for (const Cell& cell : cells_) {
        if (!cell.at.isValid())
            continue; // its row is gone
        // Only what the check changed is written back: a cell it left alone
        // is not made anew.
        auto* model = const_cast<QAbstractItemModel*>(cell.at.model());
        for (const auto& [role, value] : {std::pair{int(Qt::EditRole), cell.text}, std::pair{CodeRole, cell.code},
                                          std::pair{ChangedRole, cell.changed}})
            if (cell.at.data(role) != value)
                model->setData(cell.at, value, role);
    }
}

namespace {

// Runs `check` as a check under way; a picker it opened escaped on a move
// refuses the move, and `putBack` shows what the operator typed again: his
// Esc cancelled the choice, not what he typed, nor the refusal.
bool runChecked(const std::function<bool()>& check, const CheckUnderway& underway,
                const std::function<void()>& putBack) {
    const bool ok = check();
    if (!underway.escaped())
        return ok;
    putBack();
    return false;
}

} // namespace

bool checkLeaving(const std::function<bool()>& check, bool enter, const CellsAsTyped& asTyped) {
    return runChecked(check, CheckUnderway(enter, true), [&] { asTyped.restore(); });
}

int FieldExits::checksRun() { return checagens; }

bool FieldExits::leavingPage() {
    QWidget* foco = QApplication::focusWidget();
    for (FieldExits* exits : todas())
        if (exits->window_ && foco && exits->window_->isAncestorOf(foco))
            return exits->leaveForPage();
    return true;
}

// The page holding the focused field is about to be turned by the operator:
// the field is left, its check runs now. Refused, the page stays and the
// operator is back on the field.
bool FieldExits::leaveForPage() {
    QWidget* f = watchedHolding(QApplication::focusWidget());
    if (!f || passed_ == f || (quiet_ && quiet_()) || checking_)
        return true;
    if (run(f)) {
        passed_ = f;
        return true;
    }
    comesBackIfStaying(f);
    return false;
}

void FieldExits::setQuiet(std::function<bool()> quiet) { quiet_ = std::move(quiet); }

void FieldExits::watch(QWidget* field, Check check) {
    checks_.insert(field, std::move(check));
    // A field passed by Enter and typed into again is checked again.
    if (auto* e = qobject_cast<QLineEdit*>(field))
        connect(e, &QLineEdit::textEdited, this, [this, field] {
            if (passed_ == field)
                passed_ = nullptr;
        });
    connect(field, &QObject::destroyed, this, [this, field] { checks_.remove(field); });
}

void FieldExits::watch(CodeEdit* field, Check after) {
    // What runs on every exit belongs to an exit the resolver let through:
    // a picker it opened, escaped on a move, refuses the move in silence,
    // never followed by a box of the field's own about what the lookup left.
    watch(static_cast<QWidget*>(field),
          [field, after] { return field->leaveField() && !escapedOnMove() && (!after || after()); });
}

void FieldExits::watch(CodeCells* cells) {
    watch(cells->view(), [cells] { return cells->leaveCurrent(); });
}

QWidget* FieldExits::watchedHolding(QWidget* w) const {
    for (; w; w = w->parentWidget()) {
        if (checks_.contains(w))
            return w;
        if (w == window_)
            break;
    }
    return nullptr;
}

namespace {

// A field as the operator left it, before its check ran: put back whole when
// the check's picker was escaped on a move.
class AsLeft {
public:
    explicit AsLeft(QWidget* field) : field_(field) {
        if (auto* codigo = qobject_cast<CodeEdit*>(field)) {
            held_ = codigo->held();
            typed_ = !held_.text.trimmed().isEmpty();
        } else if (auto* mask = qobject_cast<MaskEdit*>(field)) {
            typed_ = !mask->isBlank();
            text_ = mask->editText();
            mask_ = mask->editMask();
        } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            text_ = edit->text();
            typed_ = !text_.trimmed().isEmpty();
        } else {
            typed_ = true; // a grid: its cells put themselves back (CodeCells)
        }
    }
    // Nothing was typed: the picker the check opened on an empty field had
    // nothing of the operator's to lose.
    bool typed() const { return typed_; }
    void restore() const {
        if (!field_)
            return;
        if (auto* codigo = qobject_cast<CodeEdit*>(field_.data()))
            codigo->restore(held_);
        else if (auto* mask = qobject_cast<MaskEdit*>(field_.data())) {
            if (mask->editMask() != mask_)
                mask->setEditMask(mask_);
            if (mask->editText() != text_)
                mask->setEditText(text_);
        } else if (auto* edit = qobject_cast<QLineEdit*>(field_.data()); edit && edit->text() != text_)
            edit->setText(text_);
    }

private:
    QPointer<QWidget> field_;
    CodeEdit::Held held_;
    QString text_, mask_;
    bool typed_ = false;
};

} // namespace

bool FieldExits::run(QWidget* field, bool enter) {
    const auto it = checks_.constFind(field);
    if (it == checks_.cend() || !*it)
        return true;
    const Check check = *it; // the check may change the list
    const AsLeft asLeft(field);
    ++checagens;
    checking_ = true;
    // A field's check is the outermost one: it runs for Enter only when
    // leave() runs it so.
    return runChecked(
        [&] {
            const bool ok = check();
            checking_ = false;
            return ok;
        },
        CheckUnderway(enter, asLeft.typed(), false), [&] { asLeft.restore(); });
}

bool FieldExits::leave(QWidget* field) { return leaveAs(field, true); }

bool FieldExits::leaveForSave(QWidget* field) { return leaveAs(field, false); }

bool FieldExits::leaveAs(QWidget* field, bool enter) {
    QWidget* f = watchedHolding(field);
    if (!f)
        return true;
    if (!run(f, enter)) {
        comesBackIfStaying(f);
        return false;
    }
    passed_ = f;
    return true;
}

bool FieldExits::leaveFocused() {
    QWidget* f = watchedHolding(QApplication::focusWidget());
    if (!f || (quiet_ && quiet_()))
        return true;
    if (passed_ == f) { // Enter has just checked it and asks for the save
        passed_ = nullptr;
        return true;
    }
    if (run(f))
        return true;
    comesBackIfStaying(f);
    return false;
}

// Refused: the operator is on the field again, its text selected for typing
// over, as after any refused leaving (unless the check sent the focus
// elsewhere itself).
void FieldExits::comesBackIfStaying(QWidget* f) {
    QWidget* now = QApplication::focusWidget();
    if (!now || now == f || f->isAncestorOf(now) || now->window() != f->window())
        voltaAoCampo(f);
}

void FieldExits::voltaAoCampo(QWidget* f) {
    returning_ = true;
    // The pages that hold the field shown again (a page change took it
    // out of sight): the operator is where the message sent him.
    for (QWidget* p = f->parentWidget(); p && p != window_; p = p->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(p))
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(f))
                    pages->setCurrentIndex(i);
    // The refusal hands him the field: his place, not entered again.
    if (f->isVisible() && f->isEnabled())
        handTo(f);
    returning_ = false;
    selectRefused(f);
}

void selectRefused(QWidget* f) {
    if (auto* codigo = qobject_cast<CodeEdit*>(f))
        codigo->showRefused();
    else if (auto* e = qobject_cast<QLineEdit*>(f))
        e->selectAll();
    // Refused while a picker or a box still had the keys: the window's
    // return shows the field so selected.
    if (!f->hasFocus())
        keepForReturn(f);
}

bool FieldExits::eventFilter(QObject* object, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut: {
        // Qt has already made the widget the focus goes to the focus widget,
        // and has not told it yet.
        auto* from = qobject_cast<QWidget*>(object);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        porOperador_ = isOperatorMove(QApplication::focusWidget(), reason);
        porClique_ = reason == Qt::MouseFocusReason;
        if (!from || returning_ || checking_ || !window_ || !window_->isAncestorOf(from))
            return false;
        // Only the operator leaves a field: whatever else moves the focus (a
        // box, a menu, another window or program, Qt passing it along as a
        // window is minimised or a page hidden) is no leaving, nor is the
        // focus change that follows.
        if (!porOperador_) {
            semSaida_ = from;
            return false;
        }
        QWidget* field = watchedHolding(from);
        return field && leavingChecked(from, field, reason);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (refusedClick_) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w && (w == refusedClick_ || refusedClick_->isAncestorOf(w))) {
                refusedClick_ = nullptr;
                return true;
            }
        }
        // A press on another page's tab turns the page: the field is left
        // first, and a refusal keeps the page. A page control that can
        // refuse the page runs the check itself once it allows it.
        if (auto* tabs = qobject_cast<QTabBar*>(object); tabs && !qobject_cast<VetoTabBar*>(tabs) && window_ &&
                                                         window_->isAncestorOf(tabs) &&
                                                         event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            const int to = tabs->tabAt(press->position().toPoint());
            if (press->button() == Qt::LeftButton && to >= 0 && to != tabs->currentIndex() &&
                tabs->isTabEnabled(to) && !leaveForPage())
                return true;
        }
        return false;
    default:
        return false;
    }
}

// The focus is leaving `from` (inside the watched `field`) for the focus
// widget Qt has just set, which has not been told yet. While the check runs
// the focus waits, without a word to either widget, on a sink of the window
// at the field's place: a box the check shows takes the focus from there and
// gives it back there, and a check that sends the focus somewhere (back to
// its own field, say) is seen doing so. Then, unless the check moved it:
// passed, on to where it was going; refused, back on the field, which was
// never left. True when the focus-out is swallowed.
bool FieldExits::leavingChecked(QWidget* from, QWidget* field, Qt::FocusReason reason) {
    QPointer<QWidget> target = QApplication::focusWidget();
    if (!target || target == from || field == target || field->isAncestorOf(target) ||
        target->window() != from->window() || !window_->isAncestorOf(target))
        return false;
    // A field going away (its page hidden, disabled) and a grid left from a
    // cell editor (its check ends the edit, which needs the editor focused)
    // are checked as the focus lands elsewhere, in focusChanged.
    if (from != field || !from->isVisible() || !from->isEnabled() || !from->isActiveWindow())
        return false;
    if (passed_ == field || (quiet_ && quiet_()))
        return false;
    if (!sink_) {
        sink_ = new QWidget(window_);
        sink_->setFocusPolicy(Qt::NoFocus);
        sink_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    sink_->setGeometry(QRect(from->mapTo(window_.data(), QPoint(0, 0)), QSize(0, 0)));
    sink_->show();
    sink_->setFocus(Qt::NoFocusReason); // silently: no focus event, no focus signal
    if (QApplication::focusWidget() != sink_)
        return false;
    const bool ok = run(field);
    // The focus change Qt ends this one with is no leaving to check again.
    settling_ = from;
    // A picker the check opened may leave the focus nowhere yet, or on the
    // window's frame, as it gives the activation back: still waiting.
    QWidget* now = QApplication::focusWidget();
    if (now && now != sink_ && (now == from || !now->isAncestorOf(from))) { // the check put the focus where it wants it
        if (!ok && now == from)
            voltaAoCampo(from);
        return now == from;
    }
    if (ok && target && target->isEnabled()) {
        // On to where it was going: the focus-out and the focus-in that follow
        // are Qt's own.
        target->setFocus(Qt::NoFocusReason);
        return false;
    }
    // Back on the field, which was never left: no entering rule runs again,
    // and its focus-out is swallowed.
    returning_ = true;
    from->setFocus(Qt::OtherFocusReason);
    returning_ = false;
    if (!ok && reason == Qt::MouseFocusReason) {
        refusedClick_ = target;
        QTimer::singleShot(0, this, [this] { refusedClick_ = nullptr; });
    }
    if (!ok)
        selectRefused(from);
    return true;
}

void FieldExits::focusChanged(QWidget* old, QWidget* now) {
    if (settling_ && old == settling_) {
        settling_ = nullptr;
        return;
    }
    if (const QPointer<QWidget> semSaida = std::exchange(semSaida_, nullptr); semSaida && old == semSaida)
        return;
    // The frame that holds the window (a sub-window) handing the focus on:
    // the leaving is from the field the frame took it from.
    if (old && pelaMoldura_ && window_ && old->isAncestorOf(window_))
        old = pelaMoldura_;
    pelaMoldura_ = nullptr;
    if (returning_ || checking_ || !old || !now || !window_ || !porOperador_)
        return;
    QWidget* f = watchedHolding(old);
    if (!f)
        return;
    // Within the field (a grid to its cell editor), or to another window (a
    // message box, a pop-up, a dialog, another child window of the program):
    // not a leaving. Nor is the window going out of sight (minimised, it
    // passes the focus along its hidden fields): the operator left nothing.
    if (f == now || f->isAncestorOf(now) || now->window() != f->window() ||
        (!window_->isAncestorOf(now) && !now->isAncestorOf(window_)) || !now->isVisible() || windowAway(f))
        return;
    // Nor yet to the frame that holds the window: a click on none of its
    // fields (a page's tab) gives the frame the focus, and the frame hands it
    // straight back to the field (no leaving at all) or, the field gone from
    // sight, on to another (the leaving, checked then).
    if (now->isAncestorOf(window_)) {
        pelaMoldura_ = f;
        return;
    }
    if (passed_ == f) {
        passed_ = nullptr;
        return;
    }
    if (quiet_ && quiet_())
        return;
    // The picker or the box the check opens moves the focus too.
    const bool porClique = porClique_;
    if (run(f))
        return;
    // Refused: the focus goes back, without the field it had reached being
    // checked on the way, and a click that brought it there does nothing
    // (a button pressed while a grid's cell was being typed is not pressed).
    if (f->isVisible()) {
        voltaAoCampo(f);
        if (porClique) {
            refusedClick_ = now;
            QTimer::singleShot(0, this, [this] { refusedClick_ = nullptr; });
        }
        return;
    }
    // A page change hid the field: it is still under way (its new page being
    // shown, the focus moved on into it); once it has ended, the field's page
    // back.
    QTimer::singleShot(0, this, [this, campo = QPointer<QWidget>(f)] {
        if (campo)
            voltaAoCampo(campo);
    });
}

// ---- CodeEdit -------------------------------------------------------------------------

CodeEdit::CodeEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (own_)
            return;
        const bool had = !code_.isEmpty();
        code_.clear();
        changed_ = true;
        editing_ = false;
        if (had)
            emit codeDropped();
    });
}

void CodeEdit::showOwn(const QString& text) {
    own_ = true;
    setText(text);
    own_ = false;
}

void CodeEdit::setCode(const QString& code, const QString& text) {
    code_ = code;
    changed_ = false;
    editing_ = false;
    showOwn(text);
}

void CodeEdit::clearCode() {
    code_.clear();
    changed_ = false;
    editing_ = false;
    showOwn(QString());
}

void CodeEdit::editAs(const QString& text) {
    // A window's own entering rule showing the held code itself: a refusal
    // shows it so again.
    if (!code_.isEmpty() && text.trimmed() == code_.trimmed())
        showsItsCode_ = true;
    if (changed_) {
        setText(text);
        return;
    }
    if (!editing_) {
        shown_ = this->text();
        editing_ = true;
    }
    showOwn(text);
}

bool CodeEdit::leaveField() {
    if (changed_)
        return resolve();
    if (editing_) {
        editing_ = false;
        showOwn(shown_);
    }
    return true;
}

void CodeEdit::showCodeOnEntry(std::function<QString(const QString&)> shown) {
    showsOnEntry_ = true;
    shownOnEntry_ = std::move(shown);
}

void CodeEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (!showsOnEntry_ || !isEntering(this))
        return;
    if (hasCode() && !changed_)
        editAs(shownOnEntry_ ? shownOnEntry_(code_) : code_);
    selectWholeOnEntry(this, e->reason());
}

bool CodeEdit::showsAsHeld() const {
    return hasCode() && !changed_ && !editing_;
}

bool CodeEdit::showsHeldName() const {
    if (!showsAsHeld())
        return false;
    const QString shown = text().trimmed();
    return shown != code_.trimmed() && !(shownOnEntry_ && shown == shownOnEntry_(code_).trimmed());
}

void CodeEdit::keyPressEvent(QKeyEvent* e) {
    const bool edits = e->matches(QKeySequence::Paste) ||
                       (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                        ((!e->text().isEmpty() && e->text().at(0).isPrint()) || e->key() == Qt::Key_Backspace ||
                         e->key() == Qt::Key_Delete));
    const bool modifierOnly = e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control ||
                              e->key() == Qt::Key_Alt || e->key() == Qt::Key_Meta;
    // The first key into a field handed to the operator (a page turned, a
    // refusal, an escaped picker) enters it first, as a click from another
    // field does: what it shows, code and name or a bare code, is replaced,
    // never joined. A click into the field ends its being handed (the
    // watcher's rule): the keys then go where he clicked. A key that edits a
    // field still showing what was loaded or resolved into it enters it
    // first too, however the operator came back to it (a page turned and
    // back, whose check showed the name; another window, a box): its
    // entering shows the code selected, and a name is never joined, even
    // where no entering rule shows the code. A bare code he clicked into
    // takes the keys where he clicked.
    const bool handed = isHanded(this);
    if (!modifierOnly && hasFocus() && (handed || (edits && showsAsHeld()))) {
        const QString before = text();
        const bool name = showsHeldName();
        enterAgain(this);
        if (edits && !changed_ && !hasSelectedText() && (handed || name || text() != before))
            selectAll();
    }
    QLineEdit::keyPressEvent(e);
}

void CodeEdit::mousePressEvent(QMouseEvent* e) {
    // A click into the field he is in while it shows what was loaded or
    // resolved into it enters it again, as a click from another field does:
    // its entering shows the code selected (never a caret in a name).
    const bool asHeld = hasFocus() && showsAsHeld() && e->button() == Qt::LeftButton;
    const QString before = text();
    QLineEdit::mousePressEvent(e);
    if (!asHeld)
        return;
    enterAgain(this, Qt::MouseFocusReason);
    if (!changed_ && text() != before)
        selectWholeAsEntered(this, Qt::MouseFocusReason);
}

void CodeEdit::showRefused() {
    if (hasCode() && !changed_) {
        if (showsOnEntry_)
            editAs(shownOnEntry_ ? shownOnEntry_(code_) : code_);
        else if (showsItsCode_)
            editAs(code_.trimmed());
    }
    selectAll();
}

void CodeEdit::restore(const Held& held) {
    own_ = true;
    setText(held.text);
    own_ = false;
    code_ = held.code;
    shown_ = held.shown;
    changed_ = held.changed;
    editing_ = held.editing;
}

bool CodeEdit::resolve() {
    if (!resolver_) {
        changed_ = false;
        return true;
    }
    return resolver_(*this);
}

// ---- Grid cells -----------------------------------------------------------------------

void CodeCellDelegate::setColumnMask(int column, const QString& mask) {
    if (mask.isEmpty())
        masks_.remove(column);
    else
        masks_.insert(column, mask);
}

QWidget* CodeCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const auto mask = masks_.constFind(index.column());
    if (mask == masks_.cend())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = new MaskEdit(parent);
    edit->setEditMask(*mask);
    edit->setFrame(false);
    return edit;
}

void CodeCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* edit = qobject_cast<MaskEdit*>(editor)) {
        edit->setText(index.data(Qt::EditRole).toString());
        // Typing starts at the first position and overwrites.
        edit->setCursorPosition(0);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

bool CodeCellDelegate::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* view = qobject_cast<QAbstractItemView*>(parent());
        auto* widget = qobject_cast<QWidget*>(editor);
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && view && widget) {
            const QModelIndex at = view->currentIndex();
            const int row = at.row() + (key == Qt::Key_Down ? 1 : -1);
            // Where the view has no row to move to, the editor still closes
            // with what was typed, as on any other row.
            if (at.isValid() && (row < 0 || row >= at.model()->rowCount(at.parent()))) {
                emit commitData(widget);
                emit closeEditor(widget, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

void CodeCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const QString before = index.data(Qt::EditRole).toString();
    if (auto* edit = qobject_cast<MaskEdit*>(editor))
        model->setData(index, edit->isBlank() ? QString() : edit->text(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
    if (index.data(Qt::EditRole).toString() == before)
        return;
    model->setData(index, QVariant(), CodeRole);
    model->setData(index, true, ChangedRole);
}

CodeCells::CodeCells(QAbstractItemView* view, Resolver resolver)
    : QObject(view), view_(view), resolver_(std::move(resolver)) {
    // A grid whose own delegate marks the changed cells keeps it.
    if (!qobject_cast<CodeCellDelegate*>(view->itemDelegate()))
        view->setItemDelegate(new CodeCellDelegate(view));
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &CodeCells::currentChanged);
}

void CodeCells::setColumnMask(int column, const QString& mask) {
    if (auto* d = view_ ? qobject_cast<CodeCellDelegate*>(view_->itemDelegate()) : nullptr)
        d->setColumnMask(column, mask);
}

bool CodeCells::isChanged(const QModelIndex& cell) { return cell.isValid() && cell.data(ChangedRole).toBool(); }

void CodeCells::setResolved(QAbstractItemModel* model, const QModelIndex& cell, const QString& text,
                            const QString& code) {
    model->setData(cell, text, Qt::EditRole);
    model->setData(cell, code, CodeRole);
    model->setData(cell, QVariant(), ChangedRole);
}

void CodeCells::commitEditor() {
    QWidget* editor = QApplication::focusWidget();
    if (!view_ || !editor || editor == view_ || !view_->isAncestorOf(editor))
        return;
    // The view's own slots: commitData and closeEditor are protected.
    QMetaObject::invokeMethod(view_, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view_, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    view_->setFocus();
}

void CodeCells::discard() {
    if (!view_)
        return;
    QWidget* editor = QApplication::focusWidget();
    if (editor && editor != view_ && view_->isAncestorOf(editor))
        QMetaObject::invokeMethod(
            view_, "closeEditor", Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
    QAbstractItemModel* model = view_->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (i.data(ChangedRole).isValid())
                model->setData(i, QVariant(), ChangedRole);
        }
}

bool CodeCells::resolveCell(const QModelIndex& cell, bool enter) {
    if (!cell.isValid())
        return true;
    // The cell's row as typed (what a resolver writes beside the cell
    // included), put back when the resolver's picker is escaped on a move
    // other than Enter (see FieldExits::run).
    const CellsAsTyped asTyped = view_ && view_->model() == cell.model()
                                     ? CellsAsTyped().row(view_.data(), cell.row(), cell.column())
                                     : CellsAsTyped().row(cell.model(), cell.row());
    const bool typed = !cell.data(Qt::EditRole).toString().trimmed().isEmpty();
    if (!runChecked([&] { return !resolver_ || resolver_(cell); }, CheckUnderway(enter, typed),
                    [&] { asTyped.restore(); }))
        return false;
    if (cell.data(ChangedRole).isValid())
        const_cast<QAbstractItemModel*>(cell.model())->setData(cell, QVariant(), ChangedRole);
    return true;
}

bool CodeCells::resolveCurrent(bool enter) {
    if (!view_)
        return true;
    commitEditor();
    return resolveCell(view_->currentIndex(), enter);
}

bool CodeCells::leaveCurrent() {
    if (!view_)
        return true;
    commitEditor();
    const QModelIndex cell = view_->currentIndex();
    return !isChanged(cell) || resolveCell(cell);
}

void CodeCells::currentChanged(const QModelIndex& now, const QModelIndex& before) {
    Q_UNUSED(now);
    if (returning_ || !isChanged(before))
        return;
    const QPersistentModelIndex back(before);
    if (resolveCell(before))
        return;
    // Refused: back to the cell once the move has finished.
    QTimer::singleShot(0, this, [this, back] {
        if (!view_ || !back.isValid())
            return;
        returning_ = true;
        view_->setCurrentIndex(back);
        returning_ = false;
        view_->setFocus();
        backOnCell(view_);
    });
}

} // namespace ui
