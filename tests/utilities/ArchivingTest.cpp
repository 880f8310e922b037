/*
 * Tests the archiving utility. Tables of cases check the helpers MaskMatches and EntryBareName.
 * Fixture tests drive TfmArchiving through set-up, archiving, emptying, extraction and archive
 * deletion in a temporary repository. A libzip helper writes archives with raw entry names the
 * program would never produce, so hostile paths and corrupted data reach extraction. Results are
 * judged by folder contents, entry names, file bytes and the archive file's identity.
 */
#include "ArchivingFixture.h"

#include "platform/Error.h"

#include <zip.h>

namespace {

// Writes an archive whose entries carry exactly the given names, as a
// hand-made or hostile archive would.
void writeRawArchive(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE discards any archive already at path, so the file holds only the given entries.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries) {
        // With 0 as the free flag, libzip does not own the buffer and reads it when zip_close
        // writes. The entries must therefore stay alive until the close.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        ASSERT_NE(source, nullptr);
        // ZIP_FL_ENC_RAW stores the name bytes as given, so names such as ../evil.htm reach the
        // archive unchanged.
        ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW), 0) << name.constData();
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(MaskMatches, OnlyStarAndQuestionMarkAreWildcards)
{
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    // Brackets match themselves, so a[12].htm matches neither a1.htm nor a2.htm. Matching covers
    // the whole name ("a*b" fails on aXbY) and ignores case by default. An empty mask matches only
    // an empty name.
    const Case cases[] = {
        {"*.htm", "example[12].htm", true},
        {"*.htm", "example.html", false},
        {"*.htm", "EXAMPLE.HTM", true},
        {"*.*", "a[1].htm", true},
        {"a[12].htm", "a[12].htm", true},
        {"a[12].htm", "a1.htm", false},
        {"a[12].htm", "a2.htm", false},
        {"a[1].htm", "a[12].htm", false},
        {"a[?].htm", "a[7].htm", true},
        {"a[?].htm", "a[12].htm", false},
        {"a*b*c", "aXXbYbc", true},
        {"a*b", "aXbY", false},
        {"*", "", true},
        {"", "", true},
        {"", "a.htm", false},
        {"Example[12].htm", "example[12].htm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.name);
        EXPECT_EQ(MaskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.matches);
    }
    // Passing Qt::CaseSensitive turns off case folding, so the pair that matched in the table now
    // fails.
    EXPECT_FALSE(MaskMatches(QStringLiteral("Example[12].htm"), QStringLiteral("example[12].htm"), Qt::CaseSensitive));
}

TEST(EntryBareName, DropsEveryFolderAndRefusesFolderEntries)
{
    const std::pair<const char*, const char*> cases[] = {
        {"x.htm", "x.htm"},
        {"../x.htm", "x.htm"},
        {"../../etc/x.htm", "x.htm"},
        {"/etc/x.htm", "x.htm"},
        {"dir\\x.htm", "x.htm"},
        {"C:\\pages\\x.htm", "x.htm"},
        {"sub/", ""},
        {"..", ""},
        {"a/..", ""},
        {".", ""},
        {"", ""},
    };
    for (const auto& [entry, bare] : cases) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(EntryBareName(QString::fromUtf8(entry)), QString::fromUtf8(bare));
    }
}

TEST_F(ArchivingTest, SetUpKeepsTheRepositoryFolderInItsOwnCaseAndRunsOnce)
{
    // Every path comes from the repository folder as given, with its capitals kept. The work file
    // and the input folder both name the page folder.
    EXPECT_EQ(archiving->fldAppDir, repoDir);
    EXPECT_EQ(archiving->fldZipFile, zipPath);
    EXPECT_EQ(archiving->fldWorkFile, pages);
    EXPECT_EQ(archiving->fldInputfilesDirectory, pages);
    EXPECT_TRUE(QFileInfo(pages).isDir());

    // If set-up appended the folder name again, fldWorkFile would end in ClipDocs/ClipDocs.
    archiving->btnInitArchiveClick(nullptr);
    EXPECT_EQ(archiving->fldWorkFile, pages) << "a second set-up must not append the folder again";
}

