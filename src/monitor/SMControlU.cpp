#include "monitor/SMControlU.h"

#include "browser/BrowserU.h"
#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "platform/Guard.h"
#include "platform/Notifier.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace corvane {

TfmControl::TfmControl(AppContext& context)
    : Form(context),
      tURL(tables::url()),
      tm(this),
      OvcIniFileStore1(context.paths.settings + QStringLiteral("/smtimeint.ini"), context.paths.settings),
      state_(OvcIniFileStore1, QStringLiteral("TfmControl"))
{
    setObjectName(QStringLiteral("fmControl"));
    setupControls();
    connectControls();
    setupTray();
    setupSettings();
}

TfmControl::~TfmControl()
{
    // No tick, nor a notification chosen late, may reach a window that is
    // going away.
    tm.setEnabled(false);
    if (context_.notifier)
        context_.notifier->onActivated = nullptr;
    state_.saveAtDestruction();
}

// The values the monitor keeps between runs; automatic checking, the
// go-to-site boxes and the check marks always start afresh.
void TfmControl::setupSettings()
{
    state_.addText(QStringLiteral("fldMilliseconds.Text"), [this] { return fldMilliseconds->text(); },
                   [this](const QString& t) { fldMilliseconds->setTextByCode(t); });
    state_.addLines(QStringLiteral("memImportant.Lines"), [this] { return memImportant->lines(); },
                    [this](const QStringList& l) { memImportant->setLinesByCode(l); });
    state_.addText(QStringLiteral("cbTimeIntervals.Text"), [this] { return cbTimeIntervals->currentText(); },
                   [this](const QString& t) { cbTimeIntervals->setTextByCode(t); });
    state_.addChecked(QStringLiteral("cbGrabChanges.Checked"), [this] { return cbGrabChanges->isChecked(); },
                      [this](bool c) { cbGrabChanges->setCheckedByCode(c); });
    // Beside the described four: the two preferences of what a change leads to.
    state_.addChecked(QStringLiteral("cbNotifyChanges.Checked"), [this] { return cbNotifyChanges->isChecked(); },
                      [this](bool c) { cbNotifyChanges->setCheckedByCode(c); });
    state_.addChecked(QStringLiteral("cbCompareWholeText.Checked"),
                      [this] { return cbCompareWholeText->isChecked(); },
                      [this](bool c) { cbCompareWholeText->setCheckedByCode(c); });
    state_.restore();
}

void TfmControl::showEvent(QShowEvent* event)
{
    // Centred on the screen the first time it is shown; afterwards it stays
    // where the user put it.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    Form::showEvent(event);
}

void TfmControl::closeEvent(QCloseEvent* event)
{
    // The window manager's close hides the monitor and brings back the main
    // window; only the main window's closing ends the program.
    event->ignore();
    hide();
    if (fmBrowser)
        fmBrowser->showAndActivate();
}

} // namespace corvane
