/*
 * The client registration window. It builds the card and its extra pages, loads a client row into
 * the widgets along with its free fields, coded lookups and detail grids, and on Ok gathers
 * everything into a FichaCliente that the client services write as one unit. TCadastroBase drives
 * the modes: 'i' for inserting, 'a' for altering and 'e' while deleting. This window overrides the
 * frame's load, enable, validate, save and delete steps. Field rules run as a field is left
 * (Saidas watchers and saiDoCampo), TeclaNoCartao and DepoisDoEnter decide where a key goes, and
 * Continua walks the visible pages in a fixed order. Page visibility decides which parts are
 * loaded, saved and deleted.
 */
#include "parties/ui/UniCli.h"
#include "platform/ui/FieldEntry.h"

#include "core/CursorProprio.h"
#include "core/SelecaoEmpresa.h"
#include "companies/PedidoConta.h"
#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/Bibliotecas.h"
#include "core/Cadastro.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/Rotinas.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "core/Validadores.h"
#include "core/ui/CampoValor.h"
#include "core/ui/UniLocaliza.h"
#include "core/ui/UniPri.h"
#include "libs/vispo/Vispo.h"
#include "parties/RegrasCliente.h"
#include "parties/ui/AbaContabil.h"
#include "parties/ui/GradeDetalhe.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Edit masks for the document, postal code and date fields. A mask is only set while the field
// holds a value or is being typed into, so an empty field shows no placeholder characters.
const QString MascaraCnpj = QString::fromLatin1(MascaraCNPJ);
const QString MascaraCpf = QStringLiteral("999999999-99;1;_");
const QString MascaraCep = QStringLiteral("99999-999;1;_");
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");
const QString Formato = QStringLiteral("dd/MM/yyyy");

// A function rather than a copied constant, so it returns the value DiretorioCentral holds at the
// moment of each call.
QString central() { return DiretorioCentral; }

// A masked number as stored: its mask and value, or neither when empty.
void mostraMascarado(ui::MaskEdit* e, const QString& mascara, const QString& valor) {
    // An empty stored value gets no mask, so the field stays blank. The eventFilter puts the mask
    // back when the operator enters such a blank field.
    e->setEditMask(valor.trimmed().isEmpty() ? QString() : mascara);
    e->setText(valor);
}
void mostraData(ui::MaskEdit* e, const QDate& d) {
    e->setEditMask(d.isValid() ? MascaraData : QString());
    e->setText(d.isValid() ? d.toString(Formato) : QString());
}
QString textoMascarado(const ui::MaskEdit* e) {
    // A blank masked field counts as empty text. Otherwise the text goes through
    // ValorSemMascaraVazia and is trimmed, which is the form that validation and saving compare
    // and store.
    return e->isBlank() ? QString() : ValorSemMascaraVazia(e->text()).trimmed();
}
QString textoData(const ui::MaskEdit* e) {
    return e->isBlank() ? QString() : e->text();
}

// A loaded code and what its field shows (the code itself when its record is
// gone); no code (0): an empty field.
void mostraCodigo(ui::CodeEdit* e, int codigo, const QString& texto) {
    // Only a positive code is shown. With no text, the number itself is shown, e.g. code 12 and
    // text "" shows "12". Zero or a negative code empties the field.
    if (codigo > 0)
        e->setCode(QString::number(codigo), texto.isEmpty() ? QString::number(codigo) : texto);
    else
        e->clearCode();
}

// A field that shows a name (or a number) for a code; typed in upper case
// unless `maiusculas` is false.
ui::CodeEdit* campoComCodigo(QWidget* pai, const char* nome, int maximo, QObject* filtro, bool maiusculas = true) {
    // The field owns its code separately from its text. Resolvers set both, and codeDropped (bound
    // in ligaCamposComCodigo) fires when the code is lost, which is how the window's code members
    // are reset to zero.
    auto* e = new ui::CodeEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (maximo > 0)
        e->setMaxLength(maximo);
    if (maiusculas)
        ui::setUpperCase(e);
    // The held code shown for retyping, selected; a text typed and refused
    // stays as typed.
    e->showCodeOnEntry();
    // The window's eventFilter sees every key and focus event of the field; this is where Enter is
    // noted on fields outside the card.
    e->installEventFilter(filtro);
    return e;
}

} // namespace

// ---- Definition ------------------------------------------------------------------

TCadastroBase::Definicao TForCli::definicao() {
    // The description TCadastroBase is built from: table, dictionary, key field, lock name, the
    // access modules checked for editing and listing, the list grid's columns and the frame's
    // message texts.
    Definicao d;
    d.nomeJanela = QStringLiteral("ForCli");
    d.registro = QStringLiteral("FORCLI");
    d.titulo = QStringLiteral("Cadastro de Clientes");
    d.prefixoBotoes = QStringLiteral("BtCli");
    d.okAcimaDeLocalizar = true;
    // With no company tables loaded the frame gets no table; the constructor and the other methods
    // check TabelasAbertas before touching tabela().
    d.tabela = TabEmpresa ? &TabEmpresa->TbCli : nullptr;
    d.arquivo = QStringLiteral("TbCli");
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TBCLI");
    d.campoChave = QStringLiteral("cod_cli");
    d.nomeTrava = QStringLiteral("TbCli");
    d.modulo = QStringLiteral("CAD_CLI");
    d.moduloListagem = QStringLiteral("LIS_CLI");
    d.setaAcimaVolta = true;
    // Deferred so the listing library is only reached when a listing is asked for.
    d.listagem = [] { return bibliotecas::fListagem_Cli(); };
    // Each entry is field, caption and column width. The position in this list is the grid column
    // index that LocalizarCliente reads back.
    d.colunas = {{QStringLiteral("cod_cli"), QStringLiteral("Código"), 50},
                 {QStringLiteral("fan_cli"), QStringLiteral("Nome Fantasia"), 140},
                 {QStringLiteral("nom_cli"), QStringLiteral("Nome"), 250},
                 {QStringLiteral("cid_cli"), QStringLiteral("Cidade"), 140},
                 {QStringLiteral("end_cli"), QStringLiteral("Endereço"), 200},
                 {QStringLiteral("num_cli"), QStringLiteral("Número"), 60},
                 {QStringLiteral("com_cli"), QStringLiteral("Complemento"), 100},
                 {QStringLiteral("bai_cli"), QStringLiteral("Bairro"), 120},
                 {QStringLiteral("uf_cli"), QStringLiteral("UF"), 30},
                 {QStringLiteral("cep_cli"), QStringLiteral("CEP"), 80},
                 {QStringLiteral("pai_cli"), QStringLiteral("País"), 100},
                 {QStringLiteral("tel_cli"), QStringLiteral("Telefone"), 100},
                 {QStringLiteral("fax_cli"), QStringLiteral("Fax"), 100},
                 {QStringLiteral("cgc_cli"), QStringLiteral("C.N.P.J."), 130},
                 {QStringLiteral("ins_cli"), QStringLiteral("Inscrição Estadual"), 120},
                 {QStringLiteral("cpf_cli"), QStringLiteral("CPF"), 100},
                 {QStringLiteral("sac_cli"), QStringLiteral("Sacador"), 150},
                 {QStringLiteral("con_cli"), QStringLiteral("Contato"), 120},
                 {QStringLiteral("sit_cli"), QStringLiteral("Situação"), 60},
                 {QStringLiteral("ani_cli"), QStringLiteral("Data de Nascimento"), 90},
                 {QStringLiteral("cad_cli"), QStringLiteral("Data Cadastro"), 90},
                 {QStringLiteral("atu_cli"), QStringLiteral("Última Compra"), 90},
                 {QStringLiteral("rot_cli"), QStringLiteral("Rota"), 50},
                 {QStringLiteral("ema_cli"), QStringLiteral("Endereço Eletrônico (E-Mail)"), 200},
                 {QStringLiteral("lcm_cli"), QStringLiteral("Lim. Crédito"), 90},
                 {QStringLiteral("lcu_cli"), QStringLiteral("Lim Créd. Utilizado"), 90},
                 {QStringLiteral("edr_cli"), QStringLiteral("Endereço Completo"), 250}};
    // With the address search marker the list begins with the full address and the city.
    if (paths::exists(paths::join(DiretorioRaiz, QStringLiteral("Fendral.dll")))) {
        // The 27 columns are indices 0 to 26. Moving cid_cli (3) to 1 gives cod, cid, fan, nom…,
        // then moving edr_cli (26) to 1 gives cod, edr, cid, fan, nom…. So column 1 is the full
        // address, which is exactly what LocalizarCliente requires before opening its own search.
        d.colunas.move(3, 1);
        d.colunas.move(26, 1);
    }
    // Texts the frame shows for its own alter, delete, list and reload paths. GravarCliente
    // repeats some of them literally because it runs the save itself.
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há clientes para alterar!");
    m.semExcluir = QStringLiteral("Não há clientes para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir o cliente?");
    m.semListar = QStringLiteral("Não há clientes para listar!");
    m.jaCadastrado = QStringLiteral("Código de cliente já existe!");
    m.alteradoSumiu = QStringLiteral("Não foi possível localizar o cliente que estava sendo alterado!");
    m.recarregaVazio = QStringLiteral("Não há clientes para alterar!");
    m.sumiuPrefixo = QStringLiteral("Cliente ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrado!");
    return d;
}

// Looks in PastaPrograma(), whereas the address-search marker is looked for in DiretorioRaiz. The
// two checks read different folders.
bool TForCli::marcador(const QString& arquivo) const {
    return paths::exists(paths::join(PastaPrograma(), arquivo));
}

// Order matters here. montaFicha creates the header panel and card fields, and montaPaginas
// creates the billing fields and grids that vigiaCobranca and ajustaVisibilidade then use. Inicia
// runs only once all widgets exist. Any account request left from an earlier window is closed
// first.
TForCli::TForCli(QWidget* parent) : TCadastroBase(definicao(), parent) {
    EncerraPedidoConta();
    const ConfiguracaoEmpresa cfg = TabEmpresa ? TabEmpresa->configuracaoAtual() : ConfiguracaoEmpresa();
    // Both flags come from the company configuration at construction time; a configuration change
    // takes effect only in a window opened later.
    CodigoAutomatico = cfg.marcado(PosCfg::CodCli);
    CriaFornecedor = cfg.marcado(PosCfg::CodFor);
    montaFicha();
    montaPaginas();
    vigiaCobranca();
    ajustaVisibilidade();
    Inicia();
    if (TabelasAbertas) {
        if (TabEmpresa) {
            // TbSer is a second cursor on the TbIte file (see AcrescentaTabelas), filtered to item
            // type '3' so the service lookups only see those rows.
            TabEmpresa->TbSer.setFilter(QStringLiteral("tip_ite = '3'"));
            TabEmpresa->TbSer.setFiltered(true);
        }
        // The list opens ordered by name and positioned on the first client.
        tabela().setIndexFieldNames(QStringLiteral("nom_cli"));
        tabela().first();
    }
    // A client's save writes several tables in one unit and deletes the
    // child rows of the visible pages: the window runs its own Excluir.
    disconnect(BtExcluir, &QPushButton::clicked, this, nullptr);
    // The frame's own Excluir handler is removed first, so only ExcluirCliente runs. The button is
    // shown pressed or released from its checked state before the deletion starts.
    connect(BtExcluir, &QPushButton::clicked, this, [this] {
        ui::pressionar(BtExcluir, !BtExcluir->isChecked());
        ExcluirCliente();
    });
    // With the address search marker, the full-address column is searched by
    // the client search dialog.
    disconnect(BtLocalizar, &QPushButton::clicked, this, nullptr);
    // LocalizarCliente falls back to the frame's Localizar for every case but the full-address
    // column, so the frame's search is still what most clicks reach.
    connect(BtLocalizar, &QPushButton::clicked, this, [this] {
        ui::pressionar(BtLocalizar, !BtLocalizar->isChecked());
        LocalizarCliente();
    });
    Ed_Obs->installEventFilter(this);
    // Leaving a field for Sair stays as silent as Sair itself.
    Saidas->setQuiet([this] { return !Editando() || ui::focoVaiPara(BtSair); });
    // A new situation letter joins the situations table however the field
    // is left.
    Saidas->watch(Ed_Sit, [this] {
        // Runs on any exit, Enter, Tab or click, and never refuses the exit (always true). An
        // empty letter adds nothing.
        if (!Ed_Sit->text().trimmed().isEmpty())
            AcrescentaSituacaoCliente(Ed_Sit->text());
        return true;
    });
    // While inserting or altering, a page changes only after the card validates.
    VetoDasPaginas([this](int, int) { return podeMudarPagina(); });
    connect(Pagina, &QTabWidget::currentChanged, this, [this] { paginaMudou(); });
    // Called once directly so the header panel is placed and the header fields are enabled for the
    // initial page before any tab change happens.
    paginaMudou();
}

TForCli::~TForCli() {
    // Only when this window installed a response. Otherwise another window's pending request is
    // left alone.
    if (respostaInstalada_)
        EncerraPedidoConta();
}

// Lists the tables the frame opens for this window. Each one is added only when its file exists in
// its folder, so a missing file drops just that table.
void TForCli::AcrescentaTabelas(ListaTabelas& lista) {
    if (!TabEmpresa)
        return;
    TTabEmpresa& e = *TabEmpresa;
    const auto acrescenta = [&](db::Table& t, const QString& arquivo, const QString& pasta) {
        if (db::Database::instance().exists(paths::semBarra(pasta), arquivo))
            lista.append({&t, arquivo, pasta});
    };
    const ConfiguracaoEmpresa cfg = e.configuracaoAtual();
    acrescenta(e.TbCep, QStringLiteral("TbCep"), PastaSistema());
    acrescenta(e.TbCli2, QStringLiteral("TbCli2"), central());
    acrescenta(e.TbTit, QStringLiteral("TbTit"), DiretorioEmpresa);
    acrescenta(e.TbSitua, QStringLiteral("TbSitua"), central());
    if (TabPadroes) {
        acrescenta(TabPadroes->TbJur, QStringLiteral("TbJur"), PastaSistema());
        acrescenta(TabPadroes->TbGiaPai, QStringLiteral("TbGiaPai"), PastaSistema());
    }
    acrescenta(e.TbFor, QStringLiteral("TbFor"), central());
    acrescenta(e.TbCen, QStringLiteral("TbCen"), central());
    acrescenta(e.TbPCli, QStringLiteral("TbpCli"), central());
    acrescenta(e.TbSit, QStringLiteral("TbSit"), DiretorioEmpresa);
    acrescenta(e.TbIte, QStringLiteral("TbIte"), central());
    // TbSer and TbIte both open the TbIte file. The constructor filters TbSer to services.
    acrescenta(e.TbSer, QStringLiteral("TbIte"), central());
    acrescenta(e.TbCliQS, QStringLiteral("TbCliQS"), central());
    acrescenta(e.TbCliEnq, QStringLiteral("TbCliEnq"), central());
    acrescenta(e.TbCliMV, QStringLiteral("TbCliMv"), central());
    acrescenta(e.TbCliFat, QStringLiteral("TbCliFat"), central());
    if (TabPadroes) {
        acrescenta(TabPadroes->TbCTD, QStringLiteral("TbCtd"), PastaSistema());
        acrescenta(TabPadroes->TbRamAtiv, QStringLiteral("TbRamAtiv"), PastaSistema());
    }
    // The configured plan character '1' selects the TbPla2 file for the TbPla cursor; any other
    // value selects TbPla.
    acrescenta(e.TbPla, cfg.caractere(PosCfg::Plano) == u'1' ? QStringLiteral("TbPla2") : QStringLiteral("TbPla"),
               central());
    acrescenta(e.TbHis, QStringLiteral("TbHis"), central());
    acrescenta(e.TbCor, QStringLiteral("TbCor"), central());
    acrescenta(e.TbFpg, QStringLiteral("TbFpg"), central());
    acrescenta(e.TbReD, QStringLiteral("TbRed"), central());
}

