/*
 * Registers revenues and expenses: the definition ties the window to TbReD in the central folder,
 * keyed by cod_ReD, with its listing columns and messages. The constructor shows the CPMF field
 * only when a library file is present in the program folder, and the collection code only when
 * CodigoEntidade is set. The posting-accounts page is added only when the company shows its
 * accounting page. A save runs ValidaFicha, which parses the value into valor_, and then
 * GravaCampos, which writes it. GravaCampos also sets mantemLados_, which the next LimpaGets reads
 * once.
 */
#include "companies/ui/UniReD.h"

#include "companies/Cadastros.h"
#include "companies/ui/ContasLancamento.h"
#include "companies/ui/TextoSelecionado.h"
#include "core/Bibliotecas.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "core/ui/CampoValor.h"
#include "core/ui/PaginasRegistro.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/text/Money.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>

#include <limits>

namespace {

// A whole number of the CPMF field: empty reads as 0; nothing when not a number.
std::optional<int> codigoCpmf(const QString& texto) {
    // Besides the empty case, negatives and values above the int range are refused: "12" gives 12,
    // "-1" and "3000000000" give nothing.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < 0 || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

} // namespace

TCadastroBase::Definicao TForReD::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForReD");
    d.registro = QStringLiteral("FORRED");
    d.titulo = QStringLiteral("Cadastro de Receitas e Despesas");
    d.prefixoBotoes = QStringLiteral("BtReD");
    d.tabela = TabEmpresa ? &TabEmpresa->TbReD : nullptr;
    d.arquivo = QStringLiteral("TbReD");
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TBRED");
    d.campoChave = QStringLiteral("cod_ReD");
    d.nomeTrava = QStringLiteral("TbReD");
    d.modulo = QStringLiteral("CAD_RED");
    d.moduloListagem = QStringLiteral("LIS_RED");
    // The listing is looked up only when it is asked for.
    d.listagem = [] { return bibliotecas::fListagem("fListagem_ReD"); };
    d.colunas = {{QStringLiteral("COD_RED"), QStringLiteral("Código"), 60},
                 {QStringLiteral("NOM_RED"), QStringLiteral("Descrição"), 260},
                 {QStringLiteral("VAL_RED"), QStringLiteral("Valor Sugestão"), 100},
                 {QStringLiteral("D_C_RED"), QStringLiteral("D / C"), 45, Qt::AlignHCenter},
                 {QStringLiteral("E_S_RED"), QStringLiteral("E / S"), 45, Qt::AlignHCenter},
                 {QStringLiteral("HIS_RED"), QStringLiteral("Histórico Padrão"), 100}};
    d.setaAcimaVolta = true;
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há receitas e despesas para alterar!");
    m.naoEncontrado = QStringLiteral("Registro não encontrado!!");
    m.semExcluir = QStringLiteral("Não há receitas e despesas para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir a receita e despesa?");
    m.semListar = QStringLiteral("Não há receitas ou despesas para listar!");
    m.recarregaVazio = QStringLiteral("Não há receitas ou despesas para alterar!");
    m.sumiuPrefixo = QStringLiteral("Receita e despesa ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrada!");
    return d;
}

