/*
 * Runs the batch register ("Cadastro de Lotes") on top of the registry frame. definicao() gives
 * the frame its table, key, grid columns and messages. The card's fields, their exit checks and
 * resolvers are wired here, while every rule of checking, numbering, selecting, closing,
 * finishing, recovering, deleting and pulling entries is left to the batch rules and ServicoLotes.
 * Selecionar, Fechar and Encerrar keep the working batch in LoteAtual, the status panel and the
 * name of TabEmpresa->TbLcl in step, and close the other MDI windows so they reopen on the new
 * batch. A new batch can pull existing journal entries into itself, with TForTransfere showing
 * progress.
 */
#include "entries/ui/UniLot.h"

#include "entries/ui/CamposDaFicha.h"

#include "entries/RegrasLote.h"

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
#include "core/ui/CampoValor.h"
#include "core/ui/UniPri.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/text/Dates.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Edit mask of both date boxes; LimpaGets and LoadGets set it again each time before they fill the
// boxes.
const QString kMascaraData = QStringLiteral("!99/99/9999;1;_");

// Shows a batch service reply by its kind; an empty message shows nothing, and any kind other than
// Warning or Error shows as information.
void mostra(const RespostaLote& r) {
    if (r.mensagem.isEmpty())
        return;
    switch (r.tipo) {
    case msg::Kind::Warning:
        msg::warning(r.mensagem);
        break;
    case msg::Kind::Error:
        msg::error(r.mensagem);
        break;
    default:
        msg::information(r.mensagem);
    }
}

QString dinheiro(const Money& m) {
    return m.format(); // "#,0.00" in Brazilian notation
}

// A date box that holds a whole date.
QDate dataDoCampo(const ui::MaskEdit* e) {
    // A blank box gives a null QDate, so the card and the pull's filter pass an invalid date, not
    // a parse of the mask's placeholders.
    return e->isBlank() ? QDate() : datas::fromText(e->text());
}

// Every button of an operation stays pressed while it runs and comes up at
// its end, whatever the outcome.
class Pressionado {
public:
    // RAII: because the destructor raises the button, every early return of Selecionar, Fechar,
    // Encerrar, Recuperar and ExcluirLote still releases it.
    explicit Pressionado(QPushButton* b) : b_(b) { ui::pressionar(b_, true); }
    ~Pressionado() { ui::pressionar(b_, false); }

private:
    QPushButton* b_;
};

} // namespace

// ---------------------------------------------------------------------------
// The pull's progress display

TForTransfere::TForTransfere(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ForTransfere"));
    setWindowTitle(QStringLiteral("Recuperação de lançamentos"));
    setWindowModality(Qt::ApplicationModal);
    // Without a close button the operator cannot dismiss the display while a pull is running.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    Lb_Texto = new QLabel(QStringLiteral("Transferindo dados..."), this);
    Lb_Texto->setObjectName(QStringLiteral("Lb_Texto"));
    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    // Starts as an empty bar of range 0..1, the same shape avanca(0, 1) gives before the first
    // report.
    Barra->setRange(0, 1);
    Barra->setValue(0);
    v->addWidget(Lb_Texto);
    v->addWidget(Barra);
}

// The range never drops below 1, so a total of 0 still gives a determinate bar: avanca(0, 0) gives
// range 0..1 at value 0, not Qt's busy indicator, which a 0..0 range would give.
void TForTransfere::avanca(int feitos, int total) {
    Barra->setRange(0, qMax(1, total));
    Barra->setValue(feitos);
    // Repaint only: input stays with this modal display.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------
// The window

TCadastroBase::Definicao TForLot::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForLot");
    d.registro = QStringLiteral("FORLOT");
    d.titulo = QStringLiteral("Cadastro de Lotes");
    d.prefixoBotoes = QStringLiteral("BtLot");
    d.okAcimaDeLocalizar = true;
    // Null when the company tables are not set up; the frame then has no table to open.
    d.tabela = TabEmpresa ? &TabEmpresa->TbCtl : nullptr;
    d.arquivo = QStringLiteral("TbCtl");
    d.pasta = DiretorioEmpresa;
    d.nomeDicionario = QStringLiteral("TBCTL");
    d.campoChave = QStringLiteral("NUM_LOT");
    d.nomeTrava = QStringLiteral("TbCtl");
    d.modulo = QStringLiteral("CAD_LOT");
    d.moduloListagem = QStringLiteral("CAD_LOT");
    d.listagem = [] { return bibliotecas::fListagem("fListagem_Lot"); };
    // Status must stay the first column: the constructor's cell styler colours column 0 only.
    d.colunas = {{QStringLiteral("Status"), QStringLiteral("Status"), 70, Qt::AlignHCenter},
                 {QStringLiteral("NUM_LOT"), QStringLiteral("Número"), 64},
                 {QStringLiteral("INI_LOT"), QStringLiteral("Data Inicial"), 76},
                 {QStringLiteral("FIM_LOT"), QStringLiteral("Data Final"), 76},
                 {QStringLiteral("DEB_LOT"), QStringLiteral("Valor Déb."), 80},
                 {QStringLiteral("CRE_LOT"), QStringLiteral("Valor Cré."), 80},
                 {QStringLiteral("TotDeb"), QStringLiteral("Total a Débito"), 90},
                 {QStringLiteral("TotCred"), QStringLiteral("Total a Crédito"), 90},
                 {QStringLiteral("GRD_LOT"), QStringLiteral("Grupo Déb."), 90},
                 {QStringLiteral("GRC_LOT"), QStringLiteral("Grupo Créd."), 90}};
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há lotes para alterar!");
    m.semExcluir = QStringLiteral("Não há lotes para excluir!");
    m.semListar = QStringLiteral("Não há lotes para listar!");
    m.jaCadastrado = QStringLiteral("Número de lote já existe!");
    m.recarregaVazio = QStringLiteral("Não há lotes para alterar!");
    m.sumiuPrefixo = QStringLiteral("Lote ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrado!");
    // The messages above are the frame's wording for the batch register; the "sumiu" pair wraps
    // the key of a batch that vanished.
    d.setaAcimaVolta = true;
    return d;
}

