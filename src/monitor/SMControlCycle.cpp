// The check cycle, the change report, and checking on a timer.

#include "monitor/SMControlU.h"

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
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
#include "platform/HttpClient.h"

#include <QLabel>
#include <QPushButton>

namespace corvane {

void TfmControl::btnCheckWebClick(QObject* Sender)
{
    runCycle(Sender, CycleOutcome::Start::Other);
}

void TfmControl::runCycle(QObject* Sender, CycleOutcome::Start start)
{
    // Refused with a beep while a grab or another cycle runs: they share the
    // capture window's controls, tables and page counter.
    const Busy::Run run = context_.busy->start();
    if (!run)
        return;
    checkWeb(Sender, start);
}

namespace {

// The requests of a cycle's addresses start ahead of their checks, as many at
// once as the HTTP client allows; each check takes its page in list order, so
// every effect keeps its order. Whatever the cycle did not take is dropped at
// its end, so that a later grab fetches the page as it is then.
class FetchAhead {
public:
    FetchAhead(HttpClient* http, const QStringList& addresses) : http_(addresses.size() > 1 ? http : nullptr)
    {
        if (http_)
            http_->prefetch(addresses);
    }
    ~FetchAhead()
    {
        if (http_)
            http_->dropPrefetched();
    }
    FetchAhead(const FetchAhead&) = delete;
    FetchAhead& operator=(const FetchAhead&) = delete;

private:
    HttpClient* http_;
};

} // namespace

void TfmControl::checkWeb(QObject* Sender, CycleOutcome::Start start)
{
    lastCycle_ = {};
    lastCycle_.start = start;
    lastCycle_.started = context_.clock.now();
    updateCheckingStatus();
    QStringList times = memCheckTimes->lines();
    times << context_.clock.longTimeText(lastCycle_.started.time());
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
    // Whatever ends the cycle, what it found is shown and kept.
    struct End {
        TfmControl& monitor;
        ~End() { monitor.endCycle(monitor.lastCycle_); }
    } end{*this};
    const TfmScrapmill::CycleScope captures(*fmScrapmill);
    const FetchAhead ahead(context_.http, addresses);
    for (const QString& address : addresses) {
        // Closing the program waits for the running check only.
        if (context_.busy->isClosing()) {
            lastCycle_.cutShort = true;
            break;
        }
        checkAddress(Sender, address, lastCycle_);
        fmBrowser->pnlRegBrowse->hide();
    }
}

void TfmControl::checkAddress(QObject* Sender, const QString& address, CycleOutcome& outcome)
{
    ++outcome.checked;
    fmScrapmill->fldURL->setTextByCode(address);
    QString failure;
    try {
        fmScrapmill->btnProcessClipClick(Sender);
    } catch (const FetchCancelled&) {
        // The program is closing: no check took place.
        outcome.cutShort = true;
        throw;
    } catch (const CorvaneError& error) {
        // One address's failure never stops the others.
        failure = error.message();
    }
    const CaptureResult& capture = fmScrapmill->lastCapture();
    if (failure.isEmpty() && capture.notValid)
        failure = QStringLiteral("URL is currently not valid");
    if (!failure.isEmpty()) {
        outcome.failures.append({address, failure});
    } else if (capture.changed) {
        outcome.changes.append({address, QString::fromStdString(capture.pageFile),
                                QString::fromStdString(capture.entry), QString::fromStdString(capture.foundWords)});
    }
    noteCheck(address, failure, failure.isEmpty() && capture.changed);
}

// Runs as the cycle ends, also when an error ends it: it throws nothing.
void TfmControl::endCycle(CycleOutcome& outcome)
{
    outcome.ended = context_.clock.now();
    keepCheckStatus();
    lblCheckSummary->setText(CycleSummary(outcome, context_.clock.longTimeText(outcome.started.time())));
    lblCheckSummary->setToolTip(statusProblem_);
    lblCheckSummary->setAccessibleDescription(statusProblem_);
    // A program that is closing tells nobody of a cycle it cut short.
    if (outcome.cutShort)
        return;
    try {
        tellCycleEnded(outcome);
        if (onCycleEnded)
            onCycleEnded(outcome);
    } catch (...) {
        reportException(std::current_exception());
    }
}

// "Check for changes": the cycle runs with the main window in front showing
// "Working...", and ends with the pick list opened when it holds entries.
// The addresses that failed are listed in one message at the end.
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
        checkWeb(Sender, CycleOutcome::Start::CheckForChanges);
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
    if (!lastCycle_.cutShort && !lastCycle_.failures.isEmpty())
        context_.dialogs.showError(FailureReport(lastCycle_));
}

void TfmControl::memWebChangesChange(QObject*)
{
    PickList* pickList = fmBrowser->lbPickList;
    // A page saved adds one line to the change list: while the pick list
    // still shows the change list as it last took it, the line only joins it
    // at its place in the order. Anything else replaces the pick list with
    // every line, the first, empty one included.
    const std::optional<QString>& added = memWebChanges->appendedLine();
    if (added && pickListMirror_ == pickList->revision())
        pickList->addLine(*added);
    else
        pickList->setLines(memWebChanges->lines());
    pickListMirror_ = pickList->revision();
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
    updateCheckingStatus();
}

void TfmControl::btnContinuousProcessClick(QObject* Sender)
{
    AutoIdiot->show();
    updateCheckingStatus();
    // The timer starts once the immediate cycle is over, so the first tick
    // comes a full interval after it. A cycle that an error ends still leaves
    // automatic checking on, as the circle says: one unreachable site must
    // not stop unattended checking before it began.
    try {
        runCycle(Sender, CycleOutcome::Start::CheckAutomatically);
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
    updateCheckingStatus();
}

void TfmControl::AutoIdiotMouseDown(QObject*)
{
    AutoIdiot->hide();
    tm.setEnabled(false);
    updateCheckingStatus();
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
    checkWeb(Sender, CycleOutcome::Start::Timer);
}

} // namespace corvane
