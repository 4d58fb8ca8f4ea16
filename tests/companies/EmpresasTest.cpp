/*
 * Tests the company cadastre against a real test system: inserting, altering and deleting rows of
 * `TbEmp` together with each company's folder on disk. `EmpresasTest` starts the system with
 * operator 1 logged in at level 0. Its helpers build a `GravacaoEmpresa` whose `preenche` callback
 * or `ficha` fills the row, run SQL straight on the system database, and link operators to
 * companies. Each test calls `IncluiEmpresa`, `AlteraEmpresa` or `ExcluiEmpresa` with the three
 * tables from `tabelas()`. It then checks the returned `ResultadoEmpresa` and message, the stored
 * columns, and what is left on disk. `TearDown` undoes permission changes and immutable flags
 * before the base class removes the temporary folder.
 */
#include "tests/support/ConsultaSupport.h"
#include "companies/Empresas.h"
#include "core/Presenca.h"

#include "tests/core/SistemaDeTeste.h"

#include "core/ConfigEmpresa.h"
#include "core/SelecaoEmpresa.h"
#include "core/Sessao.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace {

class EmpresasTest : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        // The logged operator lives in globals. Tests that need a company link or a level call
        // `operador()` to rewrite that operator's row.
        CodigoOperador = 1;
        NivelOperador = 0;
        NomeOperador = "ZUVARU";
        mensagens.clear();
    }
    void TearDown() override {
        // Write rights and immutable flags must be restored before `SistemaDeTeste::TearDown`, or
        // removing the temporary folder would fail on the files one test made undeletable.
        for (const QString& p : restaurar)
            ::chmod(QFile::encodeName(p).constData(), 0755);
        // Wherever a failing deletion left it.
        if (!imutaveis.isEmpty())
            QProcess::execute("chattr", {"-R", "-i", pasta.path()});
        SistemaDeTeste::TearDown();
    }
    TabelasEmpresas tabelas() { return {TabPadroes->TbEmp, TabPadroes->TbOpr, TabPadroes->TbOprLog}; }

    GravacaoEmpresa gravacao(int codigo, const QString& nome, const QString& cfg = {}) {
        GravacaoEmpresa g;
        g.codigo = codigo;
        // The callback captures copies of the name and configuration because it runs later, inside
        // the save. An empty `cfg` stores the encoded configuration of a new company.
        g.preenche = [nome, cfg](db::Table& t) {
            t.field("nom_emp").setString(nome);
            t.field("cfg_emp").setString(cfg.isEmpty() ? ConfiguracaoEmpresa::novaEmpresa().codifica() : cfg);
        };
        return g;
    }
    QVariant valor(const QString& texto, const QVariantList& valores = {}) {
        return testsupport::valorSql(sistema(), texto, valores);
    }
    void sql(const QString& texto, const QVariantList& valores = {}) { testsupport::executaSql(sistema(), texto, valores); }
    QString pastaDe(int codigo) { return paths::resolve(PastaFisicaDaEmpresa(codigo)); }
    bool existeEmpresa(int codigo) {
        return valor("SELECT COUNT(*) FROM TbEmp WHERE cod_emp = :P0", {codigo}).toInt() > 0;
    }
    // Deletes and reinserts the operator row, then refreshes the open `TbOpr` table so the
    // cadastre functions read the new company and level.
    void operador(int codigo, int empresa, int nivel = 0) {
        sql("DELETE FROM TbOpr WHERE cod_opr = :P0", {codigo});
        sql("INSERT INTO TbOpr (cod_opr, nom_opr, niv_opr, emp_opr) VALUES (:P0, :P1, :P2, :P3)",
            {codigo, QString("OPR%1").arg(codigo), nivel, empresa});
        TabPadroes->TbOpr.refresh();
    }

    QStringList restaurar;
    QStringList imutaveis;
};

