/*
 * Builds the operator registry window on the registry frame. definicao() supplies the table, the
 * columns and the messages. The constructor lays out the card and rebinds Incluir, Alterar and
 * Excluir so that an operator rule runs first, and the frame's own step runs only when that rule
 * passes. ajustaBotoes sets the buttons and the level box again after each button, on show and on
 * activation, from the logged operator's level and the frame's mode. On a save, ValidaFicha checks
 * the card with the operator rules and, on an insert, stores the inherited settings in herdadas_
 * for GravaCampos to write. Enter on the password, birth date and level boxes runs the per-field
 * checks, and Enter on the level box saves.
 */
#include "admin/ui/UniOpr.h"

#include "admin/ui/JanelasAdmin.h"
#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/TabPadroes.h"
#include "core/ui/UniPri.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Builds an upper-case box that holds at most largura characters, parented to pai and named so it
// can be found by object name.
QLineEdit* campoTexto(QWidget* pai, const char* nome, int largura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setMaxLength(largura);
    ui::setUpperCase(e);
    return e;
}

} // namespace

TCadastroBase::Definicao TForOpr::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForOpr");
    d.registro = QStringLiteral("FOROPR");
    d.titulo = QStringLiteral("Cadastro de Operadores");
    d.prefixoBotoes = QStringLiteral("BtOpr");
    // Null when TabPadroes is not set, so the window can still be built; the methods below guard
    // table access with TabelasAbertas.
    d.tabela = TabPadroes ? &TabPadroes->TbOpr : nullptr;
    d.arquivo = QStringLiteral("TbOpr");
    d.pasta = PastaSistema();
    d.nomeDicionario = QStringLiteral("TBOPR");
    d.campoChave = QStringLiteral("cod_opr");
    d.nomeTrava = QStringLiteral("TbOpr");
    // No module: the operator rules below decide who does what.
    d.listagem = [] { return bibliotecas::fListagem("fListagem_Opr"); };
    // Each entry is the field, its column caption and its width in the listing grid.
    d.colunas = {{QStringLiteral("COD_OPR"), QStringLiteral("Código"), 50},
                 {QStringLiteral("NOM_OPR"), QStringLiteral("Nome"), 150},
                 {QStringLiteral("DEP_OPR"), QStringLiteral("Departamento"), 120},
                 {QStringLiteral("FON_OPR"), QStringLiteral("Telefone/Ramal"), 100},
                 {QStringLiteral("NAS_OPR"), QStringLiteral("Nascimento"), 80},
                 {QStringLiteral("NIV_OPR"), QStringLiteral("Nível de Acesso"), 90},
                 {QStringLiteral("EMP_OPR"), QStringLiteral("Empresa"), 60},
                 {QStringLiteral("LOT_OPR"), QStringLiteral("Lote"), 70},
                 {QStringLiteral("MES_OPR"), QStringLiteral("Mês"), 40},
                 {QStringLiteral("ANO_OPR"), QStringLiteral("Ano"), 40},
                 {QStringLiteral("LPT_OPR"), QStringLiteral("Porta Impressora"), 100},
                 {QStringLiteral("ADR_OPR"), QStringLiteral("Endereço Impressora"), 140}};
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Registro não encontrado!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir o operador?");
    m.jaCadastrado = QStringLiteral("Operador já cadastrado!");
    m.alteradoSumiu = QStringLiteral("Não foi possível localizar o operador que estava sendo alterado!");
    m.recarregaVazio = QStringLiteral("Não há operadores para alterar!");
    m.sumiuPrefixo = QStringLiteral("Operador ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrado!");
    d.setaAcimaVolta = true;
    return d;
}

