#include "app/Programa.h"

#include "admin/ui/JanelasAdmin.h"
#include "interchange/ui/JanelasFolha.h"
#include "admin/Backup.h"
#include "admin/ui/UniDireito.h"
#include "admin/ui/UniBac.h"
#include "interchange/ui/JanelasCopia.h"
#include "companies/ui/Cadastros.h"
#include "entries/ui/Lancamentos.h"
#include "interchange/ui/JanelasImportaTexto.h"
#include "interchange/ui/JanelasIntercambio.h"
#include "parties/ui/JanelasFornecedores.h"
#include "statements/ui/Demonstrativos.h"
#include "parties/ui/JanelasClientes.h"
#include "interchange/ui/JanelasImportacao.h"
#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/CursorProprio.h"
#include "core/EntradaOperador.h"
#include "core/Inicio.h"
#include "core/Ligacoes.h"
#include "core/OperadorLogado.h"
#include "core/Periodo.h"
#include "core/RegistroTabelas.h"
#include "core/SelecaoEmpresa.h"
#include "core/Sessao.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "core/TextoBiblioteca.h"
#include "core/ui/Aparencia.h"
#include "core/ui/UniApr.h"
#include "core/ui/OutrasJanelas.h"
#include "core/ui/UniLiberar.h"
#include "core/ui/UniPri.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// The exit code of the run, set by whatever ends it.
int codigoSaida = 0;

// What the main window and the login reach through the system data module.
void ligaServicos() {
    ServicosSelecao& selecao = ServicosSelecaoDoPrograma();
    selecao.recriaModuloEmpresa = [] {
        if (!RecriaTabEmpresa())
            SolicitaTermino();
    };
    selecao.mostraEmpresa = [](const QString& texto) {
        if (ForPri) {
            ForPri->DefinePainel(0, texto);
            ForPri->repaint();
        }
    };
    selecao.limpaPainelLote = [] {
        if (ForPri)
            ForPri->DefinePainel(3, QString());
    };
    selecao.habilitaMenus = [](bool habilita) {
        if (!ForPri)
            return;
        if (habilita)
            ForPri->AtualizaMenus();
        else
            ForPri->DesabilitaMenus();
    };

    // Every child window but the company window closes before the company
    // data module is replaced, and is gone (its tables released) by then.
    selecao.fechaOutrasJanelas = [] { return FechaOutrasJanelas(nullptr, QStringLiteral("TForEmp")); };
    // A company whose backup or restore died is repaired as the login repairs.
    selecao.reparaBackup = [](int codigo) { ReparaBackupsInterrompidos({codigo}); };

    ServicosTabEmpresa modulo;
    modulo.atualizaMenus = [] {
        if (ForPri)
            ForPri->AtualizaMenus();
    };
    InstalaServicosTabEmpresa(modulo);

    ServicosSaida& saida = ServicosDoPrincipal().saida;
    saida.marcadorSessao = ArquivoMarcadorSessao();
    saida.removeSessao = [] {
        if (TabPadroes)
            RemoveSessao(TabPadroes->TbOprLog, CodigoOperador);
    };
    saida.ultimoBackup = [](QDate& ultimo) {
        // Read on a cursor of its own: the company registry, still open
        // while the exit is asked, may show TbEmp on another row.
        const std::unique_ptr<db::Table> emp =
            TabPadroes && TabPadroes->TbEmp.isOpen() ? CursorProprio(TabPadroes->TbEmp) : nullptr;
        if (!emp || CodigoEmpresa == 0)
            return false;
        emp->setIndexFieldNames(QStringLiteral("cod_emp"));
        if (!emp->findKey({CodigoEmpresa}))
            return false;
        ultimo = emp->field(QStringLiteral("bac_emp")).asDateTime().date();
        return true;
    };
}

// The theme icon a library asks for, as a text of the library interface.
size_t iconeDoOperador(const char* nome, char* saida, size_t tamanho) {
    try {
        return bibliotecas::DevolveTexto(IconeDoOperador(bibliotecas::TextoRecebido(nome)), saida, tamanho);
    } catch (...) {
        return bibliotecas::DevolveTexto({}, saida, tamanho);
    }
}

