/*
 * Registry window for cost centres in the central folder: an uppercase text code, a description, a
 * registration date and, with active accounting, one posting account and history handled by
 * TContasLancamento. Most of the logic concerns the date. The event filter proposes today on
 * entering a blank date while inserting, and the Saidas watch refuses a nonexistent date however
 * the field is left. DataValida runs on Enter (proposing today) and on save (leaving the field
 * empty). GravaCampos reads the date with LeDataDigitada, as ConfereData checked it. Enter leads
 * from code to description to date, then to the accounting page or the save.
 */
#include "companies/ui/UniCent.h"
#include "platform/ui/FieldEntry.h"

#include "companies/ui/ContasLancamento.h"
#include "core/Bibliotecas.h"
#include "core/Cadastro.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/DataDigitada.h"
#include "core/TabEmpresa.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QDate>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The date mask shared by the constructor, PropoeData and DataValida; the latter two reapply it
// before setting or clearing the text.
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");
}

TCadastroBase::Definicao TForCent::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForCent");
    d.registro = QStringLiteral("FORCENT");
    d.titulo = QStringLiteral("Cadastro de Centros de Custos");
    d.prefixoBotoes = QStringLiteral("BtCen");
    d.tabela = TabEmpresa ? &TabEmpresa->TbCen : nullptr;
    d.arquivo = QStringLiteral("TbCen");
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TBCEN");
    d.campoChave = QStringLiteral("cod_cen");
    // Its own lock around the insertion, so the post's release frees only what it took.
    d.nomeTrava = QStringLiteral("TbCen");
    d.modulo = QStringLiteral("CAD_CEN");
    d.moduloListagem = QStringLiteral("LIS_CEN");
    d.listagem = [] { return bibliotecas::fListagem("fListagem_Cen"); };
    d.colunas = {{QStringLiteral("Cod_Cen"), QStringLiteral("Código"), 68},
                 {QStringLiteral("Nom_Cen"), QStringLiteral("Descrição"), 252}};
    d.setaAcimaVolta = true;
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há centro de custos para alterar!");
    m.semExcluir = QStringLiteral("Não há centro de custos para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir o centro de custo?");
    m.semListar = QStringLiteral("Não há Centro de Custos para listar!");
    m.jaCadastrado = QStringLiteral("Código já existe!");
    m.recarregaVazio = QStringLiteral("Não há centro de custos para alterar!");
    m.sumiuPrefixo = QStringLiteral("Centro de custo ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrado!");
    return d;
}

TForCent::TForCent(QWidget* parent) : TCadastroBase(definicao(), parent) {
    const PaginaContabilEmpresa contabil = PaginaContabilDaEmpresa();
    paginaContabil_ = contabil.mostra;
    arquivoPlano_ = contabil.arquivoPlano;
    const bool ativa = contabil.ativa;

    auto* card = new QFormLayout(Ficha);
    Ed_Cod = new QLineEdit(Ficha);
    Ed_Cod->setObjectName(QStringLiteral("Ed_Cod"));
    // Eleven characters with no digit filter, so a code may mix letters and digits. The uppercase
    // display matches the uppercase key written and looked up.
    Ed_Cod->setMaxLength(11);
    ui::setUpperCase(Ed_Cod);
    Ed_Desc = new QLineEdit(Ficha);
    Ed_Desc->setObjectName(QStringLiteral("Ed_Desc"));
    Ed_Desc->setMaxLength(30);
    ui::setUpperCase(Ed_Desc);
    Ed_DataCad = new ui::MaskEdit(Ficha);
    Ed_DataCad->setObjectName(QStringLiteral("Ed_DataCad"));
    Ed_DataCad->setEditMask(MascaraData);
    // Lets eventFilter see the date's focus-in and propose today.
    Ed_DataCad->installEventFilter(this);
    // A typed date that does not exist is refused however the field is left;
    // a blank one is the save's to ask for.
    Saidas->watch(Ed_DataCad, [this] { return Ed_DataCad->isBlank() || ConfereData(Ed_DataCad->text()); });
    card->addRow(QStringLiteral("Código"), Ed_Cod);
    card->addRow(QStringLiteral("Descrição"), Ed_Desc);
    card->addRow(QStringLiteral("Data Cadastro"), Ed_DataCad);

    Quorvalindeto = new QWidget;
    Quorvalindeto->setObjectName(QStringLiteral("Quorvalindeto"));
    // One unlabelled posting row, stored in con_cen and his_cen.
    Contas = new TContasLancamento(Quorvalindeto,
                                   {{QString(), QStringLiteral("Ed_Conta"), QStringLiteral("Ed_Historico"),
                                     QStringLiteral("con_cen"), QStringLiteral("his_cen")}},
                                   ativa, Saidas, this);
    if (paginaContabil_)
        Pagina->addTab(Quorvalindeto, QStringLiteral("Quorvalindeto"));
    Inicia();
}

// The same table list as the bank window: chart and history are opened only when the posting
// fields are active.
void TForCent::AcrescentaTabelas(ListaTabelas& lista) {
    if (!Contas || !Contas->ativa())
        return;
    lista.append({&TabEmpresa->TbPla, arquivoPlano_, DiretorioCentral});
    lista.append({&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral});
}

