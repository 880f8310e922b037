#include "support/FakeWebBrowser.h"

#include "platform/Error.h"

#include <QFile>
#include <QTimer>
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

void FakeWebBrowser::ShowStoredPage(const QString& pageFile, const QString& completeCopy, const QString& address)
{
    storedPages.append({pageFile, completeCopy, address});
    navigated << pageFile;
}

void FakeWebBrowser::SavePage(const QString& path, std::function<void(const QString& failure)> done)
{
    saved << path;
    const int number = ++saveNumber_;
    if (save == Save::Hangs)
        return;
    QTimer::singleShot(0, widget_, [this, number, path, done = std::move(done)] {
        if (number != saveNumber_)
            return;
        if (save == Save::Fails) {
            done(saveFailure);
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(saveBytes) != saveBytes.size()) {
            done(QStringLiteral("cannot write %1").arg(path));
            return;
        }
        file.close();
        done(QString());
    });
}

void FakeWebBrowser::CancelSavePage()
{
    ++saveNumber_;
    ++cancelledSaves;
}

void FakeWebBrowser::complete(const QString& address)
{
    location = address;
    if (NavigateComplete2)
        NavigateComplete2(address);
}

} // namespace corvane::test
