// What the complete copy adds to a grab from the main window, with the real
// embedded browser and the real HTTP client: a page of the corpus, with a
// style sheet and an image, served on loopback (its addresses on other sites
// point to the same server, which answers them 404, so nothing leaves the
// machine). Each round grabs the page as the program does, runs the capture
// the grab runs (what a grab was before it kept a copy), and times the
// browser's save of the page on its own, which is the most the copy can add
// (it is written while the capture fetches the page).
//
//   xvfb-run -a corvane_complete_copy_bench [ROUNDS]      (default: 10)

#include "browser/BrowserU.h"
#include "e2e/RealProgram.h"
#include "capture/ScrapmillU.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "platform/WebBrowser.h"
#include "platform/WebEngineBrowser.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempRepository.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int PageLoad = 30000; // ms

QByteArray picture()
{
    QImage image(640, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The corpus page with a style sheet and an image of its own, and its
// addresses elsewhere turned to the loopback server.
QByteArray corpusPage(const LoopbackHttpServer& server)
{
    QFile file(QStringLiteral(CORVANE_BENCH_DATA "/dropbox-blog.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString page = QString::fromUtf8(file.readAll());
    page.replace(QRegularExpression(QStringLiteral("https?://")), server.url(QStringLiteral("/elsewhere/")));
    page.replace(QRegularExpression(QStringLiteral("<head>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("<head><link rel=stylesheet href=\"style/site.css\">"));
    page.replace(QRegularExpression(QStringLiteral("<body([^>]*)>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("<body\\1><img src=\"img/header.png\" alt=header>"));
    return page.toUtf8();
}

bool documentComplete()
{
    auto* view = qobject_cast<QWebEngineView*>(fmBrowser->Browser->widget());
    if (!view)
        return false;
    bool answered = false;
    bool complete = false;
    view->page()->runJavaScript(QStringLiteral("document.readyState"), QWebEngineScript::ApplicationWorld,
                                [&](const QVariant& value) {
                                    complete = value.toString() == QStringLiteral("complete");
                                    answered = true;
                                });
    (void)QTest::qWaitFor([&] { return answered; }, 5000);
    return complete;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double grab()
{
    QElapsedTimer timer;
    timer.start();
    fmBrowser->btnPageGrabClick(nullptr);
    return msSince(timer);
}

// The grab's capture, forced to save the page as the grab forces it.
double captureAlone(const QString& address)
{
    fmBrowser->cbPageGrab->setCheckedByCode(true);
    fmControl->cbGrabChanges->setCheckedByCode(true);
    QElapsedTimer timer;
    timer.start();
    fmScrapmill->btnCheckWorkFileClick(nullptr);
    fmScrapmill->fldURL->setTextByCode(address);
    fmScrapmill->btnProcessClipClick(nullptr);
    const double ms = msSince(timer);
    fmBrowser->cbPageGrab->setCheckedByCode(false);
    return ms;
}

double saveAlone(const QString& path)
{
    bool done = false;
    QString failure;
    QElapsedTimer timer;
    timer.start();
    fmBrowser->Browser->SavePage(path, [&](const QString& why) {
        failure = why;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, PageLoad) || !failure.isEmpty())
        return -1;
    return msSince(timer);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    // The program's help and start pages come from the source tree.
    if (qEnvironmentVariableIsEmpty("CORVANE_SOURCE_DIR"))
        qputenv("CORVANE_SOURCE_DIR", CORVANE_SOURCE_DIR_DEFAULT);
    WebEngineBrowser::prepareEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    LoopbackHttpServer server;
    const QByteArray page = corpusPage(server);
    if (page.isEmpty()) {
        std::fputs("the corpus page cannot be read\n", stderr);
        return 1;
    }
    server.setPage(QStringLiteral("/blog/post.html"), page);
    server.setRoute(QStringLiteral("/blog/style/site.css"),
                    {200, "body { font: 15px/1.5 serif; color: #222; } img { max-width: 100%; }",
                     {{"Content-Type", "text/css"}}});
    server.setRoute(QStringLiteral("/blog/img/header.png"), {200, picture(), {{"Content-Type", "image/png"}}});
    const QString address = server.url(QStringLiteral("/blog/post.html"));

    TempRepository repo;
    FakeDialogs dialogs;
    FakeShell shell;
    RealProgram program(repo.paths(), dialogs, shell);
    if (!program.start()) {
        std::fputs("the main window never came\n", stderr);
        return 1;
    }
    typeInto(QStringLiteral("fldURL"), address, true);
    if (!QTest::qWaitFor([&] { return fmBrowser->Browser->LocationURL() == address && documentComplete(); }, PageLoad)) {
        std::fputs("the page never loaded\n", stderr);
        return 1;
    }

    std::vector<double> withCopy, withoutCopy, saves;
    (void)grab(); // the first save starts the engine's writer
    for (int round = 0; round < rounds; ++round) {
        withCopy.push_back(grab());
        withoutCopy.push_back(captureAlone(address));
        saves.push_back(saveAlone(QDir(repo.home()).filePath(QStringLiteral("alone-%1.mhtml").arg(round))));
    }
    const QStringList copies = QDir(repo.file(QStringLiteral("ClipDocs"))).entryList({QStringLiteral("*.mhtml")});
    const qint64 copySize = copies.isEmpty() ? 0 : QFileInfo(repo.file(QStringLiteral("ClipDocs/") + copies.first())).size();

    std::printf("page: %lld bytes of HTML, %lld bytes of image; its complete copy: %lld bytes (%lld copies kept)\n",
                static_cast<long long>(page.size()), static_cast<long long>(picture().size()),
                static_cast<long long>(copySize), static_cast<long long>(copies.size()));
    std::printf("grab with its complete copy: median %8.1f ms, max %8.1f ms\n", median(withCopy), maximum(withCopy));
    std::printf("its capture alone:           median %8.1f ms, max %8.1f ms\n", median(withoutCopy),
                maximum(withoutCopy));
    std::printf("the copy adds:               median %8.1f ms\n", median(withCopy) - median(withoutCopy));
    std::printf("the browser's save alone:    median %8.1f ms, max %8.1f ms\n", median(saves), maximum(saves));
    program.end();
    return 0;
}
