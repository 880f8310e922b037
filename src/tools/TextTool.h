#pragma once

// What corvane-text and its fetching helper share: the arguments they take
// and the conversion they write. Standard library only, so that converting a
// file loads nothing but the C++ runtime.

#include <string>
#include <string_view>

namespace corvane::text_tool {

// What the arguments ask for. When exitStatus is set, the program ends at
// once with it (after --help, --version or a usage error, already written).
struct Invocation {
    int exitStatus = -1;
    bool squash = false;
    std::string target; // a file, or an http:// or https:// address
};

Invocation ParseArguments(int argc, char** argv);

bool IsAddress(std::string_view target);

// Converts the page source (and squashes it when asked) and writes the text to
// standard output; returns the exit status, with the reason on standard error
// when the text cannot be written.
int WriteText(const std::string& source, bool squash);

} // namespace corvane::text_tool
