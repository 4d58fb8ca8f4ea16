#include "platform/ui/Controls.h"

#include <QDesktopServices>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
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

// Follows a window's activations, top-level and child window alike.
class Ativacoes : public QObject {
public:
    Ativacoes(QWidget* w, std::function<void()> f) : QObject(w), window_(w), f_(std::move(f)) {
        w->installEventFilter(this);
        segueSubJanela();
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == window_) {
            // A child window follows its own activations, not its main window's.
            if (e->type() == QEvent::WindowActivate && window_->isWindow())
                f_();
            else if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)
                segueSubJanela();
        }
        return false;
    }

private:
    void segueSubJanela() {
        auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
        if (!sub || sub == sub_)
            return;
        if (sub_)
            disconnect(sub_, nullptr, this, nullptr);
        sub_ = sub;
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { f_(); });
    }

    QWidget* window_;
    QPointer<QMdiSubWindow> sub_;
    std::function<void()> f_;
};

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

void onActivation(QWidget* window, std::function<void()> f) {
    if (window && f)
        new Ativacoes(window, std::move(f));
}

void showWhole(QLineEdit* edit) {
    if (!edit)
        return;
    const int proprio = edit->minimumWidth();
    const auto ajusta = [edit, proprio](const QString& texto) {
        QStyleOptionFrame opcao;
        opcao.initFrom(edit);
        opcao.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, edit) : 0;
        const QMargins m = edit->textMargins();
        // The text, the edit's own inner margin (two pixels a side) and the
        // caret; the style adds its frame.
        const QSize texto2(edit->fontMetrics().horizontalAdvance(texto) + m.left() + m.right() + 2 * 2 + 2,
                           edit->fontMetrics().height());
        const QSize pedida = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, texto2, edit);
        edit->setMinimumWidth(qMax(proprio, pedida.width()));
    };
    QObject::connect(edit, &QLineEdit::textChanged, edit, ajusta);
    ajusta(edit->text());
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
