/*
 * Shows the window for one of the payroll import kinds (TipoFolha). It has a file field, a batch
 * field for the kinds other than Darodiz, a default-date field for RH, and a progress gauge for
 * Darodiz. The constructor builds these widgets, opens the company tables the run uses through
 * registraTabelas, and binds the window's keys. BtOkClick builds a PedidoFolha from the fields,
 * runs ImportacaoFolha with progress and guard callbacks, and passes the ResultadoFolha to
 * mostraResultado. The destructor closes the tables that were opened under the window's object
 * name.
 */
#include "interchange/ui/FolhaJanela.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "core/ui/OutrasJanelas.h"
#include "core/ui/UniPri.h"
#include "platform/db/Error.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The function lives in a static, so assigning through the returned reference changes what every
// window calls to show the error log.
std::function<void(const QString&)>& JanelaFolha::AbreLog() {
    static std::function<void(const QString&)> abre = [](const QString& caminho) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    };
    return abre;
}

JanelaFolha::JanelaFolha(TipoFolha tipo, const QString& nome, const QString& titulo, QWidget* parent)
    : QWidget(parent), m_tipo(tipo) {
    setObjectName(nome);
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    // The Darodiz kind has no batch or date field, shows a gauge, uses the O key without Alt, and
    // leaves other windows open.
    const bool darodiz = tipo == TipoFolha::Darodiz;
    // The RH and in-house imports write the journal and its totals while no
    // other window of the company works on them.
    if (!darodiz)
        FechaOutrasJanelas(this, u'T' + nome);
    registraTabelas();

    auto* campos = new QGridLayout;
    int linha = 0;
    Ed_Arquivo = new QLineEdit(this);
    Ed_Arquivo->setObjectName(QStringLiteral("Ed_Arquivo"));
    Ed_Arquivo->setMinimumWidth(360);
    BotaoAbrir = new QPushButton(QStringLiteral("..."), this);
    // Object names matter: mostraResultado looks up the widget named in r.foco with findChild to
    // put the focus back on it.
    BotaoAbrir->setObjectName(darodiz ? QStringLiteral("Btn_Abrir") : QStringLiteral("OpenButton2"));
    BotaoAbrir->setToolTip(darodiz ? QStringLiteral("Abrir arquivo (O)")
                                   : QStringLiteral("Abrir arquivo (Alt+O)"));
    BotaoAbrir->setAutoDefault(false);
    auto* rotulo = new QLabel(darodiz ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo a importar"), this);
    rotulo->setBuddy(Ed_Arquivo);
    campos->addWidget(rotulo, linha, 0);
    campos->addWidget(Ed_Arquivo, linha, 1);
    campos->addWidget(BotaoAbrir, linha++, 2);
    connect(BotaoAbrir, &QPushButton::clicked, this, [this] { AbreArquivo(); });

    if (!darodiz) {
        Ed_Lote = new ui::MaskEdit(this);
        Ed_Lote->setObjectName(QStringLiteral("Ed_Lote"));
        Ed_Lote->setEditMask(QStringLiteral("999/9999;1;"));
        campos->addWidget(new QLabel(QStringLiteral("Lote"), this), linha, 0);
        campos->addWidget(Ed_Lote, linha++, 1, Qt::AlignLeft);
    }
    if (tipo == TipoFolha::RH) {
        Ed_Data = new ui::MaskEdit(this);
        Ed_Data->setObjectName(QStringLiteral("Ed_Data"));
        Ed_Data->setEditMask(QStringLiteral("!99/99/0000;1;_"));
        campos->addWidget(new QLabel(QStringLiteral("Data Padrão"), this), linha, 0);
        campos->addWidget(Ed_Data, linha++, 1, Qt::AlignLeft);
    }

    BtOk = new QPushButton(QStringLiteral("&Importar"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    for (QPushButton* b : {BtOk, BtSair})
        b->setAutoDefault(false);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(BtOk);
    botoes->addWidget(BtSair);
    botoes->addStretch();

    auto* corpo = new QHBoxLayout;
    corpo->addLayout(campos, 1);
    corpo->addLayout(botoes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo);
    if (darodiz) {
        Gauge = new QProgressBar(this);
        Gauge->setObjectName(QStringLiteral("Gauge"));
        Gauge->setValue(0);
        layout->addWidget(Gauge);
    }

    // The default name depends on the kind and today's date. Windows other than Darodiz prefill
    // the field with it, inside the program folder.
    m_nomePadrao = ImportacaoFolha::NomePadrao(tipo, QDate::currentDate());
    if (!darodiz)
        Ed_Arquivo->setText(paths::join(PastaPrograma(), m_nomePadrao));

    ui::WindowKeys teclas;
    teclas.exitButton = BtSair;
    teclas.enterMovesOn = true;
    teclas.upMovesBack = true;
    // Enter on the batch: a batch typed must be registered; on the default
    // date, a date typed must be one the run reads.
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* campo) {
        // The Darodiz window opens the dialog with the O key itself, also
        // from the file field; the others with Alt+O, so that an "o" can be
        // typed into their path.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        // Darodiz accepts O with no Ctrl or Meta held, Shift or Alt included; the other kinds need
        // Alt held.
        const bool teclaO = m_tipo == TipoFolha::Darodiz ? !(mods & (Qt::ControlModifier | Qt::MetaModifier))
                                                         : bool(mods & Qt::AltModifier);
        if (e->key() == Qt::Key_O && teclaO) {
            AbreArquivo();
            return true;
        }
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Enter on an unregistered batch keeps the focus on the batch field instead of moving on.
        if (campo == Ed_Lote && enter && !loteValido()) {
            msg::information(QStringLiteral("Lote informado não está cadastrado!"));
            ui::enterField(Ed_Lote);
            return true;
        }
        // The default date gives Up no meaning.
        if (campo == Ed_Data && e->key() == Qt::Key_Up)
            return true;
        // The date is read into a request that is then thrown away, only to check it; a refusal
        // consumes the Enter so the focus stays on the date.
        if (campo == Ed_Data && enter) {
            PedidoFolha pedido;
            pedido.tipo = m_tipo;
            if (const auto recusa = LeDataPadraoFolha(Ed_Data->text(), pedido)) {
                msg::information(recusa->mensagem);
                return true;
            }
        }
        // False lets the hook's own handling run, such as Enter moving to the next field.
        return false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
    ui::enterField(Ed_Arquivo);
}

JanelaFolha::~JanelaFolha() {
    if (m_tabelasAbertas)
        FechaTabelasForm(objectName());
}

// The registries the lines are checked against and the company's tables the
// run writes stay open while the window lives, as for the other imports.
void JanelaFolha::registraTabelas() {
    // With no open company nothing is opened, and m_tabelasAbertas stays false, so the destructor
    // closes nothing.
    if (!TabEmpresa || DiretorioEmpresa.isEmpty())
        return;
    const AmbienteFolha a = AmbienteFolha::doContexto();
    const QString plano = TabelaDoPlano(QStringLiteral("F"), a.configuracao);
    ListaTabelas lista{
        {&TabEmpresa->TbHis, QStringLiteral("TbHis"), a.pastaCentral},
        {&TabEmpresa->TbReD, QStringLiteral("TbReD"), a.pastaCentral},
        {&TabEmpresa->TbCen, QStringLiteral("TbCen"), a.pastaCentral},
        {&TabEmpresa->TbPla, plano, a.pastaCentral},
        {&TabEmpresa->TbTot, QStringLiteral("TbTot"), a.pastaEmpresa},
        {&TabEmpresa->TbLct, QStringLiteral("TbLct"), a.pastaEmpresa},
        {&TabEmpresa->TbCtl, QStringLiteral("TbCtl"), a.pastaEmpresa},
    };
    // The tables are opened under the window's object name, and the destructor closes them under
    // that same name.
    m_tabelasAbertas = AbreTabelasForm(objectName(), lista);
    LiberaListaTabelas(lista);
}

// A blank batch, or a window with no batch field, counts as valid; a database error while checking
// counts as not registered.
bool JanelaFolha::loteValido() {
    if (!Ed_Lote || Ed_Lote->isBlank())
        return true;
    try {
        return ImportacaoFolha(AmbienteFolha::doContexto()).loteAceito(Ed_Lote->text());
    } catch (const db::Error&) {
        return false;
    }
}

void JanelaFolha::AbreArquivo() {
    msg::FileRequest pedido;
    pedido.title = windowTitle();
    const QFileInfo atual(Ed_Arquivo->text().trimmed());
    pedido.folder = atual.absolutePath();
    // Darodiz proposes the file already typed, and the other kinds propose the default name.
    pedido.fileName = m_tipo == TipoFolha::Darodiz ? atual.fileName() : m_nomePadrao;
    pedido.filter = m_tipo == TipoFolha::Darodiz
                        ? QStringLiteral("Importação (*.int);;Arquivo Texto (*.txt);;Todos (*)")
                        : QStringLiteral("Arquivo de importação (*.txt);;Todos os arquivos (*)");
    // An empty result leaves the field as it was.
    const QString escolhido = msg::service().chooseFile(pedido);
    if (!escolhido.isEmpty())
        Ed_Arquivo->setText(escolhido);
    ui::enterField(Ed_Arquivo);
}

void JanelaFolha::BtOkClick() {
    PedidoFolha pedido;
    pedido.tipo = m_tipo;
    pedido.arquivo = Ed_Arquivo->text();
    if (Ed_Lote)
        pedido.lote = Ed_Lote->isBlank() ? QString() : Ed_Lote->text();
    const AmbienteFolha ambiente = AmbienteFolha::doContexto();
    // The date is read only when one was typed. A refusal is kept as the last result and shown the
    // same way as a run's outcome.
    if (Ed_Data && !Ed_Data->isBlank()) {
        if (const auto recusa = LeDataPadraoFolha(Ed_Data->text(), pedido)) {
            m_ultimo = *recusa;
            mostraResultado(*recusa, ambiente);
            return;
        }
    }
    ImportacaoFolha importacao(ambiente);
    if (m_tipo != TipoFolha::Darodiz)
        importacao.aposGuardas = [this] { FechaOutrasJanelas(this, u'T' + objectName()); };
    if (Gauge) {
        Gauge->setValue(0);
        // The maximum is set on every call from the run's total, and repaint shows the progress
        // while the wait cursor is up.
        importacao.progresso = [this](int feitos, int total) {
            Gauge->setMaximum(total);
            Gauge->setValue(feitos);
            Gauge->repaint();
        };
    }
    ResultadoFolha r;
    {
        ui::WaitCursor espera;
        r = importacao.importa(pedido);
    }
    m_ultimo = r;
    mostraResultado(r, ambiente);
}

void JanelaFolha::mostraResultado(const ResultadoFolha& r, const AmbienteFolha& ambiente) {
    // A non-empty `foco` means a guard refused the run: only the warning is shown, and the named
    // field gets the focus.
    if (!r.foco.isEmpty()) { // a guard
        msg::warning(r.mensagem);
        if (QWidget* w = findChild<QWidget*>(r.foco))
            ui::enterField(w);
        return;
    }
    if (m_tipo == TipoFolha::Darodiz) {
        QStringList linhas;
        for (const ErroFolha& e : r.erros)
            linhas << e.texto();
        // A run is written whole or not at all: the error box means nothing
        // was written; what a written run noted follows its success.
        if (r.executada) {
            linhas.prepend(QStringLiteral("Arquivos importado com sucesso!"));
            msg::information(linhas.join(QStringLiteral("\r\n")));
        } else if (!linhas.isEmpty()) {
            if (!r.mensagem.isEmpty())
                linhas << r.mensagem;
            msg::error(QStringLiteral("Erro ao importar folha de pagamento!\r\n") + linhas.join(QStringLiteral("\r\n")));
        } else if (!r.mensagem.isEmpty()) {
            (r.cancelada ? msg::information(r.mensagem) : msg::error(r.mensagem));
        }
        return;
    }
    // For the other kinds a cancelled run shows nothing at all.
    if (r.cancelada)
        return;
    if (!r.mensagem.isEmpty())
        msg::error(r.mensagem);
    if (r.lidas > 0)
        msg::information(QStringLiteral("Foi(ram) lida(s) %1 linha(s) no arquivo.\r\nFoi(ram) importada(s) %2 linha(s).")
                             .arg(r.lidas)
                             .arg(r.importadas));
    // The question is asked only when the result calls for it. The log is opened only after a Yes
    // and only if its file exists.
    if (r.perguntarErros() &&
        msg::askYesNo(QStringLiteral("Foram encontrados erros durante a importação.\r\n"
                                     "Deseja visualizar o arquivo com os erros encontrados?")) &&
        QFileInfo::exists(ambiente.arquivoLog))
        AbreLog()(ambiente.arquivoLog);
}
