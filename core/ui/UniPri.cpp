/*
 * Builds and runs the program's main MDI window, with its menu bar, tool bar, four-panel status
 * bar and about box. Menu items and tool buttons are registered by object name: itens_ holds their
 * actions, comandos_ their commands, run only through Executa, which reports exceptions, and
 * classes_ the window class each opens. AtualizaMenus recomputes enabling from the company,
 * configuration and libraries, then disables items whose window has no factory, then applies the
 * level refusals. AbreFilha reuses an open child of the same class or creates one in the MDI area.
 * Hooks in ServicosDoPrincipal, when set, replace the default operator reads and writes, screen
 * width, sounds and exit query.
 */
#include "core/ui/UniPri.h"

#include "core/SelecaoEmpresa.h"
#include "core/Acesso.h"
#include "core/Bibliotecas.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/OperadorLogado.h"
#include "core/Periodo.h"
#include "core/RegrasPrincipal.h"
#include "core/Tema.h"
#include "core/Rotinas.h"
#include "core/TabPadroes.h"
#include "core/ui/Aparencia.h"
#include "core/ui/OutrasJanelas.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/ScrollInside.h"
#include "platform/ui/TitleFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Set by FormCreate and cleared by the destructor only while it still points to that window;
// FechaOutrasJanelas reads it.
TForPri* ForPri = nullptr;

// ---------------------------------------------------------------------------
// Other windows

bool FechaOutrasJanelas(const QWidget* fica, const QString& classeQueFica) {
    // With no main window or MDI area there is nothing to close, and success is reported.
    if (!ForPri || !ForPri->Mdi)
        return true;
    bool todas = true;
    const QList<QMdiSubWindow*> subs = ForPri->Mdi->subWindowList(QMdiArea::CreationOrder);
    // Newest first: the list is in creation order and is walked backwards.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        const QWidget* janela = (*it)->widget();
        // Kept: the window fica and, when classeQueFica is not empty, every window of that class.
        if (janela == fica || (!classeQueFica.isEmpty() && ClasseDaJanela(janela) == classeQueFica))
            continue;
        // close() comes first so every window is still asked after one refuses; a single refusal
        // makes the result false.
        todas = (*it)->close() && todas;
    }
    // Runs the pending deferred deletions now, so windows that closed and were scheduled for
    // deletion are gone before the caller goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return todas;
}

// ---------------------------------------------------------------------------
// Services and their defaults

namespace {

// No company folder or company code 0 gives an empty configuration without reading the company
// row.
QString configuracaoEmpresaPadrao() {
    if (DiretorioEmpresa.isEmpty() || CodigoEmpresa == 0)
        return {};
    return EmpresaDeTrabalho().texto(QStringLiteral("cfg_emp"));
}

// One read covers all the columns; a failed read gives nullopt, otherwise each member takes the
// value read for its column through the pointer-to-member in the table.
std::optional<AparenciaOperador> aparenciaPadrao() {
    using A = AparenciaOperador;
    const std::pair<const char*, QString A::*> campos[] = {
        {"tpf_opr", &A::tpf}, {"csl_opr", &A::csl}, {"esl_opr", &A::esl}, {"cid_opr", &A::cid},
        {"cfd_opr", &A::cfd}, {"esd_opr", &A::esd}, {"ima_opr", &A::ima}, {"eim_opr", &A::eim},
        {"bot_opr", &A::bot}, {"tem_opr", &A::tem}, {"cit_opr", &A::cit}, {"cst_opr", &A::cst}};
    QStringList colunas;
    for (const auto& [coluna, campo] : campos)
        colunas << QString::fromLatin1(coluna);
    const auto valores = LeColunasDoOperador(colunas);
    if (!valores)
        return std::nullopt;
    A a;
    for (const auto& [coluna, campo] : campos)
        a.*campo = valores->value(QString::fromLatin1(coluna));
    return a;
}

// The service, when installed, replaces the default column read; the same pattern holds for the
// next two functions.
std::optional<QString> leOperador(const QString& coluna) {
    auto& f = ServicosDoPrincipal().leOperador;
    return f ? f(coluna) : LeColunaDoOperador(coluna);
}

bool gravaOperador(const QString& coluna, const QString& valor) {
    auto& f = ServicosDoPrincipal().gravaOperador;
    return f ? f(coluna, valor) : GravaColunaDoOperador(coluna, valor);
}

QString configuracaoEmpresa() {
    auto& f = ServicosDoPrincipal().configuracaoEmpresa;
    return f ? f() : configuracaoEmpresaPadrao();
}

// Without a service or a primary screen the width is taken as 800.
int larguraTela() {
    auto& f = ServicosDoPrincipal().larguraTela;
    if (f)
        return f();
    QScreen* tela = QGuiApplication::primaryScreen();
    return tela ? tela->geometry().width() : 800;
}

// The position is the index of the flag looked up in the company configuration text.
bool posicaoMarcada(const QString& cfg, PosCfg posicao) {
    return ConfiguracaoEmpresa(cfg).marcado(int(posicao));
}

bool bibliotecaPresente(bibliotecas::Biblioteca b) {
    return QFileInfo::exists(bibliotecas::biblioteca(b).caminho());
}

// A digital bookkeeping library (the ledger's or the FCONT's) is installed.
bool contabilDigitalPresente() {
    return bibliotecaPresente(bibliotecas::Biblioteca::Ecd) ||
           bibliotecaPresente(bibliotecas::Biblioteca::Fcont);
}

// One picture of a tool button: a rounded square with the button's short name.
QPixmap desenhaImagem(const QString& texto, const QColor& fundo, const QColor& letra) {
    // 32 by 32 pixels with a square inset by one pixel; texts longer than three letters get an
    // 8-pixel font, so "DLPA" or "CALC" is drawn at 8 and "LAN" at 10.
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(fundo);
    pintor.setPen(Qt::NoPen);
    pintor.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    pintor.setPen(letra);
    QFont fonte = pintor.font();
    fonte.setPixelSize(texto.size() > 3 ? 8 : 10);
    fonte.setBold(true);
    pintor.setFont(fonte);
    pintor.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, texto);
    return p;
}

// The pictures of the tool buttons, in button order. The style's own
// greying of a navy square stays a dark square that reads as enabled, so a
// disabled button gets a pale grey picture of its own.
QIcon imagemPadrao(const QString& texto) {
    // Navy with white letters when enabled; the disabled picture is added under QIcon::Disabled.
    QIcon icone(desenhaImagem(texto, QColor(0, 0, 128), Qt::white));
    icone.addPixmap(desenhaImagem(texto, QColor(214, 214, 214), QColor(150, 150, 150)), QIcon::Disabled);
    return icone;
}

// The theme's sounds are wave files, played by the system's wave player when
// one is installed, in the background: the window does not wait for them.
void tocaSomPadrao(const QString& arquivo) {
    // With no such player on the path the sound is skipped silently.
    const QString tocador = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (!tocador.isEmpty())
        QProcess::startDetached(tocador, {QStringLiteral("-q"), arquivo});
}

// Plain functions, so their addresses can be stored in the library services by FormCreate.
void suspendeC() {
    SuspendeAtalhos();
}
void restauraC() {
    RestauraAtalhos();
}

} // namespace

ServicosPrincipal& ServicosDoPrincipal() {
    // One instance, built on first call and shared by every reader of the hooks.
    static ServicosPrincipal s;
    return s;
}

void SuspendeAtalhos() {
    ui::KeyHook::instance().suspend();
}

void RestauraAtalhos() {
    ui::KeyHook::instance().restore();
}

// ---------------------------------------------------------------------------
// Creation

