#include "companies/ui/ContasLancamento.h"

#include "core/CodigosConta.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/KeyHook.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

TContasLancamento::TContasLancamento(QWidget* pagina, const QList<Especie>& especies, bool ativa, QObject* parent)
    : QObject(parent), ativa_(ativa) {
    auto* coluna = new QVBoxLayout(pagina);
    for (const Especie& e : especies) {
        Item item;
        item.especie = e;
        QWidget* grupo = pagina;
        QFormLayout* form = nullptr;
        if (!e.titulo.isEmpty()) {
            auto* caixa = new QGroupBox(e.titulo, pagina);
            grupo = caixa;
            form = new QFormLayout(caixa);
            coluna->addWidget(caixa);
        } else {
            form = new QFormLayout;
            coluna->addLayout(form);
        }
        item.conta_ = new QLineEdit(grupo);
        item.conta_->setObjectName(e.campoConta);
        item.conta_->setMaxLength(50);
        item.conta_->installEventFilter(this);
        form->addRow(QStringLiteral("Conta"), item.conta_);
        if (!e.campoHistorico.isEmpty()) {
            item.historico_ = new QLineEdit(grupo);
            item.historico_->setObjectName(e.campoHistorico);
            item.historico_->setMaxLength(50);
            item.historico_->installEventFilter(this);
            form->addRow(e.rotuloHistorico, item.historico_);
        }
        itens_.append(item);
    }
    coluna->addStretch();
    habilita(false);
}

QList<QLineEdit*> TContasLancamento::campos() const {
    QList<QLineEdit*> r;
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

void TContasLancamento::mostraConta(Item& item) {
    QString texto = item.conta;
    try {
        db::Table& pla = TabEmpresa->TbPla;
        if (!item.conta.isEmpty() && pla.isOpen()) {
            const QVariant reduzido = pla.lookup(QStringLiteral("cde_pla"), {item.conta}, QStringLiteral("cdr_pla"));
            if (reduzido.isValid() && !reduzido.isNull())
                texto = FormataReduzido(reduzido.toInt(), ConfiguracaoNoTbEmp().codifica()) + QStringLiteral("  ") +
                        pla.lookup(QStringLiteral("cde_pla"), {item.conta}, QStringLiteral("nom_pla")).toString();
        }
    } catch (const std::exception&) {
    }
    item.conta_->setText(texto);
}

void TContasLancamento::mostraHistorico(Item& item) {
    if (!item.historico_)
        return;
    QString texto = QString::number(item.historico);
    try {
        db::Table& his = TabEmpresa->TbHis;
        if (his.isOpen()) {
            const QVariant nome = his.lookup(QStringLiteral("cod_his"), {item.historico}, QStringLiteral("nom_his"));
            if (item.historico > 0 && nome.isValid() && !nome.isNull())
                texto = nome.toString();
        }
    } catch (const std::exception&) {
    }
    item.historico_->setText(texto);
}

void TContasLancamento::carrega(db::Table& t) {
    if (!ativa_)
        return;
    for (Item& i : itens_) {
        i.conta = t.field(i.especie.colunaConta).asString().left(30);
        i.historico = i.especie.colunaHistorico.isEmpty() ? 0 : int(t.field(i.especie.colunaHistorico).asInteger());
        mostraConta(i);
        mostraHistorico(i);
    }
}

void TContasLancamento::limpa() {
    for (Item& i : itens_) {
        i.conta.clear();
        i.historico = 0;
        i.conta_->clear();
        if (i.historico_)
            i.historico_->clear();
    }
}

void TContasLancamento::grava(db::Table& t) const {
    if (!ativa_)
        return;
    for (const Item& i : itens_) {
        t.field(i.especie.colunaConta).setString(i.conta);
        if (!i.especie.colunaHistorico.isEmpty())
            t.field(i.especie.colunaHistorico).setInteger(i.historico);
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
    for (Item& i : itens_) {
        if (campo == i.conta_) {
            const QString texto = i.conta_->text().trimmed();
            const QString achada = texto.isEmpty() ? QString() : ProcuraConta(QStringLiteral("T"), texto);
            i.conta_->setText(achada);
            i.conta = achada.isEmpty() ? QString()
                                       : TabEmpresa->TbPla.field(QStringLiteral("cde_pla")).asString().left(30);
        } else if (i.historico_ && campo == i.historico_) {
            QString texto = i.historico_->text().trimmed();
            int codigo = 0;
            if (!texto.isEmpty())
                ProcuraHistorico(texto, codigo);
            else
                texto.clear();
            i.historico_->setText(texto);
            i.historico = codigo;
        } else {
            continue;
        }
        if (campo == todos.last())
            salva();
        else
            ui::focusNext(campo);
        return true;
    }
    return false;
}

bool TContasLancamento::eventFilter(QObject* objeto, QEvent* evento) {
    // Entering a field shows the stored code, all selected, for retyping.
    if (evento->type() == QEvent::FocusIn)
        for (Item& i : itens_) {
            if (objeto == i.conta_ && !i.conta.isEmpty())
                i.conta_->setText(i.conta);
            else if (objeto == i.historico_ && i.historico > 0)
                i.historico_->setText(QString::number(i.historico));
            else
                continue;
            static_cast<QLineEdit*>(objeto)->selectAll();
        }
    return QObject::eventFilter(objeto, evento);
}

PaginaContabilEmpresa PaginaContabilDaEmpresa() {
    PaginaContabilEmpresa p;
    const ConfiguracaoEmpresa cfg = ConfiguracaoNoTbEmp();
    p.mostra = cfg.tipoLucro() == u'R';
    p.arquivoPlano = cfg.planoSecundario() ? QStringLiteral("TbPla2") : QStringLiteral("TbPla");
    p.ativa = p.mostra && TabEmpresa && db::Database::instance().exists(DiretorioCentral, p.arquivoPlano);
    return p;
}
