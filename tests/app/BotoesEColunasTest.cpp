// The windows' furniture as the operator meets it: the buttons of the right
// column top to bottom, the grid columns that are centred, and the banks'
// Listar on an empty table.

#include "tests/app/ComJanelaPrincipal.h"

#include "app/Programa.h"
#include "core/Acesso.h"
#include "core/ui/CadastroBase.h"
#include "core/ui/UniPri.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

class BotoesEColunasTest : public ComJanelaPrincipal {
protected:
    // The captions of the buttons in the column of `primeiro`, top to bottom.
    static QStringList colunaDeBotoes(QPushButton* primeiro) {
        QList<QPushButton*> botoes;
        for (QPushButton* b : primeiro->parentWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            if (b->isVisibleTo(b->window()) && b->x() == primeiro->x())
                botoes << b;
        std::sort(botoes.begin(), botoes.end(), [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
        QStringList legendas;
        for (QPushButton* b : botoes)
            legendas << b->text();
        return legendas;
    }
    // The titles of the grid's centred columns.
    static QStringList colunasCentradas(TCadastroBase* janela) {
        QStringList titulos;
        for (const ui::GridModel::Column& c : janela->DBGrid1->gridModel()->columns())
            if (c.alignment & Qt::AlignHCenter)
                titulos << c.title;
        return titulos;
    }

};

TEST_F(BotoesEColunasTest, BotoesDeCimaParaBaixoEColunasCentradas) {
    const QStringList frame = {"&Incluir", "&Alterar", "&Excluir", "&Listar", "Locali&zar", "&Ok", "&Sair"};
    struct Caso {
        const char* classe;
        QStringList botoes;
        QStringList centradas;
    };
    const Caso casos[] = {
        {"TForHis", frame, {}},
        {"TForEmp",
         {"&Incluir", "&Alterar", "&Excluir", "Sele&cionar", "&Listar", "&Ok", "Locali&zar", "&Sair"},
         {}},
        {"TForCli", {"&Incluir", "&Alterar", "&Excluir", "&Listar", "&Ok", "Locali&zar", "&Sair"}, {}},
        {"TForLot",
         {"&Incluir", "&Alterar", "&Excluir", "Selecio&nar", "&Fechar", "En&cerrar", "&Recuperar", "&Listar", "&OK",
          "Locali&zar", "&Sair"},
         {"Status"}},
        {"TForEnc",
         {"&Incluir", "&Alterar", "&Excluir", "&Listar", "&Ok", "Locali&zar", "&Sair"},
         {"Início", "Final", "Data Lançamento", "Tipo Plano"}},
        {"TForPla", frame, {"DV"}},
        {"TForReD", frame, {"D / C", "E / S"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.classe);
        auto* janela = qobject_cast<TCadastroBase*>(abre(c.classe));
        ASSERT_NE(janela, nullptr);
        EXPECT_EQ(colunaDeBotoes(janela->BtIncluir).join(" | ").toStdString(), c.botoes.join(" | ").toStdString());
        EXPECT_EQ(colunasCentradas(janela).join(" | ").toStdString(), c.centradas.join(" | ").toStdString());
        fecha(janela);
    }
}

// The closings' number stands on the left of its column, as the dates and
// the group beside it read, not on the right as other numbers do.
TEST_F(BotoesEColunasTest, NumeroDoEncerramentoAEsquerda) {
    testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbEnc (NUM_ENC, GRU_ENC) VALUES (7, '1')");
    auto* janela = qobject_cast<TCadastroBase*>(abre("TForEnc"));
    ASSERT_NE(janela, nullptr);
    QAbstractItemModel* modelo = janela->DBGrid1->model();
    ASSERT_GT(modelo->rowCount(), 0);
    ASSERT_EQ(modelo->headerData(0, Qt::Horizontal).toString(), "Número");
    EXPECT_EQ(modelo->index(0, 0).data().toString(), "7");
    EXPECT_EQ(modelo->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    fecha(janela);
}

// The banks' Listar on an empty table says so without asking the access; with
// rows it asks it.
TEST_F(BotoesEColunasTest, ListarDosBancosVazioNaoPedeAcesso) {
    QList<QPair<int, QString>> pedidos;
    DefineLiberacaoAcesso([&](int op, const QString& modulo) {
        pedidos.append({op, modulo});
        return false;
    });
    auto* janela = qobject_cast<TCadastroBase*>(abre("TForBan"));
    ASSERT_NE(janela, nullptr);
    NivelOperador = 3;
    janela->BtListar->click();
    EXPECT_EQ(mensagens.texts(), QStringList{"Não há bancos para listar!"});
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_FALSE(janela->BtListar->isChecked());

    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban) VALUES (1, 'BANCO', 1)");
    janela->tabela().refresh();
    mensagens.clear();
    janela->BtListar->click();
    EXPECT_EQ(pedidos, (QList<QPair<int, QString>>{{4, QStringLiteral("LIS_BAN")}}));
    EXPECT_FALSE(mensagens.texts().contains("Não há bancos para listar!"));
    fecha(janela);
}

} // namespace