namespace {

// One tool button: nome becomes the object name and the key in itens_; imagem indexes
// Imagens_Botoes; tag is stored as the action's Tag property; habilitado is the initial enabled
// state.
struct BotaoBarra {
    const char* nome;
    const char* dica;
    int imagem; // -1: separator
    int tag;
    bool habilitado;
    const char* gemeo; // the menu item whose command it runs
};

// Toolbar order; the twenty buttons use pictures 0 to 19 in order, matching TextosImagens.
const BotaoBarra Botoes[] = {
    {"bForLan", "Lançamentos", 0, 0, false, "LanLan"},
    {"bForLot", "Lotes", 1, 0, false, "CadLot"},
    {"bForDRE", "Demonstração do Resultado do Exercício", 2, 0, false, "CadDRE"},
    {"bForDELPA", "Demonstração do Lucro ou Prejuizo Acumulado", 3, 0, false, "CadDELPA"},
    {"bForDOAR", "Demonstração de Origem e Aplicação de Recursos", 4, 0, false, "CadDOAR"},
    {"bForDVCC", "Demonstração da Variação do Capital Circulante", 5, 0, false, "CadDVCC"},
    {"bForDMPL", "Demonstração das Mutações do Patrimônio Líquido", 6, 0, false, "CadDMPL"},
    {"bForDFC", "Demonstração de Fluxo de Caixa", 7, 0, false, "CadDFC"},
    {"Separador1", nullptr, -1, 0, true, nullptr},
    {"bForPla", "Plano de Contas", 8, 0, false, "CadPla"},
    {"bForCli", "Clientes", 9, 0, false, "CadCli"},
    {"bForFor", "Fornecedores", 10, 0, false, "CadFor"},
    {"bForRed", "Receitas e Despesas", 11, 0, false, "CadRed"},
    {"bForHis", "Históricos Padrões", 12, 0, false, "CadHis"},
    {"bForBan", "Contas Bancárias", 13, 0, false, "CadBan"},
    {"bForCen", "Centros de Custos", 14, 0, false, "CadCen"},
    {"Separador2", nullptr, -1, 0, true, nullptr},
    {"bForEmp", "Empresas", 15, 1, true, "EmpArq"},
    {"bForCalc", "Calculadora", 16, 2, true, "CalArq"},
    {"bForPer", "Período", 17, 0, true, "PerArq"},
    {"bForBac", "Backup", 18, 0, false, "BacArq"},
    {"bForOpr", "Operadores", 19, 0, true, "OpeArq"},
};

// Twenty short names, one per picture index, so "LAN" is picture 0 and "OPR" picture 19.
const char* const TextosImagens[] = {"LAN", "LOT", "DRE",  "DLPA", "DOAR", "DVCC", "DMPL",
                                     "DFC", "PLA", "CLI",  "FOR",  "R/D",  "HIS",  "BAN",
                                     "CEN", "EMP", "CALC", "PER",  "BKP",  "OPR"};

} // namespace

// All building is done in FormCreate.
TForPri::TForPri(QWidget* parent) : QMainWindow(parent) {
    FormCreate();
}

TForPri::~TForPri() {
    // The base class destroys the MDI area and its child windows after this
    // object's members are gone; the area's signals must not reach them.
    if (Mdi)
        Mdi->disconnect(this);
    // The fallback goes with its owner; the activation handler must go too.
    ui::KeyHook::instance().clearActivationHandler();
    // Only this window clears the global, so a newer main window keeps its own pointer.
    if (ForPri == this)
        ForPri = nullptr;
}

void TForPri::FormCreate() {
    // Every dialog from here on shows its whole title.
    ui::fitTitles();
    setObjectName(QStringLiteral("ForPri"));
    setWindowTitle(QStringLiteral("Quorvalindeto"));
    ForPri = this;

    // 1. The table-locking switch, exactly "ATIVO".
    const QString trava =
        IniFile(ArquivoIniPrograma())
            .readString(QStringLiteral("CONFIG"), QStringLiteral("TRAVAMENTO"), QStringLiteral("INATIVO"));
    // Anything other than exactly "ATIVO", the default "INATIVO" for a missing key included,
    // leaves locking off.
    TravamentoAtivo = trava == QLatin1StringView("ATIVO");

    // 2. The window was laid out for an 800-pixel screen; Qt scales fonts and
    // widgets by the screen's own density, so the factor is kept, not applied.
    fatorEscala_ = FatorEscala(larguraTela());

    Mdi = new QMdiArea(this);
    Mdi->setObjectName(QStringLiteral("Mdi"));
    setCentralWidget(Mdi);
    FundoMdi::de(Mdi);

    // Hidden list, refilled by each ListaArquivos call.
    Arquivos = new QListWidget(this);
    Arquivos->setObjectName(QStringLiteral("Arquivos"));
    Arquivos->hide();

    // Order matters: criaBarraBotoes copies each button's class and command from its menu twin by
    // name, so the menu's entries must already exist.
    criaMenu();
    criaBarraBotoes();
    criaBarraStatus();

    // 4. The MANAD sub-menu only with its library.
    if (QAction* pad = Item(QStringLiteral("ArqPad")))
        pad->setVisible(bibliotecaPresente(bibliotecas::Biblioteca::Manad));

    // Runs after both bars so buttons, whose classes came from their twins, are disabled with them
    // while their window has no factory.
    aplicaDisponibilidade();

    // Janelas is enabled only while at least one child exists, checked on every change of the
    // active child.
    connect(Mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        if (QAction* jan = Item(QStringLiteral("JanArq")))
            jan->setEnabled(!Mdi->subWindowList().isEmpty());
    });
    // The child in front takes the keys on a field, never on a page's tabs.
    ui::keepChildrenOnFields(Mdi);

    // The key hooks: Esc in the main window starts the exit, and the menus
    // follow the active window.
    ui::KeyHook& hook = ui::KeyHook::instance();
    // Keys no other handler consumed reach TrataMensagem, which turns an Esc meant for the main
    // window into a request to close.
    hook.setFallback([this](QKeyEvent* e, QWidget* destino) { return TrataMensagem(e, destino); }, this);
    bibliotecas::Servicos().SuspendeAtalhos = &suspendeC;
    bibliotecas::Servicos().RestauraAtalhos = &restauraC;

    // The operator's appearance is read from the system folder until the
    // system data module installs its own reader.
    DefineLeitorAparencia(&aparenciaPadrao);
    InstalaSaidaStatus();
}

QAction* TForPri::novoItem(QMenu* menu, const char* nome, const QString& texto) {
    // Items outside a menu are owned by the window; with a menu, the menu owns and shows the
    // action.
    auto* a = new QAction(texto, menu ? static_cast<QObject*>(menu) : static_cast<QObject*>(this));
    a->setObjectName(QString::fromLatin1(nome));
    if (menu)
        menu->addAction(a);
    // Registered by name; a second item with the same name replaces the first in itens_.
    itens_.insert(a->objectName(), a);
    return a;
}

QMenu* TForPri::novoMenu(QMenuBar* barra, QMenu* pai, const char* nome, const QString& texto) {
    QMenu* m = barra ? barra->addMenu(texto) : pai->addMenu(texto);
    m->setObjectName(QString::fromLatin1(nome));
    // The menu's own action gets the same name and is registered, so Item also finds sub-menus
    // such as JanArq or ArqPad to enable or hide.
    m->menuAction()->setObjectName(QString::fromLatin1(nome));
    itens_.insert(m->objectName(), m->menuAction());
    return m;
}

void TForPri::liga(const char* nome, std::function<void()> comando) {
    const QString n = QString::fromLatin1(nome);
    // The command is stored by name and the action runs it through Executa, so replacing the entry
    // in comandos_ later, as criaBarraBotoes does, changes what the item runs.
    comandos_.insert(n, comando);
    if (QAction* a = Item(n))
        connect(a, &QAction::triggered, this, [this, n] { Executa(n); });
}

void TForPri::ligaFilha(const char* nome, const char* classe, const char* modulo, Abertura abertura) {
    const QString c = QString::fromLatin1(classe);
    // Recording the class lets aplicaDisponibilidade disable the item while that window has no
    // factory.
    classes_.insert(QString::fromLatin1(nome), c);
    const QString m = modulo ? QString::fromLatin1(modulo) : QString();
    liga(nome, [this, c, m, abertura] {
        // A null module skips the access check; a refused check opens nothing.
        if (!m.isEmpty() && !VerificaAcesso(Pesquisa, m))
            return;
        AbreFilha(c, abertura);
    });
}

void TForPri::ligaBiblioteca(const char* nome, const char* modulo, std::function<bool()> chamada,
                             bool limpaStatus) {
    const QString m = modulo ? QString::fromLatin1(modulo) : QString();
    // The bool that chamada returns is ignored.
    liga(nome, [m, chamada, limpaStatus] {
        // The status text is cleared on every path out of the command,
        // a refused access check included.
        if (m.isEmpty() || VerificaAcesso(Pesquisa, m))
            chamada();
        if (limpaStatus)
            MostraStatus(QString());
    });
}

