#pragma once

#include "entries/Lancamento.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace db {
class Dataset;
class Query;
class WriteUnit;
}

// The run shared by the imports from the sibling programs' tables: the
// operator's filters become bound conditions over the source table, an
// earlier run of the same period (origin, COR_LCT > 0, own date, batch) is
// replaced, and each source row becomes one journal entry with the next
// number, its chart codes and its running totals. A run is all or nothing:
// the deletion of the earlier entries, every new entry, the totals and a new
// batch row commit in one write unit, under the journal's semaphore lock,
// which is given back on every way out.

// One processed source row, as the listing shows it.
struct TImportacao {
    qint64 NUM_LCT = 0; // entry number given; 0 when not written
    qint64 COR_LCT = 0;
    QDate DAT_LCT;
    Money VAL_LCT;
    QString CGD_LCT, CGC_LCT, CFD_LCT, CFC_LCT;
    QString STATUS; // "SIM" or "NÃO"
    QString R_P;    // the financial import's kind ("Pagar", "Cheque Receber", ...)
    QString TIPO;   // the commercial import's movement type
    bool importado() const { return NUM_LCT > 0; }
};

// The records of a run, in order. A run may list any number of rows, so
// they are kept packed, the first few thousand in memory and the rest in a
// temporary file: the memory a run holds does not grow with its rows. Read
// back by position or in order (a record comes back as a copy); copies of
// the list share the records until one of them is added to.
class RegistrosImportacao {
public:
    RegistrosImportacao();
    ~RegistrosImportacao();
    RegistrosImportacao(const RegistrosImportacao&);
    RegistrosImportacao& operator=(const RegistrosImportacao&);
    RegistrosImportacao(RegistrosImportacao&&) noexcept;
    RegistrosImportacao& operator=(RegistrosImportacao&&) noexcept;

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    void append(const TImportacao& registro);
    RegistrosImportacao& operator<<(const TImportacao& registro) {
        append(registro);
        return *this;
    }
    void reserve(qsizetype) {} // nothing to prepare: the records are packed as they come
    void clear();
    // Copies, const so that an assignment to one does not compile (the
    // list is written only by appending).
    const TImportacao at(qsizetype i) const;
    const TImportacao operator[](qsizetype i) const { return at(i); }
    const TImportacao first() const { return at(0); }
    const TImportacao last() const { return at(size() - 1); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TImportacao;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = const TImportacao;
        const_iterator() = default;
        const_iterator(const RegistrosImportacao* lista, qsizetype i) : m_lista(lista), m_i(i) {}
        const TImportacao operator*() const { return m_lista->at(m_i); }
        const_iterator& operator++() {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator antes = *this;
            ++m_i;
            return antes;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        const RegistrosImportacao* m_lista = nullptr;
        qsizetype m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    struct Dados;
    void separa(); // a list of its own before adding to it
    std::shared_ptr<Dados> m_dados;
};

// The check digit of a reduced code a source row carries; a code no chart
// could hold (empty, negative, too large) has none.
qint64 DigitoDoReduzido(qint64 reduzido);

// A prepared entry of a sibling program's table, in the journal's layout.
// Only what such a table is known to hold is read: the date, value,
// income/expense item, source record, origin code, fiscal and managerial
// accounts, cost centres and histories of both sides, and, where the
// member's table holds them, the reduced codes (CRD_LCT, CRC_LCT, with
// their check digits computed) or the due and payment dates (DTV_LCT,
// DTP_LCT). Codes come trimmed; the
// variable histories as they stand. A listed column the table lacks is a
// db::Error naming it.
enum class AlemDoPreparado { Nada, Reduzidos, Vencimentos };
Lancamento LeLancamentoPreparado(db::Dataset& origem, AlemDoPreparado alem = AlemDoPreparado::Nada);

// The record of an entry written ("SIM") and of a source row left out ("NÃO").
TImportacao RegistroGravado(const Lancamento& l);
TImportacao RegistroNaoGravado(qint64 registro, const QDate& data, Money valor);

// A piece of WHERE clause with its bound values (names without the colon).
struct CondicaoSql {
    QString texto;
    QVariantMap parametros;
    bool vazia() const { return texto.isEmpty(); }
};

// What the operator chose in the window.
struct FiltroImportacao {
    QDate inicio, fim;
    QStringList contas;         // structural codes of the account grid
    QList<qint64> historicos;   // standard histories (only when the box is checked)
    QList<qint64> receitas;     // income/expense items (idem)
    QStringList centros;        // cost centres (idem)
    // True when something besides the period narrows the selection.
    bool estreita() const { return !contas.isEmpty() || !historicos.isEmpty() || !receitas.isEmpty() || !centros.isEmpty(); }
};

// The account lines, histories, items and cost centres of the filter as
// conditions joined by AND, every value bound (the period stays apart: the
// re-import test uses it on the entries' own date). The grid's accounts
// select a row when its debit or credit fiscal account begins with the
// account's code cut after its last non-zero level.
// A source of another layout names the columns each filter compares: a row
// passes a filter when any of its columns matches; a filter without columns
// is left out; `alemDasContas` lets a row through the account filter
// whatever its accounts.
struct ColunasDoFiltro {
    QStringList contas{QStringLiteral("CFD_LCT"), QStringLiteral("CFC_LCT")};
    QString alemDasContas;
    QStringList historicos{QStringLiteral("CHD_LCT"), QStringLiteral("CHC_LCT")};
    QStringList receitas{QStringLiteral("RED_LCT")};
    QStringList centros{QStringLiteral("CCD_LCT"), QStringLiteral("CCC_LCT")};
};
CondicaoSql CondicaoDoFiltro(const FiltroImportacao& filtro, const ColunasDoFiltro& colunas = {});

// A source row as the member hands it to the frame: the entry it proposes
// (number, batch and chart codes are the frame's) or why it is left out.
struct LinhaOrigem {
    Lancamento lancamento;
    bool recusada = false; // a member rule leaves it out ("NÃO")
    QString tipo;          // the record's movement type, when the member lists one
};

class ExecucaoImportacao;

// The listing's layouts: the frame's, the financial import's (no managerial
// accounts, the kind of each record) and the commercial import's (the
// movement type of each record).
enum class ModeloListagem { Padrao, Financeiro, Comercial };

// One table import: what differs between the members. A member that reads
// one source table gives its table, its origin condition and its row
// mapping; one that reads several sources runs its own passes (`executa`)
// on the run's primitives.
class MembroImportacao {
public:
    virtual ~MembroImportacao() = default;
    virtual QString tabelaOrigem() const { return {}; } // in the company folder, e.g. "TbLctLF"
    // The origin condition of both the source selection and the re-import
    // test; nothing when the member has no rows to offer for the choice.
    virtual std::optional<CondicaoSql> condicaoOrigem() const { return std::nullopt; }
    // The source row as an entry, with the member's own rules.
    virtual LinhaOrigem linha(db::Dataset& origem, const std::optional<QDate>& dataPadrao) const;
    // The access module of the window (its insertion right is checked too).
    virtual QString modulo() const = 0;
    // The entry table written for the target batch `lote` ("" when none). A
    // batch's own table (TabelaDoLote) is made from the dictionary when
    // missing, before the run opens it.
    virtual QString tabelaDestino(const QString& lote) const;
    // True when the frame gives each entry the chart's reduced codes and
    // check digits; false keeps what `linha` set.
    virtual bool codigosDoPlano() const { return true; }
    // True when the frame gives each entry the company's chart number
    // (PLA_LCT); false keeps what the member set (a cheque has none).
    virtual bool planoDaEmpresa() const { return true; }
    // True when the member's entries name their source record (COR_LCT >
    // 0), so that the re-import test looks only at such entries. A source
    // row without one is then listed "NÃO" and not written: a re-run could
    // not find its entry to replace it and would write it again.
    virtual bool registroDeOrigem() const { return true; }
    // The batch tag (LOT_LCT) of an entry written without a target batch.
    virtual QString etiquetaSemLote() const { return {}; }
    // A check before anything is read: the message that ends the run.
    virtual std::optional<QString> recusa(const QString& pastaEmpresa, const QString& configuracao) const;
    // The listing's layout of the member's records.
    virtual ModeloListagem modeloListagem() const { return ModeloListagem::Padrao; }
    // The passes of the run, inside its write unit and under its lock. The
    // default reads `tabelaOrigem` by `condicaoOrigem`, the period and the
    // filter, replaces the earlier run and writes one entry per row.
    virtual void executa(ExecucaoImportacao& execucao) const;
};

struct PedidoImportacao {
    FiltroImportacao filtro;
    QDate dataPadrao;   // the date every entry is written with; null when none
    QString lote;       // as typed; "/" or blank when none
};

struct AmbienteImportacao {
    QString pastaEmpresa;
    QString pastaCentral;
    QString configuracao; // cfg_emp of the working company
    QString raiz{};       // the data folder: the dictionary a batch's own table is made from
    static AmbienteImportacao doContexto();
};

enum class CampoImportacao { Nenhum, Data1, Data2, DataPadrao, Lote };

struct ResultadoImportacao {
    enum class Situacao {
        Concluido,     // committed
        Interrompido,  // the operator closed the window: nothing changed
        Cancelado,     // a question answered No, the lock refused: nothing changed
        Recusado,      // a check refused: show `mensagem`, focus `foco`
        SemLancamentos,
        Falhou,        // the database refused: nothing changed
    };
    Situacao situacao = Situacao::Concluido;
    QString mensagem;
    CampoImportacao foco = CampoImportacao::Nenhum;
    RegistrosImportacao registros;
    int importados = 0, naoImportados = 0, substituidos = 0;
    QString lote; // the batch the entries were tagged with ("" for none)
    bool concluido() const { return situacao == Situacao::Concluido; }
};

class ServicoImportacao {
public:
    explicit ServicoImportacao(AmbienteImportacao ambiente = AmbienteImportacao::doContexto());

    ResultadoImportacao executa(const MembroImportacao& membro, const PedidoImportacao& pedido);

    // The running flag: false stops the loops before their next row.
    std::function<bool()> continua;
    std::function<void(const QString&)> status;
    std::function<void(int)> barra;
    // Called before each entry is written (0, 1, ...); a test makes it throw.
    std::function<void(int linha)> antesDeGravarLinha;
    // Checks the insertion right (default: AcessoDaJanela(Inclusao, module)).
    std::function<bool(const QString& modulo)> direitoDeInclusao;
    // Makes a batch's own table from the dictionary (default: VerificaEstrutura
    // in the environment's data folder).
    std::function<bool(const QString& arquivo, const QString& nomeDicionario, const QString& pasta)>
        verificaEstrutura;

    // The run alone, for a window that made its own checks: the lock, the
    // write unit and the member's passes over `filtro`'s period, without a
    // default date or a target batch.
    ResultadoImportacao executaPassos(const MembroImportacao& membro, const FiltroImportacao& filtro);

private:
    ResultadoImportacao corre(const MembroImportacao& membro, const FiltroImportacao& filtro,
                              const std::optional<QDate>& dataPadrao, const QString& lote, bool criaLote);
    AmbienteImportacao m_ambiente;
};

// The run as a member's passes see it: inside the run's write unit and under
// the journal's lock, after the checks, with the target batch settled.
// Throwing FimDaImportacao (or a db::Error) ends the run with nothing
// changed.
struct FimDaImportacao {
    ResultadoImportacao::Situacao situacao;
    QString mensagem;
};

class ExecucaoImportacao {
public:
    const AmbienteImportacao& ambiente() const { return m_ambiente; }
    const FiltroImportacao& filtro() const { return m_filtro; }
    const std::optional<QDate>& dataPadrao() const { return m_dataPadrao; }
    const QString& lote() const { return m_lote; }     // "" when none
    const QString& tabelaDestino() const { return m_tabela; }
    ResultadoImportacao& resultado() { return m_resultado; }

    // Throws the interruption when the operator stopped the run.
    void verificaInterrupcao() const;
    void mostra(const QString& texto) const;
    void progresso(qint64 feitos, qint64 total) const;

    // The re-import test on the entry table: the entries of origin `origem`
    // with a source record, dated in the period (and of the target batch,
    // when one is given) that `substitui` accepts (all when not given). With
    // a default date outside the period, the entries dated with it count
    // too when `regravado` says this run writes their source record again.
    // When there are any, `pergunta` (the frame's question when empty) is
    // asked; Yes deletes them and takes them out of their own batch's totals.
    enum class Reimportacao { SemAnteriores, Substituidas, Recusada };
    Reimportacao substituiAnteriores(const CondicaoSql& origem, const QString& pergunta = {},
                                     const std::function<bool(const Lancamento&)>& substitui = {},
                                     const std::function<bool(const Lancamento&)>& regravado = {});
    // The same with the question built from the number of entries found.
    Reimportacao substituiAnteriores(const CondicaoSql& origem, const std::function<QString(int quantidade)>& pergunta,
                                     const std::function<bool(const Lancamento&)>& substitui = {},
                                     const std::function<bool(const Lancamento&)>& regravado = {});
    // The re-import test of a member whose entries carry the mark of the run
    // that wrote them: the entries `anteriores` selects (in the entry table,
    // of the target batch when one is given), whatever their dates. Asked
    // and taken back as above.
    Reimportacao substituiDaExecucao(const CondicaoSql& anteriores,
                                     const std::function<QString(int quantidade)>& pergunta);
    // Writes `l` into the entry table: the next number, the target batch
    // and, when the member asks for them, the chart's codes; moves the
    // totals. `l` comes back as written.
    void grava(Lancamento& l);
    // The chart's reduced code and check digit of a structural code.
    std::optional<std::pair<qint64, qint64>> codigoDoPlano(const QString& conta);
    // One record of the listing.
    void registra(const TImportacao& registro);

private:
    friend class ServicoImportacao;
    // The earlier entries' query: the entry table's rows `condicao` selects,
    // of the target batch when one is given; callers add their own lines.
    void consultaAnteriores(db::Query& rep, const CondicaoSql& condicao) const;
    // Reads the query's rows that `aceita` takes, asks, and takes them back.
    Reimportacao eliminaAnteriores(db::Query& rep, const std::function<bool(const Lancamento&)>& aceita,
                                   const std::function<QString(int quantidade)>& pergunta);
    ExecucaoImportacao(const AmbienteImportacao& ambiente, const ServicoImportacao& servico,
                       const MembroImportacao& membro, db::WriteUnit& unidade);
    struct Estado;
    const AmbienteImportacao& m_ambiente;
    const ServicoImportacao& m_servico;
    const MembroImportacao& m_membro;
    db::WriteUnit& m_unidade;
    FiltroImportacao m_filtro;
    std::optional<QDate> m_dataPadrao;
    QString m_lote, m_tabela;
    ResultadoImportacao m_resultado;
    std::shared_ptr<Estado> m_estado;
};

// The question of a re-run: how many entries of which period are replaced,
// with a warning when filters narrow the new selection but not the deletion.
QString PerguntaReimportacao(int quantidade, const QDate& inicio, const QDate& fim, bool filtrado);


// The window's three dates as typed, read once into the request in the order
// they are checked: the period's start, its end, then the default date (blank
// or the bare mask: none). Answers the first field whose text is no date (the
// window focuses it and says nothing), Nenhum when all read.
CampoImportacao LeDatasDaImportacao(const QString& inicio, const QString& fim, const QString& padrao,
                                    PedidoImportacao& pedido);

// The closing of `pasta` (TbEnc) the period overlaps, or the one holding
// `dataGravada`: its group, nothing when none.
std::optional<QString> EncerramentoNoPeriodo(const QString& pasta, const QDate& inicio, const QDate& fim,
                                             const std::optional<QDate>& dataGravada);

// The closings' question of a run writing into `pasta`: when the period
// overlaps a closing or `dataGravada` lies in one, asks (through the message
// service) whether to go on. True when there is none or the answer is Yes.
bool ProssegueApesarDoEncerramento(const QString& pasta, const QDate& inicio, const QDate& fim,
                                   const std::optional<QDate>& dataGravada);

// The listing of a run: the detail lines (one per record, in the listing's
// column order) and the two summary lines. A caption that begins with a line
// break starts the record's next printed line (the commercial listing's
// movement type, under "Cód. Origem").
struct LinhasListagemImportacao {
    QStringList colunas;
    QList<QStringList> linhas;
    QStringList resumo;
};
LinhasListagemImportacao ListagemDaImportacao(const ResultadoImportacao& resultado,
                                              ModeloListagem modelo = ModeloListagem::Padrao);
