/*
 * Tests the record lookups for accounts, cost centres, histories and other registries, and the
 * record picker they open when a typed text matches nothing directly. PickerRoteirizado replaces
 * the picker through InstalaSeletorRegistros, answers from a script and records each call; the
 * later tests instead load the picker library from the test binary folder and steer it through two
 * environment variables, one naming a file where it logs what it was given and one holding the
 * text of the row to choose. ProcuraFixture builds company 1 with a three-row chart, two cost
 * centres and one history, opened on the central folder.
 */
#include "EmpresaFixture.h"

#include "core/Bibliotecas.h"
#include "core/LeituraRegistros.h"
#include "core/Procura.h"
#include "platform/db/Query.h"
#include "platform/messages/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A picker that answers from a script and records how it was opened.
struct PickerRoteirizado {
    // One record per opening of the picker, taken while the dataset is still open.
    struct Chamada {
        QString titulo;
        db::Dataset* dados; // compared, never read: a lookup's own cursor is gone once it returns
        QString tabela;     // the dataset's name, read while the picker is open
        QStringList campos, titulos;
        QString campoChave;
        QString linhaAtual; // nom_pla / nom_xxx of the row it opened at
    };
    QStringList respostas; // one key per call; "" cancels
    QList<Chamada> chamadas;

    // Installs the scripted picker for the object's lifetime; the destructor installs an empty
    // function again so the next test gets the library picker.
    PickerRoteirizado() {
        InstalaSeletorRegistros([this](const QString& titulo, db::Dataset& dados, const QStringList& campos,
                                       const QStringList& titulos, bool, QStringList& chaves,
                                       const QString& chave) {
            // The last requested field is the name column; an empty dataset has no current row, so
            // the name is left blank instead of read.
            const int nome = dados.isEmpty() ? -1 : dados.fieldIndex(campos.last());
            chamadas.append({titulo, &dados, dados.displayName(), campos, titulos, chave,
                             nome < 0 ? QString() : dados.field(nome).asString()});
            // Answers are used in order; once they run out every further call cancels, appending
            // no key.
            const QString resposta = respostas.isEmpty() ? QString() : respostas.takeFirst();
            if (!resposta.isEmpty())
                chaves << resposta;
        });
    }
    ~PickerRoteirizado() { InstalaSeletorRegistros({}); }
};

// A 40-character text field with only its name set, enough for the in-memory datasets below.
db::FieldInfo campoTexto(const QString& nome) {
    db::FieldInfo f;
    f.name = nome;
    f.size = 40;
    return f;
}

// A list built in memory (a client dataset) or another dataset of its own
// kind: rows of text fields, read by the picker through its own routines.
class ListaDeTeste : public db::Dataset, public bibliotecas::RegistrosNavegaveis {
public:
    // Copies the rows and positions on the first; each row needs a value for every field, since
    // vaiPara reads them by field position.
    ListaDeTeste(const QStringList& campos, QList<QStringList> linhas, bool emMemoria)
        : linhas_(std::move(linhas)), emMemoria_(emMemoria) {
        for (const QString& c : campos)
            m_fields.append(campoTexto(c));
        m_values.resize(campos.size());
        m_modified.resize(campos.size());
        m_state = db::State::Browse;
        primeiro();
    }
    QString displayName() const override { return "Lista"; }
    bool primeiro() override { return vaiPara(0); }
    bool proximo() override { return vaiPara(atual_ + 1); }
    bool anterior() override { return vaiPara(atual_ - 1); }
    // Marks are one-based: row 0 gives 1, and volta(1) returns to row 0.
    int64_t marca() override { return atual_ + 1; }
    bool volta(int64_t marca) override { return vaiPara(int(marca) - 1); }
    // Case-insensitive prefix search on one column, moving to the first match; an unknown field or
    // no match returns false and leaves the current row.
    bool localiza(const QString& campo, const QString& texto) override {
        const int i = fieldIndex(campo);
        for (int l = 0; i >= 0 && l < linhas_.size(); ++l)
            if (linhas_[l][i].startsWith(texto, Qt::CaseInsensitive))
                return vaiPara(l);
        return false;
    }
    // True makes the selector treat the list as a client dataset, false as a plain dataset, as the
    // export test expects.
    bool emMemoria() const override { return emMemoria_; }

private:
    // Out-of-range rows fail without moving; otherwise the row's texts become the field values and
    // the list is at neither end.
    bool vaiPara(int linha) {
        if (linha < 0 || linha >= linhas_.size())
            return false;
        atual_ = linha;
        for (int i = 0; i < m_fields.size(); ++i)
            m_values[i] = linhas_[linha][i];
        m_eof = m_bof = false;
        return true;
    }
    QList<QStringList> linhas_;
    bool emMemoria_;
    int atual_ = 0;
};

