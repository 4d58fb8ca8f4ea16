/*
 * Keeps the company's table components and readies them for a company. The constructor registers
 * each component with its name, the file it is placed on, its folder kind (company, central,
 * system or head office) and whether it follows the chart choice, then wires lock and display
 * handlers. TabEmpresaCreate, reached through CriaTabEmpresa, reads the current TbEmp row, derives
 * the folders, checks every enabled table's structure, fills check digits once when configured,
 * and points each closed component at its place. paraBiblioteca hands out a table pointed at that
 * place, and AtualizaTotais rewrites TbTot's sums after entry changes.
 */
#include "core/TabEmpresa.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/RegistroTabelas.h"
#include "core/SelecaoEmpresa.h"
#include "core/Semaforo.h"
#include "core/TabPadroes.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

// The running module, null until CriaTabEmpresa succeeds and again after LiberaTabEmpresa; the
// destructor also clears it when it points at the object being destroyed.
TTabEmpresa* TabEmpresa = nullptr;

namespace {

// A function-local static is built on first call, so the services exist whatever order globals are
// initialized in; each empty member selects the library function in the helpers below.
ServicosTabEmpresa& servicos() {
    static ServicosTabEmpresa s;
    return s;
}

// Each helper below calls the installed service when one is set, else the library function, so the
// structure check, signature clearing and semaphore locks can be replaced as a whole.
bool verifica(const QString& arquivo, const QString& nome, const QString& pasta) {
    if (servicos().verificaEstrutura)
        return servicos().verificaEstrutura(arquivo, nome, pasta, DiretorioRaiz);
    return VerificaEstrutura(arquivo, nome, pasta, DiretorioRaiz);
}

void limpaAssinaturas(const QString& arquivo, const QString& nome, const QString& pasta) {
    if (servicos().limpaAssinaturas)
        servicos().limpaAssinaturas(arquivo, nome, pasta, DiretorioRaiz);
    else
        LimpaAssinaturas(arquivo, nome, pasta, DiretorioRaiz);
}

// True when the semaphore lock on the one table name is granted.
bool trava(const QString& nome) {
    return servicos().trava ? servicos().trava({nome}) : TravaTabelas({nome});
}

void destrava(const QString& nome) {
    if (servicos().destrava)
        servicos().destrava({nome});
    else
        DestravaTabelas({nome});
}

// Maintenance mode: the first program argument equals "LIBERAR" in any case; TabEmpresaCreate then
// clears each checked table's signatures.
bool manutencao() {
    return PrimeiroArgumento().toUpper() == QLatin1String("LIBERAR");
}

// Pads then keeps the last three digits: 7 gives "007", 1234 gives "1234" and then "234".
QString tresDigitos(int codigo) {
    return QString::number(codigo).rightJustified(3, u'0').right(3);
}

// Company of a folder text: its last component as a three-digit code, 0 for
// the system folder "Tabelas".
std::optional<int> empresaDaPasta(QString pasta) {
    // Trailing separators go first, so "…\Tabelas\005\" still ends in "005".
    while (pasta.endsWith(u'\\') || pasta.endsWith(u'/'))
        pasta.chop(1);
    if (pasta.isEmpty())
        return std::nullopt;
    // Both separator kinds count; with none, corte is -1 and the whole text is the last component.
    const qsizetype corte = std::max(pasta.lastIndexOf(u'\\'), pasta.lastIndexOf(u'/'));
    const QString ultimo = pasta.mid(corte + 1);
    if (ultimo.compare(QLatin1String("Tabelas"), Qt::CaseInsensitive) == 0)
        return 0;
    // "005" gives 5; a last component that is neither "Tabelas" nor a number gives no company.
    bool numero = false;
    const int codigo = ultimo.toInt(&numero);
    if (numero)
        return codigo;
    return std::nullopt;
}

// A field the table lacks is skipped silently, so one handler can serve table versions with
// different columns.
void formato(db::Table& t, const QString& campo, const QString& formato) {
    const int i = t.fieldIndex(campo);
    if (i >= 0)
        t.field(i).setDisplayFormat(formato);
}

} // namespace

// Replaces every service at once; installing a default-built struct brings back all the library
// functions.
void InstalaServicosTabEmpresa(ServicosTabEmpresa s) {
    servicos() = std::move(s);
}

// Characters 0–2 and 4–7 of the batch, skipping position 3: "001/2024" gives "TbLcl0012024"; an
// empty batch gives plain "TbLcl".
QString NomeTabelaLote(const QString& lote) {
    if (lote.isEmpty())
        return QStringLiteral("TbLcl");
    return QStringLiteral("TbLcl") + lote.mid(0, 3) + lote.mid(4, 4);
}

// Code 5 gives DiretorioRaiz + "Tabelas\005".
QString PastaEmpresaModulo(int codigo) {
    return DiretorioRaiz + QStringLiteral("Tabelas\\") + tresDigitos(codigo);
}

// ---------------------------------------------------------------------------
// Components and their events

