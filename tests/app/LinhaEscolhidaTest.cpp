// The row the operator chose is the one every check of an operation reads,
// and the one his grid still shows after every box, dialog and lookup: the
// operators' registry with the operator at work in it (the main window's
// activation reads his row when a box over it closes), Localizar there, the
// accountants' registry while the company window looks an accountant up,
// the suppliers' registry while the client window looks a supplier up.

#include "tests/app/ComJanelaPrincipal.h"

#include "admin/ui/UniOpr.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/MaskEdit.h"


#include <tuple>
#include <vector>

namespace {

class LinhaEscolhidaTest : public ComJanelaPrincipal {
protected:
    // The grid's row whose column `coluna` reads `texto`; -1 when none does.
    static int linhaDe(ui::TDB3DGrid* grade, int coluna, const QString& texto) {
        QAbstractItemModel* m = grade->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, coluna).data().toString().trimmed() == texto)
                return r;
        return -1;
    }
    // A click on the grid's row showing `texto` in `coluna`, as the operator chooses it.
    static void escolhe(TCadastroBase* janela, int coluna, const QString& texto) {
        ui::TDB3DGrid* grade = janela->DBGrid1;
        grade->gridModel()->syncFromCursor();
        QApplication::processEvents();
        const int linha = linhaDe(grade, coluna, texto);
        ASSERT_GE(linha, 0) << texto.toStdString();
        clica(grade->viewport(), grade->visualRect(grade->model()->index(linha, coluna)).center());
        ASSERT_EQ(grade->currentIndex().row(), linha);
    }
    // What the grid shows as its current row, in `coluna`, and the key its
    // table stands on: the two must name the row chosen.
    static std::string naGrade(TCadastroBase* janela, int coluna) {
        ui::TDB3DGrid* grade = janela->DBGrid1;
        QApplication::processEvents();
        const QModelIndex atual = grade->currentIndex();
        return atual.isValid() ? grade->model()->index(atual.row(), coluna).data().toString().trimmed().toStdString()
                               : "(none)";
    }
    static std::string naTabela(TCadastroBase* janela, const char* campo) {
        return janela->tabela().field(QString::fromLatin1(campo)).asString().trimmed().toStdString();
    }
    std::string recados() const { return mensagens.texts().join("|").toStdString(); }
    static std::string lista(const QStringList& l) { return l.join("|").toStdString(); }
    void operador(int codigo, const char* nome, int nivel) {
        testsupport::executaSql(sistema(),
                                "INSERT INTO TbOpr (cod_opr, nom_opr, niv_opr, dep_opr, ass_opr) "
                                "VALUES (:P0, :P1, :P2, 'FISCAL', 0)",
                                {codigo, nome, nivel});
    }
    std::string operadores() {
        QStringList nomes;
        db::Query q;
        q.setDatabaseName(sistema());
        q.setSql("SELECT nom_opr FROM TbOpr ORDER BY cod_opr");
        q.open();
        for (q.first(); !q.eof(); q.next())
            nomes << q.field(0).asString();
        return lista(nomes);
    }
    TCadastroBase* abreOperadores() {
        auto* w = qobject_cast<TCadastroBase*>(abre("TForOpr"));
        EXPECT_NE(w, nullptr);
        mensagens.clear();
        return w;
    }
    // Locate's dialog answered with `texto` once it is open and active, as the
    // operator types into it: the dialog has taken the activation by then, so
    // its closing gives it back to the main window.
    void localiza(TCadastroBase* janela, int coluna, const QString& texto) {
        ASSERT_NO_FATAL_FAILURE(escolhe(janela, coluna, QString::fromStdString(naGrade(janela, coluna))));
        EXPECT_TRUE(localizaPeloBotao(janela, texto)) << "no locate dialog";
    }
};

// ---- Deleting an operator ---------------------------------------------------------------

struct Exclusao {
    const char* caso;
    std::vector<std::pair<const char*, int>> outros; // besides ZUVARU (1, level 0, at work)
    const char* escolhido;
    std::vector<msg::Answer> respostas;
    QStringList recados;
    QStringList ficam; // the operators TbOpr holds afterwards
};

