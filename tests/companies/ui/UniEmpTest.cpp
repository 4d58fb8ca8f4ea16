// The company window on the registry frame: the card decoded from and
// encoded into the row through the configuration codec, a new company's
// defaults, the dependency rules, the company's own save and deletion, the
// selection and the listing.
#include "tests/support/ConsultaSupport.h"
#include "companies/ui/UniEmp.h"

#include "JanelaCadastro.h"
#include "companies/ui/Cadastros.h"
#include "companies/ui/UniReD.h"
#include "core/Ligacoes.h"
#include "core/Procura.h"
#include "core/SelecaoEmpresa.h"
#include "core/TabPadroes.h"
#include "core/Validadores.h"
#include "core/ui/UniPri.h"
#include "platform/os/Paths.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

class UniEmpTest : public JanelaCadastro {
protected:
    void abre() {
        janela = new TForEmp;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    // Opened and active, so that the focus moves as the keys move it.
    void abreAtiva() {
        abre();
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
        QCoreApplication::processEvents();
    }
    // The focus into a field of any page (or sub-page) of the card.
    void entra(QWidget* campo) {
        auto* paginas = janela->findChild<ui::PageControl*>();
        // The code and the name, travelling with the page shown, are typed on "Ficha".
        QWidget* p = campo == janela->Ed_Codigo || campo == janela->Ed_Nome ? janela->Ficha : campo;
        while (p && paginas->indexOf(p) < 0)
            p = p->parentWidget();
        paginas->setCurrentWidget(p);
        if (auto* abas = p->findChild<QTabWidget*>())
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(campo))
                    abas->setCurrentIndex(i);
        ui::enterField(campo);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo) << campo->objectName().toStdString();
    }
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtEmp%1").arg(n)); }
    QVariant sistemaValor(const QString& texto) { return testsupport::valorSql(sistema(), texto); }
    void sistemaSql(const QString& texto, const QVariantList& valores = {}) {
        testsupport::executaSql(sistema(), texto, valores);
    }
    // Every column of a company's row, as text.
    QMap<QString, QString> linha(int codigo) {
        db::Table t;
        t.setDatabaseName(sistema());
        t.setTableName("TbEmp");
        t.open();
        QMap<QString, QString> m;
        if (!t.locate("cod_emp", {codigo}))
            return m;
        for (int i = 0; i < t.fieldCount(); ++i)
            m.insert(t.fieldInfos()[i].name.toLower(),
                     t.field(i).isNull() ? "<null>" : t.field(i).asString());
        return m;
    }
    void vaiPara(int codigo) {
        janela->tabela().refresh();
        ASSERT_TRUE(janela->tabela().locate("cod_emp", {codigo}));
    }
    // Another field beside `campo`, to click: a plain line edit, else a list.
    static QWidget* vizinho(QWidget* campo) {
        const auto clicavel = [campo](QWidget* w) {
            return w != campo && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
        };
        for (QLineEdit* e : campo->parentWidget()->findChildren<QLineEdit*>())
            if (clicavel(e) && !qobject_cast<ui::MaskEdit*>(e))
                return e;
        for (QComboBox* c : campo->parentWidget()->findChildren<QComboBox*>())
            if (clicavel(c))
                return c;
        return nullptr;
    }
    // A click on `outro`; on a list, the focus it gives (without its pop-up).
    static void clica(QWidget* outro) {
        if (qobject_cast<QComboBox*>(outro))
            outro->setFocus(Qt::MouseFocusReason);
        else
            QTest::mouseClick(outro, Qt::LeftButton, {}, QPoint(4, outro->height() / 2));
    }
    QPointer<TForEmp> janela;
};

// A fully set company: loaded into the card and saved back, every column
// stays as it was.
TEST_F(UniEmpTest, FichaLidaEGravadaSemMudarNada) {
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    for (const TForEmp::Opcao& o : TForEmp::OpcoesCfg())
        cfg.defineMarcado(o.posicao, o.posicao % 3 == 0);
    for (int p : {15, 86, 87, 9, 37})
        cfg.defineMarcado(p, true);
    for (int p : {49, 69, 11})
        cfg.defineMarcado(p, false);
    cfg.defineCaractere(PosCfg::ISSQN, u'S');
    cfg.defineCaractere(PosCfg::IPI, u'N');
    cfg.defineCaractere(PosCfg::TipoDarf, u'1');
    cfg.defineCaractere(PosCfg::SLP, u'X');
    cfg.defineCaractere(PosCfg::SLB, u'Y');
    cfg.defineTrecho(int(PosCfg::NCP), "07");
    cfg.defineTrecho(int(PosCfg::NCR), "12");
    cfg.defineCaractere(PosCfg::SLN, u'Z');
    cfg.defineCaractere(PosCfg::TipoLucro, u'R');
    cfg.defineCaractere(PosCfg::Plano, u'1');
    cfg.defineTrecho(int(PosCfg::RespPlaRef), "20");
    cfg.defineCaractere(PosCfg::CodRegTrib, u'2');
    ConfiguracaoLivros lfc = ConfiguracaoLivros::novaEmpresa();
    for (const TForEmp::Opcao& o : TForEmp::OpcoesLfc())
        lfc.defineMarcado(o.posicao, o.posicao % 2 == 0);
    lfc.defineMarcado(PosLfc::UtilEpp, false);
    lfc.defineMarcado(PosLfc::SimNac, false);
    lfc.defineMarcado(PosLfc::UtilGeral, true);
    lfc.defineMarcado(PosLfc::TotalMes, true);
    lfc.defineCaractere(int(PosLfc::OrdemPesquisa), u'1');
    lfc.defineTipoEscrituracao("11");
    sistemaSql("INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (4, 'CONTADOR')");
    sistemaSql(
        "INSERT INTO TbEmp (cod_emp, nom_emp, end_emp, nro_emp, num_emp, com_emp, bai_emp, cep_emp, cid_emp,"
        " uf_emp, fon_emp, fax_emp, cei_emp, cpf_emp, cgc_emp, ine_emp, inm_emp, cae_emp, rjc_emp, djc_emp,"
        " sit_emp, ema_emp, ctd_emp, rep_emp, cre_emp, car_emp, tqa_emp, obs_emp, tip_emp, icm_emp, iss_emp,"
        " mat_emp, cen_emp, niv_emp, iat_emp, cdq_emp, cdv_emp, tac_emp, ure_emp, cer_emp, apu_emp, LAD_EMP,"
        " per_emp, sen_emp, puloli_emp, nac_emp, vlf_emp, alf_emp, nuc_emp, psp_emp, psf_emp, pma_emp,"
        " pln_emp, pbo_emp, cfg_emp, lfc_emp, fxa_emp, ass_opr)"
        " VALUES (2, 'COMERCIO DOIS', 'RUA A', '10', '10', 'SALA 1', 'CENTRO', '90000-000', 'PORTO ALEGRE',"
        " 'RS', '5130000000', '5130000001', '123', '529982247-25', '11.222.333/0001-81', '123456', '654321',"
        " '999', '4321', '2020-03-04', 'www.dois.com.br', 'dois@dois.com.br', 4, 'FULANO', '529982247-25',"
        " 'SOCIO', 14, 'OBS', 'P', 17, 2.5, 0, 0, 5, '2019-01-02', 3, 4, '1', 77, '11.222.333/0001-81',"
        " 150.5, '', 'Q', 'SEGREDO', '1/8', '5.102', 12.5, 7, 40, 1.5, 30, 'A', 'Coluna 3', 10,"
        " :P0, :P1, 0, 0)",
        {cfg.codifica(), lfc.codifica()});
    const QMap<QString, QString> antes = linha(2);
    ASSERT_FALSE(antes.isEmpty());

    abre();
    vaiPara(2);
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->Ed_SenhaDEISS->echoMode(), QLineEdit::Password);
    EXPECT_EQ(janela->Ed_Contabilista->text(), "CONTADOR");
    bt(6)->click();
    EXPECT_EQ(janela->Modo, u'x') << mensagens.texts().join("|").toStdString();
    const QMap<QString, QString> depois = linha(2);
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        EXPECT_EQ(depois.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
}

