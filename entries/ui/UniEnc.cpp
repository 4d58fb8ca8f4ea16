/*
 * The window of fiscal-year closings: a register form on TCadastroBase whose card gathers the
 * chart type, the period, the entries' date, the profit and loss accounts, standard and variable
 * histories, a revenue/expense item and a list of groups, and hands them to ServicoEncerramento.
 * The groups live in two grids of equal size: GradeGrupos shows what the operator types, and the
 * hidden GradeOculta keeps each row's confirmed code and description, written only when a row
 * resolves to a group. Saidas (ui::FieldExits) runs each field's check on every way of leaving it.
 * Ok reaches Encerra, which saves through the service. Excluir is taken from the frame and runs
 * ExcluiEncerramento: access, signatures, confirmations, then the service's cancellation.
 */
#include "entries/ui/UniEnc.h"

#include "entries/RegrasEncerramento.h"
#include "entries/ui/CamposDaFicha.h"
#include "platform/ui/CellEditing.h"
#include "platform/ui/FieldEntry.h"

#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/Bibliotecas.h"
#include "core/Cadastro.h"
#include "core/CodigosConta.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/CursorProprio.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/text/Dates.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The edit mask every date field of the card gets through the `data` helper in the constructor.
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");

// An empty text when the cell has no item yet; rows added by setRowCount or cleared by
// clearContents have none.
QString texto(const QTableWidget* grade, int linha, int coluna) {
    const QTableWidgetItem* item = grade->item(linha, coluna);
    return item ? item->text() : QString();
}

// An existing item only changes its text and keeps its flags. A new description item (column 1)
// cannot be edited or selected, so the operator never types a description. This holds in both
// grids.
void poe(QTableWidget* grade, int linha, int coluna, const QString& valor) {
    if (QTableWidgetItem* item = grade->item(linha, coluna)) {
        item->setText(valor);
        return;
    }
    auto* item = new QTableWidgetItem(valor);
    if (coluna == 1)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable & ~Qt::ItemIsSelectable);
    grade->setItem(linha, coluna, item);
}

} // namespace

// The description TCadastroBase is built from: table, key field, lock, access module, listing,
// grid columns and messages. ExcluiEncerramento calls it again for its module and messages. The
// table is null while TabEmpresa is not set.
TCadastroBase::Definicao TForEnc::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForEnc");
    d.registro = QStringLiteral("FORENC");
    d.titulo = QStringLiteral("Encerramento de Exercícios");
    d.prefixoBotoes = QStringLiteral("BtEnc");
    d.tabela = TabEmpresa ? &TabEmpresa->TbEnc : nullptr;
    d.arquivo = QStringLiteral("TbEnc");
    d.pasta = DiretorioEmpresa;
    d.nomeDicionario = QStringLiteral("TBENC");
    d.campoChave = QStringLiteral("num_enc");
    d.nomeTrava = QStringLiteral("TbEnc");
    d.modulo = QStringLiteral("ENC_EXERCICIOS");
    d.moduloListagem = QStringLiteral("ENC_EXERCICIOS");
    d.setaAcimaVolta = true;
    // Once the library has run, the status text is cleared.
    d.listagem = [] {
        if (!bibliotecas::fListagem_Enc())
            return false;
        MostraStatus(QString());
        return true;
    };
    d.okAcimaDeLocalizar = true;
    // Each column is the field, its title, its width and, where given, its alignment.
    d.colunas = {{QStringLiteral("NUM_ENC"), QStringLiteral("Número"), 57, Qt::AlignLeft},
                 {QStringLiteral("INI_ENC"), QStringLiteral("Início"), 90, Qt::AlignHCenter},
                 {QStringLiteral("FIM_ENC"), QStringLiteral("Final"), 85, Qt::AlignHCenter},
                 {QStringLiteral("DLE_ENC"), QStringLiteral("Data Lançamento"), 122, Qt::AlignHCenter},
                 {QStringLiteral("GRU_ENC"), QStringLiteral("Grupo"), 160},
                 {QStringLiteral("TPC_ENC"), QStringLiteral("Tipo Plano"), 85, Qt::AlignHCenter}};
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há encerramentos para alterar!");
    m.semExcluir = QStringLiteral("Não há encerramentos para excluir!");
    m.semListar = QStringLiteral("Não há encerramentos para listar!");
    m.recarregaVazio = QStringLiteral("Não há encerramentos para alterar!");
    m.sumiuPrefixo = QStringLiteral("Encerramento ");
    m.sumiuSufixo = QStringLiteral(" não encontrado!");
    return d;
}

