// The operator's place under seeded random sequences of what he does around
// it. For each kind of field (an erased date whose entering proposes one, a
// coded field showing its code, a bare code, an amount, a field that is no
// tab stop, a chart's description reached by the chart's own Enter, a cell
// being edited, a client's account typed whole, whose check shows its
// name, a cell edited after F2 and back from the idle grid) the test
// walks a new card to the field as the operator would, in the window
// the menu opens, then runs sequences of two to five
// events: keys, a click into the field past its text (and, half the time
// right after the field was handed to him, a click there and keys, which
// join its text), a page turned and back, a press on the shown tab or on a tab the card refuses, a page key
// toward a page the card refuses, a refusal's box, the field left (a click
// into another field, Ok, Page Down) while what it holds opens the record
// picker, which the operator escapes, another child and back, a child
// opened from the card and closed, minimise and restore, every child
// minimised and the card's bar clicked, another program, Janelas >
// Cascata, Alt and a letter nothing takes, a save; and the windows around
// the card: an F-key's window over it (Empresas, Período, Operadores,
// Aparência) closed by one of the ways that close it (its buttons, Esc, its
// close box), a window key (Page Down, Enter, Insert, Delete, a button's
// letter) at the card minimised and made the active child by its bar, F2
// and back by the card's title, the menu or the tool bar. After each event it
// checks the place against its own small model: the card the active child,
// the focus on the field (for a cell: the same cell's editor open, nothing
// committed), its text exactly what was typed (nothing proposed, nothing
// the escaped picker emptied), nothing selected that no entering or
// refusal selected, the caret where the typing left it, no box but the one
// the event shows, no picker but the one the event opens, nothing saved by
// a move the picker's Esc refused, and no key typed at the card out of
// sight reaching a field, saving it or ending it.
//
// Runs repeat: the random draws start from CONTAB_SEMENTE, or from a fixed
// value without it. CONTAB_SEQUENCIAS says how many runs each kind makes,
// CONTAB_SEQUENCIA replays just one of them, CONTAB_SEQUENCIAS_MOSTRA prints
// every one. A run stops at its first failure; each distinct failure (the
// kind, the event, what was wrong) is told once, with the shortest run that
// showed it and how to replay that run.

#include "tests/app/CelulasDaGrade.h"
#include "tests/app/ComJanelaPrincipal.h"
#include "tests/app/SeletorModal.h"
#include "tests/entries/ui/CartaoDoEncerramento.h"
#include "tests/interchange/ui/LivrosPorTotais.h"
#include "tests/support/ConsultaSupport.h"

#include "admin/ui/UniPer.h"
#include "core/ui/CadastroBase.h"
#include "entries/ui/UniLan.h"
#include "interchange/ui/MoveGrid.h"
#include "interchange/ui/UniImp.h"
#include "interchange/ui/UniImpLivTot.h"
#include "parties/ui/GradeDetalhe.h"
#include "parties/ui/UniCli.h"
#include "parties/ui/UniFor.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/PlanoPadrao.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMap>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

// ---- The model ---------------------------------------------------------------------

// Where the operator is and what his field must read.
struct Lugar {
    QPointer<QWidget> campo; // the field, or the grid whose cell is being edited
    bool celula = false;
    int linha = -1, coluna = -1;
    QString celulaAntes;      // the cell's own text under its editor: nothing committed
    QString texto;            // what was typed (a date: its digits)
    bool selecionado = false; // the whole text selected by an entering or a refusal
    bool digitado = false;    // typed into since the walk left it (a coded field: its code dropped)
    QString codigo;           // the field shows the name of this code it holds: its check showed it
    bool encerrado = false;   // a save ended the place: nothing more to compare
};

enum class Evento {
    Teclas,
    Clique,
    CliqueETeclas,
    PaginaEVolta,
    AbaMostrada,
    AbaRecusada,
    TeclaDaAbaRecusada,
    Recusa,
    EscolhaEscapada,
    OutraFilha,
    FilhaDoCartao,
    MinimizaERestaura,
    TodasMinimizadas,
    OutroPrograma,
    Cascata,
    AltELetra,
    GravaENova,
    // The windows around the card: an F-key's window over it closed by each
    // of its ways, a window key at the card minimised, F2 and back.
    JanelaDaTecla,
    TeclaForaDeVista,
    F2EVolta,
};

const char* nomeDo(Evento e) {
    switch (e) {
    case Evento::Teclas:
        return "keys";
    case Evento::Clique:
        return "a click into the field";
    case Evento::CliqueETeclas:
        return "a click into the field he was handed, then keys";
    case Evento::PaginaEVolta:
        return "a page turned and back";
    case Evento::AbaMostrada:
        return "the shown tab pressed";
    case Evento::AbaRecusada:
        return "a refused tab pressed";
    case Evento::TeclaDaAbaRecusada:
        return "a page key toward a refused page";
    case Evento::Recusa:
        return "a refusal's box";
    case Evento::EscolhaEscapada:
        return "an escaped picker";
    case Evento::OutraFilha:
        return "another child and back";
    case Evento::FilhaDoCartao:
        return "a child opened from the card and closed";
    case Evento::MinimizaERestaura:
        return "minimised and restored";
    case Evento::TodasMinimizadas:
        return "every child minimised, the card's bar clicked";
    case Evento::OutroPrograma:
        return "another program and back";
    case Evento::Cascata:
        return "Janelas > Cascata";
    case Evento::AltELetra:
        return "Alt and a letter nothing takes";
    case Evento::GravaENova:
        return "saved, a new card";
    case Evento::JanelaDaTecla:
        return "an F-key's window over the card, closed";
    case Evento::TeclaForaDeVista:
        return "a window key at the card minimised";
    case Evento::F2EVolta:
        return "F2 and back";
    }
    return "?";
}

// What is wrong after an event: a short name to group the failures by and
// what was seen.
struct Erro {
    QString tipo;
    QString texto;
};

// The runs of one field kind and their seed, read from the environment
// (CONTAB_SEMENTE, CONTAB_SEQUENCIAS, CONTAB_SEQUENCIA, CONTAB_SEQUENCIAS_MOSTRA).
struct Corridas {
    unsigned base = 9120u;
    int quantas = 0;
    int so = -1;
    bool mostra = false;
    explicit Corridas(int padrao) : quantas(padrao) {
        bool definida = false;
        const int semente = qEnvironmentVariableIntValue("CONTAB_SEMENTE", &definida);
        if (definida)
            base = unsigned(semente);
        if (qEnvironmentVariableIsSet("CONTAB_SEQUENCIAS"))
            quantas = qEnvironmentVariableIntValue("CONTAB_SEQUENCIAS");
        if (qEnvironmentVariableIsSet("CONTAB_SEQUENCIA"))
            so = qEnvironmentVariableIntValue("CONTAB_SEQUENCIA");
        mostra = qEnvironmentVariableIsSet("CONTAB_SEQUENCIAS_MOSTRA");
    }
    bool corre(int n) const { return so < 0 || n == so; }
};

// Each distinct failure of a kind's runs, told once with the shortest run
// that showed it.
class Falhas {
public:
    void anota(const QString& chave, const QStringList& feitos, const Erro& erro, int n) {
        ++falharam;
        Falha& f = falhas_[chave];
        if (f.vezes++ == 0 || feitos.size() < f.passos) {
            f.sequencia = feitos.join(QStringLiteral(" > "));
            f.oque = erro.texto;
            f.numero = n;
            f.passos = int(feitos.size());
        }
    }
    void relata(const char* nome, int corridas, unsigned base) const {
        for (const auto& [chave, f] : falhas_)
            ADD_FAILURE() << nome << " - " << chave.toStdString() << " (" << f.vezes << " of " << corridas
                          << " sequences; the shortest: CONTAB_SEMENTE=" << base
                          << " CONTAB_SEQUENCIA=" << f.numero << ")\n  " << f.sequencia.toStdString()
                          << "\n  -> " << f.oque.toStdString();
    }
    int falharam = 0;

private:
    struct Falha {
        QString sequencia, oque;
        int numero = 0, vezes = 0, passos = 0;
    };
    std::map<QString, Falha> falhas_;
};

class SequenciasDoLugarTest;

// A kind of field: the window it lives in, the walk that brings the
// operator into it, what he types there and which events fit it.
struct Tipo {
    const char* nome = "";
    const char* classe = ""; // the card's window, its menu item and its tool-bar button
    const char* item = "";
    const char* botao = "";
    // Another child the operator goes to and comes back from.
    const char* outroItem = "CadHis";
    const char* outroBotao = "bForHis";
    const char* outraClasse = "TForHis";
    // A masked date (the model keeps its digits) or a plain line.
    bool data = false;
    bool paginas = false;             // the card has pages the operator may turn while typing it
    std::vector<int> recusadas = {0}; // tabs the card refuses while a card is typed
    // Walks a new card (Incluir pressed) to the field: the place it leaves.
    std::function<void(SequenciasDoLugarTest&, QWidget* janela, Lugar&)> prepara;
    // The next keys the operator types into the field (empty: none fits).
    std::function<QString(const Lugar&, std::mt19937&)> teclas;
    // The field's leave check lets him go (a page turned, Ok): else it
    // refuses in words and he is back on the field, its text selected.
    std::function<bool(const Lugar&)> aceito = [](const Lugar&) { return true; };
    // Leaving the field now opens the record picker: its check finds no
    // record for what was typed.
    std::function<bool(const Lugar&)> escolhe = [](const Lugar&) { return false; };
    // A page turn the field's check refuses does so by the picker the
    // operator escapes, without a box.
    bool recusaComEscolha = false;
    // What leaving the field does to it when its check lets him go; the
    // boxes it shows then.
    std::function<int(Lugar&)> aoSair = [](Lugar&) { return 0; };
    // Ok refuses the card naming this field; Ok stores the card.
    std::function<bool(const Lugar&)> okRecusa = [](const Lugar&) { return false; };
    std::function<bool(const Lugar&)> okGrava = [](const Lugar&) { return false; };
};

const std::vector<Tipo>& tiposDoTeste();

int sorteia(std::mt19937& r, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(r);
}

// ---- Dates --------------------------------------------------------------------------

const QString DataDigitada = QStringLiteral("15032024");

// "  /  /    " filled with the digits typed, as MaskEdit::text() reads.
QString dataComo(const QString& digitos) {
    QString t = QStringLiteral("  /  /    ");
    int i = 0;
    for (const QChar c : digitos) {
        while (i < t.size() && t[i] == u'/')
            ++i;
        if (i >= t.size())
            break;
        t[i++] = c;
    }
    return t;
}
// Where typing leaves the caret in a date: after the last digit, or past
// the literal that follows it.
std::pair<int, int> cursorDaData(int digitos) {
    const int p = digitos <= 2 ? digitos : digitos <= 4 ? digitos + 1 : digitos + 2;
    return {p, (digitos == 2 || digitos == 4) ? p + 1 : p};
}
// The next digits of one date, a few at a time.
QString teclasDaData(const Lugar& l, std::mt19937& r) {
    const QString ja = l.selecionado ? QString() : l.texto;
    const int resta = int(DataDigitada.size() - ja.size());
    if (resta <= 0)
        return {};
    return DataDigitada.mid(ja.size(), 1 + sorteia(r, std::min(4, resta)));
}
// An empty date or a whole one: a part of one is refused on leaving.
bool dataAceita(const Lugar& l) {
    return l.texto.isEmpty() || l.texto.size() == DataDigitada.size();
}

// Pieces of text the operator adds, up to `maximo` characters in all.
std::function<QString(const Lugar&, std::mt19937&)> pedacos(QStringList lista, int maximo) {
    return [lista, maximo](const Lugar& l, std::mt19937& r) {
        const int ja = l.selecionado ? 0 : int(l.texto.size());
        QStringList cabem;
        for (const QString& p : lista)
            if (ja + p.size() <= maximo)
                cabem << p;
        return cabem.isEmpty() ? QString() : cabem[sorteia(r, int(cabem.size()))];
    };
}

// ---- The fixture ----------------------------------------------------------------------

