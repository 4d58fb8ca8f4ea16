#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QUrl>
#include <functional>

namespace ui {

// Edit box with a chosen text alignment (amounts and numbers right-aligned).
// With `RolarTexto` false (the default) the text may not grow beyond the box:
// typing that would make it scroll is refused. A value set by the program
// may be wider than the box; it keeps Enter (returnPressed, editingFinished)
// working, and the operator may shorten it but not widen it. With
// `RolarTexto` true the edit scrolls as a plain edit does.
class AlignEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AlignEdit(QWidget* parent = nullptr);
    void setRolarTexto(bool rolar);
    bool rolarTexto() const { return rolar_; }
    // Whether `text` fits the box without scrolling.
    bool fits(const QString& text) const;
    // The text before the change being checked (the last accepted text).
    const QString& textoAceito() const { return aceito_; }

private:
    bool rolar_ = false;
    QString aceito_;
};

// Check box drawn with two pictures, 13 by 13 pixels; a click inverts it and
// then emits clicked().
class MCheckBox : public QLabel {
    Q_OBJECT
public:
    explicit MCheckBox(QWidget* parent = nullptr);
    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    void setImgChecked(const QPixmap& p);
    void setImgNoChecked(const QPixmap& p);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool checked_ = false;
    QPixmap imgChecked_;
    QPixmap imgNoChecked_;
};

// Label that opens a web address when clicked: blue, size 10, bold and
// underlined, with the pointing-hand cursor. A click first takes the caption
// as the address when they differ, then opens "http://" + address.
class WebLabel : public QLabel {
    Q_OBJECT
public:
    explicit WebLabel(QWidget* parent = nullptr);
    QString endereco() const { return endereco_; }
    void setEndereco(const QString& e) { endereco_ = e; }
    void AbreEndereco();

    // Tests replace the way an address is opened (the desktop's browser).
    static void setOpener(std::function<bool(const QUrl&)> opener);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString endereco_;
};

// Runs `f` each time `window` becomes the active window: a top-level
// window activated, or the child window of a multiple-document area brought
// to the front (coming back from another child window, as one that switched
// the operator; the main window's own activation is not the child's).
void onActivation(QWidget* window, std::function<void()> f);

// A read-only edit that shows a figure whole: each text set widens the
// edit's minimum width to the text's, so no digit is cut off. The edit never
// narrows below the minimum it had.
void showWhole(QLineEdit* edit);

} // namespace ui
