/*
 * Tests the semaphore locking of table names. Each company folder, and the system folder Tabelas,
 * holds a Semaforo.trv file of 21-byte NUL-padded records of the form NAME=operator. TravaTabelas
 * and DestravaTabelas rewrite those records for CodigoOperador. The fixture installs
 * ServicosSemaforo, which sends each name to a folder (0 for system tables, 2 for the central
 * company's charts, 1 for the working company) and supplies operator rows for the holder dialog,
 * and it sets short retry waits. Single-process tests write the files directly and compare their
 * bytes and the scripted messages. The two-station tests start semaforo_station, which holds names
 * or the file's OS lock and reports its state line by line.
 */
#include "core/Semaforo.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Presenca.h"

#include "SemaforoCurto.h"
#include "StationProcess.h"
#include "TestSupport.h"
#include "platform/db/Error.h"
#include "platform/messages/ScriptedMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// One 21-byte record as another program of the suite would write it.
QByteArray reg(const char* texto) {
    // Shorter texts are padded with NULs to 21 bytes, while longer ones are kept whole;
    // MontaRegistroSemaforo is what cuts them.
    return QByteArray(texto).leftJustified(21, '\0');
}

// This question is shown when the semaphore file itself cannot be locked, as distinct from a
// record held by another operator.
const QString TextoAcesso =
    "ERRO DE TRAVAMENTO\r\nNão foi possível acessar o controle de travamentos (semáforo)!\r\n"
    "Para continuar tentando escolha \"Sim\".\r\nPara abortar o processo escolha \"Não\".";

class Semaforo : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas/001");
        QDir(pasta.path()).mkpath("Tabelas/002");
        DiretorioRaiz = pasta.path() + "\\";
        CodigoOperador = 7;
        CodigoEmpresa = 1;
        // Locking is switched on here; with it off, every call succeeds without touching any file
        // (see SwitchedOffTouchesNothing).
        TravamentoAtivo = true;
        // Three silent tries 1 ms apart and a 20 ms wait for the file's OS lock keep the refusal
        // tests fast.
        DefineSemaforoCurto(3, 1ms, 20ms);
        // System tables in the system folder; charts in the central company 002.
        ServicosSemaforo servicos;
        // The names arrive already upper-cased and trimmed (the tests pass "TbLct" and " tbtot "),
        // and an unknown name returns nullopt.
        servicos.empresaDoComponente = [](const QString& nome) -> std::optional<int> {
            if (nome == "TBEMP" || nome == "TBOPR")
                return 0;
            if (nome == "TBPLA" || nome == "TBPLAG")
                return 2;
            if (nome == "TBLCT" || nome == "TBTOT")
                return 1;
            return std::nullopt;
        };
        // Operator 9's department and extension carry spaces that the dialog trims. Operator 8 has
        // neither, so only the name is shown. Any other code has no row and is shown as "código
        // N".
        servicos.operador = [](int codigo) -> std::optional<OperadorSemaforo> {
            if (codigo == 9)
                return OperadorSemaforo{"MARIA", " Fiscal ", "21 "};
            if (codigo == 8)
                return OperadorSemaforo{"JOSE", "", ""};
            return std::nullopt;
        };
        InstalaServicosSemaforo(servicos);
    }
    void TearDown() override {
        // The services and configuration are reset so that later tests start from the defaults.
        InstalaServicosSemaforo({});
        DefineConfiguracaoSemaforo({});
        TravamentoAtivo = false;
        CodigoOperador = 0;
        CodigoEmpresa = 0;
        DiretorioRaiz.clear();
    }

    QByteArray empresa1() const { return pasta.read("Tabelas/001/Semaforo.trv"); }
    QByteArray central() const { return pasta.read("Tabelas/002/Semaforo.trv"); }
    bool existe(const QString& nome) const { return QFile::exists(pasta.file(nome)); }

    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
};

