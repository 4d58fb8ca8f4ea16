#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace db {
class Table;
}

// The open-table registry. Every table component lives once, in the system or
// the company data module; windows (and the run-time libraries' windows) say
// which of those components they need, and the registry opens a component for
// its first user and closes it when the last window that registered it lets
// it go. The folder of the first registration decides which file the
// component is opened on until the last window releases it.
//
//   ListaTabelas lista{{&dados.TbHis, "TbHis", DiretorioCentral}};
//   if (!AbreTabelasForm("ForHis", lista)) { ...the window cannot work... }
//   ...
//   FechaTabelasForm("ForHis");   // when the window is destroyed
//
// Only the user-interface thread calls the registry.

// One request of a window: the component, the table (file) name given to it
// and the folder it is opened from. Plain values, owned by the caller's list.
struct TTabela {
    db::Table* Tabela = nullptr;
    QString NomeTabela; // without extension: "TbHis", "TbPla2"
    QString Diretorio;  // a folder path, never an alias
};

// One entry of the registry: a component registered by a window, under the
// window name exactly as it was passed.
struct TInfo {
    db::Table* Tabela = nullptr;
    QString NomeForm;
};

// A window's request list, in the order the tables are to be opened.
using ListaTabelas = QList<TTabela>;

// Opens and registers the listed tables for the window `nomeForm`. A component
// already registered (by any window) is left as it is opened; one that is not
// is closed and reopened on the requested file and folder. True when every
// request was handled. On a failure the operator is told, nothing this call
// opened or registered stays behind (earlier calls keep theirs; a component
// found open stays open), and the answer is false: the window must not go on
// as though its tables were open.
[[nodiscard]] bool AbreTabelasForm(const QString& nomeForm, const ListaTabelas& tabelas);

// Releases every entry of the window (names compared without regard to case)
// and closes each component no other window still holds. True unless closing
// a component failed (the failure is shown; the entries are removed anyway).
bool FechaTabelasForm(const QString& nomeForm);

// Empties a request list (the list itself stays usable).
void LiberaListaTabelas(ListaTabelas& lista);

// Creates the registry, empty (an existing one is replaced). Always true.
bool CriaRegistroTabelas();
// Forgets every entry and the registry itself; tables are not closed.
void DestroiRegistroTabelas();

// The registry's entries in order of registration; null while it does not exist.
const QList<TInfo>* RegistroTabelas();

// The component that keeps the deleted rows of the request's component (its
// name followed by "_x" in the system data module), or null when there is none.
db::Table* ObtemTabelaExcluidos(const TTabela& pedido);

// What the registry asks of the data modules, installed when they exist.
struct ServicosRegistroTabelas {
    // Dictionary caption of a component, shown after "Abrindo " while it opens.
    std::function<QString(db::Table* tabela)> descricaoTabela;
    // The deleted-rows companion of a component, or null.
    std::function<db::Table*(db::Table* tabela)> tabelaExcluidos;
};
// Installs the services (empty functions: no caption, no companion).
void InstalaServicosRegistroTabelas(ServicosRegistroTabelas servicos);
