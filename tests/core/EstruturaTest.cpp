/*
 * Tests the structure check that builds and updates the program's data files from the dictionary.
 * The check runs at start-up through inicia and on demand through VerificaEstrutura, and it
 * records each file's version in TbVerEstru under a key relative to the data root. The Estrutura
 * fixture reads and writes those version rows, appends TbLct rows and reads back a file's stored
 * definition. dicionarioSeguinte edits the shipped dictionary text into a version one higher.
 * Later tests run helper station processes over a line protocol: one holds a version row, the
 * other starts the program through another path to the same folder.
 */
#include "SemaforoCurto.h"
#include "SistemaDeTeste.h"
#include "StationProcess.h"

#include "core/Descricoes.h"
#include "platform/db/Query.h"
#include "tests/support/ConsultaSupport.h"
#include "platform/db/Table.h"
#include "platform/os/Paths.h"
#include "platform/text/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

namespace {

// Returns the resource text as UTF-8. carregaDicionario has to run first so the resource path
// resolves. If the open fails, a test failure is recorded and readAll yields an empty text.
QString textoDoDicionario() {
    carregaDicionario(); // registers the resource
    QFile f(QStringLiteral(":/dicionario/dicionario.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// The shipped dictionary one version up, with TbLct's debit account widened
// to 40 and a column added to TbLct and to TbOpr.
Dicionario dicionarioSeguinte() {
    // The multiline option lets ^ match at any line start, and the first "VERSION n" line found is
    // the one bumped.
    QString t = textoDoDicionario();
    const auto versao =
        QRegularExpression(QStringLiteral("^VERSION (\\d+)"), QRegularExpression::MultilineOption).match(t);
    EXPECT_TRUE(versao.hasMatch());
    // The number is replaced in place, so "VERSION 12" becomes "VERSION 13" and the rest of the
    // text is unchanged.
    t.replace(versao.capturedStart(), versao.capturedLength(),
              QStringLiteral("VERSION %1").arg(versao.captured(1).toInt() + 1));
    // This copy lets the test check afterwards that at least one edit actually changed the text.
    const QString antes = t;
    // Only a CFD_LCT line declared Text(30) is widened. \1 keeps its indentation and name, so "
    // CFD_LCT Text(30) ..." becomes "  CFD_LCT Text(40) ...".
    t.replace(QRegularExpression(QStringLiteral("^(\\s*CFD_LCT\\s+)Text\\(30\\)"),
                                 QRegularExpression::MultilineOption),
              QStringLiteral("\\1Text(40)"));
    // Because .* stops at the line end, the new OBS_LCT line is inserted directly after the whole
    // DTP_LCT line.
    t.replace(QRegularExpression(QStringLiteral("^(\\s*DTP_LCT\\s.*)$"), QRegularExpression::MultilineOption),
              QStringLiteral("\\1\n  OBS_LCT Text(20) \"Observação\""));
    t.replace(QRegularExpression(QStringLiteral("^(\\s*frs_opr\\s.*)$"), QRegularExpression::MultilineOption),
              QStringLiteral("\\1\n  obs_opr Text(20) \"Observação\""));
    // Exactly one occurrence of each new name proves that its anchor line was found once, neither
    // missed nor matched twice.
    EXPECT_EQ(t.count(QStringLiteral("OBS_LCT")), 1);
    EXPECT_EQ(t.count(QStringLiteral("obs_opr")), 1);
    EXPECT_NE(t, antes);
    return parseDicionario(t);
}

// Compares names case-insensitively because the file and the dictionary may spell a name in
// different cases. A missing field returns a default FieldDef, so a later size or type check fails
// instead of crashing.
db::FieldDef campo(const db::TableDef& def, const QString& nome) {
    for (const db::FieldDef& f : def.fields)
        if (f.name.compare(nome, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

} // namespace

class Estrutura : public SistemaDeTeste {
protected:
    // Maps every TbVerEstru row from its key (tab_est) to its version (ver_est). Comparing two
    // such maps shows whether any row was added, removed or changed.
    QMap<QString, int> versoes() {
        db::Table t;
        t.setDatabaseName(sistema());
        t.setTableName(QStringLiteral("TbVerEstru"));
        t.open();
        QMap<QString, int> linhas;
        for (t.first(); !t.eof(); t.next())
            linhas.insert(t.field(QStringLiteral("tab_est")).asString(),
                          int(t.field(QStringLiteral("ver_est")).asInteger()));
        return linhas;
    }
    // Overwrites the version of an existing row. The ASSERTs end the helper early when the key is
    // absent or the edit is not granted, and then nothing is posted.
    void gravaVersao(const QString& chave, int versao) {
        db::Table t;
        t.setDatabaseName(sistema());
        t.setTableName(QStringLiteral("TbVerEstru"));
        t.open();
        ASSERT_TRUE(t.findKey({chave}));
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        t.field(QStringLiteral("ver_est")).setInteger(versao);
        t.post();
    }
    // Entries in the company folder, as a window would leave them.
    void lancamentos(const QString& pastaEmpresa, int quantos) {
        // Row i gets number i, account "1.1.01.i" and value i*10. With quantos 3, the values are
        // 10, 20 and 30, which the restructure tests read back.
        db::Table t;
        t.setDatabaseName(pastaEmpresa);
        t.setTableName(QStringLiteral("TbLct"));
        t.open();
        for (int i = 1; i <= quantos; ++i) {
            t.append();
            t.field(QStringLiteral("NUM_LCT")).setInteger(i);
            t.field(QStringLiteral("CFD_LCT")).setString(QStringLiteral("1.1.01.%1").arg(i));
            t.field(QStringLiteral("VAL_LCT")).setMoney(Money::fromInt(i * 10));
            t.post();
        }
    }
    // Returns the definition held by the file in that folder, not the dictionary's, so tests can
    // compare the two.
    db::TableDef definicao(const QString& pasta, const QString& nome) {
        return db::Database::instance().tableDef(pasta, nome);
    }
};

// Starts against an empty data folder, then starts twice more to check that a second start changes
// nothing and that an emptied operators table is rebuilt.
TEST_F(Estrutura, EmptyFolderGetsTheDictionaryTheSystemTablesAndTheFirstOperator) {
    ASSERT_TRUE(inicia());
    const Dicionario& dic = DicionarioDoPrograma();
    EXPECT_EQ(VersaoDicionario, dic.versao);
    db::Database& base = db::Database::instance();
    for (const char* nome : {"TbStr", "TbStrD", "TbMod", "TbVerEstru", "TbOpr", "TbOprLog", "TbEmp", "TbCtd",
                             "TbNiv", "TbJur", "TbGiaPai", "TbOrg", "TbCae", "TbCnae", "TbNat", "TbRamAtiv"})
        EXPECT_TRUE(base.exists(sistema(), QString::fromLatin1(nome))) << nome;

    // Every module code is there to grant levels on.
    db::Table& mod = TabPadroes->TbMod;
    // Each module of the dictionary must have exactly one TbMod row, and every module code must be
    // found by key.
    EXPECT_EQ(mod.recordCount(), dic.modulos.size());
    for (const auto& [codigo, descricao] : dic.modulos)
        EXPECT_TRUE(mod.findKey({codigo})) << codigo.toStdString();

    // One operator, level 0, its password kept only as a hash.
    db::Table& opr = TabPadroes->TbOpr;
    // The first start creates exactly one operator, whose month and year fields are compared with
    // today's date.
    ASSERT_EQ(opr.recordCount(), 1);
    opr.first();
    EXPECT_EQ(opr.field("cod_opr").asInteger(), 1);
    EXPECT_EQ(opr.field("nom_opr").asString(), "ZUVARU");
    EXPECT_EQ(opr.field("niv_opr").asInteger(), 0);
    EXPECT_EQ(opr.field("lpt_opr").asString(), "LPT1");
    EXPECT_EQ(opr.field("mes_opr").asString(), QDate::currentDate().toString("MM"));
    EXPECT_EQ(opr.field("ano_opr").asString(), QDate::currentDate().toString("yy"));
    const QString senha = opr.field("sen_opr").asString();
    // The stored password must be a hash that checks against the plain text, and the plain text
    // must not appear in it.
    EXPECT_FALSE(senha.contains("ZUVARU"));
    EXPECT_TRUE(senhas::ehHash(senha));
    EXPECT_TRUE(senhas::confere("ZUVARU", senha));
    // Any message here would mean a table was treated as re-created rather than newly created.
    EXPECT_TRUE(mensagens.texts().isEmpty()) << "created, not re-created: "
                                             << mensagens.texts().join("|").toStdString();

    // Each system table checked is recorded at the dictionary's version.
    const QMap<QString, int> linhas = versoes();
    // The test expects exactly 12 version rows, even though 16 tables are checked for existence
    // above.
    EXPECT_EQ(linhas.size(), 12);
    EXPECT_EQ(linhas.value(ChaveVerEstru(DiretorioRaiz + "Tabelas\\", "TbOpr", DiretorioRaiz)), dic.versao);
    // The key is upper case, uses backslashes and is relative to DiretorioRaiz, so the table's
    // path becomes "TABELAS\TBOPR.DB".
    EXPECT_EQ(ChaveVerEstru(DiretorioRaiz + "Tabelas\\", "TbOpr", DiretorioRaiz), "TABELAS\\TBOPR.DB")
        << "relative to the data root";
    EXPECT_EQ(status.last(), QString());

    // A second start changes nothing.
    encerra();
    mensagens.clear();
    status.clear();
    ASSERT_TRUE(inicia());
    EXPECT_EQ(mensagens.count(), 0);
    // The same map means no version row was added, dropped or rewritten, and the operator's hash
    // is unchanged.
    EXPECT_EQ(versoes(), linhas);
    ASSERT_EQ(TabPadroes->TbOpr.recordCount(), 1);
    TabPadroes->TbOpr.first();
    EXPECT_EQ(TabPadroes->TbOpr.field("sen_opr").asString(), senha);
    EXPECT_FALSE(status.join("|").contains("Criando"));
    EXPECT_FALSE(status.join("|").contains("Verificando estrutura"));

    // An operators table found empty is re-created, and the operator told so.
    encerra();
    mensagens.clear();
    // executaSql has to report one affected row, the lone operator, so that TbOpr is empty at the
    // next start.
    ASSERT_EQ(1, testsupport::executaSql(sistema(), "DELETE FROM TbOpr"));
    ASSERT_TRUE(inicia());
    EXPECT_EQ(mensagens.texts(), QStringList{"Cadastro De Operadores foi criado novamente.\r\n"
                                             "Somente operador Zuvaru está disponível."});
}

TEST_F(Estrutura, TheFirstOperatorsPasswordComesFromTheProgramSettings) {
    // The settings file is written before inicia reads it. The stored hash must match the
    // upper-case form of the configured password and no longer match the default one.
    textfile::writeLines(ArquivoIniPrograma(), {"[CONFIG]", "SenhaInicial=segredo"});
    ASSERT_TRUE(inicia());
    TabPadroes->TbOpr.first();
    const QString senha = TabPadroes->TbOpr.field("sen_opr").asString();
    EXPECT_TRUE(senhas::confere("SEGREDO", senha));
    EXPECT_FALSE(senhas::confere("ZUVARU", senha));
}

// Deletes each dictionary table in turn and checks that one start rebuilds its full contents
// without telling the operator.
TEST_F(Estrutura, ADictionaryTableFoundMissingIsWrittenWholeAgain) {
    ASSERT_TRUE(inicia());
    const int detalhes = int(TabPadroes->TbStrD.recordCount());
    const int modulos = int(TabPadroes->TbMod.recordCount());
    ASSERT_GT(detalhes, 0);
    encerra();
    for (const char* tabela : {"TbStrD", "TbMod", "TbStr"}) {
        SCOPED_TRACE(tabela);
        // closeAll runs before each removal so that no handle from the previous start still holds
        // the file.
        db::Database::instance().closeAll();
        ASSERT_TRUE(db::Database::instance().remove(sistema(), tabela));
        mensagens.clear();
        ASSERT_TRUE(inicia());
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('|').toStdString();
        EXPECT_EQ(TabPadroes->TbStrD.recordCount(), detalhes);
        EXPECT_EQ(TabPadroes->TbMod.recordCount(), modulos);
        // A module key and an index caption are read back, showing the rebuilt tables hold their
        // rows and are usable.
        EXPECT_TRUE(TabPadroes->TbMod.findKey({QStringLiteral("CAD_EMP")}));
        EXPECT_EQ(DescricaoIndice("TbEmp", "nom_emp"), "Nome");
        encerra();
    }
}

TEST_F(Estrutura, AFailingIndexCaptionQueryDoesNotStopTheStart) {
    ASSERT_TRUE(inicia());
    encerra();
    // A dictionary header without its application column: the query of the
    // index captions cannot run.
    db::Database& base = db::Database::instance();
    base.closeAll();
    // Copies TbStr's stored definition without Apl_Str under a temporary name. The rows are then
    // copied by INSERT ... SELECT, and the copy replaces TbStr.
    db::TableDef str = definicao(sistema(), "TbStr");
    str.fields.removeIf([](const db::FieldDef& f) { return f.name == "Apl_Str"; });
    str.name = "TbStrSemAplicacao";
    base.createTable(sistema(), str);
    {
        db::Query copia;
        copia.setDatabaseName(sistema());
        copia.addLine("INSERT INTO TbStrSemAplicacao(tab_str, nom_str, ver_str, pas_str, exc_str)");
        copia.addLine("SELECT tab_str, nom_str, ver_str, pas_str, exc_str FROM TbStr");
        // exec returns the number of copied rows, and it must be positive so that table captions
        // are still available afterwards.
        ASSERT_GT(copia.exec(), 0);
    }
    base.remove(sistema(), "TbStr");
    base.rename(sistema(), "TbStrSemAplicacao", "TbStr");

    mensagens.clear();
    ASSERT_TRUE(inicia());
    // The start goes on after the failed query: no termination is requested and exactly one
    // message is shown.
    EXPECT_FALSE(TerminoSolicitado());
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith("Não foi possível carregar descrição de índices."))
        << mensagens.lastText().toStdString();
    // Only the index caption query is left closed, so index captions come back empty while table
    // captions still resolve.
    EXPECT_FALSE(TabPadroes->QDesCampo.isOpen());
    EXPECT_EQ(DescricaoIndice("TbEmp", "nom_emp"), "");
    EXPECT_EQ(DescricaoTabela("TbEmp"), "Cadastro De Empresas") << "table captions are still there";
    // The SQL error log must name both the failing query and TabPadroes.
    const QString log = textfile::readLines(ArquivoErrosSQL()).join('\n');
    EXPECT_TRUE(log.contains("QDesCampo")) << log.toStdString();
    EXPECT_TRUE(log.contains("TabPadroes")) << log.toStdString();
}

// Bumps the dictionary version with rows in TbLct, then checks that the system tables restructure
// at start and that the company table restructures on its next check without losing rows.
TEST_F(Estrutura, VersionBumpRestructuresKeepingEveryRow) {
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    lancamentos(empresa(1), 3);
    const int versao = VersaoDicionario;
    encerra();

    // The edited dictionary takes effect at the next inicia, which reads VersaoDicionario from it.
    DefineDicionarioDoPrograma(dicionarioSeguinte());
    status.clear();
    ASSERT_TRUE(inicia());
    EXPECT_EQ(VersaoDicionario, versao + 1);
    // The system tables follow at start: the operator keeps his row.
    EXPECT_EQ(campo(definicao(sistema(), "TbOpr"), "obs_opr").size, 20);
    ASSERT_EQ(TabPadroes->TbOpr.recordCount(), 1);
    EXPECT_TRUE(status.contains("Verificando estrutura de Cadastro De Operadores"));

    // The company file is brought to the new version only when VerificaEstrutura runs for it, and
    // the status names that table.
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    EXPECT_EQ(status.last(), "Verificando estrutura de Lançamentos");
    const db::TableDef def = definicao(empresa(1), "TbLct");
    EXPECT_EQ(campo(def, "CFD_LCT").size, 40);
    EXPECT_EQ(campo(def, "OBS_LCT").size, 20);
    // After the restructure, the file's version row carries the new version.
    EXPECT_EQ(versoes().value(ChaveVerEstru(empresa(1), "TbLct", DiretorioRaiz)), versao + 1);

    db::Table t;
    t.setDatabaseName(empresa(1));
    t.setTableName("TbLct");
    t.open();
    ASSERT_EQ(t.recordCount(), 3);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(t.findKey({i}));
        EXPECT_EQ(t.field("CFD_LCT").asString(), QString("1.1.01.%1").arg(i));
        EXPECT_EQ(t.field("VAL_LCT").asMoney(), Money::fromInt(i * 10));
    }
    // The widened column keeps 40 characters now.
    ASSERT_EQ(t.edit(), db::EditResult::Granted);
    t.field("CFD_LCT").setString(QString(40, 'x'));
    t.post();
    EXPECT_EQ(t.field("CFD_LCT").asString().size(), 40);
    EXPECT_EQ(mensagens.unexpected(), QStringList());
}

// Checks that restructuring for a new version keeps another program's dictionary rows and the
// columns it added to a shared table.
TEST_F(Estrutura, ANewVersionKeepsWhatOtherProgramsWrote) {
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    lancamentos(empresa(1), 2);
    db::Database& base = db::Database::instance();
    { // Another program of the suite describes a table of its own in the dictionary
      // (first in key order, at a version of its own)...
        db::Table str, strD;
        for (auto* t : {&str, &strD}) {
            t->setDatabaseName(sistema());
            t->setTableName(t == &str ? "TbStr" : "TbStrD");
            t->open();
        }
        // The header row gets its own Apl_Str and version 7. The test then expects this program's
        // version to be read from its own rows and not from these.
        str.append();
        str.field("tab_str").setString("TBAAOUTRA");
        str.field("Apl_Str").setString("OUTRA");
        str.field("ver_str").setInteger(7);
        str.post();
        strD.append();
        strD.field("tab_str").setString("TBAAOUTRA");
        strD.field("seq_str").setInteger(1);
        strD.field("Tip_Str").setString("C");
        strD.field("cam_str").setString("cod_out");
        strD.field("tpc_str").setString("Integer");
        strD.post();
    }
    encerra();
    base.closeAll();
    // ... and keeps columns of its own in TbLct: one it declared, one added by plain SQL.
    db::TableDef lct = definicao(empresa(1), "TbLct");
    // One extra column is added through restructure and another through plain ALTER TABLE. Neither
    // is in this program's dictionary.
    lct.fields.append({"OUT_LCT", db::FieldType::Text, 10, false});
    base.restructure(empresa(1), lct);
    const QString ref = base.reference(empresa(1), "TbLct");
    base.execute("ALTER TABLE " + ref + " ADD COLUMN sql_lct INTEGER");
    // Fills both columns from NUM_LCT, so row 1 gets "o1" and 101 and row 2 gets "o2" and 102,
    // which are checked after the restructure.
    base.execute("UPDATE " + ref + " SET OUT_LCT = 'o' || NUM_LCT, sql_lct = 100 + NUM_LCT");

    const int versao = VersaoDicionario;
    DefineDicionarioDoPrograma(dicionarioSeguinte());
    ASSERT_TRUE(inicia());
    ASSERT_EQ(VersaoDicionario, versao + 1) << "read from this program's rows";
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    EXPECT_EQ(campo(definicao(empresa(1), "TbLct"), "OBS_LCT").size, 20) << "restructured";

    // The other program's dictionary rows are still there...
    db::Table& str = TabPadroes->TbStr;
    ASSERT_TRUE(str.findKey({"TBAAOUTRA"}));
    EXPECT_EQ(str.field("ver_str").asInteger(), 7);
    // The other program's table still has a definition the dictionary code can find.
    ASSERT_TRUE(DefinicaoDaTabela(DiretorioRaiz, "TbAAOutra").has_value());
    ASSERT_TRUE(str.findKey({"TBLCT"}));
    // This program's TbLct header row carries the new version, while the foreign row above keeps
    // 7.
    EXPECT_EQ(str.field("ver_str").asInteger(), versao + 1);
    // ... and so are its columns, with their data.
    db::Query q;
    q.setDatabaseName(empresa(1));
    q.addLine("SELECT NUM_LCT, OUT_LCT, sql_lct FROM TbLct ORDER BY NUM_LCT");
    q.open();
    QStringList linhas;
    for (q.first(); !q.eof(); q.next())
        linhas << q.field("OUT_LCT").asString() + " " + QString::number(q.field("sql_lct").asInteger());
    EXPECT_EQ(linhas, QStringList({"o1 101", "o2 102"}));
    EXPECT_EQ(mensagens.unexpected(), QStringList());
}

TEST_F(Estrutura, TheCompanysTotalsRowIsOneRowWhoeverWritesIt) {
    ASSERT_TRUE(inicia());
    // A totals file of an earlier version, whose blank key was not kept unique.
    db::Database& base = db::Database::instance();
    paths::mkpath(empresa(1));
    // Copies the dictionary's TbTot definition, but its first index does not treat a blank key as
    // a key, so a file created from it accepts rows that have no key.
    db::TableDef antiga = DicionarioDoPrograma().find("TbTot")->def;
    antiga.indexes[0].blankIsKey = false;
    base.createTable(empresa(1), antiga);
    // Appends a row with only DEB_TOT set, so its key is blank. It reports whether post succeeded,
    // and cancel discards the pending append when post throws db::Error.
    const auto linhaDaEmpresa = [&] {
        db::Table t;
        t.setDatabaseName(empresa(1));
        t.setTableName("TbTot");
        t.open();
        t.append();
        t.field("DEB_TOT").setMoney(Money::fromInt(1));
        try {
            t.post();
            return true;
        } catch (const db::Error&) {
            t.cancel();
            return false;
        }
    };
    // The older file accepts its first blank-key row.
    ASSERT_TRUE(linhaDaEmpresa());

    // The check must bring the index flag back to the dictionary's value.
    ASSERT_TRUE(VerificaEstrutura("TbTot", "TbTot", empresa(1), DiretorioRaiz));
    EXPECT_TRUE(definicao(empresa(1), "TbTot").indexes[0].blankIsKey) << "brought to the dictionary";
    // Once blankIsKey holds, a second blank-key row is rejected, and the file keeps one row found
    // by an empty key.
    EXPECT_FALSE(linhaDaEmpresa()) << "a second company row";
    db::Table t;
    t.setDatabaseName(empresa(1));
    t.setTableName("TbTot");
    t.open();
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_TRUE(t.findKey({QString()}));
}

TEST_F(Estrutura, AFileThatNoLongerMatchesIsRestructuredWhateverItsRowSays) {
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    // A restored older file: narrower account, no due date, with its rows.
    db::Database& base = db::Database::instance();
    // Builds an older TbLct without DTV_LCT and with a 20-character account, while the version row
    // still names the current version.
    db::TableDef antiga = definicao(empresa(1), "TbLct");
    antiga.fields.removeIf([](const db::FieldDef& f) { return f.name == "DTV_LCT"; });
    for (db::FieldDef& f : antiga.fields)
        if (f.name == "CFD_LCT")
            f.size = 20;
    base.remove(empresa(1), "TbLct");
    base.createTable(empresa(1), antiga);
    lancamentos(empresa(1), 2);
    const auto chave = ChaveVerEstru(empresa(1), "TbLct", DiretorioRaiz);
    EXPECT_EQ(versoes().value(chave), VersaoDicionario) << "the row claims the file is current";

    // The stored definition is compared with the dictionary even though the row says current, so
    // the file is restructured back to a 30-character account and a date column, and both rows are
    // kept.
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    EXPECT_EQ(campo(definicao(empresa(1), "TbLct"), "CFD_LCT").size, 30);
    EXPECT_EQ(campo(definicao(empresa(1), "TbLct"), "DTV_LCT").type, db::FieldType::Date);
    db::Table t;
    t.setDatabaseName(empresa(1));
    t.setTableName("TbLct");
    t.open();
    EXPECT_EQ(t.recordCount(), 2);

    // A present file without its row that matches the dictionary only gets its row.
    t.close();
    db::Table v;
    v.setDatabaseName(sistema());
    v.setTableName("TbVerEstru");
    v.open();
    ASSERT_TRUE(v.findKey({chave}));
    // With the row gone but the file matching, the check should only write the row back, without
    // any status.
    v.remove();
    v.close();
    status.clear();
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    EXPECT_EQ(status, QStringList()) << "nothing to restructure";
    EXPECT_EQ(versoes().value(chave), VersaoDicionario);
    status.clear();
    // A repeated check with row and file both current does nothing at all.
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    EXPECT_TRUE(status.isEmpty()) << "nothing left to do";
}

TEST_F(Estrutura, BatchTableAndItsCompanionOfDeletedRows) {
    ASSERT_TRUE(inicia());
    mensagens.clear();
    EXPECT_FALSE(QDir(pasta.file("Tabelas/001")).exists());
    // A file name different from the dictionary name is allowed. The "_x" companion is built from
    // TbLcl_x, and a missing company folder is created on the way.
    ASSERT_TRUE(VerificaEstrutura("TbLcl0012024", "TbLcl", empresa(1), DiretorioRaiz));
    ASSERT_TRUE(VerificaEstrutura("TbLcl0012024_x", "TbLcl_x", empresa(1), DiretorioRaiz));
    EXPECT_TRUE(QDir(pasta.file("Tabelas/001")).exists()) << "the missing folder was created";
    db::Database& base = db::Database::instance();
    // The folder stores the companion as "_X", and listing the prefix finds both files with the
    // .db extension.
    EXPECT_EQ(base.tableName(empresa(1), "TbLcl0012024_x"), "TbLcl0012024_X");
    EXPECT_EQ(base.list(empresa(1), "TbLcl001*"), (QStringList{"TbLcl0012024.db", "TbLcl0012024_X.db"}));
    const auto nomes = [](const db::TableDef& d) {
        QStringList n;
        for (const auto& f : d.fields)
            n << f.name;
        return n;
    };
    // The test expects the companion's field list to equal TbLct's in the dictionary.
    EXPECT_EQ(nomes(definicao(empresa(1), "TbLcl0012024_X")),
              nomes(DicionarioDoPrograma().find("TbLct")->def));

    const QString caption = DescricaoTabela("TbLcl");
    EXPECT_FALSE(caption.isEmpty());
    // Creation status uses the table caption, and the companion adds " excluidos" to it.
    EXPECT_TRUE(status.contains("Criando " + caption));
    EXPECT_TRUE(status.contains("Criando " + caption + " excluidos"));
    const QMap<QString, int> linhas = versoes();
    const QString base001 = "TABELAS\\001\\";
    // Both files get version rows keyed relative to the root, under TABELAS\001\.
    EXPECT_EQ(linhas.value(base001 + "TBLCL0012024.DB"), VersaoDicionario);
    EXPECT_EQ(linhas.value(base001 + "TBLCL0012024_X.DB"), VersaoDicionario);

    // A blank file name takes the dictionary name.
    ASSERT_TRUE(VerificaEstrutura("", "TbTot", empresa(1), DiretorioRaiz));
    EXPECT_TRUE(base.exists(empresa(1), "TbTot"));
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(Estrutura, ATableTheDictionaryLacksCannotBeCreated) {
    ASSERT_TRUE(inicia());
    const int linhas = versoes().size();
    // A name missing from the dictionary fails with the creation error message of kind Error.
    EXPECT_FALSE(VerificaEstrutura("TbNada", "TbNada", empresa(1), DiretorioRaiz));
    EXPECT_EQ(mensagens.lastText(),
              "Erro de criação de\r\nCaminho: " + empresa(1) +
                  "\r\nVerifique se o caminho é valido e se há espaço suficiente em disco."
                  "\r\nA aplicação será terminada");
    EXPECT_EQ(mensagens.shown().last().kind, msg::Kind::Error);
    // The failed creation leaves no version row behind, so the row count is unchanged.
    EXPECT_EQ(versoes().size(), linhas) << "no row is left behind";
}

TEST_F(Estrutura, MaintenanceStartChecksEachTableAndLogsIt) {
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    // With ModoLiberar set to 1, the repeated check writes the integrity log. Only that call adds
    // a line, which uses forward slashes and ends in "/TbLct - OK".
    ModoLiberar = 1;
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    const QStringList log = textfile::readLines(ArquivoResultadoIntegridade());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith("/TbLct - OK")) << log[0].toStdString();
    EXPECT_FALSE(log[0].contains(QLatin1Char('\\'))) << log[0].toStdString();
}

// ---- A second station holding the version row ------------------------------

namespace {

// Runs the helper with the system folder, a version key and a version. It prints "segurando" once
// it holds that row, and after "cancela" or "grava" it releases the row and prints "liberado".
class OutraEstacao : public testsupport::StationProcess {
public:
    OutraEstacao(const QString& pastaSistema, const QString& chave, int versao)
        : StationProcess("estrutura_station", {pastaSistema, chave, QString::number(versao)}) {}
    QString linha() { return readLine(); }
    void diz(const QByteArray& texto) { writeLine(texto); }
};

// Answers the question after letting the other station finish its work.
class RespostaAposOutraEstacao : public msg::ScriptedMessages {
public:
    // When a Question is shown, the helper is told to write its version, and the scripted answer
    // is given only after the helper reports "liberado".
    explicit RespostaAposOutraEstacao(OutraEstacao& outra) : outra_(outra) {}
    msg::Answer show(msg::Kind kind, const QString& title, const QString& text, msg::Buttons buttons,
                     msg::Answer padrao) override {
        if (kind == msg::Kind::Question) {
            outra_.diz("grava");
            EXPECT_EQ(outra_.linha(), "liberado");
        }
        return ScriptedMessages::show(kind, title, text, buttons, padrao);
    }

private:
    OutraEstacao& outra_;
};

} // namespace

// The helper station holds the row without taking the table's turn (as a
// program that takes no turns would): the row is tried again for the
// semaphore's patience, kept short here, before the question.
struct PacienciaCurta {
    // Shortens the semaphore's retries for the test's life. The destructor restores the default
    // configuration, so other tests wait normally.
    PacienciaCurta() { DefineSemaforoCurto(3, std::chrono::milliseconds(50), std::chrono::milliseconds(50)); }
    ~PacienciaCurta() { DefineConfiguracaoSemaforo({}); }
};

// With the row held elsewhere, the check asks whether to retry or cancel. Cancel fails the check,
// while Yes after the helper wrote the version finds nothing left to do.
TEST_F(Estrutura, AnotherStationHoldsTheVersionRow) {
    PacienciaCurta paciencia;
    ASSERT_TRUE(inicia());
    mensagens.clear();
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    const QString chave = ChaveVerEstru(empresa(1), "TbLct", DiretorioRaiz);
    // Lowering the stored version by one forces the check to need the row, so the held row stands
    // in its way.
    gravaVersao(chave, VersaoDicionario - 1);
    const QString pergunta = "Tabela TbLct está sendo verificada por outro operador.\r\n"
                             "Deseja tentar novamente ou cancelar a execução do sistema?";

    { // Cancelar: the check fails and the other station's work is left alone.
        OutraEstacao outra(sistema(), chave, VersaoDicionario);
        // Waiting for "segurando" makes sure the row is held before the check starts.
        ASSERT_EQ(outra.linha(), "segurando");
        mensagens.expect(msg::Answer::Cancel);
        // Cancel answers the single YesCancel question, so the check returns false and the row
        // keeps its lowered version.
        EXPECT_FALSE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
        ASSERT_EQ(mensagens.count(), 1);
        EXPECT_EQ(mensagens.shown()[0].text, pergunta);
        EXPECT_EQ(mensagens.shown()[0].kind, msg::Kind::Question);
        EXPECT_EQ(mensagens.shown()[0].buttons, msg::Buttons::YesCancel);
        // The helper is released only after the check has given up, so nothing it holds is
        // written.
        outra.diz("cancela");
        EXPECT_EQ(outra.linha(), "liberado");
    }
    EXPECT_EQ(versoes().value(chave), VersaoDicionario - 1);

    { // Sim once the other station has finished: nothing left to do here.
        OutraEstacao outra(sistema(), chave, VersaoDicionario);
        ASSERT_EQ(outra.linha(), "segurando");
        RespostaAposOutraEstacao resposta(outra);
        resposta.expect(msg::Answer::Yes);
        status.clear();
        // Yes triggers a retry after the helper wrote the current version, so the check finds the
        // row current and shows no status.
        EXPECT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
        EXPECT_EQ(resposta.texts(), QStringList{pergunta});
        EXPECT_TRUE(status.isEmpty()) << "the other station did the work";
    }
    EXPECT_EQ(versoes().value(chave), VersaoDicionario);
}

TEST_F(Estrutura, ACreationWaitsForTheStationHoldingTheRow) {
    PacienciaCurta paciencia;
    ASSERT_TRUE(inicia());
    mensagens.clear();
    const QString chave = ChaveVerEstru(empresa(1), "TbEnc", DiretorioRaiz);
    {
        // Inserts the row with version 0 before the file exists, so the helper can hold it while
        // the check tries to create TbEnc.
        db::Table v;
        v.setDatabaseName(sistema());
        v.setTableName("TbVerEstru");
        v.open();
        v.append();
        v.field("tab_est").setString(chave);
        v.field("ver_est").setInteger(0);
        v.post();
    }
    OutraEstacao outra(sistema(), chave, VersaoDicionario);
    ASSERT_EQ(outra.linha(), "segurando");
    mensagens.expect(msg::Answer::Cancel);
    // Cancel leaves the file uncreated. After the helper releases the row, the next check creates
    // it and records the current version.
    EXPECT_FALSE(VerificaEstrutura("TbEnc", "TbEnc", empresa(1), DiretorioRaiz));
    EXPECT_EQ(mensagens.count(), 1);
    EXPECT_FALSE(db::Database::instance().exists(empresa(1), "TbEnc"))
        << "not created while another station works on it";
    outra.diz("cancela");
    EXPECT_EQ(outra.linha(), "liberado");

    EXPECT_TRUE(VerificaEstrutura("TbEnc", "TbEnc", empresa(1), DiretorioRaiz));
    EXPECT_TRUE(db::Database::instance().exists(empresa(1), "TbEnc"));
    EXPECT_EQ(versoes().value(chave), VersaoDicionario);
}

TEST_F(Estrutura, VersionKeysAreRelativeToTheDataRoot) {
    ASSERT_TRUE(paths::mkpath(empresa(1)));
    const QString chave = "TABELAS\\001\\TBLCT.DB";
    // The file name gains ".DB" only when it lacks the extension, and everything is upper-cased,
    // so "TbLct.db" and "tblct" give the same key.
    EXPECT_EQ(ChaveVerEstru(empresa(1), "TbLct.db", DiretorioRaiz), chave);
    // A doubled separator, lower case and a trailing slash all resolve to the same key.
    EXPECT_EQ(ChaveVerEstru(pasta.path() + "//tabelas/001/", "tblct", pasta.path()), chave);
    // A file directly in the root keys by its name alone.
    EXPECT_EQ(ChaveVerEstru(DiretorioRaiz, "TbX", DiretorioRaiz), "TBX.DB");
    // A folder outside the root keeps its whole path.
    testsupport::TempFolder fora;
    // A folder outside the root keeps its full canonical path, with backslashes and in upper case.
    QString longe = QFileInfo(fora.path()).canonicalFilePath() + "/TBX.DB";
    EXPECT_EQ(ChaveVerEstru(fora.path(), "TbX", DiretorioRaiz), longe.replace('/', '\\').toUpper());
}

// ---- Stations reaching one data folder by different paths ---------------------

namespace {

class EstacaoIniciando : public testsupport::StationProcess {
public:
    // Runs the helper as a station starting the program with this root and company folder. It
    // prints "ok", then its status line, then "mensagens:", and it stops on "fim".
    EstacaoIniciando(const QString& programa, const QString& raiz, const QString& pastaEmpresa)
        : StationProcess("estrutura_station", {"inicia", programa, raiz, pastaEmpresa}) {}
    QString linha() { return readLine(30000); }
};

} // namespace

TEST_F(Estrutura, StationsReachingTheFolderByOtherPathsShareItsVersionRows) {
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    // This station keeps its tables open, as a working program does.
    db::Table lct;
    lct.setDatabaseName(empresa(1));
    lct.setTableName("TbLct");
    lct.open();
    const QMap<QString, int> linhas = versoes();

    testsupport::TempFolder outra;
    const QString atalho = outra.file("dados");
    // The symlink makes a second path to the same data folder.
    ASSERT_TRUE(QFile::link(pasta.path(), atalho));
    QDir(outra.path()).mkpath("Programa");
    const QString programa = outra.file("Programa/Contab");
    // Another spelling of the same folder (a separator more), and the folder
    // reached through a link, as two mount points of one share would.
    for (const QString& raiz : {pasta.path() + "/\\", atalho + "\\"}) {
        SCOPED_TRACE(raiz.toStdString());
        EstacaoIniciando estacao(programa, raiz, raiz + "TABELAS\\001");
        EXPECT_EQ(estacao.linha(), "ok");
        const QString feito = estacao.linha();
        EXPECT_FALSE(feito.contains("Verificando estrutura")) << feito.toStdString();
        EXPECT_FALSE(feito.contains("Criando")) << feito.toStdString();
        EXPECT_EQ(estacao.linha(), "mensagens:");
        estacao.writeLine("fim");
    }
    // The same map afterwards shows the helpers added no row under another key.
    EXPECT_EQ(versoes(), linhas) << "one row per file, whatever the path";
}

TEST_F(Estrutura, FilesWithoutTheirRowsThatMatchOnlyGetTheirRows) {
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", empresa(1), DiretorioRaiz));
    db::Table lct; // held open here while the other station starts
    lct.setDatabaseName(empresa(1));
    lct.setTableName("TbLct");
    lct.open();
    // Rows of an earlier version of the program, keyed by another path: the
    // files match the dictionary but have no row under today's key.
    const QMap<QString, int> linhas = versoes();
    {
        db::Table v;
        v.setDatabaseName(sistema());
        v.setTableName("TbVerEstru");
        v.open();
        // Removes every version row one by one, so the files exist and match but have no row.
        while (!v.isEmpty()) {
            v.first();
            v.remove();
        }
    }
    EstacaoIniciando estacao(pasta.file("Programa/Contab"), DiretorioRaiz, empresa(1));
    EXPECT_EQ(estacao.linha(), "ok");
    const QString feito = estacao.linha();
    EXPECT_FALSE(feito.contains("Verificando estrutura")) << feito.toStdString();
    EXPECT_EQ(estacao.linha(), "mensagens:");
    // The helper start writes each row again with the same key and version, without restructuring
    // anything.
    EXPECT_EQ(versoes(), linhas) << "every row recorded again";
    estacao.writeLine("fim");
}
