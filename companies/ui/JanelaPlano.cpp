#include "companies/ui/JanelaPlano.h"
#include "platform/ui/FieldEntry.h"

#include "companies/Mascaras.h"
#include "companies/ui/UniCriaMascara.h"
#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/Cadastro.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QScopeGuard>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool enter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The mask a code's text has: "." and "-" stay, any other character is a digit.
QString mascaraDoTexto(const QString& texto) {
    QString m = texto;
    for (QChar& c : m)
        if (c != u'.' && c != u'-')
            c = u'9';
    return m;
}

// Access check of the chart's changes; a database failure counts as a refusal.
bool acesso(int operacao) { return AcessoDaJanela(operacao, QStringLiteral("CAD_PLA")); }

} // namespace

void AcrescentaCadastrosDoPlano(ListaTabelas& lista) {
    TTabEmpresa& m = *TabEmpresa;
    for (auto [tabela, nome] : {std::pair{&m.TbCli, "TbCli"}, {&m.TbBan, "TbBan"}, {&m.TbFor, "TbFor"},
                                {&m.TbReD, "TbReD"}, {&m.TbCen, "TbCen"}, {&m.TbHis, "TbHis"}})
        lista.append({tabela, QString::fromLatin1(nome), DiretorioCentral});
}

TCadastroBase::Definicao TJanelaPlano::definicaoPlano(const QString& nome, const QString& titulo,
                                                      db::Table* tabela, const QString& arquivo) {
    Definicao d;
    d.nomeJanela = QStringLiteral("For") + nome;
    d.registro = d.nomeJanela;
    d.titulo = titulo;
    d.prefixoBotoes = QStringLiteral("Bt") + nome;
    d.tabela = tabela;
    d.arquivo = arquivo;
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TB") + nome.toUpper();
    d.campoChave = QStringLiteral("CDE_PLA");
    d.nomeTrava = QStringLiteral("Tb") + nome;
    d.modulo = QStringLiteral("CAD_PLA");
    d.moduloListagem = QStringLiteral("CAD_PLA");
    d.setaAcimaVolta = true;
    d.ativacaoMostraTabela = false; // the mode is set at creation; the page stays
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há registros para alterar!");
    m.semExcluir = QStringLiteral("Não há contas para excluir!");
    m.semListar = QStringLiteral("Não há registros para serem listados!");
    return d;
}

TJanelaPlano::TJanelaPlano(Definicao definicao, TipoPlano tipo, QWidget* parent)
    : TCadastroBase(std::move(definicao), parent), tipo_(tipo) {
    ConfigEmpresa = ConfiguracaoNoTbEmp().codifica();
    // The head office's own chart, where it keeps it; without it the
    // head-office field stays off and the stored link is kept.
    const QString matriz = ArquivoPlanoMatriz(tipo);
    try {
        matrizAberta_ =
            TemMatriz && !matriz.isEmpty() && db::Database::instance().exists(DiretorioMatriz, matriz);
    } catch (const std::exception&) {
        matrizAberta_ = false;
    }
    if (matrizAberta_)
        arquivoMatriz_ = matriz;
    religaBotoes();
    // While a card is edited the grid page is refused, as in every registry:
    // shown then, it would strand the card (no page comes back from it; only
    // Ok or Sair would end the card). The chart of accounts' card turns among
    // its own pages (the field being left checked first, by the page
    // control); the managerial chart's turns none.
    VetoDasPaginas([this](int, int) { return tipo_ != TipoPlano::Gerencial; });
}

void TJanelaPlano::IniciaPlano() {
    Inicia();
    for (auto [botao, nome] : {std::pair{BtIncluir, "BtIncluir"}, {BtAlterar, "BtAlterar"}, {BtExcluir, "BtExcluir"},
                               {BtListar, "BtListar"}, {BtLocalizar, "BtLocalizar"}, {BtOk, "BtOk"},
                               {BtSair, "BtSair"}})
        botao->setObjectName(QString::fromLatin1(nome));
    Modo = u'x';
}

