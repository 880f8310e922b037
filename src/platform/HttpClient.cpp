/*
 * Fetches web pages through libcurl for a caller that waits, and fetches listed addresses ahead in
 * the background. Each address becomes a Fetch in one list: get() moves its Fetch to the front, or
 * adds one there, and runs a nested event loop until that Fetch is Done. prefetch() queues
 * addresses in laterAhead_, which schedule() turns into Fetches within the ahead limit and starts
 * under the in-flight and per-host limits. CurlMulti reports each finished transfer to
 * onTransferDone; finishHop then either requeues the Fetch for a redirect or settles it with a
 * page or a reason, and per-Fetch timers fail transfers that stall.
 */
#include "platform/HttpClient.h"

#include "platform/CurlMulti.h"
#include "platform/Error.h"
#include "platform/HttpReply.h"

#include <QEventLoop>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace corvane {

// One address's fetch, from its first request through its redirects to its
// result, which waits here until a get() takes it.
struct QtHttpClient::Fetch {
    // Queued covers a Fetch not yet started and one requeued for a redirect hop; Running means its
    // easy handle is in the multi; Done means page or reason is set and get() may take it.
    enum class State { Queued, Running, Done };

    QString address; // as typed: the key of fetching ahead, and the name in messages
    QUrl url;        // of the request now queued or running
    QString hostKey; // its host name and port
    State state = State::Queued;
    bool ahead = false;  // started by prefetch() and not yet taken by a get()
    bool wanted = false; // a get() waits for it
    // The number of hops followed so far; finishHop fails the fetch once this passes MaxRedirects.
    int redirects = 0;

    CURL* easy = nullptr;
    std::optional<http::ReplyHead> head;
    std::optional<http::BodyBuffer> body;
    // Set by the header or body callback when the limit is passed, so that finishHop reports the
    // size rather than curl's write error.
    bool tooLarge = false;
    bool heardFromServer = false;
    // The timers are connected once per Fetch; the deadline spans all of its hops, while idle
    // restarts on every hop.
    bool timersSet = false;
    char curlError[CURL_ERROR_SIZE] = {};
    QTimer idle;     // no data for this long
    QTimer deadline; // the whole transfer
    // The nested loop of the get() waiting for this Fetch; settle quits it.
    QEventLoop* waiter = nullptr;

    // The result, once Done.
    std::string page;
    QString reason; // empty: the page is the result
    // Set when cancel() or the end of the program stops the wait; get() then throws
    // FetchCancelled.
    bool cancelled = false;

    void setUrl(const QUrl& to);
};

namespace {

[[noreturn]] void fail(const QString& address, const QString& reason)
{
    throw CorvaneError(QStringLiteral("Could not fetch %1: %2.").arg(address, reason));
}

QString seconds(int milliseconds)
{
    // 1500 ms, for example, gives "1.5 seconds"; only exactly 1000 ms takes the singular.
    const QString count = QString::number(milliseconds / 1000.0);
    return milliseconds == 1000 ? QStringLiteral("1 second") : count + QStringLiteral(" seconds");
}

QString mebibytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0)) + QStringLiteral(" MiB");
}

bool isWebScheme(const QString& scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
           || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The address as a URL to fetch, or the reason it cannot be fetched.
QUrl webAddress(const QString& address, QString& reason)
{
    // An address typed without a scheme is fetched over http.
    const QUrl url(QtHttpClient::withScheme(address), QUrl::TolerantMode);
    // An empty reason means the address can be fetched; the URL is returned either way.
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty())
        reason = QStringLiteral("it is not a valid web address");
    else if (!isWebScheme(url.scheme()))
        reason = QStringLiteral("only http and https addresses can be fetched");
    return url;
}

