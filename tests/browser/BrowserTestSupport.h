#pragma once

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/TableOps.h"
#include "frame/Tables.h"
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

    void openAddress(const QString& address)
    {
        main().fldURL->setTextByCode(address);
        main().lblGoWebClick(main().fldURL);
    }

    // A visible-state check that does not depend on the window being shown.
    static bool shown(const QWidget* widget) { return !widget->isHidden(); }
};

} // namespace corvane::test