TTabEmpresa::TTabEmpresa() {
    // Where each table lives: the company's own tables in its folder, the
    // registries shared through the central company in that one's folder,
    // the postal codes in the system folder. The charts and the statement
    // models follow the company's chart choice (their "2" files).
    using O = Onde;
    // The file argument only sets the initial table name; the component is later placed on its
    // registered name (or the last argument), so TbCli2 opened as "TbCLi2.db" is placed on
    // "TbCli2".
    registra(TbCli, "TbCli", "TbCli.db", O::Central);
    registra(TbCli2, "TbCli2", "TbCLi2.db", O::Central);
    registra(TbCliEnq, "TbCliEnq", "TbCliEnq.db", O::Central);
    registra(TbCliMV, "TbCliMV", "TbCliMV.db", O::Central);
    registra(TbCliQS, "TbCliQS", "TbCliQS.db", O::Central);
    registra(TbCliFat, "TbCliFat", "TbCliFat.db", O::Central);
    registra(TbPCli, "TbPCli", "TbPCli", O::Central);
    registra(TbFor, "TbFor", "TbFor.db", O::Central);
    registra(TbSitua, "TbSitua", "TbSitua.db", O::Central);
    registra(TbSit, "TbSit", "TbSit.db", O::Empresa);
    registra(TbCep, "TbCep", "TbCep.db", O::Sistema);
    // An empty file text leaves whatever table name the component already has.
    registra(TbFpg, "TbFpg", "", O::Central);
    registra(TbIte, "TbIte", "TbIte", O::Central);
    // The last argument names the file the component is placed on: TbSer shares TbIte's table, as
    // TbLan shares TbLct's below.
    registra(TbSer, "TbSer", "TbIte", O::Central, false, "TbIte");
    registra(TbCor, "TbCor", "", O::Central);
    registra(TbUnidMed, "TbUnidMed", "TbUnidMed.db", O::Central);
    registra(TbTit, "TbTit", "TbTit.Db", O::Empresa);
    registra(TbHis, "TbHis", "TbHis.DB", O::Central);
    registra(TbCen, "TbCen", "TbCen", O::Central);
    registra(TbReD, "TbReD", "TbReD", O::Central);
    registra(TbBan, "TbBan", "TbBan", O::Central);
    // The true flag makes the place follow the chart choice: under the secondary chart TbPla is
    // placed on "TbPla2".
    registra(TbPla, "TbPla", "TbPla.DB", O::Central, true);
    registra(TbPla2, "TbPla2", "TbPla2.DB", O::Central);
    registra(TbPlaG, "TbPlaG", "TbPlaG.DB", O::Central, true);
    registra(TbPlaG2, "TbPlaG2", "TbPlaG2.DB", O::Central);
    // Head-office components get no place from lugarDe, so colocaNosLugares and paraBiblioteca
    // leave them as registered.
    registra(TbPlaM, "TbPlaM", "TbPla", O::Matriz);
    registra(TbPlaGM, "TbPlaGM", "TbPlaG", O::Matriz);
    registra(TbLct, "TbLct", "TbLct.db", O::Empresa);
    registra(TbLan, "TbLan", "TbLct", O::Empresa, false, "TbLct");
    // "Tblcl001" is only the starting name; lugarDe and TabEmpresaCreate name TbLcl after
    // LoteAtual.
    registra(TbLcl, "TbLcl", "Tblcl001", O::Empresa); // named after the working batch
    registra(TbCtl, "TbCtl", "TbCtl.DB", O::Empresa);
    registra(TbTot, "TbTot", "TbTot.DB", O::Empresa);
    registra(TbEnc, "TbEnc", "TbEnc", O::Empresa);
    registra(TbNpg, "TbNpg", "TbNpg", O::Empresa);
    registra(TbCnl, "TbCnl", "TbCnl", O::Empresa);
    registra(TbDREM, "TbDREM", "TbDREM.DB", O::Empresa, true);
    registra(TbDRED, "TbDRED", "TbDRED.DB", O::Empresa, true);
    registra(TbDELPAM, "TbDELPAM", "TbDELPAM", O::Empresa, true);
    registra(TBDELPAD, "TBDELPAD", "TbDELPA.DB", O::Empresa, true);
    registra(TbDOARM, "TbDOARM", "TbDOARM", O::Empresa, true);
    registra(TbDOARD, "TbDOARD", "TbDOARD", O::Empresa, true);
    registra(TbDVCCM, "TbDVCCM", "TbDVCCM", O::Empresa, true);
    registra(TbDVCCD, "TbDVCCD", "TbDVCCD", O::Empresa, true);
    registra(TbDMPLM, "TbDMPLM", "TbDMPLM", O::Empresa, true);
    registra(TbDMPLD, "TbDMPLD", "TbDMPLD", O::Empresa, true);
    registra(TbDFCM, "TbDFCM", "TbDFCM.DB", O::Empresa, true);
    registra(TbDFCD, "TbDFCD", "TbDFCD.DB", O::Empresa, true);
    registra(TBDREM2, "TBDREM2", "TBDREM2.db", O::Empresa);
    registra(TBDRED2, "TBDRED2", "TBDRED2.db", O::Empresa);
    registra(TBDOARM2, "TBDOARM2", "TBDOARM2.db", O::Empresa);
    registra(TBDOARD2, "TBDOARD2", "TBDOARD2.db", O::Empresa);
    registra(TBDMPLM2, "TBDMPLM2", "TBDMPLM2.db", O::Empresa);
    registra(TBDMPLD2, "TBDMPLD2", "TBDMPLD2.db", O::Empresa);
    registra(TBDELPAM2, "TBDELPAM2", "TBDELPAM2.db", O::Empresa);
    registra(TBDELPAD2, "TBDELPAD2", "TBDELPAD2.db", O::Empresa);
    registra(TBDVCCM2, "TBDVCCM2", "TBDVCCM2.db", O::Empresa);
    registra(TBDVCCD2, "TBDVCCD2", "TBDVCCD2.db", O::Empresa);
    registra(TbISS, "TbISS", "TbISS.DB", O::Empresa);
    registra(TbISSIte, "TbISSIte", "TbISSIte.DB", O::Empresa);
    registra(TbISSD, "TbISSD", "TbISSD.db", O::Empresa);
    registra(TbLsi, "TbLsi", "TbLsi", O::Empresa);
    registra(TbLei, "TbLei", "TbLei.DB", O::Empresa);
    // Runs after every registration, since ligaEventos looks names up in m_componentes through
    // nomeDoComponente.
    ligaEventos();
}