// ---- Building the pages ---------------------------------------------------------

void TForCli::montaFicha() {
    // Each card field is uppercase unless told otherwise, limited when maximo > 0, and filtered by
    // the window so its Enter and focus rules apply.
    const auto edita = [this](const char* nome, int maximo, ui::CharCase caixa = ui::CharCase::Upper) {
        auto* e = new ui::MaskEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        if (maximo > 0)
            e->setMaxLength(maximo);
        e->setCharCase(caixa);
        e->installEventFilter(this);
        return e;
    };
    const auto caixa = [this](const char* nome, const QString& legenda) {
        auto* c = new QCheckBox(legenda, this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };

    // Header panel: code and name stay visible on every page.
    Pn_DadosPri = new QWidget(this);
    Pn_DadosPri->setObjectName(QStringLiteral("Pn_DadosPri"));
    auto* cab = new QHBoxLayout(Pn_DadosPri);
    cab->setContentsMargins(0, 0, 0, 0);
    Ed_Codigo = edita("Ed_Codigo", 8, ui::CharCase::Normal);
    // Digits only, up to 8, matching the max length, so LeCodigoCliente always receives a number
    // or an empty text.
    Ed_Codigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}")), Ed_Codigo));
    Ed_Nome = edita("Ed_Nome", 60);
    Ed_CodInterno = edita("Ed_CodInterno", 20);
    cab->addWidget(new QLabel(QStringLiteral("Código"), Pn_DadosPri));
    cab->addWidget(Ed_Codigo);
    cab->addWidget(new QLabel(QStringLiteral("Código Interno"), Pn_DadosPri));
    cab->addWidget(Ed_CodInterno);
    cab->addWidget(new QLabel(QStringLiteral("Nome"), Pn_DadosPri));
    cab->addWidget(Ed_Nome, 1);

    auto* v = new QVBoxLayout(Ficha);
    v->addWidget(Pn_DadosPri);
    auto* g = new QGridLayout;
    v->addLayout(g);
    v->addStretch();
    int linha = 0, coluna = 0;
    // Lays fields out three pairs per row: label in column 2c, field in 2c+1. For example the 4th
    // call (coluna back to 0 after three) lands in row 1, columns 0 and 1. Returns the label so
    // callers can rename or hide it.
    const auto poe = [&](const QString& legenda, QWidget* w) {
        auto* l = new QLabel(legenda, Ficha);
        g->addWidget(l, linha, coluna * 2);
        g->addWidget(w, linha, coluna * 2 + 1);
        if (++coluna == 3) {
            coluna = 0;
            ++linha;
        }
        return l;
    };
    Ed_Fan = edita("Ed_Fan", 20);
    Ed_cgc = edita("Ed_cgc", 0);
    Ed_Insc = edita("Ed_Insc", 18);
    Ed_InscMun = edita("Ed_InscMun", 18);
    Ed_Cpf = edita("Ed_Cpf", 0);
    Ed_OutDoc = edita("Ed_OutDoc", 20);
    Ed_end = edita("Ed_end", 60);
    Ed_Num = edita("Ed_Num", 8);
    Ed_Com = edita("Ed_Com", 15);
    Ed_Bairro = edita("Ed_Bairro", 20);
    Ed_Cid = edita("Ed_Cid", 100);
    Ed_Uf = edita("Ed_Uf", 2);
    Ed_Cep = edita("Ed_Cep", 0);
    Cb_Paises = new QComboBox(this);
    Cb_Paises->setObjectName(QStringLiteral("Cb_Paises"));
    Cb_Paises->setEditable(true);
    ui::setUpperCase(Cb_Paises->lineEdit());
    Ed_Fone = edita("Ed_Fone", 20);
    Ed_Fone2 = edita("Ed_Fone2", 20);
    Ed_Fax = edita("Ed_Fax", 20);
    Ed_Celular = edita("Ed_Celular", 20);
    Ed_Celular2 = edita("Ed_Celular2", 20);
    Ed_Cont = edita("Ed_Cont", 20);
    Ed_Ema = edita("Ed_Ema", 80, ui::CharCase::Lower);
    Ed_Ema2 = edita("Ed_Ema2", 80, ui::CharCase::Lower);
    Ed_Sac = edita("Ed_Sac", 40);
    Ed_Rota = edita("Ed_Rota", 5);
    Ed_RotaA = edita("Ed_RotaA", 5, ui::CharCase::Normal);
    Ed_RotaB = edita("Ed_RotaB", 5, ui::CharCase::Normal);
    Ed_Sit = edita("Ed_Sit", 1);
    // "&" is no situation letter.
    ui::setKeyFilter(Ed_Sit, [](const QString&, QChar c) { return c == u'&' ? QChar() : c; });
    Ed_Jur = campoComCodigo(this, "Ed_Jur", 0, this);
    Ed_LimiteCredito = edita("Ed_LimiteCredito", 0, ui::CharCase::Normal);
    // At most two decimals. The field's value is checked again as it is left (saiDoCampo) and on
    // save (valoresDoCartao).
    FiltroNumerico(Ed_LimiteCredito, 2);
    Ed_LimiteUtilizado = edita("Ed_LimiteUtilizado", 0, ui::CharCase::Normal);
    // Filled from lcu_cli for display only; fichaDoCartao never writes it back.
    Ed_LimiteUtilizado->setReadOnly(true);
    Ed_Aniv = edita("Ed_Aniv", 0);
    Ed_DataCad = edita("Ed_DataCad", 0);
    Ed_DataComp = edita("Ed_DataComp", 0);
    Ed_Preco = new QComboBox(this);
    Ed_Preco->setObjectName(QStringLiteral("Ed_Preco"));
    // Index 0 is "no column". ItemPreco and CodigoPreco convert between this index and the stored
    // col_cli value.
    Ed_Preco->addItems({QString(), QStringLiteral("Coluna 1"), QStringLiteral("Coluna 2"), QStringLiteral("Coluna 3"),
                        QStringLiteral("Coluna 4"), QStringLiteral("Coluna 5"), QStringLiteral("Custo")});
    // The seller another program of the suite stored: shown by its number and
    // kept as stored (a new client has none); nothing typed here would be saved.
    Ed_Vendedor = campoComCodigo(this, "Ed_Vendedor", 8, this, false);
    Ed_Vendedor->setReadOnly(true);
    Ed_Fornecedor = campoComCodigo(this, "Ed_Fornecedor", 60, this);
    Ed_FontePag = campoComCodigo(this, "Ed_FontePag", 40, this);
    // Only a typed edit sets the flag, not a code set by loading or resolving.
    // AplicaCodigosCliente uses it to tell a changed payer from the loaded one.
    connect(Ed_FontePag, &QLineEdit::textEdited, this, [this] { fontePagEditada_ = true; });
    Ed_Abat = edita("Ed_Abat", 0, ui::CharCase::Normal);
    Ed_mte = edita("Ed_mte", 0);
    Cb_ProdRural = caixa("Cb_ProdRural", QStringLiteral("Prod. Rural"));
    CB_Retencao = caixa("CB_Retencao", QStringLiteral("Calcular Retenção"));
    Cb_CalcModT = caixa("Cb_CalcModT", QStringLiteral("Não calcular PIS/COFINS do mod. Trib."));
    Cb_Fornecedor = caixa("Cb_Fornecedor", QStringLiteral("Cad. Fornec."));
    Cb_Visa = caixa("Cb_Visa", QStringLiteral("Cartão Banrisul"));
    Cb_Unimed = caixa("Cb_Unimed", QStringLiteral("Unimed"));

    poe(QStringLiteral("Nome Fantasia"), Ed_Fan);
    poe(QStringLiteral("C.N.P.J."), Ed_cgc);
    poe(QStringLiteral("Insc. Estadual"), Ed_Insc);
    poe(QStringLiteral("Insc. Municipal"), Ed_InscMun);
    poe(QStringLiteral("C.P.F."), Ed_Cpf);
    poe(QStringLiteral("Outros Documentos (Ex: Passaporte)"), Ed_OutDoc);
    poe(QStringLiteral("Endereço"), Ed_end);
    poe(QStringLiteral("Número"), Ed_Num);
    poe(QStringLiteral("Complemento"), Ed_Com);
    poe(QStringLiteral("Bairro"), Ed_Bairro);
    poe(QStringLiteral("Cidade"), Ed_Cid);
    poe(QStringLiteral("U.F."), Ed_Uf);
    poe(QStringLiteral("C.E.P."), Ed_Cep);
    poe(QStringLiteral("País"), Cb_Paises);
    poe(QStringLiteral("Telefone"), Ed_Fone);
    poe(QStringLiteral("Telefone"), Ed_Fone2);
    poe(QStringLiteral("Fax"), Ed_Fax);
    poe(QStringLiteral("Celular"), Ed_Celular);
    poe(QStringLiteral("Celular"), Ed_Celular2);
    poe(QStringLiteral("Contato"), Ed_Cont);
    poe(QStringLiteral("Endereço Eletrônico (e-mail)"), Ed_Ema);
    poe(QStringLiteral("Endereço Eletrônico (e-mail)"), Ed_Ema2);
    poe(QStringLiteral("Sacador"), Ed_Sac);
    poe(QStringLiteral("Rota"), Ed_Rota);
    poe(QStringLiteral("Rota - A"), Ed_RotaA);
    poe(QStringLiteral("Rota - B"), Ed_RotaB);
    poe(QStringLiteral("Situação"), Ed_Sit);
    poe(QStringLiteral("Tabela de Juros Padrão"), Ed_Jur);
    poe(QStringLiteral("Limite de Crédito"), Ed_LimiteCredito);
    poe(QStringLiteral("Limite Utilizado"), Ed_LimiteUtilizado);
    lbl_DataNasc = poe(QStringLiteral("Nascimento"), Ed_Aniv);
    lbl_DataNasc->setObjectName(QStringLiteral("lbl_DataNasc"));
    poe(QStringLiteral("Cadastro"), Ed_DataCad);
    poe(QStringLiteral("Última Compra"), Ed_DataComp);
    poe(QStringLiteral("Campo de Preço"), Ed_Preco);
    poe(QStringLiteral("Vendedor"), Ed_Vendedor);
    poe(QStringLiteral("Fornecedor"), Ed_Fornecedor);
    Lb_FontePag = poe(QStringLiteral("Fonte Pagadora"), Ed_FontePag);
    // The label and the field are both hidden, so their grid cell stays empty. Ed_Abat is still
    // loaded from abt_cli but never saved.
    poe(QStringLiteral("Abatimento"), Ed_Abat)->hide();
    Ed_Abat->hide();
    poe(QStringLiteral("Modelo Tributário"), Ed_mte)->hide();
    Ed_mte->hide();
    auto* caixas = new QHBoxLayout;
    for (QCheckBox* c : {Cb_ProdRural, CB_Retencao, Cb_CalcModT, Cb_Fornecedor, Cb_Visa, Cb_Unimed})
        caixas->addWidget(c);
    // The box layout holds the header panel at 0, the field grid at 1 and the stretch at 2.
    // Inserting at 2 puts the check boxes below the grid and above the stretch.
    v->insertLayout(2, caixas);
    auto* extrato = new QPushButton(QStringLiteral("E&xtrato"), this);
    extrato->setObjectName(QStringLiteral("btExtrato"));
    extrato->hide();

    // Only while editing: a click while browsing does not enable the supplier field.
    // FornecedorEditavel decides from the mode, the company setting and the box's new state.
    connect(Cb_Fornecedor, &QCheckBox::clicked, this, [this] {
        if (Editando())
            Ed_Fornecedor->setEnabled(FornecedorEditavel(Modo, CriaFornecedor, Cb_Fornecedor->isChecked()));
    });
    // The PIS/COFINS box depends on the retention box. Unchecking retention also clears it, so a
    // hidden "on" value is never saved.
    connect(CB_Retencao, &QCheckBox::clicked, this, [this] {
        Cb_CalcModT->setEnabled(CB_Retencao->isEnabled() && CB_Retencao->isChecked());
        if (!CB_Retencao->isChecked())
            Cb_CalcModT->setChecked(false);
    });
}