// A dataset of no known kind, standing on one row: the picker can read only that row.
class DadosAvulsos : public db::Dataset {
public:
    // One field, cod, holding X1, with no navigation overridden, so a picker can read only this
    // row.
    DadosAvulsos() {
        m_fields.append(campoTexto("cod"));
        m_values = {QVariant("X1")};
        m_modified.resize(1);
        m_state = db::State::Browse;
        m_eof = m_bof = false;
    }
    QString displayName() const override { return "Avulsos"; }
};

class ProcuraFixture : public EmpresaFixture {
public:
    // comDigito sets the check-digit flag of the company's configuration, which decides whether
    // reduced codes are shown and typed with a digit, as in 123-6.
    explicit ProcuraFixture(bool comDigito) {
        ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
        cfg.defineMarcado(PosCfg::DVCR, comDigito);
        empresa(1, 0, 0, cfg.codifica());
        EXPECT_TRUE(abre(1));
        TTabEmpresa& m = *TabEmpresa;
        // TbPlaG is opened but left empty, so the managerial chart has nothing to find.
        for (db::Table* t : {&m.TbPla, &m.TbPlaG, &m.TbCen, &m.TbHis}) {
            t->setDatabaseName(DiretorioCentral);
            t->open();
        }
        // 1.0.00 is the synthetic account; the tests below expect a warning when it is chosen.
        for (const auto& [cde, cdr, nome] :
             {std::tuple{"1.0.00", 1, "ATIVO"}, std::tuple{"1.1.01", 123, "CAIXA"},
              std::tuple{"1.1.02", 7, "BANCO"}}) {
            m.TbPla.append();
            m.TbPla.field("cde_pla").setString(cde);
            m.TbPla.field("cdr_pla").setInteger(cdr);
            m.TbPla.field("nom_pla").setString(nome);
            m.TbPla.post();
        }
        // Codes 1 and 001 are different text keys, so the lookup of 001 must match exactly and not
        // by numeric value.
        for (const char* cod : {"1", "001"}) {
            m.TbCen.append();
            m.TbCen.field("cod_cen").setString(cod);
            m.TbCen.field("nom_cen").setString(QString("CENTRO ") + cod);
            m.TbCen.post();
        }
        m.TbHis.append();
        m.TbHis.field("cod_his").setInteger(12);
        m.TbHis.field("nom_his").setString("PAGAMENTO");
        m.TbHis.post();
    }
};

} // namespace

