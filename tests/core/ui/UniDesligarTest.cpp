// The exit window: the backup warning by age, the three ways out, and what
// confirming and cancelling leave behind.

#include "core/ui/UniDesligar.h"

#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Sistema.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// Stands in for the operating system: each restart or shutdown request is only appended to
// `pedidos` and reports success, so a test reads the list to see which way out the window took.
class SistemaFalso : public sistema::Sistema {
public:
    QStringList pedidos;
    bool reinicia() override {
        pedidos << "reinicia";
        return true;
    }
    bool desliga() override {
        pedidos << "desliga";
        return true;
    }
};

// A fixed "today" fed through `servicos.hoje`, so backup ages are exact day counts; for example,
// four days before it is 2024-03-06.
const QDate kHoje(2024, 3, 10);

// A key press as the keyboard delivers it to the focused widget.
void tecla(QWidget* alvo, int key) {
    // Only the press is sent; Esc, Tab and Return all take effect on it in the tests below.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(alvo, &press);
}

class UniDesligarTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    SistemaFalso sistemaFalso;
    // Keeps what `sistema::instala` returned so TearDown can put it back; otherwise later tests
    // would still talk to this fixture's fake.
    sistema::Sistema* sistemaAnterior = nullptr;

    // The fakes' state.
    std::optional<QDate> backup; // nullopt: the company row cannot be read
    // Every date handed to the backup warning, in order; the tests count the entries to tell
    // whether the warning fired.
    QList<QDate> avisos;
    // Number of times the exit asked for the session to be removed.
    int sessoesRemovidas = 0;
    // The callbacks given both to TForDesligar and to ConsultaSaida; SetUp fills each one with a
    // lambda that captures `this`, so no window built from it may outlive the fixture.
    ServicosSaida servicos;

    void SetUp() override {
        sistemaAnterior = sistema::instala(&sistemaFalso);
        // The session marker is recreated before every test; whether it still exists afterwards
        // separates a confirmed exit (removed) from a cancelled one (kept).
        pasta.write("QV.log", "01/01/24");
        // A non-empty company folder means a working company exists; the "sem empresa" case
        // empties it and expects no warning even for an old backup.
        DiretorioEmpresa = "/dados/TABELAS\\001";
        backup = kHoje;

        servicos.marcadorSessao = pasta.file("QV.log");
        // Answers false while `backup` is nullopt, which acts as an unreadable company row;
        // otherwise it writes the stored date through the reference.
        servicos.ultimoBackup = [this](QDate& d) {
            if (!backup)
                return false;
            d = *backup;
            return true;
        };
        servicos.avisoBackup = [this](const QDate& d) { avisos << d; };
        servicos.removeSessao = [this] { ++sessoesRemovidas; };
        servicos.hoje = [] { return kHoje; };
    }

    void TearDown() override {
        sistema::instala(sistemaAnterior);
        DiretorioEmpresa.clear();
        bibliotecas::DefinePastaBibliotecas({});
    }

    bool marcadorExiste() const { return QFile::exists(pasta.file("QV.log")); }

    // Runs the close query, letting `age` drive the modal exit window.
    bool consulta(std::function<void(TForDesligar&)> age) {
        // A zero-delay timer fires only once an event loop runs, and that happens inside the modal
        // loop ConsultaSaida starts, so the active modal widget is the exit window by then.
        // ASSERT_NE here returns from the lambda only, not from the test.
        QTimer::singleShot(0, [age] {
            auto* janela = qobject_cast<TForDesligar*>(QApplication::activeModalWidget());
            ASSERT_NE(janela, nullptr);
            age(*janela);
        });
        return ConsultaSaida(servicos, nullptr);
    }

    static void escolhe(TForDesligar& j, int item) {
        // The radio buttons are named Rd_Desligar_0 to Rd_Desligar_2; the tests below map 1 to a
        // "reinicia" request and 2 to a "desliga" request, and 0 leaves the system alone.
        j.Rd_Desligar->findChild<QRadioButton*>(QStringLiteral("Rd_Desligar_%1").arg(item))->setChecked(true);
    }
};

