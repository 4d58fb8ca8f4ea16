#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// A helper program of the test build run as a second station: started with
// its arguments, spoken to one line at a time, killed if it still runs when
// the test ends.
class StationProcess {
public:
    // `program`: the executable's name in the test build folder.
    StationProcess(const QString& program, const QStringList& arguments);
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // The next line the station prints, trimmed; empty when none comes
    // within `timeoutMs`.
    QString readLine(int timeoutMs = 10000);
    // The lines printed up to and including the first that begins with
    // `prefix` ("fim"), each within `timeoutMs`; fewer when the station
    // falls silent, at most `maxLines`.
    QStringList readUntil(const QString& prefix, int timeoutMs = 60000, int maxLines = 60);
    // Sends `text` and a line break, waiting until it is written.
    void writeLine(const QByteArray& text);

    QProcess process;
};

} // namespace testsupport
