// The journal-entry window: its layout by company configuration, an entry
// typed from the keyboard alone and saved with Page Down, the counter-entry
// grid's loading and deletion mark.
#include "entries/ui/UniLan.h"
#include "entries/ui/UniFilter.h"
#include "entries/ui/UniLot.h"

#include "core/Ligacoes.h"
#include "core/Presenca.h"
#include "core/Procura.h"
#include "entries/Totais.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/ui/JanelaCadastro.h"

#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

class UniLanTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        conta("1.1.01", 101, "CAIXA");
        conta("2.1.01", 201, "FORNECEDORES");
        conta("3.1.01", 301, "RECEITAS");
    }
    // An entry of 15/03/2024 from 1.1.01 to 2.1.01, saved through the service.
    void lancamento(const char* valor) {
        CartaoLancamento c;
        c.data = QDate(2024, 3, 15);
        Money::parseTyped(valor, c.valor);
        c.contaFiscalDebito = "1.1.01";
        c.contaFiscalCredito = "2.1.01";
        ASSERT_TRUE(ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c).gravado());
    }
    void conta(const QString& codigo, int reduzido, const QString& nome) {
        ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES (:P0, :P1, :P2, 'A')",
                         {codigo, reduzido, nome}));
    }
    void configura(std::initializer_list<std::pair<int, QChar>> posicoes) {
        ConfiguracaoEmpresa cfg(TabPadroes->TbEmp.field("cfg_emp").asString());
        for (const auto& [p, c] : posicoes)
            cfg.defineCaractere(p, c);
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
    }
    void abre() {
        janela = new TForLan;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    // Keys as an operator types them: each to the widget that has the focus.
    void tecla(int key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClick(foco, Qt::Key(key), mod);
    }
    void digita(const QString& texto) {
        for (const QChar c : texto) {
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr) << texto.toStdString();
            QTest::keyClicks(foco, QString(c));
        }
    }
    void campo(const QString& texto) {
        digita(texto);
        tecla(Qt::Key_Return);
    }
    // From a counter-entry's value cell: the credit account 201, the rest
    // of the row passed with Enter, and the empty row that follows saves.
    void creditaEGrava() {
        tecla(Qt::Key_Return); // debit fiscal
        tecla(Qt::Key_Return); // debit managerial
        campo("201");
        tecla(Qt::Key_Return); // credit managerial
        tecla(Qt::Key_Return); // history
        tecla(Qt::Key_Return); // variable history: a new row
        tecla(Qt::Key_Return); // the empty row's date: saved
    }
    // A new card of 15/03/2024 typed from the keyboard up to its value: the
    // focus then on the debit account.
    void fichaNova(const QString& valor = "10,00") {
        abre();
        janela->activateWindow();
        janela->BtIncluir->click();
        ASSERT_EQ(foco(), "Ed_Data");
        campo("15032024");
        tecla(Qt::Key_Return); // the income/expense item
        campo(valor);
    }
    // A new card debiting 1.1.01, typed on to the first date of the
    // counter-entry grid.
    void fichaAteAGrade() {
        fichaNova();
        campo("101");
        tecla(Qt::Key_Return); // credit
        tecla(Qt::Key_Return); // history
        tecla(Qt::Key_Return); // memo
        tecla(Qt::Key_Return); // the second Enter: on to the grid
        ASSERT_EQ(foco(), "GradeLan");
    }
    QString foco() const {
        QWidget* w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }
    // An entry of 15/03/2024 from 1.1.01 to 2.1.01, saved by the entries service.
    void lancamento(const QString& valor, const QString& historico = {}) {
        CartaoLancamento c;
        c.data = QDate(2024, 3, 15);
        Money::parseTyped(valor, c.valor);
        c.contaFiscalDebito = "1.1.01";
        c.contaFiscalCredito = "2.1.01";
        c.historicoVariavelDebito = historico;
        ASSERT_TRUE(ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c).gravado())
            << mensagens.texts().join("|").toStdString();
    }
    QVariant empresaValor(const QString& texto) {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql(texto);
        q.open();
        return q.eof() ? QVariant() : q.field(0).value();
    }
    QStringList diario() {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("SELECT NUM_LCT, VAL_LCT, CFD_LCT, CFC_LCT, VIN_LCT FROM TbLct ORDER BY NUM_LCT");
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << QString("%1 %2 D=%3 C=%4 V=%5")
                     .arg(q.field(0).asInteger())
                     .arg(q.field(1).asMoney().format())
                     .arg(q.field(2).asString().trimmed(), q.field(3).asString().trimmed())
                     .arg(q.field(4).asInteger());
        return r;
    }

    // Leaves the focused field (or grid cell) as the operator would.
    void deixa(const QString& modo, QWidget* outro) {
        if (modo == "Enter")
            tecla(Qt::Key_Return);
        else if (modo == "Tab")
            tecla(Qt::Key_Tab);
        else if (modo == "Down")
            tecla(Qt::Key_Down);
        else if (modo == "Up")
            tecla(Qt::Key_Up);
        else if (modo == "mouse")
            QTest::mouseClick(outro, Qt::LeftButton);
        else if (modo == "PageDown")
            tecla(Qt::Key_PageDown);
        else if (modo == "Ok")
            QTest::mouseClick(janela->BtOk, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The journal's rows after the first `desde`, without their numbers:
    // "value D=.. C=.." and " vinculado" for a counter-entry.
    QStringList novos(int desde) {
        QStringList r;
        for (const QString& l : diario().mid(desde)) {
            QString t = l.section(' ', 1);
            const bool vinculado = !t.endsWith(" V=0");
            t = t.section(" V=", 0, 0);
            r << (vinculado ? t + " vinculado" : t);
        }
        return r;
    }
    void fecha() {
        if (janela) {
            janela->Sair();
            janela->close();
            QCoreApplication::processEvents();
            delete janela.data();
        }
    }

    QPointer<TForLan> janela;
};

// The card's page and the fields shown follow the same settings; the
// counter-entry grid gains the date and cost-centre columns.
TEST_F(UniLanTest, CartaoSegueAConfiguracao) {
    struct Caso {
        QChar dupla, gerencial, custos, datas, totais;
        const char* pagina;
        int colunasGrade;
    };
    const Caso casos[] = {
        {'N', 'N', 'N', 'N', 'N', "Simples", 11},
        {'S', 'S', 'S', 'S', 'S', "Dupla", 15},
        {'S', 'N', 'S', 'N', 'S', "Dupla", 13},
    };
    for (const Caso& c : casos) {
        configura({{19, c.dupla}, {27, c.gerencial}, {46, c.custos}, {86, c.datas}, {20, c.totais}});
        abre();
        const QString id = QString("%1%2%3%4").arg(c.dupla).arg(c.gerencial).arg(c.custos).arg(c.datas);
        EXPECT_EQ(janela->NB_Paginas->currentWidget()->objectName(), c.pagina) << id.toStdString();
        EXPECT_EQ(janela->GradeLan->columnCount(), c.colunasGrade) << id.toStdString();
        const int p = c.dupla == u'S' ? 1 : 0;
        EXPECT_EQ(!janela->Debito[p].CG->isHidden(), c.gerencial == u'S') << id.toStdString();
        EXPECT_EQ(!janela->Debito[p].CC->isHidden(), c.custos == u'S') << id.toStdString();
        EXPECT_EQ(!janela->Ed_DataVenc->isHidden(), c.datas == u'S') << id.toStdString();
        EXPECT_EQ(!janela->GB_Totais->isHidden(), c.totais == u'S') << id.toStdString();
        EXPECT_EQ(janela->Credito[p].HP != nullptr, c.dupla == u'S') << id.toStdString();
        EXPECT_FALSE(janela->BtOk->isEnabled()); // browsing: nothing to save
        EXPECT_FALSE(janela->Ed_Data->isEnabled());
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An operator types an entry with two counter-entries without the mouse and
// saves it with Page Down: three rows, numbered and linked, and the totals.
TEST_F(UniLanTest, LancamentoDigitadoSoPeloTeclado) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}});
    abre();
    janela->activateWindow();
    ui::enterField(janela->DBGrid1);
    tecla(Qt::Key_Insert); // the grid's Incluir
    ASSERT_EQ(janela->Modo, u'i');
    ASSERT_EQ(foco(), "Ed_Data");
    campo("15032024");
    EXPECT_EQ(foco(), "Ed_ReD");
    tecla(Qt::Key_Return);
    EXPECT_EQ(foco(), "Ed_Valor");
    campo("300,00");
    EXPECT_EQ(foco(), "Ed_CFD1");
    campo("101");
    EXPECT_EQ(janela->ContaFiscalDebito.trimmed(), "1.1.01");
    EXPECT_EQ(foco(), "Ed_CFC1");
    tecla(Qt::Key_Return);
    EXPECT_EQ(foco(), "Ed_HPD1");
    tecla(Qt::Key_Return);
    EXPECT_EQ(foco(), "Mem_HVD1");
    digita("VENDA");
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return); // a second Enter leaves the memo for the grid
    ASSERT_EQ(foco(), "GradeLan");
    const auto linha = [&](const QString& data, const QString& valor, const QString& credito,
                           const QString& hv) {
        campo(data);           // date
        tecla(Qt::Key_Return); // income/expense
        campo(valor);          // value
        tecla(Qt::Key_Return); // debit fiscal
        tecla(Qt::Key_Return); // debit managerial
        campo(credito);        // credit fiscal
        tecla(Qt::Key_Return); // credit managerial
        tecla(Qt::Key_Return); // standard history
        campo(hv);             // variable history: on to a new row
    };
    linha("15/03/2024", "100,00", "201", "PARTE A");
    linha("16/03/2024", "200,00", "301", "PARTE B");
    EXPECT_EQ(janela->GradeLan->rowCount(), 3);
    EXPECT_EQ(janela->Lb_TotalDebitos->text(), "300,00");
    EXPECT_EQ(janela->Lb_TotalCreditos->text(), "300,00");
    // Page Down inside the grid is the grid's own movement; Enter on the date
    // of the empty last row drops that row and saves.
    tecla(Qt::Key_Return);
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
    EXPECT_EQ(diario(), (QStringList{"1 300,00 D=1.1.01 C= V=0", "2 100,00 D= C=2.1.01 V=1",
                                     "3 200,00 D= C=3.1.01 V=1"}))
        << mensagens.texts().join("|").toStdString();
    const TotaisDaLinha t = LeTotais(DiretorioEmpresa, QString());
    EXPECT_EQ(t.debito.format(), "300,00");
    EXPECT_EQ(t.credito.format(), "300,00");
    EXPECT_EQ(janela->Ed_VDebito->text(), "300,00");
    EXPECT_EQ(janela->Ed_Diferenca->text(), "0,00");
    // Ready for the next entry.
    EXPECT_EQ(janela->Modo, u'i');
    EXPECT_EQ(foco(), "Ed_Data");
    EXPECT_EQ(janela->GradeLan->rowCount(), 1);
    EXPECT_EQ(empresaValor("SELECT HVD_LCT FROM TbLct WHERE NUM_LCT = 3").toString(), "PARTE B");
    EXPECT_EQ(empresaValor("SELECT HVD_LCT FROM TbLct WHERE NUM_LCT = 1").toString(), "VENDA");
    EXPECT_EQ(empresaValor("SELECT DAT_LCT FROM TbLct WHERE NUM_LCT = 1").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(empresaValor("SELECT DAT_LCT FROM TbLct WHERE NUM_LCT = 3").toDate(), QDate(2024, 3, 16));

    // The next entry, both sides on the card, saved with Page Down from a card field.
    campo("20032024");
    tecla(Qt::Key_Return);
    campo("50,00");
    campo("301");
    digita("201");
    tecla(Qt::Key_Return);
    EXPECT_EQ(foco(), "Ed_HPD1");
    tecla(Qt::Key_PageDown);
    EXPECT_EQ(diario().value(3), "4 50,00 D=3.1.01 C=2.1.01 V=0")
        << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(empresaValor("SELECT DAT_LCT FROM TbLct WHERE NUM_LCT = 4").toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(LeTotais(DiretorioEmpresa, QString()).debito.format(), "350,00");
    EXPECT_EQ(janela->Ed_VCredito->text(), "350,00");
    EXPECT_EQ(foco(), "Ed_Data");
}

// A counter-entry shows its main entry and its siblings, not itself; Ctrl+Del
// marks and unmarks a row, and a marked row leaves the sums.
TEST_F(UniLanTest, ContraPartidaMostraPrincipalEIrmas) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    CartaoLancamento c;
    c.data = QDate(2024, 3, 15);
    Money::parseTyped("300,00", c.valor);
    c.contaFiscalDebito = "1.1.01";
    for (const auto& [valor, conta] : {std::pair{"100,00", "2.1.01"}, std::pair{"200,00", "3.1.01"}}) {
        LinhaContraPartida g;
        g.data = QDate(2024, 3, 15);
        Money::parseTyped(valor, g.valor);
        g.contaFiscalCredito = conta;
        c.contraPartidas << g;
    }
    ASSERT_TRUE(ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c).gravado());
    abre();
    db::Table& lan = TabEmpresa->TbLan;
    lan.refresh();
    ASSERT_TRUE(lan.locate("num_lct", {2}));
    janela->LoadGets();
    ASSERT_EQ(janela->GradeLan->rowCount(), 2);
    EXPECT_EQ(janela->GradeLan->texto(0, 0), "1");
    EXPECT_EQ(janela->GradeLan->texto(1, 0), "3");
    EXPECT_EQ(janela->GradeLan->codigo(1, janela->ColunaDe(ColunaGrade::ContaFiscalCredito)), "3.1.01");
    EXPECT_EQ(janela->GradeLan->texto(1, janela->ColunaDe(ColunaGrade::ContaFiscalCredito)), "RECEITAS");

    // The main entry shows both counter-entries; Ctrl+Del marks while inserting or altering.
    ASSERT_TRUE(lan.locate("num_lct", {1}));
    janela->LoadGets();
    ASSERT_EQ(janela->GradeLan->rowCount(), 2);
    EXPECT_EQ(janela->Lb_TotalCreditos->text(), "300,00");
    janela->Modo = u'a';
    janela->GradeLan->setCurrentCell(1, 1);
    janela->MarcaExclusao();
    EXPECT_EQ(janela->GradeLan->texto(1, janela->ColunaDe(ColunaGrade::Excluir)), "*");
    EXPECT_EQ(janela->Lb_TotalCreditos->text(), "100,00");
    janela->MarcaExclusao();
    EXPECT_EQ(janela->GradeLan->texto(1, janela->ColunaDe(ColunaGrade::Excluir)), "");
    EXPECT_EQ(janela->Lb_TotalCreditos->text(), "300,00");
    janela->Modo = u'x';
}

