#pragma once

#include "platform/Paths.h"
#include "platform/WebBrowser.h"

namespace corvane {

class Busy;
class CheckStatusStore;
class Clock;
class Dialogs;
class HttpClient;
class Shell;

// The services every window stands on, handed to each window's constructor.
// Services that only some windows need are pointers, set by the program (and by
// the test fixture) before the windows are created.
struct AppContext {
    Dialogs& dialogs;
    Clock& clock;
    Paths paths;
    // Fetches pages for the capture window.
    HttpClient* http = nullptr;
    // Keeps captures, grabs and check cycles from running inside one another.
    Busy* busy = nullptr;
    // The registered browser and the mail program.
    Shell* shell = nullptr;
    // The check status of watched addresses, kept across runs. Without it the
    // watch list shows only this run's.
    CheckStatusStore* checkStatus = nullptr;
    // Creates the main window's embedded browser.
    WebBrowserFactory makeBrowser{};
};

} // namespace corvane