QString hostKeyOf(const QUrl& url)
{
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // Default ports are filled in, so "Host" and "host:80" share one per-host count.
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(secure ? 443 : 80));
}

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The plain-words reason of a transfer that libcurl ended with an error.
QString reasonOf(CURLcode code, const char* detailText, long osError)
{
    // The text from libcurl's error buffer is preferred when it is set; otherwise libcurl's
    // general text for the code is used.
    const QString detail = QString::fromUtf8(*detailText ? detailText : curl_easy_strerror(code));
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("the host name was not found");
    case CURLE_COULDNT_CONNECT:
        // The OS error tells a refused connection apart from an unreachable network; other connect
        // errors keep curl's detail.
        if (osError == ECONNREFUSED)
            return QStringLiteral("the connection was refused (no server answers at that address)");
        if (osError == ENETUNREACH || osError == EHOSTUNREACH)
            return QStringLiteral("the network is not available");
        return QStringLiteral("the connection could not be made (%1)").arg(detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral("the secure connection could not be set up (%1)").arg(detail);
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("the server closed the connection before the page was complete");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("the server closed the connection without answering");
    case CURLE_RECV_ERROR:
        if (detail.contains(QLatin1String("chunk"), Qt::CaseInsensitive))
            return QStringLiteral("the server's reply has broken chunked framing (%1)").arg(detail);
        return QStringLiteral("the connection broke while the page was read (%1)").arg(detail);
    case CURLE_SEND_ERROR:
        return QStringLiteral("the request could not be sent (%1)").arg(detail);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // an HTTP/0.9 reply, which carries no head at all
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return QStringLiteral("the server's reply is not valid HTTP (%1)").arg(detail);
    case CURLE_BAD_CONTENT_ENCODING:
        return QStringLiteral("the page's compression is broken (%1)").arg(detail);
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("there is not enough memory");
    default:
        return detail;
    }
}

} // namespace

void QtHttpClient::Fetch::setUrl(const QUrl& to)
{
    url = to;
    hostKey = hostKeyOf(to);
}

// The multi's done callback sends every finished transfer back to this client.
QtHttpClient::QtHttpClient()
    : multi_(std::make_unique<CurlMulti>(
          [this](CURL* easy, CURLcode result) { onTransferDone(easy, static_cast<int>(result)); })),
      cookies_(std::make_unique<QNetworkCookieJar>())
{
}

QtHttpClient::~QtHttpClient()
{
    // cancel() ends running transfers and drops the fetches no get() waits for; the remaining ones
    // are cleared here.
    cancel();
    for (auto& fetch : fetches_)
        if (fetch->state == Fetch::State::Running)
            endTransfer(*fetch);
    fetches_.clear();
}

QString QtHttpClient::withScheme(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(address).hasMatch() ? address : QStringLiteral("http://") + address;
}

void QtHttpClient::setMaxInFlight(int requests)
{
    // A limit below 1 becomes 1, and a raised limit may start waiting fetches at once.
    maxInFlight_ = qMax(1, requests);
    schedule();
}

void QtHttpClient::setMaxPerHost(int requests)
{
    maxPerHost_ = qMax(1, requests);
    schedule();
}

void QtHttpClient::setMaxAhead(int addresses)
{
    maxAhead_ = qMax(1, addresses);
    schedule();
}

std::string QtHttpClient::get(const QString& address)
{
    QString invalid;
    const QUrl url = webAddress(address, invalid);
    if (!invalid.isEmpty())
        fail(address, invalid);

    // Only a prefetched Fetch not yet taken is reused; any other request starts a new Fetch.
    Fetch* fetch = findAhead(address);
    if (!fetch) {
        // Not yet within reach: its fetch starts now, as the one waited for.
        const auto later = std::find(laterAhead_.begin(), laterAhead_.end(), address);
        if (later != laterAhead_.end())
            laterAhead_.erase(later);
        fetches_.push_front(std::make_unique<Fetch>());
        fetch = fetches_.front().get();
        fetch->address = address;
        fetch->setUrl(url);
    } else {
        // The page the caller waits for goes first when a request may start.
        auto it = std::find_if(fetches_.begin(), fetches_.end(), [fetch](const auto& f) { return f.get() == fetch; });
        // At the front it is reached by schedule()'s first loop, which stops at the first Fetch no
        // get() waits for.
        fetches_.splice(fetches_.begin(), fetches_, it);
    }
    fetch->ahead = false;
    fetch->wanted = true;
    schedule();

    QEventLoop loop;
    fetch->waiter = &loop;
    // A page that already arrived ahead needs no loop.
    if (fetch->state != Fetch::State::Done)
        loop.exec();
    fetch->waiter = nullptr;
    // The loop also ends when the program quits while the page loads.
    if (fetch->state != Fetch::State::Done) {
        if (fetch->state == Fetch::State::Running)
            endTransfer(*fetch);
        fetch->cancelled = true;
        fetch->state = Fetch::State::Done;
    }

    const bool cancelled = fetch->cancelled;
    const QString reason = fetch->reason;
    // The result is moved out before discard destroys the Fetch.
    std::string page = std::move(fetch->page);
    discard(fetch);
    // The freed slot and the lower ahead count may let further fetches start.
    schedule();

    if (cancelled)
        throw FetchCancelled(QStringLiteral("The fetch of %1 was cancelled.").arg(address));
    if (!reason.isEmpty())
        fail(address, reason);
    return page;
}

