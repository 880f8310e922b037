#include "browser/BrowserU.h"

#include "browser/BrowserControls.h"
#include "browser/PickList.h"
#include "frame/Controls.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace corvane {

namespace {

constexpr int pickListLeft = 100; // beside the reference panel's buttons
constexpr int pickListHeight = 119;

bool namesStoredPage(const QString& address, const QString& marker)
{
    return address.toLower().contains(marker);
}

} // namespace

// Offers "Grab Page" in the right strip when the window is wide enough for
// it, else in the top strip; never for a stored page.
void TfmBrowser::btnGrabPageClick(QObject*)
{
    lblRightGrab->hide();
    lblTopGrab->hide();
    if (namesStoredPage(fldURL->text(), QStringLiteral("clipdoc")))
        return;
    if (width() > 900) {
        pnlGrab->show();
        lblRightGrab->show();
        pnlRegBrowse->move(712, pnlRegBrowse->y());
        lblOneMoment->move(715, lblOneMoment->y());
    } else {
        pnlRegBrowse->move(496, pnlRegBrowse->y());
        lblOneMoment->move(495, lblOneMoment->y());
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
    pnlRef->resize(359, pnlRef->height());
    if (width() < 900)
        pnlRefShift_ = 200;
    pickListFills_ = false;
    lbPickList->setGeometry(pickListLeft, 0, pnlRef->width() - pickListLeft, pickListHeight);
    arrangeRegions();
}

void TfmBrowser::btnRefNarrowClick(QObject* Sender)
{
    pnlRegBrowse->setVisible(!fldURL->text().isEmpty());
    if (cbLong->isChecked())
        pnlRegBrowse->hide();
    pnlRef->resize(100, pnlRef->height());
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
    lblTagWords->move(13, 204);
    memTagWords->move(8, 232);
    lblRightGrab->move(lblRightGrab->x(), 56);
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