// With the secondary chart in use, an entry of the main chart is not shown on the card.
TEST_F(UniLanTest, GuardaDoPlano) {
    configura({{73, '1'}});
    ASSERT_EQ(
        1,
        sql("INSERT INTO TbPla2 (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('1.1.01', 101, 'CAIXA', 'A')"));
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, PLA_LCT) VALUES (1, '2024-03-15', 10, "
             "'1.1.01', 0)");
    ASSERT_EQ(1, q.exec());
    abre();
    TabEmpresa->TbLan.refresh();
    TabEmpresa->TbLan.first();
    janela->LoadGets();
    EXPECT_TRUE(mensagens.lastText().contains("plano de contas principal"))
        << mensagens.lastText().toStdString();
    EXPECT_TRUE(janela->Ed_Lancamento->text().isEmpty());
}

// Answers like the scripted messages, running `antes` when a question comes
// (another station acting while the operator reads it).
class MensagensComAcao : public msg::MessageService {
public:
    MensagensComAcao(msg::ScriptedMessages& base, std::function<void()> antes)
        : base_(base), antes_(std::move(antes)) {
        anterior_ = msg::install(this);
    }
    ~MensagensComAcao() override { msg::install(anterior_); }
    msg::Answer show(msg::Kind kind, const QString& title, const QString& text, msg::Buttons buttons,
                     msg::Answer padrao) override {
        if (buttons != msg::Buttons::Ok && antes_)
            std::exchange(antes_, nullptr)();
        return base_.show(kind, title, text, buttons, padrao);
    }
    QString chooseFile(const msg::FileRequest& r) override { return base_.chooseFile(r); }
    QString chooseFolder(const QString& t, const QString& f) override { return base_.chooseFolder(t, f); }

private:
    msg::ScriptedMessages& base_;
    std::function<void()> antes_;
    msg::MessageService* anterior_ = nullptr;
};

// Sair with no entry in the table leaves off the buttons that need one
// (Alterar, Excluir, Listar, Localizar); Incluir and Filtrar stay on. With
// entries, all of them come back.
TEST_F(UniLanTest, SairSemLancamentosDesligaOsBotoesDeUmLancamento) {
    abre();
    const QList<QPushButton*> deUm = {janela->BtAlterar, janela->BtExcluir, janela->BtListar,
                                      janela->BtLocalizar};
    for (const bool comLancamento : {false, true}) {
        SCOPED_TRACE(comLancamento ? "with an entry" : "empty");
        if (comLancamento)
            lancamento("10,00");
        janela->BtIncluir->click();
        ASSERT_EQ(janela->Modo, u'i');
        janela->BtSair->click();
        ASSERT_EQ(janela->Modo, u'x');
        for (QPushButton* b : deUm)
            EXPECT_EQ(b->isEnabled(), comLancamento) << b->text().toStdString();
        EXPECT_TRUE(janela->BtIncluir->isEnabled());
        EXPECT_TRUE(janela->BtFiltrar->isEnabled());
    }
}

