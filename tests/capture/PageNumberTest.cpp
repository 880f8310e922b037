// A new page never takes the name of a page the history still lists: after
// the monitor's tables are emptied the page counter starts again at 0, and
// after a crash it may be behind, while the older pages stay in the page
// folder or the archive under their names. The counter is kept on disk as it
// changes.

#include "capture/PageFile.h"
#include "capture/ScrapmillU.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "support/WindowSetFixture.h"
#include "platform/IniFile.h"
#include "platform/ZipArchive.h"
#include "utilities/ArchivingU.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Every capture in the fixture serves this address; the expected names such as "example[2].htm"
// show the page name taken from the host's middle part with the counter in brackets.
const QString Address = QStringLiteral("http://www.example.org/page.html");

// WindowSetFixture supplies what these tests use: repo for paths, http to serve pages, dialogs to
// collect error messages, and the capture, control and archiving windows.
class PageNumberTest : public WindowSetFixture {
protected:
    // The order matters: the page is served first, btnCheckWorkFile sets up the page folder
    // (saving without it is refused, as the last fixture test shows), and only then does
    // btnProcessClip fetch and save the page.
    void capture(const std::string& body)
    {
        http.setPage(Address, body);
        fmScrapmill->fldURL->setTextByCode(Address);
        fmScrapmill->btnCheckWorkFileClick(nullptr);
        fmScrapmill->btnProcessClipClick(nullptr);
    }
    QString page(const QString& name) const { return repo->file(QStringLiteral("ClipDocs/") + name); }
    // Only *.htm files are listed, so copies with other extensions are not counted; QDir sorts by
    // name ignoring case, which is why "example[11].htm" comes before "example[2].htm" and
    // "Example[3].htm" before "example[4].htm" in the expectations.
    QStringList pages() const
    {
        return QDir(repo->file(QStringLiteral("ClipDocs"))).entryList({QStringLiteral("*.htm")}, QDir::Files);
    }
};

// The first capture saves number 2; clearing the tables puts the counter back to 0, so without the
// free-number search the next page would reuse 2 and overwrite the first.
TEST_F(PageNumberTest, EmptiedTablesDoNotLetANewPageOverwriteAnOlderOne)
{
    capture("<p>first</p>");
    ASSERT_EQ(pages(), QStringList{QStringLiteral("example[2].htm")});

    fmControl->btnClearDBClick(nullptr);
    ASSERT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("0"));
    capture("<p>the second version</p>");

    // The saved page is the served body with a CR LF added, which both comparisons rely on.
    EXPECT_EQ(readFile(page(QStringLiteral("example[2].htm"))), QByteArray("<p>first</p>\r\n")) << "the older page";
    EXPECT_EQ(readFile(page(QStringLiteral("example[3].htm"))), QByteArray("<p>the second version</p>\r\n"));
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("3"));
    // The log line of changes names the new page followed by " *".
    EXPECT_TRUE(fmControl->memWebChanges->lines().last().startsWith(QStringLiteral("example[3].htm *")));
}

// Initialising and loading the archive, then emptying the repository, leaves page 2 only inside
// the archive; with the counter at 0 and Example[3] placed in the folder, the new page must pass
// over 2 and 3 and take 4.
TEST_F(PageNumberTest, PagesInTheArchiveKeepTheirNamesToo)
{
    capture("<p>first</p>");
    fmArchiving->btnInitArchiveClick(nullptr);
    fmArchiving->btnLoadArchiveClick(nullptr);
    fmArchiving->btnEmptyRepositoryClick(nullptr);
    ASSERT_TRUE(pages().isEmpty());

    fmControl->btnClearDBClick(nullptr);
    // A differently cased file in the folder is the same page to the history.
    writeFile(page(QStringLiteral("Example[3].htm")), "kept");
    capture("<p>later</p>");
    EXPECT_EQ(pages(), (QStringList{QStringLiteral("Example[3].htm"), QStringLiteral("example[4].htm")}));
    EXPECT_EQ(readFile(page(QStringLiteral("Example[3].htm"))), QByteArray("kept"));
}


// Pages 1 to 3000 stay in the folder and 3001 to 3100 exist only in the archive, so a counter at 0
// must reach 3101; the folder then holds 3000 kept pages plus the new one.
TEST_F(PageNumberTest, ACounterFarBehindSavesAtTheNextFreeNumber)
{
    // After a crash: 3,000 page files and 100 archived pages, the counter at 0.
    const QString folder = repo->file(QStringLiteral("ClipDocs"));
    QDir().mkpath(folder);
    QStringList archived;
    for (int n = 1; n <= 3100; ++n) {
        const QString name = QStringLiteral("example[%1].htm").arg(n);
        writeFile(folder + QLatin1Char('/') + name, "kept");
        if (n > 3000)
            archived << name;
    }
    // freshen puts the named files from the folder into the zip; they are deleted from the folder
    // just after, so the archive alone holds those names.
    ZipArchive(repo->file(QStringLiteral("snaparchives.zip"))).freshen(folder, archived);
    for (const QString& name : archived)
        QFile::remove(folder + QLatin1Char('/') + name);

    capture("<p>after the crash</p>");
    EXPECT_EQ(readFile(page(QStringLiteral("example[3101].htm"))), QByteArray("<p>after the crash</p>\r\n"));
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("3101"));
    // The control window's count shows the same number as the capture window.
    EXPECT_EQ(fmControl->fldSoFar->text(), QStringLiteral("3101"));
    EXPECT_EQ(pages().size(), 3001);
}

