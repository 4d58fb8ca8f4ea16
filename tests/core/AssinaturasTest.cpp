/*
 * Exercise the record signatures stored in the ass_opr column of TbLct. The tests cover the
 * single-record check with its modes and dialogs, releases, and signing, checking and releasing
 * ranges picked by key fields. They also cover clearing signatures at login and two station
 * processes signing at once. The fixture builds TbLct in a temporary company folder, logs in as
 * Eu, installs the lookup that names holders in messages, and opens the cursor lct. Rows are added
 * through lct, written behind its back with direct SQL, and read back with SQL. Dialog answers are
 * queued on ScriptedMessages and its texts are compared exactly.
 */
#include "core/Assinaturas.h"
#include "core/Presenca.h"
#include "core/Contexto.h"

#include "StationProcess.h"
#include "TestSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/ScriptedMessages.h"

#include <QDir>

#include <sqlite3.h>

#include <optional>
#include <gtest/gtest.h>

#include <memory>

namespace {

using msg::Answer;

// Eu and Maria have names in the lookup installed by SetUp. Apagado does not, so messages about it
// use the generic holder phrase.
constexpr int Eu = 7;       // the logged-in operator
constexpr int Maria = 9;    // another operator
constexpr int Apagado = 8;  // an operator whose row was deleted
// A sentinel that tells linhas to leave ass_opr NULL. donos maps a NULL back to this same value.
constexpr qint64 Nulo = -1; // ass_opr left empty

// Entries of a batch: num_lct, lot_lct, ass_opr; an index on lot_lct.
db::TableDef defLancamentos() {
    db::TableDef d;
    d.name = "TbLct";
    d.fields = {{"num_lct", db::FieldType::Integer, 0, true},
                {"lot_lct", db::FieldType::Text, 8, false},
                {"dat_lct", db::FieldType::Text, 10, false},
                {"ass_opr", db::FieldType::Integer, 0, false}};
    d.indexes = {{"", {"num_lct"}, true, true, false, false},
                 {"ILot", {"lot_lct"}, false, false, false, false}};
    return d;
}

// Builds the reload prompt: a message head, the holder phrase, then the fixed Yes/Cancel
// instructions. The heads below end in a space so the holder phrase follows directly.
QString recarregar(const QString& inicio, const QString& detentor) {
    return inicio + detentor +
           "\r\nPara recarregar o registro escolha \"Sim\".\r\nPara cancelar a operação escolha "
           "\"Cancelar\".";
}
const QString Atualizacao =
    "ERRO DE ATUALIZAÇÃO\r\nNão foi possível completar esta alteração.\r\nRegistro já modificado ";
const QString Gravacao =
    "ERRO DE ATUALIZAÇÃO\r\nNão foi possível completar a gravação.\r\nRegistro já modificado ";
const QString Exclusao =
    "ERRO DE EXCLUSÃO\r\nNão foi possível completar a exclusão.\r\nRegistro já modificado ";
const QString Modificando = "ERRO DE EXCLUSÃO\r\nRegistro está sendo modificado ";
// The first dialog of a deletion over another's signature. The reload prompt follows it only after
// a No.
QString excluirMesmoAssim(const QString& detentor) {
    return Modificando + detentor + "\r\nDeseja exclui-lo mesmo assim?";
}

// Only Maria resolves to a name. Any other holder, Apagado included, gets the phrase "por outro
// usuário." with its final period.
QString detentor(qint64 dono) {
    return dono == Maria ? "pelo usuário MARIA" : "por outro usuário.";
}

class Assinaturas : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas/001");
        empresa = pasta.path() + "/Tabelas/001";
        db::Database::instance().createTable(empresa, defLancamentos());
        CodigoOperador = Eu;
        // Returns nullopt for any unknown code. That is how a deleted operator reaches the generic
        // phrase.
        InstalaNomeOperadorAssinatura([](int codigo) -> std::optional<QString> {
            if (codigo == Eu)
                return QString("JOSE");
            if (codigo == Maria)
                return QString("MARIA");
            return std::nullopt;
        });
        lct.setDatabaseName(empresa);
        lct.setTableName("TbLct");
        lct.open();
    }
    void TearDown() override {
        lct.close();
        // The lookup is global, so it is removed here to keep later tests from resolving names
        // through this fixture.
        InstalaNomeOperadorAssinatura({});
        db::Database::instance().closeAll();
    }
    // Appends rows (lot, signature) numbered from 1 on.
    void linhas(const QList<QPair<QString, qint64>>& rows) {
        for (const auto& [lote, dono] : rows) {
            lct.append();
            lct.field("num_lct").setInteger(++numero);
            lct.field("lot_lct").setString(lote);
            // Skipping the assignment leaves the column NULL, which differs from storing 0.
            if (dono != Nulo)
                lct.field("ass_opr").setInteger(dono);
            lct.post();
        }
        lct.first();
    }
    // Signatures in entry-number order, read straight from the folder.
    QList<qint64> donos() {
        db::Query q;
        q.setDatabaseName(empresa);
        q.setSql("SELECT ass_opr FROM TbLct ORDER BY num_lct");
        q.open();
        QList<qint64> r;
        for (; !q.eof(); q.next())
            r << (q.field(0).isNull() ? Nulo : q.field(0).asInteger());
        return r;
    }

