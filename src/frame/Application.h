#pragma once

#include "platform/WebBrowser.h"

#include <QApplication>

#include <functional>

class QNetworkCookieJar;

namespace corvane {

// The application object. Its notify() is the last guard at the edge of the
// event loop: an error that escaped a handler is reported and the loop goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Makes the embedded browser's factory once the data folder, which holds the
// start page, is known; the browser keeps the HTTP client's cookie jar
// holding its own cookies.
using BrowserEngine = std::function<WebBrowserFactory(const QString& startPage, QNetworkCookieJar* cookies)>;

// The main program: records the repository folder, creates the tables that
// are missing and the windows, and runs until the main window closes.
int runCorvane(int argc, char** argv, const BrowserEngine& browserEngine = {});

} // namespace corvane