TForReD::TForReD(QWidget* parent) : TCadastroBase(definicao(), parent) {
    const PaginaContabilEmpresa contabil = PaginaContabilDaEmpresa();
    paginaContabil_ = contabil.mostra;
    arquivoPlano_ = contabil.arquivoPlano;
    const bool ativa = contabil.ativa;
    // Fixed here, so both the CPMF field and the som_ReD column depend on the file being present
    // when the window is built.
    cpmf_ = QFile::exists(QDir(PastaPrograma()).filePath(QStringLiteral("Ostrel.dll")));
    cobranca_ = !CodigoEntidade.isEmpty();

    auto* card = new QFormLayout(Ficha);
    // A size of 0 or less leaves the field without a length limit.
    const auto campo = [&](const char* nome, const char* rotulo, int tamanho) {
        auto* e = new QLineEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0)
            e->setMaxLength(tamanho);
        card->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    const auto lista = [&](const char* nome, const char* rotulo, const QStringList& itens) {
        auto* c = new QComboBox(Ficha);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems(itens);
        card->addRow(QString::fromUtf8(rotulo), c);
        return c;
    };
    // The code and the description travel with the page shown.
    const FaixaViajante faixa = FaixaCodigoNome(Ficha, QStringLiteral("Código"), QStringLiteral("Descrição"));
    card->addRow(faixa.faixa);
    Ed_codigo = faixa.codigo;
    Ed_codigo->setObjectName(QStringLiteral("Ed_codigo"));
    // The code is never typed: it takes no focus, and HabilitaCampos keeps it disabled.
    Ed_codigo->setMaxLength(8);
    Ed_codigo->setFocusPolicy(Qt::NoFocus);
    Ed_Nome = faixa.nome;
    Ed_Nome->setObjectName(QStringLiteral("Ed_Nome"));
    Ed_Nome->setMaxLength(40);
    ui::setUpperCase(Ed_Nome);
    ED_VALOR = new ui::MaskEdit(Ficha);
    ED_VALOR->setObjectName(QStringLiteral("ED_VALOR"));
    ED_VALOR->setMaxLength(20);
    card->addRow(QStringLiteral("Valor Sugestão"), ED_VALOR);
    ED_VALOR->setAlignment(Qt::AlignRight);
    FiltroNumerico(ED_VALOR, 2);
    SelecionaAoEntrar(ED_VALOR);
    Cb_DC = lista("Cb_DC", "Tipo Lançamento",
                  {QStringLiteral("Débito"), QStringLiteral("Crédito"), QStringLiteral("Ambos")});
    Cb_ES = lista("Cb_ES", "Tipo Movimento",
                  {QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Ambos")});
    Ed_CodCobranca = campo("Ed_CodCobranca", "Código Cobrança", 35);
    Ed_HisPadrao = new ui::CodeEdit(Ficha);
    Ed_HisPadrao->setObjectName(QStringLiteral("Ed_HisPadrao"));
    Ed_HisPadrao->setMaxLength(50);
    card->addRow(QStringLiteral("Histórico Padrão"), Ed_HisPadrao);
    ui::setUpperCase(Ed_HisPadrao);
    // The field is resolved through ResolveHistorico whenever the operator leaves it.
    Ed_HisPadrao->setResolver([](ui::CodeEdit& e) { return ResolveHistorico(e); });
    Ed_HisPadrao->showCodeOnEntry();
    Ed_HisPadrao->installEventFilter(this);
    // Registering the field with Saidas lets the page veto and Enter refuse to leave it while its
    // text resolves to no history.
    Saidas->watch(Ed_HisPadrao);
    CB_NO = lista("CB_NO", "Natureza do Movimento", {QStringLiteral("Normal"), QStringLiteral("Outros Acréscimos")});
    Ed_CPMF = campo("Ed_CPMF", "Somar parcela(s) com CPMF. Código do CPMF:", 10);
    // Any character other than a digit is turned into a null character.
    ui::setKeyFilter(Ed_CPMF, [](const QString&, QChar c) { return c.isDigit() ? c : QChar(); });
    Ed_CPMF->setVisible(cpmf_);
    // The label is hidden together with the field, so no empty row is left on the card.
    card->labelForField(Ed_CPMF)->setVisible(cpmf_);

    Quorvalindeto = new QWidget;
    Quorvalindeto->setObjectName(QStringLiteral("Quorvalindeto"));
    const auto especie = [](const char* titulo, const char* campo, const char* coluna) {
        return TContasLancamento::Especie{QString::fromUtf8(titulo), QString::fromLatin1(campo), QString(),
                                          QString::fromLatin1(coluna), QString()};
    };
    // Eight account kinds, each naming its field and its column in TbReD; ativa decides whether
    // they are loaded and saved at all.
    Contas = new TContasLancamento(Quorvalindeto,
                                   {especie("Normal", "Ed_ContaNormal", "ccn_red"),
                                    especie("Provisão Financeira", "Ed_ContaProv", "ccp_red"),
                                    especie("Baixado", "Ed_ContaBaixa", "ccb_red"),
                                    especie("Multa", "Ed_ContaMulta", "ccm_red"),
                                    especie("Juros", "Ed_ContaJuros", "ccj_red"),
                                    especie("Desconto", "Ed_ContaDesconto", "ccd_red"),
                                    especie("Provisão Retenção", "Ed_ContaProvRet", "ccrp_red"),
                                    especie("Baixa Retenção", "Ed_ContaBaixaRet", "ccrb_red")},
                                   ativa, Saidas, this);
    auto* caixa = new QGroupBox(QStringLiteral("Integração Livro Caixa"), Quorvalindeto);
    caixa->setObjectName(QStringLiteral("Gb_IntCaixa"));
    auto* formCaixa = new QFormLayout(caixa);
    Cb_IntCaixa = new QComboBox(caixa);
    Cb_IntCaixa->setObjectName(QStringLiteral("Cb_IntCaixa"));
    Cb_IntCaixa->addItems({QStringLiteral("Débito"), QStringLiteral("Crédito")});
    formCaixa->addRow(QStringLiteral("Tipo Lançamento"), Cb_IntCaixa);
    // The cash-book box goes just before the last item of the page's column, and it is placed only
    // when that layout is a box layout.
    if (auto* coluna = qobject_cast<QBoxLayout*>(Quorvalindeto->layout()))
        coluna->insertWidget(coluna->count() - 1, caixa);
    // Without the accounting page, Quorvalindeto is never a tab, although its fields are still
    // loaded and saved when the accounts are active.
    if (paginaContabil_)
        Pagina->addTab(Quorvalindeto, QStringLiteral("Quorvalindeto"));
    CamposViajantes(faixa.faixa, Ed_codigo, Ed_Nome);
    // While an item is typed its pages change once the field being left and
    // the description pass; the list page is refused before either runs.
    VetoDasPaginas([this](int, int) { return Saidas->leaveFocused() && validaDescricao(); });
    // Runs only after every field and page exists.
    Inicia();
}

void TForReD::AcrescentaTabelas(ListaTabelas& lista) {
    lista.append({&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral});
    // The chart table is opened only when the posting accounts are in use.
    if (Contas && Contas->ativa())
        lista.append({&TabEmpresa->TbPla, arquivoPlano_, DiretorioCentral});
}

void TForReD::LoadGets() {
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    db::Table& t = tabela();
    const auto texto = [&](const char* nome) { return t.field(QString::fromLatin1(nome)).asString(); };
    Ed_codigo->setText(texto("cod_ReD"));
    Ed_Nome->setText(texto("nom_ReD"));
    ED_VALOR->setText(t.field(QStringLiteral("val_ReD")).asMoney().format());
    // A one-letter value picks the position of that letter in the list: "C" in "DCA" selects index
    // 1. Any other value selects the fallback, where -1 leaves the combo with no selection and 0
    // falls back to "Normal".
    const auto escolhe = [](QComboBox* c, const QString& valor, const QString& letras, int padrao) {
        const int i = valor.size() == 1 ? int(letras.indexOf(valor)) : -1;
        c->setCurrentIndex(i >= 0 ? i : padrao);
    };
    escolhe(Cb_DC, texto("d_c_ReD"), QStringLiteral("DCA"), -1);
    escolhe(Cb_ES, texto("e_s_ReD"), QStringLiteral("ESA"), -1);
    escolhe(CB_NO, texto("n_o_ReD"), QStringLiteral("NO"), 0);
    if (cobranca_)
        Ed_CodCobranca->setText(texto("COB_ReD"));
    const int historico = int(t.field(QStringLiteral("His_ReD")).asInteger());
    // A code of 0 or less skips the lookup and leaves the field empty.
    const QVariant nome = historico > 0 ? TabEmpresa->TbHis.lookup(QStringLiteral("cod_his"), {historico},
                                                                   QStringLiteral("nom_his"))
                                        : QVariant();
    // A history no longer registered keeps its code, shown as a number.
    Ed_HisPadrao->setCode(historico > 0 ? QString::number(historico) : QString(),
                          nome.isValid() && !nome.isNull() ? nome.toString()
                          : historico > 0                  ? QString::number(historico)
                                                           : QString());
    if (cpmf_)
        Ed_CPMF->setText(QString::number(t.field(QStringLiteral("som_ReD")).asInteger()));
    // The account fields and the cash-book side are read only when the accounts are active,
    // matching what GravaCampos writes.
    if (Contas->ativa()) {
        Contas->carrega(t);
        escolhe(Cb_IntCaixa, texto("tmc_red"), QStringLiteral("DC"), -1);
    }
}

void TForReD::LimpaGets() {
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Ed_codigo, Ed_Nome, ED_VALOR})
        e->clear();
    Ed_HisPadrao->clearCode();
    CB_NO->setCurrentIndex(0);
    if (cpmf_)
        Ed_CPMF->clear();
    // Only the card cleared after an insertion keeps the sides just saved;
    // every other start (Incluir after an alteration, say) begins with
    // "Débito" and "Entrada".
    if (!mantemLados_) {
        Cb_DC->setCurrentIndex(0);
        Cb_ES->setCurrentIndex(0);
    }
    // The flag is cleared on every clear, so kept sides last for exactly one new card.
    mantemLados_ = false;
    if (cobranca_)
        Ed_CodCobranca->clear();
    Contas->limpa();
    Cb_IntCaixa->setCurrentIndex(0);
}

