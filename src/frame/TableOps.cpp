/*
 * Row-level helpers over Table: add a row only when its key is absent, store a snapshot entry
 * through its own index, and clear a table either row by row in one transaction or wholesale with
 * exclusive access. Each helper that changes how a table is held (active index, exclusive mode)
 * puts it back before returning or rethrowing, so a failure leaves the table neither on xSnapShot
 * nor exclusive.
 */
#include "frame/TableOps.h"

#include "frame/Repository.h"
#include "frame/Tables.h"

namespace corvane {

bool AddIfAbsent(Table& table, const std::string& key, const FieldValues& fields)
{
    table.open();
    if (table.findKey(key))
        return false;
    table.insert();
    for (const auto& [name, value] : fields)
        table.setField(name, value);
    table.post();
    return true;
}

bool StoreSnapshotEntry(Table& snapShots, const std::string& entry)
{
    const std::string stored = StoredEntry(entry);
    // The index is switched only while the table is closed; AddIfAbsent then opens it again on
    // xSnapShot.
    snapShots.close();
    snapShots.setActiveIndex(tables::SnapShotIndex);
    bool added = false;
    try {
        added = AddIfAbsent(snapShots, stored, {{QStringLiteral("SnapShot"), QByteArray::fromStdString(stored)}});
    } catch (...) {
        snapShots.close();
        snapShots.setActiveIndex(QString());
        throw;
    }
    snapShots.close();
    snapShots.setActiveIndex(QString());
    return added;
}

void DeleteAllRows(Table& table)
{
    table.open();
    // One transaction for the whole walk: a write to disk for each row made
    // emptying a large table freeze the window.
    table.startTransaction();
    try {
        table.first();
        while (!table.eof())
            table.deleteRecord();
    } catch (...) {
        table.rollback();
        throw;
    }
    table.commit();
}

void EmptyTable(Table& table, bool reopen)
{
    table.close();
    table.setExclusive(true);
    try {
        table.empty();
    } catch (...) {
        table.setExclusive(false);
        throw;
    }
    table.setExclusive(false);
    if (reopen)
        table.open();
}

} // namespace corvane
