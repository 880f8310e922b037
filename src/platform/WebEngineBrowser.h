#pragma once

#include "platform/WebBrowser.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkCookieJar;
class QTemporaryDir;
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

    // The engine refuses to run as root with its sandbox on. Call before the
    // application object exists: as root, turns the sandbox off and says so
    // on standard error; as an ordinary user, changes nothing.
    static void prepareEnvironment();

private:
    void startDownload(QWebEngineDownloadRequest* download);
    void followSave(QWebEngineDownloadRequest* download);
    void endSave(const QString& failure);
    // The page file that the shown address stands for, or the address itself.
    QString reported(const QUrl& shown) const;
    // The page file with its base address, written where the browser can
    // load it; empty when it cannot be.
    QString withBase(const QString& pageFile, const QString& address);

    QPointer<QWebEngineView> view_;
    QString startPage_;
    // What each file shown for a stored page stands for: its page file.
    QHash<QUrl, QUrl> storedPages_;
    // Copies of page files with their base address, for this run only.
    std::unique_ptr<QTemporaryDir> baseCopies_;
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
