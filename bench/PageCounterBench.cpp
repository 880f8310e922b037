// One capture that saves a page, with many pages kept already: N page files
// in the page folder and M more in the archive. The save looks for the next
// page number that no kept page has, so a page counter far behind (after a
// crash, or after the monitor's tables were emptied) must cost about what a
// counter at the end does. The page is served by the fake HTTP client, so
// what is measured is the capture's own work.
//
//   corvane_page_counter_bench [N [M]]     (default: 3000 1000)

#include "capture/ScrapmillU.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/WindowSet.h"
#include "platform/Guard.h"
#include "platform/ZipArchive.h"
#include "support/FakeDialogs.h"
#include "support/FakeHttpClient.h"
#include "support/FakeShell.h"
#include "support/FakeWebBrowser.h"
#include "support/TempRepository.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString Address = QStringLiteral("http://www.example.org/page.html");

QString pageName(int n)
{
    return QStringLiteral("example[%1].htm").arg(n);
}

// Milliseconds of one capture of Address with the counter set to counter.
double timeCapture(int counter)
{
    fmScrapmill->fldClipID->setTextByCode(QString::number(counter));
    QElapsedTimer timer;
    timer.start();
    fmScrapmill->fldURL->setTextByCode(Address);
    fmScrapmill->btnCheckWorkFileClick(nullptr);
    fmScrapmill->btnProcessClipClick(nullptr);
    return double(timer.nsecsElapsed()) / 1e6;
}

void run(int kept, int archived)
{
    TempRepository repo;
    repo.createTables();
    StartDir = QDir::currentPath();
    FakeDialogs dialogs;
    FakeClock clock;
    FakeShell shell;
    FakeHttpClient http;
    Busy busy(dialogs);
    AppContext context{dialogs, clock, repo.paths()};
    context.shell = &shell;
    context.http = &http;
    context.busy = &busy;
    context.makeBrowser = [](QWidget* parent) -> WebBrowser* { return new FakeWebBrowser(parent); };
    setErrorReporter([](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });

    const QString folder = repo.file(QStringLiteral("ClipDocs"));
    QDir().mkpath(folder);
    QStringList toArchive;
    for (int n = 1; n <= kept + archived; ++n) {
        writeFile(folder + QLatin1Char('/') + pageName(n), "<p>kept</p>\r\n");
        if (n > kept)
            toArchive << pageName(n);
    }
    ZipArchive(repo.file(QStringLiteral("snaparchives.zip"))).freshen(folder, toArchive);
    for (const QString& name : toArchive)
        QFile::remove(folder + QLatin1Char('/') + name);

    auto windows = std::make_unique<WindowSet>(context);
    int body = 0;
    // A text of another length each time, so that every capture counts as a change and saves.
    const auto newPage = [&] { http.setPage(Address, "<p>version " + std::string(++body, 'x') + "</p>"); };

    // The counter at the end of what is kept, as after an orderly exit.
    const int rounds = 5;
    double atTheEnd = 0;
    for (int i = 0; i < rounds; ++i) {
        newPage();
        atTheEnd += timeCapture(fmScrapmill->fldClipID->text() == QStringLiteral("0")
                                    ? kept + archived
                                    : fmScrapmill->fldClipID->text().toInt());
    }
    atTheEnd /= rounds;

    // The counter far behind.
    newPage();
    const double behind = timeCapture(0);

    std::printf("%d page files, %d archived pages: a save with the counter at the end %.1f ms, "
                "with the counter at 0 %.1f ms (page number %s); %d errors\n",
                kept, archived, atTheEnd, behind, qPrintable(fmScrapmill->fldClipID->text()),
                int(dialogs.errors.size()));
    std::fflush(stdout);
    windows.reset();
    setErrorReporter({});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int kept = argc > 1 ? QByteArray(argv[1]).toInt() : 3000;
    const int archived = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    run(kept, archived);
    return 0;
}
