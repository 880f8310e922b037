#include "capture/SMUtils.h"

#include "capture/UP.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace corvane {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
char ToLowerAscii(char c) { return IsUpperAscii(c) ? static_cast<char>(c + ('a' - 'A')) : c; }
char ToUpperAscii(char c) { return IsLowerAscii(c) ? static_cast<char>(c - ('a' - 'A')) : c; }

bool HasLowerAscii(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), IsLowerAscii);
}

// Whether s, lower-cased, contains lowerPattern (which must be lower-case and start
// with a character that has no case), without lower-casing a copy of s.
bool ContainsIgnoringCase(std::string_view s, std::string_view lowerPattern)
{
    const char first = lowerPattern.front();
    for (std::size_t pos = s.find(first); pos != npos; pos = s.find(first, pos + 1)) {
        if (s.size() - pos < lowerPattern.size())
            return false;
        bool same = true;
        for (std::size_t k = 1; k < lowerPattern.size(); ++k) {
            if (ToLowerAscii(s[pos + k]) != lowerPattern[k]) {
                same = false;
                break;
            }
        }
        if (same)
            return true;
    }
    return false;
}

// Finds the next occurrence of a pattern for a scan that only moves forward: the
// answer for a later start is the previous answer while that still lies ahead, so
// the whole scan reads the text once per pattern.
class ForwardFinder {
public:
    ForwardFinder(std::string_view text, std::string_view pattern)
        : m_text(text), m_pattern(pattern) {}

    // 0-based index of the first occurrence beginning at or after `from`; npos if
    // none. `from` must not decrease between calls.
    std::size_t Next(std::size_t from)
    {
        if (m_exhausted)
            return npos;
        if (m_found != npos && m_found >= from)
            return m_found;
        m_found = m_text.find(m_pattern, from);
        m_exhausted = (m_found == npos);
        return m_found;
    }

    // The same as a position counting from 1, 0 for none.
    std::size_t NextPos(std::size_t from)
    {
        const std::size_t idx = Next(from);
        return idx == npos ? 0 : idx + 1;
    }

private:
    std::string_view m_text;
    std::string_view m_pattern;
    std::size_t m_found = npos;
    bool m_exhausted = false;
};

