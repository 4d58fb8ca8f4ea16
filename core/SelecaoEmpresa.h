#pragma once

#include "core/ConfigEmpresa.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>

namespace db {
class Table;
}

// The working company: where a company's data lives and how a company
// becomes the working company (the company window's "Sele&cionar" and the
// login's twin). Windows and the company data module are reached through
// the hooks of ServicosSelecao, so these steps run without widgets.

// ---- Folder rules ------------------------------------------------------
// The company code as three digits ("007"), cut to three characters.
QString CodigoEmTresDigitos(int codigo);
// DiretorioRaiz + "TABELAS\" + NNN: the form kept in DiretorioEmpresa and
// DiretorioCentral (no final "\").
QString PastaDaEmpresa(int codigo);
// DiretorioRaiz + "Tabelas\" + NNN: the form used to create and test folders.
QString PastaFisicaDaEmpresa(int codigo);
// The company's backup marker: DiretorioRaiz + "Tabelas\" + NNN + "\trava.bkp".
QString MarcadorBackupDaEmpresa(int codigo);
bool EmpresaEmBackup(int codigo);
// The central company of a row: `cen_emp`, or the company's own code when 0.
int CodigoCentralDe(int codigoEmpresa, int cenEmp);
// The operator's level may work on a company whose `niv_emp` is `nivelEmpresa`
// (a higher number is a lower level).
bool NivelPermiteEmpresa(int nivelOperador, int nivelEmpresa);

// ---- The working company's row -----------------------------------------------
// The row as a value: every reader takes the working company's settings from
// here, never from where a shared cursor over the company table stands (a
// grid over that table moves it freely).
struct DadosEmpresa {
    int codigo = 0; // 0: no working company, or its row is gone
    ConfiguracaoEmpresa configuracao;
    ConfiguracaoLivros livros;
    // Every column of the row as text, by lower-case column name.
    QHash<QString, QString> colunas;

    // A column's text ("" when the row has no such column), any case.
    QString texto(const QString& coluna) const { return colunas.value(coluna.toLower()); }
};
// Changes whenever the working company changes or is cleared
// (DefineEmpresaDeTrabalho, LimpaEmpresaDeTrabalho): what was captured of
// the previous company's row is stale from then on.
extern uint32_t GeracaoEmpresa;

// Its row read by CodigoEmpresa from the system folder through a query of its
// own (never a shared cursor): captured at the first read after the working
// company changes (the selection reads it at once) and read again by
// AtualizaEmpresaDeTrabalho, which the company table's save calls. Without a
// working company, or with its row gone, the value is empty (codigo 0).
const DadosEmpresa& EmpresaDeTrabalho();
// The working company's `cfg_emp` as captured.
ConfiguracaoEmpresa ConfiguracaoDeTrabalho();
// Reads the working company's row again (after a save of that row).
void AtualizaEmpresaDeTrabalho();

// ---- What a selection asks of the windows and data modules ---------------
// An empty function is skipped.
struct ServicosSelecao {
    // The company window's grid is detached from TbEmp while the selection
    // works, and reattached afterwards.
    std::function<void()> congelaGrade;
    std::function<void()> liberaGrade;
    // The company window disabled while the company data module is rebuilt.
    std::function<void(bool)> habilitaJanelaEmpresa;
    // Destroys the open-table registry, frees the company data module and
    // creates it anew for the working context, creates the registry again.
    std::function<void()> recriaModuloEmpresa;
    // Status panel 0 (the company, empty when none) with the main window
    // repainted; status panel 3 emptied.
    std::function<void(const QString&)> mostraEmpresa;
    std::function<void()> limpaPainelLote;
    // The select button's own steps: the main menu and tool bar disabled
    // (false) or enabled again for the working company (true); every child
    // window that is not a company window asked to close, false when one
    // stays open.
    std::function<void(bool)> habilitaMenus;
    std::function<bool()> fechaOutrasJanelas;
    // A company closed by a backup marker is repaired first, as the login
    // repairs: a restore of it that died half-way is undone and a marker
    // whose run is over cleared (the operator told what was done or what to do).
    std::function<void(int codigo)> reparaBackup;
};

// The program's own hooks (main window, company data module), installed at
// start; the company window copies them and adds its grid and window hooks.
ServicosSelecao& ServicosSelecaoDoPrograma();

// The system's company and operator tables (the system data module's).
struct TabelasSelecao {
    db::Table& tbEmp;
    db::Table& tbOpr;
};

// Makes the current row of TbEmp the working company; true when it did. The
// working batch is emptied before the company data module is rebuilt. A
// refusal leaves the working company as it was.
bool SelecionaEmpresa(TabelasSelecao tabelas, const ServicosSelecao& servicos);

// The company window's "Sele&cionar": the level test (a logged operator
// without a row in TbOpr is refused too), then (for another company than the
// working one) the menus disabled and the other child windows closed, then
// SelecionaEmpresa. A refusal after the menus were disabled enables them
// again for the company still working.
bool SelecionaEmpresaDoBotao(TabelasSelecao tabelas, const ServicosSelecao& servicos);

// The login's step before the company opens: TbEmp on the operator's last
// company `empOpr` (messages when it is missing or in backup, its folders
// created when missing), else on the first company in code order.
void PosicionaEmpresaDoOperador(TabelasSelecao tabelas, int empOpr);
// The login's twin of SelecionaEmpresa: opens the company TbEmp stands on,
// without the test of the company already working.
bool AbreEmpresaDoOperador(TabelasSelecao tabelas, const ServicosSelecao& servicos);

