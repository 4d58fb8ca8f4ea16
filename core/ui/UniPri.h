#pragma once

// The main window: the MDI frame inside which every registry, editor and task
// window opens, with the main menu, the tool bar, the four-panel status bar,
// the operator's background and the application's key hooks. What the menu
// enables and the status bar shows is decided in core/RegrasPrincipal.h.
//
// Child windows are created through the table of window factories
// (core/ui/FabricaJanelas.h), by class name; the created widget is wrapped in
// a sub-window of the frame, inside the frame's area (a window taller or wider
// than the area scrolls inside itself); one window per class is open at a time.

#include "core/ui/FabricaJanelas.h"
#include "core/ui/UniDesligar.h"
#include "platform/messages/Messages.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;

// ---- What the main window needs from the rest of the program ---------------

// Each function left empty gets the default described with it.
struct ServicosPrincipal {
    // A column of the logged operator's row (TbOpr on CodigoOperador);
    // nullopt when the row is missing. Default: the system folder's TbOpr.
    std::function<std::optional<QString>(const QString& coluna)> leOperador;
    // Locates the logged operator's row, puts it in edit, writes the column
    // and posts; false when the row cannot be put in edit. Default: the
    // system folder's TbOpr.
    std::function<bool(const QString& coluna, const QString& valor)> gravaOperador;
    // The working company's `cfg_emp`; empty without a working company.
    // Default: its captured row (EmpresaDeTrabalho), the company cursor left
    // where it stands.
    std::function<QString()> configuracaoEmpresa;
    // The close query's exit window. Default: ConsultaSaida with `saida`.
    std::function<bool(QWidget* janelaPrincipal)> consultaSaida;
    ServicosSaida saida;
    // Plays a sound file without waiting for it. Default: the system's wave
    // player ("aplay" on the PATH), nothing when there is none.
    std::function<void(const QString& arquivo)> tocaSom;
    // Width of the screen in pixels. Default: the primary screen's.
    std::function<int()> larguraTela;
};
ServicosPrincipal& ServicosDoPrincipal();

// ---- The main window --------------------------------------------------------

class TForPri : public QMainWindow {
    Q_OBJECT
public:
    explicit TForPri(QWidget* parent = nullptr);
    ~TForPri() override;

    QMdiArea* Mdi = nullptr;
    QMenuBar* MainMenu = nullptr;
    QStatusBar* Barra = nullptr;
    QToolBar* BarraBotoes = nullptr;
    QList<QIcon> Imagens_Botoes;
    QMenu* MenuBarra = nullptr;
    QListWidget* Arquivos = nullptr; // hidden scratch file list

    // Menu items and tool buttons by their names ("CadPla", "bForPla", "Arqmen").
    QAction* Item(const QString& nome) const;
    QStringList NomesDosItens() const;

    // ---- Status bar --------------------------------------------------------
    QLabel* Painel(int indice) const;
    QString TextoPainel(int indice) const;
    void DefinePainel(int indice, const QString& texto);
    // Panel 0: "NNN - nome" of the working company (empty name: panel emptied).
    void MostraEmpresa(int codigo, const QString& nome);
    // Panel 3 from the working batch or, without one, the working period.
    void MostraLoteOuPeriodo();
    // The working period as panel 3 shows it ("03/24", "24" or empty).
    static QString TextoPeriodo();
    // Makes panel 1 the destination of MostraStatus (the login hands it back
    // when it closes; every activation does it too).
    void InstalaSaidaStatus();

    // Widths of panels 0, 1 and 2 and the window's scale factor (percent) for
    // a screen width. The panels take these widths at most and shrink alike
    // when the window is narrower, so the window fits any screen.
    static QList<int> LargurasPaineis(int larguraTela);
    static int FatorEscala(int larguraTela);
    int FatorEscala() const { return fatorEscala_; }

    // ---- Menu rules ----------------------------------------------------------
    // Enables the menu items and tool buttons by the working company, its
    // configuration and the libraries present.
    void AtualizaMenus();
    // Disables every top-level item and every tool button (a company
    // selection in progress).
    void DesabilitaMenus();
    // The login's level test refused the working company: the menu is set
    // as without a working company (every company-bound item and button,
    // those under "&Arquivos" included, disabled), every top-level item but
    // "&Arquivos" (Tag 1) and every tool button whose Tag is not 1, 2 or 3
    // (only the company and calculator buttons carry one) are disabled too,
    // and all stay so through later menu updates while that company is the
    // working one.
    void RecusaEmpresaPorNivel();
    bool EmpresaRecusadaPorNivel() const;
    // Menu items (and their tool buttons) that wait for their window's factory.
    QStringList ItensAguardandoJanela() const;
    // The totals recalculation window created, shown, run and closed at a
    // LIBERAR start (no access check: the totals are derived from the entries).
    void RecalculaTotais();