std::size_t DecimalDigits(std::int64_t n)
{
    std::size_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// A list's start value, when it is all digits and fits a 32-bit signed integer.
std::optional<std::int64_t> UsableStartValue(std::string_view v)
{
    if (!IsAllDigits(v))
        return std::nullopt;
    const std::size_t firstSignificant = v.find_first_not_of('0');
    if (firstSignificant == npos)
        return 0;
    const std::string_view significant = v.substr(firstSignificant);
    if (significant.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : significant)
        value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return value;
}

// The state both list routines share: the scan copies the text into R and puts a
// marker after each ">" that opens an item's text. Positions count from 1 and 0
// means "none", so "before a tag that does not exist" is false, as it must be.
struct ListScan {
    std::size_t listStart = 0;
    std::size_t listEnd = 0;
    std::size_t firstItem = 0;
    std::size_t itemEnd = 0;

    // The scan moves the item end on when it reaches it; catch up with every such
    // step before position i.
    void AdvanceItemEnd(std::size_t i, ForwardFinder &nextItemEnd)
    {
        while (itemEnd != 0 && itemEnd < i)
            itemEnd = nextItemEnd.NextPos(itemEnd);
    }

    // The insertion rule at position i (1-based) of text.
    bool WantsMarker(std::string_view text, std::size_t i) const
    {
        if (text[i - 1] != '>')
            return false;
        if (!(i > listStart && i > firstItem))
            return false;
        if (!(i < listEnd && i < itemEnd))
            return false;
        if (i >= text.size())
            return false;
        const char next = text[i];
        return next != '\r' && next != ' ' && next != '<' && next != '&';
    }
};

std::size_t Pos1(std::string_view text, std::string_view pattern)
{
    const std::size_t idx = text.find(pattern);
    return idx == npos ? 0 : idx + 1;
}

void AppendLineWithBreak(std::string &out, std::string_view line)
{
    out.append(line);
    out.append("\r\n");
}

// Calls f(line) for every line of text as SplitLines cuts them.
template <typename F>
void ForEachLine(std::string_view text, F &&f)
{
    const std::size_t n = text.size();
    std::size_t nextCr = text.find('\r');
    std::size_t nextLf = text.find('\n');
    std::size_t start = 0;
    while (start < n) {
        if (nextCr < start)
            nextCr = text.find('\r', start);
        if (nextLf < start)
            nextLf = text.find('\n', start);
        const std::size_t end = std::min(nextCr, nextLf);
        if (end == npos) {
            f(text.substr(start));
            break;
        }
        f(text.substr(start, end - start));
        start = (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? end + 2 : end + 1;
    }
}

bool InTitleSet(char c)
{
    return c == ' ' || c == '!' || c == '+' || c == '.' || c == '?' || c == '@' || IsDigit(c)
        || IsUpperAscii(c) || IsLowerAscii(c);
}

bool InHeadingStartSet(char c)
{
    return c == ' ' || c == '*' || c == '-' || c == '>' || c == '_' || IsUpperAscii(c);
}

// Whether a non-empty line equals its title-case form, without building it: the
// form keeps the length only when nothing is blanked or trimmed, and it differs
// from the line only where it upper-cases a word's first letter.
bool EqualsTitleCase(std::string_view line)
{
    if (line.empty() || line.front() == ' ' || line.back() == ' ')
        return false;
    char previous = ' ';
    for (char c : line) {
        if (!InTitleSet(c))
            return false;
        if (previous == ' ' && IsLowerAscii(c))
            return false;
        previous = c;
    }
    return true;
}

// A line during re-flow: a piece of the source text plus, when marked, the "||"
// continuation mark after it.
struct FlowLine {
    std::string_view body;
    bool marked = false;

    std::size_t Size() const { return body.size() + (marked ? 2 : 0); }
    bool Empty() const { return body.empty() && !marked; }
    char Front() const { return body.empty() ? '|' : body.front(); }

    // Index of the first "||" in the line as written, npos if none.
    std::size_t FirstBars() const
    {
        const std::size_t inBody = body.find("||");
        if (inBody != npos)
            return inBody;
        if (marked)
            return (!body.empty() && body.back() == '|') ? body.size() - 1 : body.size();
        return npos;
    }
};

constexpr std::size_t kShortLine = 50;

// Replaces "@@@@@ @@@@@" by "@@@@@@@@@@" and then "@@@@@" by CR LF, both from left
// to right without overlap, in one pass over the runs of "@". A single blank
// between two runs goes when the run before it still has five "@" that the
// previous join did not take and the run after it has at least five; each run so
// joined then yields one line break per five "@" and keeps the rest.
void FoldBlockMarkers(std::string &text)
{
    const std::size_t n = text.size();
    const auto runLength = [&](std::size_t from) {
        std::size_t end = from;
        while (end < n && text[end] == '@')
            ++end;
        return end - from;
    };
    std::size_t kept = 0;
    std::size_t read = 0;
    while (read < n) {
        if (text[read] != '@') {
            text[kept++] = text[read++];
            continue;
        }
        std::size_t joined = 0;
        std::size_t run = runLength(read);
        bool headTaken = false;
        for (;;) {
            joined += run;
            read += run;
            const bool blankThenRun = read + 1 < n && text[read] == ' ' && text[read + 1] == '@';
            if (!blankThenRun || run < (headTaken ? 10u : 5u))
                break;
            const std::size_t next = runLength(read + 1);
            if (next < 5)
                break;
            ++read; // the blank between the two runs
            run = next;
            headTaken = true;
        }
        for (; joined >= 5; joined -= 5) {
            text[kept++] = '\r';
            text[kept++] = '\n';
        }
        for (; joined > 0; --joined)
            text[kept++] = '@';
    }
    text.resize(kept);
}

} // namespace

// ---- Small text helpers ------------------------------------------------------

std::string TextBetween(std::string_view s, std::string_view key, std::string_view terminator)
{
    const std::size_t p = key.empty() ? 0 : Pos1(s, key);
    // Tail starts at position p + |key| (counting from 1); a start below 1 means 1.
    std::size_t tailStart = p + key.size();
    tailStart = tailStart == 0 ? 0 : tailStart - 1;
    if (tailStart >= s.size())
        return {};
    const std::string_view tail = s.substr(tailStart);
    const std::size_t q = terminator.empty() ? npos : tail.find(terminator);
    if (q == npos)
        return {};
    return std::string(tail.substr(0, q));
}

std::size_t CountOccurrences(std::string_view s, std::string_view sub)
{
    if (sub.empty())
        return 0;
    std::size_t count = 0;
    for (std::size_t pos = s.find(sub); pos != npos; pos = s.find(sub, pos + 1))
        ++count;
    return count;
}

bool IsAllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = ToLowerAscii(c);
    return out;
}

