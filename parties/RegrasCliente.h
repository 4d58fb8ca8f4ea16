#pragma once

// Rules of the client card, apart from its window: the columns whose stored
// value depends on the operation and on what the operator touched, the
// checks made as each field is left (the save checks them again, see
// ValidaCliente), which fields and pages are open, where each key goes, and
// the lookups behind the coded fields. The window reads its controls into
// these values, applies the answers and shows the messages that come back.

#include "parties/Clientes.h"

namespace db {
class Table;
}

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// "S" or "N", as the card's flags are stored.
QString MarcaCliente(bool marcado);

// The coded columns of the card that are written only in some cases.
struct CodigosCartaoCliente {
    bool inclusao = true;
    int vendedor = 0;            // written on insertion only
    bool criaFornecedor = false; // the company creates a supplier with each client
    bool fornecedorMarcado = false; // the card's box asking for it
    int fornecedor = 0;          // the supplier chosen (CodigoFornecedor)
    // The paying source (with its column in use): untouched on an
    // alteration it keeps the loaded code, also one whose row is gone;
    // otherwise an empty field stores 0.
    bool fontePagadora = false;
    bool fontePagEditada = false;
    int fontePagCarregada = 0;
    bool fontePagVazia = true;
    int fontePagCodigo = 0;
    bool unimed = false;         // the box checked and enabled
};

// Writes those columns into `campos` (ven_cli, for_cli, Fpg_cli, Uni_cli)
// and gives whether the save creates and links a supplier.
bool AplicaCodigosCliente(const CodigosCartaoCliente& c, QVariantMap& campos);

// --- Checks as a field is left -------------------------------------------

// The client code typed on insertion (already read as a number): refused
// when not positive or taken. The message; empty when accepted.
QString RecusaCodigoCliente(int codigo);

// The internal code typed: on an alteration the client must still exist,
// and a filled internal code must be free. The message; empty when accepted.
QString RecusaCodigoInternoCliente(const QString& codigoInterno, bool alteracao, int codigoAtual);

// A document typed (CNPJ or CPF, as shown, never blank): refused when its
// check digits fail; a duplicate only warns.
struct SaidaDocumento {
    QString recusa; // the refusal; empty when accepted
    QString aviso;  // shown when accepted (another client holds it)
};
SaidaDocumento VerificaCnpjCliente(const QString& cnpj, int exceto);
SaidaDocumento VerificaCpfCliente(const QString& cpf, int exceto);

// The trade name proposed when the name is left with it empty: the name's
// first word, at most 20 characters.
QString FantasiaPadrao(const QString& nome);

// The state registration held by a client other than `exceto`: the warning
// ("Inscrição estadual já cadastrada!"); empty when free or blank. The
// registration is saved anyway.
QString AvisoInscricaoCliente(const QString& inscricao, int exceto);

// The caption of the birth date: a company (a CNPJ typed) was constituted.
QString LegendaDataCliente(const QString& cnpj);

// The billing address starts as a copy of the address on an insertion with
// an address typed.
bool CobrancaCopiaEndereco(bool inclusao, const QString& endereco);
// The copy fills, it never replaces: a billing field takes the main
// address's value only while the operator has not edited it since the card
// put its value there (its default on a new card, or the last copy). Typed
// into or erased, it is his until the next card, an emptied field included.
// The fields are counted from 0 in the window's order.
class CopiaCobranca {
public:
    // A new card: the billing fields hold `valores`, as the card put them.
    void inicia(const QStringList& valores);
    // Field `campo` reads `valor` now: other than what the card put there,
    // the operator edited it.
    void leu(int campo, const QString& valor);
    // The copy may fill field `campo`.
    bool recebe(int campo) const;
    // The copy put `valor` into field `campo`.
    void copiou(int campo, const QString& valor);

private:
    QStringList postos_;
    QList<bool> editados_;
};

// The box asking for a supplier made from the client: on an insertion, when
// the company makes them.
bool CaixaFornecedorEditavel(QChar modo, bool criaFornecedor);
// The supplier field, when the company links clients to suppliers: on an
// alteration, or on an insertion that does not make one from the card.
bool FornecedorEditavel(QChar modo, bool criaFornecedor, bool caixaMarcada);

// --- Pages and columns ----------------------------------------------------

// A page of the card guarded by its module (QUADROSOCIAL, ENQUADRAMENTOS,
// MATRICULAS, FATURAMENTO) shows to level 0, and to another level whose
// rights let it search the module; no rights table (null or closed) or a
// failure reading it hides the page.
bool PaginaClientePermitida(db::Table* tbNiv, int nivel, const QString& modulo);

// The modality columns of the client (mmu_cli, mes_cli, mrf_cli, mip_cli)
// as the regimes grid gives them: the current modality of the municipal,
// state, federal and IPI categories.
void AplicaModalidades(const DadosGrade& regimes, QVariantMap& campos);

// --- Keys of the card ------------------------------------------------------