void TForPri::criaMenu() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(MainMenu);

    // "&Lançamentos"
    QMenu* lan = novoMenu(MainMenu, nullptr, "LanMen", QStringLiteral("&Lançamentos"));
    novoItem(lan, "LanLan", QStringLiteral("&Lançamentos"));
    novoItem(lan, "EncLan", QStringLiteral("&Encerramento de Exercícios"));

    // "&Cadastros"
    QMenu* cad = novoMenu(MainMenu, nullptr, "Cadmen", QStringLiteral("&Cadastros"));
    novoItem(cad, "CadPla", QStringLiteral("&Plano de Contas"));
    novoItem(cad, "CadPlaG", QStringLiteral("Plano de Contas &Gerencial"));
    novoItem(cad, "CadLot", QStringLiteral("Lo&tes"));
    novoItem(cad, "CadCli", QStringLiteral("Cl&ientes"));
    novoItem(cad, "CadFor", QStringLiteral("&Fornecedores"));
    novoItem(cad, "CadRed", QStringLiteral("&Receitas e Despesas"));
    novoItem(cad, "CadHis", QStringLiteral("&Históricos Padrão"));
    novoItem(cad, "CadBan", QStringLiteral("Contas &Bancárias"));
    novoItem(cad, "CadCon", QStringLiteral("C&ontadores"));
    novoItem(cad, "CadCen", QStringLiteral("Cent&ro de Custos"));
    novoItem(cad, "CadDRE", QStringLiteral("&D.R.E"));
    novoItem(cad, "CadDELPA", QStringLiteral("D.&E.L.P.A"));
    novoItem(cad, "CadDOAR", QStringLiteral("DOAR"));
    novoItem(cad, "CadDMPL", QStringLiteral("DMPL"));
    novoItem(cad, "CadDVCC", QStringLiteral("DVCC"));
    novoItem(cad, "CadDFC", QStringLiteral("DFC"));

    // "&Relatórios"
    QMenu* rel = novoMenu(MainMenu, nullptr, "Relmen", QStringLiteral("&Relatórios"));
    novoItem(rel, "RelBal", QStringLiteral("Bala&nço"));
    novoItem(rel, "RelBct", QStringLiteral("Balance&te"));
    novoItem(rel, "RelRaz", QStringLiteral("&Livro Razão"));
    novoItem(rel, "RelDia", QStringLiteral("Li&vro Diário"));
    novoItem(rel, "RelDiaCustom1", QStringLiteral("Livro Diário - Modelo Personalizado 1"));
    novoItem(rel, "RelDiaCustom2", QStringLiteral("Livro Diário - Modelo Personalizado 2"));
    // Each report item's Tag is its position, 1 for RelDRE to 6 for DFC, and the same numbers are
    // passed to ItemMenuDemonstrativo below.
    const char* const demonstrativos[][2] = {{"RelDRE", "D.R.&E."},  {"DELPA", "D.E.L.P.&A."},
                                             {"DOAR1", "D.O.A.&R."}, {"DVCC1", "D.V.&C.C."},
                                             {"DMPL", "D.M.&P.L."},  {"DFC", "D.F.C."}};
    for (int i = 0; i < 6; ++i)
        novoItem(rel, demonstrativos[i][0], QString::fromUtf8(demonstrativos[i][1]))
            ->setProperty("Tag", i + 1);
    novoItem(rel, "RelTer", QStringLiteral("Termos de Abertura Encerrament&o"));
    novoItem(rel, "NotasExp", QStringLiteral("&Notas Explicativas"));
    novoItem(rel, "Declaro1", QStringLiteral("Declaração"));
    novoItem(rel, "Ressalva1", QStringLiteral("Ressalva"));

    // "Consulta &Saldos", a command of the menu bar itself
    QAction* saldos = novoItem(nullptr, "Saldos", QStringLiteral("Consulta &Saldos"));
    MainMenu->addAction(saldos);

    // "Programas Sped"
    QMenu* sped = novoMenu(MainMenu, nullptr, "QuorvalindetoDigital1", QStringLiteral("Programas Sped"));
    novoItem(sped, "Configuraes1", QStringLiteral("Configurações Sped Contabil/FCONT"));
    QMenu* ecd = novoMenu(nullptr, sped, "Exportao1", QStringLiteral("Sped Contabil"));
    novoItem(ecd, "ExportacaoAnosAnteriores1", QStringLiteral("Anos Anteriores"));
    novoItem(ecd, "Exportacao2014", QStringLiteral("2014"));
    novoItem(sped, "FCONT2", QStringLiteral("FCONT"));
    novoItem(sped, "ConfiguraesSPEDPisCofins1", QStringLiteral("Configurações SPED Pis Cofins"));
    novoItem(sped, "ExportaoSPEDPisCofins1", QStringLiteral("SPED Pis Cofins"));

    // "&Arquivos"
    QMenu* arq = novoMenu(MainMenu, nullptr, "Arqmen", QStringLiteral("&Arquivos"));
    // The Tag is what the level lookup in desabilitaPorNivel reads for this menu.
    arq->menuAction()->setProperty("Tag", 1);
    novoItem(arq, "EmpArq", QStringLiteral("&Empresas"))->setShortcut(Qt::Key_F2);
    novoItem(arq, "BacArq", QStringLiteral("Back&up"))->setShortcut(Qt::Key_F3);
    novoItem(arq, "CalArq", QStringLiteral("&Calculadora"))->setShortcut(Qt::Key_F4);
    novoItem(arq, "PerArq", QStringLiteral("&Período"))->setShortcut(Qt::Key_F9);
    novoItem(arq, "NivArq", QStringLiteral("&Níveis de Senha"));
    QMenu* conf = novoMenu(nullptr, arq, "ConArq", QStringLiteral("Con&figurações"));
    novoItem(conf, "ImpCon", QStringLiteral("&Impressora"));
    novoItem(conf, "LogCon", QStringLiteral("&Aparência"))->setShortcut(Qt::Key_F11);
    novoItem(conf, "Fra_Con", QStringLiteral("Frase do Dia"))->setCheckable(true);
    novoItem(conf, "Bot_Con", QStringLiteral("Barra de Botões"))->setCheckable(true);
    novoItem(conf, "TitCon", QStringLiteral("&Titulos de Campos"));
    novoItem(conf, "Travamento1", QStringLiteral("T&ravamento"));
    novoItem(arq, "OpeArq", QStringLiteral("&Operadores"))->setShortcut(Qt::Key_F10);
    QMenu* jan = novoMenu(nullptr, arq, "JanArq", QStringLiteral("&Janelas"));
    novoItem(jan, "Arranjar1", QStringLiteral("&Arranjar"));
    novoItem(jan, "Cascata1", QStringLiteral("&Cascata"))->setShortcut(Qt::Key_F5);
    novoItem(jan, "Minimizar1", QStringLiteral("&Minimizar"))->setShortcut(Qt::Key_F6);
    novoItem(jan, "Ordenar1", QStringLiteral("&Ordenar"))->setShortcut(Qt::Key_F7);
    novoItem(jan, "Fechar1", QStringLiteral("&Fechar"))->setShortcut(Qt::Key_F8);
    // Janelas starts disabled; opening a child or the activation signal enables it.
    jan->menuAction()->setEnabled(false);

    // "Ser&viços"
    QMenu* ser = novoMenu(nullptr, arq, "SerArq", QStringLiteral("Ser&viços"));
    novoItem(ser, "ComercSer", QStringLiteral("Importação &Sistema Comercial"));
    novoItem(ser, "FisSer", QStringLiteral("Importação &Livros Fiscais"));
    novoItem(ser, "ImportaodeArquivo1", QStringLiteral("Importação de Arquivo"));
    novoItem(ser, "FisSerTot", QStringLiteral("Importação Livros Fiscais - Por Totais"));
    novoItem(ser, "DarfSer", QStringLiteral("Importação &DARF"));
    novoItem(ser, "FinSer", QStringLiteral("Importação &Financeiro"));
    novoItem(ser, "ImportaoFolhaPagamentoVispo1", QStringLiteral("Importação Folha de Pagamento  Vispo"));
    novoItem(ser, "FolhaSer", QStringLiteral("Importação Folha de &Pagamento"));
    novoItem(ser, "EILSer", QStringLiteral("&Exportação e Importação de lançamentos"));
    novoItem(ser, "ArqCopia", QStringLiteral("&Cópia de Dados entre Empresas"));
    QMenu* pad = novoMenu(nullptr, ser, "ArqPad", QStringLiteral("&Geração de arquivos Manad"));
    novoItem(pad, "Pad_Mov", QStringLiteral("&Movimento"));
    novoItem(ser, "ImportaodaFolhadePagamentoSoluo1",
             QStringLiteral("Importação da Folha de Pagamento Darodiz"));
    novoItem(ser, "ExportaoQuorvalindetoDataCempro1", QStringLiteral("Exportação Quorvalindeto Data Cempro"));

    novoItem(arq, "SobArq", QStringLiteral("So&bre"));
    novoItem(arq, "Sair1", QStringLiteral("Sai&r"))->setShortcut(Qt::Key_F12);

    // ---- Commands ----------------------------------------------------------
    using A = Abertura;
    ligaFilha("LanLan", "TForLan", "LAN_CON");
    ligaFilha("EncLan", "TForEnc", "ENC_EXERCICIOS");
    ligaFilha("CadPla", "TForPla", "CAD_PLA");
    ligaFilha("CadPlaG", "TForPlaG", "CAD_PLA");
    ligaFilha("CadLot", "TForLot", "CAD_LOT");
    ligaFilha("CadCli", "TForCli", "CAD_CLI");
    ligaFilha("CadFor", "TForFor", "CAD_FOR");
    ligaFilha("CadRed", "TForReD", "CAD_RED");
    ligaFilha("CadHis", "TForHis", "CAD_HIS");
    ligaFilha("CadBan", "TForBan", "CAD_BAN");
    ligaFilha("CadCon", "TForCtd", "CAD_CTD");
    ligaFilha("CadCen", "TForCent", "CAD_CEN");
    ligaFilha("CadDRE", "TForDRE", "CAD_DRE");
    ligaFilha("CadDELPA", "TForDELPA", "CAD_DELPA");
    ligaFilha("CadDOAR", "TForDOAR", "CAD_DOAR");
    ligaFilha("CadDMPL", "TForDMPL", "CAD_DMPL");
    ligaFilha("CadDVCC", "TForDVCC", "CAD_DVCC");
    // An open DFC window is only restored when minimized or maximized; a normal one keeps its
    // size.
    ligaFilha("CadDFC", "TForDFC", "CAD_DFC", A::RestauraSeNaoNormal);

    ligaBiblioteca("RelBal", "REL_BALANCO", [] { return bibliotecas::fBalanco(); });
    ligaBiblioteca("RelBct", "REL_BALANCETE", [] { return bibliotecas::fBalancete(); });
    ligaBiblioteca("RelRaz", "REL_RAZAO", [] {
        configuracaoEmpresa(); // the company row is read again first
        return bibliotecas::fRazao();
    });
    ligaBiblioteca("RelDia", "REL_DIARIO", [] { return bibliotecas::fDiario(0); });
    ligaBiblioteca("RelDiaCustom1", "REL_DIARIO", [] { return bibliotecas::fDiario(1); });
    ligaBiblioteca("RelDiaCustom2", "REL_DIARIO", [] { return bibliotecas::fDiario(2); });
    // Statement kinds by Tag: DRE 0, DELPA 1, DOAR 2, DVCC 4, DMPL 3, DFC 5.
    const struct {
        const char* item;
        const char* modulo;
        int tag;
        int tipo;
    } relatorios[] = {{"RelDRE", "REL_DRE", 1, 0}, {"DELPA", "REL_DELPA", 2, 1}, {"DOAR1", "REL_DOAR", 3, 2},
                      {"DVCC1", "REL_DVCC", 4, 4}, {"DMPL", "REL_DMPL", 5, 3},   {"DFC", "REL_DFC", 6, 5}};
    for (const auto& r : relatorios) {
        // Copied into locals so the lambda captures plain values, not the loop's array element.
        const int tag = r.tag, tipo = r.tipo;
        ligaBiblioteca(r.item, r.modulo, [tag, tipo] {
            return bibliotecas::fDemonstrativo(bibliotecas::ItemMenuDemonstrativo(tag), tipo);
        });
    }
    ligaBiblioteca("RelTer", "TER_ABE_CON", [] { return bibliotecas::fTermos(); });
    ligaBiblioteca("NotasExp", nullptr, [] { return bibliotecas::fNotasExp(); });
    ligaBiblioteca("Declaro1", nullptr, [] { return bibliotecas::fDeclaracao(); });
    ligaBiblioteca("Ressalva1", nullptr, [] { return bibliotecas::fRessalva(); });
    ligaBiblioteca("Saldos", nullptr, [] { return bibliotecas::fSaldos(); });

    ligaBiblioteca("Configuraes1", nullptr, [] { return bibliotecas::ConfiguracoesSped(); });
    ligaBiblioteca("ExportacaoAnosAnteriores1", nullptr,
                   [] { return bibliotecas::fExporta_Quorvalindeto(); });
    ligaBiblioteca("Exportacao2014", nullptr, [] { return bibliotecas::fExporta_Quorvalindeto_V3(); });
    ligaBiblioteca("FCONT2", nullptr, [] { return bibliotecas::fExporta_FCont(); });
    ligaBiblioteca("ConfiguraesSPEDPisCofins1", nullptr, [] { return bibliotecas::fConfig_EFDPis_Cofins(); });
    ligaBiblioteca("ExportaoSPEDPisCofins1", nullptr, [] { return bibliotecas::fExporta_EFDPis_Cofins(); });
    ligaBiblioteca(
        "Pad_Mov", nullptr,
        [] { return bibliotecas::fProcessaPadMovimento(posicaoMarcada(configuracaoEmpresa(), PosCfg::HD)); },
        false);

    ligaFilha("EmpArq", "TForEmp", "CAD_EMP", A::RestauraSeNaoNormal);
    // These three items are not opened through ligaFilha, so their classes are recorded by hand to
    // keep them under the availability check.
    classes_.insert(QStringLiteral("BacArq"), QStringLiteral("TForBac"));
    // Backup runs modally through abreModal; the calculator opens as a separate top-level window.
    liga("BacArq", [this] { abreModal(QStringLiteral("TForBac")); });
    classes_.insert(QStringLiteral("CalArq"), QStringLiteral("TForCalc"));
    liga("CalArq", [this] { abreSeparada(QStringLiteral("TForCalc")); });
    ligaFilha("PerArq", "TForPer", nullptr);
    classes_.insert(QStringLiteral("NivArq"), QStringLiteral("TForNiv"));
    liga("NivArq", [this] {
        // Operators whose level does not allow it get a notice and nothing opens.
        if (!MantemNiveis(NivelOperador)) {
            msg::information(
                QStringLiteral("Cadastro de níveis só pode ser acessado por operadores de nível zero!"));
            return;
        }
        // The levels table is refreshed, when present, before the window shows it.
        if (db::Table* niv = TabelasDeAcesso().TbNiv)
            niv->refresh();
        AbreFilha(QStringLiteral("TForNiv"));
    });
    ligaFilha("ImpCon", "TForImp", "CAD_IMP");
    ligaFilha("LogCon", "TForPerso", nullptr);
    // A checkable item has already toggled when triggered fires, so isChecked gives the new
    // choice.
    liga("Fra_Con", [this] { alternaFrase(Item(QStringLiteral("Fra_Con"))->isChecked()); });
    liga("Bot_Con", [this] { alternaBarra(Item(QStringLiteral("Bot_Con"))->isChecked()); });
    ligaFilha("TitCon", "TForTit", nullptr);
    ligaFilha("Travamento1", "TForTrava", nullptr, A::MantemPrimeira);
    ligaFilha("OpeArq", "TForOpr", nullptr);

    liga("Arranjar1", [this] { arranjaIcones(); });
    liga("Cascata1", [this] { ui::cascadeInArea(Mdi); });
    liga("Minimizar1", [this] {
        for (QMdiSubWindow* s : Mdi->subWindowList())
            s->showMinimized();
    });
    liga("Ordenar1", [this] { ui::tileInArea(Mdi); });
    // Closes from the newest child back; any child may refuse and stay open.
    liga("Fechar1", [this] {
        const QList<QMdiSubWindow*> subs = Mdi->subWindowList(QMdiArea::CreationOrder);
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            (*it)->close();
    });

    ligaFilha("ComercSer", "TForImpComerc", "IMP_COM");
    ligaFilha("FisSer", "TForImpLiv", "IMP_LIV");
    ligaFilha("ImportaodeArquivo1", "TForImpArq", "IMP_EXP_CONTAB_TXT");
    ligaFilha("FisSerTot", "TForImpLivTot", "IMP_LIV", A::MantemPrimeira);
    ligaFilha("DarfSer", "TForImpDarf", "IMPORTA_DARF");
    ligaFilha("FinSer", "TForImpFin", "IMP_FINANCEIRO");
    ligaFilha("ImportaoFolhaPagamentoVispo1", "TForImpFolVispo", "IMP_FOLHA", A::MantemPrimeira);
    ligaFilha("FolhaSer", "TForImpFolha", "IMP_FOLHA");
    ligaFilha("EILSer", "TForExpImp", "IMP_EXP_CONTAB_TXT");
    ligaFilha("ArqCopia", "TForCopia", "COPIAR_DADOS_CON");
    ligaFilha("ImportaodaFolhadePagamentoSoluo1", "TFormImpFolSolucao", "IMP_FOLHA", A::MantemPrimeira);
    // The export writes files of the company's entries: the entries export family's check.
    ligaFilha("ExportaoQuorvalindetoDataCempro1", "TForExpDataCemproCont", "IMP_EXP_CONTAB_TXT", A::MantemPrimeira);

    liga("SobArq", [this] {
        // On the stack: the box is destroyed when exec returns.
        TForSob sobre(this);
        sobre.exec();
    });
    liga("Sair1", [this] { close(); });
}