// The company configuration is read once here. Whether the single closing account and the
// managerial chart exist stays fixed for the window's life and decides which controls are shown
// and read.
TForEnc::TForEnc(QWidget* parent) : TCadastroBase(definicao(), parent) {
    const ConfiguracaoEmpresa cfg = ConfiguracaoNoTbEmp();
    contaUnica_ = cfg.contaUnicaEncerramento();
    gerencial_ = cfg.usaPlanoGerencial();
    planoSecundario_ = cfg.planoSecundario();

    auto* coluna = new QVBoxLayout(Ficha);
    auto* card = new QFormLayout;
    coluna->addLayout(card);
    // Code fields take upper case and an optional maximum length, and each becomes a form row with
    // its label.
    const auto edita = [&](const char* nome, const char* rotulo, int tamanho = 0) {
        auto* e = new ui::CodeEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0)
            e->setMaxLength(tamanho);
        ui::setUpperCase(e);
        card->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    // Date fields are not added to the form here. The caller places them, the two period dates
    // sharing one row.
    const auto data = [&](const char* nome) {
        auto* e = new ui::MaskEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        e->setEditMask(MascaraData);
        return e;
    };
    // Tab leaves the memo instead of inserting a tab, and the height is capped so the grid keeps
    // its room.
    const auto memo = [&](const char* nome, const char* rotulo) {
        auto* m = new QPlainTextEdit(Ficha);
        m->setObjectName(QString::fromLatin1(nome));
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setTabChangesFocus(true);
        m->setMaximumHeight(48);
        card->addRow(QString::fromUtf8(rotulo), m);
        return m;
    };
    Ed_Num = edita("Ed_Num", "Número");
    // The number is shown, never typed: it takes no focus, and HabilitaCampos keeps it disabled.
    Ed_Num->setFocusPolicy(Qt::NoFocus);
    Cb_Tipo = new QComboBox(Ficha);
    Cb_Tipo->setObjectName(QStringLiteral("Cb_Tipo"));
    Cb_Tipo->addItem(QStringLiteral("Fiscal"));
    // Index 1 means the managerial chart everywhere in this window: plano(), Cartao, resolveConta
    // and SelecionaGrupo all test it.
    if (gerencial_)
        Cb_Tipo->addItem(QStringLiteral("Gerencial"));
    card->addRow(QStringLiteral("Plano de Contas"), Cb_Tipo);
    Ed_Data1 = data("Ed_Data1");
    Ed_Data2 = data("Ed_Data2");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(Ed_Data1);
    periodo->addWidget(new QLabel(QStringLiteral("a"), Ficha));
    periodo->addWidget(Ed_Data2);
    card->addRow(QStringLiteral("Período"), periodo);
    Ed_DataEnc = data("Ed_DataEnc");
    card->addRow(QStringLiteral("Data Encerramento"), Ed_DataEnc);
    Ed_ContaLucro = edita("Ed_ContaLucro", "Conta Lucros Acumulados", 40);
    Ed_ContaPreju = edita("Ed_ContaPreju", "Conta Prejuízos Acumulados", 40);
    ed_ContaEnc = edita("ed_ContaEnc", "Conta de Encerramento", 40);
    ed_HPLucros = edita("ed_HPLucros", "Histórico Padrão Lucros");
    ed_HPPreju = edita("ed_HPPreju", "Histórico Padrão Prejuízos");
    ed_HPEnc = edita("ed_HPEnc", "Histórico Padrão Encerramento");
    ed_HVLucro = memo("ed_HVLucro", "Histórico Variável Lucros");
    ed_HVPreju = memo("ed_HVPreju", "Histórico Variável Prejuízos");
    Ed_HVEnc = memo("Ed_HVEnc", "Histórico Variável Encerramento");
    ed_Red = edita("ed_Red", "Receita/Despesa");
    // Entering a field proposes a date, shows a code or puts the caret at the end.
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Data1, Ed_Data2, Ed_DataEnc, Ed_ContaLucro, Ed_ContaPreju,
                                                      ed_ContaEnc, ed_HPLucros, ed_HPPreju, ed_HPEnc, ed_HVLucro,
                                                      ed_HVPreju, Ed_HVEnc, ed_Red})
        w->installEventFilter(this);

    RG_ForEnc = new QGroupBox(QStringLiteral("Forma de Lançamento da Conta de Encerramento do Exercício"), Ficha);
    RG_ForEnc->setObjectName(QStringLiteral("RG_ForEnc"));
    auto* formas = new QHBoxLayout(RG_ForEnc);
    // Button i stands for FormaEncerramento(i): Forma and escolheForma convert between the index
    // and the enum, so this order is that of the enum's values.
    const char* nomes[] = {"Ambos", "Débito", "Crédito"};
    for (int i = 0; i < 3; ++i) {
        formas_[i] = new QRadioButton(QString::fromUtf8(nomes[i]), RG_ForEnc);
        formas_[i]->setObjectName(QStringLiteral("RG_ForEnc_%1").arg(i));
        formas->addWidget(formas_[i]);
    }
    coluna->addWidget(RG_ForEnc);

    // The single-account controls, and the side choice with them, are shown only when the company
    // closes into one account. HabilitaCampos enables them only then, and Cartao reads them only
    // then.
    controlesUnica_ = {ed_ContaEnc, ed_HPEnc, Ed_HVEnc};
    for (QWidget* w : controlesUnica_) {
        w->setVisible(contaUnica_);
        if (QWidget* rotulo = card->labelForField(w))
            rotulo->setVisible(contaUnica_);
    }
    RG_ForEnc->setVisible(contaUnica_);

    auto* grupos = new QLabel(QStringLiteral("Grupos Selecionados"), Ficha);
    coluna->addWidget(grupos);
    // resetaGrupos at the end of the constructor cuts both grids to one empty row.
    GradeGrupos = new QTableWidget(2, 2, Ficha);
    GradeGrupos->setObjectName(QStringLiteral("GradeGrupos"));
    GradeGrupos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição")});
    GradeGrupos->verticalHeader()->hide();
    GradeGrupos->setColumnWidth(0, 154);
    GradeGrupos->setColumnWidth(1, 373);
    GradeGrupos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for a few groups whatever the window's size: the card's other
    // fields must not squeeze the list down to one row.
    GradeGrupos->setMinimumHeight(GradeGrupos->horizontalHeader()->sizeHint().height() +
                                  4 * GradeGrupos->verticalHeader()->defaultSectionSize() +
                                  2 * GradeGrupos->frameWidth());
    coluna->addWidget(GradeGrupos, 1);
    // Parented to the window and never shown. Column 0 holds each row's confirmed group code and
    // column 1 its description. ajustaOculta keeps its row and column counts equal to GradeGrupos.
    GradeOculta = new QTableWidget(2, 2, this);
    GradeOculta->setObjectName(QStringLiteral("GradeOculta"));
    GradeOculta->hide();
    // Follows the service's progress during Ok, through servico.barra, and goes back to 0 when it
    // ends.
    Barra = new QProgressBar(Ficha);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setRange(0, 100);
    Barra->setValue(0);
    coluna->addWidget(Barra);

    // The frame's header row is row 0 of the original grid: the table's own
    // header stands for it here, so the data rows count from 0.
    connect(GradeGrupos, &QTableWidget::currentCellChanged, this, [this](int linha, int col, int antes, int colAntes) {
        if (!Editando() || linha < 0)
            return;
        if (col == 1) {
            // The description is never the current cell: its row's code is.
            // Reached from that code cell (a click beside what was typed),
            // it is a move like any other: the row is checked first, and a
            // refusal leaves the code as typed.
            const bool refused = antes == linha && colAntes == 0 && !voltaALinha_ && !deixaLinha(linha);
            // Set while the current cell returns to the code column. The handler re-entered by
            // setCurrentCell then leaves the typed code in place instead of showing the confirmed
            // one.
            voltaALinha_ = refused;
            GradeGrupos->setCurrentCell(linha, 0);
            voltaALinha_ = false;
            return;
        }
        // Entering a code cell shows its confirmed code; back on a row whose
        // leaving was refused, the operator finds what he typed.
        if (!voltaALinha_)
            poe(GradeGrupos, linha, 0, texto(GradeOculta, linha, 0));
    });
    // The engine's Ok is the frame's save; Excluir has its own flow.
    disconnect(BtExcluir, &QPushButton::clicked, this, nullptr);
    // Excluir toggles its pressed look, then runs the window's own deletion flow.
    connect(BtExcluir, &QPushButton::clicked, this, [this] {
        ui::pressionar(BtExcluir, !BtExcluir->isChecked());
        ExcluiEncerramento();
    });
    // Saidas exists from here on. The exit checks, TeclaDoCampo, focaCampo and Encerra all use it.
    ligaSaidas();
    Inicia();
    resetaGrupos();
}

