/*
 * Checks the text a finished check cycle produces. CycleSummary gives the one-line count of
 * checked, changed and failed addresses. FailureReport gives the message listing the failures, cut
 * off past a limit.
 */
#include "monitor/CycleOutcome.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Adds `changed` changes with distinct addresses and empty other fields; only the counts matter to
// these tests.
CycleOutcome outcome(int checked, int changed, QList<CycleOutcome::Failure> failures)
{
    CycleOutcome o;
    o.checked = checked;
    for (int i = 0; i < changed; ++i)
        o.changes.append({QStringLiteral("http://c%1.example.org/").arg(i), {}, {}, {}});
    o.failures = failures;
    return o;
}

TEST(CycleOutcome, TheSummaryLineCountsWhatTheCycleChecked)
{
    const struct {
        const char* name;
        CycleOutcome outcome;
        const char* line;
    } cases[] = {
        {"nothing to check", outcome(0, 0, {}), "Checked 0 addresses at 14:05:07: 0 changed, 0 failed"},
        {"one address", outcome(1, 1, {}), "Checked 1 address at 14:05:07: 1 changed, 0 failed"},
        {"changes and a failure", outcome(200, 3, {{QStringLiteral("a"), QStringLiteral("r")}}),
         "Checked 200 addresses at 14:05:07: 3 changed, 1 failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CycleSummary(c.outcome, QStringLiteral("14:05:07")), QString::fromLatin1(c.line));
    }
}

TEST(CycleOutcome, TheFailureReportNamesEachAddressOnceAndStaysShort)
{
    const QString fetch = QStringLiteral("Could not fetch http://a.example.org/: the host name was not found.");
    EXPECT_EQ(FailureReport(outcome(3, 2, {})), QString()) << "no failure, no message";
    // A reason that already begins with its address stays as it is; any other reason gets
    // 'address: ' in front, so each address appears once.
    EXPECT_EQ(FailureReport(outcome(3, 0,
                                    {{QStringLiteral("http://a.example.org/"), fetch},
                                     {QStringLiteral("http://b.example.org/"), QStringLiteral("URL is currently not valid")}})),
              QStringLiteral("2 addresses could not be checked:\n\n") + fetch
                  + QStringLiteral("\nhttp://b.example.org/: URL is currently not valid"));

    QList<CycleOutcome::Failure> many;
    for (int i = 0; i < 40; ++i)
        many.append({QStringLiteral("http://h%1.example.org/").arg(i), QStringLiteral("down")});
    // With a limit of 15 the report holds the header, a blank line, 15 entries, a blank line and a
    // closing line: 19 lines in all. The closing line counts the remaining 40 − 15 = 25 failures.
    const QStringList lines = FailureReport(outcome(40, 0, many), 15).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("40 addresses could not be checked:"));
    EXPECT_EQ(lines.size(), 2 + 15 + 2);
    EXPECT_EQ(lines[2 + 15], QString());
    EXPECT_EQ(lines[2 + 14], QStringLiteral("http://h14.example.org/: down"));
    EXPECT_EQ(lines.last(), QStringLiteral("and 25 more, marked in the watch list."));
}

} // namespace
