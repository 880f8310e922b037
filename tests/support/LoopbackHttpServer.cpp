/*
 * Runs a small HTTP server on a loopback port for tests. Each socket buffers bytes until a blank
 * line ends the request head, the target is matched to a route, and that Response is sent at once,
 * after a delay, byte by byte, or never. Open connections are counted in the server's own gauge
 * and an optional shared one.
 */
#include "support/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace corvane::test {

namespace {

// Maps the statuses tests use to their reason phrases. Any other status gets the word Status, so
// the status line stays well formed.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Compresses in one deflate call. The output is sized by deflateBound, so Z_FINISH can complete in
// a single pass; windowBits 15 gives a zlib wrapper and 15+16 a gzip one.
QByteArray compress(const QByteArray& data, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    QByteArray out;
    out.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    return out;
}

} // namespace

QByteArray gzipEncode(const QByteArray& data) { return compress(data, 15 + 16); }
QByteArray zlibEncode(const QByteArray& data) { return compress(data, 15); }

// Streams size zero bytes through deflate one megabyte at a time, so a huge stream never sits in
// memory. For 3 MiB, three pieces are fed and Z_FINISH goes with the last.
QByteArray gzipOfZeros(qint64 size)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    qint64 left = size;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        const qint64 piece = std::min<qint64>(left, zeros.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = static_cast<uInt>(piece);
        left -= piece;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, left > 0 ? Z_NO_FLUSH : Z_FINISH);
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : LoopbackHttpServer(QHostAddress(QHostAddress::LocalHost), parent)
{
}

LoopbackHttpServer::LoopbackHttpServer(const QHostAddress& address, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port, which port() reports afterwards.
    if (!server_->listen(address, 0))
        throw std::runtime_error("the loopback test server cannot listen: "
                                 + server_->errorString().toStdString());
    connect(server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Sockets are children of the server and go with it; drop their buffers first.
    pending_.clear();
}

quint16 LoopbackHttpServer::port() const { return server_->serverPort(); }

QString LoopbackHttpServer::url(const QString& path) const
{
    // Uses the address actually bound, so a server on another loopback address gives matching
    // URLs. localhostUrl goes by name instead.
    return QStringLiteral("http://%1:%2%3").arg(server_->serverAddress().toString()).arg(port()).arg(path);
}

QString LoopbackHttpServer::localhostUrl(const QString& path) const
{
    return QStringLiteral("http://localhost:%1%2").arg(port()).arg(path);
}

void LoopbackHttpServer::setRoute(const QString& path, const Response& response)
{
    routes_.insert(path, response);
}

void LoopbackHttpServer::setPage(const QString& path, const QByteArray& body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    setRoute(path, response);
}

void LoopbackHttpServer::setRedirect(const QString& path, const QString& location, int status)
{
    Response response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Location"), location.toUtf8()));
    setRoute(path, response);
}

void LoopbackHttpServer::setNeverAnswer(const QString& path)
{
    Response response;
    response.neverAnswer = true;
    setRoute(path, response);
}

// A request counts for path when its target matches exactly or its part before '?' does, so /a?x=1
// counts for /a. Only requests kept while keepRequests_ was set are seen.
int LoopbackHttpServer::hits(const QString& path) const
{
    int count = 0;
    for (const Request& request : requests_) {
        const QString target = QString::fromUtf8(request.target);
        if (target == path || target.section(QLatin1Char('?'), 0, 0) == path)
            ++count;
    }
    return count;
}

int LoopbackHttpServer::openConnections() const
{
    return static_cast<int>(pending_.size());
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        pending_.insert(socket, {});
        opened();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A socket counts as closed once, and only if it was still in pending_. deleteLater waits
        // until its signal handling is over.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (pending_.remove(socket))
                closed();
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    auto it = pending_.find(socket);
    if (it == pending_.end())
        return;
    it->append(socket->readAll());
    // Nothing is parsed until the blank line ending the head has arrived; partial reads stay in
    // the buffer.
    const qsizetype end = it->indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Splitting on LF and trimming each line also removes the CR, so lines ending in CRLF or in a
    // bare LF parse alike.
    const QList<QByteArray> lines = it->left(end).split('\n');
    it->clear();
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are lowercased for lookup. A line without a colon, or starting with one, is
        // skipped.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    if (keepRequests_)
        requests_.append(request);
    answer(socket, request);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Request& request)
{
    const QString target = QString::fromUtf8(request.target);
    Response response;
    // An exact target wins over the target without its query, so /p?x=1 uses a route for that full
    // string before one for /p. No match answers 404 with an empty body.
    if (routes_.contains(target))
        response = routes_.value(target);
    else if (routes_.contains(target.section(QLatin1Char('?'), 0, 0)))
        response = routes_.value(target.section(QLatin1Char('?'), 0, 0));
    else
        response.status = 404;

    // A never-answering route leaves the connection open with nothing sent, until the client gives
    // up.
    if (response.neverAnswer)
        return;
    if (response.delayMs > 0) {
        // The guard turns null if the socket is deleted during the delay, so a client that hung up
        // is skipped.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, response] {
            if (guard)
                send(guard, response);
        });
        return;
    }
    send(socket, response);
}

void LoopbackHttpServer::opened()
{
    // Each gauge present counts the connection and keeps its highest open count in peak. Three
    // overlapping connections, for example, leave peak at 3.
    for (ConnectionGauge* gauge : {&own_, shared_}) {
        if (gauge)
            gauge->peak = std::max(gauge->peak, ++gauge->open);
    }
}

void LoopbackHttpServer::closed()
{
    for (ConnectionGauge* gauge : {&own_, shared_}) {
        if (gauge)
            --gauge->open;
    }
}

void LoopbackHttpServer::send(QTcpSocket* socket, const Response& response)
{
    // hangUp closes without any reply, and raw bytes go out exactly as given, so tests can produce
    // broken or truncated responses.
    if (response.hangUp) {
        socket->disconnectFromHost();
        return;
    }
    if (!response.raw.isEmpty()) {
        socket->write(response.raw);
        socket->disconnectFromHost();
        return;
    }
    QByteArray body = response.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // The body is compressed before Content-Length is computed, so the length gives the encoded
    // size. gzip wins if both are set.
    if (response.gzip) {
        body = gzipEncode(body);
        head += "Content-Encoding: gzip\r\n";
    } else if (response.deflate) {
        body = zlibEncode(body);
        head += "Content-Encoding: deflate\r\n";
    }
    if (!response.noContentLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (response.trickleMs > 0) {
        trickle(socket, body, response.trickleMs);
        return;
    }
    socket->write(body);
    // Closes once everything is written; a client that hangs up early just
    // drops the rest.
    socket->disconnectFromHost();
}

} // namespace corvane::test

namespace corvane::test {

void LoopbackHttpServer::trickle(QTcpSocket* socket, const QByteArray& rest, int intervalMs)
{
    QPointer<QTcpSocket> guard(socket);
    // Each tick sends one byte and schedules the rest, so 5 bytes at 100 ms take about half a
    // second, and the socket closes after the last byte. A closed or deleted socket ends the
    // chain.
    QTimer::singleShot(intervalMs, this, [this, guard, rest, intervalMs] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        guard->write(rest.left(1));
        if (rest.size() > 1)
            trickle(guard, rest.mid(1), intervalMs);
        else
            guard->disconnectFromHost();
    });
}

} // namespace corvane::test
