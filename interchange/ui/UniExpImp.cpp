/*
 * Runs the export and import of accounting entries from one window: a choice of direction, a
 * period, three filter boxes, a folder field, a progress bar and the Ok and Sair buttons. Ok calls
 * Executa, which asks for confirmation, reads both dates, checks the folder and then calls
 * ExportaLancamentos or ImportaLancamentos. Each of those fills a request with the working company
 * and NomeJanela and passes it to the interchange service, along with callbacks from
 * acompanhamento that drive the bar and poll Cancelar. EmExecucao, Cancelar and fecharAoTerminar_
 * link Executa to closeEvent. The tables are registered when the window is built and closed in the
 * destructor only when that registration succeeded.
 */
#include "interchange/ui/UniExpImp.h"

#include "core/SelecaoEmpresa.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "interchange/Intercambio.h"
#include "libs/vispo/Vispo.h"
#include "platform/messages/Messages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PositionSaver.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves both as the window's object name and as the key its tables are opened and closed under in
// the registry, so the two uses must keep the same string.
const QString NomeJanela = QStringLiteral("ForExpImp");

// Turns the codes a picker returned into integers, trimming each one and dropping any that do not
// parse. For example, {" 12", "x", "7"} gives {12, 7}, and an empty list gives an empty list.
QList<qint64> numeros(const QStringList& codigos) {
    QList<qint64> r;
    for (const QString& c : codigos) {
        bool ok = false;
        const qint64 n = c.trimmed().toLongLong(&ok);
        if (ok)
            r << n;
    }
    return r;
}

} // namespace

