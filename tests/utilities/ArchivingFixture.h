#pragma once

#include "frame/AppContext.h"
#include "platform/ZipArchive.h"
#include "support/FakeDialogs.h"
#include "support/TempRepository.h"
#include "utilities/ArchivingU.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <utility>

using namespace corvane;
using test::readFile;
using test::writeFile;

namespace {

// Sets a file's modification time, as time passing between two runs would.
inline void touch(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Which file is at path: saving an archive writes a new file and renames it
// over the old one, so an archive that was rewritten has another identity even
// when its bytes came out the same.
inline std::pair<quint64, qint64> fileIdentity(const QString& path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, 0};
    return {static_cast<quint64>(info.st_ino), static_cast<qint64>(info.st_mtim.tv_nsec) + info.st_mtim.tv_sec * 1000000000LL};
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The archive operations on a repository whose folder name has capitals, as
// the program runs them: set-up first.
class ArchivingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repoDir = tmp.repository() + QStringLiteral("/My Pages");
        ASSERT_TRUE(QDir().mkpath(repoDir));
        Paths paths = tmp.paths();
        paths.repository = repoDir;
        context.emplace(AppContext{dialogs, clock, paths});
        archiving = std::make_unique<TfmArchiving>(*context);
        archiving->btnInitArchiveClick(nullptr);
        pages = repoDir + QStringLiteral("/ClipDocs");
        zipPath = repoDir + QStringLiteral("/snaparchives.zip");
    }

    QString page(const QString& name) const { return pages + QLatin1Char('/') + name; }
    void writePage(const QString& name, const QByteArray& body) const { writeFile(page(name), body); }
    QStringList entries() const { return sorted(ZipArchive(zipPath).entryNames()); }
    // Everything in the page folder, hidden files and links included.
    QStringList pageFolder() const
    {
        return sorted(QDir(pages).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
    void extract(const QString& mask)
    {
        archiving->fldExtractTargetFile = mask;
        archiving->btnExtractClick(nullptr);
    }

    test::TempRepository tmp;
    test::FakeDialogs dialogs;
    test::FakeClock clock;
    QString repoDir;
    QString pages;
    QString zipPath;
    std::optional<AppContext> context;
    std::unique_ptr<TfmArchiving> archiving;
};

} // namespace
