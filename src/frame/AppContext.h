#pragma once

#include "platform/Paths.h"

namespace corvane {

class Clock;
class Dialogs;

// The services every window stands on, handed to each window's constructor.
// Services that only some windows need are pointers, set by the program (and by
// the test fixture) before the windows are created.
struct AppContext {
    Dialogs& dialogs;
    Clock& clock;
    Paths paths;
};

} // namespace corvane