TForOpr::TForOpr(QWidget* parent) : TCadastroBase(definicao(), parent) {
    // The buttons as this window numbers them: Trocar is 5, Ok 6, Localizar 7, Sair 8.
    BtOk->setObjectName(QStringLiteral("BtOpr6"));
    BtLocalizar->setObjectName(QStringLiteral("BtOpr7"));
    BtSair->setObjectName(QStringLiteral("BtOpr8"));
    BtTrocar = new QPushButton(QStringLiteral("&Trocar"), this);
    BtTrocar->setObjectName(QStringLiteral("BtOpr5"));
    BtTrocar->setFocusPolicy(Qt::NoFocus);
    ui::pressionar(BtTrocar, false);
    // Puts Trocar into the button panel just before Ok; if the second item of that layout is not a
    // box layout, the button stays outside the panel.
    if (auto* painel = qobject_cast<QBoxLayout*>(BtOk->parentWidget()->layout()->itemAt(1)->layout()))
        painel->insertWidget(painel->indexOf(BtOk), BtTrocar);
    connect(BtTrocar, &QPushButton::clicked, this, [this] { Trocar(); });

    // The operator rules run before the frame's own step of each button.
    const auto antes = [this](QPushButton* botao, bool (TForOpr::*regra)(), void (TCadastroBase::*passo)()) {
        // The button's handler is replaced: when the rule refuses, the frame's step is skipped,
        // and ajustaBotoes runs either way so the buttons follow whatever mode results.
        SubstituiBotao(botao, this, [this, regra, passo] {
            if ((this->*regra)())
                (this->*passo)();
            ajustaBotoes();
        });
    };
    antes(BtIncluir, &TForOpr::antesDeIncluir, &TCadastroBase::Incluir);
    antes(BtAlterar, &TForOpr::antesDeAlterar, &TCadastroBase::Alterar);
    antes(BtExcluir, &TForOpr::antesDeExcluir, &TCadastroBase::Excluir);
    // Qt calls slots in connection order, so this adjustment runs after any handler connected to
    // these buttons earlier.
    for (QPushButton* b : {BtListar, BtLocalizar, BtOk, BtSair})
        connect(b, &QPushButton::clicked, this, [this] { ajustaBotoes(); });

    auto* card = new QFormLayout(TCadastroBase::Ficha);
    Ed_Nome = campoTexto(TCadastroBase::Ficha, "Ed_Nome", 20);
    Ed_Departamento = campoTexto(TCadastroBase::Ficha, "Ed_Departamento", 20);
    Ed_Telefone = campoTexto(TCadastroBase::Ficha, "Ed_Telefone", 20);
    Ed_Nascimento = new ui::MaskEdit(TCadastroBase::Ficha);
    Ed_Nascimento->setObjectName(QStringLiteral("Ed_Nascimento"));
    // Day/month/year digits with underscores as blanks; isBlank tells an untouched box from a
    // typed date.
    Ed_Nascimento->setEditMask(QStringLiteral("!99/99/9999;1;_"));
    Ed_Senha = campoTexto(TCadastroBase::Ficha, "Ed_Senha", 8);
    Ed_Senha->setEchoMode(QLineEdit::Password);
    Ed_Senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Ed_Nivel = campoTexto(TCadastroBase::Ficha, "Ed_Nivel", 6);
    // Only digits reach the level box; any other key maps to a null QChar.
    ui::setKeyFilter(Ed_Nivel, [](const QString&, QChar c) { return c.isDigit() ? c : QChar(); });
    card->addRow(QStringLiteral("Nome"), Ed_Nome);
    card->addRow(QStringLiteral("Departamento"), Ed_Departamento);
    card->addRow(QStringLiteral("Telefone/Ramal"), Ed_Telefone);
    card->addRow(QStringLiteral("Data Nascimento"), Ed_Nascimento);
    card->addRow(QStringLiteral("Senha (Máx. 8 Caracteres)"), Ed_Senha);
    card->addRow(QStringLiteral("Nível de Acesso"), Ed_Nivel);

    // Runs only once every box exists, because LoadGets, LimpaGets and HabilitaCampos dereference
    // the boxes without checks.
    Inicia();
    if (TabelasAbertas)
        tabela().setIndexFieldNames(QStringLiteral("nom_opr"));
    ajustaBotoes();
    // Coming back to the window (the operator switch closed, say) shows the
    // buttons the operator now logged may use.
    ui::onActivation(this, [this] { ajustaBotoes(); });
}

void TForOpr::showEvent(QShowEvent* evento) {
    TCadastroBase::showEvent(evento);
    ajustaBotoes();
}

// In browse mode a level-3 operator gets Incluir and Excluir disabled. While editing or in
// deletion mode these two buttons keep whatever state the frame gave them. Trocar is off while a
// card is open. In alteration, the level box is read-only for every level except 0.
void TForOpr::ajustaBotoes() {
    if (!Editando() && Modo != u'e') {
        BtIncluir->setEnabled(NivelOperador == 0);
        BtExcluir->setEnabled(NivelOperador == 0);
    }
    BtTrocar->setEnabled(!Editando());
    Ed_Nivel->setReadOnly(Modo == u'a' && NivelOperador != 0);
}

// Returns true when it refused, after showing the message (a warning when aviso is set, otherwise
// an information) and moving focus to campo if one is given. For Nenhuma it returns false and
// shows nothing, so callers write !recusa(...) to mean "accepted".
bool TForOpr::recusa(RecusaOperador r, QWidget* campo, bool aviso) {
    if (r == RecusaOperador::Nenhuma)
        return false;
    if (aviso)
        msg::warning(MensagemRecusa(r));
    else
        msg::information(MensagemRecusa(r));
    if (campo)
        ui::enterField(campo);
    return true;
}

