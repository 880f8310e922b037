// Stored pages in the browser: a grab keeps the page as the browser shows it
// (its complete copy) beside the page file; opening the page shows that copy,
// or else the page file with the address it came from as its base; a copy
// that fails never costs the page.

#include "BrowserTestSupport.h"

#include "browser/PickList.h"
#include "capture/ScrapmillU.h"
#include "monitor/SMControlU.h"
#include "platform/Catalog.h"
#include "platform/Guard.h"
#include "platform/ZipArchive.h"
#include "support/ZipBuilder.h"
#include "utilities/ArchivingU.h"
#include "utilities/URLutilitiesU.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <functional>

using namespace corvane;
using corvane::test::BrowserFixture;
using corvane::test::FakeWebBrowser;
using corvane::test::readFile;
using corvane::test::writeFile;

namespace {

// Grabs of this address are served by the fake HTTP client and leave page files named
// harbour[n].htm, as the expectations below show.
const QString Harbour = QStringLiteral("http://www.harbour.example/news/today.html");

class StoredPageTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // Every helper builds paths from pages, so it must hold the page folder before any case
        // runs.
        pages = activateWithPageFolder();
    }

    // page("a[1].htm") gives pages + "/a[1].htm". The tests compare this exact string with the
    // paths the fake browser records, so the '/' form matters.
    QString page(const QString& name) const { return pages + QLatin1Char('/') + name; }
    // Everything in the page folder, hidden files included.
    QStringList pageFolder() const
    {
        // Hidden and System are included so that dot-named leftovers such as ".copy-0123.part" are
        // listed too. Sorting by name lets the tests compare whole lists.
        return QDir(pages).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    void catalogue(const QString& name, const QString& address)
    {
        // Gives the page file an address in the catalog: one record with the current time and a
        // fixed title.
        catalog->store({MakePageRecord(name, address, QDateTime::currentDateTime(), "<title>T</title>")});
    }
    void noteInClips(const QString& name, const QString& address)
    {
        // Records a second source for a page's address: one clips row with the address in url and
        // the full page path in clipfile. post commits the row.
        Table clips(tables::clips());
        clips.open();
        clips.insert();
        clips.setField(QStringLiteral("url"), address.toStdString());
        clips.setField(QStringLiteral("clipfile"), page(name).toStdString());
        clips.post();
    }
    void openEntry(const QString& entry)
    {
        // Replaces the pick list with this one entry and makes row 0 current, since the
        // double-click handler works on the current row. It then calls the handler as a double
        // click would.
        main().lbPickList->setLines({entry});
        main().lbPickList->setCurrentRow(0);
        main().lbPickListDblClick(main().lbPickList);
    }
    void grab(const QString& address)
    {
        // The grab click works on the address the fake browser shows, so that address is set
        // first.
        browser->location = address;
        main().btnPageGrabClick(main().lblRightGrab);
    }
    void archivePages()
    {
        // Loading the archive and then emptying the repository moves the page folder's files into
        // snaparchives.zip. Case 5 then expects opening to bring them back.
        fmArchiving->btnLoadArchiveClick(nullptr);
        fmArchiving->btnEmptyRepositoryClick(nullptr);
    }

    // The page folder's path, set in SetUp.
    QString pages;
};