TEST(Procura, AccountClassificationWithCheckDigits) {
    ProcuraFixture f(true);
    struct Caso {
        const char* digitado;
        QStringList respostas;
        QString resultado;
        int pickers;
        int avisos;
    };
    // In the synthetic case the typed code finds 1.0.00, which is warned about and opens the
    // picker; the first answer picks 1.0.00 again, so a second warning and a second picker follow,
    // and the answer 1.1.01 gives CAIXA: two pickers, two warnings.
    const QList<Caso> casos = {
        {"1.1.01", {}, "123-6  CAIXA", 0, 0},
        {"123-9", {}, "123-6  CAIXA", 0, 0},     // the typed digit is not compared
        {"123", {"1.1.02"}, "7-8  BANCO", 1, 0}, // no digit typed: the picker
        {"CAIXA", {}, "123-6  CAIXA", 0, 0},
        {"caixa", {""}, "", 1, 0},                              // names are exact
        {"1.0.00", {"1.0.00", "1.1.01"}, "123-6  CAIXA", 2, 2}, // synthetic: warned, picker again
        {"9.9.99", {""}, "", 1, 0},
    };
    for (const Caso& c : casos) {
        PickerRoteirizado picker;
        picker.respostas = c.respostas;
        msg::ScriptedMessages script;
        EXPECT_EQ(ProcuraConta("F", c.digitado), c.resultado) << c.digitado;
        EXPECT_EQ(picker.chamadas.size(), c.pickers) << c.digitado;
        EXPECT_EQ(script.count(), c.avisos) << c.digitado;
        if (c.avisos) {
            EXPECT_EQ(script.lastText(), QString("Não é possível lançar em contas sintéticas!"));
        }
        for (const auto& chamada : picker.chamadas) {
            EXPECT_EQ(chamada.titulo, QString("Seleção de Conta"));
            EXPECT_EQ(chamada.campos, QStringList({"cdr_pla", "dig_pla", "cde_pla", "nom_pla"}));
            EXPECT_EQ(chamada.titulos, QStringList({"Reduzido", "DV", "Estrutural", "Descrição"}));
            // The key field is compared upper-cased, so its letter case does not matter.
            EXPECT_EQ(chamada.campoChave.toUpper(), QString("CDE_PLA"));
        }
    }
    // The picker opens on the first name beginning with the text.
    PickerRoteirizado picker;
    ProcuraConta("FD", "BAN");
    ASSERT_EQ(picker.chamadas.size(), 1);
    EXPECT_EQ(picker.chamadas[0].linhaAtual, QString("BANCO"));
    EXPECT_EQ(picker.chamadas[0].tabela, TabEmpresa->TbPla.displayName());
}

TEST(Procura, AccountClassificationWithoutCheckDigits) {
    ProcuraFixture f(false);
    PickerRoteirizado picker;
    // Without digits a bare reduced code resolves at once and the result has no digit part.
    EXPECT_EQ(ProcuraConta("T", "123"), QString("123  CAIXA"));
    EXPECT_TRUE(picker.chamadas.isEmpty());
    // A typed digit is then not taken as part of the code, and the picker shows three columns,
    // without dig_pla.
    EXPECT_EQ(ProcuraConta("F", "123-6"), QString());
    ASSERT_EQ(picker.chamadas.size(), 1);
    EXPECT_EQ(picker.chamadas[0].campos, QStringList({"cdr_pla", "cde_pla", "nom_pla"}));

    EXPECT_EQ(ProcuraConta("GC", "123"), QString()); // the managerial chart is empty
    EXPECT_EQ(picker.chamadas.last().tabela, TabEmpresa->TbPlaG.displayName());

    // The description comes from the chart's current row; the lower-case kind f is not recognised
    // and gives an empty text.
    TabEmpresa->TbPla.locate("cde_pla", {"1.1.01"});
    EXPECT_EQ(DescricaoContaAtual("F"), QString("123  CAIXA"));
    EXPECT_EQ(DescricaoContaAtual("f"), QString());
}

TEST(Procura, TheCurrentAccountIsShownUnderTheWorkingCompanysSetting) {
    ProcuraFixture f(true);
    ConfiguracaoEmpresa esconde = ConfiguracaoEmpresa::novaEmpresa();
    esconde.defineMarcado(PosCfg::DVCR, false);
    // Company 2 hides digits and the list is left on it, yet company 1's current account is still
    // described with its digit.
    f.empresa(2, 0, 0, esconde.codifica());
    // The company list left on another company's row.
    TabPadroes->TbEmp.setIndexFieldNames("cod_emp");
    ASSERT_TRUE(TabPadroes->TbEmp.findKey({2}));
    TabEmpresa->TbPla.locate("cde_pla", {"1.1.01"});
    EXPECT_EQ(DescricaoContaAtual("F"), QString("123-6  CAIXA"));
}

