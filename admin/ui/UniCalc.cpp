/*
 * Builds the calculator window: a display, a memory mark, a key pad and a tape, all driven by the
 * Calculadora held in calc_. Every button and every typed key ends in Tecla, which passes one
 * character to calc_. Tecla then carries out the request calc_ returns: close, transfer, toggle
 * the tape width, or nothing, after which the display is repainted from calc_'s state. The window
 * beneath the calculators is tracked through the application's focus changes, so a transfer can
 * write the display into that window's focused field. ForCalc points at the most recently created
 * calculator.
 */
#include "admin/ui/UniCalc.h"

#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// A QPointer, so it reads null once that window is destroyed.
QPointer<TForCalc> ForCalc;

namespace {

// The window below the calculators: followed as the focus moves, so a
// window that closes is simply gone (a null pointer), never a stale one.
QPointer<QWidget>& janelaAbaixo() {
    static QPointer<QWidget> janela;
    return janela;
}

// Connects only once, and only when a QApplication exists. From then on, each focus change into
// any window other than a calculator records that window.
void segueFoco() {
    static bool ligado = false;
    if (ligado || !qApp)
        return;
    ligado = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* agora) {
        if (agora && !qobject_cast<TForCalc*>(agora->window()))
            janelaAbaixo() = agora->window();
    });
}

// The first width; alternaFita later switches the width between 313 and 522.
constexpr int LarguraInicial = 432;

} // namespace

// Null when no window has been recorded yet or the recorded one has been destroyed.
QWidget* TForCalc::JanelaAbaixo() {
    return janelaAbaixo().data();
}

