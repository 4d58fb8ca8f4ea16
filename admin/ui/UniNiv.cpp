/*
 * Maintains access levels on top of TCadastroBase. The table lists one row per level, and the card
 * shows the level number with a grid of modules and their Inclusão, Alteração, Exclusão and
 * Pesquisa rights. A level spans many rows, so loading, saving and deleting go through functions
 * over the system folder (CarregaNivel, IncluiNivel, AlteraNivel, ExcluiNivel). For the same
 * reason Alterar and Excluir are replaced with this window's handlers, and ValidaFicha saves by
 * itself and returns false. Modo is 'i' when including, 'a' when changing, 'e' when deleting and
 * 'x' back in navigation. The grid takes no Qt edits and is edited only through teclaDaGrade.
 */
#include "admin/ui/UniNiv.h"

#include "admin/ui/JanelasAdmin.h"
#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column layout: module description at 0, the four rights from ColInclusao to ColPesquisa (which
// DireitosDaGrade reads as columns 1 to 4), and the module's internal code in hidden column 5.
enum Coluna { ColModulo = 0, ColInclusao = ColunaPrimeiroDireito, ColPesquisa = ColunaUltimoDireito, ColCodigo = 5 };

// Returns empty text for a cell never set, so a blank grid can be read without creating items.
QString celula(const QTableWidget* g, int linha, int coluna) {
    const QTableWidgetItem* item = g->item(linha, coluna);
    return item ? item->text() : QString();
}

// Items are created on first write as selectable but not editable, so cell text changes only
// through this function.
void poeCelula(QTableWidget* g, int linha, int coluna, const QString& texto) {
    QTableWidgetItem* item = g->item(linha, coluna);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        g->setItem(linha, coluna, item);
    }
    item->setText(texto);
}

} // namespace

TCadastroBase::Definicao TForNiv::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForNiv");
    d.registro = QStringLiteral("FORNIV");
    d.titulo = QStringLiteral("Cadastro de Níveis de Acesso");
    d.prefixoBotoes = QStringLiteral("BtNiv");
    d.tabela = TabPadroes ? &TabPadroes->TbNiv : nullptr;
    d.arquivo = QStringLiteral("TbNiv");
    d.pasta = PastaSistema();
    d.nomeDicionario = QStringLiteral("TBNIV");
    d.campoChave = QStringLiteral("cod_niv");
    // No module: only level 0 reaches the window.
    d.listagem = [] { return bibliotecas::fListagem("fListagem_Niv"); };
    d.colunas = {{QStringLiteral("COD_NIV"), QStringLiteral("Código"), 80}};
    d.mensagens.semAlterar = QStringLiteral("Não há níveis para alterar!");
    d.mensagens.semExcluir = QStringLiteral("Não há níveis para excluir!");
    d.mensagens.semListar = QStringLiteral("Não há níveis para listar!");
    return d;
}

TForNiv::TForNiv(QWidget* parent) : TCadastroBase(definicao(), parent) {
    auto* card = new QVBoxLayout(Ficha);
    auto* linhaNivel = new QFormLayout;
    Ed_Niv = new QLineEdit(Ficha);
    Ed_Niv->setObjectName(QStringLiteral("Ed_Niv"));
    Ed_Niv->setMaxLength(6);
    ui::setUpperCase(Ed_Niv);
    // The key filter lets digits through and turns anything else into a null character; with a
    // maximum length of 6, the highest number that can be typed is 999999.
    ui::setKeyFilter(Ed_Niv, [](const QString&, QChar c) { return c.isDigit() ? c : QChar(); });
    linhaNivel->addRow(QStringLiteral("Nível:"), Ed_Niv);
    card->addLayout(linhaNivel);

    Grade = new QTableWidget(0, 6, Ficha);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->setHorizontalHeaderLabels({QStringLiteral("Módulo"), QStringLiteral("Inclusão"),
                                      QStringLiteral("Alteração"), QStringLiteral("Exclusão"),
                                      QStringLiteral("Pesquisa"), QStringLiteral("Nome interno")});
    // The hidden column keeps each row's module code for DireitosDaGrade.
    Grade->setColumnHidden(ColCodigo, true);
    const int larguras[] = {258, 65, 66, 63, 64};
    for (int c = 0; c < 5; ++c)
        Grade->setColumnWidth(c, larguras[c]);
    Grade->verticalHeader()->hide();
    // With no edit triggers, the rights cells change only through teclaDaGrade.
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    card->addWidget(Grade, 1);

    // A level is many rows: Alterar and Excluir are the window's own.
    SubstituiBotao(BtAlterar, this, [this] { AlterarNivel(); });
    SubstituiBotao(BtExcluir, this, [this] { ExcluirNivel(); });

    if (TabPadroes) {
        // One grid row per level: the rows of a module every level has.
        TabPadroes->TbNiv.setFilter(QStringLiteral("MOD_NIV = 'CAD_CLI'"));
    }
    Inicia();
    // Indexing on cod_niv with the filter on makes the table list the levels in order, one row
    // each.
    if (TabelasAbertas) {
        tabela().setIndexFieldNames(QStringLiteral("cod_niv"));
        tabela().setFiltered(true);
    }
    resize(qMax(width(), 640), qMax(height(), 420));
}

