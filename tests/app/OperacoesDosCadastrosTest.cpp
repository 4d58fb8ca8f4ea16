// Every operation each registry window offers, done once as the operator
// does it: the window opened as the menu opens it, the keys and clicks sent
// to whatever has the focus, and what was stored read back from its table.
// One test per window; a row per operation (Incluir, Alterar of each kind of
// field, Ok and Page Down, Sair and Esc while editing, Excluir answered No
// and Yes, Listar, Localizar, the sort menu).

#include "tests/app/ComJanelaPrincipal.h"

#include "admin/ui/UniNiv.h"
#include "admin/ui/UniOpr.h"
#include "companies/ui/JanelaPlano.h"
#include "core/Ligacoes.h"
#include "core/SelecaoEmpresa.h"
#include "core/Senhas.h"
#include "core/ui/CadastroBase.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/MaskEdit.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace {

// A row of a window's table: what the operator does, and what is checked.
struct Operacao {
    // Passed to SCOPED_TRACE, so every failure inside the row names the operation it came from.
    const char* nome;
    // Runs the operation and its checks. An ASSERT inside only returns from this lambda, which is
    // why percorre checks HasFatalFailure after each call.
    std::function<void()> faz;
};

// Each test opens one registry window with abreCadastro and hands percorre its rows. The rows run
// in order on the same window and its stored rows, so later rows depend on earlier ones: Listar,
// Localizar, the sort menu and Excluir all work on the row that Incluir added.
class OperacoesDosCadastrosTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        // The base fixture builds the main window and the databases before anything here touches
        // them.
        ComJanelaPrincipal::SetUp();
        // If the base fixture failed, what follows would run on a half-built program, so it stops
        // here.
        if (HasFatalFailure())
            return;
        usaPelmora();
        LigaServicosBibliotecas(); // as the program's start does: the listings get the data modules' tables
    }
    void TearDown() override {
        // Given an empty list before the base TearDown, mirroring SetUp's order in reverse: the
        // libraries' references are set last and undone first.
        bibliotecas::DefineReferencias({});
        ComJanelaPrincipal::TearDown();
    }

    // ---- The window and its table --------------------------------------------------

    TCadastroBase* janela = nullptr;
    // Set by abreCadastro. lido, linhas, vaiPara, localiza and ordena all build their queries and
    // locates from these, so none of them may run before a window is opened.
    QString pastaTabela, nomeTabela, chave;

    // Opens `classe` as the menu does; its rows are read from `tabela` of
    // `pastaDaTabela`, found by `colunaChave`.
    void abreCadastro(const char* classe, const QString& pastaDaTabela, const QString& tabela,
                      const QString& colunaChave) {
        // qobject_cast yields null when the opened widget is not a TCadastroBase, and the next
        // line stops the test in that case.
        janela = qobject_cast<TCadastroBase*>(abre(QString::fromLatin1(classe)));
        // The texts of any messages shown while opening become the failure text, so the reason for
        // a refused opening is visible.
        ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
        // A window that opened without its tables would make every row fail in turn, so the test
        // ends here instead.
        ASSERT_TRUE(janela->TabelasAbertas) << mensagens.texts().join("|").toStdString();
        pastaTabela = pastaDaTabela;
        nomeTabela = tabela;
        chave = colunaChave;
        // Opening messages are dropped so recados() in the rows reports only what those rows
        // produced.
        mensagens.clear();
    }
    void percorre(const std::vector<Operacao>& operacoes) {
        for (const Operacao& o : operacoes) {
            SCOPED_TRACE(o.nome);
            // Each row starts with no recorded message, so recados() and the pending-answer check
            // see only this row's dialogs.
            mensagens.clear();
            o.faz();
            // A fatal failure left the window in an unknown mode. Running the next row on it would
            // only add failures that follow from this one.
            if (HasFatalFailure())
                return;
            // Every row must end in browsing, because the next row begins by clicking Incluir,
            // Alterar or Excluir on the grid.
            EXPECT_FALSE(janela->Editando()) << "the card was left open";
            // Answers queued with mensagens.expect are counted until a question uses them. In
            // exclui, a Yes or No still pending here means the Excluir button never asked.
            EXPECT_EQ(mensagens.pendingAnswers(), 0) << "a question expected was not asked";
        }
    }
    // Reads the column straight from the table's file in pastaTabela, not through the window's
    // cursor, so only what was really stored is seen. The key is bound as :P0 so numeric and text
    // keys both work. For example, lido("nom_his", 7) runs SELECT nom_his FROM TbHis WHERE cod_his
    // = :P0 with 7.
    QVariant lido(const QString& coluna, const QVariant& codigo) {
        return testsupport::valorSql(pastaTabela,
                                     QString("SELECT %1 FROM %2 WHERE %3 = :P0").arg(coluna, nomeTabela, chave),
                                     {codigo});
    }
    // Counts the rows with that key: 0 after an Excluir answered Yes, unchanged after No.
    int linhas(const QVariant& codigo) {
        return testsupport::valorSql(pastaTabela, QString("SELECT COUNT(*) FROM %1 WHERE %2 = :P0").arg(nomeTabela, chave),
                                     {codigo})
            .toInt();
    }
    // All message texts joined with '|', appended to failure output so the dialog that explains a
    // failure is printed with it.
    QString recados() const { return mensagens.texts().join("|"); }
    // The caption includes the '&' accelerator, as in "&Alterar". It uses EXPECT rather than
    // ASSERT because the function returns a value; on a miss, the caller gets nullptr.
    QPushButton* bt(const char* legenda) {
        QPushButton* b = botao(janela, QString::fromUtf8(legenda));
        EXPECT_NE(b, nullptr) << legenda;
        return b;
    }
    template <class W = QWidget>
    W* campo(const char* nome) {
        // Looks the child up by objectName among all descendants, whatever page holds it. W
        // narrows the type, and findChild returns null when the name exists under another type.
        W* w = janela->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // The grid on the row `codigo`, as a click on it leaves it.
    void vaiPara(const QVariant& codigo) {
        // Moves the window's table cursor to the row. A failed locate stops the row, since Alterar
        // or Excluir would otherwise act on whatever row was current.
        ASSERT_TRUE(janela->tabela().locate(chave, {codigo})) << codigo.toString().toStdString();
        // locate moves the cursor without the grid following it. Syncing the model puts the grid's
        // current row where a click would have put it, and processEvents lets the resulting
        // updates run before a button acts on that row.
        janela->DBGrid1->gridModel()->syncFromCursor();
        QApplication::processEvents();
        // The check is made as strings, so an integer key such as 7 matches the field's text "7".
        ASSERT_EQ(janela->tabela().field(chave).asString(), codigo.toString());
    }

    // ---- The operator's hands on a field -----------------------------------------------

    // The pages holding `w` turned to by a click on their tabs, outermost first.
    void mostraPaginas(QWidget* w) {
        // Pairs of page control and page index, from the outermost page control to the innermost.
        std::vector<std::pair<ui::PageControl*, int>> caminho;
        // Walks from the field up to the window. Each ancestor p may be a page.
        for (QWidget* p = w; p && p != janela; p = p->parentWidget())
            if (auto* paginas = qobject_cast<ui::PageControl*>(p->parentWidget() ? p->parentWidget()->parentWidget()
                                                                                   : nullptr))
                if (int i = paginas->indexOf(p); i >= 0)
                    caminho.insert(caminho.begin(), {paginas, i});
        // Tabs are clicked outermost first, because an inner page control's tab cannot be clicked
        // while its outer page is hidden. Tabs already current are not clicked.
        for (auto [paginas, i] : caminho)
            if (paginas->currentIndex() != i)
                clicaAba(paginas, i);
    }
    // What `texto` means for the field's kind: a line typed over what it
    // shows, the item of a list typed by its letters, a box or a button clicked.
    void poe(QWidget* w, const QString& texto) {
        // campo reports a missing field with EXPECT and returns null; this is where the row stops
        // for it.
        ASSERT_NE(w, nullptr);
        // Turned to first, since a field on a hidden page can be neither clicked nor focused.
        mostraPaginas(w);
        if (auto* lista = qobject_cast<QComboBox*>(w)) {
            // The combo only needs focus for the typed letters to reach it. It is focused through
            // its page only when it does not already have focus.
            if (QApplication::focusWidget() != lista)
                ASSERT_NO_FATAL_FAILURE(mostraPaginaEFoca(janela, lista));
            // The letters select the item by the list's keyboard search. No Enter is sent: the
            // save key or Ok commits the choice.
            digita(texto);
            return;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // A disabled or hidden button ignores the click, so the check that follows would fail
            // with a less telling message.
            ASSERT_TRUE(b->isEnabled() && b->isVisible()) << b->text().toStdString();
            const bool antes = b->isChecked();
            clica(b, QPoint(6, b->height() / 2)); // on its mark, as a click on a box or a button is

            // A check box must change state. A radio button may already have been checked before
            // the click and stays checked, so it is exempt from this check.
            ASSERT_TRUE(b->isChecked() != antes || qobject_cast<QRadioButton*>(b)) << b->text().toStdString();
            // After the click, a radio button must be the checked one of its group.
            ASSERT_TRUE(b->isChecked()  || !qobject_cast<QRadioButton*>(b)) << b->text().toStdString();
            return;
        }
        // Any other field gets a click, then End and Shift+Home select all its text, so what is
        // typed replaces the text rather than adding to it.
        clica(w);
        tecla(Qt::Key_End);
        tecla(Qt::Key_Home, Qt::ShiftModifier);
        // An empty text clears the field: Delete removes the selected text. For masked fields only
        // the digits are typed; for example, "15032024" is read back as 2024-03-15.
        if (texto.isEmpty())
            tecla(Qt::Key_Delete);
        else
            digita(texto);
    }

    // The radio button captioned `texto` in the group `grupo`.
    QRadioButton* radio(const char* grupo, const QString& texto) {
        // Only radio buttons inside the group are searched, and the caption must match exactly, as
        // in "2 - Passivo".
        for (QRadioButton* b : campo(grupo)->findChildren<QRadioButton*>())
            if (b->text() == texto)
                return b;
        // The failure is recorded here and null is returned, so alteraRadio's ASSERT_NE ends the
        // row.
        ADD_FAILURE() << texto.toStdString();
        return nullptr;
    }

    // ---- The rows ---------------------------------------------------------------------

    using Campos = std::vector<std::pair<const char*, QString>>;
    // abandona and exclui check that ass_opr is 0 after leaving only while this is true. Niveis
    // sets it false.
    bool assinada = true; // the table keeps its rows' signatures (ass_opr)

    // Incluir, the fields typed in order, saved by `salva` (a key, or 0 for Ok);
    // then the card left with Sair when the window waits for the next one.
    void inclui(const Campos& campos, int salva = Qt::Key_PageDown) {
        clica(bt("&Incluir"));
        // Incluir must put the window in inclusion mode; otherwise the typed fields would go
        // nowhere.
        ASSERT_EQ(janela->Modo, u'i') << recados().toStdString();
        // Fields are given in the listed order, each clicked or focused in turn by poe, so the
        // focus ends on the last one when the save key is sent.
        for (const auto& [nome, texto] : campos)
            ASSERT_NO_FATAL_FAILURE(poe(campo(nome), texto)) << nome;
        // The save key goes to whatever holds the focus, which is the last field typed.
        salvaPor(salva);
        // After Page Down the window stays in 'i', waiting for the next row. Sair closes that
        // empty card so percorre finds the window out of editing. After Ok, Modo is already
        // something else and nothing more is clicked.
        if (janela->Modo == u'i')
            clica(bt("&Sair"));
    }
    void salvaPor(int salva) {
        // 0 stands for the Ok button, because no key has code 0. Any other value is sent as a key
        // press.
        if (salva)
            tecla(salva);
        else
            clica(bt("&Ok"));
    }
    // Alterar on `codigo`, the fields given their texts in order, saved by
    // `salva`; the column read back holds `guardado`.
    void altera(const QVariant& codigo, const Campos& campos, const QString& coluna, const QVariant& guardado,
                int salva = Qt::Key_PageDown) {
        // The row must be current before Alterar, because the window alters the grid's current
        // row.
        ASSERT_NO_FATAL_FAILURE(vaiPara(codigo));
        clica(bt("&Alterar"));
        ASSERT_EQ(janela->Modo, u'a') << recados().toStdString();
        for (const auto& [nome, texto] : campos)
            ASSERT_NO_FATAL_FAILURE(poe(campo(nome), texto)) << nome;
        salvaPor(salva);
        // Page Down and Ok on an altered card are both expected to return the window to browsing.
        EXPECT_EQ(janela->Modo, u'x') << recados().toStdString();
        // Compared as strings, so an integer such as 341 and a stored text both fit. Stored masks
        // keep their punctuation: "52998224725" typed into the CPF field reads back as
        // "529982247-25".
        EXPECT_EQ(lido(coluna, codigo).toString(), guardado.toString()) << recados().toStdString();
    }
    void altera(const QVariant& codigo, const char* nome, const QString& texto, const QString& coluna,
                const QVariant& guardado, int salva = Qt::Key_PageDown) {
        // A single field, wrapped as a one-element Campos.
        altera(codigo, Campos{{nome, texto}}, coluna, guardado, salva);
    }
    // Alterar, the field changed, then the card left by Sair (`esc`: by Esc):
    // nothing stored.
    void abandona(const QVariant& codigo, const char* nome, const QString& texto, const QString& coluna, bool esc) {
        // Read before Alterar, so the later comparison does not depend on what earlier rows
        // stored.
        const QVariant antes = lido(coluna, codigo);
        ASSERT_NO_FATAL_FAILURE(vaiPara(codigo));
        clica(bt("&Alterar"));
        ASSERT_EQ(janela->Modo, u'a') << recados().toStdString();
        ASSERT_NO_FATAL_FAILURE(poe(campo(nome), texto));
        // The typed text must have put the card into editing. Otherwise, Sair and Esc would leave
        // a card that was never changed, and the test would prove nothing.
        ASSERT_TRUE(janela->Editando());
        if (esc)
            tecla(Qt::Key_Escape);
        else
            clica(bt("&Sair"));
        EXPECT_EQ(janela->Modo, u'x') << recados().toStdString();
        // The whole QVariant is compared, type included, against the value read before.
        EXPECT_EQ(lido(coluna, codigo), antes);
        // Leaving without saving must return the row's signature to 0, as it was before Alterar.
        if (assinada)
            EXPECT_EQ(lido("ass_opr", codigo).toInt(), 0) << "the signature is given back";
    }
    // Excluir on `codigo`, its question answered `sim` or not.
    void exclui(const QVariant& codigo, bool sim) {
        ASSERT_NO_FATAL_FAILURE(vaiPara(codigo));
        // Counted before the click, so the No case can check that exactly these rows remain.
        const int antes = linhas(codigo);
        ASSERT_GT(antes, 0);
        // Queued before the click, because the question is asked during the click, as a dialog
        // that blocks until it is answered.
        mensagens.expect(sim ? msg::Answer::Yes : msg::Answer::No);
        clica(bt("&Excluir"));
        EXPECT_EQ(linhas(codigo), sim ? 0 : antes) << recados().toStdString();
        // Refusing the delete must also return the signature taken when the question was asked.
        if (!sim && assinada)
            EXPECT_EQ(lido("ass_opr", codigo).toInt(), 0) << "the signature is given back";
    }
    // Listar: the listing library's document holds `texto`.
    void lista(const QString& texto) {
        // The folder is emptied first, so the single document counted next can only come from this
        // Listar.
        QDir(pasta.file("listagens")).removeRecursively();
        clica(bt("&Listar"));
        const QStringList textos = listagens();
        // Exactly one document must appear. A failed Listar shows its messages instead.
        ASSERT_EQ(textos.size(), 1) << recados().toStdString();
        EXPECT_TRUE(textos.first().contains(texto)) << textos.first().toStdString();
    }
    // Localizar on the grid's column `coluna` (clicked first), `texto` typed
    // in its dialog: the grid stands on `codigo`.
    void localiza(int coluna, const QString& texto, const QVariant& codigo) {
        ui::TDB3DGrid* grade = janela->DBGrid1;
        // currentIndex().row() is -1 when the grid has no current cell; qMax makes that row 0 so
        // the click still lands on a cell.
        const int linha = qMax(0, grade->currentIndex().row());
        // Clicking a cell of the column chooses the column Localizar searches. For example, column
        // 1 of TbHis holds the descriptions, where "COM" finds code 2.
        clica(grade->viewport(), grade->visualRect(grade->model()->index(linha, coluna)).center());
        // Returns false when no locate dialog appeared for the button.
        EXPECT_TRUE(localizaPeloBotao(janela, texto)) << "no locate dialog";
        // The row found stays through the main window's activation steps.
        EXPECT_EQ(janela->tabela().field(chave).asString(), codigo.toString());
    }
    // The sort menu's item `legenda`: the grid's first row is `primeiro`.
    void ordena(const QString& legenda, const QVariant& primeiro) {
        QAction* item = nullptr;
        // Captions are compared without their '&'. If two captions matched, the last one would be
        // used.
        for (QAction* a : janela->Idx_Menu->actions())
            if (a->text().remove('&') == legenda)
                item = a;
        ASSERT_NE(item, nullptr) << legenda.toStdString();
        item->trigger();
        // Lets the reordering the action started finish before the cursor is moved.
        QApplication::processEvents();
        // first() goes to the first row under the new order; the key found there is the row that
        // sorts first.
        janela->tabela().first();
        EXPECT_EQ(janela->tabela().field(chave).asString(), primeiro.toString());
    }

    // ---- Companies -------------------------------------------------------------------

    // The working company's configuration changed as its window saves it.
    void configura(const std::function<void(ConfiguracaoEmpresa&)>& muda) {
        // The working company's own row in TbEmp, found by CodigoEmpresa.
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {CodigoEmpresa}));
        // cfg_emp is parsed into its flags, changed by muda, and written back as text by codifica.
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        muda(cfg);
        // Anything other than Granted means the row could not be edited, and nothing would be
        // stored.
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
        // Called only after the post, once cfg_emp holds the new text.
        AtualizaEmpresaDeTrabalho();
    }
    // Company 2, a branch of company 1 that keeps its registries in 1's
    // folder, made the working company.
    void trabalhaNaFilial() {
        // Called before the company table is touched, so no window stays open on the previous
        // company.
        fechaTodasCalado();
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        // Company 1's configuration is copied, so the branch has the same flags, including any set
        // earlier by configura.
        const QString cfg = emp.field("cfg_emp").asString();
        ASSERT_TRUE(emp.append());
        emp.field("cod_emp").setInteger(2);
        emp.field("nom_emp").setString("FILIAL");
        // Points the branch's head office at company 1. TemMatriz, checked below, depends on this
        // link.
        emp.field("mat_emp").setInteger(1);
        emp.field("cen_emp").setInteger(1);
        emp.field("cfg_emp").setString(cfg);
        ASSERT_TRUE(emp.post());
        // The cursor is placed back on the new branch after the post, before it becomes the
        // working company.
        ASSERT_TRUE(emp.locate("cod_emp", {2}));
        DefineEmpresaDeTrabalho(2, 1, empresa(2), empresa(1));
        // Must succeed before the branch's state is checked.
        ASSERT_TRUE(RecriaTabEmpresa());
        // Confirms that the program now treats the working company as a branch with a head office.
        ASSERT_TRUE(TemMatriz);
        pri->AtualizaMenus();
        // Messages from the switch are dropped, so they are not charged to the next window.
        mensagens.clear();
    }
};

