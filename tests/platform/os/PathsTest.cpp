/*
 * Tests for paths, which maps backslash-separated texts onto the real folder tree under a base. It
 * matches each existing component without regard to case and keeps the given spelling once a
 * component is missing. The tests also cover the backslash helpers comBarra, semBarra and join.
 */
#include "platform/os/Paths.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

void makeTree(const testsupport::TempFolder& dir) {
    QDir(dir.path()).mkpath("Tabelas/001");
    dir.write("Tabelas/001/tblct.db", "x");
}

} // namespace

TEST(Paths, ResolvesEachComponentWithoutRegardToCase) {
    testsupport::TempFolder dir;
    makeTree(dir);
    const QString expected = dir.path() + "/Tabelas/001/tblct.db";
    // Backslashes become slashes, and each component takes the spelling found on disk.
    EXPECT_EQ(paths::resolve("TABELAS\\001\\TbLct.DB", dir.path()), expected);
    EXPECT_EQ(paths::resolve("tabelas/001/TBLCT.db", dir.path()), expected);
    // Doubled and trailing backslashes add no empty components.
    EXPECT_EQ(paths::resolve("TABELAS\\\\001\\", dir.path()), dir.path() + "/Tabelas/001");
    EXPECT_TRUE(paths::exists("TABELAS\\001\\TbLct.DB", dir.path()));
    EXPECT_FALSE(paths::exists("TABELAS\\002\\TbLct.DB", dir.path()));
    // An absolute text with the base inside it, and one with a drive.
    EXPECT_EQ(paths::resolve(dir.path() + "\\TABELAS\\001\\TBLCT.DB"), expected);
    // A leading drive letter is dropped before matching.
    EXPECT_EQ(paths::resolve("C:" + dir.path() + "\\TABELAS\\001"), dir.path() + "/Tabelas/001");
}

TEST(Paths, MissingComponentsKeepTheGivenSpelling) {
    testsupport::TempFolder dir;
    makeTree(dir);
    EXPECT_EQ(paths::resolve("TABELAS\\002\\Trava.bkp", dir.path()), dir.path() + "/Tabelas/002/Trava.bkp");
    EXPECT_EQ(paths::resolve("Novo\\TABELAS", dir.path()), dir.path() + "/Novo/TABELAS");
    // mkpath reuses the existing Tabelas folder instead of creating a second TABELAS, as the next
    // two checks show.
    ASSERT_TRUE(paths::mkpath("TABELAS\\002\\Sub", dir.path()));
    EXPECT_TRUE(QFileInfo(dir.path() + "/Tabelas/002/Sub").isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/TABELAS"));
    ASSERT_TRUE(paths::mkpath("Backup\\", dir.path()));
    EXPECT_TRUE(QFileInfo(dir.path() + "/Backup").isDir());
}

TEST(Paths, PrefersExactThenFirstSortedMatch) {
    testsupport::TempFolder dir;
    QDir(dir.path()).mkpath("b/DADOS");
    QDir(dir.path()).mkpath("b/dados");
    QDir(dir.path()).mkpath("b/Dados");
    EXPECT_EQ(paths::resolve("b\\dados", dir.path()), dir.path() + "/b/dados");
    EXPECT_EQ(paths::resolve("b\\Dados", dir.path()), dir.path() + "/b/Dados");
    // With no exact match, the first name in sorted order wins; uppercase sorts first, so DADOS is
    // chosen.
    EXPECT_EQ(paths::resolve("b\\DaDoS", dir.path()), dir.path() + "/b/DADOS");
}

TEST(Paths, BackslashHelpers) {
    EXPECT_EQ(paths::comBarra("C:\\Dados"), "C:\\Dados\\");
    EXPECT_EQ(paths::comBarra("C:\\Dados\\"), "C:\\Dados\\");
    // An empty path gets no backslash.
    EXPECT_EQ(paths::comBarra(""), "");
    EXPECT_EQ(paths::semBarra("Tabelas\\001\\"), "Tabelas\\001");
    EXPECT_EQ(paths::semBarra("Tabelas"), "Tabelas");
    EXPECT_EQ(paths::join("C:\\Dados", "Tabelas\\"), "C:\\Dados\\Tabelas\\");
    // join keeps exactly one backslash between the parts.
    EXPECT_EQ(paths::join("C:\\Dados\\", "\\TbEmp.db"), "C:\\Dados\\TbEmp.db");
}
