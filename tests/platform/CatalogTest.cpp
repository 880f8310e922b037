/*
 * Exercises SqliteCatalog, the SQLite store of saved pages, and the helpers around it. Each
 * fixture test gets a new temporary directory and a catalog built on it in SetUp. Tests store
 * records made by MakePageRecord, then read them back by file name, search their indexed text,
 * look up the previous save of an address, replace them or forget them. CatalogQuery is tested on
 * its own for how typed text becomes quoted full-text terms. Other tests damage the database file
 * through the SQLite C API or by overwriting its bytes, and check that open or RepairCatalog sets
 * the file aside under a .damaged name.
 */
#include "platform/Catalog.h"
#include "platform/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

using namespace corvane;

namespace {

// Runs raw SQL on the catalog's file outside SqliteCatalog, to reshape or damage it, and
// sqlite3_open creates the file if it is missing. An ASSERT inside a void helper only returns from
// the helper, so the calling test goes on after a failure.
void exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

QDateTime at(int hour, int minute = 0)
{
    // The seconds field is nonzero, so comparing a stored save time with one made here also checks
    // the seconds.
    return QDateTime(QDate(2026, 12, 12), QTime(hour, minute, 4));
}

PageRecord page(const QString& file, const QString& address, const QDateTime& saved, const std::string& html)
{
    return MakePageRecord(file, address, saved, html);
}

class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        catalog = std::make_unique<SqliteCatalog>(dir.path());
    }

    // The result is sorted because the tests compare it with fixed lists and do not rely on the
    // order search returns.
    QStringList find(const QString& typed)
    {
        QStringList found = catalog->search(typed);
        found.sort();
        return found;
    }

    QTemporaryDir dir;
    std::unique_ptr<SqliteCatalog> catalog;
};

TEST_F(CatalogTest, ASavedPagesRecordHoldsWhatItIs)
{
    const std::string source = "<html><head><title>Caf\xE9 menu</title><script>var secret = 1;</script>"
                               "<style>.x{}</style></head><body><p>Cr\xE8me br\xFBl\xE9" "e</p></body></html>\r\n";
    catalog->store({page(QStringLiteral("menu[2].htm"), QStringLiteral("http://www.menu.example/"), at(13), source)});

    // The lookup uses the upper-case form of a name stored in lower case, and the record keeps the
    // name as stored. Title and text come from the HTML with script and style content left out,
    // and the size and SHA-256 are taken over the raw source bytes.
    const auto record = catalog->pageText(QStringLiteral("MENU[2].HTM"));
    ASSERT_TRUE(record) << "found without regard to case";
    EXPECT_EQ(record->fileName, QStringLiteral("menu[2].htm"));
    EXPECT_EQ(record->address, QStringLiteral("http://www.menu.example/"));
    EXPECT_EQ(record->title, QStringLiteral("Caf\u00E9 menu")) << "windows-1252 bytes decoded";
    EXPECT_EQ(record->text, QStringLiteral("Cr\u00E8me br\u00FBl\u00E9e"));
    EXPECT_EQ(record->saved, at(13));
    EXPECT_EQ(record->sourceSize, qint64(source.size()));
    EXPECT_EQ(record->sha256, QCryptographicHash::hash(QByteArray::fromStdString(source), QCryptographicHash::Sha256));

    // record returns the same entry without its text, and an empty optional for a name never
    // stored.
    const auto withoutText = catalog->record(QStringLiteral("menu[2].htm"));
    ASSERT_TRUE(withoutText);
    EXPECT_TRUE(withoutText->text.isEmpty());
    EXPECT_FALSE(catalog->record(QStringLiteral("other[4].htm")));
}

