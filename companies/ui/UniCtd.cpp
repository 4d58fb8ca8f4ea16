/*
 * Builds the accountants' registry window on the TCadastroBase frame. definicao supplies the
 * table, key, grid columns and messages; the constructor lays out the card and puts the table in
 * code order. LoadGets copies the current row into the fields and LimpaGets empties them;
 * GravaCampos writes them back after ValidaFicha has checked the name and the CPF. The CPF field
 * carries its mask only while it holds a value or is being entered, and LoadGets, LimpaGets,
 * TeclaDoCampo and eventFilter keep that in step. ExcluiRegistro deletes through ExcluiSemUso,
 * checked against TbEmp through UsoDoContador.
 */
#include "companies/ui/UniCtd.h"
#include "platform/ui/FieldEntry.h"

#include "companies/Cadastros.h"
#include "companies/Qualificacoes.h"
#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/TabPadroes.h"
#include "core/Validadores.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Set on the CPF only while it has a value or is entered blank, so an untouched field reads as
// blank.
const QString MascaraCpf = QStringLiteral("999999999-99");
// Ed_Fone keeps this mask permanently, unlike the CPF mask, which comes and goes.
const QString MascaraFone = QStringLiteral("!\\(99\\)9999-9999;1;_");
} // namespace

TCadastroBase::Definicao TForCtd::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForCtd");
    d.registro = QStringLiteral("FORCTD");
    d.titulo = QStringLiteral("Cadastro de Contadores");
    d.prefixoBotoes = QStringLiteral("BtCtd");
    // With no TabPadroes the definition carries no table.
    d.tabela = TabPadroes ? &TabPadroes->TbCTD : nullptr;
    d.arquivo = QStringLiteral("TbCtd");
    d.pasta = DiretorioRaiz + QStringLiteral("Tabelas");
    d.nomeDicionario = QStringLiteral("TBCTD");
    d.campoChave = QStringLiteral("cod_ctd");
    d.nomeTrava = QStringLiteral("TbCtd");
    d.modulo = QStringLiteral("CAD_CTD");
    d.moduloListagem = QStringLiteral("LIS_CTD");
    d.listagem = [] { return bibliotecas::fListagem("fListagem_Ctd"); };
    // Each column gives the field, its caption and its width.
    d.colunas = {{QStringLiteral("Cod_Ctd"), QStringLiteral("Código"), 60},
                 {QStringLiteral("Nom_Ctd"), QStringLiteral("Nome"), 266},
                 {QStringLiteral("Crc_Ctd"), QStringLiteral("CRC"), 127},
                 {QStringLiteral("Cpf_Ctd"), QStringLiteral("CPF"), 123},
                 {QStringLiteral("Fon_Ctd"), QStringLiteral("Fone"), 143},
                 {QStringLiteral("For_Ctd"), QStringLiteral("Formação"), 188}};
    d.setaAcimaVolta = true;
    d.ordenacao = false;
    d.confirmaComCancelar = true;
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há contadores para alterar!");
    m.semExcluir = QStringLiteral("Não há contadores para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir o contador?");
    m.semListar = QStringLiteral("Não há contadores para listar!");
    m.recarregaVazio = QStringLiteral("Não há contadores para alterar!");
    m.alteradoSumiu = QStringLiteral(
        "Não foi possível localizar o registro que estava sendo alterado. Processo cancelado!");
    m.sumiuPrefixo = QStringLiteral("Contador ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrado!");
    return d;
}