std::string UpperAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = ToUpperAscii(c);
    return out;
}

std::string_view TrimControls(std::string_view s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsControlOrBlank(s[begin]))
        ++begin;
    while (end > begin && IsControlOrBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string JoinLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines)
        AppendLineWithBreak(out, line);
    return out;
}

// ---- Paragraph re-flow -------------------------------------------------------

std::optional<std::string> TitleCase(std::string_view line)
{
    std::string blanked(line);
    for (char &c : blanked) {
        if (!InTitleSet(c))
            c = ' ';
    }
    const std::string_view trimmed = TrimControls(blanked);
    if (trimmed.empty())
        return std::nullopt;
    std::string out(trimmed);
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (k == 0 || out[k - 1] == ' ')
            out[k] = ToUpperAscii(out[k]);
    }
    return out;
}

std::string ReflowParagraphs(std::string_view text)
{
    // A text that still holds HTML is not prose to re-flow. Returning it unchanged
    // (rather than nothing) keeps such a page's text comparable between checks.
    if (text.find("html>") != npos)
        return std::string(text);

    std::vector<FlowLine> lines;
    ForEachLine(text, [&](std::string_view line) { lines.push_back({line, false}); });
    if (lines.empty())
        return {};

    // Pass 1: a line that reads like running text may continue on the next one.
    for (FlowLine &line : lines) {
        const std::string_view t = TrimControls(line.body);
        if (t.empty() || t.front() == '*' || t.front() == '>' || !HasLowerAscii(t))
            continue;
        if (t.size() < kShortLine && t.back() == ',')
            continue;
        line = {t, true};
    }

    // Pass 2, bottom up: no continuation into a line that starts something new.
    for (std::size_t k = lines.size() - 1; k-- > 0;) {
        FlowLine &c = lines[k];
        const FlowLine &b = lines[k + 1];
        if (b.Empty())
            continue;
        const char first = b.Front();
        const bool breaks = first == '*' || first == '>' || !HasLowerAscii(b.body)
            || (!b.marked && EqualsTitleCase(b.body))
            || (c.Size() < kShortLine && b.Size() < kShortLine && InHeadingStartSet(first));
        if (!breaks)
            continue;
        const std::size_t cut = c.FirstBars();
        if (cut != npos) {
            c.body = c.body.substr(0, std::min(cut, c.body.size()));
            c.marked = false;
        }
    }

    // Pass 3: join. The pending paragraph is always the run of lines since the last
    // line written; it comes out after an empty line that ends it.
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 16);
    std::size_t pendingFrom = 0;
    const auto writePending = [&](std::size_t upTo) {
        for (std::size_t p = pendingFrom; p < upTo; ++p) {
            out.append(lines[p].body);
            if (lines[p].marked)
                out.append("||");
        }
    };
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const FlowLine &line = lines[k];
        if (line.Empty()) {
            out.append("\r\n");
            writePending(k);
            out.append("\r\n");
            pendingFrom = k + 1;
        } else if (k + 1 == lines.size() || line.FirstBars() == npos) {
            writePending(k + 1);
            out.append("\r\n");
            pendingFrom = k + 1;
        }
    }

    ReplaceAllInPlace(out, "||", " ");
    // CR LF CR LF becomes CR LF, from left to right without overlap: a run of k
    // line breaks keeps k / 2 of them, rounded up.
    {
        std::size_t kept = 0;
        std::size_t read = 0;
        const std::size_t n = out.size();
        while (read < n) {
            if (out[read] != '\r' || read + 1 >= n || out[read + 1] != '\n') {
                out[kept++] = out[read++];
                continue;
            }
            std::size_t breaks = 0;
            while (read + 1 < n && out[read] == '\r' && out[read + 1] == '\n') {
                read += 2;
                ++breaks;
            }
            for (breaks = (breaks + 1) / 2; breaks > 0; --breaks) {
                out[kept++] = '\r';
                out[kept++] = '\n';
            }
        }
        out.resize(kept);
    }
    return out;
}

