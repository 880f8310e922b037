#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace corvane {

// The current moment and its texts in the user's formats.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The time in the locale's long format, with seconds and without a time-zone name.
    virtual QString longTimeText(const QTime& time) const = 0;
    // The date in the locale's short format.
    virtual QString shortDateText(const QDate& date) const = 0;
};

class LocaleClock : public Clock {
public:
    explicit LocaleClock(const QLocale& locale = QLocale::system()) : locale_(locale) {}
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QString longTimeText(const QTime& time) const override;
    QString shortDateText(const QDate& date) const override;

    // The locale's long time format without its time-zone part.
    static QString longTimeFormat(const QLocale& locale);

private:
    QLocale locale_;
};

} // namespace corvane