// A new company: the documented defaults, no password inherited from the card
// shown before, the folder and row made.
TEST_F(UniEmpTest, NovaEmpresaComOsValoresPadrao) {
    sistemaSql("UPDATE TbEmp SET sen_emp = 'SEGREDO', psp_emp = 2.5, psf_emp = 30 WHERE cod_emp = 1");
    QFile lista(pasta.file("TBATIV.TXT"));
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write("0702|Constru\xe7\xe3o civil\r\n");
    lista.close();
    abreAtiva();
    vaiPara(1);
    janela->Pagina->setCurrentWidget(janela->Ficha); // the card of company 1 shown
    ASSERT_EQ(janela->Ed_SenhaDEISS->text(), "SEGREDO");
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    EXPECT_FALSE(bt(4)->isEnabled()) << "no selection while a card is edited";
    EXPECT_TRUE(janela->Ed_SenhaDEISS->text().isEmpty());
    // Nothing of the company shown before: its Simples percentages neither.
    EXPECT_EQ(janela->findChild<QLineEdit*>("Ed_PSimples")->text(), "");
    EXPECT_EQ(janela->findChild<QLineEdit*>("Ed_PFat")->text(), "");
    janela->Ed_Codigo->setText("12");
    janela->Ed_Nome->setText("NOVA EMPRESA");
    // Typed into its field, the activity is resolved as Ok leaves the field.
    entra(janela->EdLisAtivDes);
    janela->EdLisAtivDes->setText("0702-CONSTRUCAO CIVIL");
    bt(6)->click();
    EXPECT_EQ(sistemaValor("SELECT LAD_EMP FROM TbEmp WHERE cod_emp = 12").toString(), "0702");
    EXPECT_EQ(janela->Modo, u'i') << "the card is ready for the next company";
    EXPECT_TRUE(janela->Ed_Nome->text().isEmpty());
    EXPECT_EQ(sistemaValor("SELECT cfg_emp FROM TbEmp WHERE cod_emp = 12").toString(),
              ConfiguracaoEmpresa::novaEmpresa().codifica());
    EXPECT_EQ(sistemaValor("SELECT lfc_emp FROM TbEmp WHERE cod_emp = 12").toString(),
              ConfiguracaoLivros::novaEmpresa().codifica());
    EXPECT_EQ(sistemaValor("SELECT tip_emp FROM TbEmp WHERE cod_emp = 12").toString(), "G");
    EXPECT_EQ(sistemaValor("SELECT sit_emp FROM TbEmp WHERE cod_emp = 12").toString(), "www.");
    EXPECT_TRUE(sistemaValor("SELECT sen_emp FROM TbEmp WHERE cod_emp = 12").isNull());
    EXPECT_EQ(sistemaValor("SELECT COALESCE(psp_emp, 0) + COALESCE(psf_emp, 0) FROM TbEmp WHERE cod_emp = 12").toDouble(),
              0.0);
    EXPECT_TRUE(QFileInfo(paths::resolve(PastaFisicaDaEmpresa(12))).isDir());

    // The same code again: an activity not in the list stops the save before
    // it is ever stored; without it, the service's message. Nothing written.
    janela->Ed_Codigo->setText("12");
    janela->Ed_Nome->setText("OUTRA");
    janela->EdLisAtivDes->setText("9999");
    InstalaSeletorRegistros([](const QString&, db::Dataset&, const QStringList&, const QStringList&, bool,
                               QStringList&, const QString&) {});
    bt(6)->click();
    InstalaSeletorRegistros({});
    EXPECT_EQ(janela->Modo, u'i');
    EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbEmp").toInt(), 2);
    janela->EdLisAtivDes->setText("");
    mensagens.clear();
    bt(6)->click();
    EXPECT_EQ(mensagens.lastText(), "Código já cadastrado!");
    EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbEmp").toInt(), 2);
}

// The card's dependency rules, one row per trigger.
TEST_F(UniEmpTest, RegrasDeDependencia) {
    abre();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    struct Caso {
        const char* descricao;
        std::function<void(TForEmp*)> gatilho;
        const char* controle;
        bool habilitado;
        int marcado; // -1: not checked
    };
    const auto marca = [](const char* nome, bool m) {
        return [nome, m](TForEmp* j) {
            // Checking is always a click of its own (the rules run on clicks).
            QCheckBox* c = j->Caixa(nome);
            if (c->isChecked())
                c->click();
            if (m)
                c->click();
        };
    };
    const auto escolhe = [](QComboBox* TForEmp::*combo, int i) {
        return [combo, i](TForEmp* j) { (j->*combo)->setCurrentIndex(i); };
    };
    const Caso casos[] = {
        {"ISSQN não contribuinte", escolhe(&TForEmp::Cb_ISSQN, 0), "Ed_AliqISSQN", false, -1},
        {"ISSQN contribuinte", escolhe(&TForEmp::Cb_ISSQN, 1), "Ed_AliqISSQN", true, -1},
        {"ICMS não contribuinte", escolhe(&TForEmp::cbTipoEmpresa, 3), "Ed_AliqICMS", false, -1},
        {"ICMS geral", escolhe(&TForEmp::cbTipoEmpresa, 0), "Ed_AliqICMS", true, -1},
        {"sem estoque", marca("Cb_Estoque", false), "Cb_BaixaComp", false, 0},
        {"sem estoque", marca("Cb_Estoque", false), "Cb_EstoqueNegativo", false, 0},
        {"com estoque", marca("Cb_Estoque", true), "Cb_BaixaComp", true, 0},
        {"custo nenhum", escolhe(&TForEmp::Cb_Custo, 0), "Cb_SomIPI", false, 0},
        {"último custo", escolhe(&TForEmp::Cb_Custo, 1), "Cb_SomIPI", true, 0},
        {"IPI no custo", marca("Cb_CalcPrecoCustoIPI", true), "Cb_CalcPrecoCustoIPI", true, 1},
        {"somar IPI", marca("Cb_SomIPI", true), "Cb_CalcPrecoCustoIPI", true, 0},
        {"somar frete",
         [](TForEmp* j) {
             j->Caixa("Cb_CalcPrecoCustoIPI")->click();
             j->Caixa("Cb_SomFrete")->click();
         },
         "Cb_CalcPrecoCustoIPI", true, 0},
        {"pedido", marca("Cb_GerarPedido", true), "Cb_GerarDuplicata", true, 0},
        {"pedido", marca("Cb_GerarPedido", true), "Cb_GerarDuplicata2", true, 0},
        {"duplicata", marca("Cb_GerarDuplicata", true), "Cb_GerarPedido", true, 0},
        {"sem vencimento", marca("Cb_DataVencPag", false), "Cb_DataPagVermelho", false, 0},
        {"com vencimento", marca("Cb_DataVencPag", true), "Cb_DataPagVermelho", true, 0},
        {"pequeno porte, IPI não",
         [](TForEmp* j) {
             j->Cb_IPI->setCurrentIndex(0);
             j->cbTipoEmpresa->setCurrentIndex(1);
         },
         "Cb_UtilGeral", true, -1},
        {"pequeno porte, IPI sim",
         [](TForEmp* j) {
             j->Cb_IPI->setCurrentIndex(1);
             j->cbTipoEmpresa->setCurrentIndex(1);
         },
         "Cb_UtilGeral", false, 1},
        {"micro empresa, IPI não",
         [](TForEmp* j) {
             j->Cb_IPI->setCurrentIndex(0);
             j->cbTipoEmpresa->setCurrentIndex(2);
         },
         "Cb_UtilGeral", false, 0},
        {"geral", escolhe(&TForEmp::cbTipoEmpresa, 0), "Cb_UtilGeral", false, 0},
        {"serviços só para não contribuinte de ICMS",
         [](TForEmp* j) {
             j->cbTipoEmpresa->setCurrentIndex(3);
             j->Cb_ISSQN->setCurrentIndex(1);
         },
         "Cb_GradeServico", true, -1},
        {"serviços", escolhe(&TForEmp::cbTipoEmpresa, 0), "Cb_GradeServico", false, 0},
    };
    for (const Caso& c : casos) {
        c.gatilho(janela);
        QWidget* w = janela->findChild<QWidget*>(c.controle);
        ASSERT_NE(w, nullptr) << c.controle;
        EXPECT_EQ(w->isEnabled(), c.habilitado) << c.descricao << " -> " << c.controle;
        if (c.marcado >= 0) {
            EXPECT_EQ(static_cast<QCheckBox*>(w)->isChecked(), c.marcado == 1)
                << c.descricao << " -> " << c.controle;
        }
    }
    // Simples Nacional hides the ISSQN rate with its label and shows the
    // Simples Gaúcho option.
    const auto rotuloIssqn = [this]() -> QWidget* {
        for (QLabel* l : janela->findChildren<QLabel*>())
            if (l->text() == "Alíquota ISSQN")
                return l;
        return nullptr;
    };
    ASSERT_NE(rotuloIssqn(), nullptr);
    janela->Caixa("Cb_SimNac")->setChecked(true);
    EXPECT_TRUE(janela->Ed_AliqISSQN->isHidden());
    EXPECT_TRUE(rotuloIssqn()->isHidden());
    EXPECT_FALSE(janela->Caixa("cb_SimplesGaucho")->isHidden());
    janela->Caixa("Cb_SimNac")->setChecked(false);
    EXPECT_TRUE(janela->Caixa("cb_SimplesGaucho")->isHidden());
    EXPECT_FALSE(rotuloIssqn()->isHidden());
}

