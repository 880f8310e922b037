#pragma once

#include "frame/Form.h"
#include "monitor/CycleNews.h"
#include "monitor/CycleOutcome.h"
#include "platform/CheckStatus.h"
#include "platform/FormState.h"
#include "platform/IniFile.h"
#include "platform/Table.h"
#include "platform/Timer.h"

#include <QHash>

#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace corvane {

class CheckBox;
class CheckList;
class CircleShape;
class ComboBox;
class ImageButton;
class LineEdit;
class Memo;
class LabelButton;
class GradientPanel;
class UrlLabel;

// The page-change monitor: the watch list, the check cycle and the timer.
class TfmControl : public Form {
public:
    explicit TfmControl(AppContext& context);
    ~TfmControl() override;

    // Shared members.
    CheckBox* cbGrabChanges;       // "Grab Changes": changed pages are saved as page files
    CheckBox* cbShowWeb;           // take the user to a changed site
    CheckBox* cbShowImportantOnly; // ... only to one with a point of interest
    CheckBox* cbNotifyChanges;     // "Notify me of changes": a desktop notification of saved changes
    CheckBox* cbCompareWholeText;  // "Count any change of the text", not only one of its length
    Memo* memWebChanges;           // internal: the change list
    LineEdit* fldSoFar;            // internal: a copy of the capture window's page counter
    // Kept between runs.
    LineEdit* fldMilliseconds;     // internal: the check interval in milliseconds
    Memo* memImportant;            // the search words
    ComboBox* cbTimeIntervals;     // an IntervalBox
    Table tURL;

    // The controls on the panel (SMControlSetup.cpp).
    GradientPanel* RzPanel1;
    CheckList* clURLs;             // the watch list
    ImageButton* squashCheckAll;
    QLabel* RzLabel9;
    ImageButton* squashUncheckAll;
    QLabel* RzLabel10;
    ImageButton* squashDeleteSelected;
    QLabel* RzLabel11;
    LineEdit* fldNewURL;
    LabelButton* RzLabel2;  // "Add New URL"
    QLabel* RzLabel8;              // "Search words"
    QLabel* RzLabel1;              // "Check Every:"
    QGroupBox* RzGroupBox1;        // "Preferences"
    LabelButton* RzLabel5;  // "Check for changes"
    LabelButton* RzLabel6;  // "Check automatically"
    CircleShape* AutoIdiot;        // shown while automatic checking is on
    LabelButton* RzLabel7;  // "Show Browser"
    LabelButton* RzLabel4;  // "X"
    UrlLabel* RzURLLabel2;         // "Support"
    UrlLabel* RzURLLabel4;         // "Tutorial"
    QLabel* lblCheckSummary;       // one line on how the last cycle went
    // Internal.
    Memo* memCheckTimes;           // one line per check cycle
    QLabel* Label1;                // "Times Checked"
    Timer tm;                      // each tick runs a check cycle
    // Shown in the desktop's tray while checking automatically; its menu
    // runs the windows' own handlers (SMControlTray.cpp).
    QSystemTrayIcon* trayIcon;
    QMenu* trayMenu;
    QAction* actCheckNow;          // "Check now": "Check for changes"
    QAction* actShowCorvane;       // "Show Corvane": the main window to the front
    QAction* actStopChecking;      // "Stop checking automatically": the green circle
    QAction* actExit;              // "Exit": the main window's "Exit"

    // The watch list (SMControlList.cpp).
    void FormActivate(QObject* Sender) override;
    void btnLoadURLSClick(QObject* Sender);
    void btnEnterNewURLClick(QObject* Sender);
    void fldNewURLKeyPress(QObject* Sender, QChar Key);
    void clURLsDblClick(QObject* Sender);
    void btnCheckAllClick(QObject* Sender);
    void btnUncheckAllClick(QObject* Sender);
    void squashCheckAllClick(QObject* Sender);
    void squashUncheckAllClick(QObject* Sender);
    void squashDeleteSelectedClick(QObject* Sender);
    void squashCheckAllMouseEnter(QObject* Sender);
    void squashCheckAllMouseLeave(QObject* Sender);
    void squashUncheckAllMouseEnter(QObject* Sender);
    void squashUncheckAllMouseLeave(QObject* Sender);
    void squashDeleteSelectedMouseEnter(QObject* Sender);
    void squashDeleteSelectedMouseLeave(QObject* Sender);
    void btnClearDBClick(QObject* Sender);
    void btnShowEngineClick(QObject* Sender);
    void RzLabel7Click(QObject* Sender);
    void RzLabel4Click(QObject* Sender);

