// The registry windows' grids list the table and take no typing: a key typed
// into a cell by mistake, then Alterar and Ok, leaves the stored row as it
// was, and the grid shows what the table holds.
#include "companies/ui/UniBan.h"
#include "companies/ui/UniCent.h"
#include "companies/ui/UniCtd.h"
#include "companies/ui/UniHis.h"

#include "GradeDigitada.h"
#include "JanelaCadastro.h"
#include "platform/ui/DB3DGrid.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {

class GradeSomenteLeituraTest : public JanelaCadastro {};

TEST_F(GradeSomenteLeituraTest, DigitarNaGradeNaoMudaORegistro) {
    // `consulta` reads back the one column that was typed into. `guardado` is the value the table
    // and the grid cell must both hold afterwards, and it always differs from `digitado`.
    struct Caso {
        const char* janela;
        std::function<TCadastroBase*()> cria;
        QString pasta; // where the row is written and read back
        const char* insere;
        const char* consulta; // the column typed into, as stored
        int coluna;
        const char* digitado;
        const char* guardado;
    };
    // The system folder is read once, because the cases hold their folder as a QString.
    const QString sistemaPasta = sistema();
    // Column 0 is the code cell and column 1 the name or text cell.
    const Caso casos[] = {
        {"histories, code", [] { return new TForHis; }, DiretorioCentral,
         "INSERT INTO TbHis (cod_his, nom_his) VALUES (2, 'PAGAMENTO')", "SELECT cod_his FROM TbHis", 0, "9", "2"},
        {"histories, text", [] { return new TForHis; }, DiretorioCentral,
         "INSERT INTO TbHis (cod_his, nom_his) VALUES (2, 'PAGAMENTO')", "SELECT nom_his FROM TbHis", 1, "X",
         "PAGAMENTO"},
        {"accountants, code", [] { return new TForCtd; }, sistemaPasta,
         "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (1, 'MARIA')", "SELECT cod_ctd FROM TbCtd", 0, "7", "1"},
        {"accountants, name", [] { return new TForCtd; }, sistemaPasta,
         "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (1, 'MARIA')", "SELECT nom_ctd FROM TbCtd", 1, "JOANA",
         "MARIA"},
        {"cost centres, code", [] { return new TForCent; }, DiretorioCentral,
         "INSERT INTO TbCen (cod_cen, nom_cen, dat_cen) VALUES ('C1', 'ADM', '2024-01-02')", "SELECT cod_cen FROM TbCen", 0, "Z", "C1"},
        {"bank accounts, name", [] { return new TForBan; }, DiretorioCentral,
         "INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'UM', 1, 'C')",
         "SELECT nom_ban FROM TbBan", 1, "OUTRO", "UM"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.janela);
        // The insert must report exactly one affected row, or the case stops before any window
        // opens.
        ASSERT_EQ(testsupport::executaSql(c.pasta, c.insere), 1);
        // A QPointer becomes null if the window is destroyed earlier, so the delete below then
        // does nothing.
        QPointer<TCadastroBase> janela = c.cria();
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
        digitaNaGrade(*janela, c.coluna, c.digitado);
        // Alterar must put the window in mode 'a' so that Ok goes through the save path with
        // whatever the grid might have taken.
        janela->BtAlterar->click();
        ASSERT_EQ(janela->Modo, u'a');
        janela->BtOk->click();
        QCoreApplication::processEvents();
        // The stray keys must reach neither the stored row nor the cell the grid shows.
        EXPECT_EQ(testsupport::valorSql(c.pasta, c.consulta).toString(), c.guardado);
        EXPECT_EQ(celulaAtual(*janela, c.coluna), c.guardado);
        // Saving an unchanged row must raise no message.
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_NE(janela->Modo, u'a') << "saved";
        janela->BtSair->click();
        janela->close();
        delete janela;
        mensagens.clear();
        // The table name is the last word of the query, so "SELECT cod_his FROM TbHis" gives
        // "TbHis".
        const QString tabela = QString::fromLatin1(c.consulta).section(' ', -1);
        // Emptying the table matters because the two history cases, and the two accountant cases,
        // insert the same key.
        testsupport::executaSql(c.pasta, "DELETE FROM " + tabela);
    }
}

} // namespace