TEST_F(UniEmpTest, ExclusaoPelaJanelaESelecao) {
    sistemaSql("INSERT INTO TbEmp (cod_emp, nom_emp, cfg_emp) VALUES (3, 'TRES', :P0)",
               {ConfiguracaoEmpresa::novaEmpresa().codifica()});
    paths::mkpath(PastaFisicaDaEmpresa(3));
    abre();
    // The working company is refused before any question.
    vaiPara(1);
    bt(3)->click();
    EXPECT_EQ(mensagens.lastText(), "Impossível excluir a empresa em uso!");
    EXPECT_EQ(janela->Modo, u'x');

    vaiPara(3);
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    bt(3)->click();
    EXPECT_EQ(janela->Modo, u'x');
    EXPECT_EQ(sistemaValor("SELECT COUNT(*) FROM TbEmp WHERE cod_emp = 3").toInt(), 0)
        << mensagens.texts().join("|").toStdString();
    EXPECT_FALSE(QFileInfo::exists(paths::resolve(PastaFisicaDaEmpresa(3))));

    // Another company selected from the grid: the working company changes and
    // the window closes.
    sistemaSql("INSERT INTO TbEmp (cod_emp, nom_emp, cfg_emp) VALUES (4, 'QUATRO', :P0)",
               {ConfiguracaoEmpresa::novaEmpresa().codifica()});
    vaiPara(4);
    EXPECT_TRUE(bt(4)->isEnabled());
    bt(4)->click();
    EXPECT_EQ(CodigoEmpresa, 4) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(QFileInfo(paths::resolve(PastaFisicaDaEmpresa(4))).isDir());
}

// Altering the working company's regime: the other windows close first and
// the company data module is rebuilt after the save; a window that stays
// open stops the save with nothing changed. A change outside the regime
// closes the windows but keeps the module.
TEST_F(UniEmpTest, RegimeDaEmpresaDeTrabalhoReconstroiOModulo) {
    ServicosSelecao& programa = ServicosSelecaoDoPrograma();
    const ServicosSelecao guardados = programa;
    QStringList passos;
    bool fecham = false;
    programa.fechaOutrasJanelas = [&] {
        passos << "fecha";
        return fecham;
    };
    programa.recriaModuloEmpresa = [&] { passos << "recria"; };
    programa.mostraEmpresa = [&](const QString& t) { passos << "painel " + t; };
    abre();
    vaiPara(1);

    struct Caso {
        bool fecham;
        std::function<void(TForEmp*)> muda;
        QStringList esperados;
        const char* tipo; // tip_emp afterwards (the fixture row has none)
    } casos[] = {
        {false, [](TForEmp* j) { j->cbTipoEmpresa->setCurrentIndex(1); }, {"fecha"}, ""},
        {true,
         [](TForEmp* j) { j->cbTipoEmpresa->setCurrentIndex(1); },
         {"fecha", "painel 001 - EMPRESA 1", "recria"},
         "P"},
        {true,
         [](TForEmp* j) { j->Caixa("Cb_TotalMes")->click(); },
         {"fecha", "painel 001 - EMPRESA 1"},
         "P"},
    };
    for (const Caso& c : casos) {
        passos.clear();
        fecham = c.fecham;
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
        c.muda(janela);
        bt(6)->click();
        EXPECT_EQ(passos, c.esperados);
        EXPECT_EQ(sistemaValor("SELECT tip_emp FROM TbEmp WHERE cod_emp = 1").toString(), c.tipo);
        if (!c.fecham) {
            EXPECT_EQ(janela->Modo, u'a') << "the card stays as typed";
            EXPECT_EQ(mensagens.lastText(), "Feche as outras janelas antes de alterar a empresa em uso!");
            bt(8)->click();
        }
        EXPECT_EQ(janela->Modo, u'x');
    }
    programa = guardados;
}

// The company's CNPJ and the bookkeeper's: the alphanumeric form is taken,
// wrong check digits are refused at the save.
TEST_F(UniEmpTest, CnpjAlfanumerico) {
    abre();
    vaiPara(1);
    struct Caso {
        const char* cnpj;
        bool aceito;
    } casos[] = {{"12.ABC.345/01DE-35", true}, {"11.222.333/0001-81", true}, {"12.ABC.345/01DE-36", false}};
    for (const Caso& c : casos) {
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a');
        janela->Ed_CgcEmpRes->setEditMask(QString::fromLatin1(MascaraCNPJ));
        janela->Ed_CgcEmpRes->setText(c.cnpj);
        mensagens.clear();
        bt(6)->click();
        if (c.aceito) {
            EXPECT_EQ(janela->Modo, u'x') << c.cnpj << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(sistemaValor("SELECT cer_emp FROM TbEmp WHERE cod_emp = 1").toString(), c.cnpj);
        } else {
            EXPECT_EQ(mensagens.lastText(), "C.N.P.J. inválido!") << c.cnpj;
            bt(8)->click();
        }
    }
}

TEST_F(UniEmpTest, LogotipoAdicionadoMantidoERemovido) {
    QImage imagem(4, 3, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(pasta.file("logo.bmp"), "BMP"));
    QFile falso(pasta.file("falso.bmp"));
    ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
    falso.write("not a picture");
    falso.close();
    abre();
    vaiPara(1);
    const auto altera = [&](const std::function<void()>& passo) {
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a');
        passo();
        bt(6)->click();
        ASSERT_EQ(janela->Modo, u'x') << mensagens.texts().join("|").toStdString();
    };
    const auto temLogo = [&] {
        return !sistemaValor("SELECT imag_emp FROM TbEmp WHERE cod_emp = 1").isNull();
    };

    altera([&] {
        mensagens.expectFile(pasta.file("falso.bmp"));
        janela->lb_add->click();
        EXPECT_EQ(mensagens.lastText(), "Arquivo de imagem inválido!");
    });
    EXPECT_FALSE(temLogo());
    const auto figura = [&] { return janela->DBImage1->pixmap().size(); };
    altera([&] {
        mensagens.expectFile(pasta.file("logo.bmp"));
        janela->lb_add->click();
        EXPECT_EQ(figura(), QSize(4, 3)) << "the chosen picture is shown at once";
    });
    ASSERT_TRUE(temLogo());
    janela->Pagina->setCurrentWidget(janela->Tabela);
    janela->Pagina->setCurrentWidget(janela->Ficha); // the card shows the row
    EXPECT_EQ(figura(), QSize(4, 3)) << "the stored picture is shown on the card";
    QImage gravada;
    EXPECT_TRUE(
        gravada.loadFromData(sistemaValor("SELECT imag_emp FROM TbEmp WHERE cod_emp = 1").toByteArray()));
    EXPECT_EQ(gravada.size(), QSize(4, 3));
    altera([] {});
    EXPECT_TRUE(temLogo()) << "an alteration keeps the logo it does not touch";
    altera([&] {
        janela->lb_rem->click();
        EXPECT_TRUE(janela->DBImage1->pixmap().isNull());
    });
    EXPECT_FALSE(temLogo());
    janela->Pagina->setCurrentWidget(janela->Tabela);
    janela->Pagina->setCurrentWidget(janela->Ficha); // the card shows the row
    EXPECT_TRUE(janela->DBImage1->pixmap().isNull());
}

