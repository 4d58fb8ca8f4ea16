#pragma once

// The client registry's rules, without a window: the checks of a card before
// it is saved (refusals and warnings), the duplicate searches, the current
// tax modality of a regime category, the situation letters, and the save and
// deletion of a client as one write unit of the central folder — the client
// row, its free fields, the rows of its detail grids and the supplier made
// from a new client commit together or not at all.
//
//   FichaCliente ficha;
//   ficha.campos["nom_cli"] = "ACME";                 // only the columns the card owns
//   ficha.grades[GradeCliente::QuadroSocial] = linhas; // only the visible grids
//   const GravacaoCliente r = IncluiCliente(ficha, 0);  // 0: the next free code
//
// A column missing from `campos`, a missing `complemento` or a grid missing
// from `grades` is left as it is stored: what the card did not show, the save
// does not touch.

#include "core/DataDigitada.h"
#include "parties/GradesCliente.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>

struct FichaCliente {
    QVariantMap campos;                     // TbCli columns (not cod_cli); amounts as double, dates as QDate
    std::optional<QVariantMap> complemento; // TbCli2 columns (C01_Cli .. obs_Cli); absent: row untouched
    std::map<GradeCliente, DadosGrade> grades; // grids whose rows are rewritten (as the card shows them)
    // Alteration: the record numbers each grid loaded, the only rows its save
    // deletes before writing the grid again; a grid missing here: the rows it
    // would load now (CarregaGrade). Rows a grid leaves out are never touched.
    std::map<GradeCliente, QList<qint64>> carregados;
    bool criaFornecedor = false;            // insertion: create a supplier from the card and link it
};

enum class ResultadoCliente {
    Gravado,
    CodigoInvalido,      // "Código de cliente inválido!"
    CodigoExiste,        // "Código de cliente já existe!"
    CodigoInternoExiste, // "Código Interno de cliente já existe!"
    FornecedorVinculado, // another client holds the supplier
    GradeInvalida,       // a grid cell fails its check (nothing written)
    NaoEncontrado,       // the client is gone
    TravaRecusada,       // the operator gave up waiting for a semaphore
    RegistroOcupado,     // another station is writing the row
    Assinado,            // another live station signed the row: `erro` is the update error
    Falhou,              // a database failure: nothing written, `erro` says why
};

struct GravacaoCliente {
    ResultadoCliente resultado = ResultadoCliente::Falhou;
    int codigo = 0;     // the client's code
    int fornecedor = 0; // the supplier created and linked (0: none)
    GradeCliente grade = GradeCliente::QuadroSocial; // GradeInvalida: which grid
    FalhaGrade falha;                                 // GradeInvalida: the cell and its message
    QString erro;
    bool gravado() const { return resultado == ResultadoCliente::Gravado; }
};

// The client using a supplier.
struct ClienteLigado {
    int codigo = 0;
    QString nome;
};

// ---- Searches (every client, whatever filter a window's list has) ---------------

// True when a client other than `exceto` (0: none excluded) holds the
// trimmed value in the column; an empty value is never a duplicate.
bool ProcuraDocumentoCliente(const QString& coluna, const QString& valor, int exceto);
inline bool ProcuraCPFCliente(const QString& v, int exceto) { return ProcuraDocumentoCliente("cpf_cli", v, exceto); }
inline bool ProcuraCNPJCliente(const QString& v, int exceto) { return ProcuraDocumentoCliente("cgc_cli", v, exceto); }
inline bool ProcuraInscricaoCliente(const QString& v, int exceto) {
    return ProcuraDocumentoCliente("ins_cli", v, exceto);
}
bool CodigoClienteExiste(int codigo);
// A non-blank internal code held by a client other than `exceto`.
bool CodigoInternoClienteExiste(const QString& codigoInterno, int exceto);
// The first client other than `exceto` whose for_cli is the supplier.
std::optional<ClienteLigado> ClienteLigadoAoFornecedor(int fornecedor, int exceto);

// ---- The card's rules ---------------------------------------------------------

// The full address kept in edr_cli: street, " " + number when not blank,
// "," + complement when not blank.
QString EnderecoCompleto(const QString& rua, const QString& numero, const QString& complemento);