TForNiv::~TForNiv() {
    // Removes the filter from the shared TbNiv, so other users of that table see all its rows
    // again.
    if (TabelasAbertas)
        tabela().setFiltered(false);
}

int TForNiv::nivelDaLinha() {
    // 0 stands for no level (tables closed or empty), and LoadGets and the handlers treat it as
    // nothing to show.
    if (!TabelasAbertas || tabela().isEmpty())
        return 0;
    return int(tabela().field(QStringLiteral("cod_niv")).asInteger());
}

void TForNiv::mostraDireitos(const QList<DireitosModulo>& linhas) {
    // Each DireitosModulo becomes one grid row. direitos holds one character per right, so "SNSS"
    // puts S, N, S and S in Inclusão through Pesquisa.
    Grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        poeCelula(Grade, r, ColModulo, linhas[r].descricao);
        for (int c = 0; c < 4; ++c)
            poeCelula(Grade, r, ColInclusao + c, linhas[r].direitos.mid(c, 1));
        poeCelula(Grade, r, ColCodigo, linhas[r].modulo);
    }
    // The cursor starts at the first row's Inclusão cell whenever the grid has rows.
    if (Grade->rowCount() > 0)
        Grade->setCurrentCell(0, ColInclusao);
}

void TForNiv::GeraModelo() {
    try {
        // ModeloNivel gives the template rows for a new level; on a read error the grid is left as
        // it was.
        mostraDireitos(ModeloNivel(PastaSistema()));
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na leitura dos módulos"), e);
    }
}

QList<DireitosModulo> TForNiv::DireitosDaGrade() const {
    QList<DireitosModulo> linhas;
    for (int r = 0; r < Grade->rowCount(); ++r)
        linhas.append({celula(Grade, r, ColCodigo), celula(Grade, r, ColModulo),
                       DireitosDaLinha(celula(Grade, r, 1), celula(Grade, r, 2), celula(Grade, r, 3),
                                       celula(Grade, r, 4))});
    return linhas;
}

void TForNiv::LoadGets() {
    const int nivel = nivelDaLinha();
    // With no current level, the number box is cleared and the grid emptied.
    if (nivel == 0) {
        Ed_Niv->clear();
        Grade->setRowCount(0);
        return;
    }
    Ed_Niv->setText(QString::number(nivel));
    // NivelEmTrabalho keeps the level on show; AlteraNivel later saves under it rather than under
    // the text in Ed_Niv.
    NivelEmTrabalho = nivel;
    MostraStatus(QStringLiteral("Recuperando dados..."));
    try {
        mostraDireitos(CarregaNivel(PastaSistema(), nivel));
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na leitura do nível"), e);
    }
    MostraStatus(QString());
}

void TForNiv::LimpaGets() {
    GeraModelo();
    Ed_Niv->clear();
}

