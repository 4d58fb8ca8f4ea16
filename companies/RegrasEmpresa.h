#pragma once

// Rules of the company card, apart from its window: what its choices store in
// the coded columns of TbEmp (the configuration strings, the company type,
// the IPI period, the decimal places), which options the card's regime
// choices enable or force, and the checks made before a save. The window
// reads its controls into these values and shows what comes back.

#include "companies/Atividades.h"
#include "core/DataDigitada.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// --- The configuration string (`cfg_emp`) --------------------------------

struct EscolhasCfgEmpresa {
    QMap<int, bool> marcadas; // the check boxes, by position
    bool issqn = false;       // ISSQN contributor
    bool ipi = false;         // IPI contributor
    int tipoDarf = -1;        // item of the DARF type list (0..2), -1 none
    QString slp, slb, sln;    // the entry situations as typed (the first letter counts)
    QString ncp, ncr;         // days to notify payables and receivables, as typed
    int tipoLucro = -1;       // item of "PRAN", -1 none
    bool planoSecundario = false;
    int respPlaRef = -1;      // item of the referential chart's holder ("10", "20"), -1 none
    int regime = -1;          // item of the tax regime code (1..3 stored), -1 none
    // The cost method in use (0: none). Without one the cost-price options
    // (31, 58, 60, 72) are stored off whatever their boxes show.
    int metodoCusto = 0;
    bool editando = true;
};
QString CfgDaFichaEmpresa(const EscolhasCfgEmpresa& e);
// The choices a stored `cfg_emp` shows, the boxes at `posicoes` among them
// (-1 for an item the string holds no known value for; the cost method and
// `editando` are not stored there).
EscolhasCfgEmpresa EscolhasDaCfgEmpresa(const QString& cfg, const QList<int>& posicoes);

// A count of days typed for `cfg_emp`: two digits, left-padded with "0";
// blank stores two blanks.
QString DoisDigitosCfg(const QString& texto);

// --- The books string (`lfc_emp`) ----------------------------------------

struct EscolhasLfcEmpresa {
    QMap<int, bool> marcadas; // the check boxes, by position
    bool totalMes = false;
    bool livrosEpp = false;
    bool livrosGeral = false;
    int ordemPesquisa = 0;    // item: 1 stores "1", anything else "0"
    QString tipoEscrituracao; // the chosen item's text ("16- Simples Nacional"), empty for none
};
QString LfcDaFichaEmpresa(const EscolhasLfcEmpresa& e);
// The choices a stored `lfc_emp` shows: the boxes at `posicoes`, the search
// order (-1 for an unknown one), and the item of `tipos` ("16- Simples
// Nacional") whose code it stores (empty for none, blank or "0").
EscolhasLfcEmpresa EscolhasDaLfcEmpresa(const QString& lfc, const QList<int>& posicoes, const QStringList& tipos);

// --- Coded columns -------------------------------------------------------

// `tip_emp` from the company type item (0 G, 1 P, 2 M, 3 not an ICMS
// contributor, 4 R): under Simples Nacional only "G" or, for a
// non-contributor, "0".
QString TipoEmpresaArmazenado(int item, bool simplesNacional);
// The item a stored `tip_emp` shows (3 for blank or unknown).
int ItemTipoEmpresa(const QString& tip);

// `per_emp` from the IPI period item (1 "D", 2 "Q", 3 "M"; else blank) and back.
QString PeriodoIpiArmazenado(int item);
int ItemPeriodoIpi(const QString& per);

// `cdq_emp`: the item of the quantity decimals list (0: none stored as 0,
// then 2, 3, 4) and back (-1: a stored value the list does not hold).
int CasasQuantidadeArmazenadas(int item);
int ItemCasasQuantidade(int cdq);
// `cdv_emp`: the item of the value decimals list (2..10) and back; a null
// column shows 2 places.
int CasasValorArmazenadas(int item);
int ItemCasasValor(std::optional<int> cdv);

// --- Options the regime choices enable or force -------------------------

struct EstadoRegimeEmpresa {
    int tipo = 0; // the company type item
    bool issqn = false;
    bool ipi = false;
    bool simplesNacional = false;
    bool simplesGaucho = false;
    bool estoque = false;
    int metodoCusto = 0;
    bool vencimentos = false; // due dates shown
};

// One option: whether it can be changed, and the value it is forced to
// (none: it keeps what it shows).
struct OpcaoDependente {
    bool ativa = true;
    std::optional<bool> marcada;
};

struct DependenciasEmpresa {
    bool aliquotaIssqn = true; // the ISSQN rate can be typed; otherwise it is set to 0
    bool aliquotaIcms = true;  // the ICMS rate can be typed; otherwise it is set to 0
    bool simplesNacional = false; // the ISSQN rate hidden, the state panel shown
    OpcaoDependente baixaComp, estoqueNegativo; // Cb_BaixaComp, Cb_EstoqueNegativo
    bool opcoesCusto = false; // Cb_CalcPrecoCustoICMS, Cb_CalcPrecoCustoIPI, Cb_SomIPI, Cb_SomFrete
    OpcaoDependente dataPagVermelho; // Cb_DataPagVermelho
    OpcaoDependente gradeServico;    // Cb_GradeServico
    OpcaoDependente livrosEpp;       // Cb_UtilEpp
    OpcaoDependente livrosGeral;     // Cb_UtilGeral
};
DependenciasEmpresa RegrasDependenciaEmpresa(const EstadoRegimeEmpresa& e);