// Order matters: ligaSaidas needs the edits montaCartao creates, montaBotoes finds BtExcluir in
// the frame's layout, and Inicia runs last, once the card and buttons exist.
TForLot::TForLot(QWidget* parent) : TCadastroBase(definicao(), parent) {
    montaCartao();
    ligaSaidas();
    montaBotoes();
    BtOk->setText(QStringLiteral("&OK"));
    Progresso = new TForTransfere(this);
    Progresso->hide();
    // These get focus-in handling in eventFilter: code boxes show their code, limits get selected,
    // and the grid refreshes its table.
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Deb, Ed_Cre, Ed_GDe, Ed_GCr, Ed_CCD, Ed_CCC, DBGrid1})
        w->installEventFilter(this);
    Inicia();
    // The styler is installed only when Inicia managed to open the tables.
    if (TabelasAbertas) {
        // Status drawn red when closed and lime when open.
        DBGrid1->setCellStyler([](const QModelIndex& i, QStyleOptionViewItem& o) {
            if (i.column() != 0)
                return;
            const QString s = i.data().toString();
            if (s == QLatin1String("Encerrado"))
                o.palette.setColor(QPalette::Text, Qt::red);
            else if (s == QLatin1String("Aberto"))
                o.palette.setColor(QPalette::Text, QColor(0, 255, 0));
        });
    }
}

// Adds the tables the frame opens with the batch table. TbTot goes to the front and the rest to
// the end, and the chart is picked by planoSecundario(), the same choice plano() makes.
void TForLot::AcrescentaTabelas(ListaTabelas& lista) {
    if (!TabEmpresa)
        return;
    const bool secundario = ConfiguracaoNoTbEmp().planoSecundario();
    lista.prepend({&TabEmpresa->TbTot, QStringLiteral("TbTot"), DiretorioEmpresa});
    lista.append({&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral});
    lista.append({&TabEmpresa->TbCen, QStringLiteral("TbCen"), DiretorioCentral});
    lista.append({&TabEmpresa->TbEnc, QStringLiteral("TbEnc"), DiretorioEmpresa});
    lista.append({secundario ? &TabEmpresa->TbPla2 : &TabEmpresa->TbPla,
                  secundario ? QStringLiteral("TbPla2") : QStringLiteral("TbPla"), DiretorioCentral});
}

// The chart the card reads codes from, or null when there are no company tables or that chart is
// closed; callers treat null as "no chart".
db::Table* TForLot::plano() const {
    if (!TabEmpresa)
        return nullptr;
    db::Table* t = ConfiguracaoNoTbEmp().planoSecundario() ? &TabEmpresa->TbPla2 : &TabEmpresa->TbPla;
    return t->isOpen() ? t : nullptr;
}

void TForLot::montaCartao() {
    auto* card = new QFormLayout(Ficha);
    const auto edit = [this](const char* nome, int max = 0) {
        auto* e = new QLineEdit(Ficha);
        e->setObjectName(QLatin1String(nome));
        if (max > 0)
            e->setMaxLength(max);
        return e;
    };
    const auto mascara = [this](const char* nome, const QString& m) {
        auto* e = new ui::MaskEdit(Ficha);
        e->setObjectName(QLatin1String(nome));
        e->setEditMask(m);
        return e;
    };
    // A plain edit that can hold a proposal (the next number on a new card).
    Ed_Num = mascara("Ed_Num", QString());
    Ed_Num->setMaxLength(3);
    // Any key that is not a digit maps to a null character and is dropped, so the number box only
    // ever holds up to three digits.
    ui::setKeyFilter(Ed_Num, [](const QString&, QChar c) { return c.isDigit() ? c : QChar(); });
    Ed_Ano = mascara("Ed_Ano", QStringLiteral("0000;1;_"));
    Ed_Inicio = mascara("Ed_Inicio", kMascaraData);
    Ed_Fim = mascara("Ed_Fim", kMascaraData);
    Ed_Deb = edit("Ed_Deb");
    Ed_Cre = edit("Ed_Cre");
    // The control totals take the keys of an amount, two decimals at most.
    for (QLineEdit* e : {Ed_Deb, Ed_Cre})
        FiltroNumerico(e, 2);
    const auto codigo = [this](const char* nome, int max = 0) {
        auto* e = new ui::CodeEdit(Ficha);
        e->setObjectName(QLatin1String(nome));
        if (max > 0)
            e->setMaxLength(max);
        return e;
    };
    Ed_GDe = codigo("Ed_GDe");
    Ed_GCr = codigo("Ed_GCr");
    // Cost-centre boxes hold up to 50 characters, forced to upper case as typed.
    Ed_CCD = codigo("Ed_CCD", 50);
    Ed_CCC = codigo("Ed_CCC", 50);
    ui::setUpperCase(Ed_CCD);
    ui::setUpperCase(Ed_CCC);
    Cb_Recuperar = new QCheckBox(QStringLiteral("Recuperar lançamentos a partir do intervalo das datas"), Ficha);
    Cb_Recuperar->setObjectName(QStringLiteral("Cb_Recuperar"));
    Ed_TotalDeb = edit("Ed_TotalDeb");
    Ed_TotalCred = edit("Ed_TotalCred");
    // The running totals are shown only: filled from TotDeb and TotCred by LoadGets, zero after
    // LimpaGets, never typed.
    for (QLineEdit* e : {Ed_TotalDeb, Ed_TotalCred}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        ui::showWhole(e);
    }
    card->addRow(QStringLiteral("Número"), Ed_Num);
    card->addRow(QStringLiteral("Ano"), Ed_Ano);
    card->addRow(QStringLiteral("Data Inicial"), Ed_Inicio);
    card->addRow(QStringLiteral("Data Final"), Ed_Fim);
    card->addRow(QStringLiteral("Valor Débito"), Ed_Deb);
    card->addRow(QStringLiteral("Valor Crédito"), Ed_Cre);
    card->addRow(QStringLiteral("Grupo a Débito"), Ed_GDe);
    card->addRow(QStringLiteral("Grupo a Crédito"), Ed_GCr);
    card->addRow(QStringLiteral("Centro de Custos a Débito"), Ed_CCD);
    card->addRow(QStringLiteral("Centro de Custos a Crédito"), Ed_CCC);
    card->addRow(Cb_Recuperar);
    card->addRow(QStringLiteral("Valor Total a Débito"), Ed_TotalDeb);
    card->addRow(QStringLiteral("Valor Total a Crédito"), Ed_TotalCred);
}

