#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace corvane {

// The embedded web browser of the main window. Loading is asynchronous: a
// navigation returns at once and its completion arrives later through
// NavigateComplete2.
class WebBrowser {
public:
    virtual ~WebBrowser() = default;

    // The widget that shows the pages; the main window places it.
    virtual QWidget* widget() = 0;

    // Starts loading an address as the user typed it (one without a scheme
    // opens as a web address, "example.com" as http) or the full path of a
    // local page file. An empty address does nothing.
    virtual void Navigate(const QString& address) = 0;
    // One step back or forward in the browser's own history; a step the
    // browser cannot take throws a CorvaneError.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    // Corvane's start page.
    virtual void GoHome() = 0;
    // Loads the page now shown again.
    virtual void Reload() = 0;
    // The address of the page now shown, including pages reached by links
    // and redirections; empty before the first page.
    virtual QString LocationURL() const = 0;

    // Raised once for every completed navigation of the page and of the
    // frames inside it, with the address reached.
    std::function<void(const QString& address)> NavigateComplete2;
    // A link that leads to a file the browser does not show: asks where to
    // save it, given the name the server suggests; an empty answer (or no
    // handler) leaves it unsaved.
    std::function<QString(const QString& suggestedName)> ChooseDownloadFile;
    // A download that did not end saved whole: the file it was going to, and
    // why.
    std::function<void(const QString& file, const QString& reason)> DownloadFailed;
};

// Creates the browser inside the main window.
using WebBrowserFactory = std::function<WebBrowser*(QWidget* parent)>;

} // namespace corvane
