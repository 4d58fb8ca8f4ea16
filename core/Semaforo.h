#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// Table semaphore shared with the other programs of the suite. Each data
// folder (the system folder "Tabelas" and each company folder "Tabelas/NNN")
// may hold "Semaforo.trv": a plain run of 21-byte records, one per table
// name, each the text NAME=CODE (CODE the holding operator, 0 when free)
// padded with zero bytes. Every read-modify-write of the file runs under an
// exclusive lock on the file itself, so two stations never interleave.
// Nothing happens while TravamentoAtivo is off. A partial record at the end
// of a file (a write cut short) holds no table and is overwritten by the
// next new record; a file that cannot be read or written, or too long to be
// a semaphore file, raises db::Error.
//
// Holds die with their station: a station holding a name also holds the
// name's token in the folder's lock file ("Dados.lck", the one the record
// locks use), and marks its operator as present (core/Presenca.h). A station
// that wants the name waits for the token in the kernel, first come first
// served; when the holder dies the kernel gives the token to the next in
// line, who finds the record naming an operator with no live station and
// writes its own over it without asking. A record naming a present operator
// (another program of the suite, which takes no turns) is waited for and
// asked about as before.

constexpr int TamanhoRegistroSemaforo = 21;

// A failed attempt is followed by one period (intervaloTrava or
// intervaloDestrava) before the next, so the dialog comes after about
// `tentativas` periods; a wait for a name's turn lasts at most `tentativas`
// periods of intervaloTrava before the dialog. While the file's own lock is what failed, that
// period is spent watching the lock (for at most esperaArquivo of it; the
// rest is slept) and the next attempt starts as soon as the lock is granted.
struct ConfiguracaoSemaforo {
    int tentativas = 50;                             // silent attempts before each dialog
    std::chrono::milliseconds intervaloTrava{1000};  // between attempts while locking
    std::chrono::milliseconds intervaloDestrava{30}; // between attempts while releasing
    std::chrono::milliseconds esperaArquivo{1000};   // longest watch of the file's OS lock in a period
};
void DefineConfiguracaoSemaforo(const ConfiguracaoSemaforo& configuracao);
ConfiguracaoSemaforo ConfiguracaoSemaforoAtual();

// Holder of a table, as the holder dialog describes it (a row of TbOpr).
struct OperadorSemaforo {
    QString nome;         // nom_opr
    QString departamento; // dep_opr
    QString ramal;        // fon_opr
};

// What the semaphore asks of the data modules.
struct ServicosSemaforo {
    // Company of the data-module component named `nome` (upper case): 0 for
    // a component of the system data module, the number of the company
    // folder the component was opened from for the company data module,
    // nothing when neither module has it.
    std::function<std::optional<int>(const QString& nome)> empresaDoComponente;
    // The operator's row by `cod_opr`, nothing when there is none.
    std::function<std::optional<OperadorSemaforo>(int codigo)> operador;
};
// Installs the services (empty functions: no component known, no holder row).
void InstalaServicosSemaforo(ServicosSemaforo servicos);

// Takes every named table for CodigoOperador, waiting and asking while
// another operator holds one. The names are taken in one order for every
// caller (by name), whatever order the list gives. A table already held by this operator is taken again. False when the operator gave up or a name had no folder;
// then every table this call took is given back, as it is before a
// db::Error (a damaged file) reaches the caller.
bool TravaTabelas(const QStringList& nomes);
// Frees every named table held by this operator (a table held by another
// operator is left as it is). False when the operator gave up on an
// inaccessible file or a name had no folder.
bool DestravaTabelas(const QStringList& nomes);

// Holds semaphore names for a scope: toma() takes them (the names may be
// added to before), and they are given back on every way out of the scope
// when they were taken.
class TravasTabelas {
public:
    explicit TravasTabelas(QStringList nomes = {}) : nomes_(std::move(nomes)) {}
    ~TravasTabelas() { solta(); }
    TravasTabelas(const TravasTabelas&) = delete;
    TravasTabelas& operator=(const TravasTabelas&) = delete;

    QStringList& nomes() { return nomes_; }
    // True when the operator got every name (he may give up waiting).
    bool toma() { return tomadas_ = TravaTabelas(nomes_); }
    bool tomadas() const { return tomadas_; }
    void solta() {
        if (tomadas_)
            DestravaTabelas(nomes_);
        tomadas_ = false;
    }

private:
    QStringList nomes_;
    bool tomadas_ = false;
};

// Company whose folder keeps the record of `nome` (upper case): 0 for the
// system folder, -1 (after an error message) when no folder is found.
int EmpresaDaTabela(const QString& nome);
// Full path of the semaphore file of company `empresa` (0: system folder).
QString ArquivoSemaforo(int empresa);
// 21 zero bytes with `texto` copied over their beginning (cut at 21).
QByteArray MontaRegistroSemaforo(const QString& texto);
// Holder in the record of `nome` within the file's bytes; -1 when none.
int ProcuraSemaforo(const QString& nome, const QByteArray& conteudo, qsizetype* deslocamento = nullptr);

// At login: frees every record still held by `codigoOperador` (left by a
// crash of that operator's station) in the system folder and in every
// company folder, and the record signatures his dead station left
// (LimpaAssinaturasDoOperador), and the session rows no live station holds
// (LimpaSessoesMortas). Call it once the operator's session row is held, so no
// other station works as that operator. False when a file could not be
// accessed.
bool LimpaTravasDoOperador(int codigoOperador);
