#include "frame/ExtraTables.h"

#include "platform/Table.h"

#include <QFileInfo>

namespace corvane::tables {

ExtraTable extraTableOf(const TableDef& def)
{
    return {def.fileName, [def](const QString& path) {
                const QFileInfo file(path);
                Table table(def, file.fileName());
                table.setFolder(file.absolutePath());
                return table.repair();
            }};
}

std::vector<ExtraTable> extraTables()
{
    return {};
}

} // namespace corvane::tables
