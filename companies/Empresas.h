#pragma once

// Saving and deleting a company (a row of TbEmp in the system folder and its
// folder Tabelas/NNN), without a window. The company window gathers the card
// into a GravacaoEmpresa, calls these and shows the answer's message.
//
//   GravacaoEmpresa g;
//   g.codigo = 7;
//   g.preenche = [&](db::Table& t) { t.field("nom_emp").setString(nome); ... };
//   const RespostaEmpresa r = IncluiEmpresa(tabelas, g);
//   if (r.resultado != ResultadoEmpresa::Gravada) msg::information(r.mensagem);

#include "core/Cadastro.h"
#include "platform/text/Money.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>

#include <optional>

namespace db {
class Table;
}

// The system tables a company's save or deletion works on (the system data
// module's, open).
struct TabelasEmpresas {
    db::Table& tbEmp;
    db::Table& tbOpr;
    db::Table& tbOprLog;
};

enum class ResultadoEmpresa {
    Gravada,            // inserted, altered or deleted
    CodigoInvalido,     // code outside 1..999
    JaCadastrado,       // the code exists (perhaps inserted meanwhile by another station)
    CadeiaInvalida,     // a central company or head office the chains refuse
    TravaRecusada,      // the operator gave up waiting for the "TbEmp" semaphore
    PastaOcupada,       // the new company's folder already holds files
    PastaNaoCriada,     // the new company's folder cannot be created
    NaoEncontrada,      // the company is gone
    NivelNaoPermitido,  // the operator's level may not work on this company
    EmUso,              // another operator's open session works on the company
    Assinada,           // another operator holds the row's signature
    EmpresaDeTrabalho,  // the working company cannot be deleted
    Referenciada,       // another company names it as central or head office
    PastaInvalida,      // the folder computed for the code is not <data>/Tabelas/NNN
    ArquivoPreso,       // a file of the folder cannot be deleted: nothing deleted
    Falhou,             // a database or file failure; `mensagem` says which step
};

struct RespostaEmpresa {
    ResultadoEmpresa resultado = ResultadoEmpresa::Falhou;
    QString mensagem; // the text for the operator, empty on success
    // After the row was saved: what failed afterwards (the integration
    // tables, the folder's removal), reported while the program goes on.
    QString aviso;
};

// The card as it is saved: the columns of TbEmp the card writes, as typed
// values the window read once.
struct FichaGravadaEmpresa {
    // The plain text columns (nom_emp, end_emp, nro_emp...) as shown; the
    // number (nro_emp) is also the grid's column num_emp.
    QMap<QString, QString> textos;
    int matriz = 0, central = 0, nivel = 0, contabilista = 0; // mat_emp, cen_emp, niv_emp, ctd_emp
    QString cfg, lfc, tipo; // cfg_emp, lfc_emp, tip_emp, already coded (companies/RegrasEmpresa)
    qint64 proximoRecibo = 0; // ure_emp
    int metodoCusto = 0;      // tac_emp
    double aliquotaIssqn = 0, aliquotaIcms = 0, aliquotaFrete = 0; // iss_emp, icm_emp, alf_emp
    Money valorFrete, apuracaoMinima;                               // vlf_emp, apu_emp
    bool faturamentoMensal = true; // pma_emp "M", else "A"
    int qualificacao = 0;          // tqa_emp, as stored
    QString periodoIpi;            // per_emp, as stored
    bool lista16 = true;           // puloli_emp "1/6", else "1/8"
    QDate dataJunta, inicioAtividade; // djc_emp, iat_emp; none stored as null
    int casasQuantidade = 0, casasValor = 2; // cdq_emp, cdv_emp, as stored
    QString atividade; // LAD_EMP: a code of the activity list, or empty
    // The logo: a picture chosen is stored; otherwise a new company has none
    // and an altered one loses its own only when it was removed.
    QByteArray logotipo;
    bool removeLogotipo = false;
};
// Writes the card into the row `t` stands on (in Append or Edit).
void GravaFichaEmpresa(db::Table& t, const FichaGravadaEmpresa& f, bool inclusao);

// What a save writes. The window reads the card (`ficha`), the percentages
// and the next number once, as typed values; `preenche`, when given, writes
// further columns after the card (not the key, not psp/psf/pbo, nuc_emp,
// fxa_emp and the counters the service sets).
struct GravacaoEmpresa {
    int codigo = 0;
    // psp_emp, psf_emp, pbo_emp; none for a blank field (the first two then
    // stay null on insertion, otherwise 0 is stored).
    std::optional<double> percentualSimples, percentualFaturamento, percentualBonus;
    qint64 proximoConhecimento = 0; // nuc_emp (0: none typed)
    std::optional<FichaGravadaEmpresa> ficha; // the card, written first
    // The central company and head office the card names (cen_emp, mat_emp;
    // 0 none), checked against the chains before anything is locked;
    // -1: not checked (the caller writes no such column).
    int central = -1;
    int matriz = -1;
    PreencheRegistro preenche;
};

// The refusal of a central company or head office for company `codigo`
// (empty when allowed): not itself; a central company keeps its registries
// at home (it has no central of its own), and a company that is already
// another's central cannot be given one; a head office is no branch.
QString VerificaCentralEMatriz(int codigo, int central, int matriz);

// True when another company names `codigo` as its head office.
bool EmpresaEMatriz(int codigo);

// True when the operator of level `nivelOperador` may work on the company
// row TbEmp stands on (the selection's rule, also asked by alterations and
// deletions).
bool OperadorPodeTrabalharNaEmpresa(db::Table& tbEmp, db::Table& tbOpr);

// True when another operator whose last company is `codigo` has an open
// session: of this program ("QV") only, or of any program of the suite when
// `qualquerPrograma`. The logged operator's own row is skipped.
bool EmpresaEmUsoPorOutroOperador(TabelasEmpresas tabelas, int codigo, bool qualquerPrograma);

// Inserts the company: under the "TbEmp"
// semaphore the code checked again, the folder Tabelas/NNN created (refused
// when it already holds files), the row written in one write unit, and the
// integration tables made when the company asks for them. A refusal leaves
// no row and no folder of its own behind.
RespostaEmpresa IncluiEmpresa(TabelasEmpresas tabelas, const GravacaoEmpresa& gravacao);

// Alters the company `gravacao.codigo`: the operator's level checked against the stored row (so an operator cannot
// reach a company by lowering its level); refused while another operator's
// session works on it; the row's signature taken (refused when another
// operator holds it) and given back by the save. The next freight-bill
// number never goes below the stored one.
RespostaEmpresa AlteraEmpresa(TabelasEmpresas tabelas, const GravacaoEmpresa& gravacao);

// Deletes the company `codigo`: refused for the working company, a company
// another names as central or head office, an operator level that may not
// reach it, any open session of an operator whose last company it is, a
// row signed by another operator, and a folder that is not exactly
// <data>/Tabelas/NNN. The folder is first renamed aside (the company is then
// unusable), its files checked removable (else renamed back, nothing
// deleted, the file named); then the row and its structure-version rows go
// in one write unit, then the folder, then the operators' link to it.
RespostaEmpresa ExcluiEmpresa(TabelasEmpresas tabelas, int codigo);

// The integration tables of the commercial and financial programs, made in
// the company's own folder when position 61 of its configuration is "S".
// Empty when done (or not asked for), else the message.
QString VerificaTabelasIntegracao(int codigo, const QString& cfgEmp);
