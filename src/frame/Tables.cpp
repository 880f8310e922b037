#include "frame/Tables.h"

#include "platform/Error.h"
#include "platform/Table.h"

#include <QFileInfo>

namespace corvane::tables {

namespace {

// A program killed while it wrote a table leaves SQLite's journal beside it:
// one that holds a cut write rolls the table back to its last whole state
// when the table is next opened, and one from a write that never reached the
// table stays until the next write. The start deals with both at once, so that
// no journal outlives it. A table that cannot be opened is reported where it
// is used, as before.
void finishCutWrite(const QString& folder, const TableDef& def)
{
    try {
        Table table(def);
        table.setFolder(folder);
        table.open();
        table.removeStaleJournal();
        table.close();
    } catch (const CorvaneError&) {
    }
}

} // namespace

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
        const QString path = Table::resolve(folder, def->fileName);
        if (path.isEmpty())
            Table::create(folder, *def);
        else if (QFileInfo::exists(path + QStringLiteral("-journal")))
            finishCutWrite(folder, *def);
    }
}

} // namespace corvane::tables