TForExpImp::TForExpImp(QWidget* parent) : QWidget(parent) {
    setObjectName(NomeJanela);
    setWindowTitle(QStringLiteral("Exportação e importação de lançamentos contábeis"));

    Rg_Tipo = new QGroupBox(QStringLiteral("Escolha o que deseja fazer"), this);
    Rg_Tipo->setObjectName(QStringLiteral("Rg_Tipo"));
    // The button ids 0 and 1 follow the order of itens. Executa and escolheTipo compare
    // checkedId() against them, so 0 must stay export and 1 import.
    GrupoTipo = new QButtonGroup(Rg_Tipo);
    GrupoTipo->setObjectName(QStringLiteral("Rg_Tipo"));
    auto* tipos = new QHBoxLayout(Rg_Tipo);
    const char* itens[] = {"&Exportar lançamentos", "&Importar lançamentos"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(itens[i]), Rg_Tipo);
        b->setObjectName(QStringLiteral("Rg_Tipo_%1").arg(i));
        GrupoTipo->addButton(b, i);
        tipos->addWidget(b);
    }

    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* periodo = new QHBoxLayout(filtros);
    Ed_Data1 = new ui::MaskEdit(filtros);
    Ed_Data1->setObjectName(QStringLiteral("Ed_Data1"));
    Ed_Data2 = new ui::MaskEdit(filtros);
    Ed_Data2->setObjectName(QStringLiteral("Ed_Data2"));
    // Qt input mask with two, two and four required digits. The separators are kept in text(), and
    // blank positions show as '_'.
    for (ui::MaskEdit* e : {Ed_Data1, Ed_Data2})
        e->setEditMask(QStringLiteral("!99/99/9999;1;_"));
    periodo->addWidget(new QLabel(QStringLiteral("Período de:"), filtros));
    periodo->addWidget(Ed_Data1);
    periodo->addWidget(new QLabel(QStringLiteral("a"), filtros));
    periodo->addWidget(Ed_Data2);
    periodo->addStretch();

    auto* selecionar = new QGroupBox(QStringLiteral("Selecionar"), this);
    auto* caixas = new QHBoxLayout(selecionar);
    // Builds one filter box and connects it. A box opens its picker only when it becomes checked;
    // unchecking it leaves the last chosen list in place. Because toggled also fires on a
    // programmatic check, a box checked before AbreTabelas has run opens no picker:
    // selecionaFiltro returns early while tabelasAbertas_ is false.
    const auto caixa = [&](const char* nome, const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), selecionar);
        c->setObjectName(QString::fromLatin1(nome));
        caixas->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this, c](bool marcada) {
            if (marcada)
                selecionaFiltro(c);
        });
        return c;
    };
    Cb_Hist = caixa("Cb_Hist", "Histórico Padrão");
    Cb_Red = caixa("Cb_Red", "Receita e Despesa");
    Cb_Cent = caixa("Cb_Cent", "Centro de Custos");

    auto* arquivo = new QGroupBox(QStringLiteral("Arquivo"), this);
    auto* local = new QVBoxLayout(arquivo);
    Lb_Local = new QLabel(QStringLiteral("Informe o local onde será lido/gerado o arquivo"), arquivo);
    Lb_Local->setObjectName(QStringLiteral("Lb_Local"));
    Ed_Local = new QLineEdit(arquivo);
    Ed_Local->setObjectName(QStringLiteral("Ed_Local"));
    local->addWidget(Lb_Local);
    local->addWidget(Ed_Local);

    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setRange(0, 100);
    Barra->setValue(0);

    BtOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    // Neither button becomes the default push button, so Enter is left to the key hook and its
    // enterMovesOn setting.
    for (QPushButton* b : {BtOk, BtSair})
        b->setAutoDefault(false);
    connect(BtOk, &QPushButton::clicked, this, [this] { Executa(); });
    // Inside an MDI area, the subwindow is closed so its frame goes too; otherwise the widget
    // closes itself. Executa also uses this path to close once a cancelled run has stopped.
    connect(BtSair, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    // idToggled fires for the button being unchecked as well as the one being checked. Only the
    // newly checked id is applied.
    connect(GrupoTipo, &QButtonGroup::idToggled, this, [this](int id, bool marcado) {
        if (marcado)
            escolheTipo(id);
    });

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(Rg_Tipo);
    esquerda->addWidget(filtros);
    esquerda->addWidget(selecionar);
    esquerda->addWidget(arquivo);
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(BtOk);
    botoes->addWidget(BtSair);
    botoes->addStretch();
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(esquerda, 1);
    corpo->addLayout(botoes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo);
    layout->addWidget(Barra);

    ComponentSave1 = new ui::ComponentSave(this, PastaPrograma());
    ComponentSave1->autoSalvar = true;
    new ui::PositionSaver(this, ArquivoIniPrograma());

    ui::WindowKeys teclas;
    // Tab keeps its own meaning here: it is no Enter.
    teclas.tabAsEnter = false;
    teclas.exitButton = BtSair;
    teclas.enterMovesOn = true;
    teclas.upMovesBack = true;
    teclas.save = [this] { BtOk->click(); };
    // A date field is left by Enter or Up only with a valid date; the first
    // one has nothing above it.
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* campo) {
        // Any modifier other than the keypad one leaves the key to the default handling; returning
        // false means the key is not taken.
        if (e->modifiers() & ~Qt::KeypadModifier)
            return false;
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const bool acima = e->key() == Qt::Key_Up;
        // Up in the first date is taken and does nothing, because no field lies above it.
        if (campo == Ed_Data1 && acima)
            return true;
        // Returning true takes the key, so focus stays in a date field that TestaData rejects.
        if ((campo == Ed_Data1 || campo == Ed_Data2) && (enter || acima))
            return !campoDataAceito(campo);
        return false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());

    // Sets no label text and disables the three boxes until a direction is checked.
    escolheTipo(-1);
    // Runs last so that every widget exists first. Its result gates both selecionaFiltro and the
    // closing done in the destructor.
    tabelasAbertas_ = AbreTabelas();
}

// Closes the tables only when this window registered them.
TForExpImp::~TForExpImp() {
    if (tabelasAbertas_)
        FechaTabelasForm(NomeJanela);
}

// Without a TabEmpresa, returns false and registers nothing. With a secondary chart, TbPla2 and
// TbPlaG2 are opened under the same members. Registries come from the central directory, while
// totals and entries come from the company directory. The list is freed after registration whether
// or not it succeeded.
bool TForExpImp::AbreTabelas() {
    if (!TabEmpresa)
        return false;
    const bool secundario = ConfiguracaoDeTrabalho().planoSecundario();
    ListaTabelas lista{
        {&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral},
        {&TabEmpresa->TbReD, QStringLiteral("TbReD"), DiretorioCentral},
        {&TabEmpresa->TbCen, QStringLiteral("TbCen"), DiretorioCentral},
        {&TabEmpresa->TbPla, secundario ? QStringLiteral("TbPla2") : QStringLiteral("TbPla"), DiretorioCentral},
        {&TabEmpresa->TbPlaG, secundario ? QStringLiteral("TbPlaG2") : QStringLiteral("TbPlaG"), DiretorioCentral},
        {&TabEmpresa->TbTot, QStringLiteral("TbTot"), DiretorioEmpresa},
        {&TabEmpresa->TbLct, QStringLiteral("TbLct"), DiretorioEmpresa},
    };
    const bool ok = AbreTabelasForm(NomeJanela, lista);
    LiberaListaTabelas(lista);
    return ok;
}

