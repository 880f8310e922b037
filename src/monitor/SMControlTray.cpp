// What the user hears of check cycles outside the monitor: a desktop
// notification of saved changes, and the tray icon with its tooltip and menu
// while checking automatically.

#include "monitor/SMControlU.h"

#include "browser/BrowserU.h"
#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/SingleInstance.h"
#include "monitor/MonitorControls.h"
#include "platform/Clock.h"
#include "platform/Guard.h"
#include "platform/Notifier.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace corvane {

namespace {

// The green circle of automatic checking, as the tray shows it.
QIcon circleIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 14));
    painter.drawEllipse(QRectF(9, 9, 46, 46));
    return QIcon(pixmap);
}

} // namespace

void TfmControl::setupTray()
{
    trayMenu = named(new QMenu(this), "trayMenu");
    actCheckNow = trayMenu->addAction(QStringLiteral("Check now"));
    actShowCorvane = trayMenu->addAction(QStringLiteral("Show Corvane"));
    actStopChecking = trayMenu->addAction(QStringLiteral("Stop checking automatically"));
    trayMenu->addSeparator();
    actExit = trayMenu->addAction(QStringLiteral("Exit"));
    // The same handlers as "Check for changes", the green circle and the
    // main window's "Exit"; the second the windows would bring up themselves.
    connect(actCheckNow, &QAction::triggered, this, guarded([this] { RzLabel5Click(actCheckNow); }));
    connect(actShowCorvane, &QAction::triggered, this, guarded([] { bringProgramToFront(); }));
    connect(actStopChecking, &QAction::triggered, this, guarded([this] { AutoIdiotMouseDown(actStopChecking); }));
    connect(actExit, &QAction::triggered, this, guarded([this] { fmBrowser->btnExitClick(actExit); }));

    trayIcon = named(new QSystemTrayIcon(circleIcon(), this), "trayIcon");
    trayIcon->setContextMenu(trayMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this,
            guarded([](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    bringProgramToFront();
            }));
}

void TfmControl::tellCycleEnded(const CycleOutcome& outcome)
{
    updateCheckingStatus();

    // The user sees the pick list open after "Check for changes"; a change
    // found while the main window is out of sight, or by unattended
    // checking, would otherwise go unnoticed.
    const QList<CycleOutcome::Change> saved = SavedChanges(outcome);
    const bool outOfSight = !fmBrowser->isVisible() || fmBrowser->isMinimized();
    if (saved.isEmpty() || !cbNotifyChanges->isChecked() || !context_.notifier
        || !(outcome.start == CycleOutcome::Start::Timer || outOfSight))
        return;
    const NotificationText text = ChangesNotification(saved);
    context_.notifier->onActivated = guarded([this] { notificationChosen(trayIcon); });
    context_.notifier->notify(text.title, text.body);
}

void TfmControl::notificationChosen(QObject* Sender)
{
    bringProgramToFront();
    fmBrowser->btnRefWideClick(Sender);
    fmBrowser->pickListFillPanel();
}

void TfmControl::updateCheckingStatus()
{
    const bool on = !AutoIdiot->isHidden();
    const QString status = on ? checkingStatusText() : QString();
    AutoIdiot->setToolTip(status);
    trayIcon->setToolTip(status);
    // Where the desktop has no tray, Qt shows nothing (and shows the icon
    // once a tray appears).
    trayIcon->setVisible(on);
}

QString TfmControl::checkingStatusText() const
{
    QStringList lines{QStringLiteral("Corvane is checking automatically")};
    if (lastCycle_.started.isValid() && !lastCycle_.ended.isValid()) {
        lines << QStringLiteral("Checking now");
    } else if (tm.enabled() && tm.isTicking()) {
        const QDateTime now = context_.clock.now();
        // To the second: the countdown has run a little since the clock was read.
        const QDateTime next = now.addSecs(qRound(qMax(0, tm.remainingTime()) / 1000.0));
        QString when = context_.clock.longTimeText(next.time());
        if (next.date() != now.date())
            when += QStringLiteral(" on ") + context_.clock.shortDateText(next.date());
        lines << QStringLiteral("Next check at %1").arg(when);
    } else {
        lines << QStringLiteral("No next check is due: pick an interval in \"Check Every:\"");
    }
    // The summary line holds the last cycle that ended, also while the next runs.
    const QString last = lblCheckSummary->text();
    lines << (last.isEmpty() ? QStringLiteral("No check has ended yet") : last);
    return lines.join(QLatin1Char('\n'));
}

} // namespace corvane