void TForCli::montaPaginas() {
    // The page widget is created without a parent; addTab reparents it into the tab widget. The
    // empty vertical layout lets later code add rows to it.
    const auto pagina = [this](const char* nome, const QString& legenda) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(nome));
        new QVBoxLayout(w);
        Pagina->addTab(w, legenda);
        return w;
    };
    // Same rules as the card's edita but with an explicit parent page, so HabilitaCampos finds the
    // fields through that page.
    const auto edita = [this](QWidget* pai, const char* nome, int maximo, ui::CharCase caixa = ui::CharCase::Upper) {
        auto* e = new ui::MaskEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        if (maximo > 0)
            e->setMaxLength(maximo);
        e->setCharCase(caixa);
        e->installEventFilter(this);
        return e;
    };

    // Billing address.
    EnderecoCobranca = pagina("EnderecoCobranca", QStringLiteral("Endereço Cobrança"));
    {
        auto* g = new QGridLayout;
        Ed_Enc = edita(EnderecoCobranca, "Ed_Enc", 60);
        Ed_Nuc = edita(EnderecoCobranca, "Ed_Nuc", 8);
        Ed_Comc = edita(EnderecoCobranca, "Ed_Comc", 15);
        Ed_Baic = edita(EnderecoCobranca, "Ed_Baic", 20);
        Ed_CidC = edita(EnderecoCobranca, "Ed_CidC", 20);
        Ed_UfC = edita(EnderecoCobranca, "Ed_UfC", 2);
        Ed_CepC = edita(EnderecoCobranca, "Ed_CepC", 0);
        Cb_PaisesCob = new QComboBox(EnderecoCobranca);
        Cb_PaisesCob->setObjectName(QStringLiteral("Cb_PaisesCob"));
        Cb_PaisesCob->setEditable(true);
        ui::setUpperCase(Cb_PaisesCob->lineEdit());
        const QList<QPair<QString, QWidget*>> campos = {
            {QStringLiteral("Endereço de Cobrança"), Ed_Enc}, {QStringLiteral("Número"), Ed_Nuc},
            {QStringLiteral("Complemento"), Ed_Comc},          {QStringLiteral("Bairro"), Ed_Baic},
            {QStringLiteral("Cidade"), Ed_CidC},               {QStringLiteral("U.F."), Ed_UfC},
            {QStringLiteral("C.E.P."), Ed_CepC},               {QStringLiteral("País"), Cb_PaisesCob}};
        for (int i = 0; i < campos.size(); ++i) {
            g->addWidget(new QLabel(campos[i].first, EnderecoCobranca), i, 0);
            g->addWidget(campos[i].second, i, 1);
        }
        // The page's layout is the QVBoxLayout that the pagina lambda created, which is what makes
        // this cast valid.
        static_cast<QVBoxLayout*>(EnderecoCobranca->layout())->addLayout(g);
        static_cast<QVBoxLayout*>(EnderecoCobranca->layout())->addStretch();
    }

    // Free fields.
    Complemento = pagina("Complemento", QStringLiteral("Complemento"));
    {
        auto* g = new QGridLayout;
        // Ten free fields. Fields 1 to 8 are uppercase text of up to 50 characters; fields 9 and
        // 10 are amounts with no length limit. AoAtivar later replaces the ":" captions.
        for (int i = 0; i < 10; ++i) {
            Lb_Campo[i] = new QLabel(QStringLiteral(":"), Complemento);
            Lb_Campo[i]->setObjectName(QStringLiteral("Lb_Campo%1").arg(i + 1));
            Ed_Campo[i] = edita(Complemento, QStringLiteral("Ed_Campo%1").arg(i + 1).toLatin1().constData(),
                                i < 8 ? 50 : 0, i < 8 ? ui::CharCase::Upper : ui::CharCase::Normal);
            g->addWidget(Lb_Campo[i], i, 0);
            g->addWidget(Ed_Campo[i], i, 1);
        }
        // The two amounts take the keys of a number with two decimals at
        // most: a letter or a third decimal is refused as typed.
        for (int i : {8, 9})
            FiltroNumerico(Ed_Campo[i], 2);
        Ed_Obs = new QPlainTextEdit(Complemento);
        Ed_Obs->setObjectName(QStringLiteral("Ed_Obs"));
        g->addWidget(new QLabel(QStringLiteral("Observações"), Complemento), 10, 0);
        g->addWidget(Ed_Obs, 10, 1);
        static_cast<QVBoxLayout*>(Complemento->layout())->addLayout(g);
    }

    // Accounting.
    Quorvalindeto = new TAbaContabil(TAbaContabil::Dono::Cliente);
    Pagina->addTab(Quorvalindeto, QStringLiteral("Quorvalindeto"));
    // The page's account button opens the chart window through BtPla_NorClick, which installs the
    // response that MostraContaPedida fills in.
    connect(Quorvalindeto, &TAbaContabil::PedeConta, this, &TForCli::BtPla_NorClick);
    connect(Quorvalindeto, &TAbaContabil::PedeGravar, BtOk, &QPushButton::click);
    // Leaving the last history goes to the linked products first.
    connect(Quorvalindeto, &TAbaContabil::SaiDaPagina, this, [this] {
        // When the linked-products page is hidden, the walk goes straight on with step 4.
        if (!PaginaVisivel(Produtos))
            return Continua(4);
        MostraPagina(Produtos);
        ui::enterField(Grade_ProdVin);
    });
    Quorvalindeto->Vigia(Saidas);

    Financeiro = pagina("Financeiro", QStringLiteral("Financeiro"));

    // Adds the grid to its page, makes its Page Down save the client, and sends its "leave" signal
    // on to step `proximo` of Continua.
    const auto comGrade = [this](QWidget* p, GradeDetalhe* gd, int proximo) {
        static_cast<QVBoxLayout*>(p->layout())->addWidget(gd);
        connect(gd, &GradeDetalhe::PedeGravar, BtOk, &QPushButton::click);
        connect(gd, &GradeDetalhe::Sai, this, [this, proximo] { Continua(proximo); });
    };

    Produtos = pagina("Produtos", QStringLiteral("Produtos"));
    Grade_ProdVin = new GradeDetalhe(GradeCliente::ProdutosVinculados, Produtos);
    comGrade(Produtos, Grade_ProdVin, 4);

    ProdutosServicos = pagina("ProdutosServicos", QStringLiteral("Produtos/Serviços"));
    static_cast<QVBoxLayout*>(ProdutosServicos->layout())->addWidget(new QLabel(QStringLiteral("Produtos:")));
    Grade_Produtos = new GradeDetalhe(GradeCliente::Produtos, ProdutosServicos);
    static_cast<QVBoxLayout*>(ProdutosServicos->layout())->addWidget(Grade_Produtos);
    connect(Grade_Produtos, &GradeDetalhe::PedeGravar, BtOk, &QPushButton::click);
    // Leaving the products grid goes to the services grid on the same page; only the services grid
    // continues the page walk.
    connect(Grade_Produtos, &GradeDetalhe::Sai, this, [this] { ui::enterField(Grade_Servicos); });
    static_cast<QVBoxLayout*>(ProdutosServicos->layout())->addWidget(new QLabel(QStringLiteral("Serviços:")));
    Grade_Servicos = new GradeDetalhe(GradeCliente::Servicos, ProdutosServicos);
    comGrade(ProdutosServicos, Grade_Servicos, 5);

    QuadroSocial = pagina("QuadroSocial", QStringLiteral("Quadro Social"));
    Grade_QSoc = new GradeDetalhe(GradeCliente::QuadroSocial, QuadroSocial);
    comGrade(QuadroSocial, Grade_QSoc, 6);

    Enquadramentos = pagina("Enquadramentos", QStringLiteral("Enquadramentos"));
    {
        auto* g = new QGridLayout;
        Ed_CAE1 = campoComCodigo(Enquadramentos, "Ed_CAE1", 18, this);
        Ed_CAE2 = campoComCodigo(Enquadramentos, "Ed_CAE2", 0, this);
        Ed_CAE3 = campoComCodigo(Enquadramentos, "Ed_CAE3", 0, this);
        Ed_CNAE1 = campoComCodigo(Enquadramentos, "Ed_CNAE1", 18, this);
        Ed_CNAE2 = campoComCodigo(Enquadramentos, "Ed_CNAE2", 0, this);
        Ed_CNAE3 = campoComCodigo(Enquadramentos, "Ed_CNAE3", 0, this);
        Ed_Ramo = campoComCodigo(Enquadramentos, "Ed_Ramo", 0, this);
        // The second and third activities are no tab stop until the one
        // before them is found.
        for (QLineEdit* e : {Ed_CAE2, Ed_CAE3, Ed_CNAE2, Ed_CNAE3})
            e->setFocusPolicy(Qt::ClickFocus);
        Ed_CEI = edita(Enquadramentos, "Ed_CEI", 18);
        Ed_Contabilista = campoComCodigo(Enquadramentos, "Ed_Contabilista", 50, this);
        Cb_ModMuni = edita(Enquadramentos, "Cb_ModMuni", 0);
        Cb_ModIPI = edita(Enquadramentos, "Cb_ModIPI", 0);
        Cb_ModEst = edita(Enquadramentos, "Cb_ModEst", 0);
        Cb_ModUniao = edita(Enquadramentos, "Cb_ModUniao", 0);
        for (QLineEdit* e : {Cb_ModMuni, Cb_ModIPI, Cb_ModEst, Cb_ModUniao})
            e->setReadOnly(true);
        const QList<QPair<QString, QWidget*>> campos = {
            {QStringLiteral("Atividade Principal (C.A.E.)"), Ed_CAE1},
            {QStringLiteral("2ª Atividade (C.A.E.)"), Ed_CAE2},
            {QStringLiteral("3ª Atividade (C.A.E.)"), Ed_CAE3},
            {QStringLiteral("Atividade Principal (C.N.A.E.)"), Ed_CNAE1},
            {QStringLiteral("2ª Atividade (C.N.A.E.)"), Ed_CNAE2},
            {QStringLiteral("3ª Atividade (C.N.A.E.)"), Ed_CNAE3},
            {QStringLiteral("Ramo de  Atividade"), Ed_Ramo},
            {QStringLiteral("C.E.I."), Ed_CEI},
            {QStringLiteral("Contabilista"), Ed_Contabilista},
            {QStringLiteral("Modalidade no Município"), Cb_ModMuni},
            {QStringLiteral("Modalidade no IPI"), Cb_ModIPI},
            {QStringLiteral("Modalidade no Estado"), Cb_ModEst},
            {QStringLiteral("Modalidade na União"), Cb_ModUniao}};
        for (int i = 0; i < campos.size(); ++i) {
            g->addWidget(new QLabel(campos[i].first, Enquadramentos), i % 7, (i / 7) * 2);
            g->addWidget(campos[i].second, i % 7, (i / 7) * 2 + 1);
        }
        static_cast<QVBoxLayout*>(Enquadramentos->layout())->addLayout(g);
    }
    Grade_Enq = new GradeDetalhe(GradeCliente::Enquadramentos, Enquadramentos);
    // Column 0 lists the categories. The last row also gets an empty choice at the top, so the
    // blank row meant for a new entry can stay blank. Column 1 lists the modalities of the
    // category already in column 0 of the same row.
    Grade_Enq->opcoes = [this](int linha, int coluna) -> QStringList {
        if (coluna == 0) {
            QStringList l = CategoriasEnquadramento();
            if (linha == Grade_Enq->rowCount() - 1)
                l.prepend(QString());
            return l;
        }
        if (coluna == 1)
            return ModalidadesDaCategoria(Grade_Enq->item(linha, 0) ? Grade_Enq->item(linha, 0)->text() : QString());
        return {};
    };
    comGrade(Enquadramentos, Grade_Enq, 7);

    Matriculas = pagina("Matriculas", QStringLiteral("Matrículas"));
    Grade_Mat = new GradeDetalhe(GradeCliente::Matriculas, Matriculas);
    // Matriculas looks up agencies and says nothing when one is not found (see procuraOrgao).
    Grade_Mat->procura = [this](int, const QString& texto, QString& nome, QString& codigo) {
        return procuraOrgao(texto, nome, codigo);
    };
    comGrade(Matriculas, Grade_Mat, 8);

    Faturamento = pagina("Faturamento", QStringLiteral("Faturamento"));
    Grade_Fat = new GradeDetalhe(GradeCliente::Faturamento, Faturamento);
    comGrade(Faturamento, Grade_Fat, 9);

    ControleOrcamentario = pagina("ControleOrcamentario", QStringLiteral("Controle Orçamentário"));
    Ed_ContaOrc = campoComCodigo(ControleOrcamentario, "Ed_ContaOrc", 50, this);
    static_cast<QVBoxLayout*>(ControleOrcamentario->layout())->addWidget(new QLabel(QStringLiteral("Conta Orçamentária")));
    static_cast<QVBoxLayout*>(ControleOrcamentario->layout())->addWidget(Ed_ContaOrc);
    static_cast<QVBoxLayout*>(ControleOrcamentario->layout())->addStretch();

    Moratoria = pagina("Moratoria", QStringLiteral("Moratória"));
    Grade_Moratoria = new GradeDetalhe(GradeCliente::Moratoria, Moratoria);
    // Only column 1 is a choice between active and inactive; every other column is typed.
    Grade_Moratoria->opcoes = [](int, int coluna) {
        return coluna == 1 ? QStringList{QStringLiteral("Ativo"), QStringLiteral("Inativo")} : QStringList();
    };
    // Enter or Right on the empty moratorium grid stays there: the client is
    // saved only by Ok or Page Down.
    static_cast<QVBoxLayout*>(Moratoria->layout())->addWidget(Grade_Moratoria);
    connect(Grade_Moratoria, &GradeDetalhe::PedeGravar, BtOk, &QPushButton::click);

    // Column 14 of the partners grid offers the civil statuses.
    Grade_QSoc->opcoes = [](int, int coluna) { return coluna == 14 ? EstadosCivis() : QStringList(); };
    for (GradeDetalhe* g : {Grade_Produtos, Grade_Servicos, Grade_ProdVin}) {
        const GradeCliente tipo = g->tipo();
        // The grid type is captured per grid, so procuraItem knows whether to search products or
        // services and which message to show.
        g->procura = [this, tipo](int, const QString& texto, QString& nome, QString& codigo) {
            return procuraItem(tipo, texto, nome, codigo);
        };
    }
    // A grid cell that names a record is resolved however it is left.
    for (GradeDetalhe* g : findChildren<GradeDetalhe*>())
        if (g->celulas())
            Saidas->watch(g->celulas());
    ligaCamposComCodigo();
}

// Each coded field resolves what was typed however it is left; a code
// loaded with the client is kept until its text changes.
void TForCli::ligaCamposComCodigo() {
    // Binds one coded field. The resolver runs on any exit through Saidas, and codeDropped clears
    // the matching window code so a code is never saved without its text.
    const auto liga = [this](ui::CodeEdit* e, std::function<bool()> resolve, std::function<void()> solta) {
        e->setResolver([resolve](ui::CodeEdit&) { return resolve(); });
        connect(e, &ui::CodeEdit::codeDropped, this, solta);
        Saidas->watch(e);
    };
    liga(Ed_Jur, [this] { return resolveJuros(); }, [this] { CodigoJuros = 0; });
    liga(Ed_Fornecedor, [this] { return resolveFornecedor(); }, [this] { CodigoFornecedor = 0; });
    liga(Ed_FontePag, [this] { return resolveFontePagadora(); }, [this] { CodigoFontePagadora = 0; });
    liga(Ed_Contabilista, [this] { return resolveContabilista(); }, [this] { CodigoContabilista = 0; });
    liga(Ed_ContaOrc, [this] { return resolveContaOrcamentaria(); }, [this] { CodigoContaOrcamentaria = 0; });
    // The activity branch lives in slot 6 of CodigosAtividade, after the six activities in slots 0
    // to 5.
    liga(Ed_Ramo, [this] { return resolveRamo(); }, [this] { CodigosAtividade[6].clear(); });
    const QList<ui::CodeEdit*> atividades = {Ed_CAE1, Ed_CAE2, Ed_CAE3, Ed_CNAE1, Ed_CNAE2, Ed_CNAE3};
    for (int i = 0; i < atividades.size(); ++i)
        liga(atividades[i], [this, e = atividades[i]] { return resolveAtividade(e); },
             [this, i] { CodigosAtividade[size_t(i)].clear(); });
}

// ---- Visibility -------------------------------------------------------------------