TForCalc::TForCalc(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ForCalc"));
    setWindowTitle(QStringLiteral("Calculadora"));
    ForCalc = this;
    segueFoco();
    // The window that is active when the calculator opens is recorded at once, so a transfer works
    // even before the focus has moved.
    if (QWidget* ativa = QApplication::activeWindow(); ativa && !qobject_cast<TForCalc*>(ativa))
        janelaAbaixo() = ativa;

    EdDisplay = new QLineEdit(QStringLiteral("0"), this);
    EdDisplay->setObjectName(QStringLiteral("EdDisplay"));
    EdDisplay->setAlignment(Qt::AlignRight);
    // The display cannot be edited: typing goes through the key hook to Tecla, never into the
    // edit.
    EdDisplay->setReadOnly(true);
    QFont grande = EdDisplay->font();
    grande.setPointSize(grande.pointSize() + 6);
    EdDisplay->setFont(grande);

    LbMemoria = new QLabel(this);
    LbMemoria->setObjectName(QStringLiteral("LbMemoria"));
    // The memory mark has a fixed narrow width; mostra writes "M" into it while the memory is in
    // use.
    LbMemoria->setFixedWidth(16);

    auto* teclas = new QGridLayout;
    auto poe = [&](QPushButton* b, int linha, int coluna) { teclas->addWidget(b, linha, coluna); };
    poe(botao("BtnMcr", QStringLiteral("MRC"), QStringLiteral("Mostrar/Limpar conteúdo da memória (Tecla E)")), 0, 0);
    poe(botao("BtnMmenos", QStringLiteral("M-"), QStringLiteral("Subtrair da memória (Tecla D)")), 0, 1);
    poe(botao("BtnMmais", QStringLiteral("M+"), QStringLiteral("Adicionar da memória (Tecla S)")), 0, 2);
    poe(botao("BtnVoltar", QStringLiteral("<-"), QStringLiteral("Apagar o ultimo digito (Tecla BackSpace)")), 0, 3);
    poe(botao("BtnCE", QStringLiteral("CE"), QStringLiteral("Apagar o conteúdo digitado por último (Tecla A)")), 0, 4);
    poe(botao("btn7", QStringLiteral("7")), 1, 0);
    poe(botao("btn8", QStringLiteral("8")), 1, 1);
    poe(botao("btn9", QStringLiteral("9")), 1, 2);
    poe(botao("BtnDiv", QStringLiteral("/")), 1, 3);
    poe(botao("BtnRaiz", QStringLiteral("√"), QStringLiteral("Raiz quadrada (Tecla R)")), 1, 4);
    poe(botao("btn4", QStringLiteral("4")), 2, 0);
    poe(botao("btn5", QStringLiteral("5")), 2, 1);
    poe(botao("btn6", QStringLiteral("6")), 2, 2);
    poe(botao("BtnVezes", QStringLiteral("*")), 2, 3);
    poe(botao("BtnPerc", QStringLiteral("%"), QStringLiteral("Porcentagem (Shift + %)")), 2, 4);
    poe(botao("btn1", QStringLiteral("1")), 3, 0);
    poe(botao("btn2", QStringLiteral("2")), 3, 1);
    poe(botao("btn3", QStringLiteral("3")), 3, 2);
    poe(botao("BtnMenos", QStringLiteral("-")), 3, 3);
    poe(botao("BtnMeio", QStringLiteral("1/x"), QStringLiteral("Fração (Tecla F)")), 3, 4);
    poe(botao("btn0", QStringLiteral("0")), 4, 0);
    poe(botao("BtnVirgula", QStringLiteral(",")), 4, 1);
    poe(botao("BtnMM", QStringLiteral("+/-")), 4, 2);
    poe(botao("BtnMais", QStringLiteral("+")), 4, 3);
    poe(botao("BtnIgual", QStringLiteral("=")), 4, 4);
    poe(botao("BtnOn", QStringLiteral("ON/C"), QStringLiteral("Limpar (Tecla Barra de Espaço)")), 5, 0);
    BtnOff = botao("BtnOff", QStringLiteral("OFF"), QStringLiteral("Fechar (Tecla Esc)"));
    poe(BtnOff, 5, 1);
    poe(botao("BtnTras", QStringLiteral("T"), QStringLiteral("Copiar (Tecla T )")), 5, 2);
    poe(botao("BtnLog", QStringLiteral("LOG"), QStringLiteral("Arquivo de Log (Tecla L)")), 5, 3);
    poe(botao("BtnLimLog", QStringLiteral("LIMPAR LOG"), QStringLiteral("Limpar Log (Tecla C)")), 5, 4);

    // Each button does what its key does.
    const struct {
        const char* nome;
        QChar tecla;
    } botoes[] = {
        {"btn0", u'0'}, {"btn1", u'1'}, {"btn2", u'2'}, {"btn3", u'3'}, {"btn4", u'4'}, {"btn5", u'5'},
        {"btn6", u'6'}, {"btn7", u'7'}, {"btn8", u'8'}, {"btn9", u'9'}, {"BtnVirgula", u','},
        {"BtnMM", u'm'}, {"BtnMais", u'+'}, {"BtnMenos", u'-'}, {"BtnVezes", u'*'}, {"BtnDiv", u'/'},
        {"BtnMeio", u'f'}, {"BtnRaiz", u'r'}, {"BtnPerc", u'%'}, {"BtnIgual", u'\r'}, {"BtnMmais", u's'},
        {"BtnMmenos", u'd'}, {"BtnMcr", u'e'}, {"BtnCE", u'a'}, {"BtnOn", u' '}, {"BtnOff", QChar(0x1b)},
        {"BtnVoltar", u'\b'}, {"BtnTras", u't'}, {"BtnLog", u'l'}, {"BtnLimLog", u'c'},
    };
    // Each named button is looked up among the children, and its click sends its character. For
    // example, BtnIgual sends '\r' as Enter does, and BtnOff sends the Escape character.
    for (const auto& b : botoes) {
        auto* botao = findChild<QPushButton*>(QString::fromLatin1(b.nome));
        const QChar tecla = b.tecla;
        connect(botao, &QPushButton::clicked, this, [this, tecla] { Tecla(tecla); });
    }

    // BtSair floats over the layout near the top-right corner. raise keeps it above the other
    // widgets, and it is moved again on every width change.
    BtSair = new QPushButton(QStringLiteral("X"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    BtSair->setFocusPolicy(Qt::NoFocus);
    BtSair->setFixedSize(22, 22);
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });

    mLog = new QPlainTextEdit(this);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    // The tape takes no focus, so keys always go to the display.
    mLog->setFocusPolicy(Qt::NoFocus);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* visor = new QHBoxLayout;
    visor->addWidget(LbMemoria);
    visor->addWidget(EdDisplay, 1);
    auto* calculo = new QVBoxLayout;
    calculo->addLayout(visor);
    calculo->addLayout(teclas);
    auto* corpo = new QHBoxLayout(this);
    corpo->addLayout(calculo);
    corpo->addWidget(mLog, 1);
    // The size is fixed; only alternaFita changes the width afterwards.
    setFixedSize(LarguraInicial, 260);
    BtSair->raise();
    BtSair->move(width() - BtSair->width() - 16, 2);

    // The window is centred on the primary screen's available area.
    if (QScreen* tela = QApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    // Every key aimed at this window goes through trataTecla.
    ui::KeyHook::instance().bindToWindow(this, [this](QKeyEvent* e, QWidget* w) { return trataTecla(e, w); });
    ui::enterField(EdDisplay);
}

TForCalc::~TForCalc() = default;

// Buttons take no focus and are never default, so Enter reaches the key hook instead of pressing a
// button.
QPushButton* TForCalc::botao(const char* nome, const QString& texto, const QString& dica) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nome));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    if (!dica.isEmpty())
        b->setToolTip(dica);
    return b;
}