// The numeric fields take only the characters their values can hold.
TEST_F(UniEmpTest, FiltrosDeCaracteres) {
    abre();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    EXPECT_TRUE(janela->Ed_AliIrpf->isEnabled());
    EXPECT_FALSE(janela->Ed_ValMinIRRF->isEnabled());
    // The amounts and rates take a "." only before their decimal comma.
    struct Caso {
        const char* campo;
        const char* resultado; // of typing "1a,.2-"
    } casos[] = {
        {"Ed_AliqISSQN", "1,2"}, {"Ed_NCP", "12"},     {"Ed_NCR", "12"},       {"Ed_ValFre", "1,2"},
        {"Ed_AliFre", "1,2"},    {"Ed_PerBon", "1,2"}, {"Ed_NumCon", "12"},    {"Ed_ValMinIRRF", "1,2"},
        {"Ed_AliqICMS", "1,2"},  {"edapur", "1,2"},    {"Ed_PSimples", "1,2"}, {"Ed_PFat", "1,2"},
        {"Ed_AliIrpf", "1,2"},
    };
    for (const Caso& c : casos) {
        auto* e = janela->findChild<QLineEdit*>(c.campo);
        ASSERT_NE(e, nullptr) << c.campo;
        e->setEnabled(true); // the rates follow their regimes; the IRRF minimum is never enabled
        e->clear();
        QTest::keyClicks(e, "1a,.2-");
        EXPECT_EQ(e->text(), c.resultado) << c.campo;
    }
}

// Page Down presses Ok from any page of the card, a combo box's included:
// the company is saved and the window browses again.
TEST_F(UniEmpTest, PageDownPressionaOk) {
    abreAtiva();
    struct Caso {
        const char* pagina;
        QWidget* campo;
    };
    for (const Caso& c : {Caso{"Financeiro", janela->Ed_Rec}, Caso{"Complemento", janela->cbTipoEmpresa}}) {
        vaiPara(1);
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a') << c.pagina;
        const int antes = janela->cbTipoEmpresa->currentIndex();
        janela->Pagina->setCurrentWidget(janela->findChild<QWidget*>(c.pagina));
        c.campo->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.campo) << c.pagina;
        if (c.campo == janela->Ed_Rec)
            janela->Ed_Rec->setText("77");
        QTest::keyClick(c.campo, Qt::Key_PageDown);
        EXPECT_EQ(janela->Modo, u'x') << c.pagina << " " << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(janela->cbTipoEmpresa->currentIndex(), antes) << "the combo box did not move";
    }
    EXPECT_EQ(sistemaValor("SELECT ure_emp FROM TbEmp WHERE cod_emp = 1").toInt(), 77);
}

TEST_F(UniEmpTest, RegistradaNaTabelaDeJanelasEListada) {
    usaPelmora();
    LigaServicosBibliotecas(); // the listing gets the system data module's TbEmp
    RegistraJanelasCadastros();
    ASSERT_TRUE(JanelaRegistrada("TForEmp"));
    sistemaSql("UPDATE TbEmp SET sen_emp = 'SEGREDO' WHERE cod_emp = 1");
    janela = qobject_cast<TForEmp*>(CriaJanela("TForEmp"));
    ASSERT_NE(janela, nullptr);
    janela->show();
    QCoreApplication::processEvents();
    bt(5)->click();
    const QStringList textos = listagens();
    ASSERT_FALSE(textos.isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(textos.last().contains("EMPRESA 1"));
    EXPECT_FALSE(textos.last().contains("SEGREDO")) << "the service password is never listed";
    ASSERT_NE(bt(4), nullptr);
    EXPECT_EQ(bt(4)->text(), "Sele&cionar");
    bibliotecas::DefineReferencias({});
    RemoveJanela("TForEmp");
}

} // namespace

// The card's keyboard map holds on every page: Enter runs a field's own rule
// wherever the field lies, check boxes move on, the last field of a page
// opens the next page, and the memo takes a single line break.
TEST_F(UniEmpTest, TeclasEmTodasAsPaginas) {
    abreAtiva();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    auto* paginas = janela->findChild<ui::PageControl*>();
    ASSERT_NE(paginas, nullptr);
    const auto pagina = [&] { return paginas->currentWidget()->objectName(); };
    const auto enter = [] {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(QApplication::focusWidget(), &tecla);
    };

    // The memo: one line break, then the page after the card page.
    entra(janela->Ed_Obs);
    QTest::keyClicks(janela->Ed_Obs, "linha");
    enter();
    EXPECT_EQ(janela->Ed_Obs->toPlainText(), "linha\n");
    EXPECT_EQ(pagina(), "Ficha");
    enter();
    EXPECT_EQ(pagina(), "Complemento");
    EXPECT_EQ(janela->Ed_Obs->toPlainText(), "linha\n");
    // Still one break while the window is open.
    entra(janela->Ed_Obs);
    enter();
    EXPECT_EQ(pagina(), "Complemento");
    EXPECT_EQ(janela->Ed_Obs->toPlainText(), "linha\n");

    // A rule of its own on another page: an invalid CNPJ keeps the focus.
    entra(janela->Ed_CgcEmpRes);
    QTest::keyClicks(janela->Ed_CgcEmpRes, "12345678000100");
    mensagens.clear();
    enter();
    EXPECT_EQ(mensagens.lastText(), "C.N.P.J. inválido!")
        << janela->Ed_CgcEmpRes->text().toStdString() << " -> "
        << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_CgcEmpRes);
    // Corrected (a refused field holds the operator until it is).
    janela->Ed_CgcEmpRes->clear();

    // Check boxes on any page move on to the next field.
    QCheckBox* estoque = janela->Caixa("Cb_Estoque");
    entra(estoque);
    enter();
    EXPECT_NE(QApplication::focusWidget(), estoque);

    // The last field of each page opens the next page with a visible tab;
    // the last field of an inner page with another after it ("Comercial"
    // opens on "Configurações 1") opens that inner page.
    struct Caso {
        const char* de;
        const char* para;
        const char* interna = nullptr; // the inner page that gets the focus
    };
    const Caso casos[] = {
        {"Complemento", "Comercial"},    {"Comercial", "Comercial", "Config2"},
        {"Financeiro", "Quorvalindeto"}, {"LivrosFiscais", "Conhecimento"},
        {"Conhecimento", "Darf"},
    };
    for (const Caso& c : casos) {
        QWidget* p = janela->findChild<QWidget*>(c.de);
        ASSERT_NE(p, nullptr) << c.de;
        paginas->setCurrentWidget(p);
        QCoreApplication::processEvents();
        QWidget* ultimo = nullptr;
        for (QWidget* w = p->nextInFocusChain(); w != p; w = w->nextInFocusChain())
            if (p->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(janela) && !w->focusProxy() &&
                (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QTabBar*>(w) &&
                !qobject_cast<QPushButton*>(w))
                ultimo = w;
        ASSERT_NE(ultimo, nullptr) << c.de;
        ultimo->setFocus();
        QCoreApplication::processEvents();
        mensagens.clear();
        enter();
        EXPECT_EQ(pagina(), c.para) << c.de << " " << ultimo->objectName().toStdString() << " "
                                    << mensagens.texts().join("|").toStdString();
        QWidget* destino = c.interna ? janela->findChild<QWidget*>(c.interna) : paginas->currentWidget();
        EXPECT_TRUE((c.interna || p != paginas->currentWidget()) && destino &&
                    destino->isAncestorOf(QApplication::focusWidget()))
            << c.de;
    }
}

