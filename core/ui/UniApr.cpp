/*
 * The start window is frameless. It shows the start-up progress in its status bar and then runs
 * the operator login from its password bar. The constructor registers the window in ForApr and
 * routes start-up status text to panel 0. PreparaLogin fills and shows the password bar, and
 * BtSen1Click checks the operator with EntraOperador, opens the operator's company and hands over
 * to the main window through the ServicosLogin callbacks. fecha sets fechando_, drops the key hook
 * and schedules deletion, and the destructor then clears ForApr and the status route. closeEvent
 * refuses any close while status text is shown.
 */
#include "core/ui/UniApr.h"
#include "platform/ui/FieldEntry.h"

#include "core/Contexto.h"
#include "core/EntradaOperador.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/Semaforo.h"
#include "core/Sessao.h"
#include "core/ui/UniVerResult.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/KeyHook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

// The constructor sets this, and the destructor clears it only while it still points to that
// window.
TForApr* ForApr = nullptr;

namespace {

// The password box turns every letter into a capital as it is typed.
class EditMaiusculas : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Rebuilds a key press whose text has lowercase letters, keeping the key, modifiers,
    // auto-repeat and count; typing "a" inserts "A". Text with no case, such as digits, passes
    // unchanged because it equals its own uppercase.
    void keyPressEvent(QKeyEvent* e) override {
        const QString texto = e->text();
        if (!texto.isEmpty() && texto != texto.toUpper()) {
            QKeyEvent maiuscula(e->type(), e->key(), e->modifiers(), texto.toUpper(), e->isAutoRepeat(),
                                ushort(e->count()));
            QLineEdit::keyPressEvent(&maiuscula);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// Draws a 96×96 transparent pixmap with a rounded square inset 4 px on each side (88×88 at 4,4,
// corner radius 14). The text is white, bold, 20-point and centred; an empty text leaves a plain
// square.
QPixmap figura(const QColor& cor, const QString& texto) {
    QPixmap p(96, 96);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(cor);
    g.setPen(Qt::NoPen);
    g.drawRoundedRect(p.rect().adjusted(4, 4, -4, -4), 14, 14);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setBold(true);
    f.setPointSize(20);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter, texto);
    return p;
}

} // namespace

TForApr::TForApr(const ServicosLogin& servicos, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), servicos_(servicos) {
    setObjectName("ForApr");
    setWindowTitle(QStringLiteral("Quorvalindeto"));
    ForApr = this;

    // Bitmaps 0 (the maker) and 2 (the program) of the image list are shown.
    Image_lista = {figura(QColor(0, 0, 160), QStringLiteral("V")), figura(QColor(0, 96, 0), QString()),
                   figura(QColor(0, 96, 160), QStringLiteral("QV"))};
    Image_Vispo = new QLabel(this);
    Image_Vispo->setObjectName("Image_Vispo");
    Image_Sistema = new QLabel(this);
    Image_Sistema->setObjectName("Image_Sistema");
    auto* titulo = new QLabel(QStringLiteral("Quorvalindeto"), this);
    titulo->setObjectName("Lb_Titulo");
    QFont grande = titulo->font();
    // The title is 10 points larger than the default font.
    grande.setPointSize(grande.pointSize() + 10);
    grande.setBold(true);
    titulo->setFont(grande);
    titulo->setStyleSheet(QStringLiteral("color: white"));
    Lb_Versao = new QLabel(VersaoPrograma, this);
    Lb_Versao->setObjectName("Lb_Versao");
    Lb_Versao->setStyleSheet(QStringLiteral("color: white"));

    Barra_Senha = new QWidget(this);
    Barra_Senha->setObjectName("Barra_Senha");
    Barra_Senha->setAutoFillBackground(true);
    Lb_Opr = new QLabel(QStringLiteral("Operador:"), Barra_Senha);
    Lb_Opr->setObjectName("Lb_Opr");
    Ed_Nome = new QComboBox(Barra_Senha);
    Ed_Nome->setObjectName("Ed_Nome");
    // Not editable, so only operators from the list built in PreparaLogin can be chosen.
    Ed_Nome->setEditable(false);
    Ed_Nome->setMinimumWidth(160);
    Lb_Sen = new QLabel(QStringLiteral("Senha:"), Barra_Senha);
    Lb_Sen->setObjectName("Lb_Sen");
    Ed_Senha = new EditMaiusculas(Barra_Senha);
    Ed_Senha->setObjectName("Ed_Senha");
    Ed_Senha->setMaxLength(8);
    Ed_Senha->setEchoMode(QLineEdit::Password);
    // Each typed character shows as "*".
    Ed_Senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // Text set by code turns into capitals too, as typed text does.
    connect(Ed_Senha, &QLineEdit::textChanged, this, [this](const QString& t) {
        // setText emits textChanged again with the uppercase text, which equals its uppercase, so
        // the handler stops after one round. The cursor is restored because setText moves it to
        // the end.
        if (t != t.toUpper()) {
            const int pos = Ed_Senha->cursorPosition();
            Ed_Senha->setText(t.toUpper());
            Ed_Senha->setCursorPosition(pos);
        }
    });
    BtSen1 = new QPushButton(QStringLiteral("&Ok"), Barra_Senha);
    BtSen1->setObjectName("BtSen1");
    BtSen2 = new QPushButton(QStringLiteral("&Cancela"), Barra_Senha);
    BtSen2->setObjectName("BtSen2");
    for (QPushButton* b : {BtSen1, BtSen2})
        b->setAutoDefault(false);
    connect(BtSen1, &QPushButton::clicked, this, &TForApr::BtSen1Click);
    connect(BtSen2, &QPushButton::clicked, this, &TForApr::BtSen2Click);
    // Both filters give Enter, Esc and Up their login meaning, and the password box is emptied on
    // entry.
    Ed_Nome->installEventFilter(this);
    Ed_Senha->installEventFilter(this);
    setTabOrder(Ed_Nome, Ed_Senha);
    setTabOrder(Ed_Senha, BtSen1);
    setTabOrder(BtSen1, BtSen2);

    auto* linhaSenha = new QHBoxLayout(Barra_Senha);
    linhaSenha->setContentsMargins(6, 4, 6, 4);
    linhaSenha->addWidget(Lb_Opr);
    linhaSenha->addWidget(Ed_Nome, 1);
    linhaSenha->addWidget(Lb_Sen);
    linhaSenha->addWidget(Ed_Senha);
    linhaSenha->addWidget(BtSen1);
    linhaSenha->addWidget(BtSen2);
    // The bar stays hidden until PreparaLogin; while hidden, senhaVisivel_ keeps the Ok and Cancel
    // slots idle.
    Barra_Senha->hide();

    Barra = new QStatusBar(this);
    Barra->setObjectName("Barra");
    Barra->setSizeGripEnabled(false);
    Barra->setAutoFillBackground(true);
    painel_ = new QLabel(Barra);
    painel_->setObjectName("Barra_Painel0");
    Barra->addWidget(painel_, 1);
    // The panel covers most of the bar, so a click on either one reaches BarraClick.
    Barra->installEventFilter(this);
    painel_->installEventFilter(this);

    auto* figuras = new QHBoxLayout;
    figuras->addWidget(Image_Vispo);
    figuras->addStretch();
    figuras->addWidget(Image_Sistema);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 16, 16, 8);
    corpo->addLayout(figuras);
    corpo->addWidget(titulo, 0, Qt::AlignHCenter);
    corpo->addWidget(Lb_Versao, 0, Qt::AlignHCenter);
    corpo->addStretch();
    layout->addLayout(corpo, 1);
    layout->addWidget(Barra_Senha);
    layout->addWidget(Barra);
    resize(560, 320);
    // Centres the window in the primary screen's free area. With a 1920×1040 area the centre is
    // (960,520); the 560×320 rect's centre is (279,159), so the window moves to (681,361).
    if (QScreen* tela = QApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    // Start-up progress goes to this window's bar while it exists.
    InstalaSaidaStatus([this](const QString& texto) { MostraStatusInicio(texto); });
}

TForApr::~TForApr() {
    // Only the registered window restores the status route and gives the status texts back to the
    // main window.
    if (ForApr == this) {
        ForApr = nullptr;
        InstalaSaidaStatus({});
        if (servicos_.devolveStatus)
            servicos_.devolveStatus();
    }
}

QString TForApr::TextoStatus() const {
    return painel_->text();
}

void TForApr::MostraStatusInicio(const QString& texto) {
    painel_->setText(texto);
    // repaint paints at once, so progress shows even while the start-up keeps the event loop busy.
    painel_->repaint();
}

// Navy gradient behind the pictures.
void TForApr::paintEvent(QPaintEvent*) {
    QPainter g(this);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(0, 0, 128));
    fundo.setColorAt(1, QColor(0, 0, 32));
    g.fillRect(rect(), fundo);
}