// ---- List markers ------------------------------------------------------------

// Both list routines copy the text and decide at each ">" whether a marker follows
// it. The list and item positions they compare with are "the next tag in the rest
// of the text", the rest being the source with everything already copied blanked
// out: a search there finds only occurrences that begin after the current
// position, which ForwardFinder answers without re-reading the blanked part. Those
// positions change only where the scan passes a tag, so the scan jumps from ">"
// to ">" and catches up with the positions it passed on the way.

std::string MarkUnorderedItems(std::string_view text)
{
    if (!ContainsIgnoringCase(text, "<ul"))
        return std::string(text);

    ForwardFinder nextListStart(text, "<ul");
    ForwardFinder nextListEnd(text, "</ul");
    ForwardFinder nextItemEnd(text, "</li");
    ListScan scan;
    scan.listStart = nextListStart.NextPos(0);
    scan.listEnd = nextListEnd.NextPos(0);
    scan.firstItem = Pos1(text, "<li");
    scan.itemEnd = nextItemEnd.NextPos(0);

    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t copied = 0;
    for (std::size_t gt = text.find('>'); gt != npos; gt = text.find('>', gt + 1)) {
        const std::size_t i = gt + 1;
        scan.AdvanceItemEnd(i, nextItemEnd);
        // A list end is passed one position after its "<"; a list without an end
        // gets no markers, so nothing needs following once the ends run out.
        while (scan.listEnd != 0 && scan.listEnd + 1 < i) {
            const std::size_t at = scan.listEnd + 1;
            scan.listEnd = nextListEnd.NextPos(at);
            scan.listStart = nextListStart.NextPos(at);
        }
        if (scan.WantsMarker(text, i)) {
            out.append(text, copied, i - copied);
            out.append("55555*555");
            copied = i;
        }
    }
    out.append(text, copied);
    return out;
}

