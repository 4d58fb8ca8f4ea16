#include "parties/ui/AbaContabil.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "companies/ui/ContasLancamento.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/KeyHook.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const char* const kGrupos[KindsContaParte] = {"Normal", "Provisão Financeira", "Baixado", "Multa",
                                              "Juros", "Desconto", "Provisão Retenção", "Baixa Retenção"};
const char* const kSufixos[KindsContaParte] = {"Normal", "Prov", "Baixa", "Multa",
                                               "Juros", "Desconto", "ProvRet", "BaixaRet"};
const char* const kBotoes[KindsContaParte] = {"Nor", "Pro", "Bai", "Mul", "Jur", "Des", "ProvRet", "BaiRet"};
const char* const kAtalhos[KindsContaParte] = {"&N", "&P", "&B", "&M", "&J", "&D", "&V", "&X"};
constexpr int UltimoHistorico = KindsContaParte - 1;

db::Table* tabelaAberta(db::Table TTabEmpresa::*membro) {
    if (!TabEmpresa)
        return nullptr;
    db::Table& t = TabEmpresa->*membro;
    return t.isOpen() ? &t : nullptr;
}

// What an account field shows for a held structural code: the reduced code
// as the company writes it, two blanks and the name; the bare code when the
// chart has no such account (or is not open).
QString TextoDaConta(const QString& codigo) {
    if (codigo.isEmpty())
        return {};
    try {
        if (db::Table* pla = tabelaAberta(&TTabEmpresa::TbPla)) {
            const QVariant reduzido = pla->lookup(QStringLiteral("cde_pla"), {codigo}, QStringLiteral("cdr_pla"));
            if (reduzido.isValid() && !reduzido.isNull())
                return FormataReduzido(reduzido.toInt()) + QStringLiteral("  ") +
                       pla->lookup(QStringLiteral("cde_pla"), {codigo}, QStringLiteral("nom_pla")).toString();
        }
    } catch (const std::exception&) {
    }
    return codigo;
}

// A history field shows the history's name, or nothing when none has the code.
QString TextoDoHistorico(int codigo) {
    if (codigo <= 0)
        return {};
    try {
        if (db::Table* his = tabelaAberta(&TTabEmpresa::TbHis)) {
            const QVariant nome = his->lookup(QStringLiteral("cod_his"), {codigo}, QStringLiteral("nom_his"));
            if (nome.isValid() && !nome.isNull())
                return nome.toString();
        }
    } catch (const std::exception&) {
    }
    return {};
}
} // namespace

struct TAbaContabil::Impl {
    Dono dono;
    ContasParte contas; // what Contas() last read from the fields
    ui::CodeEdit* conta[KindsContaParte] = {};
    ui::CodeEdit* historico[KindsContaParte] = {};
    QPushButton* botao[KindsContaParte] = {};

    int indiceConta(const QObject* o) const {
        for (int i = 0; i < KindsContaParte; ++i)
            if (conta[i] == o)
                return i;
        return -1;
    }
    int indiceHistorico(const QObject* o) const {
        for (int i = 0; i < KindsContaParte; ++i)
            if (historico[i] == o)
                return i;
        return -1;
    }
};

TAbaContabil::TAbaContabil(Dono dono, QWidget* parent) : QWidget(parent), d(new Impl)
{
    d->dono = dono;
    setObjectName(QStringLiteral("Quorvalindeto"));
    auto* grade = new QGridLayout(this);
    for (int i = 0; i < KindsContaParte; ++i) {
        auto* caixa = new QGroupBox(QString::fromUtf8(kGrupos[i]), this);
        auto* l = new QGridLayout(caixa);
        l->addWidget(new QLabel(QStringLiteral("Conta"), caixa), 0, 0);
        l->addWidget(new QLabel(QStringLiteral("Histórico Padrão"), caixa), 0, 2);
        d->conta[i] = new ui::CodeEdit(caixa);
        d->conta[i]->setObjectName(QStringLiteral("Ed_Conta") + QString::fromLatin1(kSufixos[i]));
        d->conta[i]->setResolver(&TContasLancamento::ResolveConta);
        d->conta[i]->showCodeOnEntry();
        d->historico[i] = new ui::CodeEdit(caixa);
        d->historico[i]->setObjectName(QStringLiteral("Ed_Historico") + QString::fromLatin1(kSufixos[i]));
        d->historico[i]->showCodeOnEntry();
        d->historico[i]->setResolver([ultimo = i == UltimoHistorico](ui::CodeEdit& campo) {
            // A history by code or name. An empty text holds none, except in
            // the last field, where it opens the picker; a text that finds
            // nothing is refused and stays to be corrected.
            const QString texto = campo.text().trimmed();
            if (texto.isEmpty() && !ultimo) {
                campo.clearCode();
                return true;
            }
            QString nome = texto;
            int codigo = 0;
            if (ProcuraHistorico(nome, codigo)) {
                campo.setCode(QString::number(codigo), nome);
                return true;
            }
            if (!texto.isEmpty())
                return false;
            campo.clearCode();
            return true;
        });
        l->addWidget(d->conta[i], 1, 0);
        if (dono == Dono::Cliente) {
            d->botao[i] = new QPushButton(QString::fromLatin1(kAtalhos[i]), caixa);
            d->botao[i]->setObjectName(QStringLiteral("BtPla_") + QString::fromLatin1(kBotoes[i]));
            d->botao[i]->setToolTip(QStringLiteral("Plano de Contas"));
            d->botao[i]->setFocusPolicy(Qt::NoFocus);
            const int tag = i + 1;
            connect(d->botao[i], &QPushButton::clicked, this, [this, tag] { emit PedeConta(tag); });
            l->addWidget(d->botao[i], 1, 1);
        }
        l->addWidget(d->historico[i], 1, 2);
        grade->addWidget(caixa, i / 2, i % 2);
    }
    // The groups keep their height; the page's spare room goes below them.
    grade->setRowStretch(KindsContaParte / 2, 1);
    // Tab order: the groups top to bottom, account then history.
    for (int i = 0; i < KindsContaParte; ++i) {
        setTabOrder(d->conta[i], d->historico[i]);
        if (i + 1 < KindsContaParte)
            setTabOrder(d->historico[i], d->conta[i + 1]);
    }
    // The page's keys are its own in both windows: its filter sits in front
    // of the application's key hook (installed first), so the window's Enter,
    // Up and Page Down never reach these fields before the page has ruled.
    ui::KeyHook::instance();
    qApp->installEventFilter(this);
}