void QtHttpClient::prefetch(const QStringList& addresses)
{
    // Looked up in a set: a cycle's thousands of addresses each against all
    // the others cost more than the rest of starting them.
    QSet<QString> ahead(laterAhead_.cbegin(), laterAhead_.cend());
    for (const auto& fetch : fetches_)
        if (fetch->ahead)
            ahead.insert(fetch->address);
    for (const QString& address : addresses) {
        QString invalid;
        webAddress(address, invalid);
        // Addresses that cannot be fetched are never queued ahead; a get() of one reports why.
        if (!invalid.isEmpty() || ahead.contains(address))
            continue;
        ahead.insert(address);
        laterAhead_.push_back(address);
    }
    schedule();
}

void QtHttpClient::dropPrefetched()
{
    laterAhead_.clear();
    for (auto it = fetches_.begin(); it != fetches_.end();) {
        Fetch& fetch = **it;
        // Fetches a get() waits for are kept; prefetched ones are dropped, finished or not.
        if (!fetch.ahead || fetch.wanted) {
            ++it;
            continue;
        }
        if (fetch.state == Fetch::State::Running)
            endTransfer(fetch);
        it = fetches_.erase(it);
    }
    schedule();
}

void QtHttpClient::cancel()
{
    laterAhead_.clear();
    for (auto it = fetches_.begin(); it != fetches_.end();) {
        Fetch& fetch = **it;
        if (fetch.state == Fetch::State::Running)
            endTransfer(fetch);
        // Only Fetches a get() waits for remain, marked cancelled and settled, so their loop quits
        // and get() throws FetchCancelled.
        if (!fetch.wanted) {
            it = fetches_.erase(it);
            continue;
        }
        // A get() whose page arrived but has not resumed yet is cancelled too.
        fetch.cancelled = true;
        if (fetch.state != Fetch::State::Done)
            settle(fetch, {}, {});
        ++it;
    }
}

QtHttpClient::Fetch* QtHttpClient::findAhead(const QString& address) const
{
    for (const auto& fetch : fetches_)
        if (fetch->ahead && fetch->address == address)
            return fetch.get();
    return nullptr;
}

void QtHttpClient::schedule()
{
    const auto mayStart = [this](const Fetch& fetch) {
        // A host with no running transfer reads as 0 through value().
        return fetch.state == Fetch::State::Queued && perHost_.value(fetch.hostKey) < maxPerHost_;
    };
    // The pages get() waits for stand at the front and go first.
    for (auto& fetch : fetches_) {
        // Fetches a get() waits for stand at the front, so the loop may stop at the first one that
        // no get() waits for.
        if (!fetch->wanted || running_ >= maxInFlight_)
            break;
        if (mayStart(*fetch))
            start(*fetch);
    }
    // The addresses ahead come within reach as those before them are taken.
    int within = 0;
    for (const auto& fetch : fetches_)
        within += fetch->ahead ? 1 : 0;
    // Addresses move from laterAhead_ into Fetches until maxAhead_ ahead Fetches exist; with
    // maxAhead_ 4 and 3 ahead, one more is made.
    for (; within < maxAhead_ && !laterAhead_.empty(); ++within) {
        QString invalid;
        // prefetch() queued only addresses that can be fetched, so this URL is usable.
        const QUrl url = webAddress(laterAhead_.front(), invalid);
        fetches_.push_back(std::make_unique<Fetch>());
        Fetch& fetch = *fetches_.back();
        fetch.address = laterAhead_.front();
        fetch.setUrl(url);
        fetch.ahead = true;
        laterAhead_.pop_front();
    }
    // Then the addresses ahead, in list order, no further than allowed.
    int reach = 0;
    for (auto& fetch : fetches_) {
        if (!fetch->ahead)
            continue;
        // Only the first maxAhead_ ahead Fetches may start, counting those already running or
        // done; with maxAhead_ 2, a third waits even when slots are free.
        if (running_ >= maxInFlight_ || reach++ >= maxAhead_)
            return;
        if (mayStart(*fetch))
            start(*fetch);
    }
}

