/*
 * Keeps window state in INI files from one run to the next. PositionSaver stores a window's place,
 * size and maximised state, or its MDI sub-window's, under the window's objectName. ComponentSave
 * stores the values of the window's named fields in a file of the window's own. Both are child
 * objects and event filters of the window, so they are deleted with it and act on its Show and
 * Close without the window calling them. Both default to the one process-wide settings folder.
 */
#include "platform/ui/PositionSaver.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QWidget>

namespace ui {

namespace {
// A function-local static, made on first use; empty means no folder was set.
QString& pastaDefinida() {
    static QString pasta;
    return pasta;
}
} // namespace

QString settingsFolder() {
    return pastaDefinida().isEmpty() ? QCoreApplication::applicationDirPath() : pastaDefinida();
}

void setSettingsFolder(const QString& folder) {
    pastaDefinida() = folder;
}

// For an executable named folha or folha.exe this gives folha.ini in the settings folder, since
// completeBaseName drops only the last suffix.
QString programIniPath() {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return QDir(settingsFolder()).filePath(exe.completeBaseName() + QStringLiteral(".ini"));
}

PositionSaver::PositionSaver(QWidget* window, const QString& iniPath)
    : QObject(window), window_(window), iniPath_(iniPath) {
    window->installEventFilter(this);
}

QWidget* PositionSaver::frame() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()))
        return sub;
    return window_;
}

// A window without an objectName has no section, so it is neither saved nor restored.
void PositionSaver::save() {
    const QString section = window_->objectName();
    if (section.isEmpty())
        return;
    QWidget* f = frame();
    const bool fora = f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
    // A sub-window has no normal geometry of its own to ask for: the one it
    // last had as a normal window is kept as it moves and resizes.
    const QRect g = !fora               ? f->geometry()
                    : f->isWindow()     ? f->normalGeometry()
                    : normal_.isValid() ? normal_
                                        : f->geometry();
    const int state = f->isMaximized() ? 2 : f->isMinimized() ? 1 : 0;
    IniFile(iniPath_).writeStrings(section, {{QStringLiteral("Left"), QString::number(g.x())},
                                             {QStringLiteral("Top"), QString::number(g.y())},
                                             {QStringLiteral("Width"), QString::number(g.width())},
                                             {QStringLiteral("Height"), QString::number(g.height())},
                                             {QStringLiteral("State"), QString::number(state)}});
}

// Width marks a saved position: without it nothing is read, and the frame keeps its size and
// place.
bool PositionSaver::restore() {
    const QString section = window_->objectName();
    IniFile ini(iniPath_);
    if (section.isEmpty() || !ini.valueExists(section, QStringLiteral("Width")))
        return false;
    QWidget* f = frame();
    const int w = ini.readInteger(section, QStringLiteral("Width"), f->width());
    const int h = ini.readInteger(section, QStringLiteral("Height"), f->height());
    // A zero or negative saved size is skipped so the frame cannot collapse; the saved place is
    // still applied.
    if (w > 0 && h > 0)
        f->resize(w, h);
    f->move(ini.readInteger(section, QStringLiteral("Left"), f->x()),
            ini.readInteger(section, QStringLiteral("Top"), f->y()));
    // Maximised only where the window has a maximise box: a position saved
    // so by an earlier version reopens as a normal window.
    const int state = ini.readInteger(section, QStringLiteral("State"), 0);
    // Only state 2 is acted on, so a window saved minimised (1) reopens normal. A frame without
    // CustomizeWindowHint is taken to have a maximise button.
    const Qt::WindowFlags flags = f->windowFlags();
    if (state == 2 && (!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowMaximizeButtonHint)))
        f->setWindowState(f->windowState() | Qt::WindowMaximized);
    return true;
}