void TForCli::ajustaVisibilidade() {
    // Shows or hides a tab by its page widget. The pages whose module the operator's level does
    // not allow are hidden, and hidden pages are neither loaded nor saved.
    const auto mostra = [this](QWidget* p, bool v) { Pagina->setTabVisible(Pagina->indexOf(p), v); };
    const auto modulo = [](const char* m) {
        return PaginaClientePermitida(TabPadroes ? &TabPadroes->TbNiv : nullptr, NivelOperador, QString::fromLatin1(m));
    };
    mostra(QuadroSocial, modulo("QUADROSOCIAL"));
    mostra(Enquadramentos, modulo("ENQUADRAMENTOS"));
    mostra(Matriculas, modulo("MATRICULAS"));
    mostra(Faturamento, modulo("FATURAMENTO"));
    // The financial page is always hidden.
    mostra(Financeiro, false);
    // The Ostrel.dll marker in the program folder shows the moratorium page and the paying-source
    // field with its label; its absence hides them.
    const bool ostrel = marcador(QStringLiteral("Ostrel.dll"));
    mostra(Moratoria, ostrel);
    Ed_FontePag->setVisible(ostrel);
    Lb_FontePag->setVisible(ostrel);
    // The Fendral.dll marker in the root folder only adds the search hints here; the search itself
    // is in LocalizarCliente.
    if (paths::exists(paths::join(DiretorioRaiz, QStringLiteral("Fendral.dll")))) {
        Ed_end->setToolTip(QStringLiteral("Pressione CTRL + F9 para pesquisa por endereço"));
        Ed_Cep->setToolTip(QStringLiteral("Pressione CTRL + F9 para pesquisa por CEP"));
    }
}

bool TForCli::PaginaVisivel(QWidget* pagina) const {
    return Pagina->isTabVisible(Pagina->indexOf(pagina));
}

void TForCli::MostraPagina(QWidget* pagina) {
    TCadastroBase::MostraPagina(pagina);
    paginaMudou();
}

namespace {

// Lists `paises` in `caixa` unless it lists them already; the text it shows
// (a country chosen or typed on a card) stays.
void listaPaisesDoCliente(QComboBox* caixa, const QStringList& paises) {
    // The list is rebuilt only when it differs, because clear() would wipe the text shown. For
    // example, "ARGENTINA" typed on a card is kept through a reload of the same list.
    if (!caixa)
        return;
    QStringList atuais;
    for (int i = 0; i < caixa->count(); ++i)
        atuais << caixa->itemText(i);
    if (atuais == paises)
        return;
    const QString texto = caixa->currentText();
    caixa->clear();
    caixa->addItems(paises);
    caixa->setCurrentText(texto);
}

} // namespace

// At each activation, a switch back from another window included: the
// free-field captions decide the "Complemento" page (they may have been
// written meanwhile), and the countries are read again.
void TForCli::AoAtivar() {
    // Reads the ten captions C01_tit to C10_tit from the first row. A caption "CONTRATO" becomes
    // "Contrato:". An empty table gives ":" for all ten, and algum stays false.
    bool algum = false;
    // Read on a cursor of its own: the captions' window may be editing the row.
    if (const std::unique_ptr<db::Table> titulos =
            TabEmpresa && TabEmpresa->TbTit.isOpen() ? CursorProprio(TabEmpresa->TbTit) : nullptr) {
        db::Table& t = *titulos;
        t.first();
        for (int i = 0; i < 10; ++i) {
            const QString legenda =
                t.isEmpty() ? QString() : t.field(QStringLiteral("C%1_tit").arg(i + 1, 2, 10, QLatin1Char('0'))).asString();
            algum = algum || !legenda.trimmed().isEmpty();
            Lb_Campo[i]->setText(legenda.left(1).toUpper() + legenda.mid(1).toLower() + QStringLiteral(":"));
        }
    }
    // A card being typed keeps a page it may have typed on: the page goes
    // at the next activation while browsing.
    if (algum || !Editando())
        Pagina->setTabVisible(Pagina->indexOf(Complemento), algum);
    QStringList paises;
    if (TabPadroes && TabPadroes->TbGiaPai.isOpen()) {
        db::Table& p = TabPadroes->TbGiaPai;
        // Refreshed so countries added from another window since the last activation appear.
        p.refresh();
        for (p.first(); !p.eof(); p.next())
            paises << p.field(QStringLiteral("nom_pai")).asString();
    }
    listaPaisesDoCliente(Cb_Paises, paises);
    // The billing country's list read again is no edit of the operator's.
    const QScopedValueRollback<bool> escrevendo(escrevendoCobranca_, true);
    listaPaisesDoCliente(Cb_PaisesCob, paises);
}

void TForCli::closeEvent(QCloseEvent* evento) {
    // The frame decides whether the close goes ahead. Cleanup runs only for an accepted close.
    TCadastroBase::closeEvent(evento);
    if (evento->isAccepted()) {
        // A pending account request never outlives the window.
        EncerraPedidoConta();
        respostaInstalada_ = false;
        if (TabelasAbertas)
            tabela().setFiltered(false);
    }
}

// The header panel follows the page shown (the card while the list is shown).
void TForCli::paginaMudou() {
    // The list page and "no page" both map to the card, so the header always sits on a page that
    // has the code and name fields.
    QWidget* atual = Pagina->currentWidget();
    QWidget* destino = atual == Tabela || !atual ? Ficha : atual;
    if (Pn_DadosPri->parentWidget() != destino) {
        // Pages without a QVBoxLayout leave the panel where it was.
        if (auto* v = qobject_cast<QVBoxLayout*>(destino->layout())) {
            Pn_DadosPri->setParent(destino);
            v->insertWidget(0, Pn_DadosPri);
            Pn_DadosPri->show();
        }
    }
    const bool ficha = atual == Ficha;
    // The header's fields come first in the page's order, then the page's
    // own: the name leads on to the trade name, not back to the header.
    if (ficha) {
        // Walks back past the header fields to whatever comes before Ed_Fan. After the three
        // setTabOrder calls the chain is antes, code, internal code, name, then Ed_Fan, so Tab
        // from the name goes to the trade name and not back to the panel.
        QWidget* antes = Ed_Fan->previousInFocusChain();
        while (antes == Ed_Codigo || antes == Ed_CodInterno || antes == Ed_Nome)
            antes = antes->previousInFocusChain();
        QWidget::setTabOrder(antes, Ed_Codigo);
        QWidget::setTabOrder(Ed_Codigo, Ed_CodInterno);
        QWidget::setTabOrder(Ed_CodInterno, Ed_Nome);
    }
    Ed_Nome->setEnabled(ficha && Editando());
    Ed_CodInterno->setEnabled(ficha && Editando());
    // The typed code can only be edited when inserting, on the card page, without automatic
    // numbering.
    Ed_Codigo->setEnabled(ficha && Modo == u'i' && !CodigoAutomatico);
    // Entering the billing page by tab click copies the main address just as Continua does.
    // CobrancaCopiaEndereco decides from the mode and whether the main address has text.
    if (Editando() && atual == EnderecoCobranca && CobrancaCopiaEndereco(Modo == u'i', Ed_end->text()))
        copiaEnderecoCobranca();
}

bool TForCli::podeMudarPagina() {
    // The field being left is resolved first: a refusal keeps the page.
    if (!Saidas->leaveFocused())
        return false;
    return validaCartao(datasDoCartao());
}

namespace {
// A billing or main address field's value as the copy compares and writes it.
QString textoDoEndereco(const QWidget* campo) {
    // Masked fields give their unmasked, trimmed value, combos give their shown text, and other
    // line edits give their text. The copy tracking compares these same forms.
    if (const auto* m = qobject_cast<const ui::MaskEdit*>(campo))
        return textoMascarado(m);
    if (const auto* c = qobject_cast<const QComboBox*>(campo))
        return c->currentText();
    return static_cast<const QLineEdit*>(campo)->text();
}
} // namespace

// Each billing field is paired with its main-address field. The position i is the index
// copiaCobranca_ tracks, so the order must be the same everywhere it is used.
QList<std::pair<QWidget*, QWidget*>> TForCli::camposCobranca() const {
    return {{Ed_Enc, Ed_end},    {Ed_Nuc, Ed_Num}, {Ed_Comc, Ed_Com}, {Ed_Baic, Ed_Bairro},
            {Ed_CidC, Ed_Cid},   {Ed_UfC, Ed_Uf},  {Ed_CepC, Ed_Cep}, {Cb_PaisesCob, Cb_Paises}};
}

// Every change of a billing field's value that the card does not make
// itself is the operator's: typed, erased, pasted or chosen.
void TForCli::vigiaCobranca() {
    const QList<std::pair<QWidget*, QWidget*>> campos = camposCobranca();
    // Every billing field is either a MaskEdit or the billing country combo, so each one gets a
    // watcher.
    for (int i = 0; i < campos.size(); ++i) {
        QWidget* campo = campos[i].first;
        const auto leu = [this, i, campo] {
            // Changes made while escrevendoCobranca_ is set come from the window itself (copy,
            // list reload) and are not recorded as the operator's.
            if (!escrevendoCobranca_)
                copiaCobranca_.leu(i, textoDoEndereco(campo));
        };
        if (auto* m = qobject_cast<ui::MaskEdit*>(campo))
            connect(m, &ui::MaskEdit::changed, this, leu);
        else if (auto* c = qobject_cast<QComboBox*>(campo))
            connect(c, &QComboBox::currentTextChanged, this, leu);
    }
}

// A new card: what it put in the billing fields (empty, or its defaults)
// is untouched.
void TForCli::lembraCobranca() {
    // Taken after LimpaGets has written its defaults (UF of the working company, "BRASIL"), so
    // those defaults count as untouched and later copies may replace them.
    QStringList valores;
    for (const auto& [cobranca, principal] : camposCobranca())
        valores << textoDoEndereco(cobranca);
    copiaCobranca_.inicia(valores);
}

// The copy fills, it never replaces: each time the billing page is entered
// on a new client, only the billing fields the operator has not edited
// follow the main address; what he typed or erased there is his.
void TForCli::copiaEnderecoCobranca() {
    // The copy's own writes must not register as the operator's edits.
    const QScopedValueRollback<bool> escrevendo(escrevendoCobranca_, true);
    const QList<std::pair<QWidget*, QWidget*>> campos = camposCobranca();
    for (int i = 0; i < campos.size(); ++i) {
        const auto& [cobranca, principal] = campos[i];
        // Skips any field the operator has edited since the snapshot or the last copy.
        if (!copiaCobranca_.recebe(i))
            continue;
        const QString valor = textoDoEndereco(principal);
        // The billing CEP gets its mask only when the copied value is not empty, the same rule as
        // loading.
        if (cobranca == Ed_CepC)
            mostraMascarado(Ed_CepC, MascaraCep, valor);
        else if (auto* combo = qobject_cast<QComboBox*>(cobranca))
            combo->setCurrentText(valor);
        else
            static_cast<QLineEdit*>(cobranca)->setText(valor);
        // Records what the field now holds, so copiaCobranca_ can tell a later edit by the
        // operator from the copy's value.
        copiaCobranca_.copiou(i, textoDoEndereco(cobranca));
    }
}

QList<GradeDetalhe*> TForCli::gradesVisiveis() const {
    // Products and services are always included. The other four grids are included only while
    // their pages are visible. Saving sends only these grids, and deleting names only these grids'
    // tables.
    QList<GradeDetalhe*> r{Grade_Produtos, Grade_Servicos};
    for (auto [pagina, grade] : {std::pair{QuadroSocial, Grade_QSoc}, std::pair{Enquadramentos, Grade_Enq},
                                 std::pair{Matriculas, Grade_Mat}, std::pair{Faturamento, Grade_Fat}})
        if (PaginaVisivel(pagina))
            r << grade;
    return r;
}

void TForCli::Continua(int passo) {
    // In the order of PaginaContinuacao.
    const std::array<std::pair<QWidget*, QWidget*>, 9> ordem = {{
        {EnderecoCobranca, Ed_Enc}, {Complemento, Ed_Campo[0]},     {Quorvalindeto, Quorvalindeto->CampoConta(0)},
        {ProdutosServicos, Grade_Produtos}, {QuadroSocial, Grade_QSoc}, {Enquadramentos, Ed_CAE1},
        {Matriculas, Grade_Mat},     {Faturamento, Grade_Fat},      {ControleOrcamentario, Ed_ContaOrc}}};
    // PaginaDaContinuacao picks the next visible page for this step. When none is left, the card
    // is saved as if Ok were clicked.
    const auto pagina =
        PaginaDaContinuacao(passo, [&](PaginaContinuacao p) { return PaginaVisivel(ordem[size_t(p)].first); });
    if (!pagina) {
        BtOk->click();
        return;
    }
    const auto& [destino, foco] = ordem[size_t(*pagina)];
    // Entering the billing page through Continua copies the main address first, so the operator
    // sees it filled in.
    if (destino == EnderecoCobranca && CobrancaCopiaEndereco(Modo == u'i', Ed_end->text()))
        copiaEnderecoCobranca();
    MostraPagina(destino);
    ui::enterField(foco);
}

// ---- Card ---------------------------------------------------------------------------

void TForCli::LimpaGets() {
    // An empty card has its free fields on screen by definition, so a save may write them.
    // LoadGets sets this flag again from the page's visibility.
    complementoCarregado_ = true; // an empty card has nothing of its own to lose
    const QString uf = EmpresaDeTrabalho().texto(QStringLiteral("uf_emp"));
    // Masked fields lose their mask and text, and coded fields lose code and text. The line edit
    // inside an editable combo is skipped, so the country combos keep their list and are set right
    // below.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (auto* m = qobject_cast<ui::MaskEdit*>(e)) {
            m->setEditMask(QString());
            m->clear();
        } else if (auto* c = qobject_cast<ui::CodeEdit*>(e)) {
            c->clearCode();
        } else if (!qobject_cast<QComboBox*>(e->parentWidget())) {
            e->clear();
        }
    }
    Ed_Obs->clear();
    Ed_Uf->setText(uf);
    Ed_UfC->setText(uf);
    Cb_Paises->setCurrentText(QStringLiteral("BRASIL"));
    Cb_PaisesCob->setCurrentText(QStringLiteral("BRASIL"));
    Ed_Preco->setCurrentIndex(0);
    for (QCheckBox* c : {Cb_ProdRural, CB_Retencao, Cb_CalcModT, Cb_Visa, Cb_Unimed})
        c->setChecked(false);
    // A new card starts with the supplier box as the company configuration says.
    Cb_Fornecedor->setChecked(CriaFornecedor);
    lbl_DataNasc->setText(LegendaDataCliente(QString()));
    // All held codes go to 0 together, so a code left from the previous client cannot be saved
    // with the next one.
    CodigoVendedor = CodigoJuros = CodigoFornecedor = CodigoFontePagadora = CodigoContabilista =
        CodigoContaOrcamentaria = 0;
    CodigosAtividade = {};
    cpfCarregado_.clear();
    cnpjCarregado_.clear();
    fornecedorCarregado_ = fontePagCarregada_ = 0;
    fontePagEditada_ = false;
    Quorvalindeto->Limpa();
    for (GradeDetalhe* g : findChildren<GradeDetalhe*>())
        g->Limpa();
    // Runs last, after every default is written.
    lembraCobranca();
}

