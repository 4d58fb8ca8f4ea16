/*
 * Runs a helper program from the test build folder and talks to it over its standard streams, one
 * line at a time. readUntil is built on readLine, and the destructor kills the process only while
 * it is still running.
 */
#include "StationProcess.h"

#include "TestSupport.h"

namespace testsupport {

StationProcess::StationProcess(const QString& program, const QStringList& arguments) {
    process.setProgram(testBinDir() + QLatin1Char('/') + program);
    process.setArguments(arguments);
    process.start();
}

StationProcess::~StationProcess() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

QString StationProcess::readLine(int timeoutMs) {
    // The wait repeats until a whole line is buffered, so each chunk gets its own timeout.
    while (!process.canReadLine())
        if (!process.waitForReadyRead(timeoutMs))
            return {};
    return QString::fromUtf8(process.readLine()).trimmed(); // the stations speak UTF-8
}

QStringList StationProcess::readUntil(const QString& prefix, int timeoutMs, int maxLines) {
    QStringList lines;
    for (QString line; !line.startsWith(prefix) && lines.size() < maxLines;) {
        line = readLine(timeoutMs);
        // A timeout ends the loop, and so does a blank line the station prints, since it trims to
        // empty.
        if (line.isEmpty())
            break;
        lines << line;
    }
    return lines;
}

void StationProcess::writeLine(const QByteArray& text) {
    process.write(text + "\n");
    process.waitForBytesWritten();
}

} // namespace testsupport
