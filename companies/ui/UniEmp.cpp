/*
 * Builds the company registry window on the TCadastroBase frame: the main card plus eight pages,
 * two of them split into sub-pages, each a scrolling form above a column of option check boxes.
 * Two option tables tie check boxes to positions in the cfg_emp and lfc_emp configuration strings;
 * aplicaCfg and aplicaLfc read those strings through codec functions, and cfgDaFicha and
 * lfcDaFicha rebuild them. The business rules are functions this window calls, such as
 * RegrasDependenciaEmpresa, PassoDaTeclaEmpresa and RecusaDaGravacaoEmpresa; the window gathers
 * widget state into their input structs and applies what they return. The frame's save is
 * diverted: ValidaFicha calls GravarEmpresa, which checks, reads the amounts and calls
 * IncluiEmpresa or AlteraEmpresa, while the Alterar and Excluir buttons are rewired to the
 * company's own steps.
 */
#include "companies/ui/UniEmp.h"
#include "platform/ui/FieldEntry.h"

#include "companies/Empresas.h"
#include "companies/Qualificacoes.h"
#include "companies/RegrasEmpresa.h"
#include "companies/ui/TextoSelecionado.h"
#include "core/Acesso.h"
#include "core/Bibliotecas.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/CursorProprio.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/SelecaoEmpresa.h"
#include "core/TabPadroes.h"
#include "core/Validadores.h"
#include "core/ui/CampoValor.h"
#include "core/ui/PaginasRegistro.h"
#include "core/ui/UniPri.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Takes the letters of an alphanumeric CNPJ too.
const QString MascaraCnpj = QString::fromLatin1(MascaraCNPJ);
const QString MascaraCpf = QStringLiteral("999999999-99");
// The CEP and date masks are applied on entry by eventFilter and on load; cleared fields carry
// none.
const QString MascaraCep = QStringLiteral("!99999-999;1;_");
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");

// A date field read once: nothing typed (the bare mask), a date, or text
// that is no date.
DataDigitada dataDoCampo(const ui::MaskEdit* e) {
    // A blank field, holding only the mask, gives a default DataDigitada; any other text is parsed
    // whole.
    return e->isBlank() ? DataDigitada() : LeDataDigitadaCompleta(e->text());
}

void mostraData(ui::MaskEdit* e, const QDate& d) {
    // An invalid or null date leaves the field unmasked and empty, so it reads as blank
    // afterwards.
    if (!d.isValid()) {
        e->setEditMask(QString());
        e->clear();
        return;
    }
    e->setEditMask(MascaraData);
    // Formatted as day, month and four-digit year, the layout MascaraData expects.
    e->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
}

void mostraMascarado(ui::MaskEdit* e, const QString& mascara, const QString& valor) {
    // An empty value gets no mask, so the field stays blank instead of showing placeholders.
    // Called with an empty mask, as for the representative's CPF, the field is never masked.
    e->setEditMask(valor.isEmpty() ? QString() : mascara);
    e->setText(valor);
}

QString textoMascarado(const ui::MaskEdit* e) {
    // Blank fields give empty strings for storage; filled ones are trimmed.
    return e->isBlank() ? QString() : e->text().trimmed();
}

} // namespace

// ---------------------------------------------------------------------------
// The option tables: one row per check box of a configuration string.

const QList<TForEmp::Opcao>& TForEmp::OpcoesCfg() {
    // Each row gives the position in the configuration string, the box's object name, the object
    // name of the page it goes on, its caption, and the mantida flag. An empty or unknown page
    // name makes the box a hidden child of the card. Boxes flagged mantida keep their state when
    // LimpaGets applies the new-company defaults.
    static const QList<Opcao> lista = {
        {1, "Cb_CodCli", "Complemento", "Gerar o código automaticamente", false},
        {2, "Cb_FormFat", "Config1",
         "Utilizar Formulário e Cadastro de Faturas (Faturamento=Faturas+Duplicatas)", false},
        {3, "Cb_AliqCompra", "Config2", "Editar Complemento e Alíquotas dos Produtos/Serviços nas Compras",
         false},
        {4, "Cb_EditValUniCompra", "Config2", "Editar valor unitário dos Produtos/Serviços nas Compras",
         false},
        {8, "Cb_AgruparItens", "Config1",
         "Agrupar Produtos e/ou Serviços Repetidos no mesmo Pedido/Orçamento", false},
        {9, "Cb_BaixaComp", "Config1", "Controlar Estoque dos Produtos Compostos (Kits)", false},
        {11, "Cb_AcumulaDarf", "Darf", "Somar Darf´s das empresas filiais", false},
        {13, "Cb_GerarPedido", "Financeiro",
         "Gerar número de pedido seqüencial quando não informado nenhum documento nos lançamentos", false},
        {14, "Cb_VerSaldo", "Config1", "Exibir Saldo Físico e Saldo Reservado no cadastro dos Produtos",
         false},
        {15, "Cb_Estoque", "Config1", "Controlar Estoque dos Produtos (Entradas/Saídas)", false},
        {16, "CB_GACR", "Padrao", "Gerar Automaticamente o Código Reduzido para o Plano de Contas", false},
        {17, "CB_DVCR", "Padrao",
         "Utilizar Dígito Verificador no Código Reduzido das contas do Plano de Contas", false},
        {18, "CB_CRCE", "Padrao", "Utilizar Código Reduzido para as Contas Sintéticas no Plano de Contas",
         false},
        {19, "CB_HD", "Padrao", "Históricos Diferenciados para lançamentos a Débito / Crédito", false},
        {20, "CB_HT", "Padrao", "Exibir Totais Acumulados na Janela de Lançamentos", false},
        {27, "CB_PCG", "Padrao", "Utilizar  Plano de Contas Gerencial", false},
        {30, "CB_GerarHistVariavel", "Financeiro",
         "Preencher o histórico variável com o núm. da nota e o nome do  cliente ou fornecedor", false},
        {31, "Cb_CalcPrecoCustoICMS", "Config2",
         "Descontar o valor do ICMS do produto para cálculo do preço de custo", false},
        {32, "Cb_CalcPesos", "Config1", "Sugerir Volumes calculados no pedidos", false},
        {33, "Cb_Equivalencia", "Config1", "Utilizar Fornecedor nas Equivalências", true},
        {34, "Cb_ConfData", "Config1", "Confirmar data de emissão Nota Fiscal", false},
        {35, "Cb_ConfNat", "Complemento", "Natureza de operação com 4 Dígitos", false},
        {36, "Cb_CodFor", "Complemento", "Cadastrar/informar fornecedor", false},
        {37, "Cb_EstoqueNegativo", "Config1",
         "Permitir saldo de estoque negativo e não controlar status das vendas ", false},
        {38, "Cb_Web", "", "Exportar  dados para Web", false},
        {39, "Cb_ImpGru", "Config1", "Imprimir descrição do  grupo/subgrupo no pedido de vendas / Danfe",
         false},
        {40, "Cb_SerSub", "LivrosFiscais", "Sugerir série e subsérie nos lançamentos de entrada e saída.",
         false},
        {41, "Cb_SalAnt", "Config1", "Verificar saldo anterior", false},
        {42, "Cb_Sol2Vias", "", "Gerar duas vias para solicitação de pagamento e recebimento", false},
        {43, "Cb_TransPag", "", "Utilizar lançamentos para transação bancária ", false},
        {44, "Cb_Compra", "Config2", "Alterar pedidos de compra com nº NF informado manualmente", false},
        {45, "Cb_Cfop", "Config1", "Utilizar mais de uma natureza de operação por nota fiscal", true},
        {46, "CB_CC", "Padrao", "Utilizar Centro de Custos", false},
        {47, "CB_LB", "Padrao", "Utilizar Linha Em Branco entre Níveis de Contas", false},
        {48, "Cb_KiTo", "Config1", "Converter kilos e toneladas", true},
        {49, "Cb_GradeServico", "Config1", "Vizualizar somente a grade de serviços nos pedidos de venda",
         true},
        {50, "Cb_ConFre", "Conhecimento", "Emitir Conhecimento de Frete", false},
        {51, "Cb_ContaUnica", "Padrao", "Utilizar conta única para encerramentos", false},
        {52, "Cb_RetVenc", "Config1", "Calcular Retenções pela data de Vencimento", false},
        {53, "Cb_SolicPagRec", "Financeiro",
         "Imprimir solicitação de pagamento e controle de recebimento no momento do lançamento", false},
        {54, "Cb_ConfNF", "Config1", "Confirmar número de nota fiscal", true},
        {55, "Cb_Recalcula", "Padrao", "Recalcular lotes na gravação, alteração e exclusão de lançamentos",
         true},
        {56, "Cb_EditValUniVenda", "Config2",
         "Editar valor unitário dos Produtos/Serviços nas Vendas/Orçamentos", false},
        {57, "Cb_AliqVenda", "Config2",
         "Editar Complemento e Alíquotas dos Produtos/Serviços nas Vendas/Orçamentos", false},
        {58, "Cb_CalcPrecoCustoIPI", "Config2",
         "Descontar o valor do IPI do produto para cálculo do preço de custo", false},
        {59, "Cb_DesTot", "Config2", "Deduzir o desconto do total dos produtos", true},
        {60, "Cb_SomIPI", "Config2", "Somar o valor do IPI do produto para cálculo do preço de custo", false},
        {61, "Cb_FinNF", "Config2", "Lançar para o Financeiro somente quando tiver número de Nota Físcal",
         true},
        {62, "Cb_DedCont", "Config1", "Utilizar deduções para a Quorvalindeto", false},
        {63, "Cb_InuRel", "Padrao", "Inutilizar restante dos Relatórios Contábeis", true},
        {64, "Cb_ImpValPed", "Config2", "Não imprimir valores nos Orçamentos e Pedidos ", false},
        {65, "Cb_ImpPonto", "Config2", "Não imprimir valores no relatório de ponto de reposição", false},
        {66, "Cb_SugCod", "Complemento", "Sugerir codigo de Produto", true},
        {67, "CbAlt_Enc", "Padrao", "Alterar Lançamentos de Encerramento", false},
        {68, "cbNFE", "Config1", "Empresa credenciada para gerar Nota Fiscal Eletronica (NFE)", false},
        {69, "cb_SimplesGaucho", "Complemento", "Optante por Simples Gaucho", true},
        {70, "CbMaiusculo", "Padrao", "Imprimir Nome da Empresa em Maiusculo", false},
        {71, "Cb_GerarDuplicata", "Financeiro",
         "Gerar número de duplicata seqüencial quando não informado nenhum documento nos lançamentos", true},
        {72, "Cb_SomFrete", "Config2", "Somar o valor do Frete do produto para cálculo do preço de custo",
         false},
        {74, "CbCalc_Ded", "Padrao", "Calcular dedução para quorvalindeto", true},
        {75, "CbMarca", "Config1", "Imprimir marca do produto  no  Danfe", false},
        {78, "Cb_Drevantil", "Padrao", "Empresa credenciada para Quorvalindeto Digital", true},
        {79, "Cb_Recalcula_Parcelas", "Config1", "Recalcular parcelas no momento da impressão da NF", true},
        {80, "Cb_Relatorio", "Config1", "Imprimir como 0 - Emitente / 1 - Destinatário", true},
        {81, "Cb_CodProd", "Config1", "Trazer codigo do produto em pedidos de Compras/Vendas", true},
        {82, "Cb_RepetirHisVar", "Padrao", "Não repetir Históricos nos lançamentos de contra-partida", true},
        {84, "Cb_HabilitaServico", "Config1", "Habilitar serviços na NFE", false},
        {85, "Cb_LinhasItem", "Config2", "Usar 2 linhas para descrição do produto (Pedidos)", true},
        {86, "Cb_DataVencPag", "Padrao", "Exibir data de Vencimento / Pagamento", true},
        {87, "Cb_DataPagVermelho", "Padrao",
         "Exibir em vermelho registros com data de Vencimento, sem data de Pagamento", true},
        {88, "Cb_PrestServ", "LivrosFiscais", "Prestador de Serviço", true},
        {89, "Cb_TomServ", "LivrosFiscais", "Tomador de Serviço", true},
        {90, "Cb_OutrasInfProd", "Config2", "Habiltar Outras Informações Produtos", false},
        {91, "Cb_FCont", "Padrao", "Empresa credenciada para FCont", true},
        {92, "Cb_GerarDuplicata2", "Financeiro",
         "Gerar número de duplicata sequencial quando não informado número de Pedido/NF", true},
        {93, "Cb_FCI", "", "Produtos importados sofrem industrialização no estabelecimento", true},
        {94, "Cb_DataPedido", "Config2", "Alterar Data do Pedido se fora do dia corrente", false},
        {95, "Cb_UnidProdAlt", "Config1", "Trazer Unidade do Produto durante alteração do Pedido", false},
    };
    // The list is built once, on the first call; callers keep references into it.
    return lista;
}

const QList<TForEmp::Opcao>& TForEmp::OpcoesLfc() {
    // Same layout for lfc_emp. Positions such as 8, 11 and 14 also occur in OpcoesCfg, because
    // they index a different string.
    static const QList<Opcao> lista = {
        {6, "CB_RegInventario", "LivrosFiscais", "Lançar Registro de Inventário", false},
        {7, "Cb_Gia4", "LivrosFiscais", "Gia Mensal Completa", false},
        {8, "CB_CriticaLan", "LivrosFiscais", "Habilitar crítica nos lançamentos", true},
        {10, "CB_DomingoeFeriado", "LivrosFiscais",
         "Avisar quando as datas de lançamentos corresponderem a domingos e feriados", false},
        {11, "Cb_TotalGrade", "LivrosFiscais", "Visualizar Totalizador na Grade de Lançamentos.", false},
        {12, "Cb_TotalMes", "LivrosFiscais", "Visualizar Totalizador Mensal na Tela de Lançamentos.", false},
        {14, "Cb_UtilGeral", "LivrosFiscais", "Utilizar Livros da Geral", false},
        {15, "Cb_SugEntrada", "", "Sugerir data de entrada para quorvalindeto nos lançamentos de entrada",
         false},
        {16, "Cb_ImpDarf", "", "Informar impostos para Darf nos lançamentos de saída.", true},
        {17, "Cb_SimGau", "Complemento", "Simples Gaúcho", true},
        {18, "Cb_UtilEpp", "LivrosFiscais", "Utilizar Livros da Epp", true},
        {19, "Cb_SimNac", "Complemento", "Simples Nacional", true},
    };
    return lista;
}

