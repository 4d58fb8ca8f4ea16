// The bank-account window on the registry frame: numbers checked before any
// lock, and the accounting page's twelve columns.
#include "companies/ui/UniBan.h"

#include "JanelaCadastro.h"
#include "companies/ui/ContasLancamento.h"
#include "companies/ui/UniEmp.h"
#include "companies/ui/UniReD.h"
#include "platform/db/Database.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <sqlite3.h>

namespace {

class UniBanTest : public JanelaCadastro {
protected:
    void abre() {
        janela = new TForBan;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtBan%1").arg(n)); }
    void preenche(const QString& codigo, const QString& nome, const QString& numero) {
        janela->Ed_codigo->setText(codigo);
        janela->Ed_Nome->setText(nome);
        janela->Ed_Num->setText(numero);
    }
    QPointer<TForBan> janela;
};

// The account type takes C and P, in either case, to choose its item by the
// letter; any other letter leaves the choice as it was.
TEST_F(UniBanTest, TipoEscolhidoPelaLetra) {
    abre();
    QApplication::setActiveWindow(janela);
    janela->activateWindow();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    janela->Cb_Tipo->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), janela->Cb_Tipo);
    struct Caso {
        char tecla;
        int antes, depois;
    };
    const Caso casos[] = {{'C', 0, 0}, {'C', 1, 0}, {'c', 1, 0}, {'P', 0, 1}, {'p', 0, 1},
                          {'P', 1, 1}, {'x', 0, 0}, {'x', 1, 1}, {'o', 0, 0}};
    for (const Caso& c : casos) {
        janela->Cb_Tipo->setCurrentIndex(c.antes);
        QTest::keyClick(janela->Cb_Tipo, c.tecla);
        EXPECT_EQ(janela->Cb_Tipo->currentIndex(), c.depois) << c.tecla << " " << c.antes;
        EXPECT_EQ(QApplication::focusWidget(), janela->Cb_Tipo) << c.tecla;
    }
}

// Every refusal of the card comes before the semaphore, the write unit or an
// edit: no row, no lock, the table in browse.
TEST_F(UniBanTest, NumerosValidadosAntesDeTravar) {
    TravamentoAtivo = true;
    abre();
    bt(1)->click();
    struct Caso {
        const char* codigo;
        const char* nome;
        const char* numero;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"", "BANCO", "1", "Dados incompletos!"},
        {"1", "", "1", "Dados incompletos!"},
        {"1", "BANCO", "", "Dados incompletos!"},
        {"1", "BANCO", "0", "Número inválido!"},
        {"1", "BANCO", "99999999999", "Número inválido!"},
        {"000", "BANCO", "1", "Código inválido!"},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        preenche(c.codigo, c.nome, c.numero);
        bt(5)->click();
        EXPECT_EQ(mensagens.lastText(), c.mensagem) << c.codigo << "/" << c.nome << "/" << c.numero;
        EXPECT_EQ(janela->tabela().state(), db::State::Browse);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbBan").toInt(), 0);
    EXPECT_FALSE(QFile::exists(ArquivoSemaforo(1)) &&
                 ProcuraSemaforo("TBBAN", [] {
                     QFile f(ArquivoSemaforo(1));
                     f.open(QIODevice::ReadOnly);
                     return f.readAll();
                 }()) > 0);

    preenche("341", "banco itau", "341");
    janela->Cb_Tipo->setCurrentIndex(1);
    bt(5)->click();
    EXPECT_EQ(valor("SELECT nom_ban FROM TbBan WHERE cod_ban = 341").toString(), "BANCO ITAU");
    EXPECT_EQ(valor("SELECT tip_ban FROM TbBan WHERE cod_ban = 341").toString(), "P");
    EXPECT_TRUE(valor("SELECT ccn_ban FROM TbBan WHERE cod_ban = 341").isNull());
    preenche("341", "OUTRO", "1");
    bt(5)->click();
    EXPECT_EQ(mensagens.lastText(), "Código já existe!");
    TravamentoAtivo = false;
}