bool PositionSaver::eventFilter(QObject* obj, QEvent* e) {
    if (obj == window_) {
        // Restored only on the first Show: a window hidden and shown again keeps where the
        // operator put it.
        if (e->type() == QEvent::Show && !restored_) {
            restored_ = true;
            restore();
            // When the frame is a sub-window it is watched from here on, and normal_ starts at its
            // restored geometry.
            if (QWidget* f = frame(); f != window_) {
                f->installEventFilter(this);
                normal_ = f->geometry();
            }
        } else if (e->type() == QEvent::Close) {
            save();
        }
    } else if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && obj == frame()) {
        auto* f = static_cast<QWidget*>(obj);
        if (!(f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            normal_ = f->geometry();
    }
    return false;
}

// An empty folder is resolved now, so a later setSettingsFolder does not move this window's file.
ComponentSave::ComponentSave(QWidget* window, const QString& folder)
    : QObject(window), window_(window),
      folder_(folder.isEmpty() ? settingsFolder() : folder) {
    window->installEventFilter(this);
}

QString ComponentSave::iniPath() const {
    return QDir(folder_).filePath(window_->objectName() + QStringLiteral(".ini"));
}

namespace {

// Edits stored by their exact class, as the saver never looked at subclasses.
bool isStoredEdit(const QObject* o) {
    const QMetaObject* m = o->metaObject();
    return m == &QLineEdit::staticMetaObject || m == &MaskEdit::staticMetaObject ||
           m == &AlignEdit::staticMetaObject;
}

// A MaskEdit is read and written through its own text and setText rather than QLineEdit's.
QString editValue(QLineEdit* e) {
    if (auto* m = qobject_cast<MaskEdit*>(e))
        return m->text();
    return e->text();
}

void setEditValue(QLineEdit* e, const QString& v) {
    if (auto* m = qobject_cast<MaskEdit*>(e))
        m->setText(v);
    else
        e->setText(v);
}

// Visits the widgets of `window` whose values are kept: named line edits
// that show their text (never a password), check boxes and button groups.
template <typename OnEdit, typename OnCheck, typename OnGroup>
void forEachStored(QWidget* window, OnEdit onEdit, OnCheck onCheck, OnGroup onGroup) {
    // findChildren searches the whole tree, so fields on pages and in containers count. An object
    // without a name is skipped, since its name is its key.
    for (QObject* o : window->findChildren<QObject*>()) {
        if (o->objectName().isEmpty())
            continue;
        if (isStoredEdit(o)) {
            auto* e = static_cast<QLineEdit*>(o);
            if (e->echoMode() == QLineEdit::Normal)
                onEdit(e);
        } else if (o->metaObject() == &QCheckBox::staticMetaObject) {
            onCheck(static_cast<QCheckBox*>(o));
        } else if (auto* g = qobject_cast<QButtonGroup*>(o)) {
            onGroup(g);
        }
    }
}

} // namespace

void ComponentSave::SalvaValores() {
    IniFile ini(iniPath());
    forEachStored(
        window_,
        [&](QLineEdit* e) { ini.writeString(QStringLiteral("TEdit"), e->objectName(), editValue(e)); },
        [&](QCheckBox* c) { ini.writeBool(c->objectName(), QStringLiteral("Checado"), c->isChecked()); },
        [&](QButtonGroup* g) {
            // indexOf of a null checked button gives -1, so a group with nothing checked is saved
            // as -1.
            ini.writeInteger(g->objectName(), QStringLiteral("Index"),
                             g->buttons().indexOf(g->checkedButton()));
        });
}

void ComponentSave::RestauraValores() {
    const QString path = iniPath();
    // With no file yet, the fields keep what the window put in them.
    if (!QFile::exists(path))
        return;
    IniFile ini(path);
    forEachStored(
        window_,
        [&](QLineEdit* e) { setEditValue(e, ini.readString(QStringLiteral("TEdit"), e->objectName())); },
        [&](QCheckBox* c) {
            // A check box without a Tag property reads as 0, so "0" in the list skips those as
            // well.
            if (tagCheckBoxaIgnorar.contains(QString::number(c->property("Tag").toInt())))
                return;
            c->setChecked(ini.readBool(c->objectName(), QStringLiteral("Checado"), false));
        },
        [&](QButtonGroup* g) {
            const int index = ini.readInteger(g->objectName(), QStringLiteral("Index"), -1);
            const QList<QAbstractButton*> buttons = g->buttons();
            // The index counts in buttons() order. A value of -1, or one past the end (say 5 with
            // three buttons), clears the choice instead.
            if (index >= 0 && index < buttons.size()) {
                buttons[index]->setChecked(true);
            } else if (QAbstractButton* b = g->checkedButton()) {
                // An exclusive group refuses to uncheck its checked button, so exclusivity is
                // lifted for a moment and then put back.
                const bool exclusive = g->exclusive();
                g->setExclusive(false);
                b->setChecked(false);
                g->setExclusive(exclusive);
            }
        });
}

// The kept values come back as the window opens (its first showing, and
// again after a close), never on a later activation: a window the operator
// leaves for another and comes back to keeps what he typed since.
bool ComponentSave::eventFilter(QObject* obj, QEvent* e) {
    if (obj != window_)
        return false;
    // open_ is cleared on Close, so the next Show restores again, while a Show after a hide
    // without a close does not.
    if (e->type() == QEvent::Show && !open_) {
        open_ = true;
        if (autoSalvar)
            RestauraValores();
    } else if (e->type() == QEvent::Close) {
        open_ = false;
        if (autoSalvar)
            SalvaValores();
    }
    return false;
}

} // namespace ui
