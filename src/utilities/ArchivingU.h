#pragma once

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

    // The page files of folder: its ordinary files named like "*.htm". What
    // archiving adds and what emptying deletes is this one list, so emptying
    // never removes a file that archiving would have skipped.
    static QStringList PageFiles(const QString& folder);

private:
    AppContext& context_;
    bool archiveSetUp_ = false;    // set-up has run (once per run)
    QString loaderArchive_;        // the archive the writer last worked on; cleared by deleting the archive
    QString loaderBaseFolder_;     // where archiving reads page files
    QString extractorBaseFolder_;  // where extraction writes them
    QString emptyFolder_;          // the folder whose page files emptying deletes
};

} // namespace corvane
