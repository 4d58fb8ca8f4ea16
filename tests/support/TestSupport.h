#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A private folder for one test, removed when the test ends.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    // Absolute path of a name inside the folder.
    QString file(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Folder where the test executables are built (helpers for multi-process
// tests live there too).
QString testBinDir();
// The program folder of the build (executables and run-time libraries).
QString programDir();

} // namespace testsupport
