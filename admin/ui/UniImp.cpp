/*
 * Edits the text-mode printing settings in two tabs: Relatórios (model, port, address and options)
 * and Cheques (cheque port). On construction it lists the machine's ports and makes sure the
 * station file exists. It then shows the station's settings when that file marks them as per
 * station, and otherwise loads the logged operator's row. Ok validates the values with coleta and
 * writes either the station file or, after length and signature checks, the operator's row plus
 * the station's caracter setting, then closes. carregada_ keeps the loaded settings, so values the
 * window does not show are written back unchanged.
 */
#include "admin/ui/UniImp.h"

#include "core/ui/IconeDaJanela.h"
#include "admin/ui/JanelasAdmin.h"
#include "core/Assinaturas.h"
#include "core/Impressora.h"
#include "core/Inicio.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Static, so a source set by DefineFontesPortas is used by each window built afterwards.
FontesPortas& fontesPortas() {
    static FontesPortas fontes;
    return fontes;
}

// Editable so a port missing from the list can be typed; NoInsert keeps typed text out of the item
// list, and coleta later checks that text against the machine's ports.
QComboBox* listaEditavel(QWidget* pai, const char* nome, const QStringList& itens) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(itens);
    return c;
}

} // namespace

void TForImp::DefineFontesPortas(FontesPortas fontes) {
    fontesPortas() = std::move(fontes);
}

// Prefers the file paths::resolve finds for the program folder when it exists; otherwise it
// returns the path directly inside the program folder, where CriaArquivoImpressoras then creates
// it.
QString TForImp::ArquivoEstacao() {
    const QString existente = paths::resolve(QStringLiteral("Impressoras.ini"), PastaPrograma());
    if (QFileInfo::exists(existente))
        return existente;
    return QDir(PastaPrograma()).filePath(QStringLiteral("Impressoras.ini"));
}

