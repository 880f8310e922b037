#include "capture/UP.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct ReplaceCase {
    std::string s, oldText, newText;
    std::size_t countIn;
    std::string expected;
    std::size_t countOut;
};

TEST(ReplaceAll, Cases)
{
    const ReplaceCase cases[] = {
        {"a+++b+++", "+++", ".  ", 1, "a.  b.  ", 2},
        {"aaaa", "aa", "b", 1, "bb", 2},           // no overlap
        {"aaa", "aa", "b", 1, "ba", 1},
        {"abc", "b", "x", 3, "axxxc", 3},          // n copies per occurrence
        {"abcb", "b", "xy", 2, "axyxycxyxy", 4},
        {"abc", "b", "", 1, "ac", 1},
        {"abc", "b", "x", 0, "ac", 0},             // n = 0 deletes
        {"abc", "", "x", 1, "abc", 0},
        {"", "a", "x", 1, "", 0},
        {"abc", "z", "x", 5, "abc", 0},
        {"ab", "b", "bb", 1, "abb", 1},            // the replacement is not searched again
        {"####", "##", "#", 1, "##", 2},
        {"\r\n\r\n\r\n", "\r\n\r\n", "\r\n", 1, "\r\n\r\n", 1},
        {std::string("a\0b\0", 4), std::string(1, '\0'), "-", 1, "a-b-", 2},
    };
    for (const ReplaceCase &c : cases) {
        std::size_t n = c.countIn;
        EXPECT_EQ(ReplaceAll(c.s, c.oldText, c.newText, n), c.expected)
            << c.s << " / " << c.oldText << " / " << c.newText;
        EXPECT_EQ(n, c.countOut) << c.s << " / " << c.oldText;
        if (c.countIn == 1) {
            EXPECT_EQ(ReplaceAll(c.s, c.oldText, c.newText), c.expected);
            std::string inPlace = c.s;
            EXPECT_EQ(ReplaceAllInPlace(inPlace, c.oldText, c.newText), c.countOut);
            EXPECT_EQ(inPlace, c.expected) << c.s << " / " << c.oldText;
        }
    }
}

// The in-place form compacts the text while it reads it; shrinking replacements at
// the start, the end and back to back must not overwrite text not yet read.
TEST(ReplaceAll, InPlaceShrinkingAgreesWithCopyingForm)
{
    const std::string s = "@@@@@x@@@@@@@@@@ @@@@@y@@@@@";
    for (const char *newText : {"", "\r\n", "@@@@", "zzzzz"}) {
        std::string inPlace = s;
        ReplaceAllInPlace(inPlace, "@@@@@", newText);
        EXPECT_EQ(inPlace, ReplaceAll(s, "@@@@@", newText)) << newText;
    }
}

} // namespace
} // namespace corvane