// The frame's button column is taken as the second item of the layout holding BtExcluir. If that
// is not a QVBoxLayout, the new buttons are still created and wired but placed nowhere.
void TForLot::montaBotoes() {
    // Below Excluir, in the frame's column of buttons.
    auto* coluna = qobject_cast<QVBoxLayout*>(BtExcluir->parentWidget()->layout()->itemAt(1)->layout());
    int posicao = coluna ? coluna->indexOf(BtExcluir) + 1 : 0;
    // Each extra button is named BtLot8 to BtLot11 in creation order, takes no focus, and on click
    // toggles its pressed look, then runs its step.
    const auto botao = [&](int numero, const QString& legenda, void (TForLot::*passo)()) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(QStringLiteral("BtLot%1").arg(numero));
        b->setFocusPolicy(Qt::NoFocus);
        ui::pressionar(b, false);
        if (coluna)
            coluna->insertWidget(posicao++, b);
        connect(b, &QPushButton::clicked, this, [this, b, passo] {
            ui::pressionar(b, !b->isChecked());
            (this->*passo)();
        });
        return b;
    };
    BtSelecionar = botao(8, QStringLiteral("Selecio&nar"), &TForLot::Selecionar);
    BtFechar = botao(9, QStringLiteral("&Fechar"), &TForLot::Fechar);
    BtEncerrar = botao(10, QStringLiteral("En&cerrar"), &TForLot::Encerrar);
    BtRecuperar = botao(11, QStringLiteral("&Recuperar"), &TForLot::Recuperar);
    // The deletion takes the batch's entries and tables with it: the
    // register's own step replaces the frame's.
    disconnect(BtExcluir, &QPushButton::clicked, this, nullptr);
    connect(BtExcluir, &QPushButton::clicked, this, [this] {
        ui::pressionar(BtExcluir, !BtExcluir->isChecked());
        ExcluirLote();
    });
}

// The trimmed key of the grid's current row, or an empty string when the frame has no current key.
QString TForLot::chaveDaGrade() const {
    const QVariant k = ChaveAtual();
    return k.isValid() ? k.toString().trimmed() : QString();
}

// Falls back to the current calendar year when the working period gives no year (0 or less).
int TForLot::anoDaProposta() const {
    const int ano = AnoDoPeriodo();
    return ano > 0 ? ano : QDate::currentDate().year();
}

// The service's proposal for the next number of that year; its message, when any, is shown, but
// the number is returned anyway.
QString TForLot::ProximoNumero() {
    const PropostaNumeroLote p = ProximoNumeroLote(DiretorioEmpresa, anoDaProposta(), objectName());
    if (!p.mensagem.isEmpty())
        msg::information(p.mensagem);
    return p.numero;
}

// ---- Card steps -----------------------------------------------------------------

void TForLot::LimpaGets() {
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Ed_Num, Ed_Deb, Ed_Cre})
        e->clear();
    for (ui::CodeEdit* e : {Ed_GDe, Ed_GCr, Ed_CCD, Ed_CCC})
        e->clearCode();
    GrupoDebito.clear();
    GrupoCredito.clear();
    CentroDebito.clear();
    CentroCredito.clear();
    // The totals show a formatted zero, never blank.
    Ed_TotalDeb->setText(dinheiro(Money()));
    Ed_TotalCred->setText(dinheiro(Money()));
    Cb_Recuperar->setChecked(false);
    Ed_Inicio->setEditMask(kMascaraData);
    Ed_Fim->setEditMask(kMascaraData);
    const PeriodoLote periodo =
        PeriodoPadraoLote(AnoDoPeriodo(), MesPeriodo.str().trimmed().toInt(), QDate::currentDate().year());
    // Proposed: selected whole whenever the box is entered, by key or by
    // the mouse, so that a date typed replaces it and never merges into it.
    Ed_Inicio->propose(periodo.inicio.toString(QStringLiteral("dd/MM/yyyy")));
    Ed_Fim->propose(periodo.fim.toString(QStringLiteral("dd/MM/yyyy")));
    // Inserting: the next number of the year is proposed on the cleared card,
    // selected however the focus reaches it, so a number typed replaces it.
    if (Modo == u'i') {
        Ed_Num->propose(ProximoNumero());
        Ed_Ano->propose(QString::number(anoDaProposta()));
    }
}

