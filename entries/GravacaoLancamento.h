#pragma once

#include "core/DataDigitada.h"
#include "entries/Lancamento.h"
#include "platform/messages/Messages.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Query;
class RowInsert;
class Table;
}

// Saving journal entries: a new entry with its counter-entries, an altered
// entry with the changes of its counter-entries, and the deletion of one
// entry. Each operation checks what was typed, asks its questions through the
// message service and writes numbers, rows and running totals in one write
// unit, so it happens whole or not at all; the journal's semaphore lock is
// taken for the write and given back on every way out. The answer is either
// "saved" or the message to show and the field to focus; the service shows
// no refusal itself.

enum class CampoLancamento {
    Nenhum,
    Data,
    Vencimento,
    Pagamento,
    Valor,
    ContaFiscalDebito,
    ContaFiscalCredito,
    ContaGerencialDebito,
    Vinculo,
    Grade, // the counter-entry grid, row `linha`
};


// A row of the counter-entry grid: typed values and the codes behind the shown texts.
struct LinhaContraPartida {
    qint64 numero = 0;  // an already saved counter-entry; 0 for a new row
    DataDigitada data;  // nothing typed: the row does not count
    QDate vencimento, pagamento; // the grid's cells hold only dates they accepted
    qint64 receitaDespesa = 0;
    Money valor; // 0 when nothing (or no number) was typed
    QString contaFiscalDebito, contaGerencialDebito, centroCustoDebito;
    QString contaFiscalCredito, contaGerencialCredito, centroCustoCredito;
    qint64 historico = 0;
    QString historicoVariavel;
    bool excluir = false; // marked for deletion
};

// A grid row with nothing typed (no date, no value, not a saved row): the
// card leaves it out of what it hands to the save. A value without a date is
// handed over, and refused.
bool LinhaSemNadaDigitado(const LinhaContraPartida& g);

// The entry card as typed values: the window reads each field once.
struct CartaoLancamento {
    QDate data; // invalid when nothing or no date was typed
    DataDigitada vencimento, pagamento;
    bool datasPedidas = false; // the operator asked for due and payment dates
    Money valor;               // 0 when nothing (or no number) was typed
    qint64 receitaDespesa = 0;
    QString contaFiscalDebito, contaFiscalCredito;
    QString contaGerencialDebito, contaGerencialCredito;
    qint64 reduzidoDebito = 0, reduzidoCredito = 0;
    QString centroCustoDebito, centroCustoCredito;
    qint64 historicoDebito = 0, historicoCredito = 0;
    QString historicoVariavelDebito, historicoVariavelCredito;
    qint64 vinculo = 0; // the link box, 0 when empty
    QList<LinhaContraPartida> contraPartidas;
};

// Where and for whom the save writes.
struct AmbienteLancamento {
    QString pastaEmpresa;
    QString pastaCentral;                       // the chart of accounts
    QString tabela = QStringLiteral("TbLct");   // the journal (or a batch's own table)
    QString loteAtual;                          // the working batch, empty when none
    QString configuracao;                       // cfg_emp of the company
    qint64 operador = 0;
    // From the working context and the system data module's company row.
    static AmbienteLancamento doContexto();
};

// The entry a card works on: its number and the stored row it loaded (the
// row's identity in the journal), as signed when the alteration or deletion
// began. A row that carries the number later but is not that row, or no
// longer holds this operator's signature, is not the card's.
struct RegistroDoCartao {
    qint64 numero = 0;
    qint64 linha = 0;
};

struct RespostaGravacao {
    enum class Situacao {
        Gravado,     // everything written
        Recusado,    // a check refused: show `mensagem`, focus `foco`
        Interrompido,// the operator answered No (or gave up a lock): focus `foco`
        Encerrado,   // the operation ends (the window presses Sair); `mensagem` may be empty
        Recarregar,  // another operator holds the entry: reload it and try again
        Falhou,      // the database refused the write: nothing was written
    };
    Situacao situacao = Situacao::Gravado;
    QString mensagem;
    msg::Kind tipo = msg::Kind::Warning;
    CampoLancamento foco = CampoLancamento::Nenhum;
    int linha = -1; // grid row with foco Grade
    QList<qint64> numeros; // the rows written, the main entry first
    bool gravado() const { return situacao == Situacao::Gravado; }
};

class ServicoLancamentos {
public:
    explicit ServicoLancamentos(AmbienteLancamento ambiente = AmbienteLancamento::doContexto());