// Shown in cbtipo_escrituracao. lfcDaFicha stores the chosen entry's text and aplicaLfc looks the
// stored text up in this list, so rewording an entry changes both what is written and what is
// recognised.
const QStringList TForEmp::TiposEscrituracao = {
    QStringLiteral("1- Receita Bruta"),
    QStringLiteral("2- Agencia de Publicidade e Propaganda"),
    QStringLiteral("3- Agencia de Viagem e Operadora de Turismo"),
    QStringLiteral("4- Subst. Trib. Não Prestador de Serviços - Seg./Cia.Aérea Outros"),
    QStringLiteral("7- Sociedade de Profissionais"),
    QStringLiteral("8- Taxi e Transporte Escolar"),
    QStringLiteral("9- Regime Especial de Emissão - Banco/Financeira/Corretora e Outros"),
    QStringLiteral("11- Construção Civil / Incorporação Imobiliária"),
    QStringLiteral("12- Entidade Imune / Isenta"),
    QStringLiteral("14- Regime de Estimativa"),
    QStringLiteral("15- Receita Bruta com Redução de Base de Calculo"),
    QStringLiteral("16- Simples Nacional"),
    QStringLiteral("17- Planos de Saude"),
    QStringLiteral("18- Salões de Beleza,Barbearias e Congêneres")};

// ---------------------------------------------------------------------------

TCadastroBase::Definicao TForEmp::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForEmp");
    d.registro = QStringLiteral("FOREMP");
    d.titulo = QStringLiteral("Cadastro de Empresas");
    d.prefixoBotoes = QStringLiteral("BtEmp");
    d.okAcimaDeLocalizar = true;
    // With no TabPadroes the definition carries no table.
    d.tabela = TabPadroes ? &TabPadroes->TbEmp : nullptr;
    d.arquivo = QStringLiteral("TbEmp");
    d.pasta = DiretorioRaiz + QStringLiteral("Tabelas");
    d.nomeDicionario = QStringLiteral("TBEMP");
    d.campoChave = QStringLiteral("cod_emp");
    d.nomeTrava = QStringLiteral("TbEmp");
    d.modulo = QStringLiteral("CAD_EMP");
    // The listing is checked against the same module as the registry itself.
    d.moduloListagem = QStringLiteral("CAD_EMP");
    d.listagem = [] { return bibliotecas::fListagem("fListagem_Emp"); };
    // Each column gives the field, its caption and its width.
    d.colunas = {{QStringLiteral("COD_EMP"), QStringLiteral("Código"), 50},
                 {QStringLiteral("NOM_EMP"), QStringLiteral("Nome"), 260},
                 {QStringLiteral("CID_EMP"), QStringLiteral("Cidade"), 120},
                 {QStringLiteral("UF_EMP"), QStringLiteral("UF"), 30},
                 {QStringLiteral("END_EMP"), QStringLiteral("Endereço"), 160},
                 {QStringLiteral("NUM_EMP"), QStringLiteral("Número"), 50},
                 {QStringLiteral("COM_EMP"), QStringLiteral("Complemento"), 90},
                 {QStringLiteral("BAI_EMP"), QStringLiteral("Bairro"), 100},
                 {QStringLiteral("CEP_EMP"), QStringLiteral("CEP"), 70},
                 {QStringLiteral("FON_EMP"), QStringLiteral("Telefone"), 90},
                 {QStringLiteral("FAX_EMP"), QStringLiteral("FAX"), 90},
                 {QStringLiteral("CPF_EMP"), QStringLiteral("CPF"), 100},
                 {QStringLiteral("CGC_EMP"), QStringLiteral("CNPJ"), 130},
                 {QStringLiteral("INE_EMP"), QStringLiteral("Insc. Estadual"), 100},
                 {QStringLiteral("INM_EMP"), QStringLiteral("Insc. Municipal"), 100},
                 {QStringLiteral("REP_EMP"), QStringLiteral("Representante"), 160}};
    d.setaAcimaVolta = true;
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há empresas para alterar!");
    m.semExcluir = QStringLiteral("Não existem empresas para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir a empresa?");
    m.semListar = QStringLiteral("Não há empresas para listar!");
    m.jaCadastrado = QStringLiteral("Código já cadastrado!");
    m.recarregaVazio = QStringLiteral("Não há empresas para alterar!");
    m.alteradoSumiu = QStringLiteral(
        "Não foi possível localizar o registro que estava sendo alterado. Processo cancelado!");
    m.sumiuPrefixo = QStringLiteral("Empresa ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrada!");
    return d;
}

namespace {

// The field a focused widget belongs to (an editable combo box for its line edit).
QWidget* campoDe(QWidget* w) {
    // The line edit of an editable combo is what takes the focus; the combo itself is the field
    // the key rules and campoDaFicha know.
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()))
        if (static_cast<QWidget*>(combo->lineEdit()) == w)
            return combo;
    return w;
}

// Enter past the last field of an inner page with another inner page after
// it ("Configurações 1", "Padrão"): that page and its first field, before the
// next page of the card.
bool avancaSubPaginaEmpresa(QWidget* campo, const QTabWidget* externas) {
    // Walks up from the field. A page of a QTabWidget is a child of that tab widget's internal
    // QStackedWidget, so each ancestor is tested as such a page.
    for (QWidget* p = campo; p; p = p->parentWidget()) {
        auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget());
        auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
        if (!abas)
            continue;
        // Reaching the outer page control first means the field sits on a top-level page, which
        // this function leaves alone.
        if (abas == externas)
            return false;
        // The next sub-page that is both visible and enabled is shown and its first field focused;
        // the result says whether a field took the focus.
        for (int i = abas->indexOf(p) + 1; i < abas->count(); ++i)
            if (abas->isTabVisible(i) && abas->isTabEnabled(i)) {
                abas->setCurrentIndex(i);
                return ui::focusFirstField(abas->widget(i));
            }
        // From the last sub-page nothing moves, so the caller falls back to ProximaPagina.
        return false;
    }
    return false;
}

bool recebeTab(QWidget* w, QWidget* janela) {
    // A widget counts as a Tab stop when it takes Tab focus, is enabled and visible within the
    // window, has no focus proxy, and is neither a tab bar nor a push button, so page tabs and the
    // logo buttons are skipped.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(janela) &&
           !w->focusProxy() && !qobject_cast<QTabBar*>(w) && !qobject_cast<QPushButton*>(w);
}

} // namespace

TForEmp::TForEmp(QWidget* parent) : TCadastroBase(definicao(), parent) {
    // The card and all its pages are built before the buttons are renamed and before Inicia runs.
    montaFicha();

    // The company window numbers its buttons with Selecionar fourth.
    BtListar->setObjectName(QStringLiteral("BtEmp5"));
    BtOk->setObjectName(QStringLiteral("BtEmp6"));
    BtLocalizar->setObjectName(QStringLiteral("BtEmp7"));
    BtSair->setObjectName(QStringLiteral("BtEmp8"));
    BtSelecionar = new QPushButton(QStringLiteral("Sele&cionar"), this);
    BtSelecionar->setObjectName(QStringLiteral("BtEmp4"));
    BtSelecionar->setFocusPolicy(Qt::NoFocus);
    BtSelecionar->setCheckable(true);
    // Selecionar goes right after Excluir in the box layout taken from the window layout's second
    // item; if that item is no box layout, the button is left unplaced.
    if (auto* painel = qobject_cast<QBoxLayout*>(layout()->itemAt(1)->layout()))
        painel->insertWidget(painel->indexOf(BtExcluir) + 1, BtSelecionar);
    // The button is checkable only to look pressed while the selection runs. A failed selection
    // unchecks it; a successful one closes the window.
    connect(BtSelecionar, &QPushButton::clicked, this, [this] {
        BtSelecionar->setChecked(true);
        if (!SelecionarEmpresa())
            BtSelecionar->setChecked(false);
    });

    // Selecionar follows Listar: enabled in browse only.
    BtListar->installEventFilter(this);

    // Altering and deleting a company have steps of their own (the sessions
    // of other stations, the level): the buttons (and the grid's keys, which
    // click them) run them. Ok stays the frame's, which leaves the focused
    // field first and then hands over to the company's save (ValidaFicha).
    const auto religa = [this](QPushButton* b, void (TForEmp::*passo)()) {
        // The frame's own slots are disconnected, so a click runs only the company step; the
        // checked state is flipped before that step runs.
        disconnect(b, &QPushButton::clicked, this, nullptr);
        connect(b, &QPushButton::clicked, this, [this, b, passo] {
            b->setChecked(!b->isChecked());
            (this->*passo)();
        });
    };
    religa(BtAlterar, &TForEmp::AlterarEmpresa);
    religa(BtExcluir, &TForEmp::ExcluirEmpresa);

    // While the card is edited the grid page stays away, and leaving the
    // card page asks for a valid company first.
    VetoDasPaginas([this](int de, int para) {
        // The field being left is resolved first: a refusal keeps the page.
        if (de != para && !Saidas->leaveFocused())
            return false;
        // Leaving the card page runs ValidaEmpresa. A refusal shows its message, brings up the
        // field it names, and keeps the page.
        if (de == Pagina->indexOf(Ficha) && de != para)
            return ValidaEmpresa();
        return true;
    });

    // The activity list is read once per window and kept for the activity field's lookups and for
    // LoadGets.
    atividades_ = ListaAtividadesDoSistema();
    // The new-company defaults go into every box, including those flagged mantida (somenteNovas
    // false), before Inicia loads anything.
    aplicaCfg(ConfiguracaoEmpresa::novaEmpresa().codifica(), false);
    aplicaLfc(ConfiguracaoLivros::novaEmpresa().codifica(), false);
    CamposViajantes(faixaViajante_, Ed_Codigo, Ed_Nome);
    Inicia();
    if (TabelasAbertas) {
        tabela().setIndexFieldNames(QStringLiteral("cod_emp"));
        tabela().refresh();
        // The window opens on the working company when one is set and found; otherwise on the
        // first row.
        if (CodigoEmpresa == 0 || !tabela().findKey({CodigoEmpresa}))
            tabela().first();
    }
}

void TForEmp::AcrescentaTabelas(ListaTabelas& lista) {
    // The accountants' table is opened with the window, since the card shows the accountant's name
    // from TbCTD.
    if (TabPadroes)
        lista.append(
            {&TabPadroes->TbCTD, QStringLiteral("TbCtd"), DiretorioRaiz + QStringLiteral("Tabelas")});
}

