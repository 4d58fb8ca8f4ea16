#pragma once

// A system folder, a working company and its data module, for the registry
// windows' tests; rows are written straight into the central folder.

#include "tests/support/ConsultaSupport.h"
#include "tests/core/SistemaDeTeste.h"

#include "core/Bibliotecas.h"
#include "core/ConfigEmpresa.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/BorderIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>

#include <initializer_list>
#include <memory>

class JanelaCadastro : public SistemaDeTeste {
protected:
    std::unique_ptr<QMdiArea> area_;
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        CriaRegistroTabelas();
        NomeOperador = "ZUVARU";
        CodigoOperador = 1;
        NivelOperador = 0;
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.append());
        emp.field("cod_emp").setInteger(1);
        emp.field("nom_emp").setString("EMPRESA 1");
        emp.field("cfg_emp").setString(ConfiguracaoEmpresa::novaEmpresa().codifica());
        ASSERT_TRUE(emp.post());
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        DefineEmpresaDeTrabalho(1, 1, empresa(1), empresa(1));
        ASSERT_TRUE(RecriaTabEmpresa());
        mensagens.clear();
    }
    void TearDown() override {
        area_.reset();
        QApplication::closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bibliotecas::biblioteca(bibliotecas::Biblioteca::Cadastros).libera();
        bibliotecas::DefinePastaBibliotecas({});
        qunsetenv("CONTAB_PASTA_LISTAGENS");
        LiberaTabEmpresa();
        DestroiRegistroTabelas();
        SistemaDeTeste::TearDown();
    }

    // Shows `janela` as the program shows its windows: in a frame of the
    // main window's area, active. A click on none of its fields (a page's
    // tab) gives the focus to that frame first, as on the screen.
    QMdiSubWindow* naArea(QWidget* janela) {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1100, 750);
        QMdiSubWindow* sub = ui::addSubWindow(area_.get(), janela);
        sub->showNormal();
        area_->show();
        QApplication::setActiveWindow(area_.get());
        area_->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        return sub;
    }

    // The tables the open-table registry holds for the window `nome`, by
    // table name, sorted.
    static QStringList TabelasDaJanela(const QString& nome) {
        QStringList nomes;
        if (const QList<TInfo>* r = RegistroTabelas())
            for (const TInfo& i : *r)
                if (i.NomeForm == nome)
                    nomes << i.Tabela->tableName();
        nomes.sort(Qt::CaseInsensitive);
        return nomes;
    }

    // The working company under the real-profit regime: the registries show
    // their accounting page.
    void lucroReal() {
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineCaractere(29, u'R');
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
    }

    // Runs a statement on the central folder.
    int sql(const QString& texto, const QVariantList& valores = {}) {
        return testsupport::executaSql(DiretorioCentral, texto, valores);
    }
    QVariant valor(const QString& texto, const QVariantList& valores = {}) {
        return testsupport::valorSql(DiretorioCentral, texto, valores);
    }
    // Analytic accounts of the central chart (TbPla): code, reduced code, name.
    struct ContaDoTeste {
        const char* codigo;
        int reduzido;
        const char* nome;
    };
    void contas(std::initializer_list<ContaDoTeste> lista) {
        for (const ContaDoTeste& c : lista)
            ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES (:P0, :P1, :P2, 'A')",
                             {c.codigo, c.reduzido, c.nome}));
    }

    // The listing library of the build, writing its PDFs into this test's folder.
    void usaPelmora() {
        bibliotecas::DefinePastaBibliotecas(testsupport::programDir());
        qputenv("CONTAB_PASTA_LISTAGENS", QFile::encodeName(pasta.file("listagens")));
    }
    QStringList listagens() {
        QStringList textos;
        const QDir dir(pasta.file("listagens"));
        for (const QString& pdf : dir.entryList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed)) {
            QProcess p;
            p.start("/usr/bin/pdftotext", {"-layout", dir.filePath(pdf), "-"});
            p.waitForFinished(30000);
            textos << QString::fromUtf8(p.readAllStandardOutput());
        }
        return textos;
    }
};