void TForPri::criaBarraBotoes() {
    BarraBotoes = new QToolBar(this);
    BarraBotoes->setObjectName(QStringLiteral("BarraBotoes"));
    BarraBotoes->setMovable(false);
    BarraBotoes->setFloatable(false);
    BarraBotoes->setIconSize(QSize(32, 32));
    BarraBotoes->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, BarraBotoes);

    // Built in TextosImagens order, so a button's imagem value is its index here.
    for (const char* texto : TextosImagens)
        Imagens_Botoes.append(imagemPadrao(QString::fromLatin1(texto)));

    for (const BotaoBarra& b : Botoes) {
        const QString nome = QString::fromLatin1(b.nome);
        QAction* a;
        // Separators also get a name and a Tag and go into itens_, but keep the enabled state
        // addToolBar gives them.
        if (b.imagem < 0) {
            a = BarraBotoes->addSeparator();
        } else {
            a = BarraBotoes->addAction(nome);
            a->setToolTip(QString::fromUtf8(b.dica));
            a->setProperty("ImageIndex", b.imagem);
            // value() gives an empty icon for an index outside the list.
            a->setIcon(Imagens_Botoes.value(b.imagem));
            a->setEnabled(b.habilitado);
        }
        a->setObjectName(nome);
        a->setProperty("Tag", b.tag);
        // The tool button behind the action gets the same name; real buttons are fixed at 39 by
        // 38.
        if (QWidget* w = BarraBotoes->widgetForAction(a)) {
            w->setObjectName(nome);
            if (auto* botao = qobject_cast<QToolButton*>(w))
                botao->setFixedSize(39, 38);
        }
        itens_.insert(nome, a);
        if (b.gemeo)
            classes_.insert(nome, classes_.value(QString::fromLatin1(b.gemeo)));
    }

    // Each button runs its menu twin's command, access check included. The
    // chart and the three statement buttons have handlers of their own with
    // the same checks.
    for (const BotaoBarra& b : Botoes) {
        if (!b.gemeo)
            continue;
        const QString gemeo = QString::fromLatin1(b.gemeo);
        // The twin's function is copied into the button's entry, so a later change to the twin's
        // entry does not reach the button.
        comandos_.insert(QString::fromLatin1(b.nome), comandos_.value(gemeo));
    }
    // Replaces the copy taken from CadPla just above, so this must come after the copying loop.
    comandos_.insert(QStringLiteral("bForPla"), [this] {
        if (VerificaAcesso(Pesquisa, QStringLiteral("CAD_PLA")))
            AbreFilha(QStringLiteral("TForPla"));
    });
    // DOAR, DVCC and DMPL open with RestauraSeNaoNormal from the bar, while their menu twins use
    // the default opening; the check and class are built from the short name, as "CAD_DOAR" and
    // "TForDOAR".
    const char* const estatutos[][2] = {{"bForDOAR", "DOAR"}, {"bForDVCC", "DVCC"}, {"bForDMPL", "DMPL"}};
    for (const auto& e : estatutos) {
        const QString sigla = QString::fromLatin1(e[1]);
        comandos_.insert(QString::fromLatin1(e[0]), [this, sigla] {
            if (VerificaAcesso(Pesquisa, QStringLiteral("CAD_") + sigla))
                AbreFilha(QStringLiteral("TFor") + sigla, Abertura::RestauraSeNaoNormal);
        });
    }
    for (const BotaoBarra& b : Botoes) {
        if (!b.gemeo)
            continue;
        const QString nome = QString::fromLatin1(b.nome);
        // Each button runs its own entry by name through Executa, so exceptions are reported the
        // same way as for menu items.
        connect(Item(nome), &QAction::triggered, this, [this, nome] { Executa(nome); });
    }

    // The placement pop-up.
    MenuBarra = new QMenu(this);
    MenuBarra->setObjectName(QStringLiteral("MenuBarra"));
    // Item name, text and the value written to bot_opr: empty for the top, "B", "L" or "R" for the
    // others.
    const char* const lugares[][3] = {{"Topo", "Topo", ""},
                                      {"Baixo", "Baixo", "B"},
                                      {"Esquerda", "Esquerda", "L"},
                                      {"Direita1", "Direita", "R"}};
    for (const auto& l : lugares) {
        const QString valor = QString::fromLatin1(l[2]);
        novoItem(MenuBarra, l[0], QString::fromLatin1(l[1]));
        liga(l[0], [this, valor] { gravaPosicaoBarra(valor); });
    }
    novoItem(MenuBarra, "Ocultar1", QStringLiteral("Ocultar"));
    liga("Ocultar1", [this] {
        // The column is written first; when that fails the bar stays shown and the check mark
        // untouched.
        if (!gravaOperador(QStringLiteral("bot_opr"), QStringLiteral("N"))) {
            msg::error(QStringLiteral("Não foi possível atualizar configuração!"));
            return;
        }
        BarraBotoes->hide();
        Item(QStringLiteral("Bot_Con"))->setChecked(false);
    });
    BarraBotoes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BarraBotoes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MenuBarra->popup(BarraBotoes->mapToGlobal(p)); });
    // Only the tool bar offers a context menu; the rest of the window offers none.
    setContextMenuPolicy(Qt::NoContextMenu);

    // Hidden until primeiraAtivacao builds it from the operator's stored placement.
    BarraBotoes->hide();
}

