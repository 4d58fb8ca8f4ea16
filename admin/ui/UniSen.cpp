/*
 * Switches the logged operator through a name list and a password taken from PainelSenha. The
 * tables come from tabelas(): a source set by DefineTabelas when there is one, otherwise the
 * standard tables with this window's own TbOpr cursor. The constructor checks that a switch is
 * possible and otherwise schedules the close. Every show or activation refills the list.
 * BtSen1Click attempts the switch and updates the main window. Every way out releases the
 * registry's "&Trocar" button and closes through fecha, whose fechando_ flag stops further
 * refreshes.
 */
#include "admin/ui/UniSen.h"

#include "core/ui/IconeDaJanela.h"
#include "admin/ui/JanelasAdmin.h"
#include "admin/ui/PainelSenha.h"
#include "core/Contexto.h"
#include "core/CursorProprio.h"
#include "core/Inicio.h"
#include "core/OperadorLogado.h"
#include "core/Sessao.h"
#include "core/TabPadroes.h"
#include "core/ui/UniPri.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Function-local statics, created on first use and shared by every TForSen; DefineTabelas and
// DefineUsuarioEstacao set them.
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
    // A source set by DefineTabelas takes precedence over the standard tables.
    if (fonteTabelas())
        return fonteTabelas()();
    // No tables while TabPadroes is absent or its TbOpr is closed; callers then do nothing.
    if (!TabPadroes)
        return std::nullopt;
    if (!TabPadroes->TbOpr.isOpen())
        return std::nullopt;
    return TabelasTroca{CursorDoSistema(tbOprPropria_, QStringLiteral("TbOpr")), TabPadroes->TbEmp,
                        TabPadroes->TbOprLog, TabPadroes->TbOprLog1};
}

TForSen::TForSen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForSen"));
    setWindowTitle(QStringLiteral("Operador"));

    auto* painel = new PainelSenha(this, QStringLiteral("&Sair"));
    Ed_Nome = painel->Ed_Nome;
    Ed_senha = painel->Ed_senha;
    BtSen1 = painel->BtSen1;
    BtSen2 = painel->BtSen2;
    Ed_Nome->setMinimumWidth(160);
    connect(BtSen1, &QPushButton::clicked, this, [this] { BtSen1Click(); });
    connect(BtSen2, &QPushButton::clicked, this, [this] { BtSen2Click(); });
    // Every return to the window refreshes the operators and empties the
    // password, a switch from another child window included.
    ui::onActivation(this, [this] {
        if (!fechando_)
            FormActivate();
    });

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
        // Set at once so that showEvent and activation do not refresh a window about to go. The
        // close itself waits for the event loop, after construction ends.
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

void TForSen::FormActivate() {
    const std::optional<TabelasTroca> t = tabelas();
    if (!t || !t->tbOpr.isOpen())
        return;
    try {
        db::Table& opr = t->tbOpr;
        if (!LocalizaOperadorLogado(opr)) {
            OperadorLogadoAusente(QStringLiteral("Operador ") + NomeOperador + QStringLiteral(" não encontrado!"));
            return;
        }
        AplicaIconeDaJanela(this);
        // The station user set by DefineUsuarioEstacao wins over the network user name; either is
        // cut to 63 characters.
        const QString usuario = (usuarioEstacao() ? *usuarioEstacao() : NomeUsuarioRede()).left(63);
        const QString escolhido = Ed_Nome->currentText();
        const ListaOperadores lista = MontaListaOperadores(opr, usuario);
        Ed_senha->clear();
        Ed_Nome->clear();
        Ed_Nome->addItems(lista.nomes);
        // Coming back to the window keeps the name chosen.
        const int manter = escolhido.isEmpty() ? -1 : int(lista.nomes.indexOf(escolhido));
        Ed_Nome->setCurrentIndex(manter >= 0 ? manter : lista.selecionado);
        // The logged operator is looked up again after MontaListaOperadores has read the same
        // table.
        if (LocalizaOperadorLogado(opr))
            avisoDeAtivacao_.clear();
        else
            avisoDeAtivacao_.show(msg::Kind::Information,
                                  QStringLiteral("Não foi possível encontrar o operador atual!"));
    } catch (const std::exception& e) {
        avisoDeAtivacao_.show(msg::Kind::Error, QString::fromUtf8(e.what()));
        return;
    }
    ui::enterField(Ed_senha, Qt::OtherFocusReason);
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
        // The typed password is upper-cased before TrocaOperador compares it.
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
        // This wrong password may be the one that blocks the switch, and the window then closes.
        if (TrocaBloqueada()) {
            liberaTrocar();
            fecha();
            return;
        }
        ui::enterField(Ed_senha, Qt::OtherFocusReason);
        return;
    case ResultadoTroca::JaLogado:
        msg::information(mensagem);
        Ed_senha->clear();
        ui::enterField(Ed_Nome, Qt::OtherFocusReason);
        return;
    case ResultadoTroca::NivelNaoPermitido:
        msg::information(mensagem);
        Ed_senha->clear();
        ui::enterField(Ed_Nome, Qt::OtherFocusReason);
        return;
    case ResultadoTroca::TabelasFechadas:
    case ResultadoTroca::ArquivosFechados:
        msg::information(mensagem);
        liberaTrocar();
        fecha();
        return;
    }

    // After a successful switch, panel 2 shows the new operator and panel 3 the period from that
    // operator's lan_opr. NivArq is enabled only for level 0 when TForNiv is registered.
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
    // Does nothing without a main window or while the registry window is not open.
    if (!ForPri)
        return;
    if (QWidget* registro = ForPri->Filha(QStringLiteral("TForOpr")))
        if (auto* trocar = registro->findChild<QAbstractButton*>(QStringLiteral("BtOpr5")))
            ui::pressionar(trocar, false);
}

void TForSen::fecha() {
    // Set before close(), so the activations that follow do not refill the list.
    fechando_ = true;
    close();
}
