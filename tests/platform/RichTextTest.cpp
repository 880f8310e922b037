/*
 * Tests RichText::read, which parses RTF bytes into a QTextDocument, and RichText::loadFile, which
 * reads a file into one. Two helpers turn the document back into something to compare: textOf
 * gives its plain text, and runsOf gives each same-format fragment with its bold, italic,
 * underline, point size and link target, with a newline run between blocks. The cases cover
 * escapes, code-page and Unicode characters, skipped destinations, recovery from broken or non-RTF
 * input, character formats scoped to their groups, hyperlink fields, paragraph alignment, a
 * failing load and the help documents in the source tree's data folder.
 */
#include "platform/Error.h"
#include "platform/RichText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// One run of text with the same format, as the reader produced it.
struct TextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Twelve points is the size a run has when no \fs word has set one, as the expected runs below
    // assume.
    double points = 12;
    QString href;

    // The defaulted comparison covers every field, so two runs differing only in link or size are
    // unequal.
    bool operator==(const TextRun&) const = default;
};

// Google Test finds this PrintTo by argument-dependent lookup and uses it to show runs readably
// when a comparison fails.
void PrintTo(const TextRun& r, std::ostream* os)
{
    *os << '"' << r.text.toStdString() << '"' << (r.bold ? " bold" : "") << (r.italic ? " italic" : "")
        << (r.underline ? " underline" : "") << ' ' << r.points << "pt"
        << (r.href.isEmpty() ? "" : " -> " + r.href.toStdString());
}

TextRun plain(const QString& text)
{
    return TextRun{text, false, false, false, 12, QString()};
}

std::vector<TextRun> runsOf(const QByteArray& rtf)
{
    QTextDocument document;
    RichText::read(rtf, &document);
    std::vector<TextRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A newline run is inserted between blocks, never before the first, matching how
        // toPlainText joins blocks.
        if (block != document.begin())
            runs.push_back(plain(QStringLiteral("\n")));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // Bold counts only when the weight is exactly QFont::Bold; any other weight compares
            // as not bold.
            runs.push_back({fragment.text(), f.fontWeight() == QFont::Bold, f.fontItalic(), f.fontUnderline(),
                            f.fontPointSize(), f.anchorHref()});
        }
    }
    return runs;
}


QString textOf(const QByteArray& rtf)
{
    QTextDocument document;
    RichText::read(rtf, &document);
    return document.toPlainText();
}

TEST(RichTextTest, ReadsTheTextOfEachCase)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"paragraphs", "{\\rtf1\\ansi First\\par Second\\par}", QStringLiteral("First\nSecond\n")},
        {"line break and tab", "{\\rtf1 a\\line b\\tab c}", QStringLiteral("a\nb\tc")},
        {"source line ends are no text", "{\\rtf1 one\r\ntwo\\par\r\n}", QStringLiteral("onetwo\n")},
        {"escaped braces and backslash", "{\\rtf1 \\{x\\} \\\\}", QStringLiteral("{x} \\")},
        {"hex escapes in Windows-1252", "{\\rtf1 caf\\'e9 \\'80 \\'93x\\'94}",
         QStringLiteral("caf\u00e9 \u20ac \u201cx\u201d")},
        // Found by fuzzing: a document written in Windows-1252 without
        // escapes showed its quotes as invisible control characters.
        {"unescaped bytes in Windows-1252", "{\\rtf1 caf\xe9 \x80 \x93x\x94}",
         QStringLiteral("caf\u00e9 \u20ac \u201cx\u201d")},
        {"unicode with its fallback skipped", "{\\rtf1 a\\u8217?b \\u-3913?c}", QStringLiteral("a\u2019b \uf0b7c")},
        {"unicode with two fallback characters", "{\\rtf1\\uc2 x\\u233\\'65\\'65y}", QStringLiteral("x\u00e9y")},
        {"no fallback", "{\\rtf1\\uc0 \\u233 z}", QStringLiteral("\u00e9z")},
        {"named characters", "{\\rtf1 \\bullet\\emdash\\lquote q\\rquote}", QStringLiteral("\u2022\u2014\u2018q\u2019")},
        {"font and colour tables skipped",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue255;}Text}",
         QStringLiteral("Text")},
        {"starred destinations skipped", "{\\rtf1{\\*\\generator Writer 1.0;}{\\*\\unknown stuff}Body}",
         QStringLiteral("Body")},
        {"info and stylesheet skipped", "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}Body}",
         QStringLiteral("Body")},
        {"unknown control words ignored", "{\\rtf1\\sa200\\sl276\\slmult1 Text}", QStringLiteral("Text")},
        {"truncated", "{\\rtf1 Half a sent", QStringLiteral("Half a sent")},
        {"truncated inside an escape", "{\\rtf1 ab\\'e", QStringLiteral("ab")},
        {"truncated after a backslash", "{\\rtf1 ab\\", QStringLiteral("ab")},
        {"stray closing braces", "{\\rtf1 a}} b}}}", QStringLiteral("a b")},
        {"unclosed groups", "{\\rtf1 a{\\b b{\\i c", QStringLiteral("abc")},
        {"not RTF at all", "plain words", QStringLiteral("plain words")},
        {"empty", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textOf(c.rtf), c.text);
    }
}

