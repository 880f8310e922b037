#include "platform/Clock.h"

namespace corvane {

QString LocaleClock::longTimeFormat(const QLocale& locale)
{
    // Qt's long time format names the time zone ("t"); a snapshot entry keeps
    // the wall-clock time only. Drop the zone and the blanks around it, but
    // leave quoted literals alone.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    out = out.simplified();
    if (!out.contains(QLatin1Char('s')))
        out += QStringLiteral(":ss");
    return out;
}

QString LocaleClock::longTimeText(const QTime& time) const
{
    return locale_.toString(time, longTimeFormat(locale_));
}

QString LocaleClock::shortDateText(const QDate& date) const
{
    return locale_.toString(date, QLocale::ShortFormat);
}

} // namespace corvane
