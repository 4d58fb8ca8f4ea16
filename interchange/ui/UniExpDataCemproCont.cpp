/*
 * Builds the window that exports the accounting data of one or more companies, for a period, into
 * a chosen folder. The constructor lays out the period fields, the company choice, the folder
 * field and the progress bar, and proposes the working month. It also opens the company tables
 * under the window's name; the destructor closes them only if that open succeeded. BtOkClick
 * builds the company list if none exists, has LePedidoCempro check the fields into a request, and
 * runs the export with a progress callback. It then reports an error, the trimmed values, or
 * success.
 */
#include "interchange/ui/UniExpDataCemproCont.h"

#include "core/Contexto.h"
#include "core/CursorProprio.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/RegistroTabelas.h"
#include "core/SelecaoEmpresa.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "interchange/ExportacaoCempro.h"
#include "interchange/Intercambio.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// This serves both as the object name and as the key under which the window's tables are opened
// and closed, so the two uses must match.
const QString NomeJanela = QStringLiteral("ForExpDataCemproCont");
}

TForExpDataCemproCont::TForExpDataCemproCont(QWidget* parent) : QWidget(parent) {
    setObjectName(NomeJanela);
    setWindowTitle(QStringLiteral("Exportação para Quorvalindeto Data Cempro"));

    auto* movimentacoes = new QGroupBox(QStringLiteral("Movimentações"), this);
    Ed_DatIni = new ui::MaskEdit(movimentacoes);
    Ed_DatIni->setObjectName(QStringLiteral("Ed_DatIni"));
    Ed_DatFin = new ui::MaskEdit(movimentacoes);
    Ed_DatFin->setObjectName(QStringLiteral("Ed_DatFin"));
    for (ui::MaskEdit* e : {Ed_DatIni, Ed_DatFin})
        e->setEditMask(QStringLiteral("!00/00/0000;1;_"));
    auto* linhaDatas = new QHBoxLayout(movimentacoes);
    linhaDatas->addWidget(new QLabel(QStringLiteral("Data Inicial"), movimentacoes));
    linhaDatas->addWidget(Ed_DatIni);
    linhaDatas->addWidget(new QLabel(QStringLiteral("à"), movimentacoes));
    linhaDatas->addWidget(new QLabel(QStringLiteral("Data Final"), movimentacoes));
    linhaDatas->addWidget(Ed_DatFin);
    linhaDatas->addStretch();

    RgEmpresas = new QGroupBox(QStringLiteral("Seleção de Empresas"), this);
    RgEmpresas->setObjectName(QStringLiteral("RgEmpresas"));
    escolhaEmpresas = new QButtonGroup(RgEmpresas);
    auto* linhaEmpresas = new QHBoxLayout(RgEmpresas);
    const QStringList itens{QStringLiteral("Apenas esta Empresa"), QStringLiteral("Todas as Empresas"),
                            QStringLiteral("Selecionar Empresas")};
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], RgEmpresas);
        // Each radio's id is its index: 0 is this company, 1 is all companies, 2 is a pick.
        // RgEmpresasClick switches on that id.
        r->setObjectName(QStringLiteral("RgEmpresas%1").arg(i));
        escolhaEmpresas->addButton(r, i);
        linhaEmpresas->addWidget(r);
    }
    // Starting on the first option means an untouched choice exports only the current company.
    escolhaEmpresas->button(0)->setChecked(true);
    // Each click rebuilds ListaEmpresas at once, so choosing the third option opens the picker
    // right away.
    connect(escolhaEmpresas, &QButtonGroup::idClicked, this, [this](int) { RgEmpresasClick(); });

    GbCaminho = new QGroupBox(QStringLiteral("Selecione um diretório para exportar os arquivos"), this);
    GbCaminho->setObjectName(QStringLiteral("GbCaminho"));
    Ed_Caminho = new QLineEdit(GbCaminho);
    Ed_Caminho->setObjectName(QStringLiteral("Ed_Caminho"));
    BtCaminho = new QToolButton(GbCaminho);
    BtCaminho->setObjectName(QStringLiteral("BtCaminho"));
    BtCaminho->setText(QStringLiteral("..."));
    connect(BtCaminho, &QToolButton::clicked, this, [this] {
        // Cancelling the folder dialog gives an empty answer, which keeps the typed path.
        const QString pasta = msg::service().chooseFolder(GbCaminho->title(), Ed_Caminho->text());
        if (!pasta.isEmpty())
            Ed_Caminho->setText(pasta);
    });
    memo_Info = new QLabel(QStringLiteral("Será criada uma pasta chamada \"Exportacao ContabMilenium\" no "
                                          "diretório escolhido, com os dois arquivos gerados."),
                           GbCaminho);
    memo_Info->setObjectName(QStringLiteral("memo_Info"));
    memo_Info->setWordWrap(true);
    auto* caminho = new QVBoxLayout(GbCaminho);
    auto* linhaCaminho = new QHBoxLayout;
    linhaCaminho->addWidget(Ed_Caminho, 1);
    linhaCaminho->addWidget(BtCaminho);
    caminho->addLayout(linhaCaminho);
    caminho->addWidget(memo_Info);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));

    BtOk = new QPushButton(QStringLiteral("&Exportar"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    for (QPushButton* b : {BtOk, BtSair})
        b->setAutoDefault(false);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(movimentacoes);
    esquerda->addWidget(RgEmpresas);
    esquerda->addWidget(GbCaminho);
    esquerda->addWidget(Progress);
    auto* direita = new QVBoxLayout;
    direita->addWidget(BtOk);
    direita->addWidget(BtSair);
    direita->addStretch();
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(esquerda, 1);
    corpo->addLayout(direita);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo);
    layout->addWidget(StatusBar);

    // The period: the operator's working month, else the current month.
    QDate base = QDate::currentDate();
    if (!MesPeriodo.str().trimmed().isEmpty() && !AnoPeriodo.str().trimmed().isEmpty())
        base = QDate(AnoDoPeriodo(), MesPeriodo.str().toInt(), 1);
    const QDate inicio(base.year(), base.month(), 1);
    // Proposals, selected whole on entry: a date typed replaces them.
    Ed_DatIni->propose(inicio.toString(QStringLiteral("dd/MM/yyyy")));
    Ed_DatFin->propose(QDate(base.year(), base.month(), DiasDoMes(base.month(), base.year()))
                           .toString(QStringLiteral("dd/MM/yyyy")));

    ui::WindowKeys teclas;
    teclas.exitButton = BtSair;
    teclas.enterMovesOn = true;
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
    // Remembered so the destructor closes only tables this window opened.
    tabelasAbertas_ = AbreTabelas();
}

