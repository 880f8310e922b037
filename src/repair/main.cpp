/*
 * Entry point of the repair tool. It answers --help or --version and exits before Qt starts;
 * otherwise it creates the application, sends reported errors to message boxes, and shows the
 * repair window until the event loop ends.
 */
#include "frame/ProgramOptions.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "repair/CorvaneRepairsU.h"

#include <QApplication>

namespace {

constexpr const char* kHelp =
    "Usage: corvane-repairs [--help | --version]\n"
    "Repairs and compacts the tables of the Corvane collection in the current folder\n"
    "(Clips.DAT, FollowClips.DAT, SnapShots.DAT and URL.DAT) when Repairs is clicked\n"
    "in its window. Start it in the collection's folder, with Corvane closed there.\n"
    "\n"
    "  --help     show this help\n"
    "  --version  show the version\n";

} // namespace

int main(int argc, char** argv)
{
    // A status comes back only when the arguments were handled here; the program then exits with
    // it without creating a QApplication.
    if (const auto status = corvane::answerProgramOption(argc, argv, "corvane-repairs", kHelp))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CorvaneRepairs"));
    QApplication::setApplicationDisplayName(QStringLiteral("CorvaneRepairs"));
    // The installed menu entry, corvane-repairs.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane-repairs"));
    corvane::MessageBoxDialogs dialogs;
    // The reporter holds dialogs by reference, and dialogs lives on main's stack until exec
    // returns.
    corvane::setErrorReporter([&dialogs](const QString& text) { dialogs.showError(text); });
    corvane::TForm1 form(dialogs);
    form.show();
    // By default, exec returns once the last window closes, which the form does after the repairs
    // or on Cancel.
    return QApplication::exec();
}
