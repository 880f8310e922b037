// "What changed" on an entry of the pick list: the difference between its
// page's readable text and the previous stored page of the same address.

#include "BrowserTestSupport.h"

#include "browser/ChangesWindow.h"
#include "browser/PickList.h"
#include "capture/ScrapmillU.h"
#include "monitor/SMControlU.h"
#include "utilities/ArchivingU.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

using namespace corvane;
using corvane::test::BrowserFixture;

namespace {

// The view's text with the removed words as [-...-] and the added ones as
// {+...+}, read from the formats the reader sees.
QString marked(const QTextDocument* document)
{
    // Walks every block and fragment: a newline goes between blocks, struck-out fragments are
    // wrapped as removed and fragments with a background brush as added, so "the cat" gaining
    // "black" reads "the {+black+} cat".
    QString text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.fontStrikeOut())
                text += QStringLiteral("[-") + fragment.text() + QStringLiteral("-]");
            else if (format.background().style() != Qt::NoBrush)
                text += QStringLiteral("{+") + fragment.text() + QStringLiteral("+}");
            else
                text += fragment.text();
        }
    }
    return text;
}

class ChangesWindowTest : public BrowserFixture {
protected:
    // A page saved by a capture, as a check cycle saves it; a minute passes
    // after each.
    QString capture(const QString& address, const std::string& source)
    {
        const QString entry = BrowserFixture::capture(address, source);
        clock.moment = clock.moment.addSecs(60);
        return entry;
    }

    // Selects the entry in the pick list.
    void select(const QString& entry)
    {
        // The entry must match exactly one line; with no match or more than one the helper stops
        // here and nothing is selected.
        PickList* list = main().lbPickList;
        const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        list->setCurrentItem(found.first());
    }

    // Shift+Enter on the selected entry, and the comparison awaited.
    ChangesWindow* whatChanged()
    {
        QTest::keyClick(main().lbPickList, Qt::Key_Return, Qt::ShiftModifier);
        return awaited();
    }

    // fmChanges is null until a comparison has been asked for; otherwise this waits up to a minute
    // for the comparison to end and returns the window either way.
    ChangesWindow* awaited()
    {
        ChangesWindow* window = main().fmChanges;
        if (window) {
            EXPECT_TRUE(QTest::qWaitFor([window] { return !window->comparing(); }, 60000));
        }
        return window;
    }
};

