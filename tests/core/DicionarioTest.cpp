/*
 * Tests the table dictionary in two ways: the shipped file, loaded by carregaDicionario, must hold
 * every table, column, index and module code the program relies on, with widths that fit its own
 * dictionary tables, and parseDicionario must read the line format and reject malformed text with
 * a runtime_error that names the offending line. The anonymous-namespace helpers cache the shipped
 * dictionary, find a column by name regardless of case, and pull the line number out of a parse
 * error message.
 */
#include "core/Dicionario.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace {

// A function-local static, so the shipped file is parsed only once and every test shares the same
// const instance.
const Dicionario& shipped() {
    static const Dicionario d = carregaDicionario();
    return d;
}

// Returns the first column whose name matches regardless of case, or nullptr; the pointer aims
// into t.def.fields and lives only as long as t.
const db::FieldDef* campo(const TabelaDicionario& t, const QString& nome) {
    for (const auto& f : t.def.fields)
        if (f.name.compare(nome, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The line number named by the parse error of `text`, or -1 when it parses.
int linhaDoErro(const QString& text, std::string* mensagem = nullptr) {
    // A parse that throws is reported by line; a message without "linha " gives 0, kept apart from
    // the -1 returned for text that parses.
    try {
        parseDicionario(text);
    } catch (const std::runtime_error& e) {
        const std::string m = e.what();
        if (mensagem)
            *mensagem = m;
        const auto pos = m.find("linha ");
        if (pos == std::string::npos)
            return 0;
        // The 6 skips "linha " itself, so a message such as "... linha 12: ..." gives 12, read
        // from the leading digits.
        return std::stoi(m.substr(pos + 6));
    }
    return -1;
}

} // namespace

TEST(Dicionario, ShippedFileParses) {
    const Dicionario& d = shipped();
    EXPECT_GE(d.versao, 1);
    EXPECT_GT(d.tabelas.size(), 70);
    for (const auto& t : d.tabelas) {
        SCOPED_TRACE(t.def.name.toStdString());
        EXPECT_FALSE(t.caption.isEmpty());
        // Only these two application values are accepted for any shipped table.
        EXPECT_TRUE(t.aplicacao == "QUORVALINDETO" || t.aplicacao == "GENERICO");
        // Every column and index carries a caption for TbStrD.
        for (const auto& f : t.def.fields)
            EXPECT_TRUE(t.fieldCaptions.contains(f.name)) << f.name.toStdString();
        for (const auto& i : t.def.indexes)
            EXPECT_TRUE(t.indexCaptions.contains(i.fields.join(';'))) << i.fields.join(';').toStdString();
        // Starting at 1 checks that no index but the first is primary.
        for (int k = 1; k < t.def.indexes.size(); ++k)
            EXPECT_FALSE(t.def.indexes[k].primary);
    }
}

TEST(Dicionario, CaptionsAndNamesFitTheDictionaryTables) {
    // Nothing the loader writes into TbStr, TbStrD or TbMod may be cut.
    const Dicionario& d = shipped();
    // Gives the declared width of a column of one of the dictionary tables, or 0 when the column
    // is missing, in which case any nonempty value fails the check.
    auto largura = [&](const char* tabela, const char* nome) {
        const db::FieldDef* f = campo(*d.find(tabela), nome);
        return f ? f->size : 0;
    };
    for (const auto& t : d.tabelas) {
        SCOPED_TRACE(t.def.name.toStdString());
        // The extra 2 leaves room for the "_x" suffix of the deleted-rows companion, e.g. a
        // 10-character name needs a width of at least 12.
        EXPECT_LE(t.def.name.size() + 2, largura("TbStr", "tab_str")); // room for "_x"
        EXPECT_LE(t.caption.size(), largura("TbStr", "nom_str"));
        EXPECT_LE(t.aplicacao.size(), largura("TbStr", "Apl_Str"));
        for (auto it = t.fieldCaptions.cbegin(); it != t.fieldCaptions.cend(); ++it) {
            EXPECT_LE(it.key().size(), largura("TbStrD", "cam_str"));
            EXPECT_LE(it.value().size(), largura("TbStrD", "des_str"));
        }
        for (const auto& i : t.def.indexes) {
            EXPECT_LE(i.fields.join(';').size(), largura("TbStrD", "cam_str"));
            EXPECT_LE(i.name.size(), largura("TbStrD", "ind_str"));
            // The stored index caption is the prefixed form from descricaoIndiceArmazenada
            // ("Código" becomes "Índice por Código"), so it is the longer text that must fit
            // des_str.
            EXPECT_LE(descricaoIndiceArmazenada(t.indexCaptions.value(i.fields.join(';'))).size(),
                      largura("TbStrD", "des_str"));
        }
    }
    // Each module entry is a code/description pair, written to cod_mod and des_mod of TbMod.
    for (const auto& m : d.modulos) {
        EXPECT_LE(m.first.size(), largura("TbMod", "cod_mod"));
        EXPECT_LE(m.second.size(), largura("TbMod", "des_mod"));
    }
}

TEST(Dicionario, EveryTableOfTheDataModulesIsPresentInItsFolder) {
    struct Caso {
        const char* nome;
        const char* pasta;
    };
    const Caso casos[] = {
        // system module
        {"TbEmp", "system"},
        {"TbOpr", "system"},
        {"TbNiv", "system"},
        {"TbMod", "system"},
        {"TbStr", "system"},
        {"TbStrD", "system"},
        {"TbVerEstru", "system"},
        {"TbOprLog", "system"},
        {"TbCtd", "system"},
        {"TbJur", "system"},
        {"TbGiaPai", "system"},
        {"TbOrg", "system"},
        {"TbCae", "system"},
        {"TbCnae", "system"},
        {"TbNat", "system"},
        {"TbRamAtiv", "system"},
        {"TbCep", "system"},
        // company module, registries of the central company
        {"TbCli", "central"},
        {"TbCli2", "central"},
        {"TbCliEnq", "central"},
        {"TbCliMV", "central"},
        {"TbCliQS", "central"},
        {"TbCliFat", "central"},
        {"TbPCli", "central"},
        {"TbFor", "central"},
        {"TbSitua", "central"},
        {"TbFpg", "central"},
        {"TbIte", "central"},
        {"TbCor", "central"},
        {"TbUniDMed", "central"},
        {"TbHis", "central"},
        {"TbCen", "central"},
        {"TbReD", "central"},
        {"TbBan", "central"},
        {"TbPla", "central"},
        {"TbPla2", "central"},
        {"TbPlaG", "central"},
        {"TbPlaG2", "central"},
        // company module, the company's own tables
        {"TbLct", "company"},
        {"TbLcl", "company"},
        {"TbLcl_x", "company"},
        {"TbCtl", "company"},
        {"TbTot", "company"},
        {"TbEnc", "company"},
        {"TbTit", "company"},
        {"TbCnl", "company"},
        {"TbNpg", "company"},
        {"TbSit", "company"},
        {"TbISS", "company"},
        {"TbISSIte", "company"},
        {"TbISSD", "company"},
        {"TbLsi", "company"},
        {"TbLei", "company"},
        {"TbDREM", "company"},
        {"TbDRED", "company"},
        {"TbDELPAM", "company"},
        {"TbDELPAD", "company"},
        {"TbDOARM", "company"},
        {"TbDOARD", "company"},
        {"TbDVCCM", "company"},
        {"TbDVCCD", "company"},
        {"TbDMPLM", "company"},
        {"TbDMPLD", "company"},
        {"TbDFCM", "company"},
        {"TbDFCD", "company"},
        {"TBDREM2", "company"},
        {"TBDRED2", "company"},
        {"TBDOARM2", "company"},
        {"TBDOARD2", "company"},
        {"TBDMPLM2", "company"},
        {"TBDMPLD2", "company"},
        {"TBDELPAM2", "company"},
        {"TBDELPAD2", "company"},
        {"TBDVCCM2", "company"},
        {"TBDVCCD2", "company"},
        {"TbDFCM2", "company"},
        {"TbDFCD2", "company"},
        // models of the commercial-to-financial integration tables
        {"TbLanRec", "any"},
        {"TbLanPag", "any"},
        {"TbChqPag", "any"},
        {"TbChqRec", "any"},
    };
    // ASSERT_NE stops the test at the first missing table, so the folder check never dereferences
    // a null entry.
    for (const auto& c : casos) {
        const TabelaDicionario* t = shipped().find(c.nome);
        ASSERT_NE(t, nullptr) << c.nome;
        EXPECT_EQ(t->pasta, c.pasta) << c.nome;
    }
}

TEST(Dicionario, ModuleCodesAreAllPresentOnce) {
    const QStringList esperados = {
        "LAN_CON",          "ENC_EXERCICIOS", "CAD_LOT",        "ENC_LOT",     "CAD_PLA",
        "CAD_CLI",          "LIS_CLI",        "CAD_FOR",        "LIS_FOR",     "CAD_RED",
        "LIS_RED",          "CAD_HIS",        "LIS_HIS",        "CAD_BAN",     "LIS_BAN",
        "CAD_CTD",          "LIS_CTD",        "CAD_CEN",        "LIS_CEN",     "CAD_DRE",
        "CAD_DELPA",        "CAD_DOAR",       "CAD_DMPL",       "CAD_DVCC",    "CAD_DFC",
        "REL_BALANCO",      "REL_BALANCETE",  "REL_RAZAO",      "REL_DIARIO",  "REL_DRE",
        "REL_DELPA",        "REL_DOAR",       "REL_DVCC",       "REL_DMPL",    "REL_DFC",
        "TER_ABE_CON",      "CAD_EMP",        "CAD_IMP",        "CAD_TIT",     "IMP_COM",
        "IMP_LIV",          "IMPORTA_DARF",   "IMP_FINANCEIRO", "IMP_FOLHA",   "IMP_EXP_CONTAB_TXT",
        "COPIAR_DADOS_CON", "TRO_PER",        "LIB_PER",        "BAC_GER",     "BAC_RES",
        "QUADROSOCIAL",     "ENQUADRAMENTOS", "MATRICULAS",     "FATURAMENTO",
    };
    // Counts each code's occurrences; with the size check below it proves that every expected code
    // appears exactly once and that there are no others.
    QMap<QString, int> vezes;
    for (const auto& m : shipped().modulos) {
        ++vezes[m.first];
        EXPECT_FALSE(m.second.trimmed().isEmpty()) << m.first.toStdString();
        // The access-level grid stores the code in TbNiv.mod_niv.
        EXPECT_LE(m.first.size(), campo(*shipped().find("TbNiv"), "mod_niv")->size);
    }
    for (const QString& c : esperados)
        EXPECT_EQ(vezes.value(c), 1) << c.toStdString();
    EXPECT_EQ(vezes.size(), esperados.size());
}

TEST(Dicionario, ColumnsOfTheCentralTablesHaveTheirTypes) {
    struct Caso {
        const char* tabela;
        const char* campo;
        db::FieldType tipo;
        int largura;
    };
    using T = db::FieldType;
    // The item lookup searches the reduced code with the typed text; the
    // supplier's internal code has no limit on its card (room for any real code).
    const Caso casos[] = {
        {"TbLct", "val_lct", T::Money, 0},        {"TbLct", "num_lct", T::Integer, 0},
        {"TbLct", "cfd_lct", T::Text, 30},        {"TbLct", "ccd_lct", T::Text, 11},
        {"TbLct", "lot_lct", T::Text, 8},         {"TbLct", "orl_lct", T::Text, 3},
        {"TbLct", "hvd_lct", T::Memo, 0},         {"TbLct", "dtp_lct", T::Date, 0},
        {"TbLcl", "val_lct", T::Money, 0},        {"TbTot", "cod_tot", T::Text, 8},
        {"TbTot", "deb_tot", T::Money, 0},        {"TbCtl", "ini_lot", T::Date, 0},
        {"TbCtl", "cre_lot", T::Money, 0},        {"TbCtl", "sta_lot", T::Text, 1},
        {"TbPla", "cde_pla", T::Text, 30},        {"TbPla", "nom_pla", T::Text, 40},
        {"TbPla", "cdr_pla", T::Integer, 0},      {"TbPla", "dig_pla", T::Integer, 0},
        {"TbPla2", "ref_pla", T::Text, 50},       {"TbPlaG", "cvm_pla", T::Text, 30},
        {"TbEmp", "cfg_emp", T::Text, 95},        {"TbEmp", "nom_emp", T::Text, 80},
        {"TbEmp", "bac_emp", T::DateTime, 0},     {"TbEmp", "imag_emp", T::Blob, 0},
        {"TbCen", "cod_cen", T::Text, 11},        {"TbReD", "val_red", T::Money, 0},
        {"TbCli", "lcm_cli", T::Money, 0},        {"TbBan", "ccn_ban", T::Text, 30},
        {"TbNiv", "ace_niv", T::Text, 4},         {"TbMod", "qv_mod", T::Logical, 0},
        {"TbVerEstru", "ver_est", T::Integer, 0}, {"TbIte", "cdr_ite", T::Text, 20},
        {"TbIte", "cdb_ite", T::Text, 20},        {"TbFor", "cdi_for", T::Text, 60},
    };
    // The trace names table and column, so a failure inside the loop shows which case broke.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + "." + c.campo);
        const TabelaDicionario* t = shipped().find(c.tabela);
        ASSERT_NE(t, nullptr);
        const db::FieldDef* f = campo(*t, c.campo);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.tipo);
        // A width of 0 in the table means only the type is checked.
        if (c.largura) {
            EXPECT_EQ(f->size, c.largura);
        }
    }
}