// Builds the exit checks of every field that refuses. Each check runs on Enter (TeclaDoCampo), on
// a move of the focus, and on Ok (Encerra).
void TForEnc::ligaSaidas() {
    Saidas = new ui::FieldExits(this);
    // No check runs while the window is closing, outside editing, or when the focus goes to Sair,
    // so leaving for Sair never shows a refusal.
    Saidas->setQuiet([this] { return Saindo || !Editando() || ui::focoVaiPara(BtSair); });
    // The chart list, the dates and the accounts refuse on every way of
    // leaving what they refuse on Enter; the focus stays.
    Saidas->watch(Cb_Tipo, [this] {
        // An index of -1 happens when LoadGets reads a stored chart type other than F or G.
        if (Cb_Tipo->currentIndex() >= 0)
            return true;
        msg::warning(QStringLiteral("Escolha o tipo de plano de contas!"));
        return false;
    });
    const std::pair<ui::MaskEdit*, CampoEncerramento> campos[] = {{Ed_Data1, CampoEncerramento::Inicio},
                                                                  {Ed_Data2, CampoEncerramento::Fim},
                                                                  {Ed_DataEnc, CampoEncerramento::DataLancamentos}};
    // Each date is checked against the other two, with its role telling which rule applies.
    for (const auto& [e, qual] : campos)
        Saidas->watch(e, [this, e, qual] { return deixaData(e, qual); });
    // `codigo` and `reduzido` are members captured by reference. The resolver writes them,
    // dropping the field's code clears them, and the exit check reads the held code, not the
    // field's text.
    const auto conta = [this](ui::CodeEdit* e, CampoEncerramento qual, QString& codigo, qint64& reduzido) {
        e->setResolver([this, &codigo, &reduzido](ui::CodeEdit& c) { return resolveConta(c, codigo, reduzido); });
        connect(e, &ui::CodeEdit::codeDropped, this, [&codigo, &reduzido] {
            codigo.clear();
            reduzido = 0;
        });
        Saidas->watch(e, [qual, &codigo] {
            const QString recusa = RecusaContaEncerramento(qual, codigo);
            if (!recusa.isEmpty())
                msg::warning(recusa);
            return recusa.isEmpty();
        });
    };
    conta(Ed_ContaLucro, CampoEncerramento::ContaLucro, ContaLucro, ReduzidoLucro);
    conta(Ed_ContaPreju, CampoEncerramento::ContaPrejuizo, ContaPreju, ReduzidoPreju);
    conta(ed_ContaEnc, CampoEncerramento::ContaUnica, ContaEnc, ReduzidoEnc);
    // Histories only resolve. The exit is watched without a predicate, so a history never refuses.
    const auto historico = [this](ui::CodeEdit* e, qint64& codigo) {
        e->setResolver([this, &codigo](ui::CodeEdit& c) { return resolveHistorico(c, codigo); });
        connect(e, &ui::CodeEdit::codeDropped, this, [&codigo] { codigo = 0; });
        Saidas->watch(e);
    };
    historico(ed_HPLucros, HistoricoLucro);
    historico(ed_HPPreju, HistoricoPreju);
    historico(ed_HPEnc, HistoricoEnc);
    // Blank or not found clears the held item, and true is always returned, so the item never
    // refuses.
    ed_Red->setResolver([this](ui::CodeEdit& c) {
        if (const RegistroAchado red = c.text().trimmed().isEmpty() ? nullptr : ProcuraReceitaDespesa(c.text())) {
            CodigoRed = red->field(QStringLiteral("cod_red")).asInteger();
            c.setCode(QString::number(CodigoRed), red->field(QStringLiteral("nom_red")).asString());
        } else {
            CodigoRed = 0;
            c.clearCode();
        }
        return true;
    });
    connect(ed_Red, &ui::CodeEdit::codeDropped, this, [this] { CodigoRed = 0; });
    Saidas->watch(ed_Red);
    // The grid refuses leaving while its current row does not resolve.
    Saidas->watch(GradeGrupos, [this] { return deixaLinha(GradeGrupos->currentRow()); });
    // When the row just left does not resolve, the current cell goes back to it, after the move in
    // progress has finished. voltaALinha_ keeps the typed text on that row. The row count is
    // tested again because rows may have been removed meanwhile.
    connect(GradeGrupos, &QTableWidget::currentCellChanged, this, [this](int linha, int, int antes, int) {
        if (!Editando() || antes < 0 || antes == linha || antes >= GradeGrupos->rowCount() || deixaLinha(antes))
            return;
        QTimer::singleShot(0, GradeGrupos, [this, antes] {
            if (antes >= GradeGrupos->rowCount())
                return;
            voltaALinha_ = true;
            GradeGrupos->setCurrentCell(antes, 0);
            voltaALinha_ = false;
            ui::backOnCell(GradeGrupos);
        });
    });
}

bool TForEnc::deixaLinha(int linha) {
    if (linha < 0 || linha >= GradeGrupos->rowCount())
        return true;
    if (QWidget* editor = QApplication::focusWidget();
        editor && editor != GradeGrupos && GradeGrupos->isAncestorOf(editor))
        GradeGrupos->setFocus(); // commits the editor's text
    // Read only after the editor's text has been committed above; before that the cell still holds
    // its old text.
    const QString digitado = texto(GradeGrupos, linha, 0).trimmed();
    if (digitado == texto(GradeOculta, linha, 0).trimmed())
        return true;
    if (digitado.isEmpty()) {
        for (QTableWidget* g : {GradeGrupos, GradeOculta})
            for (int c = 0; c < 2; ++c)
                poe(g, linha, c, QString());
        return true;
    }
    return saiDaLinha(linha, false);
}

// The row resolved on a way of leaving it: the operator's Enter, or a move
// (an arrow, a click on another row, Ok, Page Down; a field's check run for
// Enter runs this for Enter). A picker he escapes on a move refuses it: the
// row shows what he typed and keeps the group confirmed before.
bool TForEnc::saiDaLinha(int linha, bool enter) {
    // Both the shown row and its hidden confirmed row go to checkLeaving together with the
    // resolution.
    ui::CellsAsTyped linhas;
    linhas.row(GradeGrupos, linha).row(GradeOculta->model(), linha);
    return ui::checkLeaving([this, linha] { return resolveLinha(linha); }, enter, linhas);
}

// The tables this window uses besides its own, each with its file and folder. The charts,
// histories and revenue/expense items come from the central folder; totals, batches and journal
// come from the company's. The managerial chart is added only when the company uses it.
void TForEnc::AcrescentaTabelas(ListaTabelas& lista) {
    lista.append({&TabEmpresa->TbPla, ArquivoPlanoEncerramento(u'F', planoSecundario_), DiretorioCentral});
    if (gerencial_)
        lista.append({&TabEmpresa->TbPlaG, ArquivoPlanoEncerramento(u'G', planoSecundario_), DiretorioCentral});
    lista.append({&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral});
    lista.append({&TabEmpresa->TbReD, QStringLiteral("TbRed"), DiretorioCentral});
    lista.append({&TabEmpresa->TbTot, QStringLiteral("TbTot"), DiretorioEmpresa});
    lista.append({&TabEmpresa->TbCtl, QStringLiteral("TbCtl"), DiretorioEmpresa});
    lista.append({&TabEmpresa->TbLct, QStringLiteral("TbLct"), DiretorioEmpresa});
}

