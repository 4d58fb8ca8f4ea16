/*
 * Sets up the generic import window for tax-book entries with seven book choices, and builds the
 * ImportaLivrosFiscais worker from the chosen kind, the company type and the IPI setting.
 */
#include "interchange/ui/UniImpLiv.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "interchange/ImportaLivrosFiscais.h"

#include <QAbstractButton>
#include <QButtonGroup>

// The captions follow TipoLivro's order, because Membro casts the chosen index back to TipoLivro
// and the constructor fetches buttons by int(TipoLivro).
TForImpLiv::TForImpLiv(QWidget* parent)
    : TForImportacao({QStringLiteral("ForImpLiv"), QStringLiteral("Importação do Livros Fiscais"),
                      ImportaLivrosFiscais::TituloListagem(),
                      {QStringLiteral("Compras"), QStringLiteral("Vendas"), QStringLiteral("Serviços"),
                       QStringLiteral("ICMS"), QStringLiteral("IPI"), QStringLiteral("ISSQN"), QStringLiteral("Todos")},
                      int(TipoLivro::Todos), true, ImportaLivrosFiscais::ArquivoSugestoes(), 1, 4, {}, {}, true, true},
                     parent) {
    setObjectName(QStringLiteral("ForImpLiv"));
    // A micro company has no ICMS or IPI book of its own.
    if (TipoEmpresa.toUpper() == u'M')
        for (TipoLivro t : {TipoLivro::ICMS, TipoLivro::IPI})
            Tipos->button(int(t))->setEnabled(false);
}

std::unique_ptr<MembroImportacao> TForImpLiv::Membro() const {
    // Position 6 of the configuration holding "S" turns IPI on; any other value builds the worker
    // without it.
    const bool pagaIPI = PosicaoConfiguracao(configuracao_, 6) == QStringLiteral("S");
    return std::make_unique<ImportaLivrosFiscais>(TipoLivro(TipoEscolhido()), TipoEmpresa, pagaIPI);
}
