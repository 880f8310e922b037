#include "utilities/ArchivingU.h"

#include "frame/AppContext.h"
#include "platform/Error.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

namespace {
const QString PageMask = QStringLiteral("*.htm");
const QString ArchiveName = QStringLiteral("snaparchives.zip");
} // namespace

TfmArchiving::TfmArchiving(AppContext& context) : context_(context)
{
    setObjectName(QStringLiteral("fmArchiving"));
}

QStringList TfmArchiving::PageFiles(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : entries) {
        if (MaskMatches(PageMask, info.fileName()))
            names << info.fileName();
    }
    return names;
}

void TfmArchiving::btnInitArchiveClick(QObject*)
{
    if (archiveSetUp_)
        return;
    if (!loaderArchive_.isEmpty())
        return;
    const QString appDir = context_.paths.repository;
    fldAppDir = appDir;
    fldZipFile = appDir + QLatin1Char('/') + ArchiveName;
    emptyFolder_.clear();
    const QString pageFolder = appDir + fldWorkFile;
    // A folder that cannot be created is no reason to stop: the paths are set
    // all the same, and archiving and emptying find no page files there.
    if (!QFileInfo::exists(pageFolder))
        QDir().mkpath(pageFolder);
    fldWorkFile = pageFolder;
    emptyFolder_ = pageFolder;
    loaderBaseFolder_ = pageFolder;
    extractorBaseFolder_ = loaderBaseFolder_;
    fldInputfilesDirectory = fldWorkFile;
    archiveSetUp_ = true;
}

void TfmArchiving::btnLoadArchiveClick(QObject*)
{
    loaderBaseFolder_ = fldInputfilesDirectory;
    loaderArchive_ = fldZipFile;
    ZipArchive(loaderArchive_).freshen(loaderBaseFolder_, PageFiles(loaderBaseFolder_));
}

void TfmArchiving::btnEmptyRepositoryClick(QObject*)
{
    if (emptyFolder_.isEmpty() || !QFileInfo(emptyFolder_).isDir())
        return;
    QStringList kept;
    for (const QString& name : PageFiles(emptyFolder_)) {
        if (!QFile::remove(emptyFolder_ + QLatin1Char('/') + name))
            kept << name;
    }
    if (!kept.isEmpty())
        throw CorvaneError(QStringLiteral("Cannot delete %1 from %2").arg(kept.join(QStringLiteral(", ")), emptyFolder_));
}

void TfmArchiving::btnExtractClick(QObject*)
{
    if (!QFileInfo(fldZipFile).isFile())
        return;
    // Before set-up the reader has no folder to write into.
    if (extractorBaseFolder_.isEmpty())
        return;
    ZipArchive(fldZipFile).extract(fldExtractTargetFile, extractorBaseFolder_);
}

void TfmArchiving::btnEmptyArchivesClick(QObject*)
{
    loaderArchive_.clear();
    if (QFileInfo::exists(fldZipFile))
        (void)ZipArchive(fldZipFile).remove();
}

} // namespace corvane