TEST(Dicionario, OperatorsTableHasEveryColumnTheServicesUse) {
    const TabelaDicionario* t = shipped().find("TbOpr");
    ASSERT_NE(t, nullptr);
    const QStringList nomes = {
        "cod_opr", "nom_opr", "sen_opr", "niv_opr", "emp_opr", "lot_opr", "mes_opr", "ano_opr",
        "frs_opr", "bot_opr", "cst_opr", "tem_opr", "cit_opr", "tpf_opr", "csl_opr", "esl_opr",
        "cid_opr", "cfd_opr", "esd_opr", "ima_opr", "eim_opr", "imp_opr", "lpt_opr", "adr_opr",
        "spi_opr", "vei_opr", "dep_opr", "fon_opr", "nas_opr", "ass_opr", "lan_opr",
    };
    for (const QString& n : nomes)
        EXPECT_NE(campo(*t, n), nullptr) << n.toStdString();
    // Room for a salted password hash.
    EXPECT_GE(campo(*t, "sen_opr")->size, 128);
    // The first index must be the primary one and must consist of cod_opr alone.
    ASSERT_FALSE(t->def.indexes.isEmpty());
    EXPECT_TRUE(t->def.indexes.first().primary);
    EXPECT_EQ(t->def.indexes.first().fields, QStringList{"cod_opr"});
}