public:
    // Signs entry `num` for `dono` behind the cursor's back (another station).
    void assina(int num, qint64 dono) {
        db::Query q;
        q.setDatabaseName(empresa);
        q.setSql("UPDATE TbLct SET ass_opr = :D WHERE num_lct = :N");
        q.setParam("D", dono);
        q.setParam("N", num);
        q.exec();
    }
    // The EXPECT_TRUE inside means a refusal here is reported as a failure of the calling case.
    void assinaFaixa(const QString& lote) { EXPECT_TRUE(AssinaRegistros(lct, {"lot_lct"}, {lote})); }

    // Declared before lct, so the cursor is destroyed before the temporary folder it lives in.
    testsupport::TempFolder pasta;
    QString empresa;
    db::Table lct;
    int numero = 0;
    // Stands in for the dialogs. expect queues one answer per dialog, and texts lists the dialogs
    // shown.
    msg::ScriptedMessages script;
};

// A save's own check, inside its write: only another live station's
// signature refuses it. A signature whose station died is no holder, though
// its operator still has a live station elsewhere; his next login clears it
// and leaves what his live station holds.
TEST_F(Assinaturas, ASaveIsRefusedOnlyByAnotherLiveStationsSignature) {
    // Root folder for the duration of this test only; it is cleared at the end.
    DiretorioRaiz = pasta.path() + "/";
    linhas({{"A", 0}, {"A", Eu}, {"A", 0}, {"A", 0}});
    // The constructor signs the row for the operator. Row 3 starts at 0 and ends as Maria, which
    // only this object could have done. Destroying the optional ends the second station, while its
    // signature stays on row 4 until the login clean-up.
    const AssinaturaDeOutraEstacao viva(empresa, "TbLct", "num_lct", 3, Maria);
    std::optional<AssinaturaDeOutraEstacao> morta(std::in_place, empresa, "TbLct", "num_lct", 4, Maria);
    morta.reset(); // its station died; Maria's other station (row 3) lives on
    const struct {
        int num;
        QString recusa;
    } casos[] = {{1, ""}, {2, ""}, {3, Atualizacao + "pelo usuário MARIA"}, {4, ""}};
    for (const auto& c : casos) {
        ASSERT_TRUE(lct.locate("num_lct", {c.num}));
        // RecusaDeGravacao only returns the text and shows no dialog, which the zero message count
        // after the loop confirms.
        EXPECT_EQ(RecusaDeGravacao(lct), c.recusa) << c.num;
    }
    EXPECT_EQ(script.count(), 0);
    // Maria's login clears row 4, signed by her dead station, and keeps row 3, held by her live
    // one.
    EXPECT_TRUE(LimpaAssinaturasDoOperador(Maria));
    EXPECT_EQ(donos(), (QList<qint64>{0, Eu, Maria, 0}));
    DiretorioRaiz.clear();
}