// The second flag is ignored, and the code field stays disabled in every mode.
void TForReD::HabilitaCampos(bool ficha, bool) {
    Ed_codigo->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Nome, ED_VALOR, Cb_DC, Cb_ES, Ed_HisPadrao, CB_NO})
        w->setEnabled(ficha);
    // Collection code, CPMF and cash-book side each need their feature as well as an editable
    // card.
    Ed_CodCobranca->setEnabled(ficha && cobranca_);
    Ed_CPMF->setEnabled(ficha && cpmf_);
    Contas->habilita(ficha);
    Cb_IntCaixa->setEnabled(ficha && Contas->ativa());
}

// An empty text holds no history; a text that finds none is refused and the
// field keeps the focus (it is never saved as no history).
bool TForReD::ResolveHistorico(ui::CodeEdit& campo) {
    const QString texto = campo.text().trimmed();
    if (texto.isEmpty()) {
        campo.clearCode();
        return true;
    }
    const RegistroAchado his = ProcuraHistoricoPadrao(texto);
    if (!his)
        return false;
    // On a match, the field keeps the history code and shows its name.
    campo.setCode(his->field(QStringLiteral("cod_his")).asString(), his->field(QStringLiteral("nom_his")).asString());
    return true;
}

int TForReD::HistoricoEscolhido() const {
    // An empty code reads as 0, which GravaCampos saves in His_ReD as no history.
    return Ed_HisPadrao->code().toInt();
}

