/*
 * Drives the utilities window through a shared window-set fixture. Each test seeds what the window
 * works on (snapshot history, follow-page texts, kept addresses, the page archive), then clicks
 * labels and buttons as a user would. It checks the results in the recorded dialogs, the tables,
 * the files and the widget geometry. Answers to questions are queued in dialogs.answers before the
 * click that asks. `Stored` captures every count, list and file emptying can change, so a declined
 * or refused emptying is checked with a single equality.
 */
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "capture/ScrapmillU.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/TableOps.h"
#include "frame/Tables.h"
#include "platform/Guard.h"
#include "platform/IniFile.h"
#include "platform/Table.h"
#include "support/WindowSetFixture.h"
#include "utilities/ArchivingU.h"
#include "frame/LabelButton.h"
#include "utilities/URLutilitiesU.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QSplitter>
#include <QFontMetrics>

#include <algorithm>

#include <gtest/gtest.h>

using namespace corvane;

namespace corvane::test {
namespace {

// Compared word for word with what dialogs.questions records, so any change to the window's
// wording must be made here too.
const QString Question =
    QStringLiteral("Are you sure you want to empty all your stored webpages and tables pertaining to them?");

class UtilitiesWindowTest : public WindowSetFixture {
protected:
    TfmURLUtilities& utilities() { return *fmURLUtilities; }

    // Opens a separate Table on the definition on each call and returns its record count, so the
    // count comes from the stored table and not from a table a window holds.
    static long long rows(const TableDef& def)
    {
        Table table(def);
        table.open();
        return table.recordCount();
    }

    // Writes each entry to the snapshots table and also sets the browser's pick list to the same
    // lines, so the history is both stored and shown, and emptying has both to clear.
    static void storeHistory(const QStringList& entries)
    {
        Table snapShots(tables::snapShots());
        for (const QString& entry : entries)
            StoreSnapshotEntry(snapShots, entry.toStdString());
        fmBrowser->lbPickList->setLines(entries);
    }

    // Stores the text "text of <url>" for each address; the lambda answers true for every name it
    // is given.
    static void storeTexts(const QStringList& urls)
    {
        Table follow(tables::followClips());
        for (const QString& url : urls)
            StorePageText(follow, url.toStdString(), "text of " + url.toStdString(), [](const std::string&) { return true; });
    }

    static void keep(const QString& url)
    {
        Table table(tables::url());
        // AddIfAbsent adds the row only when the address is not there yet, so a second call for
        // the same address leaves a single row.
        AddIfAbsent(table, url.toStdString(), {{QStringLiteral("url"), QVariant(url.toUtf8())}});
    }

    QString pageFolder() const { return repo->file(QStringLiteral("ClipDocs")); }
    QString archive() const { return repo->file(QStringLiteral("snaparchives.zip")); }

    // Page files archived as the program's exit does, after the main window's
    // first activation set the archive up.
    void archivePages(const QStringList& names)
    {
        // The archive is set up first, then the page files are written, then loading archives
        // them; the same order as a first activation followed by an exit.
        fmArchiving->btnInitArchiveClick(nullptr);
        for (const QString& name : names)
            writeFile(pageFolder() + QLatin1Char('/') + name, "<html>" + name.toUtf8() + "</html>\r\n");
        fmArchiving->btnLoadArchiveClick(nullptr);
        // Stops the test if no archive was made, since later checks that the archive is gone would
        // otherwise pass without meaning anything.
        ASSERT_TRUE(QFile::exists(archive()));
    }

