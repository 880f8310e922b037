// The list, block-end and re-flow routines search forward from the current
// position instead of re-reading a blanked copy of the text at every step, and the
// conversion does several rewrites in one pass. These tests hold them to literal
// transcriptions of the steps on random texts made of the pieces they react to.

#include "ListOracle.h"
#include "capture/SMUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr int kCases = 4000;

// Joins random pieces; std::mt19937's raw output keeps the sequence the same on
// every standard library (distributions are not portable).
std::string RandomText(std::mt19937 &rng, const std::vector<std::string> &pieces, unsigned maxPieces)
{
    const unsigned count = rng() % (maxPieces + 1);
    std::string text;
    for (unsigned k = 0; k < count; ++k)
        text += pieces[rng() % pieces.size()];
    return text;
}

const std::vector<std::string> &ListPieces()
{
    static const std::vector<std::string> pieces = {
        "<ul>", "</ul>", "<UL>", "</UL>", "<ul class=x>", "<ol>", "</ol>", "<OL>",
        "<ol start=", "<ol start=3 type=1>", "start=", "start=12 ", "1", "9", "10", "99 ",
        "2147483647 ", "2147483648 ", "0000000004 ", "<li>", "</li>", "<LI>", "<li class=a>",
        "</p>", "</P>", "<br>", "<BR>", "</B>", "</div>", "</DIV>", "</title>", "</li ",
        "<b>", "</b>", ">", "<", "&", "&amp;", " ", "  ", "\r", "\n", "\r\n", "text", "a",
        "x", "@@@@@", "55555*555", "xxxxx", "\t", std::string(1, '\0'), "\xE9",
    };
    return pieces;
}

template <typename T>
const T &Pick(std::mt19937 &rng, const std::vector<T> &choices)
{
    return choices[rng() % choices.size()];
}

// A few lists of items, each piece possibly missing, misspelt or surrounded by
// noise, so that the texts hit the insertions as well as their corner cases.
std::string RandomLists(std::mt19937 &rng)
{
    static const std::vector<std::string> openers = {
        "<ul>", "<ul class=x>", "<UL>", "<ol>", "<ol start=1 >", "<ol start=9 type=1>",
        "<ol start=98 >", "<ol start=\"2\">", "<ol start=2147483647 >", "<OL>", "",
    };
    static const std::vector<std::string> closers = {"</ul>", "</ol>", "</UL>", "</ol >", ""};
    static const std::vector<std::string> gaps = {"", "", "\r\n", "\n", "\r", " ", "<b>", "&amp;"};
    static const std::vector<std::string> words = {"a", "Item", "two words", "<b>bold</b> x",
                                                   ">", "x<br>y", "</p>"};
    static const std::vector<std::string> itemEnds = {"</li>", "</li>", "</LI>", "", "</li "};
    std::string text;
    const unsigned lists = 1 + rng() % 4;
    for (unsigned l = 0; l < lists; ++l) {
        text += Pick(rng, ListPieces());
        text += Pick(rng, openers);
        const unsigned items = rng() % 6;
        for (unsigned k = 0; k < items; ++k) {
            text += Pick(rng, gaps);
            text += (rng() % 8 == 0) ? "<LI>" : "<li>";
            text += Pick(rng, gaps);
            text += Pick(rng, words);
            text += Pick(rng, itemEnds);
        }
        text += Pick(rng, gaps);
        text += Pick(rng, closers);
    }
    return text;
}

TEST(ListRoutinesOracle, FastRoutinesMatchTheBlankedCopyTranscription)
{
    std::mt19937 rng(20240611u);
    // Agreement on texts that never get a marker would prove nothing: make sure the
    // random texts do reach the insertions.
    int bulleted = 0;
    int numbered = 0;
    for (int n = 0; n < kCases; ++n) {
        const std::string text = (n % 2 == 0) ? RandomLists(rng) : RandomText(rng, ListPieces(), 40);
        const std::string bullets = MarkUnorderedItems(text);
        const std::string numbers = NumberOrderedItems(text);
        ASSERT_EQ(bullets, oracle::MarkUnorderedItems(text)) << "input: " << text;
        ASSERT_EQ(numbers, oracle::NumberOrderedItems(text)) << "input: " << text;
        ASSERT_EQ(MarkBlockEnds(text), oracle::MarkBlockEnds(text)) << "input: " << text;
        bulleted += bullets != text;
        numbered += numbers != text;
    }
    EXPECT_GT(bulleted, kCases / 10);
    EXPECT_GT(numbered, kCases / 10);
}

// Short texts reach the corners near the start of the text: a list end within the
// first six characters makes the start-value lookup read from position 6.
TEST(ListRoutinesOracle, ShortTextsMatchToo)
{
    const std::vector<std::string> pieces = {"</ol>", "<ol>", "<li>", "</li>", "9 ", "12", " ",
                                             ">", "a", "start=", "\n"};
    std::mt19937 rng(7u);
    for (int n = 0; n < kCases; ++n) {
        const std::string text = RandomText(rng, pieces, 8);
        ASSERT_EQ(NumberOrderedItems(text), oracle::NumberOrderedItems(text)) << "input: " << text;
        ASSERT_EQ(MarkUnorderedItems(text), oracle::MarkUnorderedItems(text)) << "input: " << text;
    }
}

TEST(ReflowOracle, MatchesLineByLineTranscription)
{
    const std::vector<std::string> pieces = {
        "Big", "News", "the text", "follows", " ", "  ", "*", ">", ",", "||", "|", "ABC",
        "a", "Title Case Words", "lower words here and there", "-", "_", "!?", "\t",
        "\r\n", "\r\n", "\r\n", "\r", "\n", "\r\n\r\n",
        "a long line of running text that goes on well past the fifty character mark",
    };
    std::mt19937 rng(99u);
    for (int n = 0; n < kCases; ++n) {
        const std::string text = RandomText(rng, pieces, 30);
        ASSERT_EQ(ReflowParagraphs(text), oracle::ReflowParagraphs(text)) << "input: " << text;
    }
}

// Pieces of pages: tags, markers the conversion uses itself, runs of blanks of
// every length around the block-end and line-break thresholds, entities.
TEST(HtmlToTextOracle, OnePassRewritesMatchTheStepByStepConversion)
{
    std::vector<std::string> pieces = {
        "<html>", "<HTML>", "<p>", "</p>", "<br>", "</li>", "<li>", "<ul>", "</ul>",
        "<ol start=1 >", "</ol>", "<b>", ">", "<", "word", "Word", "a.b", ".", ",", "*", "-->",
        "<!-- x > y -->", "&nbsp;", "&amp;", "&#8220;", "&#8226;", "&#149;", "&amp;#8211;",
        "@", "@@@@@", "#", "##", "####", "+++", "xxxxx", "xxxx", "55555*555", "||", "\t",
        "\r", "\n", "\r\n", std::string(1, '\0'), "\xA0", "html>",
    };
    for (int blanks = 1; blanks <= 13; ++blanks)
        pieces.push_back(std::string(static_cast<std::size_t>(blanks), ' '));
    std::mt19937 rng(4242u);
    for (int n = 0; n < kCases; ++n) {
        const std::string text = "<html>" + RandomText(rng, pieces, 40);
        ASSERT_EQ(HtmlToText(text), oracle::HtmlToText(text)) << "input: " << text;
    }
}

} // namespace
} // namespace corvane