// Shared by ValidaFicha and the page veto, so a blank description blocks both saving and changing
// pages.
bool TForReD::validaDescricao() {
    if (!Ed_Nome->text().trimmed().isEmpty())
        return true;
    msg::information(QStringLiteral("Descrição da receita ou despesa é obrigatória!"));
    MostraPagina(Ficha);
    ui::enterField(Ed_Nome);
    return false;
}

bool TForReD::ValidaFicha() {
    const auto recusa = [this](const QString& texto, QWidget* campo) {
        msg::information(texto);
        MostraPagina(Ficha);
        ui::enterField(campo);
        return false;
    };
    if (!validaDescricao())
        return false;
    // Numbers are read here, once, before the lock and the edit; a blank
    // value is 0.
    const std::optional<Money> valor = ValorDigitado(ED_VALOR->text(), 2, Money());
    if (!valor)
        return recusa(QStringLiteral("Valor inválido!"), ED_VALOR);
    // Kept for GravaCampos, which writes it without reading the field again.
    valor_ = *valor;
    // The CPMF code is only checked here; GravaCampos parses the text again when it writes.
    if (cpmf_ && !codigoCpmf(Ed_CPMF->text()))
        return recusa(QStringLiteral("Código do CPMF inválido!"), Ed_CPMF);
    return true;
}