// With closed tables or an empty batch table the card is only cleared; otherwise the current row
// fills every box.
void TForLot::LoadGets() {
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    db::Table& t = tabela();
    // The key "NNN/YYYY" shows as its number and its year, each in its box.
    const QString chave = t.field(QStringLiteral("NUM_LOT")).asString().trimmed();
    Ed_Num->setText(chave.section(u'/', 0, 0));
    Ed_Ano->setText(chave.section(u'/', 1, 1));
    Ed_Inicio->setEditMask(kMascaraData);
    Ed_Fim->setEditMask(kMascaraData);
    const auto data = [&](ui::MaskEdit* e, const char* campo) {
        const QDate d = t.field(QLatin1String(campo)).asDate();
        e->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    };
    data(Ed_Inicio, "INI_LOT");
    data(Ed_Fim, "FIM_LOT");
    Ed_Deb->setText(dinheiro(t.field(QStringLiteral("DEB_LOT")).asMoney()));
    Ed_Cre->setText(dinheiro(t.field(QStringLiteral("CRE_LOT")).asMoney()));
    GrupoDebito = t.field(QStringLiteral("GRD_LOT")).asString().trimmed();
    GrupoCredito = t.field(QStringLiteral("GRC_LOT")).asString().trimmed();
    CentroDebito = t.field(QStringLiteral("CCD_LOT")).asString().trimmed();
    CentroCredito = t.field(QStringLiteral("CCC_LOT")).asString().trimmed();
    // The stored codes are held; one no longer registered shows raw.
    // Read without moving the chart or the cost centres their windows may show.
    const auto conta = [this](const QString& codigo) -> QString {
        db::Table* p = plano();
        const QString descricao = codigo.isEmpty() || !p ? QString() : DescricaoDaConta(*p, codigo);
        return descricao.isEmpty() ? codigo : descricao;
    };
    // Cost-centre names come from TbCen; an unknown code, or no company tables, shows the raw
    // code.
    const auto centro = [](const QString& codigo) -> QString {
        if (codigo.isEmpty() || !TabEmpresa)
            return codigo;
        return NomeDoCodigo(TabEmpresa->TbCen, QStringLiteral("cod_cen"), codigo, QStringLiteral("nom_cen"))
            .value_or(codigo);
    };
    Ed_GDe->setCode(GrupoDebito, conta(GrupoDebito));
    Ed_GCr->setCode(GrupoCredito, conta(GrupoCredito));
    Ed_CCD->setCode(CentroDebito, centro(CentroDebito));
    Ed_CCC->setCode(CentroCredito, centro(CentroCredito));
    Ed_TotalDeb->setText(dinheiro(t.field(QStringLiteral("TotDeb")).asMoney()));
    Ed_TotalCred->setText(dinheiro(t.field(QStringLiteral("TotCred")).asMoney()));
}

// The number and year follow `codigo`, the other boxes follow `ficha`. The recovery box is usable
// only while inserting.
void TForLot::HabilitaCampos(bool ficha, bool codigo) {
    Ed_Num->setEnabled(codigo);
    Ed_Ano->setEnabled(codigo);
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Deb, Ed_Cre, Ed_GDe, Ed_GCr, Ed_CCD, Ed_CCC})
        w->setEnabled(ficha);
    Cb_Recuperar->setEnabled(ficha && Modo == u'i');
    // A batch with its own table keeps its period.
    const bool datas = ficha && (Modo != u'a' || PeriodoDoLoteEditavel(DiretorioEmpresa, chaveDaGrade()));
    Ed_Inicio->setEnabled(datas);
    Ed_Fim->setEnabled(datas);
    // The four batch buttons are disabled while the card is being edited; any not yet created is
    // skipped.
    for (QPushButton* b : {BtSelecionar, BtFechar, BtEncerrar, BtRecuperar})
        if (b)
            b->setEnabled(!ficha);
}

// Checks run in a fixed order, and the first refusal stops them: leaving the focused field, the
// dates, the rules of the card, and then the two limits.
bool TForLot::ValidaFicha() {
    // Ok and Page Down leave the field with the focus as any other way does.
    if (!Saidas->leaveFocused())
        return false;
    // A date that is not a date is refused here, before any rule of the card.
    if (!Ed_Inicio->isBlank() && !Ed_Fim->isBlank())
        for (ui::MaskEdit* e : {Ed_Inicio, Ed_Fim})
            if (!TestaData(e->text())) {
                msg::information(QStringLiteral("Data inválida!"));
                ui::enterField(e);
                return false;
            }
    // The rules know an insertion from an alteration; on refusal they name the field to go back
    // to.
    const RecusaLote r = VerificaCartaoLote(cartao(), Modo == u'i');
    if (r.aceita()) {
        // A total that does not read (pasted, say) is refused, never saved
        // as 0; a blank one is 0, no fixed total.
        for (QLineEdit* e : {Ed_Deb, Ed_Cre})
            if (!ConfereValor(e, 2, Money()))
                return false;
        return true;
    }
    msg::information(r.mensagem);
    // A refusal naming no field shows its message and leaves the focus where it is.
    switch (r.campo) {
    case CampoLote::Numero:
        ui::enterField(Ed_Num);
        break;
    case CampoLote::Ano:
        ui::enterField(Ed_Ano);
        break;
    case CampoLote::Inicio:
        ui::enterField(Ed_Inicio);
        break;
    case CampoLote::Nenhum:
        break;
    }
    return false;
}

