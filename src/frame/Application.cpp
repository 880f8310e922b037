#include "frame/Application.h"

#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Cataloguing.h"
#include "frame/Form.h"
#include "frame/Program.h"
#include "frame/SingleInstance.h"
#include "frame/Tables.h"
#include "frame/WindowSet.h"
#include "platform/Catalog.h"
#include "platform/CheckStatus.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/HttpClient.h"
#include "platform/Notifier.h"
#include "platform/PageText.h"
#include "platform/Shell.h"

#include <QDir>

#include <cstdio>
#include <memory>

namespace corvane {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

int runCorvane(int argc, char** argv, const BrowserEngine& browserEngine)
{
    StartDir = QDir::currentPath();

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
    // The installed menu entry, corvane.desktop: the desktop shows its name
    // and icon for the program's windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    // The program ends when the main window closes, not when the last window
    // does: the monitor may still be shown then.
    QApplication::setQuitOnLastWindowClosed(false);

    MessageBoxDialogs dialogs;
    LocaleClock clock;
    AppContext context{dialogs, clock, Paths::fromEnvironment(QCoreApplication::applicationDirPath())};
    DesktopShell shell;
    context.shell = &shell;
    QtHttpClient http;
    context.http = &http;
    if (browserEngine)
        context.makeBrowser = browserEngine(context.paths.data + QStringLiteral("/start.html"), &http.cookieJar());
    Busy busy(dialogs);
    context.busy = &busy;
    DBusNotifier notifier;
    context.notifier = &notifier;
    setErrorReporter([&dialogs](const QString& text) { dialogs.showError(text); });

    // One Corvane per folder: a second start leaves the tables alone, says so
    // and brings the running one forward once the user has read it. The guard
    // outlives the windows, whose destruction still writes settings.
    SingleInstance instance(StartDir);
    if (!instance.claim()) {
        std::fprintf(stderr, "corvane: %s\n", alreadyRunningLine(instance.folder()).toLocal8Bit().constData());
        dialogs.showMessage(alreadyRunningText(instance.folder()));
        instance.askRunningToShow();
        return 0;
    }
    instance.onShowRequest(bringProgramToFront);

    // The catalog of stored pages, only once this program is the folder's
    // own; it reads pages on a thread of its own too.
    InitPageTextParser();
    SqliteCatalog catalog(StartDir);
    Cataloguing cataloguing(catalog, StartDir);
    context.cataloguing = &cataloguing;
    // The check status of watched addresses, in a table of its own that is
    // made when missing; a damaged one only shows this run's status.
    TableCheckStatus checkStatus(StartDir);
    context.checkStatus = &checkStatus;

    ActivationTracker activation;
    app.installEventFilter(&activation);
    context.activation = &activation;

    std::unique_ptr<WindowSet> windows;
    try {
        tables::createMissing(StartDir);
        windows = std::make_unique<WindowSet>(context);
    } catch (...) {
        reportException(std::current_exception());
        return 1;
    }
    windows->showMain();
    cataloguing.start();
    const int status = QApplication::exec();
    cataloguing.stop();
    windows.reset();
    TagWords.clear();
    return status;
}

} // namespace corvane
