#pragma once

// A whole station of its own process (estacao_station) on a data root (or
// another spelling of it), answering each command with one line,
// "<answer> <questions shown>".
#include "tests/support/StationProcess.h"

#include <gtest/gtest.h>

namespace entriestest {

class Estacao : public testsupport::StationProcess {
public:
    Estacao(const QString& raiz, int operador)
        : StationProcess("estacao_station", {raiz, QString::number(operador)}) {
        EXPECT_EQ(readLine(), "pronto");
    }
    QString pede(const QByteArray& comando, int timeoutMs = 60000) {
        writeLine(comando);
        return readLine(timeoutMs);
    }
    void mata() {
        process.kill(); // SIGKILL: nothing of the station runs after it
        process.waitForFinished();
    }
};

} // namespace entriestest
