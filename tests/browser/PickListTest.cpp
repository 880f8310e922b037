#include "browser/PickList.h"

#include <QTest>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

TEST(PickList, KeepsEntriesInOrderWithoutRegardToCaseHoweverTheyArrive)
{
    const QStringList expected{QStringLiteral("A[3].htm *x"), QStringLiteral("a[3].htm *x"), QStringLiteral("b[1].htm *x"),
                               QStringLiteral("B[2].htm *x"), QStringLiteral("c *x"), QStringLiteral("Zeta[9].htm *x")};
    const QStringList shuffled{expected[4], expected[3], expected[5], expected[1], expected[2], expected[0]};

    PickList filled;
    filled.setLines(shuffled);
    EXPECT_EQ(filled.lines(), expected);

    PickList added;
    for (const QString& line : shuffled)
        added.addLine(line);
    EXPECT_EQ(added.lines(), expected);

    added.setLines({QStringLiteral("only")});
    EXPECT_EQ(added.lines(), QStringList{QStringLiteral("only")}) << "setLines replaces every entry";
}

TEST(PickList, FillingSortsAsTheEntriesCompareAndEveryChangeCounts)
{
    // Many entries that differ only in case or in their tails, in a seeded
    // shuffle: the sort by keys made once must give the order the entries'
    // own comparison gives.
    QStringList lines;
    for (int i = 0; i < 300; ++i) {
        const QString name = QString::number(i % 17) + (i % 3 ? QStringLiteral("[Abc") : QStringLiteral("[aBC"));
        lines << name + QStringLiteral("].htm *") + QString::number(i % 5);
    }
    std::mt19937 random(20260314);
    std::shuffle(lines.begin(), lines.end(), random);
    QStringList expected = lines;
    std::stable_sort(expected.begin(), expected.end(), &PickList::lessThan);

    PickList list;
    const quint64 empty = list.revision();
    list.setLines(lines);
    EXPECT_EQ(list.lines(), expected);
    const quint64 filled = list.revision();
    EXPECT_NE(filled, empty);

    // Each change of the entries moves the revision on, whoever makes it.
    list.addLine(QStringLiteral("5[x].htm *1"));
    EXPECT_NE(list.revision(), filled);
    const quint64 added = list.revision();
    list.item(0)->setSelected(true);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_NE(list.revision(), added);
    const quint64 deleted = list.revision();
    list.clear();
    EXPECT_NE(list.revision(), deleted);
}

TEST(PickList, DeleteRemovesTheSelectedEntryOnly)
{
    PickList list;
    list.setLines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.count(), 3) << "nothing is selected";

    list.item(1)->setSelected(true);
    EXPECT_EQ(list.selectedLine(), QStringLiteral("b"));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.lines(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(SearchWords, OnlyTheBlankSeparatesAndEachWordCountsOnce)
{
    struct Case {
        const char* text;
        QStringList words;
    };
    const Case cases[] = {
        {"", {}},
        {"    ", {}},
        {"news", {QStringLiteral("news")}},
        {"  News   WEATHER  ", {QStringLiteral("news"), QStringLiteral("weather")}},
        {"news NEWS News", {QStringLiteral("news")}},
        {"a[12].htm 09:15", {QStringLiteral("a[12].htm"), QStringLiteral("09:15")}},
        {"x\ty", {QStringLiteral("x\ty")}},
        // A word that begins below the blank never ends at a blank: it swallows
        // the rest and never counts.
        {"\tx y", {}},
        {"ÄRGER über", {QStringLiteral("Ärger"), QStringLiteral("über")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SearchWords(QString::fromUtf8(c.text)), c.words);
    }
}

// Found entries come back lower-cased (A to Z), each once: with All those
// holding every word in the list's order, with Any those holding the first
// word, then those holding the second that were not found yet.
TEST(FindEntries, KeepsOrderAndCaseRulesOfAllAndAny)
{
    const QStringList entries{QStringLiteral("B[1].htm * rain news"), QStringLiteral("a[2].htm * sun"),
                              QStringLiteral("b[1].htm * RAIN NEWS"), QStringLiteral("c[3].htm * News"),
                              QStringLiteral("d[4].htm * rain"), QStringLiteral("Ärger[5].htm * news")};
    struct Case {
        const char* name;
        QStringList words;
        bool all;
        QStringList found;
    };
    const Case cases[] = {
        {"all, no words: unchanged", {}, true, entries},
        {"any, no words: none", {}, false, {}},
        {"all, two words",
         {QStringLiteral("news"), QStringLiteral("rain")},
         true,
         {QStringLiteral("b[1].htm * rain news")}},
        {"any, two words: the first word's finds first",
         {QStringLiteral("news"), QStringLiteral("rain")},
         false,
         {QStringLiteral("b[1].htm * rain news"), QStringLiteral("c[3].htm * news"),
          QStringLiteral("Ärger[5].htm * news"), QStringLiteral("d[4].htm * rain")}},
        {"all, a word found nowhere", {QStringLiteral("news"), QStringLiteral("snow")}, true, {}},
        {"any, one word", {QStringLiteral("sun")}, false, {QStringLiteral("a[2].htm * sun")}},
        {"only A to Z are folded", {QStringLiteral("ärger")}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindEntries(entries, c.words, c.all), c.found);
    }
}

} // namespace
