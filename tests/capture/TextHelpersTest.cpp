/*
 * Tests pin the small text helpers: text between a key and a terminator, overlapping counts, a
 * digits-only check, title casing, line splitting and joining, trimming of control codes,
 * ASCII-only case changes, squashing to a reduced character set, and word search in squashed text.
 * Each test gives literal inputs and the exact expected result, including the empty and missing
 * cases.
 */
#include "capture/SMUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

// The rows trace TextBetween: the result runs from just after the first key up to the next
// terminator; a missing key starts the search at position 6 ("abcdefgh ij" gives "fgh"), an empty
// key starts it at position 1, and a missing terminator gives an empty string.
TEST(TextBetween, Cases)
{
    struct Case {
        std::string s, key, terminator, expected;
    };
    const Case cases[] = {
        {"a.b.c", ".", ".", "b"},
        {"a.b", ".", ".", ""},                  // no second "."
        {"abc", ".", ".", ""},                  // no key, no terminator
        {"xx start=3 y", "start=", " ", "3"},
        {"abcdefgh ij", "start=", " ", "fgh"},  // no key: the search starts at position 6
        {"<ol>", "start=", " ", ""},            // shorter than the key
        {"start= 5", "start=", " ", ""},        // terminator right at the start
        {"ab cd", "", " ", "ab"},               // an empty key never occurs: from position 1
        {"ab cd", "b", "", ""},                 // an empty terminator never occurs
        {"www.example.com/page", ".", ".", "example"},
        {"page[12].htm * 10:00", "", " *", "page[12].htm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextBetween(c.s, c.key, c.terminator), c.expected) << c.s << " / " << c.key;
}

// Matches may overlap ("aaa" holds "aa" at offsets 0 and 1, so 2), case counts, and an empty
// pattern is found nowhere.
TEST(CountOccurrences, CountsOverlapsAndNeverTheEmptyText)
{
    EXPECT_EQ(CountOccurrences("aaa", "aa"), 2u);
    EXPECT_EQ(CountOccurrences("<html><HTML><html", "<html"), 2u);
    EXPECT_EQ(CountOccurrences("abc", ""), 0u);
    EXPECT_EQ(CountOccurrences("", "a"), 0u);
    EXPECT_EQ(CountOccurrences("ab", "abc"), 0u);
}

// Only ASCII 0 to 9 count: no sign, no blank, no decimal point, no upper bound on length, and the
// empty string fails.
TEST(IsAllDigits, Cases)
{
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_TRUE(IsAllDigits("99999999999999999999"));
    for (const char *s : {"", "12a", "-1", "+1", "1 ", "1.5", "\xB2"})
        EXPECT_FALSE(IsAllDigits(s)) << s;
}

TEST(TitleCase, Cases)
{
    struct Case {
        std::string line;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"big news", "Big News"},
        {"  hello,world  ", "Hello World"},   // "," becomes a blank, then trimmed
        {"Short Next", "Short Next"},
        {"line||", "Line"},                   // "|" is not in the title set
        {"3 dogs!", "3 Dogs!"},
        {"a@b.c+d?e", "A@b.c+d?e"},
        {"\xC9t\xE9", "T"},                   // bytes above 127 are not letters
        {"", std::nullopt},
        {"||", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TitleCase(c.line), c.expected) << c.line;
}

// CR LF, a lone CR and a lone LF each end a line, and a final break adds no empty line, so "\n\r"
// gives two empty lines; JoinLines puts CR LF after every line, the last one included.
TEST(Lines, SplitAtEveryKindOfBreakAndJoinWithCrLf)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_EQ(SplitLines("a"), Lines{"a"});
    EXPECT_EQ(SplitLines("a\r\n"), Lines{"a"});
    EXPECT_EQ(SplitLines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(SplitLines("a\rb\nc\r\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("\n\r"), (Lines{"", ""}));   // LF then a lone CR
    EXPECT_EQ(SplitLines("\r\n"), Lines{""});
    EXPECT_EQ(JoinLines(Lines{"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines(Lines{}), "");
}

// Only bytes up to the blank (0 to 32) are trimmed, and only at the ends; 0x7F and 0xA0 stay.
TEST(TrimControls, RemovesCodesUpToBlankOnly)
{
    EXPECT_EQ(TrimControls(std::string("\0\t a b\r\n\x1F ", 10)), "a b");
    EXPECT_EQ(TrimControls("\x7F" "a\xA0"), "\x7F" "a\xA0");
    EXPECT_EQ(TrimControls(" \r\n"), "");
}

TEST(CaseChanges, TouchOnlyAsciiLetters)
{
    EXPECT_EQ(LowerAscii("ABC xyz \xC9\xE9 [@]"), "abc xyz \xC9\xE9 [@]");
    EXPECT_EQ(UpperAscii("abc XYZ \xC9\xE9 {`}"), "ABC XYZ \xC9\xE9 {`}");
}

// Every other byte becomes a blank instead of being removed, so the squashed text keeps the
// input's length of 27 and its positions line up with the input's.
TEST(SquashText, KeepsLettersDigitsBlanksDotsAndSlashesOnOneLine)
{
    const std::string text = std::string("Caf\xE9 C++ 3.5/km\r\n\t\"x\"_-@#\0z", 27);
    const std::string squashed = SquashText(text);
    EXPECT_EQ(squashed, "Caf  C   3.5/km    x      z");
    EXPECT_EQ(squashed.size(), text.size());
    EXPECT_EQ(SquashText(""), "");
}

// Each word is lower-cased and searched as a substring, so "Art" is found inside "party"; found
// words are appended as " word" in list order, empty words are skipped, and found is false when
// none matches.
TEST(FindImportantWords, FindsLowerCasedSubstringsInOrder)
{
    const std::string text = SquashText("The Party  news and Sport. C++ rocks");
    {
        const ImportantWords r = FindImportantWords(text, {"Art"});
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.foundWords, " art");    // a substring of "party"
    }
    {
        const ImportantWords r = FindImportantWords(text, {"NEWS", "", "weather", "sport"});
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.foundWords, " news sport");
    }
    {
        // "+" is squashed away, so "C++" can never be found; an empty line never is.
        const ImportantWords r = FindImportantWords(text, {"c++", ""});
        EXPECT_FALSE(r.found);
        EXPECT_EQ(r.foundWords, "");
    }
    EXPECT_FALSE(FindImportantWords(text, {}).found);
}

} // namespace
} // namespace corvane
