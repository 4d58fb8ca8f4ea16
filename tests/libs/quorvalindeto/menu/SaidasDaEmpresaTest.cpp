// What the books, statements and listings print depends on the working
// company's data and settings only: the same text in a session where no
// window was opened yet, after the windows that open the histories, the
// chart and the journal came and went, and after another company was chosen
// and this one chosen again. Each output goes through the run-time library
// of the build as the program calls it (the menu's items, the windows'
// listing calls), written straight to PDF and read back with pdftotext.

#include "tests/app/ComJanelaPrincipal.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/libs/quorvalindeto/menu/EscrituracaoDoMenu.h"

#include "core/Bibliotecas.h"
#include "core/Ligacoes.h"
#include "core/SelecaoEmpresa.h"
#include "core/ui/Aparencia.h"
#include "core/ui/OutrasJanelas.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <map>

namespace {

class SaidasDaEmpresaTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        guardados_ = ServicosSelecaoDoPrograma();
        ServicosSelecao& selecao = ServicosSelecaoDoPrograma();
        selecao.recriaModuloEmpresa = [] { RecriaTabEmpresa(); }; // as the program does
        selecao.fechaOutrasJanelas = [] { return FechaOutrasJanelas(nullptr, QStringLiteral("TForEmp")); };
        DefineLeitorAparencia([] { return std::optional<AparenciaOperador>(AparenciaOperador{}); });

