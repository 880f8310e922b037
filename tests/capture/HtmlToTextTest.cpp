#include "capture/SMUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace corvane {
namespace {

std::string Body(const std::string &inner)
{
    return "<html><body>" + inner + "</body></html>";
}

struct TextCase {
    const char *name;
    std::string in;
    std::string expected;
};

TEST(HtmlToText, Cases)
{
    const TextCase cases[] = {
        {"empty", "", ""},
        {"lone blank", " ", ""},
        {"only blanks and controls", std::string(" \r\n\t\0\x1F ", 7), ""},
        // A page may begin with a line break; its text is still there.
        {"leading line break", "\r\n" + Body("<p>Hello world</p>"), "Hello world \r\n"},
        {"not HTML: only re-flowed", "Just some plain text\r\nsecond line here\r\n",
         "Just some plain text second line here \r\n"},
        {"HTML in capitals", "<HTML><BODY><P>Hello world</P></BODY></HTML>", "Hello world \r\n"},
        {"two paragraphs",
         "<html><body><p>Hello world</p><p>Second paragraph here</p></body></html>",
         "Hello world\r\nSecond paragraph here \r\n"},
        {"entities", Body("A &amp;#8220; B &lt;x&gt; C &#8226;D &#149;E"),
         "A &#8220; B &lt;x&gt; C D ***E \r\n"},
        {"quotes and dashes", Body("&#8220;Hi&#8221; it&#8217;s 1&#8211;2&#8212;3"),
         "\"Hi\" it's 1--2--3 \r\n"},
        {"greater-than outside a tag", Body("a > b and c < d > e"), "a > b and c e \r\n"},
        {"unclosed tag removes the rest", Body("keep this < and not this"), "keep this \r\n"},
        {"page's own markers", Body("a@b 1+++2 xxxxx c"), "ab 1.  2     c \r\n"},
        {"page's own #### is a line break", Body("<p>One line####Two line</p>"),
         "One line\r\nTwo line \r\n"},
        {"nbsp", Body("a&nbsp;b"), "a b \r\n"},
        {"tab", Body("a\tb"), "a b \r\n"},
        {"six blanks, one paragraph", Body("<p>alpha      beta</p>"), "alpha beta \r\n"},
        {"script tail dropped",
         "<html><head><script><!--\r\nif (a > b) go();\r\n//--></script></head>"
         "<body><p>Body text here</p></body></html>",
         "Body text here \r\n"},
        // The line break before a bullet ends as "##", which does not stop the
        // re-flow from joining the items into the paragraph.
        {"unordered list",
         Body("<p>Fruit today</p><ul><li>Apple</li><li>Pear</li></ul>"),
         "Fruit today ##   *  Apple ##   *  Pear \r\n"},
        {"ordered list", Body("<ol start=1 ><li>First</li><li>Second</li></ol>"),
         "1.  First 2.  Second \r\n"},
        {"list items in capitals stay apart",
         Body("<ol start=1 ><li>FIRST</li><li>SECOND</li></ol>"),
         "   1.  FIRST\r\n   2.  SECOND\r\n"},
        // Only "xxxxx" paddings become blanks.
        {"two-digit numbers keep their padding",
         Body("<ol start=9 ><li>Nine</li><li>Ten</li></ol>"),
         "9.  Nine xxxx10.  Ten \r\n"},
        // Sentence lines lose outer blanks; a "." before position 5 keeps them.
        {"line trimming", Body("<p> ABC.D</p><p> AB.C</p>"), "ABC.D\r\n AB.C\r\n"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(HtmlToText(c.in), c.expected) << c.name;
}

// Whatever the page, the HTML path leaves no tag opener and no "@" behind, and it
// never throws or crashes on bytes of any value.
TEST(HtmlToText, ArbitraryBytes)
{
    std::string allBytes = "<html>";
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    allBytes += "<ul><li>\x80\xFF</li></ul><!-- x > y";
    const std::string text = HtmlToText(allBytes);
    EXPECT_EQ(text.find('<'), std::string::npos);
    EXPECT_EQ(text.find('@'), std::string::npos);
}

std::string ReadData(const std::string &name)
{
    std::ifstream in(std::string(CORVANE_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HtmlToTextPages, CommentInsideScript)
{
    const std::string text = HtmlToText(ReadData("comment-inside-script-parsing.html"));
    // The tag scan reads the script's comment opener up to the first ">" inside the
    // comment as one tag, so the comment's "-->" is left in the text; everything up
    // to it, the title included, is dropped at the end.
    EXPECT_EQ(text.find("Test script parsing"), std::string::npos);
    EXPECT_EQ(text.find("Silly test"), std::string::npos);
    // The heading runs into the empty line after it, the paragraph's two source
    // lines are joined, and a short line ending with "," keeps its leading blank.
    const std::string opening =
        "\r\n\r\nLorem \r\nLorem ipsum dolor sit amet, consectetur adipisicing elit, sed do "
        "eiusmod tempor incididunt ut labore et dolore magna aliqua. \r\n"
        " Ut enim ad minim veniam,\r\n";
    EXPECT_EQ(text.substr(0, opening.size()), opening);
    EXPECT_NE(text.find("Foo"), std::string::npos);
    EXPECT_EQ(text.find('<'), std::string::npos);
}

TEST(HtmlToTextPages, RealPagesKeepTheirWordsInOrder)
{
    const std::string text = HtmlToText(ReadData("001.html"));
    EXPECT_EQ(text.find('<'), std::string::npos);
    EXPECT_EQ(text.find('@'), std::string::npos);
    for (const char *fragment : {
             "\r\nGet your Frontend JavaScript Code Covered | Code | Nicolas Perriault \r\n",
             "\r\nHi, I'm Nicolas. I code stuff. I take photos. I write rants. \r\n",
             "\r\nDrinking game for web devs: \r\n",
             // A bullet marker after the item's start tag and after the tag inside it.
             "##   *  Notice the ##   *  data-cover attribute",
         }) {
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment;
    }
    const std::size_t title = text.find("Get your Frontend");
    const std::size_t rants = text.find("I write rants.");
    const std::size_t notes = text.find("Notes:");
    EXPECT_TRUE(title < rants && rants < notes);

    const std::string blog = HtmlToText(ReadData("dropbox-blog.html"));
    EXPECT_EQ(blog.find('<'), std::string::npos);
    EXPECT_EQ(blog.find('@'), std::string::npos);
    // Every line ends with CR LF; no bare CR or LF is left.
    for (std::size_t k = 0; k < blog.size(); ++k) {
        if (blog[k] == '\r') {
            ASSERT_TRUE(k + 1 < blog.size() && blog[k + 1] == '\n') << k;
        }
        if (blog[k] == '\n') {
            ASSERT_TRUE(k > 0 && blog[k - 1] == '\r') << k;
        }
    }
    ASSERT_GE(blog.size(), 2u);
    EXPECT_EQ(blog.substr(blog.size() - 2), "\r\n");
}

TEST(HtmlToTextPages, SameSourceSameText)
{
    const std::string source = ReadData("dropbox-blog.html");
    EXPECT_EQ(HtmlToText(source), HtmlToText(source));
    // A line break in front of the page changes nothing in its text.
    EXPECT_EQ(HtmlToText("\r\n" + source), HtmlToText(source));
}

} // namespace
} // namespace corvane