TEST(Procura, OtherLookups) {
    ProcuraFixture f(false);
    PickerRoteirizado picker;
    const RegistroAchado centro = ProcuraCentroCusto("001");
    ASSERT_TRUE(centro);
    EXPECT_EQ(centro->field("cod_cen").asString(), QString("001"));
    // An empty code finds nothing rather than the first row.
    EXPECT_FALSE(ProcuraCentroCusto(""));

    QString texto = "12";
    int codigo = 0;
    // A code text is replaced by the history's name and the code comes back in the second
    // argument.
    EXPECT_TRUE(ProcuraHistorico(texto, codigo));
    EXPECT_EQ(texto, QString("PAGAMENTO"));
    EXPECT_EQ(codigo, 12);
    texto = "PAG";
    EXPECT_TRUE(ProcuraHistorico(texto, codigo));
    texto = "RECEBIMENTO";
    picker.respostas = {"12"};
    EXPECT_TRUE(ProcuraHistorico(texto, codigo));
    EXPECT_EQ(picker.chamadas.last().titulo, QString("Seleciona Históricos"));
    EXPECT_EQ(codigo, 12);
    // With the script exhausted the picker cancels, and the failed lookup clears both the text and
    // the code.
    texto = "RECEBIMENTO";
    EXPECT_FALSE(ProcuraHistorico(texto, codigo));
    EXPECT_EQ(texto, QString());
    EXPECT_EQ(codigo, 0);

    EXPECT_TRUE(ProcuraHistoricoPadrao("12"));
    EXPECT_TRUE(ProcuraHistoricoPadrao("PAGAMENTO"));
    picker.respostas = {""};
    // PAGA is not an exact name, so the picker opens on PAGAMENTO, the first name starting with
    // it, and the empty answer cancels.
    EXPECT_FALSE(ProcuraHistoricoPadrao("PAGA"));
    EXPECT_EQ(picker.chamadas.last().titulo, QString("Pesquisa de Histórico Padrão"));
    EXPECT_EQ(picker.chamadas.last().linhaAtual, QString("PAGAMENTO"));
}