    // Everything emptying may touch, to tell whether anything changed.
    struct Stored {
        long long history, texts, urls;
        QStringList pickList;
        bool archive;
        // The defaulted comparison covers all five members, so a change to any single count, the
        // pick list or the archive's existence fails the check.
        bool operator==(const Stored&) const = default;
    };
    Stored stored()
    {
        // Reads everything at the moment of the call; `before` in each test is taken after seeding
        // and before the click.
        return {rows(tables::snapShots()), rows(tables::followClips()), rows(tables::url()),
                fmBrowser->lbPickList->lines(), QFile::exists(archive())};
    }
};

TEST_F(UtilitiesWindowTest, EmptyWebArchiveAskedFirstWithNoAsTheDefault)
{
    archivePages({QStringLiteral("example[1].htm")});
    storeHistory({QStringLiteral("example[1].htm *09:26:53,14/03/2026")});
    storeTexts({QStringLiteral("http://www.example.com/")});
    const Stored before = stored();
    // One queued answer, No, for the single question the click asks.
    dialogs.answers = {false};

    QTest::mouseClick(utilities().lblEmptyWeb, Qt::LeftButton);

    EXPECT_EQ(dialogs.questions, QStringList{Question});
    EXPECT_EQ(dialogs.questionDefaults, QList<bool>{false}) << "a stray Enter must delete nothing";
    EXPECT_EQ(stored(), before);
}

TEST_F(UtilitiesWindowTest, EmptyWebArchiveWithNoHistoryDeletesTheArchiveOnly)
{
    archivePages({QStringLiteral("example[1].htm")});
    storeTexts({QStringLiteral("http://www.example.com/")});
    dialogs.answers = {true};

    // The handler is called directly with the button as sender. With no history it reports that
    // there is nothing to delete, yet the archive still goes and the follow texts stay.
    utilities().btnEmptyArchivesClick(utilities().btnEmptyArchives);

    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("There is nothing to delete")});
    EXPECT_FALSE(QFile::exists(archive()));
    EXPECT_EQ(rows(tables::followClips()), 1) << "the texts last seen stay";
}

TEST_F(UtilitiesWindowTest, EmptyWebArchiveWithHistoryEmptiesHistoryTextsAndArchive)
{
    archivePages({QStringLiteral("example[1].htm"), QStringLiteral("example[2].htm")});
    storeHistory({QStringLiteral("example[1].htm *09:26:53,14/03/2026"),
                  QStringLiteral("example[2].htm *09:27:00,14/03/2026 (tag)")});
    storeTexts({QStringLiteral("http://www.example.com/"), QStringLiteral("http://www.example.org/")});
    keep(QStringLiteral("http://www.example.com/"));
    {
        Table clips(tables::clips());
        AddIfAbsent(clips, "http://www.example.com/", {{QStringLiteral("url"), QVariant(QByteArray("http://www.example.com/"))}});
    }
    dialogs.answers = {true};

    QTest::mouseClick(utilities().lblEmptyWeb, Qt::LeftButton);

    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("File deletion complete.")});
    EXPECT_EQ(rows(tables::snapShots()), 0);
    EXPECT_EQ(rows(tables::followClips()), 0) << "the next check of each address counts as a first check";
    EXPECT_TRUE(fmBrowser->lbPickList->lines().isEmpty());
    EXPECT_FALSE(QFile::exists(archive()));
    EXPECT_EQ(rows(tables::url()), 1) << "kept addresses stay";
    EXPECT_EQ(rows(tables::clips()), 1);
    EXPECT_TRUE(QFile::exists(pageFolder() + QStringLiteral("/example[1].htm"))) << "page files stay";
    // After emptying, the browser's snapshots table is open again while the capture window's
    // follow table is closed.
    EXPECT_TRUE(fmBrowser->tSnapShots.isOpen());
    EXPECT_FALSE(fmScrapmill->tFollow.isOpen());
}

TEST_F(UtilitiesWindowTest, EmptyingIsRefusedWithABeepWhileACaptureRuns)
{
    archivePages({QStringLiteral("example[1].htm")});
    storeHistory({QStringLiteral("example[1].htm *09:26:53,14/03/2026")});
    const Stored before = stored();
    // The run is held until the end of the test, so the capture counts as running during the
    // click; if start() failed, the refusal would not be tested at all.
    const Busy::Run capture = busy.start();
    ASSERT_TRUE(capture);

    // The label is passed as sender; the same handler serves both controls and still refuses.
    utilities().btnEmptyArchivesClick(utilities().lblEmptyWeb);

    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(stored(), before);
}

