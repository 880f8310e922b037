#include "utilities/ArchivingU.h"

#include "frame/AppContext.h"
#include "frame/CompleteCopy.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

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
    // A pipe would hang the archiving that reads it, and a link would bring
    // a file from outside the folder into the archive (or, dangling, fail
    // every exit).
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& info : entries) {
        if (info.isFile() && !info.isSymLink()
            && (MaskMatches(PageMask, info.fileName()) || MaskMatches(CompleteCopyMask, info.fileName())))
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
    // A save killed half-way leaves its temporary archive; the next start
    // clears it away.
    ZipArchive(fldZipFile).removeLeftovers();
}

void TfmArchiving::btnLoadArchiveClick(QObject*)
{
    loaderBaseFolder_ = fldInputfilesDirectory;
    loaderArchive_ = fldZipFile;
    archived_.clear();
    archivedFolder_ = loaderBaseFolder_;
    archived_ = ZipArchive(loaderArchive_).freshen(loaderBaseFolder_, PageFiles(loaderBaseFolder_));
}

// Deletes the page files that the last archiving put into the archive on
// disk, each only while it is still the file that was archived: a page
// written since (a second Corvane on the same folder) or changed since stays
// for the next exit. A page file and its complete copy leave together or
// not at all, so that a page opened later never comes back without the copy
// it has. A file that cannot be deleted is reported, and the exit goes on,
// for its page is safe in the archive.
void TfmArchiving::btnEmptyRepositoryClick(QObject*)
{
    const QList<ArchivedFile> archived = std::exchange(archived_, {});
    if (emptyFolder_.isEmpty() || !QFileInfo(emptyFolder_).isDir() || archivedFolder_ != emptyFolder_)
        return;
    const auto pathOf = [this](const QString& name) { return QFile::encodeName(emptyFolder_ + QLatin1Char('/') + name); };

    QList<ArchivedFile> leaving;
    QSet<QString> leavingNames;
    for (const ArchivedFile& file : archived) {
        struct stat info{};
        if (::lstat(pathOf(file.name).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != file.size
            || info.st_mtim.tv_sec != file.modified)
            continue;
        leaving << file;
        leavingNames.insert(file.name);
    }
    QSet<QString> staying; // pages of which some file stays
    for (const QString& name : PageFiles(emptyFolder_)) {
        if (!leavingNames.contains(name))
            staying.insert(StoredPageKey(name));
    }

    QStringList kept;
    for (const ArchivedFile& file : leaving) {
        if (staying.contains(StoredPageKey(file.name)))
            continue;
        if (::unlink(pathOf(file.name).constData()) == 0)
            continue;
        const int reason = errno;
        if (reason != ENOENT)
            kept << QStringLiteral("%1 (%2)").arg(file.name, QString::fromLocal8Bit(std::strerror(reason)));
    }
    if (!kept.isEmpty())
        context_.dialogs.showError(QStringLiteral("Cannot delete %1 from %2. The pages are saved in the page archive "
                                                  "%3 all the same; nothing is lost.")
                                       .arg(kept.join(QStringLiteral(", ")), emptyFolder_, loaderArchive_));
}

void TfmArchiving::btnExtractClick(QObject*)
{
    if (!QFileInfo(fldZipFile).isFile())
        return;
    // Before set-up the reader has no folder to write into.
    if (extractorBaseFolder_.isEmpty())
        return;
    ZipArchive(fldZipFile).extract(fldExtractTargetFile, extractorBaseFolder_, ZipArchive::Match::Mask);
}

void TfmArchiving::ExtractNamedFile(QObject*)
{
    if (!QFileInfo(fldZipFile).isFile() || extractorBaseFolder_.isEmpty())
        return;
    ZipArchive archive(fldZipFile);
    const QStringList pages = archive.extract(fldExtractTargetFile, extractorBaseFolder_, ZipArchive::Match::Name);
    if (pages.isEmpty())
        return;
    // The copy of the page file as it is named, which may differ in case
    // from the name asked for. An archive made before complete copies
    // existed has none, and the page shows from its page file.
    try {
        archive.extract(CompleteCopyName(pages.first()), extractorBaseFolder_, ZipArchive::Match::Name);
    } catch (const CorvaneError& error) {
        context_.dialogs.showError(QStringLiteral("%1. The page opens from its page file, without its complete copy.")
                                       .arg(error.message()));
    }
}

void TfmArchiving::btnEmptyArchivesClick(QObject*)
{
    loaderArchive_.clear();
    // What was archived is in no archive any more.
    archived_.clear();
    if (QFileInfo::exists(fldZipFile))
        (void)ZipArchive(fldZipFile).remove();
}

} // namespace corvane
