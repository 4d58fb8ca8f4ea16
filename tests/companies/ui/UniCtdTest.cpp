// The accountants' window on the registry frame: automatic codes, the CPF
// checked at every save, the deletion refused while a company names the
// accountant.
#include "companies/ui/UniCtd.h"

#include "companies/Qualificacoes.h"

#include "JanelaCadastro.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture for the accountants' window: each test opens a fresh `TForCtd` and checks the rows it
// writes by querying the system database directly, not through the window's own table.
class UniCtdTest : public JanelaCadastro {
protected:
    // `processEvents` lets the work queued by `show()` run, so `TabelasAbertas` is read only after
    // the window has opened its tables.
    void abre() {
        janela = new TForCtd;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    // Buttons are found by object name `BtCtd<n>`; as the tests use them, 1 starts an insert
    // (`Modo` 'i'), 2 an alteration ('a'), 3 a deletion, 5 saves and 7 returns to browse.
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtCtd%1").arg(n)); }
    // Returns the first column of the first row, or a null `QVariant` when the query yields no
    // row.
    QVariant sistemaValor(const QString& texto) {
        db::Query q;
        q.setDatabaseName(sistema());
        q.setSql(texto);
        q.open();
        return q.eof() ? QVariant() : q.field(0).value();
    }
    // The mask is set before the text so the CPF is read through "999999999-99"; an empty `cpf`
    // leaves the field blank, which the save stores as NULL.
    void preenche(const QString& nome, const QString& cpf) {
        janela->Ed_Nome->setText(nome);
        janela->Ed_Cpf->setEditMask("999999999-99");
        janela->Ed_Cpf->setText(cpf);
    }
    // A `QPointer`, so it reads null once the window is destroyed.
    QPointer<TForCtd> janela;
};

// Two saves in a row, with no code typed, number the accountants 1 and 2; the card stays in insert
// mode between them.
TEST_F(UniCtdTest, CodigosAutomaticosECpfNaGravacao) {
    abre();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    preenche("MARIA CONTADORA", "529982247-25");
    janela->CbAssinRepres->setCurrentIndex(QualificacoesAssinante().indexOf("900-Contabilista"));
    bt(5)->click();
    preenche("JOAO", "");
    bt(5)->click();
    EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbCtd").toInt(), 2);
    EXPECT_EQ(sistemaValor("SELECT cpf_ctd FROM TbCtd WHERE cod_ctd = 1").toString(), "529982247-25");
    // The qualification chosen by its list text is stored as the number 15.
    EXPECT_EQ(sistemaValor("SELECT tqa_ctd FROM TbCtd WHERE cod_ctd = 1").toInt(), 15);
    EXPECT_EQ(sistemaValor("SELECT nom_ctd FROM TbCtd WHERE cod_ctd = 2").toString(), "JOAO");
    EXPECT_TRUE(sistemaValor("SELECT cpf_ctd FROM TbCtd WHERE cod_ctd = 2").isNull());

    // A partly typed CPF, and one with wrong check digits, are refused at the
    // save itself: nothing written.
    for (const char* cpf : {"52998", "529982247-26"}) {
        // Cleared each round so `lastText` is the message of this save only.
        mensagens.clear();
        preenche("PEDRO", cpf);
        bt(5)->click();
        EXPECT_EQ(mensagens.lastText(), "C.P.F. inválido!") << cpf;
    }
    // Both refusals leave the row count at 2 and the table out of edit mode.
    EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbCtd").toInt(), 2);
    EXPECT_EQ(janela->tabela().state(), db::State::Browse);
}

TEST_F(UniCtdTest, ExclusaoRecusadaEnquantoUmaEmpresaONomeia) {
    abre();
    bt(1)->click();
    preenche("MARIA", "");
    bt(5)->click();
    preenche("JOAO", "");
    bt(5)->click();
    bt(7)->click(); // back to browse
    // Refreshed so company 1 is found and edited as it is now, then pointed at accountant 2 to
    // make that accountant undeletable.
    TabPadroes->TbEmp.refresh();
    ASSERT_TRUE(TabPadroes->TbEmp.locate("cod_emp", {1}));
    ASSERT_EQ(TabPadroes->TbEmp.edit(), db::EditResult::Granted);
    TabPadroes->TbEmp.field("ctd_emp").setInteger(2);
    ASSERT_TRUE(TabPadroes->TbEmp.post());

    ASSERT_TRUE(janela->tabela().locate("cod_ctd", {2}));
    // The scripted Yes answers the deletion's confirmation, so the refusal comes from the company
    // link, not from the operator.
    mensagens.expect(msg::Answer::Yes);
    bt(3)->click();
    EXPECT_TRUE(mensagens.lastText().contains("não pode ser excluído")) << mensagens.lastText().toStdString();
    EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbCtd").toInt(), 2);
    // `ass_opr`, which reads 1 while a row is being altered, stays 0 after the refused deletion.
    EXPECT_EQ(sistemaValor("SELECT ass_opr FROM TbCtd WHERE cod_ctd = 2").toInt(), 0);

    // Accountant 1 is named by no company, so the same steps delete it and leave only code 2.
    ASSERT_TRUE(janela->tabela().locate("cod_ctd", {1}));
    mensagens.expect(msg::Answer::Yes);
    bt(3)->click();
    EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbCtd").toInt(), 1);
    EXPECT_EQ(sistemaValor("SELECT cod_ctd FROM TbCtd").toInt(), 2);
}

TEST_F(UniCtdTest, AlteracaoMostraEGravaOCartao) {
    abre();
    bt(1)->click();
    preenche("MARIA", "529982247-25");
    janela->Ed_Fone->setText("(11)3333-4444");
    bt(5)->click();
    bt(7)->click();
    janela->tabela().first();
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_EQ(janela->Ed_Codigo->text(), "1");
    EXPECT_EQ(janela->Ed_Cpf->text(), "529982247-25");
    EXPECT_EQ(janela->Ed_Fone->text(), "(11)3333-4444");
    // Entering the alteration marks the row with `ass_opr` = 1; the save below clears it back to
    // 0.
    EXPECT_EQ(sistemaValor("SELECT ass_opr FROM TbCtd WHERE cod_ctd = 1").toInt(), 1);
    janela->Ed_Nome->setText("MARIA DA SILVA");
    bt(5)->click();
    EXPECT_EQ(sistemaValor("SELECT nom_ctd FROM TbCtd WHERE cod_ctd = 1").toString(), "MARIA DA SILVA");
    EXPECT_EQ(sistemaValor("SELECT ass_opr FROM TbCtd WHERE cod_ctd = 1").toInt(), 0);
    EXPECT_NE(janela->Modo, u'a');
}

} // namespace

