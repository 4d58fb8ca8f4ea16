/*
 * The fiscal chart-of-accounts window, a TJanelaPlano of TipoPlano::Fiscal over TbPla or TbPla2,
 * chosen by the company's secondary-plan setting. Besides the basic card, it adds the account's
 * species and linked party, its managerial and matrix accounts, two nature groups, a page with a
 * date and a referential code, and a Manad page. LoadGets fills these fields from the row,
 * TeclaDoCampo and eventFilter resolve them on Enter and on entry, validaEspecifico checks them
 * and contaDaFicha gathers them into the ContaPlano that is saved. CodigoVinculo, ContaGerencial
 * and naturezaEscolhida_ carry state between these steps. A pending account request (PedidoConta)
 * seeds the description and the reduced code, and it is ended when the window exits or closes.
 */
#include "companies/ui/UniPla.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"

#include "companies/PedidoConta.h"
#include "core/Bibliotecas.h"
#include "core/CodigosConta.h"
#include "core/ContaEmUso.h"
#include "core/Contexto.h"
#include "core/DataDigitada.h"
#include "core/Inicio.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

bool enter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The file name follows the company's secondary-plan flag at the moment it is asked.
QString arquivoPlano() {
    return ConfiguracaoNoTbEmp().planoSecundario() ? QStringLiteral("TbPla2") : QStringLiteral("TbPla");
}

// A radio group of two columns whose items are numbered from 0.
QGroupBox* grupoRadio(const char* nome, const QString& titulo, const QStringList& itens, QButtonGroup*& botoes,
                      QWidget* pai) {
    // Rows are half the item count, rounded up, and items fill column 0 first. With 6 items there
    // are 3 rows: items 0–2 go in column 0 and items 3–5 in column 1. With 5 items the second
    // column holds 2.
    auto* caixa = new QGroupBox(titulo, pai);
    caixa->setObjectName(QString::fromLatin1(nome));
    auto* grade = new QGridLayout(caixa);
    botoes = new QButtonGroup(caixa);
    const int linhas = int(itens.size() + 1) / 2;
    for (int i = 0; i < itens.size(); ++i) {
        auto* b = new QRadioButton(itens[i], caixa);
        botoes->addButton(b, i);
        grade->addWidget(b, i % linhas, i / linhas);
    }
    // A new group always starts with its first item checked.
    botoes->button(0)->setChecked(true);
    return caixa;
}

void marca(QButtonGroup* grupo, int indice) {
    // An index out of range falls back to the first button. For example, a stored nature of 0
    // becomes index -1, which marks the first item.
    if (QAbstractButton* b = grupo->button(indice >= 0 && indice < grupo->buttons().size() ? indice : 0))
        b->setChecked(true);
}

struct SeletorParte {
    const char* titulo;
    QStringList campos, titulos;
};

// Species 1–4 pick clients, 5–8 suppliers, 9–12 banks, and any higher value income or expense
// items. The sole caller passes only species above 0.
SeletorParte seletorDe(int vinculo) {
    const QString codigo = QStringLiteral("Código"), nome = QStringLiteral("Nome");
    if (vinculo <= 4)
        return {"Seleciona Cliente", {"cod_cli", "fan_cli", "nom_cli"}, {codigo, QStringLiteral("Fantasia"), nome}};
    if (vinculo <= 8)
        return {"Seleciona Fornecedor", {"cod_for", "fan_for", "nom_for"}, {codigo, QStringLiteral("Fantasia"), nome}};
    if (vinculo <= 12)
        return {"Seleciona Banco", {"cod_ban", "nom_ban"}, {codigo, nome}};
    return {"Seleciona Receita/Despesa", {"cod_red", "nom_red"}, {codigo, nome}};
}

} // namespace

// definicaoPlano builds the shared chart definition. The plan file is fixed at the moment the
// definition is built.
TCadastroBase::Definicao TForPla::definicao() {
    Definicao d = definicaoPlano(QStringLiteral("Pla"), QStringLiteral("Cadastro do Plano de Contas"),
                                 TabEmpresa ? &TabEmpresa->TbPla : nullptr, arquivoPlano());
    d.listagem = [] { return bibliotecas::fListagem_Pla(); };
    d.colunas = {{QStringLiteral("CDE_PLA"), QStringLiteral("Estrutural"), 154},
                 {QStringLiteral("CDR_PLA"), QStringLiteral("Reduzido"), 91},
                 {QStringLiteral("DIG_PLA"), QStringLiteral("DV"), 21, Qt::AlignHCenter},
                 {QStringLiteral("NOM_PLA"), QStringLiteral("Descrição"), 329}};
    d.mensagens.naoEncontrado = QStringLiteral("Registro  não encontrado!");
    return d;
}

