#pragma once

#include "platform/HttpClient.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace corvane::test {

// Serves pages from a map. whileWaiting runs inside every fetch, before the
// page is returned, standing for whatever the program does while it waits for
// the network (a click, a timer tick, a close); a cancel() from there makes
// that fetch fail as the real client's does.
class FakeHttpClient : public HttpClient {
public:
    std::string get(const QString& address) override;
    void cancel() override { cancelled_ = true; }

    void setPage(const QString& address, const std::string& body) { pages[address] = body; }
    // The fetch of address fails with this text.
    void setFailure(const QString& address, const QString& text) { failures[address] = text; }

    QHash<QString, std::string> pages;
    QHash<QString, QString> failures;
    QStringList fetched;                    // every address asked for, in order
    std::function<void()> whileWaiting;     // runs once per fetch while it "waits"
    int depth = 0;                          // fetches waiting now

private:
    bool cancelled_ = false;
};

} // namespace corvane::test
