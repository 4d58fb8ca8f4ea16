/*
 * Turns Windows-style path texts into file system paths by walking their components from the root
 * or the base and matching each to an existing entry without regard to case. Once a component
 * matches nothing, lookup stops and the rest keep the caller's spelling, so exists and mkpath test
 * or create the very names resolve gives. The other helpers only edit the text, adding, removing
 * or joining backslash separators, without touching the disk.
 */
#include "platform/os/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace paths {

namespace {

// An ASCII letter followed by ':': "C:" counts, "1:" and a non-ASCII letter do not.
bool hasDrive(const QString& p) {
    return p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128;
}

// The entry of `folder` matching `name`: exact spelling first, else the first
// case-insensitive match in sorted order; empty when none.
QString matchEntry(const QString& folder, const QString& name) {
    // Joins without doubling the '/'; an empty folder is the current folder, so the name is tested
    // as it stands.
    const QString exact = folder.isEmpty()                    ? name
                          : folder.endsWith(QLatin1Char('/')) ? folder + name
                                                              : folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return name;
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!dir.exists())
        return {};
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QString best;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (best.isNull() || entry < best))
            best = entry;
    }
    return best;
}

} // namespace

QString resolve(const QString& systemPath, const QString& base) {
    QString p = systemPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (hasDrive(p)) {
        // "C:\DADOS" becomes "/DADOS", and a bare "C:" becomes "/" through the prepend.
        p = p.mid(2);
        if (!p.startsWith(QLatin1Char('/')))
            p.prepend(QLatin1Char('/'));
    }
    const bool absolute = p.startsWith(QLatin1Char('/'));
    // SkipEmptyParts drops doubled and final separators: "TABELAS\001\" yields two components.
    const QStringList components = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QString result; // the path built so far
    if (absolute)
        result = QStringLiteral("/");
    else if (!base.isEmpty())
        result = base;
    bool missing = false;
    for (const QString& c : components) {
        QString name = c;
        // "." and ".." are copied as given and never matched; after the first miss nothing more is
        // looked up, since nothing below a missing entry can exist.
        if (!missing && c != QLatin1String(".") && c != QLatin1String("..")) {
            const QString found = matchEntry(result, c);
            if (found.isEmpty())
                missing = true;
            else
                name = found;
        }
        if (result.isEmpty())
            result = name;
        else if (result.endsWith(QLatin1Char('/')))
            result += name;
        else
            result += QLatin1Char('/') + name;
    }
    // Reached only for a relative text with no components and no base, so "" gives ".".
    if (result.isEmpty())
        return absolute ? QStringLiteral("/") : (base.isEmpty() ? QStringLiteral(".") : base);
    return result;
}

bool exists(const QString& systemPath, const QString& base) {
    return QFileInfo::exists(resolve(systemPath, base));
}

bool mkpath(const QString& systemPath, const QString& base) {
    const QString path = resolve(systemPath, base);
    // The isDir check makes true mean a folder is there, not only that mkpath reported success.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString comBarra(const QString& systemPath) {
    // Either separator counts as final, so "A/" is not given a second one.
    if (systemPath.isEmpty() || systemPath.endsWith(QLatin1Char('\\')) ||
        systemPath.endsWith(QLatin1Char('/')))
        return systemPath;
    return systemPath + QLatin1Char('\\');
}

QString semBarra(const QString& systemPath) {
    QString p = systemPath;
    // size > 1 keeps a lone "\" or "/"; "C:\" becomes "C:".
    while (p.size() > 1 && (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/'))))
        p.chop(1);
    return p;
}

QString join(const QString& folder, const QString& name) {
    QString n = name;
    // Leading separators of the name are dropped, so "TABELAS\" with "\TbLct.DB" gives
    // "TABELAS\TbLct.DB".
    while (n.startsWith(QLatin1Char('\\')) || n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    if (folder.isEmpty())
        return n;
    return comBarra(folder) + n;
}

} // namespace paths