TEST_F(ArchivingTest, ArchivingTwiceKeepsOneEntryPerFileAndLeavesAnUnchangedArchiveAlone)
{
    writePage(QStringLiteral("a[1].htm"), "one\r\n");
    writePage(QStringLiteral("b[2].htm"), "two\r\n");
    // An odd second: the archive keeps times in two-second steps, and an
    // unchanged file must still count as unchanged.
    touch(page(QStringLiteral("a[1].htm")), QDateTime(QDate(2025, 6, 1), QTime(10, 0, 7)));

    archiving->btnLoadArchiveClick(nullptr);
    const auto first = fileIdentity(zipPath);
    // The archive stores 10:00:07 at two-second precision. The unchanged check must tolerate that
    // one-second difference, or the second archiving would rewrite the file.
    archiving->btnLoadArchiveClick(nullptr);

    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a[1].htm"), QStringLiteral("b[2].htm")}));
    EXPECT_EQ(fileIdentity(zipPath), first) << "nothing changed, so nothing may be rewritten";
}

TEST_F(ArchivingTest, AChangedFileReplacesItsEntryAndDeletedFilesComeBackByNameAndByMask)
{
    writePage(QStringLiteral("a[1].htm"), "old\r\n");
    writePage(QStringLiteral("b[2].htm"), "two\r\n");
    // Fixed times an hour apart make the change plain to the time comparison, however fast the
    // test runs.
    touch(page(QStringLiteral("a[1].htm")), QDateTime(QDate(2025, 6, 1), QTime(10, 0, 0)));
    archiving->btnLoadArchiveClick(nullptr);

    writePage(QStringLiteral("a[1].htm"), "new\r\n");
    touch(page(QStringLiteral("a[1].htm")), QDateTime(QDate(2025, 6, 1), QTime(11, 0, 0)));
    archiving->btnLoadArchiveClick(nullptr);
    // Still two entries: the changed page replaced its entry instead of adding a twin.
    EXPECT_EQ(entries().size(), 2);

    QFile::remove(page(QStringLiteral("a[1].htm")));
    QFile::remove(page(QStringLiteral("b[2].htm")));
    extract(QStringLiteral("a[1].htm"));
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("a[1].htm")});
    EXPECT_EQ(readFile(page(QStringLiteral("a[1].htm"))), "new\r\n");
    // The extracted file keeps its archived time, so the next exit does not
    // count it as changed.
    EXPECT_EQ(QFileInfo(page(QStringLiteral("a[1].htm"))).lastModified(),
              QDateTime(QDate(2025, 6, 1), QTime(11, 0, 0)));

    // b[2].htm gets different bytes first, to show that extraction by mask overwrites an existing
    // file instead of keeping it.
    writePage(QStringLiteral("b[2].htm"), "scribbled over");
    extract(QStringLiteral("*.*"));
    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("a[1].htm"), QStringLiteral("b[2].htm")}));
    EXPECT_EQ(readFile(page(QStringLiteral("b[2].htm"))), "two\r\n") << "extraction replaces a file of the same name";
}

TEST_F(ArchivingTest, BracketsInNamesAreNoSets)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    writePage(QStringLiteral("a[12].htm"), "twelve");
    writePage(QStringLiteral("a1.htm"), "plain");
    // Archiving then emptying removes all three pages, so the extraction starts from an empty
    // folder.
    archiving->btnLoadArchiveClick(nullptr);
    archiving->btnEmptyRepositoryClick(nullptr);
    ASSERT_TRUE(pageFolder().isEmpty());

    // Read as a set, a[1].htm would match a1.htm. Read literally, it matches only its own entry.
    extract(QStringLiteral("a[1].htm"));
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("a[1].htm")});
    EXPECT_EQ(readFile(page(QStringLiteral("a[1].htm"))), "one");
}

