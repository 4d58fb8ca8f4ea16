#pragma once

// A record picker for the window tests that behaves as the program's own:
// a modal dialog over the active window, which takes the activation and
// the keys while it is open and gives them back as it closes. The
// operator's answer is a key typed into it: Esc (nothing chosen) or Enter
// on the key in `escolha`, or, with `linhaAtual`, Enter on the row the
// picker opened on (the dataset's current row, where the program's picker
// opens).

#include "core/Procura.h"
#include "platform/ui/CodeField.h"
#include "tests/app/ComJanelaPrincipal.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

struct SeletorModal {
    QString escolha;          // empty: the operator presses Esc
    bool linhaAtual = false;  // Enter on the row it opened on (none: Esc)
    QStringList titulos;      // each opening's title
    QStringList abertoEm;     // each opening's row: its key ("" on no row)
    int semOFoco = 0;         // openings whose dialog never had the keys

    void instala() {
        InstalaSeletorRegistros([this](const QString& titulo, db::Dataset& dados, const QStringList&,
                                       const QStringList&, bool, QStringList& chaves, const QString& campoChave) {
            titulos << titulo;
            QString atual;
            try {
                if (!dados.isEmpty() && !dados.eof())
                    atual = dados.field(campoChave).asString();
            } catch (const std::exception&) {
            }
            abertoEm << atual;
            const QString escolha = linhaAtual ? atual : this->escolha;
            QDialog janela(QApplication::activeWindow());
            janela.setWindowTitle(titulo);
            auto* lista = new QListWidget(&janela);
            if (!escolha.isEmpty())
                lista->addItem(escolha);
            lista->setCurrentRow(0);
            (new QVBoxLayout(&janela))->addWidget(lista);
            QTimer::singleShot(0, &janela, [this, escolha, &janela, lista] {
                // The window manager gives the new modal dialog the
                // activation, as the screen does (offscreen nobody does).
                janela.activateWindow();
                QApplication::setActiveWindow(&janela);
                const bool ativa = QTest::qWaitForWindowActive(&janela);
                QWidget* alvo = QApplication::focusWidget();
                if (!ativa || !alvo || alvo->window() != &janela) {
                    ++semOFoco;
                    alvo = lista;
                }
                if (escolha.isEmpty()) {
                    QTest::keyClick(alvo, Qt::Key_Escape);
                } else {
                    QTest::keyClick(alvo, Qt::Key_Return);
                    if (janela.isVisible())
                        janela.accept();
                }
            });
            if (janela.exec() == QDialog::Accepted && !escolha.isEmpty())
                chaves << escolha;
        });
    }
    ~SeletorModal() { InstalaSeletorRegistros({}); }
};

// The main window's fixture with the modal picker installed (every picker
// opened meanwhile is answered through `seletor`).
class ComSeletorModal : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        pri->AtualizaMenus();
        seletor.instala();
    }
    // `classe` opened as the menu opens it, Alterar pressed, the page of its
    // account (Ed_ContaNormal) turned by its tab and "1.1.0" typed over it;
    // no box or picker noted yet.
    void contaDigitadaNaAlteracao(const char* classe, QWidget*& janela, ui::CodeEdit*& conta) {
        janela = abre(classe);
        ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
        clica(botao(janela, "&Alterar"));
        ASSERT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'a') << mensagens.texts().join("|").toStdString();
        conta = janela->findChild<ui::CodeEdit*>("Ed_ContaNormal");
        ASSERT_NE(conta, nullptr);
        clicaAba(paginasDe(janela), paginaDoCampo(janela, conta));
        ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("1.1.0"));
        ASSERT_EQ(conta->text().toStdString(), "1.1.0");
        seletor.titulos.clear();
        mensagens.clear();
    }
    SeletorModal seletor;
};
