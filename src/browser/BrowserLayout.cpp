// The main window's regions and the two layouts' positions, fitted to the
// window: the designed positions where they fit, and anchored to the right
// or bottom edge where a small screen leaves no room for them, so that every
// control stays in view, apart from the others, down to 800 by 600.

#include "browser/BrowserU.h"

#include "browser/BrowserControls.h"
#include "browser/BrowserGeometry.h"
#include "browser/PickList.h"
#include "frame/Controls.h"
#include "platform/WebBrowser.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextBrowser>

#include <algorithm>

namespace corvane {

using namespace browser_geometry;

namespace {

constexpr int gap = 8;      // between the address controls and what stands right of them
constexpr int panelGap = 4; // between the bar's two panels, as designed at 800 pixels

// The long layout's one-line bar: the navigation labels from "<" to ">".
struct Place {
    int left;
    int top;
};
constexpr Place longBack{703, 3};
constexpr Place longHome{725, 10};
constexpr Place longKeep{776, 10};
constexpr Place longGoWeb{821, 10};
constexpr Place longForward{884, 3};
constexpr int longUrlListLeft = 424;
constexpr int longUrlListWidth = 265;
constexpr int longUrlListNarrowest = 80;
constexpr int catalogLineWidth = 400;

} // namespace

void TfmBrowser::placeOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect free = screen->availableGeometry();
    QRect area(0, 0, std::min(clientWidth, free.width()), std::min(clientHeight, free.height()));
    area.moveCenter(free.center());
    setGeometry(area);
}

bool TfmBrowser::grabInRightStrip(int fromWidth) const
{
    // The long layout's top strip is one pixel high: "Grab Page" stays in
    // the right strip there, with the command buttons below it.
    return width() >= fromWidth || longLayout_;
}

// Each region keeps the size its handlers gave it; a resize only moves the
// regions that are aligned to the window's edges, as the designer's
// alignment does.
void TfmBrowser::arrangeRegions()
{
    const int w = width();
    const int h = height();
    const int top = pnlTop->height();
    const int bottom = pnlBrowse->height();
    pnlTop->setGeometry(0, 0, w, top);
    pnlBrowse->setGeometry(0, h - bottom, w, bottom);
    const int middle = std::max(0, h - top - bottom);
    const int strip = pnlGrab->isHidden() ? 0 : grabStripWidth;
    pnlGrab->setGeometry(w - grabStripWidth, top, grabStripWidth, middle);
    pnlUpper->setGeometry(0, middle - upperPanelHeight, grabStripWidth, upperPanelHeight);
    Browser->widget()->setGeometry(0, top, w - strip, middle);
    memBrowserHelp->setGeometry(0, top, w - strip, middle);
    fitBar();
    if (pickListFills_)
        lbPickList->setGeometry(buttonGroupWidth, 0, std::max(0, pnlRef->width() - buttonGroupWidth), bottom);
    fitStrip();
}

void TfmBrowser::fitBar()
{
    const int w = width();
    const int bottom = pnlBrowse->height();
    if (longLayout_) {
        // The navigation labels keep their places where the line is long
        // enough and close up to the right edge where it is not; the URL
        // list gives up the room they take.
        const int shift = std::min(0, w - gap - (longForward.left + lblForward->width()));
        for (auto [label, place] : {std::pair{lblBack, longBack}, std::pair{lblHome, longHome},
                                    std::pair{lblKeep, longKeep}, std::pair{lblGoWeb, longGoWeb},
                                    std::pair{lblForward, longForward}})
            label->move(place.left + shift, place.top);
        const int room = lblBack->x() - gap - longUrlListLeft;
        lbURL->setGeometry(longUrlListLeft, lbURL->y(), std::clamp(room, longUrlListNarrowest, longUrlListWidth),
                           lbURL->height());
    }

    // The address controls end here; nothing of the bar's right half may
    // lie over them.
    const int addressEnd = std::max({fldURL->geometry().right(), lbURL->geometry().right(),
                                     lblForward->geometry().right(), fldMRU->geometry().right()})
                           + gap;
    // A narrow window moves the open reference panel to the left, where
    // that leaves the address controls clear.
    const int right = w - pnlRef->width();
    const int shift = right - pnlRefShift_ >= addressEnd ? pnlRefShift_ : 0;
    pnlRef->setGeometry(right - shift, 0, pnlRef->width(), bottom);
    // The catalog's line under the address row ends where the reference
    // panel begins.
    lblCatalog->resize(std::min(catalogLineWidth, pnlRef->x() - gap - lblCatalog->x()), lblCatalog->height());

    // The registered-browser panel, with "Working..." under it, stands left
    // of the closed reference panel.
    const int regBrowse =
        std::max(addressEnd, std::min(regBrowseLeft_, w - buttonGroupWidth - panelGap - pnlRegBrowse->width()));
    pnlRegBrowse->move(regBrowse, pnlRegBrowse->y());
    lblOneMoment->move(regBrowse + oneMomentLeft_ - regBrowseLeft_, lblOneMoment->y());
}

void TfmBrowser::fitStrip()
{
    // "Grab Page" and the tag-word entry keep their places where the strip
    // is tall enough, and move up from its foot (or from the command buttons
    // of the long layout) where it is not.
    const int foot = (pnlUpper->isHidden() ? pnlGrab->height() : pnlUpper->y()) - gap / 2;
    const int memo = std::min(memoTop_, foot - memTagWords->height());
    const int tagWords = std::min(tagWordsTop_, memo - (memoTop_ - tagWordsTop_));
    const int grab = std::min(grabTop_, tagWords - gap - lblRightGrab->height());
    memTagWords->move(memTagWords->x(), memo);
    lblTagWords->move(lblTagWords->x(), tagWords);
    lblRightGrab->move(lblRightGrab->x(), grab);
}

void TfmBrowser::placeStrip(int grabTop, int tagWordsTop, int memoTop)
{
    grabTop_ = grabTop;
    tagWordsTop_ = tagWordsTop;
    memoTop_ = memoTop;
    arrangeRegions();
}

void TfmBrowser::placeWide()
{
    longLayout_ = false;
    pnlBrowse->resize(pnlBrowse->width(), 176);
    pnlTop->resize(pnlTop->width(), 21);
    fldURL->setGeometry(56, 24, 360, 21);
    lblURL->setGeometry(24, 27, 30, 17);
    lbURL->setGeometry(56, 56, fldURL->width(), 21);
    lblBack->setGeometry(56, 77, 20, 24);
    lblHome->setGeometry(125, 84, 40, 17);
    lblKeep->setGeometry(210, lblHome->y(), 40, 17);
    lblGoWeb->setGeometry(280, 84, 50, 17);
    lblForward->setGeometry(392, 77, 20, 24);
    lblTagWords->move(13, lblTagWords->y());
    memTagWords->move(8, memTagWords->y());
    placeStrip(184, 364, 392);
}

void TfmBrowser::placeLong()
{
    longLayout_ = true;
    pnlBrowse->resize(pnlBrowse->width(), 40);
    pnlTop->resize(pnlTop->width(), 1);
    fldURL->move(fldURL->x(), 10);
    lblURL->move(lblURL->x(), fldURL->y());
    lbURL->move(longUrlListLeft, fldURL->y());
    arrangeRegions();
}

} // namespace corvane