// A login that finds many signatures left by a dead station clears them all
// in one commit (one write to the disk, not one per row), and leaves the rows
// a live station holds and the rows of other operators.
TEST_F(Assinaturas, ALoginClearsEveryDeadSignatureInOneCommit) {
    DiretorioRaiz = pasta.path() + "/";
    QList<QPair<QString, qint64>> rows;
    // Index 1000, which is entry 1001, belongs to Maria. The other 1001 rows are signed by Eu.
    for (int i = 0; i < 1002; ++i)
        rows.append({"A", i == 1000 ? qint64(Maria) : qint64(Eu)});
    {
        // The rows are inserted in one write unit and committed before the hook is installed, so
        // those commits are not counted.
        db::WriteUnit unidade(empresa);
        linhas(rows);
        unidade.commit();
    }
    lct.close();
    // This form names no key field. It marks entry 1002 as held by a live station of Eu, so the
    // clean-up must keep it.
    const AssinaturaDeOutraEstacao viva(empresa, "TbLct", 1002, Eu);
    db::Database::instance().ensureSetIndex(empresa, "TbLct", "ass_opr"); // made once, at the first login
    int commits = 0;
    // Counts every commit on the shared SQLite handle. Returning 0 lets each commit go through,
    // since a nonzero return would turn it into a rollback.
    sqlite3_commit_hook(
        db::Database::instance().handle(),
        [](void* n) {
            ++*static_cast<int*>(n);
            return 0;
        },
        &commits);
    const bool limpou = LimpaAssinaturasDoOperador(Eu);
    // The hook is removed before the checks so the reads in donos() add nothing to the count.
    sqlite3_commit_hook(db::Database::instance().handle(), nullptr, nullptr);
    EXPECT_TRUE(limpou);
    EXPECT_EQ(commits, 1);
    const QList<qint64> agora = donos();
    // Eu held 1001 rows and one of them is live, so 1000 rows are cleared. Maria's row at index
    // 1000 and the live row at index 1001 keep their holders.
    EXPECT_EQ(agora.count(0), 1000);
    EXPECT_EQ(agora.value(1000), Maria);
    EXPECT_EQ(agora.value(1001), Eu); // its station lives
    DiretorioRaiz.clear();
}

// ---- One record -----------------------------------------------------------

struct CasoUnico {
    int modo;
    qint64 dono;
    QList<Answer> respostas;
    int resultado;
    QStringList textos; // the dialogs, in order
};

// One row is written per case in the same order, and the loop moves lct forward once per case, so
// each check sees its own row. For example, mode 1 with Maria answered No then Yes shows two
// dialogs and returns 1.
TEST_F(Assinaturas, SingleRecordModesHoldersAndAnswers) {
    const QString M = detentor(Maria), A = detentor(Apagado);
    const QList<CasoUnico> casos = {
        // Alteration: free or mine go ahead; another holder asks to reload.
        {0, 0, {}, 0, {}},
        {0, Nulo, {}, 0, {}},
        {0, Eu, {}, 0, {}},
        {0, Maria, {Answer::Yes}, 1, {recarregar(Atualizacao, M)}},
        {0, Maria, {Answer::Cancel}, 2, {recarregar(Atualizacao, M)}},
        {0, Apagado, {Answer::Yes}, 1, {recarregar(Atualizacao, A)}},
        // Deletion: "delete anyway?", then the reload warning after a No.
        {1, 0, {}, 0, {}},
        {1, Eu, {}, 0, {}},
        {1, Maria, {Answer::Yes}, 0, {excluirMesmoAssim(M)}},
        {1, Maria, {Answer::No, Answer::Yes}, 1, {excluirMesmoAssim(M), recarregar(Modificando, M)}},
        {1, Apagado, {Answer::No, Answer::Cancel}, 2, {excluirMesmoAssim(A), recarregar(Modificando, A)}},
        // Deletion after an alteration.
        {2, 0, {}, 0, {}},
        {2, Eu, {}, 0, {}},
        {2, Maria, {Answer::Yes}, 1, {recarregar(Exclusao, M)}},
        {2, Apagado, {Answer::Cancel}, 2, {recarregar(Exclusao, A)}},
        // Own signature: only mine answers 0, without a dialog.
        {3, Eu, {}, 0, {}},
        {3, 0, {}, 2, {}},
        {3, Maria, {}, 2, {}},
        {3, Apagado, {}, 2, {}},
    };
    QList<QPair<QString, qint64>> rows;
    for (const CasoUnico& c : casos)
        rows.append({"001/2024", c.dono});
    linhas(rows);
    for (const CasoUnico& c : casos) {
        SCOPED_TRACE(testing::Message() << "mode " << c.modo << " holder " << c.dono);
        script.clear();
        for (Answer a : c.respostas)
            script.expect(a);
        EXPECT_EQ(VerificaAssinatura(lct, c.modo), c.resultado);
        EXPECT_EQ(script.texts(), c.textos);
        // Every dialog of the single-record check is a warning, never an error.
        for (const auto& s : script.shown())
            EXPECT_EQ(s.kind, msg::Kind::Warning);
        EXPECT_EQ(script.pendingAnswers(), 0);
        lct.next();
    }
}

