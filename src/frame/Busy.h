#pragma once

#include <functional>

namespace corvane {

class Dialogs;
class HttpClient;

// Captures, grabs and check cycles share the capture window's controls,
// tables and page counter, so they never run inside one another. The HTTP
// client's wait and every message box let other events run under a running
// one: whoever starts one of these runs takes a Run first, and whatever would
// pull the ground from under it (closing the program, emptying the tables or
// the archive) asks here first.
class Busy {
public:
    explicit Busy(Dialogs& dialogs);
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

    // While a Run is held, the program counts as running a capture.
    class [[nodiscard]] Run {
    public:
        Run() = default;
        Run(Run&& other) noexcept : busy_(other.busy_) { other.busy_ = nullptr; }
        Run& operator=(Run&&) = delete;
        ~Run();
        explicit operator bool() const { return busy_ != nullptr; }

    private:
        friend class Busy;
        explicit Run(Busy* busy) : busy_(busy) {}
        Busy* busy_ = nullptr;
    };

    // A grab or cycle the user starts: refused with a beep (an empty Run)
    // while another runs or the program is closing.
    Run start();
    // A start the program makes by itself (a timer tick): skipped without a
    // word while another runs.
    Run startQuietly();
    bool isRunning() const { return running_ > 0; }

    // Emptying tables or the archive: true, with a beep, when it must be
    // refused because a capture runs.
    bool refuseEmptying();

    // Closing the program while a run goes on: false when nothing runs (the
    // caller closes now). Otherwise the fetch that is waiting is cancelled,
    // and endProgram runs from the event loop once the running handler has
    // returned, so that no window is destroyed under it; true then, and the
    // caller does not close. Later requests while closing add nothing. While
    // closing, every new run is refused. An endProgram that fails (the
    // archive step of "Exit" cannot write the archive) has not ended the
    // program: its error is reported and the program goes on as before.
    bool deferClose(HttpClient* http, std::function<void()> endProgram);
    bool isClosing() const { return closing_; }

private:
    Run begin(bool beepWhenRefused);
    void end();
    void finishClosing(const std::function<void()>& endProgram);

    Dialogs& dialogs_;
    int running_ = 0;
    bool closing_ = false;
    std::function<void()> endProgram_;
};

} // namespace corvane