TForPla::TForPla(QWidget* parent) : TJanelaPlano(definicao(), TipoPlano::Fiscal, parent) {
    // The base card comes first: Ed_Descricao, Ed_Reduzido and Ed_Matriz used below come from it.
    montaFichaBasica();
    CB_Especie = new QComboBox(Ficha);
    CB_Especie->setObjectName(QStringLiteral("CB_Especie"));
    CB_Especie->addItems(TextosEspecie());
    card->addRow(QStringLiteral("Espécie"), CB_Especie);
    Ed_Especie = new QLineEdit(Ficha);
    Ed_Especie->setObjectName(QStringLiteral("Ed_Especie"));
    ui::setUpperCase(Ed_Especie);
    LEspecie = new QLabel(QStringLiteral("Nome do vínculo"), Ficha);
    LEspecie->setObjectName(QStringLiteral("LEspecie"));
    card->addRow(LEspecie, Ed_Especie);
    Ed_Gerencial = new ui::CodeEdit(Ficha);
    Ed_Gerencial->setObjectName(QStringLiteral("Ed_Gerencial"));
    Ed_Gerencial->setMaxLength(40);
    ui::setUpperCase(Ed_Gerencial);
    // resolveGerencial never refuses, so this field always lets the focus go.
    Ed_Gerencial->setResolver([this](ui::CodeEdit&) { return resolveGerencial(); });
    Ed_Gerencial->showCodeOnEntry();
    // Dropping the shown code also clears ContaGerencial, so the save follows the field.
    connect(Ed_Gerencial, &ui::CodeEdit::codeDropped, this, [this] { ContaGerencial.clear(); });
    Saidas->watch(Ed_Gerencial);
    card->addRow(QStringLiteral("Conta Vinculada no Plano Gerencial"), Ed_Gerencial);
    Ed_Matriz->setParent(Ficha);
    card->addRow(QStringLiteral("Conta Vinculada na Empresa Matriz"), Ed_Matriz);

    // The nature places the account in the balance sheet: it stands on the
    // card the operator types in, proposed from the account's group.
    Rg_IndNat = grupoRadio("Rg_IndNat", QStringLiteral("Natureza das Contas"),
                           {QStringLiteral("1- Ativo"), QStringLiteral("2 - Passivo"),
                            QStringLiteral("3 - Patrimônio Líquido"), QStringLiteral("4 - Resultado"),
                            QStringLiteral("5 - Compensação"), QStringLiteral("9 - Outros")},
                           natureza_, Ficha);
    card->addRow(Rg_IndNat);
    // Only toggles made outside marcaNatureza count as the operator's choice, and such a choice
    // stops any further proposal from propoeNatureza.
    connect(natureza_, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado && !marcandoNatureza_)
            naturezaEscolhida_ = true;
    });

    Drevantil = new QWidget;
    Drevantil->setObjectName(QStringLiteral("Drevantil"));
    auto* digital = new QVBoxLayout(Drevantil);
    digital->addWidget(new QLabel(QStringLiteral("Data da inclusão/alteração."), Drevantil));
    Ed_Data = new ui::MaskEdit(Drevantil);
    Ed_Data->setObjectName(QStringLiteral("Ed_Data"));
    Ed_Data->setEditMask(QStringLiteral("!99/99/9999;1;_"));
    digital->addWidget(Ed_Data);
    digital->addWidget(
        new QLabel(QStringLiteral("Código da conta de acordo com o plano de contas referencial,"), Drevantil));
    Ed_RefPla = new QLineEdit(Drevantil);
    Ed_RefPla->setObjectName(QStringLiteral("Ed_RefPla"));
    ui::setUpperCase(Ed_RefPla);
    digital->addWidget(Ed_RefPla);
    digital->addStretch();
    Pagina->addTab(Drevantil, QStringLiteral("Quorvalindeto Digital"));

    Manad = new QWidget;
    Manad->setObjectName(QStringLiteral("Manad"));
    auto* manad = new QVBoxLayout(Manad);
    Rg_IndNatManad = grupoRadio("Rg_IndNatManad", QStringLiteral("Manad"),
                                {QStringLiteral("1- Ativo"), QStringLiteral("2 - Passivo"),
                                 QStringLiteral("3 - Patrimônio Líquido"), QStringLiteral("4 - Despesa ou Custo"),
                                 QStringLiteral("5 - Receita"), QStringLiteral("9 - Outros")},
                                naturezaManad_, Manad);
    manad->addWidget(Rg_IndNatManad);
    manad->addStretch();
    Pagina->addTab(Manad, QStringLiteral("Manad"));

    // LimpaGets and LoadGets block this signal, so only an operator's change of species drops the
    // linked party.
    connect(CB_Especie, &QComboBox::currentIndexChanged, this, &TForPla::especieMudou);
    // The entry behaviour of these fields is handled in eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Especie, Ed_Gerencial, Ed_Data, Ed_RefPla})
        w->installEventFilter(this);

    // The referential chart, when the company answers for it ("10") and the
    // file is in the program's folder.
    const QString csv = QDir(PastaPrograma()).filePath(QStringLiteral("PlaContSRF.csv"));
    // If loading fails, the error is shown and the window still opens.
    if (configuracao().responsavelPlanoReferencial() == QLatin1String("10") && QFileInfo::exists(csv) &&
        !referencial_.carrega(csv, PastaPrivada() + QStringLiteral("PlanoReferencial")))
        msg::error(QStringLiteral("Plano referencial não carregado!\r\n") + referencial_.erro());

    // Runs after every widget and page exists.
    IniciaPlano();
}