TEST_F(EmpresasTest, InclusaoCriaPastaELinha) {
    GravacaoEmpresa g = gravacao(7, "SETE");
    g.percentualSimples = 2.5;
    g.proximoConhecimento = 15;
    // `psp_emp` gets 2.5 and `nuc_emp` gets 15, while `psf_emp` is left blank to check how a blank
    // percentage is stored on insertion.
    const RespostaEmpresa r = IncluiEmpresa(tabelas(), g);
    ASSERT_EQ(r.resultado, ResultadoEmpresa::Gravada) << r.mensagem.toStdString();
    EXPECT_TRUE(QFileInfo(pastaDe(7)).isDir());
    EXPECT_EQ(valor("SELECT nom_emp FROM TbEmp WHERE cod_emp = 7").toString(), "SETE");
    EXPECT_DOUBLE_EQ(valor("SELECT psp_emp FROM TbEmp WHERE cod_emp = 7").toDouble(), 2.5);
    EXPECT_TRUE(valor("SELECT psf_emp FROM TbEmp WHERE cod_emp = 7").isNull()) << "blank stays null on insertion";
    EXPECT_EQ(valor("SELECT nuc_emp FROM TbEmp WHERE cod_emp = 7").toInt(), 15);
    // `ass_opr` 0 after the save: the row is not left signed by the operator who wrote it.
    EXPECT_EQ(valor("SELECT ass_opr FROM TbEmp WHERE cod_emp = 7").toInt(), 0);
}

// Every refusal of an insertion leaves no row and no folder of its own.
TEST_F(EmpresasTest, InclusoesRecusadas) {
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(3, "TRES")).resultado, ResultadoEmpresa::Gravada);
    // A folder left with files (by a deletion that could not finish, a copy).
    paths::mkpath(PastaFisicaDaEmpresa(4));
    QFile sobra(pastaDe(4) + "/Dados.db");
    ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
    sobra.close();
    // A file where the folder should be.
    QFile bloqueio(paths::resolve(sistema()) + "/005");
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();

    struct Caso {
        int codigo;
        ResultadoEmpresa esperado;
        const char* mensagem;
    } casos[] = {
        {3, ResultadoEmpresa::JaCadastrado, "Código da empresa já existe!"},
        {0, ResultadoEmpresa::CodigoInvalido, "Código inválido!"},
        {1000, ResultadoEmpresa::CodigoInvalido, "Código inválido!"},
        {4, ResultadoEmpresa::PastaOcupada, "já contém arquivos de outra empresa"},
        {5, ResultadoEmpresa::PastaOcupada, "já contém arquivos"},
    };
    for (const Caso& c : casos) {
        const RespostaEmpresa r = IncluiEmpresa(tabelas(), gravacao(c.codigo, "X"));
        EXPECT_EQ(r.resultado, c.esperado) << c.codigo;
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(c.mensagem))) << r.mensagem.toStdString();
        // Code 3 is skipped because its row was inserted on purpose before the loop.
        if (c.codigo != 3) {
            EXPECT_FALSE(existeEmpresa(c.codigo)) << c.codigo;
        }
    }
    EXPECT_TRUE(QFileInfo::exists(pastaDe(4) + "/Dados.db")) << "another company's leftovers are not touched";
    // After all five refusals, only company 3's row exists.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbEmp").toInt(), 1);
}

TEST_F(EmpresasTest, PastaQueNaoPodeSerCriada) {
    // A link to nowhere where the folder should be: it cannot be made.
    ASSERT_TRUE(QFile::link(pasta.path() + "/nada/nada", pastaDe(8)));
    const RespostaEmpresa r = IncluiEmpresa(tabelas(), gravacao(8, "OITO"));
    EXPECT_EQ(r.resultado, ResultadoEmpresa::PastaNaoCriada);
    // The message shows the folder as `DiretorioRaiz` followed by "Tabelas\" and the code padded
    // to three digits, 8 becoming "008".
    EXPECT_EQ(r.mensagem, "Não foi possível criar diretório " + DiretorioRaiz + "Tabelas\\008. Inclusão impossível!");
    EXPECT_FALSE(existeEmpresa(8));
}

