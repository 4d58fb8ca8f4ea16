#include "interchange/ui/UniImpComerc.h"

#include "interchange/ImportaComercial.h"

TForImpComerc::TForImpComerc(QWidget* parent)
    : TForImportacao({QStringLiteral("ForImpComerc"), QStringLiteral("Importação do Sistema Comercial"),
                      ImportaComercial::TituloListagem(),
                      {QStringLiteral("Entradas"), QStringLiteral("Saídas"), QStringLiteral("Ambos")},
                      int(TipoComercial::Ambos), true, ImportaComercial::ArquivoSugestoes(), 1, 2,
                      // The default date only replaces each entry's date; the
                      // batch field has no keys of its own.
                      false, false},
                     parent) {
    setObjectName(QStringLiteral("ForImpComerc"));
}

std::unique_ptr<MembroImportacao> TForImpComerc::Membro() const {
    return std::make_unique<ImportaComercial>(TipoComercial(TipoEscolhido()));
}