TEST_F(Assinaturas, ReleasingTheCurrentRecord) {
    linhas({{"001/2024", Maria}, {"001/2024", Eu}});
    // The current row is released even though Maria holds it, so the release does not check the
    // holder.
    EXPECT_TRUE(LiberaAssinatura(lct));
    EXPECT_EQ(lct.field("ass_opr").asInteger(), 0);
    lct.next();
    EXPECT_TRUE(LiberaAssinaturaAtual(lct));
    EXPECT_EQ(donos(), QList<qint64>({0, 0}));
    // Both releases write the row and leave the cursor in Browse rather than in edit.
    EXPECT_EQ(lct.state(), db::State::Browse);
}

TEST_F(Assinaturas, ReleasingFailsQuietlyWhileAnotherCursorEditsTheRow) {
    linhas({{"001/2024", Maria}});
    db::Table outra;
    outra.setDatabaseName(empresa);
    outra.setTableName("TbLct");
    outra.open();
    // A second cursor holds the row in edit. This is what makes the next release fail.
    ASSERT_EQ(outra.edit(), db::EditResult::Granted);

    // The release fails without showing anything and leaves the signature and the cursor state
    // unchanged. It succeeds once the other edit is cancelled.
    EXPECT_FALSE(LiberaAssinatura(lct));
    EXPECT_EQ(lct.state(), db::State::Browse);
    EXPECT_EQ(donos(), QList<qint64>({Maria}));
    EXPECT_EQ(script.count(), 0);
    outra.cancel();
    EXPECT_TRUE(LiberaAssinatura(lct));
}

TEST_F(Assinaturas, ReleasingWithoutARecordAddsNone) {
    // With no current row the release returns false and does not append a record.
    EXPECT_FALSE(LiberaAssinatura(lct));
    EXPECT_EQ(lct.state(), db::State::Browse);
    EXPECT_EQ(lct.recordCount(), 0);
}

// ---- Ranges ---------------------------------------------------------------

TEST_F(Assinaturas, SigningARangeSignsExactlyItsRowsAndKeepsTheCursor) {
    // Rows: 1 is 001 and free, 2 is 002, 3 is 001 with NULL, 4 is 001 and the operator's own, and
    // 5 has an empty lot. The cursor is then placed on entry 2, outside the range.
    linhas({{"001/2024", 0}, {"002/2024", 0}, {"001/2024", Nulo}, {"001/2024", Eu}, {"", 0}});
    lct.setIndexFieldNames("num_lct");
    lct.first();
    lct.next(); // on entry 2
    const qint64 linha = lct.rowId();

    EXPECT_TRUE(AssinaRegistros(lct, {"lot_lct"}, {"001/2024"}));
    // Rows 1, 3 and 4 are signed because a NULL and the operator's own signature both count as
    // free. Rows 2 and 5 are untouched.
    EXPECT_EQ(donos(), QList<qint64>({Eu, 0, Eu, Eu, 0}));
    EXPECT_EQ(lct.indexFieldNames().toLower(), "num_lct");
    // The cursor keeps both its index and its row, even though the signing walked the range.
    EXPECT_EQ(lct.rowId(), linha);
    EXPECT_EQ(script.count(), 0);
}