TEST_F(StoredPageTest, AStoredPageOpensAsItsCompleteCopyElseWithTheAddressItCameFrom)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString entry;
        QString pageFile;     // as it is named in the folder
        // An empty completeCopy means no copy is expected, and opened.completeCopy must then be
        // empty too.
        QString completeCopy; // empty: none
        QString address;      // the base address handed over without a copy
    };
    const QString catalogued = QStringLiteral("http://catalogued.example/a/page.html");
    const QString first = QStringLiteral("http://first.example/b/");
    // The cases run in sequence in one folder and one archive. Each uses its own bracket number so
    // files from earlier cases cannot match.
    const Case cases[] = {
        {"a complete copy beside the page file",
         [this] {
             writeFile(page(QStringLiteral("copy[1].htm")), "<p>page</p>");
             writeFile(page(QStringLiteral("copy[1].mhtml")), "copy");
             catalogue(QStringLiteral("copy[1].htm"), QStringLiteral("http://copy.example/"));
         },
         QStringLiteral("copy[1].htm *09:00:00,01/02/2026"), QStringLiteral("copy[1].htm"), QStringLiteral("copy[1].mhtml"),
         QString()},
        {"no copy, the address from the catalog",
         [&] {
             writeFile(page(QStringLiteral("cat[2].htm")), "<p>page</p>");
             catalogue(QStringLiteral("cat[2].htm"), catalogued);
             // The clips row holds a stale address, so this case shows that the catalog's address
             // wins over Clips.DAT.
             noteInClips(QStringLiteral("cat[2].htm"), QStringLiteral("http://stale.example/"));
         },
         QStringLiteral("cat[2].htm *09:00:00,01/02/2026"), QStringLiteral("cat[2].htm"), QString(), catalogued},
        {"no copy, the address from Clips.DAT for a page the catalog has not reached",
         [&] {
             writeFile(page(QStringLiteral("Old[3].htm")), "<p>page</p>");
             // Old[3].htm is only in the clips table, and with a capital O. The entry below is
             // lower case, so the opener must find the file regardless of case.
             noteInClips(QStringLiteral("Old[3].htm"), first);
         },
         QStringLiteral("old[3].htm *09:00:00,01/02/2026"), QStringLiteral("Old[3].htm"), QString(), first},
        {"no copy and no address known",
         [this] { writeFile(page(QStringLiteral("bare[4].htm")), "<p>page</p>"); },
         QStringLiteral("bare[4].htm *09:00:00,01/02/2026"), QStringLiteral("bare[4].htm"), QString(), QString()},
        {"page and copy brought back from the archive, the copy by the page's own case",
         [this] {
             writeFile(page(QStringLiteral("Arch[5].htm")), "<p>page</p>");
             writeFile(page(QStringLiteral("Arch[5].mhtml")), "copy");
             // Both files go into the archive. The entry carries a " (found by find)" tail, and
             // the copy must come back under the page's own case, Arch[5].mhtml.
             archivePages();
         },
         QStringLiteral("arch[5].htm *09:00:00,01/02/2026 (found by find)"), QStringLiteral("Arch[5].htm"),
         QStringLiteral("Arch[5].mhtml"), QString()},
        {"a page from an archive without copies",
         [&] {
             // Rewrites the archive with only a page file in it. No copy exists, so the catalog's
             // address is handed over as the base.
             test::writeZip(repo->file(QStringLiteral("snaparchives.zip")), {{"older[6].htm", "<p>old</p>"}});
             catalogue(QStringLiteral("older[6].htm"), catalogued);
         },
         QStringLiteral("older[6].htm *09:00:00,01/02/2026"), QStringLiteral("older[6].htm"), QString(), catalogued},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        openEntry(c.entry);

        ASSERT_FALSE(browser->storedPages.isEmpty());
        // takeLast removes this case's record, so the next case's ASSERT sees only what its own
        // open adds.
        const FakeWebBrowser::StoredPage opened = browser->storedPages.takeLast();
        EXPECT_EQ(opened.pageFile, page(c.pageFile));
        EXPECT_EQ(opened.completeCopy, c.completeCopy.isEmpty() ? QString() : page(c.completeCopy));
        EXPECT_EQ(opened.address, c.address);
        EXPECT_EQ(main().fldURL->text(), page(c.pageFile)) << "the address field shows the page file";
        // Simulates the browser finishing the load of the page file. The grab labels must stay
        // hidden after it.
        browser->complete(QUrl::fromLocalFile(page(c.pageFile)).toString());
        EXPECT_FALSE(shown(main().lblRightGrab));
        EXPECT_FALSE(shown(main().lblTopGrab)) << "a stored page is never offered for a grab";
    }
}

TEST_F(StoredPageTest, OnlyPageFilesOfThePageFolderOpenAsStoredPages)
{
    writeFile(page(QStringLiteral("here[1].htm")), "<p>page</p>");
    writeFile(page(QStringLiteral("here[1].mhtml")), "copy");
    // A file in the page folder that is not a page file must not open as a stored page.
    writeFile(page(QStringLiteral("notes.txt")), "not a page");
    // A page-named file outside the page folder must not open as a stored page either.
    const QString outside = repo->file(QStringLiteral("elsewhere[1].htm"));
    writeFile(outside, "<p>not in the page folder</p>");

    // Opening the page file's own file URL counts as opening a stored page, with its copy found
    // beside it.
    openAddress(QUrl::fromLocalFile(page(QStringLiteral("here[1].htm"))).toString());
    ASSERT_EQ(browser->storedPages.size(), 1) << "the page file's address, as the recent addresses hold it";
    EXPECT_EQ(browser->storedPages.first().completeCopy, page(QStringLiteral("here[1].mhtml")));

    // A web address, a non-page file and a file outside the folder are each navigated as plain
    // addresses, and the count stays at one.
    for (const QString& address : {Harbour, page(QStringLiteral("notes.txt")), outside}) {
        SCOPED_TRACE(address.toStdString());
        openAddress(address);
        EXPECT_EQ(browser->navigated.last(), address);
        EXPECT_EQ(browser->storedPages.size(), 1);
    }
}