// "Export web pages to Sablenote" offers the box and the export only once the
// repository folder is known; a click on the window hides the box again.
TEST_F(UtilitiesWindowTest, ExportToSablenoteShowsItsControlsOnlyForAKnownRepository)
{
    struct Case {
        const char* name;
        QString folder;
        bool shown;
    };
    // With an empty folder field both controls stay hidden; with the repository folder both are
    // shown.
    for (const Case& c : {Case{"folder unknown", QString(), false}, Case{"folder known", repo->repository(), true}}) {
        SCOPED_TRACE(c.name);
        utilities().fldCorvaneLoc->setTextByCode(c.folder);
        // Both controls are hidden before each click, so what the check sees is what that click
        // did.
        utilities().cbSendToSablenote->hide();
        utilities().lblExportAllWebSnaps->hide();

        QTest::mouseClick(utilities().lblSablenote, Qt::LeftButton);

        EXPECT_EQ(!utilities().cbSendToSablenote->isHidden(), c.shown);
        EXPECT_EQ(!utilities().lblExportAllWebSnaps->isHidden(), c.shown);
    }
    // The folder field is shown by hand, then a click at (600, 40) lands on the window itself; it
    // hides the box and the field but not the export label.
    utilities().fldCorvaneLoc->show();
    QTest::mouseClick(&utilities(), Qt::LeftButton, {}, QPoint(600, 40));
    EXPECT_TRUE(utilities().cbSendToSablenote->isHidden());
    EXPECT_TRUE(utilities().fldCorvaneLoc->isHidden());
    EXPECT_FALSE(utilities().lblExportAllWebSnaps->isHidden()) << "once shown, the export stays";
}

TEST_F(UtilitiesWindowTest, EveryChangeOfSendToSablenoteRewritesTheMarkerFile)
{
    // The path is asserted first, so the writes and reads below use the same file as the window.
    const QString marker = repo->home() + QStringLiteral("/xxURLS.txt");
    ASSERT_EQ(utilities().markerPath(), marker);
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "checking" : "unchecking");
        // Each round starts with the marker naming another folder and an empty field, so both must
        // be rewritten by the click itself.
        writeFile(marker, "/somewhere/else\r\n");
        utilities().fldCorvaneLoc->setTextByCode(QString());

        utilities().cbSendToSablenote->click();

        EXPECT_EQ(utilities().cbSendToSablenote->isChecked(), checked);
        EXPECT_EQ(readFile(marker), QFile::encodeName(QDir::currentPath())) << "the folder, with no line break";
        EXPECT_EQ(utilities().fldCorvaneLoc->text(), QDir::currentPath());
    }
}

// The marker that cannot be written is an error from the box, and is passed
// over in silence while the stored settings are restored.
TEST_F(UtilitiesWindowTest, MarkerThatCannotBeWrittenIsReportedFromTheBoxOnly)
{
    // The windows are rebuilt so that the stored checked state is read at creation; the marker
    // folder points at a folder that does not exist, so every write of the marker fails.
    destroyWindows();
    context->paths.markerFolder = repo->home() + QStringLiteral("/missing/folder");
    const QString marker = context->paths.markerFolder + QStringLiteral("/xxURLS.txt");
    IniFile(QStringLiteral("%systemroot%xx123p.ini"), repo->settings())
        .writeString(QStringLiteral("TfmURLUtilities"), QStringLiteral("cbSendToSablenote.Checked"), QStringLiteral("True"));

    createWindows();
    // Restoring the checked box while the windows are created raises no error, even though the
    // marker is not written.
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(utilities().cbSendToSablenote->isChecked());
    EXPECT_EQ(utilities().fldCorvaneLoc->text(), QDir::currentPath());

    utilities().fldCorvaneLoc->setTextByCode(QString());
    // The click unchecks the box the settings had checked, and this time the failed write is
    // reported.
    utilities().cbSendToSablenote->click();
    EXPECT_EQ(dialogs.takeErrors(), QStringList{QStringLiteral("Cannot create file %1").arg(marker)});
    EXPECT_EQ(utilities().fldCorvaneLoc->text(), QDir::currentPath()) << "the folder is set before the write";
}

