/*
 * Builds the file import window: three path fields, each with a browse button, the credit-or-debit
 * order, a progress bar and the Importar/Sair buttons. Importa checks the names, then runs the
 * history, chart and entries importers in that order on each non-empty name. Each importer gets
 * the bar's callbacks from progresso, and the company's open tables are refreshed after every
 * file. The tables those importers write are opened under NomeForm while the window lives, and the
 * destructor closes them only when that opening happened.
 */
#include "interchange/ui/UniImpArq.h"

#include "core/Contexto.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/PageControl.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// The window's object name and the key under which its tables are opened and closed.
const QString NomeForm = QStringLiteral("ForImpArq");

} // namespace

TForImpArq::TForImpArq(QWidget* parent) : QWidget(parent) {
    setObjectName(NomeForm);
    setWindowTitle(QStringLiteral("Importação de Arquivos"));

    GroupBox1 = new QGroupBox(QStringLiteral("Arquivos"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grade = new QGridLayout(GroupBox1);
    // Row n takes grid rows 2n and 2n+1. For n = 2 the label spans row 4 and the edit and its
    // button sit on row 5. The button's Tag is n + 1, so 1 to 3, and it never takes the focus.
    const auto linha = [&](int n, const QString& rotulo, QLineEdit*& edit, const char* nomeEdit,
                           QToolButton*& botao, const char* nomeBotao) {
        grade->addWidget(new QLabel(rotulo, GroupBox1), n * 2, 0, 1, 2);
        edit = new QLineEdit(GroupBox1);
        edit->setObjectName(QString::fromLatin1(nomeEdit));
        edit->setMinimumWidth(360);
        botao = new QToolButton(GroupBox1);
        botao->setObjectName(QString::fromLatin1(nomeBotao));
        botao->setText(QStringLiteral("..."));
        botao->setProperty("Tag", n + 1);
        botao->setFocusPolicy(Qt::NoFocus);
        grade->addWidget(edit, n * 2 + 1, 0);
        grade->addWidget(botao, n * 2 + 1, 1);
        QLineEdit* destino = edit;
        // The click captures the new edit's pointer, so each button fills only its own field.
        connect(botao, &QToolButton::clicked, this, [this, destino] { escolheArquivo(destino); });
    };
    linha(0, QStringLiteral("Histórico Padrão"), Ed_Hist, "Ed_Hist", SpeedButton1, "SpeedButton1");
    linha(1, QStringLiteral("Plano de Contas"), Ed_Pla, "Ed_Pla", SpeedButton2, "SpeedButton2");
    linha(2, QStringLiteral("Lançamentos"), Ed_Lanc, "Ed_Lanc", SpeedButton3, "SpeedButton3");

    GroupBox2 = new QGroupBox(QStringLiteral("Ordem dos Lançamentos"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    RB1 = new QRadioButton(QStringLiteral("1° Crédito"), GroupBox2);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("1° Débito"), GroupBox2);
    RB2->setObjectName(QStringLiteral("RB2"));
    auto* ordem = new QHBoxLayout(GroupBox2);
    ordem->addWidget(RB1);
    ordem->addWidget(RB2);

    PbImp = new QProgressBar(this);
    PbImp->setObjectName(QStringLiteral("PbImp"));
    // An empty bar until a run sets its own range; a range of 0 to 0 would make Qt show a busy
    // indicator.
    PbImp->setRange(0, 1);
    PbImp->setValue(0);

    Color95Button1 = new QPushButton(QStringLiteral("&Importar"), this);
    Color95Button1->setObjectName(QStringLiteral("Color95Button1"));
    Color95Button2 = new QPushButton(QStringLiteral("&Sair"), this);
    Color95Button2->setObjectName(QStringLiteral("Color95Button2"));
    connect(Color95Button1, &QPushButton::clicked, this, [this] { Importa(); });
    connect(Color95Button2, &QPushButton::clicked, this, [this] { close(); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Color95Button1);
    botoes->addWidget(Color95Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(PbImp);
    layout->addLayout(botoes);

    // The tables the import writes stay open while the window lives, as for
    // any window that works on them; the chart is the company's choice.
    if (TabEmpresa && !DiretorioEmpresa.isEmpty()) {
        const AmbienteImportaTexto amb = AmbienteImportaTexto::doContexto();
        const QString plano = TabelaPlanoImportacao(amb);
        // Any name other than TbPla2 opens TbPla.
        db::Table* tabelaPlano = plano == QLatin1String("TbPla2") ? &TabEmpresa->TbPla2 : &TabEmpresa->TbPla;
        // TabelasAbertas keeps the outcome. With no company table or no company folder nothing
        // opens, and the destructor closes nothing.
        TabelasAbertas = AbreTabelasForm(NomeForm, {{&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral},
                                                    {tabelaPlano, plano, DiretorioCentral},
                                                    {&TabEmpresa->TbLct, QStringLiteral("TbLct"), DiretorioEmpresa}});
    }

    ui::WindowKeys teclas; // Tab acts as Enter, Esc presses "&Sair"
    teclas.exitButton = Color95Button2;
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
}

TForImpArq::~TForImpArq() {
    if (TabelasAbertas)
        FechaTabelasForm(NomeForm);
}

void TForImpArq::escolheArquivo(QLineEdit* destino) {
    msg::FileRequest pedido;
    pedido.title = QStringLiteral("Abrir");
    pedido.filter = QStringLiteral("TXT (*.txt)");
    // The dialog starts in the folder of whatever path is typed.
    pedido.folder = QFileInfo(destino->text().trimmed()).absolutePath();
    const QString escolhido = msg::service().chooseFile(pedido);
    // A cancelled dialog returns an empty name and leaves the field as it was.
    if (!escolhido.isEmpty())
        destino->setText(escolhido);
}

ProgressoImportaTexto TForImpArq::progresso() {
    ProgressoImportaTexto p;
    p.inicia = [this](int maximo) {
        // At least one step: a file announcing maximo 0 gets range 0 to 1 rather than a busy
        // indicator.
        PbImp->setRange(0, std::max(maximo, 1));
        PbImp->setValue(0);
    };
    p.avanca = [this] { PbImp->setValue(std::min(PbImp->value() + 1, PbImp->maximum())); };
    return p;
}

void TForImpArq::releTabelas() {
    if (!TabEmpresa)
        return;
    // All five tables are tried, whichever were opened here, but only open ones in Browse state
    // refresh, so a record being edited is left alone. An exception from one is swallowed and the
    // rest still refresh.
    for (db::Table* t : {&TabEmpresa->TbHis, &TabEmpresa->TbPla, &TabEmpresa->TbPla2, &TabEmpresa->TbLct,
                         &TabEmpresa->TbTot}) {
        try {
            if (t->isOpen() && t->state() == db::State::Browse)
                t->refresh();
        } catch (...) {
        }
    }
}

bool TForImpArq::Importa() {
    struct Arquivo {
        QLineEdit* edit;
        ResultadoImportaTexto (*importa)(const AmbienteImportaTexto&, const QString&, const ProgressoImportaTexto&);
    };
    // In the order of ArquivoTexto.
    const QList<Arquivo> arquivos = {
        {Ed_Hist, &ImportaHistoricos},
        {Ed_Pla, &ImportaContas},
        {Ed_Lanc, &ImportaLancamentos},
    };
    // falta->arquivo indexes arquivos, so that list must keep ArquivoTexto's order; after the
    // warning the named field gets the focus.
    if (const auto falta = ArquivoTextoAusente({Ed_Hist->text(), Ed_Pla->text(), Ed_Lanc->text()})) {
        msg::warning(falta->mensagem);
        ui::enterField(arquivos[int(falta->arquivo)].edit);
        return false;
    }

    AmbienteImportaTexto amb = AmbienteImportaTexto::doContexto();
    amb.primeiroCredito = RB1->isChecked();
    QList<ArquivoTexto> gravados;
    QStringList avisos;
    {
        // Held in an optional so the error path can drop the wait cursor early; otherwise it ends
        // with this block, before the summary shows.
        std::optional<ui::WaitCursor> ampulheta(std::in_place);
        for (int i = 0; i < arquivos.size(); ++i) {
            const Arquivo& a = arquivos[i];
            const QString nome = a.edit->text().trimmed();
            if (nome.isEmpty())
                continue;
            const ResultadoImportaTexto r = a.importa(amb, nome, progresso());
            PbImp->setValue(0);
            // The refresh comes before the outcome check, so even after a failure the grids show
            // what earlier files wrote.
            releTabelas();
            if (!r.ok) {
                ampulheta.reset(); // the normal cursor while the message shows
                msg::error(r.mensagem);
                // Files already imported stay written, and the later ones are not tried.
                return false;
            }
            // Only files that wrote at least one record enter the summary, and the index converts
            // by the same order. Every file's warnings are kept either way.
            if (r.gravados > 0)
                gravados << ArquivoTexto(i);
            avisos << r.avisos;
        }
    }
    if (const QString resumo = ResumoImportaTexto(gravados, avisos); !resumo.isEmpty())
        msg::information(resumo);
    return true;
}
