/*
 * Keeps the page catalog in step with the stored pages, on two paths. pageSaved records one page
 * on the caller's thread. start reads Clips.DAT's addresses, then runs work on a worker thread.
 * work sets a damaged catalog aside, lists the .htm pages in ClipDocs and in snapshot archive
 * entries, forgets records whose page is kept nowhere, and stores the pages without a record in
 * batches. Progress goes into status_ under statusMutex_, and onStatus is queued to this object's
 * thread; stop sets stopping_ and joins the worker.
 */
#include "frame/Cataloguing.h"

#include "frame/Tables.h"
#include "frame/Text.h"
#include "platform/Error.h"
#include "platform/Table.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>

#include <vector>

namespace corvane {

namespace {

const QString PageMask = QStringLiteral("*.htm");

// A batch is stored once any of these limits is reached, or once it holds batchPages pages.
constexpr qsizetype BatchTextBytes = 4 * 1024 * 1024;
constexpr qint64 BatchMs = 250;

// File names are compared by their lower-cased form, so "A.HTM" in the folder and "a.htm" in the
// catalog count as one page.
QString key(const QString& fileName)
{
    return lowerAscii(fileName);
}

QString failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Which page file each address was first saved as: Clips.DAT's clipfile
// holds its full path. The later pages of an address are not named there.
QHash<QString, QString> clipsAddresses(const QString& repository)
{
    QHash<QString, QString> addresses;
    try {
        Table clips(tables::clips());
        clips.setFolder(repository);
        // A missing Clips.DAT is not opened: the map simply stays empty.
        if (Table::resolve(repository, clips.fileName()).isEmpty())
            return addresses;
        clips.open();
        for (clips.first(); !clips.eof(); clips.next()) {
            const QString path = QString::fromStdString(clips.fieldString(QStringLiteral("clipfile")));
            const QString name = EntryBareName(path);
            if (!name.isEmpty())
                addresses.insert(key(name), QString::fromStdString(clips.fieldString(QStringLiteral("url"))));
        }
    } catch (const CorvaneError&) {
        // A damaged Clips.DAT only costs the old pages their addresses.
    }
    return addresses;
}

} // namespace

Cataloguing::Cataloguing(Catalog& catalog, const QString& repository)
    : catalog_(catalog), repository_(repository)
{
}

Cataloguing::~Cataloguing()
{
    stop();
}

Cataloguing::Status Cataloguing::status() const
{
    std::lock_guard lock(statusMutex_);
    return status_;
}

void Cataloguing::setProblem(const QString& problem)
{
    {
        std::lock_guard lock(statusMutex_);
        status_.problem = problem;
    }
    // Queued so that onStatus runs on this object's thread even when the worker thread sets the
    // problem.
    QMetaObject::invokeMethod(this, [this] {
        if (onStatus)
            onStatus();
    }, Qt::QueuedConnection);
}

void Cataloguing::post(int done, int total, bool running)
{
    {
        std::lock_guard lock(statusMutex_);
        status_.done = done;
        status_.total = total;
        status_.running = running;
    }
    QMetaObject::invokeMethod(this, [this] {
        if (onStatus)
            onStatus();
    }, Qt::QueuedConnection);
}

void Cataloguing::pageSaved(const QString& fileName, const QString& address, const QDateTime& saved,
                            const std::string& source)
{
    try {
        // A single-record store on the caller's thread; any failure is turned into the status
        // problem instead of reaching the save.
        catalog_.store({MakePageRecord(fileName, address, saved, source)});
    } catch (...) {
        setProblem(QStringLiteral("The page catalog did not record %1 (%2); it is catalogued at the next start.")
                       .arg(fileName, failureText(std::current_exception())));
    }
}

void Cataloguing::start()
{
    // A second start while the worker runs does nothing.
    if (running_)
        return;
    // Joins a worker that has already finished: assigning a new thread to a joinable std::thread
    // would call std::terminate.
    stop();
    stopping_ = false;
    running_ = true;
    post(0, 0, true);
    // The addresses are read here, on the calling thread, before the worker begins.
    worker_ = std::thread([this, addresses = clipsAddresses(repository_)]() mutable { work(std::move(addresses)); });
}

void Cataloguing::stop()
{
    stopping_ = true;
    if (worker_.joinable())
        worker_.join();
}

void Cataloguing::work(QHash<QString, QString> addresses)
{
    int done = 0;
    int total = 0;
    try {
        // A non-empty answer reports that the catalog was replaced; it is shown as a problem but
        // the run goes on.
        const QString replaced = catalog_.check();
        if (!replaced.isEmpty())
            setProblem(replaced);

        QSet<QString> catalogued;
        for (const QString& name : catalog_.fileNames())
            catalogued.insert(key(name));

        const QString folder = repository_ + QStringLiteral("/ClipDocs");
        QStringList inFolder;
        QSet<QString> kept;
        // Files come sorted by name, so the folder's pages are catalogued in name order.
        const auto files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& info : files) {
            if (!MaskMatches(PageMask, info.fileName()))
                continue;
            kept.insert(key(info.fileName()));
            if (!catalogued.contains(key(info.fileName())))
                inFolder << info.fileName();
        }

        const ZipArchive archive(repository_ + QStringLiteral("/snaparchives.zip"));
        QStringList inArchive; // entry names as stored
        bool archiveRead = true;
        if (archive.exists()) {
            try {
                for (const QString& entry : archive.entryNames()) {
                    const QString bare = EntryBareName(entry);
                    // A page already found in the folder, or earlier in the archive, is taken from
                    // there; only its first copy counts.
                    if (bare.isEmpty() || !MaskMatches(PageMask, bare) || kept.contains(key(bare)))
                        continue;
                    kept.insert(key(bare));
                    if (!catalogued.contains(key(bare)))
                        inArchive << entry;
                }
            } catch (const CorvaneError& e) {
                archiveRead = false;
                setProblem(e.message());
            }
        }

        // Only when every place was read is a record without a page known to
        // be stale; an unreadable archive may still hold its page.
        if (archiveRead) {
            QStringList gone;
            for (const QString& name : catalog_.fileNames()) {
                if (!kept.contains(key(name)))
                    gone << name;
            }
            catalog_.forget(gone);
        }

        // For example, 3 folder pages and 2 archive entries without a record give a total of 5.
        total = int(inFolder.size() + inArchive.size());
        post(0, total, true);

        std::vector<PageRecord> batch;
        qsizetype batchBytes = 0;
        QElapsedTimer waited;
        waited.start();
        const auto flush = [&] {
            if (batch.empty())
                return;
            catalog_.store(batch, true);
            done += int(batch.size());
            batch.clear();
            batchBytes = 0;
            waited.restart();
            post(done, total, true);
        };
        const auto add = [&](const QString& name, const QDateTime& modified, const std::string& source) {
            batch.push_back(MakePageRecord(name, addresses.value(key(name)), modified, source));
            // Each record's text counts twice its length toward BatchTextBytes.
            batchBytes += batch.back().text.size() * 2;
            // With the default batchPages of 200, the 200th page stores the batch unless 4 MB or
            // 250 ms came first.
            if (batchBytes >= BatchTextBytes || int(batch.size()) >= batchPages || waited.elapsed() >= BatchMs)
                flush();
        };

        for (const QString& name : inFolder) {
            if (stopping_)
                break;
            QFile file(folder + QLatin1Char('/') + name);
            // A page that left the folder meanwhile (archived and emptied at
            // exit) is catalogued from the archive next time.
            if (file.size() > MaxSourceBytes || !file.open(QIODevice::ReadOnly)) {
                // A skipped page leaves the total too, so done can still reach it.
                --total;
                continue;
            }
            const QByteArray bytes = file.readAll();
            add(name, QFileInfo(file).lastModified(), bytes.toStdString());
        }
        if (!stopping_ && !inArchive.isEmpty()) {
            archive.readEntries(inArchive, MaxSourceBytes, [&](const QString& entry, const QDateTime& modified,
                                                               std::string bytes) {
                // Returning false ends the archive read early.
                if (stopping_)
                    return false;
                add(EntryBareName(entry), modified, bytes);
                return true;
            });
        }
        // Stores whatever is left below the limits.
        flush();
    } catch (...) {
        setProblem(QStringLiteral("Cataloguing the stored pages stopped: %1")
                       .arg(failureText(std::current_exception())));
    }
    post(done, total, false);
    // Cleared only after the last post, so a later start can begin a new run.
    running_ = false;
}

} // namespace corvane