TEST_F(LinhaEscolhidaTest, ExclusaoDeOperadorLeALinhaEscolhida) {
    const QString confirma = "Deseja realmente excluir o operador?";
    const QString nivelZero = "Atenção: O operador é de nível 0. Confirma?";
    const QString ultimo = "Este é o único operador de nível 0. Operação impossível!";
    using A = msg::Answer;
    const std::vector<Exclusao> casos = {
        {"a level-3 operator, one level-0 left", {{"BIA", 3}}, "BIA", {A::Yes}, {confirma}, {"ZUVARU"}},
        {"a level-3 operator beside two level-0", {{"BIA", 3}, {"CAIO", 0}}, "BIA", {A::Yes}, {confirma},
         {"ZUVARU", "CAIO"}},
        {"a level-0 operator beside another", {{"BIA", 3}, {"CAIO", 0}}, "CAIO", {A::Yes, A::Yes},
         {confirma, nivelZero}, {"ZUVARU", "BIA"}},
        {"a level-0 operator, the question answered No", {{"BIA", 3}, {"CAIO", 0}}, "CAIO", {A::Yes, A::No},
         {confirma, nivelZero}, {"ZUVARU", "BIA", "CAIO"}},
        {"the last level-0 operator", {{"BIA", 3}}, "ZUVARU", {}, {ultimo}, {"ZUVARU", "BIA"}},
    };
    for (const Exclusao& c : casos) {
        SCOPED_TRACE(c.caso);
        fechaTodasCalado();
        testsupport::executaSql(sistema(), "DELETE FROM TbOpr WHERE cod_opr <> 1");
        int codigo = 2;
        for (const auto& [nome, nivel] : c.outros)
            operador(codigo++, nome, nivel);
        TCadastroBase* w = abreOperadores();
        ASSERT_NE(w, nullptr);
        ASSERT_NO_FATAL_FAILURE(escolhe(w, 1, c.escolhido));
        for (A a : c.respostas)
            mensagens.expect(a);
        clica(botao(w, "&Excluir"));
        EXPECT_EQ(recados(), lista(c.recados));
        EXPECT_EQ(mensagens.pendingAnswers(), 0);
        EXPECT_EQ(operadores(), lista(c.ficam));
        EXPECT_TRUE(!w->Editando() && w->Modo != u'e');
        EXPECT_EQ(QApplication::focusWidget(), w->DBGrid1) << nomeDoFoco().toStdString();
        if (c.ficam.contains(c.escolhido)) {
            EXPECT_EQ(naGrade(w, 1), c.escolhido);
            EXPECT_EQ(naTabela(w, "nom_opr"), c.escolhido);
        }
    }
}

// ---- Locate -----------------------------------------------------------------------------

