// The client card's detail grids as the operator uses them: in each stored
// grid a row typed cell by cell (lists opened with F2, dates and amounts into
// their masks, records named by their code or name), a cell retyped, a row
// added and another marked with Ctrl+Delete, each read back from its table
// after the card's Ok; Esc while a grid is changed stores nothing. The
// linked-products and moratorium grids are typed and saved, and never stored.
#include "tests/app/ComJanelaPrincipal.h"

#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "parties/ui/GradeDetalhe.h"
#include "parties/ui/UniCli.h"

#include <QFile>
#include <QPointer>

#include <functional>

namespace {

class OperacoesDasGradesDoClienteTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        // Automatic client codes: the card starts at the name.
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineMarcado(1, true);
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
        testsupport::executaSql(DiretorioRaiz + "Tabelas",
                                "INSERT INTO TbOrg (cod_org, nom_org) VALUES (7, 'PREFEITURA')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P1', '10', 'PARAFUSO', '1')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('P2', '11', 'ARRUELA', '1')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('S1', '30', 'MANUTENCAO', '3')");
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES ('S2', '31', 'LIMPEZA', '3')");
        // The moratorium page is shown where its library is.
        marcador.setFileName(PastaPrograma() + "/Ostrel.dll");
        ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
        marcador.close();
    }
    void TearDown() override {
        QFile::remove(marcador.fileName());
        ComJanelaPrincipal::TearDown();
    }

    // A click on the cell.
    void celula(GradeDetalhe* g, int r, int c) {
        ASSERT_LT(r, g->rowCount());
        g->scrollToItem(g->item(r, c));
        clica(g->viewport(), g->visualItemRect(g->item(r, c)).center());
        ASSERT_EQ(g->currentRow(), r);
        ASSERT_EQ(g->currentColumn(), c);
    }
    // "lista:X": a list cell, its item chosen by typing its first letter X
    // (the key opens the list), Enter writes it and moves on.
    void escreve(const QString& texto) {
        const bool lista = texto.startsWith("lista:");
        const QString digitado = lista ? texto.mid(6) : texto;
        if (!digitado.isEmpty())
            digita(digitado);
        QTest::qWait(20); // a list opens shown
        tecla(Qt::Key_Return);
        if (lista && !QApplication::activeWindow()) {
            // The window manager gives the activation back as the list's
            // popup closes (offscreen nobody does).
            pri->activateWindow();
            QApplication::setActiveWindow(pri.get());
            QApplication::processEvents();
        }
    }
    // Retypes the cell: a double click opens its editor, everything
    // selected, the new text, Enter.
    void redigita(GradeDetalhe* g, int r, int c, const QString& texto) {
        const QPoint p = g->visualItemRect(g->item(r, c)).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
        tecla(Qt::Key_A, Qt::ControlModifier);
        digita(texto);
        tecla(Qt::Key_Return);
        tiraLinhaVazia(g);
    }
    // A whole row typed from its first cell, Enter after each cell; the
    // empty row the last Enter opens is taken back with Up (the save
    // refuses an empty row that is not the grid's only one).
    void digitaLinha(GradeDetalhe* g, int r, const QStringList& textos) {
        ASSERT_NO_FATAL_FAILURE(digitaCelulas(g, r, textos));
        tiraLinhaVazia(g);
    }
    static void tiraLinhaVazia(GradeDetalhe* g) {
        if (g->rowCount() > 1 && LinhaVazia(g->tipo(), g->Dados().last()) && g->currentRow() == g->rowCount() - 1)
            tecla(Qt::Key_Up);
        EXPECT_FALSE(LinhaVazia(g->tipo(), g->Dados().last()));
    }
    void digitaCelulas(GradeDetalhe* g, int r, const QStringList& textos) {
        ASSERT_NO_FATAL_FAILURE(celula(g, r, 0));
        for (const QString& t : textos) {
            escreve(t);
            ASSERT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        }
    }
    void vaiParaPagina(TForCli* w, const QString& titulo) {
        auto* paginas = w->findChild<ui::PageControl*>();
        clicaAba(paginas, aba(paginas, titulo));
    }
    QString lista(const QString& consulta) {
        return central(QString("SELECT group_concat(v, ';') FROM (%1)").arg(consulta));
    }

    QFile marcador;
};

