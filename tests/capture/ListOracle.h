/*
 * Converts HTML, or plain text, to re-flowed plain text through a fixed chain of string passes.
 * When the source has an "<html" tag, the chain runs: entity swaps, placeholder runs inserted
 * after list items, "@@@@@" after block ends, tag stripping, placeholders turned into breaks and
 * indents, then re-flow. Without that tag, only the re-flow runs. The helpers share no state. Each
 * takes a string and returns a new one, and positions follow the 1-based, 0-for-none rule of Pos
 * and Copy.
 */
#pragma once

// Literal, slow transcriptions of the list and block-end routines, the paragraph
// re-flow and the whole conversion: a blanked working copy searched from its start
// at every step, positions counting from 1, one std::string per line, one pass per
// rewrite. They exist only to check the fast routines against, in the tests and in
// the fuzz target.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::oracle {

// Position (from 1) of the first occurrence of sub in s, 0 if none or sub empty.
inline std::size_t Pos(const std::string &sub, const std::string &s)
{
    if (sub.empty() || sub.size() > s.size())
        return 0;
    for (std::size_t i = 0; i + sub.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < sub.size() && s[i + k] == sub[k])
            ++k;
        // A full match at 0-based index i is reported as i + 1, so Pos("b", "abc") gives 2.
        if (k == sub.size())
            return i + 1;
    }
    return 0;
}

