#pragma once

#include "platform/Paths.h"
#include "platform/WebBrowser.h"

namespace corvane {

class ActivationTracker;
class Busy;
class Cataloguing;
class CheckStatusStore;
class Clock;
class Dialogs;
class HttpClient;
class Notifier;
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
    // The catalog of stored pages: records saved pages, answers "Page text"
    // searches and the pick list's tooltips. Without it those simply find nothing.
    Cataloguing* cataloguing = nullptr;
    // Desktop notifications of changes found while the windows are out of
    // sight. Without it nothing is notified.
    Notifier* notifier = nullptr;
    // The check status of watched addresses, kept across runs. Without it the
    // watch list shows only this run's.
    CheckStatusStore* checkStatus = nullptr;
    // Creates the main window's embedded browser.
    WebBrowserFactory makeBrowser{};
    // Runs a window's activation handler by the program's rule; a window the
    // program shows is activated through it at once.
    ActivationTracker* activation = nullptr;
};

} // namespace corvane