bool TForCalc::trataTecla(QKeyEvent* e, QWidget* destino) {
    // Only key presses aimed at this window are handled; returning false leaves any other key
    // alone.
    if (e->type() != QEvent::KeyPress || !destino || destino->window() != this)
        return false;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    // Tab, Return and Enter all act as equals.
    case Qt::Key_Enter: Tecla(u'\r'); return true;
    case Qt::Key_Escape: BtnOff->click(); return true;
    case Qt::Key_Backspace: Tecla(u'\b'); return true;
    case Qt::Key_Delete: Tecla(QChar(127)); return true;
    default: break;
    }
    const QString texto = e->text();
    // Any other key that yields one character without Ctrl or Alt goes to the calculator. Shift is
    // allowed, so Shift+5 arrives as '%'.
    if (texto.size() == 1 && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        Tecla(texto.at(0));
        return true;
    }
    return false;
}

// A key that calc_ refuses beeps, but the request it returns is still carried out.
void TForCalc::Tecla(QChar c) {
    bool tratada = false;
    const Calculadora::Pedido pedido = calc_.tecla(c, &tratada);
    if (calc_.recusou())
        QApplication::beep();
    executa(pedido);
}

void TForCalc::executa(Calculadora::Pedido pedido) {
    // Close and transfer return without repainting; the tape toggle and the empty request both
    // repaint.
    switch (pedido) {
    case Calculadora::Pedido::Fechar: close(); return;
    case Calculadora::Pedido::Transferir: transfere(); return;
    case Calculadora::Pedido::AlternarFita: alternaFita(); break;
    case Calculadora::Pedido::Nada: break;
    }
    mostra();
}

void TForCalc::mostra() {
    EdDisplay->setText(calc_.display());
    LbMemoria->setText(calc_.memoriaUsada() ? QStringLiteral("M") : QString());
    const QString fita = calc_.fita().join(u'\n');
    // The tape is rewritten only when its text changed, then scrolled to its end; focus then goes
    // back to the display.
    if (mLog->toPlainText() != fita) {
        mLog->setPlainText(fita);
        mLog->moveCursor(QTextCursor::End);
    }
    ui::enterField(EdDisplay);
}

void TForCalc::alternaFita() {
    // A width above 521 becomes 313, anything else becomes 522. From the first 432 the first
    // toggle gives 522, the next 313.
    setFixedWidth(width() > 521 ? 313 : 522);
    BtSair->move(width() - BtSair->width() - 16, 2);
}

void TForCalc::transfere() {
    QWidget* abaixo = JanelaAbaixo();
    // With no window below, or with no field focused in it, the calculator simply closes.
    if (!abaixo || qobject_cast<TForCalc*>(abaixo)) {
        close();
        return;
    }
    QWidget* campo = abaixo->focusWidget();
    if (!campo || campo == abaixo) {
        close();
        return;
    }
    // The trimmed display text goes into a mask edit or a plain line edit. Any other focused
    // widget gets nothing, and the calculator stays open either way.
    const QString numero = calc_.display().trimmed();
    if (auto* mascara = qobject_cast<ui::MaskEdit*>(campo)) {
        mascara->setText(numero);
    } else if (auto* edit = qobject_cast<QLineEdit*>(campo)) {
        // A grid's cell editor, while it shows, is the focused line edit:
        // the cell takes the number when the editor is committed.
        edit->setText(numero);
    }
    ui::enterField(EdDisplay);
}

void TForCalc::closeEvent(QCloseEvent* e) {
    e->accept();
    QWidget::closeEvent(e);
}