TEST_F(Assinaturas, EmptyKeysMatchEmptyValuesInEveryRangeForm) {
    linhas({{"", 0}, {"001/2024", 0}, {"", Nulo}});
    // An empty string and a null QVariant both match empty values. Rows 1 and 3 have an empty lot
    // and no date, so they match, and row 2 does not.
    EXPECT_TRUE(AssinaRegistros(lct, {"lot_lct", "dat_lct"}, {"", QVariant()}));
    EXPECT_EQ(donos(), QList<qint64>({Eu, 0, Eu}));
    EXPECT_EQ(VerificaAssinaturaRegistros(lct, 0, {"lot_lct"}, {""}), 0);
    // A null QString as the key value matches the empty lots too, so both signed rows are
    // released.
    EXPECT_TRUE(LiberaAssinaturaRegistros(lct, {"lot_lct"}, {QString()}));
    EXPECT_EQ(donos(), QList<qint64>({0, 0, 0}));
}

TEST_F(Assinaturas, SigningARangeHeldInPartByAnotherSignsNothing) {
    linhas({{"001/2024", 0}, {"001/2024", Maria}, {"001/2024", 0}});
    // One row held by Maria refuses the whole range. The single dialog names her, and no other row
    // is signed.
    EXPECT_FALSE(AssinaRegistros(lct, {"lot_lct"}, {"001/2024"}));
    EXPECT_EQ(script.texts(),
              QStringList({"Erro na assinatura de registros!\nRegistro já modificado pelo usuário MARIA"}));
    EXPECT_EQ(donos(), QList<qint64>({0, Maria, 0}));
}

TEST_F(Assinaturas, SigningARangeAfterAnExplicitYesTakesTheRowsOfOthers) {
    // The batch recovery: the range check in mode 1 asks "Deseja exclui-lo
    // mesmo assim?" for each row held by another operator; after "Sim" the
    // signing of that range takes those rows too.
    linhas({{"001/2024", 0}, {"001/2024", Maria}, {"001/2024", Apagado}, {"002/2024", Maria}});
    script.expect(Answer::Yes);
    script.expect(Answer::Yes);
    // Two dialogs are shown, one for Maria's row 2 and one for Apagado's row 3, and each Yes
    // authorises taking that row. Row 4, in lot 002, is never asked about.
    EXPECT_EQ(VerificaAssinaturaRegistros(lct, 1, {"lot_lct"}, {"001/2024"}), 0);
    EXPECT_TRUE(AssinaRegistros(lct, {"lot_lct"}, {"001/2024"}));
    EXPECT_EQ(donos(), QList<qint64>({Eu, Eu, Eu, Maria})) << "another range keeps its holder";
    EXPECT_EQ(script.count(msg::Kind::Error), 0);
}