struct GradeDoTeste {
    const char* pagina;
    GradeDetalhe* TForCli::*grade;
    QStringList primeira;  // the first row, cell by cell
    int colunaAlterada;
    QString alterado;      // typed over that cell of the first row
    QStringList segunda;   // a second row
    const char* consulta;  // the client's stored rows, one text each (empty: never stored)
    QString depoisDaInclusao, depoisDaAlteracao, depoisDaExclusao;
};

TEST_F(OperacoesDasGradesDoClienteTest, CadaGradeIncluidaAlteradaEExcluida) {
    QStringList socio = {"socio um", "1234567890", "SSP", "52998224725"};
    for (int c = 4; c < 16; ++c)
        socio << ""; // 14 is the civil status list, left empty
    socio << "01012020" << "" << "" << "" << "10" << "1000" << "" << "";
    QStringList socio2 = socio;
    socio2[0] = "socio dois";
    const GradeDoTeste grades[] = {
        {"Quadro Social", &TForCli::Grade_QSoc, socio, 0, "socio primeiro", socio2,
         "SELECT nom_cqs || '|' || nrg_cqs || '|' || ing_cqs AS v FROM TbCliQS WHERE cli_cqs = 1 ORDER BY cod_cqs",
         "socio um|1234567890|2020-01-01", "socio primeiro|1234567890|2020-01-01",
         "socio dois|1234567890|2020-01-01"},
        {"Enquadramentos", &TForCli::Grade_Enq, {"lista:0", "lista:0", "01022024"}, 2, "01032024",
         {"lista:1", "lista:4", "05052025"},
         "SELECT cat_ceq || mod_ceq || '|' || dat_ceq AS v FROM TbCliEnq WHERE cli_ceq = 1 ORDER BY cod_ceq",
         "00|2024-02-01", "00|2024-03-01", "14|2025-05-05"},
        {"Matrículas", &TForCli::Grade_Mat, {"7", "alvara", "123", "31122030"}, 1, "alvara novo",
         {"prefeitura", "licenca", "456", "01012031"},
         "SELECT org_cmv || '|' || des_cmv || '|' || nro_cmv AS v FROM TbCliMV WHERE cli_cmv = 1 ORDER BY cod_cmv",
         "7|alvara|123", "7|alvara novo|123", "7|licenca|456"},
        {"Faturamento", &TForCli::Grade_Fat, {"032024", "1000", "500"}, 1, "1500", {"042024", "2000", "700"},
         "SELECT cpt_fat || '|' || ven_fat || '|' || com_fat AS v FROM TbCliFat WHERE cli_fat = 1 ORDER BY cpt_fat",
         "032024|1000.0|500.0", "032024|1500.0|500.0", "042024|2000.0|700.0"},
        {"Produtos/Serviços", &TForCli::Grade_Produtos, {"10", "", "ativo"}, 2, "inativo",
         {"11", "", "novo"},
         "SELECT Pro_PCli || '|' || upper(mnt_pcli) AS v FROM TbPCli WHERE Cli_PCli = 1 AND Pro_PCli LIKE 'P%' "
         "ORDER BY Cod_PCli",
         "P1|ATIVO", "P1|INATIVO", "P2|NOVO"},
        {"Produtos/Serviços", &TForCli::Grade_Servicos, {"30", "10012024"}, 1, "20012024",
         {"31", "15012024"},
         "SELECT Pro_PCli || '|' || dat_pcli AS v FROM TbPCli WHERE Cli_PCli = 1 AND Pro_PCli LIKE 'S%' "
         "ORDER BY Cod_PCli",
         "S1|2024-01-10", "S1|2024-01-20", "S2|2024-01-15"},
        {"Produtos", &TForCli::Grade_ProdVin, {"10"}, 0, "11", {"11"}, nullptr, {}, {}, {}},
        {"Moratória", &TForCli::Grade_Moratoria, {"01012024", "lista:A"}, 0, "02022024", {"03032024", "lista:I"},
         nullptr, {}, {}, {}},
    };

    auto* w = qobject_cast<TForCli*>(abre("TForCli"));
    ASSERT_NE(w, nullptr);
    const auto guardado = [&](const GradeDoTeste& g) { return g.consulta ? lista(g.consulta) : QString(); };
    const auto nadaDasNaoGuardadas = [&] {
        // Nothing else of the client's is written for the never-stored grids.
        EXPECT_EQ(central("SELECT COUNT(*) FROM TbPCli WHERE Pro_PCli NOT IN ('P1', 'P2', 'S1', 'S2')"), "0");
    };
    const auto ok = [&] {
        mensagens.clear();
        clica(botao(w, "&Ok"));
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    };
    const auto altera = [&] {
        if (w->Modo != u'x')
            clica(botao(w, "&Sair"));
        ASSERT_EQ(w->Modo, u'x');
        clica(botao(w, "&Alterar"));
        ASSERT_EQ(w->Modo, u'a') << mensagens.texts().join("|").toStdString();
    };

    struct Operacao {
        const char* nome;
        std::function<void(const GradeDoTeste&)> faz; // per grid, on its page
        std::function<void()> depois;                  // once, after every grid
        std::function<void(const GradeDoTeste&)> confere;
    };
    const Operacao operacoes[] = {
        {"Incluir: a client with a row typed in each grid, saved with Ok",
         [&](const GradeDoTeste& g) { ASSERT_NO_FATAL_FAILURE(digitaLinha(w->*g.grade, 0, g.primeira)); },
         ok,
         [&](const GradeDoTeste& g) { EXPECT_EQ(guardado(g), g.depoisDaInclusao); }},
        {"Alterar: a cell of each grid retyped",
         [&](const GradeDoTeste& g) {
             GradeDetalhe* grade = w->*g.grade;
             if (!g.consulta) // the never-stored grids start empty on every card
                 ASSERT_NO_FATAL_FAILURE(digitaLinha(grade, 0, g.primeira));
             ASSERT_NO_FATAL_FAILURE(celula(grade, 0, g.colunaAlterada));
             redigita(grade, 0, g.colunaAlterada, g.alterado);
             EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
         },
         ok,
         [&](const GradeDoTeste& g) { EXPECT_EQ(guardado(g), g.depoisDaAlteracao); }},
        {"Alterar: a second row added, the first marked with Ctrl+Delete",
         [&](const GradeDoTeste& g) {
             GradeDetalhe* grade = w->*g.grade;
             if (!g.consulta)
                 ASSERT_NO_FATAL_FAILURE(digitaLinha(grade, 0, g.primeira));
             // Down from the last row opens the next one.
             ASSERT_NO_FATAL_FAILURE(celula(grade, grade->rowCount() - 1, 0));
             tecla(Qt::Key_Down);
             ASSERT_NO_FATAL_FAILURE(digitaLinha(grade, grade->rowCount() - 1, g.segunda));
             ASSERT_NO_FATAL_FAILURE(celula(grade, 0, 0));
             tecla(Qt::Key_Delete, Qt::ControlModifier);
             EXPECT_EQ(grade->item(0, grade->columnCount() - 1)->text(), "*");
         },
         ok,
         [&](const GradeDoTeste& g) { EXPECT_EQ(guardado(g), g.depoisDaExclusao); }},
        {"Esc while altering a grid: nothing stored",
         [&](const GradeDoTeste& g) {
             GradeDetalhe* grade = w->*g.grade;
             ASSERT_NO_FATAL_FAILURE(celula(grade, grade->rowCount() - 1, 0));
             tecla(Qt::Key_Down);
             ASSERT_NO_FATAL_FAILURE(digitaLinha(grade, grade->rowCount() - 1, g.segunda));
         },
         [&] {
             mensagens.expect(msg::Answer::Yes); // leave without saving, if asked
             tecla(Qt::Key_Escape);
             mensagens.clear();
             EXPECT_EQ(w->Modo, u'x');
         },
         [&](const GradeDoTeste& g) { EXPECT_EQ(guardado(g), g.depoisDaExclusao); }},
    };

    clica(botao(w, "&Incluir"));
    ASSERT_EQ(w->Modo, u'i');
    clica(w->Ed_Nome);
    digita("cliente das grades");
    for (const Operacao& o : operacoes) {
        SCOPED_TRACE(o.nome);
        if (&o != &operacoes[0])
            ASSERT_NO_FATAL_FAILURE(altera());
        for (const GradeDoTeste& g : grades) {
            SCOPED_TRACE(g.pagina);
            vaiParaPagina(w, g.pagina);
            ASSERT_NO_FATAL_FAILURE(o.faz(g));
        }
        o.depois();
        if (HasFatalFailure())
            return;
        for (const GradeDoTeste& g : grades) {
            SCOPED_TRACE(g.pagina);
            o.confere(g);
        }
        nadaDasNaoGuardadas();
        EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
    }
    EXPECT_EQ(central("SELECT nom_cli FROM TbCli WHERE cod_cli = 1"), "CLIENTE DAS GRADES");
}

} // namespace