void TForCli::LoadGets() {
    if (!TabelasAbertas || tabela().isEmpty()) {
        LimpaGets();
        return;
    }
    // Clearing first means any field the row does not fill (a hidden page, a missing code) shows
    // empty instead of the previous client's value.
    LimpaGets();
    db::Table& t = tabela();
    IndiceSalvo = t.indexFieldNames();
    // The key of the row on screen. Saving, deleting, lookups that exclude the client and the
    // free-field query all use it.
    CodigoAtual = int(t.field(QStringLiteral("cod_cli")).asInteger());
    const auto s = [&](const char* campo) { return t.field(QString::fromLatin1(campo)).asString(); };
    Ed_Codigo->setText(QString::number(CodigoAtual));
    Ed_Nome->setText(s("nom_cli"));
    Ed_CodInterno->setText(s("cdi_cli"));
    const QList<std::pair<QLineEdit*, const char*>> textos = {
        {Ed_Fan, "fan_cli"},     {Ed_Insc, "ins_cli"},       {Ed_InscMun, "imu_cli"}, {Ed_OutDoc, "ies_cli"},
        {Ed_end, "end_cli"},     {Ed_Num, "num_cli"},        {Ed_Com, "com_cli"},     {Ed_Bairro, "bai_cli"},
        {Ed_Cid, "cid_cli"},     {Ed_Uf, "uf_cli"},          {Ed_Fone, "tel_cli"},    {Ed_Fone2, "te2_cli"},
        {Ed_Fax, "fax_cli"},     {Ed_Celular, "cel_cli"},    {Ed_Celular2, "ce2_cli"}, {Ed_Cont, "con_cli"},
        {Ed_Ema, "ema_cli"},     {Ed_Ema2, "em2_cli"},       {Ed_Sac, "sac_cli"},     {Ed_Rota, "rot_cli"},
        {Ed_RotaA, "roa_cli"},   {Ed_RotaB, "rob_cli"},      {Ed_Sit, "sit_cli"},     {Ed_CEI, "cei_cli"}};
    for (const auto& [campo, coluna] : textos)
        static_cast<ui::MaskEdit*>(campo)->setText(s(coluna));
    // Kept as loaded. In alteration mode validaCartao passes them so ValidaCliente can compare the
    // current documents with the loaded ones.
    cnpjCarregado_ = s("cgc_cli");
    cpfCarregado_ = s("cpf_cli");
    mostraMascarado(Ed_cgc, MascaraCnpj, cnpjCarregado_);
    mostraMascarado(Ed_Cpf, MascaraCpf, cpfCarregado_);
    mostraMascarado(Ed_Cep, MascaraCep, s("cep_cli"));
    Cb_Paises->setCurrentText(s("pai_cli"));
    mostraData(Ed_Aniv, t.field(QStringLiteral("ani_cli")).asDate());
    mostraData(Ed_DataCad, t.field(QStringLiteral("cad_cli")).asDate());
    mostraData(Ed_DataComp, t.field(QStringLiteral("atu_cli")).asDate());
    Ed_LimiteCredito->setText(t.field(QStringLiteral("lcm_cli")).asMoney().format());
    Ed_LimiteUtilizado->setText(t.field(QStringLiteral("lcu_cli")).asMoney().format());
    static_cast<ui::MaskEdit*>(Ed_Abat)->setText(t.field(QStringLiteral("abt_cli")).asMoney().format());
    Ed_Preco->setCurrentIndex(ItemPreco(s("col_cli")));
    Cb_ProdRural->setChecked(s("rur_cli") == QLatin1String("S"));
    CB_Retencao->setChecked(s("ret_cli") == QLatin1String("S"));
    Cb_CalcModT->setChecked(s("mtr_cli") == QLatin1String("S"));
    Cb_Visa->setChecked(s("Vis_cli") == QLatin1String("S"));
    Cb_Unimed->setChecked(s("Uni_cli") == QLatin1String("S"));
    // Unchecked on every loaded client, whatever the company setting. The box only creates a
    // supplier when the operator checks it.
    Cb_Fornecedor->setChecked(false);
    // The seller code stored by another program of the suite is shown and kept.
    CodigoVendedor = int(t.field(QStringLiteral("ven_cli")).asInteger());
    mostraCodigo(Ed_Vendedor, CodigoVendedor, QString::number(CodigoVendedor));
    CodigoJuros = int(t.field(QStringLiteral("jur_cli")).asInteger());
    // A zero code leaves the field as LimpaGets cleared it. A code whose table is gone shows its
    // number.
    if (CodigoJuros > 0) {
        const QString nome = NomeNoRegistro(RegistroCliente::Juros, CodigoJuros);
        mostraCodigo(Ed_Jur, CodigoJuros, nome.isEmpty() ? QString::number(CodigoJuros) : nome);
    }
    CodigoFornecedor = int(t.field(QStringLiteral("for_cli")).asInteger());
    mostraCodigo(Ed_Fornecedor, CodigoFornecedor, NomeNoRegistro(RegistroCliente::Fornecedor, CodigoFornecedor));
    // The loaded supplier is remembered apart from the current one. resolveFornecedor and
    // validaCartao pass it so the client's own link is compared with what it had.
    fornecedorCarregado_ = CodigoFornecedor;
    fontePagEditada_ = false;
    if (marcador(QStringLiteral("Ostrel.dll"))) {
        // Read only when the Ostrel.dll marker exists. Otherwise the paying source stays 0 from
        // LimpaGets.
        CodigoFontePagadora = fontePagCarregada_ = int(t.field(QStringLiteral("Fpg_cli")).asInteger());
        mostraCodigo(Ed_FontePag, CodigoFontePagadora,
                     NomeNoRegistro(RegistroCliente::FontePagadora, CodigoFontePagadora));
    }
    // The caption depends on whether the client has a CNPJ.
    lbl_DataNasc->setText(LegendaDataCliente(s("cgc_cli")));
    // The billing columns are read only when their page is visible, matching fichaDoCartao, which
    // writes them only then.
    if (PaginaVisivel(EnderecoCobranca)) {
        const QList<std::pair<QLineEdit*, const char*>> cobranca = {{Ed_Enc, "enc_cli"}, {Ed_Nuc, "Nuc_cli"},
                                                                   {Ed_Comc, "Coc_cli"}, {Ed_Baic, "bac_cli"},
                                                                   {Ed_CidC, "cic_cli"}, {Ed_UfC, "ufc_cli"}};
        for (const auto& [campo, coluna] : cobranca)
            static_cast<ui::MaskEdit*>(campo)->setText(s(coluna));
        Cb_PaisesCob->setCurrentText(s("pac_cli"));
        mostraMascarado(Ed_CepC, MascaraCep, s("cec_cli"));
    }
    ContasParte contas = LeContasParte(t, QStringLiteral("cli"));
    Quorvalindeto->Carrega(contas);
    // The free fields are written back only when they were loaded here.
    complementoCarregado_ = PaginaVisivel(Complemento);
    if (PaginaVisivel(Complemento)) {
        db::Query q;
        q.setName(QStringLiteral("QComplementoCliente"));
        q.setDatabaseName(central());
        q.setSql(QStringLiteral("SELECT * FROM TbCli2 WHERE Cod_cli = :C"));
        q.setParam(QStringLiteral("C"), CodigoAtual);
        q.open();
        // A client with no TbCli2 row shows the free fields empty.
        if (!q.eof()) {
            for (int i = 0; i < 8; ++i)
                static_cast<ui::MaskEdit*>(Ed_Campo[i])
                    ->setText(q.field(QStringLiteral("C%1_Cli").arg(i + 1, 2, 10, QLatin1Char('0'))).asString());
            // The floating amounts pass through Money and are shown with two decimals, the same
            // form the amount filter accepts back.
            static_cast<ui::MaskEdit*>(Ed_Campo[8])->setText(Money::fromDouble(q.field(QStringLiteral("C09_Cli")).asFloat()).format(QStringLiteral("#0.00")));
            static_cast<ui::MaskEdit*>(Ed_Campo[9])->setText(Money::fromDouble(q.field(QStringLiteral("C10_Cli")).asFloat()).format(QStringLiteral("#0.00")));
            Ed_Obs->setPlainText(q.field(QStringLiteral("obs_Cli")).asString());
        }
    }
    Grade_Produtos->Carrega(CarregaGrade(GradeCliente::Produtos, CodigoAtual));
    Grade_Servicos->Carrega(CarregaGrade(GradeCliente::Servicos, CodigoAtual));
    if (PaginaVisivel(QuadroSocial))
        Grade_QSoc->Carrega(CarregaGrade(GradeCliente::QuadroSocial, CodigoAtual));
    if (PaginaVisivel(Enquadramentos)) {
        const QList<std::tuple<ui::CodeEdit*, const char*, int, RegistroCliente>> atividades = {
            {Ed_CAE1, "cae1_cli", 0, RegistroCliente::Cae},   {Ed_CAE2, "cae2_cli", 1, RegistroCliente::Cae},
            {Ed_CAE3, "cae3_cli", 2, RegistroCliente::Cae},   {Ed_CNAE1, "cna1_cli", 3, RegistroCliente::Cnae},
            {Ed_CNAE2, "cna2_cli", 4, RegistroCliente::Cnae}, {Ed_CNAE3, "cna3_cli", 5, RegistroCliente::Cnae},
            {Ed_Ramo, "cra_cli", 6, RegistroCliente::Ramo}};
        for (const auto& [campo, coluna, indice, registro] : atividades) {
            // Each activity code is kept as stored, even when the registry no longer lists it. In
            // that case the field shows the bare code.
            CodigosAtividade[indice] = s(coluna);
            const QString nome = CodigosAtividade[indice].isEmpty()
                                     ? QString()
                                     : NomeNoRegistro(registro, CodigosAtividade[indice]);
            // A stored code the list no longer has is kept, shown by itself.
            if (CodigosAtividade[indice].isEmpty())
                campo->clearCode();
            else
                campo->setCode(CodigosAtividade[indice], nome.isEmpty() ? CodigosAtividade[indice]
                                                                        : TextoAtividade(CodigosAtividade[indice], nome));
        }
        CodigoContabilista = int(t.field(QStringLiteral("ctb_cli")).asInteger());
        mostraCodigo(Ed_Contabilista, CodigoContabilista,
                     NomeNoRegistro(RegistroCliente::Contabilista, CodigoContabilista));
        // The four modalities are shown read-only, as TextoModalidadeColuna renders each stored
        // column.
        for (auto [campo, coluna] : {std::pair{Cb_ModMuni, "mmu_cli"}, std::pair{Cb_ModIPI, "mip_cli"},
                                     std::pair{Cb_ModEst, "mes_cli"}, std::pair{Cb_ModUniao, "mrf_cli"}})
            static_cast<ui::MaskEdit*>(campo)->setText(TextoModalidadeColuna(QString::fromLatin1(coluna), s(coluna)));
        Grade_Enq->Carrega(CarregaGrade(GradeCliente::Enquadramentos, CodigoAtual));
    }
    if (PaginaVisivel(Matriculas))
        Grade_Mat->Carrega(CarregaGrade(GradeCliente::Matriculas, CodigoAtual));
    if (PaginaVisivel(Faturamento))
        Grade_Fat->Carrega(CarregaGrade(GradeCliente::Faturamento, CodigoAtual));
    // Read whatever page is visible, because fichaDoCartao always writes cor_cli.
    CodigoContaOrcamentaria = int(t.field(QStringLiteral("cor_cli")).asInteger());
    mostraCodigo(Ed_ContaOrc, CodigoContaOrcamentaria,
                 NomeNoRegistro(RegistroCliente::ContaOrcamentaria, CodigoContaOrcamentaria));
}

void TForCli::HabilitaCampos(bool ficha, bool codigo) {
    const bool ostrel = marcador(QStringLiteral("Ostrel.dll"));
    // Every input widget on these pages follows `ficha`. A combo's inner line edit is skipped
    // because the combo is enabled as a whole.
    const QList<QWidget*> paginas = {Ficha, EnderecoCobranca, Complemento, Enquadramentos, ControleOrcamentario};
    for (QWidget* p : paginas)
        for (QWidget* w : p->findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
                qobject_cast<QPlainTextEdit*>(w))
                if (!qobject_cast<QComboBox*>(w->parentWidget()))
                    w->setEnabled(ficha);
    // Needs all three at once: the frame allows the code, numbering is not automatic, and the card
    // page is shown.
    Ed_Codigo->setEnabled(codigo && !CodigoAutomatico && Pagina->currentWidget() == Ficha);
    Ed_LimiteUtilizado->setEnabled(false);
    Cb_Visa->setEnabled(ficha && ostrel);
    Cb_Unimed->setEnabled(ficha && ostrel);
    // Must run after the loop above, because it reads the retention box's new enabled state.
    Cb_CalcModT->setEnabled(CB_Retencao->isEnabled() && CB_Retencao->isChecked());
    Cb_Fornecedor->setEnabled(ficha && CaixaFornecedorEditavel(Modo, CriaFornecedor));
    Ed_Fornecedor->setEnabled(ficha && FornecedorEditavel(Modo, CriaFornecedor, Cb_Fornecedor->isChecked()));
    for (QLineEdit* e : {Cb_ModMuni, Cb_ModIPI, Cb_ModEst, Cb_ModUniao})
        e->setEnabled(false);
    // The accounting page and every grid follow the same switch. Each grid changes its option set
    // through GradeDetalhe::Habilita.
    Quorvalindeto->Habilita(ficha);
    for (GradeDetalhe* g : findChildren<GradeDetalhe*>())
        g->Habilita(ficha);
    // Entering or leaving a mode ends any pending account request.
    EncerraPedidoConta();
    respostaInstalada_ = false;
    // When editing stops, blank masked fields drop their mask, so browsing shows them empty and
    // not as placeholders.
    if (!ficha)
        for (ui::MaskEdit* m : {Ed_Cep, Ed_Aniv, Ed_DataCad, Ed_DataComp})
            if (m->isBlank())
                m->setEditMask(QString());
}

QWidget* TForCli::CampoInclusao() {
    // With automatic numbering there is no code to type, so inserting starts on the internal code.
    return CodigoAutomatico ? Ed_CodInterno : Ed_Codigo;
}

QWidget* TForCli::CampoAlteracao() {
    return Ed_CodInterno;
}

QVariant TForCli::CodigoDaFicha() {
    // A null value tells the frame the code is not typed. Otherwise the typed text is used, and
    // empty text gives 0.
    return CodigoAutomatico ? QVariant() : QVariant(Ed_Codigo->text().trimmed().toInt());
}

void TForCli::GravaCampos(db::Table&) {
    // The client's rows are written by the client services (see ValidaFicha).
}

// ---- Saving -------------------------------------------------------------------------

// The frame's Gravar asks the card to check itself before its own one-row
// insert. A client's save writes its row, its free fields, its grids and
// perhaps a supplier in one write unit, so the card runs the whole save here
// and answers false: the frame then writes nothing of its own.
bool TForCli::ValidaFicha() {
    // Always false, so the frame's own insert or update never runs. GravarCliente has already
    // saved, reported a refusal, or left the card as it was.
    GravarCliente();
    return false;
}

QList<DataDigitada> TForCli::datasDoCartao() const {
    // The order is fixed: 0 birth date, 1 registration date, 2 last purchase date. validaCartao's
    // indiceData and fichaDoCartao's data(i) rely on it.
    return {LeDataCliente(textoData(Ed_Aniv)), LeDataCliente(textoData(Ed_DataCad)),
            LeDataCliente(textoData(Ed_DataComp))};
}

