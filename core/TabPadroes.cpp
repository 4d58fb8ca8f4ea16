/*
 * Starts the program's system data module and keeps it serving the rest of the program.
 * TabPadroesCreate installs the semaphore, printer, signature and open-table services, writes and
 * opens the data dictionary, checks the structure of the system-folder tables, makes sure a first
 * operator exists, then opens the operator, log, company and level tables and loads a query of
 * index descriptions. The TbEmp and TbOpr events take the semaphore lock before an insert or edit
 * (and, for TbOpr, a delete) and release it after a post, cancel or delete. The free functions
 * create and destroy the module through the global TabPadroes and position its shared rows for
 * other code.
 */
#include "core/TabPadroes.h"

#include "core/Assinaturas.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/Descricoes.h"
#include "core/Estrutura.h"
#include "core/Impressora.h"
#include "core/Inicio.h"
#include "core/OperadorLogado.h"
#include "core/Periodo.h"
#include "core/RegistroTabelas.h"
#include "core/Rotinas.h"
#include "core/SelecaoEmpresa.h"
#include "core/Semaforo.h"
#include "core/Senhas.h"
#include "core/TabEmpresa.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"

#include <QDate>

// The running module; set by CriaTabPadroes and cleared by DestroiTabPadroes, or by the destructor
// when it still points at the object being destroyed.
TTabPadroes* TabPadroes = nullptr;
// Set from outside; the semaphore service asks it for any name that is not one of this module's
// components, and gets nothing while it is empty.
std::function<std::optional<int>(const QString& nome)> EmpresaDoComponenteDaEmpresa;

