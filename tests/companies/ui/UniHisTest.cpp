// The registry frame on the standard-history window: the mode machine, the
// card's steps, signatures, the sort menu, the listing and closing.
#include "companies/ui/UniHis.h"

#include "JanelaCadastro.h"
#include "StationProcess.h"
#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/Presenca.h"
#include "platform/os/Paths.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/PageControl.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class UniHisTest : public JanelaCadastro {
protected:
    void abre() {
        janela = new TForHis;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtHis%1").arg(n)); }
    void historico(qint64 codigo, const QString& nome, qint64 dono = 0) {
        sql("INSERT INTO TbHis (cod_his, nom_his, ass_opr) VALUES (:P0, :P1, :P2)", {codigo, nome, dono});
    }
    qint64 dono(qint64 codigo) { return valor("SELECT ass_opr FROM TbHis WHERE cod_his = :P0", {codigo}).toLongLong(); }
    QString nome(qint64 codigo) { return valor("SELECT nom_his FROM TbHis WHERE cod_his = :P0", {codigo}).toString(); }
    qint64 linhas() { return valor("SELECT COUNT(*) FROM TbHis").toLongLong(); }
    // Buttons (numbers in screen order 1 2 3 4 6 5 7) that are enabled / pressed.
    QString habilitados() {
        QString r;
        for (int n : {1, 2, 3, 4, 5, 6, 7})
            if (bt(n)->isEnabled())
                r += QString::number(n);
        return r;
    }
    QString pressionados() {
        QString r;
        for (int n : {1, 2, 3, 4, 5, 6, 7})
            if (ui::pressionado(bt(n)))
                r += QString::number(n);
        return r;
    }
    QString pagina() { return janela->Pagina->currentWidget()->objectName(); }
    void digita(const char* campo, const QString& texto) {
        auto* e = janela->findChild<QLineEdit*>(campo);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void inclui(const QString& codigo, const QString& descricao) {
        digita("Ed_codigo", codigo);
        digita("Ed_Nome", descricao);
        bt(5)->click();
    }

    QPointer<TForHis> janela;
};

// Page Down is no key of the code field: nothing is saved from it (the
// name saves).
TEST_F(UniHisTest, PageDownNoCodigoNaoGrava) {
    abre();
    QApplication::setActiveWindow(janela);
    janela->activateWindow();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    digita("Ed_Nome", "PAGAMENTO");
    janela->Ed_codigo->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), janela->Ed_codigo);
    QTest::keyClicks(janela->Ed_codigo, "5");
    QTest::keyClick(janela->Ed_codigo, Qt::Key_PageDown);
    EXPECT_EQ(linhas(), 0) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->Modo, u'i');
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_codigo);
    janela->Ed_Nome->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(janela->Ed_Nome, Qt::Key_PageDown);
    EXPECT_EQ(nome(5), "PAGAMENTO") << mensagens.texts().join("|").toStdString();
}

// The frame's mode machine: (mode, action, access, table) -> (mode, pressed
// buttons, enabled buttons, page, message shown).
TEST_F(UniHisTest, MaquinaDeModos) {
    enum Acao { Incluir, Alterar, Excluir, Listar, Sair };
    struct Caso {
        char modoInicial; // 'x', 'i' or 'a'
        Acao acao;
        bool acesso;
        bool comLinhas;
        char modo;
        const char* pressionados;
        const char* habilitados;
        const char* pagina;
        const char* mensagem;
        bool pedeLiberacao = false; // the refusal offered the rights override
    };
    const Caso casos[] = {
        {'x', Incluir, true, true, 'i', "1", "157", "Ficha", ""},
        {'x', Incluir, false, true, 'x', "", "123467", "Tabela", "", true},
        {'i', Incluir, false, true, 'i', "1", "157", "Ficha", ""}, // "already inserting" comes first
        {'x', Alterar, true, true, 'a', "2", "257", "Ficha", ""},
        {'x', Alterar, true, false, 'x', "", "123467", "Tabela", "Não há históricos para alterar!"},
        {'x', Alterar, false, true, 'x', "", "123467", "Tabela", "", true},
        {'a', Alterar, false, true, 'a', "2", "257", "Ficha", ""},
        {'i', Sair, true, true, 'x', "", "123467", "Tabela", ""},
        {'a', Sair, true, true, 'x', "", "123467", "Tabela", ""},
        {'x', Excluir, true, false, 'x', "", "123467", "Tabela", "Não há históricos para excluir!"},
        {'x', Excluir, true, true, 'x', "", "123467", "Tabela", "Deseja realmente excluir este histórico padrão?"},
        {'x', Excluir, false, true, 'x', "", "123467", "Tabela", "", true},
        {'x', Listar, true, false, 'x', "", "123467", "Tabela", "Não há históricos para listar!"},
        {'x', Listar, false, true, 'x', "", "123467", "Tabela", "", true},
    };
    QStringList pedidos;
    DefineLiberacaoAcesso([&](int operacao, const QString& modulo) {
        pedidos << QString("%1 %2").arg(operacao).arg(modulo);
        return false;
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.modoInicial << " action " << int(c.acao) << " access " << c.acesso
                                        << " rows " << c.comLinhas);
        sql("DELETE FROM TbHis");
        if (c.comLinhas)
            historico(1, "PRIMEIRO");
        NivelOperador = 0;
        abre();
        if (c.modoInicial == 'i')
            bt(1)->click();
        if (c.modoInicial == 'a')
            bt(2)->click();
        ASSERT_TRUE(c.modoInicial == 'x' || janela->Modo == QChar(c.modoInicial));
        NivelOperador = c.acesso ? 0 : 5; // level 5 has no rights
        mensagens.clear();
        pedidos.clear();
        if (c.acao == Excluir && c.acesso && c.comLinhas)
            mensagens.expect(msg::Answer::No);
        bt(c.acao == Incluir ? 1 : c.acao == Alterar ? 2 : c.acao == Excluir ? 3 : c.acao == Listar ? 4 : 7)->click();

        const QChar modo = janela->Modo == u'i' || janela->Modo == u'a' ? janela->Modo : QChar(u'x');
        EXPECT_EQ(modo, QChar(c.modo));
        EXPECT_EQ(pressionados(), c.pressionados);
        EXPECT_EQ(habilitados(), c.habilitados);
        EXPECT_EQ(pagina(), c.pagina);
        if (*c.mensagem)
            EXPECT_TRUE(mensagens.texts().join("|").contains(QString::fromUtf8(c.mensagem)))
                << mensagens.texts().join("|").toStdString();
        else
            EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(pedidos.size(), c.pedeLiberacao ? 1 : 0) << pedidos.join("|").toStdString();
        EXPECT_TRUE(janela->PodeFechar());
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull());
    }
    DefineLiberacaoAcesso({});
    EXPECT_EQ(dono(1), 0); // every alteration left gave its signature back
}

