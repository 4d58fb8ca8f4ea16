/*
 * Builds the "Backup de Dados" dialog, whose two pages gather a backup or restore request and hand
 * it to GeraBackup or RestauraBackup with the window's services. It also builds the exit-time
 * warning that offers to open this dialog. One content list, progress bar and caption serve both
 * pages: moveComuns moves them onto the page shown, so PaginaChange must refill them. estado_ (0
 * idle, 1 backing up, 2 restoring) keeps either button from starting a second run. The progress
 * callback reports estado_ back to the service, so a yes to the close question stops the run. Keys
 * pass through the window's KeyHook binding, and eventFilter handles the two file fields and the
 * list.
 */
#include "admin/ui/UniBac.h"

#include "admin/Backup7z.h"
#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/TabPadroes.h"
#include "core/ui/UniDesligar.h"
#include "core/ui/UniPri.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The file dialogs' filter text offers both archive kinds: the old "*.bck" ones and the current
// "*.mbk" ones.
const QString Filtro = QStringLiteral("Arquivos de Backup Antigo (*.bck);;Arquivos de Backup (*.mbk)");
// The program's own archives are what the dialogs list first.
const QString FiltroMbk = QStringLiteral("Arquivos de Backup (*.mbk)");

// Each helper creates its widget inside the page it is laid on and gives it its object name.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

QLineEdit* edicao(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

} // namespace

// ---- TForBac ---------------------------------------------------------------------

