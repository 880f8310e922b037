/*
 * Tests the page catalog through the browser window. Each captured page gets a record with its
 * address, title, readable text, save time and size. Page-text searches list the pick-list entries
 * of matching pages, including pages kept only in the archive, and each entry's tooltip describes
 * its page. A background cataloguing job fills the catalog of an older repository, carries on
 * after an interrupted run, rebuilds a damaged catalog file and drops records of pages stored
 * nowhere. CatalogWindowTest keeps the page folder path and drives the search field and its choice
 * buttons; OldRepositoryTest adds six old page files and a Clips row before each test.
 */
#include "BrowserTestSupport.h"

#include "browser/PickList.h"
#include "capture/ScrapmillU.h"
#include "monitor/SMControlU.h"
#include "support/GatedCatalog.h"
#include "utilities/ArchivingU.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace corvane;
using corvane::test::BrowserFixture;
using corvane::test::GatedCatalog;
using corvane::test::writeFile;

namespace {

// Index in rgAllAnyGroup of the button that searches the pages' text; button 1, used further down,
// searches the entries themselves (Any).
constexpr int PageTextChoice = 2;

class CatalogWindowTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // The page folder path, kept so tests can build full file paths from an entry's page file
        // name.
        pages = activateWithPageFolder();
    }

    // Does what a user does for a page-text search: the words and the choice are set before the
    // Find handler runs, because the handler reads both.
    void findText(const QString& words)
    {
        main().fldSearch->setText(words);
        main().rgAllAnyGroup->button(PageTextChoice)->setChecked(true);
        main().btnCutListClick(main().lblLimit);
    }

    // The pick list's lines in the order the list shows them.
    QStringList pickList() const { return fmBrowser->lbPickList->lines(); }

    QString pages;
};

TEST_F(CatalogWindowTest, ASavedPageIsCataloguedWithTitleAddressAndReadableText)
{
    const QString address = QStringLiteral("http://www.bistro.example/menu");
    // Latin-1 bytes, no declared charset: read as browsers read such a page.
    const std::string source = "<html><head><title>Le Caf\xE9</title><script>var hidden = 'code';</script>"
                               "<style>p { color: red }</style></head>"
                               "<body><h1>Cr\xE8me br\xFBl\xE9" "e</h1><p>Open daily</p></body></html>";
    // EntryPageFile turns the pick-list entry returned by capture into the page file name the
    // catalog is keyed by.
    const QString entry = capture(address, source);
    const QString file = EntryPageFile(entry);

    const auto record = catalog->pageText(file);
    ASSERT_TRUE(record) << file.toStdString();
    EXPECT_EQ(record->address, address);
    EXPECT_EQ(record->title, QStringLiteral("Le Caf\u00E9"));
    // Script and style contents are left out, and the heading and paragraph become separate lines
    // joined by a newline.
    EXPECT_EQ(record->text, QStringLiteral("Cr\u00E8me br\u00FBl\u00E9e\nOpen daily"));
    EXPECT_EQ(record->saved, clock.moment);
    // For example, a 10-byte source gives a 12-byte page file.
    EXPECT_EQ(record->sourceSize, qint64(source.size() + 2)) << "the page file holds the source and CR LF";
}

TEST_F(CatalogWindowTest, ACatalogThatCannotBeWrittenNeverFailsTheSave)
{
    // Something that is no file stands where the catalog would be.
    ASSERT_TRUE(QDir().mkpath(repo->file(SqliteCatalog::FileName)));
    const QString entry = capture(QStringLiteral("http://www.news.example/"), "<p>today</p>");

    EXPECT_TRUE(QFileInfo::exists(pages + QLatin1Char('/') + EntryPageFile(entry))) << "the page file is saved";
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // Lets queued events run so the status label can take up the failure report.
    QTest::qWait(0);
    EXPECT_TRUE(shown(main().lblCatalog));
    EXPECT_TRUE(main().lblCatalog->text().contains(EntryPageFile(entry))) << main().lblCatalog->text().toStdString();
}

