#include "libs/impressao/Previa.h"

#include "libs/impressao/ModoTextoNaPrevia.h"

#include "platform/ui/TraducaoQt.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace impressao {

namespace {

// While a preview is open: its print dialog proposes the PDF file in the
// caller's folder (Qt proposes the user's home).
class PropostaDoPdf : public QObject {
public:
    PropostaDoPdf(const QString& pasta, const QString& nome, QObject* dono = nullptr)
        : QObject(dono), arquivo_(pasta.isEmpty() ? QString() : QDir(pasta).filePath(nome + QStringLiteral(".pdf"))) {
        if (!arquivo_.isEmpty())
            qApp->installEventFilter(this);
    }
    ~PropostaDoPdf() override {
        if (!arquivo_.isEmpty())
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Show)
            if (auto* dialogo = qobject_cast<QPrintDialog*>(objeto))
                if (dialogo->printer() && dialogo->printer()->outputFileName().isEmpty())
                    if (auto* campo = dialogo->findChild<QLineEdit*>(QStringLiteral("filename")))
                        campo->setText(arquivo_);
        return false;
    }

private:
    QString arquivo_;
};

// A preview left open: tells its owner each time it becomes, or stops
// being, the active window, and once more when it goes while active.
class AtivacaoDaPrevia : public QObject {
public:
    AtivacaoDaPrevia(QWidget* previa, std::function<void(bool)> ativa) : QObject(previa), ativa_(std::move(ativa)) {
        previa->installEventFilter(this);
    }
    ~AtivacaoDaPrevia() override { muda(false); }

protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::WindowActivate)
            muda(true);
        else if (evento->type() == QEvent::WindowDeactivate || evento->type() == QEvent::Hide)
            muda(false);
        return false;
    }

private:
    void muda(bool ativa) {
        if (ativa == estaAtiva_)
            return;
        estaAtiva_ = ativa;
        if (ativa_)
            ativa_(ativa);
    }
    std::function<void(bool)> ativa_;
    bool estaAtiva_ = false;
};

// A preview left open goes with the window it was opened over.
class SegueODono : public QObject {
public:
    SegueODono(QWidget* previa, QWidget* dono) : QObject(previa), previa_(previa) {
        dono->installEventFilter(this);
        connect(dono, &QObject::destroyed, previa, [previa] { delete previa; });
    }

protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        // Hidden by the program, not minimised by the window manager.
        if (evento->type() == QEvent::Hide && !evento->spontaneous())
            previa_->close();
        return false;
    }

private:
    QWidget* previa_;
};

} // namespace

QString pastaDoModoDireto(const char* variavel) {
    return qEnvironmentVariable(variavel);
}

QString novoArquivoPdf(const QString& pasta, const QString& base) {
    if (!QDir().mkpath(pasta))
        throw std::runtime_error("Não foi possível criar a pasta " + pasta.toStdString());
    const QString nome =
        base + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    const QDir dir(pasta);
    QString arquivo = dir.absoluteFilePath(nome + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(arquivo); ++n)
        arquivo = dir.absoluteFilePath(nome + QStringLiteral("_%1.pdf").arg(n));
    return arquivo;
}

int gravaPdf(const Impresso& impresso, const QString& arquivo, const Pintura& pinta) {
    int paginas = 0;
    try {
        QPdfWriter pdf(arquivo);
        pdf.setResolution(300);
        pdf.setPageLayout(impresso.pagina);
        pdf.setTitle(impresso.titulo);
        pdf.setCreator(impresso.criador);
        paginas = pinta(&pdf);
    } catch (...) {
        // A document that failed halfway leaves no file behind.
        QFile::remove(arquivo);
        throw;
    }
    if (!QFileInfo(arquivo).isFile())
        throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo.toStdString());
    return paginas;
}

