/*
 * Tests IniFile, a store of named sections holding key=value lines, against files it writes itself
 * and against files with Windows line ends, code-page bytes and junk lines. Each test builds a
 * TempRepository whose settings folder holds the files. It then checks readString, readSection,
 * writeString, replaceSection and eraseSection by the values they return and by the exact bytes
 * left on disk. The byte checks pin down what a write must preserve: the other lines, their line
 * ends, their encoding and the order of sections. Other tests cover the clearing of a
 * half-finished save's temporary file while another program may hold the file's lock, and the
 * error a write raises when its folder cannot be made.
 */
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "support/TempRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace corvane;
using corvane::test::TempRepository;

namespace {

// The first read happens before anything is written, so the file does not exist yet and only the
// default can come back.
TEST(IniFile, WritesAndReadsBackKeyByKey)
{
    TempRepository repo;
    IniFile ini(repo.settings() + QStringLiteral("/smtimeint.ini"), repo.settings());
    EXPECT_EQ(ini.readString(QStringLiteral("TfmControl"), QStringLiteral("x"), QStringLiteral("dflt")),
              QStringLiteral("dflt")) << "a missing file gives the default";
    ini.writeString(QStringLiteral("TfmControl"), QStringLiteral("fldMilliseconds.Text"), QStringLiteral("  3600000  "));
    ini.writeString(QStringLiteral("TfmControl"), QStringLiteral("cbGrabChanges.Checked"), QStringLiteral("True"));
    ini.writeString(QStringLiteral("Other"), QStringLiteral("Count"), QStringLiteral("2"));
    // Section and key differ from the first write only in case, so this write must overwrite that
    // entry rather than add a second line.
    ini.writeString(QStringLiteral("tfmcontrol"), QStringLiteral("FLDMILLISECONDS.TEXT"), QStringLiteral("60000"));

    EXPECT_EQ(ini.readString(QStringLiteral("TfmControl"), QStringLiteral("fldMilliseconds.Text"), {}),
              QStringLiteral("60000")) << "names compare without case: the key was replaced, not added";
    EXPECT_EQ(ini.readString(QStringLiteral("TFMCONTROL"), QStringLiteral("cbgrabchanges.checked"), {}),
              QStringLiteral("True"));
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Count"), {}), QStringLiteral("2"));
    // Counting both spellings in the raw bytes proves exactly one line holds the key; which
    // spelling the file keeps is not pinned.
    EXPECT_EQ(test::readFile(ini.path()).count("fldMilliseconds.Text") + test::readFile(ini.path()).count("FLDMILLISECONDS.TEXT"), 1);

    // The section is named here in lower case, so erasing also matches section names without
    // regard to case.
    ini.eraseSection(QStringLiteral("other"));
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Count"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("TfmControl"), QStringLiteral("cbGrabChanges.Checked"), {}),
              QStringLiteral("True")) << "erasing one section keeps the others";
}

