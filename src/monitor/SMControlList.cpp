// The watch list: the addresses of the URL table as a sorted check list,
// adding and deleting them, emptying the monitor's tables, and the window's
// way back to the main window or out of the program.

#include "monitor/SMControlU.h"

#include "browser/BrowserU.h"
#include "capture/ScrapmillU.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/TableOps.h"
#include "monitor/MonitorControls.h"

namespace corvane {

namespace {

const QColor Silver(0xC0, 0xC0, 0xC0);

} // namespace

// Every activation shows the table as it is now, every entry checked.
void TfmControl::FormActivate(QObject* Sender)
{
    btnLoadURLSClick(Sender);
}

void TfmControl::btnLoadURLSClick(QObject* Sender)
{
    clURLs->clear();
    tURL.open();
    tURL.first();
    const long long n = tURL.recordCount();
    for (long long i = 0; i < n && !tURL.eof(); ++i) {
        clURLs->addEntry(QString::fromUtf8(QByteArray::fromStdString(tURL.fieldString(QStringLiteral("url")))));
        tURL.next();
    }
    tURL.first();
    btnCheckAllClick(Sender);
    loadCheckStatus();
    showCheckStatus();
}

void TfmControl::btnEnterNewURLClick(QObject* Sender)
{
    tURL.open();
    // The address as typed: no trimming, no change of case.
    const QString address = fldNewURL->text();
    if (address.isEmpty())
        return;
    const std::string url = address.toStdString();
    AddIfAbsent(tURL, url, {{QStringLiteral("url"), QByteArray::fromStdString(url)}});
    btnLoadURLSClick(Sender);
    fldNewURL->setTextByCode(QString());
}

void TfmControl::fldNewURLKeyPress(QObject* Sender, QChar Key)
{
    if (Key == QChar(13))
        btnEnterNewURLClick(Sender);
}

// Deletes the selected address from the table and the list, without asking.
void TfmControl::clURLsDblClick(QObject*)
{
    const std::string url = clURLs->selectedText().toStdString();
    tURL.open();
    if (tURL.findKey(url))
        tURL.deleteRecord();
    clURLs->removeSelected();
}

void TfmControl::btnCheckAllClick(QObject*)
{
    for (int row = 0; row < clURLs->count(); ++row)
        clURLs->setChecked(row, true);
}

void TfmControl::btnUncheckAllClick(QObject*)
{
    for (int row = 0; row < clURLs->count(); ++row)
        clURLs->setChecked(row, false);
}

void TfmControl::squashCheckAllClick(QObject* Sender)
{
    btnCheckAllClick(Sender);
}

void TfmControl::squashUncheckAllClick(QObject* Sender)
{
    btnUncheckAllClick(Sender);
}

void TfmControl::squashDeleteSelectedClick(QObject* Sender)
{
    clURLsDblClick(Sender);
}

void TfmControl::squashCheckAllMouseEnter(QObject*)
{
    squashCheckAll->setColor(Qt::blue);
}

void TfmControl::squashCheckAllMouseLeave(QObject*)
{
    squashCheckAll->setColor(Silver);
}

void TfmControl::squashUncheckAllMouseEnter(QObject*)
{
    squashUncheckAll->setColor(Qt::blue);
}

void TfmControl::squashUncheckAllMouseLeave(QObject*)
{
    squashUncheckAll->setColor(Silver);
}

void TfmControl::squashDeleteSelectedMouseEnter(QObject*)
{
    squashDeleteSelected->setColor(Qt::red);
}

void TfmControl::squashDeleteSelectedMouseLeave(QObject*)
{
    squashDeleteSelected->setColor(Silver);
}

// Empties the watch list's table and what the captures keep of each address;
// the list on screen keeps its entries until the next load.
void TfmControl::btnClearDBClick(QObject*)
{
    // A capture or cycle running underneath still uses these tables.
    if (context_.busy->refuseEmptying())
        return;
    EmptyTable(tURL, true);
    EmptyTable(fmScrapmill->tClips, false);
    fmScrapmill->fldClipID->setTextByCode(QStringLiteral("0"));
    EmptyTable(fmScrapmill->tFollow, false);
}

void TfmControl::btnShowEngineClick(QObject*)
{
    fmScrapmill->showAndActivate();
}

// "Show Browser": automatic checking goes on while the monitor is hidden.
void TfmControl::RzLabel7Click(QObject*)
{
    fmBrowser->showAndActivate();
    hide();
}

// "X" ends the program by closing the main window, shown or not, without the
// main window's own exit steps.
void TfmControl::RzLabel4Click(QObject*)
{
    fmBrowser->close();
}

} // namespace corvane