// ---- The charts ---------------------------------------------------------------------

// The managerial chart: a synthetic and an analytic account altered (their
// description, the analytic one's side) and saved by Page Down and by Ok, in
// a company whose reduced codes are numbered and in a branch linked to its
// head office (the head office's account looked up by its field).
TEST_F(OperacoesDosCadastrosTest, PlanoGerencial) {
    // Three configuration flags are set before the window opens, so the window opens with them in
    // force.
    ASSERT_NO_FATAL_FAILURE(configura([](ConfiguracaoEmpresa& c) {
        c.defineMarcado(PosCfg::PCG, true);
        c.defineMarcado(PosCfg::GACR, true);
        c.defineMarcado(PosCfg::CRCE, true);
    }));
    // Three synthetic accounts (side 3) and two analytic accounts (side 0), with reduced codes 1
    // to 5. The next reduced code numbered is therefore 6, as the Incluir row checks.
    for (const auto& [codigo, reduzido, nome, lado] :
         std::vector<std::tuple<const char*, int, const char*, int>>{{"1.0.00.000", 1, "RECEITAS", 3},
                                                                     {"1.1.00.000", 2, "VENDAS", 3},
                                                                     {"1.1.01.000", 3, "MERCADORIAS", 3},
                                                                     {"1.1.01.001", 4, "A VISTA", 0},
                                                                     {"1.1.01.002", 5, "A PRAZO", 0}})
        sql("INSERT INTO TbPlaG (CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA) VALUES (:P0, :P1, :P2, :P3)",
            {codigo, reduzido, nome, lado});
    // The same three alterations are built with a suffix, so they run twice: once in the head
    // office (REDUZIDOS) and once in the branch (FILIAL). Each run stores different text, so the
    // branch's saves can be told apart from the head office's.
    const auto alteracoes = [this](const char* onde) -> std::vector<Operacao> {
        const QString sufixo = QString::fromLatin1(onde);
        return {
            {"Alterar: the synthetic account's description, Page Down",
             [=, this] {
                 altera("1.1.00.000", "Ed_Descricao", "VENDAS " + sufixo, "NOM_PLA", "VENDAS " + sufixo);
                 // Altering the synthetic account's description must leave its side at 3.
                 EXPECT_EQ(lido("TIP_PLA", "1.1.00.000").toInt(), 3);
             }},
            {"Alterar: the analytic account's description, Ok",
             [=, this] { altera("1.1.01.001", "Ed_Descricao", "A VISTA " + sufixo, "NOM_PLA", "A VISTA " + sufixo, 0); }},
            {"Alterar: the analytic account's side (a list)",
             [this] { altera("1.1.01.001", "Cb_Tipo", "Devedora", "TIP_PLA", 2); }},
        };
    };

    // The managerial chart is stored in the central folder, keyed by the structural code.
    abreCadastro("TForPlaG", DiretorioCentral, "TbPlaG", "CDE_PLA");
    std::vector<Operacao> operacoes = alteracoes("REDUZIDOS");
    const std::vector<Operacao> demais = {
        {"Incluir: an analytic account, its reduced code numbered",
         [this] {
             clica(bt("&Incluir"));
             ASSERT_EQ(janela->Modo, u'i');
             // The structural code is typed in two parts into the field that has the focus when
             // the card opens. The next line checks that it was stored as 1.1.01.003.
             digita("1.");
             digita("101003");
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(poe(campo("Ed_Descricao"), "A CONSIGNAR"));
             tecla(Qt::Key_PageDown);
             EXPECT_EQ(lido("NOM_PLA", "1.1.01.003").toString(), "A CONSIGNAR") << recados().toStdString();
             // 6 is the next reduced code after the seeded 1 to 5.
             EXPECT_EQ(lido("CDR_PLA", "1.1.01.003").toInt(), 6);
             // Page Down leaves the window in inclusion mode, so Sair is needed to end the row out
             // of editing.
             clica(bt("&Sair"));
         }},
        {"Sair while altering", [this] { abandona("1.1.01.002", "Ed_Descricao", "NADA", "NOM_PLA", false); }},
        {"Esc while altering", [this] { abandona("1.1.01.002", "Ed_Descricao", "NADA", "NOM_PLA", true); }},
        {"Listar", [this] { lista("A PRAZO"); }},
        {"Localizar by the description", [this] { localiza(2, "A PR", "1.1.01.002"); }},
        {"Sort menu: by the description", [this] { ordena("Descrição", "1.1.01.003"); }},
        {"Sort menu: by the structural code", [this] { ordena("Estrutural", "1.0.00.000"); }},
        {"Excluir answered No", [this] { exclui("1.1.01.003", false); }},
        {"Excluir answered Yes", [this] { exclui("1.1.01.003", true); }},
    };
    // The head office's alterations come first, then the other operations, in one sequence.
    operacoes.insert(operacoes.end(), demais.begin(), demais.end());
    ASSERT_NO_FATAL_FAILURE(percorre(operacoes));

    // A branch keeps the head office's chart: its accounts link to it.
    ASSERT_NO_FATAL_FAILURE(trabalhaNaFilial());
    // Opened again because trabalhaNaFilial closed every window before the switch.
    abreCadastro("TForPlaG", DiretorioCentral, "TbPlaG", "CDE_PLA");
    // In the branch, the window must also have the head office's chart open, since Ed_Matriz looks
    // accounts up in it.
    ASSERT_TRUE(qobject_cast<TJanelaPlano*>(janela)->matrizAberta());
    // The same three alterations again, now in the branch. They store the FILIAL texts.
    operacoes = alteracoes("FILIAL");
    operacoes.push_back({"Alterar: the head office's account (a code field), Page Down", [this] {
                             altera("1.1.01.002", "Ed_Matriz", "A VISTA FILIAL", "CVM_PLA", "1.1.01.001");
                         }});
    ASSERT_NO_FATAL_FAILURE(percorre(operacoes));
}

