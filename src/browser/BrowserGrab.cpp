// The grab of the page the browser shows: the main window hands the page's
// address and the user's tag words to the capture window, which saves the
// page, and then opens the pick list on the pages stored in this run.

#include "browser/BrowserU.h"

#include "browser/BrowserControls.h"
#include "capture/ScrapmillU.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "platform/Utf8.h"
#include "platform/WebBrowser.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace corvane {

namespace {

// Every line of the tag-word entry preceded by a blank, cut to the longest
// text TagWords may hold.
std::string JoinTagWords(const QStringList& lines)
{
    std::string joined;
    for (const QString& line : lines)
        joined += ' ' + line.toStdString();
    return utf8Prefix(joined, MaxTagWordsLength);
}

} // namespace

void TfmBrowser::btnPageGrabClick(QObject* Sender)
{
    // A grab started while a capture or a check cycle runs is refused.
    const Busy::Run run = context_.busy->start();
    if (!run)
        return;

    TagWords = JoinTagWords(memTagWords->lines());
    memTagWords->setTextByCode(QString());
    fldURL->setTextByCode(Browser->LocationURL());
    pnlRegBrowse->hide();
    lblOneMoment->show();
    const bool grabChanges = fmControl->cbGrabChanges->isChecked();
    cbPageGrab->setCheckedByCode(true);
    fmControl->cbGrabChanges->setCheckedByCode(true);

    // A capture that fails must not leave the page forced to save, nor
    // "Grab Changes" forced on (it is kept between runs), nor "Working..."
    // on screen.
    const auto restoreFlags = [this, grabChanges] {
        fmControl->cbGrabChanges->setCheckedByCode(grabChanges);
        cbPageGrab->setCheckedByCode(false);
    };
    try {
        fmScrapmill->btnCheckWorkFileClick(Sender);
        fmScrapmill->fldURL->setTextByCode(fldURL->text());
        fmScrapmill->btnProcessClipClick(Sender);
    } catch (...) {
        restoreFlags();
        lblOneMoment->hide();
        throw;
    }

    lblRightGrab->hide();
    fldURLChange(Sender);
    btnRefWideClick(Sender);
    restoreFlags();
    lblCaveats->show();
    btnHistory->setEnabled(true);
    // The widened reference panel covers "Working..." only in a window up to
    // about 1075 pixels wide: the grab has ended, so it goes.
    lblOneMoment->hide();
}

void TfmBrowser::lblTopGrabClick(QObject*)
{
    btnPageGrabClick(lblRightGrab);
}

void TfmBrowser::pnlGrabMouseEnter(QObject*)
{
    lblTagWords->show();
    memTagWords->show();
}

// The entry stays while the keyboard focus is in the strip: the user may be
// typing tag words with the pointer elsewhere.
void TfmBrowser::pnlGrabMouseLeave(QObject*)
{
    if (pnlGrab->isAncestorOf(QApplication::focusWidget()))
        return;
    lblTagWords->hide();
    memTagWords->hide();
}

// The tag-word entry shows while the pointer is over the right strip or the
// keyboard focus is in it, so that Tab reaches it from "Grab Page".
void TfmBrowser::tagWordsFollowFocus(QWidget* old, QWidget* now)
{
    const bool wasIn = old && pnlGrab->isAncestorOf(old);
    const bool isIn = now && pnlGrab->isAncestorOf(now);
    if (isIn && !wasIn)
        pnlGrabMouseEnter(pnlGrab);
    else if (wasIn && !isIn && !pnlGrab->underMouse())
        pnlGrabMouseLeave(pnlGrab);
}

} // namespace corvane
