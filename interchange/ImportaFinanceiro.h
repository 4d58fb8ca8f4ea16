#pragma once

// The financial import: what the suite's financial program recorded for the
// working company becomes journal entries: its payables and receivables
// (provisions and settlements), the entries it prepared for the accounting
// (TBLCTFN, a main row with its linked rows) and its cheques, each of which
// is an entry with the bank account on one side only. The financial program
// tells provisions from settlements by their situation code (cfg_emp
// positions 21 and 22): both must be set and differ, or the run could not
// tell a provision from its settlement and would write the same record twice.

#include "interchange/Importacao.h"

#include <QString>
#include <QStringList>

#include <optional>

// The refusal to show when the codes are missing or equal; nothing when the
// run may go on.
std::optional<QString> RecusaSituacoesFinanceiro(const QString& configuracao);

// The condition of one block of the payables ("P") or receivables ("R")
// selection, settlements (`baixa`) or provisions, every value bound (names
// prefixed by the block, so blocks join in a UNION): the block's situation
// code from the configuration, the origins the financial program gives such
// records, the source batch on a plain table, and the period on the date the
// entry is written with (a settlement's own date, a provision's due date),
// so a later run's test on the entries' own date finds exactly these rows.
CondicaoSql CondicaoPagarReceber(QChar tipo, bool baixa, const QString& configuracao, int loteOrigem,
                                 bool tabelaSimples);

// Which kinds the window chose: payables, receivables or both.
enum class TipoFinanceiro { Pagamentos = 0, Recebimentos, Ambos };

struct OpcoesFinanceiro {
    TipoFinanceiro tipo = TipoFinanceiro::Ambos;
    int loteOrigem = 0;              // the financial program's batch (Ed_Lote), 1..999; 0: none
    bool chequePorVencimento = true; // cheques by due date, else by their own date
    int formatoHistorico = -1;       // Cb_Historico's index
};

// The source batch typed: 0 when blank, the number for one to three digits,
// nothing for anything else (it names a table, so nothing else passes).
std::optional<int> LoteDeOrigem(const QString& texto);
// What the operator is told of a source batch that is not one.
QString MensagemLoteDeOrigemInvalido();

// A selection of the financial program's tables: the tables read, in block
// order, and the whole statement with its bound values (the period as
// DATA1/DATA2 besides). No tables: none of the chosen kinds has its table.
struct ConsultaFinanceiro {
    QStringList tabelas;
    CondicaoSql sql;
};

// Query A: the settlements and provisions of each chosen kind, payables
// first, each by due date and record. A kind reads its batch's own table
// ("TbllPag" + NNN) when a source batch is given and that table exists,
// else its plain table with the batch as a condition.
ConsultaFinanceiro ConsultaPagarReceber(const QString& pasta, const FiltroImportacao& filtro,
                                        const QString& configuracao, TipoFinanceiro tipo, int loteOrigem);
// Query B: the prepared main rows (`vinculo` false) or the linked rows of
// the main row bound as VINC, with the same filters.
ConsultaFinanceiro ConsultaPreparados(const FiltroImportacao& filtro, TipoFinanceiro tipo, bool vinculo);
// Query C: the cheques on a bank account, by the date chosen.
ConsultaFinanceiro ConsultaCheques(const QString& pasta, const FiltroImportacao& filtro, TipoFinanceiro tipo,
                                   int loteOrigem, bool porVencimento);

class ImportaFinanceiro : public MembroImportacao {
public:
    explicit ImportaFinanceiro(OpcoesFinanceiro opcoes) : m_opcoes(std::move(opcoes)) {}

    QString modulo() const override { return QStringLiteral("IMP_FINANCEIRO"); }
    // The mapping sets the chart codes; cheques carry none.
    bool codigosDoPlano() const override { return false; }
    bool planoDaEmpresa() const override { return false; }
    std::optional<QString> recusa(const QString& pastaEmpresa, const QString& configuracao) const override;
    ModeloListagem modeloListagem() const override { return ModeloListagem::Financeiro; }
    void executa(ExecucaoImportacao& execucao) const override;

    static QString TituloListagem() { return QStringLiteral("Importação do Financeiro para Quorvalindeto"); }
    static QString ArquivoSugestoes() { return QStringLiteral("ContasQV.TXT"); }

private:
    OpcoesFinanceiro m_opcoes;
};
