#include "capture/UP.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace corvane {

namespace {

// find() with a short inline look for the first character before each call of
// memchr: patterns whose first character comes in runs (the "@" markers, line
// breaks) would otherwise cost a library call per candidate.
class PatternSearch {
public:
    explicit PatternSearch(std::string_view pattern) : m_pattern(pattern) {}

    std::size_t Find(std::string_view text, std::size_t from) const
    {
        const std::size_t m = m_pattern.size();
        if (m == 0 || text.size() < m)
            return std::string_view::npos;
        const char first = m_pattern[0];
        const char *data = text.data();
        const std::size_t end = text.size() - m + 1; // candidates lie before end
        std::size_t pos = from;
        while (pos < end) {
            const std::size_t nearEnd = std::min(end, pos + 16);
            while (pos < nearEnd && data[pos] != first)
                ++pos;
            if (pos == nearEnd) {
                if (pos == end)
                    break;
                const void *hit = std::memchr(data + pos, first, end - pos);
                if (!hit)
                    break;
                pos = static_cast<std::size_t>(static_cast<const char *>(hit) - data);
            }
            std::size_t k = 1;
            while (k < m && data[pos + k] == m_pattern[k])
                ++k;
            if (k == m)
                return pos;
            ++pos;
        }
        return std::string_view::npos;
    }

private:
    std::string_view m_pattern;
};

} // namespace

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText,
                       std::size_t &count)
{
    const std::size_t copies = count;
    std::size_t pos = (s.empty() || oldText.empty()) ? std::string_view::npos : s.find(oldText);
    if (pos == std::string_view::npos) {
        count = 0;
        return std::string(s);
    }

    std::string out;
    if (newText.size() <= oldText.size() || copies == 0)
        out.reserve(s.size());
    std::size_t occurrences = 0;
    std::size_t copied = 0; // end of the part of s already copied
    while (pos != std::string_view::npos) {
        out.append(s, copied, pos - copied);
        if (!newText.empty()) {
            for (std::size_t k = 0; k < copies; ++k)
                out.append(newText);
        }
        ++occurrences;
        copied = pos + oldText.size();
        pos = s.find(oldText, copied);
    }
    out.append(s, copied);

    // Only reachable with absurd repeat counts and an empty replacement; saturate
    // instead of wrapping.
    if (copies != 0 && occurrences > std::numeric_limits<std::size_t>::max() / copies)
        count = std::numeric_limits<std::size_t>::max();
    else
        count = occurrences * copies;
    return out;
}

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText)
{
    std::size_t one = 1;
    return ReplaceAll(s, oldText, newText, one);
}

std::size_t ReplaceAllInPlace(std::string &s, std::string_view oldText, std::string_view newText)
{
    if (s.empty() || oldText.empty())
        return 0;
    const std::string_view view(s);
    const PatternSearch search(oldText);
    std::size_t pos = search.Find(view, 0);
    if (pos == std::string_view::npos)
        return 0;

    // When the replacement is not longer, rewrite in place from left to right: the
    // write position never overtakes the read position.
    if (newText.size() <= oldText.size()) {
        char *data = s.data();
        std::size_t write = pos;
        std::size_t read = pos;
        std::size_t occurrences = 0;
        while (pos != std::string_view::npos) {
            if (pos != read && write != read)
                std::char_traits<char>::move(data + write, data + read, pos - read);
            write += pos - read;
            std::char_traits<char>::copy(data + write, newText.data(), newText.size());
            write += newText.size();
            read = pos + oldText.size();
            ++occurrences;
            pos = search.Find(view, read);
        }
        const std::size_t tail = s.size() - read;
        if (write != read)
            std::char_traits<char>::move(data + write, data + read, tail);
        s.resize(write + tail);
        return occurrences;
    }

    std::size_t count = 1;
    s = ReplaceAll(view, oldText, newText, count);
    return count;
}

} // namespace corvane
