#pragma once

#include "core/Assinaturas.h" // LimpaAssinaturas, run on the system tables at a LIBERAR start
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/text/Money.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The system data module: the tables of the system folder shared by every
// company (companies, operators and their session rows, access levels,
// modules, the data dictionary, accountants and a few reference tables). It
// is created once at start, checks the dictionary, creates or upgrades the
// system tables, creates the first operator on an empty operators table, and
// lives until the program ends; every window reaches the system tables
// through its components.
class TTabPadroes {
public:
    TTabPadroes();
    ~TTabPadroes();
    TTabPadroes(const TTabPadroes&) = delete;
    TTabPadroes& operator=(const TTabPadroes&) = delete;

    // The start sequence. False when the program must end (each step has
    // shown its message, or a maintenance check refused a table silently).
    bool TabPadroesCreate();

    // ---- Components (system folder DiretorioRaiz + "Tabelas") ------------
    db::Table TbEmp;      // "TbEmp.db", opened
    db::Table TbOpr;      // "TbOpr.db", opened; the first operator when empty
    db::Table TbNiv;      // "TbNiv.db", opened
    db::Table TbMod;      // "TbMod.db", required, opened
    db::Table TbStr;      // "TbStr.db", required, opened
    db::Table TbStrD;     // "TbStrD.db", required, opened
    db::Table TbVerEstru; // "TbVerEstru.db", created when missing, opened
    db::Query QDesCampo;  // index captions of the dictionary
    db::Table TbOprLog;   // "TbOprLog", opened
    db::Table TbOprLog1;  // the same file, for the operator switch
    db::Table TbCTD;      // "TbCTD", folder set
    db::Table TbJur;      // "TbJur.db", folder set
    db::Table TbGiaPai;   // "TbGiaPai", folder set
    db::Table TbRamAtiv;  // no file given here

    // ---- Table events -------------------------------------------------------
    void TbEmpAfterOpen(db::Table& t);
    void TbEmpBeforeEdit(db::Table& t); // BeforeInsert, BeforeEdit
    void TbEmpAfterPost(db::Table& t);  // AfterPost, AfterCancel, AfterDelete
    void TbOprAfterOpen(db::Table& t);
    void TbOprBeforeEdit(db::Table& t); // BeforeInsert, BeforeEdit, BeforeDelete
    void TbOprAfterPost(db::Table& t);  // AfterPost, AfterCancel, AfterDelete

    // The main window's managerial-chart menu item (CadPlaG): enabled or
    // disabled after the working company's row is saved. Set by the main window.
    std::function<void(bool habilitado)> habilitaPlanoGerencial;

    // ---- Services -------------------------------------------------------------
    // Locates TbEmp on the company and loads TipoLucroEmpresa, LucroReal and
    // TipoEmpresa from its row; nothing changes when no row has the code.
    void CarregaRegimeEmpresa(int codigoEmpresa);
    // Adds `valor` to the debit ("D") or credit ("C") total of the batch
    // (NNN/YYYY) in TbTot of the working company, or to the company row when
    // the batch is blank. False after its message when the batch is unknown
    // or the totals could not be written.
    bool AtualizaTotaisLote(const QString& lado, const QString& lote, Money valor);

    // Fixed answers asked by the registry windows.
    static bool FechaCadastroAposGravar() { return false; }
    static bool PodeExcluirEmpresa() { return true; }
    static bool PodeExcluirHistorico(bool) { return true; }
    static bool PodeExcluirCentroCusto(bool) { return true; }
    static bool PodeExcluirContaBancaria(bool) { return true; }
    static bool PodeExcluirReceitaDespesa(bool) { return true; }
    static bool PodeExcluirCliente(bool) { return true; }
    static bool PodeExcluirFornecedor(bool) { return true; }
    static bool PodeExcluirOperador(bool) { return true; }

    // A component by its name, without regard to case; null when none.
    db::Table* componente(const QString& nome);
    QString nomeDoComponente(const db::Table* tabela) const;

private:
    bool abreTabela(db::Table& tabela, const QString& arquivo, const QString& status, const QString& falha);
    bool abreDicionario(db::Table& tabela, const QString& arquivo, const QString& faltando,
                        const QString& status, const QString& falha);
    bool criaOperadorPadrao();
    void instalaServicosSemaforo();
    // What the other services read through this module: the logged
    // operator's printer columns, operator names for the signature messages,
    // and the table captions and deleted-rows companions for the open-table
    // registry. Taken back when the module goes.
    void instalaLeitores();
    bool leitoresInstalados_ = false;
};

// The module of the running program; null before its creation and after a
// creation that ended the program.
extern TTabPadroes* TabPadroes;

// Creates the module into TabPadroes and runs its start sequence; when that
// ends the program the module is destroyed, TabPadroes stays null and the
// answer is false.
bool CriaTabPadroes();
// Destroys the module (TabPadroes becomes null).
void DestroiTabPadroes();

// ---- Hooks of other modules -------------------------------------------------
// The semaphore asks the data modules which folder a component belongs to:
// this module answers 0 for its own components and asks this hook (set by
// the company data module) for any other name (upper case).
extern std::function<std::optional<int>(const QString& nome)> EmpresaDoComponenteDaEmpresa;

// ---- Positioning the shared rows ----------------------------------------------
// Reopens TbEmp and puts it on the working company (the last three
// characters of DiretorioEmpresa); true when found.
bool PosicionaEmpresa();
// Puts TbOpr on the logged operator's row (CodigoOperador); a missing row is
// reported ("Operador não encontrado : " + NomeOperador) and gives false.
// The libraries' way to the row (P_TbOpr): the program's own readers use
// LinhaDoOperadorLogado, which moves no row a window shows.
bool PosicionaOperador();
// The logged operator's row on a cursor of its own (CursorDoOperadorLogado),
// for a window or service that reads or writes it while the operators'
// registry may show TbOpr on another row. A missing row is reported as
// PosicionaOperador reports it and gives null; so does a system module
// without TbOpr open, silently.
std::unique_ptr<db::Table> LinhaDoOperadorLogado();