void TForPri::criaBarraStatus() {
    Barra = new QStatusBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setSizeGripEnabled(false);
    setStatusBar(Barra);
    // Panels 0 to 2 share the bar in the proportions of their widths and
    // never grow past them; panel 3 keeps its own width.
    const int proporcoes[] = {30, 50, 15, 0};
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(Barra);
        p->setObjectName(QStringLiteral("Painel%1").arg(i));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        // Ignored lets a long text be cut instead of widening the panel.
        if (i < 3)
            p->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        Barra->addWidget(p, proporcoes[i]);
        paineis_.append(p);
    }
    // Panel 0 shows the company, 1 the status text, 2 the operator and 3 the lot or period.
    paineis_[0]->setText(QStringLiteral("Nenhuma empresa selecionada"));
    paineis_[3]->setFixedWidth(90);
    dimensionaPaineis();
}

void TForPri::dimensionaPaineis() {
    // The widths are fractions of the screen that add up, with panel 3, to
    // more than the screen itself: as fixed widths they would push the
    // window past the screen's edge. They are the most each panel takes; a
    // narrower window shrinks them alike.
    const QList<int> larguras = LargurasPaineis(larguraTela());
    for (int i = 0; i < 3; ++i) {
        // A zero minimum lets a narrow window shrink panels below their text; only the cap is set.
        paineis_[i]->setMinimumWidth(0);
        paineis_[i]->setMaximumWidth(larguras[i]);
    }
}

// ---------------------------------------------------------------------------
// Items, panels

QAction* TForPri::Item(const QString& nome) const {
    // An unknown name gives null.
    return itens_.value(nome, nullptr);
}

QStringList TForPri::NomesDosItens() const {
    return itens_.keys();
}

