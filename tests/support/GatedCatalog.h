#pragma once

#include "platform/Catalog.h"

#include <QSemaphore>

#include <atomic>

namespace corvane::test {

// A catalog whose stores wait at a gate until the test lets them through, so
// that a test can look at the program while the background cataloguing is
// under way, or stop it half-way. Everything else goes straight to the real
// catalog beneath.
class GatedCatalog : public Catalog {
public:
    explicit GatedCatalog(Catalog& inner) : inner_(inner) {}
    ~GatedCatalog() override { open(); }

    // Lets this many more stores through.
    void pass(int stores) { gate_.release(stores); }
    // Lets every store through from now on.
    void open() { gate_.release(1 << 20); }
    // Stores done so far.
    int stores() const { return stores_; }

    void store(const std::vector<PageRecord>& records, bool keepExisting) override
    {
        gate_.acquire();
        inner_.store(records, keepExisting);
        ++stores_;
    }
    std::optional<PageRecord> record(const QString& fileName) override { return inner_.record(fileName); }
    std::optional<PageRecord> pageText(const QString& fileName) override { return inner_.pageText(fileName); }
    std::optional<PageRecord> previousPage(const QString& fileName) override { return inner_.previousPage(fileName); }
    QStringList search(const QString& typed) override { return inner_.search(typed); }
    QStringList fileNames() override { return inner_.fileNames(); }
    void forget(const QStringList& fileNames) override { inner_.forget(fileNames); }
    QString check() override { return inner_.check(); }

private:
    Catalog& inner_;
    QSemaphore gate_;
    std::atomic<int> stores_{0};
};

} // namespace corvane::test