TEST(Dicionario, CompanyRowHasEveryColumnOfTheCompanyCard) {
    const TabelaDicionario* t = shipped().find("TbEmp");
    ASSERT_NE(t, nullptr);
    // Column and, for the texts typed on the card, the card field's length.
    const struct {
        const char* nome;
        int largura;
    } casos[] = {
        {"cod_emp", 0},  {"nom_emp", 80}, {"end_emp", 35}, {"nro_emp", 7},   {"com_emp", 15},
        {"bai_emp", 20}, {"cep_emp", 0},  {"cid_emp", 30}, {"uf_emp", 2},    {"fon_emp", 12},
        {"fax_emp", 12}, {"cei_emp", 15}, {"cpf_emp", 14}, {"cgc_emp", 18},  {"ine_emp", 18},
        {"inm_emp", 18}, {"cae_emp", 9},  {"rjc_emp", 15}, {"djc_emp", 0},   {"sit_emp", 40},
        {"ema_emp", 40}, {"ctd_emp", 0},  {"rep_emp", 30}, {"cre_emp", 14},  {"car_emp", 25},
        {"tqa_emp", 0},  {"obs_emp", 0},  {"imag_emp", 0}, {"tip_emp", 1},   {"icm_emp", 0},
        {"iss_emp", 0},  {"mat_emp", 0},  {"cen_emp", 0},  {"niv_emp", 0},   {"iat_emp", 0},
        {"cdq_emp", 0},  {"cdv_emp", 0},  {"tac_emp", 0},  {"ure_emp", 0},   {"cer_emp", 18},
        {"apu_emp", 0},  {"LAD_EMP", 0},  {"per_emp", 1},  {"sen_emp", 150}, {"puloli_emp", 3},
        {"nac_emp", 0},  {"vlf_emp", 0},  {"alf_emp", 0},  {"nuc_emp", 0},   {"psp_emp", 0},
        {"psf_emp", 0},  {"pma_emp", 1},  {"pln_emp", 0},  {"pbo_emp", 0},   {"cfg_emp", 95},
        {"lfc_emp", 21}, {"fxa_emp", 0},  {"pen_emp", 0},  {"psa_emp", 0},   {"nm1_emp", 0},
        {"nm2_emp", 0},  {"nm3_emp", 0},  {"bac_emp", 0},  {"dba_emp", 0},
    };
    // A listed width of 0 checks presence only; a nonzero width also requires a Text column of
    // exactly that size.
    for (const auto& c : casos) {
        const db::FieldDef* f = campo(*t, c.nome);
        ASSERT_NE(f, nullptr) << c.nome;
        if (c.largura) {
            EXPECT_EQ(f->type, db::FieldType::Text) << c.nome;
            EXPECT_EQ(f->size, c.largura) << c.nome;
        }
    }
}

