/*
 * Defines the four repository tables as function-local statics, built once on first call and then
 * shared by reference. It also runs the two start-up passes over a folder: finishCutWrites settles
 * writes that a killed program left half done, and createMissing makes absent tables and switches
 * each table to a write-ahead log. Per the tables' header, the cut writes are finished before any
 * table is opened.
 */
#include "frame/Tables.h"

#include "platform/Table.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::tables {

const TableDef& url()
{
    static const TableDef def{QStringLiteral("URL.DAT"),
                              QStringLiteral("URL"),
                              {{QStringLiteral("url"), FieldType::String}},
                              {{QString(), {QStringLiteral("url")}, true}}};
    return def;
}

const TableDef& snapShots()
{
    // Two indexes: tSnapShotsIndex1 on the Instance counter, and xSnapShot on the entry text,
    // which StoreSnapshotEntry makes active to find an entry already stored.
    static const TableDef def{QStringLiteral("SnapShots.DAT"),
                              QStringLiteral("SnapShots"),
                              {{QStringLiteral("Instance"), FieldType::AutoInc, 0, true},
                               {QStringLiteral("SnapShot"), FieldType::String, SnapShotSize, true}},
                              {{QStringLiteral("tSnapShotsIndex1"), {QStringLiteral("Instance")}, true},
                               {SnapShotIndex, {QStringLiteral("SnapShot")}, false}}};
    return def;
}

const TableDef& clips()
{
    static const TableDef def{QStringLiteral("Clips.DAT"),
                              QStringLiteral("Clips"),
                              {{QStringLiteral("url"), FieldType::String},
                               {QStringLiteral("id"), FieldType::Integer},
                               {QStringLiteral("date"), FieldType::Date},
                               {QStringLiteral("time"), FieldType::Time},
                               {QStringLiteral("clipfile"), FieldType::String}},
                              {{QString(), {QStringLiteral("url")}, true}}};
    return def;
}

const TableDef& followClips()
{
    static const TableDef def{QStringLiteral("FollowClips.DAT"),
                              QStringLiteral("FollowClips"),
                              {{QStringLiteral("url"), FieldType::String},
                               {QStringLiteral("contents"), FieldType::Memo}},
                              {{QString(), {QStringLiteral("url")}, true}}};
    return def;
}

void createMissing(const QString& folder)
{
    for (const TableDef* def : {&url(), &snapShots(), &clips(), &followClips()}) {
        // An empty resolved path means the file is absent; an existing table is never created
        // again, so its rows stay.
        if (Table::resolve(folder, def->fileName).isEmpty())
            Table::create(folder, *def);
        // A saved page posts rows to three tables: with rollback journals
        // each row waited four times for the disk and for the journal's
        // deletion, most of a saved page's time.
        Table::useWriteAheadLog(Table::resolve(folder, def->fileName));
    }
}

void finishCutWrites(const QString& folder)
{
    const QDir dir(folder);
    // Hidden files are listed too, and both leftover kinds are gathered in one pass.
    const QStringList leftovers =
        dir.entryList({QStringLiteral("*.DAT-journal"), QStringLiteral("*.DAT-wal")}, QDir::Files | QDir::Hidden);
    for (const QString& leftover : leftovers) {
        // The table's file is the leftover's name up to its last hyphen: "URL.DAT-wal" gives
        // "URL.DAT". A table with both a journal and a log beside it is passed once for each.
        const QString table = dir.filePath(leftover.left(leftover.lastIndexOf(QLatin1Char('-'))));
        // A leftover whose table file is gone is left alone.
        if (QFileInfo(table).isFile())
            Table::finishCutWrite(table);
    }
}

} // namespace corvane::tables
