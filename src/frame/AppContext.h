#pragma once

#include "platform/Paths.h"

namespace corvane {

class Clock;
class Dialogs;

// The services every window stands on, handed to each window's constructor.
struct AppContext {
    Dialogs& dialogs;
    Clock& clock;
    Paths paths;
};

} // namespace corvane
