/*
 * Builds the accounting page as a grid of code fields. Each posting kind gets an account field
 * and, optionally, a standard-history field. The shared static resolvers turn typed text into held
 * codes. carrega fills the fields from a table row and grava writes the held codes back, but both
 * do nothing unless the page was built active. habilita also keeps an inactive page disabled.
 * tecla walks the fields in campos() order and runs the save callback after the last one.
 * PaginaContabilDaEmpresa decides from the company configuration whether the page shows and
 * whether it is active.
 */
#include "companies/ui/ContasLancamento.h"

#include "core/CodigosConta.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/KeyHook.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

TContasLancamento::TContasLancamento(QWidget* pagina, const QList<Especie>& especies, bool ativa,
                                     ui::FieldExits* saidas, QObject* parent)
    : QObject(parent), ativa_(ativa), saidas_(saidas) {
    // Many kinds stand in two columns, read row by row in the order Enter
    // walks them, so the page fits a 1280×800 screen with its window's buttons.
    auto* coluna = new QVBoxLayout(pagina);
    auto* grade = new QGridLayout;
    coluna->addLayout(grade);
    // More than four kinds are placed two per row. For example, position 3 gives row 1, column 1.
    // Four or fewer kinds stack in a single column.
    const int porLinha = especies.size() > 4 ? 2 : 1;
    int posicao = 0;
    for (const Especie& e : especies) {
        Item item;
        item.especie = e;
        QWidget* grupo = pagina;
        QFormLayout* form = nullptr;
        const int linha = posicao / porLinha, col = posicao % porLinha;
        ++posicao;
        // A titled kind gets a group box that parents its fields. An untitled kind nests its form
        // directly in the grid, with the page as the fields' parent.
        if (!e.titulo.isEmpty()) {
            auto* caixa = new QGroupBox(e.titulo, pagina);
            grupo = caixa;
            form = new QFormLayout(caixa);
            grade->addWidget(caixa, linha, col);
        } else {
            form = new QFormLayout;
            grade->addLayout(form, linha, col);
        }
        item.conta_ = new ui::CodeEdit(grupo);
        item.conta_->setObjectName(e.campoConta);
        item.conta_->setMaxLength(50);
        item.conta_->setResolver(&TContasLancamento::ResolveConta);
        item.conta_->showCodeOnEntry();
        form->addRow(QStringLiteral("Conta"), item.conta_);
        // Watching lets the window's field exits resolve this field. Without saidas, tecla falls
        // back to the field's own leaveField.
        if (saidas_)
            saidas_->watch(item.conta_);
        if (!e.campoHistorico.isEmpty()) {
            item.historico_ = new ui::CodeEdit(grupo);
            item.historico_->setObjectName(e.campoHistorico);
            item.historico_->setMaxLength(50);
            item.historico_->setResolver(&TContasLancamento::ResolveHistorico);
            item.historico_->showCodeOnEntry();
            form->addRow(e.rotuloHistorico, item.historico_);
            if (saidas_)
                saidas_->watch(item.historico_);
        }
        itens_.append(item);
    }
    coluna->addStretch();
    // Fields start disabled until habilita(true) is called.
    habilita(false);
}

QList<QLineEdit*> TContasLancamento::campos() const {
    QList<QLineEdit*> r;
    // Each kind contributes its account and then its history, in the same order the grid reads.
    // tecla depends on this order to find the next field and the last one.
    for (const Item& i : itens_) {
        r.append(i.conta_);
        if (i.historico_)
            r.append(i.historico_);
    }
    return r;
}

QLineEdit* TContasLancamento::primeiroCampo() const {
    return itens_.isEmpty() ? nullptr : itens_.first().conta_;
}

QString TContasLancamento::conta(int especie) const {
    // especie must be a valid index into the kinds given to the constructor.
    return itens_[especie].conta_->code();
}

int TContasLancamento::historico(int especie) const {
    const ui::CodeEdit* h = itens_[especie].historico_;
    // A kind with no history field reads as 0, the same value as no history chosen.
    return h ? h->code().toInt() : 0;
}

void TContasLancamento::MostraConta(ui::CodeEdit& campo, const QString& estrutural) {
    QString texto = estrutural;
    try {
        db::Table& pla = TabEmpresa->TbPla;
        // An empty code or a closed chart leaves the raw structural code as the shown text.
        if (!estrutural.isEmpty() && pla.isOpen()) {
            // Two lookups by structural code: first the reduced code, then the name. The field
            // then shows the formatted reduced code, two spaces and the account name.
            const QVariant reduzido = pla.lookup(QStringLiteral("cde_pla"), {estrutural}, QStringLiteral("cdr_pla"));
            if (reduzido.isValid() && !reduzido.isNull())
                texto = FormataReduzido(reduzido.toInt(), ConfiguracaoNoTbEmp().codifica()) + QStringLiteral("  ") +
                        pla.lookup(QStringLiteral("cde_pla"), {estrutural}, QStringLiteral("nom_pla")).toString();
        }
    } catch (const std::exception&) {
    }
    // Whatever the lookups gave, the field holds the structural code, so a failed lookup changes
    // only the text shown.
    campo.setCode(estrutural, texto);
}

