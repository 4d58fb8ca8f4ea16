/*
 * A modal dialog in which an operator other than the one at work authorizes one operation. The
 * operator is picked from the TbOpr list, and the typed password is checked against every row of
 * that name. The operator's level must then allow the dialog's Modulo and Operacao in TbNiv, and
 * Liberado holds the answer. InstalaLiberacaoAcesso gives the program a callback that opens the
 * dialog over the active window and returns that answer.
 */
#include "admin/UniDireito.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Senhas.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// A function-local static, empty until DefineUsuarioEstacao is called; while it is empty,
// FormActivate uses the network user name instead.
std::optional<QString>& usuarioEstacao() {
    static std::optional<QString> usuario;
    return usuario;
}

} // namespace

void TForDireito::DefineUsuarioEstacao(const QString& usuario) {
    // An empty string still counts as set: it matches no name, so FormActivate falls back to the
    // first one.
    usuarioEstacao() = usuario;
}

TForDireito::TForDireito(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ForDireito"));
    setWindowTitle(QStringLiteral("Liberação de Acesso"));
    // No border icons: only the buttons and Esc close the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* nome = new QLabel(QStringLiteral("Nome"), this);
    Ed_Nome = new QComboBox(this);
    Ed_Nome->setObjectName(QStringLiteral("Ed_Nome"));
    Ed_Nome->setEditable(false);
    nome->setBuddy(Ed_Nome);

    auto* senha = new QLabel(QStringLiteral("Senha"), this);
    Ed_senha = new QLineEdit(this);
    Ed_senha->setObjectName(QStringLiteral("Ed_senha"));
    Ed_senha->setMaxLength(8);
    Ed_senha->setEchoMode(QLineEdit::Password);
    // Every typed character shows as "*", whatever the style's own mask is.
    Ed_senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    ui::setUpperCase(Ed_senha);
    senha->setBuddy(Ed_senha);

    BtSen1 = new QPushButton(QStringLiteral("&Ok"), this);
    BtSen1->setObjectName(QStringLiteral("BtSen1"));
    BtSen1->setAutoDefault(false);
    BtSen2 = new QPushButton(QStringLiteral("&Cancela"), this);
    BtSen2->setObjectName(QStringLiteral("BtSen2"));
    BtSen2->setAutoDefault(false);

    auto* campos = new QGridLayout;
    campos->addWidget(nome, 0, 0);
    campos->addWidget(Ed_Nome, 0, 1);
    campos->addWidget(senha, 1, 0);
    campos->addWidget(Ed_senha, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtSen1);
    botoes->addWidget(BtSen2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    connect(BtSen1, &QPushButton::clicked, this, [this] { BtSen1Click(); });
    connect(BtSen2, &QPushButton::clicked, this, [this] { BtSen2Click(); });
    Ed_senha->installEventFilter(this);

    ui::WindowKeys teclas;
    teclas.exitButton = BtSen2;
    // Enter on the name moves to the password, and Enter or Page Down on the password presses Ok.
    // Up goes back to the name. Any other key returns false and is left to the window.
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* alvo) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (alvo == Ed_Nome && enter) {
            Ed_senha->setFocus();
            return true;
        }
        if (alvo == Ed_senha) {
            if (enter || e->key() == Qt::Key_PageDown) {
                BtSen1->click();
                return true;
            }
            if (e->key() == Qt::Key_Up) {
                Ed_Nome->setFocus();
                return true;
            }
        }
        return false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
}

TForDireito::~TForDireito() = default;

db::Table& TForDireito::tbOpr() {
    // Uses the shared table when the access tables have one; otherwise the dialog opens its own
    // once and keeps it in tbOprPropria_ for as long as the dialog lives.
    if (db::Table* t = TabelasDeAcesso().TbOpr)
        return *t;
    if (!tbOprPropria_)
        tbOprPropria_ = AbreTabelaSistema(QStringLiteral("TbOpr"));
    return *tbOprPropria_;
}

db::Table& TForDireito::tbNiv() {
    if (db::Table* t = TabelasDeAcesso().TbNiv)
        return *t;
    if (!tbNivPropria_)
        tbNivPropria_ = AbreTabelaSistema(QStringLiteral("TbNiv"));
    return *tbNivPropria_;
}

void TForDireito::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The list is filled once: a message box shown over the window must not
    // undo the name the operator chose.
    if (!preenchida_) {
        preenchida_ = true;
        FormActivate();
    }
}