// Alterar and Excluir go through the entries service: the altered value and
// the totals move together; No keeps the entry; an entry deleted by another
// station before Yes leaves everything unchanged.
TEST_F(UniLanTest, AlterarEExcluir) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}});
    for (const char* valor : {"100,00", "40,00"})
        lancamento(valor);
    abre();
    db::Table& lan = TabEmpresa->TbLan;
    lan.refresh();
    ASSERT_TRUE(lan.locate("num_lct", {1}));
    janela->BtAlterar->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_EQ(janela->Ed_Valor->text(), "100,00");
    ui::enterField(janela->Ed_Valor);
    janela->Ed_Valor->selectAll();
    digita("250,00");
    tecla(Qt::Key_PageDown);
    EXPECT_EQ(janela->Modo, u'x') << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(diario(), (QStringList{"1 250,00 D=1.1.01 C=2.1.01 V=0", "2 40,00 D=1.1.01 C=2.1.01 V=0"}));
    EXPECT_EQ(LeTotais(DiretorioEmpresa, QString()).debito.format(), "290,00");
    EXPECT_EQ(empresaValor("SELECT ASS_OPR FROM TbLct WHERE NUM_LCT = 1").toLongLong(), 0);

    // No keeps the entry. The entry is signed before the question, as an
    // alteration's is, and given back after the No.
    ASSERT_TRUE(lan.locate("num_lct", {2}));
    {
        qint64 assinadaNaPergunta = -1;
        MensagensComAcao olha(mensagens, [&] {
            assinadaNaPergunta = empresaValor("SELECT ASS_OPR FROM TbLct WHERE NUM_LCT = 2").toLongLong();
        });
        mensagens.expect(msg::Answer::No);
        janela->BtExcluir->click();
        EXPECT_EQ(assinadaNaPergunta, CodigoOperador);
    }
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(diario().size(), 2);
    EXPECT_EQ(empresaValor("SELECT ASS_OPR FROM TbLct WHERE NUM_LCT = 2").toLongLong(), 0);

    // Pulled away while the question is open, its number taken by a new
    // entry of another station: the new entry stays, and the operator is told.
    // Excluir on entry 2, answered Yes, while another station runs `textos`.
    const auto excluiEnquanto = [&](QStringList textos) {
        ASSERT_TRUE(lan.locate("num_lct", {2}));
        MensagensComAcao outra(mensagens, [this, textos] {
            db::Query q;
            q.setDatabaseName(DiretorioEmpresa);
            for (const QString& t : textos) {
                q.setSql(t);
                q.exec();
            }
        });
        mensagens.expect(msg::Answer::Yes);
        janela->BtExcluir->click();
    };
    excluiEnquanto({"DELETE FROM TbLct WHERE NUM_LCT = 2",
                    "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT) "
                    "VALUES (2, '2024-03-15', 40, '1.1.01', '2.1.01')"});
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_TRUE(mensagens.lastText().startsWith("ERRO DE EXCLUSÃO")) << mensagens.lastText().toStdString();
    EXPECT_EQ(diario().size(), 2);
    EXPECT_EQ(LeTotais(DiretorioEmpresa, QString()).debito.format(), "290,00");

    // Deleted by another station while the question is open: nothing changes.
    excluiEnquanto({"DELETE FROM TbLct WHERE NUM_LCT = 2"});
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(diario(), (QStringList{"1 250,00 D=1.1.01 C=2.1.01 V=0"}));
    EXPECT_EQ(LeTotais(DiretorioEmpresa, QString()).debito.format(), "290,00"); // the service wrote nothing

    // Yes deletes the entry and takes it out of the totals.
    lan.refresh();
    ASSERT_TRUE(lan.locate("num_lct", {1}));
    mensagens.expect(msg::Answer::Yes);
    janela->BtExcluir->click();
    EXPECT_TRUE(diario().isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(LeTotais(DiretorioEmpresa, QString()).debito.format(), "40,00");
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// A batch closed by another station while Excluir's question is open, or
// while its entry is being altered: the operator is told in words, nothing is
// written, the signature goes back, and the window goes on.
TEST_F(UniLanTest, LoteEncerradoSobOCartao) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}});
    const auto status = [](const char* sta) {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("UPDATE TbCtl SET STA_LOT = :S WHERE NUM_LOT = '002/2024'");
        q.setParam("S", QString::fromLatin1(sta));
        q.exec();
    };
    {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("INSERT INTO TbCtl (NUM_LOT, INI_LOT, FIM_LOT, STA_LOT) "
                 "VALUES ('002/2024', '2024-03-01', '2024-03-31', 'A')");
        ASSERT_EQ(q.exec(), 1);
    }
    LoteAtual = "002/2024";
    CartaoLancamento c;
    c.data = QDate(2024, 3, 15);
    c.valor = Money::fromInt(100);
    c.contaFiscalDebito = "1.1.01";
    c.contaFiscalCredito = "2.1.01";
    ASSERT_TRUE(ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c).gravado());
    abre();
    db::Table& lan = TabEmpresa->TbLan;
    lan.refresh();
    ASSERT_TRUE(lan.locate("num_lct", {1}));
    {
        MensagensComAcao fecha(mensagens, [&] { status("E"); });
        mensagens.expect(msg::Answer::Yes);
        janela->BtExcluir->click();
    }
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(mensagens.lastText(), "Impossível excluir lançamento de lote encerrado!");
    EXPECT_EQ(diario(), (QStringList{"1 100,00 D=1.1.01 C=2.1.01 V=0"}));
    EXPECT_EQ(empresaValor("SELECT ASS_OPR FROM TbLct WHERE NUM_LCT = 1").toLongLong(), 0);

    status("A");
    lan.refresh();
    ASSERT_TRUE(lan.locate("num_lct", {1}));
    janela->BtAlterar->click();
    ASSERT_EQ(janela->Modo, u'a');
    status("E");
    ui::enterField(janela->Ed_Valor);
    janela->Ed_Valor->selectAll();
    digita("250,00");
    tecla(Qt::Key_PageDown);
    EXPECT_EQ(mensagens.lastText(), "Impossível gravar em lote encerrado!");
    janela->BtSair->click();
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(diario(), (QStringList{"1 100,00 D=1.1.01 C=2.1.01 V=0"}));
    EXPECT_EQ(empresaValor("SELECT ASS_OPR FROM TbLct WHERE NUM_LCT = 1").toLongLong(), 0);

    // Closed before Alterar or Excluir: their signing says so in words.
    status("E");
    for (QPushButton* botao : {janela->BtAlterar, janela->BtExcluir}) {
        SCOPED_TRACE(botao->objectName().toStdString());
        mensagens.clear();
        EXPECT_NO_THROW(botao->click());
        EXPECT_EQ(janela->Modo, u'x');
        EXPECT_EQ(mensagens.texts(), QStringList{botao == janela->BtAlterar
                                                     ? "Impossível gravar em lote encerrado!"
                                                     : "Impossível excluir lançamento de lote encerrado!"});
    }
    LoteAtual = "";
}

// Enter on the deletion question keeps the entry: its default is "Não".
TEST_F(UniLanTest, PerguntaDeExclusaoTemNaoPorPadrao) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}});
    lancamento("10,00");
    abre();
    db::Table& lan = TabEmpresa->TbLan;
    lan.refresh();
    ASSERT_TRUE(lan.locate("num_lct", {1}));
    mensagens.expect(msg::Answer::No);
    janela->BtExcluir->click();
    const auto pergunta = std::find_if(mensagens.shown().begin(), mensagens.shown().end(), [](const auto& m) {
        return m.text == "Deseja realmente excluir o lançamento?";
    });
    ASSERT_NE(pergunta, mensagens.shown().end()) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(pergunta->defaultAnswer, msg::Answer::No);
    EXPECT_EQ(diario().size(), 1);
}

// A deletion that does not happen (the operator says Não, or another live
// station holds the entry and the operator gives up) leaves the grid on the
// entry it showed, not on the last one; a deletion done moves on as before.
TEST_F(UniLanTest, ExclusaoNaoFeitaMantemOLancamentoNaGrade) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}});
    for (const char* valor : {"10,00", "20,00", "30,00"})
        lancamento(valor);
    struct Caso {
        const char* nome;
        bool outraEstacao;
        std::vector<msg::Answer> respostas;
        int lancamentos;
        qint64 naGrade;
    };
    const Caso casos[] = {
        {"Não", false, {msg::Answer::No}, 3, 2},
        {"held elsewhere, given up", true, {msg::Answer::No, msg::Answer::Cancel}, 3, 2},
        {"Sim", false, {msg::Answer::Yes}, 2, 3},
    };
    abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::optional<AssinaturaDeOutraEstacao> outra;
        if (c.outraEstacao)
            outra.emplace(DiretorioEmpresa, "TbLct", "NUM_LCT", 2, 2);
        db::Table& lan = TabEmpresa->TbLan;
        lan.refresh();
        ASSERT_TRUE(lan.locate("num_lct", {2}));
        mensagens.clear();
        for (const msg::Answer r : c.respostas)
            mensagens.expect(r);
        janela->BtExcluir->click();
        EXPECT_EQ(janela->Modo, u'x');
        EXPECT_EQ(diario().size(), c.lancamentos) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(lan.field("num_lct").asInteger(), c.naGrade);
        // The grid shows the cursor's row as its current one.
        QCoreApplication::processEvents();
        const ui::GridModel* grade = janela->DBGrid1->gridModel();
        const QModelIndex atual = janela->DBGrid1->currentIndex();
        for (int coluna = 0; coluna < grade->columnCount(); ++coluna)
            if (grade->fieldName(coluna).compare("num_lct", Qt::CaseInsensitive) == 0)
                EXPECT_EQ(grade->index(atual.row(), coluna).data().toLongLong(), c.naGrade);
    }
}

// Under a working batch the window lists the batch's entries; the filter
// dialog narrows them and never lifts the batch, "Limpar Filtro" included.
TEST_F(UniLanTest, FiltroMantemOLote) {
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, LOT_LCT) VALUES (:N, '2024-03-15', :V, "
             "'1.1.01', :L)");
    for (const auto& [n, v, l] : {std::tuple{1, 50.0, "001/2024"}, std::tuple{2, 150.0, "001/2024"},
                                  std::tuple{3, 500.0, "002/2024"}, std::tuple{4, 900.0, ""}}) {
        q.setParam("N", n);
        q.setParam("V", v);
        q.setParam("L", QString(l));
        ASSERT_EQ(q.exec(), 1);
    }
    LoteAtual = "001/2024";
    abre();
    db::Table& lan = TabEmpresa->TbLan;
    EXPECT_EQ(lan.recordCount(), 2);
    {
        TForFilter f(lan, janela);
        EXPECT_FALSE(f.Ed_Lote->isEnabled());
        f.Ed_ValorIni->setText("100,00");
        f.Filtrar();
    }
    EXPECT_EQ(lan.recordCount(), 1);
    EXPECT_EQ(lan.field("num_lct").asInteger(), 2);
    {
        TForFilter f(lan, janela);
        f.Retirar();
    }
    EXPECT_EQ(lan.recordCount(), 2);
    LoteAtual = "";
}