CartaoLote TForLot::cartao() const {
    // The trimmed text as a whole number, or nothing when blank or not a number: "12" gives 12, ""
    // and "1a" give nothing.
    const auto inteiro = [](const QLineEdit* e) -> std::optional<qint64> {
        bool ok = false;
        const int n = e->text().trimmed().toInt(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    };
    CartaoLote c;
    c.numero = inteiro(Ed_Num);
    c.ano = inteiro(Ed_Ano);
    c.inicio = dataDoCampo(Ed_Inicio);
    c.fim = dataDoCampo(Ed_Fim);
    // As ValidaFicha let them through.
    c.debito = ValorDigitado(Ed_Deb->text(), 2, Money()).value_or(Money());
    c.credito = ValorDigitado(Ed_Cre->text(), 2, Money()).value_or(Money());
    // Groups and centres are the held codes resolved on exit, not the text shown.
    c.grupoDebito = GrupoDebito;
    c.grupoCredito = GrupoCredito;
    c.centroDebito = CentroDebito;
    c.centroCredito = CentroCredito;
    c.recuperar = Cb_Recuperar->isChecked();
    return c;
}

// Non-numeric text reads as 0; when ChaveDoLote gives no key, the frame gets an invalid QVariant.
QVariant TForLot::CodigoDaFicha() {
    const std::optional<QString> chave =
        ChaveDoLote(Ed_Num->text().trimmed().toLongLong(), Ed_Ano->text().trimmed().toLongLong());
    return chave ? QVariant(*chave) : QVariant();
}

void TForLot::GravaCampos(db::Table& t) {
    GravaCartaoLote(t, cartao(), Modo == u'i');
}

QWidget* TForLot::CampoInclusao() {
    return Ed_Num;
}

QWidget* TForLot::CampoAlteracao() {
    // The first field of an alteration: the start date when HabilitaCampos left it enabled,
    // otherwise the debit limit.
    return Ed_Inicio->isEnabled() ? static_cast<QWidget*>(Ed_Inicio) : Ed_Deb;
}

// Runs after a new batch is saved. The pull runs first, if asked for, and its result does not stop
// what follows: the grid is refreshed, placed on the new key, and that batch is made the working
// batch.
void TForLot::AposIncluir(const QVariant& codigo) {
    const QString chave = codigo.toString();
    if (Cb_Recuperar->isChecked())
        TransfereLancamentos(chave);
    // A new batch becomes the operator's working batch.
    tabela().refresh();
    LocalizaCodigo(chave);
    Selecionar();
}

bool TForLot::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        // Entering the grid outside an edit refreshes the batch table; a failure is ignored so
        // that focusing never raises.
        if (objeto == DBGrid1 && TabelasAbertas && !Editando()) {
            try {
                tabela().refresh();
            } catch (const std::exception&) {
            }
        }
        // Each code box is paired with the member holding its code, so entering it shows that
        // code.
        const std::pair<ui::CodeEdit*, const QString*> caixas[] = {
            {Ed_GDe, &GrupoDebito}, {Ed_GCr, &GrupoCredito}, {Ed_CCD, &CentroDebito}, {Ed_CCC, &CentroCredito}};
        for (const auto& [caixa, codigo] : caixas)
            if (objeto == caixa)
                MostraCodigoAoEntrar(caixa, *codigo, static_cast<QFocusEvent*>(evento));
        // A limit entered shows selected, whoever moved the operator there
        // (Alterar starts on the debit limit of a batch that keeps its
        // period): what he types replaces it, as its keys expect.
        if (objeto == Ed_Deb || objeto == Ed_Cre)
            SelecionaAoEntrar(static_cast<QLineEdit*>(objeto), static_cast<QFocusEvent*>(evento));
    }
    return TCadastroBase::eventFilter(objeto, evento);
}

// Page Down sends the card to Ok from any field. On the recovery box Enter saves directly.
bool TForLot::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (e->key() == Qt::Key_PageDown) {
        BtOk->click();
        return true;
    }
    if (!enter)
        return false;
    if (campo == Cb_Recuperar) {
        Gravar();
        return true;
    }
    // Enter leaves a field as every other way does: a refusal keeps the focus.
    return !Saidas->leave(campo);
}

