// A new page never takes the name of a page the history still lists: after
// the monitor's tables are emptied the page counter starts again at 0, while
// the older pages stay in the page folder or the archive under their names.

#include "capture/ScrapmillU.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "support/WindowSetFixture.h"
#include "utilities/ArchivingU.h"

#include <QDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const QString Address = QStringLiteral("http://www.example.org/page.html");

class PageNumberTest : public WindowSetFixture {
protected:
    void capture(const std::string& body)
    {
        http.setPage(Address, body);
        fmScrapmill->fldURL->setTextByCode(Address);
        fmScrapmill->btnCheckWorkFileClick(nullptr);
        fmScrapmill->btnProcessClipClick(nullptr);
    }
    QString page(const QString& name) const { return repo->file(QStringLiteral("ClipDocs/") + name); }
    QStringList pages() const
    {
        return QDir(repo->file(QStringLiteral("ClipDocs"))).entryList({QStringLiteral("*.htm")}, QDir::Files);
    }
};

TEST_F(PageNumberTest, EmptiedTablesDoNotLetANewPageOverwriteAnOlderOne)
{
    capture("<p>first</p>");
    ASSERT_EQ(pages(), QStringList{QStringLiteral("example[2].htm")});

    fmControl->btnClearDBClick(nullptr);
    ASSERT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("0"));
    capture("<p>the second version</p>");

    EXPECT_EQ(readFile(page(QStringLiteral("example[2].htm"))), QByteArray("<p>first</p>\r\n")) << "the older page";
    EXPECT_EQ(readFile(page(QStringLiteral("example[3].htm"))), QByteArray("<p>the second version</p>\r\n"));
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("3"));
    EXPECT_TRUE(fmControl->memWebChanges->lines().last().startsWith(QStringLiteral("example[3].htm *")));
}

TEST_F(PageNumberTest, PagesInTheArchiveKeepTheirNamesToo)
{
    capture("<p>first</p>");
    fmArchiving->btnInitArchiveClick(nullptr);
    fmArchiving->btnLoadArchiveClick(nullptr);
    fmArchiving->btnEmptyRepositoryClick(nullptr);
    ASSERT_TRUE(pages().isEmpty());

    fmControl->btnClearDBClick(nullptr);
    // A differently cased file in the folder is the same page to the history.
    writeFile(page(QStringLiteral("Example[3].htm")), "kept");
    capture("<p>later</p>");
    EXPECT_EQ(pages(), (QStringList{QStringLiteral("Example[3].htm"), QStringLiteral("example[4].htm")}));
    EXPECT_EQ(readFile(page(QStringLiteral("Example[3].htm"))), QByteArray("kept"));
}

} // namespace
} // namespace corvane::test