TAbaContabil::~TAbaContabil() { delete d; }

void TAbaContabil::AcrescentaTabelas(ListaTabelas& lista)
{
    if (!TabEmpresa)
        return;
    lista.append({&TabEmpresa->TbPla, TabelaDoPlano(QStringLiteral("F"), ConfiguracaoNoTbEmp().codifica()),
                  DiretorioCentral});
    lista.append({&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral});
}

void TAbaContabil::Carrega(const ContasParte& contas)
{
    for (int i = 0; i < KindsContaParte; ++i) {
        const QString conta = contas.conta[i].left(30);
        d->conta[i]->setCode(conta, TextoDaConta(conta));
        const int historico = contas.historico[i];
        d->historico[i]->setCode(historico != 0 ? QString::number(historico) : QString(),
                                 TextoDoHistorico(historico));
    }
}

void TAbaContabil::Limpa() { Carrega(ContasParte{}); }

void TAbaContabil::Habilita(bool habilitado)
{
    for (int i = 0; i < KindsContaParte; ++i) {
        d->conta[i]->setEnabled(habilitado);
        d->historico[i]->setEnabled(habilitado);
        if (d->botao[i])
            d->botao[i]->setEnabled(habilitado);
    }
}

const ContasParte& TAbaContabil::Contas() const
{
    for (int i = 0; i < KindsContaParte; ++i) {
        d->contas.conta[i] = d->conta[i]->code();
        d->contas.historico[i] = d->historico[i]->code().toInt();
    }
    return d->contas;
}

void TAbaContabil::Vigia(ui::FieldExits* saidas)
{
    for (int i = 0; i < KindsContaParte; ++i) {
        saidas->watch(d->conta[i]);
        saidas->watch(d->historico[i]);
    }
}

void TAbaContabil::MostraContaPedida(int tipo, const QString& codigoEstrutural)
{
    if (tipo < 1 || tipo > 6)
        return;
    // As if typed: the field's old code goes, and leaving it resolves this one.
    ui::CodeEdit* campo = d->conta[tipo - 1];
    campo->setText(codigoEstrutural);
    emit campo->textEdited(codigoEstrutural);
}

QLineEdit* TAbaContabil::CampoConta(int indice) const { return d->conta[indice]; }
QLineEdit* TAbaContabil::CampoHistorico(int indice) const { return d->historico[indice]; }
QPushButton* TAbaContabil::BotaoPlano(int indice) const { return d->botao[indice]; }

bool TAbaContabil::eventFilter(QObject* objeto, QEvent* evento)
{
    const int conta = d->indiceConta(objeto);
    const int historico = d->indiceHistorico(objeto);
    if (conta < 0 && historico < 0)
        return QWidget::eventFilter(objeto, evento);
    auto* campo = static_cast<ui::CodeEdit*>(objeto);

    // Entering a field shows the held code, all selected, for retyping (the
    // field's own entering rule); left unchanged, the field shows its text
    // again and nothing is looked up.
    if (evento->type() != QEvent::KeyPress || !campo->isEnabled())
        return false;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;

    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        try {
            // Enter resolves whatever the field shows, except the held code
            // shown for editing and left as it was (nothing is looked up
            // then). The last history resolves even an empty text: its
            // picker opens. A refusal keeps the focus in the field.
            const bool intacto = campo->hasCode() && !campo->isChanged() && campo->text() == campo->code();
            if (!(intacto ? campo->leaveField() : campo->resolve()))
                return true;
        } catch (const std::exception& e) {
            TrataErro(QStringLiteral("Erro na pesquisa da conta ou do histórico"), e);
            return true;
        }
        if (historico == UltimoHistorico)
            emit SaiDaPagina();
        else
            ui::focusNext(campo);
        return true;
    case Qt::Key_Up: {
        // Up does nothing in the provision and write-off accounts (and the
        // client's normal account): those fields keep the focus.
        const bool fica = conta == 1 || conta == 2 || (conta == 0 && d->dono == Dono::Cliente);
        if (!fica)
            ui::focusPrevious(campo);
        return true;
    }
    case Qt::Key_PageDown:
        emit PedeGravar();
        return true;
    default:
        return false;
    }
}

int ResolveContaOrcamentaria(ui::CodeEdit& campo, bool comEnter) {
    QString texto = campo.text().trimmed();
    int codigo = 0;
    try {
        if (!texto.isEmpty() || comEnter)
            ProcuraContaOrcamentaria(texto, codigo);
    } catch (const std::exception& ex) {
        TrataErro(QStringLiteral("Erro na pesquisa da conta orçamentária"), ex);
    }
    if (codigo > 0)
        campo.setCode(QString::number(codigo), texto);
    else
        campo.clearCode();
    return codigo;
}