    // ---- Windows -------------------------------------------------------------
    enum class Abertura {
        Padrao,              // an open one is restored and brought to the front
        MantemPrimeira,      // left as it is when it is the active child
        RestauraSeNaoNormal, // brought to the front, restored only when not normal
    };
    // Opens the child window of the class once; nullptr when it has no factory.
    QWidget* AbreFilha(const QString& classe, Abertura abertura = Abertura::Padrao);
    // The open child window of a class, or nullptr.
    QWidget* Filha(const QString& classe) const;
    QList<QWidget*> Filhas() const;
    // The file names of a folder matching a mask ("TbLcl001*"), table files
    // included, into the hidden list `Arquivos`.
    QStringList ListaArquivos(const QString& pasta, const QString& mascara);

    // ---- Events and hooks ----------------------------------------------------
    void FormActivate();
    void AplicaFundo();
    void AtivaFormulario(QWidget* ativa);
    bool TrataMensagem(QKeyEvent* evento, QWidget* destino);

    // Runs the command of a menu item or tool button by name, as a click
    // would (tests and the backup warning's "Backup agora").
    void Executa(const QString& nome);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The background is applied at every activation: a missing picture is
    // said once, until the setting names another or the picture is found.
    msg::ActivationNotice avisoDoFundo_;

    void FormCreate();
    void FormShow();
    void FormClose();
    void criaMenu();
    void criaBarraBotoes();
    void criaBarraStatus();
    QAction* novoItem(QMenu* menu, const char* nome, const QString& texto);
    QMenu* novoMenu(QMenuBar* barra, QMenu* pai, const char* nome, const QString& texto);
    void liga(const char* nome, std::function<void()> comando);
    void ligaFilha(const char* nome, const char* classe, const char* modulo,
                   Abertura abertura = Abertura::Padrao);
    void ligaBiblioteca(const char* nome, const char* modulo, std::function<bool()> chamada,
                        bool limpaStatus = true);
    void habilita(const char* nome, bool habilitado);
    // Sets the items and buttons as the menu rules answered (core/RegrasPrincipal.h).
    void aplica(const QList<QPair<QString, bool>>& habilitacao);
    void aplicaDisponibilidade();
    // The top-level items and buttons the level refusal disables.
    void desabilitaPorNivel();
    // Status panels 0 to 2 sized by the screen's width (see LargurasPaineis).
    void dimensionaPaineis();
    // The digital bookkeeping items: by the libraries present and, for the
    // exports, by the company's configuration `cfg`.
    void habilitaSped(const QString& cfg);
    void ligaModuloDoSistema();
    void gravaPosicaoBarra(const QString& valor);
    void alternaBarra(bool marcado);
    void alternaFrase(bool marcado);
    void tocaSomDoTema(const char* chave);
    void abreModal(const QString& classe);
    void abreSeparada(const QString& classe);
    void primeiraAtivacao();
    void arranjaIcones();

    QMap<QString, QAction*> itens_;
    QMap<QString, std::function<void()>> comandos_;
    QMap<QString, QString> classes_; // item -> window class it opens
    QSet<QString> aguardando_;       // items disabled while their window had no factory
    QList<QLabel*> paineis_;
    int fatorEscala_ = 100;
    int empresaRecusada_ = 0;
};

// The main window, created by the main block before the login; it lives for
// the whole run.
extern TForPri* ForPri;

// Opens a child window of the class once inside the frame; an open one is
// brought to the front unless it is already the active child.
QWidget* AbreJanela(TForPri* pai, const QString& classe);

// Detach and reattach the key hooks around a run-time library call.
void SuspendeAtalhos();
void RestauraAtalhos();

// The about box.
class TForSob : public QDialog {
    Q_OBJECT
public:
    explicit TForSob(QWidget* parent = nullptr);
    QLabel* Lb_Versao = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void done(int r) override;
};