// ---- The accounting registries -----------------------------------------------------

// The chart accounts and histories the accounting pages' code fields look up.
#define CONTAS_E_HISTORICOS()                                                                              \
    do {                                                                                                   \
        lucroReal();                                                                                       \
        ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01.001", 11, "CAIXA"}, {"1.1.01.002", 12, "BANCO"}}));       \
        sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (5, 'PAGAMENTO'), (6, 'RECEBIMENTO')");          \
    } while (0)

TEST_F(OperacoesDosCadastrosTest, Historicos) {
    // Codes 1 and 2 exist before the window opens. Incluir adds 7, which later rows list, sort and
    // delete.
    sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (1, 'VENDA'), (2, 'COMPRA')");
    abreCadastro("TForHis", DiretorioCentral, "TbHis", "cod_his");
    // Sorted by description, the first row is 7, because "ALUGUEL" comes before "COMPRA" and
    // "VENDA A PRAZO". Sorted by code, the first is 1.
    percorre({
        {"Incluir", [this] {
             inclui({{"Ed_codigo", "7"}, {"Ed_Nome", "ALUGUEL"}});
             EXPECT_EQ(lido("nom_his", 7).toString(), "ALUGUEL") << recados().toStdString();
         }},
        {"Alterar: the description (plain text), Page Down", [this] { altera(1, "Ed_Nome", "VENDA A VISTA", "nom_his", "VENDA A VISTA"); }},
        {"Alterar: Ok", [this] { altera(1, "Ed_Nome", "VENDA A PRAZO", "nom_his", "VENDA A PRAZO", 0); }},
        {"Sair while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_his", false); }},
        {"Esc while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_his", true); }},
        {"Listar", [this] { lista("ALUGUEL"); }},
        {"Localizar by the description", [this] { localiza(1, "COM", 2); }},
        {"Sort menu: by the description", [this] { ordena("Descrição", 7); }},
        {"Sort menu: by the code", [this] { ordena("Código", 1); }},
        {"Excluir answered No", [this] { exclui(7, false); }},
        {"Excluir answered Yes", [this] { exclui(7, true); }},
    });
}