void TForLot::ligaSaidas() {
    Saidas = new ui::FieldExits(this);
    // No exit check runs outside an edit or while the focus is going to Sair.
    Saidas->setQuiet([this] { return !Editando() || ui::focoVaiPara(BtSair); });
    // The year and the dates refuse on every way of leaving what they refuse
    // on Enter; the focus stays.
    Saidas->watch(Ed_Ano, [this] {
        bool ok = false;
        Ed_Ano->text().trimmed().toInt(&ok);
        if (!ok)
            msg::information(QStringLiteral("Ano inválido!"));
        return ok;
    });
    for (ui::MaskEdit* e : {Ed_Inicio, Ed_Fim})
        Saidas->watch(e, [this, e] { return e->isBlank() || ui::pressionado(BtRecuperar) || ConfereData(e->text()); });
    for (ui::CodeEdit* e : {Ed_GDe, Ed_GCr}) {
        QString& grupo = e == Ed_GDe ? GrupoDebito : GrupoCredito;
        // Never refuses: a blank box clears the group, and a group not found leaves both code and
        // text empty. Otherwise the structural code is held and the account's description is
        // shown.
        e->setResolver([this, &grupo](ui::CodeEdit& edit) {
            if (edit.text().trimmed().isEmpty()) {
                grupo.clear();
                edit.clearCode();
                return true;
            }
            QString estrutural;
            const QString achado = LocalizaGrupo(edit.text(), &estrutural);
            grupo = achado.isEmpty() ? QString() : estrutural.trimmed();
            edit.setCode(grupo, achado);
            return true;
        });
        // Typing over a resolved box drops its code, so the member stays empty until the box is
        // resolved again.
        connect(e, &ui::CodeEdit::codeDropped, this, [&grupo] { grupo.clear(); });
        Saidas->watch(e);
    }
    for (ui::CodeEdit* e : {Ed_CCD, Ed_CCC}) {
        QString& centro = e == Ed_CCD ? CentroDebito : CentroCredito;
        // Same rule for cost centres: blank or not found clears, and a found one holds cod_cen and
        // shows nom_cen.
        e->setResolver([&centro](ui::CodeEdit& edit) {
            const RegistroAchado cen =
                edit.text().trimmed().isEmpty() ? nullptr : ProcuraCentroCusto(edit.text().trimmed());
            if (!cen) {
                centro.clear();
                edit.clearCode();
                return true;
            }
            centro = cen->field(QStringLiteral("cod_cen")).asString().trimmed();
            edit.setCode(centro, cen->field(QStringLiteral("nom_cen")).asString());
            return true;
        });
        connect(e, &ui::CodeEdit::codeDropped, this, [&centro] { centro.clear(); });
        Saidas->watch(e);
    }
}

// Resolves typed text to an account. The text is read as a structural code, a reduced code or a
// name; if no exact match is found, a selection dialog positioned on the partial name lets the
// operator pick. Returns the account's description, or empty when nothing was found or chosen.
QString TForLot::LocalizaGrupo(const QString& digitado, QString* estrutural) {
    if (estrutural)
        estrutural->clear();
    // Searched and picked on a cursor of its own: the chart's window may
    // show the chart on the account its operator chose.
    const std::unique_ptr<db::Table> proprio = plano() ? CursorProprio(*plano()) : nullptr;
    db::Table* p = proprio.get();
    if (!p)
        return {};
    const GrupoDigitadoLote g = LeGrupoDigitadoLote(digitado, ConfiguracaoNoTbEmp().usaDigitoVerificador());
    const QString& texto = g.texto;
    bool achou = false;
    try {
        switch (g.chave) {
        case GrupoDigitadoLote::Chave::Estrutural:
            achou = p->locate(QStringLiteral("cde_pla"), {texto});
            break;
        case GrupoDigitadoLote::Chave::Reduzido:
            // The reduced code must both be found and, formatted back, equal the typed text; a
            // typed text with the right number but another written form falls through to the
            // dialog.
            achou = p->locate(QStringLiteral("cdr_pla"), {g.reduzido}) &&
                    FormataReduzido(int(p->field(QStringLiteral("cdr_pla")).asInteger())) == texto;
            break;
        case GrupoDigitadoLote::Chave::Nome:
            achou = p->locate(QStringLiteral("nom_pla"), {texto}, db::LocateCaseInsensitive);
            break;
        case GrupoDigitadoLote::Chave::Nenhuma:
            break;
        }
        if (!achou) {
            p->locate(QStringLiteral("nom_pla"), {texto}, db::LocatePartialKey | db::LocateCaseInsensitive);
            QStringList chaves;
            SelecionaRegistros(QStringLiteral("Seleção de Conta"), *p,
                               {QStringLiteral("Codigo"), QStringLiteral("cde_pla"), QStringLiteral("nom_pla")},
                               {QStringLiteral("Reduzido"), QStringLiteral("Estrutural"), QStringLiteral("Descrição")},
                               false, chaves, QStringLiteral("cde_pla"));
            // Closing the dialog with no choice gives an empty result.
            if (chaves.isEmpty())
                return {};
            achou = p->locate(QStringLiteral("cde_pla"), {chaves.first()});
        }
    } catch (const std::exception&) {
        return {};
    }
    if (!achou)
        return {};
    if (estrutural)
        *estrutural = p->field(QStringLiteral("cde_pla")).asString();
    return DescricaoDaLinha(*p);
}

// ---- The working batch ---------------------------------------------------------

void TForLot::fechaOutrasJanelas() {
    // Closes every MDI sub-window except this one and other batch windows; does nothing without
    // the main window or its MDI area.
    if (!ForPri || !ForPri->Mdi)
        return;
    for (QMdiSubWindow* s : ForPri->Mdi->subWindowList())
        if (s->widget() != this && !qobject_cast<TForLot*>(s->widget()))
            s->close();
}

void TForLot::mostraPainelLote() {
    // Panel 3 of the main window shows the working batch, and is blank when there is none.
    if (ForPri)
        ForPri->DefinePainel(3, LoteAtual.isEmpty() ? QString() : PainelDoLote(LoteAtual));
}