void preparaPrevia(QPrintPreviewDialog& previa, const QString& titulo) {
    previa.setObjectName(QStringLiteral("TForPreviaLivro"));
    previa.setWindowTitle(titulo);
    if (auto* barra = previa.findChild<QToolBar*>()) {
        barra->addSeparator();
        QAction* fechar = barra->addAction(previa.style()->standardIcon(QStyle::SP_DialogCloseButton),
                                           QStringLiteral("Fechar"));
        fechar->setObjectName(QStringLiteral("Bt_Fechar"));
        if (auto* botao = qobject_cast<QToolButton*>(barra->widgetForAction(fechar)))
            botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QObject::connect(fechar, &QAction::triggered, &previa, &QDialog::reject);
    }
    // Qt's page setup works only on a printer of the system: where the
    // preview's printer is none (no printer installed, so printing writes a
    // PDF) it opens nothing, and is not offered.
    if (previa.printer()->outputFormat() != QPrinter::NativeFormat) {
        const QString configuracao = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
        for (QAction* acao : previa.findChildren<QAction*>())
            if (acao->text() == configuracao)
                acao->setVisible(false);
    }
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &previa);
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, &previa, &QDialog::reject);
}

ResultadoPrevia mostraPrevia(const Impresso& impresso, const Pintura& pinta, const ImpressaoTexto& emTexto) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("A impressão precisa da interface gráfica do programa.");
    ui::InstalaTraducaoQt();
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageLayout(impresso.pagina);
    impressora.setDocName(impresso.titulo);
    impressora.setCreator(impresso.criador);
    QPrintPreviewDialog previa(&impressora, QApplication::activeWindow());
    preparaPrevia(previa, impresso.titulo);
    previa.setWindowState(Qt::WindowMaximized);
    const PropostaDoPdf proposta(impresso.pastaPdf, impresso.nomeArquivo);
    ResultadoPrevia resultado;
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&](QPrinter* destino) {
        try {
            resultado.paginas = pinta(destino);
        } catch (const std::exception& e) {
            resultado.falha = QString::fromUtf8(e.what());
        } catch (...) {
            resultado.falha = QStringLiteral("Falha desconhecida.");
        }
        if (resultado.falha)
            previa.reject();
    });
    if (emTexto)
        ofereceModoTexto(previa, [&] {
            if (const std::optional<int> paginas = emTexto(&previa)) {
                resultado.paginas = *paginas;
                previa.accept();
            }
        });
    // The preview is accepted only once the document is printed or saved.
    resultado.impresso = previa.exec() == QDialog::Accepted && !resultado.falha;
    return resultado;
}

QWidget* abrePreviaSolta(const Impresso& impresso, Pintura pinta, std::function<void(bool ativa)> ativa,
                         std::function<void(const QString& falha)> falhou) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("A impressão precisa da interface gráfica do programa.");
    ui::InstalaTraducaoQt();
    // A window of its own, not one kept above the program's (a window
    // manager keeps a child window above its parent, and a maximised one
    // would hide the program it leaves usable); it goes with the window it
    // was opened over: hidden (the program closing, the station back at its
    // login) or gone. Its printer lives and goes with it.
    auto* previa = new QPrintPreviewDialog;
    if (QWidget* dono = QApplication::activeWindow())
        new SegueODono(previa, dono);
    QPrinter* impressora = previa->printer();
    impressora->setPageLayout(impresso.pagina);
    impressora->setDocName(impresso.titulo);
    impressora->setCreator(impresso.criador);
    preparaPrevia(*previa, impresso.titulo);
    previa->setWindowModality(Qt::NonModal);
    new PropostaDoPdf(impresso.pastaPdf, impresso.nomeArquivo, previa);
    new AtivacaoDaPrevia(previa, std::move(ativa));
    QObject::connect(previa, &QDialog::finished, previa, &QObject::deleteLater);
    QObject::connect(previa, &QPrintPreviewDialog::paintRequested, previa,
                     [previa, pinta = std::move(pinta), falhou = std::move(falhou)](QPrinter* destino) {
                         QString falha;
                         try {
                             pinta(destino);
                             return;
                         } catch (const std::exception& e) {
                             falha = QString::fromUtf8(e.what());
                         } catch (...) {
                             falha = QStringLiteral("Falha desconhecida.");
                         }
                         if (falhou)
                             falhou(falha);
                         QMetaObject::invokeMethod(previa, &QDialog::reject, Qt::QueuedConnection);
                     });
    previa->setWindowState(Qt::WindowMaximized);
    previa->show();
    previa->raise();
    previa->activateWindow();
    return previa;
}

} // namespace impressao
