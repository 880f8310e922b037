#include "platform/TablePages.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

// The layout read here is the engine's documented file format: a 100-byte
// header on the first page, b-tree pages of four kinds, cells addressed from a
// pointer array, rows as records (a header of serial types, then the values),
// and long rows continued in a chain of overflow pages.

namespace corvane {

namespace {

using Byte = unsigned char;

constexpr int FileHeaderSize = 100;
constexpr Byte IndexInterior = 2;
constexpr Byte TableInterior = 5;
constexpr Byte IndexLeaf = 10;
constexpr Byte TableLeaf = 13;

quint32 u16(const Byte* p)
{
    return (quint32(p[0]) << 8) | p[1];
}

quint32 u32(const Byte* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// A variable-length integer of at most nine bytes, none of them at or past end.
bool varint(const Byte*& p, const Byte* end, quint64* value)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end)
            return false;
        const Byte b = *p++;
        if (i == 8) {
            *value = (v << 8) | b;
            return true;
        }
        v = (v << 7) | (b & 0x7f);
        if ((b & 0x80) == 0) {
            *value = v;
            return true;
        }
    }
    return false;
}

// Bytes of a value of the given serial type; -1 for the types no record holds.
long long contentSize(quint64 type)
{
    static const int small[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    if (type < 12)
        return small[type];
    return static_cast<long long>((type - 12) / 2);
}

bool isInteger(quint64 type)
{
    return (type >= 1 && type <= 6) || type == 8 || type == 9;
}

bool isText(quint64 type)
{
    return type >= 13 && type % 2 == 1;
}

// Whether a value of the serial type can be one the field holds: Corvane's
// tables store texts as text, numbers as integers, and an auto-increment field
// is the row number, kept out of the record as null.
bool fits(quint64 type, FieldType field)
{
    switch (field) {
    case FieldType::AutoInc:
        return type == 0;
    case FieldType::Integer:
        return type == 0 || isInteger(type);
    default:
        return type == 0 || isText(type);
    }
}

QVariant valueOf(quint64 type, const Byte* p)
{
    if (type == 0)
        return {};
    if (type == 8)
        return QVariant(qint64(0));
    if (type == 9)
        return QVariant(qint64(1));
    if (isInteger(type)) {
        const long long size = contentSize(type);
        quint64 v = (p[0] & 0x80) ? ~quint64(0) : 0; // sign-extended, big-endian
        for (long long i = 0; i < size; ++i)
            v = (v << 8) | p[i];
        return QVariant(qint64(v));
    }
    return QVariant(QByteArray(reinterpret_cast<const char*>(p), qsizetype(contentSize(type))));
}

class PageFile {
public:
    PageFile(const Byte* data, qint64 size) : data_(data), size_(size) {}

    // The page size and reserved bytes from the file's header, when it can be read.
    bool layoutFromHeader()
    {
        if (size_ < FileHeaderSize || std::memcmp(data_, "SQLite format 3", 16) != 0)
            return false;
        quint32 pageSize = u16(data_ + 16);
        if (pageSize == 1)
            pageSize = 65536;
        return setLayout(int(pageSize), data_[20]);
    }

    // Without a header: the page size under which the most pages read as tree
    // pages. At half the true size every other page starts mid-page, and at
    // twice it half the pages go unseen, so the true size stands out.
    bool guessLayout()
    {
        int best = 0;
        long long bestCount = 0;
        for (int size = 512; size <= 65536; size *= 2) {
            if (!setLayout(size, 0))
                continue;
            long long count = 0;
            for (quint32 n = 2; n <= pageCount_; ++n)
                count += isTreePage(page(n)) ? 1 : 0;
            if (count > bestCount) {
                best = size;
                bestCount = count;
            }
        }
        return best > 0 && setLayout(best, 0);
    }

    // The pages the header's free list names. A list that leaves the file or
    // runs in a circle is followed no further.
    std::unordered_set<quint32> freePages() const
    {
        std::unordered_set<quint32> pages;
        quint32 trunk = u32(data_ + 32);
        while (trunk >= 2 && trunk <= pageCount_ && pages.insert(trunk).second) {
            const Byte* p = page(trunk);
            const quint32 leaves = u32(p + 4);
            if (leaves > quint32(usable_ / 4 - 2))
                break;
            for (quint32 i = 0; i < leaves; ++i) {
                const quint32 leaf = u32(p + 8 + 4 * i);
                if (leaf >= 2 && leaf <= pageCount_)
                    pages.insert(leaf);
            }
            trunk = u32(p);
        }
        return pages;
    }

    int pageSize() const { return pageSize_; }
    quint32 pageCount() const { return pageCount_; }
    int usable() const { return usable_; }
    const Byte* page(quint32 n) const { return data_ + qint64(n - 1) * pageSize_; }

    // Whether the page is laid out as a tree page with cells: a known kind,
    // and every cell pointer inside the page's cell area.
    bool isTreePage(const Byte* p) const
    {
        const Byte kind = p[0];
        if (kind != IndexInterior && kind != TableInterior && kind != IndexLeaf && kind != TableLeaf)
            return false;
        const quint32 header = (kind == IndexInterior || kind == TableInterior) ? 12 : 8;
        const quint32 cells = u16(p + 3);
        quint32 content = u16(p + 5);
        if (content == 0)
            content = 65536;
        if (cells == 0 || p[7] > 60 || header + 2 * cells > content || content > quint32(usable_))
            return false;
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 at = u16(p + header + 2 * i);
            if (at < content || at >= quint32(usable_))
                return false;
        }
        return true;
    }

    // Reads the row of the table leaf cell at offset of page p, when its
    // record has def's fields. Unreadable: a row of the table whose overflow
    // chain is broken.
    enum class Cell { Row, NotARow, Unreadable };
    Cell readCell(const Byte* p, quint32 offset, const TableDef& def, long long* rowid, QVariantList* values) const
    {
        const Byte* end = p + usable_;
        const Byte* at = p + offset;
        quint64 size = 0;
        quint64 id = 0;
        if (!varint(at, end, &size) || !varint(at, end, &id))
            return Cell::NotARow;
        if (size > quint64(size_))
            return Cell::NotARow; // more than the whole file holds
        const quint64 local = localSize(size);
        const bool overflows = local < size;
        if (quint64(end - at) < local + (overflows ? 4 : 0))
            return Cell::NotARow;

        std::vector<quint64> types;
        quint64 headerSize = 0;
        if (!readRecordHeader(at, local, size, def, &types, &headerSize))
            return Cell::NotARow;

        QByteArray payload(qsizetype(size), Qt::Uninitialized);
        std::memcpy(payload.data(), at, local);
        *rowid = static_cast<long long>(id);
        if (overflows && !readOverflow(u32(at + local), size - local, payload.data() + local))
            return Cell::Unreadable;

        values->clear();
        const Byte* value = reinterpret_cast<const Byte*>(payload.constData()) + headerSize;
        for (quint64 type : types) {
            *values << valueOf(type, value);
            value += contentSize(type);
        }
        return Cell::Row;
    }

private:
    bool setLayout(int pageSize, int reserved)
    {
        if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || pageSize - reserved < 480)
            return false;
        pageSize_ = pageSize;
        usable_ = pageSize - reserved;
        pageCount_ = quint32(std::min<qint64>(size_ / pageSize, 0xffffffffLL));
        return pageCount_ >= 2;
    }

    // How much of a payload of this size a table leaf keeps in its own page.
    quint64 localSize(quint64 size) const
    {
        const quint64 u = quint64(usable_);
        const quint64 maxLocal = u - 35;
        if (size <= maxLocal)
            return size;
        const quint64 minLocal = (u - 12) * 32 / 255 - 23;
        const quint64 local = minLocal + (size - minLocal) % (u - 4);
        return local <= maxLocal ? local : minLocal;
    }

    // The serial types of a record whose header lies within the first local
    // bytes, when they are def's fields and account for all size bytes.
    static bool readRecordHeader(const Byte* record, quint64 local, quint64 size, const TableDef& def,
                                 std::vector<quint64>* types, quint64* headerSize)
    {
        const Byte* at = record;
        if (!varint(at, record + local, headerSize) || *headerSize > local || *headerSize < quint64(at - record))
            return false;
        const Byte* end = record + *headerSize;
        quint64 body = 0;
        while (at < end) {
            quint64 type = 0;
            if (types->size() == def.fields.size() || !varint(at, end, &type))
                return false;
            if (contentSize(type) < 0 || !fits(type, def.fields[types->size()].type))
                return false;
            types->push_back(type);
            body += quint64(contentSize(type));
        }
        return types->size() == def.fields.size() && *headerSize + body == size;
    }

    bool readOverflow(quint32 next, quint64 remaining, char* into) const
    {
        const quint64 perPage = quint64(usable_) - 4;
        for (quint32 steps = 0; remaining > 0; ++steps) {
            if (next < 2 || next > pageCount_ || steps >= pageCount_)
                return false;
            const Byte* p = page(next);
            const quint64 take = std::min(remaining, perPage);
            std::memcpy(into, p + 4, take);
            into += take;
            remaining -= take;
            next = u32(p);
        }
        return true;
    }

    const Byte* data_;
    qint64 size_;
    int pageSize_ = 0;
    int usable_ = 0;
    quint32 pageCount_ = 0;
};

} // namespace

