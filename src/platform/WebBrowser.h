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
    // and redirections; empty before the first page. A stored page shown by
    // ShowStoredPage counts as its page file, whichever file shows it.
    virtual QString LocationURL() const = 0;

    // Shows a stored page: its complete copy when there is one (the page as
    // the browser showed it when it was grabbed, images and styles
    // included, offline); otherwise the page file itself, with address (the
    // address it was fetched from, when known) as the base of its relative
    // addresses, so that its styles and images load from the site while the
    // site is online. Completions and LocationURL name the page file.
    virtual void ShowStoredPage(const QString& pageFile, const QString& completeCopy, const QString& address) = 0;

    // Saves the page now shown, as it is shown, into one self-contained
    // MHTML file at path. Returns at once; done runs once, later, with an
    // empty text when the file is complete, else with why not. Starting a
    // save gives up the one before.
    virtual void SavePage(const QString& path, std::function<void(const QString& failure)> done) = 0;
    // Gives up the save under way, if any: its done never runs, and the
    // caller removes what it may have written.
    virtual void CancelSavePage() = 0;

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