TEST_F(UtilitiesWindowTest, ExportAllArchivedPagesBringsEveryPageBack)
{
    const QStringList pages{QStringLiteral("example[1].htm"), QStringLiteral("site[12].htm")};
    archivePages(pages);
    // Both page files are removed and one is written again with other content, so the export must
    // bring back the archived content over the changed file.
    for (const QString& page : pages)
        QFile::remove(pageFolder() + QLatin1Char('/') + page);
    writeFile(pageFolder() + QStringLiteral("/site[12].htm"), "changed since");

    QTest::mouseClick(utilities().lblExportAllWebSnaps, Qt::LeftButton);

    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("All archived websnaps have been exported for Sablenote")});
    for (const QString& page : pages)
        EXPECT_EQ(readFile(pageFolder() + QLatin1Char('/') + page), "<html>" + page.toUtf8() + "</html>\r\n");

    // With no archive there is nothing to bring back, and the same message.
    fmArchiving->btnEmptyArchivesClick(nullptr);
    utilities().lblExportAllWebSnapsClick(nullptr);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("All archived websnaps have been exported for Sablenote")});
}

// The help is read at every activation: the repository folder's own copy
// first, else the installed one; a document found nowhere is an error.
TEST_F(UtilitiesWindowTest, HelpIsReadAgainAtEveryActivation)
{
    // No local copy exists yet, so the first activation shows the installed help.
    utilities().FormActivate(&utilities());
    EXPECT_TRUE(utilities().memHelp->toPlainText().contains(QStringLiteral("utilities window")));

    const QString local = repo->file(QStringLiteral("CorvaneUtilitiesDoc.rtf"));
    // The repository folder's copy is written between activations; the second rewrite shows that
    // each activation reads the file again.
    writeFile(local, "{\\rtf1 First copy\\par}");
    utilities().FormActivate(&utilities());
    EXPECT_EQ(utilities().memHelp->toPlainText().trimmed(), QStringLiteral("First copy"));
    writeFile(local, "{\\rtf1 Second copy\\par}");
    utilities().FormActivate(&utilities());
    EXPECT_EQ(utilities().memHelp->toPlainText().trimmed(), QStringLiteral("Second copy"));

    QFile::remove(local);
    // With the local copy removed and the data path pointing at a folder that does not exist, the
    // help is found nowhere. guarded turns the failure into a recorded error and leaves the help
    // text as it was.
    context->paths.data = repo->file(QStringLiteral("no-data"));
    utilities().memHelp->setPlainText(QStringLiteral("as it was"));
    guarded([this] { utilities().FormActivate(&utilities()); })();
    EXPECT_EQ(dialogs.takeErrors(),
              QStringList{QStringLiteral("Cannot open file %1").arg(repo->file(QStringLiteral("no-data/CorvaneUtilitiesDoc.rtf")))});
    EXPECT_EQ(utilities().memHelp->toPlainText(), QStringLiteral("as it was"));
}

TEST_F(UtilitiesWindowTest, DoneGoesBackToTheMainWindowAndLinksOpenInTheBrowser)
{
    // The window is shown and activated so the clicks reach visible widgets and its hiding can be
    // seen.
    utilities().showAndActivate();

    QTest::mouseClick(utilities().RzURLLabel4, Qt::LeftButton);
    QTest::mouseClick(utilities().RzURLLabel2, Qt::LeftButton);
    const QString data = context->paths.data;
    // shell.opened keeps the order of the clicks: the tutorial first, then support, both resolved
    // inside the data folder.
    EXPECT_EQ(shell.opened, (QStringList{QDir(data).absoluteFilePath(QStringLiteral("tutorial-utilities.html")),
                                         QDir(data).absoluteFilePath(QStringLiteral("support.html"))}));

    QTest::mouseClick(utilities().RzLabel1, Qt::LeftButton);
    EXPECT_TRUE(utilities().isHidden());
    EXPECT_TRUE(fmBrowser->isVisible());
}