// The DV column follows the company's setting as it is at each activation
// (the company may have been altered in its window meanwhile).
void TForPla::AoAtivar() {
    // Column 2 is the DV column, by the order of d.colunas.
    DBGrid1->setColumnHidden(2, !ConfiguracaoNoTbEmp().usaDigitoVerificador());
}

void TForPla::AcrescentaTabelas(ListaTabelas& lista) {
    TTabEmpresa& m = *TabEmpresa;
    const bool secundario = configuracao().planoSecundario();
    // The plan file chosen by the flag is registered under the TbPla2 member. The managerial
    // plan's file follows the same secondary flag, and the matrix's plan is added only while the
    // matrix is open.
    lista.append({&m.TbPla2, arquivoPlano(), DiretorioCentral});
    lista.append({&m.TbPlaG, secundario ? QStringLiteral("TbPlaG2") : QStringLiteral("TbPlaG"), DiretorioCentral});
    if (matrizAberta_)
        lista.append({&m.TbPlaM, arquivoMatriz_, DiretorioMatriz});
    AcrescentaCadastrosDoPlano(lista);
}

int TForPla::natureza() const {
    // Button ids 0–5 become natures 1–6.
    return natureza_->checkedId() + 1;
}

void TForPla::marcaNatureza(int natureza) {
    // The guard keeps this programmatic mark from counting as the operator's choice.
    marcandoNatureza_ = true;
    marca(natureza_, natureza - 1);
    marcandoNatureza_ = false;
}

// A new account's nature comes from its group until the operator chooses one.
void TForPla::propoeNatureza(const QString& codigo) {
    // A proposal is made only during inclusion, before the operator has chosen, and with the
    // tables open. On error the nature stays as it was.
    if (Modo != u'i' || naturezaEscolhida_ || !TabelasAbertas)
        return;
    try {
        marcaNatureza(NaturezaProposta(tabela(), codigo));
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na proposta da natureza da conta"), e);
    }
}

int TForPla::naturezaManad() const {
    return naturezaManad_->checkedId() + 1;
}

// ---- Card --------------------------------------------------------------------------

void TForPla::LimpaGets() {
    TJanelaPlano::LimpaGets();
    Ed_Gerencial->clearCode();
    ContaGerencial.clear();
    // With signals blocked, the reset does not run especieMudou.
    CB_Especie->blockSignals(true);
    CB_Especie->setCurrentIndex(0);
    CB_Especie->blockSignals(false);
    Ed_Especie->clear();
    Ed_Especie->setEnabled(false);
    CodigoVinculo = 0;
    LEspecie->setText(QStringLiteral("Nome do vínculo"));
    marcaNatureza(1);
    // Reset after marcaNatureza, so the next inclusion proposes a nature again.
    naturezaEscolhida_ = false;
    marca(naturezaManad_, 0);
    Ed_Data->setText(QString());
    Ed_RefPla->clear();
}

