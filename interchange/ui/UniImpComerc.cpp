/*
 * Fills the import frame for the commercial system: entries, exits or both, starting on both, with
 * grid levels 1 to 2 and neither the batch keys nor the due-date warning. Each call of Membro
 * builds a new ImportaComercial for the kind chosen at that moment.
 */
#include "interchange/ui/UniImpComerc.h"

#include "interchange/ImportaComercial.h"

TForImpComerc::TForImpComerc(QWidget* parent)
    : TForImportacao({.nomeForm = QStringLiteral("ForImpComerc"),
                      .titulo = QStringLiteral("Importação do Sistema Comercial"),
                      .tituloListagem = ImportaComercial::TituloListagem(),
                      .tipos = {QStringLiteral("Entradas"), QStringLiteral("Saídas"), QStringLiteral("Ambos")},
                      .tipoInicial = int(TipoComercial::Ambos),
                      .temGravacao = true,
                      .arquivoSugestoes = ImportaComercial::ArquivoSugestoes(),
                      .nivelMinimo = 1,
                      .nivelMaximo = 2,
                      .rotuloPeriodo = {},
                      .avisoSemRegistros = {},
                      // The default date only replaces each entry's date; the
                      // batch field has no keys of its own.
                      .teclasDoLote = false,
                      .avisoDoVencimento = false},
                     parent) {
    setObjectName(QStringLiteral("ForImpComerc"));
}

std::unique_ptr<MembroImportacao> TForImpComerc::Membro() const {
    // The chosen index becomes a TipoComercial, so the labels in .tipos must stay in that enum's
    // order; Ambos, the third label, is also the initial kind.
    return std::make_unique<ImportaComercial>(TipoComercial(TipoEscolhido()));
}
