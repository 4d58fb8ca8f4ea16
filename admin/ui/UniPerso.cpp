/*
 * Builds the appearance window with three tabs (theme with preview, background style, report logo)
 * and Ok, Aplicar and Sair buttons. Every control change goes through AtualizaPreview, which turns
 * Escolha() into a Fundo that PreviewFundo paints. The carregando_ flag mutes those refreshes
 * while Carrega fills the controls from the logged operator's row and the company table. Gravar
 * writes a newly read logo, then the operator's row after a signature check. aplica repaints the
 * main window only when that save succeeded, and the destructor calls DevolveAssinaturaDoOperador.
 */
#include "admin/ui/UniPerso.h"

#include "core/ui/IconeDaJanela.h"
#include "admin/ui/JanelasAdmin.h"
#include "admin/ui/Personalizacao.h"
#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/TabPadroes.h"
#include "core/ui/UniPri.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/ui/KeyHook.h"

#include <optional>
#include <utility>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The preview buttons: the windows whose icons the theme may change.
const char* const BotoesDaPrevia[] = {"pForCli", "pForFor", "pForVendas", "pForEmp",
                                      "pForCalc", "pForPer", "pForBac", "pForOpr"};

// Creates a named combo box under pai, already filled with the given items; used for the three
// style boxes.
QComboBox* caixa(QWidget* pai, const char* nome, const QStringList& itens) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    return c;
}

} // namespace

PreviewFundo::PreviewFundo(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 150);
}

void PreviewFundo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The palette's dark colour goes down first, so any part that PintaFundo leaves unpainted
    // shows a plain backdrop rather than stale pixels.
    p.fillRect(rect(), palette().color(QPalette::Dark));
    PintaFundo(p, rect(), fundo);
}

