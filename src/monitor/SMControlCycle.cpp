// The check cycle, the change report, and checking on a timer.

#include "monitor/SMControlU.h"

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "capture/ScrapmillU.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/CheckInterval.h"
#include "monitor/MonitorControls.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"

#include <QLabel>
#include <QPushButton>

namespace corvane {

void TfmControl::btnCheckWebClick(QObject* Sender)
{
    // Refused with a beep while a grab or another cycle runs: they share the
    // capture window's controls, tables and page counter.
    const Busy::Run run = context_.busy->start();
    if (!run)
        return;
    checkWeb(Sender);
}

void TfmControl::checkWeb(QObject* Sender)
{
    QStringList times = memCheckTimes->lines();
    times << context_.clock.longTimeText(context_.clock.now().time());
    memCheckTimes->setLinesByCode(times);

    fmScrapmill->btnCheckWorkFileClick(Sender);
    fmScrapmill->memImportant->setTextByCode(memImportant->toPlainText());

    // The addresses checked when the cycle starts, in the list's order. The
    // list may be rebuilt or shortened while a page is fetched (an activation
    // reloads it, the user deletes an entry); the cycle goes on with what it
    // set out to check.
    QStringList addresses;
    const int n = clURLs->count();
    for (int i = 0; i < n; ++i) {
        if (clURLs->isChecked(i))
            addresses << clURLs->item(i)->text();
    }
    for (const QString& address : addresses) {
        fmScrapmill->fldURL->setTextByCode(address);
        fmScrapmill->btnProcessClipClick(Sender);
        fmBrowser->pnlRegBrowse->hide();
    }
}

// "Check for changes": the cycle runs with the main window in front showing
// "Working...", and ends with the pick list opened when it holds entries.
void TfmControl::RzLabel5Click(QObject* Sender)
{
    const Busy::Run run = context_.busy->start();
    if (!run)
        return;
    fmBrowser->pnlRegBrowse->hide();
    fmBrowser->lblOneMoment->show();
    show();
    fmBrowser->showAndActivate();
    fmBrowser->btnHistory->setEnabled(true);
    try {
        checkWeb(Sender);
    } catch (...) {
        // "Working..." must not outlast a cycle that an error ended.
        fmBrowser->lblOneMoment->hide();
        throw;
    }
    if (fmBrowser->lbPickList->count() > 0) {
        fmBrowser->btnRefWideClick(Sender);
        fmBrowser->pickListFillPanel();
        context_.dialogs.beep();
    }
    fmBrowser->lblOneMoment->hide();
    fmBrowser->pnlRegBrowse->hide();
}

void TfmControl::memWebChangesChange(QObject*)
{
    // The first, empty line goes along: the pick list shows it too.
    fmBrowser->lbPickList->setLines(memWebChanges->lines());
}

// The two go-to-site preferences exclude each other.
void TfmControl::cbShowWebClick(QObject*)
{
    if (cbShowWeb->isChecked())
        cbShowImportantOnly->setCheckedByCode(false);
}

void TfmControl::cbShowImportantOnlyClick(QObject*)
{
    if (cbShowImportantOnly->isChecked())
        cbShowWeb->setCheckedByCode(false);
}

void TfmControl::btnSetTimeIntervalClick(QObject*)
{
    const int milliseconds = IntervalMilliseconds(cbTimeIntervals->currentText());
    fldMilliseconds->setTextByCode(QString::number(milliseconds));
    tm.setInterval(milliseconds);
}

void TfmControl::btnContinuousProcessClick(QObject* Sender)
{
    AutoIdiot->show();
    // The timer starts once the immediate cycle is over, so the first tick
    // comes a full interval after it. A cycle that an error ends still leaves
    // automatic checking on, as the circle says: one unreachable site must
    // not stop unattended checking before it began.
    try {
        btnCheckWebClick(Sender);
    } catch (...) {
        const std::exception_ptr cycleError = std::current_exception();
        try {
            startCheckingTimer(Sender);
        } catch (...) {
            // Both failed: the user hears of the cycle's error too.
            reportException(cycleError);
            throw;
        }
        throw;
    }
    startCheckingTimer(Sender);
}

void TfmControl::startCheckingTimer(QObject* Sender)
{
    // The circle clicked while the immediate cycle ran: checking was stopped
    // and stays so.
    if (AutoIdiot->isHidden())
        return;
    bool isNumber = false;
    fldMilliseconds->text().trimmed().toInt(&isNumber, 10);
    if (!isNumber) {
        // No interval was ever picked (a new settings store): the one the
        // box shows, as if the user had picked it.
        const int milliseconds = IntervalMilliseconds(cbTimeIntervals->currentText());
        if (milliseconds <= 0)
            throw CorvaneError(
                QStringLiteral("'%1' is not a valid check interval").arg(cbTimeIntervals->currentText()));
        btnSetTimeIntervalClick(Sender);
    }
    tm.setInterval(MillisecondsFromText(fldMilliseconds->text()));
    tm.setEnabled(true);
}

void TfmControl::AutoIdiotMouseDown(QObject*)
{
    AutoIdiot->hide();
    tm.setEnabled(false);
}

void TfmControl::tmTimer(QObject* Sender)
{
    // Unattended checking must not pile up message boxes: while one waits for
    // the user (the last cycle's error, an address that is not valid) the
    // tick passes, and so it does while a grab or a cycle runs.
    if (context_.dialogs.isShowing())
        return;
    const Busy::Run run = context_.busy->startQuietly();
    if (!run)
        return;
    checkWeb(Sender);
}

} // namespace corvane
