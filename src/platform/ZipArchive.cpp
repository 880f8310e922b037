#include "platform/ZipArchive.h"

#include "platform/ArchiveFile.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

namespace corvane {

namespace {

// A temporary archive nobody has written to for this long is left over from a
// save that was killed, even while another save is running.
constexpr qint64 AbandonedAfterSecs = 60 * 60;

// Only the letters A to Z change case, as everywhere in the program's texts.
QChar foldAscii(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

bool sameChar(QChar a, QChar b, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? a == b : foldAscii(a) == foldAscii(b);
}

qint64 localMoment(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return static_cast<qint64>(std::mktime(&local));
}

// The nearest moment an archive entry can hold: its date field counts years
// from 1980 in seven bits.
qint64 archivableTime(qint64 secsSinceEpoch)
{
    static const qint64 earliest = localMoment(1980, 1, 1, 0, 0, 0);
    static const qint64 latest = localMoment(2107, 12, 31, 23, 59, 58);
    return std::clamp(secsSinceEpoch, earliest, latest);
}

// The archive's date and time fields: local time in two-second steps.
quint32 dosTime(qint64 secsSinceEpoch)
{
    const std::time_t t = static_cast<std::time_t>(archivableTime(secsSinceEpoch));
    std::tm local{};
    localtime_r(&t, &local);
    const quint32 date = static_cast<quint32>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const quint32 time = static_cast<quint32>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

// A regular file's size and modification time; nothing for anything else (a
// folder, a pipe, a device, a link), which is never archived.
struct FileState {
    qint64 size;
    qint64 modified;
};
std::optional<FileState> regularFile(const QString& path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileState{static_cast<qint64>(info.st_size), static_cast<qint64>(info.st_mtim.tv_sec)};
}

// One entry of an archive, the newest of its name.
struct Entry {
    zip_uint64_t index = 0;
    std::optional<qint64> size;
    std::optional<qint64> modified;
    std::vector<zip_uint64_t> olderTwins;
};

// The entries of archive by a key made from the stored name, the newest of
// each key (the later one when the times are equal).
template <typename KeyOf>
std::map<QString, Entry> newestEntries(zip_t* archive, KeyOf keyOf)
{
    std::map<QString, Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        const QString key = keyOf(QString::fromUtf8(stat.name));
        if (key.isEmpty())
            continue;
        Entry entry;
        entry.index = index;
        if (stat.valid & ZIP_STAT_SIZE)
            entry.size = static_cast<qint64>(stat.size);
        if (stat.valid & ZIP_STAT_MTIME)
            entry.modified = static_cast<qint64>(stat.mtime);
        const auto [at, added] = entries.try_emplace(key, entry);
        if (added)
            continue;
        Entry& kept = at->second;
        if (entry.modified.value_or(0) >= kept.modified.value_or(0)) {
            entry.olderTwins = std::move(kept.olderTwins);
            entry.olderTwins.push_back(kept.index);
            kept = entry;
        } else {
            kept.olderTwins.push_back(index);
        }
    }
    return entries;
}

QString storedName(const QString& name)
{
    return name;
}

// Deletes the temporary archives beside path: every one while no save runs
// (noSaveRunning is asked only when there is one at all, so that a folder
// without leftovers gets no lock file), else only those nobody has written
// to for a long time.
template <typename NoSaveRunning>
void removeTemporaryArchives(const QString& path, NoSaveRunning noSaveRunning)
{
    const QFileInfo archive(path);
    const QDir folder = archive.absoluteDir();
    const QString archiveName = archive.fileName();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    std::optional<bool> unused;
    for (const QString& name : names) {
        if (!IsTemporaryArchiveName(archiveName, name))
            continue;
        const QString file = folder.filePath(name);
        const std::optional<FileState> state = regularFile(file);
        if (!state)
            continue;
        if (!unused)
            unused = noSaveRunning();
        if (*unused || now - state->modified >= AbandonedAfterSecs)
            (void)::unlink(QFile::encodeName(file).constData());
    }
}

// Writes one entry into folder. Returns why it could not, or nothing.
QString extractEntry(zip_t* archive, const QString& bare, const Entry& entry, const QString& folder)
{
    const qint64 limit = std::min(entry.size.value_or(ZipArchive::MaxEntrySize), ZipArchive::MaxEntrySize);
    if (entry.size && *entry.size > ZipArchive::MaxEntrySize)
        return QStringLiteral("%1 is larger than a page may be (%2 bytes)").arg(bare).arg(ZipArchive::MaxEntrySize);
    zip_file_t* data = zip_fopen_index(archive, entry.index, 0);
    if (!data)
        return QStringLiteral("%1 cannot be read: %2").arg(bare, QString::fromUtf8(zip_error_strerror(zip_get_error(archive))));
    const auto reading = qScopeGuard([data] { zip_fclose(data); });

    ReplacingFile out(folder + QLatin1Char('/') + bare);
    if (!out.error().isEmpty())
        return out.error();
    qint64 total = 0;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(data, buffer, sizeof buffer);
        if (got < 0)
            return QStringLiteral("%1 cannot be read: %2").arg(bare, QString::fromUtf8(zip_file_strerror(data)));
        if (got == 0)
            break;
        total += got;
        // Checked before writing: a file never grows beyond what the entry
        // declares, however much its data holds.
        if (total > limit) {
            if (entry.size)
                return QStringLiteral("%1 holds more than the %2 bytes it declares").arg(bare).arg(*entry.size);
            return QStringLiteral("%1 is larger than a page may be (%2 bytes)").arg(bare).arg(ZipArchive::MaxEntrySize);
        }
        if (!out.write(buffer, got))
            return out.error();
    }
    if (entry.size && total != *entry.size)
        return QStringLiteral("%1 holds fewer than the %2 bytes it declares").arg(bare).arg(*entry.size);
    if (!out.commit(entry.modified.value_or(-1)))
        return out.error();
    return {};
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

QList<ArchivedFile> ZipArchive::freshen(const QString& folder, const QStringList& fileNames)
{
    const ArchiveLock lock(path_);
    if (!lock.held())
        throw CorvaneError(QStringLiteral("Cannot save the page archive %1: another program is saving it; "
                                          "try again when it is done")
                               .arg(path_));
    removeTemporaryArchives(path_, [] { return true; });

    {
        OpenArchive archive(path_, ZIP_CREATE);
        std::map<QString, Entry> entries = newestEntries(archive.get(), storedName);
        for (const QString& name : fileNames) {
            const QString file = folder + QLatin1Char('/') + name;
            const std::optional<FileState> state = regularFile(file);
            if (!state)
                continue;
            const auto known = entries.find(name);
            // A file of another size changed even when it was rewritten within
            // the two seconds an entry's time cannot tell apart.
            if (known != entries.end() && known->second.modified
                && SameArchiveTime(*known->second.modified, state->modified) && known->second.size == state->size)
                continue;
            // The file is read when the archive is saved.
            zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(file).constData(), 0, -1);
            zip_int64_t index = -1;
            if (source) {
                if (known != entries.end())
                    index = zip_file_replace(archive.get(), known->second.index, source, 0) == 0
                        ? static_cast<zip_int64_t>(known->second.index)
                        : -1;
                else
                    index = zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
                if (index < 0)
                    zip_source_free(source);
            }
            if (index < 0)
                throw CorvaneError(QStringLiteral("Cannot add %1 to the page archive %2: %3")
                                       .arg(file, path_, QString::fromUtf8(zip_error_strerror(zip_get_error(archive.get())))));
            // Set whatever the file's date: one the archive cannot hold would
            // otherwise be stored as another, and count as changed at every exit.
            zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(index),
                               static_cast<time_t>(archivableTime(state->modified)), 0);
        }
        for (const auto& [name, entry] : entries) {
            // A failure leaves the twin in place, where reading passes it over.
            for (const zip_uint64_t twin : entry.olderTwins)
                (void)zip_delete(archive.get(), twin);
        }
        archive.save();
    }