TEST_F(EmpresasTest, AlteracaoNaoBaixaConhecimentoEDevolveAssinatura) {
    GravacaoEmpresa g = gravacao(2, "DOIS");
    g.proximoConhecimento = 40;
    ASSERT_EQ(IncluiEmpresa(tabelas(), g).resultado, ResultadoEmpresa::Gravada);
    operador(1, 2);

    struct Caso {
        qint64 digitado;
        int guardado;
    } casos[] = {{30, 40}, {55, 55}, {-3, 55}, {0, 55}};
    for (const Caso& c : casos) {
        GravacaoEmpresa a = gravacao(2, "DOIS ALTERADA");
        a.proximoConhecimento = c.digitado;
        const RespostaEmpresa r = AlteraEmpresa(tabelas(), a);
        ASSERT_EQ(r.resultado, ResultadoEmpresa::Gravada) << r.mensagem.toStdString();
        EXPECT_EQ(valor("SELECT nuc_emp FROM TbEmp WHERE cod_emp = 2").toInt(), c.guardado) << c.digitado;
    }
    EXPECT_EQ(valor("SELECT nom_emp FROM TbEmp WHERE cod_emp = 2").toString(), "DOIS ALTERADA");
    // Unlike insertion, which leaves a blank `psf_emp` null, alteration stores 0.
    EXPECT_EQ(valor("SELECT psf_emp FROM TbEmp WHERE cod_emp = 2").toDouble(), 0.0) << "blank stores 0 on alteration";
    EXPECT_EQ(valor("SELECT ass_opr FROM TbEmp WHERE cod_emp = 2").toInt(), 0);
}

// Alterations and deletions refused: nothing changes.
// An alteration writes the columns its card owns: what only the insertion
// or another program writes stays as stored.
TEST_F(EmpresasTest, AlteracaoGuardaAsColunasQueAFichaNaoMostra) {
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(2, "DOIS")).resultado, ResultadoEmpresa::Gravada);
    operador(1, 2);
    // Columns the card does not write are set to 7 directly in SQL. The loop after the alteration
    // checks that they are still 7.
    for (const char* coluna : {"pen_emp", "psa_emp", "nm1_emp"})
        sql(QString("UPDATE TbEmp SET %1 = 7 WHERE cod_emp = 2").arg(coluna));
    const RespostaEmpresa r = AlteraEmpresa(tabelas(), gravacao(2, "DOIS ALTERADA"));
    ASSERT_EQ(r.resultado, ResultadoEmpresa::Gravada) << r.mensagem.toStdString();
    for (const char* coluna : {"pen_emp", "psa_emp", "nm1_emp"})
        EXPECT_EQ(valor(QString("SELECT %1 FROM TbEmp WHERE cod_emp = 2").arg(coluna)).toInt(), 7) << coluna;
    EXPECT_EQ(valor("SELECT nom_emp FROM TbEmp WHERE cod_emp = 2").toString(), "DOIS ALTERADA");
}

