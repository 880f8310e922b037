#pragma once

#include "platform/HttpClient.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace corvane::test {

// Serves pages from a map. whileWaiting runs inside every get(), before the
// page is returned, standing for whatever the program does while it waits for
// the network (a click, a timer tick, a close); a cancel() from there makes
// that fetch fail as the real client's does.
//
// Fetching ahead works as the real client's, without its limits: prefetch()
// "requests" each address at once, keeping the page (or failure) the map
// holds then, and a get() of that address takes it without a new request.
class FakeHttpClient : public HttpClient {
public:
    std::string get(const QString& address) override;
    void prefetch(const QStringList& addresses) override;
    void dropPrefetched() override { ahead_.clear(); }
    void cancel() override;

    void setPage(const QString& address, const std::string& body) { pages[address] = body; }
    // The fetch of address fails with this text.
    void setFailure(const QString& address, const QString& text) { failures[address] = text; }
    // The addresses fetched ahead and not taken yet, in the order asked.
    QStringList ahead() const;

    QHash<QString, std::string> pages;
    QHash<QString, QString> failures;
    QStringList fetched;                    // every address a get() asked for, in order
    QStringList prefetched;                 // every address prefetch() started, in order
    QStringList requests;                   // every request made, ahead or by a get(), in order
    std::function<void()> whileWaiting;     // runs once per get() while it "waits"
    int depth = 0;                          // fetches waiting now

private:
    struct Result {
        QString address;
        std::string page;
        QString failure; // empty: the page is the result
    };
    Result fetchNow(const QString& address);

    QList<Result> ahead_;
    bool cancelled_ = false;
};

} // namespace corvane::test