// The buttons run the chart's steps (the frame's, with the chart's rules).
void TJanelaPlano::religaBotoes() {
    const auto liga = [this](QPushButton* b, void (TJanelaPlano::*passo)()) {
        disconnect(b, &QPushButton::clicked, this, nullptr);
        connect(b, &QPushButton::clicked, this, [this, b, passo] {
            ui::pressionar(b, !b->isChecked());
            (this->*passo)();
        });
    };
    liga(BtIncluir, &TJanelaPlano::IncluirConta);
    liga(BtOk, &TJanelaPlano::GravarConta);
    liga(BtExcluir, &TJanelaPlano::ExcluirConta);
    liga(BtSair, &TJanelaPlano::SairConta);
}

void TJanelaPlano::montaFichaBasica() {
    card = new QFormLayout(Ficha);
    Ed_Estrutural = new ui::MaskEdit(Ficha);
    Ed_Estrutural->setObjectName(QStringLiteral("Ed_Estrutural"));
    Ed_Estrutural->setMaxLength(TamanhoCodigoEstrutural);
    card->addRow(QStringLiteral("Código Estrutural"), Ed_Estrutural);
    Ed_Reduzido = new QLineEdit(Ficha);
    Ed_Reduzido->setObjectName(QStringLiteral("Ed_Reduzido"));
    ui::setKeyFilter(Ed_Reduzido, [](const QString&, QChar c) { return c.isDigit() ? c : QChar(); });
    card->addRow(QStringLiteral("Código Reduzido"), Ed_Reduzido);
    Cb_Tipo = new QComboBox(Ficha);
    Cb_Tipo->setObjectName(QStringLiteral("Cb_Tipo"));
    Cb_Tipo->addItems({QStringLiteral("Ambos"), QStringLiteral("Credora"), QStringLiteral("Devedora")});
    card->addRow(QStringLiteral("Tipo de Lançamentos"), Cb_Tipo);
    Ed_Descricao = new QLineEdit(Ficha);
    Ed_Descricao->setObjectName(QStringLiteral("Ed_Descricao"));
    Ed_Descricao->setMaxLength(40);
    ui::setUpperCase(Ed_Descricao);
    card->addRow(QStringLiteral("Descrição"), Ed_Descricao);
    Ed_Matriz = new ui::CodeEdit;
    Ed_Matriz->setObjectName(QStringLiteral("Ed_Matriz"));
    Ed_Matriz->setMaxLength(40);
    ui::setUpperCase(Ed_Matriz);
    Ed_Matriz->setResolver([this](ui::CodeEdit&) { return resolveMatriz(); });
    Ed_Matriz->showCodeOnEntry();
    connect(Ed_Matriz, &ui::CodeEdit::codeDropped, this, [this] { ContaMatriz.clear(); });
    Saidas->watch(Ed_Matriz);
    // Leaving for Sair stays as silent as Sair itself.
    Saidas->setQuiet([this] { return !Editando() || ui::focoVaiPara(BtSair); });

    // A new account's code not accepted by Enter, and a reduced code the
    // chart refuses, keep the operator however he leaves them (a click on
    // another field, a page's tab); the save checks both again itself.
    Saidas->watch(Ed_Estrutural, [this] { return codigoPodeSair(); });
    Saidas->watch(Ed_Reduzido, [this] { return Modo != u'i' || Saindo || gravando_ || !recusaReduzido(); });

    connect(Ed_Estrutural, &ui::MaskEdit::changed, this, &TJanelaPlano::estruturalMudou);
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Estrutural, Ed_Reduzido, Ed_Matriz})
        w->installEventFilter(this);
}

// ---- Card steps ------------------------------------------------------------------

void TJanelaPlano::LimpaGets() {
    mudando_ = true;
    CodigoAceito.clear();
    Ed_Estrutural->setEditMask(QString());
    Ed_Estrutural->setText(QString());
    mudando_ = false;
    Ed_Reduzido->clear();
    Ed_Descricao->clear();
    Ed_Matriz->clearCode();
    ContaMatriz.clear();
    Cb_Tipo->setCurrentIndex(0);
}