class SequenciasDoLugarTest : public ComJanelaPrincipal, public ::testing::WithParamInterface<int> {
public:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        // Every picker a field's check opens is the stand-in, escaped.
        seletor_.instala();
        lucroReal(); // the registries show their accounting page
        if (qstrcmp(tiposDoTeste().at(size_t(GetParam())).classe, "TForPla") == 0)
            PlanoPadrao(
                [&](const QString& c, int r, const QString& n) { // a chart whose codes have their structure
                    sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)", {c, r, n});
                });
        else // the entry card's accounts
            ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
        pri->AtualizaMenus();
        if (QAction* barra = pri->Item("Bot_Con"); !barra->isChecked())
            barra->trigger(); // the tool bar shown
    }

    // ---- The operator's hands -----------------------------------------------------
    static void processa() { QApplication::processEvents(); }
    static QWidget* alvoDoTeclado() {
        QWidget* alvo = QApplication::focusWidget();
        return alvo ? alvo : QApplication::activeWindow();
    }
    // A click into a field past its text's end.
    static void clicaNoFim(QWidget* w) { clica(w, QPoint(w->width() - 3, w->height() / 2)); }
    static QString foco() {
        QWidget* w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QStringLiteral("nothing");
    }
    // An item of the main menu chosen with the mouse: its menu pops up (the
    // field sees the focus go to the pop-up and come back, as on the
    // screen) and the item is clicked.
    void peloMenu(const char* nome) {
        auto* a = pri->findChild<QAction*>(nome);
        ASSERT_NE(a, nullptr) << nome;
        QMenu* menu = nullptr;
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o))
                menu = m;
        ASSERT_NE(menu, nullptr) << nome;
        menu->popup(pri->mapToGlobal(QPoint(60, 60)));
        processa();
        clica(menu, menu->actionGeometry(a).center());
        if (menu->isVisible()) {
            menu->hide();
            processa();
            FAIL() << "the menu item " << nome << " was not chosen";
        }
    }

    // ---- The card's window ------------------------------------------------------------
    bool editando() const {
        if (auto* c = qobject_cast<TCadastroBase*>(janela_.data()))
            return c->Editando();
        if (auto* l = qobject_cast<TForLan*>(janela_.data()))
            return l->Modo == u'i' || l->Modo == u'a';
        return false;
    }
    ui::PageControl* paginas() const {
        if (auto* c = qobject_cast<TCadastroBase*>(janela_.data()))
            return c->Pagina;
        if (auto* l = qobject_cast<TForLan*>(janela_.data()))
            return l->Pagina;
        return nullptr;
    }
    void clicaAba(int i) {
        QTabBar* abas = paginas()->tabBar();
        clica(abas, abas->tabRect(i).center());
    }
    // The page the page keys bring from the field in `direcao` (1 forward,
    // -1 back, round the ends), where that is sure: the field on a page of
    // the card's outermost page control that holds no page control of its
    // own (the keys would walk that one's pages first). -1 otherwise.
    int paginaVizinha(const Lugar& l, int direcao) const {
        ui::PageControl* pg = paginas();
        if (!pg || !l.campo || ui::outerPagesOf(l.campo) != pg)
            return -1;
        QWidget* pagina = pg->currentWidget();
        if (!pagina || !pagina->isAncestorOf(l.campo))
            return -1;
        for (QTabWidget* interna : pagina->findChildren<QTabWidget*>())
            if (interna->isVisibleTo(pagina))
                return -1;
        const int n = pg->count();
        for (int passo = 1; passo < n; ++passo) {
            const int i = ((pg->currentIndex() + direcao * passo) % n + n) % n;
            if (pg->isTabVisible(i) && pg->isTabEnabled(i))
                return i;
        }
        return -1;
    }
    struct TeclaDePagina {
        int tecla;
        Qt::KeyboardModifiers mods;
        const char* nome;
        int direcao;
    };
    // The page keys whose next page is one the card refuses.
    std::vector<TeclaDePagina> teclasAteARecusada(const Tipo& t, const Lugar& l) const {
        static const TeclaDePagina todas[] = {
            {Qt::Key_PageUp, Qt::ControlModifier, "Ctrl+PgUp", -1},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Tab", -1},
            {Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+PgDn", 1},
            {Qt::Key_Tab, Qt::ControlModifier, "Ctrl+Tab", 1},
        };
        std::vector<TeclaDePagina> cabem;
        for (const TeclaDePagina& k : todas)
            if (const int alvo = paginaVizinha(l, k.direcao);
                alvo >= 0 && std::find(t.recusadas.begin(), t.recusadas.end(), alvo) != t.recusadas.end())
                cabem.push_back(k);
        return cabem;
    }
    // The card's other fields the operator can click into, in sight.
    std::vector<QLineEdit*> outrosCampos(const Lugar& l) const {
        std::vector<QLineEdit*> outros;
        if (!janela_)
            return outros;
        for (QLineEdit* e : janela_->findChildren<QLineEdit*>()) {
            QWidget* pai = e->parentWidget();
            if (e == l.campo || e == editorDe(l) || !e->isVisible() || !e->isEnabled() ||
                !(e->focusPolicy() & Qt::ClickFocus) || e->visibleRegion().isEmpty() ||
                qobject_cast<QComboBox*>(pai) || qobject_cast<QAbstractSpinBox*>(pai))
                continue;
            bool emGrade = false;
            for (QWidget* p = pai; p && p != janela_; p = p->parentWidget())
                emGrade = emGrade || qobject_cast<QAbstractItemView*>(p);
            if (!emGrade)
                outros.push_back(e);
        }
        return outros;
    }
    // The records the card's saves have stored.
    int gravados() const {
        if (qobject_cast<TForLan*>(janela_.data()))
            return testsupport::valorSql(DiretorioEmpresa, "SELECT COUNT(*) FROM TbLct").toInt();
        if (janela_ && janela_->inherits("TForCli"))
            return testsupport::valorSql(DiretorioCentral, "SELECT COUNT(*) FROM TbCli").toInt();
        ADD_FAILURE() << "no count of the saved records of "
                      << (janela_ ? janela_->metaObject()->className() : "?");
        return -1;
    }
    // Every child closed but the card's.
    void fechaOutras() {
        for (QMdiSubWindow* s : pri->Mdi->subWindowList())
            if (s->widget() != janela_)
                s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        processa();
    }
    // The card's window open (kept from the last sequence when it went
    // well), alone, normal and active, a new card begun in it; the kind's
    // walk then brings the operator into his field.
    void cartaoNovo(const Tipo& t, Lugar& l) {
        if (!subDe(janela_)) {
            fechaTodas();
            janela_ = abre(t.classe);
            ASSERT_NE(janela_.data(), nullptr) << mensagens.texts().join("|").toStdString();
        }
        fechaOutras();
        QMdiSubWindow* sub = subDe(janela_);
        if (sub->isMinimized())
            sub->showNormal();
        QApplication::setActiveWindow(pri.get());
        pri->Mdi->setActiveSubWindow(sub);
        processa();
        QPushButton* sair = botao(janela_, "&Sair");
        QPushButton* incluir = botao(janela_, "&Incluir");
        ASSERT_TRUE(sair && incluir);
        if (editando()) // the last card given up
            clica(sair);
        mensagens.clear();
        clica(incluir);
        ASSERT_TRUE(editando()) << mensagens.texts().join("|").toStdString();
        primeiro_ = QApplication::focusWidget();
        l = Lugar{};
        t.prepara(*this, janela_, l);
    }
    // After a failure nothing of the card's window is trusted: the next
    // sequence opens it afresh.
    void descartaJanela() {
        fechaTodas();
        janela_ = nullptr;
        mensagens.clear();
    }

    // ---- Reading the field ----------------------------------------------------------
    // The widget the operator types into: the field, or the cell's editor.
    QLineEdit* editorDe(const Lugar& l) const {
        if (!l.celula)
            return qobject_cast<QLineEdit*>(l.campo.data());
        auto* grade = qobject_cast<QAbstractItemView*>(l.campo.data());
        return grade ? qobject_cast<QLineEdit*>(grade->indexWidget(grade->model()->index(l.linha, l.coluna)))
                     : nullptr;
    }
    static QString textoDe(const Tipo& t, QLineEdit* e) {
        if (auto* m = qobject_cast<ui::MaskEdit*>(e); m && t.data)
            return m->text();
        return e->text();
    }
    static QString descreve(QLineEdit* e) {
        if (!e)
            return QStringLiteral("(no editor)");
        return QStringLiteral("\"%1\", \"%2\" selected, caret %3")
            .arg(e->displayText(), e->selectedText())
            .arg(e->cursorPosition());
    }
    // The texts of the card's fields, to see keys typed at it out of sight.
    using Textos = QList<QPair<QPointer<QLineEdit>, QString>>;
    Textos textosDoCartao() const {
        Textos textos;
        if (janela_)
            for (QLineEdit* e : janela_->findChildren<QLineEdit*>())
                textos.append({e, e->displayText()});
        return textos;
    }

    // What is wrong with the place now against the model; `caixas` boxes
    // were to be shown by the event.
    std::optional<Erro> confere(const Tipo& t, const Lugar& l, int caixas) {
        const QStringList vistas = mensagens.texts();
        mensagens.clear();
        if (vistas.size() != caixas)
            return Erro{
                "a box",
                QStringLiteral("boxes shown: \"%1\" (expected %2)").arg(vistas.join("|")).arg(caixas)};
        if (l.encerrado)
            return std::nullopt;
        QMdiSubWindow* sub = subDe(janela_);
        if (!sub || pri->Mdi->activeSubWindow() != sub || sub->isMinimized())
            return Erro{
                "the card not back",
                QStringLiteral("the card is not the active normal child; focus on %1").arg(nomeDoFoco())};
        QLineEdit* e = editorDe(l);
        if (l.celula) {
            auto* grade = qobject_cast<QAbstractItemView*>(l.campo.data());
            const QModelIndex atual = grade->currentIndex();
            if (!e || atual.row() != l.linha || atual.column() != l.coluna)
                return Erro{
                    "the cell's editor closed",
                    QStringLiteral(
                        "no editor open on cell %1,%2 (current %3,%4; its text \"%5\"); focus on %6")
                        .arg(l.linha)
                        .arg(l.coluna)
                        .arg(atual.row())
                        .arg(atual.column())
                        .arg(grade->model()->index(l.linha, l.coluna).data().toString(), nomeDoFoco())};
            const QString naCelula = grade->model()->index(l.linha, l.coluna).data().toString();
            if (naCelula != l.celulaAntes)
                return Erro{"the cell committed",
                            QStringLiteral("the cell under its editor reads \"%1\"").arg(naCelula)};
        }
        if (!e || QApplication::focusWidget() != e)
            return Erro{"the focus elsewhere", QStringLiteral("focus on %1, not on the field, which reads %2")
                                                   .arg(nomeDoFoco(), descreve(e))};
        const QString texto = textoDe(t, e);
        const QString quer = t.data ? dataComo(l.texto) : l.texto;
        if (texto != quer)
            return Erro{
                "the text",
                QStringLiteral("the field reads \"%1\", typed \"%2\" (%3)").arg(texto, quer, descreve(e))};
        if (l.selecionado) {
            if (e->selectedText() != e->displayText())
                return Erro{"the selection lost",
                            QStringLiteral("not selected whole as its refusal or entering left it: %1")
                                .arg(descreve(e))};
            return std::nullopt;
        }
        if (e->hasSelectedText())
            return Erro{"a selection",
                        QStringLiteral("selected, though nothing entered it: %1").arg(descreve(e))};
        const int cursor = e->cursorPosition();
        const auto [de, ate] = t.data ? cursorDaData(int(l.texto.size()))
                                      : std::pair<int, int>{int(e->text().size()), int(e->text().size())};
        if (cursor < de || cursor > ate)
            return Erro{"the caret", QStringLiteral("the caret at %1, typing left it at %2: %3")
                                         .arg(cursor)
                                         .arg(de)
                                         .arg(descreve(e))};
        return std::nullopt;
    }

    // ---- The events ----------------------------------------------------------------------
    // Letters no menu of the menu bar and no enabled button of the card takes.
    QString letrasLivres() const {
        QString tomadas;
        const auto mnemonico = [&](const QString& texto) {
            const qsizetype i = texto.indexOf(u'&');
            if (i >= 0 && i + 1 < texto.size())
                tomadas += texto[i + 1].toUpper();
        };
        for (QAction* a : pri->menuBar()->actions())
            if (a->isVisible() && a->isEnabled())
                mnemonico(a->text());
        if (janela_)
            for (QAbstractButton* b : janela_->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled())
                    mnemonico(b->text());
        QString livres;
        for (const QChar c : QStringLiteral("EJKQWXY"))
            if (!tomadas.contains(c))
                livres += c;
        return livres;
    }
    bool cabe(const Tipo& t, const Lugar& l, Evento e) const {
        switch (e) {
        case Evento::PaginaEVolta:
            return t.paginas;
        // A press on a tab the card refuses runs no field check; whatever
        // the field holds, the page stays.
        case Evento::AbaRecusada:
            return !t.recusadas.empty();
        // The card's refusal comes before any field's check: whatever the
        // field holds, the key turns nothing and checks nothing.
        case Evento::TeclaDaAbaRecusada:
            return !teclasAteARecusada(t, l).empty();
        case Evento::EscolhaEscapada:
            return t.escolhe(l);
        case Evento::Recusa:
            return t.okRecusa(l);
        case Evento::GravaENova:
            return t.okGrava(l);
        case Evento::AltELetra:
            return !letrasLivres().isEmpty();
        default:
            return true;
        }
    }

    // One event run over the place: what was done, the boxes it shows, and
    // what went wrong on the way (a page that did not turn, keys that reached
    // the card out of sight). A step the test itself could not take fails
    // the test as the harness's fault.
    struct Passo {
        QString feito;
        int caixas = 0;
        std::optional<Erro> erro;
        std::optional<Erro> depois; // wrong too, once the boxes were as they should be
    };
    Passo aplica(const Tipo& t, Lugar& l, Evento e, std::mt19937& r);
    // A click into the field past its text: the caret there, or, where it
    // shows the name of the code it holds, that code shown selected.
    static void clicado(Lugar& l) {
        l.selecionado = !l.codigo.isEmpty();
        if (l.selecionado)
            l.texto = l.codigo;
        l.codigo.clear();
    }
    // The card brought back by its title, its menu item or its tool-bar
    // button, drawn at random; how, for the run's description.
    QString voltaAoCartao(const Tipo& t, std::mt19937& r) {
        const int volta = sorteia(r, 3);
        if (volta == 0)
            peloTitulo(janela_);
        else if (volta == 1)
            peloMenu(t.item);
        else
            pelaBarra(t.botao);
        return volta == 0   ? QStringLiteral("its title")
               : volta == 1 ? QStringLiteral("the menu")
                            : QStringLiteral("the tool bar");
    }
    // The windows around the card (JanelaDaTecla, TeclaForaDeVista, F2EVolta).
    Passo aplicaJanelas(const Tipo& t, Lugar& l, Evento e, std::mt19937& r);
    void naoParaOsDemais() { mensagens.expect(msg::Answer::No); }
    // Keys typed at the card while it is out of sight (or none, half the
    // time): nothing may reach its fields.
    QString digitaForaDeVista(const Tipo& t, const Lugar& l, std::mt19937& r, Textos& antes) {
        antes = textosDoCartao();
        const QString texto = sorteia(r, 2) ? t.teclas(l, r) : QString();
        digita(texto);
        return texto;
    }
    std::optional<Erro> nadaChegou(const Lugar& l, const Textos& antes) {
        QLineEdit* campo = editorDe(l);
        for (const auto& [e, texto] : antes)
            if (e && e != campo && e->displayText() != texto)
                return Erro{
                    "keys out of sight",
                    QStringLiteral("keys typed at the card out of sight reached %1: \"%2\" became \"%3\"")
                        .arg(e->objectName(), texto, e->displayText())};
        return std::nullopt;
    }

    // Runs the kind's sequences; reports each distinct failure once.
    void corre(const Tipo& t);

    QPointer<QWidget> janela_;
    QPointer<QWidget> primeiro_; // where Incluir put the operator
    SeletorModal seletor_;       // escapes every picker
};