TEST_F(EmpresasTest, AlteracaoEExclusaoRecusadas) {
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(2, "DOIS")).resultado, ResultadoEmpresa::Gravada);
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(3, "TRES")).resultado, ResultadoEmpresa::Gravada);
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(4, "QUATRO")).resultado, ResultadoEmpresa::Gravada);
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(5, "CINCO")).resultado, ResultadoEmpresa::Gravada);
    sql("UPDATE TbEmp SET niv_emp = 1 WHERE cod_emp = 2");
    // Company 2 gets level 1 and the others level 9. Together with operator 1 at level 2, this
    // makes company 2 the only one the operator's level refuses.
    sql("UPDATE TbEmp SET niv_emp = 9 WHERE cod_emp <> 2");
    sql("UPDATE TbEmp SET cen_emp = 3 WHERE cod_emp = 5");
    sql("UPDATE TbEmp SET mat_emp = 4 WHERE cod_emp = 5");
    operador(1, 0, 2); // the logged operator, level 2
    operador(9, 5);
    // The object holds a signature on row 5 of `TbEmp` for operator 9, as another live station
    // would. Alteration and deletion of 5 then answer `Assinada`.
    const AssinaturaDeOutraEstacao outro(sistema(), "TbEmp", "cod_emp", 5, 9); // a live station of operator 9

    GravacaoEmpresa nivel = gravacao(2, "ABAIXADA");
    // This callback writes only `niv_emp` = 9 on company 2, which is stored with level 1. The save
    // is refused and level 1 stays.
    nivel.preenche = [](db::Table& t) { t.field("niv_emp").setInteger(9); };
    EXPECT_EQ(AlteraEmpresa(tabelas(), nivel).resultado, ResultadoEmpresa::NivelNaoPermitido);
    EXPECT_EQ(valor("SELECT niv_emp FROM TbEmp WHERE cod_emp = 2").toInt(), 1) << "the level cannot be lowered";
    EXPECT_EQ(AlteraEmpresa(tabelas(), gravacao(5, "ASSINADA")).resultado, ResultadoEmpresa::Assinada);
    EXPECT_EQ(AlteraEmpresa(tabelas(), gravacao(77, "SUMIU")).resultado, ResultadoEmpresa::NaoEncontrada);

    // Company 4 becomes the working company, so deleting it is refused as the company in use. The
    // working company is cleared again after the cases.
    DefineEmpresaDeTrabalho(4, 4, PastaDaEmpresa(4), PastaDaEmpresa(4));
    struct Caso {
        int codigo;
        ResultadoEmpresa esperado;
        const char* mensagem;
    } casos[] = {
        {4, ResultadoEmpresa::EmpresaDeTrabalho, "Impossível excluir a empresa em uso!"},
        {2, ResultadoEmpresa::NivelNaoPermitido, "Operador com Nível não permitido para acessar esta empresa!"},
        {3, ResultadoEmpresa::Referenciada, "Esta empresa está apontada como empresa central de outra.\r\nExclusão impossível!"},
        {5, ResultadoEmpresa::Assinada, "Registro em uso por outro operador"},
        {77, ResultadoEmpresa::NaoEncontrada, "Empresa 77 não foi encontrada!"},
    };
    for (const Caso& c : casos) {
        const RespostaEmpresa r = ExcluiEmpresa(tabelas(), c.codigo);
        EXPECT_EQ(r.resultado, c.esperado) << c.codigo;
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(c.mensagem))) << r.mensagem.toStdString();
    }
    DefineEmpresaDeTrabalho(0, 0, {}, {});
    // With company 5's `cen_emp` cleared, company 4 is still named by company 5's `mat_emp`, so
    // deleting 4 is still refused as `Referenciada`.
    sql("UPDATE TbEmp SET cen_emp = 0 WHERE cod_emp = 5");
    const RespostaEmpresa matriz = ExcluiEmpresa(tabelas(), 4);
    EXPECT_EQ(matriz.resultado, ResultadoEmpresa::Referenciada) << "a head office its branches name";
    for (int c : {2, 3, 4, 5})
        EXPECT_TRUE(existeEmpresa(c)) << c;
    EXPECT_EQ(valor("SELECT emp_opr FROM TbOpr WHERE cod_opr = 9").toInt(), 5) << "operators stay linked";
}

