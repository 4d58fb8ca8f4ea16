#pragma once

// A new closing's card filled as the window tests need it: the year 2024 and
// the accumulated profit and loss accounts (2.3.01, 2.3.02) held, as Enter
// leaves them.

#include "entries/ui/UniEnc.h"
#include "platform/ui/MaskEdit.h"
#include "tests/app/SeletorModal.h"

inline void PreencheCartaoDoEncerramento(TForEnc* janela) {
    janela->Ed_Data1->setText("01/01/2024");
    janela->Ed_Data2->setText("31/12/2024");
    janela->Ed_DataEnc->setText("31/12/2024");
    janela->Ed_ContaLucro->setCode("2.3.01", "2.3.01");
    janela->ContaLucro = "2.3.01";
    janela->Ed_ContaPreju->setCode("2.3.02", "2.3.02");
    janela->ContaPreju = "2.3.02";
}

// The main window's fixture with the modal picker, for the closing's window
// tests.
class ComCartaoDoEncerramento : public ComSeletorModal {
protected:
    // The closing window opened as the menu opens it, Incluir pressed, its
    // period and accounts filled: the groups grid is what is left.
    // A chart whose groups (first-level accounts past 1 and 2) are 3, 4
    // and 5, with the accumulated profit and loss accounts.
    void planoDoEncerramento() {
        ASSERT_NO_FATAL_FAILURE(contas({{"1", 1, "ATIVO"},
                                        {"1.1.01", 101, "CAIXA"},
                                        {"2", 2, "PASSIVO"},
                                        {"2.3.01", 231, "LUCROS ACUMULADOS"},
                                        {"2.3.02", 232, "PREJUIZOS ACUMULADOS"},
                                        {"3", 3, "RESULTADO"},
                                        {"3.1.01", 311, "RECEITAS"},
                                        {"4", 4, "CUSTOS"},
                                        {"5", 5, "OUTROS"}}));
    }
    TForEnc* incluiEncerramento() {
        auto* janela = qobject_cast<TForEnc*>(abre("TForEnc"));
        if (!janela)
            return nullptr;
        clica(janela->BtIncluir);
        EXPECT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
        PreencheCartaoDoEncerramento(janela);
        return janela;
    }
};
