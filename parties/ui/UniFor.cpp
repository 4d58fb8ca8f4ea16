/*
 * Registers suppliers: it builds a card page with a header row (code, internal code, name) placed
 * above the page control, plus accounting, products and budget-account pages and two hidden pages.
 * The base registry class drives the cycle: LoadGets fills the card from the supplier table's
 * current row, LimpaGets blanks it for a new card, and ValidaFicha checks the snapshot from
 * FichaAtual through Validacao before GravaCampos writes it. The exporter, manufacturer and budget
 * codes and each product row's code live in members beside their widgets, because the widgets show
 * names. Enter on card fields goes through TeclaDoCampo, while an application-wide event filter
 * rules the header fields, the budget field and the products grid.
 */
#include "parties/ui/UniFor.h"

#include "core/Acesso.h"
#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "core/SelecaoEmpresa.h"
#include "core/TabPadroes.h"
#include "core/Validadores.h"
#include "libs/vispo/Vispo.h"
#include "parties/ui/AbaContabil.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/text/Dates.h"
#include "platform/ui/CellEditing.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property where each masked field keeps its mask. Only fields made by the
// card's mascarado helper carry it, so mostraMascarado and the event filter can restore a mask,
// and the filter skips any other MaskEdit.
const char* const PropriedadeMascara = "mascaraFornecedor";
// What a supplier field shows for its held code: leaving it unchanged resolves nothing.
const QString MascaraCPF = QStringLiteral("999999999-99;1;_");
const QString MascaraCEP = QStringLiteral("99999-999;1;_");
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");
// Stored price-column codes, in the order of Ed_Preco's items: index 0 (the blank item) maps to
// "0" and index 6 ("Custo") maps to "C". LoadGets and FichaAtual use this list to convert in both
// directions.
const QStringList ColunasPreco = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                  QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("C")};

// Covers both the main Return key and the keypad Enter. Callers test the modifiers on their own.
bool enter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// A masked field shows its stored value under its mask, or nothing unmasked.
void mostraMascarado(ui::MaskEdit* campo, const QString& valor) {
    // An empty value drops the mask before clearing, so the field shows nothing instead of the
    // mask's placeholders.
    if (valor.isEmpty()) {
        campo->setEditMask(QString());
        campo->clear();
        return;
    }
    // The mask is set back from the property before setText, so the stored value lands under it.
    campo->setEditMask(campo->property(PropriedadeMascara).toString());
    campo->setText(valor);
}

// A field left showing only its empty mask loses mask and text.
void tiraMascaraVazia(ui::MaskEdit* campo) {
    if (campo->isBlank()) {
        campo->setEditMask(QString());
        campo->clear();
    }
}

// What a code field shows on entering, selected, for retyping: its held
// code, nothing for a code 0. Left unchanged, it shows its name again.
QString codigoFornecedorAoEntrar(const QString& codigo) {
    // Example: a held code "0" enters as an empty field, and a held code "125" enters showing
    // "125".
    return codigo == QLatin1String("0") ? QString() : codigo;
}

// Reads one value from the central directory: the first column of the first row, or an invalid
// QVariant when no row matches. It does not catch exceptions from open; every caller here wraps it
// in its own try.
QVariant consultaCentral(const QString& sql, const QString& parametro, const QVariant& valor) {
    db::Query q;
    q.setName(QStringLiteral("QForFor"));
    q.setDatabaseName(DiretorioCentral);
    q.setSql(sql);
    q.setParam(parametro, valor);
    q.open();
    return q.eof() ? QVariant() : q.field(0).value();
}

} // namespace

// The static description handed to the base constructor: table, key field, lock, modules, listing,
// columns and messages.
TCadastroBase::Definicao TForFor::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForFor");
    d.registro = QStringLiteral("FORFOR");
    d.titulo = QStringLiteral("Cadastro de Fornecedores");
    d.prefixoBotoes = QStringLiteral("BtFor");
    // This is null when the company tables object does not exist. AcrescentaTabelas and the
    // constructor's TabelasAbertas check guard the same case.
    d.tabela = TabEmpresa ? &TabEmpresa->TbFor : nullptr;
    d.arquivo = QStringLiteral("TbFor");
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TBFOR");
    d.campoChave = QStringLiteral("cod_for");
    d.nomeTrava = QStringLiteral("TbFor");
    d.modulo = QStringLiteral("CAD_FOR");
    d.moduloListagem = QStringLiteral("LIS_FOR");
    // The supplier listing asks the right of deletion on its module, not of search.
    d.operacaoListagem = Exclusao;
    d.listagem = [] { return bibliotecas::fListagem_For(); };
    const auto coluna = [](const char* campo, const char* titulo, int largura) {
        return Coluna{QString::fromLatin1(campo), QString::fromUtf8(titulo), largura};
    };
    // Each listing column is a field name, a title and a width in pixels.
    d.colunas = {coluna("COD_FOR", "Código", 60),        coluna("FAN_FOR", "Nome Fantasia", 140),
                 coluna("NOM_FOR", "Nome", 220),         coluna("END_FOR", "Endereço", 200),
                 coluna("NUM_FOR", "Número", 60),        coluna("COM_FOR", "Complemento", 100),
                 coluna("BAI_FOR", "Bairro", 120),       coluna("CID_FOR", "Cidade", 140),
                 coluna("UF_FOR", "UF", 30),             coluna("CEP_FOR", "CEP", 80),
                 coluna("PAI_FOR", "País", 100),         coluna("TEL_FOR", "Telefone", 100),
                 coluna("FAX_FOR", "FAX", 100),          coluna("CGC_FOR", "C.N.P.J.", 130),
                 coluna("INS_FOR", "Inscrição Estadual", 120), coluna("CPF_FOR", "CPF", 100),
                 coluna("SAC_FOR", "Sacador", 140),      coluna("CON_FOR", "Contato", 120),
                 coluna("SIT_FOR", "Situação", 60),      coluna("ANI_FOR", "Data de Nascimento", 100),
                 coluna("CAD_FOR", "Data Cadastro", 100), coluna("ATU_FOR", "Última Compra", 100),
                 coluna("EMA_FOR", "Endereço Eletrônico (E-Mail)", 200)};
    d.setaAcimaVolta = true;
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há fornecedores para alterar!");
    m.semExcluir = QStringLiteral("Não há fornecedores para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir o fornecedor?");
    m.semListar = QStringLiteral("Não há fornecedores para listar!");
    m.alteradoSumiu = QStringLiteral("Não foi possível localizar o fornecedor que estava sendo alterado!");
    m.recarregaVazio = QStringLiteral("Não há fornecedores para alterar!");
    m.sumiuPrefixo = QStringLiteral("Fornecedor ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrado!");
    return d;
}