// Makes the grid's current batch the operator's working batch, through the service.
void TForLot::Selecionar() {
    Pressionado botao(BtSelecionar);
    if (!TabelasAbertas)
        return;
    try {
        tabela().refresh();
        if (tabela().isEmpty()) {
            msg::information(QStringLiteral("Não há lotes para selecionar!"));
            return;
        }
        const QString chave = chaveDaGrade();
        // The journal table is closed before the service call, and it stays closed if the
        // selection fails.
        if (TabEmpresa)
            TabEmpresa->TbLcl.close();
        ServicoLotes servico;
        const RespostaLote r = servico.seleciona(chave);
        MostraStatus(QString());
        if (!r.ok) {
            mostra(r);
            return;
        }
        // The other windows reopen their tables with the new working batch.
        fechaOutrasJanelas();
        LoteAtual = chave;
        if (TabEmpresa)
            TabEmpresa->TbLcl.setTableName(NomeTabelaLote(chave));
        mostraPainelLote();
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na seleção do lote"), e);
    }
}

void TForLot::Fechar() {
    Pressionado botao(BtFechar);
    if (!TabelasAbertas)
        return;
    tabela().refresh();
    ServicoLotes servico;
    // The service first says whether the grid's batch can be closed at all.
    if (const RespostaLote v = servico.verificaFechar(chaveDaGrade()); !v.ok)
        return mostra(v);
    // The other windows close before the question, so they are already closed if the operator
    // answers no.
    fechaOutrasJanelas();
    if (!msg::askYesNo(QStringLiteral("Deseja realmente fechar o lote?")))
        return;
    const RespostaLote r = servico.fecha();
    if (!r.ok)
        return mostra(r);
    // With no working batch, TbLcl points at the name NomeTabelaLote gives for an empty key.
    LoteAtual.clear();
    if (TabEmpresa) {
        TabEmpresa->TbLcl.close();
        TabEmpresa->TbLcl.setTableName(NomeTabelaLote(QString()));
    }
    mostraPainelLote();
}

void TForLot::Encerrar() {
    Pressionado botao(BtEncerrar);
    // Mode 'c' marks the run, so a second click while finishing a batch does nothing.
    if (!TabelasAbertas || Modo == u'c')
        return;
    Modo = u'c';
    // Whatever the exit, the mode returns to idle, the status clears and the table page shows
    // again.
    const auto fim = qScopeGuard([this] {
        Modo = u'x';
        MostraStatus(QString());
        MostraPagina(Tabela);
    });
    NumeroLote = chaveDaGrade();
    if (!AcessoDaJanela(Pesquisa, QStringLiteral("ENC_LOT")))
        return;
    db::Table& t = tabela();
    try {
        t.refresh();
        if (t.isEmpty())
            return msg::warning(QStringLiteral("Não há lotes para encerrar!"));
        if (!LocalizaCodigo(NumeroLote))
            return msg::warning(QStringLiteral("Registro não encontrado!"));
        if (const RespostaLote v = ServicoLotes().verificaEncerrar(NumeroLote); !v.ok)
            return mostra(v);
        // Two signature checks bracket the question. The row is refreshed and found again after
        // the operator answers, since it may have changed while he was asked.
        if (VerificaAssinatura(t, AssinaturaExclusao) != AssinaturaLivre)
            return;
        if (!msg::askYesNo(QStringLiteral("Confirma o encerramento deste lote?")))
            return;
        t.refresh();
        if (!LocalizaCodigo(NumeroLote))
            return msg::information(QStringLiteral("Registro não encontrado!"));
        fechaOutrasJanelas();
        AmpulhetaTemporaria ampulheta;
        ServicoLotes servico;
        // Refused while another operator is working on this batch; the message names that
        // operator.
        if (const QString nome = servico.operadorUsandoLote(NumeroLote); !nome.isEmpty())
            return msg::information(QStringLiteral("Registro em uso pelo operador: ") + nome);
        MostraStatus(QStringLiteral("Verificando assinatura..."));
        if (VerificaAssinatura(t, AssinaturaExclusaoAposAlterar) != AssinaturaLivre)
            return;
        if (TabEmpresa)
            TabEmpresa->TbLcl.close();
        MostraStatus(QStringLiteral("Abrindo tabela de lançamentos do lote..."));
        const ResultadoEncerramento r = servico.encerra(NumeroLote);
        // If finishing left the service with no working batch, and this window's was the one
        // finished, the panel and TbLcl are cleared as well.
        if (servico.ambiente().loteAtual.isEmpty() && LoteAtual == NumeroLote) {
            LoteAtual.clear();
            if (TabEmpresa)
                TabEmpresa->TbLcl.setTableName(NomeTabelaLote(QString()));
            mostraPainelLote();
        }
        MostraStatus(QString());
        t.refresh();
        LocalizaCodigo(NumeroLote);
        mostra(r.resposta);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro no encerramento do lote"), e);
    }
}