TEST_F(EmpresasTest, ExclusaoApagaLinhaVersoesEPastaEDesvinculaOperadores) {
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(6, "SEIS")).resultado, ResultadoEmpresa::Gravada);
    // Creating `TbLct` in folder 006 registers version rows in `TbVerEstru` under that folder, so
    // the deletion has rows to remove.
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", PastaFisicaDaEmpresa(6), DiretorioRaiz));
    ASSERT_GT(valor("SELECT COUNT(*) FROM TbVerEstru WHERE tab_est LIKE 'TABELAS\\006\\%'").toInt(), 0);
    // This row's path starts with the same digits but names another folder, so removing company
    // 6's version rows must leave it.
    sql("INSERT INTO TbVerEstru (tab_est, ver_est) VALUES ('TABELAS\\0066\\TBX.DB', 1)");
    operador(1, 0);
    // Operator 3 is linked to company 6; deleting the company must leave no operator with
    // `emp_opr` 6.
    operador(3, 6);

    const RespostaEmpresa r = ExcluiEmpresa(tabelas(), 6);
    ASSERT_EQ(r.resultado, ResultadoEmpresa::Gravada) << r.mensagem.toStdString();
    EXPECT_TRUE(r.aviso.isEmpty()) << r.aviso.toStdString();
    EXPECT_FALSE(existeEmpresa(6));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbVerEstru WHERE tab_est LIKE 'TABELAS\\006\\%'").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbVerEstru WHERE tab_est = 'TABELAS\\0066\\TBX.DB'").toInt(), 1)
        << "only the company's own folder";
    EXPECT_FALSE(QFileInfo::exists(pastaDe(6)));
    // No entry starting with "006" may remain in the system folder, including any name the folder
    // was given while being deleted.
    EXPECT_TRUE(QDir(paths::resolve(sistema())).entryList({"006*"}, QDir::AllEntries).isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbOpr WHERE emp_opr = 6").toInt(), 0);

    // A company without a folder goes without a folder message.
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(9, "NOVE")).resultado, ResultadoEmpresa::Gravada);
    // The folder is removed by hand, so the deletion finds no folder. It must still succeed and
    // report nothing in `aviso`.
    ASSERT_TRUE(QDir().rmdir(pastaDe(9)));
    const RespostaEmpresa semPasta = ExcluiEmpresa(tabelas(), 9);
    EXPECT_EQ(semPasta.resultado, ResultadoEmpresa::Gravada);
    EXPECT_TRUE(semPasta.aviso.isEmpty());
}

TEST_F(EmpresasTest, PastaQueNaoPodeSerApagadaMantemAEmpresa) {
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(6, "SEIS")).resultado, ResultadoEmpresa::Gravada);
    QFile arquivo(pastaDe(6) + "/Preso.txt");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // A file that cannot be deleted: a folder without write rights for an
    // ordinary user, an immutable file when running with all rights.
    ::chmod(QFile::encodeName(pastaDe(6)).constData(), 0555);
    restaurar << pastaDe(6);
    if (QDir(pastaDe(6)).mkdir("probe")) {
        QDir(pastaDe(6)).rmdir("probe");
        ::chmod(QFile::encodeName(pastaDe(6)).constData(), 0755);
        if (QProcess::execute("chattr", {"+i", pastaDe(6) + "/Preso.txt"}) != 0)
            GTEST_SKIP() << "no way to make a file undeletable here";
        imutaveis << pastaDe(6) + "/Preso.txt";
    }

    const RespostaEmpresa r = ExcluiEmpresa(tabelas(), 6);
    EXPECT_EQ(r.resultado, ResultadoEmpresa::ArquivoPreso);
    EXPECT_EQ(r.mensagem, "Não foi possível apagar arquivo Preso.txt");
    EXPECT_TRUE(existeEmpresa(6));
    // The file and folder still exist under company 6's name after the refused deletion, and the
    // row is kept and not left signed.
    EXPECT_TRUE(QFileInfo::exists(pastaDe(6) + "/Preso.txt")) << "the folder is back under its name";
    EXPECT_EQ(valor("SELECT ass_opr FROM TbEmp WHERE cod_emp = 6").toInt(), 0);
}