TForBac::TForBac(QWidget* parent, ServicosBackup servicos)
    : QDialog(parent), servicos_(servicos.liberaPadroes ? std::move(servicos) : ServicosBackupDoPrograma()) {
    // servicos_ falls back to ServicosBackupDoPrograma whenever the given services have no
    // liberaPadroes, so a default-constructed ServicosBackup means the program's own.
    setObjectName(QStringLiteral("ForBac"));
    setWindowTitle(QStringLiteral("Backup de Dados"));

    // Index 0 is Geração and index 1 Restauração; the Escape handler and PaginaChange both test
    // the index against 0.
    Pagina = new ui::PageControl(this);
    Pagina->setObjectName(QStringLiteral("Pagina"));
    Pagina_Gerar = new QWidget;
    Pagina_Gerar->setObjectName(QStringLiteral("Pagina_Gerar"));
    Pagina_Restaurar = new QWidget;
    Pagina_Restaurar->setObjectName(QStringLiteral("Pagina_Restaurar"));
    Pagina->addTab(Pagina_Gerar, QStringLiteral("Geração"));
    Pagina->addTab(Pagina_Restaurar, QStringLiteral("Restauração"));

    // Backup page.
    SaveEdit = edicao(Pagina_Gerar, "SaveEdit");
    SpeedButton1 = new QToolButton(Pagina_Gerar);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setFocusPolicy(Qt::NoFocus); // a speed button: the mouse's, never the keyboard's
    Ed_Titulo = edicao(Pagina_Gerar, "Ed_Titulo");
    Cb_Pers = new QCheckBox(QStringLiteral("Backup Personalizado"), Pagina_Gerar);
    Cb_Pers->setObjectName(QStringLiteral("Cb_Pers"));
    Bt_Gerar = botao(Pagina_Gerar, "Bt_Gerar", QStringLiteral("&Gerar"));
    Bt_Cancelar = botao(Pagina_Gerar, "Bt_Cancelar", QStringLiteral("&Sair"));
    // Grid rows 3 and 5 stay empty here: moveComuns fills them with the shared list, caption and
    // bar, between the title row and the buttons' row 6.
    auto* g = new QGridLayout(Pagina_Gerar);
    g->addWidget(new QLabel(QStringLiteral("Arquivo"), Pagina_Gerar), 0, 0);
    g->addWidget(SaveEdit, 0, 1);
    g->addWidget(SpeedButton1, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Título"), Pagina_Gerar), 1, 0);
    g->addWidget(Ed_Titulo, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Conteúdo a Processar"), Pagina_Gerar), 2, 0, 1, 3);
    g->addWidget(Cb_Pers, 4, 0, 1, 3);
    auto* bg = new QHBoxLayout;
    bg->addStretch();
    bg->addWidget(Bt_Gerar);
    bg->addWidget(Bt_Cancelar);
    g->addLayout(bg, 6, 0, 1, 3);

    // Restore page.
    OpenEdit = edicao(Pagina_Restaurar, "OpenEdit");
    SpeedButton2 = new QToolButton(Pagina_Restaurar);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    Ed_Titulo1 = edicao(Pagina_Restaurar, "Ed_Titulo1");
    // The restore title can only be read here; PreencheRestauracao writes it from the chosen
    // archive.
    Ed_Titulo1->setEnabled(false);
    Bt_Restaurar = botao(Pagina_Restaurar, "Bt_Restaurar", QStringLiteral("&Restaurar"));
    Bt_Cancelar1 = botao(Pagina_Restaurar, "Bt_Cancelar1", QStringLiteral("&Sair"));
    auto* r = new QGridLayout(Pagina_Restaurar);
    r->addWidget(new QLabel(QStringLiteral("Arquivo"), Pagina_Restaurar), 0, 0);
    r->addWidget(OpenEdit, 0, 1);
    r->addWidget(SpeedButton2, 0, 2);
    r->addWidget(new QLabel(QStringLiteral("Título"), Pagina_Restaurar), 1, 0);
    r->addWidget(Ed_Titulo1, 1, 1, 1, 2);
    r->addWidget(new QLabel(QStringLiteral("Conteúdo a Restaurar"), Pagina_Restaurar), 2, 0, 1, 3);
    auto* br = new QHBoxLayout;
    br->addStretch();
    br->addWidget(Bt_Restaurar);
    br->addWidget(Bt_Cancelar1);
    r->addLayout(br, 6, 0, 1, 3);

    // The list, the bar and its caption move onto the page shown.
    Lb_Conteudo = new QListWidget;
    Lb_Conteudo->setObjectName(QStringLiteral("Lb_Conteudo"));
    // With multiple selection each click toggles one item, and the selected rows become the
    // request's selecionadas.
    Lb_Conteudo->setSelectionMode(QAbstractItemView::MultiSelection);
    // The list starts disabled; the textChanged handlers below enable it once the typed file name
    // is usable.
    Lb_Conteudo->setEnabled(false);
    // The filter lets Space toggle the current item's selection.
    Lb_Conteudo->installEventFilter(this);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar runs from 0 to 100; progresso sets it to whatever percentage the service reports.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("%p%"));
    Lb_Perc = new QLabel(QStringLiteral("Percentual Executado"));
    Lb_Perc->setObjectName(QStringLiteral("Lb_Perc"));
    // These three are created without a parent; moveComuns puts them into the backup page's grid,
    // which parents them, since that page is shown first.
    moveComuns(Pagina_Gerar);

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(Pagina);

    // The window's keys, installed each time it is the active window (back
    // from a box included): Tab is Enter (each field's own Enter, a button
    // pressed); Esc presses the Sair of the page shown. No field's Enter
    // moves on here (the file names' only checks the name, refusing in
    // words; the others' does nothing): Tab goes on from each.
    ui::WindowKeys teclas;
    teclas.tabMovesOn = [](QWidget*) { return true; };
    const ui::KeyHandler comuns = teclas.handler();
    // Escape is handled before the common keys and clicks the Sair button of the page shown. That
    // click calls close, so during a run Escape also leads to closeEvent's cancel question.
    ui::KeyHook::instance().bindToWindow(this, [this, comuns](QKeyEvent* k, QWidget* alvo) {
        if (k->key() == Qt::Key_Escape) {
            (Pagina->currentIndex() == 0 ? Bt_Cancelar : Bt_Cancelar1)->click();
            return true;
        }
        return comuns(k, alvo);
    });

    SaveEdit->installEventFilter(this);
    OpenEdit->installEventFilter(this);
    // On the backup page the list is enabled only while the typed name does not name a folder.
    connect(SaveEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        Lb_Conteudo->setEnabled(!NomeBackupNomeiaPasta(t));
    });
    // On the restore page the list is enabled only while the name resolves to an existing file.
    connect(OpenEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { Lb_Conteudo->setEnabled(QFileInfo(paths::resolve(t)).isFile()); });
    connect(Bt_Gerar, &QPushButton::clicked, this, &TForBac::Bt_GerarClick);
    connect(Bt_Restaurar, &QPushButton::clicked, this, &TForBac::Bt_RestaurarClick);
    connect(Bt_Cancelar, &QPushButton::clicked, this, &QDialog::close);
    connect(Bt_Cancelar1, &QPushButton::clicked, this, &QDialog::close);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForBac::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForBac::SpeedButton2Click);
    connect(Pagina, &QTabWidget::currentChanged, this, &TForBac::PaginaChange);

    // FormCreate.
    SaveEdit->setText(CaminhoBackupPadrao());
    // The personalised checkbox shows only when BkpPers.ini exists in the program folder;
    // FormActivate checks again on every show.
    Cb_Pers->setVisible(QFileInfo(listaPersonalizada()).isFile());
    Cb_Pers->setChecked(false);
    resize(520, 420);
}