// Characters from position `from` (from 1; below 1 means 1), at most `count` of them.
inline std::string Copy(const std::string &s, std::int64_t from, std::int64_t count)
{
    if (from < 1)
        from = 1;
    // Past the end, or with a count of zero or less, the result is empty. Otherwise substr clamps
    // the count at the end, so Copy("abc", 2, 10) gives "bc".
    if (count <= 0 || from > static_cast<std::int64_t>(s.size()))
        return {};
    return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

inline std::string Lower(std::string s)
{
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// For "<ol start=3 >" with key "start=" and term " ", Pos gives 5 and the tail is "3 >", so the
// result is "3". When key is absent, p is 0 and the tail starts at position key.size(). When term
// is absent, q - 1 is -1 and the result is empty.
inline std::string TextBetween(const std::string &s, const std::string &key, const std::string &term)
{
    const auto p = static_cast<std::int64_t>(Pos(key, s));
    const std::string tail = Copy(s, p + static_cast<std::int64_t>(key.size()), 1 << 30);
    const auto q = static_cast<std::int64_t>(Pos(term, tail));
    return Copy(tail, 1, q - 1);
}

inline bool AllDigits(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// All digits and within a 32-bit signed integer.
inline std::optional<std::int32_t> StartValue(const std::string &v)
{
    if (!AllDigits(v))
        return std::nullopt;
    std::int32_t value = 0;
    // Values above 2147483647 make from_chars report out of range, giving nullopt. Signs never
    // reach it because AllDigits rejects them.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return value;
}

// i is the 1-based position of the character just copied, and d is the one after it. Insertion
// needs '>' strictly inside the list and item bounds. Any bound still 0 (not found) makes i <
// bound false, so nothing is inserted.
inline bool InsertionRule(const std::string &text, std::size_t i, std::size_t pStart,
                          std::size_t pItem, std::size_t pEnd, std::size_t pItemEnd)
{
    const char c = text[i - 1];
    const bool hasD = i < text.size();
    const char d = hasD ? text[i] : '\0';
    return c == '>' && i > pStart && i > pItem && i < pEnd && i < pItemEnd
        && !(hasD && (d == '\r' || d == ' ' || d == '<' || d == '&'));
}

inline std::string MarkUnorderedItems(const std::string &text)
{
    // The skip test ignores case, but the positions below are searched case-sensitively. With only
    // "<UL" present, pulEnd is 0 and the text comes back as it was.
    if (Pos("<ul", Lower(text)) == 0)
        return text;
    std::size_t pul = Pos("<ul", text);
    std::size_t pulEnd = Pos("</ul", text);
    const std::size_t pli = Pos("<li", text);
    std::size_t pliEnd = Pos("</li", text);
    std::string r;
    std::string w = text;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        r += text[i - 1];
        // Blanking each copied character means later searches of w find only tags after position
        // i.
        w[i - 1] = ' ';
        if (InsertionRule(text, i, pul, pli, pulEnd, pliEnd))
            r += "55555*555";
        if (i == pliEnd)
            pliEnd = Pos("</li", w);
        // Once the list end is passed, the next list's bounds are looked up among the characters
        // not yet copied.
        if (i > pulEnd) {
            pulEnd = Pos("</ul", w);
            pul = Pos("<ul", w);
        }
    }
    return r;
}

inline std::string NumberOrderedItems(const std::string &text)
{
    if (Pos("<ol", text) == 0)
        return text;
    // Without an all-digit value between the first "start=" and the following space, the text
    // comes back unchanged.
    const std::optional<std::int32_t> start = StartValue(TextBetween(text, "start=", " "));
    if (!start)
        return text;
    std::int64_t n = *start;
    std::string pad = "xxxxx";
    std::size_t pol = Pos("<ol", text);
    std::size_t polEnd = Pos("</ol", text);
    const std::size_t pli = Pos("<li", text);
    std::size_t pliEnd = Pos("</li", text);
    std::string r;
    std::string w = text;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        r += text[i - 1];
        w[i - 1] = ' ';
        if (InsertionRule(text, i, pol, pli, polEnd, pliEnd)) {
            // The pad shrinks as the number grows, so pad plus number stays six characters. At n =
            // 9 the run is "xxxxx9+++", and the next one is "xxxx10+++". n is 64-bit, so counting
            // past the largest 32-bit start does not overflow.
            r += pad + std::to_string(n) + "+++";
            n = n + 1;
            const std::size_t digits = std::to_string(n).size();
            if (digits == 2)
                pad = "xxxx";
            if (digits >= 3)
                pad = "xxx";
        }
        if (i == pliEnd)
            pliEnd = Pos("</li", w);
        if (i > polEnd) {
            polEnd = Pos("</ol", w);
            if (polEnd != 0) {
                pol = Pos("<ol", w);
                // Entering a new list restarts the count from the next valid "start=" still ahead.
                // Without one, numbering carries on.
                if (const auto v = StartValue(TextBetween(w, "start=", " ")))
                    n = *v;
            }
        }
    }
    (void)pol;
    return r;
}

inline std::string MarkBlockEnds(const std::string &text)
{
    static const char *const tags[] = {"</p>", "</P>", "</li>", "</LI>", "</div>", "</DIV>",
                                       "</title>", "</TITLE>", "<br>", "<BR>", "</B>"};
    std::string r;
    for (char c : text) {
        r += c;
        if (c != '>')
            continue;
        // Only the last ten characters are searched for a tag.
        const std::string last = r.size() > 10 ? r.substr(r.size() - 10) : r;
        for (const char *tag : tags) {
            const std::string t = tag;
            // The first tag in table order found in the window ends the search, even when r does
            // not end with it. With r = "</p></li>", "</p>" is found first, so no mark follows
            // "</li>".
            if (Pos(t, last) == 0)
                continue;
            if (r.size() >= t.size() && r.compare(r.size() - t.size(), t.size(), t) == 0)
                r += "@@@@@";
            break;
        }
    }
    return r;
}

// ---- Paragraph re-flow, one std::string per line -----------------------------

inline std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string current;
    std::size_t i = 0;
    // CR, LF and CRLF each end one line, so "a\r\n\r\nb" gives "a", "", "b". A final line break
    // adds no empty line.
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            current += c;
            ++i;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

inline std::string Trim(const std::string &s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    // Every byte up to 32, control characters included, counts as blank.
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

inline std::string Upper(std::string s)
{
    for (char &c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

inline std::optional<std::string> TitleCase(const std::string &line)
{
    std::string s = line;
    for (char &c : s) {
        // Characters outside the set become spaces before trimming. Capitalising each word's first
        // letter then lets a caller test whether a line is already in that form.
        const bool inSet = c == ' ' || c == '!' || c == '+' || c == '.' || c == '?' || c == '@'
            || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!inSet)
            c = ' ';
    }
    s = Trim(s);
    if (s.empty())
        return std::nullopt;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if ((k == 0 || s[k - 1] == ' ') && s[k] >= 'a' && s[k] <= 'z')
            s[k] = static_cast<char>(s[k] - 'a' + 'A');
    }
    return s;
}

inline std::string ReplaceEach(const std::string &s, const std::string &from, const std::string &to)
{
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        // Matches are replaced left to right without overlap. The from string must not be empty,
        // since an empty match never advances i.
        if (s.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
        } else {
            out += s[i++];
        }
    }
    return out;
}

inline std::string ReflowParagraphs(const std::string &text)
{
    if (Pos("html>", text) != 0)
        return text;
    std::vector<std::string> lines = Lines(text);
    const auto isShort = [](const std::string &s) { return s.size() < 50; };
    const auto noLower = [](const std::string &s) { return Upper(s) == s; };
    for (std::string &line : lines) {
        const std::string t = Trim(line);
        // Blank lines, quote or bullet lines, lines without lower case, and short lines ending in
        // a comma keep no "||". Every other line is trimmed and marked to join the next.
        if (t.empty() || t[0] == '*' || t[0] == '>' || noLower(t) || (isShort(t) && t.back() == ','))
            continue;
        line = t + "||";
    }
    // Walks from the second-to-last line back to the first. It drops a line's join mark when the
    // following line starts a new block: a bullet, a quote, a line without lower case, a
    // title-cased line, or a short line after a short one beginning with a space, '*', '-', '>', a
    // capital or '_'.
    for (std::size_t k = lines.size() >= 2 ? lines.size() - 2 : 0; lines.size() >= 2; --k) {
        std::string &c = lines[k];
        const std::string &b = lines[k + 1];
        if (!b.empty()) {
            const std::optional<std::string> title = TitleCase(b);
            const std::string heading = " *->ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
            const bool breaks = b[0] == '*' || b[0] == '>' || noLower(b) || (title && *title == b)
                || (isShort(c) && isShort(b) && heading.find(b[0]) != std::string::npos);
            const std::size_t bars = c.find("||");
            if (breaks && bars != std::string::npos)
                c = c.substr(0, bars);
        }
        if (k == 0)
            break;
    }
    std::vector<std::string> out;
    std::string pending;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string &line = lines[k];
        // A blank line emits an empty line and then the text gathered so far, so that text lands
        // after the blank. The last line always closes what is gathered.
        if (line.empty()) {
            out.push_back("");
            out.push_back(pending);
            pending.clear();
        } else if (k + 1 == lines.size()) {
            out.push_back(pending + line);
            pending.clear();
        } else if (line.find("||") != std::string::npos) {
            pending += line;
        } else {
            pending += line;
            out.push_back(pending);
            pending.clear();
        }
    }
    std::string joined;
    for (const std::string &line : out)
        joined += line + "\r\n";
    // Each run of two CRLFs shrinks once, left to right, so three CRLFs become two.
    return ReplaceEach(ReplaceEach(joined, "||", " "), "\r\n\r\n", "\r\n");
}

