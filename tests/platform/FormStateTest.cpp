/*
 * Tests FormState, which saves a window's values to an IniFile and restores them through getter
 * and setter callbacks. Values are registered with addText, addLines and addChecked. restore reads
 * each stored value and calls its setter, and save writes what the getters return. saveIfUnsaved
 * writes only if no save happened since restore. Plain values sit in the form's section, while
 * each list has a section of its own, named form.key, holding a Count and ItemN entries.
 */
#include "platform/FormState.h"
#include "support/TempRepository.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::TempRepository;

namespace {

// A window's kept values as plain members, with counters standing for the
// side effects of their setters.
struct Values {
    QString text = QStringLiteral("designed");
    bool checked = true;
    QStringList lines;
    int checkedSets = 0;
    int textSets = 0;
};

struct Fixture {
    TempRepository repo;
    IniFile ini{repo.settings() + QStringLiteral("/t.ini"), repo.settings()};
    Values v;
    // Declared after ini and v, which it uses, so the members are built in that order. Each getter
    // and setter captures this, so a Fixture must stay where it was built.
    FormState state{ini, QStringLiteral("TfmTest")};

    Fixture()
    {
        state.addText(QStringLiteral("fldText.Text"), [this] { return v.text; },
                      [this](const QString& t) { v.text = t; ++v.textSets; });
        state.addLines(QStringLiteral("memLines.Lines"), [this] { return v.lines; },
                       [this](const QStringList& l) { v.lines = l; });
        state.addChecked(QStringLiteral("cbBox.Checked"), [this] { return v.checked; },
                         [this](bool c) { v.checked = c; ++v.checkedSets; });
    }
    void put(const QString& section, const QString& key, const QString& value)
    {
        ini.writeString(section, key, value);
    }
};

TEST(FormState, NothingStoredKeepsTheDesignedValues)
{
    Fixture f;
    f.state.restore();
    EXPECT_EQ(f.v.text, QStringLiteral("designed"));
    EXPECT_TRUE(f.v.checked);
    EXPECT_TRUE(f.v.lines.isEmpty());
}

// Only true or false, in any case and with spaces around, is taken. Any other stored text leaves
// the designed value, as the rows with designed true and designed false show.
TEST(FormState, CheckBoxValuesTakeOnlyTrueOrFalse)
{
    const struct {
        const char* stored;
        bool designed;
        bool expected;
    } cases[] = {
        {"True", false, true},   {"false", true, false}, {"  TRUE  ", false, true},
        {"1", false, false},     {"yes", true, true},    {"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Fixture f;
        f.v.checked = c.designed;
        f.put(QStringLiteral("TfmTest"), QStringLiteral("cbBox.Checked"), QString::fromLatin1(c.stored));
        f.state.restore();
        EXPECT_EQ(f.v.checked, c.expected);
    }
}

TEST(FormState, TextComesBackTrimmedAndListsByCount)
{
    Fixture f;
    f.put(QStringLiteral("TfmTest"), QStringLiteral("fldText.Text"), QStringLiteral("\t  spaced value \t"));
    // Count is trimmed before it is read, and items at or past it are ignored. A count of zero,
    // one that is not a number, or a negative one leaves the designed list.
    f.put(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Count"), QStringLiteral(" 2 "));
    f.put(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Item0"), QStringLiteral("price"));
    f.put(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Item1"), QStringLiteral("big sale"));
    f.put(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Item2"), QStringLiteral("beyond count"));
    f.state.restore();
    EXPECT_EQ(f.v.text, QStringLiteral("spaced value"));
    EXPECT_EQ(f.v.lines, (QStringList{QStringLiteral("price"), QStringLiteral("big sale")}));

    for (const char* count : {"0", "abc", "-3"}) {
        SCOPED_TRACE(count);
        Fixture g;
        g.v.lines = {QStringLiteral("designed line")};
        g.put(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Count"), QString::fromLatin1(count));
        g.put(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Item0"), QStringLiteral("x"));
        g.state.restore();
        EXPECT_EQ(g.v.lines, QStringList{QStringLiteral("designed line")});
    }
}

TEST(FormState, SaveWritesEachValueAndAnEmptyListLeavesNoSection)
{
    Fixture f;
    f.state.restore();
    // Text is trimmed on save, a cleared check box is written as False, and the list's Count is
    // its number of lines.
    f.v.text = QStringLiteral("  3600000 ");
    f.v.checked = false;
    f.v.lines = {QStringLiteral("price"), QStringLiteral(" sale ")};
    f.state.save();
    EXPECT_EQ(f.ini.readString(QStringLiteral("TfmTest"), QStringLiteral("fldText.Text"), {}), QStringLiteral("3600000"));
    EXPECT_EQ(f.ini.readString(QStringLiteral("TfmTest"), QStringLiteral("cbBox.Checked"), {}), QStringLiteral("False"));
    EXPECT_EQ(f.ini.readString(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Count"), {}), QStringLiteral("2"));

    // The user emptied the list: its section goes, and a restart shows the
    // designed (empty) list rather than a stored empty one.
    f.v.lines.clear();
    f.v.text.clear();
    f.state.save();
    // An empty list removes its section, so Count reads back as the default. An empty text is
    // still written, so its key reads empty rather than as the default.
    EXPECT_EQ(f.ini.readString(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Count"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(f.ini.readString(QStringLiteral("TfmTest"), QStringLiteral("fldText.Text"), QStringLiteral("none")),
              QString()) << "an empty text value is still written";
}

TEST(FormState, ListItemsAreKeptAsWritten)
{
    Fixture f;
    f.state.restore();
    // Items with spaces around them, and one of spaces only, are saved untrimmed and come back
    // equal, unlike text values.
    f.v.lines = {QStringLiteral(" art"), QStringLiteral("sale "), QStringLiteral("  "), QStringLiteral("price")};
    f.state.save();
    EXPECT_EQ(f.ini.readString(QStringLiteral("TfmTest.memLines.Lines"), QStringLiteral("Item3"), {}),
              QStringLiteral("price"));

    Fixture restart;
    // A second fixture with its own repository gets a copy of the first one's file, which stands
    // for the program being started again.
    test::writeFile(restart.ini.path(), test::readFile(f.ini.path()));
    restart.state.restore();
    EXPECT_EQ(restart.v.lines, f.v.lines);
}

// The count is only an upper bound. restore takes the items that exist under Item followed by a
// plain index below the count, in index order. It matches the name in any case and takes the first
// of duplicate keys.
TEST(FormState, AListTakesOnlyTheItemsItsSectionHolds)
{
    const struct {
        const char* name;
        QByteArray section;
        QStringList lines;
    } cases[] = {
        {"a count of two thousand million", "Count=2000000000\nItem0=price\nItem1=sale\n",
         {QStringLiteral("price"), QStringLiteral("sale")}},
        {"items beyond the count", "Count=1\nItem0=price\nItem1=sale\n", {QStringLiteral("price")}},
        {"a missing item in between, items out of order",
         "Count=4\nItem3=last\nItem0=first\n", {QStringLiteral("first"), QStringLiteral("last")}},
        {"names that are no item", "Count=3\nItem01=padded\nItem-1=negative\nItemX=x\nitem2=any case\n",
         {QStringLiteral("any case")}},
        {"the first of two copies of a key", "Count=2\nItem0=first\nItem0=second\n", {QStringLiteral("first")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.v.lines = {QStringLiteral("designed")};
        test::writeFile(f.ini.path(), "[TfmTest.memLines.Lines]\n" + c.section);
        f.state.restore();
        EXPECT_EQ(f.v.lines, c.lines);
    }
}

TEST(FormState, SavesOnceAtDestructionUnlessSavedSince)
{
    Fixture f;
    f.state.restore();
    EXPECT_FALSE(f.state.savedSinceRestore());
    // The first call saves. The second, after the text changed, writes nothing, so the stored text
    // is still the designed one.
    f.state.saveIfUnsaved();
    f.v.text = QStringLiteral("changed after the save");
    f.state.saveIfUnsaved();
    EXPECT_EQ(f.ini.readString(QStringLiteral("TfmTest"), QStringLiteral("fldText.Text"), {}), QStringLiteral("designed"));
}

TEST(FormState, AValueThatCannotBeSetIsSkippedSilently)
{
    Fixture f;
    // A separate FormState on the same file, whose first setter throws before the second value is
    // reached.
    FormState state(f.ini, QStringLiteral("TfmTest"));
    bool secondRestored = false;
    state.addText(QStringLiteral("a.Text"), [] { return QString(); },
                  [](const QString&) { throw std::runtime_error("cannot set"); });
    state.addText(QStringLiteral("b.Text"), [] { return QStringLiteral("b"); },
                  [&](const QString&) { secondRestored = true; });
    EXPECT_NO_THROW(state.restore());
    EXPECT_TRUE(secondRestored);
}

// Only a string that is wholly an integer converts. Trailing letters or an empty string give 0.
TEST(FormState, WholeNumbers)
{
    EXPECT_EQ(FormState::toWholeNumber(QStringLiteral("42")), 42);
    EXPECT_EQ(FormState::toWholeNumber(QStringLiteral("-7")), -7);
    EXPECT_EQ(FormState::toWholeNumber(QStringLiteral("12abc")), 0);
    EXPECT_EQ(FormState::toWholeNumber(QString()), 0);
}

} // namespace