TEST_F(CatalogWindowTest, PageTextListsTheEntriesOfMatchingPagesAlsoThoseOnlyInTheArchive)
{
    const QString kept = capture(QStringLiteral("http://www.garden.example/roses"),
                                 "<title>Roses</title><p>Prune the climbing roses in late winter</p>");
    const QString archived = capture(QStringLiteral("http://www.garden.example/tulips"),
                                     "<title>Tulips</title><p>Plant tulip bulbs before winter frost</p>");
    // Holds "winter" but no "garden", so it shows below that a search needs every word.
    capture(QStringLiteral("http://www.kitchen.example/soup"), "<title>Soup</title><p>A winter soup</p>");
    // The tulip page leaves the folder for the archive, as at exit.
    fmArchiving->btnLoadArchiveClick(nullptr);
    QFile::remove(pages + QLatin1Char('/') + EntryPageFile(archived));
    fmArchiving->btnLoadArchiveClick(nullptr);

    struct Case {
        const char* typed;
        QStringList entries;
    };
    // "garden" appears only in the two addresses, so the first case shows that the address is
    // searched along with the text. The quoted phrase needs adjacent words, "tul*" matches by
    // prefix, and no page holds both "roses" and "tulips".
    for (const Case& c : {Case{"garden WINTER", {kept, archived}},
                          Case{"\"climbing roses\"", {kept}},
                          Case{"tul*", {archived}},
                          Case{"roses tulips", {}}}) {
        SCOPED_TRACE(c.typed);
        findText(QString::fromUtf8(c.typed));
        QStringList expected = c.entries;
        // Sorted the way PickList orders its lines, so the comparison does not depend on capture
        // order.
        std::sort(expected.begin(), expected.end(), PickList::lessThan);
        EXPECT_EQ(pickList(), expected) << "the entries as stored, not lower-cased";
        EXPECT_TRUE(shown(main().lbPickList));
    }

    // Only the archived tulip page holds "frost", so opening the single match must restore its
    // file from the archive.
    findText(QStringLiteral("frost"));
    ASSERT_EQ(pickList(), QStringList{archived});
    main().lbPickList->setCurrentRow(0);
    main().lbPickListDblClick(main().lbPickList);
    const QString path = pages + QLatin1Char('/') + EntryPageFile(archived);
    EXPECT_TRUE(QFileInfo::exists(path)) << "brought back from the archive";
    EXPECT_EQ(browser->navigated.last(), path);
}

TEST_F(CatalogWindowTest, WithNoMatchTheListSaysSoAndAllAndAnyStayAsTheyWere)
{
    const QString entry = capture(QStringLiteral("http://www.garden.example/"), "<p>roses</p>");

    findText(QStringLiteral("orchids"));
    EXPECT_EQ(main().lbPickList->count(), 0);
    EXPECT_TRUE(shown(main().lbPickList)) << "the list stays open";
    EXPECT_EQ(main().lbPickList->emptyText(), QStringLiteral("No stored page holds these words."));

    // Blanks and parentheses leave no words to look for, so the list prompts for words instead of
    // reporting no match.
    findText(QStringLiteral("  ( ) "));
    EXPECT_EQ(main().lbPickList->emptyText(), QStringLiteral("Type words to look for in the text of the stored pages."));

    // Any narrows the entries in the list by their own text, as always; the
    // note goes with the first change of the entries.
    main().btnHistoryClick(main().btnHistory);
    // The list is still open from the last search, so the first press closes it and the second
    // reopens it with the whole history.
    main().btnHistoryClick(main().btnHistory);
    EXPECT_EQ(pickList(), QStringList{entry});
    EXPECT_TRUE(main().lbPickList->emptyText().isEmpty());
    main().fldSearch->setText(QStringLiteral("ROSES"));
    // Button 1 is Any, which matches the typed words against the entry lines, not against the
    // catalogued text.
    main().rgAllAnyGroup->button(1)->setChecked(true);
    main().btnCutListClick(main().lblLimit);
    EXPECT_TRUE(pickList().isEmpty()) << "Any searches the entries, not the pages' text";
    EXPECT_TRUE(main().lbPickList->emptyText().isEmpty()) << "an empty Any result stays blank, as described";
}

