#include "admin/Backup.h"

#include "tests/core/SistemaDeTeste.h"

#include "ConteudoPasta.h"
#include "TabelaGrande.h"
#include "core/Sessao.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

// A custom backup and its restore at a working company's size: a histories
// table of 150,000 rows. The restore copies the archived table over the live
// one in one write unit (the live table dropped, the archived rows written
// into the pages it freed), which once failed as "database or disk is full"
// from 40,000 rows on.
namespace {

class RestauracaoTamanho : public SistemaDeTeste {
protected:
    static constexpr int Linhas = 150000;

    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        cadastraEmpresaComPasta(1, "ALFA");
        auto& banco = db::Database::instance();
        banco.createTable(empresa(1), DicionarioDoPrograma().find("TbHis")->def);
        banco.createTable(empresa(1), DicionarioDoPrograma().find("TbCen")->def);
        testsupport::fillInBulk(empresa(1), "TbHis", Linhas, [](db::Dataset& r, int i) {
            r.field("cod_his").setInteger(i + 1);
            r.field("nom_his").setString(QString("HISTORICO PADRAO NUMERO %1 DA EMPRESA ALFA").arg(i + 1));
        });
        DefineOperador(1, "ZUVARU", {}, 0);
        ASSERT_EQ(TomaSessao(TabPadroes->TbOprLog, 1), ResultadoSessao::Tomada);
        mensagens.clear();
    }
    // Count, sum of the codes and total length of the descriptions.
    QString resumo(const QString& tabela) const {
        db::Query q;
        q.setDatabaseName(empresa(1));
        q.setSql(QString("SELECT COUNT(*) || ' ' || TOTAL(cod_his) || ' ' || TOTAL(LENGTH(nom_his)) FROM %1")
                     .arg(tabela));
        q.open();
        return q.field(0).asString();
    }
    void executa(const QString& sql) const {
        db::Query q;
        q.setDatabaseName(empresa(1));
        q.setSql(sql);
        q.exec();
    }
};

TEST_F(RestauracaoTamanho, ACustomArchiveOfALargeTableRestoresAsArchived) {
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    PedidoBackup p;
    p.arquivo = pasta.file("Copia.mbk");
    p.linhas = ListaConteudo(TabPadroes->TbEmp);
    p.selecionadas = {1};
    p.personalizado = true;
    p.listaPersonalizada = pasta.file("Programa/BkpPers.ini");
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    ASSERT_EQ(mensagens.lastText(), "Backup concluído com sucesso!");
    const QString arquivado = resumo("TbHis");

    // Written after the backup: rows of the listed table changed, deleted
    // and added; a row of a table the list leaves out.
    executa("UPDATE TbHis SET nom_his = 'ALTERADO' WHERE cod_his <= 20000");
    executa("DELETE FROM TbHis WHERE cod_his > 140000");
    executa("INSERT INTO TbHis (cod_his, nom_his) VALUES (900001, 'NOVO')");
    executa("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('01', 'CENTRO')");
    ASSERT_NE(resumo("TbHis"), arquivado);
    const Conteudo outras = conteudo(empresa(1), {"TbHis", "TbVerEstru"});

    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(p.arquivo, info));
    PedidoRestauracao r;
    r.arquivo = p.arquivo;
    r.linhas = info.linhas;
    r.selecionadas = {0};
    r.versaoArquivo = info.versao;
    ASSERT_TRUE(RestauraBackup(r, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.lastText(), "Restauração concluída com sucesso!");
    EXPECT_EQ(resumo("TbHis"), arquivado);
    EXPECT_EQ(resumo("TbHis").section(' ', 0, 0), QString::number(Linhas));
    db::Table his;
    his.setDatabaseName(empresa(1));
    his.setTableName("TbHis");
    his.open();
    his.setIndexFieldNames("cod_his");
    ASSERT_TRUE(his.findKey({Linhas}));
    EXPECT_EQ(his.field("nom_his").asString(),
              QString("HISTORICO PADRAO NUMERO %1 DA EMPRESA ALFA").arg(Linhas));
    EXPECT_FALSE(his.findKey({900001}));
    his.close();
    EXPECT_EQ(conteudo(empresa(1), {"TbHis", "TbVerEstru"}), outras);
    EXPECT_EQ(db::Database::instance().integrityCheck(empresa(1)), "ok");
}

} // namespace