TForCtd::TForCtd(QWidget* parent) : TCadastroBase(definicao(), parent) {
    auto* card = new QFormLayout(Ficha);
    const auto texto = [&](const char* nome, const char* rotulo, int tamanho, bool maiusculas) {
        auto* e = new QLineEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        if (maiusculas)
            ui::setUpperCase(e);
        card->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    const auto mascarado = [&](const char* nome, const char* rotulo, int tamanho) {
        auto* e = new ui::MaskEdit(Ficha);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        card->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    Ed_Codigo = texto("Ed_Codigo", "Código", 10, false);
    // The code is never typed: it is read-only, takes no focus, and HabilitaCampos keeps it
    // disabled.
    Ed_Codigo->setReadOnly(true);
    Ed_Codigo->setFocusPolicy(Qt::NoFocus);
    Ed_Nome = texto("Ed_Nome", "Nome", 35, true);
    Ed_Crc = mascarado("Ed_Crc", "C.R.C do Contador", 15);
    // The CRC and the office are MaskEdits with no edit mask set; only their upper-case setting
    // applies.
    Ed_Crc->setCharCase(ui::CharCase::Upper);
    Ed_Cpf = mascarado("Ed_Cpf", "C.P.F.", 14);
    Ed_Fone = mascarado("Ed_Fone", "Telefone", 13);
    Ed_Fone->setEditMask(MascaraFone);
    Ed_Uf = texto("Ed_Uf", "UF do CRC", 2, true);
    Ed_Form = texto("Ed_Form", "Formação", 20, true);
    ed_Escritorio = mascarado("ed_Escritorio", "Escritório", 40);
    ed_Escritorio->setCharCase(ui::CharCase::Upper);
    Ed_Email = texto("Ed_Email", "Email do Contador", 50, false);
    ed_Cre = texto("ed_Cre", "Crc do Escritório", 15, true);
    CbAssinRepres = new QComboBox(Ficha);
    CbAssinRepres->setObjectName(QStringLiteral("CbAssinRepres"));
    CbAssinRepres->addItems(QualificacoesAssinante());
    card->addRow(QStringLiteral("Tabela de Qualificação do Assinante"), CbAssinRepres);
    // The filter lets eventFilter put the CPF mask on as the field is entered.
    Ed_Cpf->installEventFilter(this);
    Inicia();
    // The index and the first row are set only when the tables opened; otherwise tabela() is not
    // touched.
    if (TabelasAbertas) {
        tabela().setIndexFieldNames(QStringLiteral("cod_ctd"));
        tabela().first();
    }
    // Every return to the grid shows the accountants in code order again (a
    // search by another column leaves the table on that column's index).
    connect(Pagina, &QTabWidget::currentChanged, this, [this] {
        if (TabelasAbertas && Pagina->currentWidget() == Tabela &&
            tabela().indexFieldNames().compare(QStringLiteral("cod_ctd"), Qt::CaseInsensitive) != 0)
            tabela().setIndexFieldNames(QStringLiteral("cod_ctd"));
    });
}

void TForCtd::LoadGets() {
    // With the tables closed, or with an empty table, the card is simply cleared.
    if (!TabelasAbertas)
        return LimpaGets();
    db::Table& t = tabela();
    t.refresh();
    if (t.isEmpty())
        return LimpaGets();
    const auto campo = [&](const char* nome) { return t.field(QString::fromLatin1(nome)).asString(); };
    Ed_Codigo->setText(campo("cod_ctd"));
    Ed_Nome->setText(campo("nom_ctd"));
    Ed_Crc->setText(campo("crc_ctd"));
    const QString cpf = campo("cpf_ctd");
    // An empty CPF gets no mask, so the field reads as blank instead of as a mask full of
    // placeholders; a stored CPF is shown inside MascaraCpf.
    Ed_Cpf->setEditMask(cpf.isEmpty() ? QString() : MascaraCpf);
    Ed_Cpf->setText(cpf);
    const QString fone = campo("fon_ctd");
    Ed_Fone->setText(fone);
    // A phone stored without its area code.
    if (!fone.isEmpty() && Ed_Fone->isBlank())
        Ed_Fone->setText(QStringLiteral("(  )") + fone);
    Ed_Uf->setText(campo("ufc_ctd"));
    Ed_Form->setText(campo("for_ctd"));
    ed_Escritorio->setText(campo("esc_ctd"));
    Ed_Email->setText(campo("ema_ctd"));
    ed_Cre->setText(campo("cre_ctd"));
    // The stored qualification code is turned into a list position; a negative position, for a
    // value the list does not know, falls back to the first item.
    const int q = PosicaoQualificacao(int(t.field(QStringLiteral("tqa_ctd")).asInteger()));
    CbAssinRepres->setCurrentIndex(q >= 0 ? q : 0);
}

void TForCtd::LimpaGets() {
    // Each plain field is emptied. The masked fields below follow, and the CPF also loses its
    // mask.
    for (QLineEdit* e : {Ed_Codigo, Ed_Nome, Ed_Uf, Ed_Form, Ed_Email, ed_Cre})
        e->clear();
    for (ui::MaskEdit* e : {Ed_Crc, Ed_Fone, ed_Escritorio})
        e->clear();
    // The mask is dropped before clearing, so the cleared CPF holds no placeholders and is entered
    // blank next time.
    Ed_Cpf->setEditMask(QString());
    Ed_Cpf->clear();
    CbAssinRepres->setCurrentIndex(0);
}

// The second flag is ignored: the code stays disabled in every mode.
void TForCtd::HabilitaCampos(bool ficha, bool) {
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Nome, Ed_Crc, Ed_Cpf, Ed_Fone, Ed_Uf, Ed_Form, ed_Escritorio,
                                                      Ed_Email, ed_Cre, CbAssinRepres})
        w->setEnabled(ficha);
    Ed_Codigo->setEnabled(false);
}

std::optional<QString> TForCtd::CpfDigitado() {
    // A blank field gives an empty string. ValidaFicha accepts it, and GravaCampos stores an empty
    // CPF for it.
    if (Ed_Cpf->isBlank())
        return QString();
    const QString cpf = Ed_Cpf->text().trimmed();
    // Any text that is not blank goes through TChecaCPF. A refusal shows the message, puts the
    // focus back on the CPF and returns nothing, so callers stop.
    if (!TChecaCPF().ValidaCPF(cpf)) {
        msg::information(QStringLiteral("C.P.F. inválido!"));
        ui::enterField(Ed_Cpf);
        return std::nullopt;
    }
    return cpf;
}