void TJanelaPlano::LoadGets() {
    db::Table& t = tabela();
    if (!TabelasAbertas || t.isEmpty())
        return LimpaGets();
    LimpaGets();
    mudando_ = true;
    Ed_Estrutural->setText(t.field(QStringLiteral("CDE_PLA")).asString());
    mudando_ = false;
    Ed_Descricao->setText(t.field(QStringLiteral("NOM_PLA")).asString());
    const int lado = int(t.field(QStringLiteral("TIP_PLA")).asInteger());
    Cb_Tipo->setCurrentIndex(lado >= 0 && lado <= 2 ? lado : -1);
    carregaMatriz(t.field(QStringLiteral("CVM_PLA")).asString());
}

void TJanelaPlano::carregaMatriz(const QString& codigo) {
    Ed_Matriz->clearCode();
    ContaMatriz.clear();
    if (!TemMatriz || !matrizAberta_ || codigo.trimmed().isEmpty())
        return;
    db::Table& m = tipo_ == TipoPlano::Fiscal ? TabEmpresa->TbPlaM : TabEmpresa->TbPlaGM;
    const QVariant nome = m.lookup(QStringLiteral("CDE_PLA"), {codigo}, QStringLiteral("NOM_PLA"));
    if (nome.isNull())
        return;
    Ed_Matriz->setCode(codigo, nome.toString());
    ContaMatriz = codigo;
}

// Set per mode: browse disables the card; insertion opens the code (the
// reduced code and the side wait for an accepted code); alteration opens
// what the account's kind allows.
void TJanelaPlano::HabilitaCampos(bool, bool) {
    const bool editando = Editando();
    const bool analitica = Modo == u'a' && !ContaSintetica(Ed_Estrutural->text());
    Ed_Estrutural->setEnabled(Modo == u'i');
    Ed_Reduzido->setEnabled(false);
    Cb_Tipo->setEnabled(analitica);
    Ed_Descricao->setEnabled(editando);
    Ed_Matriz->setEnabled(editando && TemMatriz && matrizAberta_);
    habilitaExtras(analitica);
}

bool TJanelaPlano::ValidaFicha() {
    GravarConta();
    return false;
}

QWidget* TJanelaPlano::CampoInclusao() {
    return Ed_Estrutural;
}

QWidget* TJanelaPlano::CampoAlteracao() {
    for (QWidget* w : std::initializer_list<QWidget*>{Cb_Tipo, Ed_Descricao})
        if (w->isEnabled())
            return w;
    return Ed_Descricao;
}

// ---- Structural code -------------------------------------------------------------