// Not real profit: the page is hidden and an alteration keeps the twelve
// columns. Real profit with its chart: they are loaded and written back.
TEST_F(UniBanTest, PaginaContabil) {
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban, ccn_ban, hpn_ban, ccd_ban, hpd_ban) "
        "VALUES (1, 'BANCO', 1, 'C', '1.1.02', 3, '3.1.01', 4)");
    abre();
    EXPECT_EQ(janela->Pagina->count(), 2);
    bt(2)->click();
    janela->Ed_Nome->setText("BANCO ALTERADO");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT nom_ban FROM TbBan WHERE cod_ban = 1").toString(), "BANCO ALTERADO");
    EXPECT_EQ(valor("SELECT ccn_ban FROM TbBan WHERE cod_ban = 1").toString(), "1.1.02");
    EXPECT_EQ(valor("SELECT hpd_ban FROM TbBan WHERE cod_ban = 1").toInt(), 4);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    lucroReal();
    abre();
    EXPECT_EQ(janela->Pagina->count(), 3);
    ASSERT_TRUE(janela->Contas->ativa());
    bt(2)->click();
    EXPECT_EQ(janela->Contas->conta(0), "1.1.02");
    EXPECT_EQ(janela->Contas->historico(5), 4);
    EXPECT_EQ(janela->findChild<QLineEdit*>("Ed_HistoricoNormal")->text(), "3"); // no such history: its number
    EXPECT_EQ(janela->findChild<QLineEdit*>("Ed_HistoricoProv")->text(), ""); // none: nothing, not "0"
    EXPECT_TRUE(janela->findChild<QLineEdit*>("Ed_ContaDesconto")->isEnabled());
    bt(5)->click();
    EXPECT_EQ(valor("SELECT ccn_ban FROM TbBan WHERE cod_ban = 1").toString(), "1.1.02");
    EXPECT_EQ(valor("SELECT ccd_ban FROM TbBan WHERE cod_ban = 1").toString(), "3.1.01");
    EXPECT_EQ(valor("SELECT hpn_ban FROM TbBan WHERE cod_ban = 1").toInt(), 3);
}

} // namespace

namespace {

// While a card is typed, its accounting page opens from the tab; the code
// and the name travel onto the page shown, disabled there, and are back on
// "Ficha" as the card had them, still first in the order of Enter; the list
// page is refused, the page and the field as they were. The banks, the
// income/expense items and the companies.
TEST_F(UniBanTest, CodigoENomeViajamComAPagina) {
    ASSERT_NO_FATAL_FAILURE(lucroReal());
    struct Caso {
        const char* janela;
        std::function<TCadastroBase*()> cria;
        const char* codigo;
        const char* pagina; // where they travel
        bool pede;          // the page asked as the operator's click asks (the company's needs a valid card)
        bool codigoAberto;  // the code open on "Ficha" while inserting
        const char* seguinte; // the field Enter reaches after the name
    };
    const Caso casos[] = {
        {"bancos", [] { return new TForBan; }, "Ed_codigo", "Quorvalindeto", true, true, "Cb_Tipo"},
        {"receitas", [] { return new TForReD; }, "Ed_codigo", "Quorvalindeto", true, false, "ED_VALOR"},
        {"empresas", [] { return new TForEmp; }, "Ed_Codigo", "Complemento", false, true, "Ed_End"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.janela);
        QPointer<TCadastroBase> j = c.cria();
        j->show();
        QApplication::setActiveWindow(j);
        QCoreApplication::processEvents();
        auto* codigo = j->findChild<QLineEdit*>(c.codigo);
        auto* nome = j->findChild<QLineEdit*>("Ed_Nome");
        QWidget* pagina = j->findChild<QWidget*>(c.pagina);
        ASSERT_TRUE(codigo && nome && pagina);
        ui::PageControl* paginas = j->Pagina;
        j->BtIncluir->click();
        ASSERT_EQ(j->Modo, u'i');
        nome->setText("NOVO");
        nome->setFocus();
        mensagens.clear();
        if (c.pede)
            EXPECT_TRUE(paginas->requestCurrentIndex(paginas->indexOf(pagina)));
        else
            paginas->setCurrentWidget(pagina);
        EXPECT_EQ(mensagens.texts(), QStringList{});
        ASSERT_EQ(paginas->currentWidget(), pagina);
        for (const char* n : {"Lb_Codigo", "Lb_Nome"})
            EXPECT_TRUE(pagina->isAncestorOf(j->findChild<QWidget*>(n))) << n;
        EXPECT_TRUE(pagina->isAncestorOf(codigo));
        EXPECT_TRUE(pagina->isAncestorOf(nome));
        EXPECT_TRUE(nome->isVisible());
        EXPECT_FALSE(codigo->isEnabled());
        EXPECT_FALSE(nome->isEnabled());

        // The list page while typing: refused, nothing else (the page and
        // the focus stay, no box).
        QWidget* foco = QApplication::focusWidget();
        EXPECT_FALSE(paginas->requestCurrentIndex(paginas->indexOf(j->Tabela)));
        EXPECT_EQ(paginas->currentWidget(), pagina);
        EXPECT_EQ(QApplication::focusWidget(), foco);
        EXPECT_EQ(mensagens.texts(), QStringList{});
        paginas->setCurrentWidget(j->Ficha);
        EXPECT_TRUE(j->Ficha->isAncestorOf(nome));
        EXPECT_EQ(codigo->isEnabled(), c.codigoAberto);
        EXPECT_TRUE(nome->isEnabled());
        EXPECT_EQ(nome->text(), "NOVO");
        nome->setFocus();
        QTest::keyClick(nome, Qt::Key_Return);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.seguinte);
        EXPECT_EQ(j->Modo, u'i');
        j->BtSair->click();
        EXPECT_TRUE(j->Ficha->isAncestorOf(nome));
        EXPECT_FALSE(nome->isEnabled());
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A bank that a chart account is linked to is not deleted.
TEST_F(UniBanTest, ExclusaoRecusadaComContaVinculada) {
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'UM', 1, 'C')");
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (2, 'DOIS', 2, 'C')");
    sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA, VIN_PLA, CVN_PLA) VALUES ('1.1.02', 12, 'BANCO UM', 10, 1)");
    sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA, VIN_PLA, CVN_PLA) VALUES ('1.1.03', 13, 'CLIENTE', 2, 2)");
    abre();
    for (int codigo : {1, 2}) {
        ASSERT_TRUE(janela->tabela().locate("cod_ban", {codigo}));
        mensagens.expect(msg::Answer::Yes);
        bt(3)->click();
    }
    EXPECT_TRUE(mensagens.texts().join("|").contains("vinculada à conta 1.1.02")) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbBan WHERE cod_ban = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbBan WHERE cod_ban = 2").toInt(), 0); // a client link is not a bank link
    EXPECT_EQ(valor("SELECT ass_opr FROM TbBan WHERE cod_ban = 1").toInt(), 0);
}

} // namespace