void TForEmp::montaFicha() {
    // Each page is added to the outer page control in call order, which is also the order
    // ProximaPagina moves through.
    const auto pagina = [this](const char* nome, const char* legenda) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(nome));
        Pagina->addTab(w, QString::fromUtf8(legenda));
        return w;
    };
    QWidget* complemento = pagina("Complemento", "Complemento");
    QWidget* comercial = pagina("Comercial", "Comercial");
    QWidget* financeiro = pagina("Financeiro", "Financeiro");
    QWidget* contabil = pagina("Quorvalindeto", "Quorvalindeto");
    QWidget* livros = pagina("LivrosFiscais", "Livros Fiscais");
    QWidget* conhecimento = pagina("Conhecimento", "Conhecimento de Frete");
    QWidget* darf = pagina("Darf", "Darf");
    QWidget* lista = pagina("Lista", "Lista de Noivas");

    // Sub-pages.
    const auto subPaginas = [](QWidget* pai, const char* n1, const char* l1, const char* n2, const char* l2) {
        auto* abas = new QTabWidget(pai);
        auto* v = new QVBoxLayout(pai);
        v->addWidget(abas);
        auto* a = new QWidget;
        a->setObjectName(QString::fromLatin1(n1));
        auto* b = new QWidget;
        b->setObjectName(QString::fromLatin1(n2));
        abas->addTab(a, QString::fromUtf8(l1));
        abas->addTab(b, QString::fromUtf8(l2));
        return std::make_pair(a, b);
    };
    auto [config1, config2] =
        subPaginas(comercial, "Config1", "Configurações 1", "Config2", "Configurações 2");
    auto [padrao, digital] =
        subPaginas(contabil, "Padrao", "Padrao", "Digital", "Quorvalindeto Digital/FCont");

    // Every page: a form of fields over a column of check boxes, the whole
    // scrolling inside the page so that the window fits a small screen.
    QHash<QString, QFormLayout*> formularios;
    QHash<QString, QVBoxLayout*> colunas;
    const auto prepara = [&](QWidget* w) {
        auto* v = new QVBoxLayout;
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto* dentro = new QWidget;
        auto* tudo = new QVBoxLayout(dentro);
        auto* form = new QFormLayout;
        tudo->addLayout(form);
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        tudo->addLayout(col);
        tudo->addStretch();
        area->setWidget(dentro);
        v->addWidget(area, 1);
        // Any layout the page already has, such as the card's, is deleted first, because a widget
        // accepts a new layout only when it has none.
        if (w->layout())
            delete w->layout();
        w->setLayout(v);
        formularios.insert(w->objectName(), form);
        colunas.insert(w->objectName(), col);
    };
    for (QWidget* w : {Ficha, complemento, financeiro, livros, conhecimento, darf, lista, config1, config2,
                       padrao, digital})
        prepara(w);

    const auto texto = [&](QWidget* pag, const char* nome, const char* rotulo, int tamanho, int caixa,
                           QLineEdit* e = nullptr) {
        // An existing widget can be passed in, so CodeEdits and MaskEdits get the same naming,
        // length limit and placement. A size of 0 keeps the default length, and caixa > 0 forces
        // upper case.
        if (!e)
            e = new QLineEdit(pag);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0)
            e->setMaxLength(tamanho);
        if (caixa > 0)
            ui::setUpperCase(e);
        formularios[pag->objectName()]->addRow(QString::fromUtf8(rotulo), e);
        // campos_ collects the widgets that HabilitaCampos enables and disables together.
        campos_ << e;
        return e;
    };
    const auto mascarado = [&](QWidget* pag, const char* nome, const char* rotulo, int tamanho) {
        auto* e = new ui::MaskEdit(pag);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        formularios[pag->objectName()]->addRow(QString::fromUtf8(rotulo), e);
        // Masked fields report to eventFilter, which sets their mask as they are entered.
        e->installEventFilter(this);
        campos_ << e;
        return e;
    };
    const auto combo = [&](QWidget* pag, const char* nome, const char* rotulo, const QStringList& itens) {
        auto* c = new QComboBox(pag);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems(itens);
        formularios[pag->objectName()]->addRow(QString::fromUtf8(rotulo), c);
        campos_ << c;
        return c;
    };
    // Only digits, plus any extra characters given, get through.
    const auto digitos = [](QLineEdit* e, const QString& extras = {}) {
        ui::setKeyFilter(
            e, [extras](const QString&, QChar c) { return c.isDigit() || extras.contains(c) ? c : QChar(); });
    };

    // ---- Ficha
    // The code and the name travel with the page shown.
    const FaixaViajante faixa = FaixaCodigoNome(Ficha, QStringLiteral("Código"), QStringLiteral("Nome"));
    faixaViajante_ = faixa.faixa;
    Ed_Codigo = faixa.codigo;
    Ed_Codigo->setObjectName(QStringLiteral("Ed_Codigo"));
    // Three characters at most; loaded codes are shown through CodigoEmTresDigitos.
    Ed_Codigo->setMaxLength(3);
    digitos(Ed_Codigo);
    Ed_Nome = faixa.nome;
    Ed_Nome->setObjectName(QStringLiteral("Ed_Nome"));
    Ed_Nome->setMaxLength(80);
    ui::setUpperCase(Ed_Nome);
    campos_ << Ed_Codigo << Ed_Nome;
    Ed_End = texto(Ficha, "Ed_End", "Endereço", 35, 1);
    Ed_Num = texto(Ficha, "Ed_Num", "Número", 7, 1);
    Ed_Comp = texto(Ficha, "Ed_Comp", "Complemento", 15, 1);
    Ed_Bairro = texto(Ficha, "Ed_Bairro", "Bairro", 20, 1);
    Ed_Cep = mascarado(Ficha, "Ed_Cep", "CEP", 9);
    Ed_Cidade = texto(Ficha, "Ed_Cidade", "Cidade", 30, 1);
    Ed_Uf = texto(Ficha, "Ed_Uf", "UF", 2, 1);
    Ed_Fone = texto(Ficha, "Ed_Fone", "Telefone", 12, 0);
    Ed_Fax = texto(Ficha, "Ed_Fax", "Fax", 12, 0);
    Ed_Cei = texto(Ficha, "Ed_Cei", "C.E.I.", 15, 0);
    Ed_Cpf = mascarado(Ficha, "Ed_Cpf", "C.P.F.", 14);
    Ed_Cgc = mascarado(Ficha, "Ed_Cgc", "C.N.P.J.", 18);
    Ed_Cgc->setCharCase(ui::CharCase::Upper);
    Ed_Insc = texto(Ficha, "Ed_Insc", "Inscrição Estadual", 18, 1);
    Ed_InsM = texto(Ficha, "Ed_InsM", "Inscrição Municipal", 18, 1);
    Ed_Cae = texto(Ficha, "Ed_Cae", "Número CAE", 9, 0);
    Ed_Reg = texto(Ficha, "Ed_Reg", "Nº. Junta Coml.", 15, 0);
    Ed_DataJunta = mascarado(Ficha, "Ed_DataJunta", "Data Junta Comercial", 10);
    Ed_Site = texto(Ficha, "Ed_Site", "Internet", 40, 0);
    Ed_Mail = texto(Ficha, "Ed_Mail", "Endereço eletrônico (e-mail)", 40, 0);
    Ed_Contabilista = new ui::CodeEdit(Ficha);
    // The accountant is a CodeEdit that shows the name, while CodigoContabilista holds the code.
    texto(Ficha, "Ed_Contabilista", "Contab. Responsável", 35, 1, Ed_Contabilista);
    Ed_Rep = texto(Ficha, "Ed_Rep", "Representante", 30, 1);
    Ed_CPFRep = mascarado(Ficha, "Ed_CPFRep", "CPF Representante", 14);
    Ed_Cargo = texto(Ficha, "Ed_Cargo", "Cargo Rep.", 25, 1);
    CbAssinRepres = combo(Ficha, "CbAssinRepres", "Tabela de Qualificação do Assinante", QualificacoesAssinante());
    Ed_Obs = new QPlainTextEdit(Ficha);
    Ed_Obs->setObjectName(QStringLiteral("Ed_Obs"));
    Ed_Obs->setMaximumHeight(60);
    formularios[QStringLiteral("Ficha")]->addRow(QStringLiteral("Observações"), Ed_Obs);
    campos_ << Ed_Obs;
    lb_logo = new QLabel(QStringLiteral("Logotipo p/ Relatórios: nenhum"), Ficha);
    lb_logo->setObjectName(QStringLiteral("lb_logo"));
    DBImage1 = new QLabel(Ficha);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setFixedSize(160, 80);
    DBImage1->setAlignment(Qt::AlignCenter);
    DBImage1->setFrameShape(QFrame::StyledPanel);
    lb_add = new QPushButton(QStringLiteral("Adicionar logotipo"), Ficha);
    lb_add->setObjectName(QStringLiteral("lb_add"));
    lb_rem = new QPushButton(QStringLiteral("Remover logotipo"), Ficha);
    lb_rem->setObjectName(QStringLiteral("lb_rem"));
    // The logo buttons take no focus, so Tab passes them by, yet they are enabled and disabled
    // with the card.
    for (QPushButton* b : {lb_add, lb_rem}) {
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        campos_ << b;
    }
    auto* logo = new QHBoxLayout;
    logo->addWidget(DBImage1);
    logo->addWidget(lb_logo, 1);
    logo->addWidget(lb_add);
    logo->addWidget(lb_rem);
    formularios[QStringLiteral("Ficha")]->addRow(logo);
    connect(lb_add, &QPushButton::clicked, this, [this] { adicionaLogotipo(); });
    // The removal is only recorded in RemoverLogotipo for the save; the stored image stays as it
    // is until then.
    connect(lb_rem, &QPushButton::clicked, this, [this] {
        logoEscolhido_.clear();
        RemoverLogotipo = true;
        mostraLogotipo({});
    });
    // Site and e-mail are forced to lower case on every edit, with the caret kept where it was.
    for (QLineEdit* e : {Ed_Site, Ed_Mail})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toLower()) {
                const int p = e->cursorPosition();
                e->setText(t.toLower());
                e->setCursorPosition(p);
            }
        });

    // ---- Complemento
    cbTipoEmpresa = combo(complemento, "cbTipoEmpresa", "Enquadramento junto ao Estado (relativo ao ICMS)",
                          {QStringLiteral("Modalidade Geral"), QStringLiteral("Pequeno Porte"),
                           QStringLiteral("Micro Empresa"), QStringLiteral("Não Contribuinte"),
                           QStringLiteral("Micro Produtor Rural")});
    // The amounts and rates of the card take two decimals, "100,00" at the
    // widest for a rate.
    Ed_AliqICMS = new ui::MaskEdit(complemento);
    texto(complemento, "Ed_AliqICMS", "Alíquota ICMS", 6, 0, Ed_AliqICMS);
    // The ICMS rate takes two decimals.
    FiltroNumerico(Ed_AliqICMS, 2);
    SelecionaAoEntrar(Ed_AliqICMS);
    const QStringList contribuinte = {QStringLiteral("Não contribuinte"), QStringLiteral("Contribuinte")};
    Cb_IPI = combo(complemento, "Cb_IPI", "Enquadramento junto à União (relativo ao IPI)", contribuinte);
    Cb_ISSQN =
        combo(complemento, "Cb_ISSQN", "Enquadramento junto ao Município (relativo ao ISSQN)", contribuinte);
    Ed_AliqISSQN = texto(complemento, "Ed_AliqISSQN", "Alíquota ISSQN", 6, 0);
    // The ISSQN rate's label is kept so that AplicaRegrasDependencia can hide it together with the
    // field under Simples Nacional.
    rotuloAliqISSQN_ = formularios[complemento->objectName()]->labelForField(Ed_AliqISSQN);
    FiltroNumerico(Ed_AliqISSQN, 2);
    Cb_TipoDarf = combo(complemento, "Cb_TipoDarf", "Enquadramento junto à União (demais Impostos Federais)",
                        {QStringLiteral("Normal"), QStringLiteral("Simples - Micro empresa"),
                         QStringLiteral("Simples - EPP")});
    Cb_TipoLucro =
        combo(complemento, "Cb_TipoLucro", "Integração Quorvalindeto ou Livro Caixa",
              {QStringLiteral("Quorvalindeto (Lucro Presumido)"), QStringLiteral("Caixa (Lucro Real)"),
               QStringLiteral("Ambos"), QStringLiteral("Nenhum")});
    Ed_Matriz = new ui::CodeEdit(complemento);
    texto(complemento, "Ed_Matriz", "Empresa matriz (Filial de)", 80, 1, Ed_Matriz);
    Ed_Central = new ui::CodeEdit(complemento);
    texto(complemento, "Ed_Central", "Empresa central para cadastros", 80, 1, Ed_Central);
    Ed_Nivel = new ui::CodeEdit(complemento);
    texto(complemento, "Ed_Nivel", "Nível mínimo para acesso", 4, 0, Ed_Nivel);
    digitos(Ed_Nivel);
    Ed_IniAtividade = mascarado(complemento, "Ed_IniAtividade", "Inicio das operações", 10);
    CB_OrdemPesquisa = combo(
        complemento, "CB_OrdemPesquisa", "Ordem de Pesquisa nos lançamentos",
        {QStringLiteral("1º Código - 2º Código Interno"), QStringLiteral("1º Código Interno - 2º Código")});
    Rg_CodRegTrib = combo(complemento, "Rg_CodRegTrib", "Código de Regime Tributário ",
                          {QStringLiteral("1 - Simples Nacional"),
                           QStringLiteral("2 - Simples Nacional (excesso de sublimite de receita bruta)"),
                           QStringLiteral("3 - Regime Normal")});

    // ---- Comercial
    Cb_DecQuant = combo(config1, "Cb_DecQuant", "Casas decimais na quantidade dos produtos",
                        {QStringLiteral("0 - Nenhuma"), QStringLiteral("2 - Duas"),
                         QStringLiteral("3 - Três"), QStringLiteral("4 - Quatro")});
    Cb_DecValor = combo(config1, "Cb_DecValor", "Casas decimais no valor unitário dos produtos",
                        {QStringLiteral("2 - Duas"), QStringLiteral("3 - Três"), QStringLiteral("4 - Quatro"),
                         QStringLiteral("5 - Cinco"), QStringLiteral("6 - Seis"), QStringLiteral("7 - Sete"),
                         QStringLiteral("8 - Oito"), QStringLiteral("9 - Nove"), QStringLiteral("10 - Dez")});
    Cb_Custo =
        combo(config1, "Cb_Custo", "Método para  atualização do preço de custo dos produtos",
              {QStringLiteral("Nenhuma"), QStringLiteral("Último Custo"), QStringLiteral("Custo Médio")});
    RadioButton1 = new QRadioButton(QStringLiteral("Tipo 1/6"), config1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Tipo 1/8"), config1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    RadioButton1->hide();
    // The 1/6 and 1/8 choice is hidden, but LoadGets still sets it from puloli_emp and
    // fichaGravada still stores it.
    RadioButton2->hide();

    Ed_AliIrpf = texto(config2, "Ed_AliIrpf", "Alíquota de IRRF", 6, 0);
    FiltroNumerico(Ed_AliIrpf, 2);
    Ed_ValMinIRRF = texto(config2, "Ed_ValMinIRRF", "Valor Mínimo para Recolhimento do IRRF", 15, 0);
    FiltroNumerico(Ed_ValMinIRRF, 2);
    // The IRRF minimum is left out of campos_, so HabilitaCampos never enables it and it stays
    // disabled.
    campos_.removeOne(Ed_ValMinIRRF);
    Ed_ValMinIRRF->setEnabled(false);

    // ---- Financeiro
    const auto situacao = [&](const char* nome, const char* rotulo) {
        // Each situation takes a single upper-case character.
        QLineEdit* e = texto(financeiro, nome, rotulo, 1, 1);
        return e;
    };
    Ed_SLP = situacao("Ed_SLP", "Situação Padrão para Lançamentos de Provisão Contábil:");
    Ed_SLB = situacao("Ed_SLB", "Situação Padrão para Lançamentos de Baixa:");
    Ed_SLN = situacao("Ed_SLN", "Situação Padrão para Lançamentos Normais:");
    Ed_NCP = texto(financeiro, "Ed_NCP", "Notificar Contas a Pagar com Antecedência de (dias):", 2, 0);
    Ed_NCR = texto(financeiro, "Ed_NCR", "Notificar Contas a Receber com Antecedência de (dias):", 2, 0);
    digitos(Ed_NCP);
    digitos(Ed_NCR);
    Ed_Rec = texto(financeiro, "Ed_Rec", "Número do próximo  Recibo a ser Impresso:", 9, 0);
    digitos(Ed_Rec);

    // ---- Quorvalindeto
    RG_Plano = combo(padrao, "RG_Plano", "Plano de Contas",
                     {QStringLiteral("Principal"), QStringLiteral("Secundário")});
    Cb_RespPlaRef = combo(digital, "Cb_RespPlaRef",
                          "Instituição responsável pela manutenção do plano de contas referencial",
                          {QStringLiteral("10 - Secretaria da Receita Federal"),
                           QStringLiteral("20 - Banco Central do Brasil (Cosif)")});
    Ed_CgcEmpRes = mascarado(digital, "Ed_CgcEmpRes", "CNPJ empresa responsável pela escrita contábil", 18);
    Ed_CgcEmpRes->setCharCase(ui::CharCase::Upper);

    // ---- Livros Fiscais
    Cb_PeriodoIPI = combo(
        livros, "Cb_PeriodoIPI", "Perí. Apr. IPI:",
        {QString(), QStringLiteral("Decendial"), QStringLiteral("Quinzenal"), QStringLiteral("Mensal")});
    cbtipo_escrituracao = combo(livros, "cbtipo_escrituracao",
                                "Tipo de Escrituração  (Tabela 2 - Gis OffLine)", TiposEscrituracao);
    // No type of bookkeeping is selected until a row is loaded.
    cbtipo_escrituracao->setCurrentIndex(-1);
    edapur = texto(livros, "edapur", "Valor minimo Para Apuração Geral", 15, 0);
    FiltroNumerico(edapur, 2);
    EdLisAtivDes = new ui::CodeEdit(livros);
    // Size 0 leaves the activity field at the default length.
    texto(livros, "EdLisAtivDes", "Atividade (ISSQN online)", 0, 1, EdLisAtivDes);
    Ed_SenhaDEISS = texto(livros, "Ed_SenhaDEISS", "Senha Sistema DEISS", 150, 0);
    // Only the echo is hidden; the field's text is unchanged.
    Ed_SenhaDEISS->setEchoMode(QLineEdit::Password);

    // ---- Conhecimento de Frete
    Ed_Nat = texto(conhecimento, "Ed_Nat", "Natureza de Operação", 5, 0);
    Ed_ValFre = texto(conhecimento, "Ed_ValFre", "Valor do Frete", 15, 0);
    Ed_AliFre = texto(conhecimento, "Ed_AliFre", "Alíquota ICMS", 8, 0);
    Ed_NumCon = texto(conhecimento, "Ed_NumCon", "Próximo Número", 9, 0);
    FiltroNumerico(Ed_ValFre, 2);
    FiltroNumerico(Ed_AliFre, 2);
    digitos(Ed_NumCon);

    // ---- Darf
    Ed_PSimples = texto(darf, "Ed_PSimples", "Acrescentar % sobre o percentual do simples", 8, 0);
    Ed_PFat = texto(darf, "Ed_PFat", "quando o faturamento de serviços ultrapassar (% do total)", 8, 0);
    FiltroNumerico(Ed_PSimples, 2);
    FiltroNumerico(Ed_PFat, 2);
    Rb_Mensal = new QRadioButton(QStringLiteral("Mensal"), darf);
    Rb_Mensal->setObjectName(QStringLiteral("Rb_Mensal"));
    Rb_Anual = new QRadioButton(QStringLiteral("Anual"), darf);
    Rb_Anual->setObjectName(QStringLiteral("Rb_Anual"));
    Rb_Mensal->setChecked(true);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(Rb_Mensal);
    periodo->addWidget(Rb_Anual);
    formularios[QStringLiteral("Darf")]->addRow(QStringLiteral("Considerar faturamento"), periodo);
    campos_ << Rb_Mensal << Rb_Anual;

    // ---- Lista de Noivas
    Cb_Preco = combo(lista, "Cb_Preco", "Campo de Preço",
                     {QString(), QStringLiteral("Coluna 1"), QStringLiteral("Coluna 2"),
                      QStringLiteral("Coluna 3"), QStringLiteral("Coluna 4"), QStringLiteral("Coluna 5")});
    // Editable, so that setCurrentText in LoadGets can show a stored pln_emp that matches no item.
    Cb_Preco->setEditable(true);
    Ed_PerBon = texto(lista, "Ed_PerBon", "Percentual de Bônus", 8, 0);
    FiltroNumerico(Ed_PerBon, 2);

    // ---- Check boxes of both strings, on their pages (hidden ones kept off the card).
    const auto poeOpcoes = [&](const QList<Opcao>& lista) {
        for (const Opcao& o : lista) {
            auto* cb = new QCheckBox(QString::fromUtf8(o.legenda));
            cb->setObjectName(QString::fromLatin1(o.nome));
            const QString pag = QString::fromLatin1(o.pagina);
            // Boxes whose page has no column, because the name is empty or unknown, stay hidden on
            // the card but are still loaded and saved with their string.
            if (colunas.contains(pag)) {
                colunas[pag]->addWidget(cb);
            } else {
                cb->setParent(Ficha);
                cb->hide();
            }
            // opcoes_ is the name index used by Caixa and by the *DaFicha readers; QHash::insert
            // replaces an earlier box with the same name, so names must not repeat across the two
            // tables.
            opcoes_.insert(cb->objectName(), cb);
            campos_ << cb;
        }
    };
    poeOpcoes(OpcoesCfg());
    poeOpcoes(OpcoesLfc());
    for (QVBoxLayout* c : std::as_const(colunas))
        c->addStretch();

    // ---- Dependency rules while the card is edited.
    connect(Cb_ISSQN, &QComboBox::currentIndexChanged, this, [this] {
        if (Editando())
            AplicaRegrasDependencia();
    });
    connect(cbTipoEmpresa, &QComboBox::currentIndexChanged, this, [this] {
        if (Editando())
            AplicaRegrasDependencia();
    });
    connect(Cb_IPI, &QComboBox::currentIndexChanged, this, [this] {
        if (Editando())
            AjustaLivrosFiscais();
    });
    // A cost method not allowed with the stock option warns first (ValidaMetodoCusto); the
    // dependent boxes follow either way.
    connect(Cb_Custo, &QComboBox::currentIndexChanged, this, [this] {
        if (!Editando())
            return;
        ValidaMetodoCusto();
        AplicaRegrasDependencia();
    });
    connect(Caixa(QStringLiteral("Cb_Estoque")), &QCheckBox::clicked, this, [this] {
        if (!Editando())
            return;
        ValidaMetodoCusto();
        AplicaRegrasDependencia();
    });
    // Simples Nacional reacts outside editing too, since it also decides what is visible; when not
    // editing, AplicaRegrasDependencia changes only visibility.
    connect(Caixa(QStringLiteral("Cb_SimNac")), &QCheckBox::toggled, this,
            [this] { AplicaRegrasDependencia(); });
    connect(Caixa(QStringLiteral("Cb_SimGau")), &QCheckBox::clicked, this, [this] {
        if (Editando())
            AplicaRegrasDependencia();
    });
    connect(Caixa(QStringLiteral("Cb_DataVencPag")), &QCheckBox::clicked, this, [this] {
        if (Editando())
            AplicaRegrasDependencia();
    });
    // Options that exclude others: checking one unchecks them.
    QHash<int, QCheckBox*> porPosicao;
    // The boxes of the cfg table are indexed by position, because OpcoesExcluidasPor names the
    // exclusions by position.
    for (const Opcao& o : OpcoesCfg())
        porPosicao.insert(o.posicao, Caixa(QString::fromLatin1(o.nome)));
    for (auto it = porPosicao.cbegin(); it != porPosicao.cend(); ++it) {
        QList<QCheckBox*> excluidas;
        for (int posicao : OpcoesExcluidasPor(it.key()))
            excluidas << porPosicao.value(posicao);
        if (excluidas.isEmpty())
            continue;
        QCheckBox* cb = it.value();
        // Only a click that checks the box clears the excluded ones; unchecking leaves them as
        // they are. setChecked does not emit clicked, so clearing one box sets off no further
        // exclusions.
        connect(cb, &QCheckBox::clicked, this, [cb, excluidas] {
            if (cb->isChecked())
                for (QCheckBox* outra : excluidas)
                    outra->setChecked(false);
        });
    }
    connect(Pagina, &QTabWidget::currentChanged, this, [this, comercial] {
        // "Comercial" always opens on its first sub-page.
        if (Pagina->currentWidget() == comercial)
            if (auto* abas = comercial->findChild<QTabWidget*>())
                abas->setCurrentIndex(0);
        // Every change of page while editing runs the fiscal books adjustment again.
        if (Editando())
            AjustaLivrosFiscais();
    });

    for (QLineEdit* e : {Ed_Matriz, Ed_Central, Ed_Nivel, Ed_Contabilista, EdLisAtivDes})
        e->installEventFilter(this);

    // The coded fields: each resolves what was typed into it however it is
    // left (a refusal keeps the focus); a loaded code is never looked up again.
    Ed_Matriz->setResolver([this](ui::CodeEdit& e) { return procuraEmpresa(&e, true); });
    Ed_Central->setResolver([this](ui::CodeEdit& e) { return procuraEmpresa(&e, false); });
    Ed_Contabilista->setResolver([this](ui::CodeEdit&) { return procuraContabilista(); });
    Ed_Nivel->setResolver([this](ui::CodeEdit&) { return procuraNivel(); });
    EdLisAtivDes->setResolver([this](ui::CodeEdit&) { return procuraAtividade(); });
    // When a CodeEdit drops its code, the number held for it goes to 0, so the save stores none.
    connect(Ed_Matriz, &ui::CodeEdit::codeDropped, this, [this] { CodigoMatriz = 0; });
    connect(Ed_Central, &ui::CodeEdit::codeDropped, this, [this] { CodigoCentralFicha = 0; });
    connect(Ed_Contabilista, &ui::CodeEdit::codeDropped, this, [this] { CodigoContabilista = 0; });
    connect(Ed_Nivel, &ui::CodeEdit::codeDropped, this, [this] { NivelMinimo = 0; });
    // Saidas runs each field's resolver on every way of leaving it.
    for (ui::CodeEdit* e : {Ed_Matriz, Ed_Central, Ed_Contabilista, Ed_Nivel, EdLisAtivDes})
        Saidas->watch(e);
    // A company being inserted that pays no ICMS, however its type is left.
    Saidas->watch(cbTipoEmpresa, [this] {
        // Contributions are applied only when the rule returns some; the last argument says
        // whether the company is being altered.
        if (const auto c = ContribuicoesAoSairDoTipo(cbTipoEmpresa->currentIndex(), Modo == u'a')) {
            Cb_IPI->setCurrentIndex(c->ipi);
            Cb_ISSQN->setCurrentIndex(c->issqn);
        }
        return true;
    });
    // The documents are checked however they are left (and again by the save).
    for (ui::MaskEdit* e : {Ed_Cgc, Ed_CgcEmpRes, Ed_Cpf, Ed_CPFRep}) {
        const bool cnpj = e == Ed_Cgc || e == Ed_CgcEmpRes;
        // A blank document passes. Otherwise the refusal text from RecusaDocumentoEmpresa is shown
        // and keeps the focus.
        Saidas->watch(e, [this, e, cnpj] { return e->isBlank() || mostraMensagem(RecusaDocumentoEmpresa(e->text(), cnpj)); });
    }
    // Leaving a field is not checked outside editing, or while the focus is going to Sair.
    Saidas->setQuiet([this] { return !Editando() || ui::focoVaiPara(BtSair); });
}

