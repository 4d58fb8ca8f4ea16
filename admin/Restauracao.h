#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A restore never leaves the live data half-replaced. What a restore takes
// from an archive is first written into a private staging folder inside the
// data folder (mode 0700, so on the same file system), checked, and only
// then swapped in: each live file that is replaced is moved aside into the
// staging folder's reserve, then the new one is renamed into place. A
// failure puts every replaced file back and takes the new ones away; a
// journal written before the first move lets the next run do the same after
// the process was killed half-way (RecuperaRestauracoes). The staging folder
// is held by an operating-system lock of its run, so a folder whose run
// died is known as such on any station.
//
// The staging folder mirrors the data folder: "Tabelas/...", "Reports/...".
class TravaDeBackup;

class AreaRestauracao {
public:
    // `raiz`: the data folder (a system path text). Creates the staging
    // folder; valida() tells whether that worked.
    explicit AreaRestauracao(const QString& raiz);
    // Removes the staging folder with whatever is left in it.
    ~AreaRestauracao();
    AreaRestauracao(const AreaRestauracao&) = delete;
    AreaRestauracao& operator=(const AreaRestauracao&) = delete;

    bool valida() const { return !pasta_.isEmpty(); }
    // The staging folder (file system path).
    const QString& pasta() const { return pasta_; }
    // The data folder (file system path).
    const QString& raiz() const { return raiz_; }

    // Relative names ("Tabelas/005/Dados.db") of the files staged so far.
    QStringList arquivos() const;

    // Checks what was staged: every name stays inside the staging folder
    // (no link, nothing but plain files and folders) and every database file
    // ("Dados.db") opens and passes the storage engine's integrity check.
    bool verifica(QString* erro = nullptr) const;

    // Swaps the staged files into the data folder. Control files (the
    // semaphore file, backup markers, lock files, journals) are never
    // taken from the staging. True when every file is in place; false, with
    // the data folder as it was, otherwise. `aplicados` receives the
    // relative names put in place; `progresso` (relative name, percent) is
    // told after each file is in place.
    bool aplica(QString* erro = nullptr, QStringList* aplicados = nullptr,
                const std::function<void(const QString& relativo, int percentual)>& progresso = {});
    // Asked by aplica() before the first file moves, with the staging folder
    // (the run reads what it is about to put in place, and marks its items'
    // markers); false leaves everything where it is and fails the swap.
    void antesDaTroca(std::function<bool(const QString& pasta)> aviso) { antesDaTroca_ = std::move(aviso); }

    // Keeps the live data folder's `tabelas` in the staged database of
    // `pastaRelativa` ("Tabelas"): each is copied over the staged one (the
    // data dictionary is not taken from an archive made with an older one).
    // Nothing is done when that folder has no staged database.
    bool mantemTabelas(const QString& pastaRelativa, const QStringList& tabelas, QString* erro = nullptr);

    // Records that content item `codigo` was put back in full outside the
    // swap (a custom company's tables, in their own write unit): should the
    // run die before its end, the repair says that item stays restored.
    bool registraRestaurado(int codigo);

    // True for a control file name that a restore must never bring back.
    static bool arquivoDeControle(const QString& nome);

private:
    QString raiz_;
    QString pasta_;
    std::unique_ptr<TravaDeBackup> trava_;
    std::function<bool(const QString&)> antesDaTroca_;
};

// The content item a relative name belongs to: "Tabelas/NNN/..." company
// NNN, anything else the standard files (0).
int ItemDoArquivo(const QString& relativo);

// Puts back the data of restores that were interrupted (a process killed
// half-way through its swap) and removes staging folders left behind. Only
// folders whose run is gone are touched, and of them only the files of the
// content items `itens` (every item when empty); what belongs to other
// items stays in the folder's journal for their own repair. Answers how
// many staging folders were found.
int RecuperaRestauracoes(const QString& raiz, const QList<int>& itens = {});

// Removes the staging folders whose run is gone and that hold no swap to
// undo (a run killed while the archive was extracted, or after its swap
// ended). A folder being created is never taken for a dead one: it takes
// its staging name only once its run holds it. Answers how many went.
int RemoveAreasAbandonadas(const QString& raiz);

// The content items that restores whose run is gone had put back in full
// before they died (AreaRestauracao::registraRestaurado): they stay restored.
QList<int> ItensRestauradosInterrompidos(const QString& raiz);

// The content items with files of a swap interrupted (its run gone) still
// to be put back.
QList<int> ItensInterrompidos(const QString& raiz);

// Called at each step of a swap ("diario", "reserva <n>", "colocado <n>",
// "concluido") and of a backup's writing ("arquivo pronto": the new archive
// written, about to take the archive's name), for helper programs that stop
// a run at a chosen step.
void InstalaGanchoTroca(std::function<void(const QString& passo)> gancho);
// Tells the installed hook that a run reached `passo`.
void AvisaPasso(const QString& passo);