// The comparison is on exact names in declared order, including case, for both chart tables.
TEST(Dicionario, ChartKeepsItsPhysicalColumnOrder) {
    // Rows are copied between companies by position.
    const QStringList ordem = {"CDE_PLA", "CDR_PLA", "NOM_PLA", "TIP_PLA", "ASS_OPR", "VIN_PLA", "PLAG_PLA",
                               "CVN_PLA", "CVM_PLA", "IND_PLA", "DAT_PLA", "REF_PLA", "MAD_PLA", "DIG_PLA"};
    for (const char* nome : {"TbPla", "TbPla2"}) {
        const TabelaDicionario* t = shipped().find(nome);
        ASSERT_NE(t, nullptr);
        QStringList atual;
        for (const auto& f : t->def.fields)
            atual << f.name;
        EXPECT_EQ(atual, ordem) << nome;
    }
}

// find matches regardless of case and leads a "_x" name to the table it belongs to, when that
// table has deleted rows; "_x" alone names no table.
TEST(Dicionario, FindIgnoresCaseAndResolvesDeletedCompanions) {
    const Dicionario& d = shipped();
    const TabelaDicionario* lcl = d.find("TbLcl");
    ASSERT_NE(lcl, nullptr);
    EXPECT_TRUE(lcl->temExcluidos);
    EXPECT_EQ(d.find("tblcl_X"), lcl);
    EXPECT_EQ(d.find("TBLCL"), lcl);
    EXPECT_EQ(d.find("TbUniDMed"), d.find("TbUnidMed"));
    EXPECT_EQ(d.find("TbNada"), nullptr);
    EXPECT_EQ(d.find("_x"), nullptr);
    // A batch table has the journal's layout.
    const TabelaDicionario* lct = d.find("TbLct");
    // The ASSERT guards the loop below, which indexes both field lists with the same position.
    ASSERT_EQ(lcl->def.fields.size(), lct->def.fields.size());
    for (int i = 0; i < lct->def.fields.size(); ++i)
        EXPECT_EQ(lcl->def.fields[i].name, lct->def.fields[i].name);
}