// The counter lives in xxclipid.ini under section TfmScrapmill, key fldClipID.Text; the default
// "none" tells an absent key apart from a written value.
TEST_F(PageNumberTest, TheCounterIsOnDiskAsItChanges)
{
    const IniFile store(repo->settings() + QStringLiteral("/xxclipid.ini"), repo->settings());
    const auto onDisk = [&store] {
        return store.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("fldClipID.Text"), QStringLiteral("none"));
    };
    capture("<p>first</p>");
    EXPECT_EQ(onDisk(), QStringLiteral("2")) << "without an orderly end of the program";
    fmControl->btnClearDBClick(nullptr);
    EXPECT_EQ(onDisk(), QStringLiteral("0"));
    // Only the store and its lock file may match xxclipid*, hidden files included.
    EXPECT_EQ(QDir(repo->settings()).entryList({QStringLiteral("xxclipid*")}, QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("xxclipid.ini"), QStringLiteral("xxclipid.ini.lock")}))
        << "no temporary file left beside it, only the lock its saves take";

    // A store that cannot be written stops no capture; the end's save says so.
    const QString settings = repo->settings();
    // Replacing the settings folder with a plain file makes every write to the store fail.
    QDir(settings).removeRecursively();
    writeFile(settings, "in the way");
    capture("<p>second, a little longer</p>");
    // Page 2 is still in the folder, so the capture passes over it to 3 even though the counter
    // could not be saved.
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("3")) << "page 2 is kept: the next free number";
    // No error is shown during the capture itself; the write errors only appear once the windows
    // are destroyed, and exactly one of them names the counter store.
    EXPECT_TRUE(dialogs.errors.isEmpty());
    destroyWindows();
    int counterErrors = 0;
    for (const QString& error : dialogs.takeErrors()) {
        EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write to "))) << error.toStdString();
        counterErrors += error == QStringLiteral("Unable to write to ") + settings + QStringLiteral("/xxclipid.ini");
    }
    EXPECT_EQ(counterErrors, 1);
}

// In the check cycle each address uses one number for its check and one for its save, and saves
// pass over the numbers kept in the folder (2 to 6) and the archive (8); after the cycle the store
// holds the last number, 11.
TEST_F(PageNumberTest, ACyclesPagesPassOverTheNamesKeptAndItsCounterIsOnDiskAtItsEnd)
{
    // The counter at 0, pages 2 to 6 in the folder and page 8 in the archive.
    const QString folder = repo->file(QStringLiteral("ClipDocs"));
    QDir().mkpath(folder);
    for (int n = 2; n <= 6; ++n)
        writeFile(folder + QStringLiteral("/example[%1].htm").arg(n), "kept");
    const QString staging = repo->file(QStringLiteral("staging"));
    QDir().mkpath(staging);
    writeFile(staging + QStringLiteral("/example[8].htm"), "archived");
    ZipArchive(repo->file(QStringLiteral("snaparchives.zip"))).freshen(staging, {QStringLiteral("example[8].htm")});

    const QStringList addresses{QStringLiteral("http://www.example.org/a"), QStringLiteral("http://www.example.org/b"),
                                QStringLiteral("http://www.example.org/c")};
    for (const QString& address : addresses) {
        http.setPage(address, "<p>the page " + address.toStdString() + "</p>");
        fmControl->fldNewURL->setTextByCode(address);
        // Each address is added to the watched list through the control window before the single
        // btnCheckWeb run.
        fmControl->btnEnterNewURLClick(nullptr);
    }
    fmControl->btnCheckWebClick(nullptr);

    // a: check 1, save 2, taken up to 6: 7. b: check 8, save 9. c: check 10, save 11.
    EXPECT_EQ(pages(), (QStringList{QStringLiteral("example[11].htm"), QStringLiteral("example[2].htm"),
                                    QStringLiteral("example[3].htm"), QStringLiteral("example[4].htm"),
                                    QStringLiteral("example[5].htm"), QStringLiteral("example[6].htm"),
                                    QStringLiteral("example[7].htm"), QStringLiteral("example[9].htm")}));
    EXPECT_EQ(readFile(page(QStringLiteral("example[9].htm"))), QByteArray("<p>the page http://www.example.org/b</p>\r\n"));
    const IniFile store(repo->settings() + QStringLiteral("/xxclipid.ini"), repo->settings());
    EXPECT_EQ(store.readString(QStringLiteral("TfmScrapmill"), QStringLiteral("fldClipID.Text"), QStringLiteral("none")),
              QStringLiteral("11"));
}

