/*
 * Table-driven tests pin the exact output of three HTML rewriting routines on short hand-written
 * snippets. Each test builds an array of ListCase rows, runs one routine on each input and
 * compares the whole result with a literal string, streaming the row's name into the failure
 * message. The expected strings show the markers each routine inserts: "55555*555" before item
 * text in unordered lists, padding x's, a number and "+++" before items of ordered lists, and
 * "@@@@@" after listed end tags.
 */
#include "capture/SMUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// One row of a table: name only labels a failing row; in is given to the routine and expected is
// compared with its whole output.
struct ListCase {
    const char *name;
    std::string in;
    std::string expected;
};

TEST(MarkUnorderedItems, Cases)
{
    // The rows trace where the marker lands: right before the first plain character of an item's
    // text, also behind an inner tag such as <b>; an item whose text begins with a blank, an
    // entity or a CR LF, or whose list has no end tag, gets none.
    const ListCase cases[] = {
        {"no list", "<p>text</p>", "<p>text</p>"},
        {"two lists", "<ul><li>a</li></ul><ul><li>b</li></ul>",
         "<ul><li>55555*555a</li></ul><ul><li>55555*555b</li></ul>"},
        {"capitals are not found", "<UL><LI>a</LI></UL>", "<UL><LI>a</LI></UL>"},
        // Positions are compared as numbers: no "<ul" is position 0, before everything.
        {"capital start tag only", "<UL><li>a</li></ul>", "<UL><li>55555*555a</li></ul>"},
        {"items without end tags", "<ul>\r\n<li>Apple\r\n<li>Pear\r\n</ul>",
         "<ul>\r\n<li>Apple\r\n<li>Pear\r\n</ul>"},
        {"tags inside an item", "<ul><li>Two <b>bold</b> words</li></ul>",
         "<ul><li>55555*555Two <b>55555*555bold</b> words</li></ul>"},
        {"text on the next line (CR LF)", "<ul><li>\r\nx</li></ul>", "<ul><li>\r\nx</li></ul>"},
        {"text on the next line (LF)", "<ul><li>\nx</li></ul>", "<ul><li>55555*555\nx</li></ul>"},
        {"blank, tag or entity first", "<ul><li> a</li><li><b>b</b></li><li>&amp;</li></ul>",
         "<ul><li> a</li><li><b>55555*555b</b></li><li>&amp;</li></ul>"},
        {"no list end", "<ul><li>a</li>", "<ul><li>a</li>"},
        {"after the last list", "<ul><li>a</li></ul><li>b</li>",
         "<ul><li>55555*555a</li></ul><li>b</li>"},
        {"last character copied", "<ul><li>a</li></ul>>", "<ul><li>55555*555a</li></ul>>"},
    };
    for (const ListCase &c : cases)
        EXPECT_EQ(MarkUnorderedItems(c.in), c.expected) << c.name;
}

