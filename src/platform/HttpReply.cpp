/*
 * Checks the head and gathers the body of an HTTP reply, on top of libcurl's own parsing.
 * ReplyHead::addLine takes lines in the order they arrive. Each status line resets the head, so
 * only the last head (after any interim 1xx ones) leaves its status, Content-Length, encoding and
 * Set-Cookie values. A bad or conflicting Content-Length sets a fault, and once a fault is set
 * every later line is refused. BodyBuffer collects body bytes in blocks up to a limit, and take()
 * joins them into one string.
 */
#include "platform/HttpReply.h"

#include <algorithm>
#include <climits>

namespace corvane::http {

namespace {

constexpr std::string_view Blanks = " \t";

std::string_view trimmed(std::string_view text)
{
    // A text of blanks only gives an empty view; " 12 \t" gives "12".
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::optional<long long> parseDigits(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Checks for overflow before multiplying: value*10+digit would pass LLONG_MAX exactly when
        // value > (LLONG_MAX-digit)/10, so "9223372036854775808" is refused at its last digit.
        if (value > (LLONG_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Quoted for a message, cut short and with anything unprintable replaced, as
// a hostile server chooses these bytes.
std::string quoted(std::string_view text)
{
    // At most 40 bytes are shown, with "..." added when the text was longer.
    constexpr std::size_t Shown = 40;
    std::string out = "\"";
    for (const char c : text.substr(0, Shown))
        out += c >= ' ' && c <= '~' ? c : '?';
    if (text.size() > Shown)
        out += "...";
    return out + "\"";
}

} // namespace

std::optional<long long> parseContentLength(std::string_view value)
{
    std::optional<long long> length;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        // With npos as the count, substr takes the rest of the value. "12, 12" gives 12, while
        // "12, 13" and "12," (empty last item) give nothing.
        const auto item = parseDigits(trimmed(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (!item || (length && *length != *item))
            return std::nullopt;
        length = item;
        if (comma == std::string_view::npos)
            return length;
        start = comma + 1;
    }
}

void ReplyHead::reset()
{
    complete_ = false;
    status_ = 0;
    reason_.clear();
    contentLength_.reset();
    contentLengthText_.clear();
    encoded_ = false;
    setCookies_.clear();
}

bool ReplyHead::setFault(std::string text)
{
    fault_ = std::move(text);
    return false;
}

bool ReplyHead::addLine(std::string_view line)
{
    // reset() leaves fault_ alone, so a new status line cannot clear a fault.
    if (!fault_.empty())
        return false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);

    if (line.substr(0, 5) == "HTTP/") {
        // "HTTP/1.1 404 Not Found", "HTTP/2 200": a new head begins.
        reset();
        // "HTTP/2 200" gives rest "200", code "200" and no reason. A code of any length other than
        // three digits, such as "20" or "2000", is a fault.
        const std::size_t space = line.find(' ');
        const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        const std::string_view code = rest.substr(0, rest.find(' '));
        const auto number = parseDigits(code);
        if (code.size() != 3 || !number)
            return setFault("the server's reply has an invalid status line (" + quoted(line) + ")");
        status_ = static_cast<int>(*number);
        if (code.size() < rest.size())
            reason_ = std::string(trimmed(rest.substr(code.size())));
        return true;
    }
    if (line.empty()) {
        // A blank line ends the head only after a status line; a blank line before any status line
        // leaves complete() false.
        complete_ = status_ != 0;
        return true;
    }

    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return true; // a continuation or stray line: libcurl's to judge
    const std::string_view name = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (sameNameIgnoringCase(name, "Content-Length")) {
        const auto length = parseContentLength(value);
        if (!length)
            return setFault("the server's reply has an invalid Content-Length (" + quoted(value) + ")");
        // Only a value from this same head is compared, since reset() clears the earlier one. The
        // kept text lets the message quote both values.
        if (contentLength_ && *contentLength_ != *length)
            return setFault("the server's reply has two different Content-Lengths (" + quoted(contentLengthText_)
                            + " and " + quoted(value) + ")");
        contentLength_ = length;
        contentLengthText_ = std::string(value);
    } else if (sameNameIgnoringCase(name, "Content-Encoding")) {
        // Once any field names an encoding other than identity, the head stays encoded; a later
        // empty or identity value does not undo it.
        encoded_ = encoded_ || !(value.empty() || sameNameIgnoringCase(value, "identity"));
    } else if (sameNameIgnoringCase(name, "Set-Cookie")) {
        setCookies_.emplace_back(value);
    }
    return true;
}

bool BodyBuffer::append(const char* data, std::size_t size)
{
    // size_ never passes limit_, so the subtraction stays non-negative. With limit 100 and 90
    // held, appending 11 bytes fails and nothing is stored.
    if (static_cast<long long>(size) > limit_ - size_)
        return false;
    size_ += static_cast<long long>(size);
    while (size > 0) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            // Most pages fit the small first block; a large body goes on in large ones.
            blocks_.emplace_back();
            // Each block is filled up to its reserved capacity. A first append of 100 KiB puts 64
            // KiB in the first block and 36 KiB in a new 1 MiB block.
            blocks_.back().reserve(blocks_.size() == 1 ? FirstBlockSize : BlockSize);
        }
        std::string& block = blocks_.back();
        const std::size_t room = std::min(size, block.capacity() - block.size());
        block.append(data, room);
        data += room;
        size -= room;
    }
    return true;
}

std::string BodyBuffer::take()
{
    std::string body;
    // A single block is moved out without a copy, and shrink_to_fit drops its unused reserve.
    // Otherwise the blocks are copied into one string reserved to the full size, and each block's
    // memory is released once copied. With no blocks, the result is empty.
    if (blocks_.size() == 1) {
        body = std::move(blocks_.front());
        body.shrink_to_fit();
    } else {
        body.reserve(static_cast<std::size_t>(size_));
        for (std::string& block : blocks_) {
            body += block;
            std::string().swap(block);
        }
    }
    clear();
    return body;
}

void BodyBuffer::clear()
{
    blocks_.clear();
    size_ = 0;
}

} // namespace corvane::http
