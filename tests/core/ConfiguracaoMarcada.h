#pragma once

// A company's configuration string ("S"/"N" a position) with the positions
// given (1-based) marked "S" and the others "N".

#include <QString>

#include <initializer_list>

namespace coretest {

inline QString configuracao(std::initializer_list<int> marcadas, int tamanho = 95) {
    QString cfg(tamanho, QLatin1Char('N'));
    for (int p : marcadas)
        if (p <= tamanho)
            cfg[p - 1] = QLatin1Char('S');
    return cfg;
}

} // namespace coretest
