#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace corvane::test {

// Counts the connections open at once, across the servers that share it
// (several loopback addresses standing for several hosts).
struct ConnectionGauge {
    int open = 0;
    int peak = 0;
};

// A small HTTP/1.1 server on 127.0.0.1 (or another loopback address, standing
// for another host), on a free port, for tests that fetch pages with the real
// HTTP client. It runs in the test's own thread: the client's nested wait
// serves its connections, so no thread is needed. Every answer closes its
// connection.
class LoopbackHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // e.g. {"Content-Type", "text/html"}
        int delayMs = 0;        // answer only after this long
        bool neverAnswer = false; // keep the connection open and say nothing
        bool gzip = false;      // send the body gzip-compressed (Content-Encoding: gzip)
        bool deflate = false;   // send the body zlib-compressed (Content-Encoding: deflate)
        bool noContentLength = false; // the body ends when the connection closes
        int trickleMs = 0;      // after the head, send the body one byte at a time, this far apart
        QByteArray raw = {};    // when set, sent as the whole reply instead, byte for byte
        bool hangUp = false;    // close the connection without a word
    };

    struct Request {
        QByteArray method;
        QByteArray target; // as sent on the request line: "/x.html?q=1"
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    // On another loopback address, 127.0.0.2 to 127.0.0.254: another host.
    explicit LoopbackHttpServer(const QHostAddress& address, QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // "http://ADDRESS:PORT" + path (path starts with "/").
    QString url(const QString& path) const;
    // The same with "localhost" as the host.
    QString localhostUrl(const QString& path) const;

    // Routes match the request target without its query, unless a route with
    // the whole target (query included) exists. Unknown targets answer 404
    // with an empty body.
    void setRoute(const QString& path, const Response& response);
    void setPage(const QString& path, const QByteArray& body, int status = 200);
    void setRedirect(const QString& path, const QString& location, int status = 302);
    void setNeverAnswer(const QString& path);

    const QList<Request>& requests() const { return requests_; }
    // Off: requests are answered but not kept (requests() and hits() stay
    // empty), so that a benchmark of thousands of requests measures the
    // client's memory, not this log's.
    void keepRequests(bool keep) { keepRequests_ = keep; }
    int hits(const QString& path) const;
    // Connections that are open now (a never-answered one stays until the
    // client gives up), and the most that were open at once.
    int openConnections() const;
    int peakConnections() const { return own_.peak; }
    // Counts this server's connections in a gauge shared with other servers
    // as well.
    void shareGauge(ConnectionGauge* gauge) { shared_ = gauge; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    void send(QTcpSocket* socket, const Response& response);
    void trickle(QTcpSocket* socket, const QByteArray& rest, int intervalMs);
    void opened();
    void closed();

    QTcpServer* server_;
    QHash<QString, Response> routes_;
    QList<Request> requests_;
    bool keepRequests_ = true;
    QHash<QTcpSocket*, QByteArray> pending_;
    ConnectionGauge own_;
    ConnectionGauge* shared_ = nullptr;
};

// gzip and zlib ("deflate") encodings of a body, for tests of the decoding.
QByteArray gzipEncode(const QByteArray& data);
QByteArray zlibEncode(const QByteArray& data);
// The gzip encoding of `size` zero bytes, made piece by piece: a small reply
// that decodes into a huge page.
QByteArray gzipOfZeros(qint64 size);

} // namespace corvane::test
