#pragma once

#include "platform/TableDef.h"
#include "platform/TableRepair.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corvane::tables {

// A table of Corvane's own beside the four of the repository folder (the
// check status of watched addresses, the catalog of stored pages), as the
// repair tool sees it. The tool repairs these after the four, skips one whose
// file is missing (it never creates a table), and shows the error of one it
// cannot repair without letting that stop anything: the four are repaired
// already, and Corvane starts without a table of its own.
struct ExtraTable {
    QString fileName; // in the repository folder, found without regard to case

    // Repairs the closed table file at path (an absolute path; the file
    // exists). Takes the table alone as every Corvane program does (a
    // TableLock on the file), and throws a CorvaneError naming the file when
    // another program holds it or the file cannot be repaired. Returns what a
    // rebuild did when the file was damaged, nothing when it was sound.
    std::function<std::optional<RebuildReport>(const QString& path)> repair;
};

// The repair of a table that one TableDef of plain fields describes: the same
// check, compaction and rebuild that the four tables get.
ExtraTable extraTableOf(const TableDef& def);

// Every table of Corvane's own, in the order the repair tool repairs them.
// A new table of Corvane's own is added here.
std::vector<ExtraTable> extraTables();

} // namespace corvane::tables