namespace {

// Suffix of every message for a failure that ends the start.
const QString FimDaAplicacao = QStringLiteral(". Impossível continuar a aplicação!");

// Every component of this module has its table in this folder: DiretorioRaiz joined with
// "Tabelas".
QString pastaSistema() {
    return paths::join(DiretorioRaiz, QStringLiteral("Tabelas"));
}

// The components of this module by name.
struct Componente {
    const char* nome;
    db::Table TTabPadroes::*membro;
};
// Thirteen name-to-member pairs; componente and nomeDoComponente go through this list, so a member
// left out of it cannot be found by name.
const Componente Componentes[] = {
    {"TbEmp", &TTabPadroes::TbEmp},           {"TbOpr", &TTabPadroes::TbOpr},
    {"TbNiv", &TTabPadroes::TbNiv},           {"TbMod", &TTabPadroes::TbMod},
    {"TbStr", &TTabPadroes::TbStr},           {"TbStrD", &TTabPadroes::TbStrD},
    {"TbVerEstru", &TTabPadroes::TbVerEstru}, {"TbOprLog", &TTabPadroes::TbOprLog},
    {"TbOprLog1", &TTabPadroes::TbOprLog1},   {"TbCTD", &TTabPadroes::TbCTD},
    {"TbJur", &TTabPadroes::TbJur},           {"TbGiaPai", &TTabPadroes::TbGiaPai},
    {"TbRamAtiv", &TTabPadroes::TbRamAtiv},
};

// Trims the name, then compares it without regard to case, so " tbemp " finds TbEmp.
const Componente* componentePorNome(const QString& nome) {
    const QString procurado = nome.trimmed();
    for (const Componente& c : Componentes)
        if (procurado.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The components of this module, as the semaphore names them.
bool componenteDoSistema(const QString& nome) {
    // A name found here is given company 0 by the semaphore service.
    return componentePorNome(nome) != nullptr;
}

// A missing folder, a missing table and a db::Error all give false, so callers treat a table they
// cannot reach as absent.
bool tabelaExiste(const QString& pasta, const QString& arquivo) {
    try {
        return paths::exists(pasta) && db::Database::instance().exists(pasta, arquivo);
    } catch (const db::Error&) {
        return false;
    }
}

} // namespace

// Locks are taken before insert and edit and released after post, cancel and delete, so a
// cancelled edit also releases the lock its edit took.
TTabPadroes::TTabPadroes() {
    TbEmp.afterOpen = [this](db::Table& t) { TbEmpAfterOpen(t); };
    TbEmp.beforeInsert = [this](db::Table& t) { TbEmpBeforeEdit(t); };
    TbEmp.beforeEdit = [this](db::Table& t) { TbEmpBeforeEdit(t); };
    TbEmp.afterPost = [this](db::Table& t) { TbEmpAfterPost(t); };
    TbEmp.afterCancel = [this](db::Table& t) { TbEmpAfterPost(t); };
    TbEmp.afterDelete = [this](db::Table& t) { TbEmpAfterPost(t); };

    TbOpr.afterOpen = [this](db::Table& t) { TbOprAfterOpen(t); };
    TbOpr.beforeInsert = [this](db::Table& t) { TbOprBeforeEdit(t); };
    TbOpr.beforeEdit = [this](db::Table& t) { TbOprBeforeEdit(t); };
    TbOpr.beforeDelete = [this](db::Table& t) { TbOprBeforeEdit(t); };
    TbOpr.afterPost = [this](db::Table& t) { TbOprAfterPost(t); };
    TbOpr.afterCancel = [this](db::Table& t) { TbOprAfterPost(t); };
    TbOpr.afterDelete = [this](db::Table& t) { TbOprAfterPost(t); };

    QDesCampo.setName(QStringLiteral("QDesCampo"));
}

// The semaphore services are cleared every time; the readers only once instalaLeitores has run, so
// a module that never started leaves the other services' installations as they are.
TTabPadroes::~TTabPadroes() {
    InstalaServicosSemaforo({});
    if (leitoresInstalados_) {
        DefineLeitorImpressoraOperador({});
        InstalaNomeOperadorAssinatura({});
        InstalaServicosRegistroTabelas({});
    }
    if (TabPadroes == this)
        TabPadroes = nullptr;
}

// ---- Start sequence -----------------------------------------------------------

bool TTabPadroes::abreDicionario(db::Table& tabela, const QString& arquivo, const QString& faltando,
                                 const QString& status, const QString& falha) {
    // A missing table shows `faltando` and fails before anything is opened.
    if (!tabelaExiste(pastaSistema(), arquivo)) {
        msg::information(faltando);
        return false;
    }
    tabela.setDatabaseName(pastaSistema());
    // With ModoLiberar set, the table's .db file is checked first, and a failed check stops the
    // open.
    if (ModoLiberar != 0 &&
        !CheckTable(DiretorioRaiz + QStringLiteral("Tabelas\\") + arquivo + QStringLiteral(".db"),
                    DiretorioRaiz, QStringLiteral("QV")))
        return false;
    return abreTabela(tabela, arquivo, status, falha);
}

bool TTabPadroes::abreTabela(db::Table& tabela, const QString& arquivo, const QString& status,
                             const QString& falha) {
    // Shows the status, points the component at the system folder and opens it; any std::exception
    // is reported with `falha` and gives false.
    MostraStatus(status);
    try {
        tabela.setDatabaseName(pastaSistema());
        tabela.setTableName(arquivo);
        tabela.open();
    } catch (const std::exception& e) {
        TrataErro(falha, e);
        return false;
    }
    return true;
}

// The steps run in order and each fatal failure returns at once, leaving the steps after it
// undone; the caller destroys the module on false.
bool TTabPadroes::TabPadroesCreate() {
    // Requests the end of the program and yields the false that every fatal branch returns.
    const auto termina = [] {
        SolicitaTermino();
        return false;
    };
    VersaoPrograma = VersaoDoPrograma();
    AmpulhetaTemporaria ampulheta;
    // Installed before any table is opened, so they are already in place for the locks the TbOpr
    // events take later in this sequence.
    instalaServicosSemaforo();
    instalaLeitores();

    // The dictionary the program ships goes into the system folder first: an
    // empty folder gets it whole, an older one its new version.
    try {
        // A failure here is only reported; the open of TbStr below decides whether the start can
        // go on.
        GravaDicionario(pastaSistema(), DicionarioDoPrograma());
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Não foi possível gravar o Dicionário de Dados em ") + DiretorioRaiz +
                      QStringLiteral("Tabelas."),
                  e);
    }

    const QString dicionarioFaltando = QStringLiteral("Não foi possível localizar Dicionário de Dados em ") +
                                       DiretorioRaiz +
                                       QStringLiteral("Tabelas.\r\n Impossível continuar a aplicação!");
    if (!abreDicionario(TbStr, QStringLiteral("TbStr"), dicionarioFaltando,
                        QStringLiteral("Abrindo Dicionário de Dados"),
                        QStringLiteral("Não foi possível abrir Dicionário de Dados") + FimDaAplicacao))
        return termina();
    // The row of the dictionary's own table carries the version this program
    // wrote; other programs of the suite may keep rows of their own versions.
    if (!TbStr.findKey({QStringLiteral("TBSTR")}))
        TbStr.first();
    // When the "TBSTR" row is missing, the version is read from the first row.
    VersaoDicionario = int32_t(TbStr.field(QStringLiteral("ver_str")).asInteger());

    if (!abreDicionario(TbStrD, QStringLiteral("TbStrD"), dicionarioFaltando,
                        QStringLiteral("Abrindo Dicionário de Dados Detalhe"),
                        QStringLiteral("Não foi possível abrir Dicionário de Dados Detalhe") +
                            FimDaAplicacao))
        return termina();

    if (!abreDicionario(TbMod, QStringLiteral("TbMod"),
                        QStringLiteral("Não foi possível localizar Cadastro de Módulos em ") + DiretorioRaiz +
                            QStringLiteral("Tabelas.\r\n Impossível continuar a aplicação!"),
                        QStringLiteral("Abrindo Cadastro de Módulos"),
                        QStringLiteral("Não foi possível abrir Cadastro de Módulos") + FimDaAplicacao))
        return termina();

    // Another station starting at the same moment may create it first.
    if (!tabelaExiste(pastaSistema(), QStringLiteral("TbVerEstru")) &&
        !CriaTabela(QStringLiteral("TbVerEstru"), DiretorioRaiz + QStringLiteral("Tabelas"), DiretorioRaiz,
                    QString(), false) &&
        !tabelaExiste(pastaSistema(), QStringLiteral("TbVerEstru"))) {
        msg::error(QStringLiteral("Erro de criação de") + DescricaoTabela(QStringLiteral("TbVerEstru")) +
                   QStringLiteral("\r\nCaminho:") + DiretorioRaiz + QStringLiteral("Tabelas") +
                   QStringLiteral("\r\nVerifique se o caminho é valido e se há espaço suficiente em disco."
                                  "\r\nA aplicação será terminada"));
        return termina();
    }
    // No missing-table message is needed, since the table was ensured just above.
    if (!abreDicionario(TbVerEstru, QStringLiteral("TbVerEstru"), QString(),
                        QStringLiteral("Abrindo Tabelas Verificadas"),
                        QStringLiteral("Não foi possível abrir Tabelas Verificadas") + FimDaAplicacao))
        return termina();

    const QString pastaTabelas = DiretorioRaiz + QStringLiteral("Tabelas\\");
    const bool liberar = PrimeiroArgumento() == QLatin1String("LIBERAR");
    // On an empty data folder the operators table is created below, not
    // re-created: its first operator needs no word.
    const bool operadoresExistiam = tabelaExiste(pastaSistema(), QStringLiteral("TbOpr"));
    // TbRamAtiv last: the client window reads it from the first start.
    for (const char* nome : {"TbOpr", "TbOprLog", "TbEmp", "TbCtd", "TbNiv", "TbJur", "TbGiaPai", "TbOrg",
                             "TbCae", "TbCnae", "TbNat", "TbRamAtiv"}) {
        const QString tabela = QString::fromLatin1(nome);
        if (!VerificaEstrutura(tabela, tabela, pastaTabelas, DiretorioRaiz))
            return termina();
        if (liberar) {
            try {
                LimpaAssinaturas(tabela, tabela, pastaTabelas, DiretorioRaiz);
            } catch (const std::exception& e) {
                TrataErro(QStringLiteral("Não foi possível liberar as assinaturas de ") +
                              DescricaoTabela(tabela),
                          e);
            }
        }
    }

    const QString descricaoOpr = DescricaoTabela(QStringLiteral("TbOpr"));
    if (!abreTabela(TbOpr, QStringLiteral("TbOpr.db"), QStringLiteral("Abrindo ") + descricaoOpr,
                    QStringLiteral("Não foi possível abrir ") + descricaoOpr + FimDaAplicacao))
        return termina();
    try {
        // Warns only when an operator was added to a table that already existed, that is, one that
        // was present but empty; an exception here ends the start.
        if (criaOperadorPadrao() && operadoresExistiam)
            msg::warning(descricaoOpr + QStringLiteral(" foi criado novamente.\r\n"
                                                       "Somente operador Zuvaru está disponível."));
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Não foi possível abrir ") + descricaoOpr + FimDaAplicacao, e);
        return termina();
    }

    const QString descricaoLog = DescricaoTabela(QStringLiteral("TbOprLog"));
    // TbOprLog and TbOprLog1 both open the operators' log table, one by the bare name and one by
    // the name with ".db".
    const struct {
        db::Table* tabela;
        QString arquivo;
        QString descricao;
    } abertas[] = {
        {&TbOprLog, QStringLiteral("TbOprLog"), descricaoLog},
        {&TbOprLog1, QStringLiteral("TbOprLog.db"), descricaoLog},
        {&TbEmp, QStringLiteral("TbEmp.db"), DescricaoTabela(QStringLiteral("TbEmp"))},
        {&TbNiv, QStringLiteral("TbNiv.db"), DescricaoTabela(QStringLiteral("TbNiv"))},
    };
    for (const auto& a : abertas)
        if (!abreTabela(*a.tabela, a.arquivo, QStringLiteral("Abrindo ") + a.descricao,
                        QStringLiteral("Não foi possível abrir ") + a.descricao + FimDaAplicacao))
            return termina();

    // These three are only pointed at their tables here, not opened.
    TbJur.setDatabaseName(pastaSistema());
    TbJur.setTableName(QStringLiteral("TbJur.db"));
    TbCTD.setDatabaseName(pastaSistema());
    TbCTD.setTableName(QStringLiteral("TbCTD"));
    TbGiaPai.setDatabaseName(pastaSistema());
    TbGiaPai.setTableName(QStringLiteral("TbGiaPai"));

    // Closed and cleared before its lines are added, so a new creation never appends to an earlier
    // statement.
    QDesCampo.close();
    QDesCampo.setDatabaseName(pastaTabelas);
    QDesCampo.clearSql();
    QDesCampo.addLine(QStringLiteral("SELECT Cabec.Tab_Str, Detal.Cam_Str, Detal.Des_Str"));
    QDesCampo.addLine(
        QStringLiteral("FROM TbStr Cabec left join TbStrD Detal ON Cabec.Tab_Str = Detal.Tab_Str"));
    // Keeps only detail rows whose Tip_Str is "I", for the two application values named below.
    QDesCampo.addLine(QStringLiteral("WHERE ( Detal.Tip_Str = \"I\") and"));
    QDesCampo.addLine(
        QStringLiteral("      ( Cabec.Apl_Str = \"QUORVALINDETO\" OR Apl_Str = \"GENERICO\" )"));
    QDesCampo.addLine(QStringLiteral("ORDER BY Tab_Str"));
    // A failure is logged with the statement's text and reported but does not end the start.
    try {
        QDesCampo.open();
    } catch (const std::exception& e) {
        GravaErroSQL(QDesCampo.name(), QStringLiteral("TabPadroes"), QDesCampo.sqlText());
        TrataErro(QStringLiteral("Não foi possível carregar descrição de índices."), e);
    }

    MostraStatus(QString());
    return true;
}

// True only when it added the operator; false when rows already exist or the append or post fails.
bool TTabPadroes::criaOperadorPadrao() {
    // Checked again inside the write unit: of two stations starting on an
    // empty table only the first creates the operator.
    db::WriteUnit unidade(pastaSistema());
    // Refreshed inside the unit so the count includes rows another station has just written.
    TbOpr.refresh();
    if (TbOpr.recordCount() > 0) {
        unidade.commit();
        TbOpr.first();
        return false;
    }
    if (!TbOpr.append())
        return false;
    // Month and two-digit year of today: March 2024 gives "03" and "24".
    const QDate hoje = QDate::currentDate();
    TbOpr.field(QStringLiteral("cod_opr")).setInteger(1);
    TbOpr.field(QStringLiteral("nom_opr")).setString(NomeOperadorPadrao());
    // The initial password comes from the program's settings and is kept only as a hash.
    TbOpr.field(QStringLiteral("sen_opr"))
        .setString(senhas::gera(SenhaInicialOperador().trimmed().toUpper()));
    TbOpr.field(QStringLiteral("niv_opr")).setInteger(0);
    TbOpr.field(QStringLiteral("emp_opr")).setInteger(0);
    TbOpr.field(QStringLiteral("lpt_opr")).setString(QStringLiteral("LPT1"));
    TbOpr.field(QStringLiteral("mes_opr")).setString(hoje.toString(QStringLiteral("MM")));
    TbOpr.field(QStringLiteral("ano_opr")).setString(hoje.toString(QStringLiteral("yy")));
    // A failed post cancels the appended row and leaves the unit uncommitted.
    if (!TbOpr.post()) {
        TbOpr.cancel();
        return false;
    }
    unidade.commit();
    return true;
}

void TTabPadroes::instalaServicosSemaforo() {
    ServicosSemaforo servicos;
    // A system component gives 0; any other name goes to the company module's function, and
    // nothing comes back when that function is not set.
    servicos.empresaDoComponente = [](const QString& nome) -> std::optional<int> {
        if (componenteDoSistema(nome))
            return 0;
        if (EmpresaDoComponenteDaEmpresa)
            return EmpresaDoComponenteDaEmpresa(nome);
        return std::nullopt;
    };
    // Answers by lookup, without moving TbOpr; a null code means no operator has that code, which
    // gives nothing.
    servicos.operador = [this](int codigo) -> std::optional<OperadorSemaforo> {
        if (!TbOpr.isOpen())
            return std::nullopt;
        const QString campos = QStringLiteral("cod_opr");
        const QVariant nome = TbOpr.lookup(campos, {codigo}, QStringLiteral("nom_opr"));
        if (TbOpr.lookup(campos, {codigo}, QStringLiteral("cod_opr")).isNull())
            return std::nullopt;
        return OperadorSemaforo{nome.toString(),
                                TbOpr.lookup(campos, {codigo}, QStringLiteral("dep_opr")).toString(),
                                TbOpr.lookup(campos, {codigo}, QStringLiteral("fon_opr")).toString()};
    };
    InstalaServicosSemaforo(servicos);
}

void TTabPadroes::instalaLeitores() {
    leitoresInstalados_ = true;
    // Builds the printer settings from the logged operator's row, read through a cursor of its
    // own; a missing row or any exception gives nothing.
    DefineLeitorImpressoraOperador([]() -> std::optional<ImpressoraOperador> {
        try {
            const std::unique_ptr<db::Table> linha = LinhaDoOperadorLogado();
            if (!linha)
                return std::nullopt;
            const auto c = [&](const char* nome) { return linha->field(QString::fromLatin1(nome)).asString(); };
            return ImpressoraOperador{c("imp_opr"), c("lpt_opr"), c("adr_opr"), c("spi_opr"), c("vei_opr")};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });

    // Looked up without moving TbOpr: the signature check runs while a
    // window may be working on the operators' rows.
    InstalaNomeOperadorAssinatura([this](int codigo) -> std::optional<QString> {
        try {
            if (!TbOpr.isOpen())
                return std::nullopt;
            const QString campos = QStringLiteral("cod_opr");
            if (TbOpr.lookup(campos, {codigo}, campos).isNull())
                return std::nullopt;
            return TbOpr.lookup(campos, {codigo}, QStringLiteral("nom_opr")).toString();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });

    // The company data module is rebuilt at every company change: its
    // components are looked up at each call.
    ServicosRegistroTabelas registro;
    // A null table gets an empty description.
    registro.descricaoTabela = [](db::Table* tabela) {
        return tabela ? DescricaoTabelaDe(*tabela) : QString();
    };
    // Maps a component to the component named with "_x" appended ("TbEmp" asks for "TbEmp_x"),
    // first in this module and then in the company module.
    registro.tabelaExcluidos = [this](db::Table* tabela) -> db::Table* {
        // Matched by address, so a table that is not one of this module's members falls through to
        // the company module.
        const QString nome = nomeDoComponente(tabela);
        if (!nome.isEmpty())
            return componente(nome + QStringLiteral("_x"));
        if (TabEmpresa) {
            const QString daEmpresa = TabEmpresa->nomeDoComponente(tabela);
            if (!daEmpresa.isEmpty())
                return TabEmpresa->componente(daEmpresa + QStringLiteral("_x"));
        }
        return nullptr;
    };
    InstalaServicosRegistroTabelas(registro);
}

db::Table* TTabPadroes::componente(const QString& nome) {
    const Componente* c = componentePorNome(nome);
    // Reaches the member of this object through the pointer-to-member stored in the list.
    return c ? &(this->*c->membro) : nullptr;
}

// Compares addresses, not names: a copy or any other table with the same file gives an empty name.
QString TTabPadroes::nomeDoComponente(const db::Table* tabela) const {
    for (const Componente& c : Componentes)
        if (&(this->*c.membro) == tabela)
            return QString::fromLatin1(c.nome);
    return {};
}

// ---- Table events ---------------------------------------------------------------

void TTabPadroes::TbEmpAfterOpen(db::Table& t) {
    // Formats are set only for fields the open table has; a company code of 7 shows as "007".
    if (t.fieldIndex(QStringLiteral("cod_emp")) >= 0)
        t.field(QStringLiteral("cod_emp")).setDisplayFormat(QStringLiteral("000"));
    if (t.fieldIndex(QStringLiteral("dba_emp")) >= 0)
        t.field(QStringLiteral("dba_emp")).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
}

// A refused lock throws db::Abort, which stops the insert or edit before it starts.
void TTabPadroes::TbEmpBeforeEdit(db::Table&) {
    if (!TravaTabelas({QStringLiteral("TbEmp")}))
        throw db::Abort();
}

// Releases the lock first, then acts only on a stored row (rowId not 0) of the working company.
void TTabPadroes::TbEmpAfterPost(db::Table& t) {
    DestravaTabelas({QStringLiteral("TbEmp")});
    if (t.rowId() == 0 || t.field(QStringLiteral("cod_emp")).asInteger() != CodigoEmpresa)
        return;
    // The working company's row was saved: its captured value follows.
    AtualizaEmpresaDeTrabalho();
    const ConfiguracaoEmpresa cfg(t.field(QStringLiteral("Cfg_Emp")).asString());
    // The management chart is switched on only when the configuration asks for it and a company
    // folder is set.
    const bool gerencial = cfg.usaPlanoGerencial() && !DiretorioEmpresa.trimmed().isEmpty();
    if (habilitaPlanoGerencial)
        habilitaPlanoGerencial(gerencial);
}

void TTabPadroes::TbOprAfterOpen(db::Table& t) {
    if (t.fieldIndex(QStringLiteral("nas_opr")) >= 0)
        t.field(QStringLiteral("nas_opr")).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
}

void TTabPadroes::TbOprBeforeEdit(db::Table& t) {
    // The code and bookmark are taken before the lock so the row can be found again after the
    // index change below.
    const qint64 codigo = t.field(QStringLiteral("cod_opr")).asInteger();
    const db::Table::Bookmark marca = t.bookmark();
    if (!TravaTabelas({QStringLiteral("TbOpr")}))
        throw db::Abort();
    // Back on the same row under the name index, which the table keeps; found
    // again by its code, which no save of the card changes (its hash does).
    t.setIndexFieldNames(QStringLiteral("nom_opr;sen_opr"));
    if (!(marca.isValid() && t.gotoBookmark(marca)))
        t.locate(QStringLiteral("cod_opr"), {codigo});
}

void TTabPadroes::TbOprAfterPost(db::Table&) {
    DestravaTabelas({QStringLiteral("TbOpr")});
}

// ---- Services -----------------------------------------------------------------------

void TTabPadroes::CarregaRegimeEmpresa(int codigoEmpresa) {
    // Does nothing when TbEmp is closed or the company is not found; the values set by an earlier
    // call then stay.
    if (!TbEmp.isOpen() || !TbEmp.locate(QStringLiteral("cod_emp"), {codigoEmpresa}))
        return;
    const ConfiguracaoEmpresa cfg(TbEmp.field(QStringLiteral("cfg_emp")).asString());
    // Any profit type other than 'R' is taken as 'P'.
    TipoLucroEmpresa = cfg.tipoLucro() == QChar('R') ? QChar('R') : QChar('P');
    LucroReal = TipoLucroEmpresa == QChar('R');
    const QString tipo = TbEmp.field(QStringLiteral("tip_emp")).asString();
    // An empty company type gives a null character.
    TipoEmpresa = tipo.isEmpty() ? QChar() : tipo.at(0);
}

// Adds `valor` to the debit side for "D" or the credit side for "C" of the totals row keyed by the
// batch, the empty key standing for the whole company. A "D" of 100 on a deb_tot of 250 leaves
// 350.
bool TTabPadroes::AtualizaTotaisLote(const QString& lado, const QString& lote, Money valor) {
    const QString falha = QStringLiteral("Não foi possível atualizar os totais!");
    QString numero = lote.trimmed();
    // A bare "/" counts as no batch, so the company row is used and TbCtl is not consulted.
    if (numero == QLatin1String("/"))
        numero.clear();
    try {
        if (!numero.isEmpty()) {
            db::Table ctl;
            ctl.setDatabaseName(DiretorioEmpresa);
            ctl.setTableName(QStringLiteral("TbCtl"));
            ctl.open();
            // A batch that is not in TbCtl stops the update before any lock is taken.
            if (!ctl.locate(QStringLiteral("num_lot"), {numero})) {
                msg::information(QStringLiteral("Lote não encontrado: ") + lote);
                return false;
            }
        }
    } catch (const db::Error&) {
        msg::information(falha);
        return false;
    }

    // The TbTot lock is held from here until the release below, on every path, including those
    // that raise db::Error.
    if (!TravaTabelas({QStringLiteral("TbTot")})) {
        msg::information(falha);
        return false;
    }
    bool feito = false;
    try {
        db::Table tot;
        tot.setDatabaseName(DiretorioEmpresa);
        tot.setTableName(QStringLiteral("TbTot"));
        tot.open();
        // The row is created and added to in one write unit: two stations
        // never create the same totals row twice.
        db::WriteUnit unidade(DiretorioEmpresa);
        // The index is set before the refresh and the search, so findKey searches by cod_tot.
        tot.setIndexFieldNames(QStringLiteral("cod_tot"));
        tot.refresh();
        // A missing row is created with both sides at zero and then edited like an existing one.
        if (!tot.findKey({numero})) {
            tot.append();
            tot.field(QStringLiteral("cod_tot")).setString(numero);
            tot.field(QStringLiteral("deb_tot")).setMoney(Money());
            tot.field(QStringLiteral("cre_tot")).setMoney(Money());
            tot.post();
        }
        // A side other than "D" or "C" posts the row unchanged and still counts as done; a refused
        // edit leaves it undone and shows the message.
        if (tot.edit() == db::EditResult::Granted) {
            if (lado == QLatin1String("D"))
                tot.field(QStringLiteral("deb_tot"))
                    .setMoney(tot.field(QStringLiteral("deb_tot")).asMoney() + valor);
            else if (lado == QLatin1String("C"))
                tot.field(QStringLiteral("cre_tot"))
                    .setMoney(tot.field(QStringLiteral("cre_tot")).asMoney() + valor);
            tot.post();
            unidade.commit();
            feito = true;
        }
    } catch (const db::Error&) {
        feito = false;
    }
    DestravaTabelas({QStringLiteral("TbTot")});
    if (!feito)
        msg::information(falha);
    return feito;
}

// ---- Module reference ---------------------------------------------------------------

bool CriaTabPadroes() {
    // Any earlier module is destroyed first; on a failed creation the new one is deleted too,
    // leaving TabPadroes null.
    DestroiTabPadroes();
    TabPadroes = new TTabPadroes;
    if (!TabPadroes->TabPadroesCreate()) {
        DestroiTabPadroes();
        return false;
    }
    return true;
}

void DestroiTabPadroes() {
    delete TabPadroes;
    TabPadroes = nullptr;
}

// ---- Positioning the shared rows ------------------------------------------------------

bool PosicionaEmpresa() {
    if (!TabPadroes)
        return false;
    bool numero = false;
    // The code is the last three characters of DiretorioEmpresa: a folder ending in "012" gives
    // 12, and a non-numeric ending gives 0.
    int codigo = DiretorioEmpresa.right(3).toInt(&numero);
    if (!numero)
        codigo = 0;
    db::Table& emp = TabPadroes->TbEmp;
    try {
        // Reopened so the rows other stations wrote are read; a first row that already has the
        // code is kept without searching.
        emp.close();
        emp.open();
        if (!emp.isEmpty() && emp.field(QStringLiteral("cod_emp")).asInteger() == codigo)
            return true;
        emp.setIndexFieldNames(QStringLiteral("cod_emp"));
        // On an empty table, or for a code that is not there, the search gives false.
        return emp.findKey({codigo});
    } catch (const db::Error&) {
        return false;
    }
}

bool PosicionaOperador() {
    if (!TabPadroes || !TabPadroes->TbOpr.isOpen())
        return false;
    // On failure the missing operator is reported through OperadorLogadoAusente and false is
    // returned.
    if (LocalizaOperadorLogado(TabPadroes->TbOpr))
        return true;
    OperadorLogadoAusente(QStringLiteral("Operador não encontrado : ") + NomeOperador);
    return false;
}

// Gives a cursor of its own, owned by the caller, so TbOpr's position is left alone; null, without
// a message, when the module or TbOpr is not open.
std::unique_ptr<db::Table> LinhaDoOperadorLogado() {
    if (!TabPadroes || !TabPadroes->TbOpr.isOpen())
        return nullptr;
    std::unique_ptr<db::Table> linha = CursorDoOperadorLogado();
    // Only a missing operator is reported; the null cursor is still returned.
    if (!linha)
        OperadorLogadoAusente(QStringLiteral("Operador não encontrado : ") + NomeOperador);
    return linha;
}