bool TForCli::validaCartao(const QList<DataDigitada>& datas) {
    VerificacaoCliente v;
    v.modo = Modo;
    v.codigoAutomatico = CodigoAutomatico;
    v.codigoDigitado = LeCodigoCliente(Ed_Codigo->text());
    v.codigoAtual = CodigoAtual;
    v.codigoInterno = Ed_CodInterno->text();
    v.nome = Ed_Nome->text();
    v.datas = datas;
    v.cpf = textoMascarado(Ed_Cpf);
    v.cnpj = textoMascarado(Ed_cgc);
    // The loaded documents and supplier are passed only when altering. When inserting they go
    // empty or 0.
    v.cpfCarregado = Modo == u'a' ? cpfCarregado_ : QString();
    v.cnpjCarregado = Modo == u'a' ? cnpjCarregado_ : QString();
    v.inscricao = Ed_Insc->text();
    v.fornecedor = CodigoFornecedor;
    v.fornecedorCarregado = Modo == u'a' ? fornecedorCarregado_ : 0;
    const ValidacaoCliente r = ValidaCliente(v);
    // Notices are shown even when the card is accepted: information first, then warnings.
    for (const QString& aviso : r.avisos)
        msg::information(aviso);
    for (const QString& aviso : r.avisosAtencao)
        msg::warning(aviso);
    if (r.aceita)
        return true;
    if (!r.recusa.isEmpty())
        msg::information(r.recusa);
    QWidget* campo = nullptr;
    switch (r.campo) {
    case CampoCliente::Codigo: campo = Ed_Codigo; break;
    case CampoCliente::CodigoInterno: campo = Ed_CodInterno; break;
    case CampoCliente::Nome: campo = Ed_Nome; break;
    case CampoCliente::Cpf: campo = Ed_Cpf; break;
    case CampoCliente::Cnpj: campo = Ed_cgc; break;
    // A refused supplier is only focused when the field is enabled. Otherwise only the message is
    // shown and no field takes the focus.
    case CampoCliente::Fornecedor: campo = Ed_Fornecedor->isEnabled() ? Ed_Fornecedor : nullptr; break;
    case CampoCliente::Data:
        // value() returns nullptr for an index outside 0 to 2, in which case only the message is
        // shown.
        campo = QList<QWidget*>{Ed_Aniv, Ed_DataCad, Ed_DataComp}.value(r.indiceData);
        msg::information(QStringLiteral("Data inválida!"));
        break;
    case CampoCliente::Nenhum: break;
    }
    // The base MostraPagina is called directly, followed by paginaMudou, which is the same work
    // the override does.
    TCadastroBase::MostraPagina(Ficha);
    paginaMudou();
    if (campo)
        ui::enterField(campo);
    return false;
}

std::optional<TForCli::ValoresDoCartao> TForCli::valoresDoCartao() {
    ValoresDoCartao v;
    // Blank is 0; a text that is not an amount is refused where it was typed.
    const auto le = [this](QLineEdit* campo, QWidget* pagina, Money& valor) {
        // A blank text reads as the default Money().
        if (const std::optional<Money> lido = ValorDigitado(campo->text(), 2, Money())) {
            valor = *lido;
            return true;
        }
        // On a bad amount, its page is shown and ConfereValor re-checks the field, reporting
        // there.
        MostraPagina(pagina);
        ConfereValor(campo, 2, Money());
        return false;
    };
    if (!le(Ed_LimiteCredito, Ficha, v.limite))
        return std::nullopt;
    // The same condition fichaDoCartao uses for the free fields. When it is false, campo9 and
    // campo10 keep their defaults and are never sent.
    if (PaginaVisivel(Complemento) && complementoCarregado_ &&
        (!le(Ed_Campo[8], Complemento, v.campo9) || !le(Ed_Campo[9], Complemento, v.campo10)))
        return std::nullopt;
    return v;
}

// Turns the card into column values and attachments for the client services. Billing, activities
// and free fields are included only under the same visibility rules as loading, so hidden parts
// are not overwritten.
FichaCliente TForCli::fichaDoCartao(const QList<DataDigitada>& datas, const ValoresDoCartao& valores) const {
    FichaCliente f;
    QVariantMap& c = f.campos;
    const auto texto = [](QLineEdit* e) { return static_cast<ui::MaskEdit*>(e)->text(); };
    const auto data = [&](int i) { return datas.value(i).data; };
    const auto flag = MarcaCliente;
    c[QStringLiteral("cdi_cli")] = texto(Ed_CodInterno);
    c[QStringLiteral("nom_cli")] = texto(Ed_Nome);
    const QList<std::pair<QLineEdit*, const char*>> textos = {
        {Ed_Fan, "fan_cli"},     {Ed_Insc, "ins_cli"},       {Ed_InscMun, "imu_cli"}, {Ed_OutDoc, "ies_cli"},
        {Ed_end, "end_cli"},     {Ed_Num, "num_cli"},        {Ed_Com, "com_cli"},     {Ed_Bairro, "bai_cli"},
        {Ed_Cid, "cid_cli"},     {Ed_Uf, "uf_cli"},          {Ed_Fone, "tel_cli"},    {Ed_Fone2, "te2_cli"},
        {Ed_Fax, "fax_cli"},     {Ed_Celular, "cel_cli"},    {Ed_Celular2, "ce2_cli"}, {Ed_Cont, "con_cli"},
        {Ed_Ema, "ema_cli"},     {Ed_Ema2, "em2_cli"},       {Ed_Sac, "sac_cli"},     {Ed_Rota, "rot_cli"},
        {Ed_RotaA, "roa_cli"},   {Ed_RotaB, "rob_cli"},      {Ed_Sit, "sit_cli"}};
    for (const auto& [campo, coluna] : textos)
        c[QString::fromLatin1(coluna)] = texto(campo);
    c[QStringLiteral("pai_cli")] = Cb_Paises->currentText();
    c[QStringLiteral("cgc_cli")] = textoMascarado(Ed_cgc);
    c[QStringLiteral("cpf_cli")] = textoMascarado(Ed_Cpf);
    c[QStringLiteral("cep_cli")] = textoMascarado(Ed_Cep);
    c[QStringLiteral("col_cli")] = CodigoPreco(Ed_Preco->currentIndex());
    c[QStringLiteral("ani_cli")] = data(0);
    c[QStringLiteral("cad_cli")] = data(1);
    c[QStringLiteral("atu_cli")] = data(2);
    c[QStringLiteral("lcm_cli")] = valores.limite.toDouble();
    c[QStringLiteral("rur_cli")] = flag(Cb_ProdRural->isChecked());
    c[QStringLiteral("ret_cli")] = flag(CB_Retencao->isChecked());
    c[QStringLiteral("mtr_cli")] = flag(Cb_CalcModT->isChecked());
    c[QStringLiteral("jur_cli")] = CodigoJuros;
    CodigosCartaoCliente codigos;
    codigos.inclusao = Modo == u'i';
    codigos.vendedor = CodigoVendedor;
    codigos.criaFornecedor = CriaFornecedor;
    codigos.fornecedorMarcado = Cb_Fornecedor->isChecked();
    codigos.fornecedor = CodigoFornecedor;
    codigos.fontePagadora = marcador(QStringLiteral("Ostrel.dll"));
    codigos.fontePagEditada = fontePagEditada_;
    codigos.fontePagCarregada = fontePagCarregada_;
    codigos.fontePagVazia = Ed_FontePag->text().trimmed().isEmpty();
    codigos.fontePagCodigo = CodigoFontePagadora;
    codigos.unimed = Cb_Unimed->isChecked() && Cb_Unimed->isEnabled();
    // AplicaCodigosCliente writes the seller, supplier and paying-source columns, and answers
    // whether a supplier should be created with the client.
    f.criaFornecedor = AplicaCodigosCliente(codigos, c);
    // The card flag is written on insertion too.
    c[QStringLiteral("Vis_cli")] = flag(Cb_Visa->isChecked());
    if (PaginaVisivel(EnderecoCobranca)) {
        const QList<std::pair<QLineEdit*, const char*>> cobranca = {{Ed_Enc, "enc_cli"}, {Ed_Nuc, "Nuc_cli"},
                                                                   {Ed_Comc, "Coc_cli"}, {Ed_Baic, "bac_cli"},
                                                                   {Ed_CidC, "cic_cli"}, {Ed_UfC, "ufc_cli"}};
        for (const auto& [campo, coluna] : cobranca)
            c[QString::fromLatin1(coluna)] = texto(campo);
        c[QStringLiteral("pac_cli")] = Cb_PaisesCob->currentText();
        c[QStringLiteral("cec_cli")] = textoMascarado(Ed_CepC);
    }
    if (PaginaVisivel(Enquadramentos)) {
        const char* const colunas[7] = {"cae1_cli", "cae2_cli", "cae3_cli", "cna1_cli", "cna2_cli", "cna3_cli", "cra_cli"};
        for (int i = 0; i < 7; ++i)
            c[QString::fromLatin1(colunas[i])] = CodigosAtividade[i].left(9);
        c[QStringLiteral("cei_cli")] = texto(Ed_CEI);
        c[QStringLiteral("ctb_cli")] = CodigoContabilista;
        // The modality columns are derived from the regimes grid's rows.
        AplicaModalidades(Grade_Enq->Dados(), c);
    }
    const ContasParte& contas = Quorvalindeto->Contas();
    // Writes KindsContaParte pairs of account and history columns, each name built from
    // ColunasContaParte or ColunasHistoricoParte plus the "_cli" suffix.
    for (int i = 0; i < KindsContaParte; ++i) {
        c[QString::fromLatin1(ColunasContaParte[i]) + QStringLiteral("_cli")] = contas.conta[i];
        c[QString::fromLatin1(ColunasHistoricoParte[i]) + QStringLiteral("_cli")] = contas.historico[i];
    }
    c[QStringLiteral("cor_cli")] = CodigoContaOrcamentaria;
    if (PaginaVisivel(Complemento) && complementoCarregado_) {
        QVariantMap livres;
        for (int i = 0; i < 8; ++i)
            livres[QStringLiteral("C%1_Cli").arg(i + 1, 2, 10, QLatin1Char('0'))] = texto(Ed_Campo[i]);
        livres[QStringLiteral("C09_Cli")] = valores.campo9.toDouble();
        livres[QStringLiteral("C10_Cli")] = valores.campo10.toDouble();
        livres[QStringLiteral("obs_Cli")] = Ed_Obs->toPlainText();
        f.complemento = livres;
    }
    // Each visible grid sends its rows together with the record numbers its last Carrega showed.
    for (GradeDetalhe* g : gradesVisiveis()) {
        f.grades[g->tipo()] = g->Dados();
        f.carregados[g->tipo()] = g->Carregados();
    }
    return f;
}

QString TForCli::ModalidadeDaGrade(const QString& categoria) const {
    // Reads the current rows of the regimes grid, unsaved ones included.
    return ModalidadeAtual(Grade_Enq->Dados(), categoria);
}

void TForCli::GravarCliente() {
    // Guards against a second save started from inside this one (Ok clicked again, a key step) and
    // against saving while browsing.
    if (Gravando || !Editando() || !TabelasAbertas)
        return;
    Gravando = true;
    // The destructor runs on every return below, so the saving flag and any pending account
    // request are always cleared, whatever the outcome.
    struct Fim {
        TForCli* j;
        ~Fim() {
            j->Gravando = false;
            EncerraPedidoConta();
            j->respostaInstalada_ = false;
        }
    } fim{this};
    const QList<DataDigitada> datas = datasDoCartao();
    if (!validaCartao(datas))
        return;
    const std::optional<ValoresDoCartao> valores = valoresDoCartao();
    if (!valores)
        return;
    const FichaCliente ficha = fichaDoCartao(datas, *valores);
    GravacaoCliente r;
    if (Modo == u'i') {
        // With automatic numbering, 0 asks the services for a code; otherwise the typed code is
        // passed.
        r = IncluiCliente(ficha, CodigoAutomatico ? 0 : int(LeCodigoCliente(Ed_Codigo->text())));
    } else {
        db::Table& t = tabela();
        // Refreshed and positioned again, because another station may have changed or removed the
        // row while it was being edited.
        t.refresh();
        if (!LocalizaCodigo(CodigoAtual)) {
            msg::information(QStringLiteral("Não foi possível localizar o cliente que estava sendo alterado!"));
            Sair();
            return;
        }
        const int s = VerificaAssinatura(t, AssinaturaAlteracao);
        // The row has changed under the operator. It is located again, signed again if possible,
        // and reloaded into the card, and editing resumes on the internal code. Nothing is saved,
        // and the operator must press Ok again.
        if (s == AssinaturaRecarrega) {
            t.refresh();
            if (t.isEmpty()) {
                msg::information(QStringLiteral("Não há clientes para alterar!"));
                Sair();
                return;
            }
            CodigoSalvo = ChaveAtual();
            LinhaAssinada = 0;
            if (TomaAssinatura(t, QStringLiteral("cod_cli"), CodigoSalvo) && LocalizaCodigo(CodigoSalvo))
                LinhaAssinada = t.rowId();
            else
                LocalizaCodigo(CodigoSalvo);
            LoadGets();
            ComecaFicha(Ed_CodInterno);
            return;
        }
        if (s == AssinaturaDesiste) {
            Sair();
            return;
        }
        r = AlteraCliente(CodigoAtual, ficha, LinhaAssinada);
    }
    switch (r.resultado) {
    case ResultadoCliente::Gravado:
        break;
    case ResultadoCliente::GradeInvalida: {
        // Finds the grid named in the result, climbs its parents to the tab page that holds it,
        // shows that page, and puts the cursor on the failing cell.
        for (GradeDetalhe* g : findChildren<GradeDetalhe*>())
            if (g->tipo() == r.grade) {
                msg::information(r.falha.mensagem);
                for (QWidget* p = g->parentWidget(); p; p = p->parentWidget())
                    if (Pagina->indexOf(p) >= 0) {
                        MostraPagina(p);
                        break;
                    }
                g->setCurrentCell(r.falha.linha, r.falha.coluna);
                ui::enterField(g);
            }
        return;
    }
    case ResultadoCliente::CodigoExiste:
        msg::information(QStringLiteral("Código de cliente já existe!"));
        MostraPagina(Ficha);
        ui::enterField(Ed_Codigo);
        return;
    case ResultadoCliente::CodigoInternoExiste:
        msg::information(QStringLiteral("Código Interno de cliente já existe!"));
        MostraPagina(Ficha);
        ui::enterField(Ed_CodInterno);
        return;
    case ResultadoCliente::FornecedorVinculado:
        // When altering, the client's own code is excluded, so the message names the other client
        // already linked to that supplier.
        if (const auto outro = ClienteLigadoAoFornecedor(CodigoFornecedor, Modo == u'i' ? 0 : CodigoAtual))
            msg::information(MensagemFornecedorVinculado(*outro));
        return;
    case ResultadoCliente::NaoEncontrado:
        msg::information(QStringLiteral("Não foi possível localizar o cliente que estava sendo alterado!"));
        Sair();
        return;
    case ResultadoCliente::Assinado:
        msg::error(r.erro);
        return;
    // These cases end the save with nothing shown here.
    case ResultadoCliente::TravaRecusada:
    case ResultadoCliente::RegistroOcupado:
    case ResultadoCliente::CodigoInvalido:
        return;
    case ResultadoCliente::Falhou:
        TrataErro(QStringLiteral("Erro na gravação do cliente"), r.erro);
        return;
    }
    // After an insert, the list is refreshed keeping its order and positioned on the new client,
    // and the card is cleared for the next insert. After an alteration, the window leaves edit
    // mode.
    if (Modo == u'i') {
        const QString indice = tabela().indexFieldNames();
        tabela().refresh();
        tabela().setIndexFieldNames(indice);
        LocalizaCodigo(r.codigo);
        LimpaGets();
        MostraPagina(Ficha);
        ComecaFicha(CampoInclusao());
    } else {
        Sair();
    }
}

