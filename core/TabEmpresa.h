#pragma once

#include "core/ConfigEmpresa.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The company data module: one table component for every table of the
// working company — its own tables (entries, batches, totals, closings,
// statement models...), the registries shared through its central company
// (charts, histories, cost centres, clients, suppliers...) and the head
// office's charts. It is freed and created anew whenever a company becomes
// the working company. Its creation works out the head-office folder, makes
// sure every table of the company exists with the current structure, fills
// in check digits once for companies that use them and names the working
// batch's entry table. Its table events take and release the semaphore locks
// and keep the running totals up to date.
//
// Every component names, from the module's creation on, the table where the
// company's settings put it (lugarDe); the windows open them through the
// open-table registry (core/RegistroTabelas.h), which may point one at
// another file for as long as a window holds it. What the run-time
// libraries are handed never depends on what the windows did
// (paraBiblioteca).

// One entry of the company's table list.
struct TabelaDaEmpresa {
    QString arquivo;        // file (table) name
    QString nomeDicionario; // the dictionary's name for it
    bool habilitada = true;
    QString pasta; // company, central, head-office or system folder
};

// Where the working company's settings put a table: its folder and its file.
struct LugarDaTabela {
    QString pasta;
    QString arquivo; // the table's name, without extension
};

// What the module asks of other services; each empty function falls back to
// the program's own service (VerificaEstrutura, LimpaAssinaturas,
// TravaTabelas, DestravaTabelas; no menu update).
struct ServicosTabEmpresa {
    std::function<bool(const QString& arquivo, const QString& nomeDicionario, const QString& pasta,
                       const QString& raiz)>
        verificaEstrutura;
    std::function<void(const QString& arquivo, const QString& nomeDicionario, const QString& pasta,
                       const QString& raiz)>
        limpaAssinaturas;
    std::function<bool(const QStringList& nomes)> trava;
    std::function<bool(const QStringList& nomes)> destrava;
    // Enables the main menu and tool bar for the company.
    std::function<void()> atualizaMenus;
};
void InstalaServicosTabEmpresa(ServicosTabEmpresa servicos);

// The working batch's entry table: "TbLcl" + characters 1-3 + 5-8 of the
// batch ("001/2024" gives "TbLcl0012024"), plain "TbLcl" for no batch.
QString NomeTabelaLote(const QString& lote);
// The working company's `cfg_emp` as captured (ConfiguracaoDeTrabalho,
// core/SelecaoEmpresa.h), wherever the system module's TbEmp stands; the
// name is kept for its many readers.
ConfiguracaoEmpresa ConfiguracaoNoTbEmp();
// The company's folder as the module computes it: DiretorioRaiz + "Tabelas\" + NNN.
QString PastaEmpresaModulo(int codigo);

class TTabEmpresa {
public:
    TTabEmpresa();
    ~TTabEmpresa();
    TTabEmpresa(const TTabEmpresa&) = delete;
    TTabEmpresa& operator=(const TTabEmpresa&) = delete;

    // The creation, for the company the system module's TbEmp stands on
    // (DiretorioEmpresa and DiretorioCentral already set). False when a table
    // could not be verified: its message has been shown and the program's end
    // requested (SolicitaTermino). A first argument "LIBERAR" also releases
    // every record signature of each verified table.
    bool TabEmpresaCreate();

    // Recomputes the company's running totals (and the working batch's) in
    // TbTot from every entry of TbLct. Nothing when the company switches the
    // upkeep off (cfg_emp position 55 "N").
    void AtualizaTotais();

    // The working company's configuration as captured (ConfiguracaoDeTrabalho).
    ConfiguracaoEmpresa configuracaoAtual() const;