// The ordered-list marker is x's, the item number, then "+++"; the count runs on from one list
// into the next unless a list gives its own usable start value.
TEST(NumberOrderedItems, Cases)
{
    // Worked traces: start=9 numbers xxxxx9, xxxx10, xxxx11, and a restart at 1 keeps four x's
    // (xxxx1); after 100 a restart at 9 gives xxx9 and then xxxx10. A start value must be all
    // digits followed by a blank and fit in 32 bits; an unusable value leaves a first list
    // unnumbered but lets a later list continue the count (3, then 4). The count itself passes
    // 2147483647 to 2147483648.
    const ListCase cases[] = {
        {"no list", "<ul><li>a</li></ul>", "<ul><li>a</li></ul>"},
        {"capital OL is not a list", "<OL start=1 ><li>a</li></OL>", "<OL start=1 ><li>a</li></OL>"},
        {"second list continues the count",
         "<ol start=1 type=1>\r\n<li>A</li>\r\n<li>B</li>\r\n</ol>\r\n<ol>\r\n<li>C</li>\r\n</ol>",
         "<ol start=1 type=1>\r\n<li>xxxxx1+++A</li>\r\n<li>xxxxx2+++B</li>\r\n</ol>\r\n"
         "<ol>\r\n<li>xxxxx3+++C</li>\r\n</ol>"},
        {"padding shrinks, then a restart keeps it",
         "<ol start=9 ><li>A</li>\r\n<li>B</li>\r\n<li>C</li></ol><ol start=1 ><li>D</li></ol>",
         "<ol start=9 ><li>xxxxx9+++A</li>\r\n<li>xxxx10+++B</li>\r\n<li>xxxx11+++C</li></ol>"
         "<ol start=1 ><li>xxxx1+++D</li></ol>"},
        {"each list its own start",
         "<ol start=1 ><li>A</li></ol> text <ol start=5 ><li>B</li></ol>",
         "<ol start=1 ><li>xxxxx1+++A</li></ol> text <ol start=5 ><li>xxxxx5+++B</li></ol>"},
        {"first item always gets five x", "<ol start=10 ><li>A</li><li>B</li></ol>",
         "<ol start=10 ><li>xxxxx10+++A</li><li>xxxx11+++B</li></ol>"},
        {"three digits", "<ol start=99 ><li>A</li><li>B</li></ol>",
         "<ol start=99 ><li>xxxxx99+++A</li><li>xxx100+++B</li></ol>"},
        // "xxx" turns back into "xxxx" when a restarted count reaches two digits.
        {"restart after three digits",
         "<ol start=100 ><li>A</li></ol><ol start=9 ><li>B</li><li>C</li></ol>",
         "<ol start=100 ><li>xxxxx100+++A</li></ol><ol start=9 ><li>xxx9+++B</li>"
         "<li>xxxx10+++C</li></ol>"},
        {"bare LF: the marker after </li> takes a number",
         "<ol start=1 >\n<li>A</li>\n<li>B</li>\n</ol>",
         "<ol start=1 >\n<li>xxxxx1+++A</li>xxxxx2+++\n<li>xxxxx3+++B</li>\n</ol>"},
        {"start value needs a blank after it", "<ol start=1><li>A</li></ol>",
         "<ol start=1><li>A</li></ol>"},
        {"quoted start value", "<ol start=\"1\" ><li>A</li></ol>", "<ol start=\"1\" ><li>A</li></ol>"},
        {"no start at all", "<ol><li>A</li></ol>", "<ol><li>A</li></ol>"},
        // Without "start=" the value is read from position 6 up to the first blank.
        {"digits at position 6", "<ol>x12 <li>A</li></ol>", "<ol>x12 <li>xxxxx12+++A</li></ol>"},
        {"largest 32-bit start", "<ol start=2147483647 ><li>A</li><li>B</li></ol>",
         "<ol start=2147483647 ><li>xxxxx2147483647+++A</li><li>xxx2147483648+++B</li></ol>"},
        {"start beyond 32 bits is unusable", "<ol start=2147483648 ><li>A</li></ol>",
         "<ol start=2147483648 ><li>A</li></ol>"},
        {"leading zeros", "<ol start=0000000000007 ><li>A</li></ol>",
         "<ol start=0000000000007 ><li>xxxxx7+++A</li></ol>"},
        {"later unusable start: the count goes on",
         "<ol start=3 ><li>A</li></ol><ol start=99999999999 ><li>B</li></ol>",
         "<ol start=3 ><li>xxxxx3+++A</li></ol><ol start=99999999999 ><li>xxxxx4+++B</li></ol>"},
    };
    for (const ListCase &c : cases)
        EXPECT_EQ(NumberOrderedItems(c.in), c.expected) << c.name;
}

// The marker goes after each spelling listed in the second row only, so mixed case such as </Li>,
// the self-closing <br/> and lower-case </b> are left alone.
TEST(MarkBlockEnds, Cases)
{
    // In "tags close together" both </B> tags and both </p> tags are marked, though the second of
    // each pair follows the first within ten characters.
    const ListCase cases[] = {
        {"paragraph and break in a row", "a</p><br>b", "a</p>@@@@@<br>@@@@@b"},
        {"every listed spelling",
         "</P></li></LI></div></DIV></title></TITLE><BR></B>",
         "</P>@@@@@</li>@@@@@</LI>@@@@@</div>@@@@@</DIV>@@@@@</title>@@@@@</TITLE>@@@@@"
         "<BR>@@@@@</B>@@@@@"},
        {"other spellings get nothing", "</Li><br/></h1></b>", "</Li><br/></h1></b>"},
        // A marker pushes the tag before it out of the ten-character window, so a
        // listed tag right after another one is still found at the end.
        {"tags close together", "<p>x</p>y</B></p></B>",
         "<p>x</p>@@@@@y</B>@@@@@</p>@@@@@</B>@@@@@"},
        {"a lone greater-than", ">a>", ">a>"},
    };
    for (const ListCase &c : cases)
        EXPECT_EQ(MarkBlockEnds(c.in), c.expected) << c.name;
}

} // namespace
} // namespace corvane