// The filter's account typed and not left by Enter: Filtrar (a button that
// takes no focus) resolves it first, and the filter holds the account shown.
TEST_F(UniLanTest, FiltroResolveAContaDigitadaAoFiltrar) {
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT) VALUES (:N, '2024-03-15', 10, :D)");
    for (const auto& [n, d] : {std::pair{1, "1.1.01"}, std::pair{2, "2.1.01"}, std::pair{3, "2.1.01"}}) {
        q.setParam("N", n);
        q.setParam("D", QString(d));
        ASSERT_EQ(q.exec(), 1);
    }
    abre();
    db::Table& lan = TabEmpresa->TbLan;
    ASSERT_EQ(lan.recordCount(), 3);
    for (const char* digitado : {"101", "1.1.01"}) {
        SCOPED_TRACE(digitado);
        TForFilter f(lan, janela);
        f.show();
        QApplication::setActiveWindow(&f);
        ui::enterField(f.Ed_ContaDebito);
        ASSERT_EQ(QApplication::focusWidget(), f.Ed_ContaDebito);
        QTest::keyClicks(f.Ed_ContaDebito, digitado);
        f.Bt_Filtrar->click();
        EXPECT_EQ(f.Filtro().contaDebito.trimmed(), "1.1.01");
        EXPECT_EQ(lan.recordCount(), 1);
        TForFilter(lan, janela).Retirar();
    }
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// Pinned fields keep their values and leave the tab order: Enter moves to the
// next field not pinned, and saves when every later field is pinned. The
// debit cost centre carries over to an empty credit one.
TEST_F(UniLanTest, FixosEEnterQueGrava) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'S'}, {86, 'N'}});
    ASSERT_EQ(1, sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('01', 'ADMINISTRACAO')"));
    fichaNova();
    janela->BtIncluir->click(); // a second Incluir keeps the card as it is
    EXPECT_EQ(janela->Ed_Valor->text(), "10,00");
    ASSERT_EQ(foco(), "Ed_CFD1");
    campo("101");
    ASSERT_EQ(foco(), "Ed_CCD1");
    campo("01");
    EXPECT_EQ(janela->CentroCustoCredito, "01");
    ASSERT_EQ(foco(), "Ed_CFC1");
    campo("201");
    ASSERT_EQ(foco(), "Ed_CCC1");
    for (const char* pino : {"BtFContaFD1", "BtFCustosD1", "BtFCustosC1", "BtFHisPadD1", "BtFHisVarD1"})
        janela->findChild<QToolButton*>(pino)->click();
    tecla(Qt::Key_PageDown);
    ASSERT_EQ(diario().size(), 1) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(empresaValor("SELECT CCC_LCT FROM TbLct WHERE NUM_LCT = 1").toString(), "01");

    // The pinned debit side is skipped: the value goes on to the credit account.
    ASSERT_EQ(foco(), "Ed_Data");
    campo("16032024");
    tecla(Qt::Key_Return);
    campo("20,00");
    ASSERT_EQ(foco(), "Ed_CFC1");
    janela->findChild<QToolButton*>("BtFContaFC1")->click();
    campo("201"); // every later field is pinned: Enter saves
    ASSERT_EQ(diario().size(), 2) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(diario().value(1), "2 20,00 D=1.1.01 C=2.1.01 V=0");
    EXPECT_EQ(empresaValor("SELECT CCD_LCT FROM TbLct WHERE NUM_LCT = 2").toString(), "01");

    // Now everything after the value is pinned: Enter on the value saves.
    campo("17032024");
    tecla(Qt::Key_Return);
    campo("30,00");
    ASSERT_EQ(diario().size(), 3) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(diario().value(2), "3 30,00 D=1.1.01 C=2.1.01 V=0");
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace

// Without the books library the operator is told and the button comes back up.
TEST_F(UniLanTest, ListarSemBiblioteca) {
    bibliotecas::DefinePastaBibliotecas(pasta.file("vazia"));
    abre();
    janela->BtListar->click();
    EXPECT_FALSE(janela->BtListar->isDown());
    EXPECT_FALSE(mensagens.texts().isEmpty());
    EXPECT_EQ(janela->Modo, u'x');
}

// A title of a column without an index leaves the order; the sort menu's
// items order by their index; a close is refused while an entry is being
// written and, while altering, leaves the entry free.
TEST_F(UniLanTest, OrdenacaoEFechamento) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}});
    lancamento("10,00");
    abre();
    db::Table& lan = TabEmpresa->TbLan;
    const QString antes = lan.indexFieldNames();
    ui::GridModel* modelo = janela->DBGrid1->gridModel();
    const auto coluna = [modelo](const QString& campo) {
        for (int i = 0; i < modelo->columnCount(); ++i)
            if (modelo->fieldName(i).compare(campo, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    janela->OrdenaPorColuna(coluna("val_lct"));
    EXPECT_EQ(lan.indexFieldNames(), antes);
    janela->OrdenaPorColuna(coluna("lot_lct"));
    EXPECT_EQ(lan.indexFieldNames().toUpper(), "LOT_LCT");
    QStringList itens;
    for (QAction* a : janela->Idx_Menu->actions())
        if (a->objectName().startsWith("mLan_"))
            itens << a->text();
    ASSERT_FALSE(itens.isEmpty());
    for (QAction* a : janela->Idx_Menu->actions())
        if (a->objectName().startsWith("mLan_")) {
            a->trigger();
            EXPECT_FALSE(lan.indexFieldNames().isEmpty()) << a->text().toStdString();
        }

    lan.refresh();
    ASSERT_TRUE(lan.locate("num_lct", {1}));
    janela->BtAlterar->click();
    ASSERT_EQ(janela->Modo, u'a');
    janela->Gravando = true;
    EXPECT_FALSE(janela->close());
    janela->Gravando = false;
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(empresaValor("SELECT ASS_OPR FROM TbLct WHERE NUM_LCT = 1").toLongLong(), 0);
}

// With positions 86 and 87 on, the row of an entry due and not paid is drawn
// in red; once paid it is drawn as any other.
TEST_F(UniLanTest, VencidoEmVermelho) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'S'}, {87, 'S'}, {20, 'S'}});
    CartaoLancamento c;
    c.data = QDate(2024, 3, 15);
    c.datasPedidas = true;
    c.vencimento = QDate(2024, 3, 20);
    Money::parseTyped("10,00", c.valor);
    c.contaFiscalDebito = "1.1.01";
    c.contaFiscalCredito = "2.1.01";
    ASSERT_TRUE(ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c).gravado())
        << mensagens.texts().join("|").toStdString();
    c.pagamento = QDate(2024, 3, 21);
    ASSERT_TRUE(ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c).gravado());
    abre();
    ui::GridModel* modelo = janela->DBGrid1->gridModel();
    ASSERT_TRUE(janela->DBGrid1->cellStyler());
    QStringList cores;
    for (int linha = 0; linha < modelo->rowCount(); ++linha) {
        QStyleOptionViewItem o;
        o.palette.setColor(QPalette::Text, Qt::black);
        janela->DBGrid1->cellStyler()(modelo->index(linha, 0), o);
        cores << modelo->index(linha, 0).data().toString() + ":" + o.palette.color(QPalette::Text).name();
    }
    EXPECT_EQ(cores, (QStringList{"1:#ff0000", "2:#000000"}));
}

// Listar finds the books library's fLancamentos and calls it: the journal
// listing is a real PDF holding the entry; the library stays loaded until
// the window closes.
TEST_F(UniLanTest, ListarChamaOsLivros) {
    lancamento("1234,56", "VENDA LISTADA");
    LigaServicosBibliotecas(); // the libraries get the data modules' tables, as the program's start does
    bibliotecas::DefinePastaBibliotecas(testsupport::programDir());
    qputenv("CONTAB_PASTA_RELATORIOS", QFile::encodeName(pasta.file("relatorios")));
    qputenv("CONTAB_PARAMETROS_RELATORIO", "inicio=01/01/2024;fim=31/12/2024");
    abre();
    janela->BtListar->click();
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    qunsetenv("CONTAB_PARAMETROS_RELATORIO");
    EXPECT_FALSE(janela->BtListar->isDown());
    EXPECT_FALSE(mensagens.texts().join("|").contains("Erro na carga")) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(bibliotecas::biblioteca(bibliotecas::Biblioteca::Relatorios).carregada());
    const QStringList pdfs = QDir(pasta.file("relatorios")).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << mensagens.texts().join("|").toStdString();
    QProcess texto;
    texto.start("/usr/bin/pdftotext", {"-layout", pasta.file("relatorios/" + pdfs.first()), "-"});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString impresso = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(impresso.contains("Listagem de Lançamentos")) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains("1.234,56")) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains("VENDA LISTADA")) << impresso.toStdString();
    janela->close();
    EXPECT_FALSE(bibliotecas::biblioteca(bibliotecas::Biblioteca::Relatorios).carregada());
    bibliotecas::DefineReferencias({});
}