// Insert, save, save again: each save clears the card and keeps insertion;
// a code in use and a bad code are refused before anything is written.
TEST_F(UniHisTest, InclusaoMantemOModoERecusaCodigos) {
    abre();
    bt(1)->click();
    inclui("10", "pagamento de fornecedor");
    EXPECT_EQ(nome(10), "PAGAMENTO DE FORNECEDOR");
    EXPECT_EQ(janela->Modo, u'i');
    EXPECT_TRUE(janela->Ed_codigo->text().isEmpty());
    EXPECT_TRUE(janela->Ed_Nome->text().isEmpty());
    inclui("11", "RECEBIMENTO");
    EXPECT_EQ(linhas(), 2);

    inclui("10", "OUTRO");
    EXPECT_EQ(mensagens.lastText(), "Código já cadastrado");
    inclui("0", "OUTRO");
    EXPECT_EQ(mensagens.lastText(), "Código inválido!");
    digita("Ed_codigo", "12");
    digita("Ed_Nome", "");
    bt(5)->click();
    EXPECT_EQ(mensagens.lastText(), "Descrição do Histórico Padrão é obrigatória!");
    EXPECT_EQ(linhas(), 2);
    EXPECT_EQ(janela->tabela().state(), db::State::Browse);
}

// Alterar really signs the row; the save writes and gives it back; Sair and
// closing the window give it back too.
TEST_F(UniHisTest, AlteracaoAssinaEDevolve) {
    historico(1, "PRIMEIRO");
    historico(2, "SEGUNDO");
    abre();
    ASSERT_TRUE(janela->tabela().locate("cod_his", {2}));
    bt(2)->click();
    EXPECT_EQ(janela->Modo, u'a');
    EXPECT_EQ(dono(2), 1);
    EXPECT_EQ(janela->Ed_codigo->text(), "2");
    EXPECT_FALSE(janela->Ed_codigo->isEnabled());
    digita("Ed_Nome", "segundo alterado");
    bt(5)->click();
    EXPECT_EQ(nome(2), "SEGUNDO ALTERADO");
    EXPECT_EQ(dono(2), 0);
    EXPECT_NE(janela->Modo, u'a');

    bt(2)->click();
    EXPECT_EQ(dono(2), 1);
    bt(7)->click(); // Sair
    EXPECT_EQ(dono(2), 0);
    EXPECT_FALSE(janela.isNull());

    bt(2)->click();
    EXPECT_EQ(dono(2), 1);
    janela->close(); // the close box while altering
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(dono(2), 0);
}

// A row held by another operator: Alterar asks; Cancel leaves it theirs and
// the window in browse.
TEST_F(UniHisTest, AlteracaoDeRegistroAssinadoPorOutro) {
    historico(1, "PRIMEIRO");
    const AssinaturaDeOutraEstacao outro(DiretorioCentral, "TbHis", "cod_his", 1, 9); // a live station of operator 9
    abre();
    mensagens.expect(msg::Answer::Cancel);
    bt(2)->click();
    EXPECT_TRUE(mensagens.lastText().startsWith("ERRO DE ATUALIZAÇÃO")) << mensagens.lastText().toStdString();
    EXPECT_NE(janela->Modo, u'a');
    EXPECT_EQ(dono(1), 9);
    EXPECT_EQ(pagina(), "Tabela");
}