TEST_F(ArchivingTest, ExtractionFindsANameWithoutRegardToCaseButPrefersTheExactOne)
{
    writePage(QStringLiteral("Example[12].htm"), "capital");
    archiving->btnLoadArchiveClick(nullptr);
    archiving->btnEmptyRepositoryClick(nullptr);

    // A lower-case request finds the capitalised entry and writes it under the name stored in the
    // archive.
    extract(QStringLiteral("example[12].htm"));
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("Example[12].htm")});

    // Once both spellings are archived, the exact one is chosen, as its content "small" shows.
    writePage(QStringLiteral("example[12].htm"), "small");
    archiving->btnLoadArchiveClick(nullptr);
    archiving->btnEmptyRepositoryClick(nullptr);
    extract(QStringLiteral("example[12].htm"));
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("example[12].htm")});
    EXPECT_EQ(readFile(page(QStringLiteral("example[12].htm"))), "small");
}

TEST_F(ArchivingTest, NothingToExtractIsNoError)
{
    // With no archive file at all, extraction returns quietly.
    extract(QStringLiteral("a[1].htm")); // no archive yet
    writePage(QStringLiteral("a[1].htm"), "one");
    archiving->btnLoadArchiveClick(nullptr);
    archiving->btnEmptyRepositoryClick(nullptr);
    // An empty mask matches only an empty name, and no entry has one. The unknown name extracts
    // nothing either.
    extract(QString());
    extract(QStringLiteral("zzz[9].htm"));
    EXPECT_TRUE(pageFolder().isEmpty());
}

TEST_F(ArchivingTest, AfterTheArchiveIsDeletedTheNextArchivingHoldsOnlyThePresentFiles)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    archiving->btnLoadArchiveClick(nullptr);
    archiving->btnEmptyRepositoryClick(nullptr);

    // Deleting the archive drops a[1].htm for good, because emptying had already removed it from
    // the folder.
    archiving->btnEmptyArchivesClick(nullptr);
    EXPECT_FALSE(QFileInfo::exists(zipPath));
    archiving->btnEmptyArchivesClick(nullptr); // a missing archive is no error

    writePage(QStringLiteral("b[2].htm"), "two");
    archiving->btnLoadArchiveClick(nullptr);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("b[2].htm")});
}

TEST_F(ArchivingTest, EmptyingRemovesOnlyPageFiles)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    // B[2].HTM counts as a page, so the extension test ignores case. Files ending in .txt or .html
    // are not pages.
    writePage(QStringLiteral("B[2].HTM"), "two");
    writePage(QStringLiteral("notes.txt"), "keep");
    writePage(QStringLiteral("page.html"), "keep");
    // A folder named like a page must be neither archived nor removed.
    ASSERT_TRUE(QDir(pages).mkpath(QStringLiteral("folder.htm")));
    // A page-like file in the repository itself, outside the page folder, is out of reach of
    // emptying.
    writeFile(repoDir + QStringLiteral("/outside.htm"), "keep");

    archiving->btnLoadArchiveClick(nullptr);
    archiving->btnEmptyRepositoryClick(nullptr);

    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("folder.htm"), QStringLiteral("notes.txt"),
                                         QStringLiteral("page.html")}));
    EXPECT_TRUE(QFileInfo::exists(repoDir + QStringLiteral("/outside.htm")));
    // Whatever emptying deleted was archived first.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("B[2].HTM"), QStringLiteral("a[1].htm")}));
}

