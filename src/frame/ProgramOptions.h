#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

namespace corvane {

// The windowed programs take two options, --help and --version, answered on
// standard output before anything else starts, so that they need no display.
// Other arguments are left to Qt, as they always were. Returns the exit status
// when an option was answered.
inline std::optional<int> answerProgramOption(int argc, char** argv, const char* program, const char* help)
{
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg(argv[k]);
        if (arg == "--help") {
            std::fputs(help, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", program, CORVANE_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace corvane
