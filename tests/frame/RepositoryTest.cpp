/*
 * Checks the repository's string helpers. PageName takes the text between an address's first two
 * dots, and PageFileName adds a bracketed number and ".htm". SnapshotEntry formats a change-list
 * entry, and StoredEntry cuts it to 240 bytes without splitting a multi-byte character.
 * EntryFileName reads the file name back from the front of an entry. An entry cut by StoredEntry
 * must still give its whole file name, so the cut must never reach the "name *" prefix.
 */
#include "frame/Repository.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

TEST(PageName, TakesTheTextBetweenTheFirstTwoDots)
{
    const struct {
        const char* address;
        const char* pageName;
    } cases[] = {
        {"http://www.example.com/news", "example"},
        {"www.example.com", "example"},
        {"http://news.bbc.co.uk/", "bbc"},
        {"http://example.com/", ""},             // a single dot: nothing after it holds a second
        {"http://localhost:8080/page", ""},      // no dot at all
        {"localhost", ""},
        {"http://example.com/a.html", "com/a"},  // path characters are used as they stand
        {"http://www..example.com", ""},         // two dots in a row: the text between is empty
        {"", ""},
        {".x.", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(PageName(c.address), c.pageName);
    }
    // PageName gives "example", and the number goes in brackets before ".htm". An empty page name
    // leaves only "[3].htm".
    EXPECT_EQ(PageFileName("http://www.example.com/", 12), "example[12].htm");
    EXPECT_EQ(PageFileName("http://example.com/", 3), "[3].htm");
}

TEST(SnapshotEntry, ShapesWithAndWithoutPointsOfInterest)
{
    // Found words replace the tags inside the brackets and add a "]" after the time. Tags are
    // passed with their leading blank and kept as given.
    const struct {
        const char* name;
        const char* found;
        const char* tags;
        const char* entry;
    } cases[] = {
        {"plain", "", "", "example[7].htm *10:11:12,14/03/2026"},
        {"tag words", "", " holiday plans", "example[7].htm *10:11:12,14/03/2026 ( holiday plans)"},
        {"found words", "price sale", "", "example[7].htm *10:11:12],14/03/2026 (price sale)"},
        {"found words win over tags", "price", " tags", "example[7].htm *10:11:12],14/03/2026 (price)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnapshotEntry("example[7].htm", "10:11:12", "14/03/2026", c.found, c.tags), c.entry);
    }
}

TEST(SnapshotEntry, IsWholeAndOnlyItsStoredFormIsCutAt240BytesNeverSplittingACharacter)
{
    const std::string name = "example[123].htm";
    const std::string longWords(400, 'w');
    const std::string entry = SnapshotEntry(name, "10:11:12", "14/03/2026", "", " " + longWords);
    EXPECT_EQ(entry, name + " *10:11:12,14/03/2026 ( " + longWords + ")") << "the change list shows it whole";
    const std::string stored = StoredEntry(entry);
    EXPECT_EQ(stored, entry.substr(0, 240));
    EXPECT_EQ(EntryFileName(stored), name) << "the file name at the start stays whole";

    // "é" is two bytes: put one across the 240th byte.
    const std::string prefix = name + " *10:11:12,14/03/2026 ( ";
    // The name is 16 bytes and the text up to and including "( " is 40, so 240 - 40 - 1 = 199
    // letters fill bytes 40 to 238. The two-byte character then takes bytes 239 and 240,
    // straddling the cut, so it is dropped whole and 239 bytes remain.
    std::string tags = " " + std::string(240 - prefix.size() - 1, 'a') + "\xC3\xA9" + "tail";
    const std::string cut = StoredEntry(SnapshotEntry(name, "10:11:12", "14/03/2026", "", tags));
    EXPECT_EQ(cut.size(), 239u);
    EXPECT_EQ(cut.back(), 'a');
    // 239 letters plus a 3-byte sequence: keeping 240 bytes would leave one lead byte, so the cut
    // falls back to 239.
    EXPECT_EQ(StoredEntry(std::string(239, 'a') + "\xE2\x82\xAC"), std::string(239, 'a')) << "a 3-byte sign";
    // 238 + 2 = 240 exactly, so the two-byte character fits and only "x" is dropped.
    EXPECT_EQ(StoredEntry(std::string(238, 'a') + "\xC3\xA9" + "x"), std::string(238, 'a') + "\xC3\xA9");
}

TEST(EntryFileName, IsTheTextBeforeTheFirstBlankStar)
{
    // Only the first " *" pair counts. A star without a blank before it, as in "a*b", is no
    // separator. An empty text before " *" gives an empty name.
    EXPECT_EQ(EntryFileName("example[2].htm *10:00:00,01/01/2026"), "example[2].htm");
    EXPECT_EQ(EntryFileName("a *b *c"), "a");
    EXPECT_EQ(EntryFileName("no star here"), "") << "an entry without the pair names no file";
    EXPECT_EQ(EntryFileName("a*b"), "");
    EXPECT_EQ(EntryFileName(" *10:00:00"), "");
    EXPECT_EQ(EntryFileName(""), "");
}

} // namespace