QLabel* TForPri::Painel(int indice) const {
    // An index outside 0 to 3 gives null, and DefinePainel and TextoPainel then do nothing.
    return paineis_.value(indice, nullptr);
}

QString TForPri::TextoPainel(int indice) const {
    QLabel* p = Painel(indice);
    return p ? p->text() : QString();
}

void TForPri::DefinePainel(int indice, const QString& texto) {
    if (QLabel* p = Painel(indice)) {
        p->setText(texto);
        // repaint draws at once, so the text shows even when the event loop is not reached before
        // a long task ends.
        p->repaint();
    }
}

void TForPri::MostraEmpresa(int codigo, const QString& nome) {
    DefinePainel(0, TextoEmpresa(codigo, nome));
}

QString TForPri::TextoPeriodo() {
    return ::TextoPeriodo(MesPeriodo.str(), AnoPeriodo.str());
}

void TForPri::MostraLoteOuPeriodo() {
    DefinePainel(3, TextoLoteOuPeriodo(LoteAtual.str(), MesPeriodo.str(), AnoPeriodo.str()));
}

void TForPri::InstalaSaidaStatus() {
    // The output hook may outlive the window; through the QPointer, text sent after the window is
    // gone is dropped.
    QPointer<TForPri> eu(this);
    ::InstalaSaidaStatus([eu](const QString& texto) {
        if (eu)
            eu->DefinePainel(1, texto);
    });
}

QList<int> TForPri::LargurasPaineis(int larguraTela) {
    return ::LargurasPaineis(larguraTela);
}

int TForPri::FatorEscala(int larguraTela) {
    return ::FatorEscala(larguraTela);
}

// ---------------------------------------------------------------------------
// Menu rules

void TForPri::habilita(const char* nome, bool habilitado) {
    if (QAction* a = Item(QString::fromLatin1(nome)))
        a->setEnabled(habilitado);
}

void TForPri::ligaModuloDoSistema() {
    // Without the standard tables module nothing is wired; FormShow and AtualizaMenus call this
    // again, and each call assigns the hook anew.
    if (!TabPadroes)
        return;
    // Saving the working company's row switches the managerial chart item.
    QPointer<TForPri> eu(this);
    TabPadroes->habilitaPlanoGerencial = [eu](bool habilitado) {
        if (eu)
            eu->habilita("CadPlaG", PlanoGerencialHabilitado(habilitado, JanelaRegistrada(QStringLiteral("TForPlaG")),
                                                             eu->EmpresaRecusadaPorNivel()));
    };
}

void TForPri::AtualizaMenus() {
    // A company the login's level test refused is no working company.
    const bool aberta = !DiretorioEmpresa.isEmpty() && !EmpresaRecusadaPorNivel();
    // Run first so the managerial chart hook is in place before the rules are applied.
    ligaModuloDoSistema();

    SituacaoMenu situacao;
    situacao.empresaAberta = aberta;
    situacao.barraVisivel = !BarraBotoes->isHidden();
    // The company configuration is only read while a company is open.
    situacao.configuracao = aberta ? configuracaoEmpresa() : QString();
    situacao.contabilDigital = contabilDigitalPresente();
    situacao.efd = bibliotecaPresente(bibliotecas::Biblioteca::Efd);
    aplica(HabilitacaoDoMenu(situacao));
    // The custom diaries' names from the program's INI.
    for (int n = 1; n <= 2; ++n) {
        // RelDiaCustom1 and RelDiaCustom2 take their captions from the program INI's DP1 and DP2
        // entries, with "Diario Personalizado #1" or "#2" as the fallback.
        QAction* custom = Item(QStringLiteral("RelDiaCustom%1").arg(n));
        custom->setVisible(true);
        custom->setText(NomeModeloDiario(QStringLiteral("DP%1").arg(n),
                                         QStringLiteral("Diario Personalizado #%1").arg(n),
                                         ArquivoIniPrograma()));
    }

    // Runs after the rules so an item whose window has no factory stays disabled whatever they
    // set; the level refusals follow so they win last.
    aplicaDisponibilidade();
    // A company the level test refused stays refused.
    if (EmpresaRecusadaPorNivel())
        desabilitaPorNivel();
}

void TForPri::aplica(const Habilitacao& habilitacao) {
    for (const auto& [nome, habilitado] : habilitacao)
        if (QAction* a = Item(nome))
            a->setEnabled(habilitado);
}

void TForPri::habilitaSped(const QString& cfg) {
    aplica(HabilitacaoSped(cfg, contabilDigitalPresente(), bibliotecaPresente(bibliotecas::Biblioteca::Efd)));
}

void TForPri::aplicaDisponibilidade() {
    // Items (and buttons) whose window has no factory yet stay disabled. When
    // the factory arrives, the items the menu rules set anyway (by the
    // company, the level, the configuration) are left to those rules; the
    // others are always usable, so they are enabled again here.
    const QSet<QString>& governados = ItensGovernadosPelasRegras();
    for (auto it = classes_.cbegin(); it != classes_.cend(); ++it) {
        QAction* a = Item(it.key());
        if (!a)
            continue;
        // Example: an item without a factory is disabled and noted; on a later call, with the
        // factory present, it leaves aguardando_ and is enabled unless the rules govern it. An
        // item never noted is left alone.
        if (!JanelaRegistrada(it.value())) {
            a->setEnabled(false);
            aguardando_.insert(it.key());
        } else if (aguardando_.remove(it.key()) && !governados.contains(it.key())) {
            a->setEnabled(true);
        }
    }
}

void TForPri::DesabilitaMenus() {
    aplica(MenusDesabilitados());
}

void TForPri::RecusaEmpresaPorNivel() {
    // The refused company's code is kept; EmpresaRecusadaPorNivel compares it with the current
    // company code.
    empresaRecusada_ = CodigoEmpresa;
    // Every company-bound item, those under "&Arquivos" included, as when no
    // company can be opened; then the level test's own refusals.
    AtualizaMenus();
}

void TForPri::desabilitaPorNivel() {
    const QStringList fora = DesabilitadosPorNivel([this](const QString& nome) {
        QAction* a = Item(nome);
        // The lookup gives an item's Tag property, or 0 for a name not registered.
        return a ? a->property("Tag").toInt() : 0;
    });
    for (const QString& nome : fora)
        if (QAction* a = Item(nome))
            a->setEnabled(false);
}

bool TForPri::EmpresaRecusadaPorNivel() const {
    return ::EmpresaRecusadaPorNivel(empresaRecusada_, CodigoEmpresa);
}

QStringList TForPri::ItensAguardandoJanela() const {
    QStringList lista;
    for (auto it = classes_.cbegin(); it != classes_.cend(); ++it)
        if (!JanelaRegistrada(it.value()))
            lista << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    lista.sort();
    return lista;
}

// ---------------------------------------------------------------------------
// Windows

QList<QWidget*> TForPri::Filhas() const {
    QList<QWidget*> lista;
    // Frames with no widget inside are skipped.
    for (QMdiSubWindow* s : Mdi->subWindowList(QMdiArea::CreationOrder))
        if (s->widget())
            lista << s->widget();
    return lista;
}

QWidget* TForPri::Filha(const QString& classe) const {
    // With several children of one class, the oldest one is returned.
    for (QWidget* w : Filhas())
        if (ClasseDaJanela(w) == classe)
            return w;
    return nullptr;
}