// The page keys walk the card's pages as one row: the outer pages, with the
// sub-pages of "Comercial" and "Quorvalindeto" in their places. Browsing,
// each key alone reaches every page from every page; while the card is
// edited the list page stays away (the card's own rule), and the two keys
// together reach every other page from every page. No key saves.
TEST_F(UniEmpTest, TeclasDePaginaAlcancamTodasAsPaginas) {
    abreAtiva();
    vaiPara(1);
    auto* paginas = janela->findChild<ui::PageControl*>();
    ASSERT_NE(paginas, nullptr);
    const QStringList ordem{"Tabela",        "Ficha",        "Complemento",           "Comercial/Config1",
                            "Comercial/Config2", "Financeiro", "Quorvalindeto/Padrao", "Quorvalindeto/Digital",
                            "LivrosFiscais", "Conhecimento", "Darf",                  "Lista"};
    const auto onde = [&] {
        QWidget* p = paginas->currentWidget();
        QString nome = p->objectName();
        if (auto* abas = p->findChild<QTabWidget*>())
            nome += "/" + abas->currentWidget()->objectName();
        return nome;
    };
    const auto poe = [&](const QString& lugar) {
        const QStringList partes = lugar.split('/');
        QWidget* p = janela->findChild<QWidget*>(partes[0]);
        paginas->setCurrentWidget(p);
        if (partes.size() > 1) {
            auto* abas = p->findChild<QTabWidget*>();
            abas->setCurrentWidget(abas->findChild<QWidget*>(partes[1]));
        }
        janela->BtSair->setFocus();
        QCoreApplication::processEvents();
    };
    const auto tecla = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela.data();
        QTest::keyClick(alvo, key, mods);
        return onde();
    };
    const auto distintos = [](QStringList lugares) {
        lugares.sort();
        lugares.removeDuplicates();
        return lugares.join(",").toStdString();
    };
    const auto anda = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QStringList visto;
        for (int n = 0; n < ordem.size(); ++n)
            visto << tecla(key, mods);
        return visto;
    };

    // Browsing: forward in reading order, backward in reverse, from every page.
    poe("Tabela");
    QStringList adiante = ordem.mid(1);
    adiante << "Tabela";
    EXPECT_EQ(anda(Qt::Key_PageDown, Qt::ControlModifier), adiante);
    for (const QString& inicio : ordem) {
        for (auto [key, mods] : {std::pair{Qt::Key_PageDown, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                 std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                 std::pair{Qt::Key_PageUp, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                 std::pair{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}}) {
            poe(inicio);
            EXPECT_EQ(distintos(anda(key, mods)), distintos(ordem)) << inicio.toStdString();
        }
    }

    // Editing: every page but the list, from every page, by the two keys.
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    const QStringList naFicha = ordem.mid(1);
    for (const QString& inicio : naFicha) {
        poe(inicio);
        QStringList visto = anda(Qt::Key_PageDown, Qt::ControlModifier);
        poe(inicio);
        visto << inicio << anda(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(distintos(visto), distintos(naFicha)) << inicio.toStdString();
        EXPECT_EQ(janela->Modo, u'a') << "a page key saved";
    }
    poe("Ficha");
    EXPECT_EQ(anda(Qt::Key_PageDown, Qt::ControlModifier).mid(0, naFicha.size() - 1), naFicha.mid(1));
    EXPECT_EQ(onde(), "Lista");
}

// The accountant is found by code or whole name; anything else opens the
// record picker, whose choice (or its cancelling) decides: nothing chosen
// leaves no accountant and the field empty, as it is saved.
TEST_F(UniEmpTest, ContabilistaPeloSeletor) {
    abre();
    db::Table& ctd = TabPadroes->TbCTD;
    ASSERT_TRUE(ctd.isOpen());
    for (const auto& [codigo, nome] : {std::pair{1, "ANA SILVA"}, std::pair{2, "BRUNO COSTA"}}) {
        ASSERT_TRUE(ctd.append());
        ctd.field("cod_ctd").setInteger(codigo);
        ctd.field("nom_ctd").setString(nome);
        ASSERT_TRUE(ctd.post());
    }
    QStringList titulos;
    QString resposta;
    InstalaSeletorRegistros([&](const QString& titulo, db::Dataset&, const QStringList& campos,
                                const QStringList& colunas, bool varios, QStringList& chaves,
                                const QString& chave) {
        titulos << titulo;
        EXPECT_EQ(campos, QStringList({"cod_ctd", "nom_ctd"}));
        EXPECT_EQ(colunas, QStringList({"Código", "Nome"}));
        EXPECT_FALSE(varios);
        EXPECT_EQ(chave, "cod_ctd");
        if (!resposta.isEmpty())
            chaves << resposta;
    });
    QApplication::setActiveWindow(janela);
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    struct Caso {
        const char* digitado;
        const char* escolha; // the picker's answer ("" cancels)
        bool seletor;        // whether the picker opened
        int codigo;
        const char* mostrado;
    };
    const Caso casos[] = {
        {"1", "", false, 1, "ANA SILVA"},     {"bruno costa", "", false, 2, "BRUNO COSTA"},
        {"BRU", "2", true, 2, "BRUNO COSTA"}, {"9", "1", true, 1, "ANA SILVA"},
        {"XYZ", "", true, 0, ""},
    };
    for (const Caso& c : casos) {
        titulos.clear();
        resposta = c.escolha;
        janela->Ed_Contabilista->setFocus();
        janela->Ed_Contabilista->setText(c.digitado);
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(janela->Ed_Contabilista, &tecla);
        EXPECT_EQ(titulos, c.seletor ? QStringList{"Pesquisa de Contadores"} : QStringList{}) << c.digitado;
        EXPECT_EQ(janela->CodigoContabilista, c.codigo) << c.digitado;
        EXPECT_EQ(janela->Ed_Contabilista->text(), c.mostrado) << c.digitado;
    }
    InstalaSeletorRegistros({});
}

// The accountant held by the card shows its code on entering, selected
// however the operator enters the field (a click from another field as the
// keys do): the first key replaces the code, never joins it.
TEST_F(UniEmpTest, ContabilistaMostraOCodigoSelecionadoAoEntrar) {
    abreAtiva();
    db::Table& ctd = TabPadroes->TbCTD;
    for (const auto& [codigo, nome] : {std::pair{2, "CELIA CONTADORA"}, std::pair{3, "DANIEL CONTADOR"}}) {
        ASSERT_TRUE(ctd.append());
        ctd.field("cod_ctd").setInteger(codigo);
        ctd.field("nom_ctd").setString(nome);
        ASSERT_TRUE(ctd.post());
    }
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    ui::CodeEdit* campo = janela->Ed_Contabilista;
    ASSERT_NO_FATAL_FAILURE(entra(campo));
    QTest::keyClicks(campo, "2");
    QTest::keyClick(campo, Qt::Key_Return);
    ASSERT_EQ(janela->CodigoContabilista, 2) << mensagens.texts().join("|").toStdString();
    const struct Caso {
        const char* como;
        std::function<void(QWidget* outro)> entra;
    } casos[] = {
        {"a click from another field",
         [&](QWidget*) { QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(4, campo->height() / 2)); }},
        {"the keys from another field", [&](QWidget* outro) {
             QTest::keyClick(outro, Qt::Key_Tab, Qt::ShiftModifier);
             if (QApplication::focusWidget() != campo)
                 ui::enterField(campo);
         }},
    };
    for (const Caso& c : casos) {
        QWidget* outro = vizinho(campo);
        ASSERT_NE(outro, nullptr);
        ASSERT_NO_FATAL_FAILURE(entra(janela->Ed_Contabilista));
        clica(outro);
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), campo) << c.como;
        c.entra(QApplication::focusWidget());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo) << c.como;
        EXPECT_EQ(campo->text(), "2") << c.como;
        EXPECT_EQ(campo->selectedText(), "2") << c.como;
        QTest::keyClicks(campo, "3");
        EXPECT_EQ(campo->text(), "3") << c.como;
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_EQ(janela->CodigoContabilista, 3) << c.como;
        // Back to the first accountant for the next way in.
        ASSERT_NO_FATAL_FAILURE(entra(campo));
        campo->selectAll();
        QTest::keyClicks(campo, "2");
        QTest::keyClick(campo, Qt::Key_Return);
        ASSERT_EQ(janela->CodigoContabilista, 2) << c.como;
    }
}

