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

    // Raises NavigateComplete2 for address, as a finished load would.
    void complete(const QString& address);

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
};

} // namespace corvane::test
