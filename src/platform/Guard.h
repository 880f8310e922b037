#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace corvane {

// The general error report: where an error that no handler caught is shown.
// The program installs a reporter that shows a message box; tests install one
// that records. A cancelled fetch (FetchCancelled) is not reported.
using ErrorReporter = std::function<void(const QString&)>;
void setErrorReporter(ErrorReporter reporter);
void reportError(const QString& text);
void reportException(std::exception_ptr error);

// Wraps a handler for a signal connection: every user event and timer tick
// enters the program through such a guard, which reports an error and lets the
// event loop go on.
template <typename F>
auto guarded(F handler)
{
    return [handler = std::move(handler)](auto&&... args) {
        try {
            // Qt passes a signal's private tag along; a handler that takes no
            // arguments ignores the signal's arguments.
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (...) {
            reportException(std::current_exception());
        }
    };
}

} // namespace corvane
