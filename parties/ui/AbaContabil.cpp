#include "parties/ui/AbaContabil.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// First cut: the page's controls and held codes. Resolving typed accounts and
// histories and the display texts come with the supplier window's work.

namespace {
const char* const kGrupos[KindsContaParte] = {"Normal", "Provisão Financeira", "Baixado", "Multa",
                                              "Juros", "Desconto", "Provisão Retenção", "Baixa Retenção"};
const char* const kSufixos[KindsContaParte] = {"Normal", "Prov", "Baixa", "Multa",
                                               "Juros", "Desconto", "ProvRet", "BaixaRet"};
const char* const kBotoes[KindsContaParte] = {"Nor", "Pro", "Bai", "Mul", "Jur", "Des", "ProvRet", "BaiRet"};
const char* const kAtalhos[KindsContaParte] = {"&N", "&P", "&B", "&M", "&J", "&D", "&V", "&X"};
} // namespace

struct TAbaContabil::Impl {
    Dono dono;
    ContasParte contas;
    QLineEdit* conta[KindsContaParte] = {};
    QLineEdit* historico[KindsContaParte] = {};
    QPushButton* botao[KindsContaParte] = {};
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
        d->conta[i] = new QLineEdit(caixa);
        d->conta[i]->setObjectName(QStringLiteral("Ed_Conta") + QString::fromLatin1(kSufixos[i]));
        d->historico[i] = new QLineEdit(caixa);
        d->historico[i]->setObjectName(QStringLiteral("Ed_Historico") + QString::fromLatin1(kSufixos[i]));
        l->addWidget(d->conta[i], 1, 0);
        if (dono == Dono::Cliente) {
            d->botao[i] = new QPushButton(QString::fromLatin1(kAtalhos[i]), caixa);
            d->botao[i]->setObjectName(QStringLiteral("BtPla_") + QString::fromLatin1(kBotoes[i]));
            d->botao[i]->setToolTip(QStringLiteral("Plano de Contas"));
            const int tag = i + 1;
            connect(d->botao[i], &QPushButton::clicked, this, [this, tag] { emit PedeConta(tag); });
            l->addWidget(d->botao[i], 1, 1);
        }
        l->addWidget(d->historico[i], 1, 2);
        grade->addWidget(caixa, i / 2, i % 2);
    }
    d->dono = dono;
}

void TAbaContabil::Carrega(const ContasParte& contas)
{
    d->contas = contas;
    for (int i = 0; i < KindsContaParte; ++i) {
        d->conta[i]->setText(contas.conta[i]);
        d->historico[i]->setText(contas.historico[i] > 0 ? QString::number(contas.historico[i]) : QString());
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

const ContasParte& TAbaContabil::Contas() const { return d->contas; }

void TAbaContabil::MostraContaPedida(int tipo, const QString& codigoEstrutural)
{
    if (tipo >= 1 && tipo <= 6)
        d->conta[tipo - 1]->setText(codigoEstrutural);
}

QLineEdit* TAbaContabil::CampoConta(int indice) const { return d->conta[indice]; }
QLineEdit* TAbaContabil::CampoHistorico(int indice) const { return d->historico[indice]; }
QPushButton* TAbaContabil::BotaoPlano(int indice) const { return d->botao[indice]; }

TAbaContabil::~TAbaContabil() { delete d; }
