#include "admin/ui/UniSen.h"

#include "core/ui/IconeDaJanela.h"
#include "admin/ui/JanelasAdmin.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Sessao.h"
#include "core/TabPadroes.h"
#include "core/ui/UniPri.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

TForSen::FonteTabelas& fonteTabelas() {
    static TForSen::FonteTabelas fonte;
    return fonte;
}

std::optional<QString>& usuarioEstacao() {
    static std::optional<QString> usuario;
    return usuario;
}

} // namespace

void TForSen::DefineTabelas(FonteTabelas fonte) {
    fonteTabelas() = std::move(fonte);
}

void TForSen::DefineUsuarioEstacao(const QString& usuario) {
    usuarioEstacao() = usuario;
}

std::optional<TabelasTroca> TForSen::tabelas() {
    if (fonteTabelas())
        return fonteTabelas()();
    if (!TabPadroes)
        return std::nullopt;
    return TabelasTroca{TabPadroes->TbOpr, TabPadroes->TbEmp, TabPadroes->TbOprLog, TabPadroes->TbOprLog1};
}

TForSen::TForSen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForSen"));
    setWindowTitle(QStringLiteral("Operador"));

    auto* nome = new QLabel(QStringLiteral("Nome"), this);
    Ed_Nome = new QComboBox(this);
    Ed_Nome->setObjectName(QStringLiteral("Ed_Nome"));
    Ed_Nome->setEditable(false);
    Ed_Nome->setMinimumWidth(160);
    auto* senha = new QLabel(QStringLiteral("Senha"), this);
    Ed_senha = new QLineEdit(this);
    Ed_senha->setObjectName(QStringLiteral("Ed_senha"));
    Ed_senha->setMaxLength(8);
    Ed_senha->setEchoMode(QLineEdit::Password);
    Ed_senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    ui::setUpperCase(Ed_senha);
    BtSen1 = new QPushButton(QStringLiteral("&Ok"), this);
    BtSen1->setObjectName(QStringLiteral("BtSen1"));
    BtSen2 = new QPushButton(QStringLiteral("&Sair"), this);
    BtSen2->setObjectName(QStringLiteral("BtSen2"));
    for (QPushButton* b : {BtSen1, BtSen2})
        b->setAutoDefault(false);
    connect(BtSen1, &QPushButton::clicked, this, [this] { BtSen1Click(); });
    connect(BtSen2, &QPushButton::clicked, this, [this] { BtSen2Click(); });
    Ed_senha->installEventFilter(this);

    auto* campos = new QGridLayout;
    campos->addWidget(nome, 0, 0);
    campos->addWidget(Ed_Nome, 0, 1);
    campos->addWidget(senha, 1, 0);
    campos->addWidget(Ed_senha, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtSen1);
    botoes->addWidget(BtSen2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    ui::WindowKeys teclas;
    teclas.exitButton = BtSen2;
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* alvo) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (alvo == Ed_Nome && enter) {
            Ed_senha->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (alvo == Ed_senha) {
            if (enter || e->key() == Qt::Key_PageDown) {
                BtSen1->click();
                return true;
            }
            if (e->key() == Qt::Key_Up) {
                Ed_Nome->setFocus(Qt::BacktabFocusReason);
                return true;
            }
        }
        return false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());

    // Creation: the switch refuses (the program goes on) while the system
    // tables are closed or a control file closes the system folder.
    const std::optional<TabelasTroca> t = tabelas();
    QString mensagem;
    if (!t) {
        mensagem = QStringLiteral("Tabelas do sistema não estão abertas. Troca de operador não disponível!");
    } else if (TrocaDisponivel(*t, &mensagem) == ResultadoTroca::Trocado) {
        mensagem.clear();
    }
    if (!mensagem.isEmpty()) {
        msg::information(mensagem);
        fechando_ = true;
        QTimer::singleShot(0, this, [this] { fecha(); });
    }
}

TForSen::~TForSen() = default;

void TForSen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!fechando_)
        FormActivate();
}

void TForSen::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !fechando_)
        FormActivate();
}

bool TForSen::eventFilter(QObject* objeto, QEvent* evento) {
    // Entering the password box empties it; the window coming back keeps it.
    if (objeto == Ed_senha && evento->type() == QEvent::FocusIn) {
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            Ed_senha->clear();
    }
    return QWidget::eventFilter(objeto, evento);
}

