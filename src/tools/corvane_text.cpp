// corvane-text: prints the text Corvane sees on a saved page, so that a user can
// check what a watch compares and other tools can compare converters.
//
// A file is converted here, with nothing loaded but the C++ runtime: people run
// this over many saved pages, and loading the network libraries for each would
// cost more than most conversions. An address is handed to the fetching helper,
// which fetches it as the capture window does.

#include "tools/TextTool.h"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace corvane::text_tool;

// Reads the whole file as bytes; on failure returns false with errno's reason.
bool ReadFile(const std::string& path, std::string& bytes, std::string& reason)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, got);
        if (got < sizeof buffer) {
            if (std::ferror(file)) {
                reason = std::strerror(errno);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

#ifdef CORVANE_TEXT_FETCH
// Runs the fetching helper in this process's place with the same arguments.
// It is installed in the package's libexec folder, and lies beside this
// program in the build tree. Returns only when it could not be started.
int FetchInHelper(char** argv, const std::string& address)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string program = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string(argv[0]);
    const std::size_t slash = program.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
    int reason = ENOENT;
    for (const std::string& helper : {folder + "/../libexec/corvane/corvane-text-fetch", folder + "/corvane-text-fetch"}) {
        argv[0] = const_cast<char*>(helper.c_str());
        ::execv(helper.c_str(), argv);
        if (errno != ENOENT)
            reason = errno;
    }
    std::fprintf(stderr, "corvane-text: cannot fetch %s: its helper corvane-text-fetch cannot be started (%s)\n",
                 address.c_str(), std::strerror(reason));
    return 1;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // One page, converted once, by a process that lives a few milliseconds:
    // glibc would give each large buffer of the conversion pages of its own
    // and return them when freed, so every buffer costs fresh page faults.
    // From the heap, freed buffers are used again.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    const Invocation invocation = ParseArguments(argc, argv);
    if (invocation.exitStatus >= 0)
        return invocation.exitStatus;

    if (IsAddress(invocation.target)) {
#ifdef CORVANE_TEXT_FETCH
        return FetchInHelper(argv, invocation.target);
#else
        std::fprintf(stderr,
                     "corvane-text: cannot fetch %s: this build has no HTTP client; "
                     "save the page to a file\n",
                     invocation.target.c_str());
        return 2;
#endif
    }

    std::string source;
    std::string reason;
    if (!ReadFile(invocation.target, source, reason)) {
        std::fprintf(stderr, "corvane-text: cannot read %s: %s\n", invocation.target.c_str(), reason.c_str());
        return 1;
    }
    return WriteText(source, invocation.squash);
}