TEST_F(ArchivingTest, HostileEntryNamesNeverWriteOutsideThePageFolder)
{
    // Each name tries a different way out of the page folder: parent steps, an absolute path, a
    // backslash path, a folder entry, a bare "..", and a path that climbs after descending.
    writeRawArchive(zipPath, {{"../evil.htm", "parent"},
                              {"../../escape.htm", "grandparent"},
                              {"/tmp/abs.htm", "absolute"},
                              {"dir\\win.htm", "windows"},
                              {"sub/", ""},
                              {"..", "dots"},
                              {"sub/../../up.htm", "up"}});
    extract(QStringLiteral("*.*"));

    // Every file lands in the page folder under its bare name. The folder entry and ".." produce
    // nothing.
    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("abs.htm"), QStringLiteral("escape.htm"),
                                         QStringLiteral("evil.htm"), QStringLiteral("up.htm"),
                                         QStringLiteral("win.htm")}));
    EXPECT_EQ(readFile(page(QStringLiteral("evil.htm"))), "parent");
    EXPECT_FALSE(QFileInfo::exists(repoDir + QStringLiteral("/evil.htm")));
    EXPECT_FALSE(QFileInfo::exists(repoDir + QStringLiteral("/up.htm")));
    EXPECT_FALSE(QFileInfo::exists(tmp.repository() + QStringLiteral("/escape.htm")));
}

TEST_F(ArchivingTest, ADamagedArchiveFailsNamingItAndIsLeftInPlace)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    writePage(QStringLiteral("b[2].htm"), "two");
    archiving->btnLoadArchiveClick(nullptr);
    const QByteArray whole = readFile(zipPath);

    struct Damage {
        const char* name;
        QByteArray bytes;
    };
    // The last case cuts the final 10 bytes. That damages the end-of-central-directory record,
    // which is at least 22 bytes long and is read first.
    const Damage damages[] = {
        {"truncated", whole.left(whole.size() / 2)},
        {"garbage", QByteArray("this is no zip archive at all, just some text")},
        {"cut central directory", whole.left(whole.size() - 10)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        writeFile(zipPath, damage.bytes);
        // Archiving must throw, and the message must name the archive path so the damaged file can
        // be found.
        try {
            archiving->btnLoadArchiveClick(nullptr);
            ADD_FAILURE() << "archiving into a damaged archive succeeded";
        } catch (const CorvaneError& error) {
            EXPECT_TRUE(error.message().contains(zipPath)) << error.what();
        }
        EXPECT_EQ(readFile(zipPath), damage.bytes) << "the damaged archive must stay as it was";

        archiving->fldExtractTargetFile = QStringLiteral("*.*");
        // Extraction by any mask must throw as well. The two pages stay on disk because nothing
        // emptied them.
        EXPECT_THROW(archiving->btnExtractClick(nullptr), CorvaneError);
        EXPECT_EQ(readFile(zipPath), damage.bytes);
        EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("a[1].htm"), QStringLiteral("b[2].htm")}));
    }
}

TEST_F(ArchivingTest, ADamagedEntryNeverReplacesThePageOnDisk)
{
    QByteArray body;
    quint32 seed = 12345;
    // A fixed-seed linear congruential generator gives 4000 repeatable, irregular bytes.
    // Compression cannot shrink them much, so the offset below stays inside the entry's data.
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        body += static_cast<char>(seed >> 24);
    }
    writeRawArchive(zipPath, {{"a[1].htm", body}});
    // Flip a byte inside the stored data: the checksum no longer fits.
    QByteArray bytes = readFile(zipPath);
    // The first occurrence of the name is in the local header, and the data follows it. The 8
    // skips the name's eight characters. The 2000 lands well inside the roughly 4000 data bytes,
    // even if an extra field comes first.
    const qsizetype inData = bytes.indexOf("a[1].htm") + 8 + 2000;
    // XOR with a non-zero value always changes the byte.
    bytes[inData] = static_cast<char>(bytes[inData] ^ 0x55);
    writeFile(zipPath, bytes);
    // A current page of the same name shows that extraction checks the data before anything on
    // disk is replaced.
    writePage(QStringLiteral("a[1].htm"), "current");

    archiving->fldExtractTargetFile = QStringLiteral("a[1].htm");
    try {
        archiving->btnExtractClick(nullptr);
        ADD_FAILURE() << "a damaged entry was extracted";
    } catch (const CorvaneError& error) {
        EXPECT_TRUE(error.message().contains(zipPath)) << error.what();
    }
    EXPECT_EQ(readFile(page(QStringLiteral("a[1].htm"))), "current");
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("a[1].htm")}) << "no temporary file may be left behind";
}

} // namespace
