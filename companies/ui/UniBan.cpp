/*
 * Registry window for the company group's bank accounts. The definition gives the frame the table,
 * key, grid columns and messages; the constructor lays out the card and builds the posting-account
 * helper (TContasLancamento), adding its page only when the company's accounting page is shown.
 * The frame moves rows through LoadGets, LimpaGets and HabilitaCampos, and checks the card with
 * ValidaFicha before the key (CodigoDaFicha) and the other fields (GravaCampos) are written.
 * TeclaDoCampo drives the Enter chain that ends in Gravar, and ExcluiRegistro guards deletion.
 * NumeroBanco serves both the check and the write, so the number stored is the one accepted.
 */
#include "companies/ui/UniBan.h"

#include "companies/Cadastros.h"
#include "companies/ui/ContasLancamento.h"
#include "companies/ui/UniHis.h"
#include "core/Bibliotecas.h"
#include "core/Cadastro.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/TabEmpresa.h"
#include "core/ui/PaginasRegistro.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

// Every character is checked as a digit before converting, so a sign, an inner space or a decimal
// point yields nothing rather than a partial number. The conversion is 64-bit, so a value above
// the int range is caught instead of wrapping.
std::optional<int> NumeroBanco(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // A text too long even for 64 bits fails the conversion (ok false). Zero is refused. Examples:
    // " 042 " gives 42; "0" gives nothing; "3000000000" exceeds 2147483647 and gives nothing.
    if (!ok || n <= 0 || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

TCadastroBase::Definicao TForBan::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForBan");
    d.registro = QStringLiteral("ForBan");
    d.titulo = QStringLiteral("Cadastro de Contas Bancárias");
    d.prefixoBotoes = QStringLiteral("BtBan");
    d.listarVazioSemAcesso = true;
    // With no company tables loaded, the definition carries no table.
    d.tabela = TabEmpresa ? &TabEmpresa->TbBan : nullptr;
    d.arquivo = QStringLiteral("TbBan");
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TBBAN");
    d.campoChave = QStringLiteral("cod_ban");
    d.nomeTrava = QStringLiteral("TbBan");
    d.modulo = QStringLiteral("CAD_BAN");
    d.moduloListagem = QStringLiteral("LIS_BAN");
    d.listagem = [] { return bibliotecas::fListagem("fListagem_Ban"); };
    d.colunas = {{QStringLiteral("Cod_Ban"), QStringLiteral("Código"), 60},
                 {QStringLiteral("Nom_Ban"), QStringLiteral("Nome Banco"), 200},
                 {QStringLiteral("Num_Ban"), QStringLiteral("Núm. Banco"), 80},
                 {QStringLiteral("Age_Ban"), QStringLiteral("Núm. Agência"), 100},
                 {QStringLiteral("Con_Ban"), QStringLiteral("Núm. Conta"), 100},
                 {QStringLiteral("Tip_Ban"), QStringLiteral("Tipo"), 40},
                 {QStringLiteral("Tit_Ban"), QStringLiteral("Titular"), 150}};
    d.setaAcimaVolta = true;
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há bancos para alterar!");
    m.semExcluir = QStringLiteral("Não há bancos para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir o banco?");
    m.semListar = QStringLiteral("Não há bancos para listar!");
    m.jaCadastrado = QStringLiteral("Código já existe!");
    m.recarregaVazio = QStringLiteral("Não há bancos para alterar!");
    m.sumiuPrefixo = QStringLiteral("Conta bancária ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrado!");
    return d;
}

TForBan::TForBan(QWidget* parent) : TCadastroBase(definicao(), parent) {
    // mostra decides whether the accounting page is added. ativa decides whether the posting
    // fields work and whether AcrescentaTabelas opens the chart and history tables. arquivoPlano_
    // names the chart file for that list.
    const PaginaContabilEmpresa contabil = PaginaContabilDaEmpresa();
    paginaContabil_ = contabil.mostra;
    arquivoPlano_ = contabil.arquivoPlano;
    const bool ativa = contabil.ativa;

    auto* card = new QFormLayout(Ficha);
    // Builds an uppercase line edit limited to `tamanho` characters and adds it as a labelled row.
    // The label is read as UTF-8 for its accents.
    const auto campo = [&](const char* nome, const char* rotulo, int tamanho) {
        auto* e = new QLineEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        ui::setUpperCase(e);
        card->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    // Passes a digit through unchanged and gives a null character for anything else.
    const auto digitos = [](const QString&, QChar c) { return c.isDigit() ? c : QChar(); };
    // The code and the name travel with the page shown.
    const FaixaViajante faixa =
        FaixaCodigoNome(Ficha, QStringLiteral("Código interno"), QStringLiteral("Nome do banco"));
    card->addRow(faixa.faixa);
    Ed_codigo = faixa.codigo;
    Ed_codigo->setObjectName(QStringLiteral("Ed_codigo"));
    Ed_codigo->setMaxLength(8);
    ui::setUpperCase(Ed_codigo);
    ui::setKeyFilter(Ed_codigo, digitos, true);
    Ed_Nome = faixa.nome;
    Ed_Nome->setObjectName(QStringLiteral("Ed_Nome"));
    Ed_Nome->setMaxLength(30);
    ui::setUpperCase(Ed_Nome);
    Cb_Tipo = new QComboBox(Ficha);
    Cb_Tipo->setObjectName(QStringLiteral("Cb_Tipo"));
    Cb_Tipo->addItems({QStringLiteral("Conta Corrente"), QStringLiteral("Conta Poupança")});
    card->addRow(QStringLiteral("Tipo"), Cb_Tipo);
    Ed_Tit = campo("Ed_Tit", "Titular", 20);
    // Fifteen digits can exceed what NumeroBanco accepts; ValidaFicha refuses such numbers with
    // "Número inválido!".
    Ed_Num = campo("Ed_Num", "Número do Banco", 15);
    ui::setKeyFilter(Ed_Num, digitos, true);
    Ed_Agencia = campo("Ed_Agencia", "Número da Agência", 20);
    Ed_Conta = campo("Ed_Conta", "Número da Conta", 20);

    Quorvalindeto = new QWidget;
    Quorvalindeto->setObjectName(QStringLiteral("Quorvalindeto"));
    // Each entry pairs a label and the object names of its account and history fields with the
    // table columns that carrega and grava use. For example, Normal uses ccn_ban and hpn_ban.
    Contas = new TContasLancamento(
        Quorvalindeto,
        {{QStringLiteral("Normal"), QStringLiteral("Ed_ContaNormal"), QStringLiteral("Ed_HistoricoNormal"),
          QStringLiteral("ccn_ban"), QStringLiteral("hpn_ban")},
         {QStringLiteral("Provisão Financeira"), QStringLiteral("Ed_ContaProv"), QStringLiteral("Ed_HistoricoProv"),
          QStringLiteral("ccp_ban"), QStringLiteral("hpp_ban")},
         {QStringLiteral("Baixado"), QStringLiteral("Ed_ContaBaixa"), QStringLiteral("Ed_HistoricoBaixa"),
          QStringLiteral("ccb_ban"), QStringLiteral("hpb_ban")},
         {QStringLiteral("Multa"), QStringLiteral("Ed_ContaMulta"), QStringLiteral("Ed_HistoricoMulta"),
          QStringLiteral("ccm_ban"), QStringLiteral("hpm_ban")},
         {QStringLiteral("Juros"), QStringLiteral("Ed_ContaJuros"), QStringLiteral("Ed_HistoricoJuros"),
          QStringLiteral("ccj_ban"), QStringLiteral("hpj_ban")},
         {QStringLiteral("Desconto"), QStringLiteral("Ed_ContaDesconto"), QStringLiteral("Ed_HistoricoDesconto"),
          QStringLiteral("ccd_ban"), QStringLiteral("hpd_ban"), QStringLiteral("Histórico")}},
        ativa, Saidas, this);
    // Contas exists even when its page is not added, so LoadGets, LimpaGets, HabilitaCampos and
    // GravaCampos call it without a check.
    if (paginaContabil_)
        Pagina->addTab(Quorvalindeto, QStringLiteral("Quorvalindeto"));
    CamposViajantes(faixa.faixa, Ed_codigo, Ed_Nome);
    // While a bank is typed any card page may be shown; the list page is
    // refused, as in every registry.
    VetoDasPaginas();
    Inicia();
}

// Only an active accounting helper adds the chart (under arquivoPlano_) and the history table,
// both from the central folder. The method returns without adding anything when Contas is not
// built yet.
void TForBan::AcrescentaTabelas(ListaTabelas& lista) {
    if (!Contas || !Contas->ativa())
        return;
    lista.append({&TabEmpresa->TbPla, arquivoPlano_, DiretorioCentral});
    lista.append({&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral});
}

// With the tables closed or the table empty, the card is cleared instead of read.
void TForBan::LoadGets() {
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    db::Table& t = tabela();
    const auto texto = [&](const char* nome) { return t.field(QString::fromLatin1(nome)).asString(); };
    Ed_codigo->setText(texto("cod_ban"));
    Ed_Nome->setText(texto("nom_ban"));
    // Only "C" shows Conta Corrente (index 0). Any other stored value, including empty, shows
    // Conta Poupança.
    Cb_Tipo->setCurrentIndex(texto("tip_ban") == QLatin1String("C") ? 0 : 1);
    Ed_Tit->setText(texto("tit_ban"));
    Ed_Num->setText(texto("num_ban"));
    Ed_Agencia->setText(texto("age_ban"));
    Ed_Conta->setText(texto("con_ban"));
    Contas->carrega(t);
}

void TForBan::LimpaGets() {
    for (QLineEdit* e : {Ed_codigo, Ed_Nome, Ed_Tit, Ed_Num, Ed_Agencia, Ed_Conta})
        e->clear();
    Cb_Tipo->setCurrentIndex(0);
    Contas->limpa();
}

// The code has its own switch, apart from the rest of the card; the posting fields follow `ficha`.
void TForBan::HabilitaCampos(bool ficha, bool codigo) {
    Ed_codigo->setEnabled(codigo);
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Nome, Cb_Tipo, Ed_Tit, Ed_Num, Ed_Agencia, Ed_Conta})
        w->setEnabled(ficha);
    Contas->habilita(ficha);
}