QWidget* TForPri::AbreFilha(const QString& classe, Abertura abertura) {
    // Stacking order ends with the topmost child, used as the front one when the area has no
    // current child.
    const QList<QMdiSubWindow*> subs = Mdi->subWindowList(QMdiArea::StackingOrder);
    // The first child is the one in front.
    QMdiSubWindow* primeira = Mdi->currentSubWindow();
    if (!primeira && !subs.isEmpty())
        primeira = subs.last();
    for (QMdiSubWindow* sub : subs) {
        if (ClasseDaJanela(sub->widget()) != classe)
            continue;
        switch (abertura) {
        case Abertura::Padrao:
            sub->showNormal();
            break;
        case Abertura::MantemPrimeira:
            // MantemPrimeira returns a child already in front untouched: no restore, no fitting,
            // no raise.
            if (sub == primeira)
                return sub->widget();
            sub->showNormal();
            break;
        case Abertura::RestauraSeNaoNormal:
            // Only a minimized or maximized child is restored; the plain Padrao mode restores even
            // a normal one.
            if (sub->isMinimized() || sub->isMaximized())
                sub->showNormal();
            break;
        }
        ui::fitInArea(sub);
        sub->raise();
        Mdi->setActiveSubWindow(sub);
        return sub->widget();
    }

    QWidget* janela = CriaJanela(classe);
    // A class with no factory gives null and nothing opens.
    if (!janela)
        return nullptr;
    janela->setAttribute(Qt::WA_DeleteOnClose);
    // The field the window chose for its first keys (a registry's grid):
    // putting the window into its frame takes the focus from it, and the
    // frame would give it to the first control it finds (the page's tabs).
    QPointer<QWidget> primeiroFoco = janela->focusWidget();
    // Every child fits the frame: one taller or wider than the frame scrolls
    // inside itself.
    ui::scrollInside(janela);
    QMdiSubWindow* sub = ui::addSubWindow(Mdi, janela);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself takes its frame with it.
    connect(janela, &QObject::destroyed, sub, [sub] { sub->close(); });
    sub->showNormal();
    ui::fitInArea(sub);
    Mdi->setActiveSubWindow(sub);
    // A field the window focused as it was shown is kept. Where the frame
    // found none of its own (or a window chose none), the first control Tab
    // would reach takes the keys: never the page's tabs or a radio button
    // that is not its group's choice, which the frame picks otherwise.
    QWidget* agora = janela->focusWidget();
    // The frame's choice is replaced when it chose nothing, or chose a control that is not the
    // window's own choice and does not take keys.
    if (!agora || (agora != primeiroFoco && !ui::takesKeys(agora))) {
        if (primeiroFoco && primeiroFoco->isVisibleTo(sub) && primeiroFoco->isEnabled())
            ui::enterField(primeiroFoco);
        else
            ui::focusFirstField(janela);
    }
    if (QAction* jan = Item(QStringLiteral("JanArq")))
        jan->setEnabled(true);
    return janela;
}

QWidget* AbreJanela(TForPri* pai, const QString& classe) {
    // Without a main window nothing opens; an already open child in front is returned as it is.
    return pai ? pai->AbreFilha(classe, TForPri::Abertura::MantemPrimeira) : nullptr;
}

void TForPri::abreModal(const QString& classe) {
    QWidget* janela = CriaJanela(classe);
    if (!janela)
        return;
    // The Dialog flag makes it a separate window over the main one, not a widget inside it.
    janela->setParent(this, janela->windowFlags() | Qt::Dialog);
    if (auto* dialogo = qobject_cast<QDialog*>(janela)) {
        dialogo->exec();
        // A dialog is run and deleted here; any other window is shown application-modal, this call
        // returns at once, and the widget is deleted when it closes.
        delete dialogo;
        return;
    }
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->setWindowModality(Qt::ApplicationModal);
    janela->show();
}

void TForPri::abreSeparada(const QString& classe) {
    QWidget* janela = CriaJanela(classe);
    if (!janela)
        return;
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->show();
}

void TForPri::arranjaIcones() {
    // Minimized frames are laid from the left along the bottom of the area: two of width 160 go to
    // x 0 and x 160, each with its bottom edge on the viewport's bottom.
    int x = 0;
    const int base = Mdi->viewport()->height();
    for (QMdiSubWindow* s : Mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!s->isMinimized())
            continue;
        const QSize t = s->size();
        s->move(x, base - t.height());
        x += t.width();
    }
}

QStringList TForPri::ListaArquivos(const QString& pasta, const QString& mascara) {
    QStringList nomes;
    const QString real = paths::resolve(pasta);
    if (QFileInfo(real).isDir()) {
        QDir dir(real);
        // Files matching the mask, sorted by name regardless of case; a path that is not a folder
        // gives an empty list.
        nomes = dir.entryList({mascara}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        // With a Dados.db in the folder, the database's entries for the mask are added unless a
        // file of the same name, ignoring case, is already listed; a database error leaves only
        // the files.
        if (QFileInfo::exists(dir.filePath(QStringLiteral("Dados.db")))) {
            try {
                for (const QString& t : db::Database::instance().list(real, mascara))
                    if (!nomes.contains(t, Qt::CaseInsensitive))
                        nomes << t;
            } catch (const std::exception&) {
            }
        }
    }
    // The hidden list is replaced with the result on every call, the empty case included.
    Arquivos->clear();
    Arquivos->addItems(nomes);
    return nomes;
}

// ---------------------------------------------------------------------------
// Events

void TForPri::Executa(const QString& nome) {
    const auto it = comandos_.constFind(nome);
    // An unknown name or an empty function runs nothing.
    if (it == comandos_.cend() || !*it)
        return;
    // A database failure of a command is reported here: nothing else
    // would catch it on its way back to the event loop.
    try {
        (*it)();
    } catch (const std::exception& e) {
        msg::error(QString::fromUtf8(e.what()));
    }
}

void TForPri::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Show events the window system sends by itself, as on restoring, do not run FormShow again.
    if (!e->spontaneous())
        FormShow();
}

void TForPri::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // A hidden window (the station back at its login) has nothing to show:
    // an activation the window system delivers late is not the operator's.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

void TForPri::FormShow() {
    ligaModuloDoSistema();
    habilitaSped(configuracaoEmpresa());
}

void TForPri::FormActivate() {
    // 1.
    QPointer<TForPri> eu(this);
    ui::KeyHook::instance().setActivationHandler([eu](QWidget* w) {
        if (eu)
            eu->AtivaFormulario(w);
    });
    InstalaSaidaStatus();
    // 2.
    dimensionaPaineis();
    // 3.
    AplicaFundo();
    // 4.
    setWindowTitle(TituloPrincipal(VersaoPrograma));
    // 5.
    DefinePainel(2, NomeOperador);
    // A current lot leaves panel 3 as it is; with none, panel 3 shows the period.
    if (LoteAtual.isEmpty())
        DefinePainel(3, TextoPeriodo());
    // 6.
    if (PrimeiraAtivacao) {
        // Cleared before the work starts, since the dialogs it opens can bring a new activation
        // that would otherwise run it twice.
        PrimeiraAtivacao = false;
        primeiraAtivacao();
    }
    // 7.
    habilita("NivArq", NiveisHabilitados(NivelOperador, JanelaRegistrada(QStringLiteral("TForNiv"))));
    // 8.
    DefineCursor(Cursor::Normal);
    MostraStatus(QString());
}

void TForPri::primeiraAtivacao() {
    const std::optional<QString> frs = leOperador(QStringLiteral("frs_opr"));
    const std::optional<QString> bot = leOperador(QStringLiteral("bot_opr"));
    // An empty frs_opr turns the phrase on, and a blank bot_opr shows the bar; a failed read
    // leaves both unchecked.
    Item(QStringLiteral("Fra_Con"))->setChecked(frs && frs->isEmpty());
    Item(QStringLiteral("Bot_Con"))->setChecked(bot && bot->trimmed().isEmpty());

    // The bar is built before AtualizaMenus, which reads whether it is hidden.
    MontaBarraBotoes(BarraBotoes, Imagens_Botoes);
    AtualizaMenus();

    if (frs && frs->isEmpty()) {
        if (paths::exists(DiretorioRaiz + QStringLiteral("Tabelas\\Frases.txt")))
            abreModal(QStringLiteral("TForFrase"));
        else
            msg::error(QStringLiteral("Arquivo de Frases não encontrado!"));
    }

    tocaSomDoTema("abertura");

    // Only a start whose first argument is "LIBERAR" recalculates the totals.
    if (PrimeiroArgumento() == QLatin1StringView("LIBERAR"))
        RecalculaTotais();
}

void TForPri::RecalculaTotais() {
    // Run only by the maintenance start, with no access check: the totals are
    // derived from the entries, and nothing else is written.
    if (QWidget* recalculo = CriaJanela(QStringLiteral("TForRecalculo"))) {
        // Parented to the main window as a separate window, and shown before its method runs.
        recalculo->setParent(this, recalculo->windowFlags() | Qt::Window);
        recalculo->show();
        // The method is called by name and synchronously; the window is then closed and deleted
        // here.
        QMetaObject::invokeMethod(recalculo, "RecalculaTotais", Qt::DirectConnection);
        recalculo->close();
        delete recalculo;
    }
}

