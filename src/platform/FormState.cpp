#include "platform/FormState.h"

#include "platform/Guard.h"

#include <map>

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
        // One reading of the section, whatever its number of items.
        if (const std::optional<QStringList> lines = listItems(store_.readSection(listSection)))
            entry.setLines(*lines);
        return;
    }
    const QString text = trimmed(store_.readString(section_, entry.name, entry.getText()));
    entry.setText(text);
}

// "Item0" up to "Item" + (Count - 1), each as written. Only the items the
// section holds are taken, so that a damaged or hand-edited Count (say two
// thousand million) cannot make the list grow beyond the file; a missing
// item in between is left out.
std::optional<QStringList> FormState::listItems(const IniFile::Keys& keys)
{
    QString countText = QStringLiteral("0");
    for (const auto& [key, value] : keys) {
        if (key.compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0) {
            countText = value;
            break;
        }
    }
    const long long count = toWholeNumber(trimmed(countText));
    if (count <= 0)
        return std::nullopt;
    std::map<long long, QString> items;
    for (const auto& [key, value] : keys) {
        if (!key.startsWith(QLatin1String("Item"), Qt::CaseInsensitive))
            continue;
        const QString digits = key.mid(4);
        bool ok = false;
        const long long index = digits.toLongLong(&ok);
        // A key reads as the item it names exactly: "Item01" is not "Item1".
        if (ok && index >= 0 && index < count && QString::number(index) == digits)
            items.try_emplace(index, value);
    }
    QStringList lines;
    for (const auto& item : items)
        lines << item.second;
    return lines;
}

void FormState::save()
{
    saved_ = false;
    for (const Entry& entry : entries_)
        saveEntry(entry);
    // Only a save that went through counts: one that failed is tried, and
    // reported, again when the window goes away.
    saved_ = true;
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
        // Each line unchanged, as the control holds it; the whole list in
        // one rewrite of the file.
        const QStringList lines = entry.getLines();
        IniFile::Keys keys;
        if (!lines.isEmpty()) {
            keys.append({QStringLiteral("Count"), QString::number(lines.size())});
            for (int i = 0; i < lines.size(); ++i)
                keys.append({QStringLiteral("Item%1").arg(i), lines[i]});
        }
        store_.replaceSection(section_ + QLatin1Char('.') + entry.name, keys);
        return;
    }
    const QString value = trimmed(entry.getText());
    if (value.isEmpty() && entry.kind != Kind::Text)
        return;
    store_.writeString(section_, entry.name, value);
}

} // namespace corvane