// The activity: a code typed whole is taken at once; anything else opens the
// picker at the first code beginning with it, and its choice decides.
TEST_F(UniEmpTest, AtividadePeloSeletor) {
    {
        QFile f(pasta.file("TBATIV.TXT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0202|COMERCIO\r\n0101|INDUSTRIA\r\n0205|SERVICOS\r\n");
    }
    abre();
    QStringList titulos;
    QString resposta, posicao;
    InstalaSeletorRegistros([&](const QString& titulo, db::Dataset& dados, const QStringList& campos,
                                const QStringList& colunas, bool varios, QStringList& chaves,
                                const QString& chave) {
        titulos << titulo;
        posicao = dados.isEmpty() ? QString() : dados.field("CODIGO").asString();
        EXPECT_EQ(campos, QStringList({"CODIGO", "DESCRICAO"}));
        EXPECT_EQ(colunas, QStringList({"Código", "Descrição"}));
        EXPECT_FALSE(varios);
        EXPECT_EQ(chave, "CODIGO");
        if (!resposta.isEmpty())
            chaves << resposta;
    });
    QApplication::setActiveWindow(janela);
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    struct Caso {
        const char* digitado;
        const char* escolha; // the picker's answer ("" cancels)
        const char* aberto;  // the row the picker opened at (nullptr: not opened)
        const char* mostrado;
    };
    const Caso casos[] = {
        {"0101", "", nullptr, "0101-INDUSTRIA"},
        {"0101-INDUSTRIA", "", nullptr, "0101-INDUSTRIA"},
        {"02", "0205", "0202", "0205-SERVICOS"},
        {"9", "", "0101", "9"},
        {"", "", nullptr, ""},
    };
    QWidget* livros = janela->findChild<QWidget*>("LivrosFiscais");
    for (const Caso& c : casos) {
        titulos.clear();
        posicao.clear();
        resposta = c.escolha;
        janela->findChild<ui::PageControl*>()->setCurrentWidget(livros);
        janela->EdLisAtivDes->setFocus();
        janela->EdLisAtivDes->setText(c.digitado);
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(janela->EdLisAtivDes, &tecla);
        EXPECT_EQ(titulos, c.aberto ? QStringList{"Pesquisa de Lista de Atividades"} : QStringList{})
            << c.digitado;
        if (c.aberto) {
            EXPECT_EQ(posicao, c.aberto) << c.digitado;
        }
        EXPECT_EQ(janela->EdLisAtivDes->text(), c.mostrado) << c.digitado;
    }
    InstalaSeletorRegistros({});
}

// Entering and leaving the card's fields: a new company's registry date
// shows today, a blank CNPJ takes its mask, a head office typed by code shows
// its name once left and its code again when entered.
TEST_F(UniEmpTest, EntrarESairDosCampos) {
    abreAtiva();
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    janela->Ed_Codigo->setText("12");
    entra(janela->Ed_DataJunta);
    EXPECT_EQ(janela->Ed_DataJunta->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    entra(janela->Ed_Cgc);
    EXPECT_EQ(janela->Ed_Cgc->editMask(), QString::fromLatin1(MascaraCNPJ));
    entra(janela->Ed_Matriz);
    QTest::keyClicks(janela->Ed_Matriz, "1");
    entra(janela->Ed_Central);
    EXPECT_EQ(janela->CodigoMatriz, 1);
    EXPECT_EQ(janela->Ed_Matriz->text(), "EMPRESA 1");
    entra(janela->Ed_Matriz);
    EXPECT_EQ(janela->Ed_Matriz->text(), "1");
}

// A CNPJ or CPF with wrong check digits is refused however its field is
// left (a click elsewhere, Up, another page's tab, Ok), once, the focus back
// on it, its text selected, and the save checks all four again: none is ever
// stored. The card sits in its frame, as in the program.
TEST_F(UniEmpTest, DocumentoInvalidoRecusadoDeQualquerSaida) {
    abre();
    naArea(janela);
    enum class Saida { Clique, Acima, Aba, Ok, GravaSemFoco };
    struct Documento {
        ui::MaskEdit* campo;
        const char* coluna;
        const char* digitado;
        const char* mensagem;
    };
    const Documento documentos[] = {
        {janela->Ed_Cgc, "cgc_emp", "11222333000100", "C.N.P.J. inválido!"},
        {janela->Ed_CgcEmpRes, "cer_emp", "11222333000182", "C.N.P.J. inválido!"},
        {janela->Ed_Cpf, "cpf_emp", "12345678900", "C.P.F. inválido!"},
        {janela->Ed_CPFRep, "cre_emp", "52998224724", "C.P.F. inválido!"},
    };
    for (const Documento& d : documentos) {
        for (Saida saida : {Saida::Clique, Saida::Acima, Saida::Aba, Saida::Ok, Saida::GravaSemFoco}) {
            ASSERT_TRUE(janela);
            const std::string caso = d.campo->objectName().toStdString() + " " + std::to_string(int(saida));
            vaiPara(1);
            bt(2)->click();
            ASSERT_EQ(janela->Modo, u'a') << caso;
            ASSERT_NO_FATAL_FAILURE(entra(d.campo));
            mensagens.clear();
            if (saida == Saida::GravaSemFoco) {
                ASSERT_NO_FATAL_FAILURE(entra(janela->Ed_Nome));
                d.campo->setText(QString::fromLatin1(d.digitado));
                bt(6)->click();
            } else {
                QTest::keyClicks(d.campo, d.digitado);
                if (saida == Saida::Clique) {
                    QWidget* outro = vizinho(d.campo);
                    ASSERT_NE(outro, nullptr) << caso;
                    clica(outro);
                } else if (saida == Saida::Acima) {
                    QTest::keyClick(d.campo, Qt::Key_Up);
                } else if (saida == Saida::Aba) {
                    QTabBar* abas = janela->Pagina->tabBar();
                    const int alvo = janela->Pagina->indexOf(janela->PaginaDoCampo(d.campo)) ==
                                             janela->Pagina->indexOf(janela->Ficha)
                                         ? janela->Pagina->indexOf(janela->findChild<QWidget*>("Complemento"))
                                         : janela->Pagina->indexOf(janela->Ficha);
                    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(alvo).center());
                } else {
                    bt(6)->click();
                }
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(mensagens.texts().count(QString::fromUtf8(d.mensagem)), 1)
                << caso << " " << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(QApplication::focusWidget(), d.campo) << caso;
            if (saida != Saida::GravaSemFoco)
                EXPECT_EQ(d.campo->selectedText(), d.campo->text()) << caso;
            if (saida == Saida::Aba)
                EXPECT_EQ(janela->Pagina->currentWidget(), janela->PaginaDoCampo(d.campo)) << caso;
            EXPECT_EQ(janela->Modo, u'a') << caso;
            bt(8)->click();
            ASSERT_EQ(janela->Modo, u'x') << caso;
            EXPECT_EQ(linha(1).value(d.coluna), "<null>") << caso;
        }
    }
}

// A new company's type left as "Não Contribuinte", by Enter or by a click
// elsewhere, makes it no IPI contributor and an ISSQN contributor; an
// alteration leaves both as they are.
TEST_F(UniEmpTest, TipoNaoContribuinteAoSair) {
    abreAtiva();
    for (const char* saida : {"enter", "clique"}) {
        for (const QChar modo : {u'i', u'a'}) {
            const std::string caso = std::string(saida) + " " + char(modo.unicode());
            if (modo == u'i') {
                bt(1)->click();
                janela->Ed_Codigo->setText("12");
                janela->Ed_Nome->setText("NOVA");
            } else {
                vaiPara(1);
                bt(2)->click();
            }
            ASSERT_EQ(janela->Modo, modo) << caso;
            ASSERT_NO_FATAL_FAILURE(entra(janela->cbTipoEmpresa));
            janela->Cb_IPI->setCurrentIndex(1);
            janela->Cb_ISSQN->setCurrentIndex(0);
            janela->cbTipoEmpresa->setCurrentIndex(3);
            if (std::string(saida) == "enter") {
                QTest::keyClick(janela->cbTipoEmpresa, Qt::Key_Return);
            } else {
                QWidget* outro = vizinho(janela->cbTipoEmpresa);
                ASSERT_NE(outro, nullptr);
                clica(outro);
            }
            QCoreApplication::processEvents();
            EXPECT_NE(QApplication::focusWidget(), janela->cbTipoEmpresa) << caso;
            EXPECT_EQ(janela->Cb_IPI->currentIndex(), modo == u'i' ? 0 : 1) << caso;
            EXPECT_EQ(janela->Cb_ISSQN->currentIndex(), modo == u'i' ? 1 : 0) << caso;
            bt(8)->click();
            ASSERT_EQ(janela->Modo, u'x') << caso;
        }
    }
}

// The ICMS rate is selected whole when it is entered, by Enter from the
// field before it or by a click: a rate typed replaces the one shown.
TEST_F(UniEmpTest, AliquotaIcmsSubstituidaAoDigitar) {
    sistemaSql("UPDATE TbEmp SET icm_emp = 17, tip_emp = 'G' WHERE cod_emp = 1");
    abreAtiva();
    for (const char* entrada : {"enter", "clique"}) {
        vaiPara(1);
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a') << entrada;
        ASSERT_EQ(janela->Ed_AliqICMS->text(), "17") << entrada;
        ASSERT_NO_FATAL_FAILURE(entra(janela->cbTipoEmpresa));
        if (std::string(entrada) == "enter")
            QTest::keyClick(janela->cbTipoEmpresa, Qt::Key_Return);
        else
            QTest::mouseClick(janela->Ed_AliqICMS, Qt::LeftButton, {},
                              QPoint(janela->Ed_AliqICMS->width() / 2, janela->Ed_AliqICMS->height() / 2));
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), janela->Ed_AliqICMS) << entrada;
        QTest::keyClicks(janela->Ed_AliqICMS, "18");
        EXPECT_EQ(janela->Ed_AliqICMS->text(), "18") << entrada;
        bt(6)->click();
        ASSERT_EQ(janela->Modo, u'x') << entrada << " " << mensagens.texts().join("|").toStdString();
        EXPECT_DOUBLE_EQ(sistemaValor("SELECT icm_emp FROM TbEmp WHERE cod_emp = 1").toDouble(), 18) << entrada;
        sistemaSql("UPDATE TbEmp SET icm_emp = 17 WHERE cod_emp = 1");
    }
}

