#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QMdiSubWindow;
class QWidget;

namespace ui {

// The folder where windows keep their positions and field values: the
// program folder (the executable's), unless another was set. A test sets
// its temporary folder, so that what one test saved never reaches another.
QString settingsFolder();
// Sets that folder; empty goes back to the program folder.
void setSettingsFolder(const QString& folder);

// The program's INI file: the executable's name with ".ini", in the
// settings folder.
QString programIniPath();

// Keeps a window's position and size from one run to the next in the
// program's INI file, in a section named after the window's objectName (keys
// "Left", "Top", "Width", "Height", "State": 0 normal, 1 minimized,
// 2 maximized). A window inside an MDI area keeps its sub-window's geometry.
// Restored when the window is first shown, saved when it closes.
class PositionSaver : public QObject {
    Q_OBJECT
public:
    explicit PositionSaver(QWidget* window, const QString& iniPath = programIniPath());
    void save();
    // False when the INI has no position for the window.
    bool restore();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QWidget* frame() const;
    QWidget* window_;
    QString iniPath_;
    bool restored_ = false;
    // The sub-window's place and size while last neither minimised nor
    // maximised.
    QRect normal_;
};

// Keeps the values of a window's fields in "<window name>.ini" in the
// settings folder (or the folder given): edits (plain, masked and aligned, exact classes) in the section
// "TEdit" under their names, check boxes in a section of their name with the
// key "Checado", button groups (radio choices) in a section of their name with
// the key "Index". A password edit (any echo mode but Normal) is never stored.
// A check box whose "Tag" property, as a number, is in `tagsToIgnore` is not
// restored. With autoSave, values are restored when the window opens (shown
// for the first time, or again after a close), never over what the operator
// typed since, and saved when it closes.
class ComponentSave : public QObject {
    Q_OBJECT
public:
    explicit ComponentSave(QWidget* window, const QString& folder = {});

    bool autoSalvar = false;
    QStringList tagCheckBoxaIgnorar;

    QString iniPath() const;
    void SalvaValores();
    void RestauraValores();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QWidget* window_;
    QString folder_;
    // Shown since it was made or last closed.
    bool open_ = false;
};

} // namespace ui