void TForApr::PreparaLogin() {
    Lb_Versao->setText(VersaoPrograma);
    Barra_Senha->show();
    senhaVisivel_ = true;
    Ed_Nome->clear();
    if (servicos_.tbOpr) {
        // MontaListaOperadores gives the names and the preselected index. Without tbOpr the list
        // stays empty.
        const ListaOperadores lista = MontaListaOperadores(*servicos_.tbOpr, NomeUsuarioRede());
        Ed_Nome->addItems(lista.nomes);
        Ed_Nome->setCurrentIndex(lista.selecionado);
    }
    Ed_Senha->clear();
    // Focus is given only when the box is visible; before the first show, FormActivate and the
    // box's entry handling take over.
    if (Ed_Senha->isVisible())
        ui::enterField(Ed_Senha, Qt::OtherFocusReason);
    // The window is already active when its list fills: what its activation
    // does for the DEBUG start is done now.
    preencheSenhaDebug();
}

void TForApr::preencheSenhaDebug() {
    // The DEBUG start types the first operator's password for the developer.
    if (PrimeiroArgumento() == QLatin1String("DEBUG") && Ed_Nome->currentText() == NomeOperadorPadrao())
        Ed_Senha->setText(SenhaInicialOperador());
}

void TForApr::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormActivate();
}