// The report library is released only when the close is accepted; a refused close keeps it.
void TForEnc::closeEvent(QCloseEvent* evento) {
    TCadastroBase::closeEvent(evento);
    if (evento->isAccepted())
        bibliotecas::LiberaBibliotecaRelatorios();
}

// An empty date field, entered, proposes the year of today: its first day,
// its last day, and for the entries' date the period's last day. Each
// proposal is selected whole, so a date typed replaces it. A code field
// shows its stored code, selected, and a memo takes the caret at its end, so
// what is typed adds to it.
bool TForEnc::eventFilter(QObject* objeto, QEvent* evento) {
    // Acts only on a focus that enters a field while editing. The event is always passed on below,
    // never consumed.
    if (evento->type() == QEvent::FocusIn && Editando() && objeto->isWidgetType() &&
        ui::isEntering(static_cast<QWidget*>(objeto))) {
        if (auto* codigo = qobject_cast<ui::CodeEdit*>(objeto))
            MostraCodigoAoEntrar(codigo, codigo->code(), static_cast<QFocusEvent*>(evento));
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(objeto))
            CursorNoFimAoEntrar(memo, static_cast<QFocusEvent*>(evento));
        auto* campo = qobject_cast<ui::MaskEdit*>(objeto);
        // A blank date gets its proposal. In year Y, the start proposes 01/01/Y. The entries' date
        // proposes the end's text when that is a valid date, otherwise 31/12/Y, which is also the
        // end's proposal.
        if (campo && campo->isBlank()) {
            const QString ano = QString::number(QDate::currentDate().year());
            if (campo == Ed_Data1)
                campo->propose(QStringLiteral("01/01/") + ano);
            else if (campo == Ed_DataEnc && !Ed_Data2->isBlank() && datas::fromText(Ed_Data2->text()).isValid())
                campo->propose(Ed_Data2->text());
            else
                campo->propose(QStringLiteral("31/12/") + ano);
        }
    }
    return TCadastroBase::eventFilter(objeto, evento);
}

// Index 1 chooses the managerial chart; 0 and -1 choose the fiscal one. The chart choice must
// therefore be set before any lookup through plano().
db::Table& TForEnc::plano() const {
    return Cb_Tipo->currentIndex() == 1 ? TabEmpresa->TbPlaG : TabEmpresa->TbPla;
}

// ---- Card ---------------------------------------------------------------------

void TForEnc::resetaGrupos() {
    // clearContents deletes the items, so texto reads every cell as empty afterwards.
    GradeGrupos->clearContents();
    GradeGrupos->setRowCount(1);
    ajustaOculta();
    GradeOculta->clearContents();
}

void TForEnc::ajustaOculta() {
    GradeOculta->setRowCount(GradeGrupos->rowCount());
    GradeOculta->setColumnCount(GradeGrupos->columnCount());
}

// Auto-exclusive radio buttons cannot be unchecked one by one, so exclusivity is dropped for the
// clearing and restored after it. Nenhuma leaves every button unchecked.
void TForEnc::escolheForma(FormaEncerramento forma) {
    for (QRadioButton* b : formas_) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    if (forma != FormaEncerramento::Nenhuma)
        formas_[int(forma)]->setChecked(true);
}

// The index of the first checked button as the enum, or Nenhuma when none is checked.
FormaEncerramento TForEnc::Forma() const {
    for (int i = 0; i < 3; ++i)
        if (formas_[i]->isChecked())
            return FormaEncerramento(i);
    return FormaEncerramento::Nenhuma;
}

// A cleared card for a new closing. NumeroAlterado goes to 0, the dates get proposals, the held
// codes and reduced numbers are reset, and the grids return to one empty row. Both is checked, but
// the side choice stays disabled until a closing account resolves again.
void TForEnc::LimpaGets() {
    NumeroAlterado = 0;
    Ed_Num->clear();
    Cb_Tipo->setCurrentIndex(0);
    const PeriodoEncerramento proposto = PeriodoPadraoEncerramento(QDate::currentDate().year());
    // Proposals, selected whole on entry: a date typed replaces them.
    Ed_Data1->propose(datas::toText(proposto.inicio));
    Ed_Data2->propose(datas::toText(proposto.fim));
    Ed_DataEnc->propose(datas::toText(proposto.dataLancamentos));
    for (ui::CodeEdit* e : {Ed_ContaLucro, Ed_ContaPreju, ed_ContaEnc, ed_HPLucros, ed_HPPreju, ed_HPEnc, ed_Red})
        e->clearCode();
    for (QPlainTextEdit* m : {ed_HVLucro, ed_HVPreju, Ed_HVEnc})
        m->clear();
    ContaLucro.clear();
    ContaPreju.clear();
    ContaEnc.clear();
    ReduzidoLucro = ReduzidoPreju = ReduzidoEnc = 0;
    CodigoRed = HistoricoPreju = HistoricoLucro = HistoricoEnc = 0;
    resetaGrupos();
    escolheForma(FormaEncerramento::Ambos);
    RG_ForEnc->setEnabled(false);
}

// `reduzido` is reset first, so a code the chart lacks leaves it at 0. A blank code leaves the
// field empty.
void TForEnc::mostraConta(ui::CodeEdit* campo, const QString& codigo, qint64& reduzido) {
    campo->clearCode();
    reduzido = 0;
    if (codigo.trimmed().isEmpty())
        return;
    // The stored code is held; one no longer in the chart shows raw. Read
    // without moving the chart, which the chart's window may show.
    const QString descricao = plano().isOpen() ? DescricaoDaConta(plano(), codigo.trimmed()) : QString();
    if (!descricao.isEmpty()) {
        campo->setCode(codigo, descricao);
        // The reduced number is looked up by the same structural code the description was found
        // by.
        reduzido = plano().lookup(QStringLiteral("cde_pla"), {codigo.trimmed()}, QStringLiteral("cdr_pla")).toLongLong();
    } else {
        campo->setCode(codigo, codigo.trimmed());
    }
}