void TForPla::LoadGets() {
    db::Table& t = tabela();
    if (!TabelasAbertas || t.isEmpty())
        return LimpaGets();
    TJanelaPlano::LoadGets();
    // A formatted "0-0", meaning no reduced code, is shown blank.
    const QString reduzido = FormataReduzido(int(t.field(QStringLiteral("CDR_PLA")).asInteger()), ConfigEmpresa);
    Ed_Reduzido->setText(reduzido == QLatin1String("0-0") ? QString() : reduzido);
    const QString gerencial = t.field(QStringLiteral("PLAG_PLA")).asString();
    // The name is looked up only when a managerial code is stored and TbPlaG is open. If nothing
    // is found, Ed_Gerencial and ContaGerencial are not set here.
    const QVariant nomeGerencial =
        gerencial.isEmpty() || !TabEmpresa->TbPlaG.isOpen()
            ? QVariant()
            : TabEmpresa->TbPlaG.lookup(QStringLiteral("CDE_PLA"), {gerencial}, QStringLiteral("NOM_PLA"));
    if (!nomeGerencial.isNull()) {
        Ed_Gerencial->setCode(gerencial, nomeGerencial.toString());
        ContaGerencial = gerencial;
    }
    const int vinculo = int(t.field(QStringLiteral("VIN_PLA")).asInteger());
    CB_Especie->blockSignals(true);
    // A stored species outside the list falls back to 0.
    CB_Especie->setCurrentIndex(vinculo >= 0 && vinculo < QuantidadeEspecies ? vinculo : 0);
    CB_Especie->blockSignals(false);
    marcaNatureza(int(t.field(QStringLiteral("IND_PLA")).asInteger()));
    // MAD_PLA is stored from 1, so 1 marks the first Manad item.
    marca(naturezaManad_, int(t.field(QStringLiteral("MAD_PLA")).asInteger()) - 1);
    const QDate data = t.field(QStringLiteral("DAT_PLA")).asDate();
    if (data.isValid())
        Ed_Data->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
    const QString ref = t.field(QStringLiteral("REF_PLA")).asString();
    // The referential code is shown, as "code - description", only when the loaded chart knows it.
    if (const std::optional<QString> descricao = referencial_.descricao(ref))
        Ed_RefPla->setText(ref + QStringLiteral(" - ") + *descricao);
    // The party's name is read from its species' component table by the species' key.
    // CodigoVinculo is set only when the name is found.
    if (vinculo > 0) {
        const int parte = int(t.field(QStringLiteral("CVN_PLA")).asInteger());
        const EspecieConta& e = Especie(vinculo);
        db::Table* partes = TabEmpresa->componente(QString::fromLatin1(e.tabela));
        const QVariant nome = partes && partes->isOpen()
                                  ? partes->lookup(QString::fromLatin1(e.chave), {parte}, QString::fromLatin1(e.nome))
                                  : QVariant();
        if (!nome.isNull()) {
            Ed_Especie->setText(nome.toString());
            CodigoVinculo = parte;
        }
        LEspecie->setText(RotuloVinculo(vinculo));
    }
}

void TForPla::habilitaExtras(bool analitica) {
    const bool editando = Editando();
    // Species, link and managerial account are editable only while altering an analytic account.
    // The natures, the date and the referential code are editable whenever the card is being
    // edited.
    const bool alteraAnalitica = Modo == u'a' && analitica;
    CB_Especie->setEnabled(alteraAnalitica);
    Ed_Especie->setEnabled(alteraAnalitica && CB_Especie->currentIndex() > 0);
    Ed_Gerencial->setEnabled(alteraAnalitica && configuracao().usaPlanoGerencial());
    for (QWidget* w : std::initializer_list<QWidget*>{Rg_IndNat, Rg_IndNatManad, Ed_Data, Ed_RefPla})
        w->setEnabled(editando);
}

void TForPla::codigoAceito(bool analitica) {
    // Once the base accepts the code, a nature is proposed from it and the managerial field opens
    // if the company uses that plan.
    TJanelaPlano::codigoAceito(analitica);
    propoeNatureza(CodigoAceito);
    Ed_Gerencial->setEnabled(configuracao().usaPlanoGerencial());
}