void QtHttpClient::start(Fetch& fetch)
{
    fetch.easy = curl_easy_init();
    if (!fetch.easy) {
        // The Fetch settles with a reason rather than throwing, so a waiting get() reports it like
        // any failed fetch.
        settle(fetch, {}, QStringLiteral("the request could not be started"));
        return;
    }
    // Head and body are fresh for each hop, so a redirect's reply does not mix into the next one.
    fetch.head.emplace();
    fetch.body.emplace(bodyLimit_);
    fetch.tooLarge = false;
    fetch.heardFromServer = false;
    fetch.curlError[0] = '\0';

    CURL* easy = fetch.easy;
    const QByteArray target = fetch.url.toEncoded(QUrl::RemoveFragment);
    curl_easy_setopt(easy, CURLOPT_URL, target.constData());
    // This pointer lets onTransferDone find the Fetch from the easy handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &fetch);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one request each, so that every request
    // carries the cookies of its own host and none other.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy string makes libcurl use no proxy, not even one named in the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0 (compatible; Corvane)");
    // Every encoding libcurl can decode; it decodes as the data arrives, and
    // the body's limit applies to what comes out.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, fetch.curlError);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &fetch);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBodyData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &fetch);
    QStringList cookies;
    for (const QNetworkCookie& cookie : cookies_->cookiesForUrl(fetch.url))
        cookies << QString::fromLatin1(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    if (!cookies.isEmpty())
        curl_easy_setopt(easy, CURLOPT_COOKIE, cookies.join(QLatin1String("; ")).toLatin1().constData());

    // These counts are undone in endTransfer, which every hop passes through.
    ++perHost_[fetch.hostKey];
    ++running_;
    fetch.state = Fetch::State::Running;
    if (!fetch.timersSet) {
        fetch.timersSet = true;
        fetch.idle.setSingleShot(true);
        fetch.deadline.setSingleShot(true);
        Fetch* self = &fetch;
        QObject::connect(&fetch.idle, &QTimer::timeout, &fetch.idle, [this, self] {
            failAt(*self, self->heardFromServer
                              ? QStringLiteral("the server sent nothing more for %1 (timed out)").arg(seconds(timeoutMs_))
                              : QStringLiteral("the server did not answer within %1 (timed out)").arg(seconds(timeoutMs_)));
        });
        QObject::connect(&fetch.deadline, &QTimer::timeout, &fetch.deadline, [this, self] {
            failAt(*self, QStringLiteral("the page did not arrive within %1 (timed out)").arg(seconds(deadlineMs_)));
        });
        // Started once only, so the deadline covers every redirect hop together.
        fetch.deadline.start(deadlineMs_);
    }
    fetch.idle.start(timeoutMs_);
    // On refusal the handle and the counts are released before the Fetch settles.
    if (!multi_->add(easy)) {
        endTransfer(fetch);
        settle(fetch, {}, QStringLiteral("the request could not be started"));
    }
}

std::size_t QtHttpClient::onHeaderLine(char* data, std::size_t size, std::size_t count, void* fetchData)
{
    auto& fetch = *static_cast<Fetch*>(fetchData);
    const std::size_t length = size * count;
    fetch.heardFromServer = true;
    // Any header line restarts the idle timer.
    fetch.idle.start();
    // Returning less than length makes libcurl abort the transfer.
    if (!fetch.head->addLine(std::string_view(data, length)))
        return 0;
    // A plain body announced larger than the limit is refused before it
    // arrives; an encoded one is measured as it is decoded.
    const http::ReplyHead& head = *fetch.head;
    if (head.complete() && !head.encoded() && head.contentLength() && *head.contentLength() > fetch.body->limit()) {
        fetch.tooLarge = true;
        return 0;
    }
    return length;
}

std::size_t QtHttpClient::onBodyData(char* data, std::size_t size, std::size_t count, void* fetchData)
{
    auto& fetch = *static_cast<Fetch*>(fetchData);
    const std::size_t length = size * count;
    fetch.heardFromServer = true;
    fetch.idle.start();
    // Once append refuses, the partial body is freed and the transfer aborted; finishHop reports
    // the size through tooLarge.
    if (!fetch.body->append(data, length)) {
        fetch.tooLarge = true;
        fetch.body->clear();
        return 0;
    }
    return length;
}

void QtHttpClient::onTransferDone(void* easy, int result)
{
    Fetch* fetch = nullptr;
    curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_PRIVATE, &fetch);
    // Only a Fetch still running is finished here.
    if (fetch && fetch->state == Fetch::State::Running)
        finishHop(*fetch, result);
    schedule();
}

