/*
 * Command-line front end that turns an HTML page into Corvane's plain text. ParseArguments reads
 * the options and the single target into an Invocation, or returns one holding only an exit status
 * when the run must end at once. IsAddress tells an address to fetch from a file to read.
 * WriteText converts the source and writes it to standard output, returning 0, or 1 when the
 * output cannot be written.
 */
#include "tools/TextTool.h"

#include "capture/SMUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvane::text_tool {

namespace {

constexpr const char* kUsage =
    "Usage: corvane-text [--squash] FILE|ADDRESS\n"
    "Writes the plain text that Corvane makes of the HTML page in FILE, or of the page\n"
    "fetched from an http:// or https:// ADDRESS, to standard output.\n"
    "\n"
    "  --squash   write the squashed text that Corvane compares and searches instead:\n"
    "             every character other than letters, digits, blanks, \".\" and \"/\"\n"
    "             becomes a blank, all on one line\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when FILE cannot be read or ADDRESS fetched, 2 on a usage error.\n";

// Used on every path that ends the run without converting anything: help, version and usage
// errors.
Invocation Ends(int status)
{
    Invocation invocation;
    invocation.exitStatus = status;
    return invocation;
}

} // namespace

Invocation ParseArguments(int argc, char** argv)
{
    Invocation invocation;
    bool haveTarget = false;
    bool optionsDone = false;
    // Options are recognised only until "--"; after it, every argument is taken as the target, so
    // "corvane-text -- -page.htm" reads the file "-page.htm".
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg(argv[k]);
        if (!optionsDone && arg == "--help") {
            std::fputs(kUsage, stdout);
            return Ends(0);
        }
        if (!optionsDone && arg == "--version") {
            std::puts("corvane-text " CORVANE_VERSION);
            return Ends(0);
        }
        if (!optionsDone && arg == "--squash") {
            invocation.squash = true;
        } else if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
            std::fprintf(stderr, "corvane-text: unknown option %s\n%s", argv[k], kUsage);
            return Ends(2);
        } else if (haveTarget) {
            std::fprintf(stderr, "corvane-text: only one FILE can be given\n%s", kUsage);
            return Ends(2);
        } else {
            invocation.target = argv[k];
            haveTarget = true;
        }
    }
    // Without a target, the usage text goes to standard error and the status is 2.
    if (!haveTarget) {
        std::fputs(kUsage, stderr);
        return Ends(2);
    }
    return invocation;
}

bool IsAddress(std::string_view target)
{
    return target.starts_with("http://") || target.starts_with("https://");
}

int WriteText(const std::string& source, bool squash)
{
    std::string text = HtmlToText(source);
    if (squash)
        text = SquashText(text);
    // Empty text skips the write, but the flush below still runs, so a broken standard output is
    // still reported.
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        std::fprintf(stderr, "corvane-text: cannot write the text: %s\n", std::strerror(errno));
        return 1;
    }
    // The flush catches write errors that the buffered fwrite defers.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "corvane-text: cannot write the text: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace corvane::text_tool
