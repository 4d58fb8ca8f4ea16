#pragma once

// What every second-station program shares with its test: the arguments (or
// the usage and exit code 2), one line at a time to the test, flushed at once
// as the test waits for it, and the commands read from the standard input, a
// line each, until it closes.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace estacao {

// The program's arguments; empty (after the usage on the standard error)
// when there are fewer than `minimo`, the program's name included.
inline QStringList argumentos(const QCoreApplication& app, int minimo, const char* uso) {
    const QStringList args = app.arguments();
    if (args.size() >= minimo)
        return args;
    std::fprintf(stderr, "usage: %s\n", uso);
    return {};
}

inline void diz(const QString& linha) {
    std::puts(linha.toUtf8().constData());
    std::fflush(stdout);
}

// Each line of the standard input as its words, until the input closes.
inline void paraCadaComando(const std::function<void(const QStringList&)>& obedece) {
    std::string linha;
    while (std::getline(std::cin, linha))
        obedece(QString::fromStdString(linha).split(QLatin1Char(' ')));
}

// Waits for a line of the standard input, or its end.
inline void esperaLinha() {
    std::string linha;
    std::getline(std::cin, linha);
}

} // namespace estacao
