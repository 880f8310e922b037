// Corvane as the crash-safety test runs it: the program's own start-up and
// exit, with a browser that shows nothing, driven from inside once its
// windows are up. Run in the repository folder:
//   corvane-crash-helper work ADDRESS...   watches the addresses, runs two
//       check cycles and ends with "Exit" (which archives the pages), as a
//       day with the monitor does;
//   corvane-crash-helper start             starts and ends at once with the
//       monitor's "X", which archives nothing.
// It writes a line on standard output as each step begins ("started",
// "cycle", "archive") and "ended" after the last, so that the test can kill
// it inside a step of its choice. An error the program would show in a
// message box goes to standard error and makes the exit status 3.

#include "browser/BrowserU.h"
#include "frame/Application.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "platform/Guard.h"
#include "platform/WebBrowser.h"
#include "utilities/ArchivingU.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

using namespace corvane;

enum class Mode { Work, Start };

Mode mode = Mode::Start;
QStringList addresses;
int errors = 0;

void say(const char* step)
{
    std::printf("%s\n", step);
    std::fflush(stdout);
}

// The main window's browser: nothing is shown or loaded.
class BlankBrowser : public WebBrowser {
public:
    explicit BlankBrowser(QWidget* parent) : widget_(new QWidget(parent)) {}
    QWidget* widget() override { return widget_; }
    void Navigate(const QString& address) override { location_ = address; }
    void GoBack() override {}
    void GoForward() override {}
    void GoHome() override {}
    void Reload() override {}
    QString LocationURL() const override { return location_; }
    void ShowStoredPage(const QString& pageFile, const QString&, const QString&) override { location_ = pageFile; }
    // No page is shown, so there is no copy to make.
    void SavePage(const QString&, std::function<void(const QString&)> done) override
    {
        QTimer::singleShot(0, [done] { done(QStringLiteral("nothing is shown")); });
    }
    void CancelSavePage() override {}

private:
    QWidget* widget_;
    QString location_;
};

void work()
{
    for (const QString& address : addresses) {
        fmControl->fldNewURL->setTextByCode(address);
        fmControl->btnEnterNewURLClick(nullptr);
    }
    for (int cycle = 0; cycle < 2; ++cycle) {
        say("cycle");
        fmControl->btnCheckWebClick(nullptr);
    }
    say("archive");
    fmBrowser->btnExitClick(nullptr);
}

// Runs once the event loop has started; waits for the main window's first
// activation, which sets the archive up and clears a killed save's leftovers.
void drive()
{
    static QElapsedTimer waited;
    if (!waited.isValid())
        waited.start();
    const bool setUp = fmArchiving && fmArchiving->fldZipFile != QStringLiteral("fldZipFile");
    if (!setUp) {
        if (waited.elapsed() > 10000) {
            std::fprintf(stderr, "error: the main window's first activation did not come\n");
            ++errors;
            QCoreApplication::exit(1);
            return;
        }
        QTimer::singleShot(10, drive);
        return;
    }
    setErrorReporter([](const QString& text) {
        std::fprintf(stderr, "error: %s\n", text.toLocal8Bit().constData());
        ++errors;
    });
    say("started");
    try {
        if (mode == Mode::Work)
            work();
        else
            fmControl->RzLabel4Click(nullptr);
    } catch (...) {
        reportException(std::current_exception());
        fmBrowser->close();
    }
}

void armDriver()
{
    QTimer::singleShot(0, drive);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(armDriver)

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "work") == 0) {
        mode = Mode::Work;
        for (int i = 2; i < argc; ++i)
            addresses << QString::fromLocal8Bit(argv[i]);
    } else if (argc != 2 || std::strcmp(argv[1], "start") != 0) {
        std::fprintf(stderr, "usage: %s work ADDRESS... | start\n", argv[0]);
        return 2;
    }
    int one = 1;
    const int status = runCorvane(one, argv, [](const QString&, QNetworkCookieJar*) -> WebBrowserFactory {
        return [](QWidget* parent) -> WebBrowser* { return new BlankBrowser(parent); };
    });
    say("ended");
    return errors > 0 ? 3 : status;
}
