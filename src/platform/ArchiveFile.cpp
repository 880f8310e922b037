/*
 * Gives libzip a custom source for the page archive: reads pass straight to libzip's own file
 * source over the same path, while a save is written to a temporary file created exclusively
 * beside the archive, synced, renamed over it, and then the folder is synced. OpenArchive opens
 * through that source with libzip's consistency check and retries without it only when the check
 * reports twin names; save hands the work to zip_close, which drives the callback's write commands
 * in order: begin, writes and seeks, then commit or rollback. ArchiveLock takes a non-blocking
 * flock on a lock file beside the archive. ReplacingFile reuses the same exclusive creation and
 * rename for extracted files, and IsTemporaryArchiveName recognises the names createTemporary
 * makes.
 */
#include "platform/ArchiveFile.h"

#include "platform/Error.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane {

namespace {

QByteArray randomSuffix()
{
    // Holds 62 characters, matching bounded(62), so each of the six positions is drawn evenly from
    // them, giving a suffix such as "a9Qx0B".
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, '\0');
    for (char& c : suffix)
        c = letters[QRandomGenerator::global()->bounded(62)];
    return suffix;
}

// Creates base + "." + six random letters or digits, never opening a file or
// link that is there already. Returns the descriptor, or -1 with errno set.
int createTemporary(const QByteArray& base, QByteArray* name)
{
    // Only a taken name (EEXIST) leads to another try; any other error ends the loop at once, and
    // after 100 taken names errno is set to EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = base + '.' + randomSuffix();
        // O_CREAT with O_EXCL fails on any existing name, a link included; the 0666 mode is
        // further narrowed by the process umask.
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const char* data, size_t size)
{
    // write may take fewer bytes than asked, so the pointer and count advance until nothing is
    // left; an interrupted call is retried, and a size of 0 returns true at once.
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

// A rename is on disk only once the folder that holds it is.
bool syncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // For example "/a/b.zip" gives "/a", "/b.zip" gives "/", and "b.zip" gives ".".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The archive file as libzip sees it: everything read goes to libzip's own
// file source; a save is written here, because libzip's own renames its
// temporary file over the archive without syncing it first, and a power cut
// after that rename could leave an empty archive in place of every page
// archived before.
struct DurableFile {
    QByteArray path;
    // libzip's file source over the same path; this struct owns it and frees it on
    // ZIP_SOURCE_FREE.
    zip_source_t* reader = nullptr;
    zip_error_t error;
    // -1 whenever no temporary file is open for writing.
    int out = -1;
    // Empty whenever no temporary file exists on disk.
    QByteArray temporary;

    // Stores the codes where ZIP_SOURCE_ERROR hands them to libzip, and returns -1 so a command
    // can return its result directly.
    zip_int64_t fail(int zipCode, int systemCode)
    {
        zip_error_set(&error, zipCode, systemCode);
        return -1;
    }
    zip_int64_t fromReader(zip_int64_t result)
    {
        // A failure of the inner reader is copied into this source's own error, the only one
        // libzip asks for.
        if (result < 0) {
            zip_error_t* readerError = zip_source_error(reader);
            zip_error_set(&error, zip_error_code_zip(readerError), zip_error_code_system(readerError));
        }
        return result;
    }
    // After it, out is -1 and temporary is empty, so a second call, as rollback followed by FREE,
    // does nothing.
    void dropTemporary()
    {
        if (out >= 0)
            ::close(out);
        out = -1;
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        temporary.clear();
    }

    zip_int64_t beginWrite()
    {
        // The temporary name is the archive path plus a dot and six characters, so it sits in the
        // archive's own folder and the later rename replaces the archive within that folder.
        out = createTemporary(path, &temporary);
        if (out < 0)
            return fail(ZIP_ER_TMPOPEN, errno);
        struct stat old{};
        // The new archive takes the old one's permission bits; with no old archive it keeps 0666
        // less the umask, and a failed fchmod is ignored.
        if (::stat(path.constData(), &old) == 0)
            (void)::fchmod(out, old.st_mode & 07777);
        return 0;
    }
    zip_int64_t commitWrite()
    {
        // The data must be on disk before the rename makes it the archive.
        if (::fsync(out) != 0) {
            const int reason = errno;
            dropTemporary();
            return fail(ZIP_ER_WRITE, reason);
        }
        const int closed = ::close(out);
        // Cleared before the check so dropTemporary does not close the descriptor a second time.
        out = -1;
        if (closed != 0) {
            const int reason = errno;
            dropTemporary();
            return fail(ZIP_ER_CLOSE, reason);
        }
        if (::rename(temporary.constData(), path.constData()) != 0) {
            const int reason = errno;
            dropTemporary();
            return fail(ZIP_ER_RENAME, reason);
        }
        // The temporary name is now the archive, so no later dropTemporary may unlink it.
        temporary.clear();
        // The new archive is already in place here; a failed folder sync is still reported as a
        // write error.
        if (!syncFolderOf(path))
            return fail(ZIP_ER_WRITE, errno);
        return 0;
    }
};

zip_int64_t durableFileCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* file = static_cast<DurableFile*>(userdata);
    // Reading commands go to the reader; the writing commands go to the temporary file opened by
    // ZIP_SOURCE_BEGIN_WRITE.
    switch (command) {
    case ZIP_SOURCE_OPEN:
        return file->fromReader(zip_source_open(file->reader));
    case ZIP_SOURCE_READ:
        return file->fromReader(zip_source_read(file->reader, data, length));
    case ZIP_SOURCE_CLOSE:
        return file->fromReader(zip_source_close(file->reader));
    case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &file->error);
        if (!stat)
            return -1;
        if (file->fromReader(zip_source_stat(file->reader, stat)) < 0)
            return -1;
        // A successful stat answers with the size of the filled structure.
        return static_cast<zip_int64_t>(sizeof(zip_stat_t));
    }
    case ZIP_SOURCE_SEEK: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &file->error);
        if (!args)
            return -1;
        return file->fromReader(zip_source_seek(file->reader, args->offset, args->whence));
    }
    case ZIP_SOURCE_TELL:
        return file->fromReader(zip_source_tell(file->reader));
    case ZIP_SOURCE_BEGIN_WRITE:
        return file->beginWrite();
    case ZIP_SOURCE_WRITE:
        // A full write answers with the whole length; any shortfall is an error.
        if (!writeAll(file->out, static_cast<const char*>(data), length))
            return file->fail(ZIP_ER_WRITE, errno);
        return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &file->error);
        if (!args)
            return -1;
        if (::lseek(file->out, args->offset, args->whence) < 0)
            return file->fail(ZIP_ER_SEEK, errno);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(file->out, 0, SEEK_CUR);
        if (at < 0)
            return file->fail(ZIP_ER_TELL, errno);
        return at;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        return file->commitWrite();
    case ZIP_SOURCE_ROLLBACK_WRITE:
        // Rollback removes the temporary file and leaves the archive untouched.
        file->dropTemporary();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // libzip's request to delete the archive file itself.
        if (::unlink(file->path.constData()) != 0)
            return file->fail(ZIP_ER_REMOVE, errno);
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file->error, data, length);
    case ZIP_SOURCE_FREE:
        // The last command the source receives: everything the struct owns is released, and then
        // the struct itself.
        file->dropTemporary();
        zip_source_free(file->reader);
        zip_error_fini(&file->error);
        delete file;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The bitmask of commands this source answers; any other command reaches the default and
        // is refused.
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        return file->fail(ZIP_ER_OPNOTSUPP, 0);
    }
}

