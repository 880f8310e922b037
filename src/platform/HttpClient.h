#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <string>

class QNetworkCookieJar;

namespace corvane {

class CurlMulti;

// Fetches pages for the capture window. A fetch waits in a nested event loop,
// so the windows stay responsive (and other events run) while a page loads.
//
// A check cycle may fetch ahead: prefetch() starts the requests of the
// addresses it will check, and each get() in list order takes its address's
// result. The effects of the cycle stay in list order; only the waiting for
// the network overlaps.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // GET of the address as typed; an address without a scheme is fetched as
    // http. Returns the body as bytes. An HTTP error status that comes with a
    // body returns that body, as a browser would show it. Every failure throws
    // a CorvaneError whose text names the address and the reason.
    // When the address was handed to prefetch() and its result was not taken
    // yet, this takes that result (waiting for it while it is in flight)
    // instead of fetching again, and returns or throws exactly as its own
    // fetch would have. Once taken, a result is gone: the next get() of the
    // address fetches anew.
    virtual std::string get(const QString& address) = 0;
    // Starts fetching these addresses (as typed) ahead of their get(), in
    // this order, as many at a time as the client allows; the rest start as
    // earlier ones end. Returns at once; the requests go on whenever an event
    // loop runs. One request per address: an address that is already ahead
    // (waiting to start, in flight or fetched and not taken) is not asked
    // again, nor is one listed twice. An address that is not a web address
    // is skipped here, and its get() says so.
    virtual void prefetch(const QStringList& addresses) = 0;
    // Forgets what was fetched ahead and not taken: requests started ahead
    // that no get() waits for end, and their results are dropped. A cycle
    // calls this when it ends, so that a later grab fetches the page as it is
    // then rather than taking one fetched for the cycle.
    virtual void dropPrefetched() = 0;
    // Ends every request in flight, waited for or ahead: each get() waiting
    // now throws FetchCancelled, and everything fetched ahead is
    // dropped. Used when the program closes during a capture or cycle.
    virtual void cancel() = 0;
};

// The real client over libcurl, run in the Qt event loop. Every request is
// bounded: in the time without data, in the time of the whole transfer, and
// in the size of the body as it is decoded.
class QtHttpClient : public HttpClient {
public:
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int DefaultDeadlineMs = 120000;
    static constexpr qint64 DefaultBodyLimit = 64LL * 1024 * 1024;
    static constexpr int MaxRedirects = 10;
    static constexpr int DefaultMaxInFlight = 24;
    static constexpr int DefaultMaxPerHost = 6;
    static constexpr int DefaultMaxAhead = 4 * DefaultMaxInFlight;

    QtHttpClient();
    ~QtHttpClient() override;

    std::string get(const QString& address) override;
    void prefetch(const QStringList& addresses) override;
    void dropPrefetched() override;
    void cancel() override;

    // A fetch that receives nothing for this long fails as timed out.
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // A fetch that has not ended this long after its request started fails
    // as timed out, however steadily data arrives: a server that trickles a
    // byte now and then cannot hold it for ever. Redirects count within it.
    void setDeadline(int milliseconds) { deadlineMs_ = milliseconds; }
    // A body (after decompression) larger than this fails the fetch, as soon
    // as that much has been decoded.
    void setBodyLimit(qint64 bytes) { bodyLimit_ = bytes; }
    // At most this many requests are in flight at once.
    void setMaxInFlight(int requests);
    // At most this many requests are in flight at once to one host (one
    // host name and port).
    void setMaxPerHost(int requests);
    // Fetching ahead reaches no further than this many addresses past those
    // the get()s have taken, so the pages it holds (in flight, or fetched
    // and not yet taken) stay few however long the list.
    void setMaxAhead(int addresses);

    // The cookies sent with every request, for the address's host only, as
    // a browser sends them; cookies the servers set land here too. The
    // embedded browser keeps it filled with its own cookies.
    QNetworkCookieJar& cookieJar() { return *cookies_; }

    // The address as it is fetched: with "http://" in front when it names no
    // scheme.
    static QString withScheme(const QString& address);

private:
    struct Fetch;

    Fetch* findAhead(const QString& address) const;
    void schedule();
    void start(Fetch& fetch);
    void onTransferDone(void* easy, int result);
    void finishHop(Fetch& fetch, int result);
    void endTransfer(Fetch& fetch);
    void settle(Fetch& fetch, std::string body, const QString& error);
    void failAt(Fetch& fetch, const QString& reason);
    void discard(Fetch* fetch);
    static std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* fetch);
    static std::size_t onBodyData(char* data, std::size_t size, std::size_t count, void* fetch);

    std::unique_ptr<CurlMulti> multi_;
    std::unique_ptr<QNetworkCookieJar> cookies_;
    // Every fetch not yet taken, in the order their requests are to start.
    std::list<std::unique_ptr<Fetch>> fetches_;
    // Addresses to fetch ahead beyond the reach of those in fetches_, in
    // list order: a fetch is made for one only as it comes within reach, so
    // a long list holds its addresses, not a fetch with its timers for each.
    std::deque<QString> laterAhead_;
    QHash<QString, int> perHost_;
    int running_ = 0;
    int timeoutMs_ = DefaultTimeoutMs;
    int deadlineMs_ = DefaultDeadlineMs;
    qint64 bodyLimit_ = DefaultBodyLimit;
    int maxInFlight_ = DefaultMaxInFlight;
    int maxPerHost_ = DefaultMaxPerHost;
    int maxAhead_ = DefaultMaxAhead;
};

} // namespace corvane