// The general and EPP books alone (changing the IPI choice reruns only
// these): they apply over what the other rules decided for `livrosEpp`.
void AjustaLivrosFiscaisEmpresa(int tipo, bool ipi, OpcaoDependente& livrosGeral, OpcaoDependente& livrosEpp);

// --- Checks as a field is left and before a save -------------------------

namespace db {
class Table;
}

// The company code typed on insertion (already read as a number; text that
// is no number reads as 0): refused when not positive or taken in
// `empresas`. The message; empty when accepted.
QString RecusaCodigoEmpresa(db::Table& empresas, int codigo);

// A CNPJ (`cnpj`) or CPF typed, never blank: the message when its check
// digits fail; empty when accepted.
QString RecusaDocumentoEmpresa(const QString& documento, bool cnpj);

// The municipal activity an activity field names: a code typed whole, or
// the activity already shown as "code-DESCRIPTION"; none otherwise (the
// window then offers the list).
const Atividade* AtividadeDigitada(const QList<Atividade>& atividades, const QString& digitado);

// The configuration options (positions of `cfg_emp`) that checking the
// option at `posicao` unchecks: adding the IPI or the freight to the cost
// price excludes taking the IPI off it (and back), and the three ways of
// numbering a financial entry without a document exclude one another.
QList<int> OpcoesExcluidasPor(int posicao);

// The cost method "2" updates costs from the stock: refused without stock control.
bool MetodoCustoPermitido(bool estoque, int metodoCusto);
QString MensagemMetodoCusto();

// --- The card's checks ---------------------------------------------------

// The card's fields a rule names: the one it refuses (the window shows its
// page and focuses it) or the one a key was pressed in.
enum class CampoEmpresa {
    Outro,
    Codigo,
    Nome,
    Cep,
    Cpf,
    Cnpj,
    DataJunta,
    Contabilista,
    CpfRepresentante,
    Observacoes,
    InicioAtividade,
    Matriz,
    Central,
    Nivel,
    SituacaoBaixa,
    MetodoCusto,
    CnpjResponsavel,
    Atividade,
    NaturezaQuatroDigitos, // Cb_ConfNat
    HistoricoVariavel,     // CB_GerarHistVariavel
    OrdemPesquisa,         // CB_OrdemPesquisa
    AliquotaIrrf,
    PercentualSimples,
    PercentualFaturamento,
    AcumulaDarf, // the last
};

// What the card's checks read, as the window typed it.
struct FichaEmpresa {
    bool inclusao = false;
    int codigo = 0; // the code typed on insertion (0 when it is no number)
    QString nome;
    DataDigitada dataJunta, inicioAtividade; // read once by the window
    QString situacaoBaixa;     // Ed_SLB
    bool estoque = false;      // stock control
    int metodoCusto = 0;       // the cost method item
    QString cnpjResponsavel;   // the accounting firm's CNPJ; empty when blank
    QString cnpj, cpf, cpfRepresentante; // the company's documents; empty when blank
};

// A refusal: the field, its message and whether it is a warning (else an
// information). Accepted when the message is empty.
struct RecusaEmpresa {
    CampoEmpresa campo = CampoEmpresa::Outro;
    QString mensagem;
    bool aviso = false;
    bool aceita() const { return mensagem.isEmpty(); }
};

// Leaving the card page: the name, the two dates, and on insertion the code
// (against `empresas`), in that order.
RecusaEmpresa RecusaDaFichaEmpresa(db::Table& empresas, const FichaEmpresa& f);
// The save: the checks above, the company's CNPJ and CPFs, then the
// write-off situation (required), the cost method against the stock control,
// and the accounting firm's CNPJ.
RecusaEmpresa RecusaDaGravacaoEmpresa(db::Table& empresas, const FichaEmpresa& f);

// --- Lookups of the fields that hold a code behind a name ---------------

// The minimum access level typed (0: none): refused when `niveis` (TbNiv)
// holds no such level. The message; empty when accepted.
QString RecusaNivelEmpresa(db::Table& niveis, int nivel);

// The head office (`matriz`) or the central company typed on the card of
// company `propria`, looked up in TbEmp of `banco`: by its code, or by the
// beginning of its name regardless of case. Blank is accepted as none.
// Refused: not found, the company itself, a branch as head office, a company
// that already has a central of its own as central.
struct EmpresaIndicada {
    int codigo = 0; // 0: none, or refused
    QString nome;   // the name the field then shows
    QString recusa; // the message; empty when accepted
};
EmpresaIndicada ProcuraEmpresaIndicada(const QString& banco, const QString& digitado, int propria, bool matriz);