TEST_F(OperacoesDosCadastrosTest, CentrosDeCusto) {
    // Chart accounts with reduced codes 11 and 12, and histories 5 and 6, which the code fields
    // below are typed with.
    CONTAS_E_HISTORICOS();
    sql("INSERT INTO TbCen (cod_cen, nom_cen, dat_cen) VALUES ('ADM', 'ADMINISTRACAO', '2024-01-02'), "
        "('VEN', 'VENDAS', '2024-01-02')");
    abreCadastro("TForCent", DiretorioCentral, "TbCen", "cod_cen");
    // The account field takes the reduced code: 12 is stored as the structural 1.1.01.002. Sorted
    // by description, "DIRETORIA" (ADM) comes before "FABRICA" and "VENDAS", so ADM is first under
    // both orders.
    percorre({
        {"Incluir", [this] {
             // The date is typed as bare digits into its mask.
             inclui({{"Ed_Cod", "FAB"}, {"Ed_Desc", "FABRICA"}, {"Ed_DataCad", "10012024"}});
             EXPECT_EQ(lido("nom_cen", "FAB").toString(), "FABRICA") << recados().toStdString();
         }},
        {"Alterar: the description (plain text)", [this] { altera("ADM", "Ed_Desc", "DIRETORIA", "nom_cen", "DIRETORIA"); }},
        {"Alterar: the date (masked), Ok", [this] { altera("ADM", "Ed_DataCad", "15032024", "dat_cen", "2024-03-15", 0); }},
        {"Alterar: the account (a code field)", [this] { altera("ADM", "Ed_Conta", "12", "con_cen", "1.1.01.002"); }},
        {"Alterar: the history (a code field)", [this] { altera("ADM", "Ed_Historico", "6", "his_cen", 6); }},
        {"Sair while altering", [this] { abandona("VEN", "Ed_Desc", "NADA", "nom_cen", false); }},
        {"Esc while altering", [this] { abandona("VEN", "Ed_Desc", "NADA", "nom_cen", true); }},
        {"Listar", [this] { lista("FABRICA"); }},
        {"Localizar by the description", [this] { localiza(1, "VEN", "VEN"); }},
        {"Sort menu: by the description", [this] { ordena("Descrição", "ADM"); }},
        {"Sort menu: by the code", [this] { ordena("Código", "ADM"); }},
        {"Excluir answered No", [this] { exclui("FAB", false); }},
        {"Excluir answered Yes", [this] { exclui("FAB", true); }},
    });
}