// The text mixes CRLF and LF line ends, a comment line, a '#' inside quotes that is not a comment,
// lower-case type and LIKE names, and lower-cased "app" and mixed-case "folder" values, all of
// which must be accepted.
TEST(Dicionario, ParsesTheLineFormat) {
    const Dicionario d = parseDicionario("# comentário\r\n"
                                         "VERSION 7\r\n"
                                         "TABLE TbA \"Tabela A\" app=GENERICO folder=system deleted\n"
                                         "  cod_a  Integer  REQUIRED \"Código\"\n"
                                         "  nom_a  text(20) \"Nome # não é comentário\"\n"
                                         "  val_a  Money\n"
                                         "  INDEX nom_a nom_a CI DESC \"Nome\"\n"
                                         "  INDEX PRIMARY COD_A BLANKKEY \"Código\"\n"
                                         "END\n"
                                         "TABLE TbB \"Tabela B\" app=quorvalindeto folder=Company\n"
                                         "  LIKE tba\n"
                                         "  obs_b Memo\n"
                                         "END\n"
                                         "MODULES\n"
                                         "  CAD_A \"Cadastro de A\"\n"
                                         "END\n");
    // The primary index is listed second in the text but comes out first, as in the shipped
    // tables.
    EXPECT_EQ(d.versao, 7);
    ASSERT_EQ(d.tabelas.size(), 2);
    const TabelaDicionario& a = d.tabelas[0];
    EXPECT_EQ(a.caption, "Tabela A");
    EXPECT_TRUE(a.temExcluidos);
    ASSERT_EQ(a.def.fields.size(), 3);
    EXPECT_TRUE(a.def.fields[0].required);
    EXPECT_EQ(a.def.fields[1].type, db::FieldType::Text);
    EXPECT_EQ(a.def.fields[1].size, 20);
    EXPECT_EQ(a.fieldCaptions.value("nom_a"), "Nome # não é comentário");
    EXPECT_FALSE(a.fieldCaptions.contains("val_a"));
    ASSERT_EQ(a.def.indexes.size(), 2);
    EXPECT_TRUE(a.def.indexes[0].primary);
    // The index field is stored as the column was declared ("cod_a"), not as typed in the INDEX
    // line ("COD_A").
    EXPECT_EQ(a.def.indexes[0].fields, QStringList{"cod_a"}); // spelled as the column
    EXPECT_TRUE(a.def.indexes[0].blankIsKey);
    EXPECT_FALSE(a.def.indexes[1].blankIsKey);
    EXPECT_TRUE(a.def.indexes[1].caseInsensitive);
    EXPECT_TRUE(a.def.indexes[1].descending);
    // An index without PRIMARY is not unique unless the text says so.
    EXPECT_FALSE(a.def.indexes[1].unique);
    EXPECT_EQ(a.indexCaptions.value("nom_a"), "Nome");
    const TabelaDicionario& b = d.tabelas[1];
    // The application value is upper-cased and the folder lower-cased on reading.
    EXPECT_EQ(b.aplicacao, "QUORVALINDETO");
    EXPECT_EQ(b.pasta, "company");
    EXPECT_FALSE(b.temExcluidos);
    // LIKE copies TbA's three columns, then obs_b adds a fourth; TbA's two indexes and its column
    // captions come along, while "deleted" is not inherited.
    EXPECT_EQ(b.def.fields.size(), 4);
    EXPECT_EQ(b.def.indexes.size(), 2);
    EXPECT_EQ(b.fieldCaptions.value("cod_a"), "Código");
    ASSERT_EQ(d.modulos.size(), 1);
    EXPECT_EQ(d.modulos[0], qMakePair(QString("CAD_A"), QString("Cadastro de A")));
    EXPECT_EQ(descricaoIndiceArmazenada("Código"), QString("Índice por Código"));
}

