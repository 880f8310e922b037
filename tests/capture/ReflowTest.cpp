/*
 * Table-driven tests fix how ReflowParagraphs joins the lines of a text into paragraphs. Each
 * row's whole output is compared with a literal string, covering when a line break stays and when
 * the next line is joined on. The rows trace the deciding features: a line's length around fifty
 * characters, a trailing comma, title-case words, bullets and quote markers below, and empty
 * lines. Joined text is trimmed and ends with " \r\n", while a paragraph's pending empty lines are
 * written before it.
 */
#include "capture/SMUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct FlowCase {
    const char *name;
    std::string in;
    std::string expected;
};

// kLong50 is exactly 50 characters ending in a comma and kShort49 is 49, one each side of the
// length at which a comma no longer keeps the break; the ASSERTs below guard these lengths.
const std::string kLong50 = std::string(49, 'w') + ",";
const std::string kShort49 = std::string(48, 'w') + ",";
const std::string kLong = "a long first line of running text that is well past fifty";

TEST(ReflowParagraphs, Cases)
{
    ASSERT_EQ(kLong50.size(), 50u);
    ASSERT_GE(kLong.size(), 50u);
    // Two traces: "a\r\n\r\nb\r\n" gives "\r\na \r\nb \r\n" because the empty line is written
    // before the pending "a"; in "A || B" each bar becomes a blank and the next long line is
    // joined straight on, giving "A   B" followed by kLong.
    const FlowCase cases[] = {
        {"plain lines join", "Just some plain text\r\nsecond line here\r\n",
         "Just some plain text second line here \r\n"},
        {"break depends on the line below", "Big News\r\nthe text follows here\r\n",
         "Big News the text follows here \r\n"},
        {"bullets stay", "intro line\r\n* item one\r\n* item two\r\nafter\r\n",
         "intro line\r\n* item one\r\n* item two\r\nafter \r\n"},
        {"short line with comma", "Dear reader,\r\nthanks for the note\r\n",
         "Dear reader,\r\nthanks for the note \r\n"},
        {"long line with comma is marked", kLong50 + "\r\nmore\r\n", kLong50 + " more \r\n"},
        {"49 characters are short", kShort49 + "\r\nmore\r\n", kShort49 + "\r\nmore \r\n"},
        {"capitals never marked", "ABC DEF\r\nlower text\r\n", "ABC DEF\r\nlower text \r\n"},
        {"last line keeps its mark",
         "A first line that is long enough to count as a long one\r\nShort Next\r\n",
         "A first line that is long enough to count as a long one Short Next \r\n"},
        {"short lines break before a capital",
         "some running text\r\nNext Heading\r\nand more\r\n",
         "some running text\r\nNext Heading and more \r\n"},
        // A line that lost its mark in pass 2 is compared with its title-case form.
        {"title case below breaks", kLong + "\r\nNext Heading\r\n* bullet\r\n",
         kLong + "\r\nNext Heading\r\n* bullet\r\n"},
        {"not title case joins", kLong + "\r\nNext heading\r\n* bullet\r\n",
         kLong + " Next heading\r\n* bullet\r\n"},
        {"short line then capital", "short words\r\nThen a new thought\r\n",
         "short words\r\nThen a new thought \r\n"},
        {"quote below breaks", "said the man\r\n> quoted\r\n", "said the man\r\n> quoted\r\n"},
        {"empty line comes first", "a\r\n\r\nb\r\n", "\r\na \r\nb \r\n"},
        {"two empty lines", "a\r\n\r\n\r\nb\r\n", "\r\na \r\n\r\nb \r\n"},
        {"one line", "one\r\n", "one \r\n"},
        {"no final break", "one", "one \r\n"},
        {"empty", "", ""},
        {"only a break", "\r\n", "\r\n"},
        {"lone CR and LF split lines", "one\rtwo\nthree", "one two three \r\n"},
        {"trimmed when marked", "   indented text  \r\n", "indented text \r\n"},
        {"blank line kept as is", "text\r\n   \r\nmore\r\n", "text\r\n   \r\nmore \r\n"},
        {"pending paragraph ends at a final empty line", "a\r\nb\r\n\r\n",
         "\r\na b \r\n"},
        // "||" in the page's own text reads as a continuation mark.
        {"bars in the text continue a line", "A || B\r\n" + kLong + "\r\n",
         "A   B" + kLong + " \r\n"},
        {"a break cuts at the first bars", "A || B\r\nC\r\n", "A \r\nC\r\n"},
        {"html> is left alone", "<html>\r\n<p>text\r\n", "<html>\r\n<p>text\r\n"},
        {"HTML> in capitals is re-flowed", "HTML> and text\r\n", "HTML> and text \r\n"},
    };
    for (const FlowCase &c : cases)
        EXPECT_EQ(ReflowParagraphs(c.in), c.expected) << c.name;
}

} // namespace
} // namespace corvane
