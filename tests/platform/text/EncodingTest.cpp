/*
 * Checks Windows-1252 conversion and the line-based file helpers built on it: every byte is
 * decoded and re-encoded, unmappable characters become question marks, both CRLF and LF are read
 * while CRLF is written, and a line reader stops with a status and line number on a too-long line
 * or a too-large file. The helper le drains a LineReader through next and only then takes its
 * status and lineNumber, so each test sees the lines given before the fault.
 */
#include "platform/text/Encoding.h"
#include "platform/text/TextFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(Windows1252, EveryByteDecodesToItsCharacterAndBack) {
    // Only bytes 0x80 to 0x9F decode to a character other than their own value; this table lists
    // the expected characters for them in byte order.
    const char16_t high[32] = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
    };
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = encoding::fromWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        // For example, byte 0x41 must give U+0041, and byte 0x85 must give high[5].
        const char16_t expected = (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b);
        EXPECT_EQ(text[b].unicode(), expected) << "byte " << b;
    }
    // Re-encoding the decoded text must give back all 256 bytes.
    EXPECT_EQ(encoding::toWindows1252(text), all);
    EXPECT_TRUE(encoding::fitsWindows1252(text));
}

TEST(Windows1252, CharactersOutsideBecomeQuestionMarks) {
    EXPECT_EQ(encoding::toWindows1252(QStringLiteral("Ação €")), QByteArray("A\xE7\xE3o \x80"));
    // U+0080 becomes '?' because byte 0x80 decodes to another character. The character outside the
    // BMP is two UTF-16 units, yet it gives a single '?', so the result is a, ?, b, ?, ?, c.
    EXPECT_EQ(encoding::toWindows1252(QString::fromUtf8("a\u0080b\u4E2D\U0001F600c")), QByteArray("a?b??c"));
    EXPECT_FALSE(encoding::fitsWindows1252(QString::fromUtf8("\u4E2D")));
}

TEST(TextFile, ReadsCrLfAndLfWritesCrLf) {
    testsupport::TempFolder dir;
    // With no charset given, E7 and E3 read as ç and ã; the last line has no terminator and is
    // still returned.
    dir.write("in.txt", QByteArray("Linha 1\r\nA\xE7\xE3o\nsem fim"));
    bool ok = false;
    EXPECT_EQ(textfile::readLines(dir.file("in.txt"), &ok),
              QStringList({"Linha 1", QStringLiteral("Ação"), "sem fim"}));
    EXPECT_TRUE(ok);

    dir.write("blank.txt", QByteArray("a\r\n\r\nb\r\n"));
    // A final terminator adds no empty line, but the blank line between two terminators is kept.
    EXPECT_EQ(textfile::readLines(dir.file("blank.txt")), QStringList({"a", "", "b"}));
    dir.write("empty.txt", QByteArray());
    EXPECT_TRUE(textfile::readLines(dir.file("empty.txt"), &ok).isEmpty());
    EXPECT_TRUE(ok);

    // ok is still true from the previous read, so this shows readLines sets it to false when the
    // file cannot be opened.
    textfile::readLines(dir.file("missing.txt"), &ok);
    EXPECT_FALSE(ok);

    ASSERT_TRUE(textfile::writeLines(dir.file("out.txt"), {QStringLiteral("Ação"), "", "x"}));
    // Every written line, the last included, ends in CRLF.
    EXPECT_EQ(dir.read("out.txt"), QByteArray("A\xE7\xE3o\r\n\r\nx\r\n"));
    ASSERT_TRUE(textfile::appendLine(dir.file("out.txt"), QStringLiteral("é")));
    EXPECT_EQ(dir.read("out.txt"), QByteArray("A\xE7\xE3o\r\n\r\nx\r\n\xE9\r\n"));
    ASSERT_TRUE(textfile::appendLine(dir.file("new.txt"), "1"));
    EXPECT_EQ(dir.read("new.txt"), QByteArray("1\r\n"));

    ASSERT_TRUE(
        textfile::writeLines(dir.file("utf8.txt"), {QStringLiteral("Ação")}, textfile::Charset::Utf8));
    EXPECT_EQ(dir.read("utf8.txt"), QStringLiteral("Ação\r\n").toUtf8());
    EXPECT_EQ(textfile::readLines(dir.file("utf8.txt"), nullptr, textfile::Charset::Utf8),
              QStringList({QStringLiteral("Ação")}));
}

namespace {
// Every line a reader gives, or the fault it stops on.
struct Leitura {
    QStringList linhas;
    textfile::LineReader::Status status;
    int linha;
};
Leitura le(const QString& path, qint64 maxFile, int maxLine,
           textfile::Charset charset = textfile::Charset::Windows1252) {
    textfile::LineReader r(path, maxFile, maxLine, charset);
    Leitura l{{}, {}, 0};
    QString line;
    while (r.next(line))
        l.linhas << line;
    l.status = r.status();
    l.linha = r.lineNumber();
    return l;
}
} // namespace

TEST(LineReader, ReadsWholeLinesWithinItsBounds) {
    using S = textfile::LineReader::Status;
    testsupport::TempFolder dir;
    dir.write("ok.txt", QByteArray("abcd\r\nA\xE7\n\nfim"));
    // The first line is exactly at the 4-byte bound and passes.
    Leitura l = le(dir.file("ok.txt"), 100, 4);
    EXPECT_EQ(l.linhas, QStringList({"abcd", QStringLiteral("Aç"), "", "fim"}));
    EXPECT_EQ(l.status, S::Ok);

    // A line one byte over is refused with its number, whatever its end.
    for (const QByteArray& longa : {QByteArray("ok\r\nabcde\r\nx"), QByteArray("ok\nabcde"),
                                    QByteArray("ok\n") + QByteArray(5000, 'a') + "\nx"}) {
        dir.write("long.txt", longa);
        l = le(dir.file("long.txt"), 100000, 4);
        EXPECT_EQ(l.status, S::LineTooLong) << longa.left(12).constData();
        // The refused line is number 2, and only the line before it was given.
        EXPECT_EQ(l.linha, 2);
        EXPECT_EQ(l.linhas, QStringList({"ok"}));
    }

    // A file over its bound gives no line at all.
    dir.write("big.txt", QByteArray(101, '\n'));
    // 101 bytes exceed the 100-byte bound, so no line is given, even though every line is empty.
    l = le(dir.file("big.txt"), 100, 4);
    EXPECT_EQ(l.status, S::TooLarge);
    EXPECT_TRUE(l.linhas.isEmpty());

    EXPECT_EQ(le(dir.file("missing.txt"), 100, 4).status, S::CannotOpen);

    // The UTF-8 mark is told, and left out of a UTF-8 line.
    dir.write("bom.txt", QByteArray("\xEF\xBB\xBF" "a\r\n"));
    textfile::LineReader bom(dir.file("bom.txt"), 100, 4, textfile::Charset::Utf8);
    QString linha;
    // The mark is reported before any line is read.
    EXPECT_TRUE(bom.startsWithByteOrderMark());
    EXPECT_TRUE(bom.next(linha));
    EXPECT_EQ(linha, "a");
}
