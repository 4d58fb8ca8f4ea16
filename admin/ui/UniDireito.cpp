/*
 * Runs the rights-override dialog. InstalaLiberacaoAcesso gives the access check a function that
 * opens a modal TForDireito for the refused operation and module, waits for it to close and
 * returns its Liberado flag. On first show the window lists operator names from its own cursor on
 * the operators table and preselects one from the station's user name. Ok asks ConfereLiberacao
 * whether the chosen operator's password and level grant the operation. Wrong passwords are
 * counted, and reaching TentativasPermitidas ends the window as a cancel.
 */
#include "admin/ui/UniDireito.h"

#include "admin/LiberacaoAcesso.h"
#include "admin/ui/PainelSenha.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/CursorProprio.h"
#include "core/Inicio.h"
#include "core/OperadorLogado.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// Function-local static, so a name set by DefineUsuarioEstacao holds for every window created
// afterwards; while it is empty, FormActivate uses NomeUsuarioRede() instead.
std::optional<QString>& usuarioEstacao() {
    static std::optional<QString> usuario;
    return usuario;
}

} // namespace

void TForDireito::DefineUsuarioEstacao(const QString& usuario) {
    usuarioEstacao() = usuario;
}

TForDireito::TForDireito(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ForDireito"));
    setWindowTitle(QStringLiteral("Liberação de Acesso"));
    // No border icons: only the buttons and Esc close the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    // PainelSenha builds the name list, the password box and both buttons; the window keeps
    // pointers to them so the handlers below can reach them.
    auto* painel = new PainelSenha(this, QStringLiteral("&Cancela"));
    Ed_Nome = painel->Ed_Nome;
    Ed_senha = painel->Ed_senha;
    BtSen1 = painel->BtSen1;
    BtSen2 = painel->BtSen2;
    connect(BtSen1, &QPushButton::clicked, this, [this] { BtSen1Click(); });
    connect(BtSen2, &QPushButton::clicked, this, [this] { BtSen2Click(); });
}

TForDireito::~TForDireito() = default;

db::Table& TForDireito::tbOpr() {
    // Its own cursor: the registry of operators may show the shared one.
    return CursorDoSistema(tbOprPropria_, QStringLiteral("TbOpr"));
}

db::Table& TForDireito::tbNiv() {
    // Its own cursor: the registry of levels may show the shared one.
    return CursorDoSistema(tbNivPropria_, QStringLiteral("TbNiv"));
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
    // The name is cut to 63 characters before matching, so a 70-character login name is compared
    // by its first 63 only.
    const QString usuario = (usuarioEstacao() ? *usuarioEstacao() : NomeUsuarioRede()).left(63);

    const ListaOperadores lista = OperadoresDaLiberacao(opr, usuario);
    Ed_Nome->addItems(lista.nomes);

    // With an operator logged in (CodigoOperador not 0), a failed lookup only warns; the list and
    // its selection still come from lista.
    if (CodigoOperador != 0 && !LocalizaOperadorLogado(opr))
        msg::information(QStringLiteral("Não foi possível encontrar o operador atual!"));

    Ed_Nome->setCurrentIndex(lista.selecionado);
    // Focus goes to the password box, leaving the preselected name in place.
    ui::enterField(Ed_senha);
}

void TForDireito::BtSen1Click() {
    ui::pressionar(BtSen1, true);
    const QString nome = Ed_Nome->currentText();
    // The typed password is upper-cased before the check, so "abc" and "ABC" are checked the same.
    const QString digitada = Ed_senha->text().toUpper();

    const ResultadoLiberacao r = ConfereLiberacao(tbOpr(), tbNiv(), nome, digitada, Modulo, Operacao);
    if (r == ResultadoLiberacao::SenhaInvalida) {
        msg::information(MensagemLiberacao(r));
        Ed_senha->clear();
        ui::pressionar(BtSen1, false);
        // Only wrong passwords count: with a limit of 3, the third wrong one runs BtSen2Click, so
        // the window rejects with Liberado false.
        if (++tentativas_ >= TentativasPermitidas) {
            BtSen2Click();
            return;
        }
        ui::enterField(Ed_senha);
        return;
    }

    if (r == ResultadoLiberacao::Liberado) {
        Liberado = true;
        ui::pressionar(BtSen1, false);
        accept();
        return;
    }
    // Any other refusal is shown but is not counted as an attempt and leaves the window open.
    msg::information(MensagemLiberacao(r));
    ui::pressionar(BtSen1, false);
}

void TForDireito::BtSen2Click() {
    // Both Cancel and the attempt limit end here; Liberado is cleared before reject() so the
    // caller reads false.
    Liberado = false;
    reject();
}

void InstalaLiberacaoAcesso() {
    DefineLiberacaoAcesso([](int operacao, const QString& modulo) {
        // The window lives on the stack for this one request: exec() blocks until accept or
        // reject, and Liberado is read before the window is destroyed.
        TForDireito janela(QApplication::activeWindow());
        janela.Operacao = operacao;
        janela.Modulo = modulo;
        janela.exec();
        return janela.Liberado;
    });
}