// With escolha 0 (export), the label asks for the target folder and the boxes are enabled. With 1
// (import), it asks for the source folder and the boxes are disabled. With -1, the label is left
// as it is and the boxes are disabled. A disabled box's list is ignored by ExportaLancamentos,
// even if the box is checked.
void TForExpImp::escolheTipo(int escolha) {
    if (escolha == 0)
        Lb_Local->setText(QStringLiteral("Imforme o local onde será gerado o arquivo de exportação"));
    else if (escolha == 1)
        Lb_Local->setText(QStringLiteral("Imforme o local onde está o arquivo de importação"));
    for (QCheckBox* c : {Cb_Hist, Cb_Red, Cb_Cent})
        c->setEnabled(escolha == 0);
}

// Each box opens a picker on its own table, showing code and name columns. The chosen keys from
// the code column go into that box's list.
void TForExpImp::selecionaFiltro(QCheckBox* caixa) {
    if (!TabEmpresa || !tabelasAbertas_)
        return;
    const QStringList titulos{QStringLiteral("Código"), QStringLiteral("Descrição")};
    if (caixa == Cb_Hist)
        SelecionaRegistros(QStringLiteral("Seleciona Históricos Padrões"), TabEmpresa->TbHis,
                           {QStringLiteral("cod_his"), QStringLiteral("nom_his")}, titulos, true, ListaHistoricos,
                           QStringLiteral("cod_his"));
    else if (caixa == Cb_Red)
        SelecionaRegistros(QStringLiteral("Seleciona Receitas e Despesas"), TabEmpresa->TbReD,
                           {QStringLiteral("cod_red"), QStringLiteral("nom_red")}, titulos, true, ListaReceitas,
                           QStringLiteral("cod_red"));
    else if (caixa == Cb_Cent)
        SelecionaRegistros(QStringLiteral("Seleciona Centro de Custos"), TabEmpresa->TbCen,
                           {QStringLiteral("cod_cen"), QStringLiteral("nom_cen")}, titulos, true, ListaCentros,
                           QStringLiteral("cod_cen"));
}

// The cast holds because fieldKeys calls this only for Ed_Data1 or Ed_Data2.
bool TForExpImp::campoDataAceito(QWidget* campo) const {
    return TestaData(static_cast<ui::MaskEdit*>(campo)->text());
}

// EmExecucao blocks a second run, which could otherwise start while events are processed mid-run.
// With no direction checked, nothing is confirmed, the dates and folder are still checked, and
// neither run starts: the result is false with no closing message.
bool TForExpImp::Executa() {
    if (EmExecucao)
        return false;
    const int escolha = GrupoTipo->checkedId();
    if (escolha == 0 && !msg::askYesNo(QStringLiteral("Confirma a exportação dos dados?")))
        return false;
    if (escolha == 1 && !msg::askYesNo(QStringLiteral("Confirma a importação dos dados?")))
        return false;
    // Holds Ok visibly pressed for the length of the run.
    ui::pressionar(BtOk, true);
    EmExecucao = true;
    Cancelar = false;
    bool feito = false;
    {
        // The wait cursor lasts only for this block, so it is gone before the closing messages and
        // the deferred close.
        ui::WaitCursor espera;
        MostraStatus(QStringLiteral("Validando dados..."));
        // Shows the reader's message whenever there is one, even when the date was read. Focus
        // moves to the field only when the date was not read. The lambda returns whether the date
        // was read.
        const auto dataValida = [](ui::MaskEdit* campo, QDate& data) {
            const DataDoCampoIntercambio lida = LeDataIntercambio(campo->text());
            if (!lida.mensagem.isEmpty())
                msg::information(lida.mensagem);
            if (!lida.lida())
                ui::enterField(campo);
            data = lida.data;
            return lida.lida();
        };
        try {
            QDate inicio, fim;
            // Short-circuits: Ed_Data2 is not read while Ed_Data1 fails, so only one date message
            // appears at a time.
            if (dataValida(Ed_Data1, inicio) && dataValida(Ed_Data2, fim)) {
                if (!PastaIntercambioExiste(Ed_Local->text())) {
                    msg::information(QStringLiteral("Local informado não foi encontrado!"));
                    ui::enterField(Ed_Local);
                } else if (escolha == 0) {
                    feito = ExportaLancamentos(inicio, fim);
                } else if (escolha == 1) {
                    feito = ImportaLancamentos();
                }
            }
        } catch (const std::exception& e) {
            msg::error(QString::fromUtf8(e.what()));
            feito = false;
        }
        // The status text and the bar are reset whatever the outcome.
        MostraStatus(QString());
        Barra->setValue(0);
    }
    ui::pressionar(BtOk, false);
    EmExecucao = false;
    if (feito)
        msg::information(escolha == 0 ? QStringLiteral("Exportação concluída!") : QStringLiteral("Importação concluída!"));
    // closeEvent sets fecharAoTerminar_ when a Yes asks to cancel. The click is queued so that
    // Executa and the handler that called it finish before the window closes.
    if (fecharAoTerminar_)
        QTimer::singleShot(0, this, [this] { BtSair->click(); });
    return feito;
}