TForExpDataCemproCont::~TForExpDataCemproCont() {
    if (tabelasAbertas_)
        FechaTabelasForm(NomeJanela);
}

bool TForExpDataCemproCont::AbreTabelas() {
    // Without the company tables nothing is opened, and the destructor closes nothing.
    if (!TabEmpresa)
        return false;
    // With the secondary chart setting, the three chart cursors read TbPla2 instead of TbPla, and
    // the managerial cursor reads TbPlaG2 instead of TbPlaG.
    const bool secundario = ConfiguracaoDeTrabalho().planoSecundario();
    const QString plano = secundario ? QStringLiteral("TbPla2") : QStringLiteral("TbPla");
    // All ten tables come from the central folder, whichever companies are exported.
    ListaTabelas lista{
        {&TabEmpresa->TbPla, plano, DiretorioCentral},
        {&TabEmpresa->TbPla2, plano, DiretorioCentral},
        {&TabEmpresa->TbPlaM, plano, DiretorioCentral},
        {&TabEmpresa->TbPlaG, secundario ? QStringLiteral("TbPlaG2") : QStringLiteral("TbPlaG"), DiretorioCentral},
        {&TabEmpresa->TbCli, QStringLiteral("TbCli"), DiretorioCentral},
        {&TabEmpresa->TbBan, QStringLiteral("TbBan"), DiretorioCentral},
        {&TabEmpresa->TbFor, QStringLiteral("TbFor"), DiretorioCentral},
        {&TabEmpresa->TbReD, QStringLiteral("TbReD"), DiretorioCentral},
        {&TabEmpresa->TbCen, QStringLiteral("TbCen"), DiretorioCentral},
        {&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral},
    };
    const bool ok = AbreTabelasForm(NomeJanela, lista);
    // The list is released whether or not the open succeeded.
    LiberaListaTabelas(lista);
    return ok;
}