void TJanelaPlano::estruturalMudou() {
    if (mudando_ || Modo != u'i')
        return;
    const QString texto = Ed_Estrutural->text();
    const int cursor = Ed_Estrutural->cursorPosition();
    if (Ed_Estrutural->isMasked()) {
        // The next number once the level before the last is complete and
        // the caret waits at the last level.
        const qsizetype ultimo = texto.lastIndexOf(QRegularExpression(QStringLiteral("[.-]")));
        if (ultimo <= 0 || (cursor != ultimo && cursor != ultimo + 1))
            return;
        QString prefixo = texto.left(ultimo + 1);
        prefixo.replace(u' ', u'0');
        const QString nivel = texto.mid(ultimo + 1);
        if (!nivel.trimmed().isEmpty() && nivel.trimmed().toLongLong() != 0)
            return; // the operator typed the last level already
        try {
            const std::optional<QString> proposta =
                ProximoCodigo(tabela(), prefixo, int(texto.size() - prefixo.size()), codigoInternoPedido());
            if (!proposta)
                return;
            mudando_ = true;
            Ed_Estrutural->setText(*proposta);
            Ed_Estrutural->setCursorPosition(int(prefixo.size()));
            mudando_ = false;
        } catch (const std::exception& e) {
            mudando_ = false;
            TrataErro(QStringLiteral("Erro na proposta do código"), e);
        }
        return;
    }
    // The mask of a new first level: from an account of that level, or the dialog.
    if (texto.trimmed().isEmpty() || cursor < 2 || texto.count(u'.') != 1)
        return;
    db::Table& t = tabela();
    const QString mascara = MascaraDoCodigo(texto, [&t](const QString& prefixo) -> std::optional<QString> {
        db::Table cursorPlano;
        cursorPlano.setDatabaseName(t.databaseName());
        cursorPlano.setTableName(t.displayName());
        cursorPlano.open();
        cursorPlano.setIndexFieldNames(QStringLiteral("CDE_PLA"));
        cursorPlano.findNearest({prefixo});
        if (cursorPlano.eof())
            return std::nullopt;
        const QString c = cursorPlano.field(QStringLiteral("CDE_PLA")).asString();
        return c.startsWith(prefixo) ? std::optional<QString>(c) : std::nullopt;
    });
    mudando_ = true;
    if (!mascara.isEmpty()) {
        Ed_Estrutural->setEditMask(QStringLiteral("!") + mascara + QStringLiteral(";1;0"));
        Ed_Estrutural->setText(texto);
        Ed_Estrutural->setSelection(cursor, 1);
    } else {
        QString digitado = texto;
        digitado.chop(1);
        Ed_Estrutural->setText(digitado);
        Ed_Estrutural->setCursorPosition(int(digitado.size()));
        CodigoMascara = digitado;
        CriaMascara();
    }
    mudando_ = false;
}

void TJanelaPlano::CriaMascara() {
    TForMascara dialogo(Ed_Estrutural, this);
    dialogo.exec();
}

bool TJanelaPlano::teclaEstrutural(QKeyEvent* e) {
    if (e->key() == Qt::Key_PageDown) {
        GravarConta();
        return true;
    }
    if (enter(e)) {
        enterEstrutural();
        return true;
    }
    if (e->key() == Qt::Key_Backspace) {
        const QString t = Ed_Estrutural->text();
        if (t.isEmpty() || t[0] < u'1' || t[0] > u'9') {
            mudando_ = true;
            Ed_Estrutural->setEditMask(QString());
            Ed_Estrutural->setText(QString());
            mudando_ = false;
            return true;
        }
        return false;
    }
    if (e->key() == Qt::Key_Delete && Ed_Estrutural->cursorPosition() == 0) {
        mudando_ = true;
        Ed_Estrutural->setEditMask(QString());
        Ed_Estrutural->setText(QString());
        mudando_ = false;
        return true;
    }
    const QString texto = e->text();
    if (texto.isEmpty() || !texto[0].isPrint())
        return false;
    return !(texto[0].isDigit() || texto[0] == u'.'); // anything else is dropped
}

// A new account's code fills its first level's mask; a code typed short
// ("5" for a new first level, the mask dialog left) is refused.
bool TJanelaPlano::codigoNaMascara() {
    const QString texto = Ed_Estrutural->text();
    QString recusa;
    if (!ValidaMascara(mascaraDoTexto(texto))) {
        recusa = QStringLiteral("Código estrutural inválido!");
    } else if (Modo == u'i') {
        const QString daFicha =
            Ed_Estrutural->editMask().section(u';', 0, 0).remove(QRegularExpression(QStringLiteral("^!")));
        try {
            recusa = RecusaMascaraDoCodigo(tabela(), texto, daFicha);
        } catch (const std::exception& e) {
            TrataErro(QStringLiteral("Erro na validação do código"), e);
            return false;
        }
    }
    if (recusa.isEmpty())
        return true;
    msg::information(recusa);
    return false;
}

void TJanelaPlano::enterEstrutural() {
    const QString texto = Ed_Estrutural->text();
    if (!codigoNaMascara())
        return;
    CodigoAceito = texto;
    try {
        if (!ValidaCodigoEstrutural(CodigoAceito, tipo_ == TipoPlano::Fiscal ? QStringLiteral("F")
                                                                             : QStringLiteral("G")))
            return;
    } catch (const std::exception& e) {
        CodigoAceito.clear();
        TrataErro(QStringLiteral("Erro na validação do código"), e);
        return;
    }
    codigoAceito(!ContaSintetica(CodigoAceito));
    // The window's own step to the next field: the operator's move.
    ui::focusNext(Ed_Estrutural);
}

