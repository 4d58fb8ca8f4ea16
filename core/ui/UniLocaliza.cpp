#include "core/ui/UniLocaliza.h"

#include "core/Inicio.h"
#include "platform/db/Query.h"
#include "platform/messages/Messages.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PositionSaver.h"

#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool inteiro(db::FieldType t) {
    return t == db::FieldType::Integer || t == db::FieldType::SmallInt || t == db::FieldType::AutoInc;
}

// A typed text as a LIKE pattern that matches it anywhere: the pattern's own
// characters typed by the operator are taken literally.
QString padraoContendo(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1Char('!'), QStringLiteral("!!"));
    t.replace(QLatin1Char('%'), QStringLiteral("!%"));
    t.replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

} // namespace

TForLocaliza::TForLocaliza(QWidget* parent) : TForLocaliza(parent, false) {}

TForLocaliza::TForLocaliza(QWidget* parent, bool cliente) : QDialog(parent) {
    // The calling window's key handler, put back when the dialog closes.
    teclasAnteriores_ = ui::KeyHook::instance().handlerSlot();

    setObjectName(cliente ? QStringLiteral("ForLocalizaCliente") : QStringLiteral("ForLocaliza"));
    setWindowTitle(QStringLiteral("Localizar"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    Lb_Campo = new QLabel(QStringLiteral("Campo"), this);
    Lb_Campo->setObjectName(QStringLiteral("Lb_Campo"));
    Edit = new ui::MaskEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setCharCase(ui::CharCase::Upper);
    Edit->installEventFilter(this);
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    BtSair->setAutoDefault(false);

    auto* campo = new QVBoxLayout;
    campo->addWidget(Lb_Campo);
    campo->addWidget(Edit);
    campo->addStretch();
    auto* painel = new QVBoxLayout;
    painel->setObjectName(QStringLiteral("Painel"));
    if (!cliente)
        painel->addWidget(BtSair);
    auto* corpo = new QHBoxLayout(this);
    corpo->addLayout(campo, 1);
    corpo->addLayout(painel);
    resize(420, 110);

    connect(BtSair, &QPushButton::clicked, this, &QDialog::close);
    connect(Edit, &ui::MaskEdit::changed, this, [this, cliente] { segueTexto(!cliente); });

    ui::WindowKeys teclas;
    teclas.tabAsEnter = true;
    teclas.exitButton = BtSair;
    teclas_ = teclas.handler();
    // Kept in the program's INI (the one the program folder names, also when
    // another program or a test runs this window).
    new ui::PositionSaver(this, ArquivoIniPrograma());
}

TForLocaliza::~TForLocaliza() {
    restauraTeclas();
}

void TForLocaliza::setCampo(const QString& campo, db::Table* tabela, const QString& origem) {
    campo_ = campo;
    tabela_ = tabela;
    origem_ = origem;
}

void TForLocaliza::restauraTeclas() {
    if (restaurado_)
        return;
    restaurado_ = true;
    ui::KeyHook::instance().setHandlerSlot(teclasAnteriores_);
}

void TForLocaliza::done(int result) {
    restauraTeclas();
    QDialog::done(result);
}

void TForLocaliza::closeEvent(QCloseEvent* event) {
    restauraTeclas();
    QDialog::closeEvent(event);
}

bool TForLocaliza::event(QEvent* event) {
    // Activation installs the dialog's own handler, until it closes (an
    // activation that arrives late must not take the caller's keys away).
    if (event->type() == QEvent::WindowActivate && !restaurado_)
        ui::KeyHook::instance().setHandler(teclas_, this);
    return QDialog::event(event);
}

bool TForLocaliza::eventFilter(QObject* obj, QEvent* event) {
    if (obj == Edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Escape) {
            enterNoTexto();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

void TForLocaliza::enterNoTexto() {
    close();
}

void TForLocaliza::segueTexto(bool dados) {
    const QString texto = Edit->text();
    if (texto.isEmpty() || !tabela_ || !tabela_->isOpen())
        return;
    const int i = tabela_->fieldIndex(campo_);
    if (i < 0)
        return;
    const db::FieldInfo info = tabela_->fieldInfos()[i];
    try {
        switch (info.kind) {
        case db::FieldKind::Data:
            if (dados)
                tabela_->locate(info.name, {texto}, db::LocatePartialKey);
            break;
        case db::FieldKind::Lookup: {
            db::Table consulta;
            consulta.setDatabaseName(info.lookupFolder.isEmpty() ? tabela_->databaseName()
                                                                 : info.lookupFolder);
            consulta.setTableName(info.lookupTable);
            consulta.open();
            if (consulta.locate(info.resultField, {texto}, db::LocatePartialKey)) {
                QVariantList chaves;
                for (const QString& k : info.lookupKeys)
                    chaves.append(consulta.field(k.trimmed()).value());
                tabela_->locate(info.keyFields.join(QLatin1Char(';')), chaves);
            }
            break;
        }
        case db::FieldKind::Calculated:
            if (!origem_.isEmpty())
                tabela_->locate(origem_, {texto}, db::LocatePartialKey);
            break;
        }
    } catch (const db::Error&) {
        // A text that cannot be compared with the field leaves the table where it is.
    }
}

// --- Client search -------------------------------------------------------------

TForLocalizaCliente::TForLocalizaCliente(QWidget* parent) : TForLocaliza(parent, true) {
    Bt_Filtrar = new QPushButton(QStringLiteral("&Filtrar"), this);
    Bt_Filtrar->setObjectName(QStringLiteral("Bt_Filtrar"));
    Bt_Limpar = new QPushButton(QStringLiteral("&Limpar Filtro"), this);
    Bt_Limpar->setObjectName(QStringLiteral("Bt_Limpar"));
    for (QPushButton* b : {Bt_Filtrar, Bt_Limpar})
        b->setAutoDefault(false);
    if (auto* painel = findChild<QVBoxLayout*>(QStringLiteral("Painel"))) {
        painel->addWidget(Bt_Filtrar);
        painel->addWidget(Bt_Limpar);
        painel->addWidget(BtSair);
    }
    connect(Bt_Filtrar, &QPushButton::clicked, this, &TForLocalizaCliente::filtraOuMostraErro);
    connect(Bt_Limpar, &QPushButton::clicked, this, &TForLocalizaCliente::LimparFiltro);
}

void TForLocalizaCliente::setCliente(const QString& campo, db::Table* clientes, QWidget* grade,
                                     const QString& pasta, const QString& origem) {
    setCampo(campo, clientes, origem);
    grade_ = grade;
    pasta_ = pasta;
}

void TForLocalizaCliente::enterNoTexto() {
    filtraOuMostraErro();
}

void TForLocalizaCliente::filtraOuMostraErro() {
    try {
        Filtrar();
    } catch (const db::Error& e) {
        msg::error(e.message());
    }
}

void TForLocalizaCliente::LimparFiltro() {
    if (tabela_)
        tabela_->setFiltered(false);
}

void TForLocalizaCliente::Filtrar() {
    if (!tabela_)
        return;
    const int i = tabela_->fieldIndex(campo_);
    if (i < 0)
        return;
    const db::FieldInfo info = tabela_->fieldInfos()[i];
    const QString texto = Edit->text();

    db::Query q;
    q.setName(QStringLiteral("QLocalizaCliente"));
    q.setDatabaseName(pasta_);
    q.addLine(QStringLiteral("SELECT C.* "));
    q.addLine(QStringLiteral("FROM \"") + pasta_ + QStringLiteral("\\TBCLI.db\" C "));
    // The typed text travels as a parameter, never inside the SQL text.
    if (info.kind == db::FieldKind::Lookup) {
        segueTexto(false);
        q.addLine(QStringLiteral("WHERE C.") + info.resultField + QStringLiteral(" LIKE :TEXTO ESCAPE '!'"));
        q.setParam(QStringLiteral("TEXTO"), padraoContendo(texto));
        q.addLine(QStringLiteral("ORDER BY C.") + info.resultField + QStringLiteral(" "));
    } else if (info.kind == db::FieldKind::Data) {
        if (info.type == db::FieldType::Text || info.type == db::FieldType::Memo) {
            q.addLine(QStringLiteral("WHERE C.") + info.name + QStringLiteral(" LIKE :TEXTO ESCAPE '!'"));
            q.setParam(QStringLiteral("TEXTO"), padraoContendo(texto));
        } else if (info.type == db::FieldType::DateTime) {
            QDate data = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (!data.isValid())
                data = QDate::currentDate();
            q.addLine(QStringLiteral("WHERE C.") + info.name + QStringLiteral(" = :PARAM"));
            q.setParam(QStringLiteral("PARAM"), data.startOfDay());
        } else if (inteiro(info.type)) {
            bool ok = false;
            const qint64 n = texto.trimmed().toLongLong(&ok);
            q.addLine(QStringLiteral("WHERE C.") + info.name + QStringLiteral(" = :PARAM"));
            q.setParam(QStringLiteral("PARAM"), ok ? n : 0);
        }
        q.addLine(QStringLiteral("ORDER BY C.") + info.name + QStringLiteral(" "));
    }
    // A failure to open is not caught here: the caller's error report shows
    // it and the client table keeps its filter.
    q.open();

    const QString chaves = info.kind == db::FieldKind::Lookup ? info.keyFields.join(QLatin1Char(';'))
                                                              : QStringLiteral("COD_CLI");
    QString filtro;
    for (q.first(); !q.eof(); q.next()) {
        const QString codigo = q.field(QStringLiteral("cod_cli")).asString();
        if (filtro.isEmpty())
            filtro = info.kind == db::FieldKind::Lookup
                         ? chaves + QStringLiteral("= (") + codigo + QLatin1Char(')')
                         : QStringLiteral("COD_CLI = (") + codigo + QLatin1Char(')');
        else
            filtro += QStringLiteral("OR ") + chaves + QStringLiteral(" = (") + codigo + QLatin1Char(')');
    }
    q.close();
    tabela_->setFiltered(false);
    tabela_->setFilter(filtro);
    tabela_->setFiltered(true);
}

bool LocalizaPorCampo(const QString& campo, db::Table* tabela, const QString& titulo, QWidget* parent,
                      const QString& origem) {
    auto* janela = new TForLocaliza(parent);
    janela->Lb_Campo->setText(titulo);
    janela->setCampo(campo, tabela, origem);
    janela->exec();
    return false;
}
