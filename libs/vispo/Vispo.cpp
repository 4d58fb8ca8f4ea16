/*
 * Implements the routine library declared in Vispo.h: wrappers that show messages, date checks
 * passed on to datas, number and amount reading through Money::parse, fixed-width alignment,
 * capitalisation of words, a test for numeric text, the key filter of numeric fields, a wait that
 * keeps events running, colour name conversion and a position-dependent text encoding. The
 * functions are independent of one another, except that ConfereData calls TestaData. They share no
 * state other than the constant colour table, which both colour conversions scan.
 */
#include "libs/vispo/Vispo.h"

#include "platform/messages/Messages.h"
#include "platform/text/Dates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

// Passes the exception's text on as UTF-8 to the QString overload, so both overloads build the
// message the same way.
void TrataErro(const QString& texto, const std::exception& falha) {
    TrataErro(texto, QString::fromUtf8(falha.what()));
}

void TrataErro(const QString& texto, const QString& falha) {
    // An empty failure text shows the step's text alone, with no trailing line break.
    msg::error(falha.isEmpty() ? texto : texto + QLatin1Char('\n') + falha);
}

bool TestaData(const QString& texto) {
    // Validity, including the two-digit year rule and the bare mask, is decided entirely by
    // datas::fromText.
    return datas::fromText(texto).isValid();
}

bool ConfereData(const QString& texto) {
    if (TestaData(texto))
        return true;
    // The message is shown only on refusal; a valid date returns silently.
    msg::information(QStringLiteral("Data inválida!"));
    return false;
}

int64_t StrToFloatDef(const QString& texto, int64_t padrao) {
    Money m;
    // When parsing fails, whatever Money::parse left in m is ignored and the caller's default
    // comes back unchanged.
    return Money::parse(texto, m) ? m.units() : padrao;
}

Money StrToMoneyDef(const QString& texto, Money padrao) {
    Money m;
    return Money::parse(texto, m) ? m : padrao;
}

QString AlignText(const QString& texto, int largura, int, const QString& alinhamento) {
    // A width of zero or less gives an empty text whatever the alignment.
    if (largura <= 0)
        return {};
    // A text at least as long as the width is cut, and the alignment is then irrelevant.
    if (texto.size() >= largura)
        return texto.left(largura);
    const int falta = largura - int(texto.size());
    // Trimmed and upper-cased, so "r" or " R " right-align; any other value, including an empty
    // one, falls through to left alignment.
    const QString a = alinhamento.trimmed().toUpper();
    if (a == QLatin1String("R"))
        return QString(falta, QLatin1Char(' ')) + texto;
    if (a == QLatin1String("C")) {
        // An odd remainder goes to the right: "ab" in 5 centred gives falta 3, antes 1, so " ab
        // ".
        const int antes = falta / 2;
        return QString(antes, QLatin1Char(' ')) + texto + QString(falta - antes, QLatin1Char(' '));
    }
    return texto + QString(falta, QLatin1Char(' '));
}

QString PrimeiraLetraMaiuscula(const QString& texto) {
    QString out = texto;
    bool inicio = true;
    for (QChar& c : out) {
        if (c.isLetter()) {
            // Only letters change case; digits and punctuation keep their form.
            c = inicio ? c.toUpper() : c.toLower();
            inicio = false;
        } else {
            // A digit, apostrophe or combining mark does not start a new word, so "D'ÁGUA" gives
            // "D'água" and "2ABC" gives "2abc"; a blank, hyphen or other punctuation starts one.
            inicio = !(c.isDigit() || c == QLatin1Char('\'') || c.isMark());
        }
    }
    return out;
}

bool EString(const QString& texto) {
    const QString t = texto.trimmed();
    int i = 0;
    // At most one leading sign is skipped; "-" alone then has no digits and counts as not a
    // number.
    if (!t.isEmpty() && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')))
        ++i;
    int digitos = 0, separadores = 0, digitosDepois = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digitos;
            if (separadores)
                ++digitosDepois;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && separadores == 0 && digitos > 0) {
            ++separadores;
        } else {
            return true;
        }
    }
    // A trailing separator with no digits after it is also not a number: "12," returns true.
    return digitos == 0 || (separadores > 0 && digitosDepois == 0);
}

