/*
 * Thin wrappers over the archive and process layers, the version text, an INI lookup for journal
 * captions and small text routines. Nothing here keeps state except the accent table, which
 * RemoveAcentos builds once on its first call.
 */
#include "core/Rotinas.h"

#include "core/Inicio.h"
#include "platform/archive/Compactador.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Processo.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>

// The arguments are passed in swapped order: the archive goes first to compactador::adiciona and
// what to add goes second.
bool CompactaArquivos(const QString& arquivos, const QString& arquivo) {
    return compactador::adiciona(arquivo, arquivos);
}

bool DescompactaArquivos(const QString& arquivo, const QString& pasta, const QString& extra, int) {
    // splitCommand keeps a quoted name with blanks as one item. The window-state argument is
    // ignored.
    return compactador::extrai(arquivo, pasta, QProcess::splitCommand(extra));
}

int ExecutaEEspera(const QString& programa, const QStringList& argumentos, int,
                   std::chrono::milliseconds limite) {
    const processo::Resultado r = processo::executa(programa, argumentos, limite);
    // Every end other than Terminou becomes -1, whatever code the process reported.
    return r.fim == processo::Fim::Terminou ? r.codigo : -1;
}

QString VersaoDoPrograma(int maior, int menor, int release) {
    // Adding 100 and taking the characters from index 2 on keeps the last digit below 100 and the
    // last two from 900. For 1.2.3: "101", "102", "103" give "1.23". For 905: "1005" gives "05".
    // The major goes through it too, so 12 gives "2".
    auto parte = [](int n) { return QString::number(n + 100).mid(2, 2); };
    return parte(maior) + u'.' + parte(menor) + parte(release);
}

QString VersaoDoPrograma() {
    QString texto = QCoreApplication::applicationVersion();
#ifdef CONTAB_VERSAO
    if (texto.isEmpty())
        texto = QStringLiteral(CONTAB_VERSAO);
#endif
    const QStringList partes = texto.split(u'.');
    // A missing or non-numeric part counts as 0, so "2.5" gives "2.50".
    auto numero = [&](int i) { return i < partes.size() ? partes[i].toInt() : 0; };
    return VersaoDoPrograma(numero(0), numero(1), numero(2));
}

QString NomeModeloDiario(const QString& codigo, const QString& padrao, const QString& arquivoIni) {
    const QString ini = arquivoIni.isEmpty() ? ArquivoIniPrograma() : arquivoIni;
    // The default is trimmed as well as the value read.
    return IniFile(ini).readString(QStringLiteral("Config"), codigo + "_NAME", padrao).trimmed();
}

QString RemoveAcentos(const QString& texto) {
    static const QHash<QChar, QChar> troca = [] {
        QHash<QChar, QChar> t;
        auto poe = [&t](const QString& de, QChar para) {
            for (QChar c : de)
                t.insert(c, para);
        };
        // "&" maps to lower-case "e" along with the accented e's.
        poe(QStringLiteral("&èéê"), u'e');
        poe(QStringLiteral("ÀÁÂÃ"), u'A');
        poe(QStringLiteral("Ç"), u'C');
        poe(QStringLiteral("ÈÉÊ"), u'E');
        poe(QStringLiteral("ÌÍ"), u'I');
        poe(QStringLiteral("ÒÓÔÕ"), u'O');
        poe(QStringLiteral("ÙÚÛ"), u'U');
        poe(QStringLiteral("àáâã"), u'a');
        poe(QStringLiteral("ç"), u'c');
        poe(QStringLiteral("ìí"), u'i');
        poe(QStringLiteral("òóôõ"), u'o');
        poe(QStringLiteral("ùúû"), u'u');
        return t;
    }();
    QString r = texto;
    // Each character is swapped for exactly one, so the length never changes. Letters outside the
    // table, such as "ë" or "ñ", pass unchanged.
    for (QChar& c : r)
        c = troca.value(c, c);
    return r;
}

QString SomenteDigitos(const QString& texto) {
    QString r;
    // Only ASCII digits are kept: "12.345-6" gives "123456".
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QString SoNumeros(const QString& texto) {
    return SomenteDigitos(texto);
}

QString RemoveQuebras(const QString& texto) {
    QString r = texto;
    // CR and LF are replaced one by one, so "a\r\nb" gives "a  b" with two blanks.
    for (QChar& c : r)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return r;
}

QString IncluiBarraFinal(const QString& pasta) {
    // Only a backslash counts as the end: "C:/x/" still gets "\" appended.
    return pasta.endsWith(u'\\') ? pasta : pasta + u'\\';
}

QString FormataDocumento(const QString& d, int tipo) {
    if (d.isEmpty())
        return {};
    // c(n, m): characters n to m (from 1), shorter or empty past the end.
    auto c = [&d](int de, int ate = -1) { return ate < 0 ? d.mid(de - 1) : d.mid(de - 1, ate - de + 1); };
    switch (tipo) {
    case 1:
        // "12345678000195" gives "12.345.678/0001-95". Short input keeps every separator: "123"
        // gives "12.3../-".
        return c(1, 2) + "." + c(3, 5) + "." + c(6, 8) + "/" + c(9, 12) + "-" + c(13, 14);
    case 2:
        return c(1, 3) + "/" + c(4);
    case 3:
        return c(1, 5) + "-" + c(6, 8);
    case 4: {
        auto comDdd = [](const QString& s) { return "(" + s.left(2) + ")" + s.mid(2, 8); };
        if (d.size() == 10)
            return comDdd(d);
        // With fewer than 10 digits, only the first 8 are kept, without area code.
        if (d.size() < 10)
            return c(1, 8);
        QStringList itens;
        // Blocks of 10 get an area code each. Otherwise blocks of 8 are taken and a tail under 8
        // is dropped: 11 digits give one block of 8.
        if (d.size() % 10 == 0) {
            for (qsizetype i = 0; i < d.size(); i += 10)
                itens << comDdd(d.mid(i, 10));
        } else {
            for (qsizetype i = 0; i + 8 <= d.size(); i += 8)
                itens << d.mid(i, 8);
        }
        return itens.join(QStringLiteral(" / "));
    }
    case 5:
        // Characters 9-10, 6-7 and 1-4, so the separators at positions 5 and 8 of a yyyy-mm-dd
        // text are skipped.
        return c(9, 10) + "/" + c(6, 7) + "/" + c(1, 4);
    case 6:
    case 8:
        // "12345678909" gives "123456789-09".
        return c(1, 9) + "-" + c(10, 11);
    case 7:
        return c(1, 3) + "." + c(4, 6) + "." + c(7, 9) + "-" + c(10, 11);
    case 9:
        return c(1, 2) + "/" + c(3, 4) + "/" + c(5, 8);
    default:
        return d;
    }
}