// Every lookup finds its row by code, by name and through the picker on a
// cursor of its own: the registry's component (the table a window shows)
// stays on the row, in the order, its window left it.
TEST(Procura, CadaProcuraDeixaOComponenteOndeEstava) {
    ProcuraFixture f(false);
    TTabEmpresa& m = *TabEmpresa;
    // The interest table is created in the system database for this test and bound to the shared
    // defaults module.
    db::Database::instance().createTable(f.sistema(), DicionarioDoPrograma().find("TbJur")->def);
    TabPadroes->TbJur.setDatabaseName(f.sistema());
    TabPadroes->TbJur.setTableName("TbJur");
    struct Registro {
        const char* nome;
        db::Table* componente;
        const char* codigo;
        const char* campoNome;
        std::function<QString(const QString&)> procura; // the key found, "" when none
    };
    // Reads the key field of the found row, or gives an empty text when the lookup found none.
    const auto chaveDe = [](const RegistroAchado& r, const char* campo) {
        return r ? r->field(QString::fromLatin1(campo)).asString() : QString();
    };
    const std::vector<Registro> registros = {
        {"histories", &m.TbHis, "cod_his", "nom_his",
         [&](const QString& t) { return chaveDe(ProcuraHistoricoPadrao(t), "cod_his"); }},
        {"items", &m.TbReD, "cod_red", "nom_red",
         [&](const QString& t) { return chaveDe(ProcuraReceitaDespesa(t), "cod_red"); }},
        {"suppliers", &m.TbFor, "cod_for", "nom_for",
         [&](const QString& t) { return chaveDe(ProcuraFornecedor(t), "cod_for"); }},
        {"interest tables", &TabPadroes->TbJur, "cod_jur", "nom_jur",
         [&](const QString& t) { return chaveDe(ProcuraJuros(t), "cod_jur"); }},
        {"cost centres", &m.TbCen, "cod_cen", "nom_cen",
         [&](const QString& t) { return chaveDe(ProcuraCentroCusto(t), "cod_cen"); }},
        {"histories by value", &m.TbHis, "cod_his", "nom_his",
         [&](const QString& t) {
             QString texto = t;
             int codigo = 0;
             return ProcuraHistorico(texto, codigo) ? QString::number(codigo) : QString();
         }},
        {"budget accounts", &m.TbCor, "cod_cor", "nom_cor",
         [&](const QString& t) {
             QString texto = t;
             int codigo = 0;
             return ProcuraContaOrcamentaria(texto, codigo) ? QString::number(codigo) : QString();
         }},
        {"chart", &m.TbPla, "cde_pla", "nom_pla",
         [&](const QString& t) {
             RegistroAchado conta;
             return ProcuraConta("F", t, &conta).isEmpty() ? QString() : chaveDe(conta, "cde_pla");
         }},
    };
    for (const Registro& r : registros) {
        SCOPED_TRACE(r.nome);
        db::Table& t = *r.componente;
        if (!t.isOpen()) {
            if (t.databaseName().isEmpty())
                t.setDatabaseName(DiretorioCentral);
            t.open();
        }
        // Cost centres and the chart keep text codes, the other registries integer codes, so
        // values are built to match.
        const bool texto = QString(r.codigo) == "cod_cen" || QString(r.codigo) == "cde_pla";
        // Three rows: the window's, and two to look up (the chart has its own).
        if (QString(r.codigo) != "cde_pla") {
            const QStringList nomes = {"ALFA", "BETA", "GAMA"};
            for (int i = 0; i < 3; ++i) {
                // TbHis is listed twice, so rows left by its first pass are reused instead of
                // added again.
                if (t.locate(r.codigo, {texto ? QVariant(QString::number(71 + i)) : QVariant(71 + i)}))
                    continue;
                ASSERT_TRUE(t.append());
                t.field(r.codigo).setValue(texto ? QVariant(QString::number(71 + i)) : QVariant(71 + i));
                t.field(r.campoNome).setString(nomes[i]);
                ASSERT_TRUE(t.post());
            }
        }
        // For the other registries the window sits on 71, code 72 is looked up directly and the
        // name GAMA must yield 73; the chart reuses its fixture rows, sitting on 1.0.00 and
        // finding 1.1.01 and, by the name BANCO, 1.1.02.
        const bool plano = QString(r.codigo) == "cde_pla";
        const QString daJanela = plano ? "1.0.00" : "71";
        const QString porCodigo = plano ? "1.1.01" : "72";
        const QString porNome = plano ? "BANCO" : "GAMA";
        const QString doNome = plano ? "1.1.02" : "73";
        // The window's grid: by name, on its row.
        t.setIndexFieldNames(r.campoNome);
        ASSERT_TRUE(t.locate(r.codigo, {texto || plano ? QVariant(daJanela) : QVariant(daJanela.toInt())}));
        // Each lookup must leave the component on the window's row and with the window's index
        // order; a lookup that moved or re-indexed the shared component fails here.
        const auto ficou = [&](const char* passo) {
            EXPECT_EQ(t.field(r.codigo).asString(), daJanela) << passo;
            EXPECT_EQ(t.indexFieldNames().toLower(), QString(r.campoNome)) << passo;
        };
        PickerRoteirizado picker;
        EXPECT_EQ(r.procura(porCodigo), porCodigo);
        ficou("by code");
        EXPECT_EQ(r.procura(porNome), doNome);
        ficou("by name");
        picker.respostas = {porCodigo};
        // NADA matches no code or name, so the picker opens and answers with the code.
        EXPECT_EQ(r.procura("NADA"), porCodigo);
        ASSERT_EQ(picker.chamadas.size(), 1);
        EXPECT_NE(picker.chamadas[0].dados, r.componente) << "the picker opens on a cursor of its own";
        EXPECT_EQ(picker.chamadas[0].tabela, t.displayName());
        ficou("through the picker");
    }
}

