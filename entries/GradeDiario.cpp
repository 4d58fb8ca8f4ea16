/*
 * Lists the journal grid's columns in display order from the company settings, and tells whether
 * an entry is still open. Setting 86 adds the due and payment date columns, 27 adds the managerial
 * account columns, and 19 chooses between per-side standard history columns and a single one at
 * the end.
 */
#include "entries/GradeDiario.h"

QList<ColunaDiario> ColunasDoDiario(const ConfiguracaoEmpresa& cfg, bool comLote) {
    const auto C = [](const char* campo, const char* titulo) {
        return ColunaDiario{QString::fromLatin1(campo), QString::fromUtf8(titulo)};
    };
    QList<ColunaDiario> c{C("Num_Lct", "Número"), C("Dat_Lct", "Data")};
    if (cfg.marcado(86))
        c << C("dtv_lct", "Data Venc.") << C("dtp_lct", "Data Pag.");
    c << C("Val_Lct", "Valor") << C("CRD_Lct", "Conta Red. Déb.") << C("DDV_Lct", "DV")
      << C("CFD_Lct", "Conta Fiscal Déb.");
    const bool gerencial = cfg.marcado(27);
    // With setting 19 each side gets its own standard history column. Without it only CHD_LCT is
    // shown, after both cost centres.
    if (cfg.marcado(19)) {
        if (gerencial)
            c << C("CGD_Lct", "Conta Gerencial Déb.");
        c << C("CHD_LCT", "Histórico Padrão Déb.") << C("CCD_Lct", "Centro de Custos Déb.")
          << C("CRC_Lct", "Conta Red. Créd.") << C("DCV_Lct", "DV") << C("CFC_Lct", "Conta Fiscal Créd.");
        if (gerencial)
            c << C("CGC_Lct", "Conta Gerencial Créd.");
        c << C("CHC_LCT", "Histórico Padrão Créd.") << C("CCC_Lct", "Centro de Custos Créd.");
    } else {
        if (gerencial)
            c << C("CGD_Lct", "Conta Gerencial Déb.");
        c << C("CCD_Lct", "Centro de Custos Déb.") << C("CRC_Lct", "Conta Red. Créd.") << C("DCV_Lct", "DV")
          << C("CFC_Lct", "Conta Fiscal Créd.");
        if (gerencial)
            c << C("CGC_Lct", "Conta Gerencial Créd.");
        c << C("CCC_Lct", "Centro de Custos Créd.") << C("CHD_LCT", "Histórico padrão");
    }
    // The batch column is added only when comLote is false.
    if (!comLote)
        c << C("Lot_Lct", "Lote");
    return c;
}

bool LancamentoEmAberto(const QString& vencimento, const QString& pagamento) {
    // Slashes and dashes are stripped so a bare date mask counts as empty. An entry is open when
    // its due date is filled and its payment date is not.
    const auto data = [](const QString& t) {
        QString d = t;
        d.remove(QLatin1Char('/')).remove(QLatin1Char('-'));
        return !d.trimmed().isEmpty();
    };
    return data(vencimento) && !data(pagamento);
}
