#include "browser/BrowserU.h"

#include "browser/BrowserControls.h"
#include "browser/BrowserGeometry.h"
#include "browser/PickList.h"
#include "frame/Controls.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace corvane {

using namespace browser_geometry;

namespace {

bool namesStoredPage(const QString& address, const QString& marker)
{
    return address.toLower().contains(marker);
}

} // namespace

bool TfmBrowser::showsStoredPage() const
{
    if (reached_ == Reached::Unknown)
        return namesStoredPage(fldURL->text(), QStringLiteral("clipdoc"));
    return reached_ == Reached::LocalFile;
}

// Offers "Grab Page" in the right strip when the window is wide enough for
// it, else in the top strip; never for a stored page.
void TfmBrowser::btnGrabPageClick(QObject*)
{
    lblRightGrab->hide();
    lblTopGrab->hide();
    if (showsStoredPage())
        return;
    if (grabInRightStrip(901)) {
        pnlGrab->show();
        lblRightGrab->show();
        regBrowseLeft_ = 712;
        oneMomentLeft_ = 715;
    } else {
        regBrowseLeft_ = 496;
        oneMomentLeft_ = 495;
        pnlGrab->hide();
        lblTopGrab->show();
    }
    arrangeRegions();
}

void TfmBrowser::btnRefWideClick(QObject*)
{
    lbPickList->show();
    lbPickList->raise();
    fldSearch->show();
    lblLimit->show();
    // The utilities window closes the history table while it is shown; a
    // closed table holds nothing to show.
    if (tSnapShots.isOpen() && tSnapShots.recordCount() > 0)
        btnHistory->setEnabled(true);
    pnlRef->resize(openRefWidth, pnlRef->height());
    if (width() < 900)
        pnlRefShift_ = 200;
    pickListFills_ = false;
    lbPickList->setGeometry(buttonGroupWidth, 0, pnlRef->width() - buttonGroupWidth, pickListHeight);
    arrangeRegions();
}

void TfmBrowser::btnRefNarrowClick(QObject* Sender)
{
    pnlRegBrowse->setVisible(!fldURL->text().isEmpty());
    if (cbLong->isChecked())
        pnlRegBrowse->hide();
    pnlRef->resize(buttonGroupWidth, pnlRef->height());
    pnlRefShift_ = 0;
    arrangeRegions();
    lbPickList->hide();
    fldSearch->hide();
    lblLimit->hide();
    if (namesStoredPage(fldURL->text(), QStringLiteral("clipdocs")))
        btnGrabPageClick(Sender);
}

void TfmBrowser::btnManageRefsClick(QObject* Sender)
{
    if (lbPickList->count() > 0)
        btnRefWideClick(Sender);
    else
        btnRefNarrowClick(Sender);
}

void TfmBrowser::pickListFillPanel()
{
    pickListFills_ = true;
    arrangeRegions();
}

void TfmBrowser::btnLongViewClick(QObject* Sender)
{
    pnlRef->hide();
    pnlUpper->show();
    cbWide->setCheckedByCode(false);
    placeStrip(56, 204, 232);
    btnGoLongClick(Sender);
}

void TfmBrowser::btnGoLongClick(QObject* Sender)
{
    lblTutorial->show();
    lblSupport->show();
    // Changing the border hides the window: it is shown again at once, and
    // the activation that follows is no new activation (the window was the
    // active one before).
    if (!(windowFlags() & Qt::FramelessWindowHint)) {
        const bool shown = isVisible();
        const QRect frame = geometry();
        const Qt::WindowStates state = windowState();
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        setGeometry(frame);
        setWindowState(state);
        if (shown)
            show();
    }
    placeLong();
    pnlRef->hide();
    pnlRegBrowse->hide();
    cbLong->setCheckedByCode(true);
    lblGoWebClick(Sender);
    lblHome->show();
}

// Does not bring the border back and does not check cbWide.
void TfmBrowser::btnGoWideClick(QObject* Sender)
{
    lblTutorial->hide();
    lblSupport->hide();
    pnlUpper->hide();
    placeWide();
    cbLong->setCheckedByCode(false);
    pnlRef->show();
    pnlRegBrowse->show();
    lblGoWebClick(Sender);
}

} // namespace corvane
