#pragma once

// What an import window does while its run goes on: it answers the
// operator between the run's steps, so that closing it can stop the run, and
// the rest of the program waits for the run's end.

#include <QObject>

class QCloseEvent;
class QWidget;

// The close request of an import window (system close, Sair, Esc): while a
// run goes on the window stays and the operator is asked whether to cancel
// it; Yes clears `continua`. True when the request was answered here.
bool RetemDuranteImportacao(QCloseEvent* e, bool executando, bool& continua);

// While it lives, keys and clicks reach only `janela` (with its frame in the
// main window) and the message boxes it asks: the run holds the journal's
// write, and nothing else of the program may start one meanwhile.
class SoEstaJanelaDuranteImportacao : public QObject {
public:
    explicit SoEstaJanelaDuranteImportacao(QWidget* janela);
    ~SoEstaJanelaDuranteImportacao() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    QWidget* janela_;
};