// ---------------------------------------------------------------------------
// The configuration strings <-> the card, through the codec.

void TForEmp::aplicaCfg(const QString& armazenada, bool somenteNovas) {
    // The codec is given every option position of the table.
    QList<int> posicoes;
    for (const Opcao& o : OpcoesCfg())
        posicoes << o.posicao;
    const EscolhasCfgEmpresa e = EscolhasDaCfgEmpresa(armazenada, posicoes);
    for (const Opcao& o : OpcoesCfg())
        if (!somenteNovas || !o.mantida)
            Caixa(QString::fromLatin1(o.nome))->setChecked(e.marcadas.value(o.posicao));
    Cb_ISSQN->setCurrentIndex(e.issqn ? 1 : 0);
    Cb_IPI->setCurrentIndex(e.ipi ? 1 : 0);
    Cb_TipoDarf->setCurrentIndex(e.tipoDarf);
    Ed_SLP->setText(e.slp);
    Ed_SLB->setText(e.slb);
    Ed_SLN->setText(e.sln);
    Ed_NCP->setText(e.ncp);
    Ed_NCR->setText(e.ncr);
    // A letter the list does not know leaves the choice shown.
    if (e.tipoLucro >= 0)
        Cb_TipoLucro->setCurrentIndex(e.tipoLucro);
    // When only the new-company defaults are applied, the plan and the tax regime stay as they
    // are.
    if (!somenteNovas) {
        RG_Plano->setCurrentIndex(e.planoSecundario ? 1 : 0);
        Rg_CodRegTrib->setCurrentIndex(e.regime);
    }
    Cb_RespPlaRef->setCurrentIndex(e.respPlaRef);
}

QString TForEmp::cfgDaFicha() const {
    EscolhasCfgEmpresa e;
    for (const Opcao& o : OpcoesCfg())
        e.marcadas[o.posicao] = opcoes_.value(QString::fromLatin1(o.nome))->isChecked();
    e.issqn = Cb_ISSQN->currentIndex() == 1;
    e.ipi = Cb_IPI->currentIndex() == 1;
    e.tipoDarf = Cb_TipoDarf->currentIndex();
    e.slp = Ed_SLP->text();
    e.slb = Ed_SLB->text();
    e.sln = Ed_SLN->text();
    e.ncp = Ed_NCP->text();
    e.ncr = Ed_NCR->text();
    e.tipoLucro = Cb_TipoLucro->currentIndex();
    e.planoSecundario = RG_Plano->currentIndex() == 1;
    e.respPlaRef = Cb_RespPlaRef->currentIndex();
    e.regime = Rg_CodRegTrib->currentIndex();
    e.metodoCusto = Cb_Custo->currentIndex();
    // The editing flag goes to the codec along with the card's choices.
    e.editando = Editando();
    return CfgDaFichaEmpresa(e);
}