TEST_F(Semaforo, FileBytesAfterEachOperation) {
    EXPECT_TRUE(TravaTabelas({"TbLct"}));
    // The first lock of a name appends its record, here to company 001's file.
    EXPECT_EQ(empresa1(), reg("TBLCT=7"));
    EXPECT_TRUE(TravaTabelas({" tbtot "}));
    EXPECT_EQ(empresa1(), reg("TBLCT=7") + reg("TBTOT=7"));
    EXPECT_TRUE(TravaTabelas({"TBLCT"})) << "taking again what is mine";
    // Locking a name the operator already holds leaves the bytes unchanged, with no duplicate
    // record.
    EXPECT_EQ(empresa1(), reg("TBLCT=7") + reg("TBTOT=7"));
    EXPECT_TRUE(DestravaTabelas({"TbLct"}));
    // A release writes operator 0 into the record rather than removing it, and another operator
    // can then take that record in place.
    EXPECT_EQ(empresa1(), reg("TBLCT=0") + reg("TBTOT=7"));
    CodigoOperador = 12;
    EXPECT_TRUE(TravaTabelas({"TbLct"}));
    EXPECT_EQ(empresa1(), reg("TBLCT=12") + reg("TBTOT=7"));
    EXPECT_TRUE(TravaTabelas({"TbEmp"}));
    EXPECT_EQ(pasta.read("Tabelas/Semaforo.trv"), reg("TBEMP=12")) << "system tables go to the system folder";
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(Semaforo, SimilarNamesAreIndependentAndChartsLockInTheCentralFolder) {
    // TBPLAG is a different name from TBPLA even though one is a prefix of the other, so TBPLA
    // gets a record of its own in the central 002 folder.
    pasta.write("Tabelas/002/Semaforo.trv", reg("TBPLAG=9"));
    EXPECT_TRUE(TravaTabelas({"TbPla"}));
    EXPECT_EQ(central(), reg("TBPLAG=9") + reg("TBPLA=7"));
    EXPECT_FALSE(existe("Tabelas/001/Semaforo.trv"));
    EXPECT_TRUE(DestravaTabelas({"TbPla"}));
    EXPECT_EQ(central(), reg("TBPLAG=9") + reg("TBPLA=0"));
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(Semaforo, ARecordThatIsNotAnOperatorCodeCountsAsFree) {
    // Each is rewritten in place: the file never gets a second TBLCT record.
    for (const char* registro : {"TBLCT=abc", "TBLCT=", "TBLCT", "TBLCT=-1", "TBLCT=-5"}) {
        SCOPED_TRACE(registro);
        pasta.write("Tabelas/001/Semaforo.trv", reg("TBTOT=8") + reg(registro));
        EXPECT_TRUE(TravaTabelas({"TbLct"}));
        EXPECT_EQ(empresa1(), reg("TBTOT=8") + reg("TBLCT=7"));
        EXPECT_TRUE(DestravaTabelas({"TbLct"}));
        EXPECT_EQ(empresa1(), reg("TBTOT=8") + reg("TBLCT=0"));
    }
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(Semaforo, ReleasingWithoutAFileCreatesNothing) {
    // A release with no file there is a success and creates no file.
    EXPECT_TRUE(DestravaTabelas({"TbLct", "TbEmp"}));
    EXPECT_FALSE(existe("Tabelas/001/Semaforo.trv"));
    EXPECT_FALSE(existe("Tabelas/Semaforo.trv"));
}

TEST_F(Semaforo, AReleaseByAnotherOperatorLeavesTheHoldersLock) {
    const QByteArray antes = reg("TBLCT=9") + reg("TBTOT=0");
    pasta.write("Tabelas/001/Semaforo.trv", antes);
    // Releasing only clears records that hold the current operator, so operator 9's record is left
    // intact.
    EXPECT_TRUE(DestravaTabelas({"TbLct", "TbTot"}));
    EXPECT_EQ(empresa1(), antes);
}

TEST_F(Semaforo, NoAtTheHolderDialogGivesBackWhatTheCallTook) {
    // The presence marks operator 9's station as live, so its record is waited on and questioned
    // rather than taken over.
    const PresencaOperador maria(9); // a live station holds the record
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBTOT=9"));
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(TravaTabelas({"TbLct", "TbTot"}));
    // Names are taken in sorted order: TBLCT is taken first, then TBTOT is refused. Answering No
    // gives back TBLCT, which leaves TBLCT=0 appended.
    EXPECT_EQ(empresa1(), reg("TBTOT=9") + reg("TBLCT=0"));
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_EQ(mensagens.lastText().toStdString(),
              "ERRO DE TRAVAMENTO\r\nOperador MARIA do departamento Fiscal ramal 21\r\n"
              "está travando o registro desejado.\r\nPara continuar tentando escolha \"Sim\".\r\n"
              "Para abortar o processo escolha \"Não\".");
    // The cursor is restored to normal after the refusal.
    EXPECT_EQ(CursorAtual(), Cursor::Normal);
}

TEST_F(Semaforo, AGiveBackKeepsWhatWasMineBeforeTheCall) {
    const PresencaOperador jose(8);
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBLCT=7") + reg("TBTOT=8"));
    pasta.write("Tabelas/Semaforo.trv", QByteArray());
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(TravaTabelas({"TbEmp", "TbLct", "TbTot"}));
    // TBLCT already held 7 before the call and stays held; only TBEMP, taken during this call, is
    // given back, as TBEMP=0.
    EXPECT_EQ(empresa1(), reg("TBLCT=7") + reg("TBTOT=8"));
    EXPECT_EQ(pasta.read("Tabelas/Semaforo.trv"), reg("TBEMP=0"));
    EXPECT_TRUE(mensagens.lastText().contains("Operador JOSE\r\n"));
}

TEST_F(Semaforo, YesAtTheHolderDialogTriesAgain) {
    const PresencaOperador quatro(4);
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBLCT=4"));
    // Yes starts another round of tries that ends at a second holder dialog, and No there ends the
    // call with false.
    mensagens.expect(msg::Answer::Yes);
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(TravaTabelas({"TbLct"}));
    EXPECT_EQ(mensagens.count(), 2);
    EXPECT_TRUE(mensagens.lastText().contains("Operador código 4\r\n")) << "a holder without an operator row";
    // Exactly the two scripted answers were used, with no further question.
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

TEST_F(Semaforo, AnInaccessibleFileAsksAndNoGivesBack) {
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBLCT=0"));
    pasta.write("Tabelas/Semaforo.trv", QByteArray());
    // Another station in the middle of its read-modify-write of company 001's file.
    const int fd = ::open(QFile::encodeName(pasta.file("Tabelas/001/Semaforo.trv")).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // A zeroed flock with F_WRLCK locks the whole file; an OFD lock belongs to this descriptor,
    // just like one held by another process.
    struct flock trava = {};
    trava.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &trava), 0);

    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(TravaTabelas({"TbLct", "TbEmp"}));
    ASSERT_EQ(mensagens.count(), 1);
    // The holder of the file's lock is unknown, so the generic access question is shown, and the
    // TBEMP taken earlier from the system file is given back.
    EXPECT_EQ(mensagens.lastText(), TextoAcesso);
    EXPECT_EQ(pasta.read("Tabelas/Semaforo.trv"), reg("TBEMP=0"))
        << "the system table, taken before in the one order, is given back";

    mensagens.clear();
    mensagens.expect(msg::Answer::No);
    // A release also needs the file's lock, so it asks the same kind of question and returns false
    // on No.
    EXPECT_FALSE(DestravaTabelas({"TbLct"}));
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_EQ(mensagens.shown().front().kind, msg::Kind::Question);
    ::close(fd);

    // Once the descriptor is closed the OS lock is free, and the lock succeeds.
    EXPECT_TRUE(TravaTabelas({"TbLct"}));
    EXPECT_EQ(empresa1(), reg("TBLCT=7"));
}

TEST_F(Semaforo, ANameWithoutAFolder) {
    CodigoEmpresa = 0;
    // With no working company, an unknown name has no folder, so the call fails with an error
    // message rather than a question and gives back the TBEMP it took.
    EXPECT_FALSE(TravaTabelas({"TbEmp", "TbNinguem"}));
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_EQ(mensagens.lastText().toStdString(),
              "ERRO DE TRAVAMENTO DE ARQUIVOS\r\nNão foi possível encontrar objeto TBNINGUEM");
    EXPECT_EQ(mensagens.shown().front().kind, msg::Kind::Error);
    EXPECT_EQ(pasta.read("Tabelas/Semaforo.trv"), reg("TBEMP=0"));

    CodigoEmpresa = 1;
    EXPECT_TRUE(TravaTabelas({"TbNinguem"})) << "an unknown name falls to the working company";
    EXPECT_EQ(empresa1(), reg("TBNINGUEM=7"));
}

// With locking off, even an unknown name with no working company succeeds and no file is written.
TEST_F(Semaforo, SwitchedOffTouchesNothing) {
    TravamentoAtivo = false;
    CodigoEmpresa = 0;
    EXPECT_TRUE(TravaTabelas({"TbNinguem", "TbLct"}));
    EXPECT_TRUE(DestravaTabelas({"TbNinguem"}));
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_FALSE(existe("Tabelas/001/Semaforo.trv"));
}

TEST_F(Semaforo, LoginClearsTheOperatorsLeftOverRecords) {
    pasta.write("Tabelas/Semaforo.trv", reg("TBEMP=7") + reg("TBOPR=9"));
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBLCT=9") + reg("TBTOT=7") + reg("TBCTL=77"));
    // Every record holding 7 is set to 0 in the system folder and in the working company's folder,
    // while records of other operators, including 77, are kept. Folder 002 gets no file.
    EXPECT_TRUE(LimpaTravasDoOperador(7));
    EXPECT_EQ(pasta.read("Tabelas/Semaforo.trv"), reg("TBEMP=0") + reg("TBOPR=9"));
    EXPECT_EQ(empresa1(), reg("TBLCT=9") + reg("TBTOT=0") + reg("TBCTL=77"));
    EXPECT_FALSE(existe("Tabelas/002/Semaforo.trv"));
}

TEST_F(Semaforo, RecordBuilding) {
    EXPECT_EQ(MontaRegistroSemaforo("TBLCT=7"), reg("TBLCT=7"));
    // Records are cut to 21 bytes.
    EXPECT_EQ(MontaRegistroSemaforo("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QByteArray("ABCDEFGHIJKLMNOPQRSTU"));
    // The search trims spaces around the name and the code, and returns -1 for a missing name or
    // an empty file.
    EXPECT_EQ(ProcuraSemaforo("TBTOT", reg("TBLCT=7") + reg(" TBTOT=12 ")), 12);
    EXPECT_EQ(ProcuraSemaforo("TBCTL", reg("TBLCT=7")), -1);
    EXPECT_EQ(ProcuraSemaforo("TBCTL", QByteArray()), -1);
    // A trailing run shorter than 21 bytes is not read as a record.
    EXPECT_EQ(ProcuraSemaforo("TBCTL", reg("TBLCT=7") + "TBCTL=9"), -1) << "a partial record holds no table";
    // The first full record of a name wins over a later partial one.
    EXPECT_EQ(ProcuraSemaforo("TBLCT", reg("TBLCT=7") + "TBLCT=9"), 7);
}

TEST_F(Semaforo, APartialRecordIsIgnoredAndADamagedFileIsADatabaseError) {
    // A write cut short left part of a record at the end.
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBTOT=8") + "TBLCT=9");
    EXPECT_TRUE(TravaTabelas({"TbLct"}));
    // A new record is written over a partial tail rather than after it.
    EXPECT_EQ(empresa1(), reg("TBTOT=8") + reg("TBLCT=7")) << "the new record goes over the partial one";
    EXPECT_TRUE(DestravaTabelas({"TbLct"}));
    EXPECT_EQ(empresa1(), reg("TBTOT=8") + reg("TBLCT=0"));
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBTOT=7") + "TB");
    EXPECT_TRUE(DestravaTabelas({"TbTot"}));
    // A tail too short to be a record stays as it is when another record is rewritten.
    EXPECT_EQ(empresa1(), reg("TBTOT=0") + "TB");
    EXPECT_EQ(mensagens.count(), 0);

    // Far too long to be a semaphore file: what the call took goes back and
    // the callers get the error they handle.
    // (TbEmp comes before TbLct in the one order names are taken in.)
    pasta.write("Tabelas/001/Semaforo.trv", QByteArray(2 * 1024 * 1024, 'x'));
    EXPECT_THROW(TravaTabelas({"TbLct", "TbEmp"}), db::Error);
    EXPECT_EQ(pasta.read("Tabelas/Semaforo.trv"), reg("TBEMP=0"));
    EXPECT_EQ(CursorAtual(), Cursor::Normal);
    EXPECT_THROW(DestravaTabelas({"TbLct"}), db::Error);
    EXPECT_FALSE(LimpaTravasDoOperador(7)) << "at login the file counts as not accessed";
}

TEST_F(Semaforo, ARefusedCodeGivesBackTheChartLockOnlyWhenTheSaveStepHoldsIt) {
    // In this account source no account exists, so every structural code is refused.
    struct PlanoVazio : FonteContas {
        QString configuracaoEmpresa() override { return {}; }
        void preparaPlano(const QString&) override {}
        bool contaExiste(const QString&, const QString&) override { return false; }
    } plano;
    FonteContas* anterior = InstalaFonteContas(&plano);
    ASSERT_TRUE(TravaTabelas({"TbPla", "TbPlaG"}));

    QString codigo = "1.1";
    // Without the third argument a refused code gives nothing back.
    EXPECT_FALSE(ValidaCodigoEstrutural(codigo, "F")) << "while typing: nothing given back";
    EXPECT_EQ(central(), reg("TBPLA=7") + reg("TBPLAG=7"));
    codigo = "1.1";
    EXPECT_FALSE(ValidaCodigoEstrutural(codigo, "G", true));
    // With the third argument, the refused G code gives back TBPLAG, and the later F call gives
    // back TBPLA; each of the three refusals shows one message.
    EXPECT_EQ(central(), reg("TBPLA=7") + reg("TBPLAG=0"));
    codigo = "";
    EXPECT_FALSE(ValidaCodigoEstrutural(codigo, "F", true));
    EXPECT_EQ(central(), reg("TBPLA=0") + reg("TBPLAG=0"));
    EXPECT_EQ(mensagens.count(), 3);
    InstalaFonteContas(anterior);
}

TEST_F(Semaforo, NamesAreTakenInOneOrderWhateverTheList) {
    // The list is sorted, and names that differ only in case are merged, so TBLCT is written once
    // and before TBTOT.
    EXPECT_TRUE(TravaTabelas({"TbTot", "TbLct", "tblct"}));
    EXPECT_EQ(empresa1(), reg("TBLCT=7") + reg("TBTOT=7"));
    EXPECT_EQ(mensagens.count(), 0);
}

// A record naming an operator no live station marks was left by a station
// that died: taken over at once, without the retries and without a question.
TEST_F(Semaforo, ARecordOfAnOperatorWithNoLiveStationIsTakenOver) {
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBTOT=9") + reg("TBLCT=8"));
    // The real waits are restored, yet the call ends within a second, because no PresencaOperador
    // marks 9 or 8 as live.
    DefineConfiguracaoSemaforo({});
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(TravaTabelas({"TbLct", "TbTot"}));
    EXPECT_LT(relogio.elapsed(), 1000);
    EXPECT_EQ(empresa1(), reg("TBTOT=7") + reg("TBLCT=7"));
    EXPECT_EQ(mensagens.count(), 0);
}

// ---- Two stations ------------------------------------------------------

class OutraEstacao : public testsupport::StationProcess {
public:
    // Holds the names for `seguraMs` (-1: until libera()).
    OutraEstacao(const QString& raiz, int operador, int seguraMs, const QStringList& nomes)
        : StationProcess("semaforo_station",
                         QStringList{raiz, QString::number(operador), "1", QString::number(seguraMs)} +
                             nomes) {}
    // The station reports "travado", "liberado" or "recusado", one line per event.
    QString linha() { return readLine(); }
    // An empty line tells a station with a hold of -1 to let go.
    void libera() { writeLine({}); }
};

TEST_F(Semaforo, TwoProcessesOneWaitsThenGetsTheTable) {
    OutraEstacao outra(DiretorioRaiz, 9, 400, {"TbLct"});
    // The test waits for the station to hold TbLct before it looks at the file.
    ASSERT_EQ(outra.linha(), "travado");
    EXPECT_EQ(empresa1(), reg("TBLCT=9"));

    ConfiguracaoSemaforo c = ConfiguracaoSemaforoAtual();
    // Up to 500 tries 10 ms apart outlast the other station's 400 ms hold, so the lock succeeds
    // without a question.
    c.tentativas = 500;
    c.intervaloTrava = 10ms;
    DefineConfiguracaoSemaforo(c);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(TravaTabelas({"TbLct"}));
    EXPECT_GE(relogio.elapsed(), 200) << "it waited for the other station";
    EXPECT_EQ(empresa1(), reg("TBLCT=7"));
    EXPECT_EQ(outra.linha(), "liberado");
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(Semaforo, WaitingForTheFilesLockKeepsTheRetryPeriods) {
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBLCT=7"));
    OutraEstacao outra(DiretorioRaiz, 9, -1, {"--arquivo"}); // holds the file's own lock
    ASSERT_EQ(outra.linha(), "travado");

    // Releasing with the real timing: 50 tries 30 ms apart, then the question.
    DefineConfiguracaoSemaforo({});
    mensagens.expect(msg::Answer::No);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(DestravaTabelas({"TbLct"}));
    EXPECT_EQ(mensagens.count(), 1);
    EXPECT_GE(relogio.elapsed(), 1400);
    EXPECT_LT(relogio.elapsed(), 4000) << "50 × 30 ms";

    // Locking: ten tries 100 ms apart, then the question.
    DefineSemaforoCurto(10, 100ms, 100ms);
    mensagens.clear();
    mensagens.expect(msg::Answer::No);
    relogio.start();
    EXPECT_FALSE(TravaTabelas({"TbLct"}));
    EXPECT_EQ(mensagens.count(), 1);
    EXPECT_GE(relogio.elapsed(), 900);
    EXPECT_LT(relogio.elapsed(), 1700) << "10 × 100 ms";

    outra.libera();
    EXPECT_EQ(outra.linha(), "liberado");
}

TEST_F(Semaforo, AWaitForTheFilesLockEndsWhenItIsGiven) {
    pasta.write("Tabelas/001/Semaforo.trv", reg("TBLCT=0"));
    OutraEstacao outra(DiretorioRaiz, 9, 300, {"--arquivo"});
    ASSERT_EQ(outra.linha(), "travado");
    // With 1 s periods, the lock still succeeds within 900 ms, because the wait for the OS lock
    // ends as soon as the other station releases it.
    DefineSemaforoCurto(5, 1000ms, 1000ms);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(TravaTabelas({"TbLct"}));
    EXPECT_LT(relogio.elapsed(), 900) << "taken once the other station let go, not a period later";
    EXPECT_EQ(empresa1(), reg("TBLCT=7"));
    EXPECT_EQ(outra.linha(), "liberado");
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(Semaforo, TwoProcessesRefusalAfterTheRetries) {
    OutraEstacao outra(DiretorioRaiz, 9, -1, {"TbTot"});
    ASSERT_EQ(outra.linha(), "travado");
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(TravaTabelas({"TbLct", "TbTot"}));
    // TBLCT, taken before the refused TBTOT, is given back.
    EXPECT_EQ(empresa1(), reg("TBTOT=9") + reg("TBLCT=0"));
    EXPECT_EQ(mensagens.count(), 1);

    // The other station, refused in turn while this one holds a table.
    EXPECT_TRUE(TravaTabelas({"TbLct"}));
    // The third station, operator 8, is refused while this process holds TbLct.
    OutraEstacao terceira(DiretorioRaiz, 8, -1, {"TbLct"});
    EXPECT_EQ(terceira.linha(), "recusado");
    outra.libera();
    EXPECT_EQ(outra.linha(), "liberado");
    // When station 9 lets go it writes TBTOT=0, and the TBLCT held here is kept.
    EXPECT_EQ(empresa1(), reg("TBTOT=0") + reg("TBLCT=7"));
}

// A station killed while it holds names: the next station gets them as soon
// as it asks, with the real patience of fifty seconds never used.
TEST_F(Semaforo, AKilledHolderIsTakenOverAtOnce) {
    OutraEstacao morta(DiretorioRaiz, 9, -1, {"TbLct", "TbTot"});
    ASSERT_EQ(morta.linha(), "travado");
    EXPECT_EQ(empresa1(), reg("TBLCT=9") + reg("TBTOT=9"));
    // The killed station leaves its records in the file and is no longer live.
    morta.process.kill();
    ASSERT_TRUE(morta.process.waitForFinished());

    DefineConfiguracaoSemaforo({});
    QElapsedTimer relogio;
    relogio.start();
    // With the default patience, both records are taken over within two seconds.
    EXPECT_TRUE(TravaTabelas({"TbTot", "TbLct"}));
    EXPECT_LT(relogio.elapsed(), 2000);
    EXPECT_EQ(empresa1(), reg("TBLCT=7") + reg("TBTOT=7"));
    EXPECT_EQ(mensagens.count(), 0);
}

// A station waiting for a name held by another gets it as soon as the holder
// dies, not at the end of its patience.
TEST_F(Semaforo, AWaitingStationGetsTheNameWhenTheHolderDies) {
    OutraEstacao morta(DiretorioRaiz, 9, -1, {"TbLct"});
    ASSERT_EQ(morta.linha(), "travado");
    DefineConfiguracaoSemaforo({});
    // The holder is killed 300 ms into the wait, so the lock must succeed soon after that and well
    // before the retries run out.
    std::thread mata([&] {
        std::this_thread::sleep_for(300ms);
        ::kill(pid_t(morta.process.processId()), SIGKILL);
    });
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(TravaTabelas({"TbLct"}));
    EXPECT_GE(relogio.elapsed(), 250);
    EXPECT_LT(relogio.elapsed(), 3000);
    mata.join();
    EXPECT_EQ(empresa1(), reg("TBLCT=7"));
    EXPECT_EQ(mensagens.count(), 0);
}

} // namespace
