/*
 * Builds the generic locate dialog and its client-search subclass, both run modally over a
 * caller's table. The constructor saves the key hook's current handler slot and prepares the
 * dialog's own handler. Activation installs that handler, and restauraTeclas writes the saved slot
 * back once, whichever of done, closeEvent or the destructor comes first. Every change of the edit
 * follows the text on the table through SegueTextoNoCampo. Enter, Tab and Esc in the edit go to
 * the virtual enterNoTexto, which closes the generic dialog and filters the client table in the
 * subclass.
 */
#include "core/ui/UniLocaliza.h"

#include "core/Inicio.h"
#include "core/Localizacao.h"
#include "platform/db/Error.h"
#include "platform/messages/Messages.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PositionSaver.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Public form: the generic dialog, with Sair in its panel, and segueTexto called with dados true.
TForLocaliza::TForLocaliza(QWidget* parent) : TForLocaliza(parent, false) {}

// With cliente true, Sair is left out of the panel here so the subclass can add it after its own
// buttons, and the edit's changes call segueTexto with dados false, so a plain data field is not
// followed.
TForLocaliza::TForLocaliza(QWidget* parent, bool cliente) : QDialog(parent) {
    // The calling window's key handler, put back when the dialog closes.
    teclasAnteriores_ = ui::KeyHook::instance().handlerSlot();

    setObjectName(cliente ? QStringLiteral("ForLocalizaCliente") : QStringLiteral("ForLocaliza"));
    setWindowTitle(QStringLiteral("Localizar"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Nothing deletes the window explicitly (LocalizaPorCampo drops its pointer), so this
    // attribute is what frees it once it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    Lb_Campo = new QLabel(QStringLiteral("Campo"), this);
    Lb_Campo->setObjectName(QStringLiteral("Lb_Campo"));
    Edit = new ui::MaskEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setCharCase(ui::CharCase::Upper);
    // The edit's key presses reach eventFilter first, so Enter, Tab and Esc are taken before the
    // edit handles them.
    Edit->installEventFilter(this);
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    // Without this, Enter in the dialog could press Sair as the default button.
    BtSair->setAutoDefault(false);

    auto* campo = new QVBoxLayout;
    campo->addWidget(Lb_Campo);
    campo->addWidget(Edit);
    campo->addStretch();
    auto* painel = new QVBoxLayout;
    // The name lets TForLocalizaCliente find this layout with findChild and append its buttons.
    painel->setObjectName(QStringLiteral("Painel"));
    if (!cliente)
        painel->addWidget(BtSair);
    auto* corpo = new QHBoxLayout(this);
    corpo->addLayout(campo, 1);
    corpo->addLayout(painel);
    resize(420, 110);

    connect(BtSair, &QPushButton::clicked, this, &QDialog::close);
    // cliente is captured by value; the generic dialog passes dados true, the client search false.
    connect(Edit, &ui::MaskEdit::changed, this, [this, cliente] { segueTexto(!cliente); });

    ui::WindowKeys teclas;
    teclas.tabAsEnter = true;
    teclas.exitButton = BtSair;
    // The handler is only built here; event installs it on each activation until the dialog has
    // closed.
    teclas_ = teclas.handler();
    // Kept in the program's INI (the one the program folder names, also when
    // another program or a test runs this window).
    new ui::PositionSaver(this, ArquivoIniPrograma());
}

TForLocaliza::~TForLocaliza() {
    restauraTeclas();
}

void TForLocaliza::setCampo(const QString& campo, db::Table* tabela, const QString& origem) {
    campo_ = campo;
    tabela_ = tabela;
    origem_ = origem;
}

// restaurado_ makes the three callers write the caller's slot back only once; once it is set,
// event stops installing the dialog's own handler.
void TForLocaliza::restauraTeclas() {
    if (restaurado_)
        return;
    restaurado_ = true;
    ui::KeyHook::instance().setHandlerSlot(teclasAnteriores_);
}

void TForLocaliza::done(int result) {
    restauraTeclas();
    QDialog::done(result);
}

void TForLocaliza::closeEvent(QCloseEvent* event) {
    restauraTeclas();
    QDialog::closeEvent(event);
}

bool TForLocaliza::event(QEvent* event) {
    // Activation installs the dialog's own handler, until it closes (an
    // activation that arrives late must not take the caller's keys away).
    if (event->type() == QEvent::WindowActivate && !restaurado_)
        ui::KeyHook::instance().setHandler(teclas_, this);
    return QDialog::event(event);
}

bool TForLocaliza::eventFilter(QObject* obj, QEvent* event) {
    // Esc is handled like Enter, so in the client search Esc filters rather than closes.
    if (obj == Edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Escape) {
            enterNoTexto();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

// The table stays on the record the typed text last reached.
void TForLocaliza::enterNoTexto() {
    close();
}

// Until setCampo gives it a table, typing follows nothing.
void TForLocaliza::segueTexto(bool dados) {
    if (tabela_)
        SegueTextoNoCampo(*tabela_, campo_, origem_, Edit->text(), dados);
}

// --- Client search -------------------------------------------------------------

TForLocalizaCliente::TForLocalizaCliente(QWidget* parent) : TForLocaliza(parent, true) {
    Bt_Filtrar = new QPushButton(QStringLiteral("&Filtrar"), this);
    Bt_Filtrar->setObjectName(QStringLiteral("Bt_Filtrar"));
    Bt_Limpar = new QPushButton(QStringLiteral("&Limpar Filtro"), this);
    Bt_Limpar->setObjectName(QStringLiteral("Bt_Limpar"));
    for (QPushButton* b : {Bt_Filtrar, Bt_Limpar})
        b->setAutoDefault(false);
    // Filtrar and Limpar go in before Sair, so Sair ends up last in the panel.
    if (auto* painel = findChild<QVBoxLayout*>(QStringLiteral("Painel"))) {
        painel->addWidget(Bt_Filtrar);
        painel->addWidget(Bt_Limpar);
        painel->addWidget(BtSair);
    }
    connect(Bt_Filtrar, &QPushButton::clicked, this, &TForLocalizaCliente::filtraOuMostraErro);
    connect(Bt_Limpar, &QPushButton::clicked, this, &TForLocalizaCliente::LimparFiltro);
}

void TForLocalizaCliente::setCliente(const QString& campo, db::Table* clientes, QWidget* grade,
                                     const QString& pasta, const QString& origem) {
    setCampo(campo, clientes, origem);
    grade_ = grade;
    pasta_ = pasta;
}

void TForLocalizaCliente::enterNoTexto() {
    filtraOuMostraErro();
}

// Only db::Error is caught and shown; any other exception passes on to the caller.
void TForLocalizaCliente::filtraOuMostraErro() {
    try {
        Filtrar();
    } catch (const db::Error& e) {
        msg::error(e.message());
    }
}

// Only the table's filter flag is switched off; the typed text is not used.
void TForLocalizaCliente::LimparFiltro() {
    if (tabela_)
        tabela_->setFiltered(false);
}

void TForLocalizaCliente::Filtrar() {
    // A failure to open the query is not caught here: the caller's error
    // report shows it and the client table keeps its filter.
    if (tabela_)
        FiltraClientes(*tabela_, campo_, pasta_, Edit->text());
}

// The result of exec is ignored, so the function returns false however the dialog ends.
bool LocalizaPorCampo(const QString& campo, db::Table* tabela, const QString& titulo, QWidget* parent,
                      const QString& origem) {
    auto* janela = new TForLocaliza(parent);
    janela->Lb_Campo->setText(titulo);
    janela->setCampo(campo, tabela, origem);
    janela->exec();
    return false;
}