TEST_F(StoredPageTest, AGrabKeepsThePageAsTheBrowserShowsItBesideThePageFile)
{
    http.setPage(Harbour, "<html><body>Harbour news</body></html>");
    // A copy a crash cut short, left by an earlier run.
    writeFile(page(QStringLiteral(".copy-0123.part")), "half a copy");
    grab(Harbour);

    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("harbour[2].htm"), QStringLiteral("harbour[2].mhtml")}))
        << "nothing else is left in the page folder, nor anything an earlier grab left";
    // The page file is the fetched body with a CRLF appended.
    EXPECT_EQ(readFile(page(QStringLiteral("harbour[2].htm"))), "<html><body>Harbour news</body></html>\r\n");
    EXPECT_EQ(readFile(page(QStringLiteral("harbour[2].mhtml"))), browser->saveBytes);
    ASSERT_EQ(browser->saved.size(), 1);
    // The browser's save was written inside the page folder itself, so finishing the copy needs
    // only a rename in the same folder.
    EXPECT_EQ(QFileInfo(browser->saved.first()).absolutePath(), pages) << "written where a rename finishes it";
    EXPECT_TRUE(main().lbPickList->lines().last().startsWith(QStringLiteral("harbour[2].htm *")));

    // The exit moves both into the archive, and opening the entry brings both back.
    fmControl->cbGrabChanges->setChecked(true);
    fmURLUtilities->cbSendToSablenote->setChecked(false);
    main().btnExitClick(main().btnCloseAll);
    EXPECT_TRUE(pageFolder().isEmpty());
    QStringList archived = ZipArchive(repo->file(QStringLiteral("snaparchives.zip"))).entryNames();
    archived.sort();
    EXPECT_EQ(archived, (QStringList{QStringLiteral("harbour[2].htm"), QStringLiteral("harbour[2].mhtml")}));

    // Opening the grabbed entry after the exit restores the copy into the page folder from the
    // archive.
    openEntry(main().lbPickList->lines().last());
    ASSERT_FALSE(browser->storedPages.isEmpty());
    EXPECT_EQ(browser->storedPages.last().completeCopy, page(QStringLiteral("harbour[2].mhtml")));
}

// The page file is what a grab is for: a copy the browser fails to write, or
// takes too long over, is given up, the user is told, and the grab ends as
// ever with its page saved and listed.
TEST_F(StoredPageTest, ACopyThatFailsOrHangsNeverCostsThePage)
{
    struct Case {
        const char* name;
        FakeWebBrowser::Save save;
        QString told;
    };
    const Case cases[] = {
        {"the browser cannot write it", FakeWebBrowser::Save::Fails, QStringLiteral("(the disk is full)")},
        {"the browser never finishes", FakeWebBrowser::Save::Hangs, QStringLiteral("after 0.3 seconds")},
    };
    // A 300 ms wait, which the message reports as "after 0.3 seconds".
    main().completeCopyWaitMs = 300;
    http.setPage(Harbour, "<html><body>Harbour news</body></html>");
    // The expected names step by two per grab here: harbour[2], then harbour[4].
    int number = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser->save = c.save;
        // Only a hanging save is cancelled, so the count rises by 1 for Hangs and by 0 for Fails.
        const int cancelled = browser->cancelledSaves;
        grab(Harbour);

        const QString name = QStringLiteral("harbour[%1].htm").arg(number);
        EXPECT_TRUE(pageFolder().contains(name));
        EXPECT_EQ(readFile(page(name)), "<html><body>Harbour news</body></html>\r\n");
        EXPECT_FALSE(pageFolder().contains(QStringLiteral("harbour[%1].mhtml").arg(number)));
        for (const QString& file : pageFolder())
            EXPECT_FALSE(file.startsWith(QLatin1Char('.'))) << "a copy given up is removed: " << file.toStdString();
        EXPECT_TRUE(main().lbPickList->lines().last().startsWith(name + QStringLiteral(" *")));
        // The grab ends as usual, with its checkbox cleared, even though the copy failed.
        EXPECT_FALSE(main().cbPageGrab->isChecked());
        EXPECT_EQ(browser->cancelledSaves - cancelled, c.save == FakeWebBrowser::Save::Hangs ? 1 : 0);

        // Exactly one message: the fixed opening text plus the case's reason, either the browser's
        // error or the time waited.
        const QStringList told = dialogs.takeMessages();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().startsWith(QStringLiteral("The page is saved, but not its complete copy")));
        EXPECT_TRUE(told.first().contains(c.told)) << told.first().toStdString();
        number += 2;
    }
}

TEST_F(StoredPageTest, AGrabThatSavesNoPageKeepsNoCopy)
{
    const QString failing = QStringLiteral("http://www.gone.example/");
    // One fetch fails outright. The other returns a body that reads as a server's refusal, and the
    // grab rejects it.
    http.setFailure(failing, QStringLiteral("Could not fetch %1: the server went away.").arg(failing));
    const QString refused = QStringLiteral("http://www.refused.example/");
    http.setPage(refused, "<p>Your browser sent a message this server could not understand.</p>");

    // guarded runs the failing grab so that its failure surfaces as the single error dialog
    // counted next.
    guarded([&] { grab(failing); })();
    EXPECT_EQ(dialogs.takeErrors().size(), 1);
    grab(refused);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("URL is currently not valid")});

    // The browser was asked to save in both grabs, yet no page, copy or partial file is left in
    // the folder.
    EXPECT_EQ(browser->saved.size(), 2);
    EXPECT_TRUE(pageFolder().isEmpty()) << pageFolder().join(QLatin1Char(' ')).toStdString();
}

} // namespace