// recusa shows the message, brings the card page forward, puts the cursor on the field and returns
// false. The code is required only while inserting (Modo 'i'), because an alteration keeps the
// row's key.
bool TForBan::ValidaFicha() {
    const auto recusa = [this](const QString& texto, QWidget* campo) {
        msg::information(texto);
        MostraPagina(Ficha);
        ui::enterField(campo);
        return false;
    };
    if (Ed_Nome->text().trimmed().isEmpty() || Ed_Num->text().trimmed().isEmpty() ||
        (Modo == u'i' && Ed_codigo->text().trimmed().isEmpty()))
        return recusa(QStringLiteral("Dados incompletos!"), Ed_Nome);
    // Numbers are checked here, before any lock or edit: a bad one holds nothing.
    if (!NumeroBanco(Ed_Num->text()))
        return recusa(QStringLiteral("Número inválido!"), Ed_Num);
    // The code must also parse through CodigoHistorico, the same parse CodigoDaFicha uses for the
    // key. A code that fails here would otherwise reach the save as an empty QVariant.
    if (Modo == u'i' && !CodigoHistorico(Ed_codigo->text()))
        return recusa(QStringLiteral("Código inválido!"), Ed_codigo);
    return true;
}

// The key is a 64-bit integer. An unparsable code gives an empty QVariant, which ValidaFicha has
// already refused on insertion.
QVariant TForBan::CodigoDaFicha() {
    const std::optional<qint64> codigo = CodigoHistorico(Ed_codigo->text());
    return codigo ? QVariant(*codigo) : QVariant();
}

