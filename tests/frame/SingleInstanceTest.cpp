/*
 * Checks SingleInstance. One process claims a folder; a later start on the same folder fails to
 * claim it and can ask the holder to come forward through a named local socket. The fixture points
 * XDG_RUNTIME_DIR at a temporary folder so each test's sockets stay apart, and restores the old
 * value afterwards. The cases cover the same folder reached through a link or "..", release when
 * the holder ends while a child process still runs, exactly one show per request, a socket file
 * left by a crash, and socket names kept short for deep folders.
 */
#include "frame/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {

// Each test has its own folders and its own runtime folder, where the
// programs' sockets go.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment must be set here, before any SingleInstance in the test body is built;
        // the previous value is saved for TearDown.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("runtime")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("harbour")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("ferries")));
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", previousRuntime); }

    QString folder(const QString& name) const { return root.filePath(name); }

    QTemporaryDir root;
    QByteArray previousRuntime;
};

TEST_F(SingleInstanceTest, OneProgramHoldsAFolderWhileOthersStartElsewhere)
{
    SingleInstance first(folder(QStringLiteral("harbour")));
    ASSERT_TRUE(first.claim());

    SingleInstance second(folder(QStringLiteral("harbour")));
    EXPECT_FALSE(second.claim()) << "the same folder is held";
    // The same folder by another path: a symbolic link, or a path with "..".
    ASSERT_TRUE(QFile::link(folder(QStringLiteral("harbour")), folder(QStringLiteral("link"))));
    SingleInstance throughLink(folder(QStringLiteral("link")));
    EXPECT_FALSE(throughLink.claim());
    SingleInstance roundabout(folder(QStringLiteral("ferries/../harbour")));
    EXPECT_FALSE(roundabout.claim());
    EXPECT_EQ(throughLink.folder(), first.folder());

    SingleInstance elsewhere(folder(QStringLiteral("ferries")));
    EXPECT_TRUE(elsewhere.claim()) << "another folder starts as usual";
}

TEST_F(SingleInstanceTest, AnEndedProgramLeavesTheFolderFree)
{
    // Held in a unique_ptr so it can be destroyed in the middle of the test while the child keeps
    // running.
    auto first = std::make_unique<SingleInstance>(folder(QStringLiteral("harbour")));
    ASSERT_TRUE(first->claim());
    // A program Corvane started (a browser, the mail program) outlives it and
    // must not keep the folder.
    QProcess child;
    // The child starts while the folder is held; it is killed only after next.claim() has been
    // checked.
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    first.reset();

    SingleInstance next(folder(QStringLiteral("harbour")));
    EXPECT_TRUE(next.claim());
    child.kill();
    child.waitForFinished();
}

TEST_F(SingleInstanceTest, ALaterStartBringsTheRunningProgramForward)
{
    SingleInstance first(folder(QStringLiteral("harbour")));
    ASSERT_TRUE(first.claim());
    int shown = 0;
    first.onShowRequest([&shown] { ++shown; });

    SingleInstance second(folder(QStringLiteral("harbour")));
    ASSERT_FALSE(second.claim());
    // The callback runs from event processing in this process, which is why qWaitFor is used to
    // pump events until it fires.
    EXPECT_TRUE(second.askRunningToShow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
    // A further 50 ms of event processing would catch a duplicate delivery of the one request.
    QTest::qWait(50);
    EXPECT_EQ(shown, 1) << "one request, one raise";
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedProgramDoesNotStopAStart)
{
    // A program killed outright leaves its socket file; nothing answers on it.
    const QString canonical = QFileInfo(folder(QStringLiteral("harbour"))).canonicalFilePath();
    // The socket path comes from the canonical folder, the same path the claim resolves. An empty
    // regular file is left there, as a killed program would leave one.
    const QString socket = SingleInstance::serverName(canonical);
    {
        QFile stale(socket);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance next(folder(QStringLiteral("harbour")));
    ASSERT_TRUE(next.claim());
    int shown = 0;
    next.onShowRequest([&shown] { ++shown; });

    SingleInstance later(folder(QStringLiteral("harbour")));
    ASSERT_FALSE(later.claim());
    EXPECT_TRUE(later.askRunningToShow()) << "the new program listens in the stale one's place";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
}

TEST_F(SingleInstanceTest, TheSocketNameFitsEveryFolder)
{
    // A Unix socket path holds at most 107 bytes.
    const QString deep = QStringLiteral("/") + QString(300, QLatin1Char('d'));
    const QString name = SingleInstance::serverName(deep);
    // The encoded name must stay under 108 bytes, yet still differ for folders that differ only in
    // their last character, and it must be the same on every call.
    EXPECT_LT(QFile::encodeName(name).size(), 108);
    EXPECT_NE(name, SingleInstance::serverName(deep + QLatin1Char('e')));
    EXPECT_EQ(name, SingleInstance::serverName(deep)) << "every start finds the same name";
}

} // namespace
