#pragma once

#include <QList>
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
// on every run. An entry holds no time before 1980 nor after 2107; a file
// dated outside that range is archived at the nearest time it can hold, and
// counts as unchanged against it.
bool SameArchiveTime(qint64 secsSinceEpoch1, qint64 secsSinceEpoch2);

// A file as it stands in the archive once the archive is on disk: its name,
// size and modification time, which the file in the folder had too.
struct ArchivedFile {
    QString name;
    qint64 size = 0;
    qint64 modified = 0; // seconds since the epoch, the file's own time
};

// A zip archive file. Each operation opens the file, works and closes it
// again; nothing stays open between operations. Every failure throws a
// CorvaneError whose text names the archive. An archive holding two entries
// of one name is read: the newest of the twins counts (the later one when
// their times are equal).
class ZipArchive {
public:
    // No entry is extracted larger than a page may be when it is fetched
    // (the HTTP client's body limit).
    static constexpr qint64 MaxEntrySize = 64LL * 1024 * 1024;

    // How extract reads its first argument.
    enum class Match {
        Mask, // "*" and "?" are wildcards
        Name, // exactly one file's name; "*" and "?" are characters of it
    };

    explicit ZipArchive(const QString& path) : path_(path) {}

    QString path() const { return path_; }
    bool exists() const;

    // Adds the named files of folder to the archive, creating the archive when
    // it does not exist. A file whose name already has an entry replaces it
    // only when its modification time or its size differs from the archived
    // one (freshen); older twins of a name leave the archive when it is saved. A
    // file that is not in the folder is passed over. The new archive is
    // written beside the old one, synced to disk and renamed over it, so a
    // failure or a crash at any moment leaves the old archive whole; a
    // damaged archive fails before anything is written. Throws also while
    // another program saves the archive.
    //
    // Returns the files whose copy in the archive on disk, read back after the
    // save, has the size and time they have in the folder: those, and no
    // other, may leave the folder.
    QList<ArchivedFile> freshen(const QString& folder, const QStringList& fileNames);

    // Writes every entry whose bare name matches pattern into folder,
    // replacing what stands there under that name (a link itself, never the
    // file it points to), and gives each file its archived modification time.
    // Names are matched exactly first; when nothing matches exactly, without
    // regard to case. An entry larger than MaxEntrySize or than it declares,
    // or one that cannot be read or written whole, is not written at all: the
    // file of that name stays as it was, the other entries are extracted, and
    // the failures are thrown together at the end. Returns the names written.
    QStringList extract(const QString& pattern, const QString& folder, Match match = Match::Mask);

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

    // Deletes the temporary archives that saves killed half-way left beside
    // the archive: files named like the archive followed by "." and six
    // letters or digits, and only while no program is saving the archive, or
    // when one has not been written to for an hour. Never fails: what cannot
    // be deleted stays for the next time.
    void removeLeftovers() const;

private:
    QString path_;
};

} // namespace corvane