TForImp::TForImp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForImp"));
    setWindowTitle(QStringLiteral("Configuração de Impressão em Modo Texto"));
    // The window is deleted when closed, so each opening builds a new one and reads the settings
    // again.
    setAttribute(Qt::WA_DeleteOnClose);
    // The ports are read once per window, and the lists and coleta's checks all use this same
    // snapshot.
    portas_ = PortasDaMaquina(fontesPortas());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* relatorios = new QWidget;
    relatorios->setObjectName(QStringLiteral("Relatorios"));
    auto* form = new QFormLayout(relatorios);
    Cb_Imp = new QComboBox(relatorios);
    Cb_Imp->setObjectName(QStringLiteral("Cb_Imp"));
    // Cb_Imp's index is the model number: mostra and coleta treat c.modelo as this position in
    // ModelosImpressora.
    for (const ModeloImpressora& m : ModelosImpressora)
        Cb_Imp->addItem(QString::fromUtf8(m.nome));
    Cb_Porta = listaEditavel(relatorios, "Cb_Porta", portas_.portas);
    Cb_Enderecos = listaEditavel(relatorios, "Cb_Enderecos", portas_.enderecos);
    form->addRow(QStringLiteral("Impressora"), Cb_Imp);
    form->addRow(QStringLiteral("Portas disponíveis"), Cb_Porta);
    form->addRow(QStringLiteral("Endereços disponíveis"), Cb_Enderecos);
    const auto caixa = [&](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, relatorios);
        c->setObjectName(QLatin1String(nome));
        form->addRow(c);
        return c;
    };
    Cb_Spool = caixa("Cb_Spool", QStringLiteral(
                                     "Utilizar Spool do Windows (driver da impressora deverá ser/estar instalado)"));
    Cb_Vei = caixa("Cb_Vei", QStringLiteral("Verificar estado da impressora"));
    Cb_ConImp = caixa("Cb_ConImp", QStringLiteral("Utilizar configurações de impressora por estação"));
    cb_caracter = caixa("cb_caracter", QStringLiteral("Imprimir Caracteres Especiais"));
    PageControl1->addTab(relatorios, QStringLiteral("Relatórios"));

    auto* cheques = new QWidget;
    cheques->setObjectName(QStringLiteral("Cheques"));
    auto* formCheques = new QFormLayout(cheques);
    Cb_PortasCheque = listaEditavel(cheques, "Cb_PortasCheque", portas_.cheques);
    formCheques->addRow(QStringLiteral("Portas disponíveis"), Cb_PortasCheque);
    PageControl1->addTab(cheques, QStringLiteral("Cheques"));

    BtImp1 = new QPushButton(QStringLiteral("&Ok"), this);
    BtImp1->setObjectName(QStringLiteral("BtImp1"));
    BtImp2 = new QPushButton(QStringLiteral("&Sair"), this);
    BtImp2->setObjectName(QStringLiteral("BtImp2"));
    for (QPushButton* b : {BtImp1, BtImp2})
        b->setAutoDefault(false);
    connect(BtImp1, &QPushButton::clicked, this, [this] { BtImp1Click(); });
    connect(BtImp2, &QPushButton::clicked, this, [this] {
        FechaJanela(this);
    });
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtImp1);
    botoes->addWidget(BtImp2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(botoes);

    ui::WindowKeys teclas;
    teclas.exitButton = BtImp2;
    teclas.enterMovesOn = true;
    // Enter on Cb_Spool switches to the Cheques tab and focuses its port list, skipping the
    // checkboxes below it; other keys and fields get the default Enter-moves-on handling.
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* alvo) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && alvo == Cb_Spool) {
            PageControl1->setCurrentIndex(1);
            ui::enterField(Cb_PortasCheque);
            return true;
        }
        return false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());

    // The station file is made at the first opening on a station.
    const QString arquivo = ArquivoEstacao();
    // A failure to create the file is only reported; LeEstacao still reads the same path.
    if (!CriaArquivoImpressoras(arquivo))
        msg::error(QStringLiteral("Erro na criação do arquivo de configurações de impressora!"));
    const ConfiguracaoImpressao estacao = LeEstacao(arquivo);
    // A true estacao flag means the file holds per-station settings, which are shown and kept in
    // carregada_; otherwise the operator's row is loaded.
    if (estacao.estacao) {
        carregada_ = estacao;
        mostra(estacao);
    } else {
        Load();
    }
    // The checkbox shows where the settings came from, so Ok saves back to the same place unless
    // the operator changes it.
    Cb_ConImp->setChecked(estacao.estacao);
    AplicaIconeDaJanela(this);
}

TForImp::~TForImp() {
    // This also runs when the window closes, because WA_DeleteOnClose destroys it.
    DevolveAssinaturaDoOperador();
}

void TForImp::mostra(const ConfiguracaoImpressao& c) {
    // setEditText is used rather than an index, so a saved port still shows when it is not in the
    // machine's list.
    Cb_Imp->setCurrentIndex(c.modelo);
    Cb_Porta->setEditText(c.porta);
    Cb_Enderecos->setEditText(c.endereco);
    Cb_PortasCheque->setEditText(c.portaCheque);
    Cb_Spool->setChecked(c.spool);
    Cb_Vei->setChecked(c.estado);
    cb_caracter->setChecked(c.caracter);
}

void TForImp::Load() {
    // Without a logged operator's row nothing is loaded, and the fields keep what they had.
    const std::unique_ptr<db::Table> linha = LinhaDoOperadorLogado();
    if (!linha)
        return;
    try {
        db::Table& opr = *linha;
        LiberaAssinatura(opr);
        carregada_ = LeOperador(opr, ArquivoEstacao(), portas_.portas, portas_.cheques);
        mostra(carregada_);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na leitura da configuração do operador"), e);
    }
}