void TForCent::LoadGets() {
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    db::Table& t = tabela();
    Ed_Cod->setText(t.field(QStringLiteral("cod_cen")).asString());
    Ed_Desc->setText(t.field(QStringLiteral("nom_cen")).asString());
    // A null or invalid stored date shows an empty field rather than a malformed text.
    const QDate data = t.field(QStringLiteral("dat_cen")).asDate();
    Ed_DataCad->setText(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    Contas->carrega(t);
}

void TForCent::LimpaGets() {
    Ed_Cod->clear();
    Ed_Desc->clear();
    Ed_DataCad->clear();
    Contas->limpa();
}

void TForCent::HabilitaCampos(bool ficha, bool codigo) {
    Ed_Cod->setEnabled(codigo);
    Ed_Desc->setEnabled(ficha);
    Ed_DataCad->setEnabled(ficha);
    Contas->habilita(ficha);
}

// Today, selected whole whenever the field gets the focus (by key or by a
// click), so a date typed replaces it and never merges into it.
void TForCent::PropoeData() {
    Ed_DataCad->setEditMask(MascaraData);
    Ed_DataCad->propose(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// The date's own checks: empty gives "Informe a Data", then Enter proposes
// today while Ok leaves the field empty for the operator to fill (a second
// Ok never stores a date nobody typed); a date that does not exist (31/02,
// 00/00/0000) is refused with its message.
bool TForCent::DataValida(bool propoeHoje) {
    // `propoeHoje` is true from Enter and false from the save. A blank date on Enter therefore
    // gets today proposed, and a second Enter accepts it.
    if (Ed_DataCad->isBlank()) {
        msg::information(QStringLiteral("Informe a Data"));
        if (propoeHoje) {
            PropoeData();
        } else {
            Ed_DataCad->setEditMask(MascaraData);
            Ed_DataCad->clear();
        }
        Saidas->voltaAoCampo(Ed_DataCad);
        return false;
    }
    if (ConfereData(Ed_DataCad->text()))
        return true;
    // Back on the date, selected: the date typed next replaces the refused one.
    Saidas->voltaAoCampo(Ed_DataCad);
    return false;
}

// The date is checked first, so its message comes before the code's and the description's. The
// code check here is for emptiness only; duplicates are caught on the code's Enter.
bool TForCent::ValidaFicha() {
    if (!DataValida(false))
        return false;
    if (Ed_Cod->text().trimmed().isEmpty()) {
        msg::information(QStringLiteral("Código inválido!"));
        MostraPagina(Ficha);
        ui::enterField(Ed_Cod);
        return false;
    }
    if (Ed_Desc->text().trimmed().isEmpty()) {
        msg::information(QStringLiteral("Descrição inválida!"));
        MostraPagina(Ficha);
        ui::enterField(Ed_Desc);
        return false;
    }
    return true;
}

// Uppercased like the lookup in TeclaDoCampo, so a typed "ab1" is stored and compared as "AB1".
QVariant TForCent::CodigoDaFicha() {
    return Ed_Cod->text().toUpper();
}

void TForCent::GravaCampos(db::Table& t) {
    t.field(QStringLiteral("nom_cen")).setString(Ed_Desc->text().toUpper());
    // Read as the date check read it ("2/1/25" is 02/01/2025).
    t.field(QStringLiteral("dat_cen")).setDate(LeDataDigitada(Ed_DataCad->text()).data);
    Contas->grava(t);
}

QWidget* TForCent::CampoInclusao() {
    return Ed_Cod;
}

QWidget* TForCent::CampoAlteracao() {
    return Ed_Desc;
}

bool TForCent::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    if (Contas->tecla(e, campo, [this] { Gravar(); }))
        return true;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    if (campo == Ed_Cod) {
        // A blank code is refused before any lookup. A lookup that throws counts as unused and
        // lets Enter move on.
        const QString codigo = Ed_Cod->text();
        if (codigo.trimmed().isEmpty()) {
            msg::information(QStringLiteral("Código inválido!"));
            Saidas->voltaAoCampo(Ed_Cod);
            return true;
        }
        bool usado = false;
        try {
            usado = CodigoCadastrado(tabela(), QStringLiteral("cod_cen"), codigo.toUpper());
        } catch (const std::exception&) {
        }
        if (usado) {
            msg::information(QStringLiteral("Código já existe!"));
            Saidas->voltaAoCampo(Ed_Cod);
            return true;
        }
        ui::enterField(Ed_Desc);
        return true;
    }
    if (campo == Ed_Desc) {
        if (Ed_Desc->text().trimmed().isEmpty())
            msg::information(QStringLiteral("Descrição inválida!"));
        else
            ui::enterField(Ed_DataCad);
        return true;
    }
    // A blank or nonexistent date keeps the cursor on the date. Only an accepted date moves on to
    // the accounting page or to Gravar.
    if (campo == Ed_DataCad) {
        if (!DataValida(true))
            return true;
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

// Requiring Modo 'i' and a blank field leaves a loaded date untouched in alteration. The event
// always goes on to the frame's own filter afterwards.
bool TForCent::eventFilter(QObject* objeto, QEvent* evento) {
    // Entering an empty date while inserting proposes today.
    if (objeto == Ed_DataCad && evento->type() == QEvent::FocusIn && Ed_DataCad->isBlank() && Modo == u'i' &&
        ui::isEntering(Ed_DataCad))
        PropoeData();
    return TCadastroBase::eventFilter(objeto, evento);
}
