#include "frame/ExtraTables.h"

#include "platform/CheckStatus.h"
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
    // The check status of watched addresses.
    return {extraTableOf(TableCheckStatus::definition())};
}

} // namespace corvane::tables
