/*
 * Builds the captions window on three tabs and keeps its text fields in one flat order that
 * matches ColunasDeTitulo(), so loading and saving are index-for-index walks over the same two
 * lists. The table comes from tbTit(): a test table if one was set, else the company module's
 * TbTit once registered, else a cursor the constructor opened on the company folder. The fields
 * load once, on the first show. Ok checks the CAD_TIT alteration right, gathers the captions and
 * the two checked filter items, and then closes, reloads or stays as GravaTitulos answers.
 */
#include "admin/ui/UniTit.h"

#include "admin/TitulosCampos.h"
#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/Contexto.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/PageControl.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A function-local static, so the override is shared by every window and outlives them; nullptr
// means no override.
db::Table*& tabelaDeTeste() {
    static db::Table* tabela = nullptr;
    return tabela;
}

const QString NomeForm = QStringLiteral("FORTIT");

} // namespace

void TForTit::DefineTabela(db::Table* tabela) {
    tabelaDeTeste() = tabela;
}

// The order is the test table, then the registered company TbTit, then the window's own cursor.
// The result is nullptr when none was opened, and every caller checks for that.
db::Table* TForTit::tbTit() {
    if (tabelaDeTeste())
        return tabelaDeTeste();
    // registrada_ is checked too, because the company module may exist while its registration
    // under FORTIT failed.
    if (TabEmpresa && registrada_)
        return &TabEmpresa->TbTit;
    return propria_.get();
}

QLineEdit* TForTit::campo(QWidget* pai, const QString& nome, int tamanho) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    return e;
}

