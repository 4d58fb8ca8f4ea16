#pragma once

// Texts across the run-time library interface (core/BibliotecasAbi.h): a
// routine that answers a text writes it into the caller's buffer, cut at a
// character boundary and always zero-terminated when there is room, and
// returns the answer's full length in bytes, as snprintf does.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace bibliotecas {

inline size_t DevolveTexto(const QString& valor, char* saida, size_t tamanho) {
    const QByteArray bytes = valor.toUtf8();
    if (saida && tamanho > 0) {
        size_t n = std::min(static_cast<size_t>(bytes.size()), tamanho - 1);
        // never cut inside a character
        while (n > 0 && n < static_cast<size_t>(bytes.size()) && (bytes[qsizetype(n)] & 0xC0) == 0x80)
            --n;
        std::memcpy(saida, bytes.constData(), n);
        saida[n] = '\0';
    }
    return static_cast<size_t>(bytes.size());
}

// A text handed over by the other side; null reads as empty.
inline QString TextoRecebido(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace bibliotecas