namespace {

// Alterar takes the entry's signature: an entry another operator holds
// brings the signature dialog; Cancel leaves it theirs and the window
// browsing, a reload after the other operator let go opens the card signed.
TEST_F(UniLanTest, AlterarAssinaOLancamento) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}});
    lancamento("10,00");
    const auto assinatura = [this] {
        return empresaValor("SELECT ASS_OPR FROM TbLct WHERE NUM_LCT = 1").toLongLong();
    };
    const auto assina = [](int operador) {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("UPDATE TbLct SET ASS_OPR = :O WHERE NUM_LCT = 1");
        q.setParam("O", operador);
        q.exec();
    };
    const AssinaturaDeOutraEstacao segunda(DiretorioEmpresa, "TbLct", "NUM_LCT", 1, 2); // operator 2's live station
    abre();
    TabEmpresa->TbLan.refresh();
    ASSERT_TRUE(TabEmpresa->TbLan.locate("num_lct", {1}));

    mensagens.expect(msg::Answer::Cancel);
    janela->BtAlterar->click();
    EXPECT_TRUE(mensagens.lastText().startsWith("ERRO DE ATUALIZAÇÃO")) << mensagens.lastText().toStdString();
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(janela->Pagina->currentWidget(), janela->Tabela);
    EXPECT_EQ(assinatura(), 2);

    {
        MensagensComAcao outra(mensagens, [&] { assina(0); });
        mensagens.expect(msg::Answer::Yes);
        janela->BtAlterar->click();
    }
    EXPECT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(assinatura(), 1);
    EXPECT_EQ(janela->Ed_Valor->text(), "10,00");
    janela->BtSair->click();
    EXPECT_EQ(assinatura(), 0);
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// Under a working batch that fixes the debit account, a different account is
// refused as soon as the field is left, by Enter or by the mouse; leaving
// through Sair checks nothing.
TEST_F(UniLanTest, ContaFixadaPeloLoteAoDeixarOCampo) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbCtl (NUM_LOT, GRD_LOT, GRC_LOT) VALUES ('001/2024', '1.1.01', '2.1.00')");
    ASSERT_EQ(q.exec(), 1);
    LoteAtual = "001/2024";
    fichaNova();
    ASSERT_EQ(foco(), "Ed_CFD1");
    EXPECT_EQ(janela->ContaFiscalDebito.trimmed(), "1.1.01") << "the batch's account is the default";
    mensagens.clear();
    campo("301");
    const QString recusa =
        "Erro:\r\nA conta informada 3.1.01 não é a mesma fixada no cadastro\r\ndo lote em uso 1.1.01";
    EXPECT_EQ(mensagens.texts(), QStringList{recusa});
    EXPECT_EQ(foco(), "Ed_CFD1");

    // Left with the mouse: refused again.
    mensagens.clear();
    ui::enterField(janela->Ed_Valor);
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens.texts(), QStringList{recusa});
    EXPECT_EQ(foco(), "Ed_CFD1");
    EXPECT_EQ(janela->Debito[0].CF->selectedText(), "3.1.01") << "the held code, ready to be typed over";

    // A group fixed for the credit side takes the accounts below it.
    mensagens.clear();
    campo("101");
    ASSERT_EQ(foco(), "Ed_CFC1");
    campo("201");
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(foco(), "Ed_HPD1");

    // Sair with a refused account on the card: no check on the way out.
    ui::enterField(janela->Debito[0].CF);
    campo("301");
    EXPECT_TRUE(janela->Saindo == false);
    mensagens.clear();
    tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_TRUE(janela->Saindo);
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    LoteAtual = "";
}


// What the card shows is what is saved: a resolved account typed over and
// left by any key, the mouse, Page Down or Ok is resolved again (or refused
// under a batch that fixes the side) before anything is written.
TEST_F(UniLanTest, ContaRedigitadaDeixadaDeQualquerModo) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbCtl (NUM_LOT, GRD_LOT) VALUES ('001/2024', '1.1.01')");
    ASSERT_EQ(q.exec(), 1);
    const QString recusa =
        "Erro:\r\nA conta informada 3.1.01 não é a mesma fixada no cadastro\r\ndo lote em uso 1.1.01";
    for (const bool comLote : {false, true})
        for (const QString modo : {"Enter", "Tab", "Up", "mouse", "PageDown", "Ok"}) {
            SCOPED_TRACE((modo + (comLote ? " lote" : "")).toStdString());
            LoteAtual = comLote ? "001/2024" : "";
            const int antes = int(diario().size());
            fichaNova();
            ASSERT_EQ(foco(), "Ed_CFD1");
            campo("101");
            ASSERT_EQ(foco(), "Ed_CFC1");
            campo("201");
            // Back to the debit account with the mouse; it shows its code, selected.
            QTest::mouseClick(janela->Debito[0].CF, Qt::LeftButton);
            ASSERT_EQ(foco(), "Ed_CFD1");
            janela->Debito[0].CF->selectAll();
            mensagens.clear();
            digita("301");
            EXPECT_TRUE(janela->ContaFiscalDebito.isEmpty()) << "the held code goes with the first key";
            deixa(modo, janela->Ed_Valor);
            if (janela->Modo == u'i' && modo != "PageDown" && modo != "Ok" && foco() != "Ed_CFD1")
                QTest::mouseClick(janela->BtOk, Qt::LeftButton);
            else if (comLote)
                QTest::mouseClick(janela->BtOk, Qt::LeftButton); // Ok again: refused again
            if (!comLote) {
                EXPECT_EQ(novos(antes), QStringList{"10,00 D=3.1.01 C=2.1.01"})
                    << mensagens.texts().join("|").toStdString();
            } else {
                EXPECT_TRUE(novos(antes).isEmpty());
                ASSERT_FALSE(mensagens.texts().isEmpty());
                EXPECT_EQ(mensagens.texts().first(), recusa);
                EXPECT_EQ(foco(), "Ed_CFD1");
            }
            EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
            fecha();
        }
    LoteAtual = "";
}

// Back into an account by a click at a point inside its text, typing at once:
// the code shown is selected, so the account typed replaces it.
TEST_F(UniLanTest, CliqueNaContaSubstituiOCodigo) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    const int antes = int(diario().size());
    fichaNova();
    campo("101");
    campo("201");
    QLineEdit* debito = janela->Debito[0].CF;
    QTest::mouseClick(debito, Qt::LeftButton, {}, QPoint(6, debito->height() / 2));
    ASSERT_EQ(foco(), "Ed_CFD1");
    EXPECT_EQ(debito->selectedText(), "1.1.01");
    digita("301");
    deixa("Ok", nullptr);
    EXPECT_EQ(novos(antes), QStringList{"10,00 D=3.1.01 C=2.1.01"})
        << mensagens.texts().join("|").toStdString();
    fecha();
}

// A counter-entry cell typed over and left by Enter, Tab, the arrows, the
// mouse, Page Down or Ok saves the account it shows.
TEST_F(UniLanTest, CelulaDaGradeDeixadaDeQualquerModo) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {82, 'S'}});
    for (const QString modo : {"Enter", "Tab", "Down", "Up", "mouse", "PageDown", "Ok"}) {
        SCOPED_TRACE(modo.toStdString());
        const int antes = int(diario().size());
        ASSERT_NO_FATAL_FAILURE(fichaAteAGrade());
        for (const char* data : {"15/03/2024", "16/03/2024"}) {
            campo(data);
            tecla(Qt::Key_Return);
            campo("5,00");
            tecla(Qt::Key_Return);
            tecla(Qt::Key_Return);
            campo("201");
            tecla(Qt::Key_Return);
            tecla(Qt::Key_Return);
            tecla(Qt::Key_Return);
        }
        GradeLancamentos* g = janela->GradeLan;
        const int cfc = janela->ColunaDe(ColunaGrade::ContaFiscalCredito);
        const int linha = modo == "Up" ? 1 : 0;
        g->setCurrentCell(linha, cfc);
        ASSERT_EQ(g->texto(linha, cfc), "2.1.01") << "the held code, to be typed over";
        digita("301");
        deixa(modo, janela->Ed_Valor);
        if (janela->Modo == u'i' && int(diario().size()) == antes)
            QTest::mouseClick(janela->BtOk, Qt::LeftButton);
        const QStringList d = novos(antes);
        ASSERT_EQ(d.size(), 3) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(d[1 + linha], "5,00 D= C=3.1.01 vinculado");
        EXPECT_EQ(d[2 - linha], "5,00 D= C=2.1.01 vinculado");
        EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
        fecha();
    }
}

// A counter-entry row the save refuses, set on the card and saved with Ok:
// one message and nothing written. A value without a date gets the
// service's message, never dropped; an unbalanced entry's question has "Não"
// for default, so Enter on it saves nothing.
TEST_F(UniLanTest, GradeRecusadaNoOk) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    struct Caso {
        const char* nome;
        const char* data; // nullptr: the row has none
        const char* valor;
        std::optional<msg::Answer> resposta; // to a question
        const char* mensagem;
    };
    const Caso casos[] = {
        {"value without a date", nullptr, "10,00", std::nullopt,
         "A data do lançamento de contra-partida inválido."},
        {"unbalanced, No", "15/03/2024", "4,00", msg::Answer::No,
         "O valor total informado para lançamento de crédito \r\ndifere do valor total informado para "
         "lançamento de débito!! \r\nDeseja continuar assim mesmo?"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        fichaNova();
        campo("101");
        if (c.data)
            janela->GradeLan->define(0, janela->ColunaDe(ColunaGrade::Data), c.data, c.data);
        janela->GradeLan->define(0, janela->ColunaDe(ColunaGrade::Valor), c.valor, c.valor);
        janela->GradeLan->define(0, janela->ColunaDe(ColunaGrade::ContaFiscalCredito), "FORNECEDORES", "2.1.01");
        if (c.resposta)
            mensagens.expect(*c.resposta);
        janela->BtOk->click();
        EXPECT_TRUE(diario().isEmpty());
        EXPECT_EQ(mensagens.texts(), QStringList{QString::fromUtf8(c.mensagem)});
        // Enter on a question answers its default.
        if (c.resposta) {
            ASSERT_EQ(mensagens.shown().size(), 1);
            EXPECT_EQ(mensagens.shown()[0].defaultAnswer, *c.resposta);
        }
        fecha();
    }
}

