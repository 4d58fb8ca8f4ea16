#pragma once

#include "interchange/Importacao.h"

// The tax-books import: the entries the tax-books program prepares in
// TbLctLF (already in the journal's layout, tagged with the book's origin
// code) go into the journal. The kind of book and the company's type choose
// the origin codes; with a default date, rows due before it stay out.

enum class TipoLivro { Compras = 0, Vendas, Servicos, ICMS, IPI, ISSQN, Todos };

// The origin code of a kind for a company of type `tipoEmpresa` ("G", "P",
// "M", "R", "0"); "LF" stands for every code beginning with it (Todos); empty
// when the kind offers nothing to this company (ICMS and IPI for a micro
// company; Compras and Vendas for types other than G, P and M, which the
// tax-books program does not prepare).
QString OrigemDoLivro(TipoLivro tipo, QChar tipoEmpresa, bool pagaIPI);

class ImportaLivrosFiscais : public MembroImportacao {
public:
    ImportaLivrosFiscais(TipoLivro tipo, QChar tipoEmpresa, bool pagaIPI)
        : m_origem(OrigemDoLivro(tipo, tipoEmpresa, pagaIPI)) {}

    QString tabelaOrigem() const override { return QStringLiteral("TbLctLF"); }
    std::optional<CondicaoSql> condicaoOrigem() const override;
    LinhaOrigem linha(db::Dataset& origem, const std::optional<QDate>& dataPadrao) const override;
    QString modulo() const override { return QStringLiteral("IMP_LIV"); }

    static QString TituloListagem() { return QStringLiteral("Importação do Livros  para a Quorvalindeto"); }
    static QString ArquivoSugestoes() { return QStringLiteral("ContasQV.TXT"); }

private:
    QString m_origem;
};