TForTit::TForTit(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForTit"));
    setWindowTitle(QStringLiteral("Títulos de Campos"));

    Paginas = new QTabWidget(this);
    Paginas->setObjectName(QStringLiteral("Paginas"));

    // "Clientes": the ten client fields and the filter list.
    auto* clientes = new QWidget;
    clientes->setObjectName(QStringLiteral("Clientes"));
    auto* formClientes = new QFormLayout;
    // Fields 1 to 8 are labelled alphanumeric and 9 and 10 numeric; all ten take at most 35
    // characters.
    for (int i = 1; i <= 10; ++i) {
        QLineEdit* e = campo(clientes, QStringLiteral("Ed_Campo%1").arg(i), 35);
        Ed_Campo << e;
        formClientes->addRow(i <= 8 ? QStringLiteral("Campo %1 (Alfanumérico)").arg(i)
                                    : QStringLiteral("Campo %1 (Numérico)").arg(i),
                             e);
    }
    auto* grupoFiltro = new QGroupBox(QStringLiteral("Campos Filtro (máximo 2 Campos)"), clientes);
    Cb_Filtro = new QListWidget(grupoFiltro);
    Cb_Filtro->setObjectName(QStringLiteral("Cb_Filtro"));
    // One checkable item per client field: row i stands for Ed_Campo[i] and for filter number i +
    // 1.
    for (int i = 1; i <= 10; ++i) {
        auto* item = new QListWidgetItem(QStringLiteral("Campo %1").arg(i), Cb_Filtro);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(grupoFiltro))->addWidget(Cb_Filtro);
    auto* colunasClientes = new QHBoxLayout(clientes);
    colunasClientes->addLayout(formClientes, 2);
    colunasClientes->addWidget(grupoFiltro, 1);
    Paginas->addTab(clientes, QStringLiteral("Clientes"));

    // "Comercial".
    auto* comercial = new QWidget;
    comercial->setObjectName(QStringLiteral("Comercial"));
    auto* grupoProdutos = new QGroupBox(QStringLiteral("Produtos / Serviços"), comercial);
    auto* formProdutos = new QFormLayout(grupoProdutos);
    for (int i = 1; i <= 5; ++i) {
        QLineEdit* e = campo(grupoProdutos, QStringLiteral("Ed_Col%1").arg(i), 10);
        Ed_Col << e;
        formProdutos->addRow(QStringLiteral("Coluna de preço %1").arg(i), e);
    }
    Ed_Vlc = campo(grupoProdutos, QStringLiteral("Ed_Vlc"), 10);
    formProdutos->addRow(QStringLiteral("Quant. de Multiplicação"), Ed_Vlc);
    (new QVBoxLayout(comercial))->addWidget(grupoProdutos);
    Paginas->addTab(comercial, QStringLiteral("Comercial"));

    // "Livros Fiscais".
    auto* livros = new QWidget;
    livros->setObjectName(QStringLiteral("LivrosFiscais"));
    // Builds one observation group and appends its edits to the given list in order, so Ed_EObs,
    // Ed_SObs and Ed_IObs are filled before camposNaOrdem() reads them.
    auto grupoObs = [&](const QString& titulo, const QString& prefixo, int quantos, QList<QLineEdit*>& lista) {
        auto* g = new QGroupBox(titulo, livros);
        auto* f = new QFormLayout(g);
        for (int i = 1; i <= quantos; ++i) {
            QLineEdit* e = campo(g, prefixo + QString::number(i), 10);
            lista << e;
            f->addRow(QStringLiteral("Observação %1").arg(i), e);
        }
        return g;
    };
    auto* colunasLivros = new QHBoxLayout(livros);
    colunasLivros->addWidget(grupoObs(QStringLiteral("Entradas"), QStringLiteral("Ed_EObs"), 5, Ed_EObs));
    colunasLivros->addWidget(grupoObs(QStringLiteral("Saídas"), QStringLiteral("Ed_SObs"), 5, Ed_SObs));
    colunasLivros->addWidget(grupoObs(QStringLiteral("Inventário"), QStringLiteral("Ed_IObs"), 2, Ed_IObs));
    Paginas->addTab(livros, QStringLiteral("Livros Fiscais"));

    BtTit1 = new QPushButton(QStringLiteral("&Ok"), this);
    BtTit1->setObjectName(QStringLiteral("BtTit1"));
    BtTit2 = new QPushButton(QStringLiteral("&Sair"), this);
    BtTit2->setObjectName(QStringLiteral("BtTit2"));
    for (QPushButton* b : {BtTit1, BtTit2})
        b->setAutoDefault(false);
    connect(BtTit1, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(BtTit2, &QPushButton::clicked, this, [this] { close(); });
    // itemChanged also fires for check states set by code; mudandoFiltro_ skips those, so only the
    // user's clicks reach filtroMarcado.
    connect(Cb_Filtro, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!mudandoFiltro_)
            filtroMarcado(Cb_Filtro->row(item));
    });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtTit1);
    botoes->addWidget(BtTit2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Paginas);
    layout->addLayout(botoes);

    // Enter moves to the next field and Up moves back; the save key runs Gravar as Ok does, and
    // the exit key goes to Sair.
    ui::WindowKeys teclas;
    teclas.exitButton = BtTit2;
    teclas.enterMovesOn = true;
    teclas.upMovesBack = true;
    teclas.save = [this] { Gravar(); };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());

    // The company's captions row, through the open-table registry.
    if (!tabelaDeTeste()) {
        if (TabEmpresa) {
            registrada_ = AbreTabelasForm(NomeForm, {{&TabEmpresa->TbTit, QStringLiteral("TbTit"), DiretorioEmpresa}});
        } else if (!DiretorioEmpresa.isEmpty()) {
            try {
                propria_ = std::make_unique<db::Table>();
                propria_->setDatabaseName(DiretorioEmpresa);
                propria_->setTableName(QStringLiteral("TbTit"));
                propria_->open();
            } catch (const std::exception& e) {
                propria_.reset();
                msg::error(QString::fromUtf8(e.what()));
            }
        }
    }
}

// Only a registered table is released here; an own cursor goes with propria_.
TForTit::~TForTit() {
    if (registrada_)
        FechaTabelasForm(NomeForm);
}

// Ten client captions, Vlc, five price columns, five entries, five exits and two inventory fields
// make 28 edits. The loops index campos[i] by the columns, so ColunasDeTitulo() must list no more
// than 28, in this order.
QList<QLineEdit*> TForTit::camposNaOrdem() const {
    // The order of ColunasDeTitulo().
    QList<QLineEdit*> c = Ed_Campo;
    c << Ed_Vlc << Ed_Col << Ed_EObs << Ed_SObs << Ed_IObs;
    return c;
}

