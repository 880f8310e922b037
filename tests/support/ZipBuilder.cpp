/*
 * Writes a zip archive byte by byte, so tests can have archives a zip library would refuse. For
 * each entry writeZip appends a local header, the name and the stored bytes to the output, and a
 * matching central record to a second buffer; after the last entry come the central directory and
 * its end record. put16 and put32 write little-endian values; deflateRaw and dosDateTime give the
 * compressed bytes and the packed time.
 */
#include "support/ZipBuilder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zlib.h>

namespace corvane::test {

namespace {

void put16(QByteArray& out, quint32 value)
{
    // Low byte first: 0x1234 becomes the bytes 0x34, 0x12.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Raw deflate, as zip entries hold it.
QByteArray deflateRaw(const QByteArray& data)
{
    z_stream stream{};
    // Window bits of -15 make zlib write raw deflate, with no zlib header or checksum around it.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        ADD_FAILURE() << "deflateInit2 failed";
        return {};
    }
    // deflateBound leaves room for the whole output, so one Z_FINISH call must end the stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        ADD_FAILURE() << "deflate failed";
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// An invalid time stands for any plausible one.
quint32 dosDateTime(const QDateTime& given)
{
    const QDateTime when = given.isValid() ? given : QDateTime(QDate(2025, 6, 1), QTime(12, 0, 0));
    const QDate d = when.date();
    const QTime t = when.time();
    // Years count from 1980 and seconds are halved: 2025-06-01 12:00:00 packs to date 45<<9 | 6<<5
    // | 1 = 23233 and time 12<<11 = 24576.
    const quint32 date = static_cast<quint32>(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    const quint32 time = static_cast<quint32>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    return (date << 16) | time;
}

} // namespace

void writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    QByteArray out;
    QByteArray central;
    for (const ZipEntry& entry : entries) {
        const QByteArray stored = entry.deflated ? deflateRaw(entry.data) : entry.data;
        // The checksum is of the uncompressed data, while declaredSize may put another size in
        // both headers.
        const quint32 crc = static_cast<quint32>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()), static_cast<uInt>(entry.data.size())));
        const quint32 size = entry.declaredSize.value_or(static_cast<quint32>(entry.data.size()));
        const quint32 when = dosDateTime(entry.modified);
        const quint32 method = entry.deflated ? 8 : 0;
        // Where this entry's local header starts, which its central record points back to.
        const auto offset = static_cast<quint32>(out.size());

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, method);
        put32(out, when);
        put32(out, crc);
        put32(out, static_cast<quint32>(stored.size()));
        put32(out, size);
        put16(out, static_cast<quint32>(entry.name.size()));
        put16(out, 0);
        out += entry.name;
        out += stored;

        put32(central, 0x02014b50);
        put16(central, 0x0314); // made by Unix, version 2.0
        put16(central, 20);
        put16(central, 0);
        put16(central, method);
        put32(central, when);
        put32(central, crc);
        put32(central, static_cast<quint32>(stored.size()));
        put32(central, size);
        put16(central, static_cast<quint32>(entry.name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        // External attributes: the Unix mode 0100644 in the upper 16 bits.
        put32(central, 0100644u << 16);
        put32(central, offset);
        central += entry.name;
    }
    const auto centralOffset = static_cast<quint32>(out.size());
    out += central;
    put32(out, 0x06054b50);
    // Two disk numbers of 0, the entry count for this disk and in all, the directory's size and
    // offset, then an empty comment.
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint32>(entries.size()));
    put16(out, static_cast<quint32>(entries.size()));
    put32(out, static_cast<quint32>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(out), out.size());
}

} // namespace corvane::test
