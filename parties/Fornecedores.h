#pragma once

// The supplier registry: TbFor of the central folder (DiretorioCentral),
// shared by every company of the group and by the suite's other programs.
// Here live the rules of a supplier card without a window: the values it
// stores, the checks before saving (internal code, name, documents and their
// duplicates), the insertion under a new code and the deletion that unlinks
// the clients naming the supplier.
//
//   ValidacaoFornecedor v;                 // one per card
//   v.Inicia(codigoAtual, cnpjCarregado, cpfCarregado);   // Incluir / Alterar
//   v.ConfereCNPJ(texto);                  // Enter in the field: asks once, remembers Yes
//   if (v.ValidaIdentificacao(f) == CampoFornecedor::Nenhum &&
//       v.ValidaDocumentos(f) == CampoFornecedor::Nenhum)
//       IncluiFornecedor(TabEmpresa->TbFor, f);

#include "core/Cadastro.h"
#include "parties/ContasParte.h"

#include <QDate>
#include <QString>

#include <optional>

namespace db {
class Dataset;
class Table;
} // namespace db

// Empty texts of the masked fields: what a field shows when nothing was typed.
inline constexpr const char* MascaraVaziaCNPJ = "  .   .   /    -  ";
inline constexpr const char* MascaraVaziaCPF = "         -  ";
inline constexpr const char* MascaraVaziaCEP = "     -   ";
inline constexpr const char* MascaraVaziaData = "  /  /    ";

// A masked text as stored: empty when only the empty mask (or blanks) is shown.
QString SemMascaraVazia(const QString& texto, const char* mascaraVazia);

// One supplier as the card stores it (every column but cod_for, ass_opr and
// the two the card never edits, des_for and ALIUF_FOR).
struct Fornecedor {
    QString cdi, nom, fan, cgc, ins, cpf, ies, end, num, com, bai, cid, uf, cep, pai, tel, fax, con, ema, sac, sit;
    QString col = QStringLiteral("0"); // price column: "0" none, "1".."5", "C" cost
    QDate ani, cad, atu;               // invalid: none
    bool rur = false, ret = false;
    qint64 exp = 0, fab = 0, cor = 0;
    ContasParte contas;
    std::optional<QString> dpg; // payment day: written only when set (the marker file is present)
};

// GravaFornecedor after checking, in the caller's write unit, that no
// supplier other than `codigoAtual` (0: none) has the internal code; throws
// db::Error "Código Interno de Fornecedor já existe!" when one has.
void GravaFornecedorConferido(db::Dataset& linha, const Fornecedor& f, qint64 codigoAtual);

// The current row of TbFor.
Fornecedor LeFornecedor(db::Dataset& linha);
// Writes every column of `f` into the row being inserted or edited (not the key).
void GravaFornecedor(db::Dataset& linha, const Fornecedor& f);

// ---- Searches (read from the database, the table's cursor untouched) ---------
// True when a supplier other than `codigoAtual` (0: none excluded) has the
// trimmed text in the column. An empty text is never a duplicate.
bool ProcuraCPFFornecedor(const QString& texto, qint64 codigoAtual = 0);
bool ProcuraCNPJFornecedor(const QString& texto, qint64 codigoAtual = 0);
bool ProcuraInscricaoFornecedor(const QString& texto, qint64 codigoAtual = 0);
// True when a supplier other than `codigoAtual` has the internal code.
bool CodigoInternoFornecedorExiste(const QString& texto, qint64 codigoAtual = 0);

// The first client (lowest code) whose for_cli names the supplier.
struct ClienteDoFornecedor {
    qint64 codigo = 0;
    QString nome;
};
std::optional<ClienteDoFornecedor> ClienteVinculado(qint64 fornecedor);

// A situation letter typed on a card of kind `tipo` ("F" suppliers) is added
// to TbSitua (next Cod_Situa, the letter, the kind) when that pair is not
// there, under the "TbSitua" semaphore. False when nothing was added (there
// already, or the semaphore refused).
bool AcrescentaSituacao(const QString& letra, const QString& tipo);

// ---- The card's checks ----------------------------------------------------------
// The field a refused check points at.
// Registro: the supplier being altered is gone (deleted at another station).
enum class CampoFornecedor { Nenhum, CodigoInterno, Nome, CNPJ, CPF, Registro };

// The checks of one card, with what the operator already answered: a Yes to
// a duplicate CNPJ or CPF in the field is not asked again at saving.
class ValidacaoFornecedor {
public:
    // Incluir (codigoAtual 0, nothing loaded) or Alterar: forgets the answers.
    void Inicia(qint64 codigoAtual, const QString& cnpjCarregado, const QString& cpfCarregado);

    // Enter in the internal code: "Fornecedor não encontrado !" when the
    // supplier being altered is gone, "Código Interno de Fornecedor já
    // existe!" when another supplier has it (false; the focus stays).
    bool ConfereCodigoInterno(const QString& texto) const;
    // Enter in the CNPJ / CPF: a duplicate other than the loaded value asks
    // "C.N.P.J já cadastrado deseja continuar?" / "C.P.F  já cadastrado deseja continuar?";
    // Yes is remembered.
    void ConfereCNPJ(const QString& texto);
    void ConfereCPF(const QString& texto);
    // Leaving the CNPJ / CPF: false after "C.N.P.J. inválido!" / "C.P.F. inválido!".
    static bool DigitosCNPJ(const QString& texto);
    static bool DigitosCPF(const QString& texto);
    // The state registration of another supplier: "Inscrição estadual já cadastrada!".
    void ConfereInscricao(const QString& texto) const;

    // At saving, before the dates: the supplier being altered still there
    // ("Fornecedor não encontrado !"), internal code and name.
    CampoFornecedor ValidaIdentificacao(const Fornecedor& f) const;
    // At saving, after the dates: check digits of a CNPJ or CPF other than
    // the loaded one, the duplicate questions not yet answered Yes, the
    // state-registration notice (never a refusal).
    CampoFornecedor ValidaDocumentos(const Fornecedor& f) const;

    qint64 codigoAtual() const { return codigoAtual_; }
    bool cnpjAceito() const { return cnpjAceito_; }
    bool cpfAceito() const { return cpfAceito_; }

private:
    bool sumiu() const;

    qint64 codigoAtual_ = 0;
    QString cnpjCarregado_, cpfCarregado_;
    bool cnpjAceito_ = false, cpfAceito_ = false;
};

// ---- Writing ------------------------------------------------------------------
// Inserts `f` under the next supplier code, taken inside the write unit under
// the "TbFor" semaphore (IncluiRegistro): every writer of new suppliers (this
// registry, a client card creating its supplier) numbers the same way, so two
// stations never share a code. May run inside a caller's write unit.
InclusaoCadastro IncluiFornecedor(db::Table& tbFor, const Fornecedor& f);

// Deletes the supplier the open TbFor stands on and, in the same write unit,
// unlinks every client whose for_cli names it (the client's other columns,
// its signature included, stay as they are). Takes the "TbCli" semaphore for
// the clients (TbFor's own is taken by the table's delete handler). A client
// whose card another live station holds (its signature) refuses the
// deletion, `erro` naming the client and the holder. False when the delete
// was refused or failed: then no client was unlinked.
bool ExcluiFornecedor(db::Table& tbFor, QString* erro = nullptr);
