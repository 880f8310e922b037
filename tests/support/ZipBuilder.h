#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace corvane::test {

// One entry of a hand-made archive.
struct ZipEntry {
    ZipEntry(QByteArray name, QByteArray data, QDateTime modified = QDateTime(QDate(2025, 6, 1), QTime(12, 0, 0)),
             bool deflated = false, std::optional<quint32> declaredSize = std::nullopt)
        : name(std::move(name)), data(std::move(data)), modified(std::move(modified)), deflated(deflated),
          declaredSize(declaredSize)
    {
    }

    QByteArray name;
    QByteArray data;
    QDateTime modified; // invalid: a plausible time
    bool deflated;
    // The uncompressed size the headers claim, when it is not the data's.
    std::optional<quint32> declaredSize;
};

// Writes a zip archive holding exactly these entries in this order, also what
// a zip library would refuse to write: two entries of one name, sizes the
// data does not have, any name. The checksum is always the data's.
void writeZip(const QString& path, const QList<ZipEntry>& entries);

} // namespace corvane::test