std::string NumberOrderedItems(std::string_view text)
{
    if (text.find("<ol") == npos)
        return std::string(text);
    const std::optional<std::int64_t> start = UsableStartValue(TextBetween(text, "start=", " "));
    if (!start)
        return std::string(text);
    // A 64-bit count: the start fits 32 bits and the count grows by one per marker.
    std::int64_t number = *start;
    std::size_t padding = 5;

    ForwardFinder nextListStart(text, "<ol");
    ForwardFinder nextListEnd(text, "</ol");
    ForwardFinder nextItemEnd(text, "</li");
    ForwardFinder nextStartKey(text, "start=");
    ForwardFinder nextBlank(text, " ");
    ListScan scan;
    scan.listStart = nextListStart.NextPos(0);
    scan.listEnd = nextListEnd.NextPos(0);
    scan.firstItem = Pos1(text, "<li");
    scan.itemEnd = nextItemEnd.NextPos(0);

    // The start value of a later list: the text between the next "start=" and the
    // blank after it, read from the blanked rest of the text. Remembered per
    // "start=" so a run of list ends does not read the same value again.
    std::size_t cachedKey = npos;
    std::optional<std::int64_t> cachedValue;
    const auto startValueAfter = [&](std::size_t i) -> std::optional<std::int64_t> {
        const std::size_t key = nextStartKey.Next(i);
        if (key == npos) {
            // Without a key the terminator is looked for from position 6 on, which
            // is blanked once the scan is past it.
            if (i >= 6)
                return std::nullopt;
            const std::size_t blank = text.find(' ', 5);
            if (blank == npos)
                return std::nullopt;
            return UsableStartValue(text.substr(5, blank - 5));
        }
        if (key != cachedKey) {
            cachedKey = key;
            const std::size_t valueStart = key + 6;
            const std::size_t blank = nextBlank.Next(valueStart);
            cachedValue = blank == npos
                ? std::nullopt
                : UsableStartValue(text.substr(valueStart, blank - valueStart));
        }
        return cachedValue;
    };

    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t copied = 0;
    for (std::size_t gt = text.find('>'); gt != npos; gt = text.find('>', gt + 1)) {
        const std::size_t i = gt + 1;
        scan.AdvanceItemEnd(i, nextItemEnd);
        while (scan.listEnd != 0 && scan.listEnd + 1 < i) {
            const std::size_t at = scan.listEnd + 1;
            scan.listEnd = nextListEnd.NextPos(at);
            if (scan.listEnd != 0) {
                scan.listStart = nextListStart.NextPos(at);
                if (const std::optional<std::int64_t> value = startValueAfter(at))
                    number = *value;
            }
        }
        if (!scan.WantsMarker(text, i))
            continue;
        out.append(text, copied, i - copied);
        copied = i;
        out.append(padding, 'x');
        out.append(std::to_string(number));
        out.append("+++");
        ++number;
        const std::size_t digits = DecimalDigits(number);
        if (digits == 2)
            padding = 4;
        else if (digits >= 3)
            padding = 3;
    }
    out.append(text, copied);
    return out;
}

std::string MarkBlockEnds(std::string_view text)
{
    static constexpr std::string_view kTags[] = {
        "</p>", "</P>", "</li>", "</LI>", "</div>", "</DIV>",
        "</title>", "</TITLE>", "<br>", "<BR>", "</B>",
    };
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t copied = 0;
    for (std::size_t gt = text.find('>'); gt != npos; gt = text.find('>', gt + 1)) {
        out.append(text, copied, gt + 1 - copied);
        copied = gt + 1;
        // The first listed tag seen in the last ten characters decides; the marker
        // goes in only when the text ends with that very tag, so a ">" that ends
        // none of them needs no look at the window.
        const std::string_view written(out);
        if (std::none_of(std::begin(kTags), std::end(kTags),
                         [&](std::string_view tag) { return written.ends_with(tag); }))
            continue;
        const std::string_view recent =
            std::string_view(out).substr(out.size() - std::min<std::size_t>(out.size(), 10));
        for (std::string_view tag : kTags) {
            if (recent.find(tag) == npos)
                continue;
            if (recent.ends_with(tag))
                out.append("@@@@@");
            break;
        }
    }
    out.append(text, copied);
    return out;
}

// ---- Conversion --------------------------------------------------------------