    // ---- Components -----------------------------------------------------------
    db::Table TbCli, TbCli2, TbCliEnq, TbCliMV, TbCliQS, TbCliFat, TbPCli, TbFor, TbSitua, TbSit, TbCep,
        TbFpg;
    db::Table TbIte, TbSer, TbCor, TbUnidMed, TbTit, TbHis, TbCen, TbReD, TbBan;
    db::Table TbPla, TbPla2, TbPlaG, TbPlaG2, TbPlaM, TbPlaGM;
    db::Table TbLct, TbLan, TbLcl, TbCtl, TbTot, TbEnc, TbNpg, TbCnl;
    db::Table TbDREM, TbDRED, TbDELPAM, TBDELPAD, TbDOARM, TbDOARD, TbDVCCM, TbDVCCD, TbDMPLM, TbDMPLD;
    db::Table TbDFCM, TbDFCD;
    db::Table TBDREM2, TBDRED2, TBDOARM2, TBDOARD2, TBDMPLM2, TBDMPLD2, TBDELPAM2, TBDELPAD2, TBDVCCM2,
        TBDVCCD2;
    db::Table TbISS, TbISSIte, TbISSD, TbLsi, TbLei;

    // The table list of the last creation (59 entries).
    QList<TabelaDaEmpresa> TabelasDaEmpresa;

    // A component by its name, without regard to case; null when none.
    db::Table* componente(const QString& nome);
    QString nomeDoComponente(const db::Table* tabela) const;
    // Where the working company's settings put the table of the component
    // `nome`, as they stand now: the company folder, the central company's
    // folder or the system folder, the chart and the statement models' set
    // its configuration chooses (position 73), the working batch's table.
    // Nothing for a name the module lacks, nor for the head office's charts,
    // which the chart windows place by the head office's own setting.
    std::optional<LugarDaTabela> lugarDe(const QString& nome) const;
    // The component `nome` for a run-time library's argument block, naming
    // its table's place (lugarDe) whatever the windows did with it before:
    // a closed component is pointed there; one a window holds open there is
    // handed as it is; one a window holds open on another table is left to
    // the window, and a stand-in naming the place goes instead. Null for a
    // name the module lacks.
    db::Table* paraBiblioteca(const QString& nome);

    // For the semaphore: the company whose folder the component named `nome`
    // was given (0 for the system folder); nothing when no component has the name.
    std::optional<int> empresaDoComponente(const QString& nome);

private:
    // Which folder a component's table lives in; Matriz: the head office's,
    // placed by the windows.
    enum class Onde : char { Empresa, Central, Sistema, Matriz };
    struct Componente {
        QString nome;
        db::Table* tabela = nullptr;
        Onde onde = Onde::Empresa;
        QString arquivo;       // its table at its place: the component's own name unless told
        bool conjunto = false; // the secondary chart's set: the file + "2" when the company uses it
    };
    // `arquivo`: the file the component carries by design; `noLugar`: its
    // table at its place when not the component's own name.
    void registra(db::Table& t, const char* nome, const char* arquivo, Onde onde, bool conjunto = false,
                  const char* noLugar = nullptr);
    const Componente* procura(const QString& nome) const;
    std::optional<LugarDaTabela> lugarDe(const Componente& c) const;
    // Every closed component pointed at its table's place.
    void colocaNosLugares();
    void ligaEventos();
    void ligaTrava(db::Table& t, const QString& nome, bool insercao, bool edicao, bool exclusao,
                   bool liberaPostCancel, bool liberaExclusao);
    void preencheDigitos(const ConfiguracaoEmpresa& cfg, const QString& central);
    bool totalizaLinha(const QString& codigo, const QString& loteFiltro);

    QList<Componente> m_componentes;
    // The stand-ins paraBiblioteca hands while a window holds a component elsewhere.
    std::map<const db::Table*, std::unique_ptr<db::Table>> m_substitutas;
};

// The running program's module; null when there is none.
extern TTabEmpresa* TabEmpresa;

// Frees the module and creates it anew for the working company. False when
// the creation failed (the program must end; TabEmpresa is then null).
bool CriaTabEmpresa();
// The company change: the open-table registry destroyed, the module rebuilt,
// the registry created again.
bool RecriaTabEmpresa();
void LiberaTabEmpresa();