void TForNiv::HabilitaCampos(bool ficha, bool codigo) {
    Ed_Niv->setEnabled(codigo);
    // While the card is edited single cells are selected so one right can be set; in navigation
    // whole rows are selected.
    Grade->setSelectionBehavior(ficha ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

QWidget* TForNiv::CampoInclusao() {
    return Ed_Niv;
}

QWidget* TForNiv::CampoAlteracao() {
    return Grade;
}

// Left empty because levels are never written through the base's row write; GravarNivel writes
// them.
void TForNiv::GravaCampos(db::Table&) {}

bool TForNiv::ValidaFicha() {
    // Saving happens here and false is returned, so the base never posts; GravarNivel itself moves
    // on or leaves the mode.
    GravarNivel();
    return false;
}

void TForNiv::GravarNivel() {
    const QList<DireitosModulo> linhas = DireitosDaGrade();
    MostraStatus(QStringLiteral("Aguarde... gravando dados..."));
    GravacaoNivel r;
    // Including uses the typed number; changing uses NivelEmTrabalho, so Ed_Niv is not read when
    // changing.
    if (Modo == u'i')
        r = IncluiNivel(PastaSistema(), NivelDigitado(Ed_Niv->text()), linhas);
    else
        r = AlteraNivel(PastaSistema(), NivelEmTrabalho, linhas);
    MostraStatus(QString());
    switch (r.resultado) {
    case ResultadoNivel::Gravado:
        tabela().refresh();
        // After an include the window stays in include mode with a fresh template; after a change,
        // Sair leaves the card.
        if (Modo == u'i') {
            // Ready for the next level.
            GeraModelo();
            Ed_Niv->clear();
            ui::enterField(Ed_Niv);
        } else {
            Sair();
        }
        return;
    case ResultadoNivel::NivelInvalido:
    case ResultadoNivel::JaCadastrado:
        msg::information(MensagemGravacaoNivel(r.resultado));
        ui::enterField(Ed_Niv);
        return;
    case ResultadoNivel::NaoEncontrado:
        msg::warning(MensagemGravacaoNivel(r.resultado));
        Sair();
        return;
    case ResultadoNivel::RegistroPreso:
        msg::error(MensagemGravacaoNivel(r.resultado));
        Sair();
        return;
    // These two return with no message here, and the card stays in its mode.
    case ResultadoNivel::TravaRecusada:
    case ResultadoNivel::Vinculado:
        return;
    case ResultadoNivel::Falhou:
        TrataErro(QStringLiteral("Erro na gravação do nível"), r.erro);
        return;
    }
}

void TForNiv::voltaANavegacao(QPushButton* botao) {
    // Puts the window back in navigation by hand: mode 'x', the table page, buttons enabled again,
    // Ok disabled, and a refresh whose errors are ignored.
    Modo = u'x';
    ui::pressionar(botao, false);
    MostraPagina(Tabela);
    HabilitaGets();
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtListar, BtLocalizar})
        b->setEnabled(true);
    BtOk->setEnabled(false);
    try {
        tabela().refresh();
    } catch (const std::exception&) {
    }
}

void TForNiv::AlterarNivel() {
    ui::pressionar(BtAlterar, true);
    // A second press while changing, or any press with the tables closed, does nothing.
    if (Modo == u'a' || !TabelasAbertas)
        return;
    // The level is read before the refresh, so the row selected when the button was pressed is the
    // one changed.
    const int nivel = nivelDaLinha();
    tabela().refresh();
    if (tabela().isEmpty()) {
        msg::warning(QStringLiteral("Não há níveis para alterar!"));
        return voltaANavegacao(BtAlterar);
    }
    // NivelExiste checks the level in the system folder, not only the table row.
    if (nivel == 0 || !NivelExiste(PastaSistema(), nivel)) {
        msg::warning(QStringLiteral("Registro não encontrado!"));
        return voltaANavegacao(BtAlterar);
    }
    // The card is shown before the mode holds the pages still.
    MostraPagina(Ficha);
    Modo = u'a';
    NivelEmTrabalho = nivel;
    Ed_Niv->setText(QString::number(nivel));
    try {
        mostraDireitos(CarregaNivel(PastaSistema(), nivel));
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na leitura do nível"), e);
    }
    HabilitaGets();
    for (QPushButton* b : {BtIncluir, BtExcluir, BtListar, BtLocalizar})
        b->setEnabled(false);
    BtOk->setEnabled(true);
    ui::enterField(Grade);
    Grade->setCurrentCell(0, ColInclusao);
}