// Drags the splitter's bar by dx as the user does with the mouse.
void dragSplitter(QSplitter* splitter, int dx)
{
    // handle(1) is the bar between the first and the second pane; QSplitter never shows the bar at
    // index 0.
    QWidget* bar = splitter->handle(1);
    const QPoint from = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    // The move stops halfway before the full distance, so the splitter sees a drag in progress and
    // not a jump.
    QTest::mouseMove(bar, from + QPoint(dx / 2, 0));
    QTest::mouseMove(bar, from + QPoint(dx, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

// Wherever the splitter's bar is dragged, every control stays whole inside
// its pane, its caption fits, and the bottom bar's links and "Done" keep
// apart; the panes never go narrower than that allows.
TEST_F(UtilitiesWindowTest, EveryControlStaysWholeWhereverTheSplitterIsDragged)
{
    utilities().showAndActivate();
    utilities().fldCorvaneLoc->setTextByCode(repo->repository());
    utilities().lblSablenoteClick(utilities().lblSablenote);
    utilities().fldCorvaneLoc->show();
    QSplitter* splitter = utilities().Splitter;
    QWidget* left = utilities().pnlLeft;
    QWidget* right = utilities().pnlRight;
    const QList<int> designed = splitter->sizes();
    // The designed widths are pinned, and every position below starts from them.
    EXPECT_EQ(designed, (QList<int>{341, 343}));

    // Returns the width of the widest space-separated word; wrapping cannot break a word, so a
    // label narrower than this cuts it. For "Export web pages" it is the width of "Export".
    const auto widestWord = [](const QLabel* label) {
        int widest = 0;
        for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, QFontMetrics(label->font()).horizontalAdvance(word));
        return widest;
    };
    struct Position {
        const char* name;
        int drag;
    };
    // Drags of -1000 and 1000 go beyond any pane width, so the bar stops at the pane's minimum
    // width.
    for (const Position& position : {Position{"as designed", 0}, Position{"dragged fully left", -1000},
                                     Position{"dragged fully right", 1000}}) {
        SCOPED_TRACE(position.name);
        // Sizes are reset before each drag so the positions do not add up.
        splitter->setSizes(designed);
        dragSplitter(splitter, position.drag);
        // Events are processed so the layouts settle before the geometry is read.
        QCoreApplication::processEvents();
        if (position.drag < 0) {
            EXPECT_EQ(left->width(), left->minimumWidth()) << "the bar went as far as it may";
        }
        if (position.drag > 0) {
            EXPECT_EQ(right->width(), right->minimumWidth()) << "the bar went as far as it may";
        }

        const QList<std::pair<QWidget*, QWidget*>> controls{
            {utilities().lblSablenote, left},         {utilities().lblEmptyWeb, left},
            {utilities().cbSendToSablenote, right},   {utilities().lblExportAllWebSnaps, right},
            {utilities().fldCorvaneLoc, right},       {utilities().memHelp, right},
            {utilities().RzLabel1, right},            {utilities().RzURLLabel4, right},
            {utilities().RzURLLabel2, right},
        };
        for (const auto& [control, pane] : controls) {
            SCOPED_TRACE(control->objectName().toStdString());
            ASSERT_TRUE(control->isVisible());
            // The control's top-left corner is mapped into pane coordinates and given the
            // control's full size, so containment means no part of the control sticks out of the
            // pane.
            const QRect inPane(control->mapTo(pane, QPoint(0, 0)), control->size());
            EXPECT_TRUE(pane->rect().contains(inPane)) << "control cut by its pane";
            EXPECT_TRUE(utilities().rect().contains(QRect(control->mapTo(&utilities(), QPoint(0, 0)), control->size())));
            if (auto* label = qobject_cast<QLabel*>(control)) {
                EXPECT_LE(widestWord(label), label->width());
                // A wrapping label needs the height heightForWidth gives at its width; a label
                // that does not wrap needs its whole text on one line.
                if (label->wordWrap())
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "caption cut";
                else
                    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << "caption cut";
            }
        }
        // The checkbox's text and box together need its size hint's width.
        EXPECT_LE(utilities().cbSendToSablenote->sizeHint().width(), utilities().cbSendToSablenote->width());
        EXPECT_EQ(utilities().memHelp->width(), right->width()) << "the help fills its pane";
        const QWidget* tutorial = utilities().RzURLLabel4;
        const QWidget* support = utilities().RzURLLabel2;
        const QWidget* done = utilities().RzLabel1;
        // Tutorial, support and Done must not overlap at any splitter position.
        EXPECT_FALSE(tutorial->geometry().intersects(support->geometry()));
        EXPECT_FALSE(support->geometry().intersects(done->geometry()));
        // The export label must end above the top of the folder field.
        EXPECT_LT(utilities().lblExportAllWebSnaps->geometry().bottom(), utilities().fldCorvaneLoc->geometry().top());
        EXPECT_EQ(utilities().pnlSablenote->width(), left->width()) << "the left panels fill their pane";
        EXPECT_EQ(utilities().pnlEmptyWeb->width(), left->width());
    }
}

} // namespace
} // namespace corvane::test