TEST_F(ChangesWindowTest, ShowsTheWordsRemovedAndAddedSinceTheEarlierCopy)
{
    struct Case {
        const char* name;
        const char* address;
        const char* earlier;
        const char* later;
        // Without this option a price replaced by one of the same length would not count as a
        // change, and the two captures would not differ.
        bool wholeText; // "Count any change of the text", for a change of the same length
        const char* shown;
        const char* summary;
    };
    const Case cases[] = {
        {"words added", "http://shop.example/cat", "<h1>Cats</h1><p>the cat sat</p>",
         "<h1>Cats</h1><p>the black cat sat down</p>", false, "Cats\nthe {+black+} cat sat {+down+}",
         "0 words removed, 2 words added"},
        {"words removed", "http://shop.example/dog", "<p>the big brown dog</p><p>barks</p>",
         "<p>the dog</p><p>barks</p>", false, "the [-big brown-] dog\nbarks", "2 words removed, 0 words added"},
        {"a price replaced at the same length", "http://shop.example/tea", "<p>Green tea 24.99 per tin</p>",
         "<p>Green tea 29.99 per tin</p>", true, "Green tea [-24.99-] {+29.99+} per tin",
         "1 word removed, 1 word added"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the option in the control window before the captures.
        fmControl->cbCompareWholeText->setCheckedByCode(c.wholeText);
        const QString address = QString::fromUtf8(c.address);
        const QString first = capture(address, c.earlier);
        const QString second = capture(address, c.later);
        ASSERT_NE(first, second) << "the later page counts as a change";
        select(second);

        ChangesWindow* window = whatChanged();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(marked(window->memChanges->document()), QString::fromUtf8(c.shown));
        EXPECT_EQ(window->lblSummary->text(), QString::fromUtf8(c.summary));
        const QString pages = window->lblPages->text();
        EXPECT_TRUE(pages.contains(address)) << pages.toStdString();
        EXPECT_TRUE(pages.contains(QStringLiteral("Earlier copy: ") + EntryPageFile(first))) << pages.toStdString();
        EXPECT_TRUE(pages.contains(QStringLiteral("This copy: ") + EntryPageFile(second))) << pages.toStdString();
    }

    // The view starts at the first change of the last one shown; "Next
    // change" and "Previous change" walk the changes.
    ChangesWindow* window = main().fmChanges;
    ASSERT_TRUE(window);
    const auto at = [window] { return window->memChanges->textCursor().position(); };
    // The third line of the control window's change list must be the later cat page, as the next
    // assertion checks.
    select(fmControl->memWebChanges->lines().at(2));
    whatChanged();
    ASSERT_EQ(window->memChanges->toPlainText(), QStringLiteral("Cats\nthe black cat sat down"));
    // The first change, "black", starts after "Cats\n" (5 characters) and "the " (4), at 9.
    EXPECT_EQ(at(), 9);
    EXPECT_FALSE(window->btnPrevious->isEnabled());
    window->btnNext->click();
    // The second change, "down", starts at 5 + 18 = 23, after "the black cat sat ".
    EXPECT_EQ(at(), 23);
    EXPECT_FALSE(window->btnNext->isEnabled());
    window->btnPrevious->click();
    EXPECT_EQ(at(), 9);
}

// What the window says where there is nothing to compare. The context menu
// asks as Shift+Enter does.
TEST_F(ChangesWindowTest, SaysWhyThereIsNothingToCompare)
{
    const QString first = capture(QStringLiteral("http://news.example/"), "<p>Morning edition</p>");
    const QString notCatalogued = QStringLiteral("elsewhere[7].htm *10:00:00,14/03/2026");
    // Added to the list without a catalog record, so the catalog does not know its page.
    main().lbPickList->addLine(notCatalogued);

    struct Case {
        const char* name;
        QString entry;
        QString summary;
        QString text;
    };
    // An entry with no earlier copy still shows its own text; the other two cases show only the
    // summary.
    const Case cases[] = {
        {"the first copy of its address", first, QStringLiteral("no earlier copy of this address"),
         QStringLiteral("Morning edition")},
        {"a page the catalog does not know", notCatalogued,
         QStringLiteral("elsewhere[7].htm is not in the page catalog yet, so it cannot be compared."), QString()},
        {"the empty first entry, which names no page", QString(),
         QStringLiteral("Choose a stored page in the list first."), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.entry);
        PickList* list = main().lbPickList;
        // The menu is opened over the selected entry, so the request applies to it.
        const QPoint at = list->visualItemRect(list->currentItem()).center();
        // Chooses "What changed" in the menu once it is up.
        QTimer::singleShot(0, [] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_TRUE(popup);
            auto* action = popup->findChild<QAction*>(QStringLiteral("actWhatChanged"));
            ASSERT_TRUE(action);
            EXPECT_EQ(action->text(), QStringLiteral("What changed"));
            action->trigger();
            popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        ChangesWindow* window = awaited();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->lblSummary->text(), c.summary);
        EXPECT_EQ(window->memChanges->toPlainText(), c.text);
        // With nothing to compare there is no change to step to.
        EXPECT_FALSE(window->btnNext->isEnabled());
    }
}

TEST_F(ChangesWindowTest, PagesOnlyInTheArchiveCompareAsWell)
{
    const QString address = QStringLiteral("http://weather.example/today");
    const QString first = capture(address, "<p>Sunny and warm</p>");
    const QString second = capture(address, "<p>Cloudy and cold, rain later</p>");
    // Both pages leave the page folder for the archive, as at exit.
    fmArchiving->btnLoadArchiveClick(nullptr);
    const QString folder = repo->repository() + QStringLiteral("/ClipDocs/");
    // Both copies are now only in the archive.
    ASSERT_TRUE(QFile::remove(folder + EntryPageFile(first)));
    ASSERT_TRUE(QFile::remove(folder + EntryPageFile(second)));

    // Fills the pick list from the control window's change list, which holds both captured
    // entries.
    main().lbPickList->setLines(fmControl->memWebChanges->lines());
    select(second);
    ChangesWindow* window = whatChanged();
    ASSERT_TRUE(window);
    EXPECT_EQ(marked(window->memChanges->document()),
              QStringLiteral("[-Sunny-] {+Cloudy+} and [-warm-] {+cold, rain later+}"));
    // The comparison reads the archived texts without restoring either file to the folder.
    EXPECT_FALSE(QFile::exists(folder + EntryPageFile(second))) << "nothing was brought back to compare";
}

// A large comparison runs beside the windows: events are handled while it
// runs, and a comparison asked for while another runs shows only the last
// one asked for.
TEST_F(ChangesWindowTest, ALargeComparisonLeavesTheWindowsResponsive)
{
    const QString address = QStringLiteral("http://big.example/");
    QStringList earlier;
    QStringList later;
    for (int i = 0; i < 30000; ++i) {
        earlier << QStringLiteral("alpha%1").arg(i);
        // The later text keeps no earlier word: 30000 "beta" words cycle through seven values,
        // except at 5000, 15000 and 25000, where a "changed" word stands in their place.
        later << (i % 10000 == 5000 ? QStringLiteral("changed%1").arg(i) : QStringLiteral("beta%1").arg(i % 7));
    }
    const QDateTime saved = clock.moment;
    // Records are stored directly, with no captures, so the pick list lines are set by hand below.
    catalog->store({MakePageRecord(QStringLiteral("big[1].htm"), address, saved,
                                   "<p>" + earlier.join(QLatin1Char(' ')).toStdString() + "</p>"),
                    MakePageRecord(QStringLiteral("big[2].htm"), address, saved.addSecs(60),
                                   "<p>" + later.join(QLatin1Char(' ')).toStdString() + "</p>"),
                    MakePageRecord(QStringLiteral("small[1].htm"), QStringLiteral("http://small.example/"), saved,
                                   "<p>one two</p>"),
                    MakePageRecord(QStringLiteral("small[2].htm"), QStringLiteral("http://small.example/"),
                                   saved.addSecs(60), "<p>one three</p>")});
    main().lbPickList->setLines({QStringLiteral("big[2].htm *09:27:53,14/03/2026"),
                                 QStringLiteral("small[2].htm *09:27:53,14/03/2026")});

    select(QStringLiteral("big[2].htm *09:27:53,14/03/2026"));
    QTest::keyClick(main().lbPickList, Qt::Key_Return, Qt::ShiftModifier);
    ChangesWindow* window = main().fmChanges;
    ASSERT_TRUE(window);
    int ticksWhileComparing = 0;
    QTimer ticker;
    // A 1 ms timer counts its timeouts while the comparison runs; any count above zero shows that
    // events were handled during it.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileComparing += window->comparing() ? 1 : 0; });
    ticker.start(1);
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->comparing(); }, 60000));
    ticker.stop();
    EXPECT_GT(ticksWhileComparing, 0) << "the event loop ran while the texts were compared";
    EXPECT_EQ(window->lblSummary->text(), QStringLiteral("30000 words removed, 30000 words added"));

    // Asked for again, then for another page before the first comparison
    // ends: the other page's difference is what the window shows.
    QTest::keyClick(main().lbPickList, Qt::Key_Return, Qt::ShiftModifier);
    select(QStringLiteral("small[2].htm *09:27:53,14/03/2026"));
    QTest::keyClick(main().lbPickList, Qt::Key_Return, Qt::ShiftModifier);
    awaited();
    // Leaves time for a late result of the overtaken request to arrive, so the checks below would
    // see it if it replaced the view.
    QTest::qWait(50);
    EXPECT_EQ(marked(window->memChanges->document()), QStringLiteral("one [-two-] {+three+}"));
    EXPECT_EQ(window->lblSummary->text(), QStringLiteral("1 word removed, 1 word added"));
}

} // namespace