// A Yes from the mode 1 check authorises exactly one later signing of the same range, over the
// same holders. Each case below does something between the check and the signing that should
// cancel that permission, except the first.
TEST_F(Assinaturas, AnExplicitYesCoversOnlyItsRangeItsHoldersAndOneSigning) {
    struct Caso {
        const char* nome;
        std::function<void(Assinaturas&)> entre; // between the check and the signing
        bool assina;
    };
    const QList<Caso> casos = {
        {"the same range", [](Assinaturas&) {}, true},
        {"another range signed in between", [](Assinaturas& t) { t.assinaFaixa("002/2024"); }, false},
        {"a holder the operator was not asked about", [](Assinaturas& t) { t.assina(1, Apagado); }, false},
        {"a second signing",
         [](Assinaturas& t) {
             EXPECT_TRUE(AssinaRegistros(t.lct, {"lot_lct"}, {"001/2024"}));
             t.assina(2, Maria);
         },
         false},
        {"a later check answered No",
         [](Assinaturas& t) {
             t.script.expect(Answer::No);
             t.script.expect(Answer::Cancel);
             EXPECT_EQ(VerificaAssinaturaRegistros(t.lct, 1, {"lot_lct"}, {"001/2024"}), 2);
         },
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from the same three rows numbered from 1. numero has to be reset, or
        // linhas would keep counting from the previous case.
        db::Query limpa;
        limpa.setDatabaseName(empresa);
        limpa.setSql("DELETE FROM TbLct");
        limpa.exec();
        numero = 0;
        linhas({{"001/2024", 0}, {"001/2024", Maria}, {"002/2024", 0}});
        script.clear();
        script.expect(Answer::Yes);
        // Exactly one dialog is shown, about Maria's row 2, and one queued Yes answers it.
        ASSERT_EQ(VerificaAssinaturaRegistros(lct, 1, {"lot_lct"}, {"001/2024"}), 0);
        c.entre(*this);
        // Taken after the in-between step, so a refusal is compared with the rows as that step
        // left them.
        const QList<qint64> antes = donos();
        EXPECT_EQ(AssinaRegistros(lct, {"lot_lct"}, {"001/2024"}), c.assina);
        if (c.assina)
            EXPECT_EQ(donos().mid(0, 2), QList<qint64>({Eu, Eu}));
        else
            EXPECT_EQ(donos(), antes) << "refused: nothing signed";
    }
}

TEST_F(Assinaturas, RangesWithoutRows) {
    linhas({{"001/2024", Maria}});
    // A range that matches no rows cannot be signed. The check passes with 0, the release reports
    // false, and no message is shown.
    EXPECT_FALSE(AssinaRegistros(lct, {"lot_lct"}, {"009/2024"}));
    EXPECT_EQ(VerificaAssinaturaRegistros(lct, 1, {"lot_lct"}, {"009/2024"}), 0);
    EXPECT_FALSE(LiberaAssinaturaRegistros(lct, {"lot_lct"}, {"009/2024"}));
    EXPECT_EQ(script.count(), 0);
}

TEST_F(Assinaturas, KeyFieldsAreCheckedAgainstTheTable) {
    linhas({{"001/2024", 0}});
    // A key that is not a column name of the table is refused with one error message before
    // anything is written.
    EXPECT_FALSE(AssinaRegistros(lct, {"lot_lct = lot_lct OR 1"}, {"x"}));
    EXPECT_EQ(script.count(msg::Kind::Error), 1);
    // An unknown field in the check is not turned into a message; it throws db::Error.
    EXPECT_THROW(VerificaAssinaturaRegistros(lct, 0, {"nao_existe"}, {"x"}), db::Error);
    // Two fields with one value is refused, and no row changes.
    EXPECT_FALSE(LiberaAssinaturaRegistros(lct, {"lot_lct", "num_lct"}, {"001/2024"}));
    EXPECT_EQ(donos(), QList<qint64>({0}));
}

struct CasoFaixa {
    int modo;
    QList<Answer> respostas;
    int resultado;
    QStringList textos;
};

TEST_F(Assinaturas, RangeCheckModesAndAnswers) {
    // The range: free, mine, Maria's, a deleted operator's; another batch of Maria's.
    linhas(
        {{"001/2024", 0}, {"001/2024", Eu}, {"002/2024", Maria}, {"001/2024", Maria}, {"001/2024", Apagado}});
    const QString M = detentor(Maria), A = detentor(Apagado);
    // Modes 0 and 2 stop at the first foreign holder, Maria, with one dialog. Mode 1 asks once per
    // foreign holder. A No turns into the reload prompt for that holder, and Yes then yields 1.
    const QList<CasoFaixa> casos = {
        {0, {Answer::Yes}, 1, {recarregar(Gravacao, M)}},
        {0, {Answer::Cancel}, 2, {recarregar(Gravacao, M)}},
        {2, {Answer::Yes}, 1, {recarregar(Exclusao, M)}},
        {2, {Answer::Cancel}, 2, {recarregar(Exclusao, M)}},
        {1, {Answer::Yes, Answer::Yes}, 0, {excluirMesmoAssim(M), excluirMesmoAssim(A)}},
        {1,
         {Answer::Yes, Answer::No, Answer::Yes},
         1,
         {excluirMesmoAssim(M), excluirMesmoAssim(A), recarregar(Modificando, A)}},
        {1, {Answer::No, Answer::Cancel}, 2, {excluirMesmoAssim(M), recarregar(Modificando, M)}},
    };
    // The checks never change a signature, so every case runs against the same rows.
    for (const CasoFaixa& c : casos) {
        SCOPED_TRACE(testing::Message() << "mode " << c.modo << " answers " << c.respostas.size());
        script.clear();
        for (Answer a : c.respostas)
            script.expect(a);
        EXPECT_EQ(VerificaAssinaturaRegistros(lct, c.modo, {"lot_lct"}, {"001/2024"}), c.resultado);
        EXPECT_EQ(script.texts(), c.textos);
        EXPECT_EQ(script.pendingAnswers(), 0);
    }
    script.clear();
    // A range made of the operator's own row passes with no dialog.
    EXPECT_EQ(VerificaAssinaturaRegistros(lct, 0, {"num_lct"}, {2}), 0) << "a range of my own row";
    EXPECT_EQ(script.count(), 0);
}

TEST_F(Assinaturas, RangeCheckSeesAllRowsAndLeavesTheFilterOff) {
    linhas({{"001/2024", 0}, {"001/2024", Maria}, {"001/2024", 0}});
    // The filter hides Maria's row 2, yet the check still finds it, shows a dialog and returns 2
    // on Cancel.
    lct.setFilter("ass_opr = 0");
    lct.setFiltered(true);
    lct.last();
    const qint64 linha = lct.rowId();
    script.expect(Answer::Cancel);
    EXPECT_EQ(VerificaAssinaturaRegistros(lct, 0, {"lot_lct"}, {"001/2024"}), 2);
    // The check turns the filter off and does not restore it. The cursor is still on the same row.
    EXPECT_FALSE(lct.filtered());
    EXPECT_EQ(lct.rowId(), linha);
}

TEST_F(Assinaturas, ReleasingARangeLeavesOtherOperatorsSignatures) {
    linhas(
        {{"001/2024", Eu}, {"001/2024", Maria}, {"001/2024", Nulo}, {"001/2024", Apagado}, {"002/2024", Eu}});
    // The release clears the operator's own rows and the NULL row, and leaves Maria's, Apagado's
    // and the other lot's signatures.
    EXPECT_TRUE(LiberaAssinaturaRegistros(lct, {"lot_lct"}, {"001/2024"}));
    EXPECT_EQ(donos(), QList<qint64>({0, Maria, 0, Apagado, Eu}));
    // The cursor is on row 1 after linhas, and its buffer shows the release without a refresh.
    EXPECT_EQ(lct.field("ass_opr").asInteger(), 0) << "the current row shows the release";
}

TEST_F(Assinaturas, ClearingEveryRecordOfATable) {
    linhas({{"001/2024", Eu}, {"002/2024", Maria}, {"", Apagado}});
    // Clears every row whatever its holder: the operator's, Maria's and Apagado's.
    LimpaAssinaturas("tblct.db", "TbLct", empresa, pasta.path());
    EXPECT_EQ(donos(), QList<qint64>({0, 0, 0}));

    db::TableDef semAssinatura;
    semAssinatura.name = "TbSem";
    semAssinatura.fields = {{"cod", db::FieldType::Integer, 0, false}};
    db::Database::instance().createTable(empresa, semAssinatura);
    // A table without ass_opr is left alone without an error. A table that does not exist throws
    // db::Error.
    EXPECT_NO_THROW(LimpaAssinaturas("TbSem", "TbSem", empresa, pasta.path()));
    EXPECT_THROW(LimpaAssinaturas("TbFalta", "TbFalta", empresa, pasta.path()), db::Error);
}

TEST_F(Assinaturas, JoiningKeyFields) {
    EXPECT_EQ(JuntaCampos({"lot_lct"}), "lot_lct");
    // Key fields are joined with a semicolon and no spaces.
    EXPECT_EQ(JuntaCampos({"lot_lct", "num_lct"}), "lot_lct;num_lct");
}

// ---- Two stations -----------------------------------------------------------

class Estacao : public testsupport::StationProcess {
public:
    Estacao(const QString& pasta, int operador)
        : StationProcess("assinatura_station", {pasta, QString::number(operador), "TbLct"}) {}
    // Lets the station end on its own first: end of input stops it.
    ~Estacao() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }
    // Waits up to 15 seconds for each answer line, so a hung station fails the test instead of
    // blocking it.
    QString linha() { return readLine(15000); }
    void pede(const QString& comando) { process.write((comando + "\n").toLatin1()); }
};