// Opens path through the durable source; null with error filled in when it
// cannot be opened.
zip_t* openDurable(const QByteArray& path, int flags, zip_error_t* error)
{
    // Until zip_source_function_create succeeds the struct is freed here on failure; afterwards
    // the source owns it.
    auto* file = new DurableFile;
    file->path = path;
    zip_error_init(&file->error);
    file->reader = zip_source_file_create(path.constData(), 0, -1, error);
    if (!file->reader) {
        zip_error_fini(&file->error);
        delete file;
        return nullptr;
    }
    zip_source_t* source = zip_source_function_create(durableFileCallback, file, error);
    if (!source) {
        zip_source_free(file->reader);
        zip_error_fini(&file->error);
        delete file;
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, flags, error);
    if (!archive)
        zip_source_free(source); // frees file too
    return archive;
}

QString errorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

QString ZipErrorText(int code)
{
    zip_error_t error;
    // An error built from the code alone, so its text carries no system error.
    zip_error_init_with_code(&error, code);
    const QString text = errorText(&error);
    zip_error_fini(&error);
    return text;
}

OpenArchive::OpenArchive(const QString& path, int flags) : path_(path)
{
    const QByteArray encoded = QFile::encodeName(path);
    zip_error_t error;
    zip_error_init(&error);
    // ZIP_CHECKCONS makes libzip check the archive's consistency as it opens.
    archive_ = openDurable(encoded, flags | ZIP_CHECKCONS, &error);
    // Twins (two entries of one name) are the one inconsistency read all the
    // same: the check found everything else in order before it looked at
    // names, and the callers take the newest of the twins.
    if (!archive_ && zip_error_code_zip(&error) == ZIP_ER_EXISTS) {
        // The error is reset so the second attempt's reason is not mixed with the first.
        zip_error_fini(&error);
        zip_error_init(&error);
        archive_ = openDurable(encoded, flags, &error);
    }
    if (!archive_) {
        const QString reason = errorText(&error);
        zip_error_fini(&error);
        throw CorvaneError(QStringLiteral("Cannot open the page archive %1: %2").arg(path, reason));
    }
    zip_error_fini(&error);
}

