#include "platform/WebEngineBrowser.h"

#include "platform/BaseAddress.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QUuid>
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
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <cstdio>
#include <utility>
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

// A file:// page may load nothing from the web, and allowing it would let a
// stored page (the web's content, scripts included) read the user's files
// and send them away. A page file with its base address is therefore served
// under a scheme of its own, whose documents have no access to files and
// load their styles and images from the site as any web page does.
const QByteArray StoredPageSchemeName = QByteArrayLiteral("corvane-stored");

bool storedPageSchemeKnown()
{
    return QWebEngineUrlScheme::schemeByName(StoredPageSchemeName).name() == StoredPageSchemeName;
}

} // namespace

// Serves the page files the browser was asked to show, each under an address
// of its own that no page can guess (so no page can read a file through it),
// read when the engine asks, with the base address put in.
class WebEngineBrowser::StoredPageScheme : public QWebEngineUrlSchemeHandler {
public:
    struct Page {
        QString file;
        QString address;
    };

    QUrl add(const Page& page)
    {
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        QUrl url;
        url.setScheme(QString::fromLatin1(StoredPageSchemeName));
        url.setPath(QLatin1Char('/') + token + QLatin1Char('/') + QFileInfo(page.file).fileName());
        pages_.insert(token, page);
        return url;
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QString token = job->requestUrl().path().section(QLatin1Char('/'), 1, 1);
        const auto page = pages_.constFind(token);
        if (page == pages_.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        QFile file(page->file);
        if (!file.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(WithBaseAddress(file.readAll(), page->address));
        job->reply(QByteArrayLiteral("text/html"), body);
    }

private:
    QHash<QString, Page> pages_;
};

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
    if (storedPageSchemeKnown() && !view_->page()->profile()->urlSchemeHandler(StoredPageSchemeName)) {
        scheme_ = std::make_unique<StoredPageScheme>();
        view_->page()->profile()->installUrlSchemeHandler(StoredPageSchemeName, scheme_.get());
    }
    // A page that ends with an error page completes too (the user sees where
    // the browser went); a load stopped by the next navigation does not.
    QObject::connect(view_->page(), &QWebEnginePage::loadingChanged, view_,
                     [this](const QWebEngineLoadingInfo& info) {
                         if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus
                             && info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
                             return;
                         if (NavigateComplete2)
                             NavigateComplete2(reported(info.url()));
                     });
}

WebEngineBrowser::~WebEngineBrowser()
{
    if (scheme_ && view_)
        view_->page()->profile()->removeUrlSchemeHandler(scheme_.get());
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
    if (download->page() != view_->page())
        return;
    if (download->isSavePageDownload()) {
        followSave(download);
        return;
    }
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested)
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
    return reported(view_->url());
}

QString WebEngineBrowser::reported(const QUrl& shown) const
{
    const auto page = storedPages_.constFind(shown.adjusted(QUrl::RemoveFragment));
    if (page == storedPages_.constEnd())
        return shown.toString();
    QUrl file = *page;
    file.setFragment(shown.fragment());
    return file.toString();
}

void WebEngineBrowser::ShowStoredPage(const QString& pageFile, const QString& completeCopy, const QString& address)
{
    QUrl shown;
    if (!completeCopy.isEmpty())
        shown = QUrl::fromLocalFile(completeCopy);
    else if (!address.isEmpty() && scheme_)
        shown = scheme_->add({pageFile, address});
    else
        shown = QUrl::fromLocalFile(pageFile);
    storedPages_.insert(shown, QUrl::fromLocalFile(pageFile));
    view_->load(shown);
}

// The engine hands the save to its downloads already accepted, under the path
// it was given.
void WebEngineBrowser::SavePage(const QString& path, std::function<void(const QString& failure)> done)
{
    CancelSavePage();
    savePath_ = QFileInfo(path).absoluteFilePath();
    saveDone_ = std::move(done);
    view_->page()->save(savePath_, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
}

void WebEngineBrowser::followSave(QWebEngineDownloadRequest* download)
{
    const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    if (!saveDone_ || saving_ || QFileInfo(path).absoluteFilePath() != savePath_) {
        // A save nobody waits for any more.
        download->cancel();
        return;
    }
    saving_ = download;
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, view_, [this, download] {
        if (!download->isFinished() || download != saving_)
            return;
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            endSave(QString());
        else if (download->state() == QWebEngineDownloadRequest::DownloadCancelled)
            endSave(QStringLiteral("the save was cancelled"));
        else
            endSave(download->interruptReasonString());
    });
}

void WebEngineBrowser::endSave(const QString& failure)
{
    const std::function<void(const QString&)> done = std::exchange(saveDone_, nullptr);
    saving_.clear();
    savePath_.clear();
    if (done)
        done(failure);
}

void WebEngineBrowser::CancelSavePage()
{
    saveDone_ = nullptr;
    savePath_.clear();
    if (QWebEngineDownloadRequest* download = saving_.data(); download && !download->isFinished())
        download->cancel();
    saving_.clear();
}

void WebEngineBrowser::prepareEnvironment()
{
    if (!storedPageSchemeKnown()) {
        QWebEngineUrlScheme scheme(StoredPageSchemeName);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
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