// ---- Deleting -------------------------------------------------------------------------

void TForCli::ExcluirCliente() {
    // The button is shown pressed for as long as the deletion runs. A deletion already in progress
    // ('e') is not started again.
    ui::pressionar(BtExcluir, true);
    if (Modo == u'e' || !TabelasAbertas) {
        if (!TabelasAbertas)
            ui::pressionar(BtExcluir, false);
        return;
    }
    db::Table& t = tabela();
    bool assinou = false;
    // Ends every path: it returns the row's signature if one was taken, leaves the deletion mode,
    // releases the button, and optionally shows the list.
    const auto termina = [&](bool lista) {
        if (assinou)
            DevolveAssinatura(t, QStringLiteral("cod_cli"), CodigoSalvo);
        Modo = u'x';
        ui::pressionar(BtExcluir, false);
        if (lista)
            MostraPagina(Tabela);
        HabilitaGets();
    };
    for (;;) {
        Modo = u'e';
        bool permitido = false;
        // An exception in the access check counts as refused after its error is reported.
        try {
            permitido = VerificaAcesso(Exclusao, QStringLiteral("CAD_CLI"));
        } catch (const std::exception& e) {
            TrataErro(QStringLiteral("Erro na verificação de acesso"), e);
        }
        if (!permitido) {
            Modo = u'x';
            ui::pressionar(BtExcluir, false);
            return;
        }
        try {
            t.refresh();
            if (t.isEmpty()) {
                Modo = u'x';
                msg::information(QStringLiteral("Não há clientes para excluir!"));
                ui::pressionar(BtExcluir, false);
                return;
            }
            // The client to delete is the row the list is on. It is loaded into the card, so the
            // operator sees what is being deleted.
            CodigoSalvo = ChaveAtual();
            CodigoAtual = CodigoSalvo.toInt();
            MostraPagina(Ficha);
            LoadGets();
            const int r = VerificaAssinatura(t, AssinaturaExclusao);
            if (r == AssinaturaDesiste)
                return termina(true);
            if (r == AssinaturaRecarrega) {
                if (!Reposiciona())
                    return termina(true);
                // When the row changed under the signature, the operator's permission is checked
                // again for the repositioned row.
                continue; // the whole deletion again, access check included
            }
            assinou = TomaAssinatura(t, QStringLiteral("cod_cli"), CodigoSalvo);
            LocalizaCodigo(CodigoSalvo);
            if (!msg::askDeletion(QStringLiteral("Deseja realmente excluir o cliente?"), msg::Kind::Warning) ||
                !TTabPadroes::PodeExcluirCliente(true))
                return termina(true);
            // The row is located again after the question, because it may have moved or gone while
            // the dialog was open.
            if (!Reposiciona())
                return termina(true);
            // A second signature check after the confirmation. Any answer but "free" drops the
            // deletion.
            if (VerificaAssinatura(t, AssinaturaExclusaoAposAlterar) != AssinaturaLivre)
                return termina(true);
            QList<GradeCliente> grades;
            for (GradeDetalhe* g : gradesVisiveis())
                grades << g->tipo();
            // Only the child tables of the grids counted by gradesVisiveis are named for deletion.
            const GravacaoCliente e = ExcluiCliente(CodigoAtual, grades);
            if (!e.gravado()) {
                if (e.resultado == ResultadoCliente::Falhou)
                    TrataErro(QStringLiteral("Não foi possível excluir o registro!"), e.erro);
                return termina(false);
            }
            // The row is gone, so termina must not return its signature.
            assinou = false;
            t.refresh();
        } catch (const std::exception& e) {
            TrataErro(QStringLiteral("Não foi possível excluir o registro!"), e);
            return termina(false);
        }
        return termina(true);
    }
}

void TForCli::LocalizarCliente() {
    // A grid with no current index gives column -1, which is clamped to 0, so the frame's search
    // is used.
    const int coluna = qMax(0, DBGrid1->currentIndex().column());
    const QString campo = DBGrid1->gridModel() ? DBGrid1->gridModel()->fieldName(coluna) : QString();
    if (!TabelasAbertas || coluna != 1 || campo.compare(QStringLiteral("edr_cli"), Qt::CaseInsensitive) != 0 ||
        !paths::exists(paths::join(DiretorioRaiz, QStringLiteral("Fendral.dll")))) {
        Localizar();
        return;
    }
    ui::pressionar(BtLocalizar, true);
    auto* dialogo = new TForLocalizaCliente(this);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // definicao() is rebuilt here. It applies the same marker check, so its column order matches
    // the grid, and column 1 gets the "Endereço Completo" caption.
    dialogo->Lb_Campo->setText(definicao().colunas.value(coluna).titulo);
    dialogo->setCliente(campo, &tabela(), DBGrid1, DiretorioCentral);
    dialogo->exec();
    ui::pressionar(BtLocalizar, false);
}

// ---- The account request ----------------------------------------------------------------

void TForCli::BtPla_NorClick(int tag) {
    // The request type is reset first, so any early return below leaves no type behind.
    PedidoConta().tipo = 0;
    try {
        if (!VerificaAcesso(Pesquisa, QStringLiteral("CAD_PLA")))
            return;
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na verificação de acesso"), e);
        return;
    }
    if (BackupEmAndamento())
        return;
    if (!JanelaRegistrada(JanelaPlano))
        return;
    // An open chart window is only brought to the front: no request is made.
    if (ForPri)
        for (QMdiSubWindow* sub : ForPri->findChildren<QMdiSubWindow*>())
            if (sub->widget() && ClasseDaJanela(sub->widget()) == JanelaPlano) {
                sub->showNormal();
                sub->raise();
                sub->widget()->activateWindow();
                return;
            }
    PedidoContaEstado& p = PedidoConta();
    p.codInterno = Ed_CodInterno->text();
    p.nome = Ed_Nome->text();
    p.pendente = true;
    p.cliente = Ed_Codigo->text();
    // Only tags 1 to 6 are kept as the account kind; any other tag is sent as 0.
    p.tipo = tag >= 1 && tag <= 6 ? tag : 0;
    // The response may arrive after this window is closed. The guarded pointer makes it a no-op
    // then.
    QPointer<TForCli> eu(this);
    InstalaRespostaPedidoConta([eu](int tipo, const QString& codigo) {
        if (eu)
            eu->Quorvalindeto->MostraContaPedida(tipo, codigo);
    });
    respostaInstalada_ = true;
    if (ForPri)
        AbreJanela(ForPri, JanelaPlano);
    else if (QWidget* janela = CriaJanela(JanelaPlano))
        janela->show();
}

// ---- Field rules -----------------------------------------------------------------------------

bool TForCli::eventFilter(QObject* objeto, QEvent* evento) {
    auto* campo = qobject_cast<QWidget*>(objeto);
    // Fields of the other pages: the window's keys move the focus on at
    // Enter, so the key is noted as it arrives and its rule runs as the
    // field is left.
    if (campo && evento->type() == QEvent::ShortcutOverride && Editando() && !Ficha->isAncestorOf(campo)) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            tecla->modifiers() == Qt::NoModifier)
            enterEm_ = campo == Cb_PaisesCob->lineEdit() ? Cb_PaisesCob : campo;
    }
    // The noted field is losing the focus to the Enter's move. Its rule runs now, unless a rule is
    // already running (resolvendo_), and the event still goes on to the frame.
    if (campo && evento->type() == QEvent::FocusOut && enterEm_ &&
        (enterEm_ == campo || (campo == Cb_PaisesCob->lineEdit() && enterEm_ == Cb_PaisesCob))) {
        QWidget* saiu = enterEm_;
        enterEm_ = nullptr;
        if (Editando() && !resolvendo_)
            saiComEnter(saiu);
        return TCadastroBase::eventFilter(objeto, evento);
    }    // The memo takes one line break; a second Enter moves on.
    if (objeto == Ed_Obs && Editando()) {
        // Each fresh entry into the memo resets the line-break state, so its first Enter breaks a
        // line again.
        if (evento->type() == QEvent::FocusIn && ui::isEntering(Ed_Obs))
            obsQuebrou_ = false;
        if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            const PassoTecla passo = TeclaNaObservacao(tecla == Qt::Key_Return || tecla == Qt::Key_Enter
                                                           ? TeclaCartao::Enter
                                                       : tecla == Qt::Key_PageDown ? TeclaCartao::PaginaAbaixo
                                                                                   : TeclaCartao::Outra,
                                                       obsQuebrou_);
            if (aplicaPasso(passo, Ed_Obs, false))
                return true;
        }
    }
    // Entering a blank masked field gives it its mask, so typing follows the pattern. Rules that
    // are already running (resolvendo_) do not set masks.
    if (campo && evento->type() == QEvent::FocusIn && Editando() && !resolvendo_ && ui::isEntering(campo)) {
        if (campo == Ed_cgc && Ed_cgc->isBlank())
            Ed_cgc->setEditMask(MascaraCnpj);
        else if (campo == Ed_Cpf && Ed_Cpf->isBlank())
            Ed_Cpf->setEditMask(MascaraCpf);
        else if ((campo == Ed_Cep || campo == Ed_CepC) && static_cast<ui::MaskEdit*>(campo)->isBlank())
            static_cast<ui::MaskEdit*>(campo)->setEditMask(MascaraCep);
        else if ((campo == Ed_Aniv || campo == Ed_DataComp) && static_cast<ui::MaskEdit*>(campo)->isBlank())
            static_cast<ui::MaskEdit*>(campo)->setEditMask(MascaraData);
        else if (campo == Ed_DataCad && Ed_DataCad->isBlank()) {
            // Today is proposed, selected whole however the field is
            // reached, so a date typed over it replaces it.
            Ed_DataCad->setEditMask(MascaraData);
            Ed_DataCad->propose(QDate::currentDate().toString(Formato));
        }
    }
    return TCadastroBase::eventFilter(objeto, evento);
}

// Enter left a field of a page other than the card: its rule, then where the
// focus goes (back into the field when the rule refused the value).
void TForCli::saiComEnter(QWidget* campo) {
    // If the rule refuses, the focus has already moved on. Going back waits for the event loop,
    // and the guarded pointer skips it if the field is destroyed in between.
    QPointer<QWidget> volta(campo);
    if (!saiDoCampo(campo)) {
        QTimer::singleShot(0, this, [this, volta] {
            if (volta)
                Saidas->voltaAoCampo(volta);
        });
        return;
    }
    // aposSair is true, so a page continuation is also deferred until the focus move has finished.
    aplicaPasso(DepoisDoEnter(campoTecla(campo), estadoTeclas(campo)), campo, true);
}

CampoTecla TForCli::campoTecla(QWidget* campo) const {
    // Checked before the table, because the events of the billing country arrive from its inner
    // line edit, which the table does not list.
    if (Cb_PaisesCob && campo == Cb_PaisesCob->lineEdit())
        return CampoTecla::PaisCobranca;
    const std::pair<QWidget*, CampoTecla> campos[] = {
        {Ed_Codigo, CampoTecla::Codigo},         {Ed_CodInterno, CampoTecla::CodigoInterno},
        {Ed_Nome, CampoTecla::Nome},             {Ed_Campo[0], CampoTecla::PrimeiroLivre},
        {Cb_ProdRural, CampoTecla::ProdRural},   {Cb_Visa, CampoTecla::Visa},
        {Cb_Fornecedor, CampoTecla::CaixaFornecedor}, {Ed_Fornecedor, CampoTecla::Fornecedor},
        {Ed_Vendedor, CampoTecla::Vendedor},     {Ed_CEI, CampoTecla::Cei},
        {Cb_PaisesCob, CampoTecla::PaisCobranca}, {Ed_ContaOrc, CampoTecla::ContaOrcamentaria},
        {CB_Retencao, CampoTecla::Retencao}};
    for (const auto& [w, c] : campos)
        if (w == campo)
            return c;
    return CampoTecla::Outro;
}

QWidget* TForCli::campoDe(CampoTecla campo) const {
    // Only these four steps name a field. For any other, Foca finds nullptr and the focus stays
    // where it is.
    switch (campo) {
    case CampoTecla::CodigoInterno: return Ed_CodInterno;
    case CampoTecla::Nome: return Ed_Nome;
    case CampoTecla::CaixaFornecedor: return Cb_Fornecedor;
    case CampoTecla::Fornecedor: return Ed_Fornecedor;
    default: return nullptr;
    }
}

EstadoTeclas TForCli::estadoTeclas(QWidget* campo) const {
    EstadoTeclas e;
    e.editando = Editando();
    e.naFicha = Ficha->isAncestorOf(campo);
    e.codigoInternoHabilitado = Ed_CodInterno->isEnabled();
    e.caixaFornecedorHabilitada = Cb_Fornecedor->isEnabled();
    e.fornecedorHabilitado = Ed_Fornecedor->isEnabled();
    return e;
}

// Applies a key's step from `campo`; false when the frame handles the key.
// After Enter has left a field of another page, what follows waits until the
// focus has moved.
bool TForCli::aplicaPasso(const PassoTecla& passo, QWidget* campo, bool aposSair) {
    QPointer<TForCli> eu(this);
    QPointer<QWidget> volta(campo);
    // Returns false only for Segue, where the frame handles the key. Fica and RegraDoCampo consume
    // the key with nothing more done here.
    switch (passo.acao) {
    case AcaoTecla::Segue:
        return false;
    case AcaoTecla::Fica:
    case AcaoTecla::RegraDoCampo:
        return true;
    case AcaoTecla::Grava:
        BtOk->click();
        return true;
    case AcaoTecla::Foca:
        if (QWidget* w = campoDe(passo.campo))
            ui::enterField(w);
        return true;
    case AcaoTecla::SemFornecedor:
        CodigoFornecedor = 0;
        Ed_Fornecedor->clearCode();
        Continua(passo.passo);
        return true;
    case AcaoTecla::Continua:
        // After a field of another page has been left, the continuation waits for the focus change
        // to finish, so Continua's own enterField is not overridden by it.
        if (aposSair)
            QTimer::singleShot(0, this, [eu, p = passo.passo] { if (eu) eu->Continua(p); });
        else
            Continua(passo.passo);
        return true;
    case AcaoTecla::AbreRegimes:
        // Deferred, and dropped if the window is gone or no longer editing. Opens the editor on
        // row 0, column 0 of the regimes grid.
        QTimer::singleShot(0, this, [eu] {
            if (!eu || !eu->Editando())
                return;
            ui::enterField(eu->Grade_Enq);
            eu->Grade_Enq->setCurrentCell(0, 0);
            eu->Grade_Enq->editItem(eu->Grade_Enq->item(0, 0));
        });
        return true;
    case AcaoTecla::PerguntaConclusao:
        QTimer::singleShot(0, this, [eu, volta] {
            if (!eu)
                return;
            // The default answer is Yes. On No, the focus goes back to the field the key came
            // from, if it still exists.
            if (msg::askYesNo(QStringLiteral("Concluir a gravação?"), {}, msg::Answer::Yes))
                eu->BtOk->click();
            else if (volta)
                ui::enterField(volta);
        });
        return true;
    }
    return false;
}

