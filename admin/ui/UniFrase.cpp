/*
 * Shows the phrase-of-the-day dialog. The constructor lays out the phrase and author labels, the
 * buttons and the start-up checkbox. It also declares TbFrases as a tab-separated text table with
 * one Frase field, plus shipped phrases for when the file cannot be read. On first show FormShow
 * opens the phrase file and asks historico_ for the first record; Próxima and Anterior ask it for
 * the next or previous one, and mostra moves the table there and splits the text into saying and
 * author. The checkbox writes the start-up choice through a private operators cursor.
 */
#include "admin/ui/UniFrase.h"

#include "core/Acesso.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/KeyHook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Static, so a draw set by DefineSorteio reaches each window constructed after it.
HistoricoFrases::Sorteio& sorteioDeTeste() {
    static HistoricoFrases::Sorteio sorteio;
    return sorteio;
}

} // namespace

void TForFrase::DefineSorteio(HistoricoFrases::Sorteio sorteio) {
    sorteioDeTeste() = std::move(sorteio);
}

TForFrase::TForFrase(QWidget* parent) : QDialog(parent), historico_(sorteioDeTeste()) {
    setObjectName(QStringLiteral("ForFrase"));
    setWindowTitle(QStringLiteral("Frase do Dia"));
    setModal(true);

    Label_Frase = new QLabel(this);
    Label_Frase->setObjectName(QStringLiteral("Label_Frase"));
    Label_Frase->setWordWrap(true);
    Label_Frase->setAlignment(Qt::AlignCenter);
    Label_Frase->setMinimumSize(380, 90);
    Label_Autor = new QLabel(this);
    Label_Autor->setObjectName(QStringLiteral("Label_Autor"));
    Label_Autor->setAlignment(Qt::AlignRight);
    QFont negrito = Label_Autor->font();
    negrito.setBold(true);
    Label_Autor->setFont(negrito);

    Bot_Prox = new QPushButton(QStringLiteral("&Próxima"), this);
    Bot_Prox->setObjectName(QStringLiteral("Bot_Prox"));
    Bot_Ant = new QPushButton(QStringLiteral("&Anterior"), this);
    Bot_Ant->setObjectName(QStringLiteral("Bot_Ant"));
    // Anterior starts disabled because no earlier phrase exists until Próxima has been pressed.
    Bot_Ant->setEnabled(false);
    Bot_Sair = new QPushButton(QStringLiteral("&Sair"), this);
    Bot_Sair->setObjectName(QStringLiteral("Bot_Sair"));
    // With autoDefault off, Enter is not taken by a button; the key hook bound below decides what
    // Enter does.
    for (QPushButton* b : {Bot_Prox, Bot_Ant, Bot_Sair})
        b->setAutoDefault(false);
    Cb_Inicio = new QCheckBox(QStringLiteral("Mostrar frases no início do programa"), this);
    Cb_Inicio->setObjectName(QStringLiteral("Cb_Inicio"));
    Cb_Inicio->setChecked(true);

    connect(Bot_Prox, &QPushButton::clicked, this, [this] { Bot_ProxClick(); });
    connect(Bot_Ant, &QPushButton::clicked, this, [this] { Bot_AntClick(); });
    connect(Bot_Sair, &QPushButton::clicked, this, [this] { close(); });
    connect(Cb_Inicio, &QCheckBox::clicked, this, [this] { Cb_InicioClick(); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Cb_Inicio);
    botoes->addStretch();
    botoes->addWidget(Bot_Ant);
    botoes->addWidget(Bot_Prox);
    botoes->addWidget(Bot_Sair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_Frase, 1);
    layout->addWidget(Label_Autor);
    layout->addLayout(botoes);

    // The phrase file's one field, and the shipped phrases for when the
    // file cannot be read.
    TbFrases.DivChar = u'\t';
    TbFrases.KeepData = true;
    TbFrases.declaraCampo(QStringLiteral("Frase"), TamanhoFrase);
    TbFrases.MaximoArquivo = TamanhoMaximoArquivoFrases;
    TbFrases.ExigeRegistro = true;
    // Each shipped phrase becomes a one-field row under the Frase column.
    QList<QStringList> guardadas;
    for (const QString& f : FrasesGuardadas())
        guardadas << QStringList{f};
    TbFrases.defineDadosGuardados({QStringLiteral("Frase")}, guardadas);

    // Tab, Enter and Esc close the window.
    ui::WindowKeys teclas;
    teclas.exitButton = Bot_Sair;
    teclas.tabAsEnter = false;
    // Returning true consumes the key after clicking Sair; any other key returns false and is left
    // to the rest of the handler.
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget*) {
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            Bot_Sair->click();
            return true;
        }
        return false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
}

TForFrase::~TForFrase() = default;

db::Table& TForFrase::tbOpr() {
    // Its own cursor: the registry of operators may show the shared one.
    return CursorDoSistema(tbOprPropria_, QStringLiteral("TbOpr"));
}

void TForFrase::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // aberta_ makes FormShow run on the first show only, so showing the window again does not
    // reopen the file or draw a new first phrase.
    if (!aberta_) {
        aberta_ = true;
        FormShow();
    }
}

void TForFrase::FormShow() {
    TbFrases.FileName = ArquivoFrases();
    TbFrases.open();
    // A read error is reported, but the window goes on and the record count still drives the draw.
    if (!TbFrases.erro().isEmpty())
        msg::error(QStringLiteral("Arquivo de Frases inválido!\r\n") + TbFrases.erro());
    mostra(historico_.abre(TbFrases.recordCount()));
}

void TForFrase::mostra(int registro) {
    // Positions by counting from the first row: registro 4 means first() then moveBy(4), which
    // lands on the fifth record.
    TbFrases.first();
    TbFrases.moveBy(registro);
    const FraseDividida f = DivideFrase(TbFrases.valor(QStringLiteral("Frase")));
    Label_Frase->setText(f.dito);
    Label_Autor->setText(f.autor);
}

void TForFrase::Bot_ProxClick() {
    mostra(historico_.proxima());
    // After any Próxima there is a phrase to go back to, so Anterior is enabled.
    Bot_Ant->setEnabled(true);
}

void TForFrase::Bot_AntClick() {
    bool primeira = false;
    // anterior sets primeira when the history is back at its first phrase, which disables Anterior
    // until Próxima is pressed again.
    const int registro = historico_.anterior(&primeira);
    if (primeira)
        Bot_Ant->setEnabled(false);
    mostra(registro);
}

void TForFrase::Cb_InicioClick() {
    // Each click writes the new state at once; errors are swallowed, so the box can differ from
    // what is stored.
    try {
        GravaMostrarFrases(tbOpr(), Cb_Inicio->isChecked());
    } catch (const std::exception&) {
        // The operators table could not be opened: nothing was written.
    }
}