// Enter in the four-digit nature option, the variable history option and
// the entries' search order opens the page after the one the card names for
// each (not the next field of their own page).
TEST_F(UniEmpTest, EnterAbreAProximaPagina) {
    abreAtiva();
    struct Caso {
        const char* campo;
        const char* pagina;
    };
    const Caso casos[] = {{"Cb_ConfNat", "Comercial"},
                          {"CB_GerarHistVariavel", "Quorvalindeto"},
                          {"CB_OrdemPesquisa", "Conhecimento"}};
    for (const Caso& c : casos) {
        vaiPara(1);
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a') << c.campo;
        auto* campo = janela->findChild<QWidget*>(c.campo);
        ASSERT_NE(campo, nullptr) << c.campo;
        ASSERT_NO_FATAL_FAILURE(entra(campo));
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_EQ(janela->Pagina->currentWidget()->objectName(), c.pagina) << c.campo;
        EXPECT_TRUE(janela->Pagina->currentWidget()->isAncestorOf(QApplication::focusWidget())) << c.campo;
        bt(8)->click();
        ASSERT_EQ(janela->Modo, u'x') << c.campo;
    }
}

// Page Down is no key of the IRRF rate and the two Simples percentages:
// nothing is saved from them.
TEST_F(UniEmpTest, PageDownNadaFazNosPercentuais) {
    abreAtiva();
    for (const char* nome : {"Ed_AliIrpf", "Ed_PSimples", "Ed_PFat"}) {
        ASSERT_TRUE(janela);
        auto* campo = janela->findChild<QLineEdit*>(nome);
        vaiPara(1);
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a');
        janela->Ed_Nome->setText("OUTRO NOME");
        ASSERT_NO_FATAL_FAILURE(entra(campo));
        QTest::keyClick(campo, Qt::Key_PageDown);
        EXPECT_EQ(janela->Modo, u'a') << campo->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), campo) << campo->objectName().toStdString();
        bt(8)->click();
        ASSERT_EQ(janela->Modo, u'x');
    }
    EXPECT_EQ(sistemaValor("SELECT nom_emp FROM TbEmp WHERE cod_emp = 1").toString(), "EMPRESA 1");
}

// Altering a company: a head office keeps its place (no head office of its
// own, its branches' DARFs summed), a central company once stored stays; a
// new company sets both.
TEST_F(UniEmpTest, CadeiaNaAlteracao) {
    sistemaSql("INSERT INTO TbEmp (cod_emp, nom_emp, mat_emp, cen_emp, cfg_emp) "
               "SELECT 2, 'FILIAL', 1, 1, cfg_emp FROM TbEmp WHERE cod_emp = 1");
    abre();
    QCheckBox* darf = janela->Caixa("Cb_AcumulaDarf");
    struct Caso {
        int codigo;
        bool central, matriz, acumula;
    };
    for (const Caso& c : {Caso{1, true, false, true}, Caso{2, false, true, false}}) {
        vaiPara(c.codigo);
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a') << c.codigo;
        EXPECT_EQ(janela->Ed_Central->isEnabled(), c.central) << c.codigo;
        EXPECT_EQ(janela->Ed_Matriz->isEnabled(), c.matriz) << c.codigo;
        EXPECT_EQ(darf->isEnabled(), c.acumula) << c.codigo;
        janela->BtSair->click();
        ASSERT_EQ(janela->Modo, u'x') << c.codigo;
    }
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    EXPECT_TRUE(janela->Ed_Central->isEnabled());
    EXPECT_TRUE(janela->Ed_Matriz->isEnabled());
    EXPECT_FALSE(darf->isEnabled());
}

// The freight value and the minimum for the general computation are
// amounts: typed with thousands separators they are saved whole.
TEST_F(UniEmpTest, ValoresComSeparadorDeMilhar) {
    abre();
    struct Caso {
        const char* digitado;
        double guardado;
    };
    for (const Caso& c : {Caso{"1.234,56", 1234.56}, Caso{"12,5", 12.5}, Caso{"1234.5", 1234.5}, Caso{"", 0}}) {
        vaiPara(1);
        bt(2)->click();
        ASSERT_EQ(janela->Modo, u'a') << c.digitado;
        janela->Ed_ValFre->setText(c.digitado);
        janela->edapur->setText(c.digitado);
        bt(6)->click();
        ASSERT_EQ(janela->Modo, u'x') << c.digitado << " " << mensagens.texts().join("|").toStdString();
        EXPECT_DOUBLE_EQ(sistemaValor("SELECT vlf_emp FROM TbEmp WHERE cod_emp = 1").toDouble(), c.guardado)
            << c.digitado;
        EXPECT_DOUBLE_EQ(sistemaValor("SELECT apu_emp FROM TbEmp WHERE cod_emp = 1").toDouble(), c.guardado)
            << c.digitado;
    }
}

// A percentage that is no number is the window's message; nothing is saved
// and the card stays in alteration.
TEST_F(UniEmpTest, PercentualIlegivelNaoGrava) {
    abre();
    vaiPara(1);
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    janela->Ed_Nome->setText("OUTRO NOME");
    janela->Ed_PerBon->setText("1,2,3");
    mensagens.clear();
    bt(6)->click();
    EXPECT_EQ(mensagens.lastText(), "Percentual inválido: Percentual de Bônus!");
    EXPECT_EQ(janela->Modo, u'a');
    EXPECT_EQ(sistemaValor("SELECT nom_emp FROM TbEmp WHERE cod_emp = 1").toString(), "EMPRESA 1");
}

