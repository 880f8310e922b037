/*
 * Owns the five program-wide window pointers and TagWords, which other code reaches as globals.
 * The constructor fills the pointers in order, and destroy empties them in the reverse order. A
 * failed construction tears down whatever was made without saving settings, so every pointer is
 * null again before the exception leaves.
 */
#include "frame/WindowSet.h"

#include "browser/BrowserU.h"
#include "capture/ScrapmillU.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "utilities/ArchivingU.h"
#include "utilities/URLutilitiesU.h"

namespace corvane {

TfmBrowser* fmBrowser = nullptr;
TfmArchiving* fmArchiving = nullptr;
TfmControl* fmControl = nullptr;
TfmScrapmill* fmScrapmill = nullptr;
TfmURLUtilities* fmURLUtilities = nullptr;
QString StartDir;
std::string TagWords;

WindowSet::WindowSet(AppContext& context)
{
    try {
        fmBrowser = new TfmBrowser(context);
        fmArchiving = new TfmArchiving(context);
        fmControl = new TfmControl(context);
        fmScrapmill = new TfmScrapmill(context);
        fmURLUtilities = new TfmURLUtilities(context);
    } catch (...) {
        // A program that cannot start saves nothing.
        destroy(false);
        throw;
    }
}

WindowSet::~WindowSet()
{
    destroy(true);
}

void WindowSet::showMain()
{
    fmBrowser->placeOnScreen();
    fmBrowser->showAndActivate();
}

void WindowSet::destroy(bool saveSettings)
{
    // Only these three windows are told to discard; the archive and main windows are deleted as
    // they stand.
    if (!saveSettings) {
        if (fmControl)
            fmControl->discardSettings();
        if (fmScrapmill)
            fmScrapmill->discardSettings();
        if (fmURLUtilities)
            fmURLUtilities->discardSettings();
    }
    // Each window saves its own settings as it is destroyed; a failed save is
    // reported and the others still save.
    delete fmURLUtilities;
    // Each pointer is reset right after its delete, so a window never created (still null) is
    // skipped and no global is left pointing at a freed window.
    fmURLUtilities = nullptr;
    delete fmScrapmill;
    fmScrapmill = nullptr;
    delete fmControl;
    fmControl = nullptr;
    delete fmArchiving;
    fmArchiving = nullptr;
    delete fmBrowser;
    fmBrowser = nullptr;
    TagWords.clear();
}

} // namespace corvane