// An entry of 10,00 on 15/03/2024 whose counter-entry holds the income or
// expense item 7, "ALUGUEL".
void gravaComItem7() {
    CartaoLancamento c;
    c.data = QDate(2024, 3, 15);
    Money::parseTyped("10,00", c.valor);
    c.contaFiscalDebito = "1.1.01";
    LinhaContraPartida l;
    l.data = QDate(2024, 3, 15);
    Money::parseTyped("10,00", l.valor);
    l.contaFiscalCredito = "2.1.01";
    l.receitaDespesa = 7;
    c.contraPartidas << l;
    ASSERT_TRUE(ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c).gravado());
}

// A loaded counter-entry keeps an item no longer registered through an alteration.
TEST_F(UniLanTest, ItemRemovidoFicaNaAlteracao) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    ASSERT_EQ(1, sql("INSERT INTO TbReD (cod_red, nom_red) VALUES (7, 'ALUGUEL')"));
    ASSERT_NO_FATAL_FAILURE(gravaComItem7());
    ASSERT_EQ(1, sql("DELETE FROM TbReD WHERE cod_red = 7"));
    abre();
    janela->activateWindow();
    TabEmpresa->TbLan.refresh();
    ASSERT_TRUE(TabEmpresa->TbLan.locate("num_lct", {1}));
    janela->BtAlterar->click();
    ASSERT_EQ(janela->Modo, u'a');
    const int red = janela->ColunaDe(ColunaGrade::ReceitaDespesa);
    EXPECT_EQ(janela->GradeLan->codigo(0, red), "7");
    EXPECT_EQ(janela->GradeLan->texto(0, red), "7");
    ui::enterField(janela->GradeLan);
    janela->GradeLan->setCurrentCell(0, red);
    janela->GradeLan->setCurrentCell(0, red + 1); // passed through, not typed
    janela->BtOk->click();
    EXPECT_EQ(empresaValor("SELECT RED_LCT FROM TbLct WHERE NUM_LCT = 2").toInt(), 7)
        << mensagens.texts().join("|").toStdString();
}

// An item typed over in a counter-entry that the registry does not know: the
// picker opens and the operator escapes it. Left by a click on another cell
// or by Ok, the move is refused in silence, the cell as typed and the stored
// item kept; Enter says the item was not found.
TEST_F(UniLanTest, ItemEscapadoNumMovimentoRecusaSemAviso) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    ASSERT_EQ(1, sql("INSERT INTO TbReD (cod_red, nom_red) VALUES (7, 'ALUGUEL')"));
    ASSERT_NO_FATAL_FAILURE(gravaComItem7());
    QStringList seletores;
    InstalaSeletorRegistros([&](const QString& titulo, db::Dataset&, const QStringList&, const QStringList&, bool,
                                QStringList& chaves, const QString&) {
        seletores << titulo;
        chaves.clear();
    });
    abre();
    janela->activateWindow();
    TabEmpresa->TbLan.refresh();
    ASSERT_TRUE(TabEmpresa->TbLan.locate("num_lct", {1}));
    janela->BtAlterar->click();
    ASSERT_EQ(janela->Modo, u'a');
    const int red = janela->ColunaDe(ColunaGrade::ReceitaDespesa);
    ui::enterField(janela->GradeLan);
    janela->GradeLan->setCurrentCell(0, red);
    QTest::keyClick(janela->GradeLan, 'X');
    ASSERT_NE(QApplication::focusWidget(), janela->GradeLan) << "a cell editor is open";
    QTest::keyClicks(QApplication::focusWidget(), "YZ");
    mensagens.clear();
    const QRect outra = janela->GradeLan->visualRect(janela->GradeLan->model()->index(0, red + 1));
    for (const char* como : {"a click on another cell", "Ok"}) {
        SCOPED_TRACE(como);
        seletores.clear();
        if (QString(como) == "Ok")
            janela->BtOk->click();
        else
            QTest::mouseClick(janela->GradeLan->viewport(), Qt::LeftButton, {}, outra.center());
        QCoreApplication::processEvents();
        EXPECT_EQ(seletores.size(), 1) << seletores.join("|").toStdString();
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(janela->GradeLan->texto(0, red), "XYZ");
        EXPECT_EQ(janela->GradeLan->currentColumn(), red);
        EXPECT_EQ(janela->Modo, u'a');
        EXPECT_EQ(empresaValor("SELECT RED_LCT FROM TbLct WHERE NUM_LCT = 2").toInt(), 7);
    }
    ui::enterField(janela->GradeLan);
    tecla(Qt::Key_Return);
    EXPECT_EQ(mensagens.texts(), QStringList{"Receita/Despesa não encontrada!"});
    InstalaSeletorRegistros({});
    janela->Sair();
}

// Under a working batch, two entries saved in a row: the new card's date is
// inside the batch's period and no message comes between them.
TEST_F(UniLanTest, DuasGravacoesSeguidasNoLote) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbCtl (NUM_LOT, INI_LOT, FIM_LOT) VALUES ('002/2024', '2024-03-01', '2024-03-31')");
    ASSERT_EQ(q.exec(), 1);
    LoteAtual = "002/2024";
    abre();
    janela->activateWindow();
    janela->BtIncluir->click();
    ASSERT_EQ(foco(), "Ed_Data");
    EXPECT_EQ(janela->Ed_Data->text(), "01/03/2024") << "the batch's first day";
    campo("15032024");
    tecla(Qt::Key_Return);
    campo("10,00");
    campo("101");
    campo("201");
    tecla(Qt::Key_PageDown);
    ASSERT_EQ(foco(), "Ed_Data");
    EXPECT_TRUE(janela->Ed_Data->text() == "01/03/2024" || janela->Ed_Data->text() == "15/03/2024")
        << janela->Ed_Data->text().toStdString();
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return);
    campo("20,00");
    campo("101");
    campo("201");
    tecla(Qt::Key_PageDown);
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(novos(0), (QStringList{"10,00 D=1.1.01 C=2.1.01", "20,00 D=1.1.01 C=2.1.01"}));
    LoteAtual = "";
}

// The exit handlers run however a field is left: the debit cost centre left
// by the mouse fills an empty credit one; on the "Dupla" card the debit memo
// moves on at the second Enter.
TEST_F(UniLanTest, SaidasPorQualquerCaminhoEMemoDaDupla) {
    configura({{19, 'S'}, {27, 'N'}, {46, 'S'}, {86, 'N'}});
    ASSERT_EQ(1, sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('01', 'ADMINISTRACAO')"));
    fichaNova();
    EXPECT_LE(janela->minimumSizeHint().height(), 800) << "fits a 1280x800 screen";
    ASSERT_EQ(foco(), "Ed_CFD2");
    campo("101");
    ASSERT_EQ(foco(), "Ed_CCD2");
    digita("01");
    QTest::mouseClick(janela->Ed_Valor, Qt::LeftButton);
    EXPECT_EQ(janela->CentroCustoDebito, "01");
    EXPECT_EQ(janela->CentroCustoCredito, "01") << "copied on leaving by the mouse";
    ui::enterField(janela->Debito[1].HV);
    digita("LINHA");
    tecla(Qt::Key_Return);
    EXPECT_EQ(foco(), "Mem_HVD2") << "the first Enter breaks the line";
    tecla(Qt::Key_Return);
    EXPECT_EQ(foco(), "Ed_CFC2") << "the second one moves on";
    EXPECT_EQ(janela->Debito[1].HV->toPlainText(), "LINHA");
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace

namespace {

// The counter-entry grid's date is typed as the card's date field takes it
// (its mask): digits alone make the date; a date that does not exist is
// refused with its message, and Esc still leaves the card, without a stray
// row in the grid.
TEST_F(UniLanTest, DataDaGradeDigitadaComoNaFicha) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    struct Caso {
        const char* digitado;
        const char* mostrado; // nullptr: refused
    };
    const Caso casos[] = {
        {"16032024", "16/03/2024"}, {"16/03/2024", "16/03/2024"}, {"31022024", nullptr},
        {"1603", nullptr},          {"00000000", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        mensagens.clear();
        const int antes = int(diario().size());
        ASSERT_NO_FATAL_FAILURE(fichaAteAGrade());
        GradeLancamentos* g = janela->GradeLan;
        const int data = janela->ColunaDe(ColunaGrade::Data);
        campo(c.digitado);
        if (!c.mostrado) {
            EXPECT_EQ(mensagens.texts(), QStringList{"Data inválida!"});
            EXPECT_EQ(g->currentColumn(), data) << "the cell keeps the cursor";
            tecla(Qt::Key_Escape);
            EXPECT_EQ(mensagens.texts(), QStringList{"Data inválida!"}) << "leaving says nothing more";
            EXPECT_EQ(janela->Modo, u'x');
            EXPECT_EQ(g->rowCount(), 1);
            EXPECT_TRUE(g->texto(0, data).isEmpty()) << g->texto(0, data).toStdString();
            EXPECT_EQ(int(diario().size()), antes);
            fecha();
            continue;
        }
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(g->texto(0, data), c.mostrado);
        EXPECT_EQ(g->currentColumn(), data + 1) << "on to the income/expense item";
        tecla(Qt::Key_Return); // income/expense
        campo("10,00");
        creditaEGrava();
        ASSERT_EQ(novos(antes), (QStringList{"10,00 D=1.1.01 C=", "10,00 D= C=2.1.01 vinculado"}))
            << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(
            empresaValor(QString("SELECT DAT_LCT FROM TbLct WHERE NUM_LCT = %1").arg(antes + 2)).toDate(),
            QDate(2024, 3, 16));
        fecha();
    }
}

// The Down arrow leaves the cell editor on the grid's last row as on any
// other: what was typed stays in the cell.
TEST_F(UniLanTest, SetaAbaixoNaUltimaLinhaDeixaOEditor) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    ASSERT_NO_FATAL_FAILURE(fichaAteAGrade());
    GradeLancamentos* g = janela->GradeLan;
    ASSERT_EQ(g->rowCount(), 1);
    digita("16032024");
    ASSERT_NE(QApplication::focusWidget(), g) << "typing opened the cell editor";
    tecla(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), g) << "the editor is closed";
    EXPECT_EQ(g->texto(0, janela->ColunaDe(ColunaGrade::Data)), "16/03/2024");
}

// Page Down in a variable-history memo saves the entry, as in the card's
// other fields; a line break typed just before is no part of the history.
TEST_F(UniLanTest, PageDownNoMemoGrava) {
    struct Caso {
        QChar dupla;
        bool debito;        // the memo of the debit side ("Simples" has only that one)
        bool enterAntes;    // one Enter typed before Page Down
        const char* coluna; // where the history is stored
    };
    const Caso casos[] = {
        {'N', true, false, "HVD_LCT"},
        {'N', true, true, "HVD_LCT"},
        {'S', true, false, "HVD_LCT"},
        {'S', false, true, "HVC_LCT"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.dupla).arg(c.debito).arg(c.enterAntes).toStdString());
        configura({{19, c.dupla}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
        const int antes = int(diario().size());
        fichaNova();
        const int p = c.dupla == u'S' ? 1 : 0;
        campo("101");
        ui::enterField(janela->Credito[p].CF);
        digita("201");
        QPlainTextEdit* memo = c.debito ? janela->Debito[p].HV : janela->Credito[p].HV;
        ui::enterField(memo);
        ASSERT_EQ(janela->ContaFiscalCredito.trimmed(), "2.1.01");
        digita("ALUGUEL");
        if (c.enterAntes)
            tecla(Qt::Key_Return);
        tecla(Qt::Key_PageDown);
        EXPECT_EQ(novos(antes), QStringList{"10,00 D=1.1.01 C=2.1.01"})
            << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(
            empresaValor(QString("SELECT %1 FROM TbLct WHERE NUM_LCT = %2").arg(c.coluna).arg(antes + 1))
                .toString(),
            "ALUGUEL");
        EXPECT_EQ(foco(), "Ed_Data") << "ready for the next entry";
        fecha();
    }
}

// A figure of ten digits shows whole in the entries' grid and in the
// card's totals.
TEST_F(UniLanTest, FiguraGrandeInteiraNaTela) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}});
    lancamento("1.234.567.890,12");
    abre();
    janela->resize(900, 560);
    ui::TDB3DGrid* grade = janela->DBGrid1;
    QAbstractItemModel* m = grade->model();
    int coluna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->index(0, c).data().toString().contains("1.234.567.890,12") ||
            m->index(0, c).data().toString().contains("1234567890,12"))
            coluna = c;
    ASSERT_GE(coluna, 0) << "the value column";
    const QString figura = m->index(0, coluna).data().toString();
    grade->grab(); // the cells are drawn
    QCoreApplication::processEvents();
    EXPECT_GE(grade->columnWidth(coluna), grade->fontMetrics().horizontalAdvance(figura) + 5)
        << figura.toStdString() << " in " << grade->columnWidth(coluna);

    // The card's totals of the period.
    janela->MostraTotais();
    for (QLineEdit* e : {janela->Ed_VDebito, janela->Ed_VCredito}) {
        ASSERT_TRUE(e->text().contains("1234567890,12")) << e->text().toStdString();
        janela->Pagina->setCurrentWidget(janela->Ficha);
        janela->Ficha->grab();
        EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 4)
            << e->objectName().toStdString();
    }
}

} // namespace

