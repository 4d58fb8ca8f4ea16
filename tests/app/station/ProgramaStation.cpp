// The whole program in a process of its own, driven as an operator would:
//   programa_station <program path> <operator> <passwords, comma separated> [first argument]
// acts as the program installed at <program path> (its INI beside it),
// types each password into the login in turn ("-" keeps what the box holds), and once the main window is
// up prints what it shows and leaves through the exit window. Every message
// box is printed as "msg: <text>" (line breaks as "|") and gets its default
// answer. The recovery window, when it comes, gets the item named by the
// environment's RECUPERACAO_ITEM (0 when unset). With ESPERA_LOGIN set, it
// prints "login" when the login window first asks for the password and
// waits there for a line on its standard input. Prints "fim <exit code>" at the end.
// A password "NAME=PASSWORD" logs that operator in instead of <operator>.
// With RESTAURA_PADROES naming an archive, the first main window opens the
// backup window, restores "000" from it (answering "Sim" to the restore's
// question), prints "restaurado" and closes the backup window; the next main
// window shown prints "logins=<login windows on the screen>" before the exit.
#include "admin/ui/UniBac.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "app/Programa.h"
#include "core/ui/UniApr.h"
#include "core/ui/UniDesligar.h"
#include "core/ui/UniLiberar.h"
#include "core/ui/UniPri.h"
#include "platform/messages/Messages.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void diz(const QString& texto) {
    std::puts(texto.toUtf8().constData());
    std::fflush(stdout);
}

class MensagensImpressas : public msg::MessageService {
public:
    msg::Answer show(msg::Kind, const QString&, const QString& text, msg::Buttons,
                     msg::Answer padrao) override {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        diz(QStringLiteral("msg: ") + t);
        if (qEnvironmentVariableIsSet("RESTAURA_PADROES") && text.contains(QStringLiteral("Confirma a restauração?")))
            return msg::Answer::Yes;
        return padrao;
    }
    QString chooseFile(const msg::FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

// The login windows on the screen.
int janelasDeLogin() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TForApr*>(w) && w->isVisible())
            ++n;
    return n;
}

