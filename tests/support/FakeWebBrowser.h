#pragma once

#include "platform/WebBrowser.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace corvane::test {

// Records what the window asks of the browser; a test completes navigations
// itself with complete(). Back and forward throw as the real browser does
// when there is no step to take.
class FakeWebBrowser : public WebBrowser {
public:
    explicit FakeWebBrowser(QWidget* parent);
    QWidget* widget() override { return widget_; }
    void Navigate(const QString& address) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override { ++homes; }
    void Reload() override { ++reloads; }
    QString LocationURL() const override { return location; }
    void ShowStoredPage(const QString& pageFile, const QString& completeCopy, const QString& address) override;
    void SavePage(const QString& path, std::function<void(const QString& failure)> done) override;
    void CancelSavePage() override;

    // Raises NavigateComplete2 for address, as a finished load would.
    void complete(const QString& address);

    // What ShowStoredPage was asked to show.
    struct StoredPage {
        QString pageFile;
        QString completeCopy;
        QString address;
    };
    QList<StoredPage> storedPages;

    // How a save goes: written and reported from the event loop (with
    // saveBytes as the file), failed with saveFailure, or never reported,
    // as an engine that hangs.
    enum class Save { Writes, Fails, Hangs };
    Save save = Save::Writes;
    QByteArray saveBytes = "MIME-Version: 1.0\r\nContent-Type: multipart/related\r\n\r\nthe page as shown\r\n";
    QString saveFailure = QStringLiteral("the disk is full");
    QStringList saved;   // the paths of every save asked for
    int cancelledSaves = 0;

    QStringList navigated;
    std::function<void(const QString&)> onNavigate; // runs after each Navigate
    QString location;
    int homes = 0;
    int reloads = 0;
    int backs = 0;
    int forwards = 0;
    bool canGoBack = true;
    bool canGoForward = true;

private:
    QWidget* widget_;
    // Counts saves, so that a report of one given up never arrives.
    int saveNumber_ = 0;
};

} // namespace corvane::test