namespace {

// An amount typed into the entry card's value, a counter-entry's value cell
// and a batch's control totals is stored as a Brazilian operator means it:
// "1.234" is one thousand two hundred and thirty-four, no key gets a third
// decimal in, and a pasted text that does not read is refused with nothing
// saved.
TEST_F(UniLanTest, ValoresDigitadosGuardadosComoSeLeem) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    ASSERT_EQ(testsupport::executaSql(DiretorioEmpresa,
                                      "INSERT INTO TbCtl (NUM_LOT, STA_LOT, DEB_LOT, CRE_LOT) "
                                      "VALUES ('001/2024', 'A', 5, 5)"),
              1);
    struct Caso {
        const char* texto;
        bool colado;          // pasted whole rather than typed key by key
        const char* naTela;   // what the field shows then
        const char* guardado; // read back from the table; nullptr: refused, nothing saved
    };
    const Caso casos[] = {
        {"1.234", false, "1.234", "1.234,00"},
        {"1.234,56", false, "1.234,56", "1.234,56"},
        {"12,345", false, "12,34", "12,34"},
        {"12,345", true, "12,345", nullptr},
    };
    enum class Campo { Valor, Celula, Debito, Credito };
    const std::pair<Campo, const char*> campos[] = {{Campo::Valor, "Ed_Valor"},
                                                    {Campo::Celula, "GradeLan"},
                                                    {Campo::Debito, "Ed_Deb"},
                                                    {Campo::Credito, "Ed_Cre"}};
    const auto totalDoLote = [&](const char* coluna) {
        return empresaValor(QString("SELECT %1 FROM TbCtl WHERE NUM_LOT = '001/2024'").arg(coluna))
            .toDouble();
    };
    for (const auto& [qual, nome] : campos)
        for (const Caso& c : casos) {
            SCOPED_TRACE(QString("%1 %2%3").arg(nome, c.texto, c.colado ? " pasted" : "").toStdString());
            mensagens.clear();
            const int antes = int(diario().size());
            // Types or pastes the case into the field that has the focus.
            const auto entra = [&](QLineEdit* e) {
                if (c.colado)
                    e->setText(c.texto);
                else
                    digita(c.texto);
                return e->text();
            };
            QString naTela;
            std::optional<QString> guardado; // nothing when nothing was saved
            if (qual == Campo::Valor) {
                abre();
                janela->activateWindow();
                janela->BtIncluir->click();
                campo("15032024");
                tecla(Qt::Key_Return); // the income/expense item
                ASSERT_EQ(foco(), "Ed_Valor");
                naTela = entra(janela->Ed_Valor);
                tecla(Qt::Key_Return);
                campo("101");
                campo("201");
                tecla(Qt::Key_PageDown);
                if (int(diario().size()) > antes)
                    guardado = novos(antes).value(0).section(' ', 0, 0);
                fecha();
            } else if (qual == Campo::Celula) {
                abre();
                janela->activateWindow();
                janela->BtIncluir->click();
                campo("15032024");
                tecla(Qt::Key_Return);
                // The card's own value balances the row.
                campo(c.guardado ? QString(c.guardado).remove('.') : QString("10,00"));
                campo("101");
                for (int i = 0; i < 4; ++i) // credit, history, memo, the memo's second Enter
                    tecla(Qt::Key_Return);
                ASSERT_EQ(foco(), "GradeLan");
                campo("15/03/2024");
                tecla(Qt::Key_Return); // income/expense
                ASSERT_EQ(janela->GradeLan->currentColumn(), janela->ColunaDe(ColunaGrade::Valor));
                if (c.colado)
                    tecla(Qt::Key_F2); // the cell's editor, to paste into
                else
                    digita(QString(c.texto).left(1));
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(editor, nullptr) << "the cell's editor";
                if (!c.colado)
                    digita(QString(c.texto).mid(1));
                naTela = c.colado ? entra(editor) : editor->text();
                tecla(Qt::Key_Return);
                if (janela->GradeLan->currentColumn() != janela->ColunaDe(ColunaGrade::Valor)) {
                    creditaEGrava();
                } else {
                    QTest::mouseClick(janela->BtOk, Qt::LeftButton); // the cell refused: Ok tries anyway
                }
                if (int(diario().size()) > antes)
                    guardado = novos(antes).value(1).section(' ', 0, 0);
                fecha();
            } else {
                const char* coluna = qual == Campo::Debito ? "DEB_LOT" : "CRE_LOT";
                testsupport::executaSql(DiretorioEmpresa, "UPDATE TbCtl SET DEB_LOT = 5, CRE_LOT = 5");
                QPointer<TForLot> lote = new TForLot;
                lote->show();
                QApplication::setActiveWindow(lote);
                QCoreApplication::processEvents();
                ASSERT_TRUE(TabEmpresa->TbCtl.locate("NUM_LOT", {"001/2024"}));
                lote->findChild<QPushButton*>("BtLot2")->click(); // Alterar
                ASSERT_EQ(lote->Modo, u'a') << mensagens.texts().join("|").toStdString();
                QLineEdit* e = qual == Campo::Debito ? lote->Ed_Deb : lote->Ed_Cre;
                ui::enterField(e);
                e->selectAll();
                naTela = entra(e);
                lote->findChild<QPushButton*>("BtLot5")->click(); // Ok
                if (lote->Modo != u'a')
                    guardado = Money::fromDouble(totalDoLote(coluna)).format();
                else
                    EXPECT_EQ(totalDoLote(coluna), 5.0);
                lote->findChild<QPushButton*>("BtLot7")->click(); // Sair
                delete lote.data();
            }
            EXPECT_EQ(naTela.toStdString(), c.naTela);
            if (c.guardado) {
                EXPECT_EQ(guardado.value_or("nothing saved").toStdString(), c.guardado)
                    << mensagens.texts().join("|").toStdString();
            } else {
                EXPECT_FALSE(guardado) << guardado.value_or("").toStdString();
                EXPECT_TRUE(mensagens.texts().contains("Valor inválido!"))
                    << mensagens.texts().join("|").toStdString();
                EXPECT_EQ(int(diario().size()), antes);
            }
            EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
        }
}

