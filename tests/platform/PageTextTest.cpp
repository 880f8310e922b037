/*
 * Checks ReadPageText, which turns an HTML source string into the title and the text a reader
 * would see, and PageCharset, which names the encoding a source is decoded with. Table-driven
 * cases pin down what is dropped (script, style, comments, noscript, template), how blocks become
 * lines and runs of blanks collapse, how entities decode, and which source decides the encoding
 * among a byte-order mark, a meta declaration, valid UTF-8 and a Windows-1252 fallback. The last
 * two tests feed odd input and two saved pages from the test data folder. Expected title and text
 * are always UTF-8 bytes.
 */
#include "platform/PageText.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

using namespace corvane;

namespace {

// The source holds raw bytes in whatever encoding the case is about; title and text are the
// expected UTF-8 output.
struct TextCase {
    const char* name;
    std::string source;
    std::string title;
    std::string text;
};

class ReadPageTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadPageTextTest, GivesWhatAReaderSees)
{
    const TextCase& c = GetParam();
    const PageText page = ReadPageText(c.source);
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.text, c.text);
}

// The name lambda turns each case's name into its test name, so every name must be unique and a
// valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReadPageTextTest,
    ::testing::Values(
        TextCase{"ScriptStyleAndCommentsLeftOut",
                 "<html><head><title> My  page </title><style>p{color:red}</style>"
                 "<script>var hidden = 'secret';</script></head><body><!-- a comment -->"
                 "<p>Visible <b>words</b></p><script>document.write('no')</script>"
                 "<noscript>enable scripts</noscript><template>later</template></body></html>",
                 "My page", "Visible words"},
        TextCase{"BlocksOnLinesOfTheirOwnBlanksCollapsed",
                 "<body><h1>Head\nline</h1><p>one&nbsp;&nbsp; two</p><ul><li>a</li><li>b</li></ul>"
                 "<div>x<br>y</div><span>in</span><span>line</span></body>",
                 "", "Head line\none two\na\nb\nx\ny\ninline"},
        TextCase{"EntitiesDecoded", "<p>Fish &amp; chips &eacute;t&eacute; &#8364;5 &lt;tag&gt;</p>", "",
                 "Fish & chips \xC3\xA9t\xC3\xA9 \xE2\x82\xAC" "5 <tag>"},
        TextCase{"UndeclaredLatinBytesReadAsWindows1252", "<title>Caf\xE9</title><p>na\xEFve \x80 10</p>",
                 "Caf\xC3\xA9", "na\xC3\xAFve \xE2\x82\xAC 10"},
        TextCase{"MetaCharsetLatin1", "<meta charset=\"iso-8859-1\"><p>Gr\xFC\xDF" "e</p>", "",
                 "Gr\xC3\xBC\xC3\x9F" "e"},
        TextCase{"HttpEquivShiftJis",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
                 "<title>\x93\xFA\x96\x7B</title><p>\x93\xFA\x96\x7B\x8C\xEA</p>",
                 "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        TextCase{"Utf8WithByteOrderMark", "\xEF\xBB\xBF<p>\xC3\xA9t\xC3\xA9</p>", "", "\xC3\xA9t\xC3\xA9"},
        TextCase{"Utf8UndeclaredStaysUtf8", "<p>Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e</p>", "",
                 "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"},
        TextCase{"UnknownCharsetFallsBackToTheBytes", "<meta charset=\"no-such-set\"><p>plain</p>", "", "plain"},
        TextCase{"UnclosedMarkupRecovered", "<title>T</title><p>first<p>second<div><b>bold", "T", "first\nsecond\nbold"},
        TextCase{"EmptySource", "", "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct CharsetCase {
    const char* name;
    std::string source;
    std::string charset;
};

class PageCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(PageCharsetTest, FollowsWhatBrowsersDo)
{
    EXPECT_EQ(PageCharset(GetParam().source), GetParam().charset);
}

// ISO-8859-1 is reported as windows-1252, a utf-16 label in plain ASCII bytes gives way to the
// UTF-8 the bytes really are, a meta placed after 5000 blanks is not found, and bytes that are not
// valid UTF-8 fall back to windows-1252. A charset word outside a meta tag counts for nothing.
INSTANTIATE_TEST_SUITE_P(
    Sources, PageCharsetTest,
    ::testing::Values(CharsetCase{"Utf16Bom", "\xFF\xFE<\0p\0", "UTF-16LE"},
                      CharsetCase{"MetaCharsetUnquoted", "<META CHARSET=windows-1251>", "windows-1251"},
                      CharsetCase{"MetaSaysLatin1", "<meta charset='ISO-8859-1'>", "windows-1252"},
                      CharsetCase{"MetaClaimsUtf16InAsciiBytes", "<meta charset=utf-16><p>\xC3\xA9</p>", "UTF-8"},
                      CharsetCase{"MetaFarInIsIgnored", std::string(5000, ' ') + "<meta charset=koi8-r>", "UTF-8"},
                      CharsetCase{"InvalidUtf8", "<p>\xC3(</p>", "windows-1252"},
                      CharsetCase{"TruncatedUtf8Sequence", "<p>\xE2\x82", "windows-1252"},
                      CharsetCase{"CharsetWordOutsideMeta", "<p>charset=koi8-r</p>", "UTF-8"}),
    [](const ::testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

// Hostile or odd input: no crash, and the visible words are still found.
TEST(ReadPageText, HostileSourcesAreReadWithoutHarm)
{
    // The parser stops going deeper at its nesting limit; what came before stays.
    std::string deep = "<p>top</p>";
    // A hundred thousand unclosed divs go far past any nesting limit.
    for (int i = 0; i < 100000; ++i)
        deep += "<div>";
    deep += "bottom";
    // Only the first three characters are checked, since how much survives after the nesting limit
    // is not pinned.
    EXPECT_EQ(ReadPageText(deep).text.substr(0, 3), "top") << "very deep nesting";

    std::string binary;
    // Because 37 is odd, i * 37 % 256 runs through all 256 byte values in every 256 steps, so the
    // source holds every byte, NUL included.
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 37 % 256);
    (void)ReadPageText(binary);

    // The length 10 keeps the NUL and the bytes after it in the string; a plain char pointer would
    // end it at the NUL.
    EXPECT_EQ(ReadPageText(std::string("<p>a\0b</p>", 10)).text.substr(0, 1), "a") << "a NUL byte in the source";
}

// Real pages: their title comes through and no script text leaks into what
// a reader sees.
TEST(ReadPageText, RealPagesKeepTheirTitlesAndLoseTheirScripts)
{
    struct Page {
        const char* file;
        const char* title;
        const char* visible;
        const char* scriptText;
    };
    // Each page gives a file under CORVANE_TEST_DATA, its expected title, a phrase shown to
    // readers and a phrase found only inside its scripts.
    for (const Page& p : {Page{"dropbox-blog.html", "How we designed Dropbox ATF: an async task framework - Dropbox",
                               "async task framework", "var attr ="},
                          Page{"001.html", "Get your Frontend JavaScript Code Covered | Code | Nicolas Perriault",
                               "Code Covered", "window.jQuery"}}) {
        SCOPED_TRACE(p.file);
        QFile file(QDir(QStringLiteral(CORVANE_TEST_DATA)).filePath(QString::fromLatin1(p.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string source = file.readAll().toStdString();
        // Proving the script phrase is in the source first means its absence from the text below
        // can only come from the reader dropping it.
        ASSERT_NE(source.find(p.scriptText), std::string::npos) << "the fixture holds the script";
        const PageText page = ReadPageText(source);
        EXPECT_EQ(page.title, p.title);
        EXPECT_NE(page.text.find(p.visible), std::string::npos);
        EXPECT_EQ(page.text.find(p.scriptText), std::string::npos) << "script text leaked";
    }
}

} // namespace