    RespostaGravacao gravaNovo(const CartaoLancamento& cartao);
    // An alteration and a deletion of the row the card signed (AssinaRegistro):
    // inside the write unit the row must still be that row, signed by this
    // operator; otherwise the update error, and nothing is written.
    RespostaGravacao gravaAlteracao(const RegistroDoCartao& registro, const CartaoLancamento& cartao);
    // There is no form by number alone: a save or deletion always names the
    // row its card signed. In a batch closed meanwhile (closed and reopened
    // too) either ends with the closed batch's message or the update error.
    RespostaGravacao exclui(const RegistroDoCartao& registro);

    // The checks every save makes before asking or writing anything, in
    // their order; an answer Gravado means the card passed.
    RespostaGravacao verifica(const CartaoLancamento& cartao) const;
    // True when the debit and credit of the card and its counting rows differ.
    static bool DiferencaDebitoCredito(const CartaoLancamento& cartao);
    // The origin warnings of an imported entry; false when the operator declines.
    static bool VerificaOrigem(const QString& origem);
    // The row's signature taken for this operator by one conditional update
    // (only where it is free or already this operator's); false when another
    // operator holds it. LiberaLancamento gives it back.
    bool AssinaLancamento(qint64 numero);
    bool LiberaLancamento(qint64 numero);
    // The same signing, answering the row it signed (nothing when another
    // operator holds it or the number is gone).
    std::optional<RegistroDoCartao> AssinaRegistro(qint64 numero);
    // The signing of a deletion, before its question: when another operator
    // holds the row, the deletion's signature dialogs decide, and a "Sim"
    // takes the row over. Gravado: `registro` is the row to delete.
    RespostaGravacao AssinaParaExcluir(qint64 numero, RegistroDoCartao& registro);
    // The signing of an alteration: when another operator holds the row, the
    // alteration's signature dialogs decide (reload or give up).
    RespostaGravacao AssinaParaAlterar(qint64 numero, RegistroDoCartao& registro);
    // Gives the card's signature back, on its own row only. Never throws: a
    // row whose table went (its batch closed) has nothing to give back.
    bool LiberaRegistro(const RegistroDoCartao& registro);

    const AmbienteLancamento& ambiente() const { return m_ambiente; }

    // Called before each row is written (0 the main entry, then 1, 2... for
    // the counter-entries in order); a test makes it throw to see a failed
    // write leave nothing behind.
    std::function<void(int linha)> antesDeGravarLinha;

private:
    RespostaGravacao gravaNovoNaUnidade(const CartaoLancamento& cartao);
    RespostaGravacao gravaAlteracaoNaUnidade(const RegistroDoCartao& registro, const CartaoLancamento& cartao);
    RespostaGravacao excluiNaUnidade(const RegistroDoCartao& registro);
    // The closed batch's refusal when the operation works in a batch that
    // another station closed (its table gone, or its status closed).
    std::optional<RespostaGravacao> recusaDoLote(bool exclusao) const;
    // Inside the write unit: empty when the row is the card's (see RegistroDoCartao).
    QString recusaDoCartao(const RegistroDoCartao& registro, bool exclusao) const;
    struct Lote;
    Lote leLote(const QString& lote) const;
    // True when the batch the operation writes into (loteDaGravacao) is
    // closed; read inside the write unit.
    bool loteEncerrado() const;
    std::optional<Lancamento> leRegistro(qint64 numero) const;
    RespostaGravacao verificaVinculo(const Lancamento& armazenado, const CartaoLancamento& cartao) const;
    RespostaGravacao assina(qint64 numero, int modo, RegistroDoCartao& registro);
    Lancamento linhaPrincipal(const CartaoLancamento& c) const;
    // Reduced code and check digit of each fiscal account the rows name, read
    // from the chart by its key (accounts not found are left out).
    using CodigosDoPlano = QHash<QString, std::pair<qint64, qint64>>;
    CodigosDoPlano codigosDoPlano(const QList<LinhaContraPartida>& linhas) const;
    Lancamento linhaContraPartida(const LinhaContraPartida& g, const CodigosDoPlano& plano) const;
    void insere(const Lancamento& l);
    void atualiza(const Lancamento& l, bool devolveAssinatura);
    void apaga(qint64 numero);
    QString loteDaGravacao() const;

    AmbienteLancamento m_ambiente;
    // The journal's new rows (their statement prepared once), opened at the
    // first one.
    std::shared_ptr<db::RowInsert> m_diario;
    // The chart lookups by code (one for 1 to PlanoPorConsulta codes), kept
    // for the next save (their translation and statement are then found at once).
    static constexpr int PlanoPorConsulta = 4;
    mutable std::array<std::shared_ptr<db::Query>, PlanoPorConsulta> m_plano;
};

