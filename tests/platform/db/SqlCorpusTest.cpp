// Every SQL text the program runs, written in the desktop engine's dialect,
// translated and run on a small fixture: each case checks the rows it returns
// (or, for a statement that writes, the rows it leaves behind).
#include "TestSupport.h"

#include "platform/db/Error.h"
#include "platform/db/ExactSum.h"
#include "platform/db/SqlDialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace {

// Folders as the program writes them in its texts.
const QString kCompany = QStringLiteral("C:\\VISPO\\TABELAS\\001");
// Together with kCompany, these are the only folder texts resolve() accepts, compared without case
// once a trailing backslash is cut; any other folder text throws.
const QString kCentral = QStringLiteral("C:\\VISPO\\TABELAS\\000");
const QString kSystem = QStringLiteral("C:\\VISPO\\TABELAS");

// The three databases a query can live in: Company is the main file, Central is attached as
// "central" and System as "sys".
enum class Folder { Company, Central, System };

// Maps a folder to the schema name used in SQL; the return after the switch covers a value outside
// the three enumerators and falls back to main.
const char* schemaOf(Folder folder) {
    switch (folder) {
    case Folder::Company:
        return "main";
    case Folder::Central:
        return "central";
    case Folder::System:
        return "sys";
    }
    return "main";
}

// One corpus entry: a text in the desktop dialect, the values for its parameters, and the rows it
// must yield.
struct Case {
    const char* what;
    Folder folder;      // the query's own folder
    QStringList lines;  // the text, line by line, as the program builds it
    QVariantMap params; // values by parameter name
    QString columns;    // columns to show, "a,b"; empty = all
    QString expected;   // rows "v,v;v,v" (NULL for NULL)
    // When set, result rows are sorted as whole strings before being joined, for texts whose row
    // order is not fixed.
    bool unordered = false;
    QString check = {}; // for a statement that writes: plain SQLite query whose rows are expected
};

// Column list shared by TbLct and five more journal-shaped tables. Date columns are declared DATE
// because columnsOf reports that declared type as db::FieldType::Date and every other type as
// Text.
const QString kLctColumns = QStringLiteral(
    "NUM_LCT INTEGER, DAT_LCT DATE, RED_LCT INTEGER, VAL_LCT REAL, ORL_LCT TEXT, CFD_LCT TEXT, CRD_LCT "
    "INTEGER, "
    "CGD_LCT TEXT, CCD_LCT TEXT, CFC_LCT TEXT, CRC_LCT INTEGER, CGC_LCT TEXT, COR_LCT INTEGER, ASS_OPR "
    "INTEGER, "
    "LOT_LCT TEXT, ALT_LCT TEXT, CAI_LCT TEXT, CHD_LCT INTEGER, HVD_LCT TEXT, CHC_LCT INTEGER, HVC_LCT TEXT, "
    "CCC_LCT TEXT, DDV_LCT INTEGER, DCV_LCT INTEGER, ENC_LCT INTEGER, PLA_LCT INTEGER, VIN_LCT INTEGER, "
    "DTV_LCT DATE, DTP_LCT DATE");

// Builds a three-database SQLite fixture for each test, translates each Case with
// db::translateSql, and runs it inside a transaction that run() rolls back at the end.
class SqlCorpus : public ::testing::Test {
protected:
    // The company file is opened as main and the two others are attached under the names resolve()
    // uses. The exact aggregates are registered on this connection before any case runs. The batch
    // total case expects 0.1 + 0.2 to print as 0.3, while the shortest form of the plain double
    // sum would be 0.30000000000000004.
    void SetUp() override {
        QDir root(folder_.path());
        // The two subfolders must exist before SQLite can create files in them.
        ASSERT_TRUE(root.mkpath("Tabelas/001"));
        ASSERT_TRUE(root.mkpath("Tabelas/000"));
        const QByteArray company = folder_.file("Tabelas/001/Dados.db").toUtf8();
        ASSERT_EQ(sqlite3_open(company.constData(), &db_), SQLITE_OK);
        db::registerExactAggregates(db_);
        attach(folder_.file("Tabelas/000/Dados.db"), "central");
        attach(folder_.file("Tabelas/Dados.db"), "sys");
        createFixture();
    }
    void TearDown() override { sqlite3_close(db_); }

    // The file path goes into the text between single quotes and the schema name as written; exec
    // fails the test if SQLite refuses the text.
    void attach(const QString& file, const char* schema) {
        const QString sql = QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(file, QLatin1String(schema));
        exec(sql.toUtf8().constData());
    }

    // Runs SQL that returns no rows; on failure the assertion reports SQLite's message followed by
    // the text and returns from this helper.
    void exec(const char* sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << "\n"
                                                                               << sql;
    }

