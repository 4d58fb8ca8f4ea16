// The income and expense window on the registry frame.
#include "companies/ui/UniReD.h"

#include "JanelaCadastro.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "platform/os/Paths.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture for the income and expense window: tests call abre() to open it, then drive it through
// its buttons and check the rows it writes with sql() and valor().
class UniReDTest : public JanelaCadastro {
protected:
    // Shows the window and lets pending events run before checking TabelasAbertas, so every test
    // starts with a window whose tables are open.
    void abre() {
        janela = new TForReD;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    // Finds the window's push button named BtReD followed by n, or null if there is none. In these
    // tests 1 starts an inclusion, 2 an alteration, 3 a deletion and 5 saves.
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtReD%1").arg(n)); }
    // QPointer turns null if the window is destroyed, so a closed window is not left dangling.
    QPointer<TForReD> janela;
};

// Automatic codes; a blank value saves 0; the next item keeps the sides just
// chosen; the CPMF code of installations that use it is checked before any
// lock.
TEST_F(UniReDTest, InclusaoComCodigosAutomaticos) {
    // An empty file with this name in the program folder is enough for UsaCpmf() to report true,
    // as the assertion after abre() checks.
    QFile marca(QDir(PastaPrograma()).filePath("Ostrel.dll"));
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();
    abre();
    ASSERT_TRUE(janela->UsaCpmf());
    // A new item starts in mode 'i' with the first debit/credit side selected.
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    EXPECT_EQ(janela->Cb_DC->currentIndex(), 0);
    janela->Ed_Nome->setText("ALUGUEL");
    // The value uses a comma for decimals and a dot for thousands; it is stored as 1234.56.
    janela->ED_VALOR->setText("1.234,56");
    janela->Cb_DC->setCurrentIndex(1);
    janela->Cb_ES->setCurrentIndex(1);
    janela->Ed_CPMF->setText("7");
    // Saving keeps the sides just chosen, so the second item inherits side index 1 without being
    // set again.
    bt(5)->click();
    EXPECT_EQ(janela->Cb_DC->currentIndex(), 1); // kept for the next item
    janela->Ed_Nome->setText("ENERGIA");
    // ENERGIA is saved with a blank value: it stores 0 and leaves COB_ReD null.
    bt(5)->click();

    janela->Ed_Nome->setText("AGUA");
    // A code this long is refused with a message, so AGUA is never saved and the table holds only
    // 2 rows.
    janela->Ed_CPMF->setText("99999999999");
    bt(5)->click();
    EXPECT_EQ(mensagens.lastText(), "Código do CPMF inválido!");

    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbReD").toInt(), 2);
    EXPECT_EQ(valor("SELECT nom_ReD FROM TbReD WHERE cod_ReD = 1").toString(), "ALUGUEL");
    EXPECT_DOUBLE_EQ(valor("SELECT val_ReD FROM TbReD WHERE cod_ReD = 1").toDouble(), 1234.56);
    // Side index 1 stores C, the second combo's index 1 stores S, and the third combo, left
    // untouched, stores N.
    EXPECT_EQ(valor("SELECT d_c_ReD || e_s_ReD || n_o_ReD FROM TbReD WHERE cod_ReD = 1").toString(), "CSN");
    EXPECT_EQ(valor("SELECT som_ReD FROM TbReD WHERE cod_ReD = 1").toInt(), 7);
    EXPECT_EQ(valor("SELECT d_c_ReD FROM TbReD WHERE cod_ReD = 2").toString(), "C");
    EXPECT_DOUBLE_EQ(valor("SELECT val_ReD FROM TbReD WHERE cod_ReD = 2").toDouble(), 0);
    EXPECT_TRUE(valor("SELECT COB_ReD FROM TbReD WHERE cod_ReD = 2").isNull());
}

// "Valor Sugestão" is selected whole when it is entered, by Enter from the
// description or by a click: a value typed replaces the one shown.
TEST_F(UniReDTest, ValorSugestaoSubstituidoAoDigitar) {
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, val_ReD) VALUES (1, 'ALUGUEL', 17)");
    abre();
    // The window must be active for setFocus and the simulated Enter or click to move focus at
    // all.
    QApplication::setActiveWindow(janela);
    janela->activateWindow();
    // The same alteration runs twice, once entering the value field by Enter from the description
    // and once by a mouse click on it.
    for (const char* entrada : {"enter", "clique"}) {
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a') << entrada;
        QLineEdit* valor = janela->ED_VALOR;
        ASSERT_EQ(valor->text(), "17,00") << entrada;
        janela->Ed_Nome->setFocus();
        QCoreApplication::processEvents();
        if (std::string(entrada) == "enter")
            QTest::keyClick(janela->Ed_Nome, Qt::Key_Return);
        else
            QTest::mouseClick(valor, Qt::LeftButton, {}, QPoint(valor->width() / 2, valor->height() / 2));
        QCoreApplication::processEvents();
        // The value field must hold focus by now, or the keys typed next would go elsewhere.
        ASSERT_EQ(QApplication::focusWidget(), valor) << entrada;
        QTest::keyClicks(valor, "18");
        // The text is "18" and not "17,0018" only because the whole "17,00" was selected on entry.
        EXPECT_EQ(valor->text(), "18") << entrada;
        bt(5)->click();
        // Mode 'x' means the save went through; on failure the messages shown are printed to
        // explain why.
        ASSERT_EQ(janela->Modo, u'x') << entrada << " " << mensagens.texts().join("|").toStdString();
        EXPECT_DOUBLE_EQ(this->valor("SELECT val_ReD FROM TbReD WHERE cod_ReD = 1").toDouble(), 18) << entrada;
        // Puts the value back to 17 and refreshes the grid so the second pass again starts from
        // "17,00".
        sql("UPDATE TbReD SET val_ReD = 17");
        janela->tabela().refresh();
    }
}

