#include "platform/IniFile.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane {

namespace {

struct Line {
    QString text;      // the line as read (without its line end)
    QString section;   // for a section header: its name
    QString key;       // for a key line: its name
    bool isSection = false;
    bool isKey = false;
};

struct Contents {
    QList<Line> lines;
    bool crlf = false;
};

Line parseLine(const QString& raw)
{
    Line line;
    line.text = raw;
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        const int close = trimmed.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.isSection = true;
            line.section = trimmed.mid(1, close - 1).trimmed();
        }
        return line;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const int eq = raw.indexOf(QLatin1Char('='));
    if (eq > 0) {
        line.isKey = true;
        line.key = raw.left(eq).trimmed();
    }
    return line;
}

QString valueOf(const Line& line)
{
    return line.text.mid(line.text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

Contents load(const QString& path)
{
    Contents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    const QByteArray data = file.readAll();
    contents.crlf = data.contains("\r\n");
    const QString text = QString::fromUtf8(data);
    QStringList raw = text.split(QLatin1Char('\n'));
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (QString r : raw) {
        if (r.endsWith(QLatin1Char('\r')))
            r.chop(1);
        contents.lines << parseLine(r);
    }
    return contents;
}

void save(const QString& path, const QString& handedName, const Contents& contents)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw CorvaneError(QStringLiteral("Unable to write to %1").arg(handedName));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CorvaneError(QStringLiteral("Unable to write to %1").arg(handedName));
    const QByteArray eol = contents.crlf ? QByteArray("\r\n") : QByteArray("\n");
    for (const Line& line : contents.lines)
        file.write(line.text.toUtf8() + eol);
    if (!file.commit())
        throw CorvaneError(QStringLiteral("Unable to write to %1").arg(handedName));
}

// The index of the header of section, or -1.
int findSection(const Contents& contents, const QString& section)
{
    for (int i = 0; i < contents.lines.size(); ++i) {
        const Line& line = contents.lines[i];
        if (line.isSection && line.section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// One past the last line of the section whose header is at header.
int sectionEnd(const Contents& contents, int header)
{
    int end = header + 1;
    while (end < contents.lines.size() && !contents.lines[end].isSection)
        ++end;
    return end;
}

} // namespace

IniFile::IniFile(const QString& handedName, const QString& defaultFolder) : handedName_(handedName)
{
    path_ = handedName.contains(QLatin1Char('/')) ? handedName : QDir(defaultFolder).filePath(handedName);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Contents contents = load(path_);
    const int header = findSection(contents, section);
    if (header < 0)
        return defaultValue;
    const int end = sectionEnd(contents, header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = contents.lines[i];
        if (line.isKey && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            QString value = valueOf(line);
            if (value.size() > MaxValueLength) {
                value.truncate(MaxValueLength);
                if (value.back().isHighSurrogate())
                    value.chop(1);
            }
            return value;
        }
    }
    return defaultValue;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Contents contents = load(path_);
    if (!QFileInfo::exists(path_))
        contents.crlf = false;
    Line line = parseLine(key.trimmed() + QLatin1Char('=') + value.trimmed());
    int header = findSection(contents, section);
    if (header < 0) {
        if (!contents.lines.isEmpty() && !contents.lines.last().text.trimmed().isEmpty())
            contents.lines << parseLine(QString());
        contents.lines << parseLine(QLatin1Char('[') + section + QLatin1Char(']'));
        contents.lines << line;
    } else {
        const int end = sectionEnd(contents, header);
        int found = -1;
        int lastContent = header;
        for (int i = header + 1; i < end; ++i) {
            if (contents.lines[i].isKey && contents.lines[i].key.compare(key, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
            if (!contents.lines[i].text.trimmed().isEmpty())
                lastContent = i;
        }
        if (found >= 0)
            contents.lines[found] = line;
        else
            contents.lines.insert(lastContent + 1, line);
    }
    save(path_, handedName_, contents);
}

void IniFile::eraseSection(const QString& section)
{
    Contents contents = load(path_);
    const int header = findSection(contents, section);
    if (header < 0) {
        // Nothing to erase; a store that cannot be written still says so.
        if (QFileInfo::exists(path_) && !QFileInfo(path_).isWritable())
            throw CorvaneError(QStringLiteral("Unable to write to %1").arg(handedName_));
        return;
    }
    const int end = sectionEnd(contents, header);
    contents.lines.erase(contents.lines.begin() + header, contents.lines.begin() + end);
    save(path_, handedName_, contents);
}

} // namespace corvane