    // The check cycle and the change report (SMControlCycle.cpp).
    void btnCheckWebClick(QObject* Sender);
    void RzLabel5Click(QObject* Sender);
    // The change list and the pick list: every change of the change list
    // replaces the main window's pick list with its lines.
    void memWebChangesChange(QObject* Sender);
    void cbShowWebClick(QObject* Sender);
    void cbShowImportantOnlyClick(QObject* Sender);

    // The interval and automatic checking (SMControlCycle.cpp).
    void btnSetTimeIntervalClick(QObject* Sender);
    void btnContinuousProcessClick(QObject* Sender);
    void AutoIdiotMouseDown(QObject* Sender);
    // A tick of tm: a check cycle, unless something else runs or a message
    // box waits for the user.
    void tmTimer(QObject* Sender);

    // The outcome of the last check cycle (so far, while one runs).
    const CycleOutcome& lastCycle() const { return lastCycle_; }
    // Runs at the end of every check cycle, once the summary line shows it,
    // with the cycle's outcome: a notifier reads it here.
    std::function<void(const CycleOutcome&)> onCycleEnded;
    // The check status of every watched address seen so far, as the watch
    // list shows it (SMControlStatus.cpp).
    const QHash<QString, CheckStatus>& checkStatuses() const { return statuses_; }
    // Why the check status could not be read or kept; empty when it was.
    QString checkStatusProblem() const { return statusProblem_; }

    // What the user hears of cycles outside the monitor (SMControlTray.cpp).
    // After each cycle: a desktop notification of the pages it saved, when
    // the main window is out of sight or the timer ran the cycle, and the
    // box asks for it; and the tooltips of the tray and the green circle.
    void tellCycleEnded(const CycleOutcome& outcome);
    // The notification chosen: the main window in front with the pick list open.
    void notificationChosen(QObject* Sender);
    // The tray shown exactly while automatic checking is on; the tray's and
    // the green circle's tooltips say when the next check comes and how the
    // last one ended.
    void updateCheckingStatus();
    QString checkingStatusText() const;

    // Writes the window's settings now (the program does so when it ends).
    void saveSettings() { state_.save(); }
    void discardSettings() { state_.discard(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupControls();
    void setupSettings();
    void connectControls();
    void setupTray();
    // A check cycle unless a grab or another cycle runs (refused with a beep).
    void runCycle(QObject* Sender, CycleOutcome::Start start);
    // The steps of one check cycle, for a caller that holds the guard
    // against overlapping captures.
    void checkWeb(QObject* Sender, CycleOutcome::Start start);
    // The check of one address, as the capture window makes it; a failure is
    // noted in the outcome and the status, and the cycle goes on.
    void checkAddress(QObject* Sender, const QString& address, CycleOutcome& outcome);
    void endCycle(CycleOutcome& outcome);

    // The check status (SMControlStatus.cpp): read once, the first time the
    // watch list is loaded; noted after every address's check; kept at the
    // end of every cycle.
    void loadCheckStatus();
    void noteCheck(const QString& address, const QString& failure, bool changed);
    void keepCheckStatus();
    // Marks the entries of failing addresses and gives every entry with a
    // status its tooltip; their texts stay as they are.
    void showCheckStatus();
    void showCheckStatus(const QString& address);
    void showCheckStatus(int row);
    // Automatic checking after its immediate cycle: the timer at the kept
    // interval, unless the circle was clicked meanwhile.
    void startCheckingTimer(QObject* Sender);

    IniFile OvcIniFileStore1;
    FormState state_;
    bool centred_ = false;
    CycleOutcome lastCycle_;
    // The pick list's revision when it last took the change list's lines:
    // while it is unchanged since, a new entry only joins it.
    std::optional<quint64> pickListMirror_;
    QHash<QString, CheckStatus> statuses_;
    QHash<QString, CheckStatus> unkeptStatuses_;
    bool statusLoaded_ = false;
    QString statusProblem_;
};

} // namespace corvane