// Without open tables or with an empty table, the card is cleared instead. NumeroAlterado is kept
// only in alteration ('a'), the one mode in which Encerra hands it to the service.
void TForEnc::LoadGets() {
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    db::Table& t = tabela();
    const auto txt = [&](const char* c) { return t.field(QString::fromLatin1(c)).asString(); };
    const auto num = [&](const char* c) { return t.field(QString::fromLatin1(c)).asInteger(); };
    Ed_Num->setText(txt("num_enc"));
    NumeroAlterado = Modo == u'a' ? num("num_enc") : 0;
    const QString tipo = txt("tpc_enc").trimmed();
    // The chart type is set before the accounts and the group are shown, since mostraConta and the
    // group's description read plano(), which follows this choice.
    Cb_Tipo->setCurrentIndex(tipo == QLatin1String("F") ? 0 : tipo == QLatin1String("G") ? 1 : -1);
    Ed_Data1->setText(datas::toText(t.field(QStringLiteral("ini_enc")).asDate()));
    Ed_Data2->setText(datas::toText(t.field(QStringLiteral("fim_enc")).asDate()));
    Ed_DataEnc->setText(datas::toText(t.field(QStringLiteral("dle_enc")).asDate()));
    // The stored codes are cut to the structural length, as resolveConta does when holding a code.
    ContaLucro = txt("cla_enc").left(TamanhoCodigoEstrutural).trimmed();
    ContaPreju = txt("cpa_enc").left(TamanhoCodigoEstrutural).trimmed();
    mostraConta(Ed_ContaLucro, ContaLucro, ReduzidoLucro);
    mostraConta(Ed_ContaPreju, ContaPreju, ReduzidoPreju);
    // An empty name for a code of 0 or less, or for a closed table. The number itself when the
    // code is not found.
    const auto nome = [](db::Table& tab, const char* chave, qint64 codigo, const char* campo) {
        if (codigo <= 0 || !tab.isOpen())
            return QString();
        const QVariant v = tab.lookup(QString::fromLatin1(chave), {codigo}, QString::fromLatin1(campo));
        return v.isValid() ? v.toString() : QString::number(codigo);
    };
    // A code of 0 shows no code, only the text.
    const auto mostra = [](ui::CodeEdit* e, qint64 codigo, const QString& texto) {
        e->setCode(codigo > 0 ? QString::number(codigo) : QString(), texto);
    };
    CodigoRed = num("red_enc");
    mostra(ed_Red, CodigoRed, nome(TabEmpresa->TbReD, "cod_red", CodigoRed, "nom_red"));
    HistoricoPreju = num("hpd_enc");
    HistoricoLucro = num("hpc_enc");
    mostra(ed_HPPreju, HistoricoPreju, nome(TabEmpresa->TbHis, "cod_his", HistoricoPreju, "nom_his"));
    mostra(ed_HPLucros, HistoricoLucro, nome(TabEmpresa->TbHis, "cod_his", HistoricoLucro, "nom_his"));
    ed_HVPreju->setPlainText(MemoDoHistoricoVariavel(txt("hvd_enc")));
    ed_HVLucro->setPlainText(MemoDoHistoricoVariavel(txt("hvc_enc")));
    // Outside the single-account setup these fields stay unread here, and Cartao does not read
    // them either.
    if (contaUnica_) {
        HistoricoEnc = num("hpe_enc");
        mostra(ed_HPEnc, HistoricoEnc, nome(TabEmpresa->TbHis, "cod_his", HistoricoEnc, "nom_his"));
        Ed_HVEnc->setPlainText(MemoDoHistoricoVariavel(txt("hve_enc")));
        ContaEnc = txt("cue_enc").left(TamanhoCodigoEstrutural).trimmed();
        mostraConta(ed_ContaEnc, ContaEnc, ReduzidoEnc);
    }
    // A stored closing has one group. It goes into row 0 of both grids, so deixaLinha treats it as
    // confirmed until it is typed over.
    resetaGrupos();
    const QString grupo = txt("gru_enc").trimmed();
    QString descricao;
    if (plano().isOpen())
        descricao = DescricaoDaConta(plano(), grupo);
    for (QTableWidget* g : {GradeGrupos, GradeOculta}) {
        poe(g, 0, 0, grupo);
        poe(g, 0, 1, descricao);
    }
    // The side choice was stored with the closing, so a reprocessing repeats it.
    escolheForma(FormaEncerramento(qBound(0, int(num("foe_enc")), 2)));
}