        // Company 1 keeps its registries (chart, histories, clients) in the
        // folder of company 3, its central company; company 2 is another
        // company of the office, with its own chart and histories.
        cadastra(2, "OUTRA EMPRESA");
        cadastra(3, "CENTRAL DOS CADASTROS");
        ASSERT_EQ(1, testsupport::executaSql(sistema(), "UPDATE TbEmp SET cen_emp = 3 WHERE cod_emp = 1"));
        LigaServicosBibliotecas(); // the program hands the libraries its tables
        bibliotecas::DefinePastaBibliotecas(testsupport::programDir());
        qputenv("CONTAB_PASTA_RELATORIOS", QFile::encodeName(pasta.file("saidas")));
        qputenv("CONTAB_PASTA_LISTAGENS", QFile::encodeName(pasta.file("saidas")));
        qputenv("CONTAB_PARAMETROS_RELATORIO",
                "inicio=01/01/2024;fim=31/12/2024;pagina=1;livro=Diário;data=31/12/2024");
    }
    void TearDown() override {
        ServicosSelecaoDoPrograma() = guardados_;
        DefineLeitorAparencia({});
        bibliotecas::biblioteca(bibliotecas::Biblioteca::Relatorios).libera();
        bibliotecas::DefineReferencias({});
        qunsetenv("CONTAB_PASTA_RELATORIOS");
        qunsetenv("CONTAB_PARAMETROS_RELATORIO");
        ComJanelaPrincipal::TearDown();
    }

    void cadastra(int codigo, const char* nome) {
        ASSERT_EQ(1, testsupport::executaSql(
                         sistema(), "INSERT INTO TbEmp (cod_emp, nom_emp, cfg_emp) VALUES (:P0, :P1, :P2)",
                         {codigo, nome, ConfiguracaoEmpresa::novaEmpresa().codifica()}));
    }

    // The company chosen as the company window's "Selecionar" does it.
    void seleciona(int codigo) {
        TabPadroes->TbEmp.refresh();
        ASSERT_TRUE(TabPadroes->TbEmp.locate("cod_emp", {codigo}));
        ASSERT_TRUE(SelecionaEmpresa({TabPadroes->TbEmp, TabPadroes->TbOpr}, ServicosSelecaoDoPrograma()))
            << mensagens.texts().join('\n').toStdString();
        ASSERT_EQ(CodigoEmpresa, codigo);
        pri->AtualizaMenus();
    }

    // The chart (`tabelaPlano`), the managerial chart, the histories and a
    // client in the working company's central folder, and in its own its
    // journal (of the chart `plano`) with standard and variable histories
    // and a DRE model (of the tables named): every name after `prefixo`.
    void escrituracao(const QString& prefixo, const QString& linhas = "TbDREM",
                      const QString& vinculos = "TbDRED", int plano = 1,
                      const QString& tabelaPlano = "TbPla") {
        const auto central = [](const QString& sql, const QVariantList& v = {}) {
            ASSERT_EQ(1, testsupport::executaSql(DiretorioCentral, sql, v)) << sql.toStdString();
        };
        for (const auto& [codigo, reduzido, nome, tipo] :
             std::initializer_list<std::tuple<const char*, int, const char*, const char*>>{
                 {"1", 1, "ATIVO", "S"},
                 {"1.1.01", 101, "CAIXA", "A"},
                 {"2", 2, "PASSIVO", "S"},
                 {"2.1.01", 211, "CAPITAL SOCIAL", "A"},
                 {"2.3.01", 231, "LUCROS ACUMULADOS", "A"},
                 {"2.3.02", 232, "PREJUIZOS ACUMULADOS", "A"},
                 {"3", 3, "RESULTADO", "S"},
                 {"3.1.01", 311, "RECEITAS", "A"},
                 {"3.1.02", 312, "DESPESAS", "A"}})
            central("INSERT INTO " + tabelaPlano +
                        " (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES (:P0, :P1, :P2, :P3)",
                    {codigo, reduzido, prefixo + nome, tipo});
        central("INSERT INTO TbPlaG (cde_pla, cdr_pla, nom_pla) VALUES ('9.1', 91, :P0)",
                {prefixo + "CUSTOS GERENCIAIS"});
        central("INSERT INTO TbHis (cod_his, nom_his) VALUES (7, :P0)", {prefixo + "PAGAMENTO DE ALUGUEL"});
        central("INSERT INTO TbHis (cod_his, nom_his) VALUES (8, :P0)", {prefixo + "RECEBIMENTO DE CLIENTE"});
        central("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (1, :P0)", {prefixo + "CLIENTE MODELO"});

        struct L {
            int numero;
            QDate data;
            const char *debito, *credito, *valor;
            int padrao;
            const char* variavel;
        };
        for (const L& l :
             {L{1, QDate(2024, 1, 2), "1.1.01", "2.1.01", "10.000,00", 0, "INTEGRALIZACAO DO CAPITAL"},
              L{2, QDate(2024, 5, 10), "1.1.01", "3.1.01", "5.000,00", 8, "NF 123"},
              L{3, QDate(2024, 6, 11), "3.1.02", "1.1.01", "3.000,00", 7, ""}}) {
            Lancamento x;
            x.numero = l.numero;
            x.data = l.data;
            x.contaFiscalDebito = l.debito;
            x.contaFiscalCredito = l.credito;
            x.historicoDebito = x.historicoCredito = l.padrao;
            x.historicoVariavelDebito = x.historicoVariavelCredito = l.variavel;
            x.valor = entriestest::R(l.valor);
            x.plano = plano;
            entriestest::insereNoDiario(DiretorioEmpresa, x);
        }

        ASSERT_NO_FATAL_FAILURE(menutest::modeloDoDre(prefixo, linhas, vinculos));
    }

    // Opens the child window of `classe` as the menu does and closes it.
    void abreEFecha(const QString& classe) {
        QWidget* janela = abre(classe);
        ASSERT_NE(janela, nullptr) << classe.toStdString();
        fecha(janela);
        ASSERT_EQ(pri->Filha(classe), nullptr) << classe.toStdString();
    }

    // The text of the one document `imprime` wrote (removed afterwards).
    QString texto(const std::function<void()>& imprime) {
        mensagens.clear();
        // A box the library shows by itself (a listing without the program's
        // error routine) is answered and kept as a failure.
        QStringList caixas;
        QTimer operador;
        QObject::connect(&operador, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                caixas << box->text();
                box->accept();
            }
        });
        operador.start(20);
        imprime();
        operador.stop();
        EXPECT_TRUE(caixas.isEmpty()) << caixas.join('\n').toStdString();
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        const QDir dir(pasta.file("saidas"));
        const QStringList pdfs = dir.entryList({"*.pdf"}, QDir::Files, QDir::Name);
        EXPECT_EQ(pdfs.size(), 1) << pdfs.join(' ').toStdString();
        QString t;
        for (const QString& pdf : pdfs) {
            QProcess p;
            p.start("/usr/bin/pdftotext", {"-layout", dir.filePath(pdf), "-"});
            EXPECT_TRUE(p.waitForFinished(30000));
            t += QString::fromUtf8(p.readAllStandardOutput());
            QFile::remove(dir.filePath(pdf));
        }
        return t.simplified();
    }

    std::function<void()> item(const char* nome) {
        return [this, nome] {
            QAction* a = pri->Item(nome);
            ASSERT_NE(a, nullptr) << nome;
            ASSERT_TRUE(a->isEnabled()) << nome;
            a->trigger();
        };
    }

    struct Saida {
        const char* nome;
        std::function<void()> imprime;
        QStringList textos; // what it shows of the company's data
    };
    struct Estado {
        const char* nome;
        std::function<void()> antes; // what the session did before the outputs
    };
    // Each state in turn, and in each every output printed: its text shows
    // what the output names and passes `confere` (the output, its text).
    void imprimeEmCadaEstado(const std::vector<Estado>& estados, const std::vector<Saida>& saidas,
                             const std::function<void(const Saida&, const QString&)>& confere) {
        for (const Estado& estado : estados) {
            SCOPED_TRACE(estado.nome);
            estado.antes();
            ASSERT_FALSE(HasFatalFailure());
            for (const Saida& s : saidas) {
                SCOPED_TRACE(s.nome);
                const QString t = texto(s.imprime);
                for (const QString& esperado : s.textos)
                    EXPECT_TRUE(t.contains(esperado)) << esperado.toStdString() << "\n" << t.toStdString();
                confere(s, t);
            }
        }
    }

    ServicosSelecao guardados_;
};

