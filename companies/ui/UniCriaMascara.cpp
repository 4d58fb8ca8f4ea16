/*
 * Builds the two modal mask dialogs on one base: a mask line edit, a list of model masks, and OK
 * and Sair buttons. The constructor wires the mouse and list signals for its variant (cria_), and
 * eventFilter routes unmodified keys on the field and on the list to teclaDoCampo and
 * teclaDaLista. showEvent installs the dialog's own key handler once, and done restores the
 * handler saved at construction; every way of closing ends in done. BtOKClick runs AplicaMascara
 * on the typed text and the prefix kept in CodigoPrefixo, then writes the result into the target
 * MaskEdit and into the shared CodigoMascara.
 */
#include "companies/ui/UniCriaMascara.h"

#include "companies/Mascaras.h"
#include "platform/messages/Messages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// The chart dialog's models, in list order; copiaModelo indexes this list by list row.
const QStringList TForMascara::Modelos = {
    QStringLiteral("9.99.999"),          QStringLiteral("99.99.999"),         QStringLiteral("9.9.999-9999"),
    QStringLiteral("99.9.999-9999"),     QStringLiteral("9.9.9.99-9999"),     QStringLiteral("99.9.9.99-9999"),
    QStringLiteral("9.9.99.999-9999"),   QStringLiteral("99.99.999.999-999"), QStringLiteral("9.9.99.99.999-9999")};

// The statement dialog's models; the first one is copied into the field as the dialog is shown.
const QStringList TForCriaMascara::Modelos = {
    QStringLiteral("9.9"),       QStringLiteral("99.9"),      QStringLiteral("9.9.9"),
    QStringLiteral("99.9.9"),    QStringLiteral("9.9.9.9"),   QStringLiteral("99.9.9.9"),
    QStringLiteral("9.9.99"),    QStringLiteral("99.9.99"),   QStringLiteral("9.99.999"),
    QStringLiteral("99.99.999"), QStringLiteral("9.9.9.9999"), QStringLiteral("99.99.99.999"),
    QStringLiteral("999.999.9999")};

TMascaraDialogo::TMascaraDialogo(bool criaMascaras, const QStringList& modelos, const QString& nomeCampo,
                                 const QString& nomeLista, const QString& nomeSair, ui::MaskEdit* alvo,
                                 QWidget* parent)
    : QDialog(parent), cria_(criaMascaras), modelos_(modelos) {
    setWindowTitle(QStringLiteral("Criação da máscara"));
    setModal(true);
    // The digits typed before the dialog opened are kept here, because BtOKClick later overwrites
    // CodigoMascara with the applied code.
    CodigoPrefixo = CodigoMascara;
    // Saved so that done can give the key hook back to whatever handled keys before showEvent
    // replaced it.
    MensagemAnterior = ui::KeyHook::instance().handlerSlot();
    // With no explicit target, the widget focused at construction is taken. If that widget is no
    // MaskEdit, alvo_ stays null and OK only stores CodigoMascara.
    alvo_ = alvo ? alvo : qobject_cast<ui::MaskEdit*>(QApplication::focusWidget());

    auto* grade = new QGridLayout(this);
    grade->addWidget(new QLabel(QStringLiteral("Máscara"), this), 0, 0);
    mascara_ = new QLineEdit(this);
    mascara_->setObjectName(nomeCampo);
    mascara_->setMaxLength(30);
    // Only digits, dots and hyphens reach the mask text; the filter maps every other character to
    // a null QChar.
    ui::setKeyFilter(mascara_, [](const QString&, QChar c) {
        return c.isDigit() || c == u'.' || c == u'-' ? c : QChar();
    });
    grade->addWidget(mascara_, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Modelos"), this), 1, 0);
    lista_ = new QListWidget(this);
    lista_->setObjectName(nomeLista);
    lista_->addItems(modelos_);
    grade->addWidget(lista_, 1, 1);
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("BtOK"));
    // Neither button is auto-default, so Enter is not captured by a button; eventFilter treats
    // Enter as OK itself.
    ok_->setAutoDefault(false);
    sair_ = new QPushButton(QStringLiteral("&Sair"), this);
    sair_->setObjectName(nomeSair);
    sair_->setAutoDefault(false);
    grade->addWidget(ok_, 2, 0);
    grade->addWidget(sair_, 2, 1);

    connect(ok_, &QPushButton::clicked, this, &TMascaraDialogo::BtOKClick);
    connect(sair_, &QPushButton::clicked, this, &TMascaraDialogo::SairClick);
    if (!cria_) {
        // The chart's dialog: OK by mouse only while the first group is a number above 0.
        ok_->setEnabled(false);
        connect(mascara_, &QLineEdit::textChanged, this,
                [this](const QString& t) { ok_->setEnabled(PrimeiroGrupoValido(t)); });
        // Chart variant: any change of list row, whether by keys or by mouse, copies that row's
        // model into the field.
        connect(lista_, &QListWidget::currentRowChanged, this, &TMascaraDialogo::copiaModelo);
    } else {
        // Statement variant: a single click only selects a row; a double click copies the model
        // and confirms at once.
        connect(lista_, &QListWidget::itemDoubleClicked, this, [this] {
            copiaModelo(lista_->currentRow());
            BtOKClick();
        });
    }
    // Both widgets report their key presses to eventFilter before they handle the keys themselves.
    mascara_->installEventFilter(this);
    lista_->installEventFilter(this);
}

