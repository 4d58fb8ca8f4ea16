#include "core/Tema.h"

#include "platform/ini/IniFile.h"
#include "platform/os/Paths.h"

#include <QFileInfo>
#include <QStringList>

QString ArquivoDoTema(const QString& valor, const QString& pastaPrograma) {
    const QString nome = valor.trimmed();
    if (nome.isEmpty() || nome.startsWith(u'/') || nome.startsWith(u'\\') || nome.contains(u':') ||
        nome.contains(QChar(0)))
        return {};
    const QStringList partes = QString(nome).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (partes.contains(QStringLiteral("..")))
        return {};
    const QString caminho = paths::resolve(QStringLiteral("Bitmaps\\") + nome, pastaPrograma);
    const QFileInfo arquivo(caminho);
    if (!arquivo.isFile())
        return {};
    // A link inside the folder may not lead out of it.
    const QString pasta = QFileInfo(paths::resolve(QStringLiteral("Bitmaps"), pastaPrograma)).canonicalFilePath();
    if (pasta.isEmpty() || !arquivo.canonicalFilePath().startsWith(pasta + u'/'))
        return {};
    return caminho;
}

QString SomDoTema(const QString& cst, const QString& tema, const QString& evento, const QString& pastaPrograma) {
    if (cst != QLatin1StringView("S") || tema.isEmpty())
        return {};
    const QString arquivoTema = paths::resolve(tema);
    if (!QFileInfo::exists(arquivoTema))
        return {};
    const QString som = IniFile(arquivoTema).readString(QStringLiteral("Geral"), evento);
    return ArquivoDoTema(som, pastaPrograma);
}