SequenciasDoLugarTest::Passo SequenciasDoLugarTest::aplica(const Tipo& t, Lugar& l, Evento e,
                                                           std::mt19937& r) {
    if (e == Evento::JanelaDaTecla || e == Evento::TeclaForaDeVista || e == Evento::F2EVolta)
        return aplicaJanelas(t, l, e, r);
    Passo p;
    QMdiSubWindow* sub = subDe(janela_);
    const auto naoVirou = [&](const QString& como) {
        p.feito = como;
        p.erro = Erro{"the page not turned", como + QStringLiteral(": the page stayed")};
        return p;
    };
    // On the page turned to, the operator is on a field of it, never on its
    // tabs or the frame it scrolls in.
    const auto numCampoDaPagina = [&](ui::PageControl* pg) {
        QWidget* f = QApplication::focusWidget();
        return f && pg->currentWidget()->isAncestorOf(f) && !qobject_cast<QTabBar*>(f) &&
               !qobject_cast<QScrollArea*>(f);
    };
    switch (e) {
    case Evento::Teclas: {
        const QString texto = t.teclas(l, r);
        digita(texto);
        if (!texto.isEmpty()) { // typed over a selection, or a name shown, it replaces it
            l.texto = (l.selecionado || !l.codigo.isEmpty() ? QString() : l.texto) + texto;
            l.selecionado = false;
            l.digitado = true;
            l.codigo.clear();
        }
        p.feito = QStringLiteral("keys \"%1\"").arg(texto);
        return p;
    }
    case Evento::Clique:
        clicaNoFim(editorDe(l));
        clicado(l);
        p.feito = QStringLiteral("a click into the field past its text");
        return p;
    // A click ends the field's being handed: the keys join the text where
    // the click left the caret, never replace it (a name shown: they
    // replace the code the click shows selected).
    case Evento::CliqueETeclas: {
        clicaNoFim(editorDe(l));
        clicado(l);
        const QString texto = t.teclas(l, r);
        digita(texto);
        if (!texto.isEmpty()) {
            l.texto = (l.selecionado ? QString() : l.texto) + texto;
            l.selecionado = false;
            l.digitado = true;
        }
        p.feito = QStringLiteral("a click into the field past its text, keys \"%1\"").arg(texto);
        return p;
    }
    case Evento::PaginaEVolta: {
        ui::PageControl* pg = paginas();
        const int daqui = pg->currentIndex();
        const bool aceito = t.aceito(l);
        if (sorteia(r, 2) == 0) {
            QList<int> outras;
            for (int i = 0; i < pg->count(); ++i)
                if (i != daqui && std::find(t.recusadas.begin(), t.recusadas.end(), i) == t.recusadas.end() &&
                    pg->isTabVisible(i) && pg->isTabEnabled(i) &&
                    pg->tabBar()->rect().contains(pg->tabBar()->tabRect(i).center()))
                    outras << i;
            if (outras.isEmpty()) {
                ADD_FAILURE() << "no page to turn to";
                return p;
            }
            const int outra = outras[sorteia(r, int(outras.size()))];
            const QString como =
                QStringLiteral("\"%1\" pressed, back by \"%2\"").arg(pg->tabText(outra), pg->tabText(daqui));
            clicaAba(outra);
            if (aceito && pg->currentIndex() != outra)
                return naoVirou(como);
            if (aceito && !numCampoDaPagina(pg)) {
                p.feito = como;
                p.erro = Erro{
                    "the turned page on no field",
                    QStringLiteral("on \"%1\" the focus is on %2").arg(pg->tabText(outra), nomeDoFoco())};
                return p;
            }
            clicaAba(daqui);
            p.feito = como;
        } else {
            p.feito = QStringLiteral("Ctrl+PgDn, back by Ctrl+PgUp");
            tecla(Qt::Key_PageDown, Qt::ControlModifier);
            if (aceito && pg->currentIndex() == daqui)
                return naoVirou(p.feito);
            if (aceito && !numCampoDaPagina(pg)) {
                p.erro = Erro{"the turned page on no field",
                              QStringLiteral("on \"%1\" the focus is on %2")
                                  .arg(pg->tabText(pg->currentIndex()), nomeDoFoco())};
                return p;
            }
            if (aceito)
                tecla(Qt::Key_PageUp, Qt::ControlModifier);
        }
        if (aceito) {
            p.caixas = t.aoSair(l);
        } else { // the field's leave check refuses the turn in words (or by an escaped picker)
            p.caixas = t.recusaComEscolha ? 0 : 1;
            l.selecionado = true;
        }
        return p;
    }
    case Evento::AbaMostrada:
        clicaAba(paginas()->currentIndex());
        p.feito = QStringLiteral("\"%1\" (shown) pressed").arg(paginas()->tabText(paginas()->currentIndex()));
        return p;
    case Evento::AbaRecusada: {
        ui::PageControl* pg = paginas();
        const int daqui = pg->currentIndex();
        const int aba = t.recusadas[size_t(sorteia(r, int(t.recusadas.size())))];
        clicaAba(aba);
        p.feito = QStringLiteral("\"%1\" (refused) pressed").arg(pg->tabText(aba));
        if (pg->currentIndex() != daqui)
            p.erro = Erro{"a refused page shown",
                          QStringLiteral("the card turned to \"%1\"").arg(pg->tabText(aba))};
        return p;
    }
    case Evento::TeclaDaAbaRecusada: {
        ui::PageControl* pg = paginas();
        const int daqui = pg->currentIndex();
        const std::vector<TeclaDePagina> teclas = teclasAteARecusada(t, l);
        const TeclaDePagina& k = teclas[size_t(sorteia(r, int(teclas.size())))];
        const int alvo = paginaVizinha(l, k.direcao);
        const qsizetype escolhas = seletor_.titulos.size();
        tecla(k.tecla, k.mods);
        p.feito = QStringLiteral("%1 toward \"%2\" (refused)").arg(k.nome, pg->tabText(alvo));
        if (pg->currentIndex() != daqui)
            p.erro = Erro{"a refused page shown",
                          QStringLiteral("the card turned to \"%1\"").arg(pg->tabText(pg->currentIndex()))};
        else if (seletor_.titulos.size() != escolhas)
            p.erro = Erro{"a picker opened",
                          QStringLiteral("the refused page ran the field's check: \"%1\" opened")
                              .arg(seletor_.titulos.mid(escolhas).join("|"))};
        return p;
    }
    case Evento::EscolhaEscapada: {
        const qsizetype escolhas = seletor_.titulos.size();
        const int semOFoco = seletor_.semOFoco;
        const int antes = gravados();
        const int como = sorteia(r, 3);
        if (como == 0) {
            const std::vector<QLineEdit*> outros = outrosCampos(l);
            if (outros.empty()) {
                ADD_FAILURE() << "no other field to click into";
                return p;
            }
            QLineEdit* outro = outros[size_t(sorteia(r, int(outros.size())))];
            p.feito = QStringLiteral("a click into %1").arg(outro->objectName());
            clica(outro, outro->visibleRegion().boundingRect().center());
        } else if (como == 1) {
            p.feito = QStringLiteral("Ok");
            clica(botao(janela_, "&Ok"));
        } else {
            p.feito = QStringLiteral("Page Down");
            tecla(Qt::Key_PageDown);
        }
        p.feito += QStringLiteral(", the picker escaped");
        // The Esc refuses the move: the field as typed, handed back selected.
        l.selecionado = true;
        const qsizetype abertas = seletor_.titulos.size() - escolhas;
        if (abertas != 1)
            p.erro = Erro{"the picker", QStringLiteral("the picker opened %1 times (\"%2\"), not once")
                                            .arg(abertas)
                                            .arg(seletor_.titulos.mid(escolhas).join("|"))};
        else if (seletor_.semOFoco != semOFoco)
            p.erro =
                Erro{"the picker without the keys",
                     QStringLiteral("the picker \"%1\" never had the keys").arg(seletor_.titulos.last())};
        else if (const int depois = gravados(); depois != antes)
            p.depois = Erro{"saved", QStringLiteral("%1 records stored, %2 before").arg(depois).arg(antes)};
        return p;
    }
    case Evento::Recusa:
        clica(botao(janela_, "&Ok"));
        p.caixas = 1;
        l.selecionado = true;
        p.feito = QStringLiteral("Ok, refused in words");
        return p;
    case Evento::OutraFilha: {
        const bool barra = sorteia(r, 2) == 1;
        if (barra)
            pelaBarra(t.outroBotao);
        else
            peloMenu(t.outroItem);
        QWidget* outra = filha(t.outraClasse);
        if (!outra || pri->Mdi->activeSubWindow() != subDe(outra))
            ADD_FAILURE() << t.outraClasse << " did not come forward";
        const QString volta = voltaAoCartao(t, r);
        p.feito = QStringLiteral("%1 by %2, back by %3")
                      .arg(t.outraClasse, barra ? "the tool bar" : "the menu", volta);
        return p;
    }
    case Evento::FilhaDoCartao: {
        tecla(Qt::Key_F9);
        auto* per = qobject_cast<TForPer*>(filha("TForPer"));
        if (!per || pri->Mdi->activeSubWindow() != subDe(per)) {
            ADD_FAILURE() << "F9 opened no Período over the card; focus on " << nomeDoFoco().toStdString();
            return p;
        }
        const bool esc = sorteia(r, 2) == 1;
        if (esc)
            tecla(Qt::Key_Escape);
        else
            clica(per->Bt_Sair);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        processa();
        p.feito = QStringLiteral("F9's Período closed by %1").arg(esc ? "Esc" : "its Sair");
        return p;
    }
    case Evento::MinimizaERestaura:
    case Evento::TodasMinimizadas: {
        const bool todas = e == Evento::TodasMinimizadas;
        // Half the time another child is open over the card, and the
        // active one is closed by Esc once they are all minimised.
        const bool comOutra = todas && sorteia(r, 2) == 1;
        if (comOutra)
            pelaBarra(t.outroBotao);
        if (todas) {
            peloMenu("Minimizar1");
            if (comOutra) {
                tecla(Qt::Key_Escape);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                processa();
                if (!subDe(janela_)) {
                    p.feito = QStringLiteral("%1 over the card, Janelas > Minimizar, Esc").arg(t.outraClasse);
                    p.erro =
                        Erro{"the card closed", QStringLiteral("Esc closed the card, not the active child")};
                    return p;
                }
            }
            peloTitulo(janela_); // the card's bar, among the minimised
        } else {
            clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarMinButton).center());
        }
        if (!sub->isMinimized()) {
            ADD_FAILURE() << "the card was not minimised";
            return p;
        }
        Textos antes;
        const QString fora = digitaForaDeVista(t, l, r, antes);
        clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarNormalButton).center());
        if (sub->isMinimized()) {
            ADD_FAILURE() << "the restore button missed";
            return p;
        }
        p.feito =
            (comOutra ? QStringLiteral("%1 over the card, Janelas > Minimizar, Esc, the card's bar clicked")
                            .arg(t.outraClasse)
             : todas ? QStringLiteral("Janelas > Minimizar, the card's bar clicked")
                     : QStringLiteral("its minimise button")) +
            (fora.isEmpty() ? QString() : QStringLiteral(", \"%1\" typed").arg(fora)) +
            QStringLiteral(", its restore button");
        p.erro = nadaChegou(l, antes);
        return p;
    }
    case Evento::OutroPrograma:
        QApplication::setActiveWindow(nullptr);
        processa();
        QApplication::setActiveWindow(pri.get());
        processa();
        p.feito = QStringLiteral("another program and back");
        return p;
    case Evento::Cascata:
        peloMenu("Cascata1");
        p.feito = QStringLiteral("Janelas > Cascata");
        return p;
    case Evento::AltELetra: {
        const QString livres = letrasLivres();
        const QChar letra = livres[sorteia(r, int(livres.size()))];
        tecla(Qt::Key_A + (letra.unicode() - u'A'), Qt::AltModifier);
        p.feito = QStringLiteral("Alt+%1").arg(letra);
        return p;
    }
    case Evento::GravaENova:
        p.caixas = t.aoSair(l); // Ok leaves the field first
        clica(botao(janela_, "&Ok"));
        l.encerrado = true;
        p.feito = QStringLiteral("Ok, saved");
        if (!editando() || QApplication::focusWidget() != primeiro_)
            p.depois =
                Erro{"the new card's first field",
                     QStringLiteral("after the save the focus is on %1, not on the new card's %2")
                         .arg(nomeDoFoco(), primeiro_ ? primeiro_->objectName() : QStringLiteral("?"))};
        return p;
    case Evento::JanelaDaTecla:
    case Evento::TeclaForaDeVista:
    case Evento::F2EVolta:
        break; // aplicaJanelas
    }
    return p;
}


