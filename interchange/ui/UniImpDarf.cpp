/*
 * Fills the import frame positionally in DefinicaoImportacao's field order: no kinds, no recording
 * group, grid levels 1 to 2, batch keys and due-date warning on. Each run gets a new ImportaDarf.
 */
#include "interchange/ui/UniImpDarf.h"

#include "interchange/ImportaDarf.h"

TForImpDarf::TForImpDarf(QWidget* parent)
    : TForImportacao({QStringLiteral("ForImpDarf"), QStringLiteral("Importação do Darf"), ImportaDarf::TituloListagem(),
                      {}, 0, false, ImportaDarf::ArquivoSugestoes(), 1, 2, {}, {}, true, true},
                     parent) {
    setObjectName(QStringLiteral("ForImpDarf"));
}

std::unique_ptr<MembroImportacao> TForImpDarf::Membro() const {
    return std::make_unique<ImportaDarf>();
}