// A press while already inserting goes on to the frame's step. Otherwise only level 0 may start an
// insert, and a refusal releases the button.
bool TForOpr::antesDeIncluir() {
    if (Modo == u'i' || NivelOperador == 0)
        return true;
    recusa(RecusaOperador::InclusaoNaoPermitida, nullptr);
    ui::pressionar(BtIncluir, false);
    return false;
}

bool TForOpr::antesDeAlterar() {
    // A closed or empty table, or a press while already altering, is left to the frame's own
    // handling.
    if (Modo == u'a' || !TabelasAbertas || tabela().isEmpty())
        return true;
    // Told apart by code: another operator of the same name is another row.
    if (PodeAlterarOperador(CodigoOperador, NivelOperador, ChaveAtual().toInt()))
        return true;
    recusa(RecusaOperador::AcessoNaoAutorizado, nullptr, true);
    ui::pressionar(BtAlterar, false);
    return false;
}

bool TForOpr::antesDeExcluir() {
    // A press while already deleting, or a closed or empty table, goes on to the frame.
    if (Modo == u'e' || !TabelasAbertas || tabela().isEmpty())
        return true;
    RecusaOperador r = RecusaOperador::Nenhuma;
    try {
        // The refresh lets the rules see the row as it is now.
        tabela().refresh();
        r = VerificaExclusao(PastaSistema(), NivelOperador, ChaveAtual().toInt());
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na verificação do operador"), e);
        // An error reading the rules counts as EmUso, so the deletion is blocked.
        r = RecusaOperador::EmUso;
    }
    if (r == RecusaOperador::Nenhuma)
        return true;
    recusa(r, nullptr);
    ui::pressionar(BtExcluir, false);
    return false;
}

bool TForOpr::PodeExcluir() {
    // The operator chosen, by the code the deletion keeps: the level-0
    // question is about his row alone.
    const int codigo = CodigoSalvo.toInt();
    std::optional<int> nivel;
    try {
        // Any level other than 0 passes straight on; only a level-0 row needs the confirmation and
        // the last-level-0 check below.
        nivel = NivelDoOperador(PastaSistema(), codigo);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na verificação do operador"), e);
        return false;
    }
    // A row gone meanwhile is told by the frame's own check.
    if (nivel != 0)
        return true;
    if (!msg::askDeletion(QStringLiteral("Atenção: O operador é de nível 0. Confirma?"), msg::Kind::Warning))
        return false;
    // Another level-0 operator may have gone meanwhile.
    bool ultimo = true;
    try {
        ultimo = UltimoNivelZero(PastaSistema(), codigo);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na verificação do operador"), e);
        return false;
    }
    // When another level-0 operator remains, recusa gets Nenhuma, returns false, and the deletion
    // proceeds.
    return !recusa(ultimo ? RecusaOperador::UltimoNivelZero : RecusaOperador::Nenhuma, nullptr);
}

void TForOpr::Trocar() {
    // Pressed while the switch window is open; when there is no main window or the child cannot be
    // opened, the button is released at once.
    ui::pressionar(BtTrocar, true);
    // The switch releases the button when it closes.
    if (!ForPri || !ForPri->AbreFilha(QStringLiteral("TForSen")))
        ui::pressionar(BtTrocar, false);
}

// The name is trimmed and the password upper-cased. A blank birth date leaves nascimento unset,
// while a malformed one gives an invalid QDate that ValidaFicha catches through ConfereData.
FichaOperador TForOpr::Ficha() const {
    FichaOperador f;
    f.nome = Ed_Nome->text().trimmed();
    f.departamento = Ed_Departamento->text();
    f.telefone = Ed_Telefone->text();
    if (!Ed_Nascimento->isBlank())
        f.nascimento = QDate::fromString(Ed_Nascimento->text(), QStringLiteral("dd/MM/yyyy"));
    f.senha = Ed_Senha->text().toUpper();
    f.nivel = NivelDaCaixa(Ed_Nivel->text());
    return f;
}

void TForOpr::LoadGets() {
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    db::Table& t = tabela();
    Ed_Nome->setText(t.field(QStringLiteral("nom_opr")).asString());
    Ed_Departamento->setText(t.field(QStringLiteral("dep_opr")).asString());
    Ed_Telefone->setText(t.field(QStringLiteral("fon_opr")).asString());
    const QDate nascimento = t.field(QStringLiteral("nas_opr")).asDate();
    if (nascimento.isValid())
        Ed_Nascimento->setText(nascimento.toString(QStringLiteral("dd/MM/yyyy")));
    else
        Ed_Nascimento->clear();
    // Every alteration types the password again.
    Ed_Senha->clear();
    // The level is shown as the stored integer.
    Ed_Nivel->setText(QString::number(t.field(QStringLiteral("niv_opr")).asInteger()));
}