std::string HtmlToText(std::string_view source)
{
    // A source without a single byte above a blank has no text. Testing only the
    // first byte would empty every page that starts with a line break.
    if (std::none_of(source.begin(), source.end(), [](char c) { return !IsControlOrBlank(c); }))
        return {};
    if (!ContainsIgnoringCase(source, "<html"))
        return ReflowParagraphs(source);

    std::string text(source);
    ReplaceAllInPlace(text, "&nbsp;", "\r\n");

    // Everything up to the first ">" is the document's first tag or the preamble.
    if (const std::size_t gt = text.find('>'); gt != npos)
        text.erase(0, gt + 1);

    text = MarkUnorderedItems(text);
    text = NumberOrderedItems(text);
    text = MarkBlockEnds(text);

    ReplaceAllInPlace(text, "&#149;", "***");
    ReplaceAllInPlace(text, "&#8220;", "\"");
    ReplaceAllInPlace(text, "&#8221;", "\"");
    ReplaceAllInPlace(text, "&#8217;", "'");
    ReplaceAllInPlace(text, "&#8211;", "--");
    ReplaceAllInPlace(text, "&#8212;", "--");
    ReplaceAllInPlace(text, "&#8226;", "");
    // TABs become blanks here too, but nothing between this point and the tag
    // pass below, which turns them into blanks anyway, tells a TAB from a blank.
    ReplaceAllInPlace(text, "&amp;", "&");

    // One pass for three rewrites: tags go (from "<" to the next ">" inclusive; a
    // ">" outside a tag is text), line breaks and TABs become blanks, and a blank
    // followed by another blank becomes "@", so that a run of six blanks or more
    // holds "@@@@@" and ends up as a line break.
    {
        std::size_t kept = 0;
        for (std::size_t read = 0; read < text.size(); ++read) {
            char c = text[read];
            if (c == '<') {
                const std::size_t close = text.find('>', read + 1);
                read = close == npos ? text.size() : close;
                continue;
            }
            if (c == '\r' || c == '\n' || c == '\t')
                c = ' ';
            if (c == ' ' && kept > 0 && text[kept - 1] == ' ')
                text[kept - 1] = '@';
            text[kept++] = c;
        }
        text.resize(kept);
    }
    ReplaceAllInPlace(text, "+++", ".  ");
    FoldBlockMarkers(text);

    // Lines whose first "." comes late read as sentences and lose their outer
    // blanks; short numbered or indented lines keep them. Each line is doubled.
    {
        std::string lines;
        lines.reserve(text.size() + text.size() / 8 + 16);
        ForEachLine(text, [&](std::string_view line) {
            const std::size_t dot = line.find('.');
            if (dot != npos && dot >= 4)
                line = TrimControls(line);
            lines.append(line);
            lines.append("\r\n\r\n");
        });
        text = std::move(lines);
    }

    ReplaceAllInPlace(text, "xxxxx", "   ");
    ReplaceAllInPlace(text, "55555*555", "\r\n   *  ");
    // Another single pass for three rewrites: every "@" goes, every CR and LF
    // becomes "#", and each "####" becomes a line break. A run of n "#" (after the
    // "@" are gone) thus comes out as n / 4 line breaks and n % 4 "#", which turns
    // the doubled line breaks back into single ones.
    {
        std::size_t kept = 0;
        std::size_t hashes = 0;
        const auto flushHashes = [&] {
            for (; hashes >= 4; hashes -= 4) {
                text[kept++] = '\r';
                text[kept++] = '\n';
            }
            for (; hashes > 0; --hashes)
                text[kept++] = '#';
        };
        for (std::size_t read = 0; read < text.size(); ++read) {
            const char c = text[read];
            if (c == '@')
                continue;
            if (c == '\r' || c == '\n' || c == '#') {
                ++hashes;
                continue;
            }
            flushHashes();
            text[kept++] = c;
        }
        flushHashes();
        text.resize(kept);
    }

    text = ReflowParagraphs(text);

    // The tail of a comment or script that the tag scan let through.
    if (const std::size_t end = text.find("-->"); end != npos)
        text.erase(0, end + 3);
    return text;
}

std::string SquashText(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        const bool kept = c == ' ' || c == '.' || c == '/' || IsDigit(c) || IsUpperAscii(c)
            || IsLowerAscii(c);
        if (!kept)
            c = ' ';
    }
    return out;
}

ImportantWords FindImportantWords(std::string_view squashedText,
                                  const std::vector<std::string> &searchWords)
{
    const std::string haystack = LowerAscii(squashedText);
    ImportantWords result;
    for (const std::string &line : searchWords) {
        const std::string word = LowerAscii(line);
        if (word.empty() || haystack.find(word) == npos)
            continue;
        result.found = true;
        result.foundWords += ' ';
        result.foundWords += word;
    }
    return result;
}

bool TextCountsAsChanged(std::string_view stored, std::string_view text, bool wholeText)
{
    if (stored.size() != text.size())
        return true;
    return wholeText && stored != text;
}

} // namespace corvane