TForPerso::TForPerso(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForPerso"));
    setWindowTitle(QStringLiteral("Aparência"));
    setAttribute(Qt::WA_DeleteOnClose);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Themes, with the preview.
    auto* temas = new QWidget;
    auto* linhaTemas = new QHBoxLayout(temas);
    Gb_Preview = new QGroupBox(QStringLiteral("Pré-Visualização"), temas);
    Gb_Preview->setObjectName(QStringLiteral("Gb_Preview"));
    auto* previa = new QVBoxLayout(Gb_Preview);
    FiPreview = new PreviewFundo(Gb_Preview);
    FiPreview->setObjectName(QStringLiteral("FiPreview"));
    Tb_Preview = new QToolBar(Gb_Preview);
    Tb_Preview->setObjectName(QStringLiteral("Tb_Preview"));
    // The preview bar only displays icons; disabling it keeps its buttons from being clicked.
    Tb_Preview->setEnabled(false);
    // The buttons are added in BotoesDaPrevia order. AtualizaIcones relies on that order to pick
    // the fallback image by index, and on each name without its first letter as the icon name.
    for (const char* nome : BotoesDaPrevia) {
        auto* b = new QToolButton(Tb_Preview);
        b->setObjectName(QLatin1String(nome));
        Tb_Preview->addWidget(b);
        BotoesPreview.append(b);
    }
    previa->addWidget(FiPreview, 1);
    previa->addWidget(Tb_Preview);
    linhaTemas->addWidget(Gb_Preview, 1);
    auto* direita = new QVBoxLayout;
    Cb_Tema = new QCheckBox(QStringLiteral("Utilizar tema para a área de trabalho"), temas);
    Cb_Tema->setObjectName(QStringLiteral("Cb_Tema"));
    Gb_Temas = new QGroupBox(QStringLiteral("Temas disponíveis"), temas);
    Gb_Temas->setObjectName(QStringLiteral("Gb_Temas"));
    Fl_Temas = new QListWidget(Gb_Temas);
    Fl_Temas->setObjectName(QStringLiteral("Fl_Temas"));
    (new QVBoxLayout(Gb_Temas))->addWidget(Fl_Temas);
    Gb_Ativar = new QGroupBox(QStringLiteral("Utilizar"), temas);
    Gb_Ativar->setObjectName(QStringLiteral("Gb_Ativar"));
    auto* ativar = new QVBoxLayout(Gb_Ativar);
    const auto marca = [&](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, Gb_Ativar);
        c->setObjectName(QLatin1String(nome));
        ativar->addWidget(c);
        return c;
    };
    Cb_Papel = marca("Cb_Papel", QStringLiteral("Papel de Parede"));
    Cb_Icones = marca("Cb_Icones", QStringLiteral("Ícones"));
    Cb_Sons = marca("Cb_Sons", QStringLiteral("Sons"));
    direita->addWidget(Cb_Tema);
    direita->addWidget(Gb_Temas, 1);
    direita->addWidget(Gb_Ativar);
    linhaTemas->addLayout(direita, 1);
    PageControl1->addTab(temas, QStringLiteral("Temas para Área de Trabalho"));

    // The background.
    auto* papel = new QWidget;
    auto* linhaPapel = new QHBoxLayout(papel);
    auto* estilo = new QGroupBox(QStringLiteral("Estilo"), papel);
    estilo->setObjectName(QStringLiteral("Estilo_Papel"));
    auto* radios = new QVBoxLayout(estilo);
    // Radio ids 0 to 3 must match the order of the pages added to Propriedades below (none, solid,
    // gradient, image). idClicked uses the id directly as the page index.
    Estilo_Papel = new QButtonGroup(this);
    const QStringList itens = {QStringLiteral("Nenhum"), QStringLiteral("Cor Sólida"), QStringLiteral("Degradê"),
                               QStringLiteral("Imagem")};
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], estilo);
        Estilo_Papel->addButton(r, i);
        radios->addWidget(r);
    }
    auto* propriedades = new QGroupBox(QStringLiteral("Propriedades"), papel);
    Propriedades = new QStackedWidget(propriedades);
    (new QVBoxLayout(propriedades))->addWidget(Propriedades);
    Propriedades->addWidget(new QLabel(QStringLiteral("Nenhum papel de parede")));
    // Each colour button keeps its colour in the "Cor" property. The dialog opens on that colour,
    // and a cancelled dialog returns an invalid colour, which is ignored.
    const auto botaoCor = [this](const char* nome) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(nome));
        connect(b, &QPushButton::clicked, this, [this, b] {
            const QColor cor = QColorDialog::getColor(Cor(b), this);
            if (cor.isValid())
                DefineCor(b, cor);
        });
        return b;
    };
    auto* solida = new QWidget;
    auto* fSolida = new QFormLayout(solida);
    Estilo_Solido = caixa(solida, "Estilo_Solido", EstilosSolido());
    Cor_Solida = botaoCor("Cor_Solida");
    fSolida->addRow(QStringLiteral("Estilo"), Estilo_Solido);
    fSolida->addRow(QStringLiteral("Cor do Fundo"), Cor_Solida);
    Propriedades->addWidget(solida);
    auto* degrade = new QWidget;
    auto* fDegrade = new QFormLayout(degrade);
    Estilo_Degrade = caixa(degrade, "Estilo_Degrade", EstilosDegrade());
    Cor_Inicio_Degrade = botaoCor("Cor_Inicio_Degrade");
    Cor_Fim_Degrade = botaoCor("Cor_Fim_Degrade");
    fDegrade->addRow(QStringLiteral("Estilo"), Estilo_Degrade);
    fDegrade->addRow(QStringLiteral("Cor Inicial"), Cor_Inicio_Degrade);
    fDegrade->addRow(QStringLiteral("Cor Final"), Cor_Fim_Degrade);
    Propriedades->addWidget(degrade);
    auto* imagem = new QWidget;
    auto* fImagem = new QFormLayout(imagem);
    Estilo_Imagem = caixa(imagem, "Estilo_Imagem", EstilosImagem());
    Arquivo_Imagem = new QLineEdit(imagem);
    Arquivo_Imagem->setObjectName(QStringLiteral("Arquivo_Imagem"));
    OpenButton1 = new QPushButton(QStringLiteral("..."), imagem);
    OpenButton1->setObjectName(QStringLiteral("OpenButton1"));
    auto* arquivo = new QHBoxLayout;
    arquivo->addWidget(Arquivo_Imagem, 1);
    arquivo->addWidget(OpenButton1);
    fImagem->addRow(QStringLiteral("Estilo"), Estilo_Imagem);
    fImagem->addRow(QStringLiteral("Arquivo"), arquivo);
    Propriedades->addWidget(imagem);
    linhaPapel->addWidget(estilo);
    linhaPapel->addWidget(propriedades, 1);
    PageControl1->addTab(papel, QStringLiteral("Papel de Parede"));

    // The company's logo.
    auto* logo = new QWidget;
    auto* colunaLogo = new QVBoxLayout(logo);
    Logo = new QLabel(logo);
    Logo->setObjectName(QStringLiteral("Logo"));
    Logo->setScaledContents(true);
    Logo->setMinimumSize(200, 120);
    Ed_Logo = new QLineEdit(logo);
    Ed_Logo->setObjectName(QStringLiteral("Ed_Logo"));
    OpenButton2 = new QPushButton(QStringLiteral("..."), logo);
    OpenButton2->setObjectName(QStringLiteral("OpenButton2"));
    auto* linhaLogo = new QHBoxLayout;
    linhaLogo->addWidget(Ed_Logo, 1);
    linhaLogo->addWidget(OpenButton2);
    colunaLogo->addWidget(Logo, 1);
    colunaLogo->addLayout(linhaLogo);
    PageControl1->addTab(logo, QStringLiteral("Logotipo para Relatórios"));

    Button2 = new QPushButton(QStringLiteral("&Ok"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button4 = new QPushButton(QStringLiteral("&Aplicar"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(QStringLiteral("&Sair"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {Button2, Button4, Button3}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(botoes);

    // What each control does.
    connect(Estilo_Papel, &QButtonGroup::idClicked, this, [this](int id) {
        Propriedades->setCurrentIndex(id);
        AtualizaPreview();
    });
    // During Carrega, setCurrentText fires these signals, but carregando_ makes AtualizaPreview
    // return at once.
    for (QComboBox* c : {Estilo_Solido, Estilo_Degrade, Estilo_Imagem})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { AtualizaPreview(); });
    // clicked, unlike toggled, is not emitted by setChecked. Carrega, temaLigado and escolheTema
    // can therefore set these boxes without re-entering their handlers.
    connect(Cb_Tema, &QCheckBox::clicked, this, [this](bool ligado) { temaLigado(ligado); });
    connect(Fl_Temas, &QListWidget::itemClicked, this, [this] { escolheTema(); });
    connect(Cb_Papel, &QCheckBox::clicked, this, [this](bool ligado) { papelDoTema(ligado); });
    connect(Cb_Icones, &QCheckBox::clicked, this, [this] { AtualizaIcones(); });
    connect(OpenButton1, &QPushButton::clicked, this, [this] {
        const QString f = msg::service().chooseFile(
            {QStringLiteral("Imagem"), pastaBitmaps(), {}, QStringLiteral("Bitmaps (*.bmp);;Imagens (*.png *.jpg)")});
        // An empty name means the dialog was cancelled; the current picture stays.
        if (f.isEmpty())
            return;
        Arquivo_Imagem->setText(f);
        AtualizaPreview();
    });
    connect(OpenButton2, &QPushButton::clicked, this, [this] {
        const QString f = msg::service().chooseFile(
            {QStringLiteral("Logotipo"), pastaBitmaps(), {}, QStringLiteral("Bitmaps (*.bmp);;Imagens (*.png *.jpg)")});
        if (!f.isEmpty())
            Ed_Logo->setText(f);
    });
    // A file named in the box is the logo shown, and the one saved.
    connect(Ed_Logo, &QLineEdit::textChanged, this, [this](const QString& texto) {
        QFile f(texto);
        // An empty, missing, directory or unreadable path leaves both the shown logo and logoNovo_
        // as they were, so a half-typed path clears nothing.
        if (texto.isEmpty() || !QFileInfo(texto).isFile() || !f.open(QIODevice::ReadOnly))
            return;
        // A non-empty logoNovo_ is what tells Gravar that a new logo must be written.
        logoNovo_ = f.readAll();
        QPixmap imagem;
        imagem.loadFromData(logoNovo_);
        Logo->setPixmap(imagem);
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        // Ok saves and applies through aplica, then closes the window.
        aplica();
        FechaJanela(this);
    });
    connect(Button4, &QPushButton::clicked, this, [this] { aplica(); });
    connect(Button3, &QPushButton::clicked, this, [this] {
        FechaJanela(this);
    });

    // Tab and Enter save and close from any control; Esc leaves.
    ui::WindowKeys teclas;
    teclas.exitButton = Button3;
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget*) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab) {
            Button2->click();
            return true;
        }
        return false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());

    // Loading comes after every connection so that the final AtualizaPreview and AtualizaIcones in
    // Carrega see fully wired controls.
    Carrega();
    AplicaIconeDaJanela(this);
}

TForPerso::~TForPerso() {
    // With WA_DeleteOnClose set, this runs when the window is closed.
    DevolveAssinaturaDoOperador();
}

QString TForPerso::pastaBitmaps() const {
    // Example: when the resolved "Bitmaps" path is not a directory, both the theme list and the
    // file dialogs use the program folder itself.
    const QString pasta = paths::resolve(QStringLiteral("Bitmaps"), PastaPrograma());
    return QFileInfo(pasta).isDir() ? pasta : PastaPrograma();
}

void TForPerso::DefineCor(QPushButton* botao, const QColor& cor) {
    // Stored as a property for Cor() to read back, and shown as the button's background using the
    // colour's #rrggbb name.
    botao->setProperty("Cor", cor);
    botao->setStyleSheet(QStringLiteral("background-color: %1;").arg(cor.name()));
    AtualizaPreview();
}

QColor TForPerso::Cor(const QPushButton* botao) const {
    // Gives an invalid QColor for a button whose colour was never set.
    return botao->property("Cor").value<QColor>();
}

QString TForPerso::temaSelecionado() const {
    const QListWidgetItem* item = Fl_Temas->currentItem();
    // Empty when no theme is selected; otherwise the absolute path of the selected file inside
    // pastaBitmaps().
    return item ? QFileInfo(pastaBitmaps() + QLatin1Char('/') + item->text()).absoluteFilePath() : QString();
}

AparenciaOperador TForPerso::Escolha() const {
    AparenciaOperador a;
    // checkedId() is -1 when no radio is checked; qMax turns that into 0, the first background
    // type.
    a.tpf = TiposDeFundo().value(qMax(0, Estilo_Papel->checkedId()));
    a.csl = TextoDaCor(Cor(Cor_Solida));
    a.esl = Estilo_Solido->currentText();
    a.cid = TextoDaCor(Cor(Cor_Inicio_Degrade));
    a.cfd = TextoDaCor(Cor(Cor_Fim_Degrade));
    a.esd = Estilo_Degrade->currentText();
    a.ima = Arquivo_Imagem->text();
    a.eim = Estilo_Imagem->currentText();
    // With the theme box off, tem keeps AparenciaOperador's default value.
    if (Cb_Tema->isChecked())
        a.tem = temaSelecionado();
    // Flags are kept as "S" or "N" text.
    a.cit = Cb_Icones->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    a.cst = Cb_Sons->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    return a;
}

void TForPerso::Carrega() {
    const std::unique_ptr<db::Table> linha = LinhaDoOperadorLogado();
    // Without the operator's row, the controls keep their constructor state and nothing is loaded.
    if (!linha)
        return;
    // Set before the control changes below, so the many DefineCor and setCurrentText calls do not
    // each rebuild the preview.
    carregando_ = true;
    QString cpt;
    AparenciaOperador a;
    try {
        a = LeAparencia(*linha, &cpt);
        LiberaAssinatura(*linha);
    } catch (const std::exception& e) {
        // On a read error, the controls are filled from whatever a holds at that point.
        TrataErro(QStringLiteral("Erro na leitura da aparência do operador"), e);
    }
    // IndiceDoFundo yields both the radio id and the Propriedades page; button(tipo) needs it
    // within 0 to 3.
    const int tipo = IndiceDoFundo(a.tpf);
    Estilo_Papel->button(tipo)->setChecked(true);
    Propriedades->setCurrentIndex(tipo);
    // The second argument is the colour used when the stored text does not give one: blue, blue
    // and black.
    DefineCor(Cor_Solida, CorDoTexto(a.csl, Qt::blue));
    DefineCor(Cor_Inicio_Degrade, CorDoTexto(a.cid, Qt::blue));
    DefineCor(Cor_Fim_Degrade, CorDoTexto(a.cfd, Qt::black));
    Estilo_Solido->setCurrentText(a.esl);
    Estilo_Degrade->setCurrentText(a.esd);
    Estilo_Imagem->setCurrentText(a.eim);
    Arquivo_Imagem->setText(a.ima);
    // Remembers the operator's own picture, so that papelDoTema(false) can restore it after a
    // theme's picture was shown.
    imagemPropria_ = a.ima;

    Fl_Temas->clear();
    const QStringList nomesTemas = TemasDisponiveis(pastaBitmaps());
    Fl_Temas->addItems(nomesTemas);
    const EstadoTemas temas = EstadoDosTemas(a, cpt, nomesTemas, pastaBitmaps());
    // A negative row from EstadoDosTemas leaves the list without a selection.
    if (temas.linha >= 0)
        Fl_Temas->setCurrentRow(temas.linha);
    Cb_Tema->setChecked(temas.usaTema);
    Cb_Papel->setChecked(temas.papel);
    Cb_Icones->setChecked(temas.icones);
    Cb_Sons->setChecked(temas.sons);
    // The theme groups are usable only while the theme box is on, as temaLigado also keeps them.
    Gb_Temas->setEnabled(Cb_Tema->isChecked());
    Gb_Ativar->setEnabled(Cb_Tema->isChecked());

    // The working company's logo, whatever company another window left the table on.
    if (CodigoEmpresa > 0) {
        // Any failure to open the table, find the company or read its image leaves the logo label
        // empty; the window opens anyway.
        try {
            auto emp = AbreTabelaSistema(QStringLiteral("TbEmp"));
            if (emp->locate(QStringLiteral("cod_emp"), {CodigoEmpresa})) {
                QPixmap imagem;
                imagem.loadFromData(emp->field(QStringLiteral("imag_emp")).value().toByteArray());
                Logo->setPixmap(imagem);
            }
        } catch (const std::exception&) {
        }
    }
    // Cleared first, so the two calls below run once with every loaded value in place.
    carregando_ = false;
    AtualizaPreview();
    AtualizaIcones();
}

void TForPerso::AtualizaPreview() {
    // Rebuilds the fill from Escolha() after each change, except while Carrega is filling the
    // controls.
    if (carregando_)
        return;
    QString erro;
    FiPreview->fundo = FundoDoOperador(Escolha(), FiPreview->fundo, &erro);
    FiPreview->update();
}

// The preview buttons show the theme's icons when the theme's icons are
// on, else the tool bar's own images. The theme's images stay on the
// buttons: the main window's image list never grows here.
void TForPerso::AtualizaIcones() {
    AparenciaOperador a = Escolha();
    // Example: with Cb_Tema off and Cb_Icones on, cit becomes "N" and the buttons show the tool
    // bar's own images.
    a.cit = Cb_Tema->isChecked() && Cb_Icones->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    const AmbienteAparencia ambiente{PastaPrograma(), NomeOperador, a};
    for (int i = 0; i < BotoesPreview.size(); ++i) {
        QToolButton* b = BotoesPreview[i];
        // For "pForCli", IconeDoOperador is asked for "ForCli". An empty answer falls back to the
        // main window's image at the same index, or to no icon when there is no main window.
        const QString icone = IconeDoOperador(b->objectName().mid(1), ambiente);
        if (!icone.isEmpty())
            b->setIcon(QIcon(icone));
        else
            b->setIcon(ForPri ? ForPri->Imagens_Botoes.value(i) : QIcon());
    }
}

void TForPerso::temaLigado(bool ligado) {
    // With no theme files, the box is forced back off and nothing else changes.
    if (Fl_Temas->count() == 0) {
        Cb_Tema->setChecked(false);
        return;
    }
    Gb_Temas->setEnabled(ligado);
    Gb_Ativar->setEnabled(ligado);
    // Turning the theme on selects "Imagem" (3); turning it off selects "Nenhum" (0), on both the
    // radios and the pages.
    const int tipo = ligado ? 3 : 0;
    Estilo_Papel->button(tipo)->setChecked(true);
    Propriedades->setCurrentIndex(tipo);
    AtualizaPreview();
    AtualizaIcones();
}

void TForPerso::escolheTema() {
    if (Fl_Temas->count() == 0)
        return;
    Gb_Ativar->setEnabled(true);
    // The theme's picture replaces the file name, shown "Ampliado" on the image page. The three
    // boxes are set with setChecked, which emits no clicked, so the refreshes are called here.
    Arquivo_Imagem->setText(PapelDoTema(temaSelecionado()));
    Estilo_Imagem->setCurrentText(QStringLiteral("Ampliado"));
    Estilo_Papel->button(3)->setChecked(true);
    Propriedades->setCurrentIndex(3);
    for (QCheckBox* c : {Cb_Papel, Cb_Icones, Cb_Sons})
        c->setChecked(true);
    AtualizaPreview();
    AtualizaIcones();
}

void TForPerso::papelDoTema(bool ligado) {
    if (Fl_Temas->count() == 0)
        return;
    // Off restores the picture read by Carrega, not one typed since.
    Arquivo_Imagem->setText(ligado ? PapelDoTema(temaSelecionado()) : imagemPropria_);
    AtualizaPreview();
}

bool TForPerso::Gravar() {
    // The logo first, only when another was chosen; its failure is told
    // after the operator's own settings are saved.
    std::optional<std::pair<ResultadoLogo, QString>> logo;
    if (!logoNovo_.isEmpty()) {
        bool direito = false;
        try {
            // The right needs a working company and change access to CAD_EMP; an exception while
            // checking counts as no right.
            direito = CodigoEmpresa > 0 && VerificaAcesso(Alteracao, QStringLiteral("CAD_EMP"));
        } catch (const std::exception&) {
        }
        QString erro;
        // logoNovo_ is cleared only when the logo was written, so a refused logo is tried again on
        // the next save.
        const ResultadoLogo r =
            GravaLogo(DiretorioRaiz + QStringLiteral("Tabelas"), CodigoEmpresa, logoNovo_, direito, &erro);
        logo.emplace(r, erro);
        if (r == ResultadoLogo::Gravado)
            logoNovo_.clear();
    }
    // The logo's refusal says what happened to the other settings.
    const auto avisa = [&](bool gravadas = false) {
        // Shows nothing when no logo was attempted; gravadas tells AvisoLogo whether the
        // operator's settings were saved.
        const QString aviso = logo ? AvisoLogo(logo->first, logo->second, gravadas) : QString();
        if (!aviso.isEmpty())
            msg::information(aviso);
    };
    const std::unique_ptr<db::Table> linha = LinhaDoOperadorLogado();
    if (!linha) {
        avisa();
        return false;
    }
    db::Table& opr = *linha;
    try {
        // The row may be held or changed elsewhere; only AssinaturaLivre allows the write.
        const int r = VerificaAssinatura(opr, AssinaturaAlteracao);
        if (r == AssinaturaRecarrega) {
            // The row changed elsewhere: it is reread and the controls are reloaded over the
            // unsaved choices, and false is returned.
            opr.refresh();
            Carrega();
            avisa();
            return false;
        }
        if (r != AssinaturaLivre || opr.edit() != db::EditResult::Granted) {
            avisa();
            return false;
        }
        PreencheAparencia(opr, Escolha(), Cb_Papel->isChecked());
        // A failed post cancels the edit so the row is left browsing, then reports failure.
        if (!opr.post()) {
            opr.cancel();
            avisa();
            return false;
        }
    } catch (const std::exception& e) {
        // Cancels only a still-open edit; the table's state after a throw decides this.
        if (opr.state() != db::State::Browse)
            opr.cancel();
        TrataErro(QStringLiteral("Erro na gravação da aparência"), e);
        avisa();
        return false;
    }
    avisa(true);
    return true;
}

void TForPerso::aplica() {
    // What was not saved is not applied: the main window shows the
    // operator's stored settings, and without the row there are none.
    if (!Gravar() || !ForPri)
        return;
    // Repaints the desktop from the stored settings and rebuilds the button bar with its images.
    AplicaAparencia(ForPri->Mdi);
    MontaBarraBotoes(ForPri->BarraBotoes, ForPri->Imagens_Botoes);
}
