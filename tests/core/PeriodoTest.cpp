/*
 * Checks the period and housekeeping routines that read process-wide globals: the period's month
 * and year, the root and company folders and the operator's name. Each test sets the globals it
 * needs, calls the routine and reads what it showed through the scripted messages fixture, which
 * captures the warnings instead of showing them. Folder paths are given with backslashes and an
 * upper-case table folder, while the files are made in mixed case, so the routines are expected to
 * find them whatever the letter case.
 */
#include "core/Periodo.h"
#include "core/Contexto.h"

#include "TestSupport.h"
#include "platform/messages/ScriptedMessages.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class Periodo : public ::testing::Test {
protected:
    // Clears each global the tests assign; one left set would change how the next test's period
    // checks or file paths behave.
    void TearDown() override {
        MesPeriodo.clear();
        AnoPeriodo.clear();
        DiretorioRaiz.clear();
        DiretorioEmpresa.clear();
        NomeOperador.clear();
    }
    msg::ScriptedMessages mensagens;
};

TEST_F(Periodo, YearOfThePeriod) {
    const struct {
        const char* ano;
        int esperado;
    } casos[] = {{"99", 1999}, {"00", 2000}, {"74", 2074}, {"75", 1975}, {"09", 2009}, {"", 0}, {"  ", 0}};
    // Two-digit years below 75 go to the 2000s and 75 and above to the 1900s, so 74 gives 2074 and
    // 75 gives 1975; a blank or all-space year gives 0.
    for (const auto& c : casos) {
        AnoPeriodo = c.ano;
        EXPECT_EQ(AnoDoPeriodo(), c.esperado) << c.ano;
    }
}

TEST_F(Periodo, DateInThePeriod) {
    const QString fora = "Data está fora do período selecionado!";
    const QString invalida = "Data inválida!";
    const struct {
        const char* mes;
        const char* ano;
        const char* data;
        bool aceita;
        QString mensagem;
    } casos[] = {
        {"", "", "qualquer coisa", true, {}},
        {"03", "", "15/03/1999", true, {}},
        {"03", "", "15/03/2031", true, {}},
        {"03", "", "15/04/2031", false, fora},
        {"", "09", "31/12/2009", true, {}},
        {"", "09", "01/01/2010", false, fora},
        {"", "09", "01/01/09", true, {}},
        {"02", "24", "29/02/2024", true, {}},
        {"02", "24", "28/02/2023", false, fora},
        {"02", "23", "29/02/2023", false, invalida},
        {"02", "24", "30/02/2024", false, invalida},
        {"02", "24", "  /  /    ", false, invalida},
        {"12", "99", "31/12/1999", true, {}},
    };
    // A blank month or year leaves that part unchecked, so with both blank any text passes; a
    // two-digit year in the date, as 01/01/09 under year 09, counts as the same year. An
    // impossible date such as 29/02/2023 or a blank mask is reported as invalid rather than out of
    // period, and each rejection shows exactly one warning.
    for (const auto& c : casos) {
        mensagens.clear();
        MesPeriodo = c.mes;
        AnoPeriodo = c.ano;
        EXPECT_EQ(DataNoPeriodo(c.data), c.aceita) << c.mes << "/" << c.ano << " " << c.data;
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(mensagens.count(), 0) << c.data;
        } else {
            ASSERT_EQ(mensagens.count(), 1) << c.data;
            EXPECT_EQ(mensagens.lastText(), c.mensagem);
            EXPECT_EQ(mensagens.shown().front().kind, msg::Kind::Warning);
        }
    }
}

