#pragma once

#include <QString>
#include <QVariant>

#include <string>
#include <utility>
#include <vector>

namespace corvane {

class Table;

using FieldValues = std::vector<std::pair<QString, QVariant>>;

// Adds a row keyed by key on the active index unless one exists; a present
// key changes nothing. Opens the table when it is closed. True when added.
bool AddIfAbsent(Table& table, const std::string& key, const FieldValues& fields);

// Stores a snapshot entry in SnapShots.DAT once: through the xSnapShot index,
// comparing the first 240 bytes as stored; the table is left closed on its
// primary index. True when added.
bool StoreSnapshotEntry(Table& snapShots, const std::string& entry);

// Keeps the text of a page in FollowClips.DAT. A new address gets a row; an
// existing row's contents are replaced only when isChanged(old) says so.
// True when the text was stored: the page counts as changed.
template <typename ChangeRule>
bool StorePageText(Table& follow, const std::string& url, const std::string& text, ChangeRule isChanged);

// Deletes every row, one by one, from the first, in one transaction: a
// failure deletes none.
void DeleteAllRows(Table& table);

// Empties a table with exclusive access: close, exclusive on, empty,
// exclusive off, and open again when reopen is set.
void EmptyTable(Table& table, bool reopen);

} // namespace corvane

#include "platform/Table.h"

namespace corvane {

template <typename ChangeRule>
bool StorePageText(Table& follow, const std::string& url, const std::string& text, ChangeRule isChanged)
{
    follow.open();
    if (follow.findKey(url)) {
        if (!isChanged(follow.fieldString(QStringLiteral("contents"))))
            return false;
        follow.edit();
        follow.setField(QStringLiteral("contents"), text);
        follow.post();
        return true;
    }
    follow.insert();
    follow.setField(QStringLiteral("url"), url);
    follow.setField(QStringLiteral("contents"), text);
    follow.post();
    return true;
}

} // namespace corvane