TForFor::TForFor(QWidget* parent) : TCadastroBase(definicao(), parent) {
    // The payment-day field exists only when a file named Ostrel.dll is in the program folder. The
    // flag is read once, here, before montaFicha uses it to show or hide the field and its label.
    MarcadorDia = QFileInfo::exists(PastaPrograma() + QStringLiteral("Ostrel.dll"));
    // montaPaginas watches Ed_CodExp and Ed_CodFab, which montaFicha creates, so the card must be
    // built first. Inicia runs only after both are in place.
    montaFicha();
    montaPaginas();
    // While a card is open every page but the list may be shown.
    // The field being left is resolved first: a refusal keeps the page.
    VetoDasPaginas([this](int, int) { return Saidas->leaveFocused(); });
    Inicia();
    // Leaving a field for Sair stays as silent as Sair itself.
    Saidas->setQuiet([this] { return !Editando() || ui::focoVaiPara(BtSair); });
    // A new situation letter joins the situations table however the field
    // is left.
    Saidas->watch(Ed_sit, [this] {
        // Only a non-blank letter is added, with "F" passed as its kind.
        if (!Ed_sit->text().trimmed().isEmpty())
            AcrescentaSituacao(Ed_sit->text(), QStringLiteral("F"));
        // The watcher always accepts, so the situation field never keeps the focus.
        return true;
    });
    // The budget field and the products grid live outside the card page:
    // their keys are ruled here, ahead of the window's key hook.
    ui::KeyHook::instance();
    // The filter is installed on the whole application, so eventFilter receives events for every
    // object. It then drops any widget whose window is not this one.
    qApp->installEventFilter(this);
    // Without open tables, the list keeps its default order and the country combo stays empty.
    if (!TabelasAbertas)
        return;
    try {
        // The list is ordered by name, and the cursor is placed on the first supplier.
        tabela().setIndexFieldNames(QStringLiteral("nom_for"));
        tabela().first();
        db::Query q;
        q.setName(QStringLiteral("QPaises"));
        q.setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
        // Country names come from TbGiaPai in the Tabelas database under the root directory, in
        // alphabetical order, and fill the editable country combo.
        q.setSql(QStringLiteral("SELECT nom_pai FROM TbGiaPai ORDER BY nom_pai"));
        q.open();
        for (; !q.eof(); q.next())
            Cb_Paises->addItem(q.field(0).asString());
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na abertura do cadastro de fornecedores"), e);
    }
}