TEST(Dicionario, IndexesTheLookupsAndWritersRelyOn) {
    // Matches an index by its joined field list regardless of case, returning nullptr for an
    // unknown table or no such index.
    const auto indice = [](const char* tabela, const QStringList& campos) -> const db::IndexDef* {
        const TabelaDicionario* t = shipped().find(tabela);
        if (!t)
            return nullptr;
        for (const auto& i : t->def.indexes)
            if (i.fields.join(';').compare(campos.join(';'), Qt::CaseInsensitive) == 0)
                return &i;
        return nullptr;
    };
    // The item lookup searches the bar code on its own index.
    EXPECT_NE(indice("TbIte", {"cdb_ite"}), nullptr);
    // The company's totals row (blank batch) is one row, whoever writes it.
    const db::IndexDef* tot = indice("TbTot", {"COD_TOT"});
    ASSERT_NE(tot, nullptr);
    EXPECT_TRUE(tot->primary);
    // A primary index with blankIsKey treats a blank batch code as a real key, so the blank-batch
    // totals row stays a single row.
    EXPECT_TRUE(tot->blankIsKey);
}

TEST(Dicionario, TypeNamesRoundTrip) {
    using T = db::FieldType;
    // Each name is upper-cased before reading back, which also shows that tipoDoNome ignores case.
    for (T t : {T::Text, T::SmallInt, T::Integer, T::Float, T::Money, T::Date, T::Time, T::DateTime,
                T::Logical, T::Memo, T::Blob, T::AutoInc}) {
        T lido = T::Text;
        ASSERT_TRUE(tipoDoNome(nomeDoTipo(t).toUpper(), lido)) << nomeDoTipo(t).toStdString();
        EXPECT_EQ(lido, t);
    }
    // An unknown name makes tipoDoNome return false and leaves the output argument as it was.
    T lido = T::Integer;
    EXPECT_FALSE(tipoDoNome("Numero", lido));
    EXPECT_EQ(lido, T::Integer);
}

