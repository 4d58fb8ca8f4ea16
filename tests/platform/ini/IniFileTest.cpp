/*
 * Tests for IniFile against files written into a temporary folder by testsupport::TempFolder. They
 * cover reading without regard to case, writes that change only the bytes of the one line or
 * section they touch, missing files, the line-end style each file keeps, integer texts, the single
 * parse each object keeps, and the size bound MaximoBytes. Each test builds an IniFile on a path,
 * calls its read or write methods, then checks the results or the raw file bytes returned by
 * dir.read.
 */
#include "platform/ini/IniFile.h"

#include "TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The sample mixes padded values, a quoted value with a non-ASCII byte, comments, blank lines, one
// LF line end and a last line without a line end, so the byte-for-byte checks after each write
// catch any reformatting.
const QByteArray kSample = "; program settings\r\n"
                           "[BD]\r\n"
                           "LOCAL = C:\\Dados\\ \r\n"
                           "\r\n"
                           "[Config]\r\n"
                           "Entidade=001\r\n"
                           "Travamento=1\r\n"
                           "Titulo=\"Di\xE1rio\"\r\n"
                           "; a comment inside\r\n"
                           "\r\n"
                           "[ForPri]\n" // a line end of another kind stays as it is
                           "Top=10\r\n"
                           "Left=$1F"; // no line end at the end of the file

} // namespace

TEST(IniFile, ReadsWithoutRegardToCase) {
    testsupport::TempFolder dir;
    dir.write("p.ini", kSample);
    IniFile ini(dir.file("p.ini"));
    EXPECT_EQ(ini.readString("bd", "local"), "C:\\Dados\\");
    EXPECT_EQ(ini.readString("CONFIG", "ENTIDADE"), "001");
    // Quotes stay part of the value, and the one-byte non-ASCII character in the file comes back
    // as a single character.
    EXPECT_EQ(ini.readString("Config", "Titulo"), QStringLiteral("\"Diário\""));
    EXPECT_EQ(ini.readString("Config", "Nada", "padrão"), "padrão");
    EXPECT_EQ(ini.readString("Nada", "Entidade", "x"), "x");
    EXPECT_EQ(ini.readInteger("FORPRI", "TOP", -1), 10);
    // A $ prefix marks hex, so $1F reads as 31; a text that is not a number, like the quoted title
    // on the next line, gives the default.
    EXPECT_EQ(ini.readInteger("ForPri", "Left", -1), 31);
    EXPECT_EQ(ini.readInteger("Config", "Titulo", 7), 7);
    EXPECT_TRUE(ini.readBool("config", "travamento", false));
    EXPECT_TRUE(ini.readBool("config", "nada", true));
    // Sections and keys come back in file order with the file's spelling, not the spelling used in
    // the call.
    EXPECT_EQ(ini.sections(), QStringList({"BD", "Config", "ForPri"}));
    EXPECT_EQ(ini.keys("config"), QStringList({"Entidade", "Travamento", "Titulo"}));
    EXPECT_TRUE(ini.valueExists("FORPRI", "left"));
    EXPECT_FALSE(ini.sectionExists("Backup"));
}