    // All fixture rows are written in one transaction. Most rows differ from their neighbours in
    // one column that some case filters on; the comments below tie rows to the cases that use
    // them.
    void createFixture() {
        exec("BEGIN");
        // Company folder: journal, batch tables, the sibling programs' prepared tables.
        for (const char* table : {"TbLct", "TbLcl0012024", "TbLctLF", "TbLctDF", "TBLCTCM", "TBLCTFN"})
            exec(QStringLiteral("CREATE TABLE main.%1 (%2)")
                     .arg(QLatin1String(table), kLctColumns)
                     .toUtf8()
                     .constData());
        // Only the listed columns get values; the other TbLct columns stay NULL.
        const char* lctInsert =
            "INSERT INTO main.TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, LOT_LCT, VIN_LCT, "
            "ENC_LCT, PLA_LCT, ORL_LCT, COR_LCT, CHD_LCT, CHC_LCT, RED_LCT, CCD_LCT, CCC_LCT, "
            "ASS_OPR) VALUES ";
        // Every row has a debit account, and together they sum to 1003.7; row 2 has no credit
        // account, so credits sum to 1003.5. Rows 1 and 2 form batch 001/2024 and row 3 is
        // 002/2024, while rows 4 to 6 have no batch. Row 4 is the only April date, and rows 4 and
        // 6 carry ENC_LCT 9.
        exec((QByteArray(lctInsert) + "(1, '2024-03-05', 0.1, '1.1.01', '2.1.01', '001/2024', 0, 0, NULL, "
                                      "'TXT', 0, 10, 11, 5, 'C1', 'C2', 7),"
                                      "(2, '2024-03-10', 0.2, '1.1.02', NULL, '001/2024', 1, NULL, 1, NULL, "
                                      "0, 10, NULL, 6, NULL, NULL, 0),"
                                      "(3, '2024-03-20', 0.7, '2.2.02', '2.1.01', '002/2024', 1, 0, 2, "
                                      "'PDS', 7, 12, 12, 5, 'C2', 'C2', 0),"
                                      "(4, '2024-04-02', 1000.0, '3.1.01', '4.1.01', NULL, 0, 9, 1, 'DF', 3, "
                                      "13, 14, 7, 'C1', NULL, 0),"
                                      "(5, '2024-03-31', 2.5, '3.1.02', '1.1.01', NULL, 4, NULL, NULL, "
                                      "'LFT', 5, 10, 11, 6, NULL, 'C1', 0),"
                                      "(6, '2024-03-05', 0.2, '9.9', '1.1.01', NULL, 0, 9, 1, 'FP', 2, NULL, "
                                      "NULL, NULL, NULL, NULL, 0)")
                 .constData());
        // A batch's own entry table. Row 2 has an empty debit account and a NULL credit one, which
        // read back as ",NULL" so that empty text and NULL stay apart. Its COR_LCT 0 keeps it out
        // of the imported-before case.
        exec("INSERT INTO main.TbLcl0012024 (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, ORL_LCT, COR_LCT) "
             "VALUES "
             "(1, '2024-03-05', 0.1, '1.1.01', '2.1.01', 'CMV', 1), (2, '2024-03-06', 0.2, '', NULL, 'CMV', "
             "0)");
        // Tax-book rows: only 1 and 2 start with LF and fall in March; 3 starts with XLF and 4 is
        // dated in April.
        exec("INSERT INTO main.TbLctLF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT) VALUES (1, '2024-03-01', 10, "
             "'LFE'), "
             "(2, '2024-03-02', 20, 'LFS'), (3, '2024-03-03', 30, 'XLF'), (4, '2024-04-01', 40, 'LFQ')");
        // DARF rows: the NULL number is dropped by "num_lct is not null", row 5 is in May, and row
        // 3's item 7 is not among 5 and 6, so the period case expects 1;2.
        exec("INSERT INTO main.TbLctDF (NUM_LCT, DAT_LCT, VAL_LCT, RED_LCT) VALUES (1, '2024-03-01', 10, 5), "
             "(2, '2024-03-02', 20, 6), (3, '2024-03-03', 30, 7), (NULL, '2024-03-04', 40, 5), (5, "
             "'2024-05-01', 50, 5)");
        // Commercial rows: 1 and 3 carry incoming origins, 2 is CMV and 4 matches no listed
        // origin.
        exec("INSERT INTO main.TBLCTCM (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT) VALUES (1, '2024-03-01', 1, "
             "'CMC'), "
             "(2, '2024-03-02', 2, 'CMV'), (3, '2024-03-03', 3, 'CBE'), (4, '2024-03-04', 4, 'XYZ')");
        // Prepared financial rows: 4 has no account starting with 1.1. and 5 has another origin.
        // Of the rest, 1 and 3 are main rows, with a link of 0 or NULL, and 2 is linked to 1.
        exec(
            "INSERT INTO main.TBLCTFN (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, ORL_LCT, VIN_LCT) VALUES "
            "(1, '2024-03-02', 10, '1.1.01', '2.1.01', 'FNP', 0), (2, '2024-03-02', 5, '1.1.01', '2.1.01', "
            "'FNP', 1), "
            "(3, '2024-03-01', 7, '9.9', '1.1.05', 'FNR', NULL), (4, '2024-03-03', 8, '9.9', '9.8', 'FNR', "
            "0), "
            "(5, '2024-03-04', 9, '1.1.01', '2.1.01', 'XX', 0)");
        // Batch control: two batches of 2024 and one of 2023, so the highest number for 2024 is 7
        // and 2025 has none.
        exec("CREATE TABLE main.TbCtl (NUM_LOT TEXT, INI_LOT TEXT, FIM_LOT TEXT)");
        exec("INSERT INTO main.TbCtl (NUM_LOT) VALUES ('001/2024'), ('007/2024'), ('003/2023')");
        // Column list shared by the payables and receivables tables.
        const char* lanColumns =
            "(num_lan INTEGER, ven_lan TEXT, con_lan INTEGER, his_lan TEXT, val_lan REAL, "
            "nop_lan INTEGER, cde_lan TEXT, ccr_lan TEXT, sit_lan TEXT, cen_lan TEXT, "
            "dat_lan TEXT, red_lan INTEGER, nf_lan TEXT, ccf_lan TEXT, lot_lan INTEGER, "
            "orl_lan TEXT)";
        exec((QByteArray("CREATE TABLE main.TbLanPag ") + lanColumns).constData());
        exec((QByteArray("CREATE TABLE main.TbLanRec ") + lanColumns).constData());
        // Payables: rows 1 and 3 pass every filter of the settled block, and row 2 passes the
        // provisioned block through its operation count of 3. Every other row fails one filter: 4
        // its origin XXX, 5 its May due date, 6 its history 30, 7 its batch 4, and 8 its centre
        // C9.
        exec("INSERT INTO main.TbLanPag VALUES "
             "(1, '2024-03-10', 10, 'h', 100, 0, '1.1.01.001', '2.1.01', 'L', 'C1', '2024-03-01', 5, 'n', "
             "'x', 3, NULL),"
             "(2, '2024-03-12', 20, 'h', 50, 3, '3.1.01', '4.1.01', 'P', 'C1', '2024-03-02', 5, 'n', 'x', 3, "
             "'GMP'),"
             "(3, '2024-03-15', 10, 'h', 70, 0, '1.1.01', '2.1.01', 'L', 'C1', '2024-03-03', 5, 'n', 'x', 3, "
             "'CMP'),"
             "(4, '2024-03-16', 10, 'h', 80, 0, '1.1.01', '2.1.01', 'L', 'C1', '2024-03-03', 5, 'n', 'x', 3, "
             "'XXX'),"
             "(5, '2024-05-01', 10, 'h', 90, 0, '1.1.01', '2.1.01', 'L', 'C1', '2024-03-03', 5, 'n', 'x', 3, "
             "NULL),"
             "(6, '2024-03-20', 30, 'h', 60, 0, '1.1.01', '2.1.01', 'L', 'C1', '2024-03-03', 5, 'n', 'x', 3, "
             "NULL),"
             "(7, '2024-03-21', 10, 'h', 65, 0, '1.1.01', '2.1.01', 'L', 'C1', '2024-03-03', 5, 'n', 'x', 4, "
             "NULL),"
             "(8, '2024-03-22', 10, 'h', 66, 0, '1.1.01', '2.1.01', 'L', 'C9', '2024-03-03', 5, 'n', 'x', 3, "
             "NULL)");
        // Receivables: row 1 passes through its debit account; row 2's accounts start with 9.9 and
        // its operation count is 0, so it drops out.
        exec("INSERT INTO main.TbLanRec VALUES "
             "(1, '2024-03-11', 20, 'h', 30, 0, '1.1.02', '9', 'L', 'C1', '2024-03-01', 5, 'n', 'x', 3, ''),"
             "(2, '2024-03-11', 10, 'h', 40, 0, '9.9', '9.9', 'L', 'C1', '2024-03-01', 5, 'n', 'x', 3, "
             "'GMR')");
        // Column list shared by the paid and received cheque tables.
        const char* chqColumns =
            "(lan_chq INTEGER, ven_chq TEXT, his_chq TEXT, val_chq REAL, nop_chq INTEGER, "
            "cct_chq TEXT, dat_chq TEXT, num_chq TEXT, cen_chq TEXT, lot_chq INTEGER)";
        exec((QByteArray("CREATE TABLE main.TbChqPag ") + chqColumns).constData());
        exec((QByteArray("CREATE TABLE main.TbChqRec ") + chqColumns).constData());
        // Paid cheques: 2 has a NULL account, 3 an empty one and 4 is dated in April, so only 1
        // remains.
        exec("INSERT INTO main.TbChqPag VALUES (1, '2024-03-05', 'h', 10, 0, '1.1.01', '2024-03-01', '1', "
             "'C1', 3),"
             "(2, '2024-03-06', 'h', 11, 0, NULL, '2024-03-01', '2', 'C1', 3),"
             "(3, '2024-03-07', 'h', 12, 0, '', '2024-03-01', '3', 'C1', 3),"
             "(4, '2024-04-07', 'h', 13, 0, '1.1.01', '2024-04-01', '4', 'C1', 3)");
        // The one received cheque has an account starting with 1.1. and is dated in March.
        exec("INSERT INTO main.TbChqRec VALUES (1, '2024-03-02', 'h', 5, 0, '1.1.09', '2024-03-02', '9', "
             "'C1', 3)");
        // Detailed incoming book: 1102 has 0.1 and 0.2 in March, summing to 0.3, and 9 in April,
        // outside the period.
        exec("CREATE TABLE main.TBLEC (NAT_LEC TEXT, VAL_LEC REAL, DEN_LEC TEXT)");
        exec("INSERT INTO main.TBLEC VALUES ('1102', 0.1, '2024-03-01'), ('1102', 0.2, '2024-03-02'), "
             "('2102', 5, '2024-03-03'), ('1102', 9, '2024-04-01')");
        // Simplified books: the TIP_SUM 1 rows sum 1102 to 4, and the one TIP_SUM 2 row is 5102
        // with 2.
        exec("CREATE TABLE main.TBSUM (NAT_SUM TEXT, VAL_SUM REAL, TIP_SUM INTEGER, DAT_SUM TEXT)");
        exec("INSERT INTO main.TBSUM VALUES ('1102', 1, 1, '2024-03-01'), ('5102', 2, 2, '2024-03-01'), "
             "('1102', 3, 1, '2024-03-05')");
        // Outgoing book: the row flagged 'S' is dropped while NULL and 'N' are kept, so 5102 sums
        // to 4; the empty flag of 6102 also differs from "S" and is kept.
        exec("CREATE TABLE main.TBLSC (NAT_LSC TEXT, VAL_LSC REAL, DEM_LSC TEXT, CAN_LSC TEXT)");
        exec("INSERT INTO main.TBLSC VALUES ('5102', 10, '2024-03-01', 'S'), ('5102', 1.5, '2024-03-02', "
             "NULL), "
             "('5102', 2.5, '2024-03-03', 'N'), ('6102', 4, '2024-03-04', '')");
        // Empty managerial chart of the company, written by the managerial-account copy.
        exec("CREATE TABLE main.TbPlaG (cde_pla TEXT, cdr_pla INTEGER, nom_pla TEXT, tip_pla INTEGER, "
             "vin_pla INTEGER, ass_opr INTEGER, cvn_pla INTEGER, cvm_pla TEXT)");

        // Central folder: registries.
        const char* chartColumns =
            "(CDE_PLA TEXT, CDR_PLA INTEGER, NOM_PLA TEXT, TIP_PLA INTEGER, ASS_OPR INTEGER, "
            "VIN_PLA INTEGER, PLAG_PLA TEXT, CVN_PLA INTEGER, CVM_PLA TEXT, IND_PLA INTEGER, "
            "DAT_PLA DATE, REF_PLA TEXT, MAD_PLA INTEGER, DIG_PLA INTEGER)";
        // Both charts get the fourteen columns, but only TbPla gets rows; DIG_PLA, the last
        // column, is the one the thirteen-value copy leaves NULL.
        exec((QByteArray("CREATE TABLE central.TbPla ") + chartColumns).constData());
        exec((QByteArray("CREATE TABLE central.TbPla2 ") + chartColumns).constData());
        // Codes and reduced numbers: the join case reads 11, 12, 21 and 32 from here, and the
        // journal's codes 2.2.02 and 9.9 have no account.
        exec("INSERT INTO central.TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1', 0, 'ATIVO'), ('1.1.01', 11, "
             "'CAIXA'), "
             "('1.1.02', 12, 'BANCO'), ('2', 0, 'PASSIVO'), ('2.1.01', 21, 'FORNECEDORES'), ('3', 0, "
             "'RECEITAS'), "
             "('3.1.01', 31, 'VENDAS'), ('3.1.02', 32, 'SERVICOS'), ('4', 0, 'DESPESAS'), ('4.1.01', 41, "
             "'CUSTOS')");
        exec("CREATE TABLE central.TbPlaG2 (cde_pla TEXT, cdr_pla INTEGER, nom_pla TEXT, tip_pla INTEGER, "
             "vin_pla INTEGER, ass_opr INTEGER, cvn_pla INTEGER, cvm_pla TEXT)");
        // The single account the secondary-chart case lists and the copy case writes.
        exec("INSERT INTO central.TbPlaG2 VALUES ('9.1', 91, 'GERENCIAL', 2, 0, 0, 0, NULL)");
        exec("CREATE TABLE central.TbHis (COD_HIS INTEGER, NOM_HIS TEXT)");
        // History names read by the join case for codes 10, 11 and 12.
        exec("INSERT INTO central.TbHis VALUES (10, 'PAGTO'), (11, 'RECEB'), (12, 'AJUSTE')");
        exec("CREATE TABLE central.TbCen (COD_CEN TEXT, NOM_CEN TEXT)");
        // C2 is inserted before C1, so the ordered listing has to sort them.
        exec("INSERT INTO central.TbCen VALUES ('C2', 'B'), ('C1', 'A')");
        // COD_CLI is REAL; render prints 12.0 as "12" through the shortest form.
        exec("CREATE TABLE central.TbCli (COD_CLI REAL, NOM_CLI TEXT, DAT_CLI TEXT, NUM_CLI INTEGER)");
        // Two names contain MARIA and, ordered by name, JOSE MARIANO comes first, hence "15;12";
        // rows 12 and 20 share a date and the number 5.
        exec("INSERT INTO central.TbCli VALUES (12, 'MARIA SILVA', '2024-01-10', 5), "
             "(15, 'JOSE MARIANO', '2024-02-01', 7), (20, 'ANA', '2024-01-10', 5)");

        // System folder: data dictionary and modules.
        exec("CREATE TABLE sys.TbStr (Tab_Str TEXT, Apl_Str TEXT)");
        // The third row's application is neither of the two the captions case accepts.
        exec("INSERT INTO sys.TbStr VALUES ('TBLCT', 'QUORVALINDETO'), ('TBCLI', 'GENERICO'), ('TBXXX', "
             "'OUTRO')");
        exec("CREATE TABLE sys.TbStrD (Tab_Str TEXT, Cam_Str TEXT, Des_Str TEXT, Tip_Str TEXT)");
        // The TBXXX field is dropped through its header row, so the captions case returns only the
        // TBCLI and TBLCT index fields.
        exec("INSERT INTO sys.TbStrD VALUES ('TBLCT', 'NUM_LCT', 'Número', 'I'), ('TBLCT', 'VAL_LCT', "
             "'Valor', 'C'), "
             "('TBCLI', 'COD_CLI', 'Código', 'I'), ('TBXXX', 'A', 'a', 'I')");
        exec("CREATE TABLE sys.TbMod (COD_MOD TEXT, DES_MOD TEXT, QV_mod INTEGER)");
        // QV_mod holds 1 or 0; the modules case compares it with "TRUE" and expects the two rows
        // holding 1.
        exec("INSERT INTO sys.TbMod VALUES ('CAD_CLI', 'Clientes', 1), ('CAD_LOT', 'Lotes', 0), "
             "('ENC_LOT', 'Encerramento', 1)");
        exec("COMMIT");
    }