TEST_F(EmpresasTest, PastaQueNaoEhTabelasNNNRecusada) {
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(6, "SEIS")).resultado, ResultadoEmpresa::Gravada);
    // The folder replaced by a link to somewhere else.
    ASSERT_TRUE(QDir().rmdir(pastaDe(6)));
    QDir(pasta.path()).mkdir("fora");
    QFile alvo(pasta.path() + "/fora/Importante.txt");
    ASSERT_TRUE(alvo.open(QIODevice::WriteOnly));
    alvo.close();
    ASSERT_TRUE(QFile::link(pasta.path() + "/fora", pastaDe(6)));
    const RespostaEmpresa r = ExcluiEmpresa(tabelas(), 6);
    EXPECT_EQ(r.resultado, ResultadoEmpresa::PastaInvalida);
    EXPECT_TRUE(existeEmpresa(6));
    EXPECT_TRUE(QFileInfo::exists(pasta.path() + "/fora/Importante.txt"));
}

// Central companies and head offices form chains one link long.
TEST_F(EmpresasTest, CadeiasDeCentralEMatriz) {
    for (int c : {2, 3, 4, 5})
        ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(c, "E")).resultado, ResultadoEmpresa::Gravada);
    // Company 3 keeps its registries in company 2 (`cen_emp`) and is a branch of company 4
    // (`mat_emp`). This gives the cases below an existing central and an existing head office.
    sql("UPDATE TbEmp SET cen_emp = 2, mat_emp = 4 WHERE cod_emp = 3"); // 3 keeps its registries in 2, branch of 4
    struct Caso {
        int codigo, central, matriz;
        const char* recusa; // empty: allowed
    } casos[] = {
        {5, 2, 0, ""},
        {5, 0, 4, ""},
        {5, 5, 0, "própria empresa como sua centralizadora"},
        {5, 3, 0, "já está centralizando seus cadastros"},
        {2, 5, 0, "é a empresa central de outra"},
        {5, 0, 5, "própria empresa como sua matriz"},
        {5, 0, 3, "é filial de outra empresa"},
        {4, 0, 5, "é a matriz de outra"},
        {5, 77, 0, "Empresa não encontrada!"},
    };
    for (const Caso& c : casos) {
        const QString r = VerificaCentralEMatriz(c.codigo, c.central, c.matriz);
        if (QString(c.recusa).isEmpty()) {
            EXPECT_TRUE(r.isEmpty()) << c.codigo << "/" << c.central << "/" << c.matriz << ": " << r.toStdString();
        } else {
            EXPECT_TRUE(r.contains(QString::fromUtf8(c.recusa))) << c.codigo << ": " << r.toStdString();
        }
    }
    // The save refuses before anything is locked or written.
    GravacaoEmpresa g = gravacao(2, "CENTRAL COM CENTRAL");
    // Company 2 is already the central of company 3, so giving it central 5 is refused. The stored
    // name "E" shows nothing was written.
    g.central = 5;
    EXPECT_EQ(AlteraEmpresa(tabelas(), g).resultado, ResultadoEmpresa::CadeiaInvalida);
    EXPECT_EQ(valor("SELECT nom_emp FROM TbEmp WHERE cod_emp = 2").toString(), "E");
    GravacaoEmpresa n = gravacao(6, "FILIAL DE FILIAL");
    // Company 3 is a branch, so a new company with head office 3 is refused and no row 6 is
    // created.
    n.matriz = 3;
    EXPECT_EQ(IncluiEmpresa(tabelas(), n).resultado, ResultadoEmpresa::CadeiaInvalida);
    EXPECT_FALSE(existeEmpresa(6));
}