void TForPla::especieMudou(int indice) {
    // Any change of species drops the linked party, and a species without a label shows the
    // default caption.
    CodigoVinculo = 0;
    Ed_Especie->clear();
    Ed_Especie->setEnabled(indice > 0 && CB_Especie->isEnabled());
    const QString rotulo = RotuloVinculo(indice);
    LEspecie->setText(rotulo.isEmpty() ? QStringLiteral("Nome do vínculo") : rotulo);
}

// ---- Links and lookups -----------------------------------------------------------------

void TForPla::LocalizaVinculo(bool comSeletor) {
    // The typed text is tried first with the held code. Only when that fails, and a picker is
    // allowed over an open table, the picker's first chosen key is tried. VinculoEncontrado is set
    // only on success, and an error leaves it false.
    VinculoEncontrado = false;
    const int vinculo = CB_Especie->currentIndex();
    if (vinculo <= 0)
        return;
    std::optional<PartidaVinculo> parte;
    try {
        parte = LocalizaParte(vinculo, Ed_Especie->text(), CodigoVinculo);
        if (!parte && comSeletor) {
            const EspecieConta& e = Especie(vinculo);
            db::Table* tabelaParte = TabEmpresa->componente(QString::fromLatin1(e.tabela));
            if (tabelaParte && tabelaParte->isOpen()) {
                const SeletorParte s = seletorDe(vinculo);
                QStringList chaves;
                SelecionaRegistros(QString::fromUtf8(s.titulo), *tabelaParte, s.campos, s.titulos, false, chaves,
                                   s.campos.first());
                if (!chaves.isEmpty())
                    parte = LocalizaParte(vinculo, chaves.first());
            }
        }
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na localização do vínculo"), e);
        return;
    }
    if (!parte)
        return;
    CodigoVinculo = parte->codigo;
    Ed_Especie->setText(parte->nome);
    VinculoEncontrado = true;
}

bool TForPla::resolveGerencial() {
    // Empty text, or no account found, clears the code. Otherwise the account's CDE_PLA is held
    // and the found text is shown.
    const QString texto = Ed_Gerencial->text().trimmed();
    ContaGerencial.clear();
    RegistroAchado conta;
    const QString achado = texto.isEmpty() ? QString() : ProcuraConta(QStringLiteral("G"), texto, &conta);
    if (achado.isEmpty()) {
        Ed_Gerencial->clearCode();
        return true;
    }
    ContaGerencial = conta->field(QStringLiteral("CDE_PLA")).asString();
    Ed_Gerencial->setCode(ContaGerencial, achado);
    return true;
}

void TForPla::resolveReferencial() {
    // Empty text, or no chart loaded, leaves the field untouched. A known code is rewritten as
    // "code - description". An unknown one opens a picker over CdsPlanRef positioned nearest the
    // typed code, and the choice is shown only if the chart knows it.
    const QString codigo = PlanoReferencial::codigoDoTexto(Ed_RefPla->text());
    if (codigo.isEmpty() || !referencial_.carregado())
        return;
    if (const std::optional<QString> d = referencial_.descricao(codigo)) {
        Ed_RefPla->setText(codigo + QStringLiteral(" - ") + *d);
        return;
    }
    try {
        db::Table cds;
        cds.setDatabaseName(referencial_.pasta());
        cds.setTableName(QStringLiteral("CdsPlanRef"));
        cds.open();
        cds.setIndexFieldNames(QStringLiteral("CODIGO"));
        cds.findNearest({codigo});
        QStringList chaves;
        SelecionaRegistros(QStringLiteral("Pesquisa de Contas Referenciais"), cds,
                           {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("DATA_INI"),
                            QStringLiteral("DATA_FIN")},
                           {QStringLiteral("Código"), QStringLiteral("Descrição"),
                            QStringLiteral("Data Validade Inicial"), QStringLiteral("Data Validade Final")},
                           false, chaves, QStringLiteral("CODIGO"));
        if (!chaves.isEmpty())
            if (const std::optional<QString> d = referencial_.descricao(chaves.first()))
                Ed_RefPla->setText(chaves.first() + QStringLiteral(" - ") + *d);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na pesquisa do plano referencial"), e);
    }
}