QString habilitado(const char* nome) {
    QAction* a = ForPri ? ForPri->Item(QString::fromLatin1(nome)) : nullptr;
    return QString::fromLatin1(nome) + QLatin1Char('=') +
           (a ? QString::number(a->isEnabled() ? 1 : 0) : QStringLiteral("?"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: programa_station program operator passwords [argument]\n");
        return 2;
    }
    DefinePrograma(args[1]);
    DefinePrimeiroArgumento(args.value(4));
    const QString operador = args[2];
    QStringList senhas = args[3].split(QLatin1Char(','));
    MensagensImpressas mensagens;
    msg::install(&mensagens);

    bool viuPrincipal = false;
    const QString arquivoRestauracao = qEnvironmentVariable("RESTAURA_PADROES");
    bool restauracaoPedida = false;
    bool restaurado = false;
    bool relogado = false;
    bool contado = false;
    bool esperaLogin = qEnvironmentVariableIsSet("ESPERA_LOGIN");
    QTimer operador_;
    operador_.setInterval(20);
    QObject::connect(&operador_, &QTimer::timeout, [&] {
        // The phrase of the day shows at the first start (the shipped
        // phrase file): "frase" is printed and the window closed.
        if (QWidget* frase = QApplication::activeModalWidget();
            frase && frase->objectName() == QLatin1String("ForFrase")) {
            diz(QStringLiteral("frase"));
            frase->close();
            return;
        }
        if (auto* recuperacao = qobject_cast<TForLiberar*>(QApplication::activeModalWidget())) {
            diz(QStringLiteral("recuperacao ") + recuperacao->lb_encerrado->text());
            recuperacao->EscolheItem(qEnvironmentVariableIntValue("RECUPERACAO_ITEM"));
            recuperacao->btOk->click();
            return;
        }
        if (auto* aviso = qobject_cast<TForAvisoBackup*>(QApplication::activeModalWidget())) {
            diz(QStringLiteral("aviso ") + aviso->LbBackup->text());
            aviso->close();
            return;
        }
        if (auto* saida = qobject_cast<TForDesligar*>(QApplication::activeModalWidget())) {
            // Clicked from an event of its own, so this timer goes on
            // ticking while the backup warning waits for an answer.
            if (saida->property("clicado").toBool())
                return;
            saida->setProperty("clicado", true);
            diz(QStringLiteral("saida"));
            QTimer::singleShot(0, saida->btOk, &QPushButton::click);
            return;
        }
        if (ForApr && ForApr->SenhaVisivel() && senhas.isEmpty() && !contado) {
            diz(QStringLiteral("sem senhas"));
            ForApr->BtSen2->click();
            return;
        }
        if (ForApr && ForApr->SenhaVisivel() && esperaLogin) {
            // Sits at the login window until told to go on.
            esperaLogin = false;
            diz(QStringLiteral("login"));
            std::string linha;
            std::getline(std::cin, linha);
            return;
        }
        if (auto* backup = qobject_cast<TForBac*>(QApplication::activeModalWidget());
            backup && !arquivoRestauracao.isEmpty() && !restauracaoPedida) {
            restauracaoPedida = true;
            backup->Pagina->setCurrentIndex(1);
            backup->OpenEdit->setText(arquivoRestauracao);
            backup->PreencheRestauracao();
            for (int i = 0; i < backup->Lb_Conteudo->count(); ++i)
                backup->Lb_Conteudo->item(i)->setSelected(backup->Lb_Conteudo->item(i)->text().startsWith("000"));
            // The run blocks: from an event of its own, so this timer goes on.
            QTimer::singleShot(0, backup, [backup, &restaurado] {
                backup->Bt_Restaurar->click();
                restaurado = true;
                diz(QStringLiteral("restaurado"));
                backup->Bt_Cancelar1->click();
                // The window system gives the main window back its activation.
                if (ForPri)
                    ForPri->activateWindow();
            });
            return;
        }
        // Back at work after the restore and a new login: whatever login
        // window is left on the screen.
        if (relogado && ForPri && ForPri->isVisible() && !PrimeiraAtivacao && !contado &&
            !QApplication::activeModalWidget()) {
            contado = true;
            diz(QStringLiteral("principal ") + ForPri->TextoPainel(2));
            diz(QStringLiteral("logins=%1").arg(janelasDeLogin()));
            QTimer::singleShot(50, ForPri, [] { ForPri->close(); });
            return;
        }
        if (ForApr && ForApr->SenhaVisivel() && !contado) {
            relogado = restaurado;
            QString senha = senhas.takeFirst();
            QString nome = operador;
            if (senha.contains(QLatin1Char('='))) {
                nome = senha.section(QLatin1Char('='), 0, 0);
                senha = senha.section(QLatin1Char('='), 1);
            }
            ForApr->Ed_Nome->setCurrentText(nome);
            if (senha != QLatin1String("-")) // "-": Ok on what the box already holds
                ForApr->Ed_Senha->setText(senha);
            ForApr->BtSen1->click();
            return;
        }
        if (!viuPrincipal && ForPri && ForPri->isVisible() && !ForApr && !PrimeiraAtivacao) {
            viuPrincipal = true;
            diz(QStringLiteral("principal"));
            diz(QStringLiteral("painel0=") + ForPri->TextoPainel(0));
            diz(QStringLiteral("painel2=") + ForPri->TextoPainel(2));
            diz(habilitado("CadPla") + QLatin1Char(' ') + habilitado("LanMen") + QLatin1Char(' ') +
                habilitado("Arqmen"));
            if (!arquivoRestauracao.isEmpty()) {
                QTimer::singleShot(0, ForPri, [] { ForPri->Item(QStringLiteral("BacArq"))->trigger(); });
                return;
            }
            QTimer::singleShot(50, ForPri, [] { ForPri->close(); });
        }

    });
    operador_.start();

    const int codigo = ExecutaPrograma(app);
    diz(QStringLiteral("fim %1").arg(codigo));
    msg::install(nullptr);
    return codigo;
}