TEST(IniFile, WritingOneValueKeepsEveryOtherByte) {
    testsupport::TempFolder dir;
    dir.write("p.ini", kSample);
    IniFile ini(dir.file("p.ini"));

    ASSERT_TRUE(ini.writeString("CONFIG", "TRAVAMENTO", "0"));
    QByteArray expected = kSample;
    // Only the value changes; the key keeps the file's spelling although the call spelled it in
    // capitals.
    expected.replace("Travamento=1", "Travamento=0");
    EXPECT_EQ(dir.read("p.ini"), expected);

    ASSERT_TRUE(ini.writeInteger("forpri", "left", 200));
    expected.replace("Left=$1F", "Left=200");
    EXPECT_EQ(dir.read("p.ini"), expected);

    // A new key goes after the last entry of its section, before its blank lines.
    ASSERT_TRUE(ini.writeString("Config", "Novo", QStringLiteral("ç")));
    // Novo lands after the comment line, the last non-blank line of Config, ends in CRLF and is
    // stored as the single byte the file uses for ç.
    expected.replace("; a comment inside\r\n", "; a comment inside\r\nNovo=\xE7\r\n");
    EXPECT_EQ(dir.read("p.ini"), expected);

    // A new key in the last section, whose last line had no line end.
    ASSERT_TRUE(ini.writeString("ForPri", "Width", "5"));
    // The old last line's missing line end is supplied first, as CRLF, before the new line.
    expected += "\r\nWidth=5\r\n";
    EXPECT_EQ(dir.read("p.ini"), expected);

    // A new section at the end.
    ASSERT_TRUE(ini.writeString("Backup", "Caminho", "C:\\Bkp\\"));
    // A new section is set off from the one before it by one blank line.
    expected += "\r\n[Backup]\r\nCaminho=C:\\Bkp\\\r\n";
    EXPECT_EQ(dir.read("p.ini"), expected);

    ASSERT_TRUE(ini.eraseKey("config", "NOVO"));
    expected.replace("Novo=\xE7\r\n", "");
    EXPECT_EQ(dir.read("p.ini"), expected);

    ASSERT_TRUE(ini.eraseSection("forpri"));
    // Erasing a section takes its header, every line in it and the one blank line after it, here
    // the one added before [Backup]; the LF after [ForPri] shows that the removed text is matched
    // byte for byte.
    expected.replace("[ForPri]\nTop=10\r\nLeft=200\r\nWidth=5\r\n\r\n", "");
    EXPECT_EQ(dir.read("p.ini"), expected);
    EXPECT_EQ(ini.readString("Backup", "Caminho"), "C:\\Bkp\\");
}

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedOnWrite) {
    testsupport::TempFolder dir;
    IniFile ini(dir.file("novo.ini"));
    EXPECT_EQ(ini.readString("BD", "LOCAL", "def"), "def");
    EXPECT_EQ(ini.readInteger("BD", "X", 3), 3);
    EXPECT_TRUE(ini.sections().isEmpty());
    // Erasing from a missing file reports success and does not create the file.
    EXPECT_TRUE(ini.eraseKey("BD", "LOCAL"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("novo.ini")));

    ASSERT_TRUE(ini.writeString("BD", "LOCAL", "C:\\Dados\\"));
    ASSERT_TRUE(ini.writeBool("BD", "Ativo", true));
    // A new file gets CRLF line ends and no blank line before its first section.
    EXPECT_EQ(dir.read("novo.ini"), QByteArray("[BD]\r\nLOCAL=C:\\Dados\\\r\nAtivo=1\r\n"));
}

TEST(IniFile, ValuesAreOneLineAndLfFilesStayLf) {
    testsupport::TempFolder dir;
    dir.write("lf.ini", "[A]\nx=1\n");
    IniFile ini(dir.file("lf.ini"));
    ASSERT_TRUE(ini.writeString("A", "y", "dois\r\nlinhas"));
    ASSERT_TRUE(ini.writeString("B", "z", "3"));
    // The CRLF inside the value becomes one space, and both the new key and the new section follow
    // the file's LF style.
    EXPECT_EQ(dir.read("lf.ini"), QByteArray("[A]\nx=1\ny=dois linhas\n\n[B]\nz=3\n"));
    EXPECT_EQ(ini.readString("a", "Y"), "dois linhas");
}

TEST(IniFile, IntegerTexts) {
    testsupport::TempFolder dir;
    dir.write("n.ini", "[N]\na=-12\nb=0x10\nc=$FFFFFFFF\nd=12abc\ne=\nf=99999999999\ng=+7\n");
    IniFile ini(dir.file("n.ini"));
    EXPECT_EQ(ini.readInteger("N", "a", 0), -12);
    EXPECT_EQ(ini.readInteger("N", "b", 0), 16);
    // $FFFFFFFF is taken as a 32-bit pattern and reads as -1, while 99999999999 is too large and
    // gives the default, as do trailing letters and an empty text; a leading + is accepted.
    EXPECT_EQ(ini.readInteger("N", "c", 0), -1);
    EXPECT_EQ(ini.readInteger("N", "d", 5), 5);
    EXPECT_EQ(ini.readInteger("N", "e", 5), 5);
    EXPECT_EQ(ini.readInteger("N", "f", 5), 5);
    EXPECT_EQ(ini.readInteger("N", "g", 5), 7);
    // An empty value is still a present key, so readString returns the empty text and not the
    // default.
    EXPECT_EQ(ini.readString("N", "e", "def"), "");
}

