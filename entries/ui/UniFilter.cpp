/*
 * Builds the entry filter dialog and sets its result on the entries table handed to the
 * constructor. The account and cost-centre fields turn typed text into a held code through lookups
 * when they are left, and a FieldExits object runs those lookups and the date checks however the
 * focus moves. Filtrar forces the focused field's exit, checks both values, passes Filtro() and
 * the working batch to MontaFiltro and writes the resulting expression to the table. Retirar
 * leaves only the batch condition. Keys reach tecla through the window key hook, where Enter moves
 * on or, from the cost centre, clicks Filtrar.
 */
#include "entries/ui/UniFilter.h"

#include "entries/ui/CamposDaFicha.h"

#include "core/Contexto.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "core/ui/CampoValor.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The table is held by reference, so it must outlive the dialog; the filter is written to it only
// by Filtrar and Retirar.
TForFilter::TForFilter(db::Table& tabela, QWidget* parent) : QDialog(parent), tabela_(tabela) {
    setObjectName(QStringLiteral("ForFilter"));
    setWindowTitle(QStringLiteral("Filtro de lançamentos"));
    auto* h = new QHBoxLayout(this);
    auto* f = new QFormLayout;
    const auto mascara = [this](const char* nome, const QString& m) {
        auto* e = new ui::MaskEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setEditMask(m);
        return e;
    };
    const auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    // Both dates share one edit mask with the batch's own mask below; a date left blank stays a
    // blank mask, which the watch below accepts.
    Ed_DataIni = mascara("Ed_DataIni", QStringLiteral("!99/99/9999;1;_"));
    Ed_DataFim = mascara("Ed_DataFim", QStringLiteral("!99/99/9999;1;_"));
    Ed_ValorIni = edit("Ed_ValorIni");
    Ed_ValorFim = edit("Ed_ValorFim");
    const auto codigo = [this](const char* nome) {
        auto* e = new ui::CodeEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    Ed_ContaDebito = codigo("Ed_ContaDebito");
    Ed_ContaCredito = codigo("Ed_ContaCredito");
    Ed_Lote = mascara("Ed_Lote", QStringLiteral("!999/9999;1;_"));
    Ed_Custos = codigo("Ed_Custos");
    // An account or cost centre not found leaves its field empty.
    const auto conta = [](ui::CodeEdit& c) {
        const QString texto = c.text().trimmed();
        RegistroAchado conta;
        const QString achada = texto.isEmpty() ? QString() : ProcuraConta(QStringLiteral("T"), texto, &conta);
        if (achada.isEmpty()) {
            c.clear();
            c.clearCode();
        } else {
            c.setCode(conta->field(QStringLiteral("cde_pla")).asString(), achada);
        }
        return true;
    };
    Ed_ContaDebito->setResolver(conta);
    Ed_ContaCredito->setResolver(conta);
    // Same shape as the account resolver: the code is cod_cen and the shown text nom_cen; empty or
    // not found clears both and is still accepted.
    Ed_Custos->setResolver([](ui::CodeEdit& c) {
        if (const RegistroAchado cen = c.text().trimmed().isEmpty() ? nullptr : ProcuraCentroCusto(c.text())) {
            c.setCode(cen->field(QStringLiteral("cod_cen")).asString(), cen->field(QStringLiteral("nom_cen")).asString());
        } else {
            c.clear();
            c.clearCode();
        }
        return true;
    });
    // Watched code fields run their resolver when left; the dates run the check given, and a false
    // result keeps the operator in the field.
    saidas_ = new ui::FieldExits(this);
    for (ui::CodeEdit* e : {Ed_ContaDebito, Ed_ContaCredito, Ed_Custos})
        saidas_->watch(e);
    // A date that is not blank must be a date, however the field is left.
    for (ui::MaskEdit* d : {Ed_DataIni, Ed_DataFim})
        saidas_->watch(d, [d] { return d->isBlank() || ConfereData(d->text()); });
    // The values take the keys of an amount, two decimals at most.
    for (QLineEdit* v : {Ed_ValorIni, Ed_ValorFim})
        FiltroNumerico(v, 2);
    // The filter only serves eventFilter's focus-in display; the dates and batch are not among
    // these fields.
    for (QLineEdit* e : {Ed_ValorIni, Ed_ValorFim, static_cast<QLineEdit*>(Ed_ContaDebito),
                         static_cast<QLineEdit*>(Ed_ContaCredito), static_cast<QLineEdit*>(Ed_Custos)})
        e->installEventFilter(this);
    auto* datas = new QHBoxLayout;
    datas->addWidget(Ed_DataIni);
    datas->addWidget(Ed_DataFim);
    auto* valores = new QHBoxLayout;
    valores->addWidget(Ed_ValorIni);
    valores->addWidget(Ed_ValorFim);
    f->addRow(QStringLiteral("Datas"), datas);
    f->addRow(QStringLiteral("Valores"), valores);
    f->addRow(QStringLiteral("Débito"), Ed_ContaDebito);
    f->addRow(QStringLiteral("Crédito"), Ed_ContaCredito);
    f->addRow(QStringLiteral("Lote"), Ed_Lote);
    f->addRow(QStringLiteral("Centro de Custos"), Ed_Custos);
    h->addLayout(f, 1);
    auto* painel = new QVBoxLayout;
    const auto botao = [&](const char* nome, const QString& legenda) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        painel->addWidget(b);
        return b;
    };
    Bt_Filtrar = botao("Bt_Filtrar", QStringLiteral("&Filtrar"));
    Bt_Retirar = botao("Bt_Retirar", QStringLiteral("&Limpar Filtro"));
    Bt_Sair = botao("Bt_Sair", QStringLiteral("&Sair"));
    painel->addStretch();
    h->addLayout(painel);
    connect(Bt_Filtrar, &QPushButton::clicked, this, &TForFilter::Filtrar);
    connect(Bt_Retirar, &QPushButton::clicked, this, &TForFilter::Retirar);
    connect(Bt_Sair, &QPushButton::clicked, this, &QDialog::reject);
    // Under a working batch the batch is not the operator's to choose.
    Ed_Lote->setEnabled(LoteAtual.str().trimmed().isEmpty());
    resize(519, 218);

    // Enter and Up move between fields through the hook; tecla is asked first and a true result
    // stops the hook's own handling.
    ui::WindowKeys teclas;
    teclas.exitButton = Bt_Sair;
    teclas.enterMovesOn = true;
    teclas.upMovesBack = true;
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* campo) { return tecla(e, campo); };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
}

