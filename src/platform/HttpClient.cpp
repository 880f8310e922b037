#include "platform/HttpClient.h"

#include "platform/Error.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace corvane {

namespace {

const char* const CancelledProperty = "corvaneCancelled";

[[noreturn]] void fail(const QString& address, const QString& reason)
{
    throw CorvaneError(QStringLiteral("Could not fetch %1: %2.").arg(address, reason));
}

QString seconds(int milliseconds)
{
    const QString count = QString::number(milliseconds / 1000.0);
    return milliseconds == 1000 ? QStringLiteral("1 second") : count + QStringLiteral(" seconds");
}

QString mebibytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0)) + QStringLiteral(" MiB");
}

// The plain-words reason of a failed transfer that is not one of our own aborts.
QString reasonOf(QNetworkReply* reply, int timeoutMs)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused (no server answers at that address)");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the host name was not found");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection before the page was complete");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // The transfer time-out aborts the request as "canceled"; our own
        // aborts (cancel, too large) are told apart before this.
        return QStringLiteral("the server did not answer within %1 (timed out)").arg(seconds(timeoutMs));
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the secure connection could not be set up (%1)").arg(reply->errorString());
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("the address redirects more than %1 times (a redirect loop)")
            .arg(QtHttpClient::MaxRedirects);
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("the address redirects from https to plain http, which is not followed");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("only http and https addresses can be fetched");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("the network is not available");
    default:
        return reply->errorString();
    }
}

} // namespace

QtHttpClient::QtHttpClient() : manager_(new QNetworkAccessManager) {}

QtHttpClient::~QtHttpClient()
{
    cancel();
    delete manager_;
}

QString QtHttpClient::withScheme(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(address).hasMatch() ? address : QStringLiteral("http://") + address;
}

std::string QtHttpClient::get(const QString& address)
{
    const QUrl url(withScheme(address), QUrl::TolerantMode);
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty())
        fail(address, QStringLiteral("it is not a valid web address"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        fail(address, QStringLiteral("only http and https addresses can be fetched"));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(timeoutMs_);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Mozilla/5.0 (compatible; Corvane)"));
    // The body limit below bounds what decompression may produce; Qt's own
    // ratio check would refuse highly compressible pages that fit in it.
    request.setDecompressedSafetyCheckThreshold(-1);

    QNetworkReply* reply = manager_->get(request);
    waiting_.append(reply);
    // Deleted once control is back in an event loop, after every read below.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    QByteArray body;
    bool tooLarge = false;

    QEventLoop loop;
    const QMetaObject::Connection onHeaders = QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        // A plain body announced larger than the limit is refused before it
        // arrives; a compressed one is measured as it is decoded.
        if (!reply->hasRawHeader("Content-Encoding")
            && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > bodyLimit_) {
            tooLarge = true;
            reply->abort();
        }
    });
    const QMetaObject::Connection onData = QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        body += reply->readAll();
        if (body.size() > bodyLimit_) {
            tooLarge = true;
            body.clear();
            reply->abort();
        }
    });
    const QMetaObject::Connection onFinished =
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // The loop also ends when the program quits while the page loads.
    if (!reply->isFinished()) {
        reply->setProperty(CancelledProperty, true);
        reply->abort();
    }
    QObject::disconnect(onHeaders);
    QObject::disconnect(onData);
    QObject::disconnect(onFinished);
    waiting_.removeOne(reply);
    if (!tooLarge)
        body += reply->readAll();

    if (reply->property(CancelledProperty).toBool())
        throw FetchCancelled(QStringLiteral("The fetch of %1 was cancelled.").arg(address));
    if (tooLarge || body.size() > bodyLimit_)
        fail(address, QStringLiteral("the page is larger than %1").arg(mebibytes(bodyLimit_)));
    if (reply->error() == QNetworkReply::NoError)
        return body.toStdString();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400) {
        // An error page is a page: the user sees what a browser would show.
        if (!body.isEmpty())
            return body.toStdString();
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(address, QStringLiteral("the server answered %1%2 and sent no page")
                          .arg(status.toInt())
                          .arg(phrase.isEmpty() ? QString() : QLatin1Char(' ') + phrase));
    }
    fail(address, reasonOf(reply, timeoutMs_));
}

void QtHttpClient::cancel()
{
    const QList<QNetworkReply*> replies = waiting_;
    for (QNetworkReply* reply : replies) {
        reply->setProperty(CancelledProperty, true);
        reply->abort();
    }
}

} // namespace corvane