namespace {

// Showing the grid page puts the accountants back in code order, whatever
// index a search left the table on.
TEST_F(UniCtdTest, GradeVoltaAOrdemDosCodigos) {
    abre();
    janela->tabela().setIndexFieldNames("nom_ctd");
    // Showing the card and then the grid is what makes the window reset the index.
    janela->Pagina->setCurrentWidget(janela->Ficha);
    janela->Pagina->setCurrentWidget(janela->Tabela);
    EXPECT_EQ(janela->tabela().indexFieldNames().toLower(), "cod_ctd");
}

// Page Down saves only from the fields that give it the save: the phone,
// the state, the office, the e-mail, the office's CRC and the signer's
// qualification take no Page Down; the name does save.
TEST_F(UniCtdTest, PageDownSoOndeGrava) {
    // The window is made active so that `setFocus` takes effect and the key presses reach the
    // focused field.
    abre();
    QApplication::setActiveWindow(janela);
    janela->activateWindow();
    QCoreApplication::processEvents();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    janela->Ed_Nome->setText("CONTADOR");
    for (const char* nome : {"Ed_Fone", "Ed_Uf", "ed_Escritorio", "Ed_Email", "ed_Cre", "CbAssinRepres"}) {
        auto* campo = janela->findChild<QWidget*>(nome);
        ASSERT_NE(campo, nullptr) << nome;
        campo->setFocus();
        QCoreApplication::processEvents();
        // Checked so that Page Down is known to go to this field and not to some other widget.
        ASSERT_EQ(QApplication::focusWidget(), campo) << nome;
        QTest::keyClick(campo, Qt::Key_PageDown);
        EXPECT_EQ(janela->Modo, u'i') << nome;
        EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbCtd").toInt(), 0) << nome;
    }
    janela->Ed_Nome->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(janela->Ed_Nome, Qt::Key_PageDown);
    // The messages are joined into the failure text to show what stopped the save.
    EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbCtd").toInt(), 1) << mensagens.texts().join("|").toStdString();
}

} // namespace