TEST(IniFile, ParsedOnceAnOpeningSeesItsOwnWritesAndANewOneSeesAll) {
    testsupport::TempFolder dir;
    dir.write("p.ini", kSample);
    IniFile ini(dir.file("p.ini"));
    EXPECT_EQ(ini.readString("Config", "Entidade"), "001");
    // Once parsed, the object no longer reads the file: every key comes from one parse.
    dir.write("p.ini", "[Config]\r\nEntidade=002\r\n");
    EXPECT_EQ(ini.readString("Config", "Entidade"), "001");
    // Travamento still comes from the first parse, although the new file no longer has it.
    EXPECT_EQ(ini.readInteger("Config", "Travamento"), 1);
    // A new object parses the file as it is now.
    EXPECT_EQ(IniFile(dir.file("p.ini")).readString("Config", "Entidade"), "002");

    // A write starts from the file as it is now and keeps every other line of it.
    ASSERT_TRUE(ini.writeString("Config", "Outra", "x"));
    EXPECT_EQ(dir.read("p.ini"), QByteArray("[Config]\r\nEntidade=002\r\nOutra=x\r\n"));
    // After the write, the object's values come from the file it just wrote, so the value changed
    // by the other writer is seen too.
    EXPECT_EQ(ini.readString("Config", "Entidade"), "002");
    EXPECT_EQ(ini.readString("Config", "Outra"), "x");
}

TEST(IniFile, AFileOverItsBoundReadsEmptyAndIsNeverWritten) {
    testsupport::TempFolder dir;
    // The file is MaximoBytes plus the 24 header bytes long, well past the bound.
    const QByteArray grande = "[Config]\r\nEntidade=001\r\n" + QByteArray(IniFile::MaximoBytes, ';');
    dir.write("g.ini", grande);
    IniFile ini(dir.file("g.ini"));
    EXPECT_EQ(ini.readString("Config", "Entidade", "def"), "def");
    // A refused write returns false and leaves the file exactly as it was.
    EXPECT_FALSE(ini.writeString("Config", "Entidade", "002"));
    EXPECT_EQ(dir.read("g.ini"), grande);
}

// The bound itself: a file of exactly MaximoBytes is read and written, one
// byte more is not.
TEST(IniFile, AFileAtItsBoundIsStillOurs) {
    testsupport::TempFolder dir;
    const QByteArray cabeca = "[Config]\r\nEntidade=001\r\n";
    // The header is 24 bytes, so MaximoBytes - 26 semicolons plus the closing CRLF make exactly
    // MaximoBytes bytes, which the ASSERT checks.
    const QByteArray noLimite = cabeca + QByteArray(IniFile::MaximoBytes - cabeca.size() - 2, ';') + "\r\n";
    ASSERT_EQ(noLimite.size(), IniFile::MaximoBytes);
    dir.write("n.ini", noLimite);
    EXPECT_EQ(IniFile(dir.file("n.ini")).readString("Config", "Entidade"), "001");
    IniFile ini(dir.file("n.ini"));
    ASSERT_TRUE(ini.writeString("Config", "Entidade", "002"));
    EXPECT_EQ(IniFile(dir.file("n.ini")).readString("Config", "Entidade"), "002");
    dir.write("m.ini", noLimite + ";");
    // One byte more is past the bound, so the file reads as empty and the default comes back.
    EXPECT_EQ(IniFile(dir.file("m.ini")).readString("Config", "Entidade", "def"), "def");
}
