/*
 * Navigate only records and notifies. location changes solely through complete(), so a test
 * decides when and whether a navigation finishes.
 */
#include "support/FakeWebBrowser.h"

#include "platform/Error.h"

#include <QWidget>

namespace corvane::test {

FakeWebBrowser::FakeWebBrowser(QWidget* parent) : widget_(new QWidget(parent)) {}

void FakeWebBrowser::Navigate(const QString& address)
{
    navigated << address;
    if (onNavigate)
        onNavigate(address);
}

void FakeWebBrowser::GoBack()
{
    // Nothing is counted when a step is refused, so backs and forwards tally only the steps taken.
    if (!canGoBack)
        throw CorvaneError(QStringLiteral("The browser cannot go back: there is no earlier page"));
    ++backs;
}

void FakeWebBrowser::GoForward()
{
    if (!canGoForward)
        throw CorvaneError(QStringLiteral("The browser cannot go forward: there is no later page"));
    ++forwards;
}

void FakeWebBrowser::complete(const QString& address)
{
    location = address;
    if (NavigateComplete2)
        NavigateComplete2(address);
}

} // namespace corvane::test
