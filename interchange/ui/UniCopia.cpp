/*
 * Builds the window that copies registries to a destination company. A read-only grid over the
 * window's own company cursor picks the destination, and one box per copy option chooses what
 * goes. The first four boxes are account charts, and each can be narrowed to accounts chosen in a
 * picker. BtCopiarClick gathers the ticks, the chart selections and the grid's current company
 * into a request and hands it to CopiaEntreEmpresas. That service shows status text and calls back
 * once the copy really starts; at that point the window greys out and shows the wait cursor until
 * the service returns.
 */
#include "interchange/ui/UniCopia.h"

#include "platform/ui/FieldEntry.h"

#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/messages/Messages.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

TForCopia::TForCopia(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForCopia"));
    setWindowTitle(QStringLiteral("Cópia de dados entre empresas"));

    auto* rotulo = new QLabel(QStringLiteral("Indique a empresa destino"), this);
    DB3DGrid1 = new ui::TDB3DGrid(this);
    DB3DGrid1->setObjectName(QStringLiteral("DB3DGrid1"));
    DB3DGrid1->setReadOnly(true);
    // Without the defaults table there is no company grid: TbEmp stays closed, and the request's
    // destination falls to 0.
    if (TabPadroes) {
        TbEmp.setDatabaseName(TabPadroes->TbEmp.databaseName());
        TbEmp.setTableName(TabPadroes->TbEmp.tableName());
        // An open failure is swallowed, so the grid shows nothing and the destination becomes 0 as
        // well.
        try {
            TbEmp.open();
            // Ordered by cod_emp, so the grid lists the companies by code.
            TbEmp.setIndexFieldNames(QStringLiteral("cod_emp"));
        } catch (const db::Error&) {
        }
        modelo_ = new ui::GridModel(nullptr, this);
        modelo_->setTable(&TbEmp);
        modelo_->setColumns({{QStringLiteral("COD_EMP"), QStringLiteral("Código")},
                             {QStringLiteral("NOM_EMP"), QStringLiteral("Nome")}});
        DB3DGrid1->setGridModel(modelo_);
        DB3DGrid1->setColumnWidth(0, 53);
        DB3DGrid1->setColumnWidth(1, 347);
    }

    auto* grupo = new QGroupBox(QStringLiteral("Copiar"), this);
    auto* grade = new QGridLayout(grupo);
    for (int i = 0; i < QuantidadeOpcoesCopia; ++i) {
        const DefinicaoOpcaoCopia& d = OpcoesCopia()[i];
        auto* caixa = new QCheckBox(QString::fromUtf8(d.legenda), grupo);
        caixa->setObjectName(QString::fromLatin1(d.caixa));
        // Boxes 0-3 (the charts) stack in column 0, rows 0-3. Boxes 4-13 fill rows 4-8 two per
        // row; for example, box 7 lands at row (7-4)/2+4 = 5, column 7%2 = 1. From box 14 on they
        // go one per row in column 0, so box 14 sits at row 9.
        grade->addWidget(caixa, i < 4 ? i : (i < 14 ? (i - 4) / 2 + 4 : i - 14 + 9), i >= 4 && i < 14 ? (i % 2) : 0);
        Caixas[i] = caixa;
        // Only the chart boxes react to a click, which opens the account question and picker.
        if (i < 4)
            connect(caixa, &QCheckBox::clicked, this, [this, i] { SelecionaPlano(OpcaoCopia(i)); });
    }

    BtCopiar = new QPushButton(QStringLiteral("&Copiar"), this);
    BtCopiar->setObjectName(QStringLiteral("BtCopiar"));
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    // Neither button acts as a default button, so Enter is left to the window's key hook.
    for (QPushButton* b : {BtCopiar, BtSair})
        b->setAutoDefault(false);
    connect(BtCopiar, &QPushButton::clicked, this, [this] { BtCopiarClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(rotulo);
    esquerda->addWidget(DB3DGrid1, 1);
    esquerda->addWidget(grupo);
    auto* direita = new QVBoxLayout;
    direita->addWidget(BtCopiar);
    direita->addWidget(BtSair);
    direita->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(esquerda, 1);
    layout->addLayout(direita);
    resize(620, 560);

    ui::WindowKeys teclas;
    teclas.exitButton = BtSair;
    teclas.enterMovesOn = true;
    teclas.upMovesBack = true;
    // On the chart boxes Page Down presses "&Copiar"; so does Enter on the
    // managerial chart's box, while on the other three Enter does nothing.
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* campo) {
        // The first four entries of Caixas are the chart boxes.
        const bool caixaPlano = std::find(Caixas.begin(), Caixas.begin() + 4, campo) != Caixas.begin() + 4;
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const bool pressiona = (caixaPlano && e->key() == Qt::Key_PageDown) ||
                               (campo == Caixas[int(OpcaoCopia::Gerencial)] && enter);
        // Returning true swallows the key: Enter on the three non-managerial chart boxes is eaten,
        // and every other key passes on.
        if (!pressiona)
            return caixaPlano && enter;
        // Only the press clicks the button; a release is passed on.
        if (e->type() != QEvent::KeyPress)
            return false;
        // While Copiar is disabled the key is still taken, but nothing is clicked.
        if (BtCopiar->isEnabled())
            BtCopiar->click();
        return true;
    };
    // The chart boxes whose Enter does nothing: Tab goes on from them.
    teclas.tabMovesOn = [this](QWidget* campo) {
        return std::find(Caixas.begin(), Caixas.begin() + 4, campo) != Caixas.begin() + 4;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
}

TForCopia::~TForCopia() {
    // The grid and its model go before the cursor they show.
    delete DB3DGrid1;
    delete modelo_;
}

void TForCopia::SelecionaPlano(OpcaoCopia opcao) {
    QCheckBox* caixa = Caixas[int(opcao)];
    SelecaoPlanoCopia& selecao = planos_[int(opcao)];
    // Each click resets this chart's selection first. Unticking the box, or confirming the
    // question, therefore leaves the whole chart to be copied.
    selecao = {};
    if (!caixa->isChecked() || msg::confirm(PerguntaSelecaoPlano(opcao)))
        return; // whole table
    // The chart as it lives in the central folder, where the copy reads it.
    db::Query consulta;
    consulta.setName(QStringLiteral("QPlano"));
    consulta.setDatabaseName(DiretorioCentral);
    consulta.setSql(QStringLiteral("select * from %1").arg(TabelaDoPlanoCopia(opcao)));
    try {
        consulta.open();
    } catch (const db::Error& e) {
        // The failing SQL is logged under the query and window names before the operator sees the
        // error. The selection stays empty, which means the whole chart is copied.
        GravaErroSQL(consulta.name(), objectName(), consulta.sqlText());
        TrataErro(opcao == OpcaoCopia::Gerencial2 ? QStringLiteral("Não foi possível consultar Plano de Contas Gerencial")
                                                  : QStringLiteral("Não foi possível consultar Plano de Contas"),
                  e);
        return;
    }
    QStringList campos{QStringLiteral("cde_pla"), QStringLiteral("nom_pla"), QStringLiteral("tip_pla")};
    QStringList titulos{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Tipo")};
    // Only the non-managerial charts carry the modification-date column, shown before the reduced
    // code.
    if (!PlanoGerencialCopia(opcao)) {
        campos << QStringLiteral("dat_pla");
        titulos << QStringLiteral("Modificado em");
    }
    campos << QStringLiteral("cdr_pla");
    titulos << QStringLiteral("Cód. Red.");
    QStringList chaves;
    // The picker is keyed by CDE_PLA; chaves receives the codes of the accounts chosen.
    SelecionaRegistros(QStringLiteral("Seleciona Plano de Contas"), consulta, campos, titulos, true, chaves,
                       QStringLiteral("CDE_PLA"));
    // Choosing nothing unticks the box, so this chart is not copied at all rather than copied
    // whole.
    if (chaves.isEmpty()) {
        caixa->setChecked(false);
        msg::information(QStringLiteral("Nenhum Plano de Contas selecionado"));
        return;
    }
    selecao.contasEscolhidas = true;
    selecao.codigos = chaves;
}

void TForCopia::BtCopiarClick() {
    ui::pressionar(BtCopiar, true);
    PedidoCopia pedido;
    for (int i = 0; i < QuantidadeOpcoesCopia; ++i)
        pedido.marcadas[i] = Caixas[i]->isChecked();
    pedido.planos = planos_;
    // The destination is the company under the grid's cursor, or 0 when the table is closed or
    // empty.
    pedido.destino =
        TbEmp.isOpen() && !TbEmp.isEmpty() ? int(TbEmp.field(QStringLiteral("cod_emp")).asInteger()) : 0;
    {
        // Grey from the moment the copy starts (its question answered) to its end.
        std::optional<ui::DisabledWhile> desabilitada;
        std::optional<ui::WaitCursor> espera;
        // Both guards are optional and created only inside the start callback, so a copy refused
        // before it starts never greys the window. Leaving the block destroys them, which restores
        // the window and the cursor.
        CopiaEntreEmpresas(
            pedido, [](const QString& texto) { MostraStatus(texto); },
            [this, &desabilitada, &espera] {
                desabilitada.emplace(this);
                espera.emplace();
            });
    }
    ui::pressionar(BtCopiar, false);
    // The status line is cleared after the copy, whatever its outcome.
    MostraStatus(QString());
}