TForMascara::TForMascara(ui::MaskEdit* alvo, QWidget* parent)
    : TMascaraDialogo(false, Modelos, QStringLiteral("Ed_mascara"), QStringLiteral("Lista"),
                      QStringLiteral("BtCancelar"), alvo, parent) {
    setObjectName(QStringLiteral("ForMascara"));
}

TForCriaMascara::TForCriaMascara(ui::MaskEdit* alvo, QWidget* parent)
    : TMascaraDialogo(true, Modelos, QStringLiteral("Ed_Mascara"), QStringLiteral("LB_Mascara"),
                      QStringLiteral("BtSair"), alvo, parent) {
    setObjectName(QStringLiteral("ForCriaMascara"));
}

void TMascaraDialogo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // showEvent runs again whenever the dialog is shown again; the flag keeps the key handler and
    // the first model from being set a second time.
    if (ativado_)
        return;
    ativado_ = true;
    ui::WindowKeys teclas;
    teclas.exitButton = sair_;
    ui::KeyHook::instance().setHandler(teclas.handler(), this);
    // Only the statement variant starts with the first model filled in. The chart dialog starts
    // empty, with OK disabled.
    if (cria_) {
        lista_->setCurrentRow(0);
        copiaModelo(0);
    }
    ui::enterField(mascara_);
}

void TMascaraDialogo::copiaModelo(int linha) {
    // Rows out of range, such as -1 when the list has no current item, leave the typed text
    // untouched.
    if (linha >= 0 && linha < modelos_.size())
        mascara_->setText(modelos_[linha]);
}

bool TMascaraDialogo::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Any modifier other than the keypad one passes the key on unhandled, so Shift+Up or
        // Ctrl+Enter count neither as navigation nor as OK.
        if (k->modifiers() & ~Qt::KeypadModifier)
            return QDialog::eventFilter(objeto, evento);
        if (objeto == mascara_ && teclaDoCampo(k->key()))
            return true;
        if (objeto == lista_ && teclaDaLista(k->key()))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

bool TMascaraDialogo::teclaDoCampo(int tecla) {
    const int atual = lista_->currentRow();
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageDown:
        BtOKClick();
        return true;
    case Qt::Key_Down:
        if (atual + 1 < lista_->count()) {
            lista_->setCurrentRow(atual + 1);
            copiaModelo(atual + 1);
        }
        return true;
    case Qt::Key_Up:
        if (!cria_) {
            // Chart variant: Up from the first row, or with no row (-1), selects and copies row 0.
            const int anterior = atual <= 0 ? 0 : atual - 1;
            lista_->setCurrentRow(anterior);
            copiaModelo(anterior);
        } else if (atual > 0) {
            lista_->setCurrentRow(atual - 1);
            copiaModelo(atual - 1);
        }
        return true;
    default:
        return false;
    }
}

bool TMascaraDialogo::teclaDaLista(int tecla) {
    const int atual = lista_->currentRow();
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BtOKClick();
        return true;
    case Qt::Key_PageDown:
        // In the statement variant, Page Down on the list is swallowed without confirming.
        if (cria_)
            return true;
        BtOKClick();
        return true;
    case Qt::Key_Up:
        if (!cria_)
            return false; // the list moves; its selection change copies
        if (atual > 0) {
            copiaModelo(atual - 1);
            lista_->setCurrentRow(atual - 1);
        } else {
            // Up on the first row of the statement list hands the focus back to the mask field.
            ui::enterField(mascara_);
        }
        return true;
    case Qt::Key_Down:
        if (!cria_)
            return false;
        if (atual + 1 < lista_->count()) {
            copiaModelo(atual + 1);
            lista_->setCurrentRow(atual + 1);
        }
        return true;
    default:
        return false;
    }
}

void TMascaraDialogo::BtOKClick() {
    MascaraAplicada r;
    // AplicaMascara reads the typed mask together with the prefix. On a refusal the dialog stays
    // open with its text, so the mask can be corrected.
    if (!AplicaMascara(mascara_->text(), CodigoPrefixo, r)) {
        msg::information(QStringLiteral("Máscara inválida"));
        return;
    }
    CodigoMascara = r.codigo;
    if (alvo_) {
        alvo_->setEditMask(r.mascaraEdicao);
        alvo_->setText(r.codigo);
        // One character is selected at the position the result names, so the first key typed
        // replaces it.
        alvo_->setSelection(r.inicioSelecao, 1);
    }
    saindo_ = true;
    accept();
}

void TMascaraDialogo::SairClick() {
    // Only the statement variant forgets the typed digits on Sair; the chart variant keeps
    // CodigoMascara as it was.
    if (cria_)
        CodigoMascara.clear();
    saindo_ = true;
    QDialog::reject();
}

void TMascaraDialogo::reject() {
    // Esc and the close box reach this override without saindo_ set, so they take SairClick's
    // path. SairClick calls QDialog::reject directly, so the call does not come back here.
    if (!saindo_)
        return SairClick();
    QDialog::reject();
}

void TMascaraDialogo::done(int resultado) {
    // accept, Sair and Esc all end here, so the previous key handler is restored on every close.
    ui::KeyHook::instance().setHandlerSlot(MensagemAnterior);
    QDialog::done(resultado);
}
