#pragma once

#include <QString>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <string>

namespace corvane {

// True when name matches mask. Only "*" (any run of characters, also none) and
// "?" (exactly one character) are wildcards: page files are named like
// "example[12].htm", and a glob would read "[12]" as a set of characters.
bool MaskMatches(const QString& mask, const QString& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// The name an archive entry is written under when extracted: the part after
// its last "/" or "\". Empty for an entry that names a folder, ".", "..", or
// nothing, which are never extracted. Entry names come back from the archive
// exactly as stored ("../x.htm", "/etc/x.htm", "dir\x.htm"), so this is what
// keeps extraction inside the target folder.
QString EntryBareName(const QString& entryName);

// Two moments are the same modification time for an archive when they fall in
// the same two-second step of local time: a zip entry keeps the time in that
// resolution, so a file with an odd second would otherwise count as changed
// on every run.
bool SameArchiveTime(qint64 secsSinceEpoch1, qint64 secsSinceEpoch2);

// A zip archive file. Each operation opens the file, works and closes it
// again; nothing stays open between operations. Every failure throws a
// CorvaneError whose text names the archive.
class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : path_(path) {}

    QString path() const { return path_; }
    bool exists() const;

    // Adds the named files of folder to the archive, creating the archive when
    // it does not exist. A file whose name already has an entry replaces it
    // only when its modification time differs from the archived one
    // (freshen). The archive is written to a temporary file beside it and
    // renamed over it, so a failure while saving leaves the old archive whole;
    // a damaged archive fails before anything is written.
    void freshen(const QString& folder, const QStringList& fileNames);

    // Writes every entry whose bare name matches mask into folder, replacing
    // files of the same name, and gives each file its archived modification
    // time. Names are matched exactly first; when nothing matches exactly,
    // without regard to case. Returns the names written.
    QStringList extract(const QString& mask, const QString& folder);

    // The entries' names as stored.
    QStringList entryNames() const;

    // Reads the entries named (as stored) one after the other from one
    // opening of the archive, handing each to take with its archived
    // modification time; take returns false to stop. An entry that is
    // missing, larger than limit bytes or cannot be read is skipped.
    using EntryReader = std::function<bool(const QString& name, const QDateTime& modified, std::string bytes)>;
    void readEntries(const QStringList& names, qint64 limit, const EntryReader& take) const;

    // Deletes the archive file; false when there was none or it could not be
    // deleted.
    bool remove();

private:
    QString path_;
};

} // namespace corvane