// The filter's values are typed as every amount is: "1.000" to "2.000"
// selects one thousand to two thousand, "1.000.000" is a million; a pasted
// value that does not read is refused and no filter is set.
TEST_F(UniLanTest, FiltroDeValoresDigitados) {
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql(
        "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT) VALUES (:N, '2024-03-15', :V, '1.1.01')");
    const std::pair<int, double> linhas[] = {{1, 1.5},  {2, 999.99},  {3, 1000},   {4, 1500},
                                             {5, 2000}, {6, 2000.01}, {7, 1000000}};
    for (const auto& [n, v] : linhas) {
        q.setParam("N", n);
        q.setParam("V", v);
        ASSERT_EQ(q.exec(), 1);
    }
    abre();
    db::Table& lan = TabEmpresa->TbLan;
    struct Caso {
        const char *minimo, *maximo;
        bool colado;
        const char* naTela;      // the lowest value as shown
        QList<qint64> mostrados; // empty: refused, the filter left as it was
    };
    const Caso casos[] = {
        {"1.000", "2.000", false, "1.000", {3, 4, 5}},
        {"1.000.000", "", false, "1.000.000", {7}},
        {"1,5", "1.5", false, "1,5", {1}},
        {"1,515", "", false, "1,51", {2, 3, 4, 5, 6, 7}},
        {"12,345", "", true, "12,345", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 to %2").arg(c.minimo, c.maximo).toStdString());
        mensagens.clear();
        TForFilter(lan, janela).Retirar();
        TForFilter f(lan, janela);
        f.show();
        QApplication::setActiveWindow(&f);
        for (QLineEdit* e : {f.Ed_ValorIni, f.Ed_ValorFim}) {
            const char* texto = e == f.Ed_ValorIni ? c.minimo : c.maximo;
            ui::enterField(e);
            if (c.colado)
                e->setText(texto);
            else
                QTest::keyClicks(e, texto);
        }
        EXPECT_EQ(f.Ed_ValorIni->text().toStdString(), c.naTela);
        f.Bt_Filtrar->click();
        QList<qint64> mostrados;
        for (lan.first(); !lan.eof(); lan.next())
            mostrados << lan.field("num_lct").asInteger();
        if (c.mostrados.isEmpty()) {
            EXPECT_EQ(mensagens.texts(), QStringList{"Valor inválido!"});
            EXPECT_EQ(mostrados.size(), 7) << "no filter set";
            EXPECT_EQ(QApplication::focusWidget(), f.Ed_ValorIni);
            // The text given stays, selected, to be corrected: a second
            // Filtrar is refused again, never run without its lower bound.
            EXPECT_EQ(f.Ed_ValorIni->text().toStdString(), c.naTela);
            EXPECT_EQ(f.Ed_ValorIni->selectedText(), f.Ed_ValorIni->text());
            f.Bt_Filtrar->click();
            EXPECT_EQ(mensagens.texts(), QStringList({"Valor inválido!", "Valor inválido!"}));
            EXPECT_FALSE(lan.filtered());
        } else {
            EXPECT_EQ(mostrados, c.mostrados) << mensagens.texts().join("|").toStdString();
        }
    }
    TForFilter(lan, janela).Retirar();
}

} // namespace

namespace {

// The date a new card proposes is replaced whole by what is typed, the field
// reached by key or by the mouse: "2/1/25" is saved as 02/01/2025 or
// refused, never merged into the proposed date.
TEST_F(UniLanTest, DataPropostaSubstituidaInteira) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}});
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "key");
        mensagens.clear();
        const int antes = int(diario().size());
        abre();
        janela->activateWindow();
        janela->BtIncluir->click();
        ASSERT_EQ(foco(), "Ed_Data");
        ASSERT_EQ(janela->Ed_Data->text(), QDate::currentDate().toString("dd/MM/yyyy")) << "today, proposed";
        if (mouse) {
            QTest::mouseClick(janela->Ed_Valor, Qt::LeftButton);
            ASSERT_EQ(foco(), "Ed_Valor");
            QTest::mouseClick(janela->Ed_Data, Qt::LeftButton, {}, QPoint(4, janela->Ed_Data->height() / 2));
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(foco(), "Ed_Data");
        digita("2/1/25");
        tecla(Qt::Key_Return);
        if (foco() == "Ed_ReD") {
            tecla(Qt::Key_Return);
            campo("10,00");
            campo("101");
            campo("201");
            tecla(Qt::Key_PageDown);
        }
        if (int(diario().size()) > antes) {
            EXPECT_EQ(
                empresaValor(QString("SELECT DAT_LCT FROM TbLct WHERE NUM_LCT = %1").arg(antes + 1)).toDate(),
                QDate(2025, 1, 2));
        } else {
            EXPECT_FALSE(mensagens.texts().isEmpty()) << "refused in words";
            EXPECT_EQ(foco(), "Ed_Data");
        }
        fecha();
    }
}

} // namespace

namespace {

// The managerial accounts and the standard histories are registered in upper
// case: a name typed in lower case shows in upper case and is found, without
// the picker, on both layouts of the card.
TEST_F(UniLanTest, NomeDigitadoEmMinusculasEAchado) {
    ASSERT_EQ(1, sql("INSERT INTO TbPlaG (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('1.1.05', 105, "
                     "'CAIXA GERAL', 'A')"));
    ASSERT_EQ(1, sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (7, 'VENDA A VISTA')"));
    int seletor = 0;
    InstalaSeletorRegistros([&](const QString&, db::Dataset&, const QStringList&, const QStringList&, bool,
                                QStringList& chaves, const QString&) {
        ++seletor;
        chaves.clear();
    });
    for (const QChar dupla : {u'N', u'S'}) {
        configura({{19, dupla}, {27, 'S'}, {46, 'N'}, {86, 'N'}});
        abre();
        janela->activateWindow();
        janela->BtIncluir->click();
        const int p = dupla == u'S' ? 1 : 0;
        struct Caso {
            ui::CodeEdit* campo;
            const char* digitado;
            const char* mostrado;
            std::function<QString()> codigo;
        };
        std::vector<Caso> casos{
            {janela->Debito[p].CG, "caixa geral", "CAIXA GERAL", [&] { return janela->ContaGerencialDebito; }},
            {janela->Credito[p].CG, "caixa geral", "CAIXA GERAL", [&] { return janela->ContaGerencialCredito; }},
            {janela->Debito[p].HP, "venda a vista", "VENDA A VISTA",
             [&] { return QString::number(janela->HistoricoDebito); }},
        };
        if (janela->Credito[p].HP)
            casos.push_back({janela->Credito[p].HP, "venda a vista", "VENDA A VISTA",
                             [&] { return QString::number(janela->HistoricoCredito); }});
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.campo->objectName().toStdString());
            ui::enterField(c.campo);
            ASSERT_EQ(QApplication::focusWidget(), c.campo);
            digita(c.digitado);
            EXPECT_EQ(c.campo->text(), c.mostrado);
            tecla(Qt::Key_Return);
            EXPECT_EQ(c.codigo().trimmed(), QString(c.mostrado).startsWith("CAIXA") ? "1.1.05" : "7");
        }
        EXPECT_EQ(seletor, 0) << "the picker never opens";
        fecha();
    }
    InstalaSeletorRegistros({});
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// A date within a closed year is warned about and not refused: however the
// date is left, the focus comes back to it, selected, so a date typed next
// replaces it; left again unchanged, it goes on without a second warning.
// A refused entry date left by a click on the due date: the due date is not
// entered (no date proposed into it) and the refusal is the only message.
TEST_F(UniLanTest, DataRecusadaNaoEntraNoVencimentoClicado) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'S'}});
    abre();
    janela->activateWindow();
    janela->BtIncluir->click();
    ASSERT_EQ(foco(), "Ed_Data");
    ASSERT_TRUE(janela->Ed_DataVenc->isBlank());
    janela->Ed_Data->selectAll();
    digita("31022024");
    mensagens.clear();
    QTest::mouseClick(janela->Ed_DataVenc, Qt::LeftButton, {}, QPoint(4, janela->Ed_DataVenc->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens.count(), 1) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(foco(), "Ed_Data");
    EXPECT_TRUE(janela->Ed_DataVenc->isBlank()) << janela->Ed_DataVenc->text().toStdString();
    fecha();
}

TEST_F(UniLanTest, AvisoDeEncerramentoVoltaParaAData) {
    configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {67, 'N'}});
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbEnc (num_enc, gru_enc, ini_enc, fim_enc) VALUES (1, '3', '2024-01-01', '2024-12-31')");
    ASSERT_EQ(q.exec(), 1);
    abre();
    janela->activateWindow();
    for (const QString modo : {"Enter", "Tab", "mouse"}) {
        SCOPED_TRACE(modo.toStdString());
        mensagens.clear();
        janela->BtIncluir->click();
        ui::enterField(janela->Ed_Data);
        ASSERT_EQ(foco(), "Ed_Data");
        janela->Ed_Data->selectAll();
        digita("15032024");
        deixa(modo, janela->Ed_Valor);
        EXPECT_EQ(mensagens.texts(), QStringList{"A data informada compreende o período do encerramento\r\n"
                                                 "de exercício para o grupo 3"});
        EXPECT_EQ(foco(), "Ed_Data");
        EXPECT_EQ(janela->Ed_Data->selectedText(), janela->Ed_Data->text()) << "selected";
        deixa(modo, janela->Ed_Valor);
        EXPECT_EQ(mensagens.texts().size(), 1);
        EXPECT_EQ(foco(), modo == "mouse" ? "Ed_Valor" : "Ed_ReD");
        janela->Sair();
    }
}

} // namespace
