#include "platform/IniFile.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace corvane {

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QString NewFileInfix = QStringLiteral(".new-");

struct Line {
    QByteArray raw;    // the line's bytes, without its line end
    QString section;   // for a section header: its name
    QString key;       // for a key line: its name
    bool isSection = false;
    bool isKey = false;
};

struct Contents {
    QList<Line> lines;
    bool crlf = false;
    bool bom = false;
};

// UTF-8 when the bytes are valid UTF-8, else the Windows code page in which
// an installation on Windows wrote them.
QString decoded(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows("windows-1252");
    return windows.isValid() ? QString(windows.decode(bytes)) : QString::fromLatin1(bytes);
}

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QString blankTrimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isQuoted(const QString& text)
{
    return text.size() >= 2 && text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"');
}

// A value read back as written when it stands bare after the "=".
bool readsBackBare(const QString& value)
{
    if (value.isEmpty())
        return true;
    if (isBlank(value.front()) || isBlank(value.back()) || isQuoted(value))
        return false;
    for (const QChar c : value) {
        if (c.unicode() < 0x20)
            return false;
    }
    return true;
}

QByteArray encodedValue(const QString& value)
{
    if (readsBackBare(value))
        return value.toUtf8();
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The text inside the quotes with its escapes read; an unknown escape keeps
// its backslash, so a quoted Windows path reads as it stands.
QString unescaped(const QString& inner)
{
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        const QChar next = i + 1 < inner.size() ? inner[i + 1] : QChar();
        if (c != QLatin1Char('\\') || next.isNull()) {
            out += c;
            continue;
        }
        switch (next.unicode()) {
        case '\\': out += QLatin1Char('\\'); ++i; break;
        case '"': out += QLatin1Char('"'); ++i; break;
        case 'n': out += QLatin1Char('\n'); ++i; break;
        case 'r': out += QLatin1Char('\r'); ++i; break;
        case 't': out += QLatin1Char('\t'); ++i; break;
        case 'x': {
            const int high = i + 2 < inner.size() ? hexDigit(inner[i + 2]) : -1;
            const int low = i + 3 < inner.size() ? hexDigit(inner[i + 3]) : -1;
            if (high >= 0 && low >= 0) {
                out += QChar(high * 16 + low);
                i += 3;
            } else {
                out += c;
            }
            break;
        }
        default: out += c; break;
        }
    }
    return out;
}

Line parseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    const QByteArray trimmed = raw.trimmed();
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        if (close > 0) {
            line.isSection = true;
            line.section = blankTrimmed(decoded(trimmed.mid(1, close - 1)));
        }
        return line;
    }
    if (trimmed.startsWith(';'))
        return line;
    const qsizetype eq = raw.indexOf('=');
    if (eq > 0) {
        line.isKey = true;
        line.key = blankTrimmed(decoded(raw.left(eq)));
    }
    return line;
}