PageScan ReadRowsFromTablePages(const QString& path, const TableDef& def, const PageRowSink& sink)
{
    PageScan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return scan;
    qint64 size = file.size();
    const Byte* data = size > 0 ? file.map(0, size) : nullptr;
    QByteArray copy;
    if (data == nullptr) {
        copy = file.readAll();
        data = reinterpret_cast<const Byte*>(copy.constData());
        size = copy.size();
    }
    PageFile pages(data, size);

    std::unordered_set<quint32> skipped;
    if (pages.layoutFromHeader())
        skipped = pages.freePages();
    else if (!pages.guessLayout())
        return scan;
    scan.pageSize = pages.pageSize();

    PageRow row;
    // Page 1 holds the schema, whose rows are never the table's.
    for (quint32 n = 2; n <= pages.pageCount(); ++n) {
        const Byte* p = pages.page(n);
        if (p[0] != TableLeaf || skipped.count(n) > 0 || !pages.isTreePage(p))
            continue;
        bool gave = false;
        const quint32 cells = u16(p + 3);
        for (quint32 i = 0; i < cells; ++i) {
            switch (pages.readCell(p, u16(p + 8 + 2 * i), def, &row.rowid, &row.values)) {
            case PageFile::Cell::Row:
                row.readable = true;
                sink(row);
                ++scan.rows;
                gave = true;
                break;
            case PageFile::Cell::Unreadable:
                row.readable = false;
                row.values.clear();
                sink(row);
                ++scan.unreadable;
                gave = true;
                break;
            case PageFile::Cell::NotARow:
                break;
            }
        }
        scan.leafPages += gave ? 1 : 0;
    }
    return scan;
}

} // namespace corvane
