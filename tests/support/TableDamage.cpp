/*
 * Damages a table file's first page in fixed, repeatable ways: each FirstPageDamage pairs a name
 * with a function that changes the file's bytes in memory, and damageFirstPage reads the file,
 * applies one and writes it back.
 */
#include "support/TableDamage.h"

#include "support/TempRepository.h"

#include <gtest/gtest.h>

namespace corvane::test {

void garble(QByteArray& file, qsizetype from, qsizetype to)
{
    // A fixed seed and a linear congruential step give the same bytes for the same range on every
    // call; the range is cut at the file's end.
    unsigned state = 777;
    for (qsizetype i = from; i < to && i < file.size(); ++i) {
        state = state * 1103515245u + 12345u;
        file[i] = char(state >> 16);
    }
}

const std::vector<FirstPageDamage>& firstPageDamages()
{
    static const std::vector<FirstPageDamage> kinds{
        {"header intact, schema page garbage", [](QByteArray& file) { garble(file, 100, TablePageSize); }},
        {"header and schema page garbage", [](QByteArray& file) { garble(file, 0, TablePageSize); }},
        {"first page zeroed",
         [](QByteArray& file) { file.replace(0, TablePageSize, QByteArray(TablePageSize, '\0')); }},
        {"schema text unreadable",
         [](QByteArray& file) {
             const qsizetype at = file.indexOf("CREATE TABLE");
             // An ASSERT returns only from this lambda: the test fails and the bytes are left
             // unchanged.
             ASSERT_GE(at, 0);
             ASSERT_LT(at, TablePageSize);
             garble(file, at, at + 40);
         }},
    };
    return kinds;
}

void damageFirstPage(const QString& path, const FirstPageDamage& kind)
{
    QByteArray bytes = readFile(path);
    kind.damage(bytes);
    writeFile(path, bytes);
}

} // namespace corvane::test