TEST(Procura, MissingPickerLibraryIsReportedOnEveryCall) {
    ProcuraFixture f(false);
    // Unloads any picker library held from earlier and points the library folder at an empty
    // folder, so loading must fail.
    LiberaBibliotecaSelecao();
    testsupport::TempFolder programa;
    bibliotecas::DefinePastaBibliotecas(programa.path());
    msg::ScriptedMessages script;
    QStringList chaves{"velha"};
    SelecionaRegistros("Seleção", TabEmpresa->TbPla, {"cde_pla"}, {"Código"}, false, chaves, "cde_pla");
    // A failed load clears the keys passed in rather than leaving the old ones.
    EXPECT_TRUE(chaves.isEmpty());
    EXPECT_EQ(ProcuraConta("F", "XYZ"), QString());
    // The error is shown on each call, not only on the first failed load.
    EXPECT_EQ(script.texts(), QStringList({"Erro na carga da biblioteca de seleção!",
                                           "Erro na carga da biblioteca de seleção!"}));
    // Resets the folder so later tests do not look in the empty one.
    bibliotecas::DefinePastaBibliotecas({});
}

TEST(Procura, PickerLibraryReadsTheRowsThroughTheProgram) {
    ProcuraFixture f(false);
    LiberaBibliotecaSelecao();
    bibliotecas::DefinePastaBibliotecas(testsupport::testBinDir() + "/sorvante");
    testsupport::TempFolder tmp;
    // The library writes what it was given to this file and chooses the row named by the second
    // variable.
    qputenv("CONTAB_SORVANTE_REGISTRO", tmp.file("registro.txt").toUtf8());
    qputenv("CONTAB_SORVANTE_ESCOLHA", "BAN");

    // Opens on the first name beginning with the text, the library chooses another row.
    EXPECT_EQ(ProcuraConta("F", "CAI"), QString("7  BANCO"));
    // The log lists the export used, the title, the fields and titles, whether several rows may be
    // chosen, the key field upper-cased, and the key of the row the picker opened at, here 1.1.01
    // for CAI.
    EXPECT_EQ(QString::fromUtf8(tmp.read("registro.txt")),
              QString("exportacao=Sorvante_Table\nSeleção de "
                      "Conta\ncampos=cdr_pla,cde_pla,nom_pla\ntitulos=Reduzido,Estrutural,Descrição\n"
                      "varios=0\nchave=CDE_PLA\ninicio=1.1.01\n"));

    // Several rows of a query.
    db::Query q;
    q.setDatabaseName(DiretorioCentral);
    q.addLine("SELECT cde_pla, nom_pla FROM TbPla ORDER BY cde_pla");
    q.open();
    qputenv("CONTAB_SORVANTE_ESCOLHA", "ati");
    QStringList chaves;
    SelecionaRegistros("Contas", q, {"cde_pla", "nom_pla"}, {"Código", "Nome"}, true, chaves, "cde_pla");
    // With several rows allowed the expected keys are the row whose name matches and the one after
    // it, in the query's order.
    EXPECT_EQ(chaves, QStringList({"1.0.00", "1.1.01"}));
    EXPECT_EQ(q.recNo(), 1); // left where it opened

    // Clears the variables and unloads the library so later tests start without them.
    qunsetenv("CONTAB_SORVANTE_REGISTRO");
    qunsetenv("CONTAB_SORVANTE_ESCOLHA");
    LiberaBibliotecaSelecao();
    bibliotecas::DefinePastaBibliotecas({});
}