void QtHttpClient::finishHop(Fetch& fetch, int result)
{
    long status = 0;
    long osError = 0;
    const char* location = nullptr;
    curl_easy_getinfo(fetch.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(fetch.easy, CURLINFO_OS_ERRNO, &osError);
    // The redirect target is read before endTransfer cleans up the handle whose info it comes
    // from.
    curl_easy_getinfo(fetch.easy, CURLINFO_REDIRECT_URL, &location);
    const QUrl next = location ? QUrl(QString::fromUtf8(location), QUrl::TolerantMode) : QUrl();
    const QString curlReason = reasonOf(static_cast<CURLcode>(result), fetch.curlError, osError);
    // Everything needed is taken from the handle and the buffers before endTransfer frees them.
    const http::ReplyHead head = std::move(*fetch.head);
    std::string page = fetch.body->take();
    const QUrl url = fetch.url;
    endTransfer(fetch);

    // Cookies are stored from every reply, failed or redirecting, under the URL of this hop.
    for (const std::string& value : head.setCookies())
        cookies_->setCookiesFromUrl(QNetworkCookie::parseCookies(QByteArray::fromStdString(value)), url);

    // Size is checked first because the aborted transfer also carries a curl error.
    if (fetch.tooLarge)
        return settle(fetch, {}, QStringLiteral("the page is larger than %1").arg(mebibytes(bodyLimit_)));
    if (!head.fault().empty())
        return settle(fetch, {}, QString::fromStdString(head.fault()));
    if (result != CURLE_OK)
        return settle(fetch, {}, curlReason);

    // A redirect status with no valid target is taken as the final reply.
    if (isRedirect(status) && next.isValid()) {
        if (++fetch.redirects > MaxRedirects)
            return settle(fetch, {},
                          QStringLiteral("the address redirects more than %1 times (a redirect loop)").arg(MaxRedirects));
        if (!isWebScheme(next.scheme()))
            return settle(fetch, {}, QStringLiteral("only http and https addresses can be fetched"));
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && next.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
            return settle(fetch, {},
                          QStringLiteral("the address redirects from https to plain http, which is not followed"));
        // endTransfer has already set the Fetch back to Queued, and the schedule() in
        // onTransferDone starts the next hop with that host's cookies.
        fetch.setUrl(next);
        return;
    }
    // A 404 with a body returns the body; a 404 with an empty body fails and names the status and
    // its reason phrase.
    if (status >= 400 && page.empty()) {
        // An error page is a page: only an error without one fails.
        const QString phrase = QString::fromStdString(head.reasonPhrase());
        return settle(fetch, {},
                      QStringLiteral("the server answered %1%2 and sent no page")
                          .arg(status)
                          .arg(phrase.isEmpty() ? QString() : QLatin1Char(' ') + phrase));
    }
    settle(fetch, std::move(page), {});
}

void QtHttpClient::endTransfer(Fetch& fetch)
{
    // The handle leaves the multi before cleanup, and the state goes back to Queued so that a
    // redirect hop can start again.
    multi_->remove(fetch.easy);
    curl_easy_cleanup(fetch.easy);
    fetch.easy = nullptr;
    fetch.idle.stop();
    // Counts that reach zero are removed, so perHost_ holds only hosts with running transfers.
    if (--perHost_[fetch.hostKey] <= 0)
        perHost_.remove(fetch.hostKey);
    --running_;
    fetch.state = Fetch::State::Queued;
}

void QtHttpClient::settle(Fetch& fetch, std::string page, const QString& reason)
{
    // Stopping both timers keeps a late timeout from acting on a settled Fetch.
    fetch.state = Fetch::State::Done;
    fetch.deadline.stop();
    fetch.idle.stop();
    fetch.page = std::move(page);
    fetch.reason = reason;
    // Wakes only a waiting get(); a Fetch taken ahead stays Done until a get() takes it.
    if (fetch.waiter)
        fetch.waiter->quit();
}

void QtHttpClient::failAt(Fetch& fetch, const QString& reason)
{
    // A timeout may fire after the transfer ended between hops, so each step checks the state
    // first.
    if (fetch.state == Fetch::State::Running)
        endTransfer(fetch);
    if (fetch.state != Fetch::State::Done)
        settle(fetch, {}, reason);
    schedule();
}

void QtHttpClient::discard(Fetch* fetch)
{
    // The fetch taken stands at or near the front of a long queue ahead: the
    // walk stops there rather than going through every address of the cycle.
    const auto it = std::find_if(fetches_.begin(), fetches_.end(), [fetch](const auto& f) { return f.get() == fetch; });
    if (it != fetches_.end())
        fetches_.erase(it);
}

} // namespace corvane
