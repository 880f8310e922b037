#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

enum class FieldType {
    String,       // byte string, optionally limited to a size in bytes
    Integer,      // 32-bit signed
    AutoInc,      // filled by the table when a row is posted
    Date,         // stored as yyyy-MM-dd
    Time,         // stored as HH:mm:ss
    Memo,         // long byte string
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // String only: the longest value in bytes; 0 means unlimited
    bool required = false;
};

struct IndexDef {
    QString name;   // empty for the primary index
    QStringList fields;
    bool unique = false;
};

// The shape of one table file: the SQLite table inside it, its fields and its
// indexes. The first index is the primary index.
struct TableDef {
    QString fileName;  // canonical file name, used when the file is created
    QString sqlName;   // the table inside the database file
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    const FieldDef* field(const QString& name) const;
    const IndexDef* index(const QString& name) const; // empty name: primary
};

} // namespace corvane
