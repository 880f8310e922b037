#pragma once

namespace corvane {

struct AppContext;

// The five windows of the program, created once, in this order: main window,
// archive, monitor, capture window, utilities. Each restores its settings while
// it is created. Destroying the set destroys every window, each saving its
// settings, and empties TagWords.
class WindowSet {
public:
    explicit WindowSet(AppContext& context);
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    // Shows the main window, raised and active.
    void showMain();

private:
    void destroy(bool saveSettings);
};

} // namespace corvane