TEST_F(CatalogTest, SearchFindsWordsPhrasesAndPrefixesWithoutRegardToCaseOrAccents)
{
    catalog->store({
        page(QStringLiteral("a[1].htm"), QStringLiteral("http://www.bakery.example/"), at(9),
             "<title>Crème brûlée</title><p>The quick brown fox jumps over the lazy dog</p>"),
        page(QStringLiteral("b[2].htm"), QStringLiteral("http://news.example.org/today"), at(10),
             "<title>News</title><p>A lazy brown dog sleeps. Quickly, the fox ran.</p>"),
        page(QStringLiteral("c[3].htm"), QString(), at(11),
             "<title>Über uns</title><p>Naïve café; 24.99 EUR</p><script>hidden words</script>"),
    });
    struct Case {
        const char* typed;
        QStringList pages;
    };
    const QStringList a{QStringLiteral("a[1].htm")};
    const QStringList b{QStringLiteral("b[2].htm")};
    const QStringList c{QStringLiteral("c[3].htm")};
    const QStringList ab{QStringLiteral("a[1].htm"), QStringLiteral("b[2].htm")};
    // Every word must occur, and quotes ask for adjacent words in order. A trailing star asks for
    // a prefix. Matching folds case and accents across title, text and address, but never reaches
    // script content.
    for (const Case& k : {
             Case{"fox", ab},
             Case{"fox lazy", ab},
             Case{"fox sleeps", b},                 // every word is required
             Case{"\"brown fox\"", a},              // a phrase keeps its order
             Case{"\"brown dog\"", b},
             Case{"quick", a},                      // a whole word only...
             Case{"quick*", ab},                    // ...unless it is a prefix
             Case{"\"the qui\"*", a},               // a phrase whose last word is a prefix
             Case{"CREME", a},                      // title, case and accent folded
             Case{"brulee", a},
             Case{"uber", c},
             Case{"NAIVE Café", c},
             Case{"24.99", c},                       // split as the text is: "24 99" in order
             Case{"example.org", b},                // the address is indexed
             Case{"bakery", a},
             Case{"hidden", {}},                    // script text is never indexed
             Case{"fox unicorn", {}},
         }) {
        SCOPED_TRACE(k.typed);
        EXPECT_EQ(find(QString::fromUtf8(k.typed)), k.pages);
    }
}

TEST_F(CatalogTest, AnythingTypedIsSafeToSearchFor)
{
    catalog->store({page(QStringLiteral("a[1].htm"), QString(), at(9), "<p>and or not near</p>")});
    // None of these inputs may make search throw: lone quotes, stars, brackets, operator words,
    // and column or prefix syntax of the full-text query language.
    for (const char* typed : {"", "   ", "\"", "\"\"", "*", "***", "(", "a AND", "NOT", "OR )", "NEAR(a b)",
                              "title:x", "^start", "-minus", "{a b}", "'", "\\", "\x01"}) {
        SCOPED_TRACE(typed);
        EXPECT_NO_THROW(catalog->search(QString::fromUtf8(typed)));
    }
    // The stored text holds the words and, or and not, so these finds succeed only if operator
    // words and a leading bracket are searched as plain words.
    EXPECT_EQ(find(QStringLiteral("and OR")), QStringList{QStringLiteral("a[1].htm")})
        << "query words are plain words";
    EXPECT_EQ(find(QStringLiteral("(not")), QStringList{QStringLiteral("a[1].htm")});
}

struct QueryCase {
    const char* name;
    const char* typed;
    const char* query;
};

class CatalogQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(CatalogQueryTest, QuotesEveryTerm)
{
    EXPECT_EQ(CatalogQuery(QString::fromUtf8(GetParam().typed)), QString::fromUtf8(GetParam().query));
}

