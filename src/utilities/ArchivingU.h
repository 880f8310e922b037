#pragma once

#include "platform/ZipArchive.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace corvane {

struct AppContext;

// The page archive: a holder of the archive's settings and operations, never
// shown. The page files of the page folder are moved into "snaparchives.zip"
// at exit and brought back one by one when a stored page is opened again.
class TfmArchiving : public QObject {
public:
    explicit TfmArchiving(AppContext& context);

    // Fields. Before set-up they hold their designed texts; set-up fills them
    // with the repository's paths, in the folder's own letter case (lowering
    // it would name another folder on a case-sensitive file system).
    QString fldWorkFile = QStringLiteral("/ClipDocs"); // the page folder, relative, then full
    QString fldAppDir;                                 // the repository folder
    QString fldZipFile = QStringLiteral("fldZipFile"); // the archive file
    QString fldInputfilesDirectory = QStringLiteral("fldInputfilesDirectory"); // where archiving reads
    // Shared member: name or mask of the entries to extract next.
    QString fldExtractTargetFile;

    void btnInitArchiveClick(QObject* Sender);
    void btnLoadArchiveClick(QObject* Sender);
    void btnEmptyRepositoryClick(QObject* Sender);
    void btnExtractClick(QObject* Sender);
    void btnEmptyArchivesClick(QObject* Sender);
    // Brings back the one page file named by fldExtractTargetFile, and its
    // complete copy when the archive holds one: the name is compared whole
    // (without regard to case when no name is the same to the letter), never
    // read as a mask, since page names taken from addresses may hold "?" and
    // "*". A page file that cannot be brought back throws; a complete copy
    // that cannot is reported, and the page file serves without it.
    void ExtractNamedFile(QObject* Sender);

    // The stored pages of folder: its regular files named like "*.htm" (page
    // files) or "*.mhtml" (their complete copies), never a link, a pipe or a
    // device. This is the one place that says which files are stored pages:
    // archiving adds these, and emptying deletes only what archiving took of
    // them.
    static QStringList PageFiles(const QString& folder);

private:
    AppContext& context_;
    bool archiveSetUp_ = false;    // set-up has run (once per run)
    QString loaderArchive_;        // the archive the writer last worked on; cleared by deleting the archive
    QString loaderBaseFolder_;     // where archiving reads page files
    QString extractorBaseFolder_;  // where extraction writes them
    QString emptyFolder_;          // the folder whose page files emptying deletes
    // What the last archiving put into the archive on disk, from which
    // folder: emptying deletes these files and no other.
    QList<ArchivedFile> archived_;
    QString archivedFolder_;
};

} // namespace corvane