QChar Numerico(const QString& textoAtual, QChar tecla, int decimais, int posicao) {
    const char16_t u = tecla.unicode();
    // Control keys pass before the position is looked at, so editing keys work anywhere.
    if (u < 32)
        return tecla; // backspace, Enter and the other control keys
    // Any position outside the text, including the default -1, is treated as the end.
    if (posicao < 0 || posicao > textoAtual.size())
        posicao = int(textoAtual.size());
    const qsizetype virgula = textoAtual.indexOf(QLatin1Char(','));
    // The cursor right after the comma already counts as after it.
    const bool depoisDaVirgula = virgula >= 0 && posicao > virgula;
    if (u >= '0' && u <= '9') {
        if (!depoisDaVirgula)
            return tecla;
        qsizetype decimaisDigitados = 0;
        // Every digit after the comma is counted, wherever the cursor is: "12,3" with decimais 2
        // takes one more digit, "12,34" takes none.
        for (qsizetype i = virgula + 1; i < textoAtual.size(); ++i)
            decimaisDigitados += textoAtual[i].isDigit() ? 1 : 0;
        return decimaisDigitados < decimais ? tecla : QChar();
    }
    if (u == ',') {
        // Once, and never leaving more decimals than the field takes or a
        // group mark among them.
        if (decimais <= 0 || virgula >= 0)
            return QChar();
        // The digits that would land after the new comma decide: "12345" with the cursor at 2 and
        // decimais 2 leaves "345", three digits, so the comma is dropped.
        const QStringView depois = QStringView(textoAtual).mid(posicao);
        return depois.size() <= decimais && !depois.contains(QLatin1Char('.')) ? tecla : QChar();
    }
    if (u == '.') {
        // A thousands mark, or the decimal point of a keypad: kept as typed,
        // and read when the field is left.
        return decimais > 0 && !depoisDaVirgula ? tecla : QChar();
    }
    // Only '-' in an empty field passes; '+' and letters reach the final drop.
    if (u == '-' && textoAtual.isEmpty())
        return tecla;
    return QChar();
}

int Dias(int mes, int ano) {
    return datas::daysInMonth(mes, ano);
}

// Spins until the time has passed, sharing it between event processing and short sleeps.
void Delay(int milissegundos) {
    QElapsedTimer relogio;
    relogio.start();
    while (true) {
        // Recomputed on each pass, so time spent inside processEvents counts against the wait.
        const qint64 falta = milissegundos - relogio.elapsed();
        if (falta <= 0)
            break;
        // Without an application object the loop only sleeps, so it also works in programs with no
        // event loop.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(falta));
        // Sleeps at most 5 ms at a time, so the end of the wait is missed by only a few
        // milliseconds.
        QThread::msleep(std::min<qint64>(falta, 5));
    }
}

namespace {

// One row of the colour table: the name ColorToStr writes and StrToColor reads, with its value.
struct NomeDeCor {
    const char* nome;
    TColor cor;
};

// The standard colour names and their values (0x00BBGGRR; system colours
// carry their number in the low byte, with 0xFF in the high byte).
constexpr NomeDeCor kCores[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
};

} // namespace

QString ColorToStr(TColor cor) {
    // A linear scan in table order; the first entry with that value gives the name.
    for (const auto& c : kCores) {
        if (c.cor == cor)
            return QString::fromLatin1(c.nome);
    }
    // Any other value is written as eight hex digits in capitals: 0x123456 gives "$00123456".
    return QStringLiteral("$%1").arg(cor, 8, 16, QLatin1Char('0')).toUpper();
}

TColor StrToColor(const QString& texto, TColor padrao) {
    // Surrounding blanks are ignored and names match without regard to case, so " clred " gives
    // the clRed value.
    const QString t = texto.trimmed();
    for (const auto& c : kCores) {
        if (t.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return c.cor;
    }
    bool ok = false;
    qlonglong v = 0;
    // Besides the "$" that ColorToStr writes, "0x" hex and plain decimal are read; "$" or "0x"
    // alone leave ok false and give the default.
    if (t.startsWith(QLatin1Char('$')) && t.size() > 1)
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && t.size() > 2)
        v = t.mid(2).toLongLong(&ok, 16);
    else if (!t.isEmpty() && (t[0].isDigit() || t[0] == QLatin1Char('-')))
        v = t.toLongLong(&ok, 10);
    // Values from INT32_MIN to UINT32_MAX are kept; a negative number wraps through quint32, so
    // "-1" gives 0xFFFFFFFF.
    if (!ok || v < INT32_MIN || v > qlonglong(UINT32_MAX))
        return padrao;
    return TColor(quint32(v));
}

QString Converte(const QString& texto, int tamanho) {
    QString out = texto;
    // Each printable ASCII character is shifted within the 95-character range 32..126 by
    // 7*(i+1)+11; others stay. 'A' (65) at i=0: (33+18)%95=51, plus 32 gives 83, 'S'. The shift
    // depends on position, so repeated letters encode differently.
    for (int i = 0; i < out.size(); ++i) {
        const char16_t u = out[i].unicode();
        if (u >= 32 && u <= 126)
            out[i] = QChar(char16_t(32 + (u - 32 + 7 * (i + 1) + 11) % 95));
    }
    // Truncation comes after encoding, so the kept characters encode the same as in the full text;
    // zero or a negative size keeps everything.
    if (tamanho > 0)
        out.truncate(tamanho);
    return out;
}
