#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// Runs an outside program and waits for it: program by absolute path and an
// argument vector (never a shell), no input, a time limit. Only a run that
// started, ended by itself within the limit and answered exit code 0 is a
// success. The program never outlives the process that started it (it is
// killed when that one dies).
namespace processo {

enum class Fim {
    Terminou,   // ended by itself; `codigo` holds its exit code
    NaoIniciou, // the program could not be started
    Excedeu,    // still running at the time limit: it was killed
    Caiu,       // ended by a signal
    Cancelado,  // the caller asked it to stop: it was killed
};

inline constexpr qsizetype LimiteSaidaPadrao = 64 * 1024;

struct Resultado {
    Fim fim = Fim::NaoIniciou;
    int codigo = -1;
    QByteArray saida;          // standard output and error together (the last `limiteSaida` bytes)
    bool saidaCortada = false; // the beginning of the output was dropped to keep within the limit
    bool sucesso() const { return fim == Fim::Terminou && codigo == 0; }
};

// Told each piece of output as it arrives (a caller showing progress).
using AoReceber = std::function<void(const QByteArray& novo)>;

// Asked while the program runs (a few times a second); false stops it.
using Continua = std::function<bool()>;

// `pasta` empty: the current folder.
Resultado executa(const QString& programa, const QStringList& argumentos, std::chrono::milliseconds limite,
                  const QString& pasta = {}, qsizetype limiteSaida = LimiteSaidaPadrao,
                  const AoReceber& aoReceber = {}, const Continua& continua = {});

} // namespace processo