TEST(RichTextTest, FormatsGoOnAndOffAndEndWithTheirGroup)
{
    // Each format word holds until it is switched off or its group ends, so "g" is bold and "h"
    // plain again. \fs32 counts half points, giving 16 points for "i", and \plain resets
    // everything, so "j" is back to 12.
    const auto runs = runsOf("{\\rtf1 a\\b b\\i c\\b0 d\\i0\\ul e\\ulnone f{\\b g}h\\fs32 i\\plain j}");
    TextRun b{QStringLiteral("b"), true, false, false, 12, QString()};
    TextRun c{QStringLiteral("c"), true, true, false, 12, QString()};
    TextRun d{QStringLiteral("d"), false, true, false, 12, QString()};
    TextRun e{QStringLiteral("e"), false, false, true, 12, QString()};
    TextRun g{QStringLiteral("g"), true, false, false, 12, QString()};
    TextRun i{QStringLiteral("i"), false, false, false, 16, QString()};
    const std::vector<TextRun> expected{plain(QStringLiteral("a")), b, c, d, e, plain(QStringLiteral("f")), g,
                                    plain(QStringLiteral("h")), i, plain(QStringLiteral("j"))};
    EXPECT_EQ(runs, expected);
}

TEST(RichTextTest, AHyperlinkFieldShowsItsResultAsALink)
{
    const auto runs = runsOf("{\\rtf1 See {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a b\"}}"
                             "{\\fldrslt{\\ul the page}}} now.}");
    TextRun link{QStringLiteral("the page"), false, false, true, 12, QStringLiteral("https://example.org/a b")};
    const std::vector<TextRun> expected{plain(QStringLiteral("See ")), link, plain(QStringLiteral(" now."))};
    EXPECT_EQ(runs, expected);

    // A field that is no hyperlink shows its result as plain text.
    EXPECT_EQ(textOf("{\\rtf1{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}"), QStringLiteral("3"));
}

TEST(RichTextTest, CentredParagraphsEndWithPard)
{
    QTextDocument document;
    // \qc centres the first paragraph; \pard resets the paragraph format, so the second is
    // left-aligned again.
    RichText::read("{\\rtf1\\qc Title\\par\\pard Body\\par}", &document);
    // The mask keeps only the horizontal bits, since the stored alignment may carry vertical flags
    // as well.
    EXPECT_EQ(document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(document.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(RichTextTest, AFileThatCannotBeReadIsAnErrorAndLeavesTheDocument)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("before"));
    try {
        RichText::loadFile(QStringLiteral("/nonexistent/URLcaveats.rtf"), &document);
        FAIL() << "no error";
    } catch (const CorvaneError& e) {
        // The error names the path exactly as it was passed.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file /nonexistent/URLcaveats.rtf"));
    }
    // The document still holds its old text, so a load that fails to open must not clear it first.
    EXPECT_EQ(document.toPlainText(), QStringLiteral("before"));
}

TEST(RichTextTest, TheShippedHelpDocumentsReadWholeWithTheirLinks)
{
    // The shipped documents are found through CORVANE_SOURCE_DIR in the environment.
    const QString data = qEnvironmentVariable("CORVANE_SOURCE_DIR") + QStringLiteral("/data/");
    for (const char* name : {"URLBrowseHelp.rtf", "URLcaveats.rtf", "CorvaneUtilitiesDoc.rtf"}) {
        SCOPED_TRACE(name);
        QTextDocument document;
        RichText::loadFile(data + QString::fromLatin1(name), &document);
        const QString text = document.toPlainText();
        EXPECT_GT(text.size(), 500);
        // A backslash or brace in the text would mean a control word or group was shown instead of
        // parsed.
        EXPECT_FALSE(text.contains(QLatin1Char('\\'))) << "no control word shows as text";
        EXPECT_FALSE(text.contains(QLatin1Char('{')));
    }
    QTextDocument guide;
    RichText::loadFile(data + QStringLiteral("URLBrowseHelp.rtf"), &guide);
    // The link target stays the relative name written in the document.
    EXPECT_TRUE(guide.toHtml().contains(QStringLiteral("href=\"support.html\"")));
}

} // namespace