OpenArchive::~OpenArchive()
{
    if (archive_)
        zip_discard(archive_);
}

void OpenArchive::save()
{
    // zip_close writes the new archive through the callback; on failure the archive is still open
    // and is discarded, and archive_ is cleared so the destructor does not discard it again.
    if (zip_close(archive_) != 0) {
        const QString reason = QString::fromUtf8(zip_error_strerror(zip_get_error(archive_)));
        zip_discard(archive_);
        archive_ = nullptr;
        throw CorvaneError(QStringLiteral("Cannot save the page archive %1: %2").arg(path_, reason));
    }
    // A successful zip_close has freed the archive.
    archive_ = nullptr;
}

ArchiveLock::ArchiveLock(const QString& archivePath)
{
    const QByteArray lockPath = QFile::encodeName(archivePath + QStringLiteral(".lock"));
    // If the lock file cannot be created or opened for writing, an existing one is opened
    // read-only; flock works on either descriptor.
    fd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0)
        fd_ = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0)
        return;
    int locked;
    do {
        // Non-blocking: when another program holds the lock this returns at once and held_ stays
        // false; only an interrupted call is retried.
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    held_ = locked == 0;
}

ArchiveLock::~ArchiveLock()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the flock
}

bool IsTemporaryArchiveName(const QString& archiveName, const QString& name)
{
    // For archiveName "pages.zip" (9 characters) a match has 16, such as "pages.zip.a1B2c3".
    if (name.size() != archiveName.size() + 7 || !name.startsWith(archiveName + QLatin1Char('.')))
        return false;
    for (qsizetype i = archiveName.size() + 1; i < name.size(); ++i) {
        const QChar c = name[i];
        // Only ASCII letters and digits, the same characters randomSuffix draws from.
        const bool letterOrDigit = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!letterOrDigit)
            return false;
    }
    return true;
}

ReplacingFile::ReplacingFile(const QString& target) : target_(target)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    // A target with no slash is written beside, in the current folder.
    const QString folder = slash < 0 ? QStringLiteral(".") : target.left(slash);
    // A short name of its own: a page name near the file system's limit
    // leaves no room for a suffix.
    fd_ = createTemporary(QFile::encodeName(folder + QStringLiteral("/.corvane-extract")), &temporary_);
    if (fd_ < 0)
        fail(QStringLiteral("cannot create a file in %1").arg(folder), errno);
}

ReplacingFile::~ReplacingFile()
{
    // A file never committed is closed and removed; after a commit temporary_ is empty and nothing
    // is unlinked.
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
}

void ReplacingFile::fail(const QString& what, int errorNumber)
{
    // Only the first failure is kept, since later ones follow from it.
    if (error_.isEmpty())
        error_ = what + QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
}

bool ReplacingFile::write(const char* data, qint64 size)
{
    if (fd_ < 0)
        return false;
    if (!writeAll(fd_, data, static_cast<size_t>(size))) {
        fail(QStringLiteral("cannot write %1").arg(target_), errno);
        return false;
    }
    return true;
}

bool ReplacingFile::commit(qint64 modifiedSecsSinceEpoch)
{
    if (fd_ < 0)
        return false;
    struct timespec times[2];
    // The access time is set to now (UTIME_NOW ignores tv_sec); the modification time gets the
    // given seconds.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = static_cast<time_t>(modifiedSecsSinceEpoch);
    times[1].tv_nsec = 0;
    // A file that keeps the time of its extraction instead would only be
    // archived again at the next exit; nothing is lost, so a failure here is
    // no error.
    if (modifiedSecsSinceEpoch >= 0)
        (void)::futimens(fd_, times);
    const int closed = ::close(fd_);
    // Cleared before the check so the destructor does not close it again; on failure it still
    // unlinks the temporary file.
    fd_ = -1;
    if (closed != 0) {
        fail(QStringLiteral("cannot write %1").arg(target_), errno);
        return false;
    }
    // rename replaces the entry at target itself, so a link there is replaced rather than written
    // through.
    if (::rename(temporary_.constData(), QFile::encodeName(target_).constData()) != 0) {
        fail(QStringLiteral("cannot replace %1").arg(target_), errno);
        return false;
    }
    // The temporary name is now the target, so the destructor must not unlink it.
    temporary_.clear();
    return true;
}

} // namespace corvane
