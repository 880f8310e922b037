#include "platform/Error.h"
#include "platform/IniFile.h"
#include "support/TempRepository.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::TempRepository;

namespace {

TEST(IniFile, WritesAndReadsBackKeyByKey)
{
    TempRepository repo;
    IniFile ini(repo.settings() + QStringLiteral("/smtimeint.ini"), repo.settings());
    EXPECT_EQ(ini.readString(QStringLiteral("TfmControl"), QStringLiteral("x"), QStringLiteral("dflt")),
              QStringLiteral("dflt")) << "a missing file gives the default";
    ini.writeString(QStringLiteral("TfmControl"), QStringLiteral("fldMilliseconds.Text"), QStringLiteral("  3600000  "));
    ini.writeString(QStringLiteral("TfmControl"), QStringLiteral("cbGrabChanges.Checked"), QStringLiteral("True"));
    ini.writeString(QStringLiteral("Other"), QStringLiteral("Count"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("tfmcontrol"), QStringLiteral("FLDMILLISECONDS.TEXT"), QStringLiteral("60000"));

    EXPECT_EQ(ini.readString(QStringLiteral("TfmControl"), QStringLiteral("fldMilliseconds.Text"), {}),
              QStringLiteral("60000")) << "names compare without case: the key was replaced, not added";
    EXPECT_EQ(ini.readString(QStringLiteral("TFMCONTROL"), QStringLiteral("cbgrabchanges.checked"), {}),
              QStringLiteral("True"));
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Count"), {}), QStringLiteral("2"));
    EXPECT_EQ(test::readFile(ini.path()).count("fldMilliseconds.Text") + test::readFile(ini.path()).count("FLDMILLISECONDS.TEXT"), 1);

    ini.eraseSection(QStringLiteral("other"));
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Count"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("TfmControl"), QStringLiteral("cbGrabChanges.Checked"), {}),
              QStringLiteral("True")) << "erasing one section keeps the others";
}

TEST(IniFile, ReadsAWindowsFileWithCrLfOddSpacingAndGarbage)
{
    TempRepository repo;
    const QString path = repo.settings() + QStringLiteral("/xxclipid.ini");
    const QByteArray longValue(5000, 'v');
    test::writeFile(path, "garbage line without equals\r\n"
                          "=value without key\r\n"
                          "\r\n"
                          "  [ TfmScrapmill ]  \r\n"
                          "  fldClipID.Text  =   42   \r\n"
                          "; a comment=not a key\r\n"
                          "Long=" + longValue + "\r\n"
                          "Empty=\r\n"
                          "\x01\xff\xfe binary junk\r\n"
                          "[Next]\r\n"
                          "fldClipID.Text=7\r\n");
    IniFile ini(path, repo.settings());
    EXPECT_EQ(ini.readString(QStringLiteral("tfmscrapmill"), QStringLiteral("FLDCLIPID.TEXT"), {}), QStringLiteral("42"));
    EXPECT_EQ(ini.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("Long"), {}).size(), IniFile::MaxValueLength);
    EXPECT_EQ(ini.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(ini.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("; a comment"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.readString(QStringLiteral("Next"), QStringLiteral("fldClipID.Text"), {}), QStringLiteral("7"));

    // Writing keeps the file's CR LF line ends and every other line.
    ini.writeString(QStringLiteral("TfmScrapmill"), QStringLiteral("fldClipID.Text"), QStringLiteral("43"));
    const QByteArray after = test::readFile(path);
    EXPECT_TRUE(after.contains("fldClipID.Text=43\r\n"));
    EXPECT_TRUE(after.contains("garbage line without equals\r\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("Next"), QStringLiteral("fldClipID.Text"), {}), QStringLiteral("7"));
}

TEST(IniFile, ABareNameLivesInTheDefaultFolderAndNamesItselfInErrors)
{
    TempRepository repo;
    IniFile ini(QStringLiteral("%systemroot%xx123p.ini"), repo.settings());
    EXPECT_EQ(ini.path(), repo.settings() + QStringLiteral("/%systemroot%xx123p.ini"));
    ini.writeString(QStringLiteral("TfmURLUtilities"), QStringLiteral("fldCorvaneLoc.Text"), QStringLiteral("/x"));
    EXPECT_TRUE(QFile::exists(ini.path()));

    // A settings folder that cannot be made: one of its parents is a file.
    test::writeFile(repo.home() + QStringLiteral("/blocker"), "x");
    IniFile blocked(QStringLiteral("%systemroot%xx123p.ini"), repo.home() + QStringLiteral("/blocker/corvane"));
    try {
        blocked.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        FAIL();
    } catch (const CorvaneError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to %systemroot%xx123p.ini"));
    }
    EXPECT_EQ(blocked.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

} // namespace