void TForTit::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // carregado_ limits loading to the first show, so showing the window again keeps unsaved
    // edits.
    if (!carregado_) {
        carregado_ = true;
        CarregaCampos();
    }
}

void TForTit::CarregaCampos() {
    db::Table* t = tbTit();
    if (!t || !t->isOpen())
        return;
    try {
        t->refresh();
        LiberaAssinatura(*t);
        const Titulos titulos = LeTitulos(*t);
        const QList<QLineEdit*> campos = camposNaOrdem();
        const QStringList& colunas = ColunasDeTitulo();
        for (qsizetype i = 0; i < colunas.size(); ++i)
            campos[i]->setText(titulos.legendas.value(colunas[i]));
        mudandoFiltro_ = true;
        for (int i = 0; i < Cb_Filtro->count(); ++i) {
            // filtro1 and filtro2 are 1-based field numbers. For example, filtro1 = 3 and filtro2
            // = 9 check rows 2 and 8; a 0 checks no row.
            const bool marcado = i + 1 == titulos.filtro1 || i + 1 == titulos.filtro2;
            Cb_Filtro->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
        }
        mudandoFiltro_ = false;
    } catch (const std::exception& e) {
        // Resetting the flag on failure keeps later user clicks on the filter list from being
        // muted.
        mudandoFiltro_ = false;
        msg::error(QString::fromUtf8(e.what()));
    }
}

// Reads the states after the user's click, asks MarcaFiltro for the states to keep given the
// clicked row and that field's caption, and writes them back with change handling muted.
void TForTit::filtroMarcado(int item) {
    QList<bool> marcados;
    for (int i = 0; i < Cb_Filtro->count(); ++i)
        marcados << (Cb_Filtro->item(i)->checkState() == Qt::Checked);
    const QList<bool> depois = MarcaFiltro(marcados, item, Ed_Campo.value(item)->text());
    mudandoFiltro_ = true;
    for (int i = 0; i < Cb_Filtro->count(); ++i)
        Cb_Filtro->item(i)->setCheckState(depois[i] ? Qt::Checked : Qt::Unchecked);
    mudandoFiltro_ = false;
}

void TForTit::Gravar() {
    // The Ok button stays shown as pressed while saving, and every exit path below releases it.
    ui::pressionar(BtTit1, true);
    try {
        if (!VerificaAcesso(Alteracao, QStringLiteral("CAD_TIT"))) {
            ui::pressionar(BtTit1, false);
            return;
        }
    } catch (const std::exception& e) {
        msg::error(QString::fromUtf8(e.what()));
        ui::pressionar(BtTit1, false);
        return;
    }
    db::Table* t = tbTit();
    if (!t || !t->isOpen()) {
        ui::pressionar(BtTit1, false);
        return;
    }
    Titulos titulos;
    const QList<QLineEdit*> campos = camposNaOrdem();
    const QStringList& colunas = ColunasDeTitulo();
    for (qsizetype i = 0; i < colunas.size(); ++i)
        titulos.legendas.insert(colunas[i], campos[i]->text());
    QList<bool> marcados;
    for (int i = 0; i < Cb_Filtro->count(); ++i)
        marcados << (Cb_Filtro->item(i)->checkState() == Qt::Checked);
    // CamposDeFiltro turns the checked rows into the two filter numbers that are stored.
    const QPair<int, int> filtro = CamposDeFiltro(marcados);
    titulos.filtro1 = filtro.first;
    titulos.filtro2 = filtro.second;

    const ResultadoTitulos r = GravaTitulos(*t, titulos);
    ui::pressionar(BtTit1, false);
    // Gravado closes the window. Recarregar reloads the fields from the table, dropping the edits.
    // Desistiu and NaoGravado leave the window open with the edits as typed.
    switch (r) {
    case ResultadoTitulos::Gravado: close(); return;
    case ResultadoTitulos::Recarregar: CarregaCampos(); return;
    case ResultadoTitulos::Desistiu:
    case ResultadoTitulos::NaoGravado: return;
    }
}