// The login's repair: the start-up repair of interrupted backups and
// restores, run while the system tables this program holds let go of their
// folder, so a swap is undone under no open file of ours and the tables
// come back on the files the folder holds now (a restore may have replaced
// them while the login window waited).
void reparaNoLogin() {
    QList<db::Table*> tabelas;
    bool consulta = false;
    if (TabPadroes) {
        TTabPadroes& t = *TabPadroes;
        for (db::Table* tabela : {&t.TbEmp, &t.TbOpr, &t.TbNiv, &t.TbMod, &t.TbStr, &t.TbStrD, &t.TbVerEstru,
                                  &t.TbOprLog, &t.TbOprLog1, &t.TbCTD, &t.TbJur, &t.TbGiaPai, &t.TbRamAtiv})
            if (tabela->isOpen()) {
                tabela->close();
                tabelas << tabela;
            }
        consulta = t.QDesCampo.isOpen();
        if (consulta)
            t.QDesCampo.close();
    }
    try {
        db::Database::instance().closeFolder(PastaSistema());
    } catch (const std::exception&) {
        // A cursor of another module still open: the repair works all the same.
    }
    ReparaBackupsInterrompidos();
    try {
        for (db::Table* tabela : tabelas)
            tabela->open();
        if (consulta && TabPadroes)
            TabPadroes->QDesCampo.open();
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Não foi possível abrir as tabelas padrões."), e);
    }
}

ServicosLogin servicosDoLogin() {
    ServicosLogin s;
    s.tbOpr = &TabPadroes->TbOpr;
    s.tbOprLog = &TabPadroes->TbOprLog;
    s.tbEmp = &TabPadroes->TbEmp;
    s.selecao = ServicosSelecaoDoPrograma();
    s.posicionaEmpresa = [] { PosicionaEmpresa(); };
    s.mostraPrincipal = [] {
        if (ForPri)
            ForPri->showMaximized();
    };
    s.recusaEmpresaPorNivel = [] {
        if (ForPri)
            ForPri->RecusaEmpresaPorNivel();
    };
    s.encerraProcesso = [](int codigo) {
        codigoSaida = codigo;
        delete ForPri;
    };
    s.devolveStatus = [] {
        if (ForPri)
            ForPri->InstalaSaidaStatus();
    };
    return s;
}

// The logged operator's row is gone: the station ends the session as its
// exit would (its windows closed, its session row given back), forgets the
// operator and the company, and shows the login again over the hidden main
// window. A window that refuses to close stays behind the login.
void voltaAoLogin() {
    if (!ForPri || !TabPadroes)
        return;
    // One login window: a station already back at it stays there.
    if (ForApr && ForApr->isVisible()) {
        ForApr->activateWindow();
        return;
    }
    FechaOutrasJanelas(nullptr, QString());
    try {
        RemoveSessao(TabPadroes->TbOprLog, CodigoOperador);
    } catch (const std::exception&) {
        // The row goes with the process's lock all the same.
    }
    LimpaOperador();
    LimpaEmpresaDeTrabalho();
    LoteAtual.clear();
    PrimeiraAtivacao = true;
    ForPri->hide();
    auto* login = new TForApr(servicosDoLogin());
    login->show();
    login->PreparaLogin();
    login->activateWindow();
}