TEST_F(CatalogWindowTest, EachEntrysTooltipSaysTitleAddressAndTimeSaved)
{
    const QString entry = capture(QStringLiteral("http://www.garden.example/roses"), "<title>Roses</title><p>x</p>");
    // A history entry whose page was never captured, so the catalog has no record for it.
    const QString stranger = QStringLiteral("old[1].htm *08:00:00,01/01/2026");
    storeSnapshot(stranger.toStdString());
    main().btnHistoryClick(main().btnHistory);

    const auto tip = [this](const QString& line) {
        const auto items = main().lbPickList->findItems(line, Qt::MatchFixedString);
        return items.isEmpty() ? QString() : items.first()->data(Qt::ToolTipRole).toString();
    };
    // The title, the address and the fixture clock's moment, in day/month/year order, on separate
    // lines.
    EXPECT_EQ(tip(entry), QStringLiteral("Roses\nhttp://www.garden.example/roses\nSaved 14/03/2026 09:26:53"));
    EXPECT_EQ(tip(stranger), QStringLiteral("old[1].htm is not in the page catalog yet"));
    // Find lower-cases the entries it keeps; the tooltip still finds its page.
    main().fldSearch->setText(QStringLiteral("garden"));
    main().rgAllAnyGroup->button(1)->setChecked(true);
    main().btnCutListClick(main().lblLimit);
    // The Any search lower-cases the kept entry, yet its tooltip must still find the record stored
    // under the original name.
    EXPECT_EQ(tip(entry.toLower()), tip(entry));
}

// An old repository: page files and an archive, no catalog yet.
class OldRepositoryTest : public CatalogWindowTest {
protected:
    // Leaves six page files named old[1] to old[6] with no catalog records: 1 to 3 in the folder
    // and the archive, 4 to 6 only in the archive.
    void SetUp() override
    {
        CatalogWindowTest::SetUp();
        for (int i = 1; i <= 6; ++i) {
            const QString name = QStringLiteral("old[%1].htm").arg(i);
            writeFile(pages + QLatin1Char('/') + name,
                      QStringLiteral("<title>Old %1</title><p>harvest notes number%1</p>").arg(i).toUtf8());
            names << name;
        }
        // Three of them only in the archive.
        fmArchiving->btnLoadArchiveClick(nullptr);
        for (int i = 4; i <= 6; ++i)
            QFile::remove(pages + QStringLiteral("/old[%1].htm").arg(i));
        // Clips.DAT knows the first page of one address.
        Table clips(tables::clips());
        clips.open();
        clips.insert();
        clips.setField(QStringLiteral("url"), "http://www.farm.example/");
        clips.setField(QStringLiteral("id"), 5);
        clips.setField(QStringLiteral("clipfile"), (pages + QStringLiteral("/old[5].htm")).toStdString());
        clips.post();
    }

    // The background work over a catalog whose stores wait for the test.
    void startGated()
    {
        // GatedCatalog holds back each store until the test lets it pass, so the job can be
        // stopped at a known point.
        gated = std::make_unique<GatedCatalog>(*catalog);
        background = std::make_unique<Cataloguing>(*gated, repo->repository());
        // One page per store, so each store the gate lets through adds exactly one page to the
        // catalog.
        background->batchPages = 1;
        background->onStatus = [] { fmBrowser->showCatalogStatus(); };
        // Points the windows at this job, so their status label and page-text search report its
        // progress.
        context->cataloguing = background.get();
        background->start();
    }
    void TearDown() override
    {
        // Opens the gate first, so a worker blocked on a store can finish before the job is
        // destroyed.
        if (gated)
            gated->open();
        // The windows go after this, and let go of the catalog they were given.
        context->cataloguing = cataloguing.get();
        // The job is destroyed before the gated catalog it writes through.
        background.reset();
        gated.reset();
        CatalogWindowTest::TearDown();
    }

    QStringList names;
    std::unique_ptr<GatedCatalog> gated;
    std::unique_ptr<Cataloguing> background;
};

