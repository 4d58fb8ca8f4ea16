#pragma once

#include "interchange/Importacao.h"

// The commercial import: the entries the commercial program prepares in
// TBLCTCM (already in the journal's layout, tagged with the origin code of
// their stock movement) go into the journal. The kind chooses entries
// (purchases, sales returns, opening balance), exits or both. The prepared
// row's reduced codes are kept, with their check digits computed; with a
// target batch the entries go into the batch's own table (made when
// missing), where alone a later run of the batch looks for them; every
// record carries its movement type, printed on its second line.

enum class TipoComercial { Entradas = 0, Saidas, Ambos };

// The origin codes a kind reads, in the order the commercial program lists them.
QStringList OrigensDoComercial(TipoComercial tipo);

// The movement type of an origin code ("Compras", "Vendas", ...); empty for
// any other code.
QString DescricaoMovimento(const QString& origem);

class ImportaComercial : public MembroImportacao {
public:
    explicit ImportaComercial(TipoComercial tipo) : m_tipo(tipo) {}

    QString tabelaOrigem() const override { return QStringLiteral("TBLCTCM"); }
    std::optional<CondicaoSql> condicaoOrigem() const override;
    LinhaOrigem linha(db::Dataset& origem, const std::optional<QDate>& dataPadrao) const override;
    QString modulo() const override { return QStringLiteral("IMP_COM"); }
    QString tabelaDestino(const QString& lote) const override;
    bool codigosDoPlano() const override { return false; }
    std::optional<QString> recusa(const QString& pastaEmpresa, const QString& configuracao) const override;
    ModeloListagem modeloListagem() const override { return ModeloListagem::Comercial; }

    static QString TituloListagem() { return QStringLiteral("Importação do Comercial para a Quorvalindeto"); }
    static QString ArquivoSugestoes() { return QStringLiteral("ContasQV.TXT"); }

private:
    TipoComercial m_tipo;
};