TEST_F(OperacoesDosCadastrosTest, Contadores) {
    // The accountants' table lives in the system folder, not the central one, so both the seed and
    // the reads use sistema().
    testsupport::executaSql(sistema(), "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (1, 'ANA CONTADORA'), "
                                       "(2, 'BRUNO CONTADOR')");
    abreCadastro("TForCtd", sistema(), "TbCtd", "cod_ctd");
    percorre({
        {"Incluir", [this] {
             // Only the name is typed. The code is given by the window, so the new row is found by
             // its name.
             inclui({{"Ed_Nome", "CARLA PERITA"}});
             EXPECT_EQ(testsupport::valorSql(sistema(), "SELECT COUNT(*) FROM TbCtd WHERE nom_ctd = 'CARLA PERITA'").toInt(), 1)
                 << recados().toStdString();
         }},
        {"Alterar: the name (plain text)", [this] { altera(1, "Ed_Nome", "ANA MARIA", "nom_ctd", "ANA MARIA"); }},
        {"Alterar: the CPF (masked), Ok", [this] { altera(1, "Ed_Cpf", "52998224725", "cpf_ctd", "529982247-25", 0); }},
        // Page Down has no action on the phone and the list: Ok saves.
        {"Alterar: the telephone (masked)", [this] { altera(1, "Ed_Fone", "1133334444", "fon_ctd", "(11)3333-4444", 0); }},
        {"Alterar: the qualification (a list)", [this] {
             // Saved with Ok, because of the comment above on Page Down and the list.
             altera(1, "CbAssinRepres", "900", "tqa_ctd", 15, 0);
         }},
        {"Sair while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_ctd", false); }},
        {"Esc while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_ctd", true); }},
        {"Listar", [this] { lista("BRUNO CONTADOR"); }},
        {"Localizar by the name", [this] { localiza(1, "BRU", 2); }},
        {"Excluir answered No", [this] { exclui(2, false); }},
        {"Excluir answered Yes", [this] { exclui(2, true); }},
    });
}

TEST_F(OperacoesDosCadastrosTest, Bancos) {
    CONTAS_E_HISTORICOS();
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'BANCO UM', 1, 'C'), "
        "(2, 'BANCO DOIS', 2, 'C')");
    abreCadastro("TForBan", DiretorioCentral, "TbBan", "cod_ban");
    // Sorted by name, the first row is 2, because "BANCO DOIS" comes before "BANCO PRIMEIRO" and
    // "BANCO SETE".
    percorre({
        {"Incluir", [this] {
             // The code, name and number are typed. The type is left at whatever the card starts
             // with.
             inclui({{"Ed_codigo", "7"}, {"Ed_Nome", "BANCO SETE"}, {"Ed_Num", "237"}});
             EXPECT_EQ(lido("nom_ban", 7).toString(), "BANCO SETE") << recados().toStdString();
             // The bank's number is stored as a number, so it is read back as 237.
             EXPECT_EQ(lido("num_ban", 7).toInt(), 237);
             // The type was never typed, yet "C" is stored for it.
             EXPECT_EQ(lido("tip_ban", 7).toString(), "C");
         }},
        {"Alterar: the name (plain text)", [this] { altera(1, "Ed_Nome", "BANCO PRIMEIRO", "nom_ban", "BANCO PRIMEIRO"); }},
        {"Alterar: the bank's number (numeric), Ok", [this] { altera(1, "Ed_Num", "341", "num_ban", 341, 0); }},
        {"Alterar: the type (a list)", [this] { altera(1, "Cb_Tipo", "P", "tip_ban", "P"); }},
        {"Alterar: the normal account (a code field)", [this] { altera(1, "Ed_ContaNormal", "11", "ccn_ban", "1.1.01.001"); }},
        {"Alterar: the normal history (a code field)", [this] { altera(1, "Ed_HistoricoNormal", "5", "hpn_ban", 5); }},
        {"Sair while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_ban", false); }},
        {"Esc while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_ban", true); }},
        {"Listar", [this] { lista("BANCO SETE"); }},
        {"Localizar by the name", [this] { localiza(1, "BANCO D", 2); }},
        {"Sort menu: by the name", [this] { ordena("Nome", 2); }},
        {"Sort menu: by the code", [this] { ordena("Código", 1); }},
        {"Excluir answered No", [this] { exclui(7, false); }},
        {"Excluir answered Yes", [this] { exclui(7, true); }},
    });
}

