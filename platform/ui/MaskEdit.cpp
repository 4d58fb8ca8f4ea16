#include "platform/ui/MaskEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

namespace ui {

namespace {

QChar convertCase(QChar c, CharCase cc) {
    if (cc == CharCase::Upper)
        return c.toUpper();
    if (cc == CharCase::Lower)
        return c.toLower();
    return c;
}

// Converts letter by letter (QChar), so a text keeps its length.
QString convertCase(const QString& s, CharCase cc) {
    if (cc == CharCase::Normal)
        return s;
    QString out = s;
    for (QChar& c : out)
        c = convertCase(c, cc);
    return out;
}

class CaseValidator : public QValidator {
public:
    CaseValidator(CharCase cc, QObject* parent) : QValidator(parent), case_(cc) {}
    State validate(QString& input, int&) const override {
        input = convertCase(input, case_);
        return Acceptable;
    }

private:
    CharCase case_;
};

class KeyFilterObject : public QObject {
public:
    KeyFilterObject(QLineEdit* edit, KeyFilterAt f, bool emptySelected)
        : QObject(edit), edit_(edit), filter_(std::move(f)), emptySelected_(emptySelected) {}

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != edit_ || e->type() != QEvent::KeyPress || sending_)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const QString t = ke->text();
        if (t.size() != 1 || !t[0].isPrint())
            return false;
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (emptySelected_ && edit_->hasSelectedText()) {
            if (auto* m = qobject_cast<MaskEdit*>(edit_))
                m->clear();
            else
                edit_->clear();
        }
        QString current =
            qobject_cast<MaskEdit*>(edit_) ? static_cast<MaskEdit*>(edit_)->text() : edit_->text();
        int cursor = edit_->cursorPosition();
        if (edit_->hasSelectedText() && !qobject_cast<MaskEdit*>(edit_)) {
            // The key replaces the selection: weigh it against what stays.
            cursor = edit_->selectionStart();
            current.remove(cursor, edit_->selectionLength());
        }
        const QChar kept = filter_(current, cursor, t[0]);
        if (kept.isNull())
            return true;
        if (kept == t[0])
            return false;
        QKeyEvent replaced(QEvent::KeyPress, ke->key(), ke->modifiers(), QString(kept));
        sending_ = true;
        QCoreApplication::sendEvent(edit_, &replaced);
        sending_ = false;
        return true;
    }

private:
    QLineEdit* edit_;
    KeyFilterAt filter_;
    bool emptySelected_;
    bool sending_ = false;
};

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
    // Anything that reaches the text behind our back (drops, input methods,
    // undo) is put back to the masked text.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isMasked())
            emit changed();
        else if (!updating_)
            resync();
    });
}

void MaskEdit::setEditMask(const QString& mask) {
    const QString current = text();
    mask_ = EditMask(mask);
    setAcceptDrops(!isMasked());
    setAttribute(Qt::WA_InputMethodEnabled, !isMasked());
    if (isMasked()) {
        if (validator())
            setValidator(nullptr);
        showEdit(mask_.fromText(current), 0);
    } else {
        applyPlainCase();
        updating_ = true;
        QLineEdit::setText(current);
        updating_ = false;
    }
}

QString MaskEdit::text() const {
    return isMasked() ? mask_.toText(buffer_) : QLineEdit::text();
}

void MaskEdit::setText(const QString& text) {
    if (!isMasked()) {
        QLineEdit::setText(convertCase(text, case_));
        return;
    }
    showEdit(mask_.fromText(convertCase(text, case_)), 0);
}

QString MaskEdit::editText() const {
    return isMasked() ? buffer_ : QLineEdit::text();
}

void MaskEdit::setEditText(const QString& text) {
    if (!isMasked()) {
        setText(text);
        return;
    }
    showEdit(mask_.fromEditText(convertCase(text, case_)), 0);
}

bool MaskEdit::isBlank() const {
    return isMasked() ? mask_.isBlank(buffer_) : QLineEdit::text().isEmpty();
}

bool MaskEdit::isComplete() const {
    return !isMasked() || mask_.isComplete(buffer_);
}

void MaskEdit::setCharCase(CharCase c) {
    case_ = c;
    if (!isMasked())
        applyPlainCase();
}

void MaskEdit::applyPlainCase() {
    if (case_ == CharCase::Normal) {
        if (dynamic_cast<const CaseValidator*>(validator()))
            setValidator(nullptr);
        return;
    }
    setValidator(new CaseValidator(case_, this));
    QLineEdit::setText(convertCase(QLineEdit::text(), case_));
}

void MaskEdit::showEdit(const QString& editText, int cursor) {
    const bool different = editText != buffer_;
    buffer_ = editText;
    if (maxLength() < buffer_.size())
        setMaxLength(buffer_.size());
    updating_ = true;
    QLineEdit::setText(mask_.toDisplay(buffer_));
    updating_ = false;
    setCursorPosition(qBound(0, cursor, int(buffer_.size())));
    if (different)
        emit changed();
}

