#pragma once

#include <QString>

#include <string>

namespace corvane {

class TfmBrowser;
class TfmArchiving;
class TfmControl;
class TfmScrapmill;
class TfmURLUtilities;

// The five windows, created once at start-up in this order and reached by the
// other windows only through these instances.
extern TfmBrowser* fmBrowser;
extern TfmArchiving* fmArchiving;
extern TfmControl* fmControl;
extern TfmScrapmill* fmScrapmill;
extern TfmURLUtilities* fmURLUtilities;

// The repository folder: the current directory at start, never changed.
extern QString StartDir;
// The tag words of the last grab from the main window; read by the capture
// window when it builds a snapshot entry.
extern std::string TagWords;
// TagWords never holds more bytes than this.
constexpr int MaxTagWordsLength = 239;

} // namespace corvane
