// A page file and its complete copy (the page as the browser showed it, in
// an MHTML file of the same name) go into the archive together, leave the page
// folder together or not at all, and come back together. An archive made
// before complete copies existed still brings its pages back.

#include "ArchivingFixture.h"

#include "platform/Error.h"
#include "support/ZipBuilder.h"

using test::ZipEntry;
using test::writeZip;

namespace {

class CompleteCopyArchivingTest : public ArchivingTest {
protected:
    void extractNamed(const QString& name)
    {
        archiving->fldExtractTargetFile = name;
        archiving->ExtractNamedFile(nullptr);
    }
    void clearPageFolderOf(const QString& stem)
    {
        for (const QString& name : pageFolder()) {
            if (name.startsWith(stem))
                QFile::remove(page(name));
        }
    }
    void exitStep()
    {
        archiving->btnLoadArchiveClick(nullptr);
        archiving->btnEmptyRepositoryClick(nullptr);
    }
};

TEST_F(CompleteCopyArchivingTest, ArchivingTakesBothAndEmptyingDeletesBoth)
{
    writePage(QStringLiteral("a[1].htm"), "page one");
    writePage(QStringLiteral("a[1].mhtml"), "copy one");
    writePage(QStringLiteral("b[2].htm"), "page two, no copy");
    writePage(QStringLiteral(".copy-unfinished.part"), "a copy the browser never finished");

    exitStep();

    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a[1].htm"), QStringLiteral("a[1].mhtml"), QStringLiteral("b[2].htm")}));
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral(".copy-unfinished.part")}) << "only stored pages leave";

    extractNamed(QStringLiteral("a[1].htm"));
    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral(".copy-unfinished.part"), QStringLiteral("a[1].htm"),
                                         QStringLiteral("a[1].mhtml")}));
    EXPECT_EQ(readFile(page(QStringLiteral("a[1].mhtml"))), "copy one");
    extractNamed(QStringLiteral("b[2].htm"));
    EXPECT_EQ(readFile(page(QStringLiteral("b[2].htm"))), "page two, no copy");
    EXPECT_FALSE(QFileInfo::exists(page(QStringLiteral("b[2].mhtml"))));
}

// Emptying deletes only what is in the archive as it is on disk; when one of
// the two changed after archiving, neither leaves, so that opening the page
// later never brings back a page file without its copy or the other way round.
TEST_F(CompleteCopyArchivingTest, WhenOneOfThePairStaysTheOtherStaysToo)
{
    const QStringList pair{QStringLiteral("a[1].htm"), QStringLiteral("a[1].mhtml")};
    for (const QString& changed : pair) {
        SCOPED_TRACE(changed.toStdString());
        QFile::remove(zipPath);
        writePage(QStringLiteral("a[1].htm"), "page");
        writePage(QStringLiteral("a[1].mhtml"), "copy");
        writePage(QStringLiteral("b[2].htm"), "another page");
        writePage(QStringLiteral("b[2].mhtml"), "its copy");
        archiving->btnLoadArchiveClick(nullptr);
        writePage(changed, "written again after archiving, and longer");

        archiving->btnEmptyRepositoryClick(nullptr);
        EXPECT_EQ(pageFolder(), pair) << "the other pair leaves as usual";
        EXPECT_EQ(readFile(page(changed)), "written again after archiving, and longer");

        exitStep();
        EXPECT_TRUE(pageFolder().isEmpty()) << "the next exit takes both";
        extractNamed(QStringLiteral("a[1].htm"));
        EXPECT_EQ(readFile(page(changed)), "written again after archiving, and longer");
        QFile::remove(page(QStringLiteral("a[1].htm")));
        QFile::remove(page(QStringLiteral("a[1].mhtml")));
    }
}

TEST_F(CompleteCopyArchivingTest, ACopyComesBackWithItsPageWhateverTheCaseOfTheNameAskedFor)
{
    writePage(QStringLiteral("Example[12].htm"), "page");
    writePage(QStringLiteral("Example[12].mhtml"), "copy");
    writePage(QStringLiteral("example[13].mhtml"), "the copy of another page");
    exitStep();

    // "Find" hands the name in small letters.
    extractNamed(QStringLiteral("example[12].htm"));
    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("Example[12].htm"), QStringLiteral("Example[12].mhtml")}));

    clearPageFolderOf(QStringLiteral("Example[12]"));
    extract(QStringLiteral("*.*"));
    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("Example[12].htm"), QStringLiteral("Example[12].mhtml"),
                                         QStringLiteral("example[13].mhtml")}))
        << "the export brings back every page with its copy";
}

TEST_F(CompleteCopyArchivingTest, AnArchiveWithoutCopiesStillBringsItsPagesBack)
{
    // As an earlier Corvane (or another zip program) wrote it: page files only.
    writeZip(zipPath, {{"old[1].htm", "an old page"}, {"old[2].htm", "another"}});
    extractNamed(QStringLiteral("old[1].htm"));
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("old[1].htm")});
    EXPECT_TRUE(dialogs.takeErrors().isEmpty());

    writePage(QStringLiteral("new[3].htm"), "a new page");
    writePage(QStringLiteral("new[3].mhtml"), "its copy");
    exitStep();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("new[3].htm"), QStringLiteral("new[3].mhtml"),
                                      QStringLiteral("old[1].htm"), QStringLiteral("old[2].htm")}));
}

// A damaged copy costs the page only its copy: the page file comes back, the
// user is told, and no half copy is left to be shown.
TEST_F(CompleteCopyArchivingTest, ACopyThatCannotComeBackIsReportedAndThePageComesBackAlone)
{
    writeZip(zipPath, {{"a[1].htm", "page"}, ZipEntry("a[1].mhtml", "short", {}, false, 1000)});
    extractNamed(QStringLiteral("a[1].htm"));

    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("a[1].htm")});
    const QStringList errors = dialogs.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("a[1].mhtml"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("opens from its page file"))) << errors.first().toStdString();

    // A page that is not in the archive brings back no copy of its name.
    writeZip(zipPath, {{"b[2].mhtml", "a copy whose page is gone"}});
    extractNamed(QStringLiteral("b[2].htm"));
    EXPECT_FALSE(QFileInfo::exists(page(QStringLiteral("b[2].mhtml"))));
}

} // namespace