void TJanelaPlano::codigoAceito(bool analitica) {
    const RegraReduzido regra = RegraDoReduzido(CodigoAceito, configuracao());
    if (!regra.guarda)
        Ed_Reduzido->clear();
    Ed_Reduzido->setEnabled(regra.guarda && !regra.automatico);
    Cb_Tipo->setEnabled(analitica);
    habilitaExtras(analitica);
}

bool TJanelaPlano::recusaReduzido() {
    if (!Ed_Reduzido->isEnabled())
        return false;
    try {
        const QString recusa = RecusaReduzido(tabela(), Ed_Reduzido->text());
        if (recusa.isEmpty())
            return false;
        msg::information(recusa);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na validação do código reduzido"), e);
    }
    ui::enterField(Ed_Reduzido);
    return true;
}

// ---- Keys and focus ----------------------------------------------------------------

bool TJanelaPlano::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    if (campo == Ed_Estrutural)
        return teclaEstrutural(e);
    if (e->key() == Qt::Key_PageDown) {
        GravarConta();
        return true;
    }
    if (campo == Ed_Reduzido && enter(e)) {
        if (Saidas->leave(Ed_Reduzido))
            ui::focusNext(Ed_Reduzido);
        return true;
    }
    if (campo == Ed_Matriz && enter(e)) {
        // What the field shows is resolved, unless it is the held code
        // shown for editing and left as it was; a refusal keeps the focus.
        const bool intacto = Ed_Matriz->hasCode() && !Ed_Matriz->isChanged() && Ed_Matriz->text() == Ed_Matriz->code();
        if (!(intacto ? Ed_Matriz->leaveField() : Ed_Matriz->resolve()))
            return true;
        GravarConta();
        return true;
    }
    return false;
}

bool TJanelaPlano::resolveMatriz() {
    const QString texto = Ed_Matriz->text().trimmed();
    ContaMatriz.clear();
    if (texto.isEmpty()) {
        Ed_Matriz->clearCode();
        return true;
    }
    RegistroAchado conta;
    const QString achado =
        ProcuraConta(tipo_ == TipoPlano::Fiscal ? QStringLiteral("MF") : QStringLiteral("MG"), texto, &conta);
    if (achado.isEmpty()) {
        Ed_Matriz->clearCode();
        return true;
    }
    ContaMatriz = conta->field(QStringLiteral("CDE_PLA")).asString();
    Ed_Matriz->setCode(ContaMatriz, achado);
    return true;
}

bool TJanelaPlano::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        if (objeto == Ed_Estrutural)
            Saindo = false;
        if (objeto == Ed_Reduzido) {
            Saindo = false;
            const qsizetype hifen = Ed_Reduzido->text().indexOf(u'-');
            if (hifen >= 0 && ui::isEntering(Ed_Reduzido))
                Ed_Reduzido->setText(Ed_Reduzido->text().left(hifen));
        }
    }
    return TCadastroBase::eventFilter(objeto, evento);
}

// Leaving a new account's code: unless the card is being left or saved (the
// save checks the code itself), a code not accepted by Enter is refused.
bool TJanelaPlano::codigoPodeSair() {
    if (Modo != u'i' || Saindo || gravando_ || !CodigoAceito.isEmpty())
        return true;
    msg::warning(QStringLiteral("Código inválido!"));
    return false;
}

// ---- Buttons -----------------------------------------------------------------------

void TJanelaPlano::IncluirConta() {
    const bool jaIncluindo = Modo == u'i';
    if (!jaIncluindo && TabelasAbertas)
        indiceInclusao_ = tabela().indexFieldNames();
    Incluir(); // the frame's, with its access check
    if (!jaIncluindo && Modo == u'i')
        aoIncluir();
}

