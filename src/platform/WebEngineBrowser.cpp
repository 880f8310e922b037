#include "platform/WebEngineBrowser.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace corvane {

namespace {

// Frames inside a page load without a signal of their own: a script that
// runs in every sub-frame once its document is ready reports the frame's
// address through the console, under a marker. Any page can print to the
// console, so the marker is new for every browser and lives only in the
// script's own world, which the page's scripts cannot see into: a page
// cannot forge a completed navigation.
class Page : public QWebEnginePage {
public:
    Page(QObject* parent, WebBrowser& browser)
        : QWebEnginePage(parent), browser_(browser),
          frameMarker_(QStringLiteral("frame-complete-%1:").arg(QUuid::createUuid().toString(QUuid::Id128)))
    {
        QWebEngineScript script;
        script.setName(QStringLiteral("corvane-frames"));
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setRunsOnSubFrames(true);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setSourceCode(QStringLiteral("if (window !== window.top) console.log('%1' + location.href);")
                                 .arg(frameMarker_));
        scripts().insert(script);
        // Pop-ups that no click of the user asked for stay closed; the rest
        // open here (newWindowRequested).
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override
    {
        if (message.startsWith(frameMarker_) && browser_.NavigateComplete2)
            browser_.NavigateComplete2(message.mid(frameMarker_.size()));
    }

private:
    WebBrowser& browser_;
    const QString frameMarker_;
};

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget* parent, const QString& startPage)
    : view_(new QWebEngineView(parent)), startPage_(startPage)
{
    view_->setObjectName(QStringLiteral("Browser"));
    view_->setPage(new Page(view_, *this));
    // A link or script that asks for a new window is a navigation the user
    // started: the main window has one browser, so it opens here, and its
    // completion follows as for any link.
    QObject::connect(view_->page(), &QWebEnginePage::newWindowRequested, view_,
                     [this](QWebEngineNewWindowRequest& request) {
                         if (request.requestedUrl().isValid())
                             view_->load(request.requestedUrl());
                     });
    QObject::connect(view_->page()->profile(), &QWebEngineProfile::downloadRequested, view_,
                     [this](QWebEngineDownloadRequest* download) { startDownload(download); });
    // A page that ends with an error page completes too (the user sees where
    // the browser went); a load stopped by the next navigation does not.
    QObject::connect(view_->page(), &QWebEnginePage::loadingChanged, view_,
                     [this](const QWebEngineLoadingInfo& info) {
                         if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus
                             && info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
                             return;
                         if (NavigateComplete2)
                             NavigateComplete2(info.url().toString());
                     });
}

WebEngineBrowser::~WebEngineBrowser()
{
    // The view goes first, so that no signal reaches a browser that is gone.
    delete view_.data();
}

QWidget* WebEngineBrowser::widget()
{
    return view_;
}

void WebEngineBrowser::Navigate(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return;
    // A local page file's full path opens as a file; anything else as the
    // user would expect from an address bar ("example.com" is http).
    const QUrl url = QFileInfo(trimmed).isAbsolute() && QFileInfo::exists(trimmed)
                         ? QUrl::fromLocalFile(trimmed)
                         : QUrl::fromUserInput(trimmed, QDir::currentPath());
    view_->load(url);
}

// A link to a file the browser does not show would otherwise be dropped
// without a word: it goes where the user chooses, and a download that does
// not end saved is reported.
void WebEngineBrowser::startDownload(QWebEngineDownloadRequest* download)
{
    if (download->page() != view_->page() || download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    const QString target = ChooseDownloadFile ? ChooseDownloadFile(download->downloadFileName()) : QString();
    if (target.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo file(target);
    download->setDownloadDirectory(file.absolutePath());
    download->setDownloadFileName(file.fileName());
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, view_, [this, download, target] {
        if (download->isFinished() && download->state() != QWebEngineDownloadRequest::DownloadCompleted
            && DownloadFailed)
            DownloadFailed(target, download->interruptReasonString());
    });
    download->accept();
}

void WebEngineBrowser::GoBack()
{
    if (!view_->history()->canGoBack())
        throw CorvaneError(QStringLiteral("The browser cannot go back: there is no earlier page"));
    view_->back();
}

void WebEngineBrowser::GoForward()
{
    if (!view_->history()->canGoForward())
        throw CorvaneError(QStringLiteral("The browser cannot go forward: there is no later page"));
    view_->forward();
}

void WebEngineBrowser::GoHome()
{
    if (!QFileInfo::exists(startPage_))
        throw CorvaneError(QStringLiteral("Cannot open file %1").arg(startPage_));
    view_->load(QUrl::fromLocalFile(startPage_));
}

void WebEngineBrowser::Reload()
{
    view_->reload();
}

QString WebEngineBrowser::LocationURL() const
{
    return view_->url().toString();
}

void WebEngineBrowser::prepareEnvironment()
{
    if (geteuid() != 0)
        return;
    // QTWEBENGINE_DISABLE_SANDBOX alone is not enough on every platform
    // plugin (offscreen keeps a sandbox that refuses root); the engine's own
    // switch is.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains("--no-sandbox"))
        return;
    flags = flags.isEmpty() ? QByteArray("--no-sandbox") : flags + " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fputs("corvane: running as root, so the web engine's sandbox is turned off\n", stderr);
}

namespace {

// The engine's cookie store tells of every cookie it has and gets; the jar
// follows it for as long as the view lives.
void mirrorCookies(QWebEngineView* view, QNetworkCookieJar* cookies)
{
    QWebEngineCookieStore* store = view->page()->profile()->cookieStore();
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, view,
                     [cookies](const QNetworkCookie& cookie) { cookies->insertCookie(cookie); });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, view,
                     [cookies](const QNetworkCookie& cookie) { cookies->deleteCookie(cookie); });
    store->loadAllCookies();
}

} // namespace

WebBrowserFactory webEngineBrowserFactory(const QString& startPage, QNetworkCookieJar* cookies)
{
    return [startPage, cookies](QWidget* parent) -> WebBrowser* {
        auto* browser = new WebEngineBrowser(parent, startPage);
        if (cookies)
            mirrorCookies(qobject_cast<QWebEngineView*>(browser->widget()), cookies);
        return browser;
    };
}

} // namespace corvane
