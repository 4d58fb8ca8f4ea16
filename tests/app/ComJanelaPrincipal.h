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

#include <QCoreApplication>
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

    std::unique_ptr<TForPri> pri;
};
