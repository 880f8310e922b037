#include "platform/CurlMulti.h"

#include <QSocketNotifier>

#include <utility>

namespace corvane {

namespace {

// curl_global_init is safe to call from any thread in this libcurl (it
// reports itself thread-safe); once per process is enough.
void initialiseCurlOnce()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

// A notifier that is no longer wanted may be inside its own signal: it is
// switched off at once and deleted once control is back in the event loop.
void retire(QSocketNotifier*& notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

} // namespace

CurlMulti::CurlMulti(std::function<void(CURL*, CURLcode)> done) : done_(std::move(done))
{
    initialiseCurlOnce();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    // The transfers were removed by their owner; this closes the connections
    // curl kept for reuse.
    curl_multi_cleanup(multi_);
    for (Watch& w : watches_) {
        delete w.read;
        delete w.write;
    }
}

bool CurlMulti::add(CURL* easy)
{
    return curl_multi_add_handle(multi_, easy) == CURLM_OK;
}

void CurlMulti::remove(CURL* easy)
{
    curl_multi_remove_handle(multi_, easy);
}

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    static_cast<CurlMulti*>(self)->watch(socket, what);
    return 0;
}

int CurlMulti::onTimer(CURLM*, long milliseconds, void* self)
{
    // curl asks not to be called back from inside this callback: the timer
    // calls it once control is back in the event loop, even at 0 ms.
    auto* multi = static_cast<CurlMulti*>(self);
    if (milliseconds < 0)
        multi->timer_.stop();
    else
        multi->timer_.start(static_cast<int>(milliseconds));
    return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        auto it = watches_.find(socket);
        if (it != watches_.end()) {
            retire(it->read);
            retire(it->write);
            watches_.erase(it);
        }
        return;
    }
    Watch& w = watches_[socket];
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (wantRead && !w.read) {
        w.read = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connect(w.read, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_IN); });
    } else if (!wantRead) {
        retire(w.read);
    }
    if (wantWrite && !w.write) {
        w.write = new QSocketNotifier(socket, QSocketNotifier::Write, this);
        connect(w.write, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_OUT); });
    } else if (!wantWrite) {
        retire(w.write);
    }
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    reapFinished();
}

void CurlMulti::reapFinished()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        // The message lives in the multi only until the handle leaves it.
        curl_multi_remove_handle(multi_, easy);
        done_(easy, result);
    }
}

} // namespace corvane
