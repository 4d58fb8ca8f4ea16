#pragma once

#include "core/ConfigEmpresa.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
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
// The components are opened by the windows through the open-table registry
// (core/RegistroTabelas.h), which gives each its file and folder.

// One entry of the company's table list.
struct TabelaDaEmpresa {
    QString arquivo;        // file (table) name
    QString nomeDicionario; // the dictionary's name for it
    bool habilitada = true;
    QString pasta; // company, central, head-office or system folder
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
    // For the semaphore: the company whose folder the component named `nome`
    // was given (0 for the system folder); nothing when no component has the name.
    std::optional<int> empresaDoComponente(const QString& nome);

private:
    void registra(db::Table& t, const char* nome, const char* arquivo);
    void ligaEventos();
    void ligaTrava(db::Table& t, const QString& nome, bool insercao, bool edicao, bool exclusao,
                   bool liberaPostCancel, bool liberaExclusao);
    void preencheDigitos(const ConfiguracaoEmpresa& cfg, const QString& central);
    bool totalizaLinha(const QString& codigo, const QString& loteFiltro);

    QList<std::pair<QString, db::Table*>> m_componentes;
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