// The real buttons are clicked here instead of calling the handlers; both Process and Save report
// the same error and write no page anywhere, not even at the file system's root, until
// btnCheckWorkFile has set the folder.
TEST_F(PageNumberTest, TheCaptureWindowsOwnButtonsSaveNothingBeforeThePageFolderIsSet)
{
    // A name no other file on this machine has, in case it reached the root folder.
    const QString address = QStringLiteral("http://www.corvane-page-folder-test.org/");
    http.setPage(address, "<p>a page</p>");
    fmScrapmill->fldURL->setTextByCode(address);
    fmScrapmill->btnProcessClip->click();
    fmScrapmill->btnSaveHTM->click();

    const QString error = QStringLiteral("There is no page folder yet: press btnCheckWorkFile before saving a page");
    EXPECT_EQ(dialogs.takeErrors(), (QStringList{error, error}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/corvane-page-folder-test[2].htm")));
    EXPECT_TRUE(pages().isEmpty());

    fmScrapmill->btnCheckWorkFile->click();
    fmScrapmill->btnSaveHTM->click();
    EXPECT_EQ(pages(), QStringList{QStringLiteral("corvane-page-folder-test[2].htm")});
}

// FirstFreePageNumber returns the smallest number from the given start on that no name of this
// page takes, in the folder or the archive. The rows trace that names match without regard to
// case, that archived entries match by their bare name, that only the ".htm" and ".mhtml"
// extensions count, and that a gap below a run is taken (5 and 7 kept gives 6).
TEST(FirstFreePageNumber, PassesOverEveryNumberKeptInTheFolderOrTheArchive)
{
    const struct {
        const char* name;
        QStringList inFolder;
        QStringList inArchive;
        long long from;
        long long expected;
    } cases[] = {
        {"nothing kept", {}, {}, 5, 5},
        {"a run in the folder", {"example[5].htm", "example[6].htm", "example[7].htm"}, {}, 5, 8},
        {"folder and archive together", {"example[6].htm"}, {"example[5].htm", "example[7].htm"}, 5, 8},
        {"a gap is taken", {"example[5].htm", "example[7].htm"}, {}, 5, 6},
        {"numbers below are no matter", {"example[4].htm"}, {}, 5, 5},
        {"case does not matter", {"EXAMPLE[5].HTM"}, {"Example[6].htm"}, 5, 7},
        {"an archived entry by its bare name", {}, {"old/example[5].htm"}, 5, 6},
        {"other names are no page of this name",
         {"other[5].htm", "xexample[5].htm", "example[5].html", "example[05].htm", "example[5]].htm"}, {}, 5, 5},
        // A new page would otherwise open as the old page's copy.
        {"a complete copy left without its page", {"example[5].mhtml"}, {"Example[6].MHTML"}, 5, 7},
        {"other copies are no copy of this page", {"example[5].mht", "example[5].htm.part", "other[5].mhtml"}, {}, 5, 5},
    };
    // Each row gets its own TempRepository so no row sees another's files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRepository repo;
        const QString folder = repo.file(QStringLiteral("ClipDocs"));
        const QString archive = repo.file(QStringLiteral("snaparchives.zip"));
        QDir().mkpath(folder);
        // The archive is only built for rows that list archived names; the staging "old" subfolder
        // gives the path-prefixed entry a place.
        if (!c.inArchive.isEmpty()) {
            const QString staging = repo.file(QStringLiteral("staging"));
            QDir().mkpath(staging + QStringLiteral("/old"));
            for (const QString& name : c.inArchive)
                writeFile(staging + QLatin1Char('/') + name, "archived");
            ZipArchive(archive).freshen(staging, c.inArchive);
        }
        for (const QString& name : c.inFolder)
            writeFile(folder + QLatin1Char('/') + name, "kept");
        EXPECT_EQ(FirstFreePageNumber(folder, archive, "example", c.from), c.expected);
    }

    // An archive that cannot be read hides no number.
    TempRepository repo;
    // A file that is not a zip, and a page folder that was never created, leave the start value 1
    // as the answer.
    writeFile(repo.file(QStringLiteral("snaparchives.zip")), "no zip archive");
    EXPECT_EQ(FirstFreePageNumber(repo.file(QStringLiteral("ClipDocs")), repo.file(QStringLiteral("snaparchives.zip")),
                                  "example", 1),
              1);
}

} // namespace
} // namespace corvane::test