void TForApr::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // fechando_ stops the key hook from being reinstalled after fecha has cleared it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !fechando_)
        FormActivate();
}

void TForApr::FormActivate() {
    // Each show or activation takes the key hook again, so F1 to F12 go nowhere while this window
    // is active.
    ui::KeyHook::instance().setHandler([this](QKeyEvent* k, QWidget* w) { return FiltraTeclas(k, w); }, this);
    Image_Vispo->setPixmap(Image_lista.value(0));
    Image_Sistema->setPixmap(Image_lista.value(2));
    preencheSenhaDebug();
    // Tentativas is reset only on the first activation; later activations keep the count of
    // refusals.
    if (primeiraVez_) {
        primeiraVez_ = false;
        Tentativas = 1;
    }
}

bool TForApr::FiltraTeclas(QKeyEvent* evento, QWidget*) {
    // Returns true for any F1–F12 press, which swallows it; every other key goes on.
    return evento->type() == QEvent::KeyPress && evento->key() >= Qt::Key_F1 && evento->key() <= Qt::Key_F12;
}

bool TForApr::eventFilter(QObject* obj, QEvent* e) {
    // Returns false so the click still reaches the bar.
    if ((obj == Barra || obj == painel_) && e->type() == QEvent::MouseButtonRelease) {
        BarraClick();
        return false;
    }
    if (obj == Ed_Senha && e->type() == QEvent::FocusIn) {
        // Entering the box empties it; the window coming back does not.
        if (ui::isEntering(Ed_Senha))
            Ed_Senha->clear();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (obj == Ed_Nome) {
        if (k->key() == Qt::Key_Escape) {
            BtSen2->click();
            return true;
        }
        if (enter) {
            ui::enterField(Ed_Senha, Qt::TabFocusReason);
            return true;
        }
    } else if (obj == Ed_Senha) {
        if (enter) {
            BtSen1->click();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            BtSen2->click();
            return true;
        }
        if (k->key() == Qt::Key_Up) {
            ui::enterField(Ed_Nome, Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(obj, e);
}

void TForApr::BarraClick() {
    // Acts only with an empty status panel and the password bar up. It raises the bar and enters
    // the password box.
    if (!painel_->text().trimmed().isEmpty() || !senhaVisivel_)
        return;
    Barra_Senha->raise();
    ui::enterField(Ed_Senha, Qt::OtherFocusReason);
}

void TForApr::BtSen1Click() {
    // Ignores clicks before the bar is shown and after a login has succeeded.
    if (!senhaVisivel_ || logado_)
        return;
    // The three tables must be set, here or through DefineServicos, before the bar is shown,
    // because they are dereferenced without a check.
    db::Table& opr = *servicos_.tbOpr;
    db::Table& log = *servicos_.tbOprLog;
    db::Table& emp = *servicos_.tbEmp;

    if (servicos_.posicionaEmpresa)
        servicos_.posicionaEmpresa();

    // A closed data folder ends the run with code 1, through encerraProcesso or the event loop.
    auto recusa = [this](const QString& texto) {
        msg::information(texto);
        fecha();
        if (servicos_.encerraProcesso)
            servicos_.encerraProcesso(1);
        else
            QCoreApplication::exit(1);
    };
    EntradaOperador entrada;
    try {
        const std::function<void(int)> limpaTravas =
            servicos_.limpaTravas ? servicos_.limpaTravas : [](int codigo) { LimpaTravasDoOperador(codigo); };
        entrada = EntraOperador(opr, log, Ed_Nome->currentText(), Ed_Senha->text(), limpaTravas);
    } catch (const std::exception& e) {
        // A failed check keeps the bar up and counts no attempt.
        TrataErro(QString::fromUtf8("Não foi possível verificar o operador."), e);
        return;
    }
    switch (entrada.resultado) {
    case ResultadoEntrada::Entrou: break;
    case ResultadoEntrada::PastaFechada: recusa(entrada.mensagem); return;
    // After k refusals Tentativas is k+1. With a limit of 3, the third refusal makes 4 > 3: the
    // session marker is removed and termination is requested.
    case ResultadoEntrada::SenhaIncorreta:
        msg::information(entrada.mensagem);
        Ed_Senha->clear();
        ui::enterField(Ed_Senha, Qt::OtherFocusReason);
        ++Tentativas;
        if (Tentativas > TentativasLoginPermitidas) {
            ApagaMarcadorSessao();
            SolicitaTermino();
        }
        return;
    case ResultadoEntrada::JaLogado:
        msg::information(entrada.mensagem);
        Ed_Senha->clear();
        // An operator already logged in sends the focus back to the name list to pick another.
        ui::enterField(Ed_Nome, Qt::OtherFocusReason);
        return;
    }

    // The bar is hidden and senhaVisivel_ cleared before the company opens, so Ok, Cancel and bar
    // clicks do nothing from here on.
    Barra_Senha->hide();
    senhaVisivel_ = false;
    LimpaEmpresaDeTrabalho();

    bool empresaAberta = false;
    int nivelEmpresa = 0;
    try {
        const TabelasSelecao tabelas{emp, opr};
        // emp_opr holds the operator's company code, which is used to position the company table.
        PosicionaEmpresaDoOperador(tabelas, int(opr.field(QStringLiteral("emp_opr")).asInteger()));
        empresaAberta = AbreEmpresaDoOperador(tabelas, servicos_.selecao);
        if (empresaAberta)
            nivelEmpresa = int(emp.field(QStringLiteral("niv_emp")).asInteger());
    } catch (const std::exception& e) {
        TrataErro(QString::fromUtf8("Não foi possível abrir a empresa do operador."), e);
        empresaAberta = false;
    }
    // Without a company (none yet, or refused) the operator still reaches the
    // main window, with the company-bound items disabled, and can select one.
    if (!empresaAberta) {
        // With no company open, the working company is cleared again and mostraEmpresa receives an
        // empty name.
        LimpaEmpresaDeTrabalho();
        if (servicos_.selecao.mostraEmpresa)
            servicos_.selecao.mostraEmpresa(QString());
    }

    // A nonzero ModoLiberar comes from the unclosed-session dialog. 1 shows the integrity results
    // and then goes on; 2 ends the run after showing them. Going on resets the mode to 0.
    if (ModoLiberar != 0) {
        if (servicos_.mostraResultados) {
            servicos_.mostraResultados();
        } else {
            TForVerResult resultados(this);
            resultados.exec();
        }
        if (ModoLiberar == 2) {
            SolicitaTermino();
            return;
        }
        ModoLiberar = 0;
    }

    // An empty panel is what lets closeEvent accept the close that fecha asks for.
    MostraStatusInicio(QString());
    // logado_ is set before mostraPrincipal, so a second Ok press during the hand-over returns at
    // once.
    logado_ = true;
    if (servicos_.mostraPrincipal)
        servicos_.mostraPrincipal();

    // The level check runs after the main window is up. The company stays open and the refusal is
    // left to recusaEmpresaPorNivel.
    if (empresaAberta && !NivelPermiteEmpresa(NivelOperador, nivelEmpresa)) {
        msg::information(QString::fromUtf8(
            "Operador com Nível não permitido para acessar esta empresa, Selecione outra empresa!"));
        if (servicos_.recusaEmpresaPorNivel)
            servicos_.recusaEmpresaPorNivel();
    }
    fecha();
}

void TForApr::BtSen2Click() {
    if (!senhaVisivel_)
        return;
    // With an integrity check pending, leaving needs a Yes; the default answer is No.
    if (ModoLiberar != 0 &&
        !msg::askYesNo(
            QString::fromUtf8("VERIFICAÇÃO DE INTEGRIDADE INCOMPLETA\r\nSe você abandonar o sistema "
                              "neste momento, a verificação de \r\nintegridade não terá sido executada "
                              "em sua empresa de trabalho.\r\nDeseja realmente sair do sistema?"),
            QString(), msg::Answer::No))
        return;
    MostraStatusInicio(QString());
    // The session marker is kept while an integrity check is pending.
    if (ModoLiberar == 0)
        ApagaMarcadorSessao();
    fecha();
    SolicitaTermino();
}

// The window's own close: the main window's hook takes the keys again.
void TForApr::fecha() {
    // fechando_ is set first: closeEvent then accepts, and changeEvent stops reinstalling the key
    // hook.
    fechando_ = true;
    ui::KeyHook::instance().clearHandler();
    close();
    // The deletion runs from the event loop, and the destructor then clears ForApr.
    deleteLater();
}

void TForApr::closeEvent(QCloseEvent* e) {
    // Any close, including the one fecha asks for, is refused while start-up text is in the panel.
    if (!painel_->text().trimmed().isEmpty()) {
        e->ignore();
        return;
    }
    if (!fechando_) {
        // Closed by the system while no operator is in: the same as Cancel.
        e->ignore();
        // Before the password bar is up, a system close is simply ignored.
        if (senhaVisivel_)
            BtSen2Click();
        return;
    }
    e->accept();
}