TEST_F(UniDesligarTest, JanelaComSeusNomesETextos) {
    TForDesligar j(servicos);
    EXPECT_EQ(j.windowTitle(), "Sair do Sistema");
    EXPECT_EQ(j.findChild<QPushButton*>("btOk")->text(), "&Ok");
    EXPECT_EQ(j.findChild<QPushButton*>("btCancelar")->text(), "&Cancelar");
    QStringList opcoes;
    for (auto* r : j.findChild<QGroupBox*>("Rd_Desligar")->findChildren<QRadioButton*>())
        opcoes << r->text();
    EXPECT_EQ(opcoes, QStringList({"&Sair do Sistema", "&Reiniciar o Computador", "&Desligar o Computador"}));
    j.show();
    EXPECT_TRUE(j.findChild<QRadioButton*>("Rd_Desligar_0")->isChecked());
}

TEST_F(UniDesligarTest, AvisoDeBackupSoDepoisDeMaisDeTresDias) {
    struct Caso {
        const char* nome;
        std::optional<QDate> backup;
        bool temEmpresa;
        bool avisa;
    };
    // With today at 2024-03-10, a backup 3 days old (03-07) gives no warning and one 4 days old
    // (03-06) does. A never-made backup (null date) warns. An unreadable row (nullopt) does not,
    // and neither does a missing company, even at 30 days.
    const Caso casos[] = {
        {"hoje", kHoje, true, false},
        {"3 dias", kHoje.addDays(-3), true, false},
        {"4 dias", kHoje.addDays(-4), true, true},
        {"nunca", QDate(), true, true},
        {"linha ilegivel", std::nullopt, true, false},
        {"sem empresa", kHoje.addDays(-30), false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        avisos.clear();
        backup = c.backup;
        DiretorioEmpresa = c.temEmpresa ? "/dados/TABELAS\\001" : "";
        TForDesligar j(servicos);
        j.show();
        // Confirms with the default choice, so Opcao must be 'S' in every case; only the number of
        // warnings varies.
        j.btOk->click();
        EXPECT_EQ(j.Opcao, 'S');
        EXPECT_EQ(avisos.size(), c.avisa ? 1 : 0);
    }
}

TEST_F(UniDesligarTest, ComparaDatasNaoHoras) {
    // BackupAtrasado(backup, today): from 03-06 to 03-09 is 3 days, so not late; from 03-05 it is
    // 4, so late.
    EXPECT_FALSE(TForDesligar::BackupAtrasado(QDate(2024, 3, 6), QDate(2024, 3, 9)));
    EXPECT_TRUE(TForDesligar::BackupAtrasado(QDate(2024, 3, 5), QDate(2024, 3, 9)));
    // 2024 is a leap year: 02-28 to 03-03 passes 29 Feb, 1, 2 and 3 March, which is 4 days, so the
    // backup is late.
    EXPECT_TRUE(TForDesligar::BackupAtrasado(QDate(2024, 2, 28), QDate(2024, 3, 3))); // across a leap day
    // A null backup date always counts as late.
    EXPECT_TRUE(TForDesligar::BackupAtrasado(QDate(), QDate(2024, 3, 9)));
}

TEST_F(UniDesligarTest, SairRemoveMarcadorESessao) {
    EXPECT_TRUE(consulta([](TForDesligar& j) { j.btOk->click(); }));
    EXPECT_FALSE(marcadorExiste());
    EXPECT_EQ(sessoesRemovidas, 1);
    EXPECT_TRUE(sistemaFalso.pedidos.isEmpty());
}

TEST_F(UniDesligarTest, FalhaAoRemoverASessaoNaoImpedeASaida) {
    // Removing the session throws here; the exit must still remove the marker and pass the
    // shutdown request on.
    servicos.removeSessao = [] { throw std::runtime_error("tabela em uso"); };
    EXPECT_TRUE(consulta([](TForDesligar& j) {
        escolhe(j, 2);
        j.btOk->click();
    }));
    EXPECT_FALSE(marcadorExiste());
    EXPECT_EQ(sistemaFalso.pedidos, QStringList{"desliga"});
}

TEST_F(UniDesligarTest, ReiniciarEDesligarChegamAoSistema) {
    EXPECT_TRUE(consulta([](TForDesligar& j) {
        escolhe(j, 1);
        j.btOk->click();
    }));
    EXPECT_EQ(sistemaFalso.pedidos, QStringList{"reinicia"});

    // The first confirmation deleted the marker, so it is written again before the second exit can
    // be checked.
    pasta.write("QV.log", "01/01/24");
    EXPECT_TRUE(consulta([](TForDesligar& j) {
        escolhe(j, 2);
        j.btOk->click();
    }));
    EXPECT_EQ(sistemaFalso.pedidos, QStringList({"reinicia", "desliga"}));
    EXPECT_FALSE(marcadorExiste());
    // Two confirmed exits remove the session twice, once for each.
    EXPECT_EQ(sessoesRemovidas, 2);
}

// The warning comes while the exit is pending; the exit then goes on with the answer chosen.
TEST_F(UniDesligarTest, AvisoDeBackupNaoInterrompeASaidaEscolhida) {
    // Ten days old is well past the limit, so the warning must appear and the shutdown still
    // follow.
    backup = kHoje.addDays(-10);
    EXPECT_TRUE(consulta([](TForDesligar& j) {
        escolhe(j, 2);
        j.btOk->click();
    }));
    EXPECT_EQ(avisos, QList<QDate>{kHoje.addDays(-10)});
    EXPECT_EQ(sistemaFalso.pedidos, QStringList{"desliga"});
    EXPECT_FALSE(marcadorExiste());
    EXPECT_EQ(sessoesRemovidas, 1);
}

TEST_F(UniDesligarTest, CancelarEscOuFecharMantemMarcadorESessao) {
    const std::function<void(TForDesligar&)> modos[] = {
        [](TForDesligar& j) { j.btCancelar->click(); },
        [](TForDesligar& j) { tecla(j.findChild<QRadioButton*>("Rd_Desligar_0"), Qt::Key_Escape); },
        [](TForDesligar& j) { j.close(); },
    };
    for (const auto& modo : modos) {
        // None of the three ways removes the marker, so each round can reuse it without writing it
        // again.
        EXPECT_FALSE(consulta(modo));
        EXPECT_TRUE(marcadorExiste());
        EXPECT_EQ(sessoesRemovidas, 0);
        EXPECT_TRUE(sistemaFalso.pedidos.isEmpty());
    }
}

TEST_F(UniDesligarTest, TabEEnterConfirmam) {
    for (int key : {Qt::Key_Tab, Qt::Key_Return}) {
        // Each confirmation deletes the marker, so both keys need a fresh one.
        pasta.write("QV.log", "01/01/24");
        EXPECT_TRUE(consulta([key](TForDesligar& j) {
            escolhe(j, 0);
            tecla(j.findChild<QRadioButton*>("Rd_Desligar_0"), key);
        }));
        EXPECT_FALSE(marcadorExiste());
    }
}

TEST_F(UniDesligarTest, ConfirmarLiberaBibliotecasDeRelatoriosEListagens) {
    // One test library is copied under the two names the report and listing loaders look for in
    // the library folder.
    const QString origem = QDir(testsupport::testBinDir()).absoluteFilePath("TesteBiblioteca.so");
    ASSERT_TRUE(QFile::copy(origem, pasta.file("Pelmora.so")));
    ASSERT_TRUE(QFile::copy(origem, pasta.file("Quorvalindeto.so")));
    bibliotecas::DefinePastaBibliotecas(pasta.path());
    ASSERT_TRUE(bibliotecas::CarregaBibliotecaCadastros());
    ASSERT_TRUE(bibliotecas::CarregaBibliotecaRelatorios());

    // Cancelling keeps them.
    EXPECT_FALSE(consulta([](TForDesligar& j) { j.btCancelar->click(); }));
    // A cancelled exit leaves the loaded library in place.
    EXPECT_TRUE(bibliotecas::biblioteca(bibliotecas::Biblioteca::Cadastros).carregada());

    // A confirmed exit releases both libraries, not only the one checked before.
    EXPECT_TRUE(consulta([](TForDesligar& j) { j.btOk->click(); }));
    EXPECT_FALSE(bibliotecas::biblioteca(bibliotecas::Biblioteca::Cadastros).carregada());
    EXPECT_FALSE(bibliotecas::biblioteca(bibliotecas::Biblioteca::Relatorios).carregada());
}

} // namespace