void TForEmp::aplicaLfc(const QString& armazenada, bool somenteNovas) {
    QList<int> posicoes;
    for (const Opcao& o : OpcoesLfc())
        posicoes << o.posicao;
    const EscolhasLfcEmpresa e = EscolhasDaLfcEmpresa(armazenada, posicoes, TiposEscrituracao);
    for (const Opcao& o : OpcoesLfc())
        if (!somenteNovas || !o.mantida)
            Caixa(QString::fromLatin1(o.nome))->setChecked(e.marcadas.value(o.posicao));
    // With the new-company defaults, the general books option is unchecked and the search order
    // reset; the string's search order and type of bookkeeping are not read.
    if (somenteNovas) {
        Caixa(QStringLiteral("Cb_UtilGeral"))->setChecked(false);
        CB_OrdemPesquisa->setCurrentIndex(0);
        return;
    }
    if (e.ordemPesquisa >= 0)
        CB_OrdemPesquisa->setCurrentIndex(e.ordemPesquisa);
    // A stored type missing from TiposEscrituracao gives -1, which leaves the combo with no
    // selection.
    cbtipo_escrituracao->setCurrentIndex(int(TiposEscrituracao.indexOf(e.tipoEscrituracao)));
}

QString TForEmp::lfcDaFicha() const {
    EscolhasLfcEmpresa e;
    for (const Opcao& o : OpcoesLfc())
        e.marcadas[o.posicao] = opcoes_.value(QString::fromLatin1(o.nome))->isChecked();
    // These three boxes are also passed on their own, next to the positions map.
    e.totalMes = opcoes_.value(QStringLiteral("Cb_TotalMes"))->isChecked();
    e.livrosEpp = opcoes_.value(QStringLiteral("Cb_UtilEpp"))->isChecked();
    e.livrosGeral = opcoes_.value(QStringLiteral("Cb_UtilGeral"))->isChecked();
    e.ordemPesquisa = CB_OrdemPesquisa->currentIndex();
    e.tipoEscrituracao = cbtipo_escrituracao->currentText();
    return LfcDaFichaEmpresa(e);
}

QString TForEmp::tipDaFicha() const {
    // The stored type combines the ICMS enquadramento with the Simples Nacional box.
    return TipoEmpresaArmazenado(cbTipoEmpresa->currentIndex(), opcoes_.value(QStringLiteral("Cb_SimNac"))->isChecked());
}

// ---------------------------------------------------------------------------
// Card steps

void TForEmp::LoadGets() {
    if (!TabelasAbertas)
        return LimpaGets();
    db::Table& t = tabela();
    t.refresh();
    if (t.isEmpty())
        return LimpaGets();
    const auto campo = [&](const char* nome) { return t.field(QString::fromLatin1(nome)).asString(); };
    Ed_Codigo->setText(CodigoEmTresDigitos(int(t.field(QStringLiteral("cod_emp")).asInteger())));
    // Plain text columns come from the same camposTexto list that fichaGravada writes, so one pair
    // added there is both loaded and saved.
    for (const CampoTexto& x : camposTexto())
        x.edicao->setText(campo(x.coluna));
    // The CEP is loaded with no mask; eventFilter sets the mask again when the field is entered.
    Ed_Cep->setEditMask(QString());
    Ed_Cep->setText(campo("cep_emp"));
    mostraMascarado(Ed_Cpf, MascaraCpf, campo("cpf_emp"));
    mostraMascarado(Ed_Cgc, MascaraCnpj, campo("cgc_emp"));
    // The representative's CPF is never masked on load.
    mostraMascarado(Ed_CPFRep, QString(), campo("cre_emp"));
    mostraMascarado(Ed_CgcEmpRes, MascaraCnpj, campo("cer_emp"));
    mostraData(Ed_DataJunta, t.field(QStringLiteral("djc_emp")).asDate());
    mostraData(Ed_IniAtividade, t.field(QStringLiteral("iat_emp")).asDate());
    Ed_Obs->setPlainText(campo("obs_emp"));
    logoEscolhido_.clear();
    RemoverLogotipo = false;
    // A null image column gives an empty array, which mostraLogotipo shows as no logo.
    mostraLogotipo(t.field(QStringLiteral("imag_emp")).isNull()
                       ? QByteArray()
                       : t.field(QStringLiteral("imag_emp")).value().toByteArray());
    // Format "#0.00" gives two decimals and any other the shortest form, both with a comma as
    // separator. For example 12.5 reads "12,50" with "#0.00" and "12,5" with "g".
    const auto numero = [&](const char* nome, const char* formato) {
        const double v = t.field(QString::fromLatin1(nome)).asFloat();
        return QString::fromLatin1(formato) == QLatin1String("#0.00")
                   ? QString::number(v, 'f', 2).replace(u'.', u',')
                   : QString::number(v).replace(u'.', u',');
    };
    edapur->setText(numero("apu_emp", "#0.00"));
    Ed_ValFre->setText(numero("vlf_emp", "#0.00"));
    Ed_AliFre->setText(numero("alf_emp", "#0.00"));
    // Null percentages stay empty, so the save reads them as no value.
    Ed_PSimples->setText(t.field(QStringLiteral("psp_emp")).isNull() ? QString() : numero("psp_emp", "g"));
    Ed_PFat->setText(t.field(QStringLiteral("psf_emp")).isNull() ? QString() : numero("psf_emp", "g"));
    Ed_PerBon->setText(numero("pbo_emp", "g"));
    Ed_NumCon->setText(QString::number(t.field(QStringLiteral("nuc_emp")).asInteger()));
    Ed_Rec->setText(QString::number(t.field(QStringLiteral("ure_emp")).asInteger()));
    Cb_Preco->setCurrentText(campo("pln_emp"));

    // Accountant, head office, central company and level: codes behind names.
    // Read without moving TbCTD: the accountants' registry may show it.
    CodigoContabilista = int(t.field(QStringLiteral("ctd_emp")).asInteger());
    const std::optional<QString> contabilista =
        CodigoContabilista > 0 && TabPadroes
            ? NomeDoCodigo(TabPadroes->TbCTD, QStringLiteral("cod_ctd"), CodigoContabilista, QStringLiteral("nom_ctd"))
            : std::nullopt;
    // A code with no accountant row clears the field. CodigoContabilista is then read back from
    // the field, so it holds only a code that was found.
    if (contabilista)
        Ed_Contabilista->setCode(QString::number(CodigoContabilista), *contabilista);
    else
        Ed_Contabilista->clearCode();
    CodigoContabilista = Ed_Contabilista->code().toInt();
    CodigoMatriz = int(t.field(QStringLiteral("mat_emp")).asInteger());
    CodigoCentralFicha = int(t.field(QStringLiteral("cen_emp")).asInteger());
    NivelMinimo = int(t.field(QStringLiteral("niv_emp")).asInteger());
    // Other companies' names are read on a separate TbEmp cursor in the same database, so the
    // window's current row does not move; an unknown code is shown as its own number.
    const auto nomeDaEmpresa = [&](int codigo) {
        db::Table outra;
        outra.setDatabaseName(t.databaseName());
        outra.setTableName(QStringLiteral("TbEmp"));
        outra.open();
        return outra.locate(QStringLiteral("cod_emp"), {codigo})
                   ? outra.field(QStringLiteral("nom_emp")).asString()
                   : QString::number(codigo);
    };
    const auto mostraEmpresa = [&](ui::CodeEdit* e, int codigo) {
        if (codigo >= 1)
            e->setCode(QString::number(codigo), nomeDaEmpresa(codigo));
        else
            e->clearCode();
    };
    mostraEmpresa(Ed_Matriz, CodigoMatriz);
    mostraEmpresa(Ed_Central, CodigoCentralFicha);
    // The level is shown with its number as both code and text, 0 included.
    Ed_Nivel->setCode(QString::number(NivelMinimo), QString::number(NivelMinimo));

    // Coded columns.
    cbTipoEmpresa->setCurrentIndex(ItemTipoEmpresa(campo("tip_emp")));
    CbAssinRepres->setCurrentIndex(PosicaoQualificacao(int(t.field(QStringLiteral("tqa_emp")).asInteger())));
    const int iq = ItemCasasQuantidade(int(t.field(QStringLiteral("cdq_emp")).asInteger()));
    // An unknown stored count gives a negative item and leaves the combo as it was.
    if (iq >= 0)
        Cb_DecQuant->setCurrentIndex(iq);
    // A null cdv_emp is passed on as no value for ItemCasasValor to map.
    const int iv = ItemCasasValor(t.field(QStringLiteral("cdv_emp")).isNull()
                                      ? std::nullopt
                                      : std::optional<int>(int(t.field(QStringLiteral("cdv_emp")).asInteger())));
    if (iv >= 0)
        Cb_DecValor->setCurrentIndex(iv);
    Cb_PeriodoIPI->setCurrentIndex(ItemPeriodoIpi(campo("per_emp")));
    (campo("puloli_emp") == QStringLiteral("1/8") ? RadioButton2 : RadioButton1)->setChecked(true);
    (campo("pma_emp") == QStringLiteral("A") ? Rb_Anual : Rb_Mensal)->setChecked(true);
    bool ok = false;
    const int tac = campo("tac_emp").toInt(&ok);
    // A cost method from 0 to 2 is taken as the item; anything else, or text that is no number,
    // falls back to item 0.
    Cb_Custo->setCurrentIndex(ok && tac >= 0 && tac <= 2 ? tac : 0);
    const Atividade* atividade = ProcuraAtividade(atividades_, campo("LAD_EMP"));
    if (atividade)
        EdLisAtivDes->setCode(atividade->codigo, TextoAtividade(*atividade));
    else
        EdLisAtivDes->clearCode();

    // Both strings are applied in full (somenteNovas false).
    aplicaCfg(campo("cfg_emp"), false);
    aplicaLfc(campo("lfc_emp"), false);
    // The rates after the regimes they depend on, so loading does not clear them.
    Ed_AliqICMS->setText(numero("icm_emp", "g"));
    Ed_AliqISSQN->setText(numero("iss_emp", "g"));
    // Visibility and enabled states follow the regime just loaded.
    AplicaRegrasDependencia();

    // The regime as loaded is kept in retrato_: HabilitaCampos reads its central code, and
    // GravarEmpresa compares it with the edited regime to decide whether the company module must
    // be rebuilt.
    retrato_ = regimeDaFicha();
}

void TForEmp::LimpaGets() {
    for (QLineEdit* e :
         {Ed_Codigo,       Ed_Nome, Ed_End,    Ed_Num,    Ed_Comp,    Ed_Bairro,    Ed_Cidade, Ed_Uf,
          Ed_Fone,         Ed_Fax,  Ed_Cei,    Ed_Insc,   Ed_InsM,    Ed_Cae,       Ed_Reg,    Ed_Mail,
          Ed_Rep,          Ed_Cargo, Ed_NCP,   Ed_NCR,    Ed_Rec,     Ed_Nat,       Ed_ValFre, Ed_AliFre,
          Ed_NumCon,       edapur,  Ed_PSimples, Ed_PFat})
        e->clear();
    for (ui::CodeEdit* e : {Ed_Contabilista, Ed_Matriz, Ed_Central, Ed_Nivel, EdLisAtivDes})
        e->clearCode();
    for (ui::MaskEdit* e : {Ed_Cep, Ed_Cpf, Ed_Cgc, Ed_DataJunta, Ed_CPFRep, Ed_IniAtividade, Ed_CgcEmpRes}) {
        e->setEditMask(QString());
        e->clear();
    }
    // A new company never inherits the previous card's password.
    Ed_SenhaDEISS->clear();
    Ed_Obs->clear();
    Ed_Site->setText(QStringLiteral("www."));
    Ed_AliqISSQN->setText(QStringLiteral("0"));
    Ed_AliqICMS->setText(QStringLiteral("0"));
    Ed_PerBon->setText(QStringLiteral("0"));
    CodigoMatriz = CodigoCentralFicha = NivelMinimo = CodigoContabilista = 0;
    for (QComboBox* c : {Cb_PeriodoIPI, cbTipoEmpresa, Cb_IPI, Cb_TipoDarf, Cb_TipoLucro, Cb_ISSQN,
                         CbAssinRepres, CB_OrdemPesquisa, Cb_DecQuant, Cb_DecValor, Cb_Custo, Cb_Preco})
        c->setCurrentIndex(0);
    // -1 leaves no institution chosen.
    Cb_RespPlaRef->setCurrentIndex(-1);
    // Only options not flagged mantida take the new-company defaults.
    aplicaCfg(ConfiguracaoEmpresa::novaEmpresa().codifica(), true);
    aplicaLfc(ConfiguracaoLivros::novaEmpresa().codifica(), true);
    mostraLogotipo({});
    logoEscolhido_.clear();
    RemoverLogotipo = false;
    // retrato_ goes back to a default regime.
    retrato_ = RegimeEmpresa{};
}

