#include "platform/ZipArchive.h"

#include "platform/Error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <ctime>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// Only the letters A to Z change case, as everywhere in the program's texts.
QChar foldAscii(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

bool sameChar(QChar a, QChar b, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? a == b : foldAscii(a) == foldAscii(b);
}

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString zipErrorText(zip_t* archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// The archive's date and time fields: local time in two-second steps.
quint32 dosTime(qint64 secsSinceEpoch)
{
    const std::time_t t = static_cast<std::time_t>(secsSinceEpoch);
    std::tm local{};
    localtime_r(&t, &local);
    const quint32 date = static_cast<quint32>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const quint32 time = static_cast<quint32>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

// An open archive, discarded (left unchanged) unless it is closed on purpose.
class OpenArchive {
public:
    OpenArchive(const QString& path, int flags)
    {
        int error = 0;
        archive_ = zip_open(QFile::encodeName(path).constData(), flags, &error);
        if (!archive_)
            throw CorvaneError(QStringLiteral("Cannot open the page archive %1: %2").arg(path, zipErrorText(error)));
    }
    ~OpenArchive()
    {
        if (archive_)
            zip_discard(archive_);
    }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    zip_t* get() const { return archive_; }

    // Writes the changes; libzip writes a temporary file beside the archive
    // and renames it over the old one only when everything was written.
    void save(const QString& path)
    {
        if (zip_close(archive_) != 0) {
            const QString reason = zipErrorText(archive_);
            zip_discard(archive_);
            archive_ = nullptr;
            throw CorvaneError(QStringLiteral("Cannot save the page archive %1: %2").arg(path, reason));
        }
        archive_ = nullptr;
    }

private:
    zip_t* archive_ = nullptr;
};

void setModificationTime(const QString& file, qint64 secsSinceEpoch)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = static_cast<time_t>(secsSinceEpoch);
    times[1].tv_nsec = 0;
    // A file that keeps the time of its extraction instead would only be
    // archived again at the next exit; nothing is lost, so a failure here is
    // no error.
    (void)utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
}

} // namespace

bool MaskMatches(const QString& mask, const QString& name, Qt::CaseSensitivity cs)
{
    // Greedy matching with one backtrack point: the last "*" seen.
    qsizetype m = 0;
    qsizetype n = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == QLatin1Char('?') || sameChar(mask[m], name[n], cs))) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

QString EntryBareName(const QString& entryName)
{
    const qsizetype cut = std::max(entryName.lastIndexOf(QLatin1Char('/')), entryName.lastIndexOf(QLatin1Char('\\')));
    const QString bare = entryName.mid(cut + 1);
    if (bare == QLatin1String(".") || bare == QLatin1String(".."))
        return {};
    return bare;
}

bool SameArchiveTime(qint64 secsSinceEpoch1, qint64 secsSinceEpoch2)
{
    return dosTime(secsSinceEpoch1) == dosTime(secsSinceEpoch2);
}

bool ZipArchive::exists() const
{
    return QFileInfo(path_).isFile();
}

void ZipArchive::freshen(const QString& folder, const QStringList& fileNames)
{
    OpenArchive archive(path_, ZIP_CREATE | ZIP_CHECKCONS);
    for (const QString& name : fileNames) {
        const QString file = folder + QLatin1Char('/') + name;
        const QByteArray entryName = name.toUtf8();
        const zip_int64_t index = zip_name_locate(archive.get(), entryName.constData(), 0);
        if (index >= 0) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0
                && (stat.valid & ZIP_STAT_MTIME)
                && SameArchiveTime(stat.mtime, QFileInfo(file).lastModified().toSecsSinceEpoch()))
                continue;
        }
        // The file is read when the archive is saved.
        zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(file).constData(), 0, -1);
        if (!source)
            throw CorvaneError(QStringLiteral("Cannot add %1 to the page archive %2: %3")
                                   .arg(file, path_, zipErrorText(archive.get())));
        const bool added = index >= 0
            ? zip_file_replace(archive.get(), static_cast<zip_uint64_t>(index), source, 0) == 0
            : zip_file_add(archive.get(), entryName.constData(), source, ZIP_FL_ENC_UTF_8) >= 0;
        if (!added) {
            zip_source_free(source);
            throw CorvaneError(QStringLiteral("Cannot add %1 to the page archive %2: %3")
                                   .arg(file, path_, zipErrorText(archive.get())));
        }
    }
    archive.save(path_);
}

QStringList ZipArchive::extract(const QString& mask, const QString& folder)
{
    OpenArchive archive(path_, ZIP_RDONLY | ZIP_CHECKCONS);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);

    std::vector<std::pair<zip_uint64_t, QString>> chosen;
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            const char* stored = zip_get_name(archive.get(), index, 0);
            if (!stored)
                continue;
            const QString bare = EntryBareName(QString::fromUtf8(stored));
            if (!bare.isEmpty() && MaskMatches(mask, bare, cs))
                chosen.emplace_back(index, bare);
        }
        if (!chosen.empty())
            break;
    }

    QStringList written;
    for (const auto& [index, bare] : chosen) {
        const QString target = folder + QLatin1Char('/') + bare;
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(archive.get(), index, 0, &stat);

        zip_file_t* entry = zip_fopen_index(archive.get(), index, 0);
        if (!entry)
            throw CorvaneError(QStringLiteral("Cannot read %1 from the page archive %2: %3")
                                   .arg(bare, path_, zipErrorText(archive.get())));
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(entry);
            throw CorvaneError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        }
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
            if (got < 0) {
                // A damaged entry (a wrong checksum, cut data) never replaces
                // the file on disk: the save file is dropped unwritten.
                const QString reason = QString::fromUtf8(zip_file_strerror(entry));
                zip_fclose(entry);
                out.cancelWriting();
                throw CorvaneError(QStringLiteral("Cannot read %1 from the page archive %2: %3")
                                       .arg(bare, path_, reason));
            }
            if (got == 0)
                break;
            if (out.write(buffer, got) != got)
                break; // the commit below reports the failed write
        }
        zip_fclose(entry);
        if (!out.commit())
            throw CorvaneError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        if (stat.valid & ZIP_STAT_MTIME)
            setModificationTime(target, stat.mtime);
        written << bare;
    }
    return written;
}

QStringList ZipArchive::entryNames() const
{
    OpenArchive archive(path_, ZIP_RDONLY | ZIP_CHECKCONS);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0))
            names << QString::fromUtf8(name);
    }
    return names;
}

void ZipArchive::readEntries(const QStringList& names, qint64 limit, const EntryReader& take) const
{
    OpenArchive archive(path_, ZIP_RDONLY | ZIP_CHECKCONS);
    for (const QString& name : names) {
        zip_stat_t st;
        zip_stat_init(&st);
        const QByteArray entry = name.toUtf8();
        if (zip_stat(archive.get(), entry.constData(), 0, &st) != 0)
            continue;
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > static_cast<zip_uint64_t>(limit))
            continue;
        zip_file_t* file = zip_fopen_index(archive.get(), st.index, 0);
        if (!file)
            continue;
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        const zip_int64_t read = bytes.empty() ? 0 : zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(st.size))
            continue;
        const QDateTime modified = (st.valid & ZIP_STAT_MTIME) ? QDateTime::fromSecsSinceEpoch(st.mtime) : QDateTime();
        if (!take(name, modified, std::move(bytes)))
            return;
    }
}

bool ZipArchive::remove()
{
    return QFile::remove(path_);
}

} // namespace corvane
