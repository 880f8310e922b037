/*
 * Tests the browser window's pick list of stored pages: Find narrows the list to entries holding
 * all or any of the typed words; Show History opens the full list and closes it on a second press;
 * a double-click opens an entry's page from the page folder or brings it back from the archive.
 * Also covered are the reports for pages that are gone, and the exit step that archives page files
 * as two checkboxes say, including a damaged archive and a file that cannot be deleted. The
 * fixture's helpers act as a user would on the search field, the list and the archiving window.
 */
#include "BrowserTestSupport.h"

#include "browser/PickList.h"
#include "monitor/SMControlU.h"
#include "platform/Error.h"
#include "platform/ZipArchive.h"
#include "support/FileFaults.h"
#include "utilities/ArchivingU.h"
#include "utilities/URLutilitiesU.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace corvane;
using corvane::test::BrowserFixture;
using corvane::test::readFile;
using corvane::test::writeFile;

namespace {

// The exact message texts the tests expect to see shown.
const QString noHistory = QStringLiteral("There is no history to show");
const QString gone = QStringLiteral("File no longer available, even in archive");

class HistoryTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        pages = activateWithPageFolder();
        // The fixture's activation must have created the folder every test writes page files into.
        ASSERT_TRUE(QFileInfo(pages).isDir()) << "the first activation sets up the page folder";
    }

    QString page(const QString& name) const { return pages + QLatin1Char('/') + name; }
    QStringList pickList() const { return fmBrowser->lbPickList->lines(); }
    // Button 0 is All and button 1 is Any; the words and the choice are set before the Find
    // handler reads them.
    void find(const QString& words, bool all)
    {
        main().fldSearch->setText(words);
        main().rgAllAnyGroup->button(all ? 0 : 1)->setChecked(true);
        main().btnCutListClick(main().lblLimit);
    }
    // The entry must match exactly one line; otherwise the helper stops here and nothing is
    // selected.
    void select(const QString& entry)
    {
        const auto items = main().lbPickList->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << entry.toStdString();
        main().lbPickList->setCurrentItem(items.first());
    }
    // Calls the double-click handler directly; it acts on the current entry.
    void openSelected() { main().lbPickListDblClick(main().lbPickList); }
    // Moves the page files into the archive, as the exit does.
    void archivePages()
    {
        // After these two steps the page files are gone from the folder and kept only in the
        // archive.
        fmArchiving->btnLoadArchiveClick(nullptr);
        fmArchiving->btnEmptyRepositoryClick(nullptr);
    }

    QString pages;
};

// Mixed case tests sorting and lower-casing, a stray "]" after some times is kept as stored, and
// the words in parentheses are what the searches look for.
const QStringList entries{
    QStringLiteral("Alpha[1].htm *09:00:00],01/02/2026 (apple banana)"),
    QStringLiteral("beta[2].htm *10:00:00],01/02/2026 (banana)"),
    QStringLiteral("Gamma[3].htm *11:00:00,01/02/2026 ( cherry)"),
    QStringLiteral("delta[4].htm *12:00:00,02/02/2026"),
};

// Find keeps the entries it matches in lower case, so expected results are lower-cased copies.
QStringList lowered(QStringList list)
{
    for (QString& s : list)
        s = s.toLower();
    return list;
}