QString valueOf(const Line& line)
{
    QString value = blankTrimmed(decoded(QByteArrayView(line.raw).sliced(line.raw.indexOf('=') + 1)));
    if (isQuoted(value))
        value = unescaped(value.mid(1, value.size() - 2));
    if (value.size() > IniFile::MaxValueLength) {
        value.truncate(IniFile::MaxValueLength);
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

Line keyLine(const QString& key, const QString& value)
{
    return parseLine(key.trimmed().toUtf8() + '=' + encodedValue(value));
}

Line sectionLine(const QString& section)
{
    return parseLine('[' + section.toUtf8() + ']');
}

Line blankLine()
{
    return parseLine(QByteArray());
}

bool isEmptyLine(const Line& line)
{
    return line.raw.trimmed().isEmpty();
}

Contents load(const QString& path)
{
    Contents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    QByteArray data = file.readAll();
    // A byte-order mark would otherwise stick to the first section's name.
    if (data.startsWith(Utf8Bom)) {
        contents.bom = true;
        data.remove(0, Utf8Bom.size());
    }
    contents.crlf = data.contains("\r\n");
    QList<QByteArray> raw = data.split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (QByteArray& r : raw) {
        if (r.endsWith('\r'))
            r.chop(1);
        contents.lines << parseLine(r);
    }
    return contents;
}

[[noreturn]] void unableToWrite(const QString& handedName)
{
    throw CorvaneError(QStringLiteral("Unable to write to %1").arg(handedName));
}

// A save writes the new file unnamed and names it "<file>.new-XXXXXX" just
// before renaming it over the file; a program killed between the two leaves that
// name behind. "<file>.lock" beside the file, held (flock) for the whole save,
// tells a finished save's leftover from one being written now.
class SaveLock {
public:
    SaveLock(const QString& path, bool wait)
    {
        fd_ = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0)
            return;
        int locked;
        do {
            locked = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
        } while (locked != 0 && errno == EINTR);
        held_ = locked == 0;
    }
    ~SaveLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // releases the flock
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// The name a save gives the new file before renaming it: the file's name,
// NewFileInfix, and six letters or digits.
bool isSaveLeftover(const QString& fileName, const QString& name)
{
    const QString start = fileName + NewFileInfix;
    if (name.size() != start.size() + 6 || !name.startsWith(start))
        return false;
    for (qsizetype i = start.size(); i < name.size(); ++i) {
        const ushort c = name[i].unicode();
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Deletes what saves killed half-way left beside path, while no save runs.
// Never fails: what cannot be deleted stays for the next time.
void removeSaveLeftovers(const QString& path)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    QStringList leftovers;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isSaveLeftover(file.fileName(), name))
            leftovers << name;
    }
    if (leftovers.isEmpty())
        return;
    const SaveLock lock(path, false);
    if (!lock.held())
        return;
    for (const QString& name : leftovers)
        (void)::unlink(QFile::encodeName(folder.filePath(name)).constData());
}

void save(const QString& path, const QString& handedName, const Contents& contents, bool durable)
{
    const QFileInfo info(path);
    // A file the user made read-only stays as it is.
    if (!QDir().mkpath(info.absolutePath()) || (info.exists() && !info.isWritable()))
        unableToWrite(handedName);
    // Without its lock file a save still goes ahead: its leftover, if any,
    // stays for a later start.
    const SaveLock lock(path, true);
    const QByteArray eol = contents.crlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray data;
    if (contents.bom)
        data += Utf8Bom;
    for (const Line& line : contents.lines)
        data += line.raw + eol;
    // The new file is written unnamed, named only to be renamed over the
    // file, so that no reader ever sees half a file; a durable save waits for
    // the disk before the rename, as QSaveFile does. The name is ours alone,
    // so that what a killed save left is never taken for a user's file.
    QTemporaryFile file(path + NewFileInfix + QStringLiteral("XXXXXX"));
    if (!file.open() || file.write(data) != data.size() || !file.flush() || (durable && ::fsync(file.handle()) != 0))
        unableToWrite(handedName);
    // The file keeps the permissions it had; a new one gets the usual ones.
    (void)file.setPermissions(QFileInfo::exists(path)
                                  ? QFile::permissions(path)
                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                        | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        unableToWrite(handedName);
    file.setAutoRemove(false);
}

// The index of the first header of section at or after from, or -1.
int findSection(const Contents& contents, const QString& section, int from = 0)
{
    for (int i = from; i < contents.lines.size(); ++i) {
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
    removeSaveLeftovers(path_);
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
        if (line.isKey && line.key.compare(key, Qt::CaseInsensitive) == 0)
            return valueOf(line);
    }
    return defaultValue;
}

IniFile::Keys IniFile::readSection(const QString& section) const
{
    const Contents contents = load(path_);
    Keys keys;
    const int header = findSection(contents, section);
    if (header < 0)
        return keys;
    const int end = sectionEnd(contents, header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = contents.lines[i];
        if (line.isKey)
            keys.append({line.key, valueOf(line)});
    }
    return keys;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Contents contents = load(path_);
    if (!QFileInfo::exists(path_))
        contents.crlf = false;
    const Line line = keyLine(key, value);
    const int header = findSection(contents, section);
    if (header < 0) {
        if (!contents.lines.isEmpty() && !isEmptyLine(contents.lines.last()))
            contents.lines << blankLine();
        contents.lines << sectionLine(section) << line;
    } else {
        const int end = sectionEnd(contents, header);
        int found = -1;
        int lastContent = header;
        for (int i = header + 1; i < end; ++i) {
            if (contents.lines[i].isKey && contents.lines[i].key.compare(key, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
            if (!isEmptyLine(contents.lines[i]))
                lastContent = i;
        }
        if (found >= 0)
            contents.lines[found] = line;
        else
            contents.lines.insert(lastContent + 1, line);
    }
    save(path_, handedName_, contents, durable_);
}

void IniFile::eraseSection(const QString& section)
{
    replaceSection(section, {});
}

void IniFile::replaceSection(const QString& section, const Keys& keys)
{
    Contents contents = load(path_);
    QList<Line> fresh;
    if (!keys.isEmpty()) {
        fresh << sectionLine(section);
        for (const auto& [key, value] : keys)
            fresh << keyLine(key, value);
    }
    int header = findSection(contents, section);
    if (header < 0) {
        if (fresh.isEmpty()) {
            // Nothing to erase; a store that cannot be written still says so.
            if (QFileInfo::exists(path_) && !QFileInfo(path_).isWritable())
                unableToWrite(handedName_);
            return;
        }
        if (!QFileInfo::exists(path_))
            contents.crlf = false;
        if (!contents.lines.isEmpty() && !isEmptyLine(contents.lines.last()))
            contents.lines << blankLine();
        contents.lines << fresh;
        save(path_, handedName_, contents, durable_);
        return;
    }
    // The new keys take the place of the first copy of the section; a later
    // copy of it would surface once the first is gone, so it goes too.
    bool first = true;
    while (header >= 0) {
        int end = sectionEnd(contents, header);
        // Where the new keys take its place, the blank lines that part it
        // from the next section stay.
        if (first && !fresh.isEmpty()) {
            while (end > header + 1 && isEmptyLine(contents.lines[end - 1]))
                --end;
        }
        contents.lines.erase(contents.lines.begin() + header, contents.lines.begin() + end);
        int next = header;
        if (first) {
            for (int i = 0; i < fresh.size(); ++i)
                contents.lines.insert(header + i, fresh[i]);
            next = header + static_cast<int>(fresh.size());
            first = false;
        }
        header = findSection(contents, section, next);
    }
    save(path_, handedName_, contents, durable_);
}

} // namespace corvane