// The card as saved: its typed values in their columns, the number in the
// grid's column too, no date stored as null, and the logo's three ways.
TEST_F(EmpresasTest, FichaGravadaNasSuasColunas) {
    FichaGravadaEmpresa f;
    f.textos = {{"nom_emp", "FICHA"}, {"nro_emp", "12A"}, {"cgc_emp", "11.222.333/0001-81"}};
    f.cfg = ConfiguracaoEmpresa::novaEmpresa().codifica();
    f.tipo = "M";
    f.matriz = 0;
    f.nivel = 3;
    f.proximoRecibo = 41;
    f.metodoCusto = -1;
    // This amount is stored in `vlf_emp` as 12.5, so 125000 units make 12.5.
    f.valorFrete = Money::fromUnits(125000);
    // The -1 and the two false flags are not stored as such: the checks below give the text each
    // column receives.
    f.faturamentoMensal = false;
    f.lista16 = false;
    f.dataJunta = QDate(2021, 5, 4);
    f.casasValor = 4;
    f.atividade = "0702";
    f.logotipo = "BM-PRIMEIRO";
    GravacaoEmpresa g;
    g.codigo = 9;
    g.ficha = f;
    ASSERT_EQ(IncluiEmpresa(tabelas(), g).resultado, ResultadoEmpresa::Gravada);
    const auto coluna = [&](const char* nome) {
        return valor(QStringLiteral("SELECT %1 FROM TbEmp WHERE cod_emp = 9").arg(QString::fromLatin1(nome)));
    };
    EXPECT_EQ(coluna("nom_emp").toString(), "FICHA");
    EXPECT_EQ(coluna("nro_emp").toString(), "12A");
    // The number typed in `nro_emp` is also written to `num_emp`.
    EXPECT_EQ(coluna("num_emp").toString(), "12A");
    EXPECT_EQ(coluna("tip_emp").toString(), "M");
    EXPECT_EQ(coluna("niv_emp").toInt(), 3);
    EXPECT_EQ(coluna("ure_emp").toInt(), 41);
    EXPECT_EQ(coluna("tac_emp").toString(), "0");
    EXPECT_DOUBLE_EQ(coluna("vlf_emp").toDouble(), 12.5);
    EXPECT_EQ(coluna("pma_emp").toString(), "A");
    EXPECT_EQ(coluna("puloli_emp").toString(), "1/8");
    EXPECT_EQ(coluna("djc_emp").toString(), "2021-05-04");
    EXPECT_TRUE(coluna("iat_emp").isNull());
    EXPECT_EQ(coluna("cdv_emp").toInt(), 4);
    EXPECT_EQ(coluna("LAD_EMP").toString(), "0702");
    EXPECT_EQ(coluna("imag_emp").toByteArray(), QByteArray("BM-PRIMEIRO"));

    // Altered: the logo stays unless another is chosen or it is removed.
    operador(1, 9);
    struct Caso {
        const char* escolhido;
        bool remove;
        const char* guardado; // nullptr: none
    } casos[] = {{"", false, "BM-PRIMEIRO"}, {"BM-SEGUNDO", false, "BM-SEGUNDO"}, {"", true, nullptr}};
    for (const Caso& c : casos) {
        f.logotipo = c.escolhido;
        f.removeLogotipo = c.remove;
        g.ficha = f;
        ASSERT_EQ(AlteraEmpresa(tabelas(), g).resultado, ResultadoEmpresa::Gravada) << c.escolhido;
        if (c.guardado) {
            EXPECT_EQ(coluna("imag_emp").toByteArray(), QByteArray(c.guardado)) << c.escolhido;
        } else {
            EXPECT_TRUE(coluna("imag_emp").isNull()) << c.escolhido;
        }
    }
    // A new company starts without a logo.
    f.logotipo.clear();
    f.removeLogotipo = false;
    g.codigo = 10;
    g.ficha = f;
    ASSERT_EQ(IncluiEmpresa(tabelas(), g).resultado, ResultadoEmpresa::Gravada);
    EXPECT_TRUE(valor("SELECT imag_emp FROM TbEmp WHERE cod_emp = 10").isNull());
}

