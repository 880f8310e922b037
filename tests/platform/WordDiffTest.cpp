#include "platform/WordDiff.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <random>

namespace corvane {
namespace {

// The pieces written the way word-diff tools print them: [-removed-] and
// {+added+}, so that a table row reads as the window would show it.
QString marked(const WordDiff& diff)
{
    QString text;
    for (const DiffPiece& piece : diff.pieces) {
        switch (piece.kind) {
        case DiffPiece::Kind::Same:
            text += piece.text;
            break;
        case DiffPiece::Kind::Removed:
            text += QStringLiteral("[-") + piece.text + QStringLiteral("-]");
            break;
        case DiffPiece::Kind::Added:
            text += QStringLiteral("{+") + piece.text + QStringLiteral("+}");
            break;
        }
    }
    return text;
}

struct DiffCase {
    const char* name;
    const char* older;
    const char* newer;
    const char* shown;
    int removed;
    int added;
};

TEST(WordDiffTest, ShowsRemovedAndAddedWordsInTheRunningText)
{
    const DiffCase cases[] = {
        {"same text", "one two three", "one two three", "one two three", 0, 0},
        {"word added", "the cat sat", "the black cat sat", "the {+black+} cat sat", 0, 1},
        {"word removed", "the black cat sat", "the cat sat", "the [-black-] cat sat", 1, 0},
        {"price replaced at the same length", "price 24.99 today", "price 29.99 today",
         "price [-24.99-] {+29.99+} today", 1, 1},
        {"several words replaced", "a b c d", "a x y z d", "a [-b c-] {+x y z+} d", 2, 3},
        {"first word removed", "x y z", "y z", "[-x-] y z", 1, 0},
        {"last word added", "x y", "x y z", "x y {+z+}", 0, 1},
        {"from nothing", "", "fresh page", "{+fresh page+}", 0, 2},
        {"to nothing", "old page", "", "[-old page-]", 2, 0},
        {"both empty", "", "", "", 0, 0},
        {"only blanks and line breaks differ", "  a   b\r\n\tc  ", "a b\nc", "a b\nc", 0, 0},
        {"paragraphs kept around a change", "Title\n\nFirst line\nsecond", "Title\n\nFirst row\nsecond",
         "Title\n\nFirst [-line-] {+row+}\nsecond", 1, 1},
        {"repeated words", "the cat and the dog", "the dog", "the [-cat and the-] dog", 3, 0},
        {"punctuation belongs to its word", "Price: 10.", "Price: 10!", "Price: [-10.-] {+10!+}", 1, 1},
        {"changes in two places", "a b c d e f g", "a B c d e F g", "a [-b-] {+B+} c d e [-f-] {+F+} g", 2, 2},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WordDiff diff = DiffWords(QString::fromUtf8(c.older), QString::fromUtf8(c.newer));
        EXPECT_EQ(marked(diff), QString::fromUtf8(c.shown));
        EXPECT_EQ(diff.removedWords, c.removed);
        EXPECT_EQ(diff.addedWords, c.added);
        EXPECT_EQ(diff.unchanged(), c.removed == 0 && c.added == 0);
        for (std::size_t i = 1; i < diff.pieces.size(); ++i)
            EXPECT_NE(diff.pieces[i - 1].kind, diff.pieces[i].kind) << "neighbours of one kind at " << i;
    }
}

// The words of a text, whatever stands between them.
QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words of one side read back from the pieces: Same and Removed give the
// older text, Same and Added the newer one.
QStringList side(const WordDiff& diff, DiffPiece::Kind changed)
{
    QString text;
    for (const DiffPiece& piece : diff.pieces) {
        if (piece.kind == DiffPiece::Kind::Same || piece.kind == changed)
            text += QLatin1Char(' ') + piece.text + QLatin1Char(' ');
    }
    return wordsOf(text);
}

QString randomText(std::mt19937& rng, int words, int vocabulary)
{
    static const char* gaps[] = {" ", " ", " ", "\n", "\n\n", "  "};
    QString text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += QString::fromLatin1(gaps[rng() % 6]);
        text += QStringLiteral("w%1").arg(rng() % unsigned(vocabulary));
    }
    return text;
}

// Random edits of random texts: whatever the script, each side must come
// back word for word from the pieces, and the counts must match what the
// pieces hold. The large rows are beyond the point where dtl restarts its
// search on what is left (more than two million path points).
TEST(WordDiffTest, BothTextsComeBackFromThePieces)
{
    struct Size {
        const char* name;
        int rounds;
        int words;
        int vocabulary;
    };
    const Size sizes[] = {
        {"small texts, many repeats", 300, 30, 5},
        {"medium texts", 60, 400, 50},
        {"long texts, compared window by window", 4, 5000, 300},
        {"large unrelated texts", 1, 6000, 100000},
    };
    std::mt19937 rng(16);
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        int sameWords = 0;
        for (int round = 0; round < size.rounds; ++round) {
            const QString older = randomText(rng, int(rng() % unsigned(size.words + 1)), size.vocabulary);
            QString newer;
            if (size.vocabulary > size.words) {
                newer = randomText(rng, size.words, size.vocabulary);
            } else {
                // An edited copy: words dropped, replaced and inserted.
                QStringList words = wordsOf(older);
                for (int edit = int(rng() % 8); edit > 0 && !words.isEmpty(); --edit) {
                    const auto at = qsizetype(rng() % unsigned(words.size()));
                    switch (rng() % 3) {
                    case 0:
                        words.removeAt(at);
                        break;
                    case 1:
                        words[at] = QStringLiteral("new%1").arg(rng() % 9);
                        break;
                    default:
                        words.insert(at, QStringLiteral("ins%1").arg(rng() % 9));
                    }
                }
                newer = words.join(QLatin1Char(' '));
            }
            const WordDiff diff = DiffWords(older, newer);
            ASSERT_EQ(side(diff, DiffPiece::Kind::Removed), wordsOf(older)) << round;
            ASSERT_EQ(side(diff, DiffPiece::Kind::Added), wordsOf(newer)) << round;
            int removed = 0;
            int added = 0;
            for (const DiffPiece& piece : diff.pieces) {
                const qsizetype n = wordsOf(piece.text).size();
                if (piece.kind == DiffPiece::Kind::Removed)
                    removed += int(n);
                else if (piece.kind == DiffPiece::Kind::Added)
                    added += int(n);
                else
                    sameWords += int(n);
            }
            EXPECT_EQ(diff.removedWords, removed) << round;
            EXPECT_EQ(diff.addedWords, added) << round;
        }
        // The comparison is not trivial: edited copies share most words.
        if (size.vocabulary <= size.words) {
            EXPECT_GT(sameWords, 0);
        }
    }
}