// Every output whose library is handed a table of the company data module,
// in three states of the session: the same text each time, with the
// standard histories' texts, the chart's names and the model's lines.
TEST_F(SaidasDaEmpresaTest, MesmoTextoQualquerQueSejaOPassadoDaSessao) {
    ASSERT_NO_FATAL_FAILURE(seleciona(2));
    ASSERT_NO_FATAL_FAILURE(escrituracao("OUTRA "));
    ASSERT_NO_FATAL_FAILURE(seleciona(1));
    ASSERT_EQ(DiretorioCentral, PastaDaEmpresa(3));
    ASSERT_NO_FATAL_FAILURE(escrituracao(""));
    ASSERT_NO_FATAL_FAILURE(menutest::encerra2024());

    const QString aluguel = "PAGAMENTO DE ALUGUEL";
    const QString venda = "RECEBIMENTO DE CLIENTE NF 123";
    const QString capital = "INTEGRALIZACAO DO CAPITAL";
    const std::vector<Saida> saidas = {
        {"Livro Diário", item("RelDia"), {aluguel, venda, capital, "1.1.01 CAIXA"}},
        {"Diário Personalizado 1", item("RelDiaCustom1"), {aluguel, venda, capital, "CAIXA"}},
        {"Diário Personalizado 2", item("RelDiaCustom2"), {"CAIXA", "RECEITAS"}},
        {"Livro Razão", item("RelRaz"), {aluguel, venda, capital, "Conta: 1.1.01 CAIXA"}},
        {"Balancete", item("RelBct"), {"CAIXA", "Total de débitos: 26.000,00"}},
        {"Balanço", item("RelBal"), {"CAIXA", "TOTAL DO ATIVO 12.000,00 D"}},
        {"DRE", item("RelDRE"), {"1.00 RECEITA BRUTA 5.000,00", "3.00 RESULTADO LIQUIDO 2.000,00"}},
        {"Termos", item("RelTer"), {"TERMO DE ABERTURA", "Livro Diário nº 1"}},
        {"Listagem de Lançamentos", [] { bibliotecas::fLancamentos(); }, {aluguel, venda, capital}},
        {"Listagem de Encerramentos",
         [] { bibliotecas::fListagem_Enc(); },
         {"Encerramento nº 1", "RECEITAS"}},
        {"Listagem do Plano", [] { bibliotecas::fListagem_Pla(); }, {"CAIXA", "PREJUIZOS ACUMULADOS"}},
        {"Listagem do Plano Gerencial", [] { bibliotecas::fListagem_PlaG(); }, {"CUSTOS GERENCIAIS"}},
        {"Listagem de Clientes", [] { bibliotecas::fListagem_Cli(); }, {"CLIENTE MODELO"}},
        {"Listagem do Modelo do DRE", [] { bibliotecas::fListagem_Demo(0); }, {"RECEITA BRUTA", "RECEITAS"}},
    };

    const std::vector<Estado> estados = {
        {"logo depois de escolhida a empresa", [] {}},
        {"depois das janelas de históricos, plano e lançamentos",
         [this] {
             for (const char* classe : {"TForHis", "TForPla", "TForLan"})
                 abreEFecha(classe);
         }},
        {"depois de outra empresa e esta de novo",
         [this] {
             seleciona(2);
             seleciona(1);
         }},
    };
    std::map<std::string, QString> primeiro;
    imprimeEmCadaEstado(estados, saidas, [&](const Saida& s, const QString& t) {
        EXPECT_FALSE(t.contains("OUTRA ")) << t.toStdString();
        if (!primeiro.count(s.nome))
            primeiro[s.nome] = t;
        else
            EXPECT_EQ(t, primeiro[s.nome]);
    });
}

