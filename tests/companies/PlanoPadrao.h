#pragma once

// The small chart the chart tests start from: groups 1 and 10 side by side,
// synthetic accounts without reduced code, a level 1.1.01 with five analytic
// accounts. `conta` writes one account (code, reduced code, name).

#include <QString>

#include <functional>

inline void PlanoPadrao(const std::function<void(const QString&, int, const QString&)>& conta) {
    conta("1.0.00.000", 0, "ATIVO");
    conta("1.1.00.000", 0, "CIRCULANTE");
    conta("1.1.01.000", 0, "DISPONIVEL");
    for (int i = 1; i <= 5; ++i)
        conta(QString("1.1.01.00%1").arg(i), i, QString("CONTA %1").arg(i));
    conta("1.1.02.000", 0, "CLIENTES");
    conta("10.0.00.000", 0, "COMPENSACAO");
    conta("10.1.00.000", 0, "GARANTIAS");
    conta("10.1.01.001", 6, "AVAIS");
    conta("2.0.00.000", 0, "PASSIVO");
}