// Watches a window's paints until the first one is on the screen, then
// prints "login pintado <peak resident kB>" and ends the run.
class AvisoLoginPintado : public QObject {
public:
    AvisoLoginPintado(QWidget* janela, std::function<void()> antesDeSair)
        : QObject(janela), janela_(janela), antesDeSair_(std::move(antesDeSair)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !pintado_ && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window() == janela_) {
            pintado_ = true;
            qApp->removeEventFilter(this);
            // After the paint the window's contents go to the screen; the
            // next turn of the loop comes after that.
            QTimer::singleShot(0, this, [this] {
                QByteArray pico = "?";
                QFile status(QStringLiteral("/proc/self/status"));
                if (status.open(QIODevice::ReadOnly))
                    for (const QByteArray& linha : status.readAll().split('\n'))
                        if (linha.startsWith("VmHWM:"))
                            pico = linha.mid(6).trimmed().split(' ').value(0);
                std::printf("login pintado %s\n", pico.constData());
                std::fflush(stdout);
                antesDeSair_();
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* janela_;
    std::function<void()> antesDeSair_;
    bool pintado_ = false;
};

int termina(QPointer<TForPri>& principal, int codigo) {
    delete principal.data();
    LiberaTabEmpresa();
    DestroiTabPadroes();
    FinalizaServicos();
    return codigo;
}

} // namespace

void LigaServicosDaInterface() {
    bibliotecas::Servicos().IconeDoOperador = &iconeDoOperador;
    InstalaLiberacaoAcesso();
    RegistraJanelasCadastros();
    RegistraJanelasLancamentos();
    RegistraJanelasFornecedores();
    RegistraJanelasDemonstrativos();
    RegistraJanelasClientes();
    RegistraJanelasImportacao();
    // The services' hourglass is the application's override cursor (one at most).
    InstalaGanchoCursor([](Cursor cursor) {
        static bool mostrada = false;
        if ((cursor == Cursor::Ampulheta) == mostrada)
            return;
        mostrada = !mostrada;
        if (mostrada)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    RegistraJanelasAdministracao();
    RegistraJanelasBackup();
    RegistraJanelasImportaTexto();
    RegistraJanelasCopia();
    RegistraJanelasIntercambio();
    RegistraJanelasFolha();
}

int ExecutaPrograma(QApplication& app) {
    // The main window's closing ends the run, not the start windows'.
    app.setQuitOnLastWindowClosed(false);

    // The shared start-up.
    InstalaGanchosRegistro({&CriaRegistroTabelas, &DestroiRegistroTabelas});
    InstalaReparoInicial([] { ReparaBackupsInterrompidos(); });
    // The login repairs first too: what died while its window waited.
    InstalaReparoDoLogin(&reparaNoLogin);
    InicializaServicos();

    // 1-2. The main window, hidden until the login shows it.
    PrimeiraAtivacao = true;
    ligaServicos();
    LigaServicosBibliotecas();
    QPointer<TForPri> principal = new TForPri;
    principal->hide();
    LigaServicosDaInterface();

    // A start that could not reach its data (no system folder, a storage
    // session that would not start, another copy holding the program
    // folder) ends here, having said why: it writes no session marker, so
    // the next start does not take it for a run that crashed, and offers no
    // recovery window, whose marker may be a copy's still running.
    if (TerminoSolicitado())
        return termina(principal, 1);

    // 3-4. The start mode and the session marker.
    ModoLiberar = ModoDoArgumento();
    const EstadoMarcador marcador = TrataMarcadorSessao();
    switch (marcador) {
    case EstadoMarcador::Falhou:
        return termina(principal, 1);
    case EstadoMarcador::SessaoAnterior: {
        TForLiberar recuperacao;
        recuperacao.exec();
        break;
    }
    case EstadoMarcador::Gravado:
        break;
    }

    // 5. Anything that asked the end stops the run before the start window.
    QCoreApplication::processEvents();
    if (TerminoSolicitado())
        return termina(principal, 0);

    // 6-7. The start window shows the system tables being built.
    auto* inicio = new TForApr(ServicosLogin{});
    inicio->show();
    inicio->repaint();
    QCoreApplication::processEvents();
    const bool sistemaPronto = CriaTabPadroes();

    // 8. No operator yet.
    NomeOperador.clear();
    SenhaOperador.clear();
    if (!sistemaPronto || TerminoSolicitado()) {
        delete inicio;
        // The system tables could not be opened or made: a failed start,
        // which takes back the marker it wrote.
        if (marcador == EstadoMarcador::Gravado)
            ApagaMarcadorSessao();
        return termina(principal, 1);
    }

    // 9. The operator list and the password bar; then the message loop.
    inicio->DefineServicos(servicosDoLogin());
    inicio->PreparaLogin();
    if (qEnvironmentVariableIsSet("CONTAB_MEDE_PARTIDA")) {
        // A measured start (bench/StartupBench.cpp): once the login has been
        // painted the run says so, with its peak memory, and ends as a start
        // that never logged in (its session marker taken back).
        new AvisoLoginPintado(inicio, [marcador] {
            if (marcador == EstadoMarcador::Gravado)
                ApagaMarcadorSessao();
        });
    }
    InstalaAcaoTermino([] { QCoreApplication::exit(codigoSaida); });
    InstalaRetornoAoLogin(voltaAoLogin);
    // The main window freed (closed through the exit window, or by a control
    // file at login) ends the run, whatever other window is still up.
    principal->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(principal.data(), &QObject::destroyed, &app,
                     [] { QCoreApplication::exit(codigoSaida); });
    const int codigo = app.exec();

    // 10. The end.
    return termina(principal, codigo);
}
