#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace corvane {

// What one check cycle came to, whole once the cycle has ended: the monitor's
// summary line, the message at the end of "Check for changes" and whoever
// listens for the end of a cycle (TfmControl::onCycleEnded) read it.
struct CycleOutcome {
    // What started the cycle.
    enum class Start {
        CheckForChanges,    // "Check for changes"
        CheckAutomatically, // the immediate cycle of "Check automatically"
        Timer,              // a tick of automatic checking
        Other,              // the internal button btnCheckWeb
    };

    // A page that counted as changed.
    struct Change {
        QString address;    // as the watch list shows it
        QString pageFile;   // the page file saved, without folder; empty when "Grab Changes" was unchecked
        QString entry;      // its snapshot entry, whole; empty when no page was saved
        QString foundWords; // the points of interest, lower-cased, separated by blanks; empty for none
    };

    // An address whose check failed; the cycle went on with the next one.
    struct Failure {
        QString address;
        QString reason; // the error's text, or "URL is currently not valid"
    };

    Start start = Start::Other;
    QDateTime started;
    QDateTime ended;    // invalid while the cycle runs
    int checked = 0;    // checked addresses whose check was begun
    QList<Change> changes;   // in the order of the list
    QList<Failure> failures; // in the order of the list
    // The program was closed during the cycle: it stopped before the
    // addresses after the one being checked.
    bool cutShort = false;

    int changed() const { return int(changes.size()); }
    int failed() const { return int(failures.size()); }
};

// The monitor's line on a cycle: "Checked 200 addresses at 14:05:07: 3
// changed, 1 failed"; time is the cycle's start in the user's long time format.
QString CycleSummary(const CycleOutcome& outcome, const QString& time);

// The message at the end of "Check for changes" that lists the addresses that
// failed with their reasons; empty when none failed. A long list is cut after
// maxListed addresses, so that the message fits on the screen; the watch list
// marks every one.
QString FailureReport(const CycleOutcome& outcome, int maxListed = 15);

} // namespace corvane