void TForPla::propoeData() {
    const QString texto = Ed_Data->text();
    // With the mask, an empty date reads as "/  /" once trimmed.
    const bool vazio = texto.trimmed() == QLatin1String("/  /") || texto.trimmed().isEmpty();
    const bool semPeriodo = QString(MesPeriodo).trimmed().isEmpty();
    const QDate hoje = QDate::currentDate();
    // A proposal is selected whole on every entry, by key or by a click, so
    // a date typed replaces it and never merges into it.
    if (vazio && semPeriodo) {
        Ed_Data->propose(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    } else if (Modo != u'a' && !semPeriodo) {
        Ed_Data->propose(PropostaData(hoje, MesPeriodo, AnoPeriodo).toString(QStringLiteral("dd/MM/yyyy")));
    }
}

// ---- Save ---------------------------------------------------------------------------

bool TForPla::validaEspecifico() {
    const int vinculo = CB_Especie->currentIndex();
    // The description can be left blank only by a linked account; species 0 requires it.
    if (Ed_Descricao->text().trimmed().isEmpty() && vinculo <= 0) {
        msg::information(QStringLiteral("É necessario preencher a descrição caso a espécie da conta seja normal!"));
        MostraPagina(Ficha);
        ui::enterField(Ed_Descricao);
        return false;
    }
    if (vinculo > 0) {
        // The lookup runs again without the picker, so the saved code matches the text on the
        // card.
        LocalizaVinculo(false);
        if (!VinculoEncontrado) {
            msg::information(LEspecie->text() + QStringLiteral(" não cadastrado!"));
            MostraPagina(Ficha);
            ui::enterField(Ed_Especie);
            return false;
        }
    }
    // A date typed that is none is said, never replaced by today unseen.
    if (LeDataDigitada(Ed_Data->text()).ilegivelDigitada()) {
        msg::information(QStringLiteral("Data inválida!"));
        MostraPagina(Drevantil);
        ui::enterField(Ed_Data);
        return false;
    }
    return true;
}

ContaPlano TForPla::contaDaFicha() {
    ContaPlano c = TJanelaPlano::contaDaFicha();
    // In alteration the type comes from Cb_Tipo, and no selection (-1) counts as 0.
    if (Modo == u'a')
        c.tipo = Cb_Tipo->currentIndex() >= 0 ? Cb_Tipo->currentIndex() : 0;
    // No selection (-1) counts as species 0, which saves no party code.
    c.vinculo = qMax(0, CB_Especie->currentIndex());
    c.codigoVinculo = c.vinculo > 0 ? CodigoVinculo : 0;
    // The managerial account is written only while its field is enabled; otherwise the base's
    // value stays.
    if (Ed_Gerencial->isEnabled())
        c.gerencial = ContaGerencial;
    if (Modo == u'i')
        propoeNatureza(c.estrutural); // saved without Enter on the code: the card shows the proposal too
    c.natureza = natureza();
    c.naturezaManad = naturezaManad();
    // As typed ("2/1/25" is 02/01/2025); none typed leaves today to the save.
    c.data = LeDataDigitada(Ed_Data->text()).data;
    // A station without the referential chart keeps the stored code.
    if (referencial_.carregado()) {
        // Only a code the chart knows is saved; anything else saves as empty.
        const QString codigo = PlanoReferencial::codigoDoTexto(Ed_RefPla->text());
        c.referencial = referencial_.descricao(codigo) ? codigo : QString();
    }
    return c;
}

void TForPla::contaIncluida(const QString& codigo) {
    EntregaContaPedida(codigo);
}

bool TForPla::emUso(const QString& codigo) {
    return ContaEmUso(codigo);
}

QString TForPla::confirmaSintetica() const {
    return QStringLiteral("Confirma a exclusão desta conta sintética e todas as contas analíticas dela?");
}

bool TForPla::copiaAoGrupo() {
    return msg::askYesNo(QStringLiteral("Esta é uma conta sintética.\r\n"
                                        "Deseja copiar a natureza, a data e o código referencial desta conta "
                                        "para todas as contas do grupo (sintéticas e analíticas)?"),
                         {}, msg::Answer::No);
}

QString TForPla::codigoInternoPedido() const {
    // An internal code is given only while a request is pending.
    return PedidoConta().pendente ? PedidoConta().codInterno : QString();
}

void TForPla::aoSair() {
    EncerraPedidoConta();
}

void TForPla::aoIncluir() {
    if (PedidoConta().pendente)
        Ed_Descricao->setText(PedidoConta().nome);
}

void TForPla::closeEvent(QCloseEvent* evento) {
    TJanelaPlano::closeEvent(evento);
    // A close that is refused keeps the request open.
    if (evento->isAccepted())
        EncerraPedidoConta();
}

// ---- Keys ----------------------------------------------------------------------------

bool TForPla::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    // Keys other than Enter, and fields not listed below, go to the base class.
    if (!enter(e))
        return TJanelaPlano::TeclaDoCampo(e, campo);
    // Moves on to the next field when it is enabled, and saves otherwise.
    const auto segue = [this](QWidget* proximo) {
        if (proximo && proximo->isEnabled())
            ui::enterField(proximo);
        else
            GravarConta();
        return true;
    };
    if (campo == CB_Especie) {
        // From the species the focus goes to the link, or to the managerial field, or else the
        // card is saved.
        if (!Ed_Especie->isEnabled() && !Ed_Gerencial->isEnabled())
            GravarConta();
        else
            ui::enterField(Ed_Especie->isEnabled() ? Ed_Especie : Ed_Gerencial);
        return true;
    }
    if (campo == Ed_Descricao) {
        if (!CB_Especie->isEnabled() && !Ed_Gerencial->isEnabled())
            GravarConta();
        else
            ui::focusNext(Ed_Descricao);
        return true;
    }
    if (campo == Ed_Especie) {
        LocalizaVinculo(true);
        // When the party is not found, the message is shown and the focus stays on the field.
        if (!VinculoEncontrado && CB_Especie->currentIndex() > 0) {
            msg::information(LEspecie->text() + QStringLiteral(" não cadastrado!"));
            return true;
        }
        return segue(Ed_Gerencial);
    }
    if (campo == Ed_Gerencial) {
        // What the field shows is resolved, unless it is the held code shown
        // for editing and left as it was; a refusal keeps the focus.
        const bool intacto =
            Ed_Gerencial->hasCode() && !Ed_Gerencial->isChanged() && Ed_Gerencial->text() == Ed_Gerencial->code();
        if (!(intacto ? Ed_Gerencial->leaveField() : Ed_Gerencial->resolve()))
            return true;
        // After the managerial field come the matrix account, or the save.
        return segue(Ed_Matriz);
    }
    if (campo == Ed_RefPla) {
        resolveReferencial();
        ui::focusNext(Ed_RefPla);
        return true;
    }
    return TJanelaPlano::TeclaDoCampo(e, campo);
}

