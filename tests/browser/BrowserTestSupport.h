#pragma once

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "capture/ScrapmillU.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/TableOps.h"
#include "frame/Tables.h"
#include "monitor/SMControlU.h"
#include "support/WindowSetFixture.h"

#include <QPushButton>

#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace corvane::test {

// The main window in a fresh repository, with the fake browser and shell.
class BrowserFixture : public WindowSetFixture {
protected:
    TfmBrowser& main() { return *fmBrowser; }

    // Stores kept addresses as the URL table holds them (sorted by address).
    void keep(const QStringList& addresses)
    {
        Table url(tables::url());
        url.open();
        for (const QString& address : addresses) {
            url.insert();
            url.setField(QStringLiteral("url"), address.toStdString());
            url.post();
        }
    }

    void storeSnapshot(const std::string& entry)
    {
        Table snapShots(tables::snapShots());
        snapShots.open();
        StoreSnapshotEntry(snapShots, entry);
    }

    QStringList urlRows() { return main().keptAddresses(); }

    // Runs the main window's first activation with one address kept, so that
    // opening a stored page asks nothing (no page's path contains it), and
    // gives the page folder the activation set up.
    QString activateWithPageFolder()
    {
        keep({QStringLiteral("http://www.kept.example/")});
        main().FormActivate(&main());
        return repo->repository() + QStringLiteral("/ClipDocs");
    }

    void openAddress(const QString& address)
    {
        main().fldURL->setTextByCode(address);
        main().lblGoWebClick(main().fldURL);
    }

    // A page saved by a capture, as a check cycle or a grab saves it; gives
    // the entry it added to the change list.
    QString capture(const QString& address, const std::string& source)
    {
        http.setPage(address, source);
        fmControl->cbGrabChanges->setCheckedByCode(true);
        fmScrapmill->btnCheckWorkFileClick(nullptr);
        fmScrapmill->fldURL->setTextByCode(address);
        fmScrapmill->btnProcessClipClick(nullptr);
        return fmControl->memWebChanges->lines().last();
    }

    // A visible-state check that does not depend on the window being shown.
    static bool shown(const QWidget* widget) { return !widget->isHidden(); }
};

} // namespace corvane::test