// The accountant typed (TbCTD, open): by code, or by the whole name
// regardless of case; the table is left on it. False when none matches (the
// window may then offer the list).
bool LocalizaContabilista(db::Table& contabilistas, const QString& digitado);

// --- What a key does on the card -----------------------------------------

enum class TeclaFicha { Enter, PageDown, Outra };

// What the window knows of the field a key was pressed in.
struct EstadoTeclaEmpresa {
    bool vazio = false;               // a masked field showing nothing (its bare mask)
    bool ultimoDaPagina = false;      // the last field of its page
    bool obsQuebrou = false;          // the memo already took its one line break
    bool dataJuntaIlegivel = false;   // the registry date holds something that is no date
    bool inicioAtividadeAtivo = true; // the start of operations can be typed
    bool listaAberta = false;         // a combo box with its list open
};

// The check a field makes before the focus leaves it; a refusal keeps it there.
enum class VerificacaoCampo { Nenhuma, Codigo, Cnpj, Cpf, Matriz, Central, Nivel, Contabilista, Atividade };

struct PassoTeclaEmpresa {
    enum class Destino {
        Passa,         // the key is the field's own
        QuebraLinha,   // the memo's line break: the key is the field's, and counted
        Fica,          // taken, the focus stays
        ProximoCampo,  // the next field
        ProximaPagina, // the first field of the next page with a visible tab
        Grava,         // Ok is pressed
    };
    Destino destino = Destino::Passa;
    VerificacaoCampo verifica = VerificacaoCampo::Nenhuma; // made first
    bool esvaziaMascara = false;                           // the bare mask taken off first
    bool aposLivrosFiscais = false; // ProximaPagina counts from the books page, not the field's own
    bool operator==(const PassoTeclaEmpresa&) const = default;
};

// Page Down presses Ok, but in the IRRF rate and the Simples percentages,
// where it does nothing. Enter runs the field's own check and moves on: to
// the next field, or from the last field of a page to the next page (from
// the four-digit nature, the variable history and the search order options
// always, the search order counting from the books page);
// the memo takes one line break while the window is open, then moves on to
// the next page; the start of operations (or, when it cannot be typed, the
// DARF option after it) saves; an unreadable registry date keeps the focus;
// a combo box with its list open keeps the key. Other keys are the field's.
PassoTeclaEmpresa PassoDaTeclaEmpresa(CampoEmpresa campo, TeclaFicha tecla, const EstadoTeclaEmpresa& estado);

// Leaving the company type of a company being inserted: one that pays no
// ICMS ("Não Contribuinte", item 3) is set as no IPI contributor and as an
// ISSQN contributor. The items of the two lists (0 not a contributor, 1
// contributor); none when nothing changes (an alteration, any other type).
struct ContribuicoesEmpresa {
    int ipi = 0;
    int issqn = 0;
    bool operator==(const ContribuicoesEmpresa&) const = default;
};
std::optional<ContribuicoesEmpresa> ContribuicoesAoSairDoTipo(int tipo, bool alteracao);

// The page after `atual` among the pages whose tabs show, wrapping round
// (`atual` itself when no other shows).
int ProximaPaginaVisivel(const QList<bool>& visiveis, int atual);

// --- What a field shows when it is entered -------------------------------

// Entering a field while the card is edited: a blank document, postal code
// or date field takes its mask (the registry date of a new company shows
// today); a field that holds a code behind a name shows the code (blank for
// none) so that it can be typed over.
struct EntradaCampoEmpresa {
    enum class Mascara { Nenhuma, Cnpj, Cpf, Cep, Data };
    Mascara mascara = Mascara::Nenhuma; // the mask the blank field takes
    std::optional<QString> texto{};     // the text it then shows; none: it keeps its own
    bool operator==(const EntradaCampoEmpresa&) const = default;
};
EntradaCampoEmpresa AoEntrarNoCampoEmpresa(CampoEmpresa campo, bool vazio, bool inclusao, int codigoGuardado,
                                           const QDate& hoje);

// --- The chain fields an edit may change ---------------------------------

// On alteration a central company once stored stays, a head office (some
// company names it so) cannot become a branch, and only a head office sums
// its branches' DARFs; a new company sets both and sums none.
struct CadeiaEditavel {
    bool central = true;
    bool matriz = true;
    bool acumulaDarf = false;
    bool operator==(const CadeiaEditavel&) const = default;
};
CadeiaEditavel CadeiaEditavelEmpresa(bool alteracao, int centralGuardada, bool eMatriz);

// --- The working company's data module ----------------------------------

// What the working company's data module is built from, as the card shows
// it: the regime items chosen, the central company, the inventory and the
// entry-check books options.
struct RegimeEmpresa {
    int tipo = -1, ipi = -1, darf = -1, lucro = -1, issqn = -1;
    int central = 0;
    bool inventario = false, critica = false;
    bool operator==(const RegimeEmpresa&) const = default;
};
// Saving the working company rebuilds its data module when the card saved
// changes any of it from the card loaded.
bool ReconstroiModuloEmpresa(bool empresaDeTrabalho, const RegimeEmpresa& carregado, const RegimeEmpresa& gravado);
