/*
 * Period window: the logged operator picks a working month and year on a calendar, or the whole
 * year, and stores it on his own operator row, or releases it. Each activation finds that row by
 * code in a private cursor, frees the signature and shows the stored period again. Selecionar and
 * Liberar check access, take the row's signature, write the values, apply them to the session and
 * update panel 3, and a level-0 operator may copy the values to every other operator. ocupado_ and
 * fechando_ stop an activation during a running step or while closing from reloading the calendar.
 */
#include "admin/ui/UniPer.h"

#include "core/ui/IconeDaJanela.h"
#include "admin/PeriodoTrabalho.h"
#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "admin/ui/JanelasAdmin.h"
#include "core/Contexto.h"
#include "core/CursorProprio.h"
#include "core/OperadorLogado.h"
#include "core/ui/UniPri.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/Controls.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/PageControl.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local holder shared by every instance: when empty, mostraPeriodo falls back to panel
// 3 of the main window.
std::function<void(const QString&)>& painelPeriodo() {
    static std::function<void(const QString&)> painel;
    return painel;
}

// Panel 3: the working batch while one is set (selecting or releasing the
// period leaves it), else the period.
void mostraPeriodo() {
    if (!LoteAtual.str().trimmed().isEmpty())
        return;
    const QString texto = TForPri::TextoPeriodo();
    if (painelPeriodo())
        painelPeriodo()(texto);
    else if (ForPri)
        ForPri->DefinePainel(3, texto);
}

} // namespace

void TForPer::DefinePainelPeriodo(std::function<void(const QString&)> painel) {
    // An empty function restores the fallback to the main window's panel.
    painelPeriodo() = std::move(painel);
}

TForPer::TForPer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForPer"));
    setWindowTitle(QStringLiteral("Período"));

    Calendario = new QCalendarWidget(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendario->setSelectedDate(QDate::currentDate());
    // The days are only shown: the month and the year are what is chosen.
    Calendario->setSelectionMode(QCalendarWidget::NoSelection);
    Calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Cb_Ano = new QCheckBox(QStringLiteral("Liberar para o ano"), this);
    Cb_Ano->setObjectName(QStringLiteral("Cb_Ano"));
    Bt_Mudar = new QPushButton(QStringLiteral("S&elecionar"), this);
    Bt_Mudar->setObjectName(QStringLiteral("Bt_Mudar"));
    Bt_Liberar = new QPushButton(QStringLiteral("&Liberar"), this);
    Bt_Liberar->setObjectName(QStringLiteral("Bt_Liberar"));
    Bt_Sair = new QPushButton(QStringLiteral("&Sair"), this);
    Bt_Sair->setObjectName(QStringLiteral("Bt_Sair"));
    for (QPushButton* b : {Bt_Mudar, Bt_Liberar, Bt_Sair})
        b->setAutoDefault(false);
    connect(Bt_Mudar, &QPushButton::clicked, this, [this] { Bt_MudarClick(); });
    connect(Bt_Liberar, &QPushButton::clicked, this, [this] { Bt_LiberarClick(); });
    connect(Bt_Sair, &QPushButton::clicked, this, [this] { fecha(); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Bt_Mudar);
    botoes->addWidget(Bt_Liberar);
    botoes->addWidget(Bt_Sair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Calendario);
    layout->addWidget(Cb_Ano);
    layout->addLayout(botoes);

    ui::WindowKeys teclas;
    teclas.exitButton = Bt_Sair;
    // Arrows step one month, and the page keys step twelve months.
    teclas.keys.insert(Qt::Key_Down, [this] { moveMes(1); });
    teclas.keys.insert(Qt::Key_Right, [this] { moveMes(1); });
    teclas.keys.insert(Qt::Key_Up, [this] { moveMes(-1); });
    teclas.keys.insert(Qt::Key_Left, [this] { moveMes(-1); });
    teclas.keys.insert(Qt::Key_PageDown, [this] { moveMes(12); });
    teclas.keys.insert(Qt::Key_PageUp, [this] { moveMes(-12); });
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
    // Every return to the window shows the stored period again, a switch
    // from another child window included; a box of a running step closing
    // is no return.
    ui::onActivation(this, [this] {
        if (!fechando_ && !ocupado_)
            FormActivate();
    });
}

TForPer::~TForPer() {
    // The own signature goes with the window.
    try {
        // A destructor must not throw, so any error here is swallowed. The signature is released
        // only when the row is still found by code and the check reports it as the window's own.
        db::Table& opr = tbOpr();
        opr.refresh();
        if (opr.locate(QStringLiteral("cod_opr"), {CodigoOperador}) &&
            VerificaAssinatura(opr, AssinaturaPropria) == AssinaturaLivre)
            LiberaAssinaturaAtual(opr);
    } catch (const std::exception&) {
    }
}

db::Table& TForPer::tbOpr() {
    // Its own cursor: the registry of operators may show the shared one.
    return CursorDoSistema(tbOprPropria_, QStringLiteral("TbOpr"));
}

void TForPer::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormActivate();
}

void TForPer::fecha() {
    // Set before close so that the activation hook does not reload while the window closes.
    fechando_ = true;
    close();
}

// The operator at work, by code: names repeat and the password may have
// changed since the login.
bool TForPer::localizaOperador() {
    if (LocalizaOperadorLogado(tbOpr()))
        return true;
    OperadorLogadoAusente(QStringLiteral("Operador não encontrado : ") + NomeOperador);
    return false;
}