// Deleting: Yes removes the row; a row another station removed meanwhile
// ends with the window's warning.
TEST_F(UniHisTest, Exclusao) {
    historico(1, "PRIMEIRO");
    historico(2, "SEGUNDO");
    abre();
    ASSERT_TRUE(janela->tabela().locate("cod_his", {1}));
    mensagens.expect(msg::Answer::Yes);
    bt(3)->click();
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbHis WHERE cod_his = 1").toInt(), 0);
    EXPECT_EQ(pagina(), "Tabela");
    EXPECT_FALSE(ui::pressionado(bt(3)));
}

// Esc-equivalent Sair in browse closes the window; Alterar on a row that
// another station deleted after the grid was drawn says so.
TEST_F(UniHisTest, SairFechaERegistroSumido) {
    historico(1, "PRIMEIRO");
    historico(2, "SEGUNDO");
    abre();
    ASSERT_TRUE(janela->tabela().locate("cod_his", {2}));
    sql("DELETE FROM TbHis WHERE cod_his = 2");
    bt(2)->click();
    EXPECT_EQ(mensagens.lastText(), "Registro não encontrado!");
    EXPECT_NE(janela->Modo, u'a');
    bt(7)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
}

// The sort menu is built from the table's indexes; "Ordenar por:" returns
// to the primary order.
TEST_F(UniHisTest, MenuDeOrdenacao) {
    historico(1, "ZULU");
    historico(2, "ALFA");
    abre();
    QStringList nomes;
    for (QAction* a : janela->Idx_Menu->actions())
        if (!a->objectName().isEmpty())
            nomes << a->objectName();
    EXPECT_EQ(nomes, (QStringList{"mhi_0", "mhi_1"}));
    for (QAction* a : janela->Idx_Menu->actions())
        if (a->objectName() == "mhi_1")
            a->trigger();
    EXPECT_EQ(janela->tabela().indexFieldNames().toLower(), "nom_his");
    janela->tabela().first();
    EXPECT_EQ(janela->tabela().field("nom_his").asString(), "ALFA");
    janela->Idx_Menu->actions().first()->trigger(); // "Ordenar por:"
    EXPECT_TRUE(janela->tabela().indexFieldNames().isEmpty() ||
                janela->tabela().indexFieldNames().toLower() == "cod_his");
    janela->tabela().first();
    EXPECT_EQ(janela->tabela().field("nom_his").asString(), "ZULU");
    // A title click on an indexed column sorts by it.
    janela->OrdenaPorColuna(1);
    EXPECT_EQ(janela->tabela().indexFieldNames().toLower(), "nom_his");
}

// The listing writes a PDF holding the rows' codes and names.
TEST_F(UniHisTest, ListagemEmPdf) {
    usaPelmora();
    historico(71, "PAGAMENTO DE ALUGUEL");
    historico(72, "RECEBIMENTO DE CLIENTE");
    abre();
    bt(4)->click();
    const QStringList textos = listagens();
    ASSERT_EQ(textos.size(), 1) << mensagens.texts().join("|").toStdString();
    for (const char* t : {"71", "PAGAMENTO DE ALUGUEL", "72", "RECEBIMENTO DE CLIENTE"})
        EXPECT_TRUE(textos[0].contains(t)) << t;
}

// Another station holds a row: this window's Alterar shows the signature
// dialog; once that station is killed, the maintenance start clears it.
TEST_F(UniHisTest, AssinaturaDeOutraEstacao) {
    historico(1, "PRIMEIRO");
    abre();
    {
        testsupport::StationProcess outra("cadastro_station",
                                          {paths::resolve(DiretorioCentral), "9", paths::resolve(DiretorioRaiz)});
        ASSERT_EQ(outra.readLine(15000), "pronto");
        outra.writeLine("assina 1");
        ASSERT_EQ(outra.readLine(15000), "sim");
        mensagens.expect(msg::Answer::Cancel);
        bt(2)->click();
        EXPECT_TRUE(mensagens.lastText().contains("ERRO DE ATUALIZAÇÃO")) << mensagens.lastText().toStdString();
        EXPECT_NE(janela->Modo, u'a');
        outra.process.kill();
        outra.process.waitForFinished();
    }
    EXPECT_EQ(dono(1), 9);
    LimpaAssinaturas("TbHis", "TbHis", DiretorioCentral, DiretorioRaiz);
    EXPECT_EQ(dono(1), 0);
    bt(2)->click();
    EXPECT_EQ(janela->Modo, u'a');
    EXPECT_EQ(dono(1), 1);
}

} // namespace