// The chart type can change only outside alteration. The grid's editing follows the card.
void TForEnc::HabilitaCampos(bool ficha, bool) {
    Ed_Num->setEnabled(false);
    Cb_Tipo->setEnabled(ficha && Modo != u'a');
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Data1, Ed_Data2, Ed_DataEnc, Ed_ContaLucro, Ed_ContaPreju,
                                                      ed_HPLucros, ed_HPPreju, ed_HVLucro, ed_HVPreju, ed_Red})
        w->setEnabled(ficha);
    for (QWidget* w : controlesUnica_)
        w->setEnabled(ficha && contaUnica_);
    // The side choice opens only once a closing account is found (Enter in its field).
    RG_ForEnc->setEnabled(false);
    ui::setCellEditTriggers(GradeGrupos,
                            ficha ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

// A new closing starts at the chart type.
QWidget* TForEnc::CampoInclusao() {
    return Cb_Tipo;
}
// An alteration starts at the first date, since the chart type is disabled then.
QWidget* TForEnc::CampoAlteracao() {
    return Ed_Data1;
}

// Built from what is held, not from the fields' texts. The chart is F, G, or a null QChar when
// none is chosen, and a blank date becomes an invalid QDate. Each grid row gives its confirmed
// code, so a row typed but never resolved gives an empty string.
CartaoEncerramento TForEnc::Cartao() const {
    CartaoEncerramento c;
    c.plano = Cb_Tipo->currentIndex() == 0 ? u'F' : Cb_Tipo->currentIndex() == 1 ? u'G' : QChar();
    c.inicio = datas::isBlank(Ed_Data1->text()) ? QDate() : datas::fromText(Ed_Data1->text());
    c.fim = datas::isBlank(Ed_Data2->text()) ? QDate() : datas::fromText(Ed_Data2->text());
    c.dataLancamentos = datas::isBlank(Ed_DataEnc->text()) ? QDate() : datas::fromText(Ed_DataEnc->text());
    c.contaLucro = ContaLucro;
    c.reduzidoLucro = ReduzidoLucro;
    c.contaPrejuizo = ContaPreju;
    c.reduzidoPrejuizo = ReduzidoPreju;
    c.receitaDespesa = CodigoRed;
    c.historicoPrejuizo = HistoricoPreju;
    c.historicoLucro = HistoricoLucro;
    c.historicoVariavelPrejuizo = HistoricoVariavelDoMemo(ed_HVPreju->toPlainText());
    c.historicoVariavelLucro = HistoricoVariavelDoMemo(ed_HVLucro->toPlainText());
    if (contaUnica_) {
        c.contaUnica = ContaEnc;
        c.reduzidoUnica = ReduzidoEnc;
        c.historicoUnica = HistoricoEnc;
        c.historicoVariavelUnica = HistoricoVariavelDoMemo(Ed_HVEnc->toPlainText());
        c.forma = Forma();
    }
    for (int r = 0; r < GradeOculta->rowCount(); ++r)
        c.grupos << texto(GradeOculta, r, 0).trimmed();
    return c;
}

// ---- Field keys -------------------------------------------------------------------

bool TForEnc::resolveConta(ui::CodeEdit& campo, QString& codigo, qint64& reduzido) {
    // The account is searched in the chart of the chosen type. `achada` is the name shown; the
    // code and the reduced number are taken from the record found, or cleared when none is found.
    // True is always returned: the refusal belongs to the exit check.
    const QString digitado = campo.text().trimmed();
    RegistroAchado conta;
    const QString achada = digitado.isEmpty()
                               ? QString()
                               : ProcuraConta(Cb_Tipo->currentIndex() == 1 ? QStringLiteral("G") : QStringLiteral("F"),
                                              digitado, &conta);
    codigo = achada.isEmpty() ? QString()
                              : conta->field(QStringLiteral("cde_pla")).asString().left(TamanhoCodigoEstrutural).trimmed();
    reduzido = achada.isEmpty() ? 0 : conta->field(QStringLiteral("cdr_pla")).asInteger();
    campo.setCode(codigo, achada);
    // For this field `codigo` is ContaEnc itself, so the test sees the code just set. The side
    // choice opens only with an account held.
    if (&campo == ed_ContaEnc)
        RG_ForEnc->setEnabled(!ContaEnc.trimmed().isEmpty());
    return true;
}

bool TForEnc::resolveHistorico(ui::CodeEdit& campo, qint64& codigo) {
    // A blank text is not searched and clears the history, as a history not found does.
    if (const RegistroAchado his = campo.text().trimmed().isEmpty() ? nullptr : ProcuraHistoricoPadrao(campo.text())) {
        codigo = his->field(QStringLiteral("cod_his")).asInteger();
        campo.setCode(QString::number(codigo), his->field(QStringLiteral("nom_his")).asString());
    } else {
        codigo = 0;
        campo.clearCode();
    }
    return true;
}

// True means the key has been handled here. Keys of the grid or of its cell editors go to
// teclaDaGrade.
bool TForEnc::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    if (GradeGrupos->isAncestorOf(campo) || campo == GradeGrupos)
        return teclaDaGrade(e);
    // The Up arrow leaves the first date only towards an enabled chart list.
    if (campo == Ed_Data1 && e->key() == Qt::Key_Up && e->modifiers() == Qt::NoModifier) {
        // The key is consumed even when the chart list is disabled, as in alteration, and the
        // focus then stays.
        if (Cb_Tipo->isEnabled())
            ui::enterField(Cb_Tipo);
        return true;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // In the chart list the arrows change the choice; Up never leaves it.
    if (campo == Cb_Tipo && e->key() == Qt::Key_Up && e->modifiers() == Qt::NoModifier)
        return Cb_Tipo->currentIndex() <= 0;
    // enterNoMemo_ counts Enter keys in a row. The first Enter inserts a line break (1); the
    // second (2) resets the count, drops that break and moves on. Any other key resets the count.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(campo)) {
        // Page Down presses Ok, as in every other field of the card.
        if (e->key() == Qt::Key_PageDown && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (enterNoMemo_)
                TiraQuebraFinal(memo);
            enterNoMemo_ = 0;
            if (Editando())
                BtOk->click();
            return true;
        }
        if (!enter) {
            enterNoMemo_ = 0;
            // Up on the memo's first line goes to the previous field instead of staying at the
            // top.
            if (e->key() == Qt::Key_Up && memo->textCursor().blockNumber() == 0) {
                ui::focusPrevious(memo);
                return true;
            }
            return false;
        }
        // Two Enter keys in a row move on; the first one made a new line.
        if (++enterNoMemo_ < 2)
            return false;
        enterNoMemo_ = 0;
        TiraQuebraFinal(memo);
        ui::focusNext(memo);
        return true;
    }
    // Only a plain Enter goes on from here; modified keys are left to the field.
    if (!enter || e->modifiers() != Qt::NoModifier)
        return false;
    // Enter leaves the field as every other way does: a refusal keeps the focus.
    if (!Saidas->leave(campo))
        return true;
    // The revenue/expense item is the last field before the groups grid, so Enter takes the grid's
    // last row.
    if (campo == ed_Red) {
        // The groups grid follows the item.
        ui::enterField(GradeGrupos);
        GradeGrupos->setCurrentCell(GradeGrupos->rowCount() - 1, 0);
        return true;
    }
    // Every other key goes back unhandled, for the field's own behaviour.
    if (campo == Cb_Tipo || qobject_cast<ui::CodeEdit*>(campo) || qobject_cast<ui::MaskEdit*>(campo)) {
        ui::focusNext(campo);
        return true;
    }
    return false;
}

// The field's own date is confirmed first. The rule then sees all three dates, so an end before
// the start is caught from either field.
bool TForEnc::deixaData(ui::MaskEdit* campo, CampoEncerramento qual) {
    if (!ConfereData(campo->text()))
        return false;
    const QString recusa = VerificaSaidaDataEncerramento(qual, datas::fromText(Ed_Data1->text()),
                                                         datas::fromText(Ed_Data2->text()),
                                                         datas::fromText(Ed_DataEnc->text()));
    if (!recusa.isEmpty())
        msg::error(recusa);
    return recusa.isEmpty();
}

// ---- Groups grid ------------------------------------------------------------------

bool TForEnc::resolveLinha(int linha) {
    // A blank row is refused with its own message. Not found, the row's confirmed code is emptied,
    // so Cartao sends an empty group for it and the next leaving resolves it again. The
    // description column stays as it was.
    if (texto(GradeGrupos, linha, 0).trimmed().isEmpty()) {
        msg::warning(QStringLiteral("Grupo inválido!"));
        return false;
    }
    if (!SelecionaGrupo(linha)) {
        // Escaped on a move, the refusal says it all.
        if (!ui::escapedOnMove())
            msg::warning(QStringLiteral("Grupo não encontrado!"));
        poe(GradeOculta, linha, 0, QString());
        return false;
    }
    return true;
}

// Up from the first row goes to the variable history of profits.
void TForEnc::sobe(int linha) {
    if (linha == 0) {
        ui::enterField(ed_HVLucro);
        return;
    }
    GradeGrupos->setCurrentCell(linha - 1, 0);
}

// Down from the last row adds a row to both grids first.
void TForEnc::desce(int linha) {
    if (linha + 1 < GradeGrupos->rowCount()) {
        GradeGrupos->setCurrentCell(linha + 1, 0);
        return;
    }
    GradeGrupos->setRowCount(linha + 2);
    ajustaOculta();
    GradeGrupos->setCurrentCell(linha + 1, 0);
}

