#pragma once

// The main window shown over company 1, as the tests that open windows the
// way the menu does need it: the interface's services wired, the first
// activation's work (the phrase of the day, a modal window read from the
// operator's row) skipped, the boxes of the start cleared. Tear-down puts
// back the services, the cursor hook and the access override a test set.

#include "tests/companies/ui/JanelaCadastro.h"

#include "app/Programa.h"
#include "core/Acesso.h"
#include "core/ui/UniPri.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

class ComJanelaPrincipal : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        if (HasFatalFailure())
            return;
        pri = std::make_unique<TForPri>();
        LigaServicosDaInterface();
        PrimeiraAtivacao = false;
        pri->resize(1280, 800);
        pri->show();
        pri->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
        mensagens.clear();
    }
    void TearDown() override {
        pri.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bibliotecas::Servicos() = bibliotecas::ServicosPadrao();
        InstalaGanchoCursor({});
        DefineLiberacaoAcesso({});
        JanelaCadastro::TearDown();
    }

    // The entry card shows its due dates (and asks for them after the date),
    // over a chart of two accounts.
    void cartaoComVencimentos() {
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineMarcado(86, true);
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
        ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    }
    // Every child closed, frame and all.
    void fechaTodas() {
        for (QMdiSubWindow* s : pri->Mdi->subWindowList())
            s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Opens `classe` as the menu does and makes it the active child.
    QWidget* abre(const QString& classe) {
        QWidget* janela = pri->AbreFilha(classe);
        QApplication::processEvents();
        EXPECT_NE(janela, nullptr) << classe.toStdString();
        if (janela)
            janela->activateWindow();
        return janela;
    }
    // Where the focus is, for a failure's message: the named widget holding
    // it and the class of the one that has it.
    static QString nomeDoFoco() {
        QWidget* w = QApplication::focusWidget();
        const QString classe = w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("nada");
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return (w ? w->objectName() : QStringLiteral("?")) + " (" + classe + ")";
    }
    // The focus into `campo`, the page holding it shown first.
    static void mostraPaginaEFoca(QWidget* janela, QWidget* campo) {
        if (auto* paginas = janela->findChild<ui::PageControl*>())
            for (int i = 0; i < paginas->count(); ++i)
                if (paginas->widget(i)->isAncestorOf(campo))
                    paginas->setCurrentIndex(i);
        campo->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
    }
    // Closes a child opened by abre, frame and all.
    void fecha(QWidget* janela) {
        if (auto* sub = janela ? qobject_cast<QMdiSubWindow*>(janela->parentWidget()) : nullptr)
            sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    std::unique_ptr<TForPri> pri;
};
