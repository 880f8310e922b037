#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace corvane::test {

// The page size of the table files Corvane creates.
constexpr int TablePageSize = 4096;

// Overwrites bytes [from, to) of file with garbage, the same garbage each time.
void garble(QByteArray& file, qsizetype from, qsizetype to);

// A kind of damage to a table file's first page, which holds the file's
// header and its schema: with it gone the engine cannot find the table at
// all, although every page that holds rows may be intact.
struct FirstPageDamage {
    const char* name;
    void (*damage)(QByteArray& file);
};

// Each kind: header intact with the schema page garbage, header and schema
// page garbage, the first page zeroed, the schema's text unreadable.
const std::vector<FirstPageDamage>& firstPageDamages();

// Damages the file at path in place.
void damageFirstPage(const QString& path, const FirstPageDamage& kind);

} // namespace corvane::test
