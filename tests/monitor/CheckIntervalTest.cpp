/*
 * Checks how a check-interval text such as '45 min' or '2 hrs' becomes timer milliseconds through
 * IntervalMilliseconds, and which texts raise a CorvaneError. Also checks MillisecondsFromText,
 * which reads the kept millisecond count.
 */
#include "monitor/CheckInterval.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Only a lowercase 'hr' marks hours, so '3 HRS' and '7 minutes' both count as minutes.
TEST(CheckInterval, ItemsOfTheListAndTextsLikeThem)
{
    const struct {
        const char* text;
        int milliseconds;
    } cases[] = {
        {"1 min", 60000},
        {"45 min", 45 * 60000},
        {"60 min", 60 * 60000},
        {"2 hrs", 2 * 60000 * 60},
        {"24 hrs", 24 * 60000 * 60},
        {"7 minutes", 7 * 60000},
        // "hr" with regard to case: anything else counts in minutes.
        {"3 HRS", 3 * 60000},
        {"1 hr", 60000 * 60},
        // The number is what stands before the first blank.
        {"90 min 2 hrs", 90 * 60000 * 60},
        {"0 min", 0},
        {"-5 min", -5 * 60000},
        // The longest intervals that fit the timer's milliseconds.
        {"35791 min", 35791 * 60000},
        {"596 hrs", 596 * 60000 * 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IntervalMilliseconds(QString::fromLatin1(c.text)), c.milliseconds);
    }
}

// '99999999 hrs' reads as a valid int but overflows once multiplied, so it is too long.
// '99999999999 min' does not fit an int at all, so it is not valid. ' 5 min' has an empty text
// before its first blank, so it is not valid either.
TEST(CheckInterval, TextsWithoutAnIntervalAreErrorsNeverWrappedNumbers)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "'' is not a valid check interval"},
        {"60", "'60' is not a valid check interval"},
        {"sixty min", "'sixty min' is not a valid check interval"},
        {" 5 min", "' 5 min' is not a valid check interval"},
        {"1.5 hrs", "'1.5 hrs' is not a valid check interval"},
        {"35792 min", "'35792 min' is too long a check interval"},
        {"597 hrs", "'597 hrs' is too long a check interval"},
        {"99999999 hrs", "'99999999 hrs' is too long a check interval"},
        {"99999999999 min", "'99999999999 min' is not a valid check interval"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            IntervalMilliseconds(QString::fromLatin1(c.text));
            ADD_FAILURE() << "no error";
        } catch (const CorvaneError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
        }
    }
}

// Blanks around the number are trimmed. 2147483648 is one past the largest int, so it is rejected
// rather than wrapped.
TEST(CheckInterval, TheKeptMillisecondsAreAWholeNumber)
{
    EXPECT_EQ(MillisecondsFromText(QStringLiteral("2700000")), 2700000);
    EXPECT_EQ(MillisecondsFromText(QStringLiteral(" 30 ")), 30);
    EXPECT_THROW(MillisecondsFromText(QStringLiteral("fldMilliseconds")), CorvaneError);
    EXPECT_THROW(MillisecondsFromText(QStringLiteral("2147483648")), CorvaneError);
}

} // namespace
} // namespace corvane
