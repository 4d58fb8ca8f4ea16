/*
 * A dialog shown when the previous session did not end properly. It shows that session's start
 * time and offers four choices, and the chosen one becomes the global ModoLiberar plus the
 * Continuar flag. Keys are filtered on each radio button and on Ok, so Enter and Esc act on the
 * whole window. Every close passes through done into FormClose, which runs once and requests
 * termination when Continuar is false.
 */
#include "core/ui/UniLiberar.h"

#include "core/Contexto.h"
#include "core/Inicio.h"
#include "platform/ui/FieldEntry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TForLiberar::TForLiberar(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName("ForLiberar");
    setWindowTitle(QString::fromUtf8("Sistema não encerrado corretamente"));
    setModal(true);

    auto* atencao = new QLabel(QString::fromUtf8("ATENÇÃO:"), this);
    atencao->setObjectName("Label1");
    QFont negrito = atencao->font();
    negrito.setBold(true);
    atencao->setFont(negrito);

    lb_encerrado = new QLabel(
        QString::fromUtf8("O sistema não foi encerrado corretamente na sessão iniciada em "), this);
    lb_encerrado->setObjectName("lb_encerrado");
    lb_encerrado->setWordWrap(true);
    // The start time of the run that did not end.
    lb_encerrado->setText(lb_encerrado->text() + LeMarcadorSessao());

    auto* conselho1 = new QLabel(
        QString::fromUtf8(
            "Caso isto aconteça com freqüência, verifique se seu equipamento está em condições "
            "adequadas de uso (instalação do Windows,  rede local, rede elétrica) e certifique-se de "
            "encerrar o sistema pela opção Arquivos / Sair."),
        this);
    conselho1->setObjectName("Label2");
    conselho1->setWordWrap(true);
    auto* conselho2 = new QLabel(
        QString::fromUtf8(
            "É recomendável que se faça uma verificação de integridade dos arquivos do sistema. Para "
            "isto, feche todos os aplicativos que estejam em execução e peça para todos os usuários "
            "que estejam no sistema abandoná-lo."),
        this);
    conselho2->setObjectName("Label3");
    conselho2->setWordWrap(true);
    auto* pergunta = new QLabel("O que deseja fazer?", this);
    pergunta->setObjectName("Label4");

    Rd_Liberar = new QGroupBox(this);
    Rd_Liberar->setObjectName("Rd_Liberar");
    Rd_Liberar->setFocusPolicy(Qt::StrongFocus);
    itens_ = new QButtonGroup(this);
    auto* coluna = new QVBoxLayout(Rd_Liberar);
    const char* const textos[] = {"&Verificar arquivos e Entrar ", "Verificar arquivos e &Abandonar",
                                  "&Entrar sem verificar arquivos", "&Encerrar execução"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(textos[i]), Rd_Liberar);
        r->setObjectName(QStringLiteral("Rd_Liberar_%1").arg(i));
        // The filter sees keys before the radio button does.
        r->installEventFilter(this);
        itens_->addButton(r, i);
        coluna->addWidget(r);
    }
    // "Verify and enter" is checked from the start, so Enter alone picks it.
    itens_->button(0)->setChecked(true);

    btOk = new QPushButton("&Ok", this);
    btOk->setObjectName("btOk");
    // Enter is handled by the filter, so the button does not also act on it as a default.
    btOk->setAutoDefault(false);
    btOk->installEventFilter(this);
    connect(btOk, &QPushButton::clicked, this, &TForLiberar::btOkClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(atencao);
    layout->addWidget(lb_encerrado);
    layout->addWidget(conselho1);
    layout->addWidget(conselho2);
    layout->addWidget(pergunta);
    layout->addWidget(Rd_Liberar);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btOk);
    layout->addLayout(botoes);
    // The width is fixed at 520 and the height follows the wrapped labels.
    resize(520, sizeHint().height());
    if (QScreen* tela = QApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

TForLiberar::~TForLiberar() = default;

int TForLiberar::ItemEscolhido() const {
    // QButtonGroup gives -1 when nothing is checked.
    return itens_->checkedId();
}

void TForLiberar::EscolheItem(int item) {
    // An index outside 0–3 is ignored.
    if (QAbstractButton* b = itens_->button(item))
        b->setChecked(true);
}

void TForLiberar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TForLiberar::FormActivate() {
    if (QAbstractButton* b = itens_->checkedButton())
        ui::enterField(b);
}

// Every key reaching the window is its own: Enter confirms, Esc leaves
// without a choice, typed characters do nothing; the arrows still move
// through the items.
bool TForLiberar::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Returning true keeps the radio button or Ok from also handling the key.
            keyPressEvent(k);
            return true;
        default:
            // Typed characters are the window's too (the arrows still move).
            if (!k->text().isEmpty() && k->text().at(0).isPrint())
                return true;
            break;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TForLiberar::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // btOkClick sets Continuar again from the checked item.
        Continuar = true;
        btOk->click();
        break;
    case Qt::Key_Escape:
        // reject leaves Continuar untouched, and FormClose then acts on its current value.
        reject();
        break;
    default:
        break;
    }
    e->accept();
}

void TForLiberar::btOkClick() {
    Continuar = true;
    // Items 0, 1 and 2 map to ModoLiberar 1, 2 and 0. Item 3, "Encerrar execução", and no item at
    // all (-1) clear Continuar.
    switch (itens_->checkedId()) {
    case 0:
        ModoLiberar = 1;
        break;
    case 1:
        ModoLiberar = 2;
        break;
    case 2:
        ModoLiberar = 0;
        break;
    default:
        Continuar = false;
        break;
    }
    // Every item is accepted; ending the run is left to FormClose.
    accept();
}

void TForLiberar::done(int r) {
    // FormClose runs before QDialog::done, so termination is already requested when exec returns.
    FormClose();
    QDialog::done(r);
}

void TForLiberar::FormClose() {
    if (fechado_)
        return;
    fechado_ = true;
    // Esc, the system menu or "Encerrar execução": the program ends here.
    if (!Continuar)
        SolicitaTermino();
}