void TForEmp::HabilitaCampos(bool ficha, bool codigo) {
    // Everything in campos_ follows the card flag; the code then follows the second flag alone.
    for (QWidget* w : std::as_const(campos_))
        w->setEnabled(ficha);
    Ed_Codigo->setEnabled(codigo);
    if (!ficha)
        return;
    const bool alteracao = Modo == u'a';
    // The central and matriz chain rules decide which of the two fields, and Cb_AcumulaDarf, may
    // change, from the mode, the loaded central code and, on alteration, whether the current row
    // is a head office.
    const CadeiaEditavel cadeia = CadeiaEditavelEmpresa(
        alteracao, retrato_.central,
        alteracao && EmpresaEMatriz(int(tabela().field(QStringLiteral("cod_emp")).asInteger())));
    Ed_Central->setEnabled(cadeia.central);
    Ed_Matriz->setEnabled(cadeia.matriz);
    Caixa(QStringLiteral("Cb_AcumulaDarf"))->setEnabled(cadeia.acumulaDarf);
    // The dependency rules run last, so they can disable what the loop above enabled.
    AplicaRegrasDependencia();
}

namespace {

void aplicaOpcao(QCheckBox* caixa, const OpcaoDependente& o) {
    // The box's enabled state always follows the rule; its check changes only when the rule gives
    // one.
    caixa->setEnabled(o.ativa);
    if (o.marcada)
        caixa->setChecked(*o.marcada);
}

} // namespace

void TForEmp::AplicaRegrasDependencia() {
    const bool editando = Editando();
    const auto cb = [this](const char* n) { return Caixa(QString::fromLatin1(n)); };
    EstadoRegimeEmpresa estado;
    estado.tipo = cbTipoEmpresa->currentIndex();
    estado.issqn = Cb_ISSQN->currentIndex() == 1;
    estado.ipi = Cb_IPI->currentIndex() == 1;
    estado.simplesNacional = cb("Cb_SimNac")->isChecked();
    estado.simplesGaucho = cb("Cb_SimGau")->isChecked();
    estado.estoque = cb("Cb_Estoque")->isChecked();
    estado.metodoCusto = Cb_Custo->currentIndex();
    estado.vencimentos = cb("Cb_DataVencPag")->isChecked();
    const DependenciasEmpresa d = RegrasDependenciaEmpresa(estado);
    // Outside editing the rates keep their loaded text; while editing, a rate the regime does not
    // allow is disabled and set to 0.
    if (editando) {
        Ed_AliqISSQN->setEnabled(d.aliquotaIssqn);
        if (!d.aliquotaIssqn)
            Ed_AliqISSQN->setText(QStringLiteral("0"));
        Ed_AliqICMS->setEnabled(d.aliquotaIcms);
        if (!d.aliquotaIcms)
            Ed_AliqICMS->setText(QStringLiteral("0"));
    }
    // Simples Nacional: the state panel and the ISSQN rate with its label hidden.
    Ed_AliqISSQN->setVisible(!d.simplesNacional);
    if (rotuloAliqISSQN_)
        rotuloAliqISSQN_->setVisible(!d.simplesNacional);
    cb("cb_SimplesGaucho")->setVisible(d.simplesNacional);
    if (!d.simplesNacional && editando)
        cb("cb_SimplesGaucho")->setChecked(false);
    // From here on, boxes change only while editing; in browse mode they show the loaded state.
    if (!editando)
        return;
    aplicaOpcao(cb("Cb_BaixaComp"), d.baixaComp);
    aplicaOpcao(cb("Cb_EstoqueNegativo"), d.estoqueNegativo);
    for (const char* n : {"Cb_CalcPrecoCustoICMS", "Cb_CalcPrecoCustoIPI", "Cb_SomIPI", "Cb_SomFrete"})
        cb(n)->setEnabled(d.opcoesCusto);
    aplicaOpcao(cb("Cb_DataPagVermelho"), d.dataPagVermelho);
    aplicaOpcao(cb("Cb_GradeServico"), d.gradeServico);
    aplicaOpcao(cb("Cb_UtilEpp"), d.livrosEpp);
    aplicaOpcao(cb("Cb_UtilGeral"), d.livrosGeral);
}

void TForEmp::AjustaLivrosFiscais() {
    QCheckBox* geral = Caixa(QStringLiteral("Cb_UtilGeral"));
    QCheckBox* epp = Caixa(QStringLiteral("Cb_UtilEpp"));
    // Both boxes start from their current enabled state with no forced check, and
    // AjustaLivrosFiscaisEmpresa updates them in place.
    OpcaoDependente livrosGeral{geral->isEnabled(), {}};
    OpcaoDependente livrosEpp{epp->isEnabled(), {}};
    AjustaLivrosFiscaisEmpresa(cbTipoEmpresa->currentIndex(), Cb_IPI->currentIndex() == 1, livrosGeral, livrosEpp);
    aplicaOpcao(geral, livrosGeral);
    aplicaOpcao(epp, livrosEpp);
}

bool TForEmp::ValidaMetodoCusto(bool avisa) {
    // Returns true when the method is allowed with the stock option; otherwise it warns, unless
    // avisa is false, and returns false.
    if (MetodoCustoPermitido(Caixa(QStringLiteral("Cb_Estoque"))->isChecked(), Cb_Custo->currentIndex()))
        return true;
    if (avisa)
        msg::warning(MensagemMetodoCusto());
    return false;
}

// ---------------------------------------------------------------------------
// Validation and saving

FichaEmpresa TForEmp::fichaDigitada() const {
    FichaEmpresa f;
    // Mode 'i' is insertion; elsewhere in this file 'a' is alteration, 'e' deletion and 'x'
    // browse.
    f.inclusao = Modo == u'i';
    f.codigo = Ed_Codigo->text().trimmed().toInt();
    f.nome = Ed_Nome->text();
    f.dataJunta = dataDoCampo(Ed_DataJunta);
    f.inicioAtividade = dataDoCampo(Ed_IniAtividade);
    f.situacaoBaixa = Ed_SLB->text();
    f.estoque = Caixa(QStringLiteral("Cb_Estoque"))->isChecked();
    f.metodoCusto = Cb_Custo->currentIndex();
    // Blank masked documents count as absent.
    const auto documento = [](ui::MaskEdit* e) { return e->isBlank() ? QString() : e->text(); };
    f.cnpjResponsavel = documento(Ed_CgcEmpRes);
    f.cnpj = documento(Ed_Cgc);
    f.cpf = documento(Ed_Cpf);
    f.cpfRepresentante = documento(Ed_CPFRep);
    return f;
}

// Turns a rule's field back into its widget. Outro, or any value not listed, gives null, and a
// refusal then brings up no field.
QWidget* TForEmp::campoDaFicha(CampoEmpresa campo) const {
    switch (campo) {
    case CampoEmpresa::Codigo: return Ed_Codigo;
    case CampoEmpresa::Nome: return Ed_Nome;
    case CampoEmpresa::Cep: return Ed_Cep;
    case CampoEmpresa::Cpf: return Ed_Cpf;
    case CampoEmpresa::Cnpj: return Ed_Cgc;
    case CampoEmpresa::DataJunta: return Ed_DataJunta;
    case CampoEmpresa::Contabilista: return Ed_Contabilista;
    case CampoEmpresa::CpfRepresentante: return Ed_CPFRep;
    case CampoEmpresa::Observacoes: return Ed_Obs;
    case CampoEmpresa::InicioAtividade: return Ed_IniAtividade;
    case CampoEmpresa::Matriz: return Ed_Matriz;
    case CampoEmpresa::Central: return Ed_Central;
    case CampoEmpresa::Nivel: return Ed_Nivel;
    case CampoEmpresa::SituacaoBaixa: return Ed_SLB;
    case CampoEmpresa::MetodoCusto: return Cb_Custo;
    case CampoEmpresa::CnpjResponsavel: return Ed_CgcEmpRes;
    case CampoEmpresa::Atividade: return EdLisAtivDes;
    case CampoEmpresa::NaturezaQuatroDigitos: return Caixa(QStringLiteral("Cb_ConfNat"));
    case CampoEmpresa::HistoricoVariavel: return Caixa(QStringLiteral("CB_GerarHistVariavel"));
    case CampoEmpresa::OrdemPesquisa: return CB_OrdemPesquisa;
    case CampoEmpresa::AliquotaIrrf: return Ed_AliIrpf;
    case CampoEmpresa::PercentualSimples: return Ed_PSimples;
    case CampoEmpresa::PercentualFaturamento: return Ed_PFat;
    case CampoEmpresa::AcumulaDarf: return Caixa(QStringLiteral("Cb_AcumulaDarf"));
    case CampoEmpresa::Outro: break;
    }
    return nullptr;
}

// The card's amounts and rates read once, as the save starts and before it
// asks or closes anything: blank reads as 0 (a percentage as none), and a
// text that does not read is refused on its field.
bool TForEmp::leValores() {
    // A refusal shows the field's page, the message, and the field with its text selected, and
    // leValores returns false.
    const auto recusa = [this](QLineEdit* campo, const QString& mensagem) {
        MostraPagina(PaginaDoCampo(campo));
        msg::information(mensagem);
        ui::enterField(campo);
        campo->selectAll();
        return false;
    };
    ValoresEmpresa v;
    const struct {
        QLineEdit* campo;
        Money* valor;
    } valores[] = {{Ed_AliqICMS, &v.aliquotaIcms},
                   {Ed_AliqISSQN, &v.aliquotaIssqn},
                   {edapur, &v.apuracaoMinima},
                   {Ed_ValFre, &v.valorFrete},
                   {Ed_AliFre, &v.aliquotaFrete}};
    for (const auto& x : valores) {
        // The third argument is what blank text yields; text that does not read with two decimals
        // is refused.
        const std::optional<Money> lido = ValorDigitado(x.campo->text(), 2, Money());
        if (!lido)
            return recusa(x.campo, QStringLiteral("Valor inválido!"));
        *x.valor = *lido;
    }
    const struct {
        QLineEdit* campo;
        std::optional<Money>* valor;
        const char* nome;
    } percentuais[] = {{Ed_PSimples, &v.percentualSimples, "Acréscimo sobre o Simples"},
                       {Ed_PFat, &v.percentualFaturamento, "Percentual de faturamento de serviços"},
                       {Ed_PerBon, &v.percentualBonus, "Percentual de Bônus"}};
    for (const auto& x : percentuais) {
        // A blank percentage stays std::nullopt and is saved as no value.
        if (x.campo->text().trimmed().isEmpty())
            continue;
        *x.valor = ValorDigitado(x.campo->text(), 2);
        if (!*x.valor)
            return recusa(x.campo, QStringLiteral("Percentual inválido: ") + QString::fromUtf8(x.nome) +
                                       QStringLiteral("!"));
    }
    // valores_ changes only once every value has read, so a refusal keeps the values of the
    // previous read.
    valores_ = v;
    return true;
}

bool TForEmp::mostraRecusa(const RecusaEmpresa& r) {
    if (r.aceita())
        return true;
    // r.aviso chooses a warning box over an information box.
    if (r.aviso)
        msg::warning(r.mensagem);
    else
        msg::information(r.mensagem);
    // When the refusal names a field, its page is shown and the field entered.
    if (QWidget* campo = campoDaFicha(r.campo)) {
        MostraPagina(PaginaDoCampo(campo));
        ui::enterField(campo);
    }
    return false;
}

bool TForEmp::ValidaEmpresa() {
    return mostraRecusa(RecusaDaFichaEmpresa(tabela(), fichaDigitada()));
}

// The frame's save (Ok, Page Down), once the focused field is left, hands
// over to the company's, which creates the folder and checks the sessions:
// the frame never writes a company row itself.
bool TForEmp::ValidaFicha() {
    // false is returned whatever GravarEmpresa achieved, since GravarEmpresa writes the row
    // itself.
    GravarEmpresa();
    return false;
}

QVariant TForEmp::CodigoDaFicha() {
    // Text that is no number gives 0.
    return Ed_Codigo->text().trimmed().toInt();
}

QList<TForEmp::CampoTexto> TForEmp::camposTexto() const {
    // Widget and column pairs shared by LoadGets and fichaGravada.
    return {{Ed_Nome, "nom_emp"},   {Ed_End, "end_emp"},    {Ed_Num, "nro_emp"},  {Ed_Comp, "com_emp"},
            {Ed_Bairro, "bai_emp"}, {Ed_Cidade, "cid_emp"}, {Ed_Uf, "uf_emp"},    {Ed_Fone, "fon_emp"},
            {Ed_Fax, "fax_emp"},    {Ed_Cei, "cei_emp"},    {Ed_Insc, "ine_emp"}, {Ed_InsM, "inm_emp"},
            {Ed_Cae, "cae_emp"},    {Ed_Reg, "rjc_emp"},    {Ed_Site, "sit_emp"}, {Ed_Mail, "ema_emp"},
            {Ed_Rep, "rep_emp"},    {Ed_Cargo, "car_emp"},  {Ed_Nat, "nac_emp"},  {Ed_SenhaDEISS, "sen_emp"}};
}