void MaskEdit::resync() {
    if (QLineEdit::text() == mask_.toDisplay(buffer_))
        return;
    showEdit(buffer_, cursorPosition());
}

bool MaskEdit::typeChar(QChar typed) {
    const QChar c = convertCase(typed, case_);
    int p = cursorPosition();
    const int editable = mask_.nextEditable(p);
    if (editable >= 0) {
        const QChar stored = mask_.accept(editable, c);
        if (!stored.isNull() || (c == QLatin1Char(' ') && !mask_.isRequired(editable))) {
            QString b = buffer_;
            b[editable] = stored.isNull() ? QLatin1Char(' ') : stored;
            const int next = mask_.nextEditable(editable + 1);
            showEdit(b, next >= 0 ? next : mask_.length());
            return true;
        }
    }
    // The separator the caret has just skipped is taken as typed.
    for (int q = p - 1; q >= 0 && mask_.isLiteral(q); --q)
        if (mask_.literal(q) == c)
            return true;
    // A typed separator jumps over the literals it belongs to.
    while (p < mask_.length() && !mask_.isLiteral(p))
        ++p;
    int end = p;
    bool matches = false;
    while (end < mask_.length() && mask_.isLiteral(end)) {
        if (mask_.literal(end) == c)
            matches = true;
        ++end;
    }
    if (!matches)
        return false;
    const int next = mask_.nextEditable(end);
    setCursorPosition(next >= 0 ? next : mask_.length());
    return true;
}

void MaskEdit::typeText(const QString& s) {
    if (hasSelectedText()) {
        const int from = selectionStart();
        blankRange(from, from + selectedText().size());
        setCursorPosition(from);
    } else if (mask_.isDate() && !proposed_.isEmpty() && text() == proposed_) {
        // A date still as proposed is replaced whole, as over its selection:
        // typed over in part it would become another date unseen, and typed
        // past its end it would be lost.
        showEdit(mask_.blankText(), 0);
    }
    for (QChar c : s)
        typeChar(c);
}

void MaskEdit::blankRange(int from, int to) {
    QString b = buffer_;
    for (int p = qMax(from, 0); p < to && p < b.size(); ++p)
        if (!mask_.isLiteral(p))
            b[p] = QLatin1Char(' ');
    showEdit(b, from);
}

void MaskEdit::backspace() {
    if (hasSelectedText()) {
        const int from = selectionStart();
        blankRange(from, from + selectedText().size());
        return;
    }
    const int p = mask_.previousEditable(cursorPosition());
    if (p < 0)
        return;
    QString b = buffer_;
    b[p] = QLatin1Char(' ');
    showEdit(b, p);
}

void MaskEdit::deleteForward() {
    if (hasSelectedText()) {
        const int from = selectionStart();
        blankRange(from, from + selectedText().size());
        return;
    }
    const int cursor = cursorPosition();
    const int p = mask_.nextEditable(cursor);
    if (p < 0)
        return;
    QString b = buffer_;
    b[p] = QLatin1Char(' ');
    showEdit(b, cursor);
}

void MaskEdit::pasteFiltered() {
    if (isReadOnly())
        return;
    typeText(QGuiApplication::clipboard()->text());
}

void MaskEdit::cutFiltered() {
    if (!hasSelectedText() || echoMode() != Normal)
        return;
    copy();
    if (!isReadOnly())
        backspace();
}

void MaskEdit::propose(const QString& text, EntryRule entering) {
    setText(text);
    proposed_ = this->text();
    entering_ = entering;
    if (hasFocus())
        selectAll();
}

void MaskEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (!proposed_.isEmpty() && text() == proposed_ && entering_ && entering_(this, e->reason()))
        selectWholeAsEntered(this, e->reason());
}

namespace {

// The click that gave an edit the focus: its press has put the caret where
// it fell, undoing the selection made on entering; its release selects the
// whole text again, unless the text changed meanwhile. The first key or the
// focus leaving before the click ends disarms it. One watcher for the whole
// program, on the application: a filter installed on the edit itself while
// the edit's own filters run its focus-in would be handed that event again.
// It goes with the edit's window, so a run-time library's copy goes with the
// library's dialog, before the library is unloaded.
class SelecaoDoCliqueDeEntrada : public QObject {
public:
    static void arma(QLineEdit* edit) {
        static QPointer<SelecaoDoCliqueDeEntrada> unica;
        if (!unica) {
            unica = new SelecaoDoCliqueDeEntrada(edit->window());
            qApp->installEventFilter(unica);
        }
        unica->edit_ = edit;
        unica->texto_ = edit->text();
    }

protected:
    using QObject::QObject;

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (!edit_ || objeto != edit_)
            return false;
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
            pressionado_ = static_cast<QMouseEvent*>(evento)->position().toPoint();
            break;
        case QEvent::MouseMove:
            // Dragged: the operator is selecting a part himself.
            if ((static_cast<QMouseEvent*>(evento)->position().toPoint() - pressionado_).manhattanLength() >=
                QApplication::startDragDistance())
                edit_ = nullptr;
            break;
        case QEvent::MouseButtonRelease:
            if (edit_->hasFocus() && edit_->text() == texto_)
                edit_->selectAll();
            edit_ = nullptr;
            break;
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            edit_ = nullptr;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QLineEdit> edit_;
    QString texto_;
    QPoint pressionado_;
};

} // namespace