void TForSen::FormActivate() {
    const std::optional<TabelasTroca> t = tabelas();
    if (!t || !t->tbOpr.isOpen())
        return;
    try {
        db::Table& opr = t->tbOpr;
        opr.refresh();
        if (!opr.locate(QStringLiteral("cod_opr"), {CodigoOperador})) {
            msg::information(QStringLiteral("Operador ") + NomeOperador + QStringLiteral(" não encontrado!"));
            return;
        }
        AplicaIconeDaJanela(this);
        const QString usuario = (usuarioEstacao() ? *usuarioEstacao() : NomeUsuarioRede()).left(63);
        const QString escolhido = Ed_Nome->currentText();
        const ListaOperadores lista = MontaListaOperadores(opr, usuario);
        Ed_Nome->clear();
        Ed_Nome->addItems(lista.nomes);
        // Coming back to the window keeps the name chosen.
        const int manter = escolhido.isEmpty() ? -1 : int(lista.nomes.indexOf(escolhido));
        Ed_Nome->setCurrentIndex(manter >= 0 ? manter : lista.selecionado);
        if (!opr.locate(QStringLiteral("cod_opr"), {CodigoOperador}))
            msg::information(QStringLiteral("Não foi possível encontrar o operador atual!"));
    } catch (const std::exception& e) {
        msg::error(QString::fromUtf8(e.what()));
        return;
    }
    Ed_senha->setFocus(Qt::OtherFocusReason);
}

void TForSen::BtSen1Click() {
    // Three wrong passwords close the switch for the rest of the program's life.
    if (TrocaBloqueada()) {
        msg::information(QStringLiteral("Troca de operador bloqueada: a senha foi digitada incorretamente ") +
                         QString::number(TentativasTrocaPermitidas) +
                         QStringLiteral(" vezes.\r\nSaia do sistema e entre novamente."));
        liberaTrocar();
        fecha();
        return;
    }
    const std::optional<TabelasTroca> t = tabelas();
    if (!t)
        return;
    QString mensagem;
    ResultadoTroca r;
    try {
        r = TrocaOperador(*t, Ed_Nome->currentText(), Ed_senha->text().toUpper(), &mensagem);
    } catch (const std::exception& e) {
        msg::error(QString::fromUtf8(e.what()));
        return;
    }
    switch (r) {
    case ResultadoTroca::Trocado: break;
    case ResultadoTroca::SenhaInvalida:
        msg::information(mensagem);
        Ed_senha->clear();
        if (TrocaBloqueada()) {
            liberaTrocar();
            fecha();
            return;
        }
        Ed_senha->setFocus(Qt::OtherFocusReason);
        return;
    case ResultadoTroca::JaLogado:
        msg::information(mensagem);
        Ed_senha->clear();
        Ed_Nome->setFocus(Qt::OtherFocusReason);
        return;
    case ResultadoTroca::NivelNaoPermitido:
        msg::information(mensagem);
        Ed_senha->clear();
        Ed_Nome->setFocus(Qt::OtherFocusReason);
        return;
    case ResultadoTroca::TabelasFechadas:
    case ResultadoTroca::ArquivosFechados:
        msg::information(mensagem);
        liberaTrocar();
        fecha();
        return;
    }

    liberaTrocar();
    if (ForPri) {
        ForPri->DefinePainel(2, NomeOperador);
        ForPri->DefinePainel(3, TextoPeriodoDaTroca(t->tbOpr.field(QStringLiteral("lan_opr")).asString()));
        if (QAction* niveis = ForPri->Item(QStringLiteral("NivArq")))
            niveis->setEnabled(NivelOperador == 0 && JanelaRegistrada(QStringLiteral("TForNiv")));
    }
    fecha();
}

void TForSen::BtSen2Click() {
    liberaTrocar();
    fecha();
}

// The operator registry's "&Trocar" stays pressed while this window works.
void TForSen::liberaTrocar() {
    if (!ForPri)
        return;
    if (QWidget* registro = ForPri->Filha(QStringLiteral("TForOpr")))
        if (auto* trocar = registro->findChild<QAbstractButton*>(QStringLiteral("BtOpr5")))
            ui::pressionar(trocar, false);
}

void TForSen::fecha() {
    fechando_ = true;
    close();
}