void TForOpr::LimpaGets() {
    for (QLineEdit* e : {Ed_Nome, Ed_Departamento, Ed_Telefone, Ed_Senha, Ed_Nivel})
        e->clear();
    Ed_Nascimento->clear();
}

// The code flag is ignored because the card has no key box.
void TForOpr::HabilitaCampos(bool ficha, bool) {
    for (QWidget* e : std::initializer_list<QWidget*>{Ed_Nome, Ed_Departamento, Ed_Telefone, Ed_Nascimento,
                                                      Ed_Senha, Ed_Nivel})
        e->setEnabled(ficha);
}

bool TForOpr::ValidaFicha() {
    const FichaOperador f = Ficha();
    // alvo is the code of the row under alteration, and 0 on an insert.
    const int alvo = Modo == u'a' ? CodigoSalvo.toInt() : 0;
    RecusaOperador r = RecusaOperador::Nenhuma;
    try {
        r = VerificaFicha(PastaSistema(), f, alvo);
        // The alteration rules (who may change which level) run only when the card itself passed.
        if (r == RecusaOperador::Nenhuma && Modo == u'a')
            r = VerificaAlteracao(PastaSistema(), CodigoOperador, NivelOperador, alvo, f.nivel.value_or(0));
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na verificação do operador"), e);
        return false;
    }
    // The card's order: the level left blank, the name, the password, then
    // a birth date that is no date, then the rules on the level and the pair.
    switch (r) {
    case RecusaOperador::NivelObrigatorio: return !recusa(r, Ed_Nivel);
    case RecusaOperador::DadosIncompletos: return !recusa(r, Ed_Nome);
    default: break;
    }
    // A bad date stops the save with focus on the date box; this method shows no message of its
    // own for it.
    if (!Ed_Nascimento->isBlank() && !ConfereData(Ed_Nascimento->text())) {
        ui::enterField(Ed_Nascimento);
        return false;
    }
    switch (r) {
    case RecusaOperador::Nenhuma: break;
    case RecusaOperador::JaCadastrado: return !recusa(r, Ed_Nome);
    default: return !recusa(r, Ed_Nivel);
    }
    // The inherited settings are read here, before the frame's insert, and GravaCampos writes them
    // into the new row.
    if (Modo == u'i')
        herdadas_ = LeConfiguracoesHerdadas(tabela());
    return true;
}

void TForOpr::GravaCampos(db::Table& t) {
    const FichaOperador f = Ficha();
    if (Modo == u'i') {
        PreencheNovoOperador(t, f, herdadas_);
        return;
    }
    PreencheOperadorAlterado(t, f);
    // The operator at work altered himself: the working context follows.
    if (t.field(QStringLiteral("cod_opr")).asInteger() == CodigoOperador) {
        DefineOperador(CodigoOperador, f.nome, t.field(QStringLiteral("sen_opr")).asString(), f.nivel.value_or(0));
        if (ForPri)
            ForPri->DefinePainel(2, NomeOperador);
    }
}

QWidget* TForOpr::CampoInclusao() {
    return Ed_Nome;
}

QWidget* TForOpr::CampoAlteracao() {
    return Ed_Nome;
}

void TForOpr::saiDaSenha() {
    const FichaOperador f = Ficha();
    bool duplicado = false;
    try {
        // A read error counts as no duplicate; the save checks the pair again through
        // VerificaFica's JaCadastrado.
        duplicado = OperadorDuplicado(PastaSistema(), f.nome, f.senha, Modo == u'a' ? CodigoSalvo.toInt() : 0);
    } catch (const std::exception&) {
    }
    // A duplicate sends focus back to the name; otherwise focus moves on to the level box.
    if (!recusa(duplicado ? RecusaOperador::JaCadastrado : RecusaOperador::Nenhuma, Ed_Nome))
        ui::enterField(Ed_Nivel);
}

bool TForOpr::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    // Only Enter in edit mode is handled here; returning false leaves the key to the frame.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter || !Editando())
        return false;
    if (campo == Ed_Senha) {
        saiDaSenha();
        return true;
    }
    // A typed date that fails ConfereData consumes the Enter, so focus stays on the date.
    if (campo == Ed_Nascimento && !Ed_Nascimento->isBlank() && !ConfereData(Ed_Nascimento->text()))
        return true;
    if (campo == Ed_Nivel) {
        RecusaOperador r = RecusaOperador::Nenhuma;
        try {
            r = RecusaDoNivel(PastaSistema(), NivelDaCaixa(Ed_Nivel->text()));
        } catch (const std::exception&) {
            // The levels could not be read: the save checks the card again.
        }
        // A refused level shows its message and does not save; an accepted one saves straight from
        // the level box.
        if (!recusa(r, nullptr))
            Gravar();
        return true;
    }
    return false;
}