FichaGravadaEmpresa TForEmp::fichaGravada() const {
    FichaGravadaEmpresa f;
    // The password is stored as typed: other programs read it.
    for (const CampoTexto& x : camposTexto())
        f.textos.insert(QString::fromLatin1(x.coluna), x.edicao->text());
    const struct {
        const char* coluna;
        QString valor;
    } outros[] = {
        {"cep_emp", textoMascarado(Ed_Cep)},      {"cpf_emp", textoMascarado(Ed_Cpf)},
        {"cgc_emp", textoMascarado(Ed_Cgc)},      {"cre_emp", textoMascarado(Ed_CPFRep)},
        {"cer_emp", textoMascarado(Ed_CgcEmpRes)}, {"obs_emp", Ed_Obs->toPlainText()},
        {"pln_emp", Cb_Preco->currentText()},
    };
    for (const auto& x : outros)
        f.textos.insert(QString::fromLatin1(x.coluna), x.valor);
    f.matriz = CodigoMatriz;
    f.central = CodigoCentralFicha;
    f.nivel = NivelMinimo;
    f.contabilista = CodigoContabilista;
    f.cfg = cfgDaFicha();
    f.lfc = lfcDaFicha();
    f.tipo = tipDaFicha();
    bool ok = false;
    // A receipt number that does not read is stored as 0.
    const qint64 recibo = Ed_Rec->text().trimmed().toLongLong(&ok);
    f.proximoRecibo = ok ? recibo : 0;
    f.metodoCusto = Cb_Custo->currentIndex();
    // The amounts and rates as the save read them.
    f.aliquotaIssqn = valores_.aliquotaIssqn.toDouble();
    f.aliquotaIcms = valores_.aliquotaIcms.toDouble();
    f.valorFrete = valores_.valorFrete;
    f.aliquotaFrete = valores_.aliquotaFrete.toDouble();
    f.apuracaoMinima = valores_.apuracaoMinima;
    f.faturamentoMensal = Rb_Mensal->isChecked();
    f.qualificacao = QualificacaoArmazenada(CbAssinRepres->currentIndex());
    f.periodoIpi = PeriodoIpiArmazenado(Cb_PeriodoIPI->currentIndex());
    // lista16 is true for "Tipo 1/6", the default choice.
    f.lista16 = RadioButton1->isChecked();
    // The dates as the save's checks read them.
    f.dataJunta = lida_.dataJunta.data;
    f.inicioAtividade = lida_.inicioAtividade.data;
    f.casasQuantidade = CasasQuantidadeArmazenadas(Cb_DecQuant->currentIndex());
    f.casasValor = CasasValorArmazenadas(Cb_DecValor->currentIndex());
    // Only a code of the activity list is stored: the one the field holds.
    f.atividade = EdLisAtivDes->code();
    f.logotipo = logoEscolhido_;
    f.removeLogotipo = RemoverLogotipo;
    return f;
}

void TForEmp::GravaCampos(db::Table& t) {
    // The insertion flag comes from the mode.
    GravaFichaEmpresa(t, fichaGravada(), Modo == u'i');
}

void TForEmp::adicionaLogotipo() {
    msg::FileRequest pedido;
    pedido.title = QStringLiteral("Adicionar logotipo");
    pedido.filter = QStringLiteral("Bitmaps (*.bmp)");
    const QString arquivo = msg::service().chooseFile(pedido);
    if (arquivo.isEmpty())
        return;
    // A picture file from anywhere: bounded, and stored only when it reads as one.
    constexpr qint64 TamanhoMaximo = 8 * 1024 * 1024;
    QFile f(arquivo);
    QImage imagem;
    if (f.size() > TamanhoMaximo || !f.open(QIODevice::ReadOnly) ||
        !imagem.loadFromData(f.read(TamanhoMaximo))) {
        msg::information(QStringLiteral("Arquivo de imagem inválido!"));
        return;
    }
    // Whatever format the file had, the image is written again as BMP into logoEscolhido_, the
    // bytes the save stores.
    QBuffer bmp(&logoEscolhido_);
    logoEscolhido_.clear();
    bmp.open(QIODevice::WriteOnly);
    imagem.save(&bmp, "BMP");
    // A newly chosen logo cancels an earlier removal.
    RemoverLogotipo = false;
    mostraLogotipo(logoEscolhido_);
    lb_logo->setText(QStringLiteral("Logotipo p/ Relatórios: ") + QFileInfo(arquivo).fileName());
}