void TForPer::FormActivate() {
    try {
        if (!localizaOperador())
            return;
        AplicaIconeDaJanela(this);
        db::Table& opr = tbOpr();
        // The signature is freed before the row is read, so the stored period shown is the row's
        // current one.
        LiberaAssinatura(opr);
        // The stored month and year fields are turned into the calendar page, with today's date
        // passed in as well.
        const MesAno m = CalendarioDoPeriodo(opr.field(QStringLiteral("mes_opr")).asString(),
                                             opr.field(QStringLiteral("ano_opr")).asString(), QDate::currentDate());
        Calendario->setCurrentPage(m.ano, m.mes);
        // "S" in lan_opr means the period was chosen for the whole year.
        Cb_Ano->setChecked(opr.field(QStringLiteral("lan_opr")).asString() == QLatin1StringView("S"));
        avisoDeAtivacao_.clear();
    } catch (const std::exception& e) {
        // An error on activation is shown in the window's notice instead of a box; a successful
        // activation clears it.
        avisoDeAtivacao_.show(msg::Kind::Error, QString::fromUtf8(e.what()));
    }
}

void TForPer::moveMes(int meses) {
    // Counting from day 1 of the shown month: December plus 1 gives January of the next year, and
    // minus 12 gives the same month a year earlier.
    const QDate d = QDate(Calendario->yearShown(), Calendario->monthShown(), 1).addMonths(meses);
    Calendario->setCurrentPage(d.year(), d.month());
}

void TForPer::Bt_MudarClick() {
    ocupado_ = true;
    // The guard clears ocupado_ on every way out, an exception included.
    struct Livre {
        bool& f;
        ~Livre() { f = false; }
    } livre{ocupado_};
    ui::pressionar(Bt_Mudar, true);
    try {
        if (!VerificaAcesso(Pesquisa, QStringLiteral("TRO_PER"))) {
            ui::pressionar(Bt_Mudar, false);
            return;
        }
        // Without the operator's row the window closes.
        if (!localizaOperador()) {
            ui::pressionar(Bt_Mudar, false);
            fecha();
            return;
        }
        db::Table& opr = tbOpr();
        const int assinatura = VerificaAssinatura(opr, AssinaturaAlteracao);
        // A stale row is reloaded and shown again, and the step then stops, because only a free
        // signature goes on, so the operator chooses again on current data.
        if (assinatura == AssinaturaRecarrega) {
            opr.refresh();
            FormActivate();
        }
        if (assinatura != AssinaturaLivre) {
            ui::pressionar(Bt_Mudar, false);
            return;
        }
        const bool anoInteiro = Cb_Ano->isChecked();
        const ValoresPeriodo valores =
            ValoresDaSelecao(Calendario->monthShown(), Calendario->yearShown(), anoInteiro);
        if (!GravaPeriodoNaLinha(opr, valores)) {
            ui::pressionar(Bt_Mudar, false);
            return;
        }
        AplicaPeriodo(valores);
        // Applied to the session and shown in the panel before the question about the other
        // operators, so a refusal or a failure there keeps the operator's own period.
        mostraPeriodo();
        // Yes overwrites the other operators' periods: Enter leaves them as they are.
        if (opr.field(QStringLiteral("niv_opr")).asInteger() == 0 &&
            msg::askDeletion(QStringLiteral("Deseja selecionar período para demais operadores?"),
                             msg::Kind::Warning)) {
            if (!GravaPeriodoDosDemais(opr, CodigoOperador, valores)) {
                ui::pressionar(Bt_Mudar, false);
                return;
            }
        }
    } catch (const std::exception& e) {
        msg::error(QString::fromUtf8(e.what()));
        ui::pressionar(Bt_Mudar, false);
        return;
    }
    ui::pressionar(Bt_Mudar, false);
    // The window closes only after a full success, the copy to the others included.
    fecha();
}

void TForPer::Bt_LiberarClick() {
    ocupado_ = true;
    struct Livre {
        bool& f;
        ~Livre() { f = false; }
    } livre{ocupado_};
    ui::pressionar(Bt_Liberar, true);
    try {
        // Unlike Selecionar, a missing operator row here leaves the window open.
        if (!VerificaAcesso(Pesquisa, QStringLiteral("LIB_PER")) || !localizaOperador()) {
            ui::pressionar(Bt_Liberar, false);
            return;
        }
        db::Table& opr = tbOpr();
        const int assinatura = VerificaAssinatura(opr, AssinaturaAlteracao);
        if (assinatura == AssinaturaRecarrega) {
            opr.refresh();
            FormActivate();
        }
        if (assinatura != AssinaturaLivre) {
            ui::pressionar(Bt_Liberar, false);
            return;
        }
        // The values come from the release rule alone; the calendar and the year box play no part.
        const ValoresPeriodo valores = ValoresDaLiberacao();
        if (!GravaPeriodoNaLinha(opr, valores)) {
            ui::pressionar(Bt_Liberar, false);
            return;
        }
        AplicaPeriodo(valores);
        // The windows still work in the working batch: the panel keeps it.
        mostraPeriodo();
        if (opr.field(QStringLiteral("niv_opr")).asInteger() == 0 &&
            msg::askDeletion(QStringLiteral("Deseja liberar período para demais operadores?"),
                             msg::Kind::Warning)) {
            if (!GravaPeriodoDosDemais(opr, CodigoOperador, valores)) {
                ui::pressionar(Bt_Liberar, false);
                return;
            }
        }
    } catch (const std::exception& e) {
        msg::error(QString::fromUtf8(e.what()));
        ui::pressionar(Bt_Liberar, false);
        return;
    }
    ui::pressionar(Bt_Liberar, false);
    fecha();
}
