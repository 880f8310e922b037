#pragma once

#include <QList>
#include <QString>

#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane {

// Fetches pages for the capture window. A fetch waits in a nested event loop,
// so the windows stay responsive (and other events run) while a page loads.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // GET of the address as typed; an address without a scheme is fetched as
    // http. Returns the body as bytes. An HTTP error status that comes with a
    // body returns that body, as a browser would show it. Every failure throws
    // a CorvaneError whose text names the address and the reason.
    virtual std::string get(const QString& address) = 0;
    // Ends every fetch that is waiting now: its get() throws FetchCancelled.
    // Used when the program closes during a capture.
    virtual void cancel() = 0;
};

// The real client over QtNetwork.
class QtHttpClient : public HttpClient {
public:
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr qint64 DefaultBodyLimit = 64LL * 1024 * 1024;
    static constexpr int MaxRedirects = 10;

    QtHttpClient();
    ~QtHttpClient() override;

    std::string get(const QString& address) override;
    void cancel() override;

    // A fetch that receives nothing for this long fails as timed out.
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // A body (after decompression) larger than this fails the fetch.
    void setBodyLimit(qint64 bytes) { bodyLimit_ = bytes; }

    // The address as it is fetched: with "http://" in front when it names no
    // scheme.
    static QString withScheme(const QString& address);

private:
    QNetworkAccessManager* manager_;
    QList<QNetworkReply*> waiting_;
    int timeoutMs_ = DefaultTimeoutMs;
    qint64 bodyLimit_ = DefaultBodyLimit;
};

} // namespace corvane