TEST_F(OldRepositoryTest, PagesAreCataloguedInTheBackgroundWhileTheWindowWorks)
{
    startGated();
    // With the gate closed no page is stored, so the status stays at 0 of the 6 old pages.
    ASSERT_TRUE(QTest::qWaitFor([this] { return main().lblCatalog->text().contains(QStringLiteral("0 of 6")); }, 10000))
        << main().lblCatalog->text().toStdString();
    EXPECT_TRUE(shown(main().lblCatalog));

    // While the work waits, the window answers: the history, a page-text
    // search that can only tell that the catalog is not ready.
    storeSnapshot("old[2].htm *10:00:00,01/01/2026");
    main().btnHistoryClick(main().btnHistory);
    EXPECT_EQ(pickList(), QStringList{QStringLiteral("old[2].htm *10:00:00,01/01/2026")});
    findText(QStringLiteral("harvest"));
    EXPECT_TRUE(main().lbPickList->emptyText().contains(QStringLiteral("still being built")))
        << main().lbPickList->emptyText().toStdString();

    gated->open();
    // Opening the gate lets every remaining store through; the wait ends when the job has
    // finished.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !background->running(); }, 20000));
    QTest::qWait(0);
    EXPECT_FALSE(shown(main().lblCatalog)) << "nothing left to tell";
    QStringList catalogued = catalog->fileNames();
    catalogued.sort();
    EXPECT_EQ(catalogued, names);
    // The address of a page kept only in the archive comes from the Clips row added in SetUp.
    EXPECT_EQ(catalog->record(QStringLiteral("old[5].htm"))->address, QStringLiteral("http://www.farm.example/"))
        << "from Clips.DAT, for a page only in the archive";
    // No Clips row names old[4].htm, so its record has no address.
    EXPECT_TRUE(catalog->record(QStringLiteral("old[4].htm"))->address.isEmpty());
    // The text of old[6] is read from its archived copy, since its file is no longer in the
    // folder.
    EXPECT_EQ(catalog->pageText(QStringLiteral("old[6].htm"))->text, QStringLiteral("harvest notes number6"));

    findText(QStringLiteral("number2"));
    EXPECT_EQ(pickList(), QStringList{QStringLiteral("old[2].htm *10:00:00,01/01/2026")});
}

TEST_F(OldRepositoryTest, AnInterruptedRunGoesOnWhereItStoppedAtTheNextStart)
{
    startGated();
    // Lets two stores through; the third waits at the gate.
    gated->pass(2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gated->stores() == 2; }, 10000));
    // The program closes: the page under way is the last one stored.
    background->requestStop();
    gated->open();
    background->stop();
    const int first = int(catalog->fileNames().size());
    EXPECT_EQ(first, 3);

    // The next start catalogues only what is missing.
    background = std::make_unique<Cataloguing>(*catalog, repo->repository());
    background->start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !background->running(); }, 20000));
    // Only the 6 - 3 = 3 pages missing from the catalog are counted and catalogued.
    EXPECT_EQ(background->status().total, 6 - first);
    EXPECT_EQ(background->status().done, 6 - first);
    EXPECT_EQ(catalog->fileNames().size(), 6);
}

TEST_F(OldRepositoryTest, ADamagedCatalogIsSetAsideAndBuiltAnewAtStart)
{
    // The windows were created over it: start-up went on.
    destroyWindows();
    cataloguing.reset();
    catalog.reset();
    // Fills the catalog file with bytes that do not form a catalog.
    writeFile(repo->file(SqliteCatalog::FileName), QByteArray(4096, '\x7f'));
    catalog = std::make_unique<SqliteCatalog>(repo->repository());
    cataloguing = std::make_unique<Cataloguing>(*catalog, repo->repository());
    context->cataloguing = cataloguing.get();
    createWindows();
    main().FormActivate(&main());

    cataloguing->start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !cataloguing->running(); }, 20000));
    QTest::qWait(0);
    EXPECT_EQ(catalog->fileNames().size(), 6);
    // The unreadable file is kept beside the new catalog under a .damaged name.
    EXPECT_TRUE(QFileInfo::exists(repo->file(SqliteCatalog::FileName + QStringLiteral(".damaged"))));
    EXPECT_TRUE(main().lblCatalog->text().contains(QStringLiteral("damaged"))) << main().lblCatalog->text().toStdString();
}

TEST_F(OldRepositoryTest, RecordsOfPagesKeptNowhereAreForgotten)
{
    // A record whose page file exists neither in the folder nor in the archive.
    catalog->store({MakePageRecord(QStringLiteral("gone[9].htm"), QString(), clock.moment, "<p>gone</p>")});
    cataloguing->start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !cataloguing->running(); }, 20000));
    EXPECT_FALSE(catalog->record(QStringLiteral("gone[9].htm")));
    // Only gone[9] is removed; the six old pages are all catalogued.
    EXPECT_EQ(catalog->fileNames().size(), 6);
}

} // namespace