TEST_F(Assinaturas, TwoStationsSigningAtOnceNeverBothGetARow) {
    // 30 entries: lots "A" and "B" alternate; dates "X" cover entries 10 to 25,
    // so the lot ranges and the date range overlap.
    for (int i = 1; i <= 30; ++i) {
        // Odd entries are lot A and even entries lot B. Entries 10 to 25 are date X. So A and X
        // share the odd entries 11 to 25, and X and B share the even entries 10 to 24.
        lct.append();
        lct.field("num_lct").setInteger(i);
        lct.field("lot_lct").setString(i % 2 ? "A" : "B");
        lct.field("dat_lct").setString(i >= 10 && i <= 25 ? "X" : "Y");
        lct.post();
    }
    // The stations sign as operators 5 and 6, so each row's holder shows which station took it.
    Estacao e5(empresa, 5), e6(empresa, 6);
    ASSERT_EQ(e5.linha(), "pronto");
    ASSERT_EQ(e6.linha(), "pronto");

    struct Rodada {
        QString a, b;
    };
    const QList<Rodada> rodadas = {
        {"lot_lct A", "lot_lct A"}, {"lot_lct A", "dat_lct X"}, {"dat_lct X", "lot_lct B"}};
    // Mirrors the ranges the stations receive. Any command other than the two lot commands stands
    // for date X.
    auto faixa = [](const QString& comando, int num) {
        if (comando == "lot_lct A")
            return num % 2 == 1;
        if (comando == "lot_lct B")
            return num % 2 == 0;
        return num >= 10 && num <= 25;
    };
    // Runs 8 passes of the 3 pairs, 24 races in all. Every pair overlaps, so exactly one station
    // should win each race.
    for (int volta = 0; volta < 8; ++volta)
        for (const Rodada& r : rodadas) {
            SCOPED_TRACE(testing::Message()
                         << volta << ": " << r.a.toStdString() << " / " << r.b.toStdString());
            db::Query limpa;
            limpa.setDatabaseName(empresa);
            // Each race starts with every row free. Otherwise the previous winner's signatures
            // would refuse both stations.
            limpa.setSql("UPDATE TbLct SET ass_opr = 0");
            limpa.exec();

            // Both requests are sent before either answer is read, so the two stations sign at the
            // same time.
            e5.pede(r.a);
            e6.pede(r.b);
            const bool assinou5 = e5.linha() == "sim";
            const bool assinou6 = e6.linha() == "sim";
            EXPECT_TRUE(assinou5 || assinou6) << "one of them gets its range";
            EXPECT_FALSE(assinou5 && assinou6) << "the ranges overlap: never both";

            const QList<qint64> d = donos();
            for (int num = 1; num <= 30; ++num) {
                // Each row should hold the winner's operator if it lies in the winner's range, and
                // 0 otherwise. Because both stations never win, the order of the two ifs does not
                // matter.
                qint64 esperado = 0;
                if (assinou5 && faixa(r.a, num))
                    esperado = 5;
                if (assinou6 && faixa(r.b, num))
                    esperado = 6;
                EXPECT_EQ(d[num - 1], esperado) << "entry " << num;
            }
        }
}

} // namespace