    QList<ArchivedFile> archived;
    if (fileNames.isEmpty() || !exists())
        return archived;
    const OpenArchive saved(path_, ZIP_RDONLY);
    const std::map<QString, Entry> entries = newestEntries(saved.get(), storedName);
    for (const QString& name : fileNames) {
        const std::optional<FileState> state = regularFile(folder + QLatin1Char('/') + name);
        const auto entry = entries.find(name);
        if (!state || entry == entries.end() || !entry->second.size || !entry->second.modified)
            continue;
        if (*entry->second.size == state->size && SameArchiveTime(*entry->second.modified, state->modified))
            archived.append({name, state->size, state->modified});
    }
    return archived;
}

QStringList ZipArchive::extract(const QString& pattern, const QString& folder, Match match)
{
    const OpenArchive archive(path_, ZIP_RDONLY);
    const std::map<QString, Entry> entries = newestEntries(archive.get(), EntryBareName);

    // A name is compared whole: "?" and "*" in it are its own characters
    // (addresses give page names such as "a.b?c").
    const auto matches = [&](const QString& bare, Qt::CaseSensitivity cs) {
        if (match == Match::Name)
            return bare.size() == pattern.size()
                && std::equal(bare.begin(), bare.end(), pattern.begin(), [cs](QChar a, QChar b) { return sameChar(a, b, cs); });
        return MaskMatches(pattern, bare, cs);
    };
    std::vector<std::pair<QString, const Entry*>> chosen;
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const auto& [bare, entry] : entries) {
            if (matches(bare, cs))
                chosen.emplace_back(bare, &entry);
        }
        if (!chosen.empty())
            break;
    }

    QStringList written;
    QStringList failures;
    for (const auto& [bare, entry] : chosen) {
        const QString failure = extractEntry(archive.get(), bare, *entry, folder);
        if (failure.isEmpty())
            written << bare;
        else
            failures << failure;
    }
    if (!failures.isEmpty())
        throw CorvaneError(QStringLiteral("Cannot extract from the page archive %1: %2")
                               .arg(path_, failures.join(QStringLiteral("; "))));
    return written;
}

QStringList ZipArchive::entryNames() const
{
    const OpenArchive archive(path_, ZIP_RDONLY);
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

void ZipArchive::removeLeftovers() const
{
    std::optional<ArchiveLock> lock;
    removeTemporaryArchives(path_, [&] {
        lock.emplace(path_);
        return lock->held();
    });
}

} // namespace corvane