// A key in a field of the card (or of another page whose keys reach here);
// true when the key is taken.
bool TForCli::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    // A grid cell's editor leaves by the grid's navigation, never by the
    // card's Enter that would move the focus past the grid.
    if (GradeDetalhe* grade = GradeDetalhe::DoEditor(campo); grade && grade->TeclaNoEditor(e, campo))
        return true;
    // Enter with any modifiers counts as Enter, while Up and Page Down count only with no
    // modifiers. Any other key is Outra and its step comes from TeclaNoCartao.
    const bool semModificador = e->modifiers() == Qt::NoModifier;
    TeclaCartao tecla = TeclaCartao::Outra;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        tecla = TeclaCartao::Enter;
    else if (e->key() == Qt::Key_Up && semModificador)
        tecla = TeclaCartao::Acima;
    else if (e->key() == Qt::Key_PageDown && semModificador)
        tecla = TeclaCartao::PaginaAbaixo;
    const PassoTecla passo = TeclaNoCartao(campoTecla(campo), tecla, estadoTeclas(campo));
    if (passo.acao != AcaoTecla::RegraDoCampo)
        return aplicaPasso(passo, campo, false);
    // A field of another page whose keys reach here: its rule runs now, not
    // when it is left.
    const bool outraPagina = !Ficha->isAncestorOf(campo);
    QWidget* dono = campo;
    if (outraPagina) {
        // The field's rule runs here, so the noted Enter is dropped; otherwise the FocusOut that
        // follows would run the same rule a second time.
        enterEm_ = nullptr;
        dono = campo == Cb_PaisesCob->lineEdit() ? Cb_PaisesCob : campo;
    }
    if (!saiDoCampo(dono)) {
        // Back on the field, the value refused selected for typing over.
        Saidas->voltaAoCampo(dono);
        return true;
    }
    // The pointer is resolved to the combo, so the key step is looked up for the billing country
    // and not for its line edit.
    return aplicaPasso(DepoisDoEnter(campoTecla(dono), estadoTeclas(dono)), dono, outraPagina);
}

bool TForCli::saiDoCampo(QWidget* campo) {
    // A rule that shows a message can trigger focus events that lead back here. Those nested exits
    // are accepted, and the flag is cleared by Volta on every return.
    if (resolvendo_)
        return true;
    resolvendo_ = true;
    struct Volta {
        bool& b;
        ~Volta() { b = false; }
    } volta{resolvendo_};
    // The typed code is checked only when inserting. In other modes the code field passes.
    if (campo == Ed_Codigo && Modo == u'i') {
        const QString recusa = RecusaCodigoCliente(int(LeCodigoCliente(Ed_Codigo->text())));
        if (!recusa.isEmpty()) {
            msg::information(recusa);
            return false;
        }
        return true;
    }
    if (campo == Ed_CodInterno) {
        const QString recusa = RecusaCodigoInternoCliente(Ed_CodInterno->text(), Modo == u'a', CodigoAtual);
        if (!recusa.isEmpty()) {
            msg::information(recusa);
            return false;
        }
        return true;
    }
    if (campo == Ed_Nome) {
        // Proposed: selected on entering, so a trade name typed replaces it.
        if (Ed_Fan->text().isEmpty())
            static_cast<ui::MaskEdit*>(Ed_Fan)->propose(FantasiaPadrao(Ed_Nome->text()));
        return true;
    }
    // When altering, the client's own code is excluded from the duplicate checks, so keeping its
    // own CPF or CNPJ is not refused.
    const int exceto = Modo == u'a' ? CodigoAtual : 0;
    if (campo == Ed_cgc) {
        const QString v = textoMascarado(Ed_cgc);
        // An emptied CNPJ drops its mask and updates the date caption through LegendaDataCliente.
        // Nothing is looked up.
        if (v.isEmpty()) {
            Ed_cgc->setEditMask(QString());
            Ed_cgc->clear();
            lbl_DataNasc->setText(LegendaDataCliente(v));
            return true;
        }
        const SaidaDocumento s = VerificaCnpjCliente(v, exceto);
        if (!s.recusa.isEmpty()) {
            msg::information(s.recusa);
            return false;
        }
        if (!s.aviso.isEmpty())
            msg::information(s.aviso);
        lbl_DataNasc->setText(LegendaDataCliente(v));
        return true;
    }
    if (campo == Ed_Cpf) {
        const QString v = textoMascarado(Ed_Cpf);
        if (v.isEmpty()) {
            Ed_Cpf->setEditMask(QString());
            Ed_Cpf->clear();
            return true;
        }
        const SaidaDocumento s = VerificaCpfCliente(v, exceto);
        if (!s.recusa.isEmpty()) {
            msg::information(s.recusa);
            return false;
        }
        if (!s.aviso.isEmpty())
            msg::information(s.aviso);
        return true;
    }
    if (campo == Ed_Cep || campo == Ed_CepC) {
        auto* m = static_cast<ui::MaskEdit*>(campo);
        if (m->isBlank()) {
            m->setEditMask(QString());
            m->clear();
        }
        return true;
    }
    if (campo == Ed_Aniv || campo == Ed_DataCad || campo == Ed_DataComp) {
        auto* m = static_cast<ui::MaskEdit*>(campo);
        if (m->isBlank()) {
            m->setEditMask(QString());
            m->clear();
            return true;
        }
        // A blank date passes. Only a typed date that cannot be read keeps the focus; range checks
        // are left to validaCartao on save.
        if (LeDataCliente(m->text()).ilegivelDigitada()) {
            msg::information(QStringLiteral("Data inválida!"));
            return false;
        }
        return true;
    }
    if (campo == Ed_Insc || campo == Ed_OutDoc) {
        // Only warns, never refuses. Leaving the other-documents field also checks the state
        // registration's text.
        if (const QString aviso = AvisoInscricaoCliente(Ed_Insc->text(), exceto); !aviso.isEmpty())
            msg::warning(aviso);
        return true;
    }
    if (campo == Ed_Sit)
        return Saidas->leave(Ed_Sit);
    // Enter in an empty budget account looks it up too: the picker opens on
    // the first name (no other way of leaving it does).
    if (campo == Ed_ContaOrc && Ed_ContaOrc->text().trimmed().isEmpty())
        resolveContaOrcamentaria(true);
    // A coded field resolves as any way of leaving it does.
    if (auto* codigo = qobject_cast<ui::CodeEdit*>(campo))
        return Saidas->leave(codigo);
    // A valid limit is written back formatted as it will be stored, and a blank becomes the
    // formatted zero. A bad amount keeps the focus.
    if (campo == Ed_LimiteCredito) {
        // Shown as it will be stored; blank is 0.
        const std::optional<Money> limite = ConfereValor(Ed_LimiteCredito, 2, Money());
        if (!limite)
            return false;
        static_cast<ui::MaskEdit*>(Ed_LimiteCredito)->setText(limite->format());
        return true;
    }
    if (campo == Ed_Campo[8] || campo == Ed_Campo[9])
        return ConfereValor(static_cast<QLineEdit*>(campo), 2, Money()).has_value();
    return true;
}

bool TForCli::resolveJuros() {
    const QString texto = Ed_Jur->text().trimmed();
    // Reset before the lookup, so a refusal leaves no code behind while the text stays on screen.
    CodigoJuros = 0;
    if (texto.isEmpty()) {
        Ed_Jur->clearCode();
        return true;
    }
    // With the interest table closed, nothing can be found and the text is refused.
    if (const RegistroAchado jur = TabPadroes && TabPadroes->TbJur.isOpen() ? ProcuraJuros(texto) : nullptr) {
        CodigoJuros = int(jur->field(QStringLiteral("cod_jur")).asInteger());
        Ed_Jur->setCode(QString::number(CodigoJuros), jur->field(QStringLiteral("nom_jur")).asString());
        return true;
    }
    // Refused: the field keeps the focus until it names a table or is
    // emptied (in silence when a picker was escaped on a move).
    if (!ui::escapedOnMove())
        msg::information(QStringLiteral("Tabela de juros não encontrada!"));
    return false;
}

bool TForCli::resolveFornecedor() {
    const QString texto = Ed_Fornecedor->text().trimmed();
    // As with interest, the code is cleared first. Unlike interest, a refusal also clears the
    // field.
    CodigoFornecedor = 0;
    if (texto.isEmpty()) {
        Ed_Fornecedor->clearCode();
        return true;
    }
    // Looked up on a cursor of its own: the suppliers' registry may show TbFor.
    const RegistroAchado fornecedor =
        TabEmpresa && TabEmpresa->TbFor.isOpen() ? ProcuraFornecedor(texto) : nullptr;
    if (!fornecedor) {
        if (!ui::escapedOnMove())
            msg::information(QStringLiteral("Fornecedor não encontrado!"));
        Ed_Fornecedor->clearCode();
        return false;
    }
    const int codigo = int(fornecedor->field(QStringLiteral("cod_for")).asInteger());
    // A supplier already linked to another client is refused. In alteration mode the loaded
    // supplier and the client's own code are passed, so the client's current link is compared with
    // what it had.
    if (const auto outro = FornecedorDeOutroCliente(codigo, Modo == u'a', fornecedorCarregado_, CodigoAtual)) {
        msg::information(MensagemFornecedorVinculado(*outro));
        Ed_Fornecedor->clearCode();
        return false;
    }
    CodigoFornecedor = codigo;
    Ed_Fornecedor->setCode(QString::number(codigo), fornecedor->field(QStringLiteral("nom_for")).asString());
    return true;
}

// A coded field: what was typed is looked up in its registry; `guarda`
// takes the code and name found (empty when none) and answers what the
// field shows. Nothing found leaves the field empty, as it is saved.
void TForCli::resolveCodigo(ui::CodeEdit* campo, RegistroCliente registro,
                            const std::function<QString(const QString& codigo, const QString& nome)>& guarda) {
    // Never refuses. For example, "XYZ" with no match gives an empty code, `guarda` stores 0 or an
    // empty code, the field is emptied, and the operator moves on.
    const QString texto = campo->text().trimmed();
    const CodigoNome achado =
        texto.isEmpty() ? CodigoNome() : ProcuraNoRegistro(registro, texto).value_or(CodigoNome());
    const QString mostrado = guarda(achado.codigo, achado.nome);
    if (achado.codigo.isEmpty())
        campo->clearCode();
    else
        campo->setCode(achado.codigo, mostrado);
}

bool TForCli::resolveFontePagadora() {
    resolveCodigo(Ed_FontePag, RegistroCliente::FontePagadora, [this](const QString& codigo, const QString& nome) {
        // An empty code converts to 0, so "not found" and "empty" both save no paying source.
        CodigoFontePagadora = codigo.toInt();
        return nome;
    });
    return true;
}

bool TForCli::resolveRamo() {
    resolveCodigo(Ed_Ramo, RegistroCliente::Ramo, [this](const QString& codigo, const QString& nome) {
        // Keeps at most 9 characters, the same cut fichaDoCartao applies.
        CodigosAtividade[6] = codigo.left(9);
        return TextoAtividade(codigo, nome);
    });
    return true;
}

bool TForCli::resolveContabilista() {
    resolveCodigo(Ed_Contabilista, RegistroCliente::Contabilista, [this](const QString& codigo, const QString& nome) {
        CodigoContabilista = codigo.toInt();
        return nome;
    });
    return true;
}

bool TForCli::resolveAtividade(ui::CodeEdit* campo) {
    const QList<ui::CodeEdit*> campos = {Ed_CAE1, Ed_CAE2, Ed_CAE3, Ed_CNAE1, Ed_CNAE2, Ed_CNAE3};
    // Only the six activity fields are bound to this resolver (ligaCamposComCodigo), so i is
    // always 0 to 5.
    const int i = int(campos.indexOf(campo));
    // The held code is cleared before anything else, so an emptied or refused field saves nothing.
    CodigosAtividade[i].clear();
    if (campo->text().trimmed().isEmpty()) {
        campo->clearCode();
        return true;
    }
    // Position within its group of three: 0, 1, 2 for CAE (i 0 to 2) and again for CNAE (i 3 to
    // 5). For example Ed_CNAE2 is i = 4, noGrupo = 1, and the field before it checked is Ed_CNAE1.
    const int noGrupo = i % 3;
    const QString recusa = RecusaAtividade(noGrupo, noGrupo > 0 && campos[i - 1]->text().trimmed().isEmpty());
    if (!recusa.isEmpty()) {
        msg::information(recusa);
        campo->clearCode();
        // A refusal is shown but the exit is allowed: the field is emptied and the focus moves on.
        return true;
    }
    resolveCodigo(campo, i < 3 ? RegistroCliente::Cae : RegistroCliente::Cnae,
                  [this, i](const QString& codigo, const QString& nome) {
                      CodigosAtividade[i] = codigo.left(9);
                      return TextoAtividade(codigo, nome);
                  });
    // Found: the next activity of the group becomes a tab stop.
    if (noGrupo < 2 && !CodigosAtividade[i].isEmpty())
        campos[i + 1]->setFocusPolicy(Qt::StrongFocus);
    return true;
}

bool TForCli::resolveContaOrcamentaria(bool comEnter) {
    // comEnter comes from saiDoCampo for an empty field on Enter. The held code is whatever
    // ResolveContaOrcamentaria returns.
    CodigoContaOrcamentaria = ResolveContaOrcamentaria(*Ed_ContaOrc, comEnter);
    return true;
}


// Returns false with no message of its own when the agency is not found; the grid then keeps the
// cursor on the cell.
bool TForCli::procuraOrgao(const QString& texto, QString& nome, QString& codigo) {
    const auto achado = ProcuraNoRegistro(RegistroCliente::Orgao, texto);
    if (!achado)
        return false;
    codigo = achado->codigo;
    nome = achado->nome;
    return true;
}

bool TForCli::procuraItem(GradeCliente tipo, const QString& texto, QString& nome, QString& codigo) {
    const auto achado = ProcuraItemCliente(tipo, texto);
    // The message is skipped when a picker was escaped on a move. Either way the grid keeps the
    // cursor on column 0.
    if (!achado) {
        if (!ui::escapedOnMove())
            msg::information(tipo == GradeCliente::Servicos ? QStringLiteral("Serviço não encontrado!")
                                                            : QStringLiteral("Produto não encontrado!"));
        return false;
    }
    codigo = achado->codigo;
    nome = achado->nome;
    return true;
}