// ---- The windows around the card ----------------------------------------------------

namespace {

// A way an F-key's window is closed, given the window; `caixas` the boxes it shows.
struct Fecho {
    const char* como;
    int caixas;
    std::function<void(SequenciasDoLugarTest&, QWidget*)> fecha;
};

// Presses the window's button captioned `texto`.
std::function<void(SequenciasDoLugarTest&, QWidget*)> pressiona(const char* texto) {
    return [texto](SequenciasDoLugarTest&, QWidget* j) {
        QPushButton* b = ComJanelaPrincipal::botao(j, QString::fromUtf8(texto));
        ASSERT_NE(b, nullptr) << texto;
        ComJanelaPrincipal::clica(b);
    };
}

// The windows the F-keys open over a card, each with every way it is
// closed (Backup, F3, closes every window before it runs; F12 ends the
// session): Período's Selecionar keeps a period that holds the cards' dates.
struct JanelaDaTeclaF {
    const char* nome;
    int tecla;
    const char* classe;
    std::vector<Fecho> fechos;
};
const std::vector<JanelaDaTeclaF>& janelasDasTeclas() {
    static const Fecho esc{"Esc", 0, [](SequenciasDoLugarTest&, QWidget*) {
                               SequenciasDoLugarTest::tecla(Qt::Key_Escape);
                           }};
    static const Fecho caixa{"its close box", 0, [](SequenciasDoLugarTest&, QWidget* j) {
                                 QMdiSubWindow* sub = ComJanelaPrincipal::subDe(j);
                                 ASSERT_NE(sub, nullptr);
                                 const QRect x =
                                     ComJanelaPrincipal::parteDoTitulo(sub, QStyle::SC_TitleBarCloseButton);
                                 ComJanelaPrincipal::clica(sub, x.center());
                             }};
    static const std::vector<JanelaDaTeclaF> lista = {
        {"F2 Empresas", Qt::Key_F2, "TForEmp", {{"its Sair", 0, pressiona("&Sair")}, esc, caixa}},
        {"F9 Período",
         Qt::Key_F9,
         "TForPer",
         {{"its Selecionar", 1,
           [](SequenciasDoLugarTest& t, QWidget* j) {
               auto* per = qobject_cast<TForPer*>(j);
               ASSERT_NE(per, nullptr);
               per->Calendario->setCurrentPage(2024, 3);
               per->Cb_Ano->setChecked(true); // the whole of 2024
               t.naoParaOsDemais();
               SequenciasDoLugarTest::clica(per->Bt_Mudar);
           }},
          {"its Liberar", 1,
           [](SequenciasDoLugarTest& t, QWidget* j) {
               auto* per = qobject_cast<TForPer*>(j);
               ASSERT_NE(per, nullptr);
               t.naoParaOsDemais();
               SequenciasDoLugarTest::clica(per->Bt_Liberar);
           }},
          {"its Sair", 0, pressiona("&Sair")},
          esc,
          caixa}},
        {"F10 Operadores", Qt::Key_F10, "TForOpr", {{"its Sair", 0, pressiona("&Sair")}, esc, caixa}},
        {"F11 Aparência",
         Qt::Key_F11,
         "TForPerso",
         {{"its Ok", 0, pressiona("&Ok")}, {"its Sair", 0, pressiona("&Sair")}, esc, caixa}},
    };
    return lista;
}

// The keys a window takes as its own: the save, Enter, the grid's
// Insert and Delete, its buttons' letters.
struct TeclaDaJanela {
    const char* nome;
    int tecla;
    Qt::KeyboardModifiers mods;
};
const TeclaDaJanela TeclasDaJanela[] = {
    {"Page Down", Qt::Key_PageDown, Qt::NoModifier}, {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"Insert", Qt::Key_Insert, Qt::NoModifier},     {"Delete", Qt::Key_Delete, Qt::NoModifier},
    {"Alt+O (Ok)", Qt::Key_O, Qt::AltModifier},      {"Alt+I (Incluir)", Qt::Key_I, Qt::AltModifier},
};

} // namespace

SequenciasDoLugarTest::Passo SequenciasDoLugarTest::aplicaJanelas(const Tipo& t, Lugar&, Evento e,
                                                                  std::mt19937& r) {
    Passo p;
    QMdiSubWindow* sub = subDe(janela_);
    switch (e) {
    case Evento::JanelaDaTecla: {
        // Empresas over the company's own card is that card.
        std::vector<const JanelaDaTeclaF*> cabem;
        for (const JanelaDaTeclaF& j : janelasDasTeclas())
            if (qstrcmp(j.classe, t.classe) != 0)
                cabem.push_back(&j);
        const JanelaDaTeclaF& j = *cabem[size_t(sorteia(r, int(cabem.size())))];
        const Fecho& f = j.fechos[size_t(sorteia(r, int(j.fechos.size())))];
        p.feito = QStringLiteral("%1 closed by %2").arg(QString::fromUtf8(j.nome), QString::fromUtf8(f.como));
        tecla(j.tecla);
        QWidget* aberta = filha(j.classe);
        if (!aberta || pri->Mdi->activeSubWindow() != subDe(aberta)) {
            ADD_FAILURE() << j.nome << " opened no window over the card; focus on "
                          << nomeDoFoco().toStdString();
            return p;
        }
        f.fecha(*this, aberta);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        processa();
        if (filha(j.classe))
            ADD_FAILURE() << j.nome << " still open after " << f.como;
        p.caixas = f.caixas;
        return p;
    }
    case Evento::TeclaForaDeVista: {
        const bool botaoDoCartao = sorteia(r, 2) == 0;
        if (botaoDoCartao)
            clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarMinButton).center());
        else
            tecla(Qt::Key_F6); // Janelas > Minimizar
        peloTitulo(janela_);   // its minimised bar clicked: the active child again
        if (!sub->isMinimized() || pri->Mdi->activeSubWindow() != sub) {
            ADD_FAILURE() << "the card is not the active minimised child";
            return p;
        }
        const TeclaDaJanela& k = TeclasDaJanela[sorteia(r, int(std::size(TeclasDaJanela)))];
        p.feito = QStringLiteral("%1, its bar clicked, %2, its restore button")
                      .arg(botaoDoCartao ? "its minimise button" : "F6", k.nome);
        const Textos antes = textosDoCartao();
        // The records the card's saves store, where the test counts them.
        const bool contados = qobject_cast<TForLan*>(janela_.data()) || janela_->inherits("TForCli");
        const int registros = contados ? gravados() : 0;
        tecla(k.tecla, k.mods);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        processa();
        if (!janela_) {
            p.erro = Erro{"the card closed out of sight", QStringLiteral("%1 closed the card").arg(k.nome)};
            return p;
        }
        for (const auto& [campo, texto] : antes)
            if (campo && campo->displayText() != texto) {
                p.depois = Erro{"a window key out of sight",
                                QStringLiteral("%1 at the minimised card changed %2: \"%3\" became \"%4\"")
                                    .arg(k.nome, campo->objectName(), texto, campo->displayText())};
                break;
            }
        if (!editando())
            p.depois = Erro{"a window key out of sight",
                            QStringLiteral("%1 at the minimised card ended its typing").arg(k.nome)};
        else if (contados && gravados() != registros)
            p.depois =
                Erro{"saved out of sight", QStringLiteral("%1 at the minimised card stored it").arg(k.nome)};
        clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarNormalButton).center());
        if (sub->isMinimized())
            ADD_FAILURE() << "the restore button missed";
        return p;
    }
    case Evento::F2EVolta: {
        tecla(Qt::Key_F2);
        QWidget* emp = filha("TForEmp");
        if (!emp || pri->Mdi->activeSubWindow() != subDe(emp))
            ADD_FAILURE() << "F2 brought no Empresas forward; focus on " << nomeDoFoco().toStdString();
        p.feito = QStringLiteral("F2, back by %1").arg(voltaAoCartao(t, r));
        return p;
    }
    default:
        break;
    }
    return p;
}

