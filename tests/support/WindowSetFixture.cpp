/*
 * Builds and tears down the whole window set for one test. SetUp makes, in order, the repository
 * and its tables, the AppContext with the fakes, the catalog and cataloguing, and the check
 * status, then the windows unless createOnSetUp is off; TearDown undoes it and fails the test on
 * messages or errors left over.
 */
#include "support/WindowSetFixture.h"

#include "frame/Program.h"
#include "platform/Guard.h"
#include "platform/PageText.h"

#include <QDir>

namespace corvane::test {

void WindowSetFixture::SetUp()
{
    repo = std::make_unique<TempRepository>();
    repo->createTables();
    // Read after TempRepository made the repository folder current, so StartDir is that folder.
    StartDir = QDir::currentPath();
    TagWords.clear();
    context.emplace(AppContext{dialogs, clock, repo->paths()});
    context->shell = &shell;
    context->makeBrowser = [this](QWidget* parent) -> WebBrowser* {
        // Each browser made replaces the pointer, so browser is the latest one.
        browser = new FakeWebBrowser(parent);
        return browser;
    };
    context->http = &http;
    context->busy = &busy;
    context->notifier = &notifier;
    InitPageTextParser();
    catalog = std::make_unique<SqliteCatalog>(repo->repository());
    cataloguing = std::make_unique<Cataloguing>(*catalog, repo->repository());
    context->cataloguing = cataloguing.get();
    checkStatus = std::make_unique<TableCheckStatus>(QDir::currentPath());
    context->checkStatus = checkStatus.get();
    setErrorReporter([this](const QString& text) { dialogs.showError(text); });
    if (createOnSetUp)
        createWindows();
}

void WindowSetFixture::TearDown()
{
    // Windows go first, as they use the context's pointers to what is reset below; the checks come
    // after, so messages raised while closing count too.
    destroyWindows();
    cataloguing.reset();
    catalog.reset();
    setErrorReporter({});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "messages nobody expected: "
                                            << dialogs.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << "errors nobody expected: "
                                          << dialogs.errors.join(QStringLiteral(" | ")).toStdString();
    checkStatus.reset();
    repo.reset();
}

void WindowSetFixture::createWindows()
{
    windows = std::make_unique<WindowSet>(*context);
}

void WindowSetFixture::destroyWindows()
{
    windows.reset();
}

} // namespace corvane::test