void TForNiv::ExcluirNivel() {
    ui::pressionar(BtExcluir, true);
    if (Modo == u'e' || !TabelasAbertas)
        return;
    // The mode is set before the checks so a repeated press returns early; every exit resets it
    // through voltaANavegacao.
    Modo = u'e';
    tabela().refresh();
    if (tabela().isEmpty()) {
        msg::information(QStringLiteral("Não há níveis para excluir!"));
        return voltaANavegacao(BtExcluir);
    }
    const int nivel = nivelDaLinha();
    // A level an operator still uses cannot be deleted, and that operator's name goes into the
    // message.
    const QString operador = OperadorDoNivel(PastaSistema(), nivel);
    if (!operador.isEmpty()) {
        msg::information(MensagemNivelVinculado(operador));
        return voltaANavegacao(BtExcluir);
    }
    MostraPagina(Ficha);
    // The card and the level's rights are shown before the question, so the operator sees what
    // would be deleted.
    LoadGets();
    if (!msg::askDeletion(QStringLiteral("Deseja realmente excluir este nível de senha?"), msg::Kind::Warning))
        return voltaANavegacao(BtExcluir);
    MostraStatus(QStringLiteral("Aguarde.. excluindo nível..."));
    const GravacaoNivel r = ExcluiNivel(PastaSistema(), nivel);
    MostraStatus(QString());
    switch (r.resultado) {
    case ResultadoNivel::Vinculado: msg::information(MensagemExclusaoNivel(r)); break;
    case ResultadoNivel::NaoEncontrado: msg::warning(MensagemExclusaoNivel(r)); break;
    case ResultadoNivel::RegistroPreso:
    case ResultadoNivel::Falhou: msg::error(MensagemExclusaoNivel(r)); break;
    // Gravado and other results show nothing; every result ends back in navigation.
    default: break;
    }
    voltaANavegacao(BtExcluir);
}

bool TForNiv::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (campo == Ed_Niv) {
        if (e->key() == Qt::Key_PageDown) {
            BtOk->click();
            return true;
        }
        if (!enter)
            return false;
        const QString texto = Ed_Niv->text().trimmed();
        // Enter on an empty box is consumed, and the focus stays there.
        if (texto.isEmpty())
            return true;
        // Enter checks the typed number at once: a refusal is shown and the focus stays in the
        // box; otherwise the focus moves to the grid's first Inclusão cell.
        if (const auto recusa = RecusaNivelNovo(PastaSistema(), NivelDigitado(texto))) {
            msg::information(MensagemGravacaoNivel(*recusa));
        } else {
            ui::enterField(Grade);
            Grade->setCurrentCell(0, ColInclusao);
        }
        return true;
    }
    // Keys from the grid or any of its child widgets go to the grid handler.
    if (campo == Grade || Grade->isAncestorOf(campo))
        return teclaDaGrade(e);
    return false;
}

// The rights cells take "S" and "N" (either case) and Backspace; Enter moves
// right, then to the next row, and from the last Pesquisa saves; Page Down
// does nothing.
bool TForNiv::teclaDaGrade(QKeyEvent* e) {
    // Outside editing, grid keys are left to the default handling.
    if (!Editando())
        return false;
    const int linha = Grade->currentRow();
    const int coluna = Grade->currentColumn();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // CelulaAposEnter picks the next cell, or sets grava when Enter leaves the last row's
        // Pesquisa, which clicks Ok.
        const CelulaSeguinte seguinte = CelulaAposEnter(linha, coluna, Grade->rowCount());
        if (seguinte.grava)
            BtOk->click();
        else
            Grade->setCurrentCell(seguinte.linha, seguinte.coluna);
        return true;
    }
    // Page Down saves from the level box only; here it does nothing.
    if (e->key() == Qt::Key_PageDown)
        return true;
    // Outside the rights columns only Delete is consumed, and other keys pass on.
    if (linha < 0 || coluna < ColInclusao || coluna > ColPesquisa)
        return e->key() == Qt::Key_Delete;
    // TextoDaTeclaNoDireito gives the text to store for an accepted key and nothing for any other
    // key.
    if (const auto texto = TextoDaTeclaNoDireito(e->text(), e->key() == Qt::Key_Backspace)) {
        poeCelula(Grade, linha, coluna, *texto);
        return true;
    }
    // Arrows move; every other key is ignored.
    const int k = e->key();
    // Consuming every key except the arrows, Tab and Esc keeps stray typing out of the grid.
    return !(k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
             k == Qt::Key_Tab || k == Qt::Key_Escape);
}