TEST_F(LinhaEscolhidaTest, LocalizarEmOperadoresPara) {
    operador(2, "BIA", 3);
    operador(3, "CAIO", 0);
    TCadastroBase* w = abreOperadores();
    ASSERT_NE(w, nullptr);
    const struct {
        int coluna;
        const char* digitado;
        const char* nome;
    } casos[] = {{1, "BI", "BIA"}, {1, "CA", "CAIO"}, {0, "2", "BIA"}, {1, "ZU", "ZUVARU"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        mensagens.clear();
        ASSERT_NO_FATAL_FAILURE(localiza(w, c.coluna, c.digitado));
        EXPECT_EQ(recados(), "");
        EXPECT_EQ(naTabela(w, "nom_opr"), c.nome);
        EXPECT_EQ(naGrade(w, 1), c.nome);
        EXPECT_EQ(QApplication::focusWidget(), w->DBGrid1) << nomeDoFoco().toStdString();
        // Another box over the window leaves the row where Locate put it.
        mensagens.expect(msg::Answer::No);
        clica(botao(w, "&Excluir"));
        EXPECT_EQ(naTabela(w, "nom_opr"), c.nome);
        EXPECT_EQ(naGrade(w, 1), c.nome);
    }
}

// ---- Two windows on one shared table ----------------------------------------------------

TEST_F(LinhaEscolhidaTest, OperadoresComCaixaAberta) {
    operador(2, "BIA", 3);
    TCadastroBase* w = abreOperadores();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(escolhe(w, 1, "BIA"));
    // A box of the window's own, answered No, then windows that read the
    // operator at work (the period, the phrases' switch, the access
    // override) opened and closed over it.
    mensagens.expect(msg::Answer::No);
    clica(botao(w, "&Excluir"));
    EXPECT_EQ(recados(), "Deseja realmente excluir o operador?");
    EXPECT_EQ(naGrade(w, 1), "BIA");
    EXPECT_EQ(naTabela(w, "nom_opr"), "BIA");
    for (const char* classe : {"TForPer", "TForPerso"}) {
        SCOPED_TRACE(classe);
        QWidget* outra = abre(classe);
        ASSERT_NE(outra, nullptr);
        fecha(outra);
        abre("TForOpr");
        EXPECT_EQ(naGrade(w, 1), "BIA");
        EXPECT_EQ(naTabela(w, "nom_opr"), "BIA");
    }
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    clica(botao(w, "&Excluir"));
    EXPECT_EQ(recados(), "Deseja realmente excluir o operador?");
    EXPECT_EQ(operadores(), "ZUVARU");
}

TEST_F(LinhaEscolhidaTest, ContadoresComAProcuraDaEmpresa) {
    for (const auto& [codigo, nome] : std::vector<std::pair<int, const char*>>{{1, "ANA"}, {2, "BETO"}, {3, "CELIA"}})
        testsupport::executaSql(sistema(), "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (:P0, :P1)", {codigo, nome});
    testsupport::executaSql(sistema(), "UPDATE TbEmp SET ctd_emp = 3 WHERE cod_emp = 1");
    auto* ctd = qobject_cast<TCadastroBase*>(abre("TForCtd"));
    ASSERT_NE(ctd, nullptr);
    ASSERT_NO_FATAL_FAILURE(escolhe(ctd, 1, "ANA"));

    auto* emp = qobject_cast<TCadastroBase*>(abre("TForEmp"));
    ASSERT_NE(emp, nullptr);
    const auto voltaAosContadores = [&](const char* passo) {
        SCOPED_TRACE(passo);
        abre("TForCtd");
        EXPECT_EQ(naGrade(ctd, 1), "ANA");
        EXPECT_EQ(naTabela(ctd, "nom_ctd"), "ANA");
        abre("TForEmp");
    };
    // The company's card shows its accountant (CELIA) by name.
    clicaAba(emp->Pagina, aba(emp->Pagina, "Ficha"));
    auto* campo = emp->findChild<ui::CodeEdit*>("Ed_Contabilista");
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->text().trimmed(), "CELIA");
    voltaAosContadores("the card shown");
    // Altered: BETO typed by code and looked up.
    clica(botao(emp, "&Alterar"));
    ASSERT_EQ(emp->Modo, u'a') << recados();
    clicaAba(emp->Pagina, aba(emp->Pagina, "Ficha"));
    ASSERT_NO_FATAL_FAILURE(mostraPaginaEFoca(emp, campo));
    clica(campo); // shows the held code
    tecla(Qt::Key_End);
    for (int i = 0; i < 40 && !campo->text().isEmpty(); ++i)
        tecla(Qt::Key_Backspace);
    digita("2");
    EXPECT_TRUE(campo->resolve()) << recados();
    EXPECT_EQ(campo->code(), "2");
    voltaAosContadores("an accountant looked up");
    clica(botao(emp, "&Sair"));
    voltaAosContadores("the alteration left");

    // The accountant chosen is the one Excluir asks about and deletes.
    abre("TForCtd");
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    clica(botao(ctd, "&Excluir"));
    EXPECT_EQ(testsupport::valorSql(sistema(), "SELECT COUNT(*) FROM TbCtd WHERE nom_ctd = 'ANA'").toInt(), 0)
        << recados();
    EXPECT_EQ(testsupport::valorSql(sistema(), "SELECT COUNT(*) FROM TbCtd").toInt(), 2);
}

