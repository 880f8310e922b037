// libFuzzer entry: every byte string is a server's reply, head and body, as
// the HTTP client's own checks see it. The head is read line by line: every
// Content-Length is judged against a literal reading of what the field may
// hold, and a head that is read whole must declare what its lines say. The
// rest is the body, taken in pieces of the sizes its first bytes give into a
// buffer with a limit: the buffer never holds more than the limit, and gives
// back exactly the pieces it accepted.

#include "platform/HttpReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

std::string_view withoutBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A Content-Length value read literally: comma-separated items, each digits
// between blanks, all naming one number that fits in 63 bits. Numbers are
// compared as digit strings without their leading zeros.
std::optional<long long> literalContentLength(std::string_view value)
{
    static const std::string Largest = "9223372036854775807";
    std::vector<std::string> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(',', start);
        const std::string_view item =
            withoutBlanks(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (item.empty())
            return std::nullopt;
        for (const char c : item) {
            if (c < '0' || c > '9')
                return std::nullopt;
        }
        std::string digits(item.substr(std::min(item.find_first_not_of('0'), item.size())));
        if (digits.empty())
            digits = "0";
        if (digits.size() > Largest.size() || (digits.size() == Largest.size() && digits > Largest))
            return std::nullopt;
        numbers.push_back(digits);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    for (const std::string& number : numbers) {
        if (number != numbers.front())
            return std::nullopt;
    }
    long long length = 0;
    for (const char c : numbers.front())
        length = length * 10 + (c - '0');
    return length;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Reads the head; returns where the body starts.
std::size_t readHead(std::string_view reply)
{
    corvane::http::ReplyHead head;
    std::optional<long long> declared; // the last head's Content-Length
    bool sawStatus = false;
    std::size_t at = 0;
    while (at < reply.size() && !head.complete()) {
        const std::size_t end = reply.find('\n', at);
        const std::string_view line = reply.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at + 1);
        at = end == std::string_view::npos ? reply.size() : end + 1;

        std::string_view bare = line;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
            bare.remove_suffix(1);
        const bool statusLine = bare.substr(0, 5) == "HTTP/";
        const std::size_t colon = bare.find(':');
        const bool contentLength =
            !statusLine && colon != std::string_view::npos && sameName(withoutBlanks(bare.substr(0, colon)), "Content-Length");
        const std::optional<long long> literal =
            contentLength ? literalContentLength(withoutBlanks(bare.substr(colon + 1))) : std::nullopt;
        if (contentLength)
            Check(corvane::http::parseContentLength(withoutBlanks(bare.substr(colon + 1))) == literal);

        if (!head.addLine(line)) {
            Check(!head.fault().empty());
            // A fault is a bad status line, a bad length or two lengths.
            Check(statusLine || (contentLength && (!literal || (declared && *declared != *literal))));
            return reply.size();
        }
        if (statusLine) {
            sawStatus = true;
            declared.reset();
        } else if (contentLength) {
            declared = literal;
        }
    }
    if (head.complete()) {
        Check(sawStatus && head.status() >= 0 && head.status() <= 999);
        Check(head.contentLength() == declared);
    }
    return at;
}

void readBody(std::string_view body)
{
    if (body.size() < 2)
        return;
    const long long limit = static_cast<unsigned char>(body[0]) * 16;
    const std::size_t piece = 1 + static_cast<unsigned char>(body[1]) % 64;
    body.remove_prefix(2);
    corvane::http::BodyBuffer buffer(limit);
    std::string accepted;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::string_view part = body.substr(at, piece);
        const bool fits = static_cast<long long>(accepted.size() + part.size()) <= limit;
        Check(buffer.append(part.data(), part.size()) == fits);
        if (fits)
            accepted += part;
        Check(buffer.size() == static_cast<long long>(accepted.size()) && buffer.size() <= limit);
    }
    Check(buffer.take() == accepted);
    Check(buffer.size() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const std::size_t body = readHead(reply);
    readBody(reply.substr(body));
    return 0;
}
