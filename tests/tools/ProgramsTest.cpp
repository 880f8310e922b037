// The three programs as a user runs them from a terminal: their --help and
// --version, and corvane-text, which converts a file without Qt and fetches an
// address through its helper.

#include "support/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What one run gave; status stays -1, with out and err empty, when the program did not start, did
// not end within 30 seconds or did not exit normally.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Runs a program to its end with the test's event loop going, so that a
// loopback server in this process can answer it. No display: --help and
// --version must not need one.
Outcome run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing QT_QPA_PLATFORM too undoes the offscreen setting TestMain puts in this process's
    // environment, so the child gets no display and no platform choice.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForStarted(10000))
        return result;
    (void)QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000);
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

const QString corvane = QStringLiteral(CORVANE_PROGRAM);
const QString repairs = QStringLiteral(CORVANE_REPAIRS_PROGRAM);
const QString text = QStringLiteral(CORVANE_TEXT_PROGRAM);

TEST(Programs, AnswerHelpAndVersionWithoutADisplay)
{
    struct Case {
        QString program;
        QString option;
        QString expected; // a pattern the whole standard output matches
    };
    const QString version = QStringLiteral(CORVANE_VERSION);
    const QString listsVersion = QStringLiteral("  --version  show the version\n");
    // Each pattern is anchored, so the whole output must match: (.*\n)+ stands for one or more
    // lines before the --version line, and for corvane-text at least one more line after it.
    const Case cases[] = {
        {corvane, QStringLiteral("--version"), QStringLiteral("corvane ") + version + QStringLiteral("\n")},
        {repairs, QStringLiteral("--version"), QStringLiteral("corvane-repairs ") + version + QStringLiteral("\n")},
        {text, QStringLiteral("--version"), QStringLiteral("corvane-text ") + version + QStringLiteral("\n")},
        {corvane, QStringLiteral("--help"), QStringLiteral("Usage: corvane \\[--help \\| --version\\]\n(.*\n)+") + listsVersion},
        {repairs, QStringLiteral("--help"), QStringLiteral("Usage: corvane-repairs \\[--help \\| --version\\]\n(.*\n)+") + listsVersion},
        {text, QStringLiteral("--help"), QStringLiteral("Usage: corvane-text \\[--squash\\] FILE\\|ADDRESS\n(.*\n)+") + listsVersion + QStringLiteral("(.*\n)+")},
    };
    for (const Case& c : cases) {
        // The trace names the program by its file name, so a failure says which case it was.
        SCOPED_TRACE((QDir(c.program).dirName() + QLatin1Char(' ') + c.option).toStdString());
        const Outcome r = run(c.program, {c.option});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.expected)).match(r.out).hasMatch())
            << r.out.toStdString();
        EXPECT_EQ(r.err, QString());
    }
    // Qt's own arguments may come first, as the launcher passes its own on.
    const Outcome afterQtOption = run(corvane, {QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version")});
    EXPECT_EQ(afterQtOption.status, 0);
    EXPECT_EQ(afterQtOption.out, QStringLiteral("corvane ") + version + QStringLiteral("\n"));
}

// Shared by the tests below; its time has a colon, which the --squash output is expected to show
// as a space.
const char* const page = "<html><head><title>Tides</title></head><body><p>High water at 06:40.</p></body></html>";

TEST(CorvaneText, ConvertsAFileWithoutLoadingQt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tides.html"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(page);
    out.close();

    const Outcome converted = run(text, {file});
    EXPECT_EQ(converted.status, 0);
    EXPECT_TRUE(converted.out.contains(QStringLiteral("High water at 06:40."))) << converted.out.toStdString();

    // The dynamic loader lists what the program loads, without running it.
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program is started with the same file, but the loader prints its libraries and stops, so
    // nothing is converted.
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(environment);
    loader.start(text, {file});
    ASSERT_TRUE(loader.waitForFinished(10000));
    const QString loaded = QString::fromUtf8(loader.readAllStandardOutput());
    // libc.so must be listed, so a missing libQt means Qt is not loaded rather than that nothing
    // was printed.
    ASSERT_TRUE(loaded.contains(QStringLiteral("libc.so"))) << "the loader listed nothing: " << loaded.toStdString();
    EXPECT_FALSE(loaded.contains(QStringLiteral("libQt"))) << loaded.toStdString();
}

TEST(CorvaneText, FetchesAnAddressThroughItsHelper)
{
    corvane::test::LoopbackHttpServer server;
    // Any other target on this server answers 404 with an empty body, which /gone.html relies on
    // below.
    server.setPage(QStringLiteral("/tides.html"), page);

    const Outcome plain = run(text, {server.url(QStringLiteral("/tides.html"))});
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.contains(QStringLiteral("High water at 06:40."))) << plain.out.toStdString();
    const Outcome squashed = run(text, {QStringLiteral("--squash"), server.url(QStringLiteral("/tides.html"))});
    EXPECT_EQ(squashed.status, 0) << squashed.err.toStdString();
    EXPECT_TRUE(squashed.out.contains(QStringLiteral("High water at 06 40."))) << squashed.out.toStdString();
    // One request per run: the squashed run fetches the page again.
    EXPECT_EQ(server.hits(QStringLiteral("/tides.html")), 2);

    const Outcome missing = run(text, {server.url(QStringLiteral("/gone.html"))});
    // The 404 ends in status 1 and an error line that starts with the program's name.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("corvane-text: "))) << missing.err.toStdString();
}

TEST(CorvaneText, SaysSoWhenItsHelperIsMissing)
{
    // corvane-text copied somewhere alone: a file still converts, an address
    // cannot be fetched, and it says why.
    QTemporaryDir dir;
    const QString alone = dir.filePath(QStringLiteral("corvane-text"));
    // The copy sits alone in a temporary folder, so corvane-text-fetch is not beside it.
    ASSERT_TRUE(QFile::copy(text, alone));
    // No server is needed: the expected error comes from starting the helper, before any fetch.
    const Outcome r = run(alone, {QStringLiteral("http://127.0.0.1:9/tides.html")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QString());
    // The whole error output is compared, down to the system's reason in parentheses and the final
    // newline.
    EXPECT_EQ(r.err, QStringLiteral("corvane-text: cannot fetch http://127.0.0.1:9/tides.html: its helper "
                                    "corvane-text-fetch cannot be started (No such file or directory)\n"));
}

} // namespace