TEST_F(EmpresasTest, MatrizDeOutra) {
    // The rows are inserted directly. Company 2 counts as a head office only because company 3
    // names it in `mat_emp`. Company 4 has no branch, and code 0 names no company.
    sql("INSERT INTO TbEmp (cod_emp, nom_emp, mat_emp) VALUES (2, 'MATRIZ', 0), (3, 'FILIAL', 2), (4, 'SO', 0)");
    EXPECT_TRUE(EmpresaEMatriz(2));
    EXPECT_FALSE(EmpresaEMatriz(3));
    EXPECT_FALSE(EmpresaEMatriz(4));
    EXPECT_FALSE(EmpresaEMatriz(0));
}

TEST_F(EmpresasTest, TabelasDeIntegracaoNaPastaDaEmpresa) {
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    // With the `FinNF` flag set, inserting creates the four integration tables in the company
    // folder. Company 8, saved without the flag, gets none of them.
    cfg.defineMarcado(PosCfg::FinNF, true);
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(7, "SETE", cfg.codifica())).resultado, ResultadoEmpresa::Gravada);
    for (const char* t : {"TbLanRecCom", "TbLanPagCom", "TbChqPagCom", "TbChqRecCom"})
        EXPECT_TRUE(db::Database::instance().exists(PastaFisicaDaEmpresa(7), t)) << t;
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(8, "OITO")).resultado, ResultadoEmpresa::Gravada);
    EXPECT_FALSE(db::Database::instance().exists(PastaFisicaDaEmpresa(8), "TbLanRecCom"));
}

// Another station's operator works on the company: Alterar refused while his
// session of this program is open, Excluir while any session of his is.
TEST_F(EmpresasTest, SessaoDeOutraEstacaoRecusaAlteracaoEExclusao) {
    ASSERT_EQ(IncluiEmpresa(tabelas(), gravacao(2, "DOIS")).resultado, ResultadoEmpresa::Gravada);
    operador(1, 0);
    operador(4, 2);

    // A separate process opens a session of operator 4 on the same root folder and prints "tomada"
    // once it holds it. The test reads that line before trying to save.
    QProcess estacao;
    estacao.setProgram(testsupport::testBinDir() + "/sessao_station");
    estacao.setArguments({"sessao", DiretorioRaiz, "4"});
    estacao.start();
    ASSERT_TRUE(estacao.waitForReadyRead(10000));
    ASSERT_EQ(estacao.readLine().trimmed(), "tomada");

    const RespostaEmpresa a = AlteraEmpresa(tabelas(), gravacao(2, "MUDOU"));
    EXPECT_EQ(a.resultado, ResultadoEmpresa::EmUso);
    EXPECT_EQ(a.mensagem, "Impossível alterar empresa que está em uso por outro operador!");
    const RespostaEmpresa e = ExcluiEmpresa(tabelas(), 2);
    EXPECT_EQ(e.resultado, ResultadoEmpresa::EmUso);
    EXPECT_EQ(e.mensagem, "Empresa está em uso no momento por outro operador. Exclusão impossível!");
    EXPECT_TRUE(existeEmpresa(2));
    EXPECT_TRUE(QFileInfo(pastaDe(2)).isDir());
    EXPECT_EQ(valor("SELECT emp_opr FROM TbOpr WHERE cod_opr = 4").toInt(), 2);

    // Killing the station ends its session, after which both the alteration and the deletion of
    // company 2 go through.
    estacao.kill();
    ASSERT_TRUE(estacao.waitForFinished(5000));
    EXPECT_EQ(AlteraEmpresa(tabelas(), gravacao(2, "MUDOU")).resultado, ResultadoEmpresa::Gravada);
    EXPECT_EQ(ExcluiEmpresa(tabelas(), 2).resultado, ResultadoEmpresa::Gravada);
}

} // namespace
