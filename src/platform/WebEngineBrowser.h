#pragma once

#include "platform/WebBrowser.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

#include <memory>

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
    void ShowStoredPage(const QString& pageFile, const QString& completeCopy, const QString& address) override;
    void SavePage(const QString& path, std::function<void(const QString& failure)> done) override;
    void CancelSavePage() override;

    // Call before the application object exists. The engine refuses to run
    // as root with its sandbox on: as root, turns the sandbox off and says
    // so on standard error. And makes the scheme known under which stored
    // pages are shown with their base address, which the engine takes only
    // before its first use.
    static void prepareEnvironment();

private:
    void startDownload(QWebEngineDownloadRequest* download);
    void followSave(QWebEngineDownloadRequest* download);
    void endSave(const QString& failure);
    // The page file that the shown address stands for, or the address itself.
    QString reported(const QUrl& shown) const;
    class StoredPageScheme;

    QPointer<QWebEngineView> view_;
    QString startPage_;
    // What each address shown for a stored page stands for: its page file.
    QHash<QUrl, QUrl> storedPages_;
    // Serves page files with their base address; none when the scheme could
    // not be made known in time.
    std::unique_ptr<StoredPageScheme> scheme_;
    QString savePath_;
    std::function<void(const QString&)> saveDone_;
    QPointer<QWebEngineDownloadRequest> saving_;
};

// The factory the program hands to the main window. With cookies, the
// browser keeps that jar holding the cookies it holds itself (those it has
// and every one added or removed later), so that the HTTP client sends them
// as the browser would.
WebBrowserFactory webEngineBrowserFactory(const QString& startPage, QNetworkCookieJar* cookies = nullptr);

} // namespace corvane