namespace {

// Listar reads the table as it is now, not as the window read it when it
// opened: a bank another station added since is listed, and a table another
// station emptied says so before any access is asked.
TEST_F(UniBanTest, ListarReleATabelaGravadaPorOutraConexao) {
    struct Caso {
        const char* nome;
        bool linhaAoAbrir;
        const char* outraEstacao;
        bool lista;
    };
    const Caso casos[] = {
        {"incluido depois", false,
         "INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (7, 'BANCO NOVO', 7, 'C')", true},
        {"excluido depois", true, "DELETE FROM TbBan", false},
    };
    usaPelmora();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sql("DELETE FROM TbBan");
        if (c.linhaAoAbrir)
            sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'BANCO VELHO', 1, 'C')");
        QDir(pasta.file("listagens")).removeRecursively();
        mensagens.clear();
        abre();

        sqlite3* outra = nullptr;
        const QString arquivo = db::Database::folderPath(DiretorioCentral) + "/Dados.db";
        ASSERT_EQ(sqlite3_open(arquivo.toUtf8().constData(), &outra), SQLITE_OK) << arquivo.toStdString();
        db::registerFunctions(outra);
        sqlite3_busy_timeout(outra, 5000);
        const int gravou = sqlite3_exec(outra, c.outraEstacao, nullptr, nullptr, nullptr);
        sqlite3_close(outra);
        ASSERT_EQ(gravou, SQLITE_OK);

        bt(4)->click();
        if (c.lista) {
            EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
            const QStringList pdfs = listagens();
            ASSERT_EQ(pdfs.size(), 1);
            EXPECT_TRUE(pdfs.first().contains("BANCO NOVO")) << pdfs.first().toStdString();
        } else {
            EXPECT_EQ(mensagens.texts(), QStringList({"Não há bancos para listar!"}));
            EXPECT_TRUE(listagens().isEmpty());
        }
        EXPECT_FALSE(bt(4)->isDown());
        janela->close();
        delete janela;
    }
}

} // namespace