void TForExpDataCemproCont::RgEmpresasClick() {
    // Cleared first, so a listing that cannot run leaves no companies from an earlier choice.
    ListaEmpresas.clear();
    if (!TabPadroes)
        return;
    // Listed and picked on a cursor of our own, unfiltered: the company
    // registry keeps the row, order and filter its operator left.
    const std::unique_ptr<db::Table> proprio = CursorProprio(TabPadroes->TbEmp);
    // With no cursor the list stays empty, and BtOkClick tries again on the next export.
    if (!proprio)
        return;
    db::Table& todas = *proprio;
    switch (escolhaEmpresas->checkedId()) {
    case 0:
        // Only the current company's code, taken from CodigoEmpresa rather than from the table.
        ListaEmpresas << QString::number(CodigoEmpresa);
        break;
    case 1:
        // Walks the whole unfiltered table from its first row.
        for (todas.first(); !todas.eof(); todas.next())
            ListaEmpresas << todas.field(QStringLiteral("cod_emp")).asString();
        break;
    default:
        // The picker writes the chosen cod_emp values into ListaEmpresas.
        SelecionaRegistros(QStringLiteral("Selecione as Empresas para a exportação"), todas,
                           {QStringLiteral("cod_emp"), QStringLiteral("nom_emp")},
                           {QStringLiteral("Código"), QStringLiteral("Nome")}, true, ListaEmpresas,
                           QStringLiteral("cod_emp"));
        break;
    }
}

// The sense is inverted: true means the request was refused and the click must stop; false means
// pedido was filled.
bool TForExpDataCemproCont::ValidaDados(PedidoExportacaoCempro& pedido) {
    const auto recusa =
        LePedidoCempro(ListaEmpresas, Ed_Caminho->text(), Ed_DatIni->text(), Ed_DatFin->text(), pedido);
    if (!recusa)
        return false;
    // A refusal is shown either as an error or as a plain notice; in both cases the export does
    // not run.
    if (recusa->erro)
        msg::error(recusa->mensagem);
    else
        msg::information(recusa->mensagem);
    // The field named by the refusal is found among the window's children by object name, which is
    // why each field was given one.
    if (QWidget* campo = recusa->foco.isEmpty() ? nullptr : findChild<QWidget*>(recusa->foco))
        ui::enterField(campo);
    return true;
}

void TForExpDataCemproCont::limpaProgresso() {
    StatusBar->clearMessage();
    Progress->setValue(0);
}

void TForExpDataCemproCont::BtOkClick() {
    // An untouched company choice never ran RgEmpresasClick, so the list is built here from the
    // checked option.
    if (ListaEmpresas.isEmpty())
        RgEmpresasClick();
    PedidoExportacaoCempro pedido;
    if (ValidaDados(pedido))
        return;
    // The decimal separator comes from the program-wide setting, not from the window.
    pedido.separadorDecimal = SeparadorDecimalArquivos();
    // Clears any message and bar left by an earlier run before starting.
    limpaProgresso();
    ResultadoExportacao r;
    {
        // The wait cursor and the pressed button last only for the export, and both end before any
        // message box opens.
        ui::WaitCursor espera;
        ui::pressionar(BtOk, true);
        // Each report resets the bar's maximum and position. The text is joined directly to the
        // count, so text T at 3 of 10 shows "T3 de 10"; the text must bring its own trailing
        // space.
        r = ExportaContabMilenium(pedido, [this](const QString& texto, int posicao, int maximo) {
            Progress->setMaximum(maximo);
            Progress->setValue(posicao);
            StatusBar->showMessage(texto + QString::number(posicao) + QStringLiteral(" de ") +
                                   QString::number(maximo));
        });
        ui::pressionar(BtOk, false);
    }
    // Cleared again, so a finished or failed run leaves no progress showing.
    limpaProgresso();
    if (!r.ok) {
        msg::error(r.erro);
        return;
    }
    // Warnings do not stop success: the trimmed values are listed one per line, and then the
    // success notice follows.
    if (!r.avisos.isEmpty())
        msg::warning(QStringLiteral("Valores que não cabem em seus campos foram cortados:\r\n") +
                     r.avisos.join(QStringLiteral("\r\n")));
    msg::information(QStringLiteral("Processo concluido com sucesso!"));
}
