#pragma once

#include "platform/TableDef.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace corvane {

// What reading a table file page by page found.
struct PageScan {
    int pageSize = 0;           // as the header gives it, or as the pages show it
    long long leafPages = 0;    // pages that held rows of the table
    long long rows = 0;         // rows handed on
    long long unreadable = 0;   // rows whose place was found but not all of whose bytes could be read
};

// One row as a leaf page holds it: its row number and the values of the
// definition's fields in order (an auto-increment field is the row number
// itself and comes as a null value). A row whose place was found but whose
// overflow chain is broken comes unreadable, without values.
struct PageRow {
    long long rowid = 0;
    bool readable = false;
    QVariantList values;
};
using PageRowSink = std::function<void(const PageRow& row)>;

// Hands on every row of def's table that the leaf pages of the table file at
// path still hold, read straight from the file's pages, without the engine:
// for a file whose first page, schema or inner tree pages are damaged, so
// that the engine can no longer lead to the rows although the pages that
// hold them are intact.
//
// A page counts when it is laid out as a leaf of a table (all its cell
// pointers inside the page) and a row counts when its record has exactly
// def's fields, each of its kind (text, integer, or null), with every byte
// accounted for; a text that runs on into overflow pages comes only when its
// whole chain can be read. This tells the table's rows from those of the
// engine's own tables in the same file. The first page (the schema) is never
// read for rows, nor, while the header can be read, the pages on the free
// list. Without a readable header the page size is taken as the one under
// which the most pages read as tree pages.
//
// Rows come in page order, not in row order, and a row number may come twice
// (a stale copy): the caller keeps the first. Throws nothing; a file that
// cannot be read gives no rows.
PageScan ReadRowsFromTablePages(const QString& path, const TableDef& def, const PageRowSink& sink);

} // namespace corvane