TTabEmpresa::~TTabEmpresa() {
    // The components close with the module; a pending change is cancelled
    // first, so its handler gives the semaphore lock back.
    for (const Componente& c : std::as_const(m_componentes)) {
        db::Table* t = c.tabela;
        // Failures are swallowed so one component's error neither stops the others from closing
        // nor throws out of the destructor.
        try {
            if (t->state() == db::State::Edit || t->state() == db::State::Insert)
                t->cancel();
            t->close();
        } catch (...) {
        }
    }
    if (TabEmpresa == this)
        TabEmpresa = nullptr;
}

// Stores the place name as noLugar when given, else the component name; conjunto marks places that
// take the "2" suffix under the secondary chart.
void TTabEmpresa::registra(db::Table& t, const char* nome, const char* arquivo, Onde onde, bool conjunto,
                           const char* noLugar) {
    if (*arquivo)
        t.setTableName(QString::fromLatin1(arquivo));
    m_componentes.append(
        {QString::fromLatin1(nome), &t, onde, QString::fromLatin1(noLugar ? noLugar : nome), conjunto});
}

// The name is trimmed and compared without case; the first match in registration order wins, and
// null means an unregistered name.
const TTabEmpresa::Componente* TTabEmpresa::procura(const QString& nome) const {
    const QString procurado = nome.trimmed();
    for (const Componente& c : m_componentes)
        if (c.nome.compare(procurado, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

db::Table* TTabEmpresa::componente(const QString& nome) {
    const Componente* c = procura(nome);
    return c ? c->tabela : nullptr;
}

// Matches by object identity; an unregistered table gives an empty name.
QString TTabEmpresa::nomeDoComponente(const db::Table* tabela) const {
    for (const Componente& c : m_componentes)
        if (c.tabela == tabela)
            return c.nome;
    return {};
}

// ---------------------------------------------------------------------------
// Where the tables are

std::optional<LugarDaTabela> TTabEmpresa::lugarDe(const Componente& c) const {
    // For example TbPla with the secondary chart gives the central folder and "TbPla2"; TbLcl with
    // no batch gives the company folder and "TbLcl".
    LugarDaTabela l;
    switch (c.onde) {
    case Onde::Empresa:
        l.pasta = DiretorioEmpresa;
        break;
    case Onde::Central:
        l.pasta = DiretorioCentral;
        break;
    case Onde::Sistema:
        l.pasta = DiretorioRaiz + QStringLiteral("Tabelas");
        break;
    case Onde::Matriz:
        return std::nullopt;
    }
    // TbLcl is tested first, so the batch name wins over any other rule.
    if (c.tabela == &TbLcl)
        l.arquivo = NomeTabelaLote(LoteAtual);
    else if (c.conjunto && configuracaoAtual().planoSecundario())
        l.arquivo = c.arquivo + QLatin1Char('2');
    else
        l.arquivo = c.arquivo;
    return l;
}

std::optional<LugarDaTabela> TTabEmpresa::lugarDe(const QString& nome) const {
    const Componente* c = procura(nome);
    return c ? lugarDe(*c) : std::nullopt;
}

namespace {

// The folder becomes the database name and the place, without ".db", the table name.
void aponta(db::Table& t, const LugarDaTabela& l) {
    t.setDatabaseName(l.pasta);
    t.setTableName(l.arquivo);
}

// A ".db" suffix is dropped before comparing, so "TbCli.db" matches place "TbCli"; both folders
// are normalized by Database::folderPath before comparison.
bool estaNoLugar(const db::Table& t, const LugarDaTabela& l) {
    QString tabela = t.tableName().trimmed();
    if (tabela.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        tabela.chop(3);
    return tabela.compare(l.arquivo, Qt::CaseInsensitive) == 0 &&
           db::Database::folderPath(t.databaseName()) == db::Database::folderPath(l.pasta);
}

} // namespace

// Only closed components are repointed, so a table a window holds open keeps its folder until it
// is closed.
void TTabEmpresa::colocaNosLugares() {
    for (const Componente& c : std::as_const(m_componentes))
        if (!c.tabela->isOpen())
            if (const std::optional<LugarDaTabela> l = lugarDe(c))
                aponta(*c.tabela, *l);
}

// Null for an unknown name; the component itself when it has no place, is closed (pointed first)
// or already open in place. When it is open elsewhere, a substitute owned by m_substitutas, one
// per component and repointed on each call, is returned so the open component is not moved under
// its user.
db::Table* TTabEmpresa::paraBiblioteca(const QString& nome) {
    const Componente* c = procura(nome);
    if (!c)
        return nullptr;
    const std::optional<LugarDaTabela> lugar = lugarDe(*c);
    if (!lugar)
        return c->tabela;
    if (!c->tabela->isOpen()) {
        aponta(*c->tabela, *lugar);
        return c->tabela;
    }
    if (estaNoLugar(*c->tabela, *lugar))
        return c->tabela;
    std::unique_ptr<db::Table>& substituta = m_substitutas[c->tabela];
    if (!substituta)
        substituta = std::make_unique<db::Table>();
    aponta(*substituta, *lugar);
    return substituta.get();
}

// The company comes from the folder the table now points at: "…\Tabelas\012" gives 12, the system
// folder 0, and any other folder falls back to CodigoEmpresa.
std::optional<int> TTabEmpresa::empresaDoComponente(const QString& nome) {
    db::Table* t = componente(nome);
    if (!t)
        return std::nullopt;
    if (const std::optional<int> empresa = empresaDaPasta(t->databaseName()))
        return empresa;
    return CodigoEmpresa;
}

// Each flag hooks one event; a refused lock throws db::Abort from the before-handler, aborting
// that insert, edit or delete. The name is captured by value because the handlers outlive this
// call.
void TTabEmpresa::ligaTrava(db::Table& t, const QString& nome, bool insercao, bool edicao, bool exclusao,
                            bool liberaPostCancel, bool liberaExclusao) {
    const auto toma = [nome](db::Table&) {
        if (!trava(nome))
            throw db::Abort();
    };
    const auto libera = [nome](db::Table&) { destrava(nome); };
    if (insercao)
        t.beforeInsert = toma;
    if (edicao)
        t.beforeEdit = toma;
    if (exclusao)
        t.beforeDelete = toma;
    if (liberaPostCancel) {
        t.afterPost = libera;
        t.afterCancel = libera;
    }
    if (liberaExclusao)
        t.afterDelete = libera;
}

void TTabEmpresa::ligaEventos() {
    // Edit and delete locked, released by post, cancel and delete.
    const auto padrao = [this](db::Table& t, const QString& nome) {
        // Edit and delete take the lock; post, cancel and delete give it back; inserts are not
        // locked.
        ligaTrava(t, nome, false, true, true, true, true);
    };
    padrao(TbCli, QStringLiteral("TbCli"));
    padrao(TbFor, QStringLiteral("TbFor"));
    padrao(TbCen, QStringLiteral("TbCen"));
    padrao(TbHis, QStringLiteral("TbHis"));
    padrao(TbReD, QStringLiteral("TbReD"));
    padrao(TbPla, QStringLiteral("TbPla"));
    padrao(TbPla2, QStringLiteral("TbPla2"));
    padrao(TbPlaG, QStringLiteral("TbPlaG"));
    padrao(TbPlaG2, QStringLiteral("TbPlaG2"));
    padrao(TbLct, QStringLiteral("TbLct"));
    padrao(TbLcl, QStringLiteral("TbLcl"));
    padrao(TbCtl, QStringLiteral("TbCtl"));
    padrao(TbNpg, QStringLiteral("TbNpg"));
    padrao(TbDREM, QStringLiteral("TbDREM"));
    padrao(TbDELPAM, QStringLiteral("TbDELPAM"));
    padrao(TBDELPAD, QStringLiteral("TbDELPAD"));
    // These components lock under their registered names.
    for (db::Table* t :
         {&TbDOARM, &TbDOARD, &TbDVCCM, &TbDVCCD, &TbDMPLM, &TbDMPLD, &TBDREM2, &TBDRED2, &TBDOARM2,
          &TBDOARD2, &TBDMPLM2, &TBDMPLD2, &TBDELPAM2, &TBDELPAD2, &TBDVCCM2, &TBDVCCD2})
        padrao(*t, nomeDoComponente(t));
    padrao(TbDFCM, QStringLiteral("TbDFCM"));
    // TbTit locks inserts and edits, released after post or cancel; its deletes take no lock here.
    ligaTrava(TbTit, QStringLiteral("TbTit"), true, true, false, true, false);
    // TbSitua takes no lock through these handlers but releases its name after every post and
    // cancel.
    ligaTrava(TbSitua, QStringLiteral("TbSitua"), false, false, false, true, false);
    ligaTrava(TbBan, QStringLiteral("TbBan"), true, true, true, true, true);
    ligaTrava(TbTot, QStringLiteral("TbTot"), false, true, false, true, true);
    // TbDRED and TbDFCD lock only deletes, released after the delete.
    ligaTrava(TbDRED, QStringLiteral("TbDred"), false, false, true, false, true);
    ligaTrava(TbDFCD, QStringLiteral("TbDFCD"), false, false, true, false, true);

    // The entry window's component: the batch table's lock while a batch is
    // worked on, decided at each event; the totals follow every change.
    const auto nomeLan = [] {
        // Decided at each event: "TbLcl" while a batch is worked on, else "TbLct".
        return LoteAtual.isEmpty() ? QStringLiteral("TbLct") : QStringLiteral("TbLcl");
    };
    const auto tomaLan = [nomeLan](db::Table&) {
        if (!trava(nomeLan()))
            throw db::Abort();
    };
    TbLan.beforeEdit = tomaLan;
    TbLan.beforeDelete = tomaLan;
    TbLan.afterCancel = [nomeLan](db::Table&) { destrava(nomeLan()); };
    // The lock is released before the totals are recomputed; totalizaLinha opens its own write
    // unit on the company folder.
    const auto liberaETotaliza = [this, nomeLan](db::Table&) {
        destrava(nomeLan());
        AtualizaTotais();
    };
    TbLan.afterPost = liberaETotaliza;
    TbLan.afterDelete = liberaETotaliza;

    // Display formats, calculated and looked-up fields.
    TbCli.afterOpen = [](db::Table& t) {
        // Every Float or Money field except COD_CLI shows thousands and two decimals; Date and
        // DateTime fields show dd/mm/yyyy.
        for (int i = 0; i < t.fieldCount(); ++i) {
            const db::FieldInfo& f = t.fieldInfos().at(i);
            if ((f.type == db::FieldType::Float || f.type == db::FieldType::Money) &&
                f.name != QLatin1String("COD_CLI"))
                t.field(i).setDisplayFormat(QStringLiteral("#,0.00"));
            else if (f.type == db::FieldType::Date || f.type == db::FieldType::DateTime)
                t.field(i).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        }
    };
    TbCtl.afterOpen = [](db::Table& t) {
        formato(t, QStringLiteral("Ini_Lot"), QStringLiteral("dd/mm/yyyy"));
        formato(t, QStringLiteral("Fim_Lot"), QStringLiteral("dd/mm/yyyy"));
        formato(t, QStringLiteral("TotDeb"), QStringLiteral("#0.00"));
        formato(t, QStringLiteral("TotCred"), QStringLiteral("#0.00"));
    };
    TbLan.afterOpen = [](db::Table& t) {
        formato(t, QStringLiteral("dat_lct"), QStringLiteral("dd/mm/yyyy"));
        formato(t, QStringLiteral("val_lct"), QStringLiteral("#,0.00"));
    };
    TbEnc.afterOpen = [](db::Table& t) {
        for (const char* campo : {"ini_enc", "fim_enc", "dle_enc"})
            formato(t, QString::fromLatin1(campo), QStringLiteral("dd/mm/yyyy"));
    };
    TbCtl.addCalculatedField(QStringLiteral("Status"), db::FieldType::Text, 50);
    // "A" shows "Aberto", "E" "Encerrado", any other status an empty text.
    TbCtl.onCalcFields = [](db::Table& t) {
        const QString sta = t.field(QStringLiteral("sta_lot")).asString();
        t.field(QStringLiteral("Status"))
            .setString(sta == QLatin1String("A")   ? QStringLiteral("Aberto")
                       : sta == QLatin1String("E") ? QStringLiteral("Encerrado")
                                                   : QString());
    };
    // TbPla's calculated "codigo" gets no calculation handler here.
    TbPla.addCalculatedField(QStringLiteral("codigo"), db::FieldType::Text, 10);
}

// ---------------------------------------------------------------------------
// Creation

ConfiguracaoEmpresa TTabEmpresa::configuracaoAtual() const {
    // Read on each call, so lugarDe follows the working configuration as it now stands.
    return ConfiguracaoDeTrabalho();
}

ConfiguracaoEmpresa ConfiguracaoNoTbEmp() {
    return ConfiguracaoDeTrabalho();
}

// Expects TabPadroes->TbEmp to stand on the company's row; false after asking the program to end
// when a table fails its check.
bool TTabEmpresa::TabEmpresaCreate() {
    db::Table& emp = TabPadroes->TbEmp;
    const int codigo = int(emp.field(QStringLiteral("cod_emp")).asInteger());

    // The company's row as a value for every reader from now on.
    AtualizaEmpresaDeTrabalho();

    // 1. The company's regime.
    TabPadroes->CarregaRegimeEmpresa(codigo);

    // 2. Company and central folders.
    const int cen = int(emp.field(QStringLiteral("cen_emp")).asInteger());
    const int mat = int(emp.field(QStringLiteral("mat_emp")).asInteger());
    const QString pastaEmpresa = PastaEmpresaModulo(codigo);
    // A central code below 1 means the company is its own central: code 5 with cen 0 puts both
    // folders at "…\Tabelas\005", with cen 1 the central at "…\001".
    const QString pastaCentral = cen >= 1 ? PastaEmpresaModulo(cen) : pastaEmpresa;
    const QString pastaSistema = DiretorioRaiz + QStringLiteral("Tabelas");

    // 3. Head office: its central folder, or its own.
    DiretorioMatriz = pastaEmpresa;
    // The head office is sought in TbEmp and the bookmark brings the cursor back, since cfg_emp is
    // read from the company's row below. Head office 2 with cen_emp 1 gives "…\001"; with cen_emp
    // 0, "…\002"; a code not found gives the central folder.
    if (mat >= 1) {
        TemMatriz = true;
        const db::Table::Bookmark volta = emp.bookmark();
        if (emp.locate(QStringLiteral("cod_emp"), {mat})) {
            const int cenMatriz = int(emp.field(QStringLiteral("cen_emp")).asInteger());
            DiretorioMatriz = PastaEmpresaModulo(cenMatriz >= 1 ? cenMatriz : mat);
        } else {
            DiretorioMatriz = pastaCentral;
        }
        emp.gotoBookmark(volta);
    } else {
        TemMatriz = false;
    }

    // 4. The configuration; the hourglass while the tables are checked.
    const ConfiguracaoEmpresa cfg(emp.field(QStringLiteral("cfg_emp")).asString());
    // The hourglass lasts until the function returns, early failures included.
    AmpulhetaTemporaria ampulheta;

    // 5. The table list.
    struct Linha {
        const char* arquivo;
        const char* dicionario;
        char pasta; // e company, c central, m head office, s system
    };
    // TbPla and TbPlaG appear twice: in the central folder ('c') and in the head office's ('m'),
    // the latter checked only when there is a head office.
    static const Linha lista[] = {
        {"TbCli", "TbCli", 'c'},       {"TbCli2", "TbCli2", 'c'},       {"TbHis", "TbHis", 'c'},
        {"TbLct", "TbLct", 'e'},       {"TbTot", "TbTot", 'e'},         {"TbCtl", "TbCtl", 'e'},
        {"TbFor", "TbFor", 'c'},       {"TbCen", "TbCen", 'c'},         {"TbPla", "TbPla", 'c'},
        {"TbPlaG", "TbPlaG", 'c'},     {"TbTit", "TbTit", 'e'},         {"TbDREM", "TbDREM", 'e'},
        {"TbDRED", "TbDRED", 'e'},     {"TbDELPAM", "TbDELPAM", 'e'},   {"TbDELPAD", "TbDELPAD", 'e'},
        {"TbReD", "TbReD", 'c'},       {"TbDOARM", "TbDOARM", 'e'},     {"TbDOARD", "TbDOARD", 'e'},
        {"TbDVCCM", "TbDVCCM", 'e'},   {"TbDVCCD", "TbDVCCD", 'e'},     {"TbDMPLM", "TbDMPLM", 'e'},
        {"TbDMPLD", "TbDMPLD", 'e'},   {"TbSitua", "TbSitua", 'c'},     {"TbBan", "TbBan", 'c'},
        {"TbNpg", "TbNpg", 'e'},       {"TbEnc", "TbEnc", 'e'},         {"TbCliEnq", "TbCliEnq", 'c'},
        {"TbCliMV", "TbCliMV", 'c'},   {"TbCliQS", "TbCliQS", 'c'},     {"TbCliFat", "TbCliFat", 'c'},
        {"TbPla", "TbPla", 'm'},       {"TbPlaG", "TbPlaG", 'm'},       {"TbIte", "TbIte", 'c'},
        {"TbPCli", "TbPCli", 'c'},     {"TbCnl", "TbCnl", 'e'},         {"TbPla2", "TbPla2", 'c'},
        {"TbPlaG2", "TbPlaG2", 'c'},   {"TBDREM2", "TBDREM2", 'e'},     {"TBDRED2", "TBDRED2", 'e'},
        {"TBDOARM2", "TBDOARM2", 'e'}, {"TBDOARD2", "TBDOARD2", 'e'},   {"TBDMPLM2", "TBDMPLM2", 'e'},
        {"TBDMPLD2", "TBDMPLD2", 'e'}, {"TBDELPAM2", "TBDELPAM2", 'e'}, {"TBDELPAD2", "TBDELPAD2", 'e'},
        {"TBDVCCM2", "TBDVCCM2", 'e'}, {"TBDVCCD2", "TBDVCCD2", 'e'},   {"TbFpg", "TbFpg", 'c'},
        {"TbSit", "TbSit", 'e'},       {"TbCep", "TbCep", 's'},         {"TbUniDMed", "TbUnidMed", 'c'},
        {"TbISS", "TbISS", 'e'},       {"TbISSIte", "TbISSIte", 'e'},   {"TbLsi", "TbLsi", 'e'},
        {"TbLei", "TbLei", 'e'},       {"TbDFCM", "TbDFCM", 'e'},       {"TbDFCD", "TbDFCD", 'e'},
        {"TbDFCM2", "TbDFCM2", 'e'},   {"TbDFCD2", "TbDFCD2", 'e'},
        // The client and supplier windows register these two: they exist
        // from the first opening, as every table of the company does.
        {"TbCor", "TbCor", 'c'},       {"TbISSD", "TbISSD", 'e'},
    };
    TabelasDaEmpresa.clear();
    for (const Linha& l : lista) {
        TabelaDaEmpresa t;
        t.arquivo = QString::fromLatin1(l.arquivo);
        t.nomeDicionario = QString::fromLatin1(l.dicionario);
        // Any letter other than e, c and m selects the system folder.
        t.pasta = l.pasta == 'e'   ? pastaEmpresa
                  : l.pasta == 'c' ? pastaCentral
                  : l.pasta == 'm' ? DiretorioMatriz
                                   : pastaSistema;
        t.habilitada = l.pasta != 'm' || TemMatriz;
        TabelasDaEmpresa.append(t);
    }

    // 6. Every enabled table exists with the current structure.
    const bool liberar = manutencao();
    for (const TabelaDaEmpresa& t : std::as_const(TabelasDaEmpresa)) {
        if (!t.habilitada)
            continue;
        // The first failed check asks the program to end and stops; the tables after it go
        // unchecked.
        if (!verifica(t.arquivo, t.nomeDicionario, t.pasta)) {
            SolicitaTermino();
            return false;
        }
        if (liberar)
            limpaAssinaturas(t.arquivo, t.nomeDicionario, t.pasta);
    }

    // 7. The working batch's own table.
    const QString loteAtual = LoteAtual;
    // The batch table is checked against TbLcl's dictionary in the company folder, only when a
    // batch is set.
    if (!loteAtual.isEmpty() && !verifica(NomeTabelaLote(loteAtual), QStringLiteral("TbLcl"), pastaEmpresa)) {
        SolicitaTermino();
        return false;
    }

    // The batches show their totals, looked up in the company's TbTot.
    TbCtl.addLookupField(QStringLiteral("TotDeb"), db::FieldType::Money, pastaEmpresa,
                         QStringLiteral("TbTot"), QStringLiteral("COD_TOT"), QStringLiteral("NUM_LOT"),
                         QStringLiteral("DEB_TOT"));
    TbCtl.addLookupField(QStringLiteral("TotCred"), db::FieldType::Money, pastaEmpresa,
                         QStringLiteral("TbTot"), QStringLiteral("COD_TOT"), QStringLiteral("NUM_LOT"),
                         QStringLiteral("CRE_TOT"));

    // 8.
    TbLct.setDatabaseName(DiretorioEmpresa);
    TbLcl.setDatabaseName(DiretorioEmpresa);

    // 9. Check digits filled in once for the companies that use them.
    if (cfg.usaDigitoVerificador())
        preencheDigitos(cfg, pastaCentral);

    // 10.-11. TbLcl named after the working batch, as every other component
    // after its table: a table is found where the company's settings put it
    // by whoever takes the component, not only once a window has opened it.
    TbLcl.close();
    TbLcl.setTableName(NomeTabelaLote(loteAtual));
    colocaNosLugares();
    // The menu refresh has no default: without an installed service nothing runs.
    if (servicos().atualizaMenus)
        servicos().atualizaMenus();
    MostraStatus(QString());
    return true;
}

// Fills only when no account has Dig_Pla above 0: one filled account counts as done. Each account
// gets the digit of Cdr_Pla, then each entry the digits of CRD_LCT and CRC_LCT. A refused chart
// edit skips the entries too; a refused entry edit stops only the remaining entries. Both tables
// end closed.
void TTabEmpresa::preencheDigitos(const ConfiguracaoEmpresa& cfg, const QString& central) {
    TbPla.close();
    TbPla.setDatabaseName(central);
    // The chart is opened on the file of the chart choice in the central folder given.
    TbPla.setTableName(cfg.planoSecundario() ? QStringLiteral("TbPla2.db") : QStringLiteral("TbPla.db"));
    TbPla.open();
    TbPla.setIndexFieldNames(QStringLiteral("CDE_PLA"));
    TbPla.refresh();
    bool temDigito = false;
    for (TbPla.first(); !TbPla.eof(); TbPla.next())
        if (TbPla.field(QStringLiteral("Dig_Pla")).asInteger() > 0) {
            temDigito = true;
            break;
        }
    // A lock refused by the operator gives up the rest silently.
    bool desistiu = false;
    if (!temDigito) {
        for (TbPla.first(); !TbPla.eof() && !desistiu; TbPla.next()) {
            if (TbPla.edit() != db::EditResult::Granted) {
                desistiu = true;
                break;
            }
            TbPla.field(QStringLiteral("Dig_Pla"))
                .setInteger(DigitoVerificador(int(TbPla.field(QStringLiteral("Cdr_Pla")).asInteger())));
            TbPla.post();
        }
        if (!desistiu) {
            TbLct.close();
            TbLct.setDatabaseName(DiretorioEmpresa);
            TbLct.open();
            TbLct.setIndexFieldNames(QStringLiteral("NUM_LCT"));
            TbLct.refresh();
            for (TbLct.first(); !TbLct.eof(); TbLct.next()) {
                if (TbLct.edit() != db::EditResult::Granted)
                    break;
                TbLct.field(QStringLiteral("DDV_LCT"))
                    .setInteger(DigitoVerificador(int(TbLct.field(QStringLiteral("CRD_LCT")).asInteger())));
                TbLct.field(QStringLiteral("DCV_LCT"))
                    .setInteger(DigitoVerificador(int(TbLct.field(QStringLiteral("CRC_LCT")).asInteger())));
                TbLct.post();
            }
        }
    }
    TbPla.setIndexFieldNames(QStringLiteral("CDE_PLA"));
    TbPla.refresh();
    TbPla.first();
    TbPla.close();
    TbLct.close();
}

// ---------------------------------------------------------------------------
// Running totals

bool TTabEmpresa::totalizaLinha(const QString& codigo, const QString& lote) {
    // Sums VAL_LCT over TbLct rows whose column is neither empty nor null, limited to the batch
    // when one is given.
    const auto soma = [&](const char* coluna) {
        db::Query q;
        q.setName(QStringLiteral("QTotais"));
        q.setDatabaseName(DiretorioEmpresa);
        // The column is pasted into the text; only the constant column names below are passed.
        q.addLine(QStringLiteral("SELECT SUM(VAL_LCT) TOT FROM TBLCT WHERE %1 <> \"\" AND NOT %1 IS NULL")
                      .arg(QLatin1String(coluna)));
        if (!lote.isEmpty()) {
            q.addLine(QStringLiteral("AND LOT_LCT = :LOTE"));
            q.setParam(QStringLiteral("LOTE"), lote);
        }
        q.open();
        Money total = q.field(QStringLiteral("TOT")).asMoney();
        // A batch's row also covers the rows of the batch's own table.
        const QString tabelaLote = NomeTabelaLote(lote);
        if (!lote.isEmpty() && db::Database::instance().exists(DiretorioEmpresa, tabelaLote)) {
            db::Query t;
            t.setName(QStringLiteral("QTotais"));
            t.setDatabaseName(DiretorioEmpresa);
            t.addLine(QStringLiteral("SELECT SUM(VAL_LCT) TOT FROM %2 WHERE %1 <> \"\" AND NOT %1 IS NULL")
                          .arg(QLatin1String(coluna), tabelaLote));
            t.open();
            total += t.field(QStringLiteral("TOT")).asMoney();
        }
        return total;
    };

    // Look-up and creation of the row in one write unit: two stations never
    // both append the company's row (its blank code is not kept unique).
    db::WriteUnit unidade(DiretorioEmpresa);
    // Credits come from the rows with CFC_LCT set, debits from those with CFD_LCT set.
    const Money credito = soma("CFC_LCT");
    const Money debito = soma("CFD_LCT");
    // An already set folder is kept; only an empty one defaults to the company folder.
    if (!TbTot.isOpen()) {
        if (TbTot.databaseName().isEmpty())
            TbTot.setDatabaseName(DiretorioEmpresa);
        TbTot.open();
    }
    TbTot.setIndexFieldNames(QStringLiteral("COD_TOT"));
    TbTot.refresh();
    // A missing row is appended with this code; the empty code is the whole company's row.
    if (TbTot.findKey({codigo})) {
        if (TbTot.edit() != db::EditResult::Granted)
            return false; // the lock was refused: the totals stay as they were
    } else {
        TbTot.append();
        TbTot.field(QStringLiteral("COD_TOT")).setString(codigo);
    }
    TbTot.field(QStringLiteral("CRE_TOT")).setMoney(credito);
    TbTot.field(QStringLiteral("DEB_TOT")).setMoney(debito);
    // A failed post is cancelled, giving back the edit, and rethrown before the commit is reached.
    try {
        TbTot.post();
    } catch (...) {
        TbTot.cancel();
        throw;
    }
    unidade.commit();
    return true;
}

void TTabEmpresa::AtualizaTotais() {
    // Nothing is recomputed unless the company's configuration asks for it.
    if (!configuracaoAtual().recalculaTotais())
        return;
    // The company-wide row comes first; a refused lock on it skips the batch row.
    if (!totalizaLinha(QString(), QString()))
        return;
    const QString lote = LoteAtual;
    // The batch row is keyed by the batch text and covers that batch's entries, its own table's
    // included.
    if (!lote.isEmpty())
        totalizaLinha(lote, lote);
}

// ---------------------------------------------------------------------------
// The running module

bool CriaTabEmpresa() {
    // Any earlier module is freed first, so at most one exists.
    LiberaTabEmpresa();
    TabEmpresa = new TTabEmpresa;
    // The hook reads the global on each call, so it answers no company once the module is freed.
    EmpresaDoComponenteDaEmpresa = [](const QString& nome) -> std::optional<int> {
        return TabEmpresa ? TabEmpresa->empresaDoComponente(nome) : std::nullopt;
    };
    if (!TabEmpresa->TabEmpresaCreate()) {
        // On failure the module is freed and TabEmpresa is left null.
        LiberaTabEmpresa();
        return false;
    }
    return true;
}

bool RecriaTabEmpresa() {
    // The table registry is rebuilt around the module whether creation succeeded or not.
    DestroiRegistroTabelas();
    const bool feito = CriaTabEmpresa();
    CriaRegistroTabelas();
    return feito;
}

void LiberaTabEmpresa() {
    // Deleting null does nothing, so this may be called with no module.
    delete TabEmpresa;
    TabEmpresa = nullptr;
}