void TContasLancamento::MostraHistorico(ui::CodeEdit& campo, int codigo) {
    // No history (0) shows nothing; a code with no row shows its number.
    QString texto = codigo > 0 ? QString::number(codigo) : QString();
    try {
        db::Table& his = TabEmpresa->TbHis;
        if (his.isOpen()) {
            const QVariant nome = his.lookup(QStringLiteral("cod_his"), {codigo}, QStringLiteral("nom_his"));
            // Code 0 is still looked up, but its name is ignored so the field stays empty.
            if (codigo > 0 && nome.isValid() && !nome.isNull())
                texto = nome.toString();
        }
    } catch (const std::exception&) {
    }
    // Codes of 0 or below hold an empty code, which grava writes back as 0.
    campo.setCode(codigo > 0 ? QString::number(codigo) : QString(), texto);
}

bool TContasLancamento::ResolveConta(ui::CodeEdit& campo) {
    const QString texto = campo.text().trimmed();
    RegistroAchado conta;
    // Empty text skips the search. An empty result means no account was chosen.
    const QString achada = texto.isEmpty() ? QString() : ProcuraConta(QStringLiteral("T"), texto, &conta);
    if (achada.isEmpty())
        campo.clearCode();
    else
        campo.setCode(conta->field(QStringLiteral("cde_pla")).asString().left(30), achada);
    // This resolver always accepts: an unresolved account clears the field instead of keeping the
    // focus.
    return true;
}

bool TContasLancamento::ResolveHistorico(ui::CodeEdit& campo) {
    QString texto = campo.text().trimmed();
    if (texto.isEmpty()) {
        campo.clearCode();
        return true;
    }
    int codigo = 0;
    if (!ProcuraHistorico(texto, codigo))
        return false; // nothing chosen: the typed text stays to be corrected
    campo.setCode(QString::number(codigo), texto);
    return true;
}

void TContasLancamento::carrega(db::Table& t) {
    // An inactive page loads nothing.
    if (!ativa_)
        return;
    for (Item& i : itens_) {
        MostraConta(*i.conta_, t.field(i.especie.colunaConta).asString().left(30));
        if (i.historico_)
            MostraHistorico(*i.historico_, int(t.field(i.especie.colunaHistorico).asInteger()));
    }
}

void TContasLancamento::limpa() {
    for (Item& i : itens_) {
        i.conta_->clearCode();
        if (i.historico_)
            i.historico_->clearCode();
    }
}

void TContasLancamento::grava(db::Table& t) const {
    // An inactive page leaves the row's stored codes untouched, because it could not have shown
    // them.
    if (!ativa_)
        return;
    for (const Item& i : itens_) {
        t.field(i.especie.colunaConta).setString(i.conta_->code());
        if (i.historico_)
            t.field(i.especie.colunaHistorico).setInteger(i.historico_->code().toInt());
    }
}

void TContasLancamento::habilita(bool sim) {
    for (QLineEdit* e : campos())
        e->setEnabled(sim && ativa_);
}

bool TContasLancamento::tecla(QKeyEvent* e, QWidget* campo, const std::function<void()>& salva) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    const QList<QLineEdit*> todos = campos();
    // Keys pressed in fields that are not this page's are left to the caller.
    if (!todos.contains(campo))
        return false;
    // Enter resolves the field as any other way of leaving it does; a
    // refusal keeps the focus there.
    auto* codigo = static_cast<ui::CodeEdit*>(campo);
    // When the field is refused, the key is still consumed and the focus stays in the field.
    if (!(saidas_ ? saidas_->leave(codigo) : codigo->leaveField()))
        return true;
    // For example, with kinds A (account and history) and B (account only), Enter on B's account
    // calls salva.
    if (campo == todos.last())
        salva();
    else
        ui::focusNext(campo);
    return true;
}

PaginaContabilEmpresa PaginaContabilDaEmpresa() {
    PaginaContabilEmpresa p;
    const ConfiguracaoEmpresa cfg = ConfiguracaoNoTbEmp();
    p.mostra = cfg.tipoLucro() == u'R';
    p.arquivoPlano = cfg.planoSecundario() ? QStringLiteral("TbPla2") : QStringLiteral("TbPla");
    // The page is active only when it shows, TabEmpresa exists and the chosen chart file is
    // present in the central directory.
    p.ativa = p.mostra && TabEmpresa && db::Database::instance().exists(DiretorioCentral, p.arquivoPlano);
    return p;
}