    // Finds a table by name without regard to case in the folder the text names.
    QString resolve(Folder own, const QString& folder, const QString& table) {
        // An empty folder text means the query's own folder; otherwise the text must name one of
        // the three known folders or db::Error is thrown. For example, Company with
        // "C:\\VISPO\\TABELAS\\000\\" and "TBPLA" gives "central"."TbPla".
        const char* schema = schemaOf(own);
        const QString written = folder.endsWith(u'\\') ? folder.chopped(1) : folder;
        if (!written.isEmpty()) {
            if (written.compare(kCompany, Qt::CaseInsensitive) == 0)
                schema = "main";
            else if (written.compare(kCentral, Qt::CaseInsensitive) == 0)
                schema = "central";
            else if (written.compare(kSystem, Qt::CaseInsensitive) == 0)
                schema = "sys";
            else
                throw db::Error(QStringLiteral("Pasta não encontrada: ") + folder);
        }
        // The schema is spliced into the text in quotes while the table name is bound; NOCASE lets
        // "TBLCT" find TbLct.
        const QByteArray sql =
            QStringLiteral(
                "SELECT name FROM \"%1\".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                .arg(QLatin1String(schema))
                .toUtf8();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), -1, SQLITE_TRANSIENT);
        QString real;
        // Only the first match is taken; no match leaves `real` empty, which throws below.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            real = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (real.isEmpty())
            throw db::Error(QStringLiteral("Tabela não encontrada: ") + table);
        return QStringLiteral("\"%1\".\"%2\"").arg(QLatin1String(schema), real);
    }

    // Columns in table order of a reference "schema"."table"; the fixture
    // declares the columns that hold dates as DATE.
    QList<db::FieldDef> columnsOf(const QString& reference) {
        // Splits at the `"."` between the two quoted names: for `"sys"."TbMod"` (13 characters)
        // dot is 4, the schema is mid(1, 3) = sys and the table is mid(7, 5) = TbMod.
        const qsizetype dot = reference.indexOf(QStringLiteral("\".\""));
        const QString schema = reference.mid(1, dot - 1);
        const QString table = reference.mid(dot + 3, reference.size() - dot - 4);
        const QByteArray sql = QStringLiteral("PRAGMA \"%1\".table_info(\"%2\")").arg(schema, table).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        QList<db::FieldDef> columns;
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto text = [&](int i) {
                    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
                };
                // table_info gives the name in column 1 and the declared type in column 2; only
                // the exact text DATE becomes a Date field, so INTEGER and REAL columns are
                // reported as Text. A failed prepare returns an empty list.
                columns.append({text(1), text(2) == u"DATE" ? db::FieldType::Date : db::FieldType::Text});
            }
        sqlite3_finalize(stmt);
        return columns;
    }

    // Turns one result value into the text the expected strings use: NULL as the word NULL,
    // integers in decimal, floats in their shortest round-tripping form (1000.0 prints as "1000",
    // 0.1 as "0.1"), and anything else through its text.
    static QString render(sqlite3_stmt* stmt, int column) {
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            return QStringLiteral("NULL");
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT:
            return QString::number(sqlite3_column_double(stmt, column), 'g', QLocale::FloatingPointShortest);
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        }
    }

    // Collects the rows left in a prepared statement as "v,v;v,v". Named columns are matched by
    // result name without case; when two result columns share a name the last one wins. A name not
    // found fails an expectation and shows "?" in every row. The final step code goes back to the
    // caller so it can check that the statement ran to SQLITE_DONE.
    static QString rows(sqlite3_stmt* stmt, const QString& columns, bool unordered, int* stepResult) {
        QList<int> shown;
        const int count = sqlite3_column_count(stmt);
        if (columns.isEmpty()) {
            for (int c = 0; c < count; ++c)
                shown.append(c);
        } else {
            for (const QString& wanted : columns.split(u',')) {
                int found = -1;
                for (int c = 0; c < count; ++c)
                    if (wanted.compare(QString::fromUtf8(sqlite3_column_name(stmt, c)),
                                       Qt::CaseInsensitive) == 0)
                        found = c;
                EXPECT_GE(found, 0) << "no column " << wanted.toStdString();
                shown.append(found);
            }
        }
        QStringList result;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList values;
            for (int c : shown)
                values.append(c >= 0 ? render(stmt, c) : QStringLiteral("?"));
            result.append(values.join(u','));
        }
        *stepResult = rc;
        // Plain string order over whole rows, so "NULL,C,1002.7" sorts after rows starting with
        // digits.
        if (unordered)
            result.sort();
        return result.join(u';');
    }

    // Names are compared upper-cased, so the key "data1" fills :DATA1, and value k goes to SQLite
    // index k + 1 in the order translateSql lists the names. A null QVariant and a name with no
    // value both bind NULL. Doubles and 32- or 64-bit integers keep their type, and everything
    // else, strings included, binds as text, which SQLITE_TRANSIENT makes SQLite copy before the
    // temporary bytes go away.
    void bind(sqlite3_stmt* stmt, const db::TranslatedSql& t, const QVariantMap& params) {
        QVariantMap upper;
        for (auto it = params.begin(); it != params.end(); ++it)
            upper.insert(it.key().toUpper(), it.value());
        EXPECT_EQ(qsizetype(sqlite3_bind_parameter_count(stmt)), t.parameterNames.size());
        for (qsizetype k = 0; k < t.parameterNames.size(); ++k) {
            const QString& name = t.parameterNames[k];
            EXPECT_TRUE(upper.contains(name)) << "no value for :" << name.toStdString();
            const QVariant v = upper.value(name);
            const int index = int(k + 1);
            if (v.isNull())
                sqlite3_bind_null(stmt, index);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, index, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, index, v.toLongLong());
            else
                sqlite3_bind_text(stmt, index, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
    }

    // The lines are joined with CRLF as the program builds them, then translated with resolve and
    // columnsOf as the table and column lookups; a translation error fails the case and skips it.
    // The statement runs between BEGIN and ROLLBACK, so its writes are undone before the next
    // case.
    void run(const Case& c) {
        SCOPED_TRACE(c.what);
        const QString text = c.lines.join(QStringLiteral("\r\n"));
        db::TranslatedSql t;
        try {
            t = db::translateSql(
                text,
                [&](const QString& folder, const QString& table) { return resolve(c.folder, folder, table); },
                [&](const QString& reference) { return columnsOf(reference); });
        } catch (const db::Error& e) {
            ADD_FAILURE() << "not translated: " << e.message().toStdString() << "\n" << text.toStdString();
            return;
        }
        exec("BEGIN");
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = t.sql.toUtf8();
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << sql.constData();
            exec("ROLLBACK");
            return;
        }
        bind(stmt, t, c.params);
        int rc = SQLITE_DONE;
        // For a writing case the statement's own rows are collected unsorted and then replaced by
        // the check query's rows; only those are sorted when unordered is set.
        QString got = rows(stmt, c.columns, c.unordered && c.check.isEmpty(), &rc);
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_) << "\n" << sql.constData();
        sqlite3_finalize(stmt);
        if (!c.check.isEmpty()) {
            const QByteArray check = c.check.toUtf8();
            ASSERT_EQ(sqlite3_prepare_v2(db_, check.constData(), -1, &stmt, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db_);
            got = rows(stmt, {}, c.unordered, &rc);
            sqlite3_finalize(stmt);
        }
        // Compared as std::string so that gtest prints both texts in full, with the translated SQL
        // after them.
        EXPECT_EQ(got.toStdString(), c.expected.toStdString()) << sql.constData();
        exec("ROLLBACK");
    }

    // Temporary folder holding the three database files of one test.
    testsupport::TempFolder folder_;
    // The one connection, with the company file as main.
    sqlite3* db_ = nullptr;
};

