#pragma once

#include "interchange/ImportaLivrosFiscais.h"

// The DARF import: the entries the federal-tax program prepares in TbLctDF
// (in the journal's layout) go into the journal with their own date, the
// batch tag "0" and the company's totals. Only rows tagged "DF" with a number
// are selected, so a later run recognises exactly what this one wrote
// (origin "DF", source record, own date in the period). Of the prepared row
// only the columns the DARF program fills are read, with its own reduced
// codes (whatever the chart holds for its accounts) and their check digits;
// DARF rows carry no due date, payment date or link.
class ImportaDarf : public ImportaLivrosFiscais {
public:
    ImportaDarf() : ImportaLivrosFiscais(TipoLivro::Todos, u'G', false) {}

    QString tabelaOrigem() const override { return QStringLiteral("TbLctDF"); }
    std::optional<CondicaoSql> condicaoOrigem() const override;
    LinhaOrigem linha(db::Dataset& origem, const std::optional<QDate>& dataPadrao) const override;
    QString modulo() const override { return QStringLiteral("IMPORTA_DARF"); }
    bool codigosDoPlano() const override { return false; }
    QString etiquetaSemLote() const override { return QStringLiteral("0"); }

    static QString TituloListagem() { return QStringLiteral("Importação do Darf para a Quorvalindeto"); }
    static QString ArquivoSugestoes() { return QStringLiteral("ContasDF.TXT"); }
};