// While an item is typed, the accounting page opens once the description is
// filled; an empty description is refused in words and keeps the page; the
// list page is refused before any of that, in silence, the page as it was.
TEST_F(UniReDTest, PaginasDaFichaComDescricao) {
    // lucroReal() sets up the case where the window has the accounting page; the ASSERT_GE below
    // fails if the page is absent.
    ASSERT_NO_FATAL_FAILURE(lucroReal());
    abre();
    ui::PageControl* paginas = janela->Pagina;
    const int ficha = paginas->indexOf(janela->Ficha);
    // indexOf gives -1 when the page named Quorvalindeto is not in the page control.
    const int contabil = paginas->indexOf(janela->findChild<QWidget*>("Quorvalindeto"));
    const int tabela = paginas->indexOf(janela->Tabela);
    ASSERT_GE(contabil, 0);
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    struct Caso {
        const char* descricao;
        int de, para;
        int fica;
        const char* mensagem;
    };
    // Each case gives the description, the page to start from, the page asked for, the page
    // expected afterwards and the message expected, if any. A request for the list page is refused
    // silently even when the description is empty.
    const Caso casos[] = {
        {"", ficha, contabil, ficha, "Descrição da receita ou despesa é obrigatória!"},
        {"ALUGUEL", ficha, contabil, contabil, nullptr},
        {"ALUGUEL", contabil, ficha, ficha, nullptr},
        {"ALUGUEL", contabil, tabela, contabil, nullptr},
        {"ALUGUEL", ficha, tabela, ficha, nullptr},
        {"", ficha, tabela, ficha, nullptr},
        {"", contabil, tabela, contabil, nullptr},
    };
    for (const Caso& c : casos) {
        // setCurrentIndex forces the starting page, while requestCurrentIndex below is the request
        // the window may refuse.
        paginas->setCurrentIndex(c.de);
        janela->Ed_Nome->setText(c.descricao);
        // Messages are cleared so each case sees only what its own page request produced.
        mensagens.clear();
        paginas->requestCurrentIndex(c.para);
        EXPECT_EQ(paginas->currentIndex(), c.fica) << c.descricao << " " << c.de << "->" << c.para;
        EXPECT_EQ(mensagens.texts().join("|"), c.mensagem ? QString::fromUtf8(c.mensagem) : QString())
            << c.de << "->" << c.para;
        // No page change, allowed or refused, may end the inclusion.
        EXPECT_EQ(janela->Modo, u'i');
    }
}

