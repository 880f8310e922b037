#pragma once

#include <QString>

namespace corvane {

// Milliseconds in one minute: the unit of the monitor's interval list.
constexpr int MillisecondsPerMinute = 60000;

// The check interval an item of the interval list stands for: "45 min" gives
// 45 minutes, any text containing "hr" (with regard to case) counts in hours.
// The number is the text before the first blank. Throws a CorvaneError when
// there is no blank or the text before it is no whole number, or when the interval does not fit a timer's 32-bit
// milliseconds (a wrapped number would tick at a random pace, or never).
int IntervalMilliseconds(const QString& text);

// The interval kept as decimal text, as the timer takes it; throws a
// CorvaneError when the text holds no whole number.
int MillisecondsFromText(const QString& text);

} // namespace corvane