// However long the text and however it is cut into lines, a replaced word
// costs one removal and one addition, never the rewriting of what is
// around it (the long texts are compared window by window).
TEST(WordDiffTest, ScatteredReplacementsAreOneChangeEach)
{
    struct Case {
        const char* name;
        int words;
        int every;       // one word in this many is replaced
        int lineLength;  // words per line; 0: one line
    };
    const Case cases[] = {
        {"one word in a long line", 20000, 20000, 0},
        {"one word in 100 of a long line", 20000, 100, 0},
        {"one word in 7 of a long line", 20000, 7, 0},
        {"one word in 50, lines of 40 words", 20000, 50, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList older;
        QStringList newer;
        int replaced = 0;
        for (int i = 0; i < c.words; ++i) {
            const QString gap = i == 0 ? QString()
                                : c.lineLength > 0 && i % c.lineLength == 0 ? QStringLiteral("\n")
                                                                            : QStringLiteral(" ");
            const QString word = QStringLiteral("word%1").arg(i % 700);
            older << gap + word;
            const bool replace = i % c.every == c.every / 2;
            replaced += replace ? 1 : 0;
            newer << gap + (replace ? QStringLiteral("changed%1").arg(i) : word);
        }
        const WordDiff diff = DiffWords(older.join(QString()), newer.join(QString()));
        EXPECT_EQ(diff.removedWords, replaced);
        EXPECT_EQ(diff.addedWords, replaced);
    }
}

} // namespace
} // namespace corvane