void TForLot::Recuperar() {
    Pressionado botao(BtRecuperar);
    // Mode 'r' marks the run against re-entry, and the guard below resets it on every exit.
    if (!TabelasAbertas || Modo == u'r')
        return;
    Modo = u'r';
    const auto fim = qScopeGuard([this] {
        Modo = u'x';
        MostraStatus(QString());
    });
    if (!AcessoDaJanela(Inclusao, QStringLiteral("CAD_LOT")))
        return;
    NumeroLote = chaveDaGrade();
    ServicoLotes servico;
    if (const RespostaLote v = servico.verificaRecuperar(NumeroLote); !v.ok)
        return mostra(v);
    try {
        // Every journal row of the batch is signed for the time of the question.
        db::Table diario;
        diario.setDatabaseName(DiretorioEmpresa);
        diario.setTableName(QStringLiteral("TbLct"));
        diario.open();
        const QStringList campos{QStringLiteral("lot_lct")};
        const QVariantList valores{NumeroLote};
        {
            AmpulhetaTemporaria ampulheta;
            MostraStatus(QStringLiteral("Verificando assinaturas..."));
            if (VerificaAssinaturaRegistros(diario, AssinaturaExclusao, campos, valores) != AssinaturaLivre)
                return;
            MostraStatus(QStringLiteral("Assinando registros..."));
            AssinaRegistros(diario, campos, valores);
            MostraStatus(QString());
        }
        // Declining releases the signatures taken just before.
        if (!msg::askYesNo(QStringLiteral("Confirma a recuperação deste lote?"))) {
            LiberaAssinaturaRegistros(diario, campos, valores);
            return;
        }
        MostraStatus(QStringLiteral("Conferindo assinaturas..."));
        if (VerificaAssinaturaRegistros(diario, AssinaturaExclusaoAposAlterar, campos, valores) != AssinaturaLivre)
            return;
        MostraStatus(QStringLiteral("Liberando assinaturas..."));
        LiberaAssinaturaRegistros(diario, campos, valores);
        diario.close();
        // The cursor is closed before the service recovers the batch.
        if (const RespostaLote r = servico.recupera(NumeroLote); !r.ok)
            return mostra(r);
        // The recovered batch is found, made the working batch, and totals are recomputed before
        // the grid is placed on it again.
        tabela().refresh();
        LocalizaCodigo(NumeroLote);
        Selecionar();
        msg::information(QStringLiteral("Lote recuperado!"));
        if (TabEmpresa)
            TabEmpresa->AtualizaTotais();
        tabela().refresh();
        LocalizaCodigo(NumeroLote);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na recuperação do lote"), e);
    }
}

void TForLot::ExcluirLote() {
    // Tested before the button is pressed, so a click that arrives mid-deletion changes neither
    // the mode nor the button.
    if (!TabelasAbertas || Modo == u'e')
        return;
    Pressionado botao(BtExcluir);
    db::Table& t = tabela();
    bool assinou = false;
    Modo = u'e';
    // A signature taken and not used up by a deletion is handed back on every exit; errors while
    // handing it back are ignored.
    const auto fim = qScopeGuard([&] {
        if (assinou) {
            try {
                DevolveAssinatura(t, QStringLiteral("NUM_LOT"), NumeroLote);
            } catch (...) {
            }
        }
        Modo = u'x';
        MostraPagina(Tabela);
    });
    if (!AcessoDaJanela(Exclusao, QStringLiteral("CAD_LOT")))
        return;
    try {
        NumeroLote = chaveDaGrade();
        t.refresh();
        if (t.isEmpty())
            return msg::information(QStringLiteral("Não há lotes para excluir!"));
        ServicoLotes servico;
        if (const RespostaLote v = servico.verificaExcluir(NumeroLote); !v.ok)
            return mostra(v);
        LocalizaCodigo(NumeroLote);
        // The card shows the batch being deleted while the operator is asked.
        MostraPagina(Ficha);
        LoadGets();
        if (VerificaAssinatura(t, AssinaturaExclusao) != AssinaturaLivre)
            return;
        assinou = TomaAssinatura(t, QStringLiteral("NUM_LOT"), NumeroLote);
        if (!msg::askDeletion(QStringLiteral("Deseja realmente excluir o lote e todos os seus lançamentos? "),
                              msg::Kind::Warning))
            return;
        t.refresh();
        if (!LocalizaCodigo(NumeroLote))
            return msg::warning(QStringLiteral("Lote ") + NumeroLote + QStringLiteral(" não foi encontrado!"));
        if (VerificaAssinatura(t, AssinaturaExclusaoAposAlterar) != AssinaturaLivre)
            return;
        const RespostaLote r = servico.exclui(NumeroLote);
        // After a successful deletion there is no row left to return a signature to.
        if (r.ok)
            assinou = false;
        mostra(r);
        t.refresh();
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na exclusão do lote"), e);
    }
}

// ---- The pull ---------------------------------------------------------------------

bool TForLot::TransfereLancamentos(const QString& chave) {
    // Refuses a second pull while one is running and returns false.
    if (transferindo_)
        return false;
    transferindo_ = true;
    const auto fim = qScopeGuard([this] {
        transferindo_ = false;
        MostraStatus(QString());
    });
    // The filter is the card's dates and the held group and cost-centre codes; a blank box or
    // unresolved code passes as empty.
    FiltroTransferencia f;
    f.inicio = dataDoCampo(Ed_Inicio);
    f.fim = dataDoCampo(Ed_Fim);
    f.grupoDebito = GrupoDebito;
    f.grupoCredito = GrupoCredito;
    f.centroDebito = CentroDebito;
    f.centroCredito = CentroCredito;
    TForTransfere& progresso = *Progresso;
    progresso.show();
    progresso.avanca(0, 1);
    AmpulhetaTemporaria ampulheta;
    MostraStatus(QStringLiteral("Transferindo dados..."));
    ServicoLotes servico;
    // The service reports progress through this callback, which repaints the modal display.
    servico.progresso = [&progresso](int feitos, int total) { progresso.avanca(feitos, total); };
    const ResultadoTransferencia r = servico.transfere(chave, f);
    progresso.hide();
    if (!r.mensagem.isEmpty())
        mostra({r.ok, r.mensagem, r.tipo});
    return r.ok;
}
