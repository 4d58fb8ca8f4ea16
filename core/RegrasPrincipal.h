#pragma once

// What the main window enables and shows, decided without the window: the
// menu rules by the working company, its configuration, the libraries
// installed and the login's level test; the texts and widths of the status
// bar's panels. The window applies the answers to its items and panels.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// ---- Menu rules -----------------------------------------------------------------

// The menu items and the tool buttons bound to the working company, the tool
// buttons usable without one, and the top-level items of the menu bar, by
// their object names.
const QStringList& ItensDaEmpresa();
const QStringList& BotoesDaEmpresa();
const QStringList& BotoesLivres();
const QStringList& ItensDeTopo();

// What the menu rules look at.
struct SituacaoMenu {
    // A working company the login's level test did not refuse.
    bool empresaAberta = false;
    // The tool bar is shown: hidden buttons are left as they are.
    bool barraVisivel = false;
    // The working company's `cfg_emp` (empty without one).
    QString configuracao;
    // The ledger's or the FCONT's library is installed.
    bool contabilDigital = false;
    // The PIS/COFINS library is installed.
    bool efd = false;
};

// Object names with the enabled state each takes, in the order they are set.
using Habilitacao = QList<QPair<QString, bool>>;

// The menu update: "&Arquivos" and "&Cadastros" always, the company-bound
// items and buttons by the working company, the managerial chart by the
// company's configuration, the digital bookkeeping items by the libraries
// and the configuration (HabilitacaoSped).
Habilitacao HabilitacaoDoMenu(const SituacaoMenu& situacao);
// The digital bookkeeping items alone: the configurations with their
// library, the ledger's and the FCONT's exports by the configuration `cfg`.
Habilitacao HabilitacaoSped(const QString& cfg, bool contabilDigital, bool efd);
// A company selection in progress: every top-level item and tool button off.
Habilitacao MenusDesabilitados();
// The login's level test refused the working company: every top-level item
// but those of Tag 1 ("&Arquivos") and every tool button whose Tag is not
// 1, 2 or 3 (the company and calculator buttons) go off. `tag` gives an
// item's Tag by its name.
QStringList DesabilitadosPorNivel(const std::function<int(const QString&)>& tag);
// The items and buttons whose state the rules above set: an item waiting
// for its window's factory is enabled again when the factory arrives only
// when it is none of these.
const QSet<QString>& ItensGovernadosPelasRegras();

// The company the level test refused (its code; 0 for none) stays refused
// while it is the working one.
bool EmpresaRecusadaPorNivel(int recusada, int empresaDeTrabalho);
// The managerial chart item after the working company's row was saved.
bool PlanoGerencialHabilitado(bool usaPlanoGerencial, bool janelaRegistrada, bool empresaRecusada);
// Only level-zero operators maintain the password levels.
bool MantemNiveis(int nivelOperador);
// The password levels item: for those operators, once its window exists.
bool NiveisHabilitados(int nivelOperador, bool janelaRegistrada);

// ---- Status bar -------------------------------------------------------------------

// Panel 0: "NNN - nome" of the working company; empty without one (code 0).
QString TextoEmpresa(int codigo, const QString& nome);
// The working period as panel 3 shows it ("03/24", "24" or empty) from the
// month and year texts as they are kept (two characters, maybe blank).
QString TextoPeriodo(const QString& mes, const QString& ano);
// Panel 3: the working batch ("L 001/2024") or, without one ("" or "0"),
// the working period.
QString TextoLoteOuPeriodo(const QString& lote, const QString& mes, const QString& ano);
// Widths of panels 0, 1 and 2 for a screen width: the most each takes.
QList<int> LargurasPaineis(int larguraTela);
// The window's scale factor (percent) for a screen width; laid out for 800.
int FatorEscala(int larguraTela);
// The main window's title with the program's version (if known).
QString TituloPrincipal(const QString& versao);
