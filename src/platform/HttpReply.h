#pragma once

// What the HTTP client checks of a reply itself, on top of libcurl's own
// reading of the framing: the head's Content-Length, which libcurl reads
// leniently ("12abc" as 12, two different values as the last one), and the
// body's size as it is decoded. Standard library only, so that it can be
// driven with any bytes apart from the network.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::http {

// The value of a Content-Length field: decimal digits, optionally
// surrounded by blanks, or a comma-separated list of one such value
// repeated. Nothing when it is anything else (negative, signed, empty,
// letters, a list of differing values, too large for 63 bits).
std::optional<long long> parseContentLength(std::string_view value);

// Reads a reply's head line by line, as libcurl hands it over: the status
// line, the header lines and the empty line that ends the head. A reply may
// bring interim heads (1xx) first; each status line starts a new head.
class ReplyHead {
public:
    // Takes one line, with or without its CR LF. False once the head is
    // found faulty; fault() then says why, in words for the user.
    bool addLine(std::string_view line);

    // The empty line that ends the head has arrived.
    bool complete() const { return complete_; }
    int status() const { return status_; }
    const std::string& reasonPhrase() const { return reason_; }
    // The declared length of the body; nothing when none was declared.
    std::optional<long long> contentLength() const { return contentLength_; }
    // The body is sent in an encoding (gzip, deflate and so on): its
    // declared length is not the length of the page.
    bool encoded() const { return encoded_; }
    // The values of the Set-Cookie fields, in order.
    const std::vector<std::string>& setCookies() const { return setCookies_; }
    const std::string& fault() const { return fault_; }

private:
    void reset();
    bool setFault(std::string text);

    bool complete_ = false;
    int status_ = 0;
    std::string reason_;
    std::optional<long long> contentLength_;
    std::string contentLengthText_;
    bool encoded_ = false;
    std::vector<std::string> setCookies_;
    std::string fault_;
};

// The body as it arrives, kept in blocks so that it never takes much more
// room than its bytes: a growing single buffer would briefly hold two copies
// of the whole body each time it moves. Holds at most `limit` bytes.
class BodyBuffer {
public:
    explicit BodyBuffer(long long limit) : limit_(limit) {}

    // False, keeping nothing more, when the body would pass the limit.
    bool append(const char* data, std::size_t size);
    long long size() const { return size_; }
    long long limit() const { return limit_; }
    // The whole body in one string; the buffer is empty afterwards.
    std::string take();
    void clear();

private:
    static constexpr std::size_t FirstBlockSize = 64 * 1024;
    static constexpr std::size_t BlockSize = 1024 * 1024;

    long long limit_;
    long long size_ = 0;
    std::vector<std::string> blocks_;
};

} // namespace corvane::http
