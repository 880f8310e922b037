// libFuzzer entry: a settings file as anything may have left it, and one
// change the program makes to it. The input is: one byte choosing the change
// (write a key, erase a section, replace a section), then section, key and
// value separated by NUL bytes, then the file's bytes. Names are made into
// names the program uses (printable ASCII without brackets, "=" and ";");
// values are any text.
//
// Whatever the file holds, what was written reads back as written (cut to
// the longest value kept), an erased section reads as missing, and every
// other key of the file reads the same before and after the change.

#include "FuzzSandbox.h"

#include "platform/Error.h"
#include "platform/IniFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {

using corvane::fuzz::Check;
namespace fz = corvane::fuzz;

const QString Missing = QStringLiteral("\x01missing");

QString nameFrom(const QByteArray& bytes, const char* fallback)
{
    QByteArray name;
    for (const char c : bytes) {
        if (c > ' ' && c < 0x7f && c != '[' && c != ']' && c != '=' && c != ';')
            name += c;
    }
    return QString::fromLatin1(name.isEmpty() ? QByteArray(fallback) : name.left(40));
}

// What the value comes back as: cut to the longest value kept, never in the
// middle of a character.
QString keptValue(QString value)
{
    if (value.size() > corvane::IniFile::MaxValueLength) {
        value.truncate(corvane::IniFile::MaxValueLength);
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

// A name in the file's bytes as the reader may take it: UTF-8, or the
// Windows code page when the bytes are no UTF-8.
QList<QString> readings(const QByteArray& bytes)
{
    QStringDecoder windows("windows-1252");
    return {QString::fromUtf8(bytes).trimmed(), windows.isValid() ? QString(windows.decode(bytes)).trimmed()
                                                                   : QString::fromLatin1(bytes).trimmed()};
}

bool sameName(const QByteArray& bytes, const QString& name)
{
    for (const QString& reading : readings(bytes)) {
        if (reading.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The section and key names the file seems to hold, read naively: a pair
// that is no key of the file reads as missing before and after alike.
QList<std::pair<QByteArray, QByteArray>> keysIn(const QByteArray& file)
{
    QList<std::pair<QByteArray, QByteArray>> keys;
    QByteArray section;
    for (const QByteArray& line : file.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.indexOf(']') > 0) {
            section = trimmed.mid(1, trimmed.indexOf(']') - 1);
        } else if (line.indexOf('=') > 0 && keys.size() < 32) {
            keys.append({section, line.left(line.indexOf('='))});
        }
    }
    return keys;
}

QString read(const corvane::IniFile& ini, const QByteArray& section, const QByteArray& key)
{
    return ini.readString(readings(section).front(), readings(key).front(), Missing);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fz::Sandbox sandbox;
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const char change = input[0] % 3;
    QList<QByteArray> fields = input.mid(1).split('\0');
    while (fields.size() < 4)
        fields.append(QByteArray());
    const QString section = nameFrom(fields[0], "TfmControl");
    const QString key = nameFrom(fields[1], "fldMilliseconds.Text");
    const QString value = QString::fromUtf8(fields[2]);
    const QByteArray file = fields.mid(3).join('\0');

    const std::string path = sandbox.path("settings.ini");
    fz::WriteBytes(path, file.toStdString());
    corvane::IniFile ini(QString::fromStdString(path), QString::fromStdString(sandbox.root()));

    const auto others = keysIn(file);
    QList<QString> before;
    for (const auto& [otherSection, otherKey] : others)
        before.append(read(ini, otherSection, otherKey));

    try {
        if (change == 0) {
            ini.writeString(section, key, value);
            Check(ini.readString(section, key, Missing) == keptValue(value));
        } else if (change == 1) {
            ini.eraseSection(section);
            Check(ini.readSection(section).isEmpty());
            Check(ini.readString(section, key, Missing) == Missing);
        } else {
            const corvane::IniFile::Keys keys{{key, value}, {QStringLiteral("Count"), QStringLiteral("1")}};
            ini.replaceSection(section, keys);
            const corvane::IniFile::Keys back = ini.readSection(section);
            if (key.compare(QStringLiteral("Count"), Qt::CaseInsensitive) != 0) {
                Check(back.size() == 2 && back[0].first == key && back[0].second == keptValue(value)
                      && back[1] == keys[1]);
            }
        }
    } catch (const corvane::CorvaneError&) {
        // The sandbox is always writable.
        Check(false);
    }

    for (qsizetype i = 0; i < others.size(); ++i) {
        const auto& [otherSection, otherKey] = others[i];
        // A write changes one key; erasing and replacing, the whole section.
        if (sameName(otherSection, section) && (change != 0 || sameName(otherKey, key)))
            continue;
        Check(read(ini, otherSection, otherKey) == before[i]);
    }
    return 0;
}