void SequenciasDoLugarTest::corre(const Tipo& t) {
    const Corridas c(50);
    // Keys and clicks come up twice as often as the rest.
    static const Evento sorteaveis[] = {
        Evento::Teclas,
        Evento::Teclas,
        Evento::Clique,
        Evento::Clique,
        Evento::PaginaEVolta,
        Evento::AbaMostrada,
        Evento::AbaRecusada,
        Evento::TeclaDaAbaRecusada,
        Evento::Recusa,
        Evento::EscolhaEscapada,
        Evento::OutraFilha,
        Evento::FilhaDoCartao,
        Evento::MinimizaERestaura,
        Evento::TodasMinimizadas,
        Evento::OutroPrograma,
        Evento::Cascata,
        Evento::AltELetra,
        Evento::GravaENova,
        Evento::JanelaDaTecla,
        Evento::TeclaForaDeVista,
        Evento::F2EVolta,
    };
    Falhas falhas;
    int corridas = 0;
    QElapsedTimer relogio;
    relogio.start();
    for (int n = 0; n < c.quantas; ++n) {
        if (!c.corre(n))
            continue;
        ++corridas;
        std::mt19937 r(c.base * 7919u + unsigned(GetParam()) * 104729u + unsigned(n));
        Lugar l;
        cartaoNovo(t, l);
        if (HasFailure()) {
            ADD_FAILURE() << t.nome << ": the walk to the field failed (CONTAB_SEMENTE=" << c.base
                          << " CONTAB_SEQUENCIA=" << n
                          << "); boxes: " << mensagens.texts().join("|").toStdString();
            return;
        }
        if (const auto erro = confere(t, l, 0)) {
            ADD_FAILURE() << t.nome << ": the walk to the field left " << erro->texto.toStdString();
            return;
        }
        const int eventos = 2 + sorteia(r, 4);
        QStringList feitos;
        bool entregue = false; // the last event handed him the field
        for (int k = 0; k < eventos && !l.encerrado; ++k) {
            Evento e;
            // Half the time a field just handed to him is clicked into and
            // typed at next: the click ends the handing.
            if (entregue && sorteia(r, 2) == 0)
                e = Evento::CliqueETeclas;
            else
                do
                    e = sorteaveis[sorteia(r, int(std::size(sorteaveis)))];
                while (!cabe(t, l, e));
            const bool selecionadoAntes = l.selecionado;
            Passo p = aplica(t, l, e, r);
            entregue = e == Evento::EscolhaEscapada || e == Evento::Recusa ||
                       (e == Evento::PaginaEVolta && l.selecionado && !selecionadoAntes);
            feitos << p.feito;
            if (HasFailure()) {
                ADD_FAILURE() << t.nome << " (CONTAB_SEMENTE=" << c.base << " CONTAB_SEQUENCIA=" << n
                              << "): the test could not run " << feitos.join(" > ").toStdString();
                return;
            }
            std::optional<Erro> erro = p.erro ? p.erro : confere(t, l, p.caixas);
            if (!erro)
                erro = p.depois;
            if (c.mostra)
                std::printf("  %d: %s%s%s\n", n, qPrintable(feitos.join(QStringLiteral(" > "))),
                            erro ? " -> " : "", erro ? qPrintable(erro->texto) : "");
            if (!erro)
                continue;
            falhas.anota(QString::fromLatin1(nomeDo(e)) + QStringLiteral(": ") + erro->tipo, feitos, *erro, n);
            descartaJanela();
            break;
        }
    }
    std::printf("[ %s ] %d sequences, %d failed, %lld ms\n", t.nome, corridas, falhas.falharam,
                static_cast<long long>(relogio.elapsed()));
    falhas.relata(t.nome, corridas, c.base);
    descartaJanela();
}

// ---- The kinds ------------------------------------------------------------------------

// A field filled by the program, not typed (what the card needs besides
// the field under test).
void escreve(QWidget* janela, const char* nome, const QString& valor) {
    if (auto* m = janela->findChild<ui::MaskEdit*>(nome))
        m->setText(valor);
    else if (auto* e = janela->findChild<QLineEdit*>(nome))
        e->setText(valor);
    else
        ADD_FAILURE() << "no field " << nome;
}
// A number for each new card, so no two saved records share a code.
int proximoNumero() {
    static int n = 0;
    return ++n;
}
// `tecla` pressed until the focus is on `alvo`, a few times at most.
void ate(QWidget* alvo, int tecla, int vezes = 6) {
    for (int i = 0; i < vezes && QApplication::focusWidget() != alvo; ++i)
        SequenciasDoLugarTest::tecla(tecla);
    ASSERT_EQ(QApplication::focusWidget(), alvo) << SequenciasDoLugarTest::foco().toStdString();
}

// A new card's date reached by a click, which enters it (today proposed,
// selected), and erased by the operator; `preenche` fills what the card
// needs to be saved.
std::function<void(SequenciasDoLugarTest&, QWidget*, Lugar&)>
dataApagada(const char* nome, std::function<void(QWidget*, int)> preenche) {
    return [=](SequenciasDoLugarTest&, QWidget* janela, Lugar& l) {
        preenche(janela, proximoNumero());
        auto* data = janela->findChild<ui::MaskEdit*>(nome);
        ASSERT_NE(data, nullptr) << nome;
        SequenciasDoLugarTest::clicaNoFim(data);
        ASSERT_EQ(QApplication::focusWidget(), data) << SequenciasDoLugarTest::foco().toStdString();
        ASSERT_FALSE(data->isBlank()) << "its entering proposes a date";
        SequenciasDoLugarTest::tecla(Qt::Key_Backspace);
        ASSERT_TRUE(data->isBlank()) << data->text().toStdString();
        l.campo = data;
    };
}

// The entry card typed from its date (Incluir pressed) to its amount, "10"
// there, Enter: on the debit account.
void lancamentoAteAConta(TForLan* lan) {
    ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Data) << SequenciasDoLugarTest::foco().toStdString();
    SequenciasDoLugarTest::digita(DataDigitada);
    ASSERT_NO_FATAL_FAILURE(ate(lan->Ed_Valor, Qt::Key_Return, 2)); // past the income/expense item
    SequenciasDoLugarTest::digita("10");
    ASSERT_NO_FATAL_FAILURE(ate(lan->Debito[0].CF, Qt::Key_Return, 1));
}

// The entry card typed to its counter-entries (the debit account "101", on
// to the grid), the first row dated and its Valor typed (`digitado`, the
// first key opening the cell's editor): the place is that cell. With
// `f2Antes`, F2 (Empresas over the card) is pressed on the grid's idle
// cell first, and the card brought back by the tool bar.
void valorDaContraPartida(SequenciasDoLugarTest& teste, QWidget* janela, Lugar& l, bool f2Antes,
                          const char* digitado) {
    auto* lan = qobject_cast<TForLan*>(janela);
    ASSERT_NO_FATAL_FAILURE(lancamentoAteAConta(lan));
    SequenciasDoLugarTest::digita("101");
    ASSERT_NO_FATAL_FAILURE(ate(lan->GradeLan, Qt::Key_Return, 9)); // credit, history, memo
    if (f2Antes) {
        SequenciasDoLugarTest::tecla(Qt::Key_F2);
        ASSERT_NE(teste.filha("TForEmp"), nullptr) << "F2 opened no Empresas";
        teste.pelaBarra("bForLan");
        ASSERT_EQ(QApplication::focusWidget(), lan->GradeLan) << SequenciasDoLugarTest::foco().toStdString();
    }
    SequenciasDoLugarTest::digita("15/03/2024");
    SequenciasDoLugarTest::tecla(Qt::Key_Return);
    const int valor = lan->ColunaDe(ColunaGrade::Valor);
    for (int i = 0; i < 3 && lan->GradeLan->currentColumn() != valor; ++i)
        SequenciasDoLugarTest::tecla(Qt::Key_Return); // income/expense
    ASSERT_EQ(lan->GradeLan->currentColumn(), valor);
    l.campo = lan->GradeLan;
    l.celula = true;
    l.linha = lan->GradeLan->currentRow();
    l.coluna = valor;
    l.celulaAntes = lan->GradeLan->texto(l.linha, l.coluna);
    SequenciasDoLugarTest::digita(QString::fromLatin1(digitado)); // the first key opens the cell's editor
    l.texto = QString::fromLatin1(digitado);
}

// A kind of field of the window `classe`, opened by its menu item or its
// tool-bar button.
Tipo tipo(const char* nome, const char* classe, const char* item, const char* botao) {
    Tipo t;
    t.nome = nome;
    t.classe = classe;
    t.item = item;
    t.botao = botao;
    return t;
}

Tipo doLancamento(const char* nome) {
    return tipo(nome, "TForLan", "LanLan", "bForLan");
}

// A date erased on a new card: `preenche` types the rest of the card first.
Tipo deData(Tipo t, const char* campo, std::function<void(QWidget*, int)> preenche) {
    t.data = true;
    t.prepara = dataApagada(campo, std::move(preenche));
    t.teclas = teclasDaData;
    t.aceito = dataAceita;
    t.okRecusa = [](const Lugar& l) { return !dataAceita(l); };
    t.okGrava = dataAceita; // stored empty or as typed
    return t;
}

// A new client's account, its page turned to by its tab (which hands the
// field to him) and `digitado` typed there.
Tipo contaDoCliente(const char* nome, const QString& digitado) {
    Tipo t = tipo(nome, "TForCli", "CadCli", "bForCli");
    t.paginas = true;
    t.prepara = [digitado](SequenciasDoLugarTest& teste, QWidget* janela, Lugar& l) {
        escreve(janela, "Ed_Nome", QStringLiteral("CLIENTE %1").arg(proximoNumero()));
        auto* conta = janela->findChild<ui::CodeEdit*>("Ed_ContaNormal");
        ASSERT_NE(conta, nullptr);
        ui::PageControl* pg = teste.paginas();
        for (int i = 0; i < pg->count(); ++i)
            if (pg->widget(i)->isAncestorOf(conta))
                teste.clicaAba(i);
        ASSERT_EQ(QApplication::focusWidget(), conta) << SequenciasDoLugarTest::foco().toStdString();
        SequenciasDoLugarTest::digita(digitado);
        l.campo = conta;
        l.texto = digitado;
    };
    return t;
}