TEST_F(OperacoesDosCadastrosTest, ReceitasEDespesas) {
    CONTAS_E_HISTORICOS();
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, d_c_ReD, e_s_ReD) VALUES (1, 'ALUGUEL', 'D', 'S'), "
        "(2, 'VENDAS', 'C', 'E')");
    abreCadastro("TForReD", DiretorioCentral, "TbReD", "cod_ReD");
    // Sorted by description, "ALUGUEL LOJA" (1) comes before "ENERGIA" and "VENDAS", so 1 is first
    // under both orders.
    percorre({
        {"Incluir", [this] {
             // No code is typed. The money field takes dots as thousands separators and a comma as
             // the decimal separator.
             inclui({{"Ed_Nome", "ENERGIA"}, {"ED_VALOR", "1.234,56"}});
             // The new row is read by code 3, the next one after the seeded 1 and 2, so the window
             // numbered it.
             EXPECT_EQ(lido("nom_ReD", 3).toString(), "ENERGIA") << recados().toStdString();
             // "1.234,56" is stored as 1234.56.
             EXPECT_DOUBLE_EQ(lido("val_ReD", 3).toDouble(), 1234.56);
         }},
        {"Alterar: the description (plain text)", [this] { altera(1, "Ed_Nome", "ALUGUEL LOJA", "nom_ReD", "ALUGUEL LOJA"); }},
        {"Alterar: the suggested value (money), Ok", [this] { altera(1, "ED_VALOR", "1500,25", "val_ReD", 1500.25, 0); }},
        {"Alterar: the entry's side (a list)", [this] { altera(1, "Cb_DC", "C", "d_c_ReD", "C"); }},
        {"Alterar: the standard history (a code field)", [this] { altera(1, "Ed_HisPadrao", "5", "His_ReD", 5); }},
        {"Alterar: the normal account (a code field)", [this] { altera(1, "Ed_ContaNormal", "12", "ccn_red", "1.1.01.002"); }},
        {"Sair while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_ReD", false); }},
        {"Esc while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_ReD", true); }},
        {"Listar", [this] { lista("ENERGIA"); }},
        {"Localizar by the description", [this] { localiza(1, "VEN", 2); }},
        {"Sort menu: by the description", [this] { ordena("Descrição", 1); }},
        {"Sort menu: by the code", [this] { ordena("Código", 1); }},
        {"Excluir answered No", [this] { exclui(3, false); }},
        {"Excluir answered Yes", [this] { exclui(3, true); }},
    });
}

// ---- Operators and levels ----------------------------------------------------------

TEST_F(OperacoesDosCadastrosTest, Operadores) {
    abreCadastro("TForOpr", sistema(), "TbOpr", "cod_opr");
    // The stored sen_opr is checked through senhas::confere against the typed text, rather than by
    // equality.
    const auto senha = [this](int codigo, const char* digitada) {
        return senhas::confere(digitada, lido("sen_opr", codigo).toString());
    };
    percorre({
        {"Incluir", [&, this] {
             // Saved with Ok. The level field is the last one typed.
             inclui({{"Ed_Nome", "BIA"}, {"Ed_Departamento", "FISCAL"}, {"Ed_Nascimento", "15031990"},
                     {"Ed_Senha", "B2"}, {"Ed_Nivel", "0"}},
                    0);
             const QVariant bia = testsupport::valorSql(sistema(), "SELECT cod_opr FROM TbOpr WHERE nom_opr = 'BIA'");
             ASSERT_TRUE(bia.isValid()) << recados().toStdString();
             // Code 2 means a single operator, code 1, was already there. Later rows sort and
             // locate with that in mind.
             EXPECT_EQ(bia.toInt(), 2);
             EXPECT_EQ(lido("dep_opr", 2).toString(), "FISCAL");
             // The birth date typed as "15031990" is stored as 1990-03-15.
             EXPECT_EQ(lido("nas_opr", 2).toString(), "1990-03-15");
             EXPECT_TRUE(senha(2, "B2"));
         }},
        {"Alterar: the department (plain text)", [this] {
             // Every Alterar except the password's own also types the current password "B2" along
             // with the field it changes.
             altera(2, {{"Ed_Departamento", "CONTABIL"}, {"Ed_Senha", "B2"}}, "dep_opr", "CONTABIL");
         }},
        {"Alterar: the birth date (masked), Ok", [this] {
             altera(2, {{"Ed_Nascimento", "01021985"}, {"Ed_Senha", "B2"}}, "nas_opr", "1985-02-01", 0);
         }},
        {"Alterar: the password", [&, this] {
             // The name is checked as unchanged; the next line checks that the new password was
             // stored.
             altera(2, {{"Ed_Senha", "C3"}}, "nom_opr", "BIA");
             EXPECT_TRUE(senha(2, "C3"));
         }},
        {"Alterar: the level (numeric)", [this] {
             // A level 3 row is inserted into TbNiv first, so the level typed next exists.
             testsupport::executaSql(sistema(), "INSERT INTO TbNiv (num_niv, cod_niv, mod_niv, ace_niv) "
                                                "VALUES (9001, 3, 'CAD_CLI', 'SSSS')");
             altera(2, {{"Ed_Senha", "C3"}, {"Ed_Nivel", "3"}}, "niv_opr", 3);
         }},
        {"Sair while altering", [this] { abandona(2, "Ed_Departamento", "NADA", "dep_opr", false); }},
        {"Esc while altering", [this] { abandona(2, "Ed_Departamento", "NADA", "dep_opr", true); }},
        {"Listar", [this] { lista("BIA"); }},
        {"Localizar by the name", [this] { localiza(1, "BI", 2); }},
        {"Sort menu: by the code", [this] { ordena("Código", 1); }},
        {"Sort menu: by the name", [this] { ordena("Nome", 2); }},
        {"Excluir answered No", [this] { exclui(2, false); }},
        {"Excluir answered Yes", [this] { exclui(2, true); }},
    });
}

