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
    // "Grab Changes" forced on (it is kept between runs).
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
        throw;
    }

    lblRightGrab->hide();
    fldURLChange(Sender);
    btnRefWideClick(Sender);
    restoreFlags();
    lblCaveats->show();
    btnHistory->setEnabled(true);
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

void TfmBrowser::pnlGrabMouseLeave(QObject*)
{
    lblTagWords->hide();
    memTagWords->hide();
}

} // namespace corvane
