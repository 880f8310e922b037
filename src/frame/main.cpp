/*
 * Entry point: answers --help and --version without starting anything, prepares the web engine's
 * environment, then hands the arguments and the engine's browser factory to runCorvane, whose
 * status becomes the exit code.
 */
#include "frame/Application.h"
#include "frame/ProgramOptions.h"
#include "platform/WebEngineBrowser.h"

namespace {

constexpr const char* kHelp =
    "Usage: corvane [--help | --version]\n"
    "Collects web pages, finds them again and watches sites for changes.\n"
    "\n"
    "Corvane keeps its collection in the folder it is started in: the tables\n"
    "URL.DAT, SnapShots.DAT, Clips.DAT and FollowClips.DAT (made where missing),\n"
    "the page folder ClipDocs and the archive snaparchives.zip. One Corvane runs\n"
    "per folder: a second start there brings the running one's window to the front.\n"
    "Settings are kept in $XDG_CONFIG_HOME/corvane (~/.config/corvane).\n"
    "\n"
    "  --help     show this help\n"
    "  --version  show the version\n";

} // namespace

int main(int argc, char** argv)
{
    // A set status means the option was answered, and the program ends with it before any window
    // or engine exists.
    if (const auto status = corvane::answerProgramOption(argc, argv, "corvane", kHelp))
        return *status;
    // As root the web engine needs its sandbox off before the application
    // object exists.
    corvane::WebEngineBrowser::prepareEnvironment();
    return corvane::runCorvane(argc, argv, corvane::webEngineBrowserFactory);
}