bool TForCtd::ValidaFicha() {
    // A name made only of spaces counts as no name.
    if (Ed_Nome->text().trimmed().isEmpty()) {
        msg::information(QStringLiteral("Nome do contador é obrigatório!"));
        ui::enterField(Ed_Nome);
        return false;
    }
    // The CPF is checked at every save, not only when Enter leaves its field.
    return CpfDigitado().has_value();
}

void TForCtd::GravaCampos(db::Table& t) {
    // Each call writes one column of the current row by field name.
    const auto grava = [&](const char* nome, const QString& valor) { t.field(QString::fromLatin1(nome)).setString(valor); };
    grava("nom_ctd", Ed_Nome->text());
    grava("crc_ctd", Ed_Crc->text().trimmed());
    // Blank masked fields are stored as empty strings instead of their mask text; a filled phone
    // is stored untrimmed, as its text reads.
    grava("cpf_ctd", Ed_Cpf->isBlank() ? QString() : Ed_Cpf->text().trimmed());
    grava("fon_ctd", Ed_Fone->isBlank() ? QString() : Ed_Fone->text());
    grava("ufc_ctd", Ed_Uf->text());
    grava("for_ctd", Ed_Form->text());
    grava("esc_ctd", ed_Escritorio->text().trimmed());
    grava("ema_ctd", Ed_Email->text());
    grava("cre_ctd", ed_Cre->text());
    // The list position is turned back into the stored value by QualificacaoArmazenada; LoadGets
    // converts it the other way with PosicaoQualificacao.
    t.field(QStringLiteral("tqa_ctd")).setInteger(QualificacaoArmazenada(CbAssinRepres->currentIndex()));
}

bool TForCtd::ExcluiRegistro(db::Table& t) {
    // The code is read before the call, and the lambda captures it by value for UsoDoContador.
    const int codigo = int(t.field(QStringLiteral("cod_ctd")).asInteger());
    QString recusa;
    // A true result ends the deletion here. Otherwise any refusal text that ExcluiSemUso filled in
    // is shown as a warning and the row stays.
    if (ExcluiSemUso(t, {QStringLiteral("TbEmp")}, [codigo] { return UsoDoContador(codigo); }, &recusa))
        return true;
    if (!recusa.isEmpty())
        msg::warning(recusa);
    return false;
}

QWidget* TForCtd::CampoInclusao() {
    return Ed_Nome;
}

QWidget* TForCtd::CampoAlteracao() {
    return Ed_Nome;
}

// The phone takes no Enter; Tab goes on from it all the same.
bool TForCtd::SemEnter(QWidget* campo) const {
    return campo == Ed_Fone;
}

bool TForCtd::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    // Page Down saves only from the name, the CRC, the CPF and the
    // qualification text; the other fields give it no action.
    if (e->key() == Qt::Key_PageDown)
        return campo != Ed_Nome && campo != Ed_Crc && campo != Ed_Cpf && campo != Ed_Form;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The phone takes no Enter and no Up; Up goes back only from the CRC, the
    // CPF and the qualification text, and the signer's list keeps it for its
    // own items.
    if (e->key() == Qt::Key_Up && e->modifiers() == Qt::NoModifier) {
        if (campo == Ed_Crc || campo == Ed_Cpf || campo == Ed_Form)
            return false;
        // Up on the signer's list steps one item back on key presses only, and stops at the first
        // item; the key is consumed either way.
        if (campo == CbAssinRepres && e->type() == QEvent::KeyPress && CbAssinRepres->currentIndex() > 0)
            CbAssinRepres->setCurrentIndex(CbAssinRepres->currentIndex() - 1);
        return true;
    }
    if (campo == Ed_Fone && enter)
        return true;
    // Every key that is not Enter, Up or Page Down goes to the frame's default handling.
    if (!enter)
        return false;
    if (campo == Ed_Cpf) {
        // Left as the empty mask: no CPF.
        if (Ed_Cpf->isBlank()) {
            Ed_Cpf->setEditMask(QString());
            Ed_Cpf->clear();
        } else if (!CpfDigitado()) {
            return true;
        }
        // The focus moves on only after a blank or a valid CPF.
        ui::focusNext(Ed_Cpf);
        return true;
    }
    if (campo == ed_Cre) {
        // Enter on the office's CRC saves the card directly.
        Gravar();
        return true;
    }
    // The signer's qualification is the card's last field: Enter does nothing there.
    return campo == CbAssinRepres;
}

bool TForCtd::eventFilter(QObject* objeto, QEvent* evento) {
    // The mask appears only as the blank CPF is entered (ui::isEntering), so typed digits fall
    // into place; Enter on a still-blank CPF removes it again in TeclaDoCampo.
    if (objeto == Ed_Cpf && evento->type() == QEvent::FocusIn && Ed_Cpf->isBlank() &&
        ui::isEntering(Ed_Cpf))
        Ed_Cpf->setEditMask(MascaraCpf);
    return TCadastroBase::eventFilter(objeto, evento);
}
