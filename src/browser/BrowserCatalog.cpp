// The catalog of stored pages in the main window: "Find" in the pages' text,
// what each pick-list entry is, and how the cataloguing is coming along.

#include "browser/BrowserU.h"

#include "browser/ChangesWindow.h"
#include "browser/PickList.h"
#include "frame/AppContext.h"
#include "frame/Cataloguing.h"
#include "frame/Controls.h"
#include "frame/Text.h"
#include "platform/Clock.h"
#include "platform/Error.h"

#include <QHash>
#include <QLabel>

namespace corvane {

namespace {

// The stored snapshot entries of each page file, keyed by the file's name
// without regard to case A to Z.
QHash<QString, QStringList> entriesByPage(Table& history)
{
    // One page file may have several snapshot entries, so each key holds a list; entries for which
    // EntryPageFile gives an empty name are left out.
    QHash<QString, QStringList> entries;
    history.open();
    for (history.first(); !history.eof(); history.next()) {
        const QString entry = QString::fromUtf8(history.fieldString(QStringLiteral("SnapShot")));
        const QString page = EntryPageFile(entry);
        if (!page.isEmpty())
            entries[lowerAscii(page)] << entry;
    }
    return entries;
}

} // namespace

// Fills the pick list with the snapshot entries of every page whose text matches the typed words.
// Otherwise it empties the list and sets a message saying why nothing is listed: cataloguing is
// off in this run, the query is empty, the catalog threw, or nothing matched.
void TfmBrowser::findPageText()
{
    const QString typed = fldSearch->text();
    if (!context_.cataloguing) {
        lbPickList->setLines({});
        lbPickList->setEmptyText(QStringLiteral("The page catalog is not available in this run."));
        return;
    }
    // When CatalogQuery makes nothing of the typed text, the catalog is not searched at all.
    if (CatalogQuery(typed).isEmpty()) {
        lbPickList->setLines({});
        lbPickList->setEmptyText(QStringLiteral("Type words to look for in the text of the stored pages."));
        return;
    }
    QStringList pages;
    // A catalog error ends the search here, and its message is shown in the emptied list instead
    // of the error going further.
    try {
        pages = context_.cataloguing->catalog().search(typed);
    } catch (const CorvaneError& e) {
        lbPickList->setLines({});
        lbPickList->setEmptyText(e.message());
        return;
    }
    QStringList found;
    if (!pages.isEmpty()) {
        // The snapshot table is read only when the catalog found pages. Page names are matched
        // lower-cased, as entriesByPage keys them, so a page named "A.htm" finds entries for
        // "a.htm"; a page with no stored entry adds nothing.
        const QHash<QString, QStringList> entries = entriesByPage(tSnapShots);
        for (const QString& page : std::as_const(pages))
            found << entries.value(lowerAscii(page));
    }
    // The lines are set before any message is chosen, so an empty result has already cleared the
    // list.
    lbPickList->setLines(found);
    if (!found.isEmpty())
        return;
    // Pages not catalogued yet may still hold the words, so a running catalog reports its
    // progress, e.g. "(120 of 500 pages)".
    const Cataloguing::Status status = context_.cataloguing->status();
    if (status.running)
        lbPickList->setEmptyText(QStringLiteral("No stored page holds these words yet; the catalog is still being "
                                                "built (%1 of %2 pages).")
                                     .arg(status.done)
                                     .arg(status.total));
    else
        lbPickList->setEmptyText(QStringLiteral("No stored page holds these words."));
}

// Gives the pick list's tool tip for an entry: title, address and saved time on three lines, a
// note when the page is not catalogued yet, or empty text when the entry names no page,
// cataloguing is off, or the catalog throws.
QString TfmBrowser::entryToolTip(const QString& entry)
{
    const QString page = EntryPageFile(entry);
    if (page.isEmpty() || !context_.cataloguing)
        return {};
    std::optional<PageRecord> record;
    try {
        record = context_.cataloguing->catalog().record(page);
    } catch (const CorvaneError&) {
        return {};
    }
    if (!record)
        return QStringLiteral("%1 is not in the page catalog yet").arg(page);
    const QString title = record->title.isEmpty() ? QStringLiteral("(no title)") : record->title;
    const QString address = record->address.isEmpty() ? QStringLiteral("(address not known)") : record->address;
    const QString saved = QStringLiteral("Saved %1 %2")
                              .arg(context_.clock.shortDateText(record->saved.date()),
                                   context_.clock.longTimeText(record->saved.time()));
    return title + QLatin1Char('\n') + address + QLatin1Char('\n') + saved;
}

void TfmBrowser::lbPickListWhatChanged(QObject*)
{
    // The changes window is made on first use with this window as parent, then reused; it is
    // handed a null catalog when cataloguing is off.
    if (!fmChanges)
        fmChanges = new ChangesWindow(context_.clock, this);
    const QString page = EntryPageFile(lbPickList->selectedLine());
    fmChanges->showPage(context_.cataloguing ? &context_.cataloguing->catalog() : nullptr, page);
}

// Wires the pick list's tool-tip and "what changed" callbacks and, when cataloguing runs, the
// status callback, which captures this window and is cleared again by releaseCatalog.
void TfmBrowser::setupCatalog()
{
    lbPickList->describe = [this](const QString& entry) { return entryToolTip(entry); };
    lbPickList->onWhatChanged = [this] { lbPickListWhatChanged(lbPickList); };
    if (context_.cataloguing)
        context_.cataloguing->onStatus = [this] { showCatalogStatus(); };
}

void TfmBrowser::releaseCatalog()
{
    if (context_.cataloguing)
        context_.cataloguing->onStatus = nullptr;
}

void TfmBrowser::showCatalogStatus()
{
    if (!context_.cataloguing)
        return;
    const Cataloguing::Status status = context_.cataloguing->status();
    QString text;
    // Progress shows only while running with a known total; otherwise any problem text shows; with
    // neither, the empty text hides the label.
    if (status.running && status.total > 0)
        text = QStringLiteral("Cataloguing stored pages: %1 of %2").arg(status.done).arg(status.total);
    else if (!status.problem.isEmpty())
        text = status.problem;
    lblCatalog->setText(text);
    lblCatalog->setToolTip(text);
    lblCatalog->setVisible(!text.isEmpty());
}

} // namespace corvane
