#include "platform/ui/Controls.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QValidator>

namespace ui {

namespace {

// Refuses the operator's changes that would make the text scroll. A value
// set by the program may be wider than the box: it stays acceptable (Enter
// and leaving the box still finish the edit), and the operator may shorten
// it but not widen it.
class FitValidator : public QValidator {
public:
    explicit FitValidator(AlignEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int&) const override {
        // The edit counts as modified while the operator's change is checked;
        // a text set by the program resets that.
        if (!edit_->isModified() || edit_->fits(input))
            return Acceptable;
        const QFontMetrics fm = edit_->fontMetrics();
        return fm.horizontalAdvance(input) <= fm.horizontalAdvance(edit_->textoAceito()) ? Acceptable
                                                                                         : Invalid;
    }

private:
    AlignEdit* edit_;
};

QPixmap drawnCheck(bool checked) {
    QPixmap pm(13, 13);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QStyleOptionButton opt;
    opt.rect = QRect(0, 0, 13, 13);
    opt.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QWidget dummy;
    dummy.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, &dummy);
    return pm;
}

std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    return f;
}

} // namespace

AlignEdit::AlignEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new FitValidator(this));
    // Emitted only once a change was accepted, so during the check of the
    // next change this still holds the text before it.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { aceito_ = t; });
}

void AlignEdit::setRolarTexto(bool rolar) {
    rolar_ = rolar;
    setValidator(rolar ? nullptr : new FitValidator(this));
}

bool AlignEdit::fits(const QString& text) const {
    if (rolar_)
        return true;
    const QMargins m = textMargins();
    // The frame and the edit's own inner margin take a few pixels on each side.
    const int room = contentsRect().width() - m.left() - m.right() - 4;
    return fontMetrics().horizontalAdvance(text) <= room;
}

MCheckBox::MCheckBox(QWidget* parent)
    : QLabel(parent), imgChecked_(drawnCheck(true)), imgNoChecked_(drawnCheck(false)) {
    resize(13, 13);
    setAlignment(Qt::AlignCenter);
    setPixmap(imgNoChecked_);
}

void MCheckBox::setChecked(bool checked) {
    checked_ = checked;
    setPixmap(checked_ ? imgChecked_ : imgNoChecked_);
}

void MCheckBox::setImgChecked(const QPixmap& p) {
    imgChecked_ = p;
    setChecked(checked_);
}

void MCheckBox::setImgNoChecked(const QPixmap& p) {
    imgNoChecked_ = p;
    setChecked(checked_);
}

void MCheckBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        setChecked(!checked_);
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(e);
}

WebLabel::WebLabel(QWidget* parent) : QLabel(parent) {
    QFont f = font();
    f.setPointSize(10);
    f.setBold(true);
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
}

void WebLabel::AbreEndereco() {
    opener()(QUrl(QStringLiteral("http://") + endereco_));
}

void WebLabel::setOpener(std::function<bool(const QUrl&)> f) {
    opener() = f ? std::move(f) : [](const QUrl& u) { return QDesktopServices::openUrl(u); };
}

void WebLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(e);
        return;
    }
    if (text() != endereco_)
        endereco_ = text();
    AbreEndereco();
}

} // namespace ui
