#pragma once

// Short semaphore waits, so a test (or a second station) does not sit through
// the real retries: a few silent attempts, a short pause between them while
// locking and releasing, and a short wait for the file's OS lock.

#include "core/Semaforo.h"

#include <chrono>

inline void DefineSemaforoCurto(int tentativas, std::chrono::milliseconds intervalo,
                                std::chrono::milliseconds esperaArquivo) {
    ConfiguracaoSemaforo c;
    c.tentativas = tentativas;
    c.intervaloTrava = intervalo;
    c.intervaloDestrava = intervalo;
    c.esperaArquivo = esperaArquivo;
    DefineConfiguracaoSemaforo(c);
}
