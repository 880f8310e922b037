#include "utilities/ArchivingU.h"

namespace corvane {

TfmArchiving::TfmArchiving(AppContext& context) : context_(context)
{
    setObjectName(QStringLiteral("fmArchiving"));
}

// The archive's operations come with the page archive; until then they leave
// the page folder and the archive as they are.
void TfmArchiving::btnInitArchiveClick(QObject*) {}
void TfmArchiving::btnLoadArchiveClick(QObject*) {}
void TfmArchiving::btnEmptyRepositoryClick(QObject*) {}
void TfmArchiving::btnExtractClick(QObject*) {}
void TfmArchiving::btnEmptyArchivesClick(QObject*) {}

} // namespace corvane