TEST(IniFile, ReadsAWindowsFileWithCrLfOddSpacingAndGarbage)
{
    TempRepository repo;
    const QString path = repo.settings() + QStringLiteral("/xxclipid.ini");
    // Reading this value back must give exactly IniFile::MaxValueLength characters, so the reader
    // caps what it returns.
    const QByteArray longValue(5000, 'v');
    // Lines without '=' or with nothing before it are skipped, the blanks inside and around the
    // brackets and around key and value are dropped, and a line starting with ';' is a comment
    // even though it holds '='.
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
    // Both names differ from the file in case, and the section was written as "  [ TfmScrapmill ]
    // ", so lookup trims and ignores case.
    EXPECT_EQ(ini.readString(QStringLiteral("tfmscrapmill"), QStringLiteral("FLDCLIPID.TEXT"), {}), QStringLiteral("42"));
    EXPECT_EQ(ini.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("Long"), {}).size(), IniFile::MaxValueLength);
    // A key present with an empty value gives an empty string, not the default, so "present but
    // empty" stays distinct from "absent".
    EXPECT_EQ(ini.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    // The text before '=' on a comment line never becomes a key, so the default comes back.
    EXPECT_EQ(ini.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("; a comment"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.readString(QStringLiteral("Next"), QStringLiteral("fldClipID.Text"), {}), QStringLiteral("7"));

    // Writing keeps the file's CR LF line ends and every other line.
    ini.writeString(QStringLiteral("TfmScrapmill"), QStringLiteral("fldClipID.Text"), QStringLiteral("43"));
    const QByteArray after = test::readFile(path);
    // The rewritten line has no blanks around '=' although the original had them: a write replaces
    // the whole line in its own form, keeping only the file's line end.
    EXPECT_TRUE(after.contains("fldClipID.Text=43\r\n"));
    EXPECT_TRUE(after.contains("garbage line without equals\r\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("Next"), QStringLiteral("fldClipID.Text"), {}), QStringLiteral("7"));
}

// A save names its new file "<file>.new-XXXXXX" just before renaming it over
// the file, so a program killed in between leaves that name behind. The next store
// made for the file clears it, unless a save (of another program) is running.
TEST(IniFile, ClearsTheNewFileOfASaveKilledHalfWay)
{
    // A leftover is cleared only when its name is exactly this file's name, then ".new-", then six
    // letters or digits; every other row here must survive.
    const struct {
        const char* name;
        const char* leftover;
        bool otherProgramSaving;
        bool cleared;
    } cases[] = {
        {"a killed save's new file", "xxclipid.ini.new-Ab12Cd", false, true},
        {"while another program saves", "xxclipid.ini.new-Ab12Cd", true, false},
        {"another file's", "smtimeint.ini.new-Ab12Cd", false, false},
        {"five characters after the name", "xxclipid.ini.new-Ab12C", false, false},
        {"not a letter or digit", "xxclipid.ini.new-Ab-12C", false, false},
        {"a copy the user keeps", "xxclipid.ini.backup", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRepository repo;
        const QString path = repo.settings() + QStringLiteral("/xxclipid.ini");
        test::writeFile(path, "[TfmScrapmill]\nfldClipID.Text=12\n");
        const QString leftover = repo.settings() + QLatin1Char('/') + QLatin1String(c.leftover);
        test::writeFile(leftover, "[TfmScrapmill]\nfldClipID.Text=13\n");
        int otherProgram = -1;
        if (c.otherProgramSaving) {
            otherProgram = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_EQ(::flock(otherProgram, LOCK_EX), 0);
        }

        // Only the construction runs before the check below, so it is the constructor that clears
        // the leftover.
        const IniFile store(path, repo.settings());

        EXPECT_EQ(QFileInfo::exists(leftover), !c.cleared);
        // In every case the value is 12 from the real file, never 13 from the leftover, whether or
        // not the leftover was cleared.
        EXPECT_EQ(store.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("fldClipID.Text"), {}),
                  QStringLiteral("12"));
        // Closing the descriptor releases the flock before the repository is removed.
        if (otherProgram >= 0)
            ::close(otherProgram);
    }
}

TEST(IniFile, ABareNameLivesInTheDefaultFolderAndNamesItselfInErrors)
{
    TempRepository repo;
    // A name without a folder is placed in the settings folder given as the second argument; the
    // '%systemroot%' text is kept literally, as the path check shows.
    IniFile ini(QStringLiteral("%systemroot%xx123p.ini"), repo.settings());
    EXPECT_EQ(ini.path(), repo.settings() + QStringLiteral("/%systemroot%xx123p.ini"));
    ini.writeString(QStringLiteral("TfmURLUtilities"), QStringLiteral("fldCorvaneLoc.Text"), QStringLiteral("/x"));
    EXPECT_TRUE(QFile::exists(ini.path()));

    // A settings folder that cannot be made: one of its parents is a file.
    test::writeFile(repo.home() + QStringLiteral("/blocker"), "x");
    // The folder for this store runs through the plain file "blocker", so it can never be created.
    IniFile blocked(QStringLiteral("%systemroot%xx123p.ini"), repo.home() + QStringLiteral("/blocker/corvane"));
    try {
        blocked.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        // FAIL is reached only if writeString returned without throwing.
        FAIL();
    } catch (const CorvaneError& e) {
        // The message names the file as it was given, not its resolved path.
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to %systemroot%xx123p.ini"));
    }
    // Reading where nothing could be written is no error: the default comes back.
    EXPECT_EQ(blocked.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

// Each value must read back exactly and leave the file in the exact form given by the stored
// column. Values with blanks at either end, control characters or a quote at each end are written
// in quotes with backslash escapes. A backslash is escaped only inside such quotes, so a bare
// Windows path is stored as typed. Text beyond ASCII is written as UTF-8.
TEST(IniFile, EveryValueComesBackAsWrittenAndNoneBreaksTheFile)
{
    const struct {
        const char* name;
        QString value;
        QByteArray stored; // the line as it stands in the file
    } cases[] = {
        {"a plain value is written unchanged", QStringLiteral("price"), "k=price"},
        {"an empty value", QString(), "k="},
        {"blanks inside", QStringLiteral("big sale"), "k=big sale"},
        {"a blank in front, so that 'party' does not match", QStringLiteral(" art"), "k=\" art\""},
        {"a blank behind", QStringLiteral("sale "), "k=\"sale \""},
        {"blanks only", QStringLiteral("   "), "k=\"   \""},
        {"a line break", QStringLiteral("/home/u/new\nfolder"), "k=\"/home/u/new\\nfolder\""},
        {"CR LF and a tab", QStringLiteral("a\r\nb\tc"), "k=\"a\\r\\nb\\tc\""},
        {"another control character", QStringLiteral("a\x01" "b"), "k=\"a\\x01b\""},
        {"quotes around it", QStringLiteral("\"quoted\""), "k=\"\\\"quoted\\\"\""},
        {"a quote at one end only", QStringLiteral("\"half"), "k=\"half"},
        {"backslashes of a path", QStringLiteral("C:\\new\\x41"), "k=C:\\new\\x41"},
        {"a backslash in a quoted value", QStringLiteral(" C:\\new"), "k=\" C:\\\\new\""},
        {"letters beyond ASCII", QStringLiteral("caf\u00e9 \u20ac"), "k=caf\xC3\xA9 \xE2\x82\xAC"},
        {"an equals sign", QStringLiteral("a=b"), "k=a=b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRepository repo;
        const QString path = repo.settings() + QStringLiteral("/t.ini");
        IniFile ini(path, repo.settings());
        // The keys written before and after the value catch any value that spills into a
        // neighbouring line or swallows one.
        ini.writeString(QStringLiteral("S"), QStringLiteral("before"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("S"), QStringLiteral("k"), c.value);
        ini.writeString(QStringLiteral("S"), QStringLiteral("after"), QStringLiteral("2"));
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("default")), c.value);
        // A file the store creates itself uses bare "\n" line ends.
        EXPECT_EQ(test::readFile(path), "[S]\nbefore=1\n" + c.stored + "\nafter=2\n");
        // readSection gives the keys in file order with their values already unquoted and
        // unescaped.
        EXPECT_EQ(ini.readSection(QStringLiteral("S")),
                  (IniFile::Keys{{QStringLiteral("before"), QStringLiteral("1")},
                                 {QStringLiteral("k"), c.value},
                                 {QStringLiteral("after"), QStringLiteral("2")}}));
    }
}

// Each fixture is decoded line by line as UTF-8 when its bytes are valid UTF-8 and as Windows-1252
// otherwise; a byte-order mark before the first section does not hide it. A write must leave every
// existing byte as it was.
TEST(IniFile, AFileFromAWindowsInstallationReadsRightAndKeepsItsBytes)
{
    const struct {
        const char* name;
        QByteArray file;
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"Windows-1252 bytes", "[TfmURLUtilities]\r\nfldCorvaneLoc.Text=C:\\Caf\xE9\r\n", "TfmURLUtilities",
         "fldCorvaneLoc.Text", QStringLiteral("C:\\Caf\u00e9")},
        {"the euro sign of the code page", "[S]\r\nk=\x80 5\r\n", "S", "k", QStringLiteral("\u20ac 5")},
        {"UTF-8 stays UTF-8", "[S]\nk=caf\xC3\xA9\n", "S", "k", QStringLiteral("caf\u00e9")},
        {"a name in the code page", "[S\xE9]\r\nk\xE9=v\r\n", "S\u00e9", "k\u00e9", QStringLiteral("v")},
        {"a byte-order mark before the first section", "\xEF\xBB\xBF[TfmScrapmill]\r\nfldClipID.Text=42\r\n",
         "TfmScrapmill", "fldClipID.Text", QStringLiteral("42")},
        {"quotes taken off a value", "[S]\r\nk=\"C:\\Program Files\\x\"\r\n", "S", "k",
         QStringLiteral("C:\\Program Files\\x")},
        {"blanks around a bare value dropped", "[S]\r\nk =  price \t\r\n", "S", "k", QStringLiteral("price")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRepository repo;
        const QString path = repo.settings() + QStringLiteral("/t.ini");
        test::writeFile(path, c.file);
        IniFile ini(path, repo.settings());
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(ini.readString(section, key, QStringLiteral("default")), c.expected);

        // Writing a key of the same section leaves every other byte as it was.
        ini.writeString(section, QStringLiteral("written"), QStringLiteral("v\u00e9"));
        const QByteArray after = test::readFile(path);
        // The expected line end mirrors the rule that a new line takes the line end the file
        // already uses.
        const QByteArray eol = c.file.contains("\r\n") ? "\r\n" : "\n";
        // The new key goes at the end of its section, here the file's last, and is written in
        // UTF-8 even into a Windows-1252 file.
        EXPECT_EQ(after, c.file + "written=v\xC3\xA9" + eol);
        // The old value still reads the same beside the new UTF-8 line, so one line's encoding
        // does not decide how the others decode.
        EXPECT_EQ(ini.readString(section, key, QStringLiteral("default")), c.expected);
    }
}

// The file holds "L" and also "l", a second section whose name differs only in case.
TEST(IniFile, ReplacingASectionKeepsItsPlaceAndEveryOtherSection)
{
    TempRepository repo;
    const QString path = repo.settings() + QStringLiteral("/t.ini");
    test::writeFile(path, "[A]\r\nx=1\r\n\r\n[L]\r\nCount=9\r\nItem0=old\r\n\r\n[B]\r\ny=2\r\n[l]\r\nItem5=stale copy\r\n");
    IniFile ini(path, repo.settings());
    // Replacing rewrites "L" in its place, keeps the blank line that follows it and drops the
    // later "l" copy entirely, as the expected bytes show.
    ini.replaceSection(QStringLiteral("L"), {{QStringLiteral("Count"), QStringLiteral("1")},
                                             {QStringLiteral("Item0"), QStringLiteral(" new")}});
    EXPECT_EQ(test::readFile(path), "[A]\r\nx=1\r\n\r\n[L]\r\nCount=1\r\nItem0=\" new\"\r\n\r\n[B]\r\ny=2\r\n");

    // Erasing removes the section together with its trailing blank line, so "[A]" and "[B]" are
    // then separated only by the blank line that already followed "[A]".
    ini.eraseSection(QStringLiteral("l"));
    EXPECT_EQ(test::readFile(path), "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    EXPECT_TRUE(ini.readSection(QStringLiteral("L")).isEmpty());

    // Replacing a section that no longer exists creates it, and the other sections still read.
    ini.replaceSection(QStringLiteral("L"), {{QStringLiteral("Count"), QStringLiteral("0")}});
    EXPECT_EQ(ini.readSection(QStringLiteral("L")), (IniFile::Keys{{QStringLiteral("Count"), QStringLiteral("0")}}));
    EXPECT_EQ(ini.readString(QStringLiteral("B"), QStringLiteral("y"), {}), QStringLiteral("2"));
}

} // namespace