TEST(Dicionario, MalformedLinesNameTheirLine) {
    const QString cabeca = "VERSION 1\nTABLE TbA \"A\" app=GENERICO folder=system\n"; // lines 1-2
    struct Caso {
        QString texto;
        int linha;
        const char* trecho;
    };
    const Caso casos[] = {
        {cabeca + "  a Integer\n  A Text(3)\nEND\n", 4, "campo repetido"},
        {cabeca + "  a Integer\n  INDEX ix a;b\nEND\n", 4, "não tem: b"},
        {cabeca + "  a Numero\nEND\n", 3, "tipo desconhecido"},
        {cabeca + "  a Text\nEND\n", 3, "Text sem largura"},
        {cabeca + "  a Text(0)\nEND\n", 3, "largura"},
        {cabeca + "  a Text(1025)\nEND\n", 3, "largura"},
        {cabeca + "  a Integer(4)\nEND\n", 3, "só cabe em Text"},
        {cabeca + "  a Integer \"sem fim\nEND\n", 3, "aspas"},
        {cabeca + "  a Integer\n  INDEX PRIMARY a\n  INDEX PRIMARY a\nEND\n", 5, "primário"},
        {cabeca + "  a Integer\n  INDEX ix a\n  INDEX IX a\nEND\n", 5, "índice repetido"},
        {cabeca + "  a Integer\n  INDEX ix a BOLD\nEND\n", 4, "opção"},
        {cabeca + "  a Integer\n  INDEX PRIMARY a CI\nEND\n", 4, "primário"},
        {cabeca + "  a Integer\n  INDEX ix a BLANKKEY\nEND\n", 4, "BLANKKEY só cabe em índice único"},
        {cabeca + "  a Integer\n  LIKE TbZ\nEND\n", 4, "LIKE"},
        {cabeca + "  a Integer\nTABLE TbB \"B\" app=GENERICO folder=system\n", 4, "sem END"},
        {cabeca + "  a Integer\n", 2, "sem END"},
        {cabeca + "END\n", 2, "sem campos"},
        {cabeca + "  a Integer\nEND\nTABLE tba \"A\" app=GENERICO folder=system\n  a Integer\nEND\n", 5,
         "tabela repetida"},
        {"VERSION 1\nTABLE TbA \"A\" app=OUTRO folder=system\n", 2, "aplicação"},
        {"VERSION 1\nTABLE TbA \"A\" app=GENERICO folder=casa\n", 2, "pasta"},
        {"VERSION 1\nTABLE TbA app=GENERICO folder=system\n", 2, "sem descrição"},
        {"VERSION 1\nTABLE TbA_x \"A\" app=GENERICO folder=system\n", 2, "_x"},
        {"TABLE TbA \"A\" app=GENERICO folder=system\n", 1, "VERSION"},
        {"VERSION um\n", 1, "VERSION"},
        {"# vazio\n", 1, "falta VERSION"},
        {"VERSION 1\nFIELDS\n", 2, "desconhecida"},
        {"VERSION 1\nMODULES\n  CAD_A \"A\"\n  CAD_A \"B\"\nEND\n", 4, "módulo repetido"},
        {"VERSION 1\nMODULES\n  CAD_A\nEND\n", 3, "sem descrição"},
        {"VERSION 1\nMODULES\n  cad-a \"A\"\nEND\n", 3, "código de módulo"},
        {"VERSION 1\nMODULES\n  CAD_A \"A\"\n", 2, "MODULES sem END"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        std::string mensagem;
        EXPECT_EQ(linhaDoErro(c.texto, &mensagem), c.linha);
        // The expected fragment is written in UTF-8, so it is decoded with fromUtf8 before being
        // searched for in the message.
        EXPECT_NE(QString::fromStdString(mensagem).indexOf(QString::fromUtf8(c.trecho)), -1) << mensagem;
    }
}