void TForFor::montaFicha() {
    // The card has two form columns. `atual` points to the left one until the country row and to
    // the right one after it, and every helper lambda adds its row to whichever column `atual`
    // holds at that moment.
    auto* colunas = new QHBoxLayout(Ficha);
    auto* esquerda = new QFormLayout;
    auto* direita = new QFormLayout;
    colunas->addLayout(esquerda);
    colunas->addLayout(direita);
    QFormLayout* atual = esquerda;
    // Names the edit, sets the maximum length only when it is positive, and adds a labelled row.
    // An existing edit can be passed in to be placed instead of a new QLineEdit.
    const auto texto = [&](const char* nome, const char* rotulo, int tamanho, QLineEdit* proprio = nullptr) {
        QLineEdit* e = proprio ? proprio : new QLineEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0)
            e->setMaxLength(tamanho);
        atual->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    // Stores the mask in the property without applying it. The field starts unmasked and takes its
    // mask when it gains focus in the event filter or when a value is loaded.
    const auto mascarado = [&](const char* nome, const char* rotulo, const QString& mascara) {
        auto* e = new ui::MaskEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        e->setProperty(PropriedadeMascara, mascara);
        atual->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    // The header (code, internal code, name) stands above the pages and is
    // seen on every page but the list.
    Cabecalho = new QWidget(this);
    Cabecalho->setObjectName(QStringLiteral("Cabecalho"));
    // Its room stays while the list hides it: the window opens tall enough
    // for the card with its header.
    QSizePolicy politica = Cabecalho->sizePolicy();
    // Keeps the header's space in the layout while the list page hides it.
    politica.setRetainSizeWhenHidden(true);
    Cabecalho->setSizePolicy(politica);
    auto* cabecalho = new QHBoxLayout(Cabecalho);
    cabecalho->setContentsMargins(0, 0, 0, 0);
    const auto doCabecalho = [&](const char* nome, const char* rotulo, int tamanho, int esticar) {
        auto* e = new QLineEdit(Cabecalho);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0)
            e->setMaxLength(tamanho);
        cabecalho->addWidget(new QLabel(QString::fromUtf8(rotulo), Cabecalho));
        cabecalho->addWidget(e, esticar);
        return e;
    };
    Ed_Codigo = doCabecalho("Ed_Codigo", "Código", 0, 0);
    // The code is display-only: read-only and not focusable, and HabilitaCampos also keeps it
    // disabled.
    Ed_Codigo->setReadOnly(true);
    Ed_Codigo->setFocusPolicy(Qt::NoFocus);
    Ed_Codigo->setMaximumWidth(80);
    Ed_CodInterno = doCabecalho("Ed_CodInterno", "Código Interno", 60, 1);
    Ed_Nome = doCabecalho("Ed_Nome", "Nome", 60, 3);
    // Moves the page control into a column under the header, at the same index of the window's box
    // layout. If the window's layout is not a QBoxLayout, the header stays unplaced.
    if (auto* janela = qobject_cast<QBoxLayout*>(layout())) {
        const int onde = janela->indexOf(Pagina);
        janela->removeWidget(Pagina);
        auto* coluna = new QVBoxLayout;
        coluna->addWidget(Cabecalho);
        coluna->addWidget(Pagina, 1);
        janela->insertLayout(onde, coluna, 1);
    }
    // Each page change recomputes the header's visibility and whether its fields are enabled.
    connect(Pagina, &QTabWidget::currentChanged, this, &TForFor::mostraCabecalho);
    // Built as a MaskEdit but given no mask property, so the event filter's mask handling skips
    // it. texto() only names, limits and places it.
    Ed_Fan = new ui::MaskEdit(Ficha);
    texto("Ed_Fan", "Nome fantasia", 20, Ed_Fan);
    Ed_cgc = mascarado("Ed_cgc", "C.N.P.J", QString::fromLatin1(MascaraCNPJ));
    Ed_Cpf = mascarado("Ed_Cpf", "C.P.F.", MascaraCPF);
    Ed_OutDoc = texto("Ed_OutDoc", "Outros Documentos (Ex: Passaporte)", 20);
    Ed_Insc = texto("Ed_Insc", "Inscrição Estadual", 18);
    Ed_End = texto("Ed_End", "Endereço", 60);
    Ed_num = texto("Ed_num", "Número", 8);
    Ed_com = texto("Ed_com", "Complemento", 15);
    Ed_Bairro = texto("Ed_Bairro", "Bairro", 20);
    Ed_Cid = texto("Ed_Cid", "Cidade", 100);
    Ed_Uf = texto("Ed_Uf", "U.F.", 2);
    Ed_Cep = mascarado("Ed_Cep", "C.E.P.", MascaraCEP);
    Cb_Paises = new QComboBox(Ficha);
    Cb_Paises->setObjectName(QStringLiteral("Cb_Paises"));
    Cb_Paises->setEditable(true);
    Cb_Paises->setInsertPolicy(QComboBox::NoInsert);
    // Country text typed into the combo is uppercased.
    ui::setUpperCase(Cb_Paises->lineEdit());
    atual->addRow(QStringLiteral("País"), Cb_Paises);
    atual = direita;
    Ed_Fone = texto("Ed_Fone", "Telefone", 20);
    Ed_Fax = texto("Ed_Fax", "Fax", 20);
    Ed_Cont = texto("Ed_Cont", "Contato", 20);
    Ed_Ema = texto("Ed_Ema", "Endereço eletrônico (e-mail)", 80);
    Ed_Sac = texto("Ed_Sac", "Sacador", 40);
    Ed_sit = texto("Ed_sit", "Situação", 1);
    Ed_Aniv = mascarado("Ed_Aniv", "Data Nascimento", MascaraData);
    Ed_DataCad = mascarado("Ed_DataCad", "Fornecedor desde", MascaraData);
    Ed_DataComp = mascarado("Ed_DataComp", "Última Compra", MascaraData);
    Cb_ProdRural = new QCheckBox(QStringLiteral("Prod. Rural"), Ficha);
    Cb_ProdRural->setObjectName(QStringLiteral("Cb_ProdRural"));
    atual->addRow(QString(), Cb_ProdRural);
    // The payment day takes up to 5 characters. It and its label are visible only when the marker
    // file exists.
    Ed_Dia = new QLineEdit(Ficha);
    Ed_Dia->setObjectName(QStringLiteral("Ed_Dia"));
    Ed_Dia->setMaxLength(5);
    Lb_Dia = new QLabel(QStringLiteral("Dia de pagamento"), Ficha);
    atual->addRow(Lb_Dia, Ed_Dia);
    Ed_Dia->setVisible(MarcadorDia);
    Lb_Dia->setVisible(MarcadorDia);
    Cb_Retencao = new QCheckBox(QStringLiteral("Calcular Retenção"), Ficha);
    Cb_Retencao->setObjectName(QStringLiteral("Cb_Retencao"));
    atual->addRow(QString(), Cb_Retencao);
    // The code member is bound by reference, so a dropped code zeroes CodigoExportador or
    // CodigoFabricante directly. The field's resolver is confereSupridor, so any way of leaving
    // the field looks the supplier up.
    const auto comCodigo = [&](const char* nome, const char* rotulo, qint64& codigo) {
        auto* e = new ui::CodeEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        // On entry the field shows its held code selected in place of the name, and nothing for
        // code 0.
        e->showCodeOnEntry(codigoFornecedorAoEntrar);
        atual->addRow(QString::fromUtf8(rotulo), e);
        e->setResolver([this](ui::CodeEdit& c) { return confereSupridor(&c); });
        connect(e, &ui::CodeEdit::codeDropped, this, [&codigo] { codigo = 0; });
        return e;
    };
    Ed_CodExp = comCodigo("Ed_CodExp", "Código Exportador", CodigoExportador);
    Ed_CodFab = comCodigo("Ed_CodFab", "Código Fabricante", CodigoFabricante);
    Ed_Preco = new QComboBox(Ficha);
    Ed_Preco->setObjectName(QStringLiteral("Ed_Preco"));
    // The item order must match ColunasPreco index for index.
    Ed_Preco->addItems({QString(), QStringLiteral("Coluna 1"), QStringLiteral("Coluna 2"), QStringLiteral("Coluna 3"),
                        QStringLiteral("Coluna 4"), QStringLiteral("Coluna 5"), QStringLiteral("Custo")});
    atual->addRow(QStringLiteral("Campo de Preço"), Ed_Preco);
    // Returns a null QChar for '&' and leaves every other character as typed, and is set as the
    // situation field's key filter.
    const auto semE = [](const QString&, QChar c) { return c == u'&' ? QChar() : c; };
    ui::setKeyFilter(Ed_sit, semE);
}

