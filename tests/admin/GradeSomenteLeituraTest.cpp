// The operators' grid lists the operators and takes no typing: a code typed
// into the "Código" cell by mistake, then Alterar and Ok, leaves the
// operator's code as it was (the card has no code field), so the operator at
// work keeps his code, his level and his backups.
#include "admin/ui/UniOpr.h"

#include "JanelaAdministracao.h"
#include "tests/companies/ui/GradeDigitada.h"
#include "platform/ui/DB3DGrid.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class GradeOperadoresTest : public JanelaAdministracao {};

TEST_F(GradeOperadoresTest, CodigoDigitadoNaGradeNaoEGravado) {
    // Shown on its own, as the operator sees it (the main window's first
    // activation would ask for a login).
    auto* w = new TForOpr;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(w->TabelasAbertas);
    w->BtIncluir->click();
    ASSERT_EQ(w->Modo, u'i');
    w->Ed_Nome->setText("RESTRITO");
    w->Ed_Departamento->setText("FISCAL");
    w->Ed_Senha->setText("SENHA");
    w->Ed_Nivel->setText("0");
    w->BtOk->click();
    w->BtSair->click(); // the card stays ready for the next operator
    ASSERT_EQ(opr(2, "nom_opr").toString(), "RESTRITO") << mensagens.texts().join("|").toStdString();
    mensagens.clear();

    struct Caso {
        int codigo;
        const char* digitado;
        const char* nome;
    };
    const Caso casos[] = {{2, "9", "RESTRITO"}, {1, "7", "ZUVARU"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(w->tabela().locate("cod_opr", {c.codigo}));
        w->DBGrid1->gridModel()->syncFromCursor();
        digitaNaGrade(*w, 0, c.digitado);
        w->BtAlterar->click();
        ASSERT_EQ(w->Modo, u'a');
        w->Ed_Senha->setText("SENHA");
        w->BtOk->click();
        QCoreApplication::processEvents();
        EXPECT_NE(w->Modo, u'a') << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(opr(c.codigo, "nom_opr").toString(), c.nome);
        EXPECT_FALSE(opr(QString(c.digitado).toInt(), "nom_opr").isValid());
        ASSERT_TRUE(w->tabela().locate("cod_opr", {c.codigo}));
        w->DBGrid1->gridModel()->syncFromCursor();
        EXPECT_EQ(celulaAtual(*w, 0), QString::number(c.codigo));
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    }
    EXPECT_EQ(CodigoOperador, 1);
    w->close();
}

} // namespace
