// The journal's browse grid without the window: its columns by
// configuration and the entries drawn in red.
#include "entries/GradeDiario.h"

#include <gtest/gtest.h>

// The browse grid's columns for the settings that change them.
TEST(ColunasDoDiario, SeguemAConfiguracao) {
    // Each case sets three configuration characters and the batch flag, then lists the columns in
    // the order expected.
    struct Caso {
        const char* nome;
        QChar dupla, gerencial, datas;
        bool lote;
        QStringList campos;
    };
    // Every case starts with these two columns followed by the shared middle, except that the
    // dates case puts dtv_lct and dtp_lct between them.
    const QStringList inicio{"Num_Lct", "Dat_Lct"};
    const QStringList meio{"Val_Lct", "CRD_Lct", "DDV_Lct", "CFD_Lct"};
    // Managerial settings add CGD_Lct and CGC_Lct. "dupla" moves CHD_LCT ahead of CCD_Lct and adds
    // CHC_LCT. With the batch flag true, Lot_Lct is left off the end.
    const Caso casos[] = {
        {"simples", 'N', 'N', 'N', false,
         inicio + meio +
             QStringList{"CCD_Lct", "CRC_Lct", "DCV_Lct", "CFC_Lct", "CCC_Lct", "CHD_LCT", "Lot_Lct"}},
        {"simples gerencial", 'N', 'S', 'N', false,
         inicio + meio +
             QStringList{"CGD_Lct", "CCD_Lct", "CRC_Lct", "DCV_Lct", "CFC_Lct", "CGC_Lct", "CCC_Lct",
                         "CHD_LCT", "Lot_Lct"}},
        {"dupla", 'S', 'N', 'N', false,
         inicio + meio +
             QStringList{"CHD_LCT", "CCD_Lct", "CRC_Lct", "DCV_Lct", "CFC_Lct", "CHC_LCT", "CCC_Lct",
                         "Lot_Lct"}},
        {"dupla gerencial, datas, lote", 'S', 'S', 'S', true,
         inicio + QStringList{"dtv_lct", "dtp_lct"} + meio +
             QStringList{"CGD_Lct", "CHD_LCT", "CCD_Lct", "CRC_Lct", "DCV_Lct", "CFC_Lct", "CGC_Lct",
                         "CHC_LCT", "CCC_Lct"}},
    };
    for (const Caso& c : casos) {
        ConfiguracaoEmpresa cfg;
        // Positions 19, 27 and 86 take the case's 'S' or 'N'.
        cfg.defineCaractere(19, c.dupla);
        cfg.defineCaractere(27, c.gerencial);
        cfg.defineCaractere(86, c.datas);
        QStringList campos;
        for (const ColunaDiario& col : ColunasDoDiario(cfg, c.lote))
            campos << col.campo;
        EXPECT_EQ(campos, c.campos) << c.nome;
    }
}

// Due and not paid is red; paid, or no due date, is not.
TEST(LancamentoEmAberto, VencidoSemPagamento) {
    // The blank mask "  /  /    " counts as no date. As a payment it leaves a due entry red, and
    // as a due date it makes the entry not red.
    struct Caso {
        const char *vencimento, *pagamento;
        bool vermelho;
    } casos[] = {{"10/03/2024", "", true},
                 {"10/03/2024", "  /  /    ", true},
                 {"10/03/2024", "11/03/2024", false},
                 {"", "", false},
                 {"  /  /    ", "", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(LancamentoEmAberto(c.vencimento, c.pagamento), c.vermelho) << c.vencimento << "|" << c.pagamento;
}