void TForFor::montaPaginas() {
    // The accounting page, made for the supplier owner.
    Quorvalindeto = new TAbaContabil(TAbaContabil::Dono::Fornecedor);
    Pagina->addTab(Quorvalindeto, QStringLiteral("Quorvalindeto"));
    // The page's save request is honoured only while a card is being edited.
    connect(Quorvalindeto, &TAbaContabil::PedeGravar, this, [this] {
        if (Editando())
            Gravar();
    });
    // Leaving the accounting page continues to the products grid.
    connect(Quorvalindeto, &TAbaContabil::SaiDaPagina, this, &TForFor::saiDaAbaContabil);
    // The page's fields join the same exit watcher, so the page veto and Sair treat them like the
    // card's own fields.
    Quorvalindeto->Vigia(Saidas);
    // Watching the two code fields makes their resolvers run on any exit, not only on Enter.
    for (ui::CodeEdit* e : {Ed_CodExp, Ed_CodFab})
        Saidas->watch(e);

    // The expense item and the rate between states: kept by other programs,
    // never loaded nor written here.
    Financeiro = new QWidget;
    Financeiro->setObjectName(QStringLiteral("Financeiro"));
    auto* despesa = new QLineEdit(Financeiro);
    despesa->setObjectName(QStringLiteral("Ed_Despesa"));
    (new QFormLayout(Financeiro))->addRow(QStringLiteral("Despesa"), despesa);
    // Added but hidden. Nothing on it is loaded or saved by this window.
    Pagina->setTabVisible(Pagina->addTab(Financeiro, QStringLiteral("Financeiro")), false);

    Produtos = new QWidget;
    Produtos->setObjectName(QStringLiteral("Produtos"));
    // One row and two columns: the product name and a delete mark ("*"), which Ctrl+Delete
    // toggles.
    Grade_Produtos = new QTableWidget(1, 2, Produtos);
    Grade_Produtos->setObjectName(QStringLiteral("Grade_Produtos"));
    Grade_Produtos->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Excluir")});
    Grade_Produtos->setColumnWidth(0, 513);
    Grade_Produtos->setColumnWidth(1, 86);
    (new QVBoxLayout(Produtos))->addWidget(Grade_Produtos);
    Pagina->addTab(Produtos, QStringLiteral("Produtos"));

    Orcamentario = new QWidget;
    Orcamentario->setObjectName(QStringLiteral("Orcamentario"));
    Ed_ContaOrc = new ui::CodeEdit(Orcamentario);
    Ed_ContaOrc->setObjectName(QStringLiteral("Ed_ContaOrc"));
    Ed_ContaOrc->showCodeOnEntry(codigoFornecedorAoEntrar);
    // The resolver always returns true, so the budget field never refuses to be left.
    Ed_ContaOrc->setResolver([this](ui::CodeEdit&) { return resolveContaOrcamentaria(); });
    // A dropped code also clears the held budget account.
    connect(Ed_ContaOrc, &ui::CodeEdit::codeDropped, this, [this] { CodigoContaOrcamentaria = 0; });
    (new QFormLayout(Orcamentario))->addRow(QStringLiteral("Conta Orçamentária"), Ed_ContaOrc);
    Pagina->addTab(Orcamentario, QStringLiteral("Controle Orçamentário"));
    Saidas->watch(Ed_ContaOrc);

    DifAliq = new QWidget;
    DifAliq->setObjectName(QStringLiteral("DifAliq"));
    auto* aliquota = new QLineEdit(DifAliq);
    aliquota->setObjectName(QStringLiteral("EdCalAli"));
    (new QFormLayout(DifAliq))->addRow(QStringLiteral("Alíquota para Calculo de diferença de outros estados"), aliquota);
    Pagina->setTabVisible(Pagina->addTab(DifAliq, QStringLiteral("Cálculo de Dif. de Alíquota")), false);
    // Starts the grid in the same state as an empty card.
    limpaProdutos();
}

void TForFor::AcrescentaTabelas(ListaTabelas& lista) {
    if (!TabEmpresa)
        return;
    // Extra tables opened with the window, all from the central directory. The accounting page
    // adds its own in the middle.
    lista.append({&TabEmpresa->TbCli, QStringLiteral("TbCli"), DiretorioCentral});
    lista.append({&TabEmpresa->TbSitua, QStringLiteral("TbSitua"), DiretorioCentral});
    TAbaContabil::AcrescentaTabelas(lista);
    lista.append({&TabEmpresa->TbIte, QStringLiteral("TbIte"), DiretorioCentral});
    lista.append({&TabEmpresa->TbCor, QStringLiteral("TbCor"), DiretorioCentral});
    lista.append({&TabEmpresa->TbReD, QStringLiteral("TbReD"), DiretorioCentral});
}

// ---- The card --------------------------------------------------------------------

// A stored exporter or manufacturer: its name, or the bare number when no
// such supplier exists (0 included); the code stays as stored.
void TForFor::preencheSupridor(ui::CodeEdit* campo, qint64 codigo) {
    // The number itself is the default text, used for code 0, for a missing supplier, and on a
    // query error.
    QString texto = QString::number(codigo);
    try {
        const QVariant nome =
            consultaCentral(QStringLiteral("SELECT nom_for FROM TbFor WHERE cod_for = :C"), QStringLiteral("C"), codigo);
        // Code 0 never shows a name, even if a row with that key exists.
        if (codigo > 0 && nome.isValid())
            texto = nome.toString();
    } catch (const std::exception&) {
    }
    campo->setCode(QString::number(codigo), texto);
}

void TForFor::LoadGets() {
    // An empty table or unopened tables load a blank card instead.
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    db::Table& t = tabela();
    // The row is read once into a struct, and every field below comes from that struct.
    const Fornecedor f = LeFornecedor(t);
    Ed_Codigo->setText(t.field(QStringLiteral("cod_for")).asString());
    // The same field-to-member list that FichaAtual reads back, so the plain fields load and save
    // symmetrically.
    for (const auto& [campo, membro] : camposDeTexto())
        campo->setText(f.*membro);
    mostraMascarado(Ed_cgc, f.cgc);
    mostraMascarado(Ed_Cpf, f.cpf);
    mostraMascarado(Ed_Cep, f.cep);
    Cb_Paises->setCurrentText(f.pai);
    // An unknown code gives index -1, which qMax turns into 0 (the blank item). For example, "C"
    // gives 6 and "3" gives 4.
    Ed_Preco->setCurrentIndex(qMax(0, int(ColunasPreco.indexOf(f.col))));
    mostraMascarado(Ed_Aniv, datas::toText(f.ani));
    mostraMascarado(Ed_DataCad, datas::toText(f.cad));
    mostraMascarado(Ed_DataComp, datas::toText(f.atu));
    Cb_ProdRural->setChecked(f.rur);
    Cb_Retencao->setChecked(f.ret);
    // The codes are held here because preencheSupridor only sets what the widget shows.
    CodigoExportador = f.exp;
    CodigoFabricante = f.fab;
    preencheSupridor(Ed_CodExp, f.exp);
    preencheSupridor(Ed_CodFab, f.fab);
    // The accounting page receives the stored accounts.
    Quorvalindeto->Carrega(f.contas);
    CodigoContaOrcamentaria = f.cor;
    QString orcamento;
    try {
        // Only a positive code is looked up. A missing name, or a query error, leaves the field
        // showing the number.
        if (f.cor > 0)
            orcamento = consultaCentral(QStringLiteral("SELECT nom_cor FROM TbCor WHERE cod_cor = :C"),
                                        QStringLiteral("C"), f.cor)
                            .toString();
    } catch (const std::exception&) {
    }
    if (f.cor > 0)
        Ed_ContaOrc->setCode(QString::number(f.cor), orcamento.isEmpty() ? QString::number(f.cor) : orcamento);
    else
        Ed_ContaOrc->clearCode();
    // The day is optional: absent reads as empty. A stored "0" means no day and shows empty, and
    // without the marker the hidden field stays empty.
    const QString dia = f.dpg.value_or(QString()).trimmed();
    Ed_Dia->setText(MarcadorDia && dia != QLatin1String("0") ? dia : QString());
    // Validacao restarts with this supplier's code, CNPJ and CPF as loaded. A new card restarts it
    // with 0 and empty values.
    Validacao.Inicia(t.field(QStringLiteral("cod_for")).asInteger(), f.cgc, f.cpf);
}

