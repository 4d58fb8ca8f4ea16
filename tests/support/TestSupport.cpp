/*
 * Gives each test a temporary folder under the system temp path, with helpers that read and write
 * files in it, and finds the test and program folders, where an environment variable overrides the
 * path taken from the running executable.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() : dir_(QDir::tempPath() + "/contab-test-XXXXXX") {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::file(const QString& name) const { return dir_.filePath(name); }

void TempFolder::write(const QString& name, const QByteArray& bytes) const {
    QFileInfo fi(file(name));
    // Missing parent folders are made first, so a name like "a/b/c.txt" can be written.
    QDir().mkpath(fi.absolutePath());
    QFile f(fi.absoluteFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write test file");
    f.write(bytes);
}

QByteArray TempFolder::read(const QString& name) const {
    QFile f(file(name));
    // A missing or unreadable file reads as empty, just like an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString testBinDir() {
    QByteArray env = qgetenv("CONTAB_TEST_BIN");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath();
}

QString programDir() {
    QByteArray env = qgetenv("CONTAB_PROGRAM_DIR");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath() + "/../bin";
}

} // namespace testsupport