// The bank number is dereferenced unchecked; this relies on ValidaFicha having accepted it.
// cod_ban is not written here.
void TForBan::GravaCampos(db::Table& t) {
    const auto grava = [&](const char* nome, const QString& v) { t.field(QString::fromLatin1(nome)).setString(v); };
    grava("nom_ban", Ed_Nome->text());
    t.field(QStringLiteral("num_ban")).setInteger(*NumeroBanco(Ed_Num->text()));
    grava("age_ban", Ed_Agencia->text());
    grava("con_ban", Ed_Conta->text());
    // The letter written matches what LoadGets reads back: index 0 is "C", anything else "P".
    grava("tip_ban", Cb_Tipo->currentIndex() == 0 ? QStringLiteral("C") : QStringLiteral("P"));
    grava("tit_ban", Ed_Tit->text());
    Contas->grava(t);
}

QWidget* TForBan::CampoInclusao() {
    return Ed_codigo;
}

QWidget* TForBan::CampoAlteracao() {
    return Ed_Nome;
}

// The posting helper sees the key first and is given Gravar for its own save step. Enter then
// moves the operator from code to name and from the last account field to the accounting page or
// the save. Keys not handled here return false to the frame.
bool TForBan::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (Contas->tecla(e, campo, [this] { Gravar(); }))
        return true;
    // "Provisão Financeira"'s account is the one accounting field Up leaves alone.
    if (e->key() == Qt::Key_Up && campo && campo->objectName() == QLatin1String("Ed_ContaProv"))
        return true;
    // The account type takes C and P, in either case, choosing its item by
    // the letter; any other character is dropped (no type-ahead search).
    if (campo == Cb_Tipo && !e->text().isEmpty() && e->text().front().isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QChar letra = e->text().front().toUpper();
        if (letra == u'C' || letra == u'P')
            Cb_Tipo->setCurrentIndex(letra == u'C' ? 0 : 1);
        return true;
    }
    if (!enter)
        return false;
    if (campo == Ed_codigo) {
        // An unparsable code is not looked up, and Enter moves on; ValidaFicha refuses it at save.
        // A failed lookup is swallowed and counts as unused.
        const std::optional<qint64> codigo = CodigoHistorico(Ed_codigo->text());
        bool usado = false;
        try {
            usado = codigo && CodigoCadastrado(tabela(), QStringLiteral("cod_ban"), *codigo);
        } catch (const std::exception&) {
        }
        if (usado) {
            msg::information(QStringLiteral("Código já cadastrado!"));
            Saidas->voltaAoCampo(Ed_codigo);
            return true;
        }
        ui::enterField(Ed_Nome);
        return true;
    }
    // An empty name shows its message, and the cursor stays on the name.
    if (campo == Ed_Nome && Ed_Nome->text().trimmed().isEmpty()) {
        msg::information(QStringLiteral("Nome inválido!"));
        return true;
    }
    // The account number is the card's last field: Enter continues on the accounting page when
    // posting fields are active, and otherwise saves.
    if (campo == Ed_Conta) {
        if (Contas->ativa()) {
            Pagina->setCurrentWidget(Quorvalindeto);
            ui::enterField(Contas->primeiroCampo());
        } else {
            Gravar();
        }
        return true;
    }
    return false;
}

// ExcluiSemUso deletes only when UsoDaContaBancaria finds no use of the code, with TbPla passed
// alongside. It returns true once the row is gone. On refusal, a reason it filled in is shown as a
// warning; an empty reason returns false with nothing shown here.
bool TForBan::ExcluiRegistro(db::Table& t) {
    // A row still referred to keeps its code: a new row would inherit the references.
    const int codigo = int(t.field(QStringLiteral("cod_ban")).asInteger());
    QString recusa;
    if (ExcluiSemUso(t, {QStringLiteral("TbPla")}, [codigo] { return UsoDaContaBancaria(codigo); }, &recusa))
        return true;
    if (!recusa.isEmpty())
        msg::warning(recusa);
    return false;
}