// Not real profit: an alteration keeps the accounting columns as stored.
TEST_F(UniReDTest, AlteracaoMantemColunasContabeis) {
    // The stored side X matches no list item, and the accounting columns hold values the window
    // should not touch.
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, d_c_ReD, e_s_ReD, n_o_ReD, ccn_red, ccrb_red, tmc_red) "
        "VALUES (5, 'TARIFA', 'X', 'S', 'O', '1.1.01', '2.1.01', 'C')");
    abre();
    // Only two pages here, because the accounting page is not present outside real profit.
    EXPECT_EQ(janela->Pagina->count(), 2);
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_EQ(janela->Cb_DC->currentIndex(), -1); // a stored side no list item names
    // The stored O selects index 1 of that combo.
    EXPECT_EQ(janela->CB_NO->currentIndex(), 1);
    janela->Ed_Nome->setText("TARIFA BANCARIA");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT nom_ReD FROM TbReD WHERE cod_ReD = 5").toString(), "TARIFA BANCARIA");
    // With no side selected, the save writes A, while the accounting columns keep what was stored.
    EXPECT_EQ(valor("SELECT d_c_ReD FROM TbReD WHERE cod_ReD = 5").toString(), "A");
    EXPECT_EQ(valor("SELECT ccn_red || ccrb_red || tmc_red FROM TbReD WHERE cod_ReD = 5").toString(),
              "1.1.012.1.01C");
}

} // namespace