// Each case gives typed text and the exact query expected. Every word or phrase is put in double
// quotes, and a star becomes its own token after the term it extends. An unclosed quote runs to
// the end, repeated words are dropped, and input without words gives an empty query.
INSTANTIATE_TEST_SUITE_P(
    Typed, CatalogQueryTest,
    ::testing::Values(QueryCase{"Words", "apple  banana", "\"apple\" \"banana\""},
                      QueryCase{"PhraseAndPrefix", "\"red apple\" pie*", "\"red apple\" \"pie\" *"},
                      QueryCase{"PrefixedPhrase", "\"red app\"*", "\"red app\" *"},
                      QueryCase{"UnclosedQuoteRunsToTheEnd", "say \"hello there", "\"say\" \"hello there\""},
                      QueryCase{"QuoteInsideAWordSplitsIt", "a\"b c\"", "\"a\" \"b c\""},
                      QueryCase{"OperatorsAreWords", "NOT x OR y", "\"NOT\" \"x\" \"OR\" \"y\""},
                      QueryCase{"PunctuationOnlyIsNothing", "( ) - *** \"\" ,", ""},
                      QueryCase{"RepeatedWordOnce", "fox fox", "\"fox\""},
                      QueryCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST_F(CatalogTest, PreviousPageIsTheOneSavedLastBeforeOfTheSameAddress)
{
    const QString watched = QStringLiteral("http://shop.example/price");
    catalog->store({
        page(QStringLiteral("shop[4].htm"), watched, at(12), "<p>third 29.99</p>"),
        page(QStringLiteral("shop[2].htm"), watched, at(10), "<p>first 19.99</p>"),
        page(QStringLiteral("other[3].htm"), QStringLiteral("http://other.example/"), at(11), "<p>other</p>"),
        page(QStringLiteral("shop[3].htm"), watched, at(11), "<p>second 24.99</p>"),
        page(QStringLiteral("unknown[9].htm"), QString(), at(13), "<p>no address</p>"),
        page(QStringLiteral("unknown[8].htm"), QString(), at(12), "<p>no address either</p>"),
        // Two saves within one moment follow each other in the order catalogued.
        page(QStringLiteral("shop[6].htm"), watched, at(14), "<p>same moment, first</p>"),
        page(QStringLiteral("shop[7].htm"), watched, at(14), "<p>same moment, second</p>"),
    });
    struct Case {
        const char* page;
        const char* previous; // nullptr: none
        const char* text;
    };
    // The pages were stored out of time order. The expected previous page is the latest earlier
    // save of the same address: shop[4] at 12:00 leads to shop[3] at 11:00, and shop[6] at 14:00
    // to shop[4]. The oldest save, pages without an address and an unknown name have none.
    for (const Case& k : {Case{"shop[4].htm", "shop[3].htm", "second 24.99"},
                          Case{"SHOP[3].HTM", "shop[2].htm", "first 19.99"},
                          Case{"shop[2].htm", nullptr, nullptr},
                          Case{"shop[7].htm", "shop[6].htm", "same moment, first"},
                          Case{"shop[6].htm", "shop[4].htm", "third 29.99"},
                          Case{"other[3].htm", nullptr, nullptr},
                          Case{"unknown[9].htm", nullptr, nullptr},
                          Case{"never[1].htm", nullptr, nullptr}}) {
        SCOPED_TRACE(k.page);
        const auto previous = catalog->previousPage(QString::fromLatin1(k.page));
        if (!k.previous) {
            // The message streamed after EXPECT_FALSE is evaluated only when the check fails, that
            // is when previous holds a value, so the dereference happens only then.
            EXPECT_FALSE(previous) << previous->fileName.toStdString();
            continue;
        }
        ASSERT_TRUE(previous);
        EXPECT_EQ(previous->fileName, QString::fromLatin1(k.previous));
        EXPECT_EQ(previous->text, QString::fromLatin1(k.text));
    }
}

TEST_F(CatalogTest, StoringAPageAgainReplacesItsRecordAndItsIndex)
{
    catalog->store({page(QStringLiteral("p[1].htm"), QString(), at(9), "<p>old words</p>")});
    // Storing the same name in another case replaces the first record, and the name is then listed
    // in its new case.
    catalog->store({page(QStringLiteral("P[1].HTM"), QStringLiteral("http://p.example/"), at(10), "<p>new text</p>")});
    EXPECT_EQ(catalog->fileNames(), QStringList{QStringLiteral("P[1].HTM")});
    EXPECT_TRUE(find(QStringLiteral("old")).isEmpty()) << "the old text left the index";
    EXPECT_EQ(find(QStringLiteral("new")), QStringList{QStringLiteral("P[1].HTM")});

    // The background's store keeps what a save recorded meanwhile.
    catalog->store({page(QStringLiteral("p[1].htm"), QString(), at(8), "<p>stale</p>")}, true);
    // The store flagged true left the record and index of the later save in place, so the address
    // remains and the stale text never becomes searchable.
    EXPECT_EQ(catalog->record(QStringLiteral("p[1].htm"))->address, QStringLiteral("http://p.example/"));
    EXPECT_TRUE(find(QStringLiteral("stale")).isEmpty());

    // Forgetting a list that includes an absent name still removes the present page's record and
    // its index entries.
    catalog->forget({QStringLiteral("p[1].htm"), QStringLiteral("absent[5].htm")});
    EXPECT_TRUE(catalog->fileNames().isEmpty());
    EXPECT_TRUE(find(QStringLiteral("new")).isEmpty()) << "a forgotten page leaves the index";
}

TEST_F(CatalogTest, ADamagedFileIsSetAsideAndTheCatalogStartsAfresh)
{
    const QString path = dir.filePath(SqliteCatalog::FileName);
    struct Damage {
        const char* name;
        QByteArray bytes;
    };
    // Two kinds of damage: bytes that are no database at all, and the 16-byte SQLite header alone.
    for (const Damage& d : {Damage{"NotADatabase", QByteArray(8192, 'x')},
                            Damage{"EmptyHeaderOnly", QByteArray("SQLite format 3\0", 16)}}) {
        SCOPED_TRACE(d.name);
        // The old catalog is released and the directory emptied before each case, so the damaged
        // file is the only one there when the new catalog opens.
        catalog.reset();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(d.bytes);
        file.close();

        catalog = std::make_unique<SqliteCatalog>(dir.path());
        // open reports the damage in its returned note instead of throwing, and the catalog is
        // usable right after, as the store and find show.
        const QString note = catalog->open();
        EXPECT_TRUE(note.contains(QStringLiteral("damaged"))) << note.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".damaged")));
        catalog->store({page(QStringLiteral("a[1].htm"), QString(), at(9), "<p>works again</p>")});
        EXPECT_EQ(find(QStringLiteral("works")), QStringList{QStringLiteral("a[1].htm")});
    }
}

