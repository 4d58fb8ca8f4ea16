// What every registry window of the accounting registries shares: opened
// through the program's window table, its sort menu built from its table's
// indexes, and its listing a PDF of the table's codes and names.
#include "companies/ui/Cadastros.h"

#include "JanelaCadastro.h"
#include "core/ui/CadastroBase.h"
#include "core/ui/UniPri.h"

#include <QMenu>
#include <QPushButton>

namespace {

// The fixture adds nothing to JanelaCadastro; each case below gets its folders, message capture
// and helpers from it.
class CadastrosTest : public JanelaCadastro {};

TEST_F(CadastrosTest, ListagemEMenuDeOrdenacaoDeCadaJanela) {
    // `classe` is the name looked up in the window table, and `botoes` is the prefix of the
    // window's button names; the listing button is that prefix followed by "4".
    struct Caso {
        const char* classe;
        const char* botoes;
        const char* pasta; // "c" central folder, "s" system folder
        const char* insercao;
        int itensOrdenacao; // 0: the window has no sort menu
        const char* codigo;
        const char* nome;
    };
    // Each case's row is inserted before its window opens, so the listing it prints must contain
    // that row's code and name.
    const Caso casos[] = {
        {"TForHis", "BtHis", "c", "INSERT INTO TbHis (cod_his, nom_his) VALUES (91, 'HISTORICO LISTADO')", 2, "91",
         "HISTORICO LISTADO"},
        {"TForCent", "BtCen", "c", "INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('CC9', 'CENTRO LISTADO')", 2, "CC9",
         "CENTRO LISTADO"},
        {"TForCtd", "BtCtd", "s", "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (93, 'CONTADOR LISTADO')", 0, "93",
         "CONTADOR LISTADO"},
        {"TForBan", "BtBan", "c", "INSERT INTO TbBan (cod_ban, nom_ban, num_ban) VALUES (94, 'BANCO LISTADO', 1)", 2,
         "94", "BANCO LISTADO"},
        {"TForReD", "BtReD", "c", "INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (95, 'ITEM LISTADO')", 2, "95",
         "ITEM LISTADO"},
    };
    usaPelmora();
    // Registration must come before JanelaRegistrada and CriaJanela, which look windows up by
    // class name.
    RegistraJanelasCadastros();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.classe);
        ASSERT_TRUE(JanelaRegistrada(c.classe));
        db::Query q;
        q.setDatabaseName(QString(c.pasta) == "s" ? sistema() : DiretorioCentral);
        q.setSql(c.insercao);
        q.exec();
        // qobject_cast yields null if the created window is not a TCadastroBase, and the assertion
        // below stops the case there.
        auto* janela = qobject_cast<TCadastroBase*>(CriaJanela(c.classe));
        ASSERT_NE(janela, nullptr);
        janela->show();
        // Processing events lets the work triggered by showing the window run before
        // TabelasAbertas is checked.
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
        int itens = 0;
        // Only actions with an object name count as sort entries; unnamed actions in the menu are
        // not counted.
        for (QAction* a : janela->Idx_Menu->actions())
            if (!a->objectName().isEmpty())
                ++itens;
        EXPECT_EQ(itens, c.itensOrdenacao);
        if (c.itensOrdenacao > 0) {
            // When a window has a sort menu, it has exactly one entry per index defined on its
            // table.
            EXPECT_EQ(itens, janela->tabela().indexDefs().size());
        }
        // Clearing messages here means a failed listing reports only the messages from this case.
        mensagens.clear();
        janela->findChild<QPushButton*>(QString(c.botoes) + "4")->click();
        const QStringList textos = listagens();
        ASSERT_FALSE(textos.isEmpty()) << mensagens.texts().join("|").toStdString();
        // The last listing is the one this click just produced.
        EXPECT_TRUE(textos.last().contains(c.codigo)) << textos.last().toStdString();
        EXPECT_TRUE(textos.last().contains(c.nome)) << textos.last().toStdString();
        janela->close();
        // Posted deferred deletes run now, so the closed window is destroyed before the next case
        // opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removing the listings folder means the next case's listagens() cannot find this case's
        // PDF.
        QDir(pasta.file("listagens")).removeRecursively();
    }
    // Windows are removed only after every case has run, because each case's window is created
    // from the table.
    for (const Caso& c : casos)
        RemoveJanela(c.classe);
}

} // namespace