// Only the keys below are handled, and only without modifiers. While a cell editor has the focus,
// Left and Right move its caret; the other keys first commit its text.
bool TForEnc::teclaDaGrade(QKeyEvent* e) {
    if (!Editando() || e->modifiers() != Qt::NoModifier)
        return false;
    // Typed text belongs to the cell (the first key starts its edit); only
    // the keys acted on below end the edit.
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageDown:
        break;
    default:
        return false;
    }
    // A cell editor being typed in takes its text into the cell first.
    if (QWidget* editor = QApplication::focusWidget(); editor && editor != GradeGrupos &&
                                                       GradeGrupos->isAncestorOf(editor)) {
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)
            return false;
        GradeGrupos->setFocus(); // commits the editor's text
    }
    // With no current row, the first row is used.
    const int linha = qMax(0, GradeGrupos->currentRow());
    TeclaGrupos tecla = TeclaGrupos::Confirma;
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        tecla = TeclaGrupos::Acima;
        break;
    case Qt::Key_Down:
        tecla = TeclaGrupos::Abaixo;
        break;
    case Qt::Key_PageDown:
        tecla = TeclaGrupos::Confirma;
        break;
    default:
        tecla = TeclaGrupos::Avanca;
        break;
    }
    // Drops the last row of both grids and puts the current cell on the new last row.
    const auto removeUltima = [&] {
        GradeGrupos->setRowCount(GradeGrupos->rowCount() - 1);
        ajustaOculta();
        GradeGrupos->setCurrentCell(GradeGrupos->rowCount() - 1, 0);
    };
    // The step is chosen from the key, from whether the current row's text is blank, from the row
    // and from the row count.
    switch (PassoDaGradeDeGrupos(tecla, texto(GradeGrupos, linha, 0).trimmed().isEmpty(), linha,
                                 GradeGrupos->rowCount())) {
    case PassoGrupos::RemoveUltima:
        removeUltima();
        break;
    case PassoGrupos::VoltaAoHistorico:
        ui::enterField(ed_HVLucro);
        break;
    case PassoGrupos::Nada:
        break;
    case PassoGrupos::ResolveESobe:
        if (saiDaLinha(linha, false))
            sobe(linha);
        break;
    case PassoGrupos::ResolveEDesce:
        // Right goes on as Enter does, but it is no Enter.
        if (saiDaLinha(linha, e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
            desce(linha);
        break;
    case PassoGrupos::AvisaInvalido:
        msg::warning(QStringLiteral("Grupo inválido!"));
        break;
    // The row is emptied in both grids, a last row is dropped when more than one remains, and Ok
    // follows.
    case PassoGrupos::EsvaziaEConfirma:
        poe(GradeGrupos, linha, 0, QString());
        poe(GradeGrupos, linha, 1, QString());
        poe(GradeOculta, linha, 0, QString());
        poe(GradeOculta, linha, 1, QString());
        if (GradeGrupos->rowCount() > 1)
            removeUltima();
        BtOk->click();
        break;
    case PassoGrupos::Confirma:
        BtOk->click();
        break;
    }
    return true;
}

// The status text is shown while the search runs and is cleared by Limpa on every return.
bool TForEnc::SelecionaGrupo(int linha) {
    MostraStatus(QStringLiteral("Abrindo consulta de grupos..."));
    struct Limpa {
        ~Limpa() { MostraStatus(QString()); }
    } limpa;
    const bool gerencial = Cb_Tipo->currentIndex() == 1;
    if (!plano().isOpen())
        return false;
    // Read on a cursor of its own: the chart's window may show the chart.
    const std::unique_ptr<db::Table> proprio = CursorProprio(plano());
    if (!proprio)
        return false;
    db::Table& t = *proprio;
    // The groups: first-level accounts, the balance sheet's 1 and 2 aside.
    QStringList codigos;
    // Every structural code of the chart goes to GruposEncerraveis, which picks the groups.
    for (t.first(); !t.eof(); t.next())
        codigos << t.field(QStringLiteral("cde_pla")).asString();
    const QStringList grupos = GruposEncerraveis(codigos);
    if (grupos.isEmpty()) {
        msg::error(QStringLiteral("Não foi possível ler os grupos principais da tabela do plano de contas!"));
        return false;
    }
    db::Query q;
    q.setName(QStringLiteral("QGrupos"));
    q.setDatabaseName(DiretorioCentral);
    q.addLine(QStringLiteral("Select cde_pla, cdr_pla, nom_pla"));
    q.addLine(QStringLiteral("From ") + ArquivoPlanoEncerramento(gerencial ? u'G' : u'F', planoSecundario_));
    // The codes come from the chart itself and are bound, never pasted.
    for (int i = 0; i < grupos.size(); ++i) {
        // One bound parameter per group. For two groups the condition reads "Where (cde_pla =
        // :G0)" followed by " or (cde_pla = :G1)".
        q.addLine((i == 0 ? QStringLiteral("Where (cde_pla = :G") : QStringLiteral(" or (cde_pla = :G")) +
                  QString::number(i) + u')');
        q.setParam(QStringLiteral("G") + QString::number(i), grupos[i]);
    }
    q.addLine(QStringLiteral("Order by cde_pla"));
    try {
        q.open();
    } catch (const db::Error& e) {
        TrataErro(QStringLiteral("Erro na consulta ao plano de contas!"), e);
        GravaErroSQL(q.name(), objectName(), q.sqlText());
        return false;
    }
    // A group typed by its code, or by its first level alone ("3" for 3.0.00.000).
    const QString digitado = GrupoDigitado(texto(GradeGrupos, linha, 0), grupos);
    // The typed group is located first. When it is not found, the operator chooses in the picker,
    // and an empty choice means escaped.
    bool achou = !digitado.isEmpty() && q.locate(QStringLiteral("cde_pla"), {digitado});
    if (!achou) {
        QStringList chaves;
        q.first();
        SelecionaRegistros(QStringLiteral("Seleciona Grupo"), q,
                           {QStringLiteral("cde_pla"), QStringLiteral("cdr_pla"), QStringLiteral("nom_pla")},
                           {QStringLiteral("Estrutural"), QStringLiteral("Reduzido"), QStringLiteral("Descrição")},
                           false, chaves, QStringLiteral("cde_pla"));
        achou = !chaves.isEmpty() && q.locate(QStringLiteral("cde_pla"), {chaves.first()});
    }
    if (!achou)
        return false;
    const QString codigo = q.field(QStringLiteral("cde_pla")).asString().trimmed();
    QStringList linhas;
    for (int r = 0; r < GradeGrupos->rowCount(); ++r)
        linhas << texto(GradeGrupos, r, 0);
    // When the group is already in another row, true is returned without writing either grid.
    if (GrupoEmOutraLinha(linhas, linha, codigo))
        return true; // already in another row: nothing written
    for (QTableWidget* g : {GradeGrupos, GradeOculta}) {
        poe(g, linha, 0, codigo);
        poe(g, linha, 1, q.field(QStringLiteral("nom_pla")).asString());
    }
    return true;
}

// ---- Ok -------------------------------------------------------------------------

void TForEnc::focaCampo(CampoEncerramento campo) {
    QWidget* w = nullptr;
    switch (campo) {
    case CampoEncerramento::Plano: w = Cb_Tipo; break;
    case CampoEncerramento::Inicio: w = Ed_Data1; break;
    case CampoEncerramento::Fim: w = Ed_Data2; break;
    case CampoEncerramento::DataLancamentos: w = Ed_DataEnc; break;
    case CampoEncerramento::ContaLucro: w = Ed_ContaLucro; break;
    case CampoEncerramento::ContaPrejuizo: w = Ed_ContaPreju; break;
    case CampoEncerramento::ContaUnica: w = ed_ContaEnc; break;
    case CampoEncerramento::Grupos: w = GradeGrupos; break;
    case CampoEncerramento::Nenhum: break;
    }
    // A refusal hands him the field (its text selected): nothing of its
    // entering runs again, so an end he erased stays erased, never the
    // year's last day proposed for the next Ok to take.
    if (w && w->isEnabled())
        Saidas->voltaAoCampo(w);
}

// Always false: Encerra has already saved through the service, or refused.
bool TForEnc::ValidaFicha() {
    Encerra();
    return false;
}

// Outside editing nothing happens. A refusal of the focused field stops everything before the
// service is called.
void TForEnc::Encerra() {
    if (!Editando())
        return;
    // Ok and Page Down leave the field with the focus as any other way does.
    if (!Saidas->leaveFocused())
        return;
    // A trailing row without a confirmed code goes as the grid's Up key
    // would take it.
    const int ultima = GradeGrupos->rowCount() - 1;
    // Row 0 is always kept, so the grid never ends with no row.
    if (ultima > 0 && texto(GradeOculta, ultima, 0).trimmed().isEmpty() &&
        texto(GradeGrupos, ultima, 0).trimmed().isEmpty()) {
        GradeGrupos->setRowCount(ultima);
        ajustaOculta();
    }
    ServicoEncerramento servico;
    servico.status = [](const QString& t) { MostraStatus(t); };
    servico.barra = [this](int p) { Barra->setValue(p); };
    // The mode at the moment of Ok decides both the number handed to the service (0 for a new
    // closing) and what follows a save.
    const QChar eraModo = Modo;
    const RespostaEncerramento r = servico.encerra(Cartao(), eraModo == u'a' ? NumeroAlterado : 0);
    MostraStatus(QString());
    Barra->setValue(0);
    // Not saved: the message is shown with its kind, and the field it names gets the focus.
    if (!r.gravado()) {
        if (!r.mensagem.isEmpty()) {
            if (r.tipo == msg::Kind::Error)
                msg::error(r.mensagem);
            else if (r.tipo == msg::Kind::Information)
                msg::information(r.mensagem);
            else
                msg::warning(r.mensagem);
        }
        focaCampo(r.foco);
        return;
    }
    // After a save, the single account's balance is kept, the table is refreshed and placed on the
    // last closing made. An alteration closes the card; an inclusion clears it for the next
    // closing.
    SaldoContaUnica = r.saldoContaUnica;
    tabela().refresh();
    if (!r.encerramentos.isEmpty())
        LocalizaCodigo(r.encerramentos.last());
    if (eraModo == u'a') {
        Sair();
        return;
    }
    LimpaGets();
    ui::enterField(Cb_Tipo);
}

// ---- Excluir ----------------------------------------------------------------------

void TForEnc::ExcluiEncerramento() {
    // Modo 'e' marks a deletion under way, so a second press during it does nothing. termina
    // always returns the mode to 'x' and releases the button, and by default shows the table page.
    ui::pressionar(BtExcluir, true);
    if (Modo == u'e')
        return;
    const auto termina = [this](bool tabelaPagina = true) {
        Modo = u'x';
        ui::pressionar(BtExcluir, false);
        if (tabelaPagina)
            MostraPagina(Tabela);
    };
    if (!TabelasAbertas)
        return termina(false);
    bool permitido = false;
    try {
        // An exception in the access check counts as a refusal.
        permitido = VerificaAcesso(Exclusao, definicao().modulo);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na verificação de acesso"), e);
    }
    if (!permitido)
        return termina(false);
    Modo = u'e';
    db::Table& t = tabela();
    try {
        // The key is read before the refresh and the closing is located again by it afterwards.
        const QVariant numero = ChaveAtual();
        t.refresh();
        if (t.isEmpty()) {
            msg::warning(definicao().mensagens.semExcluir);
            return termina(false);
        }
        CodigoSalvo = numero;
        if (!LocalizaCodigo(numero)) {
            msg::warning(QStringLiteral("Encerramento ") + numero.toString() + QStringLiteral(" não encontrado!"));
            return termina(false);
        }
        MostraPagina(Ficha);
        LoadGets();
        const int assinatura = VerificaAssinatura(t, AssinaturaExclusao);
        // A reload locates the closing again and restarts the whole flow for it.
        if (assinatura == AssinaturaRecarrega) {
            // The operator reloads: the closing found again, Excluir runs anew.
            termina(false);
            t.refresh();
            if (LocalizaCodigo(numero))
                ExcluiEncerramento();
            return;
        }
        if (assinatura != AssinaturaLivre)
            return termina();
        // The closing chosen, read before the question: the checks after it
        // are about that closing, wherever the table stands then.
        const QString grupo = t.field(QStringLiteral("gru_enc")).asString();
        const QString tipo = t.field(QStringLiteral("tpc_enc")).asString();
        const QDate fim = t.field(QStringLiteral("fim_enc")).asDate();
        if (!msg::askDeletion(QStringLiteral("Deseja realmente cancelar este encerramento de exercício?"),
                              msg::Kind::Warning))
            return termina();
        // A later closing of the same group and chart builds on this one.
        ServicoEncerramento servico;
        // Counts later closings of the same group and chart type, by the end date read above.
        const qint64 posteriores = servico.EncerramentosPosteriores(grupo, tipo, fim);
        if (posteriores > 0 &&
            !msg::askDeletion(
                QStringLiteral("Existem encerramentos para o mesmo grupo com datas posteriores.\r\nCancelar "
                               "este encerramento influenciará no saldo dos demais encerramentos.\r\n"
                               "Continuar com a exclusão?"),
                msg::Kind::Warning))
            return termina();
        // After the questions, the closing is located again and its signature checked again, right
        // before the cancellation.
        if (!LocalizaCodigo(numero)) {
            msg::warning(QStringLiteral("Encerramento ") + numero.toString() + QStringLiteral(" não encontrado!"));
            return termina();
        }
        if (VerificaAssinatura(t, AssinaturaExclusaoAposAlterar) != AssinaturaLivre)
            return termina();
        servico.status = [](const QString& s) { MostraStatus(s); };
        // A failure the service reports with a message is shown through TrataErro. The table is
        // refreshed either way.
        const RespostaEncerramento r = servico.CancelaEncerramento(numero.toLongLong());
        if (!r.gravado() && !r.mensagem.isEmpty())
            TrataErro(r.mensagem, QString());
        t.refresh();
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro no cancelamento do encerramento do exercício"), e);
    }
    // Reached after the cancellation and after any exception, so the mode and the button are
    // always restored.
    termina();
}