TEST_F(OperacoesDosCadastrosTest, Niveis) {
    abreCadastro("TForNiv", sistema(), "TbNiv", "cod_niv");
    // TbNiv's rows are not checked for ass_opr, so abandona and exclui skip that check.
    assinada = false;
    auto* niv = static_cast<TForNiv*>(janela);
    // ace_niv holds one S or N per right column, 1 to 4. For example, "NSSS" means only the first
    // right was denied.
    const auto direitos = [](int nivel, const char* modulo) {
        return testsupport::valorSql(PastaSistema(), "SELECT ace_niv FROM TbNiv WHERE cod_niv = :P0 AND mod_niv = :P1",
                                     {nivel, modulo})
            .toString();
    };
    // The grid's cell of `modulo` and the right `coluna` (1 Inclusão ... 4 Pesquisa), clicked.
    const auto celula = [niv](const char* modulo, int coluna) {
        // Rows are found by the module name held in column 5. The item can be null, which the next
        // line checks before reading its text.
        for (int r = 0; r < niv->Grade->rowCount(); ++r)
            if (niv->Grade->item(r, 5) && niv->Grade->item(r, 5)->text() == modulo) {
                const QModelIndex i = niv->Grade->model()->index(r, coluna);
                niv->Grade->scrollTo(i);
                // The click makes that right's cell current, so the "N" typed next goes into it.
                clica(niv->Grade->viewport(), niv->Grade->visualRect(i).center());
                return;
            }
        // A missing module is recorded without stopping; the typed "N" then goes to whatever cell
        // is current.
        ADD_FAILURE() << "no row " << modulo;
    };
    percorre({
        {"Incluir: the level, a right typed in the grid, Ok", [&, this] {
             clica(bt("&Incluir"));
             ASSERT_EQ(janela->Modo, u'i');
             // The level's code is typed into the box that has the focus when the card opens.
             // Return leaves the box.
             digita("3");
             tecla(Qt::Key_Return);
             celula("CAD_HIS", 1);
             digita("N");
             clica(bt("&Ok"));
             // Only column 1 of CAD_HIS was set to N, so it reads "NSSS".
             EXPECT_EQ(direitos(3, "CAD_HIS"), "NSSS") << recados().toStdString();
             // A module left untouched in the grid is stored with every right granted.
             EXPECT_EQ(direitos(3, "CAD_CLI"), "SSSS");
             clica(bt("&Sair"));
         }},
        {"Incluir: the level saved from its box by Page Down", [&, this] {
             // Here no cell is typed. Page Down from the level box saves the new level with every
             // right set to S.
             clica(bt("&Incluir"));
             digita("4");
             tecla(Qt::Key_PageDown);
             EXPECT_EQ(direitos(4, "CAD_HIS"), "SSSS") << recados().toStdString();
             clica(bt("&Sair"));
         }},
        {"Alterar: a right (S/N cell), Ok", [&, this] {
             ASSERT_NO_FATAL_FAILURE(vaiPara(3));
             clica(bt("&Alterar"));
             ASSERT_EQ(janela->Modo, u'a');
             celula("CAD_CLI", 2);
             digita("N");
             clica(bt("&Ok"));
             // Column 2 of CAD_CLI for level 3 set to N: "SSSS" becomes "SNSS".
             EXPECT_EQ(direitos(3, "CAD_CLI"), "SNSS") << recados().toStdString();
         }},
        {"Sair while altering", [&, this] {
             ASSERT_NO_FATAL_FAILURE(vaiPara(3));
             clica(bt("&Alterar"));
             celula("CAD_CLI", 4);
             digita("N");
             clica(bt("&Sair"));
             // The N typed in column 4 is dropped by Sair, so the rights are still those saved by
             // the previous row.
             EXPECT_EQ(direitos(3, "CAD_CLI"), "SNSS");
         }},
        {"Esc while altering", [&, this] {
             ASSERT_NO_FATAL_FAILURE(vaiPara(3));
             clica(bt("&Alterar"));
             celula("CAD_CLI", 4);
             digita("N");
             tecla(Qt::Key_Escape);
             EXPECT_EQ(direitos(3, "CAD_CLI"), "SNSS");
         }},
        {"Listar", [this] { lista("4"); }},
        {"Localizar by the level", [this] { localiza(0, "4", 4); }},
        {"Excluir answered No", [this] { exclui(4, false); }},
        {"Excluir answered Yes", [this] { exclui(4, true); }},
    });
}