TEST_F(CatalogTest, ATableOfOtherShapeUnderTheNameIsNoCatalog)
{
    // A database whose "pages" table lacks the catalog's columns.
    exec(dir.filePath(SqliteCatalog::FileName), "CREATE TABLE pages(x)");
    // A pages table of the wrong columns counts as damage too, and store must not throw
    // afterwards.
    const QString note = catalog->open();
    EXPECT_TRUE(note.contains(QStringLiteral("damaged"))) << note.toStdString();
    EXPECT_NO_THROW(catalog->store({page(QStringLiteral("a[1].htm"), QString(), at(9), "<p>x</p>")}));
}

TEST_F(CatalogTest, RepairRebuildsALostIndexAndSetsADamagedFileAside)
{
    catalog->store({page(QStringLiteral("a[1].htm"), QString(), at(9), "<p>searchable words</p>")});
    catalog.reset();
    const QString path = dir.filePath(SqliteCatalog::FileName);
    // The index's own rows gone, the records kept.
    exec(path, "DELETE FROM pages_text_data WHERE id > 10");

    // With only index rows lost, RepairCatalog rebuilds the index in place, returns no report and
    // makes no .damaged copy. A fresh catalog then finds the page again.
    EXPECT_FALSE(RepairCatalog(path)) << "a lost index is no damage of the file: it is made again";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged")));
    catalog = std::make_unique<SqliteCatalog>(dir.path());
    EXPECT_EQ(find(QStringLiteral("searchable")), QStringList{QStringLiteral("a[1].htm")});

    // The running program holds its catalog: the repair refuses at once.
    EXPECT_THROW(RepairCatalog(path), CorvaneError);
    // The catalog is released so that the next repair is not refused, as it was while the catalog
    // was open.
    catalog.reset();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'z'));
    file.close();
    // For a file of unreadable bytes the repair returns a report with the backup path and no rows
    // copied, and it removes the catalog file itself.
    const auto setAside = RepairCatalog(path);
    ASSERT_TRUE(setAside);
    EXPECT_EQ(setAside->backupPath, path + QStringLiteral(".damaged"));
    EXPECT_EQ(setAside->rowsCopied, 0);
    EXPECT_FALSE(QFileInfo::exists(path)) << "the program makes a new one at its next start";
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".damaged")));
}

} // namespace