TEST_F(Periodo, BackupMarkers) {
    testsupport::TempFolder pasta;
    QDir(pasta.path()).mkpath("Tabelas/001");
    DiretorioRaiz = pasta.path() + "\\";
    DiretorioEmpresa = DiretorioRaiz + "TABELAS\\001";
    // With no marker file in either folder the check passes quietly.
    EXPECT_FALSE(BackupEmAndamento());
    EXPECT_EQ(mensagens.count(), 0);

    // The marker is made as lower-case trava.bkp under Tabelas/001 while the company path says
    // TABELAS\001.
    pasta.write("Tabelas/001/trava.bkp", "");
    EXPECT_TRUE(BackupEmAndamento()) << "the company marker, in any case";
    EXPECT_EQ(mensagens.lastText(), "Backup está sendo processado. Acesso não disponível!");
    QFile::remove(pasta.file("Tabelas/001/trava.bkp"));

    // With the company cleared only the system marker under the data root is looked at; the count
    // of 2 shows one warning per positive check.
    pasta.write("Tabelas/Trava.bkp", "");
    DiretorioEmpresa.clear();
    EXPECT_TRUE(BackupEmAndamento()) << "the system marker";
    EXPECT_EQ(mensagens.count(), 2);
}

TEST_F(Periodo, SqlErrorLogKeepsOnlyTheLatestFailure) {
    testsupport::TempFolder pasta;
    QDir(pasta.path()).mkpath("Tabelas/005");
    DiretorioRaiz = pasta.path() + "\\";
    DiretorioEmpresa = DiretorioRaiz + "TABELAS\\005";
    NomeOperador = "JOÃO";
    // This first entry is replaced by the next call: the file expected below holds only the second
    // report.
    GravaErroSQL("QAntiga", "ForLan", "SELECT 1", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    GravaErroSQL("QSoma", "ForRecalculo", "SELECT SUM(val_lct)\nFROM TbLct\r\nWHERE cod_pla = :conta",
                 QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6)));
    // Every line ends in CR LF, whether the SQL text used LF or CR LF; the time stamp is two-digit
    // day, month and year with seconds, and a blank line follows the header and closes the report.
    const QByteArray esperado = "Consulta  : QSoma\r\n"
                                "Form      : ForRecalculo\r\n"
                                "Data/Hora : 09/03/24 14:05:06\r\n"
                                "Operador  : JO\xC3O\r\n"
                                "Texto SQL :\r\n"
                                "\r\n"
                                "SELECT SUM(val_lct)\r\n"
                                "FROM TbLct\r\n"
                                "WHERE cod_pla = :conta\r\n"
                                "\r\n";
    EXPECT_EQ(pasta.read("Tabelas/005/ErrosSQL.txt"), esperado);
}

TEST_F(Periodo, SqlErrorLogWithoutACompanyGoesToTheDataFolder) {
    testsupport::TempFolder pasta;
    DiretorioRaiz = pasta.path() + "\\";
    GravaErroSQL("Q", "F", "SELECT 1");
    // With no company folder the log lands directly in the root folder.
    EXPECT_TRUE(pasta.read("ErrosSQL.txt").startsWith("Consulta  : Q\r\n"));

    DiretorioRaiz.clear();
    EXPECT_TRUE(ArquivoErrosSQL().isEmpty()) << "never a relative or root path";
    GravaErroSQL("Q", "F", "SELECT 1"); // nowhere to write: silently nothing
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(Periodo, StatusAndCursorGoThroughTheirHooks) {
    MostraStatus("sem saída instalada"); // the default does nothing
    QStringList textos;
    InstalaSaidaStatus([&](const QString& t) { textos << t; });
    MostraStatus("Gravando...");
    MostraStatus("");
    // Installing an empty function restores the do-nothing default, which is why depois is not
    // recorded.
    InstalaSaidaStatus({});
    MostraStatus("depois");
    EXPECT_EQ(textos, QStringList({"Gravando...", ""}));

    QList<Cursor> cursores;
    InstalaGanchoCursor([&](Cursor c) { cursores << c; });
    {
        // The hourglass lasts as long as this guard; its destructor puts the normal cursor back,
        // and the hook sees both changes in order.
        AmpulhetaTemporaria a;
        EXPECT_EQ(CursorAtual(), Cursor::Ampulheta);
    }
    InstalaGanchoCursor({});
    EXPECT_EQ(CursorAtual(), Cursor::Normal);
    EXPECT_EQ(cursores, QList<Cursor>({Cursor::Ampulheta, Cursor::Normal}));
}

} // namespace