// The fields whose keys follow a rule of their own; any other is Outro.
enum class CampoTecla {
    Outro,
    Codigo,
    CodigoInterno,
    Nome,
    PrimeiroLivre, // the first free field
    ProdRural,
    Visa,
    CaixaFornecedor, // the box asking for a supplier made from the client
    Fornecedor,
    Vendedor,
    Cei,
    PaisCobranca,
    ContaOrcamentaria,
    Retencao, // "Calcular Retenção": Enter keeps the focus
};

// The keys read by the card (the window decides which modifiers still count).
enum class TeclaCartao { Enter, Acima, PaginaAbaixo, Outra };

struct EstadoTeclas {
    bool editando = false;
    bool naFicha = true; // the field lies on the card page (the header follows the page shown)
    bool codigoInternoHabilitado = false;
    bool caixaFornecedorHabilitada = false;
    bool fornecedorHabilitado = false;
};

enum class AcaoTecla {
    Segue,             // the frame's own handling (Enter moves to the next field)
    Fica,              // the key is taken, the focus stays
    Grava,             // Ok
    RegraDoCampo,      // the field's rule runs; refused, the focus stays; accepted, DepoisDoEnter
    Foca,              // to `campo`
    Continua,          // the continuation from `passo` (PaginaDaContinuacao)
    SemFornecedor,     // the supplier cleared, then the continuation from `passo`
    AbreRegimes,       // the regimes grid, its first category list open
    PerguntaConclusao, // "Concluir a gravação?": Ok, or back into the field
};

struct PassoTecla {
    AcaoTecla acao = AcaoTecla::Segue;
    CampoTecla campo = CampoTecla::Outro; // Foca
    int passo = 0;                        // Continua, SemFornecedor
    bool operator==(const PassoTecla&) const = default;
};

// A key pressed in a field of the card: Page Down saves; Up stays in the code
// and the first free field and goes from the name to the internal code;
// Enter runs the field's rule first.
PassoTecla TeclaNoCartao(CampoTecla campo, TeclaCartao tecla, const EstadoTeclas& e);

// Where Enter goes once the field's rule accepted its value (the state read
// after the rule): from the code to the internal code to the name; from the
// supplier fields into the pages after the card; from the last fields of
// the other pages to what follows them. Segue when the field has no rule.
PassoTecla DepoisDoEnter(CampoTecla campo, const EstadoTeclas& e);

// The memo takes one line break: a second Enter in a row moves on (the
// continuation from 3), Page Down saves; `quebrou` carries the line break
// between keys. Segue lets the memo take the key.
PassoTecla TeclaNaObservacao(TeclaCartao tecla, bool& quebrou);

// The pages the card continues into, in order (steps 1 to 9).
enum class PaginaContinuacao {
    EnderecoCobranca,
    Complemento,
    Contabil,
    ProdutosServicos,
    QuadroSocial,
    Enquadramentos,
    Matriculas,
    Faturamento,
    ControleOrcamentario,
};

// The first visible page from step `passo` (below 1 counts as 1); none: the
// card is saved.
std::optional<PaginaContinuacao> PaginaDaContinuacao(int passo,
                                                     const std::function<bool(PaginaContinuacao)>& visivel);

// --- Coded fields ----------------------------------------------------------

// The registries the card's coded fields refer to.
enum class RegistroCliente {
    Juros,
    Fornecedor,
    FontePagadora,
    Cae,
    Cnae,
    Ramo,
    Contabilista,
    ContaOrcamentaria,
    Orgao, // the registrations grid
};

// A code found in a registry, with its name.
struct CodigoNome {
    QString codigo, nome;
};

// What was typed in a coded field, looked up in its registry: by code, then
// by name (the contact by the name's beginning), then in the record picker
// titled for the registry standing on the nearest name. Nothing when nothing
// was typed, the registry's table is missing or nothing was chosen.
std::optional<CodigoNome> ProcuraNoRegistro(RegistroCliente registro, const QString& texto);

// The name of a stored code (empty when the registry or the row is missing).
QString NomeNoRegistro(RegistroCliente registro, const QVariant& codigo);

// An activity field shows "code - name"; empty when no code was found.
QString TextoAtividade(const QString& codigo, const QString& nome);

// The 2nd or 3rd activity of a group (`noGrupo` 1 or 2) typed while the one
// before it is empty: the message; empty when accepted.
QString RecusaAtividade(int noGrupo, bool anteriorVazia);

// The modality shown on the regimes page for a stored code of the column
// (mmu_cli, mip_cli, mes_cli, mrf_cli); empty for an unknown code.
QString TextoModalidadeColuna(const QString& coluna, const QString& codigo);

// A product or service typed in a grid of the client: by reduced code (a
// product's first 20 characters), by internal code, by bar code (not for
// the linked products), by name (the linked products by the whole name,
// the others by its beginning, "%" and "_" being letters), then the picker
// over every item of the kind. The internal code and the name found.
std::optional<CodigoNome> ProcuraItemCliente(GradeCliente tipo, const QString& texto);

// The supplier chosen for the client refused because another client holds
// it; an alteration keeping the supplier it loaded is not checked again.
std::optional<ClienteLigado> FornecedorDeOutroCliente(int fornecedor, bool alteracao, int fornecedorCarregado,
                                                      int codigoAtual);