const std::vector<Tipo>& tiposDoTeste() {
    static const std::vector<Tipo> lista = [] {
        std::vector<Tipo> v;
        {
            Tipo t = deData(tipo("an erased date: a new cost centre's", "TForCent", "CadCen", "bForCen"),
                            "Ed_DataCad", [](QWidget* j, int n) {
                                escreve(j, "Ed_Cod", QStringLiteral("C%1").arg(n));
                                escreve(j, "Ed_Desc", QStringLiteral("CENTRO %1").arg(n));
                            });
            t.recusadas = {0, 2}; // its pages stay while a card is typed
            // "Informe a Data" for an empty one, the date's check for a part.
            t.okRecusa = [](const Lugar& l) { return l.texto.size() < DataDigitada.size(); };
            t.okGrava = [](const Lugar& l) { return l.texto.size() == DataDigitada.size(); };
            v.push_back(t);
        }
        {
            Tipo t = deData(tipo("an erased date: a new client's Cadastro", "TForCli", "CadCli", "bForCli"),
                            "Ed_DataCad", [](QWidget* j, int n) {
                                escreve(j, "Ed_Nome", QStringLiteral("CLIENTE %1").arg(n));
                            });
            t.paginas = true;
            v.push_back(t);
        }
        {
            Tipo t = deData(tipo("an erased date: a new company's Data Junta", "TForEmp", "EmpArq", "bForEmp"),
                            "Ed_DataJunta", [](QWidget* j, int n) {
                                escreve(j, "Ed_Codigo", QString::number(100 + n));
                                escreve(j, "Ed_Nome", QStringLiteral("EMPRESA %1").arg(n));
                            });
            t.paginas = true;
            v.push_back(t);
        }
        {
            Tipo t = doLancamento("a coded field showing its code: the entry's debit account, back in it by Up");
            t.prepara = [](SequenciasDoLugarTest&, QWidget* janela, Lugar& l) {
                auto* lan = qobject_cast<TForLan*>(janela);
                ASSERT_NO_FATAL_FAILURE(lancamentoAteAConta(lan));
                SequenciasDoLugarTest::digita("101");
                ASSERT_NO_FATAL_FAILURE(ate(lan->Credito[0].CF, Qt::Key_Return));
                ASSERT_NO_FATAL_FAILURE(ate(lan->Debito[0].CF, Qt::Key_Up));
                ui::CodeEdit* conta = lan->Debito[0].CF;
                ASSERT_EQ(conta->code(), "1.1.01");
                ASSERT_EQ(conta->selectedText(), conta->text()) << "its entering shows the code selected";
                l.campo = conta;
                l.texto = conta->text();
                l.selecionado = true;
            };
            t.teclas = pedacos({"9", "09", "19"}, 8);
            // Its code shown is no lookup; what is typed over it names no
            // account (none has a 9 in it).
            t.escolhe = [](const Lugar& l) { return l.digitado; };
            v.push_back(t);
        }
        {
            Tipo t = doLancamento("a bare code: the entry's history, typed");
            t.prepara = [](SequenciasDoLugarTest&, QWidget* janela, Lugar& l) {
                auto* lan = qobject_cast<TForLan*>(janela);
                ASSERT_NO_FATAL_FAILURE(lancamentoAteAConta(lan));
                SequenciasDoLugarTest::digita("101");
                ASSERT_NO_FATAL_FAILURE(ate(lan->Credito[0].CF, Qt::Key_Return));
                SequenciasDoLugarTest::digita("201");
                ASSERT_NO_FATAL_FAILURE(ate(lan->Debito[0].HP, Qt::Key_Return));
                SequenciasDoLugarTest::digita("3");
                l.campo = lan->Debito[0].HP;
                l.texto = "3";
            };
            t.teclas = pedacos({"9", "09", "19"}, 7);
            // The company has no standard histories: any code typed opens the picker.
            t.escolhe = [](const Lugar& l) { return !l.texto.isEmpty(); };
            v.push_back(t);
        }
        {
            Tipo t = doLancamento("an amount: the entry's Valor");
            t.prepara = [](SequenciasDoLugarTest&, QWidget* janela, Lugar& l) {
                auto* lan = qobject_cast<TForLan*>(janela);
                ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Data)
                    << SequenciasDoLugarTest::foco().toStdString();
                SequenciasDoLugarTest::digita(DataDigitada);
                ASSERT_NO_FATAL_FAILURE(ate(lan->Ed_Valor, Qt::Key_Return, 2));
                SequenciasDoLugarTest::digita("12");
                l.campo = lan->Ed_Valor;
                l.texto = "12";
            };
            t.teclas = pedacos({"3", "45", "6", "78"}, 9);
            v.push_back(t);
        }
        {
            Tipo t = tipo("no tab stop: a new history's code", "TForHis", "CadHis", "bForHis");
            t.outroItem = "CadCen";
            t.outroBotao = "bForCen";
            t.outraClasse = "TForCent";
            t.prepara = [](SequenciasDoLugarTest&, QWidget* janela, Lugar& l) {
                auto* codigo = janela->findChild<QLineEdit*>("Ed_codigo");
                ASSERT_NE(codigo, nullptr);
                ASSERT_EQ(QApplication::focusWidget(), codigo) << SequenciasDoLugarTest::foco().toStdString();
                ASSERT_FALSE(codigo->focusPolicy() & Qt::TabFocus);
                SequenciasDoLugarTest::digita("1");
                l.campo = codigo;
                l.texto = "1";
            };
            t.teclas = pedacos({"2", "34", "5"}, 7);
            v.push_back(t);
        }
        {
            Tipo t = tipo("no tab stop: a new client's second activity", "TForCli", "CadCli", "bForCli");
            t.paginas = true;
            t.prepara = [](SequenciasDoLugarTest& teste, QWidget* janela, Lugar& l) {
                escreve(janela, "Ed_Nome", QStringLiteral("CLIENTE %1").arg(proximoNumero()));
                auto* atividade = janela->findChild<QLineEdit*>("Ed_CAE2");
                ASSERT_NE(atividade, nullptr);
                ASSERT_FALSE(atividade->focusPolicy() & Qt::TabFocus);
                ui::PageControl* pg = teste.paginas();
                for (int i = 0; i < pg->count(); ++i)
                    if (pg->widget(i)->isAncestorOf(atividade))
                        teste.clicaAba(i);
                SequenciasDoLugarTest::clicaNoFim(atividade);
                ASSERT_EQ(QApplication::focusWidget(), atividade)
                    << SequenciasDoLugarTest::foco().toStdString();
                SequenciasDoLugarTest::digita("12");
                l.campo = atividade;
                l.texto = "12";
            };
            t.teclas = pedacos({"3", "45", "6"}, 7);
            // Left with no main activity, it says so in words and is cleared
            // (the page still turns, the card is still saved).
            t.aoSair = [](Lugar& l) {
                const int caixas = l.texto.isEmpty() ? 0 : 1;
                l.texto.clear();
                return caixas;
            };
            t.okGrava = [](const Lugar&) { return true; };
            v.push_back(t);
        }
        {
            Tipo t = tipo("a chart's description reached by the chart's own Enter", "TForPla", "CadPla", "bForPla");
            t.paginas = true;
            t.recusadas = {0}; // the grid page, silently; its own card pages turn
            t.prepara = [](SequenciasDoLugarTest&, QWidget* janela, Lugar& l) {
                auto* estrutural = janela->findChild<QLineEdit*>("Ed_Estrutural");
                auto* descricao = janela->findChild<QLineEdit*>("Ed_Descricao");
                ASSERT_TRUE(estrutural && descricao);
                ASSERT_EQ(QApplication::focusWidget(), estrutural)
                    << SequenciasDoLugarTest::foco().toStdString();
                // A new synthetic account under 1.1 (01 and 02 are the chart's).
                SequenciasDoLugarTest::digita(
                    QStringLiteral("1.1.%1.000").arg(3 + proximoNumero() % 97, 2, 10, QLatin1Char('0')));
                SequenciasDoLugarTest::tecla(Qt::Key_Return);
                ASSERT_EQ(QApplication::focusWidget(), descricao)
                    << SequenciasDoLugarTest::foco().toStdString();
                SequenciasDoLugarTest::digita("CONTA");
                l.campo = descricao;
                l.texto = "CONTA";
            };
            t.teclas = pedacos({"A", "BC", " GERAL", "X"}, 28);
            t.okGrava = [](const Lugar&) { return true; };
            v.push_back(t);
        }
        {
            Tipo t = doLancamento("a cell being edited: a counter-entry's Valor");
            t.prepara = [](SequenciasDoLugarTest& teste, QWidget* janela, Lugar& l) {
                ASSERT_NO_FATAL_FAILURE(valorDaContraPartida(teste, janela, l, false, "50"));
            };
            t.teclas = pedacos({"1", "25", "3"}, 8);
            v.push_back(t);
        }
        {
            // Its page hands it to him; its entering shows the account's
            // code selected, so a handed field's first key replaces what
            // it shows: only a click into it lets the keys join.
            Tipo t = contaDoCliente("a coded field typed: a new client's account", "1.1.0");
            t.teclas = pedacos({"9", "09", "19"}, 11);
            // No account has a 9 in it, and "1.1.0" names none of its own:
            // leaving it opens the picker, which he escapes.
            t.escolhe = [](const Lugar& l) { return !l.texto.isEmpty(); };
            t.aceito = [](const Lugar& l) { return l.texto.isEmpty(); };
            t.recusaComEscolha = true;
            v.push_back(t);
        }
        {
            // An account typed whole: a page turned away shows its name, and
            // the first key after the page is back enters the field (its code
            // shown, replaced), never joins the name; a click shows the code
            // selected.
            Tipo t = contaDoCliente("a coded field typed whole: a new client's account", "1.1.01");
            static const QMap<QString, QString> nomes = {{"1.1.01", "101  CAIXA"}, {"2.1.01", "201  FORNECEDORES"}};
            // A whole account's code over a selection or a name; a 9 after
            // a code, which then names none.
            t.teclas = [](const Lugar& l, std::mt19937& r) {
                if (l.selecionado || !l.codigo.isEmpty())
                    return nomes.keys().at(sorteia(r, int(nomes.size())));
                return l.texto.size() < 9 ? QStringLiteral("9") : QString();
            };
            t.aceito = [](const Lugar& l) { return !l.codigo.isEmpty() || nomes.contains(l.texto); };
            t.escolhe = [aceito = t.aceito](const Lugar& l) { return !aceito(l); };
            t.recusaComEscolha = true;
            // Left with an account's code, typed or shown, it shows the name.
            t.aoSair = [](Lugar& l) {
                if (nomes.contains(l.texto)) {
                    l.codigo = l.texto;
                    l.texto = nomes.value(l.codigo);
                    l.selecionado = false;
                }
                return 0;
            };
            v.push_back(t);
        }
        {
            // A counter-entry cell reached and left idle, F2 (Empresas over
            // the card) and back by the tool bar, then its Valor typed: the
            // F2 round trip before the editor opened leaves it a place like
            // any other.
            Tipo t = doLancamento("a cell edited after an F2 round trip from the idle grid");
            t.prepara = [](SequenciasDoLugarTest& teste, QWidget* janela, Lugar& l) {
                ASSERT_NO_FATAL_FAILURE(valorDaContraPartida(teste, janela, l, true, "10"));
            };
            t.teclas = pedacos({"1", "25", "3"}, 8);
            v.push_back(t);
        }
        return v;
    }();
    return lista;
}

TEST_P(SequenciasDoLugarTest, CadaVoltaDeixaOLugarComoEstava) {
    corre(tiposDoTeste().at(size_t(GetParam())));
}

std::string nomeDoTipo(const ::testing::TestParamInfo<int>& i) {
    static const char* const nomes[] = {
        "DataDoCentro", "DataDoCliente",     "DataDaEmpresa",    "ContaComCodigo",   "CodigoSimples",
        "Valor",        "CodigoDoHistorico", "SegundaAtividade", "DescricaoDoPlano", "CelulaEmEdicao",
        "ContaDoCliente", "ContaInteiraDoCliente", "CelulaDepoisDoF2"};
    return nomes[i.param];
}

INSTANTIATE_TEST_SUITE_P(Tipos, SequenciasDoLugarTest, ::testing::Range(0, int(tiposDoTeste().size())),
                         nomeDoTipo);

} // namespace

// ---- Grid cells: escaped pickers, keys typed at once after a click ------------------------
//
// The same kind of seeded sequences over the code cells of every grid the
// operator types codes in (the counter-entries, the closing's groups, the
// imports' accounts, the totals' accounts, a client's products, a
// supplier's products). The events: a click on a cell (the selected one,
// another cell of its row, another row's) with keys typed at once after it,
// the double-click interval then going by; keys; a click into the cell's
// editor past its text, and keys; a move away from a cell holding a text
// that names no record (an arrow, a click on another cell or row, Ok, Page
// Down), whose picker the operator escapes; Enter on a code typed over it.
// After each event: the cell current, its editor open with the keys where
// he typed (one editor: no second one opened a moment later over it), its
// text exactly what he typed, selected whole when handed back by the
// escaped picker and never after a click, the caret where the typing left
// it, no box, the picker only where the move checks the cell, nothing
// stored by a refused move.

namespace {

// Where the operator is in the grid, and what the cell's editor reads.
struct LugarNaGrade {
    int linha = -1, coluna = -1;
    bool aberto = false;      // the cell's editor open with the keys
    QString texto;            // what it reads
    bool selecionado = false; // selected whole: handed back by an escaped picker
    bool pendente = false;    // a code cell typed with a text that names no record
};

enum class EventoDaGrade { CliqueETeclas, Teclas, CliqueNoEditor, EscolhaEscapada, Enter };

class SequenciasDasGradesTest;

// A way of leaving the cell being typed that checks it.
struct SaidaDaCelula {
    const char* nome;
    std::function<bool(QTableWidget*, const LugarNaGrade&)> cabe;
    std::function<void(SequenciasDasGradesTest&, QTableWidget*, QWidget* janela, const LugarNaGrade&)> faz;
};

// A grid with a code column: its window walked to it, the texts typed.
struct TipoDeGrade {
    const char* nome;
    std::function<void(SequenciasDasGradesTest&, QPointer<QWidget>& janela, QTableWidget*& grade)> prepara;
    std::function<int(QTableWidget*)> colunaDoCodigo;
    QString semRegistro = QStringLiteral("XYZ"); // names no record
    QStringList validos;                         // codes Enter takes, one for each row (no two rows alike)
    // Another cell of a row the keys are typed into (-1: none) and its keys.
    std::function<int(QTableWidget*)> outraColuna = [](QTableWidget*) { return -1; };
    QString teclasDaOutra;
    std::vector<SaidaDaCelula> saidas; // empty: leaving the cell checks nothing
    // What the window has stored, to see a refused move store nothing.
    std::function<QString(SequenciasDasGradesTest&)> gravado = [](SequenciasDasGradesTest&) {
        return QString();
    };
};

const std::vector<TipoDeGrade>& tiposDeGrade();

class SequenciasDasGradesTest : public ComGradesDigitadas, public ::testing::WithParamInterface<int> {
public:
    // The fixture's hands, for the kinds' walks.
    using ComGradesDigitadas::abre;
    using ComGradesDigitadas::incluiEncerramento;
    using ComGradesDigitadas::mensagens;
    using ComGradesDigitadas::paginaDoCampo;
    using ComGradesDigitadas::paginasDe;
    using ComGradesDigitadas::sql;
    void SetUp() override {
        ComGradesDigitadas::SetUp();
        if (HasFatalFailure())
            return;
        intervalo_ = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(150); // the waits shorter, the rule the same
        ASSERT_NO_FATAL_FAILURE(contas({{"1", 1, "ATIVO"},
                                        {"1.1.01", 101, "CAIXA"},
                                        {"1.1.02", 102, "BANCOS"},
                                        {"2", 2, "PASSIVO"},
                                        {"2.1.01", 201, "FORNECEDORES"},
                                        {"2.3.01", 231, "LUCROS ACUMULADOS"},
                                        {"2.3.02", 232, "PREJUIZOS ACUMULADOS"},
                                        {"3", 3, "RESULTADO"},
                                        {"4", 4, "CUSTOS"},
                                        {"5", 5, "OUTROS"}}));
    }
    void TearDown() override {
        QApplication::setDoubleClickInterval(intervalo_);
        ComGradesDigitadas::TearDown();
    }