// A company that works with the secondary chart: its books read that chart,
// its entries of that chart and the statement models of the second set,
// from the first print of the session on, and whatever a window holds the
// chart's cursor on.
TEST_F(SaidasDaEmpresaTest, EmpresaNoPlanoSecundarioLeOPlanoSecundario) {
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    cfg.defineCaractere(PosCfg::Plano, u'1');
    ASSERT_EQ(1, testsupport::executaSql(sistema(), "UPDATE TbEmp SET cfg_emp = :P0 WHERE cod_emp = 1",
                                         {cfg.codifica()}));
    ASSERT_NO_FATAL_FAILURE(seleciona(2));
    ASSERT_NO_FATAL_FAILURE(seleciona(1));
    // The main chart, its entries and its model set, which this company does not use.
    ASSERT_NO_FATAL_FAILURE(escrituracao("PRINCIPAL "));
    // The secondary chart's.
    ASSERT_EQ(3, testsupport::executaSql(DiretorioEmpresa, "UPDATE TbLct SET NUM_LCT = NUM_LCT + 100"));
    testsupport::executaSql(DiretorioCentral, "DELETE FROM TbHis");
    testsupport::executaSql(DiretorioCentral, "DELETE FROM TbCli");
    testsupport::executaSql(DiretorioCentral, "DELETE FROM TbPlaG");
    ASSERT_NO_FATAL_FAILURE(escrituracao("SECUNDARIO ", "TbDREM2", "TbDRED2", 2, "TbPla2"));

    const std::vector<Saida> saidas = {
        {"Livro Diário", item("RelDia"), {"1.1.01 SECUNDARIO CAIXA", "Lançamentos: 3"}},
        {"Livro Razão", item("RelRaz"), {"Conta: 1.1.01 SECUNDARIO CAIXA"}},
        {"Balancete", item("RelBct"), {"SECUNDARIO CAIXA", "Total de débitos: 18.000,00"}},
        {"DRE", item("RelDRE"), {"1.00 SECUNDARIO RECEITA BRUTA 5.000,00"}},
        {"Listagem do Plano", [] { bibliotecas::fListagem_Pla(); }, {"SECUNDARIO CAIXA"}},
        {"Listagem do Modelo do DRE", [] { bibliotecas::fListagem_Demo(0); }, {"SECUNDARIO RECEITA BRUTA"}},
    };
    const std::vector<Estado> estados = {
        {"logo depois de escolhida a empresa", [] {}},
        {"uma janela com o cursor do plano no plano principal",
         [] {
             ASSERT_TRUE(AbreTabelasForm("ForOutra", {{&TabEmpresa->TbPla, "TbPla", DiretorioCentral}}));
         }},
    };
    imprimeEmCadaEstado(estados, saidas, [](const Saida&, const QString& t) {
        EXPECT_FALSE(t.contains("PRINCIPAL")) << t.toStdString();
    });
    FechaTabelasForm("ForOutra");
}

} // namespace