// aviso_ is a QPointer, so a warning that is already destroyed reads as null and is skipped.
TForBac::~TForBac() {
    // The warning that opened this window goes with it, so the exit goes on.
    if (aviso_)
        aviso_->close();
}

QString TForBac::listaPersonalizada() const {
    return PastaPrograma() + QStringLiteral("BkpPers.ini");
}

// Adding a widget that sits in the other page's grid moves it to this page. This is how the one
// list, caption and bar serve both pages.
void TForBac::moveComuns(QWidget* pagina) {
    auto* g = qobject_cast<QGridLayout*>(pagina->layout());
    g->addWidget(Lb_Conteudo, 3, 0, 1, 3);
    g->addWidget(Lb_Perc, 5, 0);
    g->addWidget(ProgressBar1, 5, 1, 1, 2);
    // Tab walks the page as it stands: the list between the title and the buttons.
    const QList<QWidget*> ordem =
        pagina == Pagina_Gerar
            ? QList<QWidget*>{SaveEdit, Ed_Titulo, Lb_Conteudo, Cb_Pers, Bt_Gerar, Bt_Cancelar}
            : QList<QWidget*>{OpenEdit, Ed_Titulo1, Lb_Conteudo, Bt_Restaurar, Bt_Cancelar1};
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

// Every show, coming back from a box included, runs FormActivate after Qt's own show handling.
void TForBac::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TForBac::FormActivate() {
    // The other windows close: a run needs the open-table registry empty.
    if (ForPri && ForPri->Mdi)
        ForPri->Mdi->closeAllSubWindows();
    // When TabPadroes is open but the logged operator's row is not found, the page is left as it
    // stands.
    if (TabPadroes && !LinhaDoOperadorLogado())
        return;
    preencheConteudo();
    Cb_Pers->setVisible(QFileInfo(listaPersonalizada()).isFile());
    Cb_Pers->setChecked(false);
    // A title the operator already typed is kept; only an empty one gets the default built from
    // the current date and time.
    if (Ed_Titulo->text().isEmpty())
        Ed_Titulo->setText(TituloBackupPadrao(QDateTime::currentDateTime()));
    ui::enterField(SaveEdit);
}

// Rebuilds the list but keeps the current row when it still exists. NoUpdate moves the current
// item without selecting it, so refilling never adds to the selection.
void TForBac::preencheConteudo() {
    const int atual = Lb_Conteudo->currentRow();
    Lb_Conteudo->clear();
    // With the defaults table open, the items come from its company table; without it,
    // LinhaPadroes is the only item.
    if (TabPadroes)
        Lb_Conteudo->addItems(ListaConteudo(TabPadroes->TbEmp));
    else
        Lb_Conteudo->addItem(LinhaPadroes);
    if (atual >= 0 && atual < Lb_Conteudo->count())
        Lb_Conteudo->setCurrentRow(atual, QItemSelectionModel::NoUpdate);
}

void TForBac::PaginaChange(int pagina) {
    // The bar belongs to the page's own run: nothing done on this page yet.
    ProgressBar1->setValue(0);
    // Back on the backup page the list is always enabled and refilled from the company table,
    // because the restore page replaced its items.
    if (pagina == 0) {
        moveComuns(Pagina_Gerar);
        Lb_Conteudo->setEnabled(true);
        preencheConteudo();
        return;
    }
    moveComuns(Pagina_Restaurar);
    // On the restore page an existing archive refills the title and list without taking its
    // version (lerVersao false). Otherwise the list and title are cleared, so no items of an
    // earlier archive stay on show.
    if (QFileInfo(paths::resolve(OpenEdit->text())).isFile()) {
        Lb_Conteudo->setEnabled(true);
        PreencheRestauracao(false);
    } else {
        Lb_Conteudo->clear();
        Lb_Conteudo->setEnabled(false);
        Ed_Titulo1->clear();
    }
}

// LeInformacaoArquivo reads the archive's title, item lines and version into info. The version
// goes into versao_ only when lerVersao is true, and Bt_RestaurarClick sends it on as
// versaoArquivo.
void TForBac::PreencheRestauracao(bool lerVersao) {
    InformacaoArquivo info;
    LeInformacaoArquivo(OpenEdit->text(), info);
    Ed_Titulo1->setText(info.titulo);
    Lb_Conteudo->clear();
    Lb_Conteudo->addItems(info.linhas);
    Lb_Conteudo->setEnabled(true);
    if (lerVersao)
        versao_ = info.versao;
}

// Returns the indexes of the selected items in list order: with items 0 and 2 of three selected,
// it returns {0, 2}.
QList<int> TForBac::selecionadas() const {
    QList<int> s;
    for (int i = 0; i < Lb_Conteudo->count(); ++i)
        if (Lb_Conteudo->item(i)->isSelected())
            s << i;
    return s;
}

// The service's progress callback. It returns false once estado_ is 0, which closeEvent sets when
// the operator agrees to cancel.
bool TForBac::progresso(const QString& texto, int percentual) {
    ProgressBar1->setValue(percentual);
    // repaint draws the new value now, while the run still holds the event loop.
    ProgressBar1->repaint();
    MostraStatus(texto);
    // The window stays alive (its close asks to cancel); the operator's
    // clicks and keys wait until the run ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return estado_ != 0;
}

// estado_ is set before the work and reset after it. This makes a second click a no-op, and
// closeEvent reads it to choose which question to ask.
void TForBac::Bt_GerarClick() {
    if (estado_ != 0)
        return;
    ui::pressionar(Bt_Gerar, true);
    estado_ = 1;
    AmpulhetaTemporaria ampulheta;
    bool feito = false;
    // A refused BAC_GER access check skips the work, leaving feito false and the bar at 0.
    if (VerificaAcesso(4, QStringLiteral("BAC_GER"))) {
        PedidoBackup p;
        p.arquivo = SaveEdit->text().trimmed();
        p.titulo = Ed_Titulo->text();
        for (int i = 0; i < Lb_Conteudo->count(); ++i)
            p.linhas << Lb_Conteudo->item(i)->text();
        p.selecionadas = selecionadas();
        // A hidden checkbox never counts, even if it was left checked.
        p.personalizado = Cb_Pers->isVisible() && Cb_Pers->isChecked();
        p.listaPersonalizada = listaPersonalizada();
        p.progresso = [this](const QString& t, int pc) { return progresso(t, pc); };
        feito = GeraBackup(p, servicos_);
    }
    ui::pressionar(Bt_Gerar, false);
    MostraStatus({});
    // A finished backup shows its whole bar; a refused or failed one none.
    ProgressBar1->setValue(feito ? 100 : 0);
    estado_ = 0;
}

// Same as Bt_GerarClick, with state 2 and the BAC_RES check; the archive version that
// PreencheRestauracao read goes with the request.
void TForBac::Bt_RestaurarClick() {
    if (estado_ != 0)
        return;
    ui::pressionar(Bt_Restaurar, true);
    estado_ = 2;
    AmpulhetaTemporaria ampulheta;
    bool feito = false;
    if (VerificaAcesso(4, QStringLiteral("BAC_RES"))) {
        PedidoRestauracao p;
        p.arquivo = OpenEdit->text().trimmed();
        for (int i = 0; i < Lb_Conteudo->count(); ++i)
            p.linhas << Lb_Conteudo->item(i)->text();
        p.selecionadas = selecionadas();
        p.versaoArquivo = versao_;
        p.progresso = [this](const QString& t, int pc) { return progresso(t, pc); };
        feito = RestauraBackup(p, servicos_);
    }
    ui::pressionar(Bt_Restaurar, false);
    MostraStatus({});
    ProgressBar1->setValue(feito ? 100 : 0);
    estado_ = 0;
}

// The save dialog opens in the program's Backup folder, proposes the day's name, and adds "mbk"
// when no suffix is typed. If the dialog is cancelled, the name is empty and the field keeps its
// text.
void TForBac::SpeedButton1Click() {
    msg::FileRequest pedido;
    pedido.title = QStringLiteral("Backup de Dados");
    pedido.folder = PastaPrograma() + QStringLiteral("Backup");
    pedido.fileName = NomeBackupDoDia(QDate::currentDate());
    pedido.filter = Filtro;
    pedido.selectedFilter = FiltroMbk;
    pedido.defaultSuffix = QStringLiteral("mbk");
    pedido.save = true;
    const QString nome = msg::service().chooseFile(pedido);
    if (!nome.isEmpty())
        SaveEdit->setText(nome);
}

// Choosing an archive fills the restore page at once, version included.
void TForBac::SpeedButton2Click() {
    msg::FileRequest pedido;
    pedido.title = QStringLiteral("Backup de Dados");
    pedido.filter = Filtro;
    pedido.selectedFilter = FiltroMbk;
    const QString nome = msg::service().chooseFile(pedido);
    if (nome.isEmpty())
        return;
    OpenEdit->setText(nome);
    PreencheRestauracao();
}

bool TForBac::eventFilter(QObject* objeto, QEvent* evento) {
    // Only key presses are handled here; every other event goes to QDialog.
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (objeto == SaveEdit) {
        if (enter) {
            // Enter on the backup name only checks it: a valid name enables the list, anything
            // else shows the reason. The key is eaten in both cases, so no button runs.
            const NomeBackup r = VerificaNomeBackup(SaveEdit->text());
            if (r == NomeBackup::Valido)
                Lb_Conteudo->setEnabled(true);
            else
                msg::information(MensagemNomeBackup(r));
            return true;
        }
        // Single printable characters that a backup name may not hold are dropped before the edit
        // sees them; keys with no text, such as the arrows, pass through.
        const QString t = k->text();
        if (t.size() == 1 && t[0].isPrint() && !CaractereDoNomeBackup(t[0]))
            return true; // no dot, blank or accented letter is typed
        return false;
    }
    // Enter on the restore name reads the archive only if the file exists, and the key is eaten
    // either way.
    if (objeto == OpenEdit && enter) {
        if (QFileInfo(paths::resolve(OpenEdit->text())).isFile())
            PreencheRestauracao();
        return true;
    }
    // Space flips the current item's selection and is eaten, so the list does not also receive it.
    if (objeto == Lb_Conteudo && k->key() == Qt::Key_Space) {
        if (QListWidgetItem* item = Lb_Conteudo->currentItem())
            item->setSelected(!item->isSelected());
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Enter (and Tab, which is Enter here) on a field without an Enter of its
// own does nothing: no button of the window is pressed by default, so no
// run starts from the title or the list. A focused button takes its Enter
// before it gets here.
void TForBac::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TForBac::closeEvent(QCloseEvent* e) {
    if (estado_ == 0) {
        // When no run is active, the window removes its key handler and closes normally.
        ui::KeyHook::instance().clearHandler();
        QDialog::closeEvent(e);
        return;
    }
    // A run in progress: the question may cancel it; the window stays.
    if (msg::askYesNo(estado_ == 1 ? QStringLiteral("Deseja cancelar o processo de backup?")
                                   : QStringLiteral("Deseja cancelar o processo de restauração?")))
        estado_ = 0;
    // The close is ignored whatever the answer. A yes only sets estado_ to 0, so the next
    // progresso returns false, and the window stays until the run returns.
    e->ignore();
}

// ---- TForAvisoBackup --------------------------------------------------------------

TForAvisoBackup::TForAvisoBackup(const QDate& ultimoBackup, QWidget* parent) : QDialog(parent) {
    // The warning's texts are fixed; only the last backup date varies, and TextoUltimoBackup
    // writes it.
    setObjectName(QStringLiteral("ForAvisoBackup"));
    setWindowTitle(QStringLiteral("Aviso de Backup não executado há mais de 3 dias"));
    auto* titulo = new QLabel(QStringLiteral("ATENÇÃO:"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    auto* texto1 = new QLabel(QStringLiteral("O Backup desta empresa não é realizado há mais de 3 dias!"), this);
    auto* texto2 = new QLabel(QStringLiteral("O Backup atualizado é a sua ÚNICA garantia de recuperação de dados em "
                                             "caso de falhas ou panes no seu equipamento."),
                              this);
    texto2->setWordWrap(true);
    LbBackup = new QLabel(TextoUltimoBackup(ultimoBackup), this);
    LbBackup->setObjectName(QStringLiteral("LbBackup"));
    Im_Backup = new QLabel(this);
    Im_Backup->setObjectName(QStringLiteral("Im_Backup"));
    Im_Backup->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    btBackup = new QPushButton(QStringLiteral("&Backup agora"), this);
    btBackup->setObjectName(QStringLiteral("btBackup"));

    auto* grade = new QGridLayout(this);
    // The icon spans the three text rows in column 0; the date line and the button sit below, in
    // columns 1 and 2.
    grade->addWidget(Im_Backup, 0, 0, 3, 1);
    grade->addWidget(titulo, 0, 1, 1, 2);
    grade->addWidget(texto1, 1, 1, 1, 2);
    grade->addWidget(texto2, 2, 1, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Data do último Backup:"), this), 3, 1);
    grade->addWidget(LbBackup, 3, 2);
    grade->addWidget(btBackup, 4, 2);
    connect(btBackup, &QPushButton::clicked, this, &TForAvisoBackup::btBackupClick);
    // The default opener triggers the main window's BacArq action; it does nothing when there is
    // no main window or no such item.
    abreBackup = [] {
        if (ForPri)
            if (QAction* item = ForPri->Item(QStringLiteral("BacArq")))
                item->trigger();
    };
}

void TForAvisoBackup::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Every show installs a key handler tied to this window. Tab, Return and Enter press Backup
    // agora and still reach their target; Escape closes the warning and is eaten.
    ui::KeyHook::instance().setHandler(
        [this](QKeyEvent* k, QWidget*) {
            switch (k->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                btBackup->click();
                return false; // the key goes on to its target
            case Qt::Key_Escape:
                close();
                return true;
            default:
                return false;
            }
        },
        this);
}

void TForAvisoBackup::btBackupClick() {
    // A null abreBackup is skipped, and the warning still closes.
    if (abreBackup)
        abreBackup();
    // The backup window has closed: so does the warning, and the exit goes on.
    close();
}

// ---- Registration -------------------------------------------------------------------

void RegistraJanelasBackup() {
    // The factory registered under the name TForBac builds the window with the program's own
    // services.
    RegistraJanela(QStringLiteral("TForBac"), [] { return new TForBac; });
    ServicosDoPrincipal().saida.avisoBackup = [](const QDate& ultimo) {
        // exec makes the warning modal: the exit waits here until the warning closes, which
        // btBackupClick does once the backup window is done.
        TForAvisoBackup aviso(ultimo, ForPri);
        aviso.exec();
    };
}