// The supplier's link question names the client of the supplier chosen,
// and the deletion takes that supplier.
TEST_F(LinhaEscolhidaTest, VinculoDoFornecedorEscolhido) {
    for (const auto& [codigo, nome] : std::vector<std::pair<int, const char*>>{{1, "ACME"}, {2, "BRAVO"}})
        testsupport::executaSql(DiretorioCentral, "INSERT INTO TbFor (cod_for, nom_for) VALUES (:P0, :P1)",
                                {codigo, nome});
    for (const auto& [codigo, nome, fornecedor] :
         std::vector<std::tuple<int, const char*, int>>{{10, "CLIENTE DA ACME", 1}, {20, "CLIENTE DA BRAVO", 2}})
        testsupport::executaSql(DiretorioCentral, "INSERT INTO TbCli (cod_cli, nom_cli, for_cli) VALUES (:P0, :P1, :P2)",
                                {codigo, nome, fornecedor});
    auto* w = qobject_cast<TCadastroBase*>(abre("TForFor"));
    ASSERT_NE(w, nullptr);
    const QString pergunta = "Este fornecedor está vinculado ao cliente: \n%1\nDeseja realmente excluir o "
                             "fornecedor e perder o vínculo do cliente?";
    const struct {
        const char* escolhido;
        const char* cliente;
        msg::Answer resposta;
        const char* ficam;
    } casos[] = {{"BRAVO", "20 - CLIENTE DA BRAVO", msg::Answer::No, "1|2"},
                 {"ACME", "10 - CLIENTE DA ACME", msg::Answer::Yes, "2"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escolhido);
        mensagens.clear();
        ASSERT_NO_FATAL_FAILURE(escolhe(w, 2, c.escolhido));
        mensagens.expect(msg::Answer::Yes);
        mensagens.expect(c.resposta);
        clica(botao(w, "&Excluir"));
        EXPECT_EQ(recados(), ("Deseja realmente excluir o fornecedor?|" + pergunta.arg(c.cliente)).toStdString());
        QStringList ficam;
        db::Query q;
        q.setDatabaseName(DiretorioCentral);
        q.setSql("SELECT cod_for FROM TbFor ORDER BY cod_for");
        q.open();
        for (q.first(); !q.eof(); q.next())
            ficam << q.field(0).asString();
        EXPECT_EQ(lista(ficam), c.ficam);
    }
}

TEST_F(LinhaEscolhidaTest, HistoricosComAProcuraDeOutraJanela) {
    for (const auto& [codigo, nome] : std::vector<std::pair<int, const char*>>{{1, "ALFA"}, {2, "BETA"}, {3, "GAMA"}})
        testsupport::executaSql(DiretorioCentral, "INSERT INTO TbHis (cod_his, nom_his) VALUES (:P0, :P1)",
                                {codigo, nome});
    auto* his = qobject_cast<TCadastroBase*>(abre("TForHis"));
    ASSERT_NE(his, nullptr);
    ASSERT_NO_FATAL_FAILURE(escolhe(his, 1, "ALFA"));
    const auto voltaAosHistoricos = [&](const char* passo) {
        SCOPED_TRACE(passo);
        abre("TForHis");
        EXPECT_EQ(naGrade(his, 1), "ALFA");
        EXPECT_EQ(naTabela(his, "nom_his"), "ALFA");
    };
    // An income item's card looks its standard history up: by code, by name.
    auto* red = qobject_cast<TCadastroBase*>(abre("TForReD"));
    ASSERT_NE(red, nullptr);
    auto* campo = red->findChild<ui::CodeEdit*>("Ed_HisPadrao");
    ASSERT_NE(campo, nullptr);
    for (const char* digitado : {"3", "BETA"}) {
        SCOPED_TRACE(digitado);
        abre("TForReD");
        if (!red->Editando())
            clica(botao(red, "&Incluir"));
        ASSERT_TRUE(red->Editando()) << recados();
        ASSERT_NO_FATAL_FAILURE(mostraPaginaEFoca(red, campo));
        campo->clear();
        digita(digitado);
        EXPECT_TRUE(campo->resolve()) << recados();
        EXPECT_FALSE(campo->code().isEmpty());
        voltaAosHistoricos("a history looked up");
    }
    abre("TForReD");
    clica(botao(red, "&Sair"));
    voltaAosHistoricos("the card left");
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    clica(botao(his, "&Excluir"));
    EXPECT_EQ(testsupport::valorSql(DiretorioCentral, "SELECT COUNT(*) FROM TbHis WHERE nom_his = 'ALFA'").toInt(), 0)
        << recados();
    EXPECT_EQ(testsupport::valorSql(DiretorioCentral, "SELECT COUNT(*) FROM TbHis").toInt(), 2);
}

} // namespace