// What an operator types into an amount or a rate is stored as it reads in
// Brazilian notation, bound to two decimals: the keys of "1.234" are one
// thousand two hundred and thirty-four, "17.5" from a keypad is 17,5, a third
// decimal never reaches the field, and a text pasted that does not read is
// refused in words with nothing saved. The company card's amounts, rates and
// percentages and the income and expense item's suggested value; each saved
// value shows again, on the next alteration, as the value stored.
TEST_F(UniEmpTest, ValoresDigitadosGravadosComoSeLeem) {
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    cfg.defineCaractere(PosCfg::ISSQN, u'S'); // the ISSQN rate open
    sistemaSql(
        "INSERT INTO TbEmp (cod_emp, nom_emp, tip_emp, cfg_emp, vlf_emp, apu_emp, icm_emp, iss_emp, alf_emp,"
        " psp_emp, psf_emp, pbo_emp) VALUES (2, 'DOIS', 'G', :P0, 9, 9, 9, 9, 9, 9, 9, 9)",
        {cfg.codifica()});
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, val_ReD) VALUES (1, 'ALUGUEL', 9)");
    const QMap<QString, QString> colunas = {
        {"Ed_ValFre", "vlf_emp"},    {"edapur", "apu_emp"},    {"Ed_AliqICMS", "icm_emp"},
        {"Ed_AliqISSQN", "iss_emp"}, {"Ed_AliFre", "alf_emp"}, {"Ed_PSimples", "psp_emp"},
        {"Ed_PFat", "psf_emp"},      {"Ed_PerBon", "pbo_emp"}, {"ED_VALOR", "val_ReD"}};
    struct Caso {
        const char* campo;
        const char* digitado;
        bool colado;        // pasted whole rather than typed key by key
        const char* tela;   // what the field shows then
        double guardado;    // read back from the table
        const char* recusa; // the refusal said instead; nothing saved
    } casos[] = {
        {"Ed_ValFre", "1.234", false, "1.234", 1234, nullptr},
        {"Ed_ValFre", "1.234,56", false, "1.234,56", 1234.56, nullptr},
        {"Ed_ValFre", "1.234.567", false, "1.234.567", 1234567, nullptr},
        {"Ed_ValFre", "12,345", false, "12,34", 12.34, nullptr},
        {"Ed_ValFre", "12,345", true, "12,345", 0, "Valor inválido!"},
        {"edapur", "1.234", false, "1.234", 1234, nullptr},
        {"edapur", "12,345", false, "12,34", 12.34, nullptr},
        {"edapur", "abc", true, "abc", 0, "Valor inválido!"},
        {"Ed_AliqICMS", "17.5", false, "17.5", 17.5, nullptr},
        {"Ed_AliqICMS", "17,5", false, "17,5", 17.5, nullptr},
        {"Ed_AliqICMS", "12,345", false, "12,34", 12.34, nullptr},
        {"Ed_AliqICMS", "12,345", true, "12,345", 0, "Valor inválido!"},
        {"Ed_AliqISSQN", "2.5", false, "2.5", 2.5, nullptr},
        {"Ed_AliqISSQN", "100,00", false, "100,00", 100, nullptr},
        {"Ed_AliFre", "12.5", false, "12.5", 12.5, nullptr},
        {"Ed_AliFre", "12,345", false, "12,34", 12.34, nullptr},
        {"Ed_PSimples", "2.5", false, "2.5", 2.5, nullptr},
        {"Ed_PSimples", "", false, "", 0, nullptr}, // none: an alteration stores 0
        {"Ed_PFat", "1,2,3", true, "1,2,3", 0, "Percentual inválido: Percentual de faturamento de serviços!"},
        {"Ed_PerBon", "12,345", false, "12,34", 12.34, nullptr},
        {"Ed_PerBon", "12,345", true, "12,345", 0, "Percentual inválido: Percentual de Bônus!"},
        {"ED_VALOR", "1.234", false, "1.234", 1234, nullptr},
        {"ED_VALOR", "1.234,56", false, "1.234,56", 1234.56, nullptr},
        {"ED_VALOR", "12,345", false, "12,34", 12.34, nullptr},
        {"ED_VALOR", "12,345", true, "12,345", 0, "Valor inválido!"},
    };

    abreAtiva();
    QPointer<TForReD> itens;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado + (c.colado ? " colado" : ""));
        const bool item = QString(c.campo) == "ED_VALOR";
        if (item && !itens) {
            janela->close();
            itens = new TForReD;
            itens->show();
            QApplication::setActiveWindow(itens);
            QCoreApplication::processEvents();
            ASSERT_TRUE(itens->TabelasAbertas);
        }
        QWidget* j = item ? static_cast<QWidget*>(itens) : janela;
        const auto botao = [&](int n) {
            return j->findChild<QPushButton*>(QString(item ? "BtReD%1" : "BtEmp%1").arg(n));
        };
        QPushButton* alterar = botao(2);
        QPushButton* ok = botao(item ? 5 : 6);
        QPushButton* sair = botao(item ? 7 : 8);
        const QString consulta =
            item ? "SELECT val_ReD FROM TbReD WHERE cod_ReD = 1"
                 : QString("SELECT %1 FROM TbEmp WHERE cod_emp = 2").arg(colunas[c.campo]);
        const auto guardado = [&] {
            return item ? valor(consulta).toDouble() : sistemaValor(consulta).toDouble();
        };
        const auto modo = [&] { return item ? itens->Modo : janela->Modo; };
        if (!item)
            vaiPara(2);
        alterar->click();
        ASSERT_EQ(modo(), u'a') << mensagens.texts().join("|").toStdString();
        auto* e = j->findChild<QLineEdit*>(c.campo);
        ASSERT_NE(e, nullptr);
        if (item) {
            e->setFocus();
            QCoreApplication::processEvents();
        } else {
            entra(e);
        }
        e->clear();
        if (c.colado)
            e->setText(c.digitado);
        else
            QTest::keyClicks(e, c.digitado);
        EXPECT_EQ(e->text().toStdString(), c.tela);
        const double antes = guardado();
        mensagens.clear();
        ok->click();
        if (c.recusa) {
            EXPECT_EQ(mensagens.lastText().toStdString(), c.recusa);
            EXPECT_EQ(modo(), u'a');
            EXPECT_EQ(QApplication::focusWidget(), e);
            EXPECT_DOUBLE_EQ(guardado(), antes);
        } else {
            ASSERT_EQ(modo(), u'x') << mensagens.texts().join("|").toStdString();
            EXPECT_DOUBLE_EQ(guardado(), c.guardado);
            if (!item)
                vaiPara(2);
            alterar->click();
            ASSERT_EQ(modo(), u'a');
            Money mostrado;
            EXPECT_TRUE(Money::parseTyped(e->text(), mostrado)) << e->text().toStdString();
            EXPECT_DOUBLE_EQ(mostrado.toDouble(), c.guardado) << e->text().toStdString();
        }
        if (modo() != u'x')
            sair->click();
        ASSERT_EQ(modo(), u'x');
    }
}

// The company window works on the system data module's company table, which
// the program opened at its start and keeps using (selection, the entries'
// configuration): closing the window leaves that table open.
TEST_F(UniEmpTest, FecharAJanelaDeixaATabelaDoSistemaAberta) {
    ASSERT_NE(TabPadroes, nullptr);
    const bool abertaAntes = TabPadroes->TbEmp.isOpen();
    abre();
    janela->close();
    delete janela;
    QCoreApplication::processEvents();
    EXPECT_EQ(TabPadroes->TbEmp.isOpen(), abertaAntes);
    EXPECT_TRUE(abertaAntes);
}

namespace {

// The window fits a 1280×800 screen: its pages scroll inside themselves.
TEST_F(UniEmpTest, CabeNumaTelaDe1280Por800) {
    abre();
    const QSize minimo = janela->minimumSizeHint();
    EXPECT_LE(minimo.width(), 1280);
    EXPECT_LE(minimo.height(), 800) << minimo.height();
}

} // namespace
