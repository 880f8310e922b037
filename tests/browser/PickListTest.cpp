#include "browser/PickList.h"

#include <QTest>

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

} // namespace