namespace {

// Progress pumps the event queue so the bar repaints and a close request gets its question. Cancel
// polling pumps the queue and then reads Cancelar, so a Yes is seen at the next poll. The captured
// pointer is only used during the run, while closeEvent refuses to close the window.
AcompanhamentoIntercambio acompanhamento(TForExpImp* janela) {
    AcompanhamentoIntercambio a;
    a.status = [](const QString& texto) { MostraStatus(texto); };
    a.progresso = [janela](int p) {
        janela->Barra->setValue(p);
        // The window answers a close request (and its question) meanwhile.
        QCoreApplication::processEvents();
    };
    a.cancelado = [janela] {
        QCoreApplication::processEvents();
        return janela->Cancelar;
    };
    return a;
}

// Shows what a run answered; true when it finished.
bool mostra(const ResultadoIntercambio& r) {
    using S = ResultadoIntercambio::Situacao;
    // Concluido is silent here because Executa shows the closing message. Recusado and Cancelado
    // are reported as information, Falhou as an error, and Desistiu with nothing.
    switch (r.situacao) {
    case S::Concluido:
        return true;
    case S::Falhou:
        msg::error(r.mensagem);
        break;
    case S::Recusado:
    case S::Cancelado:
        msg::information(r.mensagem);
        break;
    case S::Desistiu:
        break;
    }
    return false;
}

// Fills the company from the working context and tags the request with NomeJanela, the name the
// window's tables were opened under.
void empresaDeTrabalho(EmpresaIntercambio& e) {
    e.doContexto();
    e.janela = NomeJanela;
}

} // namespace

// Filters come only from boxes that are both enabled and checked. History and revenue codes go as
// integers through numeros, with unparsable ones dropped, while cost centres go as text.
bool TForExpImp::ExportaLancamentos(const QDate& inicio, const QDate& fim) {
    PedidoExportacao p;
    empresaDeTrabalho(p);
    p.dataInicial = inicio;
    p.dataFinal = fim;
    p.pastaDestino = Ed_Local->text();
    p.separadorDecimal = SeparadorDecimalArquivos();
    const auto aplica = [](QCheckBox* c) { return c->isEnabled() && c->isChecked(); };
    if (aplica(Cb_Hist))
        p.filtros.historicos = numeros(ListaHistoricos);
    if (aplica(Cb_Red))
        p.filtros.receitas = numeros(ListaReceitas);
    if (aplica(Cb_Cent))
        p.filtros.centros = ListaCentros;
    return mostra(ExportaIntercambio(p, acompanhamento(this)));
}

// Only the company and the source folder go into the request. The dates checked by Executa are not
// part of it.
bool TForExpImp::ImportaLancamentos() {
    PedidoImportacaoIntercambio p;
    empresaDeTrabalho(p);
    p.pastaOrigem = Ed_Local->text();
    return mostra(ImportaIntercambio(p, acompanhamento(this)));
}

// During a run, a close is always refused. The question is asked only while no cancel is pending,
// and a Yes sets both flags; Executa then closes the window after the service returns. Outside a
// run, the close goes through.
void TForExpImp::closeEvent(QCloseEvent* evento) {
    if (EmExecucao) {
        evento->ignore();
        if (!Cancelar && msg::askYesNo(QStringLiteral("Deseja cancelar o processo?"))) {
            Cancelar = true;
            fecharAoTerminar_ = true;
        }
        return;
    }
    QWidget::closeEvent(evento);
}