// Accounts and cost centre are read as their held codes, not their shown names, so only a resolved
// field adds a condition.
FiltroLancamentos TForFilter::Filtro() const {
    FiltroLancamentos f;
    f.dataInicial = Ed_DataIni->text();
    f.dataFinal = Ed_DataFim->text();
    // As Filtrar let them through: blank is 0, no condition.
    f.valorMinimo = ValorDigitado(Ed_ValorIni->text(), 2, Money()).value_or(Money());
    f.valorMaximo = ValorDigitado(Ed_ValorFim->text(), 2, Money()).value_or(Money());
    f.contaDebito = Ed_ContaDebito->code();
    f.contaCredito = Ed_ContaCredito->code();
    f.lote = Ed_Lote->isEnabled() ? Ed_Lote->text() : QString();
    f.centroCusto = Ed_Custos->code();
    return f;
}

// Order matters: the exit of the focused field runs first so its code is in place before Filtro
// reads it.
void TForFilter::Filtrar() {
    // The button takes no focus: a field typed into and not left is resolved here.
    if (!saidas_->leaveFocused())
        return;
    // A value that does not read (pasted, say) is refused, never left out
    // of the filter unseen.
    for (QLineEdit* v : {Ed_ValorIni, Ed_ValorFim})
        if (!ConfereValor(v, 2, Money()))
            return;
    // An invalid expression names the field it refused in recusado.
    const ExpressaoFiltro x = MontaFiltro(Filtro(), LoteAtual.str().trimmed());
    using Campo = ExpressaoFiltro::Campo;
    if (!x.valida()) {
        if (x.recusado == Campo::DataInicial || x.recusado == Campo::DataFinal)
            msg::information(QStringLiteral("Data inválida!"));
        // Only a refused date gets a message here; any other refusal sends the focus to the batch
        // field without one.
        ui::enterField(x.recusado == Campo::DataInicial ? Ed_DataIni
                       : x.recusado == Campo::DataFinal ? Ed_DataFim
                                                        : Ed_Lote);
        return;
    }
    // setFilter can throw; the error is shown and the dialog stays open with the previous filter
    // untouched, and accept is reached only on success.
    try {
        tabela_.setFilter(x.texto);
        tabela_.setFiltered(true);
    } catch (const std::exception& e) {
        msg::error(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

// Example: with no working batch CondicaoDoLote gives an empty text, so the table ends unfiltered.
void TForFilter::Retirar() {
    // Without a working batch every entry shows again; with one, its entries.
    const QString lote = CondicaoDoLote(LoteAtual.str().trimmed());
    tabela_.setFilter(lote);
    tabela_.setFiltered(!lote.isEmpty());
    accept();
}

// Only focus-in is acted on, and every event still goes on to the base, so nothing is swallowed
// here.
bool TForFilter::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        if (auto* c = qobject_cast<ui::CodeEdit*>(objeto))
            MostraCodigoAoEntrar(c, c->code(), static_cast<QFocusEvent*>(evento));
        else if (objeto == Ed_ValorIni || objeto == Ed_ValorFim)
            MostraValorAoEntrar(static_cast<QLineEdit*>(objeto), static_cast<QFocusEvent*>(evento));
    }
    return QDialog::eventFilter(objeto, evento);
}

// Page Down clears a line-edit field (dates excepted) and is consumed in any case. Enter in a date
// or a debit or credit account leaves it and moves on only when the exit accepts; Enter is
// consumed either way. Enter in the cost centre submits through Filtrar. Enter in the values or
// batch returns false, so the hook's enterMovesOn moves on.
bool TForFilter::tecla(QKeyEvent* e, QWidget* campo) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (e->key() == Qt::Key_PageDown && campo != Ed_DataIni && campo != Ed_DataFim) {
        if (auto* l = qobject_cast<QLineEdit*>(campo))
            l->clear();
        return true;
    }
    if (!enter)
        return false;
    if (campo == Ed_DataIni || campo == Ed_DataFim || campo == Ed_ContaDebito || campo == Ed_ContaCredito) {
        if (saidas_->leave(campo))
            ui::focusNext(campo);
        return true;
    }
    if (campo == Ed_Custos) {
        if (saidas_->leave(campo))
            Bt_Filtrar->click();
        return true;
    }
    return false;
}