TEST(Procura, EachKindOfDatasetGoesToItsOwnPickerExport) {
    ProcuraFixture f(false);
    LiberaBibliotecaSelecao();
    bibliotecas::DefinePastaBibliotecas(testsupport::testBinDir() + "/sorvante");
    testsupport::TempFolder tmp;
    const QString registro = tmp.file("registro.txt");
    qputenv("CONTAB_SORVANTE_REGISTRO", registro.toUtf8());
    // Collects the export names logged since the last call, cutting the 11 characters of
    // exportacao=, then deletes the log so each case sees only its own call.
    auto exportacoes = [&] {
        QStringList r;
        for (const QString& l : QString::fromUtf8(tmp.read("registro.txt")).split('\n'))
            if (l.startsWith("exportacao="))
                r << l.mid(11);
        QFile::remove(registro);
        return r;
    };

    db::Query q;
    q.setDatabaseName(DiretorioCentral);
    q.addLine("SELECT cde_pla, nom_pla FROM TbPla ORDER BY cde_pla");
    q.open();
    ListaDeTeste atividades(
        {"CODIGO", "DESCRICAO"},
        {{"0111", "CULTIVO DE ARROZ"}, {"0112", "CULTIVO DE MILHO"}, {"0113", "CULTIVO DE TRIGO"}}, true);
    ListaDeTeste outra({"CODIGO", "DESCRICAO"}, {{"A", "PRIMEIRA"}, {"B", "SEGUNDA"}}, false);
    DadosAvulsos avulsos;
    struct Caso {
        const char* nome;
        db::Dataset* dados;
        QString exportacao;
    };
    const QList<Caso> casos = {
        {"table", &TabEmpresa->TbPla, "Sorvante_Table"},
        {"query", &q, "Sorvante_Query"},
        {"client dataset", &atividades, "Sorvante_ClientDataSet"},
        {"other navigable dataset", &outra, "Sorvante_DataSet"},
        {"other dataset", &avulsos, "Sorvante_DataSet"},
    };
    // With an empty choice each case is checked only for the export it logs.
    qputenv("CONTAB_SORVANTE_ESCOLHA", "");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The export follows the dataset's kind: table, query, a navigable list held in memory, or
        // anything else, a navigable list not in memory included.
        EXPECT_EQ(QString::fromLatin1(ExportacaoDoSeletor(*c.dados)), c.exportacao);
        QStringList chaves{"velha"};
        SelecionaRegistros("Seleção", *c.dados, {"x"}, {"X"}, false, chaves, "x");
        EXPECT_EQ(exportacoes(), QStringList{c.exportacao});
    }

    // The picker reads a list in memory through the list's own routines.
    qputenv("CONTAB_SORVANTE_ESCOLHA", "cultivo de m");
    QStringList chaves;
    SelecionaRegistros("Atividades", atividades, {"CODIGO", "DESCRICAO"}, {"Código", "Descrição"}, true,
                       chaves, "CODIGO");
    // As with the query, the keys are the matching row, 0112, and the next; the list itself is
    // left on 0111.
    EXPECT_EQ(chaves, QStringList({"0112", "0113"}));
    EXPECT_EQ(atividades.field("CODIGO").asString(), "0111") << "left on the row it opened at";
    EXPECT_EQ(exportacoes(), QStringList{"Sorvante_ClientDataSet"});
    // ...and a dataset of no known kind only as far as its current row.
    qputenv("CONTAB_SORVANTE_ESCOLHA", "x");
    // Only the current row, X1, can be chosen from a dataset of no known kind, and it replaces the
    // earlier keys; a choice that does not match it leaves the keys empty.
    SelecionaRegistros("Avulsos", avulsos, {"cod"}, {"Código"}, false, chaves, "cod");
    EXPECT_EQ(chaves, QStringList{"X1"});
    qputenv("CONTAB_SORVANTE_ESCOLHA", "Y");
    SelecionaRegistros("Avulsos", avulsos, {"cod"}, {"Código"}, false, chaves, "cod");
    EXPECT_EQ(chaves, QStringList{});

    qunsetenv("CONTAB_SORVANTE_REGISTRO");
    qunsetenv("CONTAB_SORVANTE_ESCOLHA");
    LiberaBibliotecaSelecao();
    bibliotecas::DefinePastaBibliotecas({});
}