namespace {

// An item that entries of a company using this central folder name is not
// deleted; an unused one is.
TEST_F(UniReDTest, ExclusaoRecusadaComLancamentos) {
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (1, 'USADA')");
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (2, 'LIVRE')");
    // The entry naming item 1 is written straight into the working company's folder, outside the
    // window.
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbLct (NUM_LCT, RED_LCT) VALUES (1, 1)");
    q.exec();
    abre();
    for (int codigo : {1, 2}) {
        ASSERT_TRUE(janela->tabela().locate("cod_ReD", {codigo}));
        // The deletion asks for confirmation; the queued Yes answers it so the refusal or the
        // deletion follows.
        mensagens.expect(msg::Answer::Yes);
        bt(3)->click();
    }
    EXPECT_TRUE(mensagens.texts().join("|").contains("lançamentos da empresa 001"))
        << mensagens.texts().join("|").toStdString();
    // Only the unused item 2 was deleted, leaving item 1 alone.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbReD").toInt(), 1);
    EXPECT_EQ(valor("SELECT cod_ReD FROM TbReD").toInt(), 1);
}

// Every place that names an item keeps it: the refusal says where, the row
// stays; an item named nowhere goes. Company 2 keeps its registries in the
// working company's central folder.
TEST_F(UniReDTest, ExclusaoRecusadaOndeOItemEUsado) {
    // Company 2 is added with cen_emp 1, so its items come from the same central folder as company
    // 1.
    db::Table& emp = TabPadroes->TbEmp;
    ASSERT_TRUE(emp.append());
    emp.field("cod_emp").setInteger(2);
    emp.field("nom_emp").setString("EMPRESA 2");
    emp.field("cen_emp").setInteger(1);
    emp.field("cfg_emp").setString(ConfiguracaoEmpresa::novaEmpresa().codifica());
    ASSERT_TRUE(emp.post());
    // Company 1 is located again so the working company is the current record.
    ASSERT_TRUE(emp.locate("cod_emp", {1}));
    // Creates a table in the folder from the program dictionary's model, under a new name, unless
    // it already exists.
    const auto tabela = [](const QString& pasta, const QString& nome, const QString& modelo) {
        paths::mkpath(pasta);
        if (!db::Database::instance().exists(pasta, nome)) {
            db::TableDef def = DicionarioDoPrograma().find(modelo)->def;
            def.name = nome;
            db::Database::instance().createTable(pasta, def);
        }
    };
    const QString empresa2 = PastaEmpresaModulo(2);
    for (const char* t : {"TbLct", "TbCtl", "TbEnc"})
        tabela(empresa2, t, t);
    tabela(empresa2, "TbLcl0012024", "TbLcl");
    tabela(DiretorioEmpresa, "TbEnc", "TbEnc");
    struct Caso {
        QString pasta; // where the reference is written
        const char* insercao; // :C the item's code
        const char* onde;     // what the refusal says
    };
    // Each case writes one reference to its own item code and names the text the refusal must
    // contain.
    const QList<Caso> casos = {
        {DiretorioCentral, "INSERT INTO TbPla (CDE_PLA, VIN_PLA, CVN_PLA) VALUES ('1.1.05', 14, :C)",
         "vinculada à conta 1.1.05 do plano de contas"},
        {DiretorioCentral, "INSERT INTO TbCli (cod_cli, rec_cli) VALUES (8, :C)", "receita do cliente 8"},
        {DiretorioCentral, "INSERT INTO TbFor (cod_for, des_for) VALUES (9, :C)", "despesa do fornecedor 9"},
        {DiretorioEmpresa, "INSERT INTO TbLct (NUM_LCT, RED_LCT) VALUES (1, :C)", "lançamentos da empresa 001"},
        {empresa2, "INSERT INTO TbLct (NUM_LCT, RED_LCT) VALUES (1, :C)", "lançamentos da empresa 002"},
        {empresa2, "INSERT INTO TbLcl0012024 (NUM_LCT, RED_LCT) VALUES (1, :C)",
         "lançamentos do lote 001/2024 da empresa 002"},
        {DiretorioEmpresa, "INSERT INTO TbEnc (num_enc, red_enc) VALUES (4, :C)", "encerramento 4 da empresa 001"},
        {empresa2, "INSERT INTO TbEnc (num_enc, red_enc) VALUES (5, :C)", "encerramento 5 da empresa 002"},
    };
    testsupport::executaSql(empresa2, "INSERT INTO TbCtl (NUM_LOT) VALUES ('001/2024')");
    for (int i = 0; i < casos.size(); ++i) {
        // Case i uses code 10 + i, so the first case refers to item 10 and the eighth to item 17.
        sql("INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (:P0, 'USADO')", {10 + i});
        db::Query q;
        q.setDatabaseName(casos[i].pasta);
        q.setSql(casos[i].insercao);
        q.setParam("C", 10 + i);
        // Exactly one row must be inserted, or the refusal checked later would have nothing to
        // find.
        ASSERT_EQ(q.exec(), 1) << casos[i].insercao;
    }
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (99, 'LIVRE')");
    abre();
    for (int i = 0; i < casos.size(); ++i) {
        // Labels any failure in this pass with the place being checked.
        SCOPED_TRACE(casos[i].onde);
        ASSERT_TRUE(janela->tabela().locate("cod_ReD", {10 + i}));
        mensagens.clear();
        mensagens.expect(msg::Answer::Yes);
        bt(3)->click();
        EXPECT_TRUE(mensagens.lastText().contains(QString::fromUtf8(casos[i].onde)))
            << mensagens.texts().join("|").toStdString();
        EXPECT_TRUE(mensagens.lastText().endsWith("Exclusão não permitida!"));
        // After the refusal the row is still in TbReD.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbReD WHERE cod_ReD = :P0", {10 + i}).toInt(), 1);
    }
    // Item 99 is named nowhere, so its deletion goes through.
    ASSERT_TRUE(janela->tabela().locate("cod_ReD", {99}));
    mensagens.expect(msg::Answer::Yes);
    bt(3)->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbReD WHERE cod_ReD = 99").toInt(), 0);
}

} // namespace