// col_cli of the price item (0 empty, 1..5 "Coluna n", 6 "Custo") and back;
// an unknown stored value is the empty item.
QString CodigoPreco(int item);
int ItemPreco(const QString& codigo);

// A masked number showing only its empty mask ("  .   .   /    -  ",
// "         -  ", "     -   ") is stored empty.
QString ValorSemMascaraVazia(const QString& texto);

// The modality code of the latest-dated regime row of the category ("0 -
// MUNICIPIO" ..); the first of equal dates wins, marked rows count for
// nothing; empty when the category has no row.
QString ModalidadeAtual(const DadosGrade& regimes, const QString& categoria);

// A date field of the card read once, as the client grids read their dates
// (TestaData; a two-digit year from 1975 to 2074).
DataDigitada LeDataCliente(const QString& texto);
// The client code typed: its number, 0 when no number was typed.
qint64 LeCodigoCliente(const QString& texto);

// What the card asks the save to check.
struct VerificacaoCliente {
    QChar modo = u'i';                // 'i' or 'a'
    bool codigoAutomatico = false;
    qint64 codigoDigitado = 0;        // Ed_Codigo (insertion with typed codes); 0 when no number was typed
    int codigoAtual = 0;              // the client being altered
    QString codigoInterno, nome;
    QList<DataDigitada> datas;        // the card's dates (birth, registration, last purchase)
    QString cpf, cnpj, inscricao;     // as the card shows them
    QString cpfCarregado, cnpjCarregado; // as loaded (alteration): only a changed document is checked
    int fornecedor = 0;               // CodigoFornecedor
    int fornecedorCarregado = 0;      // as loaded (alteration): only a changed link is checked
};

enum class CampoCliente { Nenhum, Codigo, CodigoInterno, Nome, Data, Cpf, Cnpj, Fornecedor };

struct ValidacaoCliente {
    bool aceita = true;
    QString recusa;               // the refusal's message (a plain box)
    CampoCliente campo = CampoCliente::Nenhum;
    int indiceData = -1;          // CampoCliente::Data: which of `datas`
    QStringList avisos;           // "C.P.F. já cadastrado!" (plain), and then
    QStringList avisosAtencao;    // "Inscrição estadual já cadastrada!" (warning)
};

// The checks before saving a client, in the card's order; the first refusal
// ends them. Duplicate CPF and state registration only warn.
ValidacaoCliente ValidaCliente(const VerificacaoCliente& v);

// "Este fornecedor já foi associado ao cliente: " ... the conflict message.
QString MensagemFornecedorVinculado(const ClienteLigado& cliente);

// ---- Writing ----------------------------------------------------------------------

// Inserts a client: under the semaphores of TbCli and of the grids' tables,
// in one write unit, the code is taken (`codigoDigitado` 0: the highest + 1)
// or re-checked, the internal code and the supplier link are re-checked, the
// supplier is created (numbered as the supplier registry numbers) when asked,
// then the client row, its free-field row (empty when `complemento` is
// absent) and the grids' rows are written.
GravacaoCliente IncluiCliente(const FichaCliente& ficha, int codigoDigitado);

// Alters client `codigo` the same way: its row (only the columns in
// `campos`), its free fields when given, and for each given grid the rows it
// loaded deleted and its rows written again; the record signature is given
// back with the row. A supplier link is checked only when it changed.
// `linha`, when given, is the row the card signed (its rowid): a row that is
// no longer that one, or no longer signed by this operator, refuses the save
// (Assinado, with the update error) and nothing is written.
GravacaoCliente AlteraCliente(int codigo, const FichaCliente& ficha, qint64 linha = 0);

// Deletes client `codigo` with its free fields, the rows of the given grids
// and every product and service row (TbPCli) of the client, whatever its
// item, in one write unit; another grid not given keeps its rows.
GravacaoCliente ExcluiCliente(int codigo, const QList<GradeCliente>& grades);

// Appends the situation letter for clients ("C") to TbSitua when missing,
// numbered as the highest code + 1 under the semaphore "TbSitua". False when
// the semaphore was refused.
bool AcrescentaSituacaoCliente(const QString& letra);