void TForDireito::FormActivate() {
    db::Table& opr = tbOpr();
    opr.first();
    Ed_Nome->clear();
    Ed_senha->clear();
    // The name is cut to 63 characters before the case-insensitive match against nom_opr.
    const QString usuario = (usuarioEstacao() ? *usuarioEstacao() : NomeUsuarioRede()).left(63);

    int escolhido = -1;
    // Every operator row is listed in table order; when several match the user name, the last one
    // is chosen.
    for (; !opr.eof(); opr.next()) {
        const QString nome = opr.field(QStringLiteral("nom_opr")).asString();
        Ed_Nome->addItem(nome);
        if (!usuario.isEmpty() && nome.compare(usuario, Qt::CaseInsensitive) == 0)
            escolhido = Ed_Nome->count() - 1;
    }

    // Puts TbOpr back on the operator at work by name and stored password, changing its index;
    // when he is not found the dialog only warns.
    if (!NomeOperador.isEmpty()) {
        opr.setIndexFieldNames(QStringLiteral("nom_opr;sen_opr"));
        if (!opr.findKey({NomeOperador, SenhaOperador}))
            msg::information(QStringLiteral("Não foi possível encontrar o operador atual!"));
    }

    // With no match the first name is chosen; an empty list leaves the index at -1.
    if (escolhido < 0 && Ed_Nome->count() > 0)
        escolhido = 0;
    Ed_Nome->setCurrentIndex(escolhido);
    Ed_senha->setFocus();
}

bool TForDireito::eventFilter(QObject* objeto, QEvent* evento) {
    // Entering the password box from another control empties it; the focus
    // coming back when a message box over the window closes (the window
    // activated again) keeps what was typed. Opening the window empties it
    // in FormActivate.
    if (objeto == Ed_senha && evento->type() == QEvent::FocusIn) {
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        // The ActiveWindow and Popup reasons mean the focus came back with the window, so the
        // typed text stays.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            Ed_senha->clear();
    }
    return QDialog::eventFilter(objeto, evento);
}

void TForDireito::BtSen1Click() {
    ui::pressionar(BtSen1, true);
    const QString nome = Ed_Nome->currentText();
    const QString digitada = Ed_senha->text().toUpper();

    // The stored passwords are salted hashes: each row of the chosen name is
    // verified against the typed password.
    db::Table& opr = tbOpr();
    opr.setIndexFieldNames(QStringLiteral("nom_opr;sen_opr"));
    bool achou = false;
    // findKey with the name alone lands on the first row of that name under the nom_opr;sen_opr
    // index, and the loop walks the rows while the name stays the same.
    if (!nome.isEmpty() && opr.findKey({nome})) {
        for (; !opr.eof() && opr.field(QStringLiteral("nom_opr")).asString() == nome; opr.next()) {
            // Stops at the first row whose hash matches the password, leaving the cursor there for
            // the level read below.
            if (senhas::confere(digitada, opr.field(QStringLiteral("sen_opr")).asString())) {
                achou = true;
                break;
            }
        }
    }
    if (!achou) {
        msg::information(QStringLiteral("Senha Inválida!"));
        Ed_senha->clear();
        ui::pressionar(BtSen1, false);
        // The counter belongs to this dialog; after TentativasPermitidas wrong passwords the
        // window closes as cancelled, with Liberado false.
        if (++tentativas_ >= TentativasPermitidas) {
            BtSen2Click();
            return;
        }
        Ed_senha->setFocus();
        return;
    }

    const int nivel = int(opr.field(QStringLiteral("niv_opr")).asInteger());
    // A right password whose level lacks the right keeps the window open, so another name can be
    // tried.
    if (NivelPermite(tbNiv(), nivel, Modulo, Operacao)) {
        Liberado = true;
        ui::pressionar(BtSen1, false);
        accept();
        return;
    }
    msg::information(QStringLiteral("Acesso não permitido para este nível de senha!"));
    ui::pressionar(BtSen1, false);
}

void TForDireito::BtSen2Click() {
    // The Cancel button and too many wrong passwords both end here, with access refused.
    Liberado = false;
    reject();
}

void InstalaLiberacaoAcesso() {
    DefineLiberacaoAcesso([](int operacao, const QString& modulo) {
        // A fresh dialog each call, so its try counter and name list start anew; its parent is the
        // active window, which may be null.
        TForDireito janela(QApplication::activeWindow());
        janela.Operacao = operacao;
        janela.Modulo = modulo;
        janela.exec();
        return janela.Liberado;
    });
}
