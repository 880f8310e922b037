#include "platform/FormState.h"

#include "platform/Guard.h"

namespace corvane {

FormState::FormState(IniFile& store, const QString& section) : store_(store), section_(section) {}

void FormState::addText(const QString& name, std::function<QString()> get, std::function<void(const QString&)> set)
{
    entries_.push_back({name, Kind::Text, std::move(get), std::move(set), {}, {}});
}

void FormState::addChecked(const QString& name, std::function<bool()> get, std::function<void(bool)> set)
{
    entries_.push_back({name, Kind::Checked,
                        [get] { return get() ? QStringLiteral("True") : QStringLiteral("False"); },
                        [set](const QString& text) {
                            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                                set(true);
                            else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                                set(false);
                            // any other text leaves the box as it is
                        },
                        {}, {}});
}

void FormState::addInteger(const QString& name, std::function<long long()> get, std::function<void(long long)> set)
{
    entries_.push_back({name, Kind::Integer, [get] { return QString::number(get()); },
                        [set](const QString& text) { set(toWholeNumber(text)); }, {}, {}});
}

void FormState::addLines(const QString& name, std::function<QStringList()> get,
                         std::function<void(const QStringList&)> set)
{
    entries_.push_back({name, Kind::Lines, {}, {}, std::move(get), std::move(set)});
}

QString FormState::trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

long long FormState::toWholeNumber(const QString& text)
{
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    return ok ? value : 0;
}

void FormState::restore()
{
    for (const Entry& entry : entries_) {
        try {
            restoreEntry(entry);
        } catch (...) {
            // A value that cannot be restored keeps the control's designed value.
        }
    }
    saved_ = false;
}

void FormState::restoreEntry(const Entry& entry)
{
    if (entry.kind == Kind::Lines) {
        const QString listSection = section_ + QLatin1Char('.') + entry.name;
        const long long count = toWholeNumber(trimmed(store_.readString(listSection, QStringLiteral("Count"), QStringLiteral("0"))));
        if (count <= 0)
            return;
        QStringList lines;
        for (long long i = 0; i < count; ++i)
            lines << store_.readString(listSection, QStringLiteral("Item%1").arg(i), QString());
        entry.setLines(lines);
        return;
    }
    const QString text = trimmed(store_.readString(section_, entry.name, entry.getText()));
    entry.setText(text);
}

void FormState::save()
{
    saved_ = true;
    for (const Entry& entry : entries_)
        saveEntry(entry);
}

void FormState::saveIfUnsaved()
{
    if (!saved_)
        save();
}

void FormState::saveAtDestruction()
{
    if (discarded_)
        return;
    try {
        saveIfUnsaved();
    } catch (...) {
        reportException(std::current_exception());
    }
}

void FormState::saveEntry(const Entry& entry)
{
    if (entry.kind == Kind::Lines) {
        const QString listSection = section_ + QLatin1Char('.') + entry.name;
        store_.eraseSection(listSection);
        const QStringList lines = entry.getLines();
        if (lines.isEmpty())
            return;
        store_.writeString(listSection, QStringLiteral("Count"), QString::number(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            store_.writeString(listSection, QStringLiteral("Item%1").arg(i), lines[i]);
        return;
    }
    const QString value = trimmed(entry.getText());
    if (value.isEmpty() && entry.kind != Kind::Text)
        return;
    store_.writeString(section_, entry.name, value);
}

} // namespace corvane