ContaPlano TJanelaPlano::contaDaFicha() {
    ContaPlano c;
    c.estrutural = Modo == u'i' ? Ed_Estrutural->text() : CodigoSalvo.toString();
    c.reduzidoDigitado = Ed_Reduzido->text();
    c.nome = Ed_Descricao->text();
    if (Cb_Tipo->isEnabled() && Cb_Tipo->currentIndex() >= 0)
        c.tipo = Cb_Tipo->currentIndex();
    if (TemMatriz && matrizAberta_)
        c.matriz = ContaMatriz;
    return c;
}

void TJanelaPlano::GravarConta() {
    ui::pressionar(BtOk, false);
    if (!Editando() || !TabelasAbertas)
        return;
    // The save checks the codes itself: a refusal of its own that sends the
    // operator to another field is its one message, never followed by the
    // code field's as the focus leaves it.
    gravando_ = true;
    const auto gravando = qScopeGuard([this] { gravando_ = false; });
    // The field being left is resolved first: what is saved is what it shows.
    if (!Saidas->leaveFocused())
        return;
    db::Table& t = tabela();
    IndiceSalvo = t.indexFieldNames();
    const auto restauraIndice = [&] {
        if (t.state() == db::State::Browse && t.indexFieldNames() != IndiceSalvo)
            t.setIndexFieldNames(IndiceSalvo);
    };
    if (!validaEspecifico()) {
        VoltaAoRecusado();
        return restauraIndice();
    }
    if (!codigoNaMascara()) {
        if (Modo == u'i')
            Saidas->voltaAoCampo(Ed_Estrutural);
        return restauraIndice();
    }
    const ContaPlano conta = contaDaFicha();

    if (Modo == u'i') {
        const GravacaoConta r = IncluiConta(t, conta, configuracao(), tipo_);
        switch (r.resultado) {
        case ResultadoConta::Gravada:
            contaIncluida(r.codigo);
            t.locate(QStringLiteral("CDE_PLA"), {r.codigo});
            LimpaGets();
            HabilitaCampos(true, true); // the card as a new insertion has it
            ComecaFicha(Ed_Estrutural);
            break;
        case ResultadoConta::CodigoRecusado:
            CodigoAceito.clear();
            Saidas->voltaAoCampo(Ed_Estrutural);
            break;
        case ResultadoConta::ReduzidoRecusado:
            // The code may not have been accepted by Enter: its fields open now.
            CodigoAceito = Ed_Estrutural->text();
            codigoAceito(!ContaSintetica(CodigoAceito));
            Saidas->voltaAoCampo(Ed_Reduzido);
            break;
        case ResultadoConta::Falhou:
            TrataErro(QStringLiteral("Erro na inclusão da conta"), r.erro);
            break;
        default:
            break;
        }
        return restauraIndice();
    }

    // Alteration: the account is found again by its structural code.
    try {
        t.refresh();
        if (!LocalizaCodigo(CodigoSalvo)) {
            msg::information(definicao().mensagens.alteradoSumiu);
            SairConta();
            return restauraIndice();
        }
        const int assinatura = VerificaAssinatura(t, AssinaturaAlteracao);
        if (assinatura == AssinaturaRecarrega) {
            SairConta();
            BtAlterar->click();
            return;
        }
        if (assinatura == AssinaturaDesiste) {
            SairConta();
            return;
        }
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na gravação da conta"), e);
        return;
    }
    const bool copia = ContaSintetica(CodigoSalvo.toString()) && copiaAoGrupo();
    const GravacaoConta r = AlteraConta(t, CodigoSalvo.toString(), conta, copia, tipo_);
    switch (r.resultado) {
    case ResultadoConta::Gravada:
        SairConta();
        break;
    case ResultadoConta::NaoEncontrada:
        msg::information(definicao().mensagens.alteradoSumiu);
        SairConta();
        break;
    case ResultadoConta::Falhou:
        if (!r.erro.isEmpty())
            TrataErro(QStringLiteral("Erro na gravação da conta"), r.erro);
        break;
    default:
        break; // the card stays as typed; its message was shown
    }
    restauraIndice();
}

