#pragma once

#include "platform/Catalog.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace corvane {

// Keeps the catalog of stored pages in step with the repository: records each
// page as it is saved, and at start catalogues in the background the stored
// pages that have no record yet (in the page folder and in the archive).
// The catalog stands beside the described work: nothing here ever throws into
// a save, a check cycle or start-up; what goes wrong is told through status().
class Cataloguing : public QObject {
public:
    Cataloguing(Catalog& catalog, const QString& repository);
    ~Cataloguing() override; // stops the background work first

    Catalog& catalog() { return catalog_; }

    // Records a page file just written. A failure is kept as the status's
    // problem and never reaches the caller; the page, having no record, is
    // catalogued at the next start.
    void pageSaved(const QString& fileName, const QString& address, const QDateTime& saved,
                   const std::string& source);

    // Starts the background cataloguing: pages in the page folder or the
    // archive without a record are catalogued, in batches that are each kept
    // once stored, so an interrupted run goes on where it stopped at the next
    // start; records of pages that are no longer kept anywhere are forgotten.
    // A damaged catalog is set aside and built anew. Addresses are taken from
    // Clips.DAT where it names the page file. Runs on a thread of its own;
    // progress reaches onStatus on this object's thread.
    void start();
    // Asks the background work to stop, without waiting.
    void requestStop() { stopping_ = true; }
    // Asks the background work to stop and waits for it (at most the page it
    // is reading and the batch it is storing).
    void stop();
    bool running() const { return running_; }

    struct Status {
        bool running = false;
        int done = 0;    // pages catalogued by this run so far
        int total = 0;   // pages this run found without a record
        QString problem; // the last failure, empty when none
    };
    Status status() const;
    // Runs on this object's thread whenever the status changes.
    std::function<void()> onStatus;

    // A page source larger than this is not catalogued (the HTTP client
    // refuses larger bodies anyway).
    static constexpr qint64 MaxSourceBytes = 64LL * 1024 * 1024 + 2;

    // The background stores a batch once it holds this many pages (or 4 MB
    // of text, or has waited a quarter of a second), so that an interruption
    // loses little and a save waits little for the catalog.
    int batchPages = 200;

private:
    void work(QHash<QString, QString> addresses);
    void setProblem(const QString& problem);
    void post(int done, int total, bool running);

    Catalog& catalog_;
    QString repository_;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
    mutable std::mutex statusMutex_;
    Status status_;
};

} // namespace corvane