void selectWholeAsEntered(QLineEdit* edit, Qt::FocusReason reason) {
    edit->selectAll();
    if (reason == Qt::MouseFocusReason)
        SelecaoDoCliqueDeEntrada::arma(edit);
}

// A click past what is typed would leave the caret on a literal or past the
// mask's end, where the next digits are lost or typed a slot late: it goes
// to the position after the last one typed (the first of a blank field). A
// click inside the typed text stays where it was made, to correct a digit.
void MaskEdit::mouseReleaseEvent(QMouseEvent* e) {
    QLineEdit::mouseReleaseEvent(e);
    if (!isMasked() || hasSelectedText() || e->button() != Qt::LeftButton)
        return;
    int fim = 0;
    for (int p = 0; p < buffer_.size() && p < mask_.length(); ++p)
        if (!mask_.isLiteral(p) && buffer_[p] != QLatin1Char(' '))
            fim = p + 1;
    const int alvo = mask_.nextEditable(fim);
    if (alvo >= 0 && cursorPosition() > alvo)
        setCursorPosition(alvo);
}

void MaskEdit::keyPressEvent(QKeyEvent* e) {
    if (!isMasked()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        pasteFiltered();
    } else if (e->matches(QKeySequence::Cut)) {
        cutFiltered();
    } else if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) ||
               e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord) ||
               e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine)) {
        // Word and line deletions would shift the positions: not in a mask.
    } else if (e->key() == Qt::Key_Backspace) {
        if (!isReadOnly())
            backspace();
    } else if (e->key() == Qt::Key_Delete) {
        if (!isReadOnly())
            deleteForward();
    } else if (!e->text().isEmpty() && e->text()[0].isPrint() &&
               !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (!isReadOnly())
            typeText(e->text());
    } else {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
}

void MaskEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (isMasked()) {
        if (!e->commitString().isEmpty() && !isReadOnly())
            typeText(e->commitString());
        e->accept();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

void MaskEdit::contextMenuEvent(QContextMenuEvent* e) {
    if (!isMasked()) {
        QLineEdit::contextMenuEvent(e);
        return;
    }
    QPointer<QMenu> menu = createMaskedContextMenu();
    menu->exec(e->globalPos());
    delete menu;
}

QMenu* MaskEdit::createMaskedContextMenu() {
    QMenu* menu = createStandardContextMenu();
    // The standard actions carry their shortcut after a tab in their text;
    // "Delete" has none and follows "Paste".
    auto shortcutOf = [](const QAction* a) { return a->text().section(QLatin1Char('\t'), 1); };
    auto is = [&](const QAction* a, QKeySequence::StandardKey k) {
        const QString s = shortcutOf(a);
        return !s.isEmpty() &&
               QKeySequence::keyBindings(k).contains(QKeySequence(s, QKeySequence::NativeText));
    };
    QAction* previous = nullptr;
    for (QAction* a : menu->actions()) {
        if (is(a, QKeySequence::Undo) || is(a, QKeySequence::Redo)) {
            a->setObjectName(is(a, QKeySequence::Undo) ? QStringLiteral("edit-undo")
                                                       : QStringLiteral("edit-redo"));
            a->setVisible(false);
        } else if (is(a, QKeySequence::Paste)) {
            a->setObjectName(QStringLiteral("edit-paste"));
            a->disconnect();
            connect(a, &QAction::triggered, this, &MaskEdit::pasteFiltered);
        } else if (is(a, QKeySequence::Cut)) {
            a->setObjectName(QStringLiteral("edit-cut"));
            a->disconnect();
            connect(a, &QAction::triggered, this, &MaskEdit::cutFiltered);
        } else if (previous && previous->objectName() == QLatin1String("edit-paste") && !a->isSeparator()) {
            a->setObjectName(QStringLiteral("edit-delete"));
            a->disconnect();
            connect(a, &QAction::triggered, this, &MaskEdit::backspace);
        }
        previous = a;
    }
    return menu;
}

void setUpperCase(QLineEdit* edit) {
    if (auto* m = qobject_cast<MaskEdit*>(edit)) {
        m->setCharCase(CharCase::Upper);
        return;
    }
    edit->setValidator(new CaseValidator(CharCase::Upper, edit));
    edit->setText(convertCase(edit->text(), CharCase::Upper));
}

void setKeyFilter(QLineEdit* edit, KeyFilter filter, bool emptySelectedFirst) {
    setKeyFilter(
        edit, [f = std::move(filter)](const QString& text, int, QChar key) { return f(text, key); },
        emptySelectedFirst);
}

void setKeyFilter(QLineEdit* edit, KeyFilterAt filter, bool emptySelectedFirst) {
    edit->installEventFilter(new KeyFilterObject(edit, std::move(filter), emptySelectedFirst));
}

} // namespace ui