TEST_F(HistoryTest, FindNarrowsToAllOrAnyOfTheWords)
{
    struct Case {
        const char* name;
        const char* words;
        bool all;
        QStringList expected;
    };
    const QStringList low = lowered(entries);
    // The order the list shows without regard to case: Alpha, beta, delta, Gamma, with "delta"
    // before "Gamma".
    const QStringList listed{entries[0], entries[1], entries[3], entries[2]};
    // "Any" with an empty field empties the list, while "All" with no words leaves it as it was.
    // Brackets in "a[1]" are matched literally, so only "alpha[1]" matches. "02/02/2026 12:00"
    // needs both words, which only delta's entry holds.
    const Case cases[] = {
        {"all of two words", "apple banana", true, {low[0]}},
        {"any of two words", "apple banana", false, {low[0], low[1]}},
        {"all, a word nothing holds first", "zzz apple", true, {}},
        {"all, a word nothing holds last", "apple zzz", true, {}},
        {"any, a word nothing holds", "zzz", false, {}},
        {"any with an empty field", "", false, {}},
        {"all with an empty field leaves the list as it was", "", true, listed},
        {"all with blanks only", "    ", true, listed},
        {"capitals find any case", "BaNaNa", false, {low[0], low[1]}},
        {"repeated blanks and words", "  cherry   cherry  banana ", false, {low[0], low[1], low[2]}},
        {"brackets are plain characters", "a[1]", false, {low[0]}},
        {"time and date are searched too", "02/02/2026 12:00", true, {low[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main().lbPickList->setLines(entries);
        main().btnRefNarrowClick(nullptr);
        select(entries[0]);
        find(QString::fromUtf8(c.words), c.all);
        EXPECT_EQ(pickList(), c.expected);
        // Only a list that Find left unchanged keeps the selected entry.
        if (c.expected == listed) {
            EXPECT_EQ(main().lbPickList->selectedLine(), entries[0]) << "an unchanged list keeps its selection";
        }
        EXPECT_TRUE(shown(main().lbPickList)) << "Find opens the pick list, also when it found nothing";
        // The panel is 359 wide while the pick list is open and 100 once it closes.
        EXPECT_EQ(main().pnlRef->width(), 359);
    }
}

TEST_F(HistoryTest, FindNarrowsWhatIsListedAndHistoryBringsEverythingBack)
{
    for (const QString& entry : entries)
        storeSnapshot(entry.toStdString());
    main().btnHistoryClick(main().btnHistory);
    find(QStringLiteral("banana"), false);
    // The second Find narrows the list the first one left, so only Alpha's entry, now in lower
    // case, remains.
    find(QStringLiteral("apple"), true);
    EXPECT_EQ(pickList(), QStringList{entries[0].toLower()});

    // Enter in the search field runs Find.
    main().fldSearch->setText(QStringLiteral("zzz"));
    // A word no entry holds, so the list ends up empty.
    QTest::keyClick(main().fldSearch, Qt::Key_Return);
    EXPECT_TRUE(pickList().isEmpty());

    main().btnHistoryClick(main().btnHistory); // closes
    main().btnHistoryClick(main().btnHistory); // reloads every entry
    EXPECT_EQ(pickList(), (QStringList{entries[0], entries[1], entries[3], entries[2]}));
}

TEST_F(HistoryTest, ShowHistoryOpensTheFullListAndClosesItOnTheSecondPress)
{
    // Stored out of order: the list sorts them without regard to case.
    for (const QString& entry : {entries[3], entries[0], entries[2], entries[1]})
        storeSnapshot(entry.toStdString());
    // A leftover line that the history must replace.
    main().lbPickList->setLines({QStringLiteral("left over from a check")});
    main().btnRefNarrowClick(nullptr);

    main().btnHistoryClick(main().btnHistory);
    EXPECT_EQ(pickList(), (QStringList{entries[0], entries[1], entries[3], entries[2]}));
    EXPECT_TRUE(shown(main().lbPickList));
    EXPECT_TRUE(shown(main().fldSearch));
    EXPECT_TRUE(shown(main().lblLimit));
    EXPECT_EQ(main().pnlRef->width(), 359);
    // The browse panel is hidden while the pick list is open.
    EXPECT_FALSE(shown(main().pnlRegBrowse));

    main().btnHistoryClick(main().btnHistory);
    EXPECT_FALSE(shown(main().lbPickList));
    EXPECT_FALSE(shown(main().fldSearch));
    EXPECT_EQ(main().pnlRef->width(), 100);
    EXPECT_TRUE(main().fldURL->text().isEmpty());
    EXPECT_TRUE(shown(main().pnlRegBrowse)) << "shown at the close although the address field is empty";
    EXPECT_EQ(pickList().size(), 4) << "closing keeps the entries";
}

TEST_F(HistoryTest, AnEmptyHistorySaysSoAndLeavesTheListClosedAndEmpty)
{
    main().lbPickList->setLines({QStringLiteral("left over")});
    main().btnRefNarrowClick(nullptr);

    main().btnHistoryClick(main().btnHistory);
    // No history: the message is shown, the leftover line is cleared and the list stays closed.
    EXPECT_EQ(dialogs.takeMessages(), QStringList{noHistory});
    EXPECT_TRUE(pickList().isEmpty());
    EXPECT_FALSE(shown(main().lbPickList));
}

TEST_F(HistoryTest, DoubleClickOpensThePageFileInTheFolder)
{
    writeFile(page(QStringLiteral("example[12].htm")), "<html>12</html>\r\n");
    main().lbPickList->setLines({QStringLiteral("example[12].htm *09:00:00,01/02/2026")});
    main().btnRefWideClick(nullptr);
    select(QStringLiteral("example[12].htm *09:00:00,01/02/2026"));

    openSelected();
    // The address field and the browser both get the page file's full path in the folder.
    EXPECT_EQ(main().fldURL->text(), page(QStringLiteral("example[12].htm")));
    EXPECT_EQ(browser->navigated.value(browser->navigated.size() - 1), page(QStringLiteral("example[12].htm")));
    EXPECT_FALSE(shown(main().lbPickList)) << "opening the page closes the pick list";
    EXPECT_FALSE(shown(main().lblRightGrab));
    EXPECT_FALSE(shown(main().lblTopGrab)) << "a stored page is not offered for grabbing";
}

TEST_F(HistoryTest, DoubleClickBringsAnArchivedPageBackAndOpensIt)
{
    writeFile(page(QStringLiteral("a[1].htm")), "one");
    // a[12].htm begins with the chosen page's name "a[1", but it must stay in the archive.
    writeFile(page(QStringLiteral("a[12].htm")), "twelve");
    archivePages();
    ASSERT_FALSE(QFileInfo::exists(page(QStringLiteral("a[1].htm"))));

    main().lbPickList->setLines({QStringLiteral("a[1].htm *09:00:00,01/02/2026"),
                                 QStringLiteral("a[12].htm *09:00:00,01/02/2026")});
    select(QStringLiteral("a[1].htm *09:00:00,01/02/2026"));
    openSelected();

    EXPECT_EQ(readFile(page(QStringLiteral("a[1].htm"))), "one");
    EXPECT_FALSE(QFileInfo::exists(page(QStringLiteral("a[12].htm")))) << "only the chosen page comes back";
    EXPECT_EQ(browser->navigated.value(browser->navigated.size() - 1), page(QStringLiteral("a[1].htm")));
}

// Page names come from addresses ('http://host/a.b?c.d' gives "b?c"): opening
// such a page brings back that one file, not every archived page its name
// would match as a mask.
TEST_F(HistoryTest, DoubleClickBringsBackOnlyThePageNamedAlsoWhenItsNameHoldsWildcards)
{
    // Each name that holds a wildcard has neighbours it would match if read as a mask, as
    // "b?c[3].htm" would match "bxc[3].htm".
    const QStringList archived{QStringLiteral("b?c[3].htm"), QStringLiteral("bxc[3].htm"), QStringLiteral("b*[4].htm"),
                               QStringLiteral("bzz[4].htm"), QStringLiteral("b[4].htm")};
    for (const QString& name : archived)
        writeFile(page(name), name.toUtf8());
    archivePages();
    ASSERT_TRUE(QDir(pages).entryList(QDir::Files).isEmpty());

    for (const QString& name : {QStringLiteral("b?c[3].htm"), QStringLiteral("b*[4].htm")}) {
        SCOPED_TRACE(name.toStdString());
        const QString entry = name + QStringLiteral(" *09:00:00,01/02/2026");
        main().lbPickList->setLines({entry});
        select(entry);
        openSelected();

        // Only the chosen file is in the folder, with its own contents.
        EXPECT_EQ(QDir(pages).entryList(QDir::Files), QStringList{name});
        EXPECT_EQ(readFile(page(name)), name.toUtf8());
        EXPECT_EQ(browser->navigated.value(browser->navigated.size() - 1), page(name));
        // Empties the folder again for the next name.
        QFile::remove(page(name));
    }
}

TEST_F(HistoryTest, AnEntryLowerCasedByFindStillOpensItsPage)
{
    for (const bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archived" : "in the folder");
        // In the second pass the file is written again and then archived, so it is opened from the
        // archive.
        writeFile(page(QStringLiteral("Example[12].htm")), "capital");
        if (archived)
            archivePages();
        main().lbPickList->setLines({QStringLiteral("Example[12].htm *09:00:00,01/02/2026 (News)")});
        find(QStringLiteral("news"), true);
        // Find lower-cases the whole entry, including its page file name.
        ASSERT_EQ(pickList(), QStringList{QStringLiteral("example[12].htm *09:00:00,01/02/2026 (news)")});

        select(pickList().first());
        openSelected();
        EXPECT_EQ(main().fldURL->text(), page(QStringLiteral("Example[12].htm")));
        EXPECT_EQ(browser->navigated.value(browser->navigated.size() - 1), page(QStringLiteral("Example[12].htm")));
        // The page is opened under its stored, capitalised name; no lower-cased copy is created.
        EXPECT_EQ(QDir(pages).entryList(QDir::Files), QStringList{QStringLiteral("Example[12].htm")});
    }
}

TEST_F(HistoryTest, APageGoneFromFolderAndArchiveIsReported)
{
    writeFile(page(QStringLiteral("other[5].htm")), "other");
    // other[5].htm is now only in the archive.
    archivePages();
    const qsizetype navigations = browser->navigated.size();

    struct Case {
        const char* name;
        QString entry; // empty: nothing selected
        QString path;
    };
    const Case cases[] = {
        {"missing page", QStringLiteral("missing[7].htm *09:00:00,01/02/2026"), page(QStringLiteral("missing[7].htm"))},
        {"no selection", QString(), pages + QLatin1Char('/')},
        {"entry without a blank and an asterisk", QStringLiteral("other[5].htm"), pages + QLatin1Char('/')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no entry given, a line is listed but never selected.
        main().lbPickList->setLines({c.entry.isEmpty() ? QStringLiteral("x *y") : c.entry});
        if (!c.entry.isEmpty())
            select(c.entry);
        openSelected();
        EXPECT_EQ(dialogs.takeMessages(), QStringList{gone});
        EXPECT_EQ(main().fldURL->text(), c.path) << "the address field keeps the missing file's path";
        EXPECT_EQ(browser->navigated.size(), navigations) << "the browser keeps its page";
        EXPECT_FALSE(shown(main().lblRightGrab));
        // other[5].htm stays in the archive even when the entry names it.
        EXPECT_FALSE(QFileInfo::exists(page(QStringLiteral("other[5].htm"))));
    }
}

TEST_F(HistoryTest, ADoubleClickOnTheShownListOpensTheEntryUnderThePointer)
{
    writeFile(page(QStringLiteral("example[12].htm")), "<html>12</html>\r\n");
    storeSnapshot("example[12].htm *09:00:00,01/02/2026");
    // The window must be shown so that real mouse events reach the list.
    main().show();
    main().btnHistoryClick(main().btnHistory);
    PickList* list = main().lbPickList;
    ASSERT_TRUE(list->isVisible());

    // The middle of the first entry, so the click selects it and the double-click opens it.
    const QPoint onEntry = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onEntry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onEntry);
    EXPECT_EQ(browser->navigated.value(browser->navigated.size() - 1), page(QStringLiteral("example[12].htm")));
}

// The exit step: with "Grab Changes" checked the page files go into the
// archive, and leave the page folder unless they are kept for Sablenote.
TEST_F(HistoryTest, ExitArchivesThePagesAsTheTwoCheckBoxesSay)
{
    struct Case {
        const char* name;
        bool grabChanges;
        bool sendToSablenote;
        bool archived;
        bool kept;
    };
    // The archive is written only with Grab Changes checked, and the page files stay in the folder
    // unless the send-to option keeps them or no archive is made.
    const Case cases[] = {
        {"grab changes", true, false, true, false},
        {"grab changes, pages for Sablenote", true, true, true, true},
        {"no grab changes", false, false, false, true},
        {"no grab changes, pages for Sablenote", false, true, false, true},
    };
    const QString zip = repo->repository() + QStringLiteral("/snaparchives.zip");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(zip);
        writeFile(page(QStringLiteral("a[1].htm")), "one");
        // Not a page file, so the exit neither archives nor deletes it.
        writeFile(page(QStringLiteral("notes.txt")), "not a page");
        fmControl->cbGrabChanges->setChecked(c.grabChanges);
        fmURLUtilities->cbSendToSablenote->setChecked(c.sendToSablenote);

        // Calls the exit handler with the Close All button as its sender.
        main().btnExitClick(main().btnCloseAll);

        EXPECT_EQ(QFileInfo::exists(zip), c.archived);
        if (c.archived) {
            EXPECT_EQ(ZipArchive(zip).entryNames(), QStringList{QStringLiteral("a[1].htm")});
        }
        EXPECT_EQ(QFileInfo::exists(page(QStringLiteral("a[1].htm"))), c.kept);
        EXPECT_TRUE(QFileInfo::exists(page(QStringLiteral("notes.txt"))));
    }
}

TEST_F(HistoryTest, ADamagedArchiveStopsTheExitAndKeepsEveryPage)
{
    const QString zip = repo->repository() + QStringLiteral("/snaparchives.zip");
    // An archive file that starts like a zip file but is cut short.
    writeFile(zip, "PK\x03\x04 cut short");
    writeFile(page(QStringLiteral("a[1].htm")), "one");
    fmControl->cbGrabChanges->setChecked(true);
    main().show();

    // A real click, so the window's closing depends on what the exit step does.
    main().btnCloseAll->click();

    const QStringList errors = dialogs.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(zip)) << errors.first().toStdString();
    EXPECT_TRUE(main().isVisible()) << "the program stays open";
    // The damaged archive is not rewritten, and the page is not deleted.
    EXPECT_EQ(readFile(zip), QByteArray("PK\x03\x04 cut short"));
    EXPECT_EQ(readFile(page(QStringLiteral("a[1].htm"))), "one");
}

// The pages are safe in the archive: one that cannot be deleted afterwards is
// reported, and the program ends all the same.
TEST_F(HistoryTest, APageThatCannotBeDeletedAtExitIsReportedAndTheProgramEnds)
{
    writeFile(page(QStringLiteral("a[1].htm")), "one");
    writeFile(page(QStringLiteral("stuck[2].htm")), "two");
    fmControl->cbGrabChanges->setChecked(true);
    fmURLUtilities->cbSendToSablenote->setChecked(false);
    main().show();
    {
        // The file is made undeletable only until this block ends, which is just after the exit
        // click.
        const test::Undeletable stuck(page(QStringLiteral("stuck[2].htm")));
        ASSERT_TRUE(stuck.made()) << "the file system must allow an immutable file (ext4, xfs, btrfs)";
        main().btnCloseAll->click();
    }

    const QStringList errors = dialogs.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("stuck[2].htm"))) << errors.first().toStdString();
    // The single error names the stuck file, and the window still closes.
    EXPECT_FALSE(main().isVisible()) << "the exit goes on";
    EXPECT_FALSE(QFileInfo::exists(page(QStringLiteral("a[1].htm"))));
    QStringList names = ZipArchive(repo->repository() + QStringLiteral("/snaparchives.zip")).entryNames();
    names.sort();
    // Both pages are in the archive, the undeletable one included, so nothing is lost.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a[1].htm"), QStringLiteral("stuck[2].htm")}));
}

} // namespace