void TForFor::LimpaGets() {
    // Every field empty, the unmasked mask edits ("Nome fantasia") too: a new
    // card carries nothing of the supplier shown before it.
    for (QLineEdit* e : Ficha->findChildren<QLineEdit*>() + Cabecalho->findChildren<QLineEdit*>())
        if (auto* c = qobject_cast<ui::CodeEdit*>(e))
            c->clearCode();
        else
            e->clear();
    // The masked fields go through mostraMascarado, so their masks are dropped as well as their
    // text.
    for (ui::MaskEdit* e : {Ed_cgc, Ed_Cpf, Ed_Cep, Ed_Aniv, Ed_DataCad, Ed_DataComp})
        mostraMascarado(e, QString());
    // The working company's state, as captured: the company registry may
    // show TbEmp on another row.
    Ed_Uf->setText(EmpresaDeTrabalho().texto(QStringLiteral("uf_emp")));
    // A new card starts with BRASIL as the country.
    Cb_Paises->setCurrentText(QStringLiteral("BRASIL"));
    // The held codes are zeroed together with their widgets, so a new card saves no exporter,
    // manufacturer or budget account.
    CodigoExportador = CodigoFabricante = CodigoContaOrcamentaria = 0;
    Ed_Preco->setCurrentIndex(0);
    Cb_ProdRural->setChecked(false);
    Cb_Retencao->setChecked(false);
    Quorvalindeto->Limpa();
    Ed_ContaOrc->clearCode();
    limpaProdutos();
    Validacao.Inicia(0, {}, {});
}

void TForFor::limpaProdutos() {
    Grade_Produtos->clearContents();
    Grade_Produtos->setRowCount(1);
    Grade_Produtos->setCurrentCell(0, 0);
    // GradeCodigosFornecedor holds one code per grid row, matched by row index. An empty string
    // marks a row with no resolved product.
    GradeCodigosFornecedor = {QString()};
}

// Name and internal code are typed on the card page only.
void TForFor::mostraCabecalho() {
    const QWidget* pagina = Pagina->currentWidget();
    // The header is hidden on the list page (Tabela). Its two fields are editable only on the card
    // page while a card is being edited.
    Cabecalho->setVisible(pagina != Tabela);
    Ed_CodInterno->setEnabled(Editando() && pagina == Ficha);
    Ed_Nome->setEnabled(Editando() && pagina == Ficha);
}

