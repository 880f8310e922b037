// corvane-text: prints the text Corvane sees on a saved page, so that a user can
// check what a watch compares and other tools can compare converters.

#include "capture/SMUtils.h"

#ifdef CORVANE_TEXT_HTTP
#include "platform/Error.h"
#include "platform/HttpClient.h"

#include <QCoreApplication>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char *kUsage =
    "Usage: corvane-text [--squash] FILE|ADDRESS\n"
    "Writes the plain text that Corvane makes of the HTML page in FILE, or of the page\n"
    "fetched from an http:// or https:// ADDRESS, to standard output.\n"
    "\n"
    "  --squash   write the squashed text that Corvane compares and searches instead:\n"
    "             every character other than letters, digits, blanks, \".\" and \"/\"\n"
    "             becomes a blank, all on one line\n"
    "  --help     show this help\n"
    "\n"
    "Exit status: 0 on success, 1 when FILE cannot be read or ADDRESS fetched, 2 on a usage error.\n";

bool IsAddress(std::string_view arg)
{
    return arg.starts_with("http://") || arg.starts_with("https://");
}

// Reads the whole file as bytes; on failure returns false with errno's reason.
bool ReadFile(const std::string &path, std::string &bytes, std::string &reason)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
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

#ifdef CORVANE_TEXT_HTTP
// Fetches the page with the client the capture window uses, so the text is
// the one a capture would compare.
bool FetchAddress(int argc, char **argv, const std::string &address, std::string &bytes, std::string &reason)
{
    QCoreApplication app(argc, argv);
    corvane::QtHttpClient client;
    try {
        bytes = client.get(QString::fromStdString(address));
        return true;
    } catch (const corvane::CorvaneError &error) {
        reason = error.what();
        return false;
    }
}
#endif

} // namespace

int main(int argc, char **argv)
{
    bool squash = false;
    std::string path;
    bool havePath = false;
    bool optionsDone = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg(argv[k]);
        if (!optionsDone && arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsDone && arg == "--squash") {
            squash = true;
        } else if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
            std::fprintf(stderr, "corvane-text: unknown option %s\n%s", argv[k], kUsage);
            return 2;
        } else if (havePath) {
            std::fprintf(stderr, "corvane-text: only one FILE can be given\n%s", kUsage);
            return 2;
        } else {
            path = argv[k];
            havePath = true;
        }
    }
    if (!havePath) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string source;
    std::string reason;
    if (IsAddress(path)) {
#ifdef CORVANE_TEXT_HTTP
        if (!FetchAddress(argc, argv, path, source, reason)) {
            std::fprintf(stderr, "corvane-text: %s\n", reason.c_str());
            return 1;
        }
#else
        std::fprintf(stderr,
                     "corvane-text: cannot fetch %s: this build has no HTTP client; "
                     "save the page to a file\n",
                     path.c_str());
        return 2;
#endif
    } else if (!ReadFile(path, source, reason)) {
        std::fprintf(stderr, "corvane-text: cannot read %s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }

    std::string text = corvane::HtmlToText(source);
    if (squash)
        text = corvane::SquashText(text);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        std::fprintf(stderr, "corvane-text: cannot write the text: %s\n", std::strerror(errno));
        return 1;
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "corvane-text: cannot write the text: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