// The chart of accounts: an analytic account's fields of each kind altered,
// in a company whose reduced codes are numbered.
TEST_F(OperacoesDosCadastrosTest, PlanoDeContas) {
    ASSERT_NO_FATAL_FAILURE(configura([](ConfiguracaoEmpresa& c) {
        c.defineMarcado(PosCfg::PCG, true);
        c.defineMarcado(PosCfg::GACR, true);
    }));
    // Synthetic accounts have reduced code 0 and side 3; analytic accounts have 1 and 2 and side
    // 0. Every account starts with nature 1 and MANAD nature 1.
    for (const auto& [codigo, reduzido, nome] : std::vector<std::tuple<const char*, int, const char*>>{
             {"1.0.00.000", 0, "ATIVO"}, {"1.1.00.000", 0, "CIRCULANTE"}, {"1.1.01.000", 0, "DISPONIVEL"},
             {"1.1.01.001", 1, "CAIXA"}, {"1.1.01.002", 2, "BANCOS"}})
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA, IND_PLA, MAD_PLA) VALUES (:P0, :P1, :P2, :P3, 1, 1)",
            {codigo, reduzido, nome, reduzido ? 0 : 3});
    // A managerial account with reduced code 7, which Ed_Gerencial is later typed with. It is
    // stored as PLAG_PLA 1.1.01.001.
    sql("INSERT INTO TbPlaG (CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA) VALUES ('1.1.01.001', 7, 'DISPONIVEL GERENCIAL', 0)");
    abreCadastro("TForPla", DiretorioCentral, "TbPla", "CDE_PLA");
    const auto alteraRadio = [this](const char* grupo, const QString& texto, const QString& coluna, int guardado) {
        // Every radio row alters account 1.1.01.001.
        ASSERT_NO_FATAL_FAILURE(vaiPara("1.1.01.001"));
        clica(bt("&Alterar"));
        ASSERT_EQ(janela->Modo, u'a');
        QRadioButton* b = radio(grupo, texto);
        ASSERT_NE(b, nullptr);
        // The text is empty, because poe only clicks a button. The click lands on the radio's
        // mark.
        ASSERT_NO_FATAL_FAILURE(poe(b, {}));
        tecla(Qt::Key_PageDown);
        EXPECT_EQ(janela->Modo, u'x') << recados().toStdString();
        EXPECT_EQ(lido(coluna, "1.1.01.001").toInt(), guardado) << recados().toStdString();
    };
    percorre({
        {"Incluir: an analytic account, its reduced code numbered", [this] {
             clica(bt("&Incluir"));
             ASSERT_EQ(janela->Modo, u'i');
             digita("1.");
             digita("101003");
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(poe(campo("Ed_Descricao"), "APLICACOES"));
             tecla(Qt::Key_PageDown);
             EXPECT_EQ(lido("NOM_PLA", "1.1.01.003").toString(), "APLICACOES") << recados().toStdString();
             // 3 is the next reduced code after the analytic 1 and 2. The synthetic accounts' 0
             // does not count.
             EXPECT_EQ(lido("CDR_PLA", "1.1.01.003").toInt(), 3);
             // The new account takes nature 1 from its group. The synthetic accounts above it were
             // seeded with 1.
             EXPECT_EQ(lido("IND_PLA", "1.1.01.003").toInt(), 1) << "the group's nature";
             clica(bt("&Sair"));
         }},
        {"Alterar: the description (plain text), Page Down",
         [this] { altera("1.1.01.001", "Ed_Descricao", "CAIXA GERAL", "NOM_PLA", "CAIXA GERAL"); }},
        {"Alterar: the side (a list), Ok", [this] { altera("1.1.01.001", "Cb_Tipo", "Devedora", "TIP_PLA", 2, 0); }},
        {"Alterar: the nature (a radio group)", [&] { alteraRadio("Rg_IndNat", "2 - Passivo", "IND_PLA", 2); }},
        {"Alterar: the MANAD nature (a radio group on its page)",
         [&] { alteraRadio("Rg_IndNatManad", "5 - Receita", "MAD_PLA", 5); }},
        {"Alterar: the date (masked, on its page)",
         [this] { altera("1.1.01.001", "Ed_Data", "05022024", "DAT_PLA", "2024-02-05"); }},
        {"Alterar: the managerial account (a code field)",
         [this] { altera("1.1.01.001", "Ed_Gerencial", "7", "PLAG_PLA", "1.1.01.001"); }},
        {"Sair while altering", [this] { abandona("1.1.01.002", "Ed_Descricao", "NADA", "NOM_PLA", false); }},
        {"Esc while altering", [this] { abandona("1.1.01.002", "Ed_Descricao", "NADA", "NOM_PLA", true); }},
        {"Listar", [this] { lista("APLICACOES"); }},
        {"Localizar by the description", [this] { localiza(3, "BAN", "1.1.01.002"); }},
        {"Sort menu: by the description", [this] { ordena("Descrição", "1.1.01.003"); }},
        {"Sort menu: by the structural code", [this] { ordena("Estrutural", "1.0.00.000"); }},
        {"Excluir answered No", [this] { exclui("1.1.01.003", false); }},
        {"Excluir answered Yes", [this] { exclui("1.1.01.003", true); }},
    });
}

// The company window, on a branch linked to its head office: a field of
// each kind altered on the branch's card.
TEST_F(OperacoesDosCadastrosTest, Empresas) {
    // The window is opened while the branch, company 2, is the working company. The branch's card
    // is the one altered.
    ASSERT_NO_FATAL_FAILURE(trabalhaNaFilial());
    // Accountant 4, which Ed_Contabilista is typed with below.
    testsupport::executaSql(sistema(), "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (4, 'ANA CONTADORA')");
    // Company 3 exists only so the Excluir rows have a company to delete that is neither the
    // working company nor its head office.
    cadastraEmpresaComPasta(3, "EXTINTA");
    // TbEmp is read from the system folder, keyed by cod_emp.
    abreCadastro("TForEmp", sistema(), "TbEmp", "cod_emp");
    // The "head office kept" row changes only the name and then reads mat_emp, checking that
    // saving the branch's card leaves its link to company 1 in place.
    percorre({
        {"Alterar: the name (plain text), Page Down", [this] { altera(2, "Ed_Nome", "FILIAL SUL", "nom_emp", "FILIAL SUL"); }},
        {"Alterar: the postal code (masked), Ok", [this] { altera(2, "Ed_Cep", "01310100", "cep_emp", "01310-100", 0); }},
        {"Alterar: the freight value (money)", [this] { altera(2, "Ed_ValFre", "1.234,50", "vlf_emp", 1234.5, 0); }},
        {"Alterar: the Board of Trade's date (date)",
         [this] { altera(2, "Ed_DataJunta", "03042020", "djc_emp", "2020-04-03", 0); }},
        {"Alterar: the DARF's period (a radio button)", [this] { altera(2, "Rb_Anual", "", "pma_emp", "A", 0); }},
        {"Alterar: the managerial chart in use (a check box)", [this] {
             // Read before the click, so the check passes whichever state the flag started in.
             const bool antes = ConfiguracaoEmpresa(lido("cfg_emp", 2).toString()).usaPlanoGerencial();
             ASSERT_NO_FATAL_FAILURE(vaiPara(2));
             clica(bt("&Alterar"));
             ASSERT_EQ(janela->Modo, u'a');
             // An empty text is passed because a check box is only clicked.
             ASSERT_NO_FATAL_FAILURE(poe(campo("CB_PCG"), ""));
             clica(bt("&Ok"));
             EXPECT_EQ(janela->Modo, u'x') << recados().toStdString();
             // The click must flip the flag stored in cfg_emp.
             EXPECT_EQ(ConfiguracaoEmpresa(lido("cfg_emp", 2).toString()).usaPlanoGerencial(), !antes);
         }},
        {"Alterar: the accountant (a code field)", [this] { altera(2, "Ed_Contabilista", "4", "ctd_emp", 4, 0); }},
        {"Alterar: the head office (a code field) kept", [this] { altera(2, "Ed_Nome", "FILIAL NORTE", "mat_emp", 1, 0); }},
        {"Sair while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_emp", false); }},
        {"Esc while altering", [this] { abandona(2, "Ed_Nome", "NADA", "nom_emp", true); }},
        {"Listar", [this] { lista("FILIAL NORTE"); }},
        {"Localizar by the name", [this] { localiza(1, "FIL", 2); }},
        {"Sort menu: by the name", [this] { ordena("Nome", 1); }},
        {"Sort menu: by the code", [this] { ordena("Código", 1); }},
        {"Excluir answered No", [this] { exclui(3, false); }},
        {"Excluir answered Yes", [this] { exclui(3, true); }},
    });
}

} // namespace