void TForReD::GravaCampos(db::Table& t) {
    const auto grava = [&](const char* nome, const QString& v) { t.field(QString::fromLatin1(nome)).setString(v); };
    grava("nom_ReD", Ed_Nome->text());
    t.field(QStringLiteral("val_ReD")).setMoney(valor_);
    // Index 0 is "D", index 1 is "C", and anything else is "A", including -1 when the loaded
    // letter matched nothing.
    grava("d_c_ReD", Cb_DC->currentIndex() == 0 ? QStringLiteral("D") : Cb_DC->currentIndex() == 1 ? QStringLiteral("C") : QStringLiteral("A"));
    grava("e_s_ReD", Cb_ES->currentIndex() == 0 ? QStringLiteral("E") : Cb_ES->currentIndex() == 1 ? QStringLiteral("S") : QStringLiteral("A"));
    t.field(QStringLiteral("His_ReD")).setInteger(HistoricoEscolhido());
    grava("n_o_ReD", CB_NO->currentIndex() == 0 ? QStringLiteral("N") : QStringLiteral("O"));
    if (cpmf_)
        t.field(QStringLiteral("som_ReD")).setInteger(codigoCpmf(Ed_CPMF->text()).value_or(0));
    if (cobranca_)
        grava("COB_ReD", Ed_CodCobranca->text());
    if (Contas->ativa()) {
        Contas->grava(t);
        // Saves the first letter of the shown side ("Débito" gives "D"), or an empty text when
        // nothing is selected.
        grava("tmc_red", Cb_IntCaixa->currentIndex() < 0 ? QString() : Cb_IntCaixa->currentText().left(1));
    }
    // After an insert the next item keeps the sides just chosen.
    mantemLados_ = Modo == u'i';
}

QWidget* TForReD::CampoInclusao() {
    return Ed_Nome;
}

QWidget* TForReD::CampoAlteracao() {
    return Ed_Nome;
}

bool TForReD::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    // The account fields get the key first, given a step that enters Cb_IntCaixa. When they take
    // the key, nothing below runs.
    if (Contas->tecla(e, campo, [this] { ui::enterField(Cb_IntCaixa); }))
        return true;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    if (campo == Ed_HisPadrao) {
        // Enter moves on only when Saidas accepts leaving, that is, when the history resolved or
        // was left blank.
        if (Saidas->leave(Ed_HisPadrao))
            ui::focusNext(Ed_HisPadrao);
        return true;
    }
    if (campo == CB_NO) {
        // With active accounts, Enter on the nature opens the accounts page at its first field;
        // without them, the item is saved here.
        if (Contas->ativa()) {
            Pagina->setCurrentWidget(Quorvalindeto);
            ui::enterField(Contas->primeiroCampo());
        } else {
            Gravar();
        }
        return true;
    }
    if (campo == Cb_IntCaixa) {
        Gravar();
        return true;
    }
    // Other Enter keys are not handled here.
    return false;
}

bool TForReD::ExcluiRegistro(db::Table& t) {
    // A row still referred to keeps its code: a new row would inherit the references.
    const int codigo = int(t.field(QStringLiteral("cod_ReD")).asInteger());
    QString recusa;
    // The row is deleted only when nothing in the customer, supplier or chart tables refers to it
    // and UsoDaReceitaDespesa finds no use of the code.
    if (ExcluiSemUso(t, {QStringLiteral("TbCli"), QStringLiteral("TbFor"), QStringLiteral("TbPla")},
                     [codigo] { return UsoDaReceitaDespesa(codigo); }, &recusa))
        return true;
    // A refusal with no reason shows nothing, and the row stays either way.
    if (!recusa.isEmpty())
        msg::warning(recusa);
    return false;
}
