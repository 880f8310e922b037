#pragma once

#include "platform/WebBrowser.h"

#include <QPointer>

class QNetworkCookieJar;
class QWebEngineDownloadRequest;
class QWebEngineView;

namespace corvane {

// The embedded browser over QtWebEngine. The home page is Corvane's start
// page, startPage, a local HTML file.
class WebEngineBrowser : public WebBrowser {
public:
    WebEngineBrowser(QWidget* parent, const QString& startPage);
    ~WebEngineBrowser() override;

    QWidget* widget() override;
    void Navigate(const QString& address) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void Reload() override;
    QString LocationURL() const override;

    // The engine refuses to run as root with its sandbox on. Call before the
    // application object exists: as root, turns the sandbox off and says so
    // on standard error; as an ordinary user, changes nothing.
    static void prepareEnvironment();

private:
    void startDownload(QWebEngineDownloadRequest* download);

    QPointer<QWebEngineView> view_;
    QString startPage_;
};

// The factory the program hands to the main window. With cookies, the
// browser keeps that jar holding the cookies it holds itself (those it has
// and every one added or removed later), so that the HTTP client sends them
// as the browser would.
WebBrowserFactory webEngineBrowserFactory(const QString& startPage, QNetworkCookieJar* cookies = nullptr);

} // namespace corvane