    static QString textoDe(const QTableWidget* g, int linha, int coluna) {
        return celulas::texto(g, linha, coluna);
    }
    static void clicaCelula(QTableWidget* g, int linha, int coluna) { celulas::clica(g, linha, coluna); }
    static QWidget* editorAberto(QTableWidget* g) { return celulas::editorAberto(g); }
    static QString lido(const QWidget* e) { return celulas::lido(e); }
    static QString selecionado(const QWidget* e) { return celulas::selecionado(e); }
    static int cursor(const QWidget* e) { return celulas::cursor(e); }
    // The place as the grid shows it now (after a step whose end the grid decides).
    static LugarNaGrade comoEsta(QTableWidget* g) {
        LugarNaGrade l;
        l.linha = g->currentRow();
        l.coluna = g->currentColumn();
        if (QWidget* e = editorAberto(g)) {
            l.aberto = true;
            l.texto = lido(e);
            l.selecionado = !l.texto.isEmpty() && selecionado(e) == l.texto;
        }
        return l;
    }

    std::optional<Erro> confere(QTableWidget* g, const LugarNaGrade& l, qsizetype escolhas) {
        // The program's own steps after the event (a refusal's return, a
        // window given the activation back) run as the screen gives them
        // time to, before the operator's next key.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QStringList vistas = mensagens.texts();
        mensagens.clear();
        if (!vistas.isEmpty())
            return Erro{"a box", QStringLiteral("boxes shown: \"%1\"").arg(vistas.join("|"))};
        if (seletor.titulos.size() != escolhas)
            return Erro{"the picker", QStringLiteral("%1 pickers opened (\"%2\"), %3 expected")
                                          .arg(seletor.titulos.size())
                                          .arg(seletor.titulos.join("|"))
                                          .arg(escolhas)};
        if (g->currentRow() != l.linha || g->currentColumn() != l.coluna)
            return Erro{"the current cell", QStringLiteral("on cell %1,%2, not %3,%4; focus on %5")
                                                .arg(g->currentRow())
                                                .arg(g->currentColumn())
                                                .arg(l.linha)
                                                .arg(l.coluna)
                                                .arg(nomeDoFoco())};
        QWidget* e = editorAberto(g);
        if (!l.aberto)
            return std::nullopt;
        if (!e)
            return Erro{
                "the cell's editor closed",
                QStringLiteral("no editor of cell %1,%2 has the keys (the cell reads \"%3\", typed \"%4\"); "
                               "focus on %5")
                    .arg(l.linha)
                    .arg(l.coluna)
                    .arg(textoDe(g, l.linha, l.coluna), l.texto, nomeDoFoco())};
        const QString t = lido(e);
        if (t != l.texto)
            return Erro{"the text", QStringLiteral("the editor reads \"%1\", typed \"%2\"").arg(t, l.texto)};
        if (l.selecionado != (!t.isEmpty() && selecionado(e) == t))
            return Erro{l.selecionado ? "the selection lost" : "a selection",
                        QStringLiteral("\"%1\" selected in \"%2\"").arg(selecionado(e), t)};
        if (!l.selecionado && cursor(e) != t.size())
            return Erro{"the caret", QStringLiteral("the caret at %1 in \"%2\"").arg(cursor(e)).arg(t)};
        return std::nullopt;
    }

    struct Passo {
        QString feito;
        qsizetype escolhas = 0; // pickers opened by the step
        std::optional<Erro> erro;
    };
    Passo aplica(const TipoDeGrade& t, QTableWidget* g, LugarNaGrade& l, EventoDaGrade e, std::mt19937& r);
    bool cabe(const TipoDeGrade& t, QTableWidget* g, const LugarNaGrade& l, EventoDaGrade e) const {
        switch (e) {
        case EventoDaGrade::CliqueETeclas:
            return !l.pendente;
        case EventoDaGrade::Teclas:
            // Keys that fit the cell: a code's, or the other cell's of the kind.
            return l.aberto && (l.coluna == t.colunaDoCodigo(g) || l.coluna == t.outraColuna(g));
        case EventoDaGrade::CliqueNoEditor:
            return l.aberto;
        case EventoDaGrade::EscolhaEscapada:
            if (!l.pendente)
                return false;
            for (const SaidaDaCelula& s : t.saidas)
                if (s.cabe(g, l))
                    return true;
            return false;
        case EventoDaGrade::Enter:
            return l.pendente && l.aberto && l.linha < t.validos.size();
        }
        return false;
    }
    void corre(const TipoDeGrade& t);

