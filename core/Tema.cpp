/*
 * Turns an operator's theme settings into files and values. SomDoTema and IconeDoTema read one key
 * from the theme's INI file and pass its text to ArquivoDoTema, which accepts only an existing
 * file inside the program's Bitmaps folder. The three background parsers share one linear lookup
 * over static (name, value) tables, so an empty text gives the first choice and an unknown text
 * gives nullopt. LugarDaBarra maps the one-letter tool bar setting and otherwise leaves the bar
 * where it is.
 */
#include "core/Tema.h"

#include "platform/ini/IniFile.h"
#include "platform/os/Paths.h"

#include <QFileInfo>
#include <QStringList>

#include <utility>

QString ArquivoDoTema(const QString& valor, const QString& pastaPrograma) {
    const QString nome = valor.trimmed();
    // Refuses a name with a leading slash or backslash, any colon (so also a drive letter) or an
    // embedded NUL before any path is built.
    if (nome.isEmpty() || nome.startsWith(u'/') || nome.startsWith(u'\\') || nome.contains(u':') ||
        nome.contains(QChar(0)))
        return {};
    // Both separators are split on, so "a\..\b" and "a/../b" are both caught; the empty pieces
    // that doubled separators leave are skipped.
    const QStringList partes = QString(nome).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (partes.contains(QStringLiteral("..")))
        return {};
    const QString caminho = paths::resolve(QStringLiteral("Bitmaps\\") + nome, pastaPrograma);
    const QFileInfo arquivo(caminho);
    if (!arquivo.isFile())
        return {};
    // A link inside the folder may not lead out of it.
    const QString pasta = QFileInfo(paths::resolve(QStringLiteral("Bitmaps"), pastaPrograma)).canonicalFilePath();
    // Canonical paths resolve links before the prefix test, and the appended '/' stops a sibling
    // folder such as "Bitmaps2" from passing. A Bitmaps folder that cannot be resolved refuses
    // every name.
    if (pasta.isEmpty() || !arquivo.canonicalFilePath().startsWith(pasta + u'/'))
        return {};
    return caminho;
}

QString SomDoTema(const QString& cst, const QString& tema, const QString& evento, const QString& pastaPrograma) {
    // Sounds play only when the flag is exactly "S"; a lower-case or padded value counts as off.
    if (cst != QLatin1StringView("S") || tema.isEmpty())
        return {};
    const QString arquivoTema = paths::resolve(tema);
    if (!QFileInfo::exists(arquivoTema))
        return {};
    // The event's name is itself the key in [Geral], and whatever text it gives must still pass
    // ArquivoDoTema's checks.
    const QString som = IniFile(arquivoTema).readString(QStringLiteral("Geral"), evento);
    return ArquivoDoTema(som, pastaPrograma);
}

QString IconeDoTema(const QString& nome, const QString& cit, const QString& tema, const QString& pastaPrograma) {
    // Unlike SomDoTema, the theme name is trimmed for the blank test and must be a regular file,
    // not merely a path that exists.
    if (cit != QLatin1StringView("S") || tema.trimmed().isEmpty())
        return {};
    const QString arquivo = paths::resolve(tema);
    if (!QFileInfo(arquivo).isFile())
        return {};
    return ArquivoDoTema(IniFile(arquivo).readString(QStringLiteral("Icones"), nome), pastaPrograma);
}

namespace {

// The value a table of (name, value) pairs gives to the name `texto`.
template <typename T, std::size_t N>
std::optional<T> valorDoNomeDoTema(const std::pair<const char*, T> (&tabela)[N], const QString& texto) {
    // The comparison is exact and case-sensitive, and the first match wins, so the leading
    // empty-name pair supplies the default.
    for (const auto& [nome, valor] : tabela)
        if (texto == QString::fromUtf8(nome))
            return valor;
    return std::nullopt;
}

} // namespace

std::optional<Qt::BrushStyle> EstiloDoPincel(const QString& texto) {
    static const std::pair<const char*, Qt::BrushStyle> estilos[] = {
        {"", Qt::SolidPattern},
        {"Sólido", Qt::SolidPattern},
        {"Transparente", Qt::NoBrush},
        {"Horizontal", Qt::HorPattern},
        {"Vertical", Qt::VerPattern},
        {"Diagonal Esquerda", Qt::FDiagPattern},
        {"Diagonal Direita", Qt::BDiagPattern},
        {"Cruz", Qt::CrossPattern},
        {"Cruz Diagonal", Qt::DiagCrossPattern},
    };
    return valorDoNomeDoTema(estilos, texto);
}

std::optional<FormaDegrade> FormaDoDegrade(const QString& texto) {
    static const std::pair<const char*, FormaDegrade> formas[] = {
        {"", FormaDegrade::Vertical},
        {"Vertical", FormaDegrade::Vertical},
        {"Horizontal", FormaDegrade::Horizontal},
        {"Quadrado", FormaDegrade::Quadrado},
        {"Elipse", FormaDegrade::Elipse},
        {"Superior Esquerdo", FormaDegrade::SuperiorEsquerdo},
        {"Superior Direito", FormaDegrade::SuperiorDireito},
        {"Inferior Esquerdo", FormaDegrade::InferiorEsquerdo},
        {"Inferior Direito", FormaDegrade::InferiorDireito},
    };
    return valorDoNomeDoTema(formas, texto);
}

std::optional<PosicaoImagem> PosicaoDaImagem(const QString& texto) {
    static const std::pair<const char*, PosicaoImagem> posicoes[] = {
        {"", PosicaoImagem::LadoALado},
        {"Lado a Lado", PosicaoImagem::LadoALado},
        {"Ampliado", PosicaoImagem::Ampliado},
        {"Nenhum", PosicaoImagem::Nenhum},
        {"Centralizado", PosicaoImagem::Centralizado},
    };
    return valorDoNomeDoTema(posicoes, texto);
}

LugarBarra LugarDaBarra(const QString& bot) {
    const QString b = bot.trimmed();
    if (b.isEmpty())
        return LugarBarra::Topo;
    if (b == QLatin1StringView("N"))
        return LugarBarra::Oculta;
    if (b == QLatin1StringView("B"))
        return LugarBarra::Base;
    if (b == QLatin1StringView("L"))
        return LugarBarra::Esquerda;
    if (b == QLatin1StringView("R"))
        return LugarBarra::Direita;
    // Lower-case letters and longer codes such as "BB" end here and leave the bar unchanged.
    return LugarBarra::Inalterado;
}