// ---- The whole conversion, one step after the other ---------------------------

inline std::string HtmlToText(const std::string &source)
{
    bool anyText = false;
    for (char c : source)
        anyText = anyText || static_cast<unsigned char>(c) > 32;
    // Empty or whitespace-only input gives an empty result.
    if (!anyText)
        return {};
    if (Pos("<html", Lower(source)) == 0)
        return ReflowParagraphs(source);

    std::string t = ReplaceEach(source, "&nbsp;", "\r\n");
    // gt is 1-based, so substr(gt) drops everything up to and including the first '>'.
    if (const std::size_t gt = Pos(">", t); gt != 0)
        t = t.substr(gt);
    t = MarkUnorderedItems(t);
    t = NumberOrderedItems(t);
    t = MarkBlockEnds(t);
    t = ReplaceEach(t, "&#149;", "***");
    t = ReplaceEach(t, "&#8220;", "\"");
    t = ReplaceEach(t, "&#8221;", "\"");
    t = ReplaceEach(t, "&#8217;", "'");
    t = ReplaceEach(t, "&#8211;", "--");
    t = ReplaceEach(t, "&#8212;", "--");
    t = ReplaceEach(t, "&#8226;", "");
    t = ReplaceEach(t, "\t", " ");
    t = ReplaceEach(t, "&amp;", "&");

    std::string kept;
    bool outside = true;
    // A '<' starts skipping and a '>' ends it, so tag text never reaches kept.
    for (char c : t) {
        if (c != '<' && outside) {
            kept += c;
        } else {
            outside = false;
            if (c == '>')
                outside = true;
        }
    }
    t = kept;
    for (char &c : t) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    // Each space followed by another becomes '@', so "a   b" turns into "a@@ b". The '@' signs are
    // removed later, leaving single spaces.
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
        if (t[k] == ' ' && t[k + 1] == ' ')
            t[k] = '@';
    }
    // This runs after the space pass, so both spaces after the item number survive.
    t = ReplaceEach(t, "+++", ".  ");
    t = ReplaceEach(t, "@@@@@ @@@@@", "@@@@@@@@@@");
    t = ReplaceEach(t, "@@@@@", "\r\n");

    std::string doubled;
    for (const std::string &line : Lines(t)) {
        const std::size_t dot = Pos(".", line);
        // A line whose first '.' is at position 5 or later is trimmed. A line without a dot has
        // position 0 and stays as it is. Every line is followed by a blank line.
        doubled += (dot >= 5 ? Trim(line) : line) + "\r\n" + "\r\n";
    }
    t = ReplaceEach(doubled, "xxxxx", "   ");
    t = ReplaceEach(t, "55555*555", "\r\n   *  ");
    t = ReplaceEach(t, "@", "");
    for (char &c : t) {
        if (c == '\r' || c == '\n')
            c = '#';
    }
    // Every CR and LF became '#', so one blank-line gap, "####", becomes a single CRLF.
    t = ReplaceEach(t, "####", "\r\n");
    t = ReflowParagraphs(t);
    // end is the 1-based position of the first '-', so substr(end + 2) keeps what follows "-->".
    // For "x-->y" that is "y".
    if (const std::size_t end = Pos("-->", t); end != 0)
        t = t.substr(end + 2);
    return t;
}

} // namespace corvane::oracle
