#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace corvane::test {

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests that fetch
// pages with the real HTTP client. It runs in the test's own thread: the
// client's nested wait serves its connections, so no thread is needed.
// Every answer closes its connection.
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
    };

    struct Request {
        QByteArray method;
        QByteArray target; // as sent on the request line: "/x.html?q=1"
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:PORT" + path (path starts with "/").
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
    int hits(const QString& path) const;
    // Connections that are open now (a never-answered one stays until the
    // client gives up).
    int openConnections() const;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    void send(QTcpSocket* socket, const Response& response);

    QTcpServer* server_;
    QHash<QString, Response> routes_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// gzip and zlib ("deflate") encodings of a body, for tests of the decoding.
QByteArray gzipEncode(const QByteArray& data);
QByteArray zlibEncode(const QByteArray& data);

} // namespace corvane::test