    QPointer<QWidget> janela_;
    int intervalo_ = 400;
    bool dadosProntos = false; // a kind's rows written for this test's first walk
};

SequenciasDasGradesTest::Passo SequenciasDasGradesTest::aplica(const TipoDeGrade& t, QTableWidget* g,
                                                               LugarNaGrade& l, EventoDaGrade e,
                                                               std::mt19937& r) {
    Passo p;
    const int codigo = t.colunaDoCodigo(g);
    const bool naCelulaDoCodigo = l.coluna == codigo;
    switch (e) {
    case EventoDaGrade::CliqueETeclas: {
        // The selected cell, another cell of its row, or another row's code.
        struct Alvo {
            int linha, coluna;
            QString como;
        };
        std::vector<Alvo> alvos;
        alvos.push_back({l.linha, l.coluna, QStringLiteral("the selected cell")});
        if (!naCelulaDoCodigo)
            alvos.push_back({l.linha, codigo, QStringLiteral("its row's code")});
        if (const int outra = t.outraColuna(g); outra >= 0 && outra != l.coluna)
            alvos.push_back({l.linha, outra, QStringLiteral("another cell of its row")});
        for (int linha = 0; linha < g->rowCount(); ++linha)
            if (linha != l.linha)
                alvos.push_back({linha, codigo, QStringLiteral("row %1's code").arg(linha)});
        const Alvo a = alvos[size_t(sorteia(r, int(alvos.size())))];
        const bool doCodigo = a.coluna == codigo;
        if (!doCodigo && a.coluna != t.outraColuna(g)) {
            // The selected cell is no cell he types a code or a number into:
            // the click alone.
            clicaCelula(g, a.linha, a.coluna);
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            p.feito = QStringLiteral("a click on %1").arg(a.como);
            l = comoEsta(g);
            return p;
        }
        const QString teclas = doCodigo ? t.semRegistro : t.teclasDaOutra;
        clicaCelula(g, a.linha, a.coluna);
        digita(teclas);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        p.feito = QStringLiteral("a click on %1, \"%2\" at once").arg(a.como, teclas);
        l = LugarNaGrade{a.linha, a.coluna, true, teclas, false, doCodigo};
        return p;
    }
    case EventoDaGrade::Teclas: {
        const QString teclas = l.coluna == codigo ? QStringLiteral("9") : t.teclasDaOutra.left(1);
        digita(teclas);
        l.texto = (l.selecionado ? QString() : l.texto) + teclas;
        l.selecionado = false;
        l.pendente = l.coluna == codigo;
        p.feito = QStringLiteral("keys \"%1\"").arg(teclas);
        return p;
    }
    case EventoDaGrade::CliqueNoEditor: {
        QWidget* editor = editorAberto(g);
        if (!editor) {
            p.feito = QStringLiteral("a click into the cell's editor");
            p.erro = Erro{"the cell's editor closed", QStringLiteral("no editor to click into")};
            return p;
        }
        auto* bloco = qobject_cast<QPlainTextEdit*>(editor);
        QWidget* alvo = bloco ? bloco->viewport() : editor;
        clica(alvo, QPoint(alvo->width() - 3, alvo->height() / 2));
        l.selecionado = false;
        p.feito = QStringLiteral("a click into the cell's editor past its text");
        if (sorteia(r, 2) == 0 && (naCelulaDoCodigo || l.coluna == t.outraColuna(g))) {
            const QString teclas = naCelulaDoCodigo ? QStringLiteral("9") : t.teclasDaOutra.left(1);
            digita(teclas);
            l.texto += teclas;
            l.pendente = l.coluna == codigo;
            p.feito += QStringLiteral(", keys \"%1\"").arg(teclas);
        }
        return p;
    }
    case EventoDaGrade::EscolhaEscapada: {
        std::vector<const SaidaDaCelula*> cabem;
        for (const SaidaDaCelula& s : t.saidas)
            if (s.cabe(g, l))
                cabem.push_back(&s);
        const SaidaDaCelula& s = *cabem[size_t(sorteia(r, int(cabem.size())))];
        const QString antes = t.gravado(*this);
        s.faz(*this, g, janela_, l);
        p.feito = QStringLiteral("%1, the picker escaped").arg(s.nome);
        p.escolhas = 1;
        // Refused: the cell as typed, its editor open, handed back selected.
        l.aberto = true;
        l.selecionado = !l.texto.isEmpty();
        if (const QString depois = t.gravado(*this); depois != antes)
            p.erro =
                Erro{"stored", QStringLiteral("the move stored \"%1\" (\"%2\" before)").arg(depois, antes)};
        return p;
    }
    case EventoDaGrade::Enter: {
        for (qsizetype i = 0; i < l.texto.size(); ++i)
            tecla(Qt::Key_Backspace);
        const QString valido = t.validos[l.linha % t.validos.size()];
        digita(valido);
        tecla(Qt::Key_Return);
        p.feito = QStringLiteral("\"%1\" typed over it, Enter").arg(valido);
        const int linha = l.linha;
        l = comoEsta(g);
        if (textoDe(g, linha, codigo).isEmpty())
            p.erro = Erro{"Enter", QStringLiteral("row %1's code reads nothing after Enter").arg(linha)};
        return p;
    }
    }
    return p;
}

void SequenciasDasGradesTest::corre(const TipoDeGrade& t) {
    const Corridas c(12);
    static const EventoDaGrade sorteaveis[] = {
        EventoDaGrade::CliqueETeclas,  EventoDaGrade::CliqueETeclas,   EventoDaGrade::Teclas,
        EventoDaGrade::CliqueNoEditor, EventoDaGrade::EscolhaEscapada, EventoDaGrade::EscolhaEscapada,
        EventoDaGrade::Enter,
    };
    Falhas falhas;
    int corridas = 0;
    for (int n = 0; n < c.quantas; ++n) {
        if (!c.corre(n))
            continue;
        ++corridas;
        std::mt19937 r(c.base * 7919u + unsigned(GetParam()) * 104729u + unsigned(n) + 31337u);
        fechaTodasCalado();
        seletor.titulos.clear();
        QTableWidget* g = nullptr;
        t.prepara(*this, janela_, g);
        if (HasFailure() || !g) {
            ADD_FAILURE() << t.nome << ": the walk to the grid failed (CONTAB_SEMENTE=" << c.base
                          << " CONTAB_SEQUENCIA=" << n
                          << "); boxes: " << mensagens.texts().join("|").toStdString();
            return;
        }
        mensagens.clear();
        seletor.titulos.clear();
        LugarNaGrade l = comoEsta(g);
        const int eventos = 3 + sorteia(r, 4);
        QStringList feitos;
        for (int k = 0; k < eventos; ++k) {
            EventoDaGrade e;
            do
                e = sorteaveis[sorteia(r, int(std::size(sorteaveis)))];
            while (!cabe(t, g, l, e));
            const qsizetype escolhas = seletor.titulos.size();
            Passo p = aplica(t, g, l, e, r);
            feitos << p.feito;
            if (HasFailure()) {
                ADD_FAILURE() << t.nome << " (CONTAB_SEMENTE=" << c.base << " CONTAB_SEQUENCIA=" << n
                              << "): the test could not run " << feitos.join(" > ").toStdString();
                return;
            }
            std::optional<Erro> erro = p.erro ? p.erro : confere(g, l, escolhas + p.escolhas);
            if (c.mostra)
                std::printf("  %d: %s%s%s\n", n, qPrintable(feitos.join(QStringLiteral(" > "))),
                            erro ? " -> " : "", erro ? qPrintable(erro->texto) : "");
            if (!erro)
                continue;
            falhas.anota(erro->tipo, feitos, *erro, n);
            break;
        }
    }
    std::printf("[ %s ] %d sequences, %d failed\n", t.nome, corridas, falhas.falharam);
    falhas.relata(t.nome, corridas, c.base);
    fechaTodasCalado();
}

// The moves every checked grid offers: a click on another row's code, a
// click on another cell of the row, Ok.
SaidaDaCelula cliqueEmOutraLinha(std::function<int(QTableWidget*)> codigo) {
    return {"a click on another row's code",
            [](QTableWidget* g, const LugarNaGrade&) { return g->rowCount() > 1; },
            [codigo](SequenciasDasGradesTest&, QTableWidget* g, QWidget*, const LugarNaGrade& l) {
                SequenciasDasGradesTest::clicaCelula(g, l.linha == 0 ? 1 : 0, codigo(g));
            }};
}
SaidaDaCelula cliqueNaColuna(const char* nome, int coluna) {
    return {nome, [](QTableWidget*, const LugarNaGrade&) { return true; },
            [coluna](SequenciasDasGradesTest&, QTableWidget* g, QWidget*, const LugarNaGrade& l) {
                SequenciasDasGradesTest::clicaCelula(g, l.linha, coluna);
            }};
}
SaidaDaCelula ok() {
    return {"Ok", [](QTableWidget*, const LugarNaGrade&) { return true; },
            [](SequenciasDasGradesTest&, QTableWidget*, QWidget* janela, const LugarNaGrade&) {
                SequenciasDasGradesTest::clica(SequenciasDasGradesTest::botao(janela, "&Ok"));
            }};
}
SaidaDaCelula tecla(const char* nome, int k, std::function<bool(QTableWidget*, const LugarNaGrade&)> cabe) {
    return {nome, std::move(cabe),
            [k](SequenciasDasGradesTest&, QTableWidget*, QWidget*, const LugarNaGrade&) {
                SequenciasDasGradesTest::tecla(k);
            }};
}
bool sempre(QTableWidget*, const LugarNaGrade&) {
    return true;
}

const std::vector<TipoDeGrade>& tiposDeGrade() {
    static const std::vector<TipoDeGrade> lista = [] {
        std::vector<TipoDeGrade> v;
        {
            // An entry with two counter-entries debited to 1.1.01, altered:
            // the second one's debit account.
            TipoDeGrade t;
            t.nome = "the counter-entries' debit account";
            t.validos = {"1.1.02", "2.1.01", "2.3.01", "2.3.02"};
            t.semRegistro = QStringLiteral("9.9");
            t.colunaDoCodigo = [](QTableWidget* g) {
                return qobject_cast<TForLan*>(g->window()->findChild<TForLan*>())
                    ->ColunaDe(ColunaGrade::ContaFiscalDebito);
            };
            t.prepara = [](SequenciasDasGradesTest& teste, QPointer<QWidget>& janela, QTableWidget*& g) {
                if (!std::exchange(teste.dadosProntos, true))
                    ASSERT_NO_FATAL_FAILURE(celulas::gravaLancamento(
                        "20,00", "", "2.1.01", {{"10,00", "1.1.01"}, {"10,00", "1.1.01"}}));
                TForLan* lan = teste.alteraOPrimeiroLancamento();
                ASSERT_NE(lan, nullptr);
                janela = lan;
                g = lan->GradeLan;
                SequenciasDasGradesTest::clicaCelula(g, 1, lan->ColunaDe(ColunaGrade::ContaFiscalDebito));
            };
            t.outraColuna = [](QTableWidget* g) {
                return g->window()->findChild<TForLan*>()->ColunaDe(ColunaGrade::Valor);
            };
            t.teclasDaOutra = QStringLiteral("15");
            const auto codigo = t.colunaDoCodigo;
            t.saidas = {
                cliqueEmOutraLinha(codigo),
                {"a click on its Valor", sempre,
                 [](SequenciasDasGradesTest&, QTableWidget* g, QWidget* j, const LugarNaGrade& l) {
                     SequenciasDasGradesTest::clicaCelula(
                         g, l.linha, qobject_cast<TForLan*>(j)->ColunaDe(ColunaGrade::Valor));
                 }},
                tecla("Up", Qt::Key_Up, [](QTableWidget*, const LugarNaGrade& l) { return l.linha > 0; }),
                tecla("Down", Qt::Key_Down,
                      [](QTableWidget* g, const LugarNaGrade& l) { return l.linha < g->rowCount() - 1; }),
                ok()};
            t.gravado = [](SequenciasDasGradesTest& teste) {
                return teste.daEmpresa("SELECT GROUP_CONCAT(CFD_LCT) FROM TbLct");
            };
            v.push_back(t);
        }
        {
            // A new closing: group 3 taken, the next row current.
            TipoDeGrade t;
            t.nome = "the closing's groups";
            t.validos = {"4", "5"};
            t.semRegistro = QStringLiteral("9");
            t.colunaDoCodigo = [](QTableWidget*) { return 0; };
            t.prepara = [](SequenciasDasGradesTest& teste, QPointer<QWidget>& janela, QTableWidget*& g) {
                TForEnc* enc = teste.incluiEncerramento();
                ASSERT_NE(enc, nullptr);
                janela = enc;
                g = enc->GradeGrupos;
                SequenciasDasGradesTest::clicaCelula(g, 0, 0);
                SequenciasDasGradesTest::digita("3");
                SequenciasDasGradesTest::tecla(Qt::Key_Return);
                ASSERT_EQ(g->currentRow(), 1) << teste.mensagens.texts().join("|").toStdString();
            };
            t.saidas = {cliqueEmOutraLinha(t.colunaDoCodigo),
                        cliqueNaColuna("a click on its Descrição", 1),
                        tecla("Up", Qt::Key_Up, sempre),
                        tecla("Down", Qt::Key_Down, sempre),
                        ok(),
                        tecla("Page Down", Qt::Key_PageDown, sempre)};
            t.gravado = [](SequenciasDasGradesTest& teste) {
                return teste.daEmpresa("SELECT COUNT(*) FROM TbEnc");
            };
            v.push_back(t);
        }
        {
            // An import by entries: 1.1.01 taken on row 0, row 1 current.
            TipoDeGrade t;
            t.nome = "an import's accounts";
            t.validos = {"2.1.01", "2.3.01", "2.3.02", "1.1.02"};
            t.colunaDoCodigo = [](QTableWidget*) { return 0; };
            t.prepara = [](SequenciasDasGradesTest& teste, QPointer<QWidget>& janela, QTableWidget*& g) {
                auto* imp = qobject_cast<TForImportacao*>(teste.abre("TForImpComerc"));
                ASSERT_NE(imp, nullptr);
                janela = imp;
                g = imp->GradeContas;
                SequenciasDasGradesTest::clicaCelula(g, 0, 0);
                SequenciasDasGradesTest::digita("1.1.01");
                SequenciasDasGradesTest::tecla(Qt::Key_Return);
                ASSERT_EQ(g->currentRow(), 1) << teste.mensagens.texts().join("|").toStdString();
            };
            t.saidas = {
                cliqueEmOutraLinha(t.colunaDoCodigo), cliqueNaColuna("a click on its Descrição", 1),
                tecla("Up", Qt::Key_Up, [](QTableWidget*, const LugarNaGrade& l) { return l.linha > 0; }),
                tecla("Down", Qt::Key_Down, sempre), ok()};
            t.gravado = [](SequenciasDasGradesTest& teste) {
                return teste.daEmpresa("SELECT COUNT(*) FROM TbLct");
            };
            v.push_back(t);
        }
        {
            // The import by totals, processed: the first line's credit.
            TipoDeGrade t;
            t.nome = "the totals' accounts";
            t.validos = {"2.1.01", "1.1.02", "2.3.01"};
            t.colunaDoCodigo = [](QTableWidget*) { return 3; };
            t.prepara = [](SequenciasDasGradesTest& teste, QPointer<QWidget>& janela, QTableWidget*& g) {
                if (!std::exchange(teste.dadosProntos, true))
                    teste.livrosPorTotais("2.1.01");
                TForImpLivTot* tot = teste.totaisDeFevereiro();
                ASSERT_NE(tot, nullptr);
                janela = tot;
                tot->Ed_DataCt->setText("29/02/2024");
                g = tot->GradeLan;
                SequenciasDasGradesTest::clicaCelula(g, 0, 3);
            };
            t.saidas = {cliqueEmOutraLinha(t.colunaDoCodigo), cliqueNaColuna("a click on its history", 4),
                        cliqueNaColuna("a click on its debit", 2), ok()};
            t.gravado = [](SequenciasDasGradesTest& teste) {
                return teste.daEmpresa("SELECT COUNT(*) FROM TbLct");
            };
            v.push_back(t);
        }
        {
            // A client's products, altered: P2 and A1 loaded.
            TipoDeGrade t;
            t.nome = "a client's products";
            t.validos = {"B1", "D1", "E1", "F1"};
            t.colunaDoCodigo = [](QTableWidget*) { return 0; };
            t.prepara = [](SequenciasDasGradesTest& teste, QPointer<QWidget>& janela, QTableWidget*& g) {
                if (teste.central("SELECT COUNT(*) FROM TbCli") == "0") {
                    teste.sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P2', '11', "
                              "'PARAFUSO', '1')");
                    teste.sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('A1', '20', "
                              "'ARRUELA', '1')");
                    for (const char* i : {"B1", "D1", "E1", "F1"})
                        teste.sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES (:P0, :P0, "
                                  ":P0, '1')",
                                  {QString::fromLatin1(i)});
                    teste.sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (1, 'CLIENTE')");
                    teste.sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli, mnt_pcli) VALUES (1, 1, "
                              "'P2', 'A')");
                    teste.sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli, mnt_pcli) VALUES (2, 1, "
                              "'A1', 'A')");
                }
                TForCli* cli = teste.produtosDoClienteAlterado();
                ASSERT_NE(cli, nullptr);
                janela = cli;
                g = cli->Grade_Produtos;
                SequenciasDasGradesTest::clicaCelula(g, 0, 0);
            };
            t.saidas = {
                cliqueEmOutraLinha(t.colunaDoCodigo), cliqueNaColuna("a click on its Data Aquisição", 1),
                cliqueNaColuna("a click on its Situação", 2),
                tecla("Down", Qt::Key_Down,
                      [](QTableWidget* g, const LugarNaGrade& l) { return l.linha < g->rowCount() - 1; }),
                ok()};
            t.gravado = [](SequenciasDasGradesTest& teste) {
                return teste.central(
                    "SELECT GROUP_CONCAT(Pro_PCli) FROM (SELECT Pro_PCli FROM TbPCli ORDER BY Pro_PCli)");
            };
            v.push_back(t);
        }
        {
            // A new supplier's products: its cells are looked up by Enter only.
            TipoDeGrade t;
            t.nome = "a supplier's products";
            t.validos = {"ABC", "P9", "P8", "P7"};
            t.colunaDoCodigo = [](QTableWidget*) { return 0; };
            t.prepara = [](SequenciasDasGradesTest& teste, QPointer<QWidget>& janela, QTableWidget*& g) {
                if (!std::exchange(teste.dadosProntos, true))
                    for (const char* i : {"ABC", "P9", "P8", "P7"})
                        teste.sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES (:P0, :P0, "
                                  ":P0, '1')",
                                  {QString::fromLatin1(i)});
                auto* forn = qobject_cast<TForFor*>(teste.abre("TForFor"));
                ASSERT_NE(forn, nullptr);
                janela = forn;
                SequenciasDasGradesTest::clica(SequenciasDasGradesTest::botao(forn, "&Incluir"));
                ASSERT_TRUE(forn->Editando()) << teste.mensagens.texts().join("|").toStdString();
                forn->Ed_Nome->setText("FORNECEDOR");
                SequenciasDasGradesTest::clicaAba(
                    SequenciasDasGradesTest::paginasDe(forn),
                    SequenciasDasGradesTest::paginaDoCampo(forn, forn->Grade_Produtos));
                g = forn->Grade_Produtos;
            };
            v.push_back(t);
        }
        return v;
    }();
    return lista;
}

TEST_P(SequenciasDasGradesTest, UmEditorPorCliqueOuTeclaESeletorEscapadoDeixaACelulaAberta) {
    corre(tiposDeGrade().at(size_t(GetParam())));
}

std::string nomeDaGrade(const ::testing::TestParamInfo<int>& i) {
    static const char* const nomes[] = {"Contrapartidas",  "GruposDoEncerramento", "ContasDaImportacao",
                                        "ContasDosTotais", "ProdutosDoCliente",    "ProdutosDoFornecedor"};
    return nomes[i.param];
}

INSTANTIATE_TEST_SUITE_P(Grades, SequenciasDasGradesTest, ::testing::Range(0, int(tiposDeGrade().size())),
                         nomeDaGrade);

} // namespace
