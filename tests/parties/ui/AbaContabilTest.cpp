// The accounting page of the client and supplier cards: what a typed account
// or history resolves to, what is held and shown, and the page's keys.
#include "parties/ui/AbaContabil.h"

#include "core/CodigosConta.h"
#include "SeletorFalso.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "platform/ui/FieldEntry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

class AbaContabilTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.1.00', 10, 'DISPONIVEL')");
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.1.02', 12, 'BANCO DO BRASIL')");
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.1.03', 13, 'BANCO OUTRO')");
        sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (4, 'PAGAMENTO')");
        sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (5, 'RECEBIMENTO')");
        ListaTabelas lista;
        TAbaContabil::AcrescentaTabelas(lista);
        ASSERT_TRUE(AbreTabelasForm("TESTEABA", lista));
        seletor.instala();
    }
    void TearDown() override {
        aba.reset();
        FechaTabelasForm("TESTEABA");
        JanelaCadastro::TearDown();
    }
    void abre(TAbaContabil::Dono dono) {
        aba = std::make_unique<TAbaContabil>(dono);
        aba->show();
        aba->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(aba.get()));
        aba->Habilita(true);
    }
    // Types `texto` into the field (focused) and presses Enter.
    void digita(QLineEdit* campo, const QString& texto) {
        ui::enterField(campo);
        campo->setText(texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    QString mostra(int reduzido, const char* nome) { return FormataReduzido(reduzido) + "  " + nome; }

    std::unique_ptr<TAbaContabil> aba;
    SeletorFalso seletor;
};

// A structural code, the reduced code as the company writes it and the full
// name resolve to the same held account and the same display; a part of a
// name goes through the picker; a synthetic account is refused.
TEST_F(AbaContabilTest, CodigoEstruturalReduzidoENomeDaoAMesmaConta) {
    abre(TAbaContabil::Dono::Fornecedor);
    QLineEdit* campo = aba->CampoConta(3);
    const QString casos[] = {"1.1.02", FormataReduzido(12), "BANCO DO BRASIL", " 1.1.02 "};
    for (const QString& texto : casos) {
        aba->Limpa();
        digita(campo, texto);
        EXPECT_EQ(aba->Contas().conta[3], "1.1.02") << texto.toStdString();
        EXPECT_EQ(campo->text(), mostra(12, "BANCO DO BRASIL")) << texto.toStdString();
        EXPECT_TRUE(aba->CampoHistorico(3)->hasFocus());
    }
    EXPECT_TRUE(seletor.titulos.isEmpty());

    seletor.escolha = "1.1.03";
    digita(campo, "BANCO");
    EXPECT_EQ(seletor.titulos, QStringList{"Seleção de Conta"});
    EXPECT_EQ(aba->Contas().conta[3], "1.1.03");
    EXPECT_EQ(campo->text(), mostra(13, "BANCO OUTRO"));

    // Entering the field shows the held code, all selected.
    ui::enterField(aba->CampoHistorico(3));
    ui::enterField(campo);
    EXPECT_EQ(campo->text(), "1.1.03");
    EXPECT_EQ(campo->selectedText(), "1.1.03");

    seletor.escolha.clear();
    mensagens.clear();
    digita(campo, "1.1.00");
    EXPECT_EQ(mensagens.texts().value(0), "Não é possível lançar em contas sintéticas!");
    EXPECT_EQ(aba->Contas().conta[3], "");
    EXPECT_EQ(campo->text(), "");
}

// What is held is what was loaded until a field is confirmed: a stored code
// missing from the chart shows bare and comes back unchanged; a history shows
// its name, or nothing; emptied fields hold empty and 0.
TEST_F(AbaContabilTest, CarregaMostraEEsvazia) {
    abre(TAbaContabil::Dono::Fornecedor);
    ContasParte c;
    c.conta[0] = "9.9.99";
    c.conta[1] = "1.1.02";
    c.historico[0] = 4;
    c.historico[1] = 77;
    aba->Carrega(c);
    EXPECT_EQ(aba->CampoConta(0)->text(), "9.9.99");
    EXPECT_EQ(aba->CampoConta(1)->text(), mostra(12, "BANCO DO BRASIL"));
    EXPECT_EQ(aba->CampoHistorico(0)->text(), "PAGAMENTO");
    EXPECT_EQ(aba->CampoHistorico(1)->text(), "");
    EXPECT_EQ(aba->Contas(), c);

    digita(aba->CampoConta(1), "");
    digita(aba->CampoHistorico(0), "");
    EXPECT_EQ(aba->Contas().conta[1], "");
    EXPECT_EQ(aba->Contas().historico[0], 0);
    EXPECT_EQ(aba->Contas().conta[0], "9.9.99");
    EXPECT_EQ(aba->Contas().historico[1], 77);

    digita(aba->CampoHistorico(2), "RECEB");
    EXPECT_EQ(aba->Contas().historico[2], 5);
    EXPECT_EQ(aba->CampoHistorico(2)->text(), "RECEBIMENTO");
    digita(aba->CampoHistorico(2), "4");
    EXPECT_EQ(aba->Contas().historico[2], 4);
    EXPECT_TRUE(aba->CampoConta(3)->hasFocus());

    aba->Limpa();
    EXPECT_EQ(aba->Contas(), ContasParte{});
    EXPECT_EQ(aba->CampoConta(0)->text(), "");
}

// The page's keys: the last history resolves (even empty, through the
// picker) and leaves the page; Page Down asks for the save; Up stays in the
// provision and write-off accounts (and the client's normal account), and
// the page's first field has no field before it to go to.
TEST_F(AbaContabilTest, TeclasDaPagina) {
    for (auto dono : {TAbaContabil::Dono::Fornecedor, TAbaContabil::Dono::Cliente}) {
        abre(dono);
        QSignalSpy sai(aba.get(), &TAbaContabil::SaiDaPagina);
        QSignalSpy grava(aba.get(), &TAbaContabil::PedeGravar);
        seletor.titulos.clear();
        ui::enterField(aba->CampoHistorico(7));
        QTest::keyClick(aba->CampoHistorico(7), Qt::Key_Return);
        EXPECT_EQ(sai.count(), 1);
        EXPECT_EQ(seletor.titulos, QStringList{"Seleciona Históricos"});
        EXPECT_EQ(aba->Contas().historico[7], 0);
        QTest::keyClick(aba->CampoConta(5), Qt::Key_PageDown);
        EXPECT_EQ(grava.count(), 1);

        struct Caso {
            QLineEdit* campo;
            bool fica;
        };
        const bool cliente = dono == TAbaContabil::Dono::Cliente;
        const Caso casos[] = {{aba->CampoConta(0), true},     {aba->CampoConta(1), true},
                              {aba->CampoConta(2), true},     {aba->CampoConta(3), false},
                              {aba->CampoHistorico(1), false}};
        for (const Caso& c : casos) {
            ui::enterField(c.campo);
            QTest::keyClick(c.campo, Qt::Key_Up);
            EXPECT_EQ(c.campo->hasFocus(), c.fica) << c.campo->objectName().toStdString();
        }
        EXPECT_EQ(aba->BotaoPlano(0) != nullptr, cliente);
        aba.reset();
    }
}

// The client's chart buttons ask for an account of their kind; the code the
// chart window hands back is only text until Enter resolves it.
TEST_F(AbaContabilTest, BotoesDoPlanoEContaPedida) {
    abre(TAbaContabil::Dono::Cliente);
    QSignalSpy pede(aba.get(), &TAbaContabil::PedeConta);
    aba->BotaoPlano(2)->click();
    aba->BotaoPlano(7)->click();
    ASSERT_EQ(pede.count(), 2);
    EXPECT_EQ(pede[0][0].toInt(), 3);
    EXPECT_EQ(pede[1][0].toInt(), 8);
    EXPECT_EQ(aba->BotaoPlano(2)->text(), "&B");

    aba->MostraContaPedida(3, "1.1.02");
    aba->MostraContaPedida(7, "1.1.03"); // retention kinds are never handed back
    EXPECT_EQ(aba->CampoConta(2)->text(), "1.1.02");
    EXPECT_EQ(aba->CampoConta(6)->text(), "");
    EXPECT_EQ(aba->Contas().conta[2], "");
    ui::enterField(aba->CampoConta(2));
    QTest::keyClick(aba->CampoConta(2), Qt::Key_Return);
    EXPECT_EQ(aba->Contas().conta[2], "1.1.02");
    EXPECT_EQ(aba->CampoConta(2)->text(), mostra(12, "BANCO DO BRASIL"));

    aba->Habilita(false);
    EXPECT_FALSE(aba->BotaoPlano(0)->isEnabled());
    EXPECT_FALSE(aba->CampoConta(0)->isEnabled());
}

} // namespace
