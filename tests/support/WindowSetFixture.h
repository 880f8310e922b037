#pragma once

#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Cataloguing.h"
#include "frame/WindowSet.h"
#include "platform/Catalog.h"
#include "platform/CheckStatus.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/FakeWebBrowser.h"
#include "support/FakeHttpClient.h"
#include "support/FakeNotifier.h"
#include "support/TempRepository.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace corvane::test {

// Builds the whole window set headless in a fresh repository with fakes, as
// the program does at start: tables created, StartDir recorded, the general
// error report recording into the fake dialogs. Messages a test did not take
// fail it at the end.
class WindowSetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the windows; tests that prepare files or settings first call it
    // themselves after setting createOnSetUp = false.
    void createWindows();
    // Ends the program as closing the main window does: every window destroyed.
    void destroyWindows();

    bool createOnSetUp = true;
    std::unique_ptr<TempRepository> repo;
    // The check status, kept in the temporary repository as the program keeps it.
    std::unique_ptr<CheckStatusStore> checkStatus;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeShell shell;
    FakeWebBrowser* browser = nullptr; // the main window's, made with the windows
    FakeHttpClient http;
    FakeNotifier notifier;
    Busy busy{dialogs};
    // The real catalog in the test's repository; its background work starts
    // only when a test starts it.
    std::unique_ptr<SqliteCatalog> catalog;
    std::unique_ptr<Cataloguing> cataloguing;
    std::optional<AppContext> context;
    std::unique_ptr<WindowSet> windows;
};

} // namespace corvane::test