// March 2024 in ISO form, as the fixture's dates are written; key case does not matter, since bind
// upper-cases names.
const QVariantMap kMarch = {{"DATA1", "2024-03-01"}, {"DATA2", "2024-03-31"}};

// Copies base and adds or overrides the keys of more: with(kMarch, {{"LOTE", 3}}) yields DATA1,
// DATA2 and LOTE.
QVariantMap with(QVariantMap base, const QVariantMap& more) {
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The journal's columns as the entry window writes them, "Dupla" card.
const QStringList kEntryColumns = {"NUM_LCT", "DAT_LCT", "RED_LCT", "VAL_LCT", "ORL_LCT", "CFD_LCT",
                                   "CRD_LCT", "CGD_LCT", "CCD_LCT", "CFC_LCT", "CRC_LCT", "CGC_LCT",
                                   "COR_LCT", "ASS_OPR", "LOT_LCT", "ALT_LCT", "CAI_LCT", "CHD_LCT",
                                   "HVD_LCT", "CHC_LCT", "HVC_LCT", "CCC_LCT", "DDV_LCT", "DCV_LCT",
                                   "ENC_LCT", "PLA_LCT", "VIN_LCT", "DTV_LCT", "DTP_LCT"};

// The columns the update rewrites: ORL_LCT, COR_LCT, ASS_OPR, LOT_LCT, ALT_LCT, CAI_LCT and
// ENC_LCT are left out, so they keep their values.
const QStringList kUpdateColumns = {"NUM_LCT", "DAT_LCT", "RED_LCT", "VAL_LCT", "CFD_LCT", "CRD_LCT",
                                    "CGD_LCT", "CHD_LCT", "HVD_LCT", "CCD_LCT", "CFC_LCT", "CRC_LCT",
                                    "CGC_LCT", "CHC_LCT", "HVC_LCT", "CCC_LCT", "VIN_LCT", "DDV_LCT",
                                    "DCV_LCT", "PLA_LCT", "DTV_LCT", "DTP_LCT"};

// A null value for each column, so every parameter of a generated text has a value before with()
// sets the few that matter.
QVariantMap nullsFor(const QStringList& columns) {
    QVariantMap values;
    for (const QString& column : columns)
        values.insert(column, QVariant());
    return values;
}

// Totals of the journal, and the numbering of entries and batches.
TEST_F(SqlCorpus, JournalTotalsAndNumbering) {
    // Traced on the journal rows: credits are 0.1 + 0.7 + 1000 + 2.5 + 0.2 = 1003.5, and debits
    // add row 2's 0.2 for 1003.7. By batch, the debit side of 001/2024 is rows 1 and 2 (0.3) but
    // its credit side is only row 1 (0.1), while rows 4 to 6 without a batch give 1002.7 on both
    // sides. Batch numbers are read from characters 1 to 3 and the year from 5 to 8.
    const Case cases[] = {
        {"credit total of the company",
         Folder::Company,
         {"SELECT SUM(VAL_LCT) TOT FROM TBLCT WHERE CFC_LCT <> \"\" AND NOT CFC_LCT IS NULL"},
         {},
         {},
         "1003.5"},
        {"debit total of the company",
         Folder::Company,
         {"SELECT SUM(VAL_LCT) TOT FROM TBLCT WHERE CFD_LCT <> \"\" AND NOT CFD_LCT IS NULL"},
         {},
         {},
         "1003.7"},
        {"debit total of one batch adds up exactly",
         Folder::Company,
         {"SELECT SUM(VAL_LCT) TOT FROM TBLCT WHERE CFD_LCT <> \"\" AND NOT CFD_LCT IS NULL",
          "AND LOT_LCT = :LOTE"},
         {{"LOTE", "001/2024"}},
         {},
         "0.3"},
        {"credit total of a batch without credit entries is empty",
         Folder::Company,
         {"SELECT SUM(VAL_LCT) TOT FROM TBLCT WHERE CFC_LCT <> \"\" AND NOT CFC_LCT IS NULL",
          "AND LOT_LCT = :LOTE"},
         {{"LOTE", "009/2024"}},
         {},
         "NULL"},
        {"debit and credit totals in one union",
         Folder::Company,
         {"Select sum(val_lct) as Total, \"D\" as tipo", "From tblct", "where cfd_lct is not null and",
          "      cfd_lct <> \"\"", "union", "Select sum(val_lct) as Total, \"C\" as tipo", "From tblct",
          "where cfc_lct is not null and", "      cfc_lct <> \"\""},
         {},
         {},
         "1003.5,C;1003.7,D",
         true},
        {"totals of every batch by side",
         Folder::Company,
         {"Select lot_lct as Lote, \"D\" as Tipo, sum(val_lct) as Valor", "From tblct",
          "where cfd_lct is not null and", "      cfd_lct <> \"\"", "group by lot_lct", "union",
          "Select lot_lct, \"C\" as Tipo, sum(val_lct) as Valor", "From tblct",
          "where cfc_lct is not null and", "      cfc_lct <> \"\"", "group by lot_lct", "order by lot_lct"},
         {},
         {},
         "001/2024,C,0.1;001/2024,D,0.3;002/2024,C,0.7;002/2024,D,0.7;NULL,C,1002.7;NULL,D,1002.7",
         true},
        {"the rows of a batch's own entry table",
         Folder::Company,
         {"Select val_lct, cfd_lct, cfc_lct", "From \"TbLcl0012024.db\""},
         {},
         {},
         "0.1,1.1.01,2.1.01;0.2,,NULL"},
        {"last entry number over the full path",
         Folder::Company,
         {"SELECT MAX(LCT.NUM_LCT) ULTIMO", "FROM \"" + kCompany + "\\TbLct.db\" LCT"},
         {},
         {},
         "6"},
        {"next batch number of a year",
         Folder::Company,
         {"Select Max(Cast(Substring(num_lot from 1 for 3) as Integer)) as numero", "From \"TbCtl.db\"",
          "Where Cast(Substring(num_lot from 5 for 4) as Integer) = :Ano"},
         {{"Ano", 2024}},
         {},
         "7"},
        {"next batch number of a year without batches",
         Folder::Company,
         {"Select Max(Cast(Substring(num_lot from 1 for 3) as Integer)) as numero", "From \"TbCtl.db\"",
          "Where Cast(Substring(num_lot from 5 for 4) as Integer) = :Ano"},
         {{"Ano", 2025}},
         {},
         "NULL"},
    };
    for (const Case& c : cases)
        run(c);
}

// Statements of the entry window, built from the column lists as its code builds them.
TEST_F(SqlCorpus, EntryWindowStatements) {
    // Produces INSERT INTO TbLct (columns) VALUES (:NUM_LCT, :DAT_LCT, ...), one parameter per
    // column.
    QStringList insert = {"INSERT INTO TbLct", "(" + kEntryColumns.join(", ") + ")", "VALUES"};
    QStringList values;
    for (const QString& column : kEntryColumns)
        values.append(":" + column);
    insert.append("(" + values.join(", ") + ")");
    // Entry 7 with six columns set and the rest NULL; the check reads those six back.
    const QVariantMap inserted = with(nullsFor(kEntryColumns), {{"NUM_LCT", 7},
                                                                {"DAT_LCT", "2024-03-15"},
                                                                {"VAL_LCT", 12.34},
                                                                {"CFD_LCT", "1.1.01"},
                                                                {"CHC_LCT", 11},
                                                                {"ENC_LCT", 0}});

    // One "COL = :COL" line per column, with a comma after all but the last, then the WHERE line,
    // which reuses :NUM_LCT.
    QStringList update = {"UPDATE TbLct SET "};
    for (qsizetype k = 0; k < kUpdateColumns.size(); ++k)
        update.append(kUpdateColumns[k] + " = :" + kUpdateColumns[k] +
                      (k + 1 < kUpdateColumns.size() ? "," : ""));
    update.append("WHERE ( NUM_LCT = :NUM_LCT )");
    // Rewrites entry 5: every listed column not given becomes NULL, ORL_LCT is not listed and
    // keeps LFT, and the row count stays 6.
    const QVariantMap updated =
        with(nullsFor(kUpdateColumns), {{"NUM_LCT", 5}, {"DAT_LCT", "2024-03-30"}, {"VAL_LCT", 3.75}});

    // VIN_LCT 1 is held by rows 2 and 3, so the count is 2 and the main-entry case adds row 1
    // itself. Entry 3 has the value 0.7, and deleting it leaves 1;2;4;5;6. The signature release
    // brings the ASS_OPR sum from 7 to 0.
    const Case cases[] = {
        {"insert an entry with every column as a parameter",
         Folder::Company,
         insert,
         inserted,
         {},
         "7,2024-03-15,12.34,1.1.01,11,0",
         false,
         "SELECT NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CHC_LCT, ENC_LCT FROM TbLct WHERE NUM_LCT = 7"},
        {"rewrite an entry found by its number",
         Folder::Company,
         update,
         updated,
         {},
         "5,2024-03-30,3.75,LFT;6,NULL,NULL,NULL",
         false,
         "SELECT NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT FROM TbLct WHERE NUM_LCT = 5 UNION ALL SELECT COUNT(*), "
         "NULL, NULL, "
         "NULL FROM TbLct"},
        {"count of counter-entries linked to an entry",
         Folder::Company,
         {"SELECT COUNT(NUM_LCT) TOTAL ", "FROM TbLct", "WHERE VIN_LCT = :VINCULO"},
         {{"VINCULO", 1}},
         {},
         "2"},
        {"a counter-entry by its number",
         Folder::Company,
         {"SELECT * FROM TbLct", "WHERE NUM_LCT = :VINCULO"},
         {{"VINCULO", 3}},
         "NUM_LCT,VAL_LCT",
         "3,0.7"},
        {"delete a counter-entry by its number",
         Folder::Company,
         {"DELETE FROM TbLct", "WHERE NUM_LCT = :VINCULO"},
         {{"VINCULO", 3}},
         {},
         "1;2;4;5;6",
         false,
         "SELECT NUM_LCT FROM TbLct ORDER BY 1"},
        {"counter-entries of a main entry",
         Folder::Company,
         {"SELECT *", "FROM \"" + kCompany + "\\TbLct.db\" LCT", "WHERE LCT.VIN_LCT = :VINCULO",
          "ORDER BY LCT.NUM_LCT"},
         {{"VINCULO", 1}},
         "NUM_LCT",
         "2;3"},
        {"main entry and siblings of a counter-entry",
         Folder::Company,
         {"SELECT *", "FROM \"" + kCompany + "\\TbLct.db\" LCT",
          "WHERE ((LCT.VIN_LCT = :VINCULO) OR (LCT.NUM_LCT = :VINCULO))", "ORDER BY LCT.NUM_LCT"},
         {{"VINCULO", 1}},
         "NUM_LCT",
         "1;2;3"},
        {"release every record signature of a table",
         Folder::Company,
         {"UPDATE TbLct SET ASS_OPR = 0"},
         {},
         {},
         "0",
         false,
         "SELECT SUM(ASS_OPR) FROM TbLct"},
    };
    for (const Case& c : cases)
        run(c);
}

// Statements of batch building and of the year-end closing of accounts.
TEST_F(SqlCorpus, BatchesAndYearEndClosing) {
    // The delete names TBLCL0012024 in capitals and still empties TbLcl0012024, because resolve
    // matches without case. The pull text writes 03/01/2024 and 03/31/2024 against ISO dates yet
    // keeps row 5 (2024-03-31, open closing flag, no batch, debit 3.1.02, credit centre C1). Row 5
    // links to row 4, and with prefix 3 in the first chart rows 5 and 4 match in date order. On
    // 2024-03-05 only row 6 has ENC_LCT 9, so clearing credits leaves rows 2 and 6 without one.
    const Case cases[] = {
        {"empty a batch's own entry table",
         Folder::Company,
         {"DELETE FROM TBLCL0012024"},
         {},
         {},
         "0",
         false,
         "SELECT COUNT(*) FROM TbLcl0012024"},
        {"entries to pull into a batch: period, no batch, debit group",
         Folder::Company,
         {"SELECT * FROM TBLCT", "WHERE", "(( enc_lct = 0 ) or ( enc_lct is null ))",
          "and ((dat_lct between '03/01/2024' and '03/31/2024') and (lot_lct IS NULL))",
          "and (cfd_lct = :GRUPODEBITO)", "and (ccc_lct = :CENTROCREDITO)", "ORDER BY NUM_LCT"},
         {{"GRUPODEBITO", "3.1.02"}, {"CENTROCREDITO", "C1"}},
         "NUM_LCT",
         "5"},
        {"counter-entries of a pulled entry",
         Folder::Company,
         {"SELECT *", "FROM TBLCT LCT", "WHERE LCT.VIN_LCT = :VINCULO", "ORDER BY LCT.NUM_LCT"},
         {{"VINCULO", 4}},
         "NUM_LCT",
         "5"},
        {"group accounts of the chart",
         Folder::Central,
         {"Select cde_pla, cdr_pla, nom_pla", "From TbPla", "Where (cde_pla = :GRUPO1)",
          " or (cde_pla = :GRUPO2)", "Order by cde_pla"},
         {{"GRUPO1", "4"}, {"GRUPO2", "3"}},
         {},
         "3,0,RECEITAS;4,0,DESPESAS"},
        {"entries of a group in the period, first chart",
         Folder::Company,
         {"Select CFD_LCT as ContaDeb,", "CFC_LCT as ContaCred,", "dat_lct as Data,", "val_lct as Valor",
          "From \"TbLct.db\"", "where (dat_lct between :data1 and :data2) and",
          "      ( (SubString(CFD_LCT from 1 for 1) = :PREFIXO) or ",
          "        (SubString(CFC_LCT from 1 for 1) = :PREFIXO))",
          "AND ((PLA_LCT IS NULL) OR (PLA_LCT = '') OR (PLA_LCT = 1))", "Order by Data"},
         {{"data1", "2024-03-01"}, {"data2", "2024-04-30"}, {"PREFIXO", "3"}},
         {},
         "3.1.02,1.1.01,2024-03-31,2.5;3.1.01,4.1.01,2024-04-02,1000"},
        {"entries of a group in the period, second chart",
         Folder::Company,
         {"Select CFD_LCT as ContaDeb,", "CFC_LCT as ContaCred,", "dat_lct as Data,", "val_lct as Valor",
          "From \"TbLct.db\"", "where (dat_lct between :data1 and :data2) and",
          "      ( (SubString(CFD_LCT from 1 for 1) = :PREFIXO) or ",
          "        (SubString(CFC_LCT from 1 for 1) = :PREFIXO))",
          "AND NOT ((PLA_LCT IS NULL) OR (PLA_LCT = '') OR (PLA_LCT = 1))", "Order by Data"},
         {{"data1", "2024-03-01"}, {"data2", "2024-04-30"}, {"PREFIXO", "2"}},
         {},
         "2.2.02,2.1.01,2024-03-20,0.7"},
        {"debit sum of the single closing account on a date",
         Folder::Company,
         {"SELECT SUM(VAL_LCT) AS VALOR, CFD_LCT AS DEBITO", "FROM TBLCT", "WHERE CFD_LCT = :CONTA AND",
          "      DAT_LCT = :DATA", "GROUP BY DEBITO"},
         {{"CONTA", "1.1.01"}, {"DATA", "2024-03-05"}},
         {},
         "0.1,1.1.01"},
        {"credit sum of the single closing account on a date",
         Folder::Company,
         {"SELECT SUM(VAL_LCT) AS VALOR, CFC_LCT AS CREDITO", "FROM TBLCT", "WHERE CFC_LCT = :CONTA AND",
          "      DAT_LCT = :DATA", "GROUP BY CREDITO"},
         {{"CONTA", "1.1.01"}, {"DATA", "2024-03-05"}},
         {},
         "0.2,1.1.01"},
        {"clear the credit side of a closing's entries",
         Folder::Company,
         {"UPDATE TBLCT SET CFC_LCT = NULL", "WHERE ENC_LCT = :ENCERRAMENTO AND", "      DAT_LCT = :DATA ",
          "AND CFC_LCT = :CONTA"},
         {{"ENCERRAMENTO", 9}, {"DATA", "2024-03-05"}, {"CONTA", "1.1.01"}},
         {},
         "2;6",
         false,
         "SELECT NUM_LCT FROM TbLct WHERE CFC_LCT IS NULL ORDER BY 1"},
    };
    for (const Case& c : cases)
        run(c);
}

// Payables or receivables block of the financial import.
QStringList financialBlock(const char* table, const char* tipo, const char* situation,
                           const QStringList& origin, bool batchFirst) {
    // One block of the union: the caller names the situation parameter, the batch clause goes
    // before the origin clause when batchFirst is set and after it otherwise, and the origin lines
    // open and close their own parenthesis. cde_lan and ccr_lan are selected twice, and Tipo is a
    // one-letter constant telling the two tables apart.
    QStringList lines = {"Select num_lan, ven_lan, ",
                         "       con_lan, his_lan, ",
                         "       val_lan, nop_lan, ",
                         "       cde_lan, ccr_lan, ",
                         "       sit_lan, cen_lan, ",
                         "       dat_lan,          ",
                         QString("       red_lan, Cast(\"%1\" as Char(1)) as Tipo, ").arg(tipo),
                         "       nf_lan, ccf_lan,   ",
                         "       cde_lan, ccr_lan   ",
                         QString("From \"%1\"").arg(table),
                         QString("Where ( sit_lan = :%1 )").arg(situation),
                         " and ( ven_lan between :data1 and :data2 )"};
    const QString batch = " and ( lot_lan = :LOTE ) ";
    if (batchFirst)
        lines.append(batch);
    lines += origin;
    if (!batchFirst)
        lines.append(batch);
    lines += QStringList{"AND (( SUBSTRING(CDE_LAN FROM 1 FOR 4 ) = :CONTA1) OR ",
                         "     ( SUBSTRING(CCR_LAN FROM 1 FOR 4 ) = :CONTA1) OR ",
                         "     ( NOP_LAN > 0)) ",
                         " AND (con_lan in (",
                         ":HIST1, ",
                         ":HIST2))",
                         "AND (cen_lan = :CENTRO1) "};
    return lines;
}

// One side of the cheque union: cheques with a non-empty account in the batch and period, whose
// account starts with CONTA1 and whose centre is CENTRO1, tagged by Tipo.
QStringList chequeBlock(const char* table, const char* tipo) {
    return {"Select lan_chq, ven_chq, ",
            "       his_chq, val_chq, ",
            "       nop_chq, cct_chq, ",
            "       dat_chq, num_chq, ",
            QString("       cen_chq, Cast(\"%1\" as Char(1)) as Tipo ").arg(tipo),
            QString("From \"%1\"").arg(table),
            "Where ( cct_chq is not null ) and ( cct_chq <> \"\" )",
            " and ( lot_chq = :LOTE ) ",
            " and ( dat_chq between :data1 and :data2 )",
            "AND ( SUBSTRING(CCT_CHQ FROM 1 FOR 4 ) = :CONTA1) ",
            "AND (cen_chq = :CENTRO1) "};
}

// Reads from the prepared tables of the financial, tax-book, DARF and commercial programs, and
// from the journal rows that were imported from them before.
TEST_F(SqlCorpus, ImportsFromTheSiblingPrograms) {
    QStringList payablesAndReceivables;
    // Four blocks joined by UNION: settled and provisioned payables, then settled and provisioned
    // receivables; the trailing ORDER BY sorts by Tipo, due date and number.
    payablesAndReceivables += financialBlock(
        "TbLanPag", "P", "LIQUIDADO",
        {" and ( orl_lan = ''", " or orl_lan is null or orl_lan = \"MAI\" ", " or orl_lan = \"CMP\" )"},
        true);
    payablesAndReceivables.append("UNION");
    payablesAndReceivables += financialBlock(
        "TbLanPag", "P", "PROVISAO",
        {" and ( orl_lan = ''", " or orl_lan is null or orl_lan = \"MAI\"  ", " or orl_lan = \"GMP\"  )"},
        true);
    payablesAndReceivables.append("UNION");
    payablesAndReceivables +=
        financialBlock("TbLanRec", "R", "LIQUIDADO",
                       {" and ( orl_lan = ''", " or orl_lan is null or orl_lan = \"GMR\")"}, false);
    payablesAndReceivables.append("UNION");
    payablesAndReceivables +=
        financialBlock("TbLanRec", "R", "PROVISAO",
                       {" and ( orl_lan = ''", " or orl_lan is null or orl_lan = \"GMR\" )"}, false);
    payablesAndReceivables.append("Order by Tipo, ven_lan, num_lan");
    // LIQUIDADO and PROVISAO fill the situation parameters, and CONTA1 is the four-character
    // prefix the substrings compare with.
    const QVariantMap financialValues = with(kMarch, {{"LIQUIDADO", "L"},
                                                      {"PROVISAO", "P"},
                                                      {"LOTE", 3},
                                                      {"CONTA1", "1.1."},
                                                      {"HIST1", 10},
                                                      {"HIST2", 20},
                                                      {"CENTRO1", "C1"}});

    // Prepared rows of origin FNP or FNR in the period with a debit or credit account starting
    // with CONTA1; the two cases add either the main-row or the linked-row filter.
    const QStringList prepared = {"Select * ",
                                  "From TBLCTFN",
                                  "Where ( (orl_lct = \"FNP\") or (orl_lct = \"FNR\") )",
                                  " and ( dat_lct between :data1 and :data2 )",
                                  "AND (( SUBSTRING(CFD_LCT FROM 1 FOR 4 ) = :CONTA1) OR ",
                                  "     ( SUBSTRING(CFC_LCT FROM 1 FOR 4 ) = :CONTA1))"};

    QStringList cheques = chequeBlock("TbChqPag", "P");
    cheques.append("UNION");
    cheques += chequeBlock("TbChqRec", "R");
    cheques.append("Order by Tipo, ven_chq, lan_chq");

    // The DARF imported-before case reaches into April to take journal row 4, dated 2024-04-02.
    const QVariantMap marchApril = {{"DATA1", "2024-03-01"}, {"DATA2", "2024-04-30"}};
    const QString allCommercial =
        "WHERE ( ORL_LCT IN (\"CMV\",\"CMS\",\"CMO\",\"CMI\",\"CDC\",\"CBS\",\"CMC\",\"CDV\",\"CBE\") ) ";

    // The union keeps payables 1 and 3 as settled and 2 as provisioned, and receivable 1; Tipo
    // puts P before R. Payable 2's accounts start with 3.1. and 4.1., so only its operation count
    // lets it through. Prepared main rows come out 3 then 1 by date. Journal row 6 (FP, COR_LCT 2)
    // is the financial import of March. Row 5 (LFT, COR_LCT 5) is the tax-book one but has no
    // batch, so the batch case yields the empty string.
    const Case cases[] = {
        {"payables and receivables, settled and provisioned, filtered", Folder::Company,
         payablesAndReceivables, financialValues, "num_lan,Tipo", "1,P;2,P;3,P;1,R"},
        {"prepared main rows of the financial program", Folder::Company,
         prepared + QStringList{" and ( (vin_lct = 0) or (vin_lct is null) )", "Order by dat_lct, num_lct"},
         with(kMarch, {{"CONTA1", "1.1."}}), "NUM_LCT", "3;1"},
        {"prepared rows linked to a main row", Folder::Company,
         prepared + QStringList{"and (vin_lct = :vinc)", "Order by dat_lct, num_lct"},
         with(kMarch, {{"CONTA1", "1.1."}, {"vinc", 1}}), "NUM_LCT", "2"},
        {"paid and received cheques", Folder::Company, cheques,
         with(kMarch, {{"LOTE", 3}, {"CONTA1", "1.1."}, {"CENTRO1", "C1"}}), "lan_chq,Tipo", "1,P;1,R"},
        {"financial entries imported before",
         Folder::Company,
         {"Select num_lct, val_lct from TbLct", "Where ( (orl_lct = \"FP\") or (orl_lct = \"FR\") )",
          " and (cor_lct > 0) ", "and dat_lct between :data1 and :data2", "Order by num_lct"},
         kMarch,
         {},
         "6,0.2"},
        {"every tax-book entry of the period",
         Folder::Company,
         {"Select *", "From \"TbLctLF.db\"", "WHERE ( SUBSTRING(ORL_LCT FROM 1 FOR 2) = \"LF\" ) ",
          " and ( dat_lct between :data1 and :data2 )", "Order by num_lct"},
         kMarch,
         "NUM_LCT",
         "1;2"},
        {"purchase-book entries of the period",
         Folder::Company,
         {"Select *", "From \"TbLctLF.db\"", "WHERE ( ORL_LCT = \"LFE\" ) ",
          " and ( dat_lct between :data1 and :data2 )", "Order by num_lct"},
         kMarch,
         "NUM_LCT",
         "1"},
        {"tax-book entries imported before",
         Folder::Company,
         {"SELECT NUM_LCT, VAL_LCT FROM TbLct", "WHERE ( SUBSTRING(ORL_LCT FROM 1 FOR 2) = \"LF\" ) ",
          " AND (COR_LCT > 0) ", "AND (DAT_LCT BETWEEN :DATA1 AND :DATA2)", "ORDER BY NUM_LCT"},
         kMarch,
         {},
         "5,2.5"},
        {"tax-book entries imported before into a batch",
         Folder::Company,
         {"SELECT NUM_LCT, VAL_LCT FROM TbLct", "WHERE ( SUBSTRING(ORL_LCT FROM 1 FOR 2) = \"LF\" ) ",
          " AND (COR_LCT > 0) ", "AND (DAT_LCT BETWEEN :DATA1 AND :DATA2)", " AND (LOT_LCT = :LOTE) ",
          "ORDER BY NUM_LCT"},
         with(kMarch, {{"LOTE", "001/2024"}}),
         {},
         ""},
        {"DARF entries of the period by income/expense items",
         Folder::Company,
         {"Select *", "From \"TbLctDF.db\"", "Where ( num_lct is not null ) ",
          " and ( dat_lct between :data1 and :data2 )", " AND (red_lct in (", ":RED1, ", ":RED2))",
          "Order by num_lct"},
         with(kMarch, {{"RED1", 5}, {"RED2", 6}}),
         "NUM_LCT",
         "1;2"},
        {"DARF entries imported before",
         Folder::Company,
         {"Select num_lct, VAL_LCT from TbLct.db", "Where ( orl_lct = \"DF\" ) and", "      ( cor_lct > 0 ) ",
          "and dat_lct between :data1 and :data2", "Order by num_lct"},
         marchApril,
         {},
         "4,1000"},
        {"incoming commercial documents of the period",
         Folder::Company,
         {"SELECT *", "FROM \"TBLCTCM.DB\"", "WHERE ( ORL_LCT IN (\"CMC\",\"CDV\",\"CBE\") ) ",
          " AND ( DAT_LCT BETWEEN :DATA1 AND :DATA2 )", "Order by num_lct"},
         kMarch,
         "NUM_LCT",
         "1;3"},
        {"commercial entries imported before into a batch's own table",
         Folder::Company,
         {"SELECT NUM_LCT, VAL_LCT FROM TbLcl0012024", allCommercial, " AND (COR_LCT > 0) ",
          "AND (DAT_LCT BETWEEN :DATA1 AND :DATA2)", "ORDER BY NUM_LCT"},
         kMarch,
         {},
         "1,0.1"},
        {"incoming totals per fiscal operation, detailed books",
         Folder::Company,
         {"SELECT (NAT_LEC) AS CODIGO,", "       SUM(VAL_LEC) AS VALCONT", "FROM  TBLEC",
          "WHERE (DEN_LEC BETWEEN :Data1 AND :Data2)", "GROUP BY CODIGO"},
         kMarch,
         {},
         "1102,0.3;2102,5",
         true},
        {"incoming totals per fiscal operation, simplified books",
         Folder::Company,
         {"SELECT NAT_SUM AS CODIGO,", "       SUM(VAL_SUM) AS VALCONT", "FROM   TBSUM",
          "WHERE (TIP_SUM = 1) AND (DAT_SUM BETWEEN :Data1 AND :Data2)", "GROUP BY CODIGO"},
         kMarch,
         {},
         "1102,4"},
        {"outgoing totals per fiscal operation, simplified books",
         Folder::Company,
         {"SELECT NAT_SUM AS CODIGO,", "       SUM(VAL_SUM) AS VALCONT", "FROM   TBSUM",
          "WHERE (TIP_SUM = 2) and (DAT_SUM BETWEEN :Data1 AND :Data2)", "GROUP BY CODIGO"},
         kMarch,
         {},
         "5102,2"},
        {"outgoing totals per fiscal operation without cancelled documents",
         Folder::Company,
         {"SELECT (NAT_LSC) AS CODIGO,", "       SUM(VAL_LSC) AS VALCONT", "FROM  TBLSC",
          "WHERE (DEM_LSC BETWEEN :Data1 AND :Data2)",
          "      AND ((CAN_LSC <> \"S\") or (CAN_LSC is null) or (CAN_LSC =\"N\") )", "GROUP BY CODIGO"},
         kMarch,
         {},
         "5102,4;6102,4",
         true},
        {"totals-per-operation entries imported before",
         Folder::Company,
         {"SELECT NUM_LCT,VAL_LCT FROM TBLCT", "WHERE ORL_LCT = \"LFT\" AND",
          "DAT_LCT BETWEEN :DATA1 AND :DATA2"},
         kMarch,
         {},
         "5,2.5"},
        {"drop the entries of a payroll batch",
         Folder::Company,
         {"DELETE FROM TBLCT WHERE LOT_LCT = :LOTE"},
         {{"LOTE", "001/2024"}},
         {},
         "3;4;5;6",
         false,
         "SELECT NUM_LCT FROM TbLct ORDER BY 1"},
        {"entries imported before from a text file",
         Folder::Company,
         {"Select NUM_LCT from TbLct", " Where orl_lct = \"PDS\"  ", " and dat_lct = :dat ",
          " and cfd_lct = :CONTADEB", " and cfc_lct = :CONTACRED", " and chd_lct = :hist",
          " and val_lct = :vlor", " and lot_lct = :LOTE"},
         {{"dat", "2024-03-20"},
          {"CONTADEB", "2.2.02"},
          {"CONTACRED", "2.1.01"},
          {"hist", 12},
          {"vlor", 0.7},
          {"LOTE", "002/2024"}},
         {},
         "3"},
        {"delete an entry imported before",
         Folder::Company,
         {"delete from TbLct", "where num_lct = :num"},
         {{"num", 3}},
         {},
         "5",
         false,
         "SELECT COUNT(*) FROM TbLct"},
    };
    // 1102 sums 0.1 and 0.2 to 0.3 while its April 9 drops out. Deleting batch 001/2024 removes
    // rows 1 and 2. The text-file search finds row 3 only when all seven values agree, with 0.7
    // bound as a double. Deleting row 3 leaves five rows.
    for (const Case& c : cases)
        run(c);
}

// Exports of journal rows, and reads of the registries and of the system folder's data dictionary.
TEST_F(SqlCorpus, ExportsAndRegistries) {
    // Short name for the registries folder in the paths below.
    const QString R = kCentral;
    // In March and April with an open closing flag, rows 1 and 3 have history 10 or 12, item 5 and
    // centre C2, while rows 2 and 5 have item 6 and rows 4 and 6 carry flag 9. The join reads
    // March rows 1, 2, 3, 5 and 6 through LEFT JOINs, so an account or history that is not found
    // shows as NULL, such as row 3's debit 2.2.02 and row 6's missing histories.
    const Case cases[] = {
        {"entries to export, filtered by histories, item and cost centre",
         Folder::Company,
         {"SELECT *", "FROM TBLCT", "WHERE (DAT_LCT BETWEEN :DATA1 AND :DATA2) AND",
          "      ( (ENC_LCT = 0) OR (ENC_LCT IS NULL) )", " AND ( (CHD_LCT IN (", ":HIST1, ", ":HIST2)) OR",
          "       (CHC_LCT IN (", ":HIST1, ", ":HIST2)) )", " AND (RED_LCT = :RED1) ",
          " AND ( (CCD_LCT = :CENTRO1) OR ", "       (CCC_LCT = :CENTRO1) ) ", "ORDER BY NUM_LCT"},
         {{"DATA1", "2024-03-01"},
          {"DATA2", "2024-04-30"},
          {"HIST1", 10},
          {"HIST2", 12},
          {"RED1", 5},
          {"CENTRO1", "C2"}},
         "NUM_LCT",
         "1;3"},
        {"count of entries imported from text files in the period",
         Folder::Company,
         {"SELECT COUNT(NUM_LCT) AS LANC", "FROM TBLCT", "WHERE ( DAT_LCT BETWEEN :DATA1 AND :DATA2 ) AND",
          "      ( ORL_LCT = \"TXT\" )"},
         kMarch,
         {},
         "1"},
        {"delete the entries imported from text files in the period",
         Folder::Company,
         {"DELETE FROM TBLCT", "WHERE ( DAT_LCT BETWEEN :DATA1 AND :DATA2 ) AND",
          "      ( ORL_LCT = \"TXT\" )"},
         kMarch,
         {},
         "2;3;4;5;6",
         false,
         "SELECT NUM_LCT FROM TbLct ORDER BY 1"},
        {"chart of accounts in code order",
         Folder::Central,
         {"SELECT * FROM TBPLA ORDER BY CDE_PLA"},
         {},
         "CDE_PLA",
         "1;1.1.01;1.1.02;2;2.1.01;3;3.1.01;3.1.02;4;4.1.01"},
        {"cost centres in code order",
         Folder::Central,
         {"SELECT * FROM TBCEN ORDER BY COD_CEN"},
         {},
         "COD_CEN",
         "C1;C2"},
        {"entries with reduced codes and history names from the registries folder",
         Folder::Company,
         {"SELECT LCT.*,", "       CRE.CDR_PLA AS REDUZIDO_CRED, ", "       DEB.CDR_PLA AS REDUZIDO_DEB, ",
          "       HPC.NOM_HIS AS HIST_PAD_CRED, ", "       HPD.NOM_HIS AS HIST_PAD_DEB ",
          "FROM (((\"" + kCompany + "\\TBLCT.DB\" LCT LEFT JOIN",
          "        \"" + R + "\\TBHIS.DB\" HPC ON (LCT.CHC_LCT = HPC.COD_HIS) ) LEFT JOIN",
          "        \"" + R + "\\TBHIS.DB\" HPD ON (LCT.CHD_LCT = HPD.COD_HIS) ) LEFT JOIN",
          "        \"" + R + "\\TBPLA.DB\" CRE ON (LCT.CFC_LCT = CRE.CDE_PLA) ) LEFT JOIN",
          "        \"" + R + "\\TBPLA.DB\" DEB ON (LCT.CFD_LCT = DEB.CDE_PLA)",
          "WHERE LCT.DAT_LCT BETWEEN :DATAINI AND :DATAFIM", "ORDER BY LCT.NUM_LCT"},
         {{"DATAINI", "2024-03-01"}, {"DATAFIM", "2024-03-31"}},
         "NUM_LCT,REDUZIDO_CRED,REDUZIDO_DEB,HIST_PAD_CRED,HIST_PAD_DEB",
         "1,21,11,RECEB,PAGTO;2,NULL,12,NULL,PAGTO;3,21,NULL,AJUSTE,AJUSTE;5,11,32,RECEB,PAGTO;6,11,NULL,"
         "NULL,NULL"},
        {"chart to copy accounts from",
         Folder::Central,
         {"select * from tbpla"},
         {},
         "cde_pla,nom_pla",
         "1,ATIVO;1.1.01,CAIXA;1.1.02,BANCO;2,PASSIVO;2.1.01,FORNECEDORES;3,RECEITAS;3.1.01,VENDAS;3.1.02,"
         "SERVICOS;4,"
         "DESPESAS;4.1.01,CUSTOS",
         true},
        {"secondary managerial chart to copy accounts from",
         Folder::Central,
         {"select * from TbPlaG2"},
         {},
         "cde_pla",
         "9.1"},
        {"copy a managerial account",
         Folder::Company,
         {"insert into TbPlaG values ( :P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8)"},
         {{"P1", "9.1"},
          {"P2", 91},
          {"P3", "GERENCIAL"},
          {"P4", 2},
          {"P5", 0},
          {"P6", 0},
          {"P7", 0},
          {"P8", QVariant()}},
         {},
         "9.1,91,GERENCIAL,2,0,0,0,NULL",
         false,
         "SELECT * FROM TbPlaG"},
        {"modules of this program",
         Folder::System,
         {"SELECT COD_MOD, DES_MOD FROM TBMOD", "WHERE QV_mod = \"TRUE\"", "ORDER BY DES_MOD"},
         {},
         {},
         "CAD_CLI,Clientes;ENC_LOT,Encerramento"},
        {"captions of the index fields",
         Folder::System,
         {"SELECT Cabec.Tab_Str, Detal.Cam_Str, Detal.Des_Str",
          "FROM TbStr Cabec left join TbStrD Detal ON Cabec.Tab_Str = Detal.Tab_Str",
          "WHERE ( Detal.Tip_Str = \"I\") and",
          "      ( Cabec.Apl_Str = \"QUORVALINDETO\" OR Apl_Str = \"GENERICO\" )", "ORDER BY Tab_Str"},
         {},
         {},
         "TBCLI,COD_CLI,Código;TBLCT,NUM_LCT,Número"},
        {"clients whose name contains a text",
         Folder::Company,
         {"SELECT C.* ", "FROM \"" + R + "\\TBCLI.db\" C ", "WHERE C.NOM_CLI LIKE :TEXTO",
          "ORDER BY C.NOM_CLI "},
         {{"TEXTO", "%MARIA%"}},
         "COD_CLI",
         "15;12"},
        {"clients with a date",
         Folder::Company,
         {"SELECT C.* ", "FROM \"" + R + "\\TBCLI.db\" C ", "WHERE C.DAT_CLI = :PARAM",
          "ORDER BY C.DAT_CLI "},
         {{"PARAM", "2024-01-10"}},
         "COD_CLI",
         "12;20",
         true},
        {"clients with a number",
         Folder::Company,
         {"SELECT C.* ", "FROM \"" + R + "\\TBCLI.db\" C ", "WHERE C.NUM_CLI = :PARAM",
          "ORDER BY C.NUM_CLI "},
         {{"PARAM", 7}},
         "COD_CLI",
         "15"},
    };
    for (const Case& c : cases)
        run(c);
}

// The chart copy writes thirteen values without naming columns while the
// chart has fourteen: the check digit stays empty.
TEST_F(SqlCorpus, CopyAChartAccountWithoutItsCheckDigit) {
    // The literal in the eleventh place means there is no :P11, so the parameters run P1 to P10
    // and then P12 and P13. The date written 03/15/2024 is expected back as 2024-03-15 in DAT_PLA,
    // a DATE column.
    const Case c = {
        "copy an account of the chart",
        Folder::Central,
        {"insert into TbPla values ( :P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9,:P10,'03/15/2024',:P12,:P13)"},
        {{"P1", "5"},
         {"P2", 5},
         {"P3", "X"},
         {"P4", 0},
         {"P5", 0},
         {"P6", 0},
         {"P7", ""},
         {"P8", 0},
         {"P9", ""},
         {"P10", 1},
         {"P12", ""},
         {"P13", 1}},
        {},
        "5,2024-03-15,NULL",
        false,
        "SELECT CDE_PLA, DAT_PLA, DIG_PLA FROM TbPla WHERE CDE_PLA = '5'"};
    run(c);
}

} // namespace