bool TForPla::eventFilter(QObject* objeto, QEvent* evento) {
    // The base filter always runs first, and its result is returned unchanged.
    const bool r = TJanelaPlano::eventFilter(objeto, evento);
    if (evento->type() != QEvent::FocusIn)
        return r;
    if (objeto == Ed_Reduzido) {
        PedidoContaEstado& pedido = PedidoConta();
        // The pending request's client code fills the reduced code once; it is then cleared, so
        // re-entering the field does not refill it.
        if (pedido.pendente && Ed_Reduzido->isEnabled() && !pedido.cliente.isEmpty()) {
            Ed_Reduzido->setText(pedido.cliente);
            pedido.cliente.clear();
        }
    } else if (!ui::isEntering(static_cast<QWidget*>(objeto))) {
        // Back in a field never left (from a message, a picker, the
        // window's frame): as the operator left it.
    } else if (objeto == Ed_Especie) {
        // Entered: the linked party's code, nothing when none is linked.
        Ed_Especie->setText(CodigoVinculo > 0 ? QString::number(CodigoVinculo) : QString());
    } else if (objeto == Ed_Data) {
        // Every entry to the date proposes one, as propoeData decides.
        propoeData();
    } else if (objeto == Ed_RefPla) {
        // The shown "code - description" is reduced to the bare code for editing and selected
        // whole.
        if (Ed_RefPla->text().contains(u'-')) {
            Ed_RefPla->setText(PlanoReferencial::codigoDoTexto(Ed_RefPla->text()));
            ui::selectWholeOnEntry(Ed_RefPla, static_cast<QFocusEvent*>(evento)->reason());
        }
    }
    return r;
}
