#pragma once

#include "platform/TableDef.h"

#include <QString>

#include <optional>

namespace corvane {

// What rebuilding a damaged table file did.
struct RebuildReport {
    QString backupPath;      // the damaged file as it was found, kept beside the table
    long long rowsCopied = 0; // rows read from the damaged file and stored in the new one
    long long rowsSkipped = 0; // rows whose place was found but whose values could not be read
    long long rowsFromPages = 0; // of rowsCopied, those read from the file's table pages (TablePages.h)
};

// Rebuilds the table file at path when it is damaged: a failing integrity
// check, a file that is no database, or one that lacks the table of def.
// The damaged file is first kept as "<name>.damaged" (".damaged.2" and on when
// that name is taken); then a fresh file of the same definition takes its
// place, holding every row the damaged file still yields, read one by one in
// row order and stepping over the stretches that cannot be read. When that
// walk cannot reach every row (the schema, the first page or an inner page of
// the table is damaged), the rows still standing in the file's intact table
// pages are added. Rows keep their row numbers, so the history keeps its order.
//
// Needs exclusive access, taken on the table's lock file as every Corvane
// program does; a table another program holds fails at once. Returns nothing
// when the file is sound (the caller checks and compacts it), and throws a
// CorvaneError naming the file when the rebuild cannot be done; the table file
// is then left as it was.
std::optional<RebuildReport> RebuildIfDamaged(const QString& path, const TableDef& def);

} // namespace corvane
