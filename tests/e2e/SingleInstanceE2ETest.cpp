// One Corvane per collection folder, with the real program started as a user
// starts it: several processes on one display (Xvfb in CI), their windows and
// the input focus seen through the X server (xdotool).

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Limit for a program to show its first window.
constexpr int StartTime = 90000; // the web engine's first start is slow on a busy machine
// Limit for every shorter wait: xdotool calls, focus changes, a refused start ending.
constexpr int Step = 15000;

// Each test gets its own temporary root holding home, settings and runtime folders and two
// collection folders, "harbour" and "ferries". Programs are started as separate processes on the
// display, and xdotool reports their windows and which one holds the input focus.
class OneCorvanePerFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        // A failed assertion in SetUp skips the test body.
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool sees the windows and the focus";
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "the programs need a display";
        ASSERT_TRUE(root.isValid());
        QDir dir(root.path());
        for (const char* name : {"home", "config", "harbour", "ferries"})
            ASSERT_TRUE(dir.mkpath(QLatin1String(name)));
        ASSERT_TRUE(dir.mkdir(QStringLiteral("runtime")));
        // Owner-only access matches what the XDG base directory rules require of XDG_RUNTIME_DIR.
        ASSERT_TRUE(QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void TearDown() override
    {
        for (const auto& process : programs) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            // Terminate first, then kill if the program has not ended within 5 s.
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // The canonical path, so it compares equal to the folder named in the program's message; empty
    // if the folder does not exist.
    QString folder(const char* name) const { return QFileInfo(root.filePath(QLatin1String(name))).canonicalFilePath(); }

    // Corvane started in a folder, with this test's home, settings and
    // runtime folders, on the test's display.
    QProcess* start(const QString& where)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed so a platform set for the test process does not pass to the child, which then
        // opens windows on the display.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        // Turns off the web engine's sandbox in the child.
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        process->setProcessEnvironment(environment);
        // The working directory is the collection folder the program claims.
        process->setWorkingDirectory(where);
        process->start(QStringLiteral(CORVANE_PROGRAM), {});
        // Kept in programs so TearDown ends every started process.
        programs.push_back(std::move(process));
        return programs.back().get();
    }

    QString runXdotool(const QStringList& arguments) const
    {
        QProcess x;
        x.start(xdotool, arguments);
        x.waitForFinished(Step);
        return QString::fromLatin1(x.readAllStandardOutput()).trimmed();
    }

    QStringList windowsOf(const QProcess* program) const
    {
        // One window id per line; an empty list while the process has no visible window.
        return runXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(program->processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    bool hasWindow(const QProcess* program, int timeout = StartTime) const
    {
        return QTest::qWaitFor([&] { return !windowsOf(program).isEmpty(); }, timeout);
    }

    // The process whose window has the X server's input focus.
    qint64 focusedProgram() const
    {
        // Gives 0 when xdotool prints no number, and 0 matches no running program.
        return runXdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowpid")}).toLongLong();
    }

    bool hasFocus(const QProcess* program) const
    {
        return QTest::qWaitFor([&] { return focusedProgram() == program->processId(); }, Step);
    }

    static QString errorsOf(QProcess* program, QString& seen)
    {
        // readAllStandardError drains what has arrived, so each poll adds to seen and the whole
        // text is searched.
        seen += QString::fromLocal8Bit(program->readAllStandardError());
        return seen;
    }

    QTemporaryDir root;
    QString xdotool;
    std::vector<std::unique_ptr<QProcess>> programs;
};

TEST_F(OneCorvanePerFolder, ASecondStartInTheSameFolderIsRefusedAndTheFirstComesForward)
{
    QProcess* harbour = start(folder("harbour"));
    ASSERT_TRUE(harbour->waitForStarted(Step));
    ASSERT_TRUE(hasWindow(harbour)) << "the first program's main window";
    // Corvane in another folder starts as usual, and takes the focus.
    QProcess* ferries = start(folder("ferries"));
    ASSERT_TRUE(hasWindow(ferries)) << "a second folder starts its own Corvane";
    ASSERT_TRUE(hasFocus(ferries));

    QProcess* again = start(folder("harbour"));
    QString errors;
    const QString text = QStringLiteral("Corvane is already running for the folder %1; its window comes to the front.")
                             .arg(folder("harbour"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return errorsOf(again, errors).contains(text); }, StartTime))
        << errors.toStdString();
    ASSERT_TRUE(hasWindow(again, Step)) << "the message on screen";
    // The refused start's only visible window is its message box.
    const QString box = windowsOf(again).constFirst();
    // --sync waits until the box really has the focus before Return is sent.
    runXdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box, QStringLiteral("key"),
                QStringLiteral("Return")});
    ASSERT_TRUE(again->waitForFinished(Step)) << "the second start ends once its message is read";
    EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again->exitCode(), 0);

    EXPECT_TRUE(hasFocus(harbour)) << "the running program's window comes to the front";
    EXPECT_EQ(harbour->state(), QProcess::Running);
    EXPECT_EQ(ferries->state(), QProcess::Running);
    EXPECT_FALSE(windowsOf(ferries).isEmpty());
}

TEST_F(OneCorvanePerFolder, AProgramKilledOutrightDoesNotStopTheNextStart)
{
    QProcess* crashed = start(folder("harbour"));
    ASSERT_TRUE(hasWindow(crashed));
    // The killed program leaves its socket in the runtime folder and Corvane.lock in the
    // collection folder; the next start has to get past both.
    crashed->kill(); // SIGKILL: no clean-up runs
    ASSERT_TRUE(crashed->waitForFinished(Step));
    // QDir::System is needed to list the socket file.
    const QStringList left = QDir(root.filePath(QStringLiteral("runtime")))
                                 .entryList({QStringLiteral("corvane-*")}, QDir::System | QDir::Files);
    ASSERT_FALSE(left.isEmpty()) << "the killed program's socket stays behind";
    ASSERT_TRUE(QFileInfo::exists(folder("harbour") + QStringLiteral("/Corvane.lock")));

    QProcess* next = start(folder("harbour"));
    ASSERT_TRUE(hasWindow(next)) << "the next start opens its window";
    EXPECT_EQ(next->state(), QProcess::Running);
    QString errors;
    EXPECT_FALSE(errorsOf(next, errors).contains(QStringLiteral("already running"))) << errors.toStdString();

    // And it is the one a later start finds.
    QProcess* later = start(folder("harbour"));
    QString laterErrors;
    // A refusal here shows that the new program now holds the folder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return errorsOf(later, laterErrors).contains(QStringLiteral("already running")); },
                                StartTime))
        << laterErrors.toStdString();
}

} // namespace
