// A file or folder chooser opened from a window's "..." is the operator's
// until it closes: Esc in it closes the chooser only, the window that opened
// it stays open (and closes by its own Sair afterwards). The choosers are the
// program's own (the message service the program installs), the keys go to
// them as the application delivers them.

#include "tests/app/ComJanelaPrincipal.h"

#include "platform/messages/Messages.h"
#include "platform/ui/WidgetMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Steps run one after the other from the event loop, each once its condition
// holds, so a test goes on inside the modal loops the windows open.
class Roteiro : public QObject {
public:
    struct Passo {
        std::function<bool()> quando;
        std::function<void()> faz;
    };
    explicit Roteiro(QList<Passo> passos) : passos_(std::move(passos)) {
        connect(&relogio_, &QTimer::timeout, this, [this] {
            if (atual_ >= passos_.size()) {
                relogio_.stop();
                return;
            }
            if (!passos_[atual_].quando())
                return;
            // A step may open a modal loop: it runs outside this timer.
            QTimer::singleShot(0, this, passos_[atual_++].faz);
        });
        relogio_.start(10);
    }
    bool terminou() const { return atual_ >= passos_.size(); }
    int passo() const { return atual_; }

private:
    QList<Passo> passos_;
    int atual_ = 0;
    QTimer relogio_;
};

QFileDialog* escolhaAberta() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Closes whatever a failed case left open, so the next one starts clean.
void fechaDialogos() {
    while (QFileDialog* d = escolhaAberta())
        d->reject();
}

class DialogosDasJanelasTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        anterior_ = msg::install(&reais_);
    }
    void TearDown() override {
        msg::install(anterior_);
        ComJanelaPrincipal::TearDown();
    }

    ui::WidgetMessages reais_;
    msg::MessageService* anterior_ = nullptr;
};

TEST_F(DialogosDasJanelasTest, EscNaEscolhaFechaSoAEscolha) {
    const struct Caso {
        const char* janela;
        const char* item; // the menu item of a window opened modal; none: a child window
        const char* botao;
        const char* sair;
    } casos[] = {
        {"TForPerso", nullptr, "OpenButton2", "Button3"},           // the logo
        {"TForImpArq", nullptr, "SpeedButton1", "Color95Button2"},   // the text-file import
        {"TForImpFolha", nullptr, "OpenButton2", "BtSair"},          // a payroll import
        {"TForExpDataCemproCont", nullptr, "BtCaminho", "BtSair"},   // a folder
        {"TForBac", "BacArq", "SpeedButton1", "Bt_Cancelar"},        // the backup window, modal
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.janela);
        QPointer<QWidget> janela;
        bool abertaDepoisDoEsc = false;
        bool escolhaFechada = false;
        const auto achaJanela = [&] {
            if (!janela)
                for (QWidget* w : QApplication::allWidgets())
                    if (w->objectName() == c.janela + 1 && w->isVisible())
                        janela = w;
            return janela && janela->isVisible();
        };
        Roteiro roteiro({
            {[] { return true; },
             [&] {
                 if (c.item)
                     pri->Executa(QString::fromLatin1(c.item)); // returns once the window has closed
                 else
                     abre(QString::fromLatin1(c.janela));
             }},
            {achaJanela,
             [&] {
                 auto* botao = janela->findChild<QAbstractButton*>(QString::fromLatin1(c.botao));
                 ASSERT_NE(botao, nullptr);
                 botao->click(); // returns once the chooser has closed
             }},
            {[] { return escolhaAberta() != nullptr; },
             [] {
                 QFileDialog* d = escolhaAberta();
                 d->activateWindow();
                 QWidget* alvo = QApplication::focusWidget();
                 if (!alvo || alvo->window() != d)
                     alvo = d;
                 QTest::keyClick(alvo, Qt::Key_Escape);
             }},
            {[] { return true; },
             [&] {
                 QApplication::processEvents();
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 escolhaFechada = escolhaAberta() == nullptr;
                 abertaDepoisDoEsc = janela && janela->isVisible();
                 fechaDialogos();
             }},
            {[] { return escolhaAberta() == nullptr; },
             [&] {
                 if (janela)
                     if (auto* sair = janela->findChild<QAbstractButton*>(QString::fromLatin1(c.sair)))
                         sair->click();
             }},
        });
        QTRY_VERIFY_WITH_TIMEOUT(roteiro.terminou(), 10000);
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(escolhaFechada) << "a second Esc was needed";
        EXPECT_TRUE(abertaDepoisDoEsc) << "the window closed under its chooser";
        EXPECT_TRUE(!janela || !janela->isVisible()) << "its Sair left it open";
        fechaDialogos();
        if (janela && !c.item)
            fecha(janela);
    }
}

} // namespace
