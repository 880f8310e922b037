#pragma once

// The files around the page archive: the archive file as libzip reads and
// writes it, the lock that keeps two saves apart, the temporary archives a
// killed save leaves behind, and the files extraction writes.

#include <QString>

#include <zip.h>

namespace corvane {

// An open archive, discarded (left unchanged) unless it is saved on purpose.
// An archive holding two entries of one name is opened all the same (libzip's
// consistency check refuses it whole); every other inconsistency still fails.
// Saving writes the new archive into a temporary file beside it, syncs it to
// disk, renames it over the old one and syncs the folder, so a crash or a
// power cut at any moment leaves the old archive or the new one, whole.
class OpenArchive {
public:
    // Throws "Cannot open the page archive <path>: <reason>".
    OpenArchive(const QString& path, int flags);
    ~OpenArchive();
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    zip_t* get() const { return archive_; }
    // Throws "Cannot save the page archive <path>: <reason>"; the old archive
    // stays as it was.
    void save();

private:
    QString path_;
    zip_t* archive_ = nullptr;
};

// The text of libzip's error code.
QString ZipErrorText(int code);

// Exclusive use of the archive for one save, between programs: an flock on
// "<archive>.lock" beside it, held while the object lives. Two Corvanes on
// one folder would otherwise each write a new archive from the same old one,
// and the later rename would drop what the other added.
class ArchiveLock {
public:
    explicit ArchiveLock(const QString& archivePath);
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

    // False when another program holds it, or no lock file can be made.
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// True when name is that of a temporary archive a save of archiveName
// writes: archiveName, ".", and six letters or digits (libzip's own saves name
// them the same way).
bool IsTemporaryArchiveName(const QString& archiveName, const QString& name);

// A new file written under a temporary name beside target and renamed over
// it once complete. The rename replaces whatever stands at target, a link
// included, and never writes through it; until commit the target stays as it
// was, and a file never committed is removed.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Empty when the temporary file was made; else why not.
    QString error() const { return error_; }
    // False (with error()) when the bytes could not all be written, as on a
    // full disk.
    bool write(const char* data, qint64 size);
    // Gives the file its modification time (a negative one: the time of
    // writing) and puts it in target's place.
    bool commit(qint64 modifiedSecsSinceEpoch);

private:
    void fail(const QString& what, int errorNumber);

    QString target_;
    QByteArray temporary_;
    int fd_ = -1;
    QString error_;
};

} // namespace corvane