void TJanelaPlano::SairConta() {
    Saindo = true;
    aoSair();
    const bool incluia = Modo == u'i';
    Sair();
    HabilitaCampos(false, false);
    // The code checks order the chart by code; the grid gets its order back.
    if (incluia && TabelasAbertas && tabela().state() == db::State::Browse &&
        tabela().indexFieldNames() != indiceInclusao_)
        tabela().setIndexFieldNames(indiceInclusao_);
}

// Deletion: the account (a synthetic one with its whole group) after every
// row's signature, the confirmation and the in-use guard; one unit deletes
// it all or nothing.
void TJanelaPlano::ExcluirConta() {
    if (!TabelasAbertas) {
        ui::pressionar(BtExcluir, false);
        return;
    }
    ui::pressionar(BtExcluir, true);
    if (Modo == u'e')
        return;
    if (!acesso(Exclusao)) {
        ui::pressionar(BtExcluir, false);
        return;
    }
    Modo = u'e';
    db::Table& t = tabela();
    QStringList assinadas;
    try {
        CodigoSalvo = ChaveAtual();
        t.refresh();
        if (t.isEmpty()) {
            Modo = u'x';
            msg::information(QStringLiteral("Não há contas para excluir!"));
            ui::pressionar(BtExcluir, false);
            return;
        }
        if (!LocalizaCodigo(CodigoSalvo)) {
            Modo = u'x';
            msg::error(QStringLiteral("Registro não encontrado!"));
            ui::pressionar(BtExcluir, false);
            return;
        }
        MostraPagina(Ficha);
        LoadGets();
        const QString codigo = CodigoSalvo.toString();
        const QStringList grupo = ContasDoGrupo(t, codigo);
        for (const QString& c : grupo) {
            if (!t.locate(QStringLiteral("CDE_PLA"), {c}))
                continue;
            const int r = VerificaAssinatura(t, AssinaturaExclusao);
            if (r != AssinaturaLivre)
                return finalizaExclusao(assinadas, r == AssinaturaRecarrega);
            if (TomaAssinatura(t, QStringLiteral("CDE_PLA"), c))
                assinadas << c;
        }
        LocalizaCodigo(CodigoSalvo);
        const bool sintetica = ContaSintetica(codigo);
        const QString pergunta = sintetica ? confirmaSintetica()
                                           : QStringLiteral("Confirma a exclusão desta conta analítica?");
        if (!msg::askDeletion(pergunta, msg::Kind::Warning))
            return finalizaExclusao(assinadas, false);
        MostraStatus(QStringLiteral("Verificando lançamentos..."));
        const bool usada = emUso(codigo);
        MostraStatus(QString());
        if (usada)
            return finalizaExclusao(assinadas, false);
        MostraStatus(QStringLiteral("Excluindo registros..."));
        QString erro;
        const bool excluiu = ExcluiConta(t, codigo, &erro, tipo_);
        MostraStatus(QString());
        if (excluiu)
            assinadas.clear();
        else if (!erro.isEmpty()) // a refusal found inside the deletion's write
            msg::warning(erro);
    } catch (const std::exception& e) {
        MostraStatus(QString());
        TrataErro(QStringLiteral("Erro na exclusão da conta"), e);
    }
    finalizaExclusao(assinadas, false);
}

void TJanelaPlano::finalizaExclusao(const QStringList& assinadas, bool reclica) {
    db::Table& t = tabela();
    for (const QString& c : assinadas) {
        try {
            DevolveAssinatura(t, QStringLiteral("CDE_PLA"), c);
        } catch (...) {
        }
    }
    // The walk over the group moved the cursor: a deletion that did not
    // happen leaves the grid on the account it was asked for.
    try {
        LocalizaCodigo(CodigoSalvo);
    } catch (const std::exception&) {
    }
    Modo = u'x';
    ui::pressionar(BtExcluir, false);
    MostraPagina(Tabela);
    HabilitaCampos(false, false);
    if (reclica)
        BtExcluir->click();
}
