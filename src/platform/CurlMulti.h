#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <functional>

class QSocketNotifier;

namespace corvane {

// Runs libcurl transfers in the Qt event loop of the thread that owns it:
// curl's sockets are watched with socket notifiers and its time-outs with a
// timer, so transfers go on in whichever event loop runs, the nested wait of
// a fetch included, and the windows stay responsive.
class CurlMulti : public QObject {
public:
    // done is called once for every transfer that ends on its own, with
    // curl's result; the transfer is no longer in this multi by then.
    explicit CurlMulti(std::function<void(CURL* easy, CURLcode result)> done);
    ~CurlMulti() override;

    // Starts a transfer; false when curl refuses it.
    bool add(CURL* easy);
    // Ends a transfer without a done call. Never call from inside a curl
    // callback.
    void remove(CURL* easy);

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long milliseconds, void* self);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void reapFinished();

    CURLM* multi_;
    QTimer timer_;
    QHash<curl_socket_t, Watch> watches_;
    std::function<void(CURL*, CURLcode)> done_;
};

} // namespace corvane