void TForPri::tocaSomDoTema(const char* chave) {
    const std::optional<QString> cst = leOperador(QStringLiteral("cst_opr"));
    const std::optional<QString> tema = leOperador(QStringLiteral("tem_opr"));
    // Both columns must be read; a failed read or an empty file name plays nothing.
    if (!cst || !tema)
        return;
    const QString arquivo = SomDoTema(*cst, *tema, QString::fromLatin1(chave), PastaPrograma());
    if (arquivo.isEmpty())
        return;
    // The service, when installed, replaces the default player.
    if (auto& toca = ServicosDoPrincipal().tocaSom)
        toca(arquivo);
    else
        tocaSomPadrao(arquivo);
}

void TForPri::AplicaFundo() {
    const AmbienteAparencia ambiente = AmbienteDoOperador();
    if (!ambiente.operador) {
        // Run at every activation: said once, and the station goes back to
        // its login, so closing the box does not bring it back.
        OperadorLogadoAusente(QStringLiteral("Operador ") + ambiente.nomeOperador +
                              QStringLiteral(" não encontrado!"));
        return;
    }
    const AparenciaOperador& op = *ambiente.operador;
    FundoMdi* fundoMdi = FundoMdi::de(Mdi);
    // Starts from the area's current background, so fields this branch does not set keep their
    // earlier values; an unknown type leaves the background as it was.
    Fundo f = fundoMdi->fundo();
    if (op.tpf.isEmpty() || op.tpf == QLatin1StringView("Nenhum")) {
        f.tipo = TipoFundo::Nenhum;
    } else if (op.tpf == QStringLiteral("Cor sólida")) {
        f.tipo = TipoFundo::Pincel;
        // A missing or unreadable colour falls back to blue; a gradient defaults to blue into
        // black.
        f.cor = CorDoTexto(op.csl, QColor(0, 0, 255));
        if (auto estilo = EstiloDoPincel(op.esl))
            f.estilo = *estilo;
    } else if (op.tpf == QStringLiteral("Degradê")) {
        f.tipo = TipoFundo::Degrade;
        f.corInicial = CorDoTexto(op.cid, QColor(0, 0, 255));
        f.corFinal = CorDoTexto(op.cfd, QColor(0, 0, 0));
        if (auto forma = FormaDoDegrade(op.esd))
            f.forma = *forma;
    } else if (op.tpf == QLatin1StringView("Imagem")) {
        f.tipo = TipoFundo::Imagem;
        if (auto posicao = PosicaoDaImagem(op.eim))
            f.posicao = *posicao;
        const QString arquivo = paths::resolve(op.ima);
        if (!op.ima.isEmpty() && QFileInfo::exists(arquivo)) {
            f.imagem = QImage(arquivo);
            avisoDoFundo_.clear();
        } else {
            // The type still becomes Imagem, with the picture already held, and a notice names the
            // missing file; a later success clears the notice.
            avisoDoFundo_.show(msg::Kind::Information, QStringLiteral("Arquivo não encontrado:\r\n") + op.ima);
        }
    }
    fundoMdi->define(f);
}

void TForPri::AtivaFormulario(QWidget* ativa) {
    const bool temFilhas = !Mdi->subWindowList().isEmpty();
    if (QAction* jan = Item(QStringLiteral("JanArq")))
        jan->setEnabled(temFilhas);
    // The handler is cleared when nothing is active, or when the main window itself is active with
    // no children open.
    if ((!temFilhas && ativa == this) || !ativa)
        ui::KeyHook::instance().clearHandler();
}

bool TForPri::TrataMensagem(QKeyEvent* evento, QWidget* destino) {
    if (evento->key() != Qt::Key_Escape || !destino || !isVisible())
        return false;
    // Only a key meant for the main window itself: a message box, a pop-up
    // menu or a child window keeps its own Esc.
    if (destino->window() != this)
        return false;
    for (QWidget* w = destino; w && w != this; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w))
            return false;
    // The close is queued so it runs after the key event ends; false is returned, so the key still
    // goes on its way.
    QTimer::singleShot(0, this, [this] { close(); });
    return false;
}

void TForPri::closeEvent(QCloseEvent* e) {
    auto& consulta = ServicosDoPrincipal().consultaSaida;
    // The service, when installed, replaces the default exit query; a refusal keeps the window
    // open.
    const bool sai = consulta ? consulta(this) : ConsultaSaida(ServicosDoPrincipal().saida, this);
    if (!sai) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TForPri::FormClose() {
    tocaSomDoTema("saida");
    // The theme's exit sound is started first, then the MANAD library is released and all three
    // key hooks are removed.
    bibliotecas::LiberaBibliotecaManad();
    ui::KeyHook& hook = ui::KeyHook::instance();
    hook.clearActivationHandler();
    hook.clearHandler();
    hook.clearFallback();
}

// ---------------------------------------------------------------------------
// Tool bar placement and the two toggles

void TForPri::gravaPosicaoBarra(const QString& valor) {
    // When writing fails the bar and menus stay as they are; on success the bar is rebuilt in the
    // new place.
    if (!gravaOperador(QStringLiteral("bot_opr"), valor)) {
        msg::error(QStringLiteral("Não foi possível atualizar configuração!"));
        return;
    }
    MontaBarraBotoes(BarraBotoes, Imagens_Botoes);
    AtualizaMenus();
}

void TForPri::alternaBarra(bool marcado) {
    if (!gravaOperador(QStringLiteral("bot_opr"), marcado ? QString() : QStringLiteral("N"))) {
        msg::error(QStringLiteral("Não foi possível atualizar configuração!"));
        // On failure the check mark goes back, so it matches the stored choice.
        Item(QStringLiteral("Bot_Con"))->setChecked(!marcado);
        return;
    }
    if (marcado) {
        BarraBotoes->show();
        MontaBarraBotoes(BarraBotoes, Imagens_Botoes);
        AtualizaMenus();
    } else {
        BarraBotoes->hide();
    }
}

void TForPri::alternaFrase(bool marcado) {
    // An empty frs_opr means the phrase is shown and "N" means it is not, as primeiraAtivacao
    // reads it.
    if (!gravaOperador(QStringLiteral("frs_opr"), marcado ? QString() : QStringLiteral("N"))) {
        msg::error(QStringLiteral("Não foi possível atualizar configuração!"));
        Item(QStringLiteral("Fra_Con"))->setChecked(!marcado);
    }
}

// ---------------------------------------------------------------------------
// About box

TForSob::TForSob(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("ForSob"));
    setWindowTitle(QStringLiteral("Sobre o Sistema"));
    setFixedSize(380, 220);

    auto* titulo = new QLabel(QStringLiteral("Quorvalindeto - Contabilidade"), this);
    titulo->setObjectName(QStringLiteral("Lb_Titulo"));
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setStyleSheet(QStringLiteral("color: white;"));
    // Fixed geometry in the fixed 380 by 220 box; the title and version are white over the navy
    // corner of the painted background.
    titulo->setGeometry(20, 20, 340, 30);

    Lb_Versao = new QLabel(QStringLiteral("Versão ") + VersaoPrograma, this);
    Lb_Versao->setObjectName(QStringLiteral("Lb_Versao"));
    Lb_Versao->setStyleSheet(QStringLiteral("color: white;"));
    Lb_Versao->setGeometry(20, 60, 340, 20);

    auto* fabricante =
        new QLabel(QStringLiteral("Vispo Sistemas\nContabilidade para escritórios contábeis"), this);
    fabricante->setObjectName(QStringLiteral("Lb_Fabricante"));
    fabricante->setGeometry(20, 100, 340, 40);

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("BtOk"));
    ok->setGeometry(280, 176, 80, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Esc is consumed and presses "&Ok".
    QPointer<QPushButton> botao(ok);
    // The QPointer keeps the handler from pressing a button already destroyed.
    ui::KeyHook::instance().bindToWindow(this, [botao](QKeyEvent* e, QWidget*) {
        if (e->key() != Qt::Key_Escape)
            return false;
        if (botao)
            botao->click();
        return true;
    });
}

void TForSob::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Fundo f;
    f.tipo = TipoFundo::Degrade;
    f.corInicial = QColor(0, 0, 128);
    f.corFinal = Qt::white;
    f.forma = FormaDegrade::SuperiorDireito;
    // The whole box is painted as a gradient from navy to white, starting from the upper right.
    PintaFundo(p, rect(), f);
}

void TForSob::done(int r) {
    // The key handler is cleared before the dialog ends, whichever way it ends.
    ui::KeyHook::instance().clearHandler();
    QDialog::done(r);
}