bool TForImp::coleta(ConfiguracaoImpressao& c) {
    // Starting from carregada_ keeps the values the window does not show; only the shown fields
    // are overwritten.
    c = carregada_;
    c.estacao = Cb_ConImp->isChecked();
    c.modelo = Cb_Imp->currentIndex();
    const struct {
        QComboBox* lista;
        const QStringList* itens;
        QString* destino;
    } portas[] = {{Cb_Porta, &portas_.portas, &c.porta},
                  {Cb_Enderecos, &portas_.enderecos, &c.endereco},
                  {Cb_PortasCheque, &portas_.cheques, &c.portaCheque}};
    for (const auto& p : portas) {
        // PortaDaLista matches the typed text against the machine's list. With no match, the save
        // stops at that combo, and its tab (Relatórios or Cheques) is brought forward so the field
        // can take the focus.
        const std::optional<QString> porta = PortaDaLista(p.lista->currentText(), *p.itens);
        if (!porta) {
            msg::information(porta::portaNaoDisponivel(p.lista->currentText()));
            PageControl1->setCurrentWidget(p.lista->parentWidget());
            ui::enterField(p.lista);
            return false;
        }
        *p.destino = *porta;
    }
    c.spool = Cb_Spool->isChecked();
    c.estado = Cb_Vei->isChecked();
    c.caracter = cb_caracter->isChecked();
    return true;
}

void TForImp::BtImp1Click() {
    ConfiguracaoImpressao c;
    if (!coleta(c))
        return;
    const QString arquivo = ArquivoEstacao();
    // Per-station settings go only to the station file, and the operator's row is left unchanged.
    if (c.estacao) {
        GravaEstacao(arquivo, c);
        BtImp2->click();
        return;
    }
    const std::unique_ptr<db::Table> linha = LinhaDoOperadorLogado();
    if (!linha)
        return;
    db::Table& opr = *linha;
    // What the operator's row cannot hold whole is refused, never stored cut.
    if (const std::optional<ValorQueNaoCabe> longo = NaoCabeNoOperador(opr, c)) {
        msg::information(longo->mensagem);
        // The field reported by NaoCabeNoOperador picks the combo to focus: Porta, Endereco, and
        // otherwise the cheque port.
        QComboBox* campo = longo->campo == ValorQueNaoCabe::Porta      ? Cb_Porta
                           : longo->campo == ValorQueNaoCabe::Endereco ? Cb_Enderecos
                                                                       : Cb_PortasCheque;
        PageControl1->setCurrentWidget(campo->parentWidget());
        ui::enterField(campo);
        return;
    }
    try {
        LiberaAssinatura(opr);
        const int r = VerificaAssinatura(opr, AssinaturaAlteracao);
        // AssinaturaRecarrega means the row must be read again: the table is refreshed and the
        // window reloaded instead of saving, so the operator must press Ok again.
        if (r == AssinaturaRecarrega) {
            opr.refresh();
            if (opr.isEmpty())
                msg::information(QStringLiteral("Não há operadores para alterar!"));
            else
                Load();
            return;
        }
        // Any other signature result, or an edit that is not granted, returns quietly with nothing
        // written.
        if (r != AssinaturaLivre || opr.edit() != db::EditResult::Granted)
            return;
        PreencheOperador(opr, c);
        // A failed post cancels the edit, which takes the row out of edit state.
        if (!opr.post()) {
            opr.cancel();
            return;
        }
    } catch (const std::exception& e) {
        // The edit is cancelled only when the exception came while the table was out of Browse,
        // that is during edit or post.
        if (opr.state() != db::State::Browse)
            opr.cancel();
        TrataErro(QStringLiteral("Erro na gravação da configuração do operador"), e);
        return;
    }
    // The station file gets the caracter choice only after the row is saved; every earlier return
    // leaves it untouched.
    GravaEstacaoDoOperador(arquivo, c.caracter);
    // Closing goes through Sair's click so the window closes by the same FechaJanela path as the
    // button.
    BtImp2->click();
}