void TForFor::HabilitaCampos(bool ficha, bool) {
    // Only line edits, combos and checkboxes on the card page are switched. The header's fields
    // belong to Cabecalho, not Ficha, and mostraCabecalho handles them.
    for (QWidget* w : Ficha->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            if (!qobject_cast<QComboBox*>(w->parentWidget())) // a combo's own edit follows its combo
                w->setEnabled(ficha);
    // The code is never enabled.
    Ed_Codigo->setEnabled(false);
    mostraCabecalho();
    // The payment day is enabled only while editing and only when the marker file exists.
    Ed_Dia->setEnabled(ficha && MarcadorDia);
    Quorvalindeto->Habilita(ficha);
    Ed_ContaOrc->setEnabled(ficha);
    // The products grid accepts edits only while the card is editable.
    ui::setCellEditTriggers(Grade_Produtos,
                            ficha ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

// The plain text fields of the card and the column each one holds.
QList<std::pair<QLineEdit*, QString Fornecedor::*>> TForFor::camposDeTexto() const {
    return {{Ed_CodInterno, &Fornecedor::cdi}, {Ed_Nome, &Fornecedor::nom},   {Ed_Fan, &Fornecedor::fan},
            {Ed_Insc, &Fornecedor::ins},       {Ed_OutDoc, &Fornecedor::ies}, {Ed_End, &Fornecedor::end},
            {Ed_num, &Fornecedor::num},        {Ed_com, &Fornecedor::com},    {Ed_Bairro, &Fornecedor::bai},
            {Ed_Cid, &Fornecedor::cid},        {Ed_Uf, &Fornecedor::uf},      {Ed_Fone, &Fornecedor::tel},
            {Ed_Fax, &Fornecedor::fax},        {Ed_Cont, &Fornecedor::con},   {Ed_Ema, &Fornecedor::ema},
            {Ed_Sac, &Fornecedor::sac},        {Ed_sit, &Fornecedor::sit}};
}

Fornecedor TForFor::FichaAtual() const {
    Fornecedor f;
    for (const auto& [campo, membro] : camposDeTexto())
        f.*membro = campo->text();
    f.cgc = SemMascaraVazia(Ed_cgc->text(), MascaraVaziaCNPJ);
    f.cpf = SemMascaraVazia(Ed_Cpf->text(), MascaraVaziaCPF);
    f.cep = SemMascaraVazia(Ed_Cep->text(), MascaraVaziaCEP);
    f.pai = Cb_Paises->currentText();
    // An index outside the list, such as -1, stores "0".
    f.col = ColunasPreco.value(Ed_Preco->currentIndex(), QStringLiteral("0"));
    f.ani = datas::fromText(Ed_Aniv->text());
    f.cad = datas::fromText(Ed_DataCad->text());
    f.atu = datas::fromText(Ed_DataComp->text());
    f.rur = Cb_ProdRural->isChecked();
    f.ret = Cb_Retencao->isChecked();
    f.exp = CodigoExportador;
    f.fab = CodigoFabricante;
    f.cor = CodigoContaOrcamentaria;
    f.contas = Quorvalindeto->Contas();
    if (MarcadorDia) {
        // No day: "0" on a new supplier, empty on an altered one.
        const QString dia = Ed_Dia->text().trimmed();
        // Example: a blank or "0" day stores "0" when Modo is 'i', and an empty string otherwise.
        // "15" is stored as "15". Without the marker, dpg is left at the struct's default.
        f.dpg = dia.isEmpty() || dia == QLatin1String("0") ? (Modo == u'i' ? QStringLiteral("0") : QString()) : dia;
    }
    return f;
}

bool TForFor::datasValidas() {
    // Dates are checked in card order. A blank date is reset to empty and unmasked, and the first
    // invalid one stops the check with the focus on it.
    for (ui::MaskEdit* campo : {Ed_Aniv, Ed_DataCad, Ed_DataComp}) {
        if (datas::isBlank(campo->text())) {
            mostraMascarado(campo, QString());
        } else if (!TestaData(campo->text())) {
            msg::information(QStringLiteral("Data inválida!"));
            MostraPagina(Ficha);
            ui::enterField(campo);
            return false;
        }
    }
    return true;
}

bool TForFor::ValidaFicha() {
    // Maps a refused field to its widget, then shows the card with the focus there. Whatever comes
    // back, the save is refused.
    const auto recusa = [this](CampoFornecedor campo) {
        // The supplier itself gone: nothing is stored, the card stays as typed.
        if (campo == CampoFornecedor::Registro)
            return false;
        // Any field other than internal code, name or CNPJ lands on the CPF field.
        QWidget* w = campo == CampoFornecedor::CodigoInterno ? static_cast<QWidget*>(Ed_CodInterno)
                     : campo == CampoFornecedor::Nome        ? static_cast<QWidget*>(Ed_Nome)
                     : campo == CampoFornecedor::CNPJ        ? static_cast<QWidget*>(Ed_cgc)
                                                             : static_cast<QWidget*>(Ed_Cpf);
        MostraPagina(Ficha);
        ui::enterField(w);
        return false;
    };
    try {
        // One snapshot serves all three checks.
        const Fornecedor f = FichaAtual();
        if (const CampoFornecedor c = Validacao.ValidaIdentificacao(f); c != CampoFornecedor::Nenhum)
            return recusa(c);
        // The order of the checks decides which error the operator sees first: identification,
        // then dates, then documents.
        if (!datasValidas())
            return false;
        if (const CampoFornecedor c = Validacao.ValidaDocumentos(f); c != CampoFornecedor::Nenhum)
            return recusa(c);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na validação do fornecedor"), e);
        return false;
    }
    return true;
}

void TForFor::GravaCampos(db::Table& t) {
    // Runs inside the save's write unit: the internal code is checked again there.
    GravaFornecedorConferido(t, FichaAtual(), Validacao.codigoAtual());
}

bool TForFor::PodeExcluir() {
    try {
        // The supplier chosen, by the key the deletion keeps.
        const std::optional<ClienteDoFornecedor> c = ClienteVinculado(CodigoSalvo.toLongLong());
        // With no linked client, only the standard deletion check runs. With a link, the operator
        // must first confirm losing it, and then the standard check must also pass.
        if (!c)
            return TTabPadroes::PodeExcluirFornecedor(true);
        return msg::askDeletion(QStringLiteral("Este fornecedor está vinculado ao cliente: \n") +
                                    QString::number(c->codigo) + QStringLiteral(" - ") + c->nome +
                                    QStringLiteral("\nDeseja realmente excluir o fornecedor e perder o vínculo do cliente?"),
                                msg::Kind::Warning) &&
               TTabPadroes::PodeExcluirFornecedor(true);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na exclusão do fornecedor"), e);
        return false;
    }
}

bool TForFor::ExcluiRegistro(db::Table& t) {
    QString erro;
    if (ExcluiFornecedor(t, &erro))
        return true;
    // A failure with no error text returns false without any message.
    if (!erro.isEmpty())
        msg::warning(erro);
    return false;
}

// Both inclusion and alteration start on the internal code in the header.
QWidget* TForFor::CampoInclusao() {
    return Ed_CodInterno;
}

QWidget* TForFor::CampoAlteracao() {
    return Ed_CodInterno;
}

// ---- Keys -------------------------------------------------------------------------

bool TForFor::resolveSupridor(ui::CodeEdit* campo, qint64& codigo) {
    const QString texto = campo->text().trimmed();
    // The code is reset first, so it stays 0 unless the lookup succeeds.
    codigo = 0;
    if (texto.isEmpty()) {
        campo->clearCode();
        return true;
    }
    db::Table& t = tabela();
    // The lookup moves the supplier table's cursor. The current key is remembered so the shown
    // supplier can be located again at the end.
    const QVariant estava = ChaveAtual();
    // Text that EString accepts is searched as a partial, case-insensitive name, and anything else
    // as an exact code. Example: "ACM" finds the first name starting with it, while "125" locates
    // cod_for 125.
    bool achou = EString(texto) ? t.locate(QStringLiteral("nom_for"), {texto},
                                           db::LocatePartialKey | db::LocateCaseInsensitive)
                                : t.locate(QStringLiteral("cod_for"), {texto.toLongLong()});
    if (!achou) {
        QStringList chaves;
        // When nothing is found, a picker over the supplier table opens, and its first chosen key
        // is located. An empty choice leaves the lookup failed.
        SelecionaRegistros(QStringLiteral("Seleciona Fornecedor"), t,
                           {"cod_for", "cdi_for", "fan_for", "nom_for", "end_for", "cgc_for", "cpf_for"},
                           {QStringLiteral("Código"), QStringLiteral("Código Interno"), QStringLiteral("Nome fantasia"),
                            QStringLiteral("Nome"), QStringLiteral("Endereço"), QStringLiteral("CNPJ"),
                            QStringLiteral("CPF")},
                           false, chaves, QStringLiteral("cod_for"));
        achou = !chaves.isEmpty() && t.locate(QStringLiteral("cod_for"), {chaves.first().toLongLong()});
    }
    if (achou) {
        codigo = t.field(QStringLiteral("cod_for")).asInteger();
        // The field shows the supplier's name and holds its code.
        campo->setCode(QString::number(codigo), t.field(QStringLiteral("nom_for")).asString());
    }
    if (estava.isValid())
        LocalizaCodigo(estava);
    return achou;
}

// The exporter or manufacturer typed, however the field is left: false
// after "Fornecedor inválido!" (the field keeps the focus, no code held).
bool TForFor::confereSupridor(ui::CodeEdit* campo) {
    // The field passed in decides which member receives the code.
    qint64& codigo = campo == Ed_CodExp ? CodigoExportador : CodigoFabricante;
    bool achou = false;
    try {
        achou = resolveSupridor(campo, codigo);
    } catch (const std::exception& ex) {
        TrataErro(QStringLiteral("Erro na pesquisa do fornecedor"), ex);
    }
    // A picker escaped on a move refuses it in silence.
    if (!achou && !ui::escapedOnMove())
        msg::information(QStringLiteral("Fornecedor inválido!"));
    return achou;
}

// The budget account typed by code or name (the picker for the rest);
// nothing found leaves none, and the field empty.
bool TForFor::resolveContaOrcamentaria(bool comEnter) {
    // ResolveContaOrcamentaria fills the field and returns the code to hold. It returns 0 when
    // nothing is found.
    CodigoContaOrcamentaria = ResolveContaOrcamentaria(*Ed_ContaOrc, comEnter);
    return true;
}

void TForFor::saiDaAbaContabil() {
    // Exiting the accounting page goes to the products grid, on the name column of the current
    // row, or of row 0 when no row is current.
    MostraPagina(Produtos);
    ui::enterField(Grade_Produtos);
    Grade_Produtos->setCurrentCell(qMax(0, Grade_Produtos->currentRow()), 0);
}

bool TForFor::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    // Only Enter, alone or with the keypad modifier, is handled here. Every other key is returned
    // unhandled so the base can rule it.
    if (!enter(e) || e->modifiers() & ~Qt::KeypadModifier)
        return false;
    try {
        if (campo == Ed_CodInterno) {
            // The internal code is checked only while editing. A refusal consumes Enter and keeps
            // the focus on the field.
            if (Editando() && !Validacao.ConfereCodigoInterno(Ed_CodInterno->text()))
                return true;
            ui::enterField(Ed_Nome);
            return true;
        }
        if (campo == Ed_Nome) {
            // A trade name not typed yet: the name's first word, proposed
            // (selected, so a name typed replaces it).
            if (Ed_Fan->text().trimmed().isEmpty())
                Ed_Fan->propose(Ed_Nome->text().trimmed().section(u' ', 0, 0));
            ui::enterField(Ed_Fan);
            return true;
        }
        if (campo == Ed_cgc || campo == Ed_Cpf) {
            auto* m = static_cast<ui::MaskEdit*>(campo);
            tiraMascaraVazia(m);
            // A blank document is accepted and the focus moves on. Otherwise the Confere call runs
            // first, and acceptance rests only on the digit check.
            if (!m->text().isEmpty()) {
                bool aceito = false;
                if (campo == Ed_cgc) {
                    // Example: a CNPJ whose check digits fail sends the focus back to the field
                    // with its text selected.
                    Validacao.ConfereCNPJ(m->text());
                    aceito = ValidacaoFornecedor::DigitosCNPJ(m->text());
                } else {
                    Validacao.ConfereCPF(m->text());
                    aceito = ValidacaoFornecedor::DigitosCPF(m->text());
                }
                // Refused: back on the field, selected for typing over.
                if (!aceito) {
                    Saidas->voltaAoCampo(campo);
                    return true;
                }
            }
            ui::focusNext(campo);
            return true;
        }
        if (campo == Ed_Insc || campo == Ed_OutDoc) {
            // The state registration is checked on Enter in either field, whenever it is filled,
            // and it never keeps the focus.
            if (!Ed_Insc->text().trimmed().isEmpty())
                Validacao.ConfereInscricao(Ed_Insc->text());
            ui::focusNext(campo);
            return true;
        }
        if (campo == Ed_Aniv || campo == Ed_DataCad || campo == Ed_DataComp) {
            auto* m = static_cast<ui::MaskEdit*>(campo);
            // A blank date is cleared and unmasked, and an invalid one keeps the focus, following
            // the same rule as datasValidas.
            if (datas::isBlank(m->text())) {
                mostraMascarado(m, QString());
            } else if (!TestaData(m->text())) {
                msg::information(QStringLiteral("Data inválida!"));
                Saidas->voltaAoCampo(m);
                return true;
            }
            ui::focusNext(campo);
            return true;
        }
        if (campo == Ed_sit || campo == Ed_CodExp || campo == Ed_CodFab) {
            // leave runs the field's watcher or resolver, and the focus moves on only when that
            // accepts.
            if (Saidas->leave(campo))
                ui::focusNext(campo);
            return true;
        }
        // The two boxes and the card's last field go on to the accounting
        // page (always shown).
        if (campo == Cb_ProdRural || campo == Cb_Retencao || campo == Ed_Preco) {
            // Continues to the first account field of the accounting page.
            MostraPagina(Quorvalindeto);
            ui::enterField(Quorvalindeto->CampoConta(0));
            return true;
        }
    } catch (const std::exception& ex) {
        TrataErro(QStringLiteral("Erro no cadastro de fornecedores"), ex);
        // An exception still consumes the key, so the base does not act on it as well.
        return true;
    }
    // Fields with no rule here leave Enter to the base.
    return false;
}

bool TForFor::teclaOrcamento(QKeyEvent* e) {
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false; // Ctrl+PageDown and the like are page keys
    // PageDown saves only while editing, but it is consumed either way.
    if (e->key() == Qt::Key_PageDown) {
        if (Editando())
            Gravar();
        return true;
    }
    // Up always moves back to the previous field.
    if (e->key() == Qt::Key_Up) {
        ui::focusPrevious(Ed_ContaOrc);
        return true;
    }
    if (!enter(e))
        return false;
    // Enter in an empty field looks it up too: the picker opens on the first
    // name (no other way of leaving it does).
    if (Ed_ContaOrc->text().trimmed().isEmpty())
        resolveContaOrcamentaria(true);
    // Leaving resolves the account. A refusal keeps the focus without asking anything.
    if (!Saidas->leave(Ed_ContaOrc))
        return true;
    // The question defaults to Yes. Answering No returns the focus to the budget field.
    if (msg::askYesNo(QStringLiteral("Concluir a gravação?"), {}, msg::Answer::Yes))
        Gravar();
    else
        ui::enterField(Ed_ContaOrc);
    return true;
}

void TForFor::resolveProduto(int linha) {
    QTableWidgetItem* item = Grade_Produtos->item(linha, 0);
    const QString texto = item ? item->text().trimmed() : QString();
    if (texto.isEmpty()) {
        msg::information(QStringLiteral("Produto inválido!"));
        return;
    }
    // Whole-value searches on the products (tip_ite 1); the items table's
    // own cursor, filter and order stay as they were.
    QString codigo, nome;
    db::Query q;
    q.setName(QStringLiteral("QProduto"));
    q.setDatabaseName(DiretorioCentral);
    // Columns are tried in order: the three code columns, then the name. The first column with any
    // match wins. Example: if the text equals one product's cdi_ite and another product's name,
    // the cdi_ite match is used.
    for (const char* coluna : {"cdr_ite", "cdi_ite", "cdb_ite", "nom_ite"}) {
        q.setSql(QStringLiteral("SELECT cdi_ite, nom_ite FROM TbIte WHERE tip_ite = '1' AND %1 = :T ORDER BY cdi_ite")
                     .arg(QLatin1String(coluna)));
        q.setParam(QStringLiteral("T"), texto);
        q.open();
        // A name shared by several products keeps the row's own product.
        for (; !q.eof(); q.next()) {
            // Within one column, the first row is taken, but a row whose code equals the one the
            // grid row already holds replaces it. Example: two products named "PARAFUSO" with
            // codes 10 and 20, on a row holding 20, keep 20.
            if (codigo.isEmpty() || q.field(0).asString() == GradeCodigosFornecedor.value(linha)) {
                codigo = q.field(0).asString();
                nome = q.field(1).asString();
            }
        }
        if (!codigo.isEmpty())
            break;
    }
    // The picker runs only when the items table is open. It is filtered to tip_ite 1 while the
    // picker is up, and its previous filter and filtered flag are put back afterwards.
    if (codigo.isEmpty() && TabEmpresa && TabEmpresa->TbIte.isOpen()) {
        db::Table& ite = TabEmpresa->TbIte;
        const QString filtro = ite.filter();
        const bool filtrada = ite.filtered();
        ite.setFilter(QStringLiteral("tip_ite = '1'"));
        ite.setFiltered(true);
        QStringList chaves;
        SelecionaRegistros(QStringLiteral("Pesquisa de Produtos"), ite, {"cdr_ite", "cdi_ite", "nom_ite"},
                           {QStringLiteral("Código Reduzido"), QStringLiteral("Código Interno"),
                            QStringLiteral("Descrição")},
                           false, chaves, QStringLiteral("cdi_ite"));
        if (!chaves.isEmpty() && ite.locate(QStringLiteral("cdi_ite"), {chaves.first()})) {
            codigo = ite.field(QStringLiteral("cdi_ite")).asString();
            nome = ite.field(QStringLiteral("nom_ite")).asString();
        }
        ite.setFilter(filtro);
        ite.setFiltered(filtrada);
    }
    if (codigo.isEmpty()) {
        msg::information(QStringLiteral("Produto não encontrado!"));
        return;
    }
    Grade_Produtos->setItem(linha, 0, new QTableWidgetItem(nome));
    // The code list grows to reach the row, so that it stays indexed like the grid.
    while (GradeCodigosFornecedor.size() <= linha)
        GradeCodigosFornecedor.append(QString());
    GradeCodigosFornecedor[linha] = codigo;
}

bool TForFor::teclaProdutos(QKeyEvent* e) {
    // No current row (-1) is treated as row 0.
    const int linha = qMax(0, Grade_Produtos->currentRow());
    // Ctrl+Delete toggles the row's "*" delete mark, even when the card is not being edited. It is
    // tested before the modifier check because it carries Ctrl.
    if (e->key() == Qt::Key_Delete && e->modifiers() & Qt::ControlModifier) {
        QTableWidgetItem* marca = Grade_Produtos->item(linha, 1);
        const bool marcada = marca && marca->text() == QLatin1String("*");
        Grade_Produtos->setItem(linha, 1, new QTableWidgetItem(marcada ? QString() : QStringLiteral("*")));
        return true;
    }
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (e->key() == Qt::Key_PageDown) {
        if (Editando())
            Gravar();
        return true;
    }
    // Right on the name column also resolves the product, without moving to a new row.
    const bool direita = e->key() == Qt::Key_Right && Grade_Produtos->currentColumn() == 0;
    if (!enter(e) && !direita)
        return false;
    // While not editing, Enter and Right are consumed and do nothing.
    if (!Editando())
        return true;
    // The cell's editor hands its text to the grid as it loses the focus.
    ui::enterField(Grade_Produtos);
    QTableWidgetItem* item = Grade_Produtos->item(linha, 0);
    const bool vazia = !item || item->text().trimmed().isEmpty();
    // Enter on an empty last row is the grid's exit, and goes to the budget page.
    if (enter(e) && vazia && linha == Grade_Produtos->rowCount() - 1) {
        MostraPagina(Orcamentario);
        ui::enterField(Ed_ContaOrc);
        return true;
    }
    try {
        resolveProduto(linha);
    } catch (const std::exception& ex) {
        TrataErro(QStringLiteral("Erro na pesquisa de produtos"), ex);
        return true;
    }
    // Enter moves down only after the row holds a code. On the last row a new row is inserted, and
    // the code list grows with it.
    if (enter(e) && !GradeCodigosFornecedor.value(linha).isEmpty()) {
        if (linha == Grade_Produtos->rowCount() - 1) {
            Grade_Produtos->insertRow(linha + 1);
            GradeCodigosFornecedor.append(QString());
        }
        Grade_Produtos->setCurrentCell(linha + 1, 0);
    }
    return true;
}

bool TForFor::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    // Only key presses and focus changes matter here, and every other event passes through.
    if (tipo != QEvent::KeyPress && tipo != QEvent::FocusIn && tipo != QEvent::FocusOut)
        return false;
    auto* w = qobject_cast<QWidget*>(objeto);
    // The filter is application-wide, so widgets of other windows are ignored.
    if (!w || w->window() != window())
        return false;
    if (tipo == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        if (objeto == Ed_ContaOrc)
            return teclaOrcamento(e);
        if (objeto == Ed_CodInterno || objeto == Ed_Nome) // the header's fields follow the card's rules
            return TeclaDoCampo(e, w);
        // The grid itself or its open cell editor, which is a child of the grid.
        if (objeto == Grade_Produtos || Grade_Produtos->isAncestorOf(w))
            return teclaProdutos(e);
        return false;
    }
    // A long city name shows from its beginning once left.
    if (objeto == Ed_Cid && tipo == QEvent::FocusOut)
        Ed_Cid->setCursorPosition(0);
    // Masked fields: an empty one takes its mask on entering and gives it
    // back on leaving when nothing was typed.
    if (auto* m = qobject_cast<ui::MaskEdit*>(objeto); m && m->property(PropriedadeMascara).isValid()) {
        if (tipo == QEvent::FocusIn && !m->isMasked() && m->text().isEmpty())
            m->setEditMask(m->property(PropriedadeMascara).toString());
        else if (tipo == QEvent::FocusOut)
            tiraMascaraVazia(m);
        // Focus events for masked fields are never consumed, so the field's own focus handling
        // still runs.
        return false;
    }
    return false;
}
