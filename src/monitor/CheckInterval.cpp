/*
 * Turns the monitor's interval texts into timer milliseconds, and throws a CorvaneError on text
 * that holds no usable number.
 */
#include "monitor/CheckInterval.h"

#include "platform/Error.h"

#include <limits>

namespace corvane {

namespace {

int WholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw CorvaneError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace

int IntervalMilliseconds(const QString& text)
{
    const bool hours = text.contains(QStringLiteral("hr"), Qt::CaseSensitive);
    // The number ends at the first blank; without one there is no number.
    const int blank = text.indexOf(QLatin1Char(' '));
    bool ok = false;
    // The blank is kept in the cut and trimmed off: "45 min" gives "45", and 45 times 60000 is
    // 2,700,000 ms; "2 hr" gives 7,200,000.
    const long long n = blank < 0 ? 0 : text.left(blank + 1).trimmed().toInt(&ok, 10);
    if (!ok)
        throw CorvaneError(QStringLiteral("'%1' is not a valid check interval").arg(text));
    const long long interval = n * MillisecondsPerMinute * (hours ? 60 : 1);
    // The product is formed in 64 bits first: 600 hr is 2,160,000,000 ms, past the int limit of
    // 2,147,483,647, and is refused rather than wrapped.
    if (interval > std::numeric_limits<int>::max() || interval < std::numeric_limits<int>::min())
        throw CorvaneError(QStringLiteral("'%1' is too long a check interval").arg(text));
    return static_cast<int>(interval);
}

int MillisecondsFromText(const QString& text)
{
    return WholeNumber(text);
}

} // namespace corvane