void TForEmp::mostraLogotipo(const QByteArray& imagem) {
    QPixmap figura;
    // An empty array leaves a null pixmap and shows no logo; bytes that do not decode are reported
    // as an unreadable image.
    if (!imagem.isEmpty())
        figura.loadFromData(imagem);
    if (figura.isNull()) {
        DBImage1->clear();
        lb_logo->setText(imagem.isEmpty()
                             ? QStringLiteral("Logotipo p/ Relatórios: nenhum")
                             : QStringLiteral("Logotipo p/ Relatórios: gravado (imagem ilegível)"));
        return;
    }
    // Shrunk to the frame when larger, never enlarged.
    if (figura.width() > DBImage1->width() || figura.height() > DBImage1->height())
        figura = figura.scaled(DBImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    DBImage1->setPixmap(figura);
    lb_logo->setText(QStringLiteral("Logotipo p/ Relatórios"));
}

// Snapshot of the regime fields that ReconstroiModuloEmpresa compares, taken at load and again at
// save.
RegimeEmpresa TForEmp::regimeDaFicha() const {
    RegimeEmpresa r;
    r.tipo = cbTipoEmpresa->currentIndex();
    r.ipi = Cb_IPI->currentIndex();
    r.darf = Cb_TipoDarf->currentIndex();
    r.lucro = Cb_TipoLucro->currentIndex();
    r.issqn = Cb_ISSQN->currentIndex();
    r.central = CodigoCentralFicha;
    r.inventario = Caixa(QStringLiteral("CB_RegInventario"))->isChecked();
    r.critica = Caixa(QStringLiteral("CB_CriticaLan"))->isChecked();
    return r;
}

void TForEmp::GravarEmpresa() {
    ui::pressionar(BtOk, false);
    // Outside editing, or without tables, the save does nothing.
    if (!Editando() || !TabelasAbertas || !TabPadroes)
        return;
    // The card is read once into lida_, and fichaGravada later takes the dates from there.
    lida_ = fichaDigitada();
    if (!mostraRecusa(RecusaDaGravacaoEmpresa(tabela(), lida_)))
        return;
    // The amounts are read after the checks and before anything is written.
    if (!leValores())
        return;
    // A blank responsible CNPJ loses its mask and is cleared.
    if (Ed_CgcEmpRes->isBlank()) {
        Ed_CgcEmpRes->setEditMask(QString());
        Ed_CgcEmpRes->clear();
    }

    GravacaoEmpresa g;
    // An insertion uses the typed code; an alteration uses CodigoSalvo, whatever the code field
    // shows.
    g.codigo = Modo == u'i' ? Ed_Codigo->text().trimmed().toInt() : CodigoSalvo.toInt();
    bool ok = false;
    const qint64 conhecimento = Ed_NumCon->text().trimmed().toLongLong(&ok);
    g.proximoConhecimento = ok ? conhecimento : 0;
    g.central = CodigoCentralFicha;
    g.matriz = CodigoMatriz;
    g.ficha = fichaGravada();
    const TabelasEmpresas tabelas{TabPadroes->TbEmp, tbOpr(), TabPadroes->TbOprLog};

    // A missing percentage stays missing instead of becoming 0.
    const auto percentual = [](const std::optional<Money>& p) {
        return p ? std::optional<double>(p->toDouble()) : std::nullopt;
    };
    g.percentualSimples = percentual(valores_.percentualSimples);
    g.percentualFaturamento = percentual(valores_.percentualFaturamento);
    g.percentualBonus = percentual(valores_.percentualBonus);

    if (Modo == u'i') {
        const RespostaEmpresa r = IncluiEmpresa(tabelas, g);
        // After an insertion the card is cleared and opened again on the code field for the next
        // company, with the table in name order on the new row.
        if (r.resultado == ResultadoEmpresa::Gravada) {
            LimpaGets();
            tabela().setIndexFieldNames(QStringLiteral("nom_emp"));
            tabela().locate(QStringLiteral("cod_emp"), {g.codigo});
            MostraPagina(Ficha);
            Ed_Codigo->setEnabled(true);
            ComecaFicha(Ed_Codigo);
        } else if (!r.mensagem.isEmpty()) {
            msg::information(r.mensagem);
            // A duplicate code or an occupied folder sends the focus back to the code.
            if (r.resultado == ResultadoEmpresa::JaCadastrado ||
                r.resultado == ResultadoEmpresa::PastaOcupada) {
                MostraPagina(Ficha);
                ui::enterField(Ed_Codigo);
            }
        }
        // The aviso is shown as an error even when the company was stored.
        if (!r.aviso.isEmpty())
            msg::error(r.aviso);
        return;
    }

    // The working company's data module is rebuilt only once no other
    // window uses it: they close first, and one that stays open stops the save.
    const bool deTrabalho = g.codigo == CodigoEmpresa && CodigoEmpresa != 0;
    // Decided before the save, from the regime at load against the regime now on the card.
    const bool reconstroi = ReconstroiModuloEmpresa(deTrabalho, retrato_, regimeDaFicha());
    const ServicosSelecao& programa = ServicosSelecaoDoPrograma();
    // A program without fechaOutrasJanelas does not hold up the save.
    if (deTrabalho && programa.fechaOutrasJanelas && !programa.fechaOutrasJanelas()) {
        msg::information(QStringLiteral("Feche as outras janelas antes de alterar a empresa em uso!"));
        return;
    }
    const RespostaEmpresa r = AlteraEmpresa(tabelas, g);
    if (r.resultado != ResultadoEmpresa::Gravada) {
        if (!r.mensagem.isEmpty())
            msg::information(r.mensagem);
        // These results end the alteration by leaving the card; any other failure keeps it for
        // another try.
        if (r.resultado == ResultadoEmpresa::NaoEncontrada || r.resultado == ResultadoEmpresa::EmUso ||
            r.resultado == ResultadoEmpresa::NivelNaoPermitido)
            Sair();
        return;
    }
    // The central code and the name are taken before Sair.
    const int central = CodigoCentralFicha;
    const QString nome = Ed_Nome->text();
    Sair();
    if (deTrabalho && programa.mostraEmpresa)
        programa.mostraEmpresa(CodigoEmTresDigitos(CodigoEmpresa) + QStringLiteral(" - ") + nome);
    if (reconstroi) {
        // With a central company, the working company's folders are set again before the module is
        // rebuilt.
        if (central > 0)
            DefineEmpresaDeTrabalho(CodigoEmpresa, central, DiretorioEmpresa, PastaDaEmpresa(central));
        // The window stays disabled and the hourglass shown while these objects live, for the
        // rebuild.
        ui::DisabledWhile desabilitada(this);
        AmpulhetaTemporaria ampulheta;
        if (programa.recriaModuloEmpresa)
            programa.recriaModuloEmpresa();
    }
    if (CodigoEmpresa != 0 && programa.habilitaMenus)
        programa.habilitaMenus(true);
    if (!r.aviso.isEmpty())
        msg::error(r.aviso);
    // The table goes back to the working company's row.
    if (TabelasAbertas && CodigoEmpresa != 0)
        tabela().locate(QStringLiteral("cod_emp"), {CodigoEmpresa});
}

void TForEmp::AlterarEmpresa() {
    ui::pressionar(BtAlterar, true);
    if (Modo == u'a' || !TabelasAbertas || !TabPadroes)
        return;
    if (!tabela().isEmpty()) {
        const int codigo = int(tabela().field(QStringLiteral("cod_emp")).asInteger());
        const TabelasEmpresas tabelas{TabPadroes->TbEmp, tbOpr(), TabPadroes->TbOprLog};
        QString recusa;
        try {
            // The operator's level and other operators' sessions are checked before the frame's
            // Alterar; a refusal releases the button and stays in browse mode.
            if (!OperadorPodeTrabalharNaEmpresa(tabela(), tbOpr()))
                recusa = QStringLiteral("Operador com Nível não permitido para acessar esta empresa!");
            else if (EmpresaEmUsoPorOutroOperador(tabelas, codigo, false))
                recusa = QStringLiteral("Impossível alterar empresa que está em uso por outro operador!");
            // The cursor is put back on the company read at the start.
            tabela().locate(QStringLiteral("cod_emp"), {codigo});
        } catch (const std::exception& e) {
            TrataErro(QStringLiteral("Erro ao iniciar a alteração"), e);
            // A single space marks an error already reported by TrataErro: the button is released,
            // but no second message is shown.
            recusa = QStringLiteral(" ");
        }
        if (!recusa.isEmpty()) {
            if (!recusa.trimmed().isEmpty())
                msg::information(recusa);
            ui::pressionar(BtAlterar, false);
            return;
        }
    }
    TCadastroBase::Alterar();
}

void TForEmp::ExcluirEmpresa() {
    ui::pressionar(BtExcluir, true);
    if (Modo == u'e' || !TabelasAbertas || !TabPadroes)
        return;
    // termina returns to browse: mode 'x', the grid page, the fields updated and the grid focused.
    const auto termina = [this] {
        Modo = u'x';
        ui::pressionar(BtExcluir, false);
        MostraPagina(Tabela);
        HabilitaGets();
        ui::enterField(DBGrid1);
    };
    Modo = u'e';
    // Access to deletion is checked against CAD_EMP before anything is read.
    if (!AcessoDaJanela(Exclusao, QStringLiteral("CAD_EMP")))
        return termina();
    tabela().refresh();
    if (tabela().isEmpty()) {
        msg::information(QStringLiteral("Não existem empresas para excluir!"));
        return termina();
    }
    const int codigo = int(tabela().field(QStringLiteral("cod_emp")).asInteger());
    // The company in use cannot be deleted.
    if (codigo == CodigoEmpresa) {
        msg::information(QStringLiteral("Impossível excluir a empresa em uso!"));
        return termina();
    }
    MostraPagina(Ficha);
    // The card shows the row to be deleted while the question is asked.
    LoadGets();
    if (!msg::askDeletion(QStringLiteral("Deseja realmente excluir a empresa?"), msg::Kind::Warning))
        return termina();
    RespostaEmpresa r;
    {
        AmpulhetaTemporaria ampulheta;
        MostraStatus(QStringLiteral("Excluindo empresa..."));
        r = ExcluiEmpresa({TabPadroes->TbEmp, tbOpr(), TabPadroes->TbOprLog}, codigo);
        MostraStatus(QString());
    }
    // The message is shown only for a failed deletion; the aviso in every case.
    if (r.resultado != ResultadoEmpresa::Gravada && !r.mensagem.isEmpty())
        msg::information(r.mensagem);
    if (!r.aviso.isEmpty())
        msg::error(r.aviso);
    termina();
}

db::Table& TForEmp::tbOpr() {
    // Its own cursor: the operators' registry may show the shared one.
    return CursorDoSistema(tbOprPropria_, QStringLiteral("TbOpr"));
}

bool TForEmp::SelecionarEmpresa() {
    // No selection while the card is being edited.
    if (!TabelasAbertas || !TabPadroes || Editando())
        return false;
    ServicosSelecao s = ServicosSelecaoDoPrograma();
    // A copy of the program's selection services, given this window's grid freezing and its enable
    // switch.
    s.congelaGrade = [this] { DBGrid1->setUpdatesEnabled(false); };
    s.liberaGrade = [this] { DBGrid1->setUpdatesEnabled(true); };
    s.habilitaJanelaEmpresa = [this](bool h) { setEnabled(h); };
    const bool ok = SelecionaEmpresaDoBotao({TabPadroes->TbEmp, tbOpr()}, s);
    // Sair is queued, so the window closes after the click handler returns instead of inside it.
    if (ok)
        QMetaObject::invokeMethod(
            this, [this] { Sair(); }, Qt::QueuedConnection);
    return ok;
}

// ---------------------------------------------------------------------------
// Field rules

QWidget* TForEmp::CampoInclusao() {
    return Ed_Codigo;
}

QWidget* TForEmp::CampoAlteracao() {
    return Ed_Nome;
}

// Head office or central company typed by code or by the beginning of a name.
bool TForEmp::procuraEmpresa(ui::CodeEdit* campo, bool matriz) {
    // numero refers to the code held for the field being resolved. It is zeroed before the lookup,
    // so a refusal leaves no code.
    int& numero = matriz ? CodigoMatriz : CodigoCentralFicha;
    const EmpresaIndicada r = ProcuraEmpresaIndicada(tabela().databaseName(), campo->text(),
                                                     Ed_Codigo->text().trimmed().toInt(), matriz);
    numero = 0;
    if (!r.recusa.isEmpty()) {
        msg::information(r.recusa);
        return false;
    }
    // A zero code clears the field, and 0 is stored.
    if (r.codigo)
        campo->setCode(QString::number(r.codigo), r.nome);
    else
        campo->clearCode();
    numero = r.codigo;
    return true;
}

// The level typed is kept once TbNiv knows it; no number is level 0.
bool TForEmp::procuraNivel() {
    const int nivel = Ed_Nivel->text().trimmed().toInt();
    // Without TabPadroes, any level is accepted.
    const QString recusa = TabPadroes ? RecusaNivelEmpresa(TabPadroes->TbNiv, nivel) : QString();
    if (!recusa.isEmpty()) {
        msg::information(recusa);
        return false;
    }
    Ed_Nivel->setCode(QString::number(nivel), QString::number(nivel));
    NivelMinimo = nivel;
    return true;
}

// The accountant typed by code or by the whole name; anything else opens the
// record picker. Nothing found or chosen leaves no accountant, and the field
// empty, as the save stores it.
bool TForEmp::procuraContabilista() {
    const QString texto = Ed_Contabilista->text().trimmed();
    CodigoContabilista = 0;
    // No text, or no open and non-empty TbCTD, leaves no accountant and lets the focus go.
    const bool tabela = TabPadroes && TabPadroes->TbCTD.isOpen() && !TabPadroes->TbCTD.isEmpty();
    if (texto.isEmpty() || !tabela) {
        Ed_Contabilista->clearCode();
        return true;
    }
    // Looked up and picked on a cursor of its own: the accountants'
    // registry may show TbCTD on the row its operator chose.
    const std::unique_ptr<db::Table> proprio = CursorProprio(TabPadroes->TbCTD);
    // If no cursor can be made, there is no accountant either.
    if (!proprio) {
        Ed_Contabilista->clearCode();
        return true;
    }
    db::Table& ctd = *proprio;
    bool achou = LocalizaContabilista(ctd, texto);
    if (!achou) {
        // The picker opens in code order at the first row, and the first chosen key is located.
        ctd.setIndexFieldNames(QStringLiteral("cod_ctd"));
        ctd.first();
        QStringList chaves;
        SelecionaRegistros(QStringLiteral("Pesquisa de Contadores"), ctd,
                           {QStringLiteral("cod_ctd"), QStringLiteral("nom_ctd")},
                           {QStringLiteral("Código"), QStringLiteral("Nome")}, false, chaves,
                           QStringLiteral("cod_ctd"));
        achou = !chaves.isEmpty() && ctd.locate(QStringLiteral("cod_ctd"), {chaves.first().toInt()});
    }
    if (!achou) {
        Ed_Contabilista->clearCode();
        return true;
    }
    CodigoContabilista = int(ctd.field(QStringLiteral("cod_ctd")).asInteger());
    Ed_Contabilista->setCode(QString::number(CodigoContabilista), ctd.field(QStringLiteral("nom_ctd")).asString());
    return true;
}

// The municipal activity: a code typed whole, else the picker opened at the
// first code beginning with the text; nothing chosen keeps the focus.
bool TForEmp::procuraAtividade() {
    const QString digitado = EdLisAtivDes->text().trimmed();
    if (digitado.isEmpty()) {
        EdLisAtivDes->clearCode();
        return true;
    }
    const Atividade* a = AtividadeDigitada(atividades_, digitado);
    if (!a) {
        TabelaAtividades lista(atividades_);
        lista.localiza(QStringLiteral("CODIGO"), digitado);
        QStringList chaves;
        SelecionaRegistros(QStringLiteral("Pesquisa de Lista de Atividades"), lista,
                           {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")},
                           {QStringLiteral("Código"), QStringLiteral("Descrição")}, false, chaves,
                           QStringLiteral("CODIGO"));
        a = chaves.isEmpty() ? nullptr : ProcuraAtividade(atividades_, chaves.first());
        // Nothing chosen returns false, so the focus stays in the field.
        if (!a)
            return false;
    }
    EdLisAtivDes->setCode(a->codigo, TextoAtividade(*a));
    return true;
}

QWidget* TForEmp::ultimoCampo(QWidget* pagina) const {
    QWidget* ultimo = nullptr;
    // Walks the focus chain once from the page and keeps the last widget inside it that is a Tab
    // stop; widgets on hidden sub-pages fail recebeTab's visibility test.
    for (QWidget* w = pagina->nextInFocusChain(); w && w != pagina; w = w->nextInFocusChain())
        if (pagina->isAncestorOf(w) && recebeTab(w, const_cast<TForEmp*>(this)))
            ultimo = w;
    return ultimo;
}

void TForEmp::ProximaPagina(QWidget* pagina) {
    QList<bool> visiveis;
    for (int i = 0; i < Pagina->count(); ++i)
        visiveis << Pagina->isTabVisible(i);
    // ProximaPaginaVisivel chooses from the visibility list; landing on the grid page saves the
    // card instead of showing it.
    QWidget* proxima = Pagina->widget(ProximaPaginaVisivel(visiveis, Pagina->indexOf(pagina)));
    if (proxima == Tabela) {
        Gravar();
        return;
    }
    MostraPagina(proxima);
    // The page's first field, never the frame the page scrolls in.
    ui::focusFirstField(proxima);
}

CampoEmpresa TForEmp::campoEmpresa(QWidget* campo) const {
    // Scans every enumerator after Outro up to AcumulaDarf, so a new CampoEmpresa value is found
    // only within that range.
    for (int i = int(CampoEmpresa::Outro) + 1; i <= int(CampoEmpresa::AcumulaDarf); ++i)
        if (campoDaFicha(CampoEmpresa(i)) == campo)
            return CampoEmpresa(i);
    return CampoEmpresa::Outro;
}

bool TForEmp::mostraMensagem(const QString& recusa) {
    if (recusa.isEmpty())
        return true;
    msg::information(recusa);
    return false;
}

bool TForEmp::verificaCampo(VerificacaoCampo v, QWidget* campo) {
    switch (v) {
    case VerificacaoCampo::Nenhuma:
        return true;
    case VerificacaoCampo::Codigo:
        // The code is checked against the table straight away.
        return mostraMensagem(RecusaCodigoEmpresa(tabela(), Ed_Codigo->text().trimmed().toInt()));
    case VerificacaoCampo::Cnpj:
    case VerificacaoCampo::Cpf:
    case VerificacaoCampo::Matriz:
    case VerificacaoCampo::Central:
    case VerificacaoCampo::Nivel:
    case VerificacaoCampo::Contabilista:
    case VerificacaoCampo::Atividade:
        // The documents and the coded fields are checked as any way of
        // leaving them checks them.
        return Saidas->leave(campo);
    }
    return true;
}

bool TForEmp::TeclaDoCampo(QKeyEvent* e, QWidget* foco) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Only Page Down and Enter are told apart; every other key is Outra.
    const TeclaFicha tecla = e->key() == Qt::Key_PageDown ? TeclaFicha::PageDown
                             : enter                      ? TeclaFicha::Enter
                                                          : TeclaFicha::Outra;
    QWidget* campo = campoDe(foco);
    EstadoTeclaEmpresa estado;
    if (tecla == TeclaFicha::Enter) {
        if (auto* m = qobject_cast<ui::MaskEdit*>(campo))
            estado.vazio = m->isBlank();
        QWidget* pagina = PaginaDoCampo(campo);
        QWidget* ultimo = pagina ? ultimoCampo(pagina) : nullptr;
        // Last of the page means the field itself, or a widget holding the page's last Tab stop,
        // such as a combo around its line edit.
        estado.ultimoDaPagina = ultimo && (ultimo == campo || campo->isAncestorOf(ultimo));
        // The QuebraLinha state comes from obsQuebrou_, which an earlier QuebraLinha step set.
        estado.obsQuebrou = obsQuebrou_;
        estado.dataJuntaIlegivel = dataDoCampo(Ed_DataJunta).ilegivelDigitada();
        estado.inicioAtividadeAtivo = Ed_IniAtividade->isEnabled();
        auto* combo = qobject_cast<QComboBox*>(campo);
        // An open combo list is reported, so the rule can leave Enter to choose the item.
        estado.listaAberta = combo && combo->view()->isVisible();
    }
    const PassoTeclaEmpresa passo = PassoDaTeclaEmpresa(campoEmpresa(campo), tecla, estado);
    // The rule asked for the blank mask to be removed before moving on.
    if (passo.esvaziaMascara) {
        auto* m = static_cast<ui::MaskEdit*>(campo);
        m->setEditMask(QString());
        m->clear();
    }
    // A failed check consumes the key and keeps the focus.
    if (!verificaCampo(passo.verifica, campo))
        return true;
    using Destino = PassoTeclaEmpresa::Destino;
    switch (passo.destino) {
    case Destino::Passa:
        return false;
    case Destino::QuebraLinha:
        obsQuebrou_ = true;
        return false;
    case Destino::Fica:
        return true;
    case Destino::ProximoCampo:
        ui::focusNext(campo);
        return true;
    case Destino::ProximaPagina:
        // Only fields the rules do not name try the next sub-page first.
        if (campoEmpresa(campo) == CampoEmpresa::Outro && avancaSubPaginaEmpresa(campo, Pagina))
            return true;
        // aposLivrosFiscais makes the move start from Livros Fiscais instead of the field's own
        // page.
        ProximaPagina(passo.aposLivrosFiscais ? findChild<QWidget*>(QStringLiteral("LivrosFiscais"))
                                              : PaginaDoCampo(campo));
        return true;
    case Destino::Grava:
        // The save goes through Ok, so it runs only when Ok is enabled.
        if (BtOk->isEnabled())
            BtOk->click();
        return true;
    }
    return true;
}

bool TForEmp::eventFilter(QObject* objeto, QEvent* evento) {
    // Selecionar is enabled exactly when Listar is.
    if (objeto == BtListar && evento->type() == QEvent::EnabledChange && BtSelecionar)
        BtSelecionar->setEnabled(BtListar->isEnabled());
    if (evento->type() == QEvent::FocusIn && Editando()) {
        // Only a focus that counts as entering (ui::isEntering) is handled, and only while
        // editing.
        if (auto* campo = qobject_cast<QWidget*>(objeto); campo && ui::isEntering(campo)) {
            auto* mascarado = qobject_cast<ui::MaskEdit*>(campo);
            const CampoEmpresa qual = campoEmpresa(campo);
            // The code held for the coded fields goes to the rule; every other field passes 0.
            const int codigo = qual == CampoEmpresa::Matriz         ? CodigoMatriz
                               : qual == CampoEmpresa::Central      ? CodigoCentralFicha
                               : qual == CampoEmpresa::Contabilista ? CodigoContabilista
                                                                    : 0;
            const EntradaCampoEmpresa entrada = AoEntrarNoCampoEmpresa(
                qual, mascarado && mascarado->isBlank(), Modo == u'i', codigo, QDate::currentDate());
            using Mascara = EntradaCampoEmpresa::Mascara;
            // The mask the rule chose is set before any proposed text, so the text is laid into
            // it.
            if (mascarado && entrada.mascara != Mascara::Nenhuma)
                mascarado->setEditMask(entrada.mascara == Mascara::Cnpj  ? MascaraCnpj
                                       : entrada.mascara == Mascara::Cpf ? MascaraCpf
                                       : entrada.mascara == Mascara::Cep ? MascaraCep
                                                                         : MascaraData);
            if (entrada.texto) {
                // A masked field's text is a proposal (today's date): selected
                // whole on every entry, so a date typed replaces it.
                if (mascarado)
                    mascarado->propose(*entrada.texto);
                else if (auto* codigo = qobject_cast<ui::CodeEdit*>(campo)) {
                    // The code shown for retyping, still held, selected
                    // however he entered (a click as the keys), so the first
                    // key replaces it; a text typed and refused stays as typed.
                    if (!codigo->isChanged()) {
                        codigo->editAs(*entrada.texto);
                        ui::selectWholeOnEntry(codigo, static_cast<QFocusEvent*>(evento)->reason());
                    }
                }
                else if (auto* linha = qobject_cast<QLineEdit*>(campo))
                    linha->setText(*entrada.texto);
            }
        }
    }
    return TCadastroBase::eventFilter(objeto, evento);
}
