#include "frame/ExtraTables.h"

#include "platform/Catalog.h"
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
    return {
        // The catalog of stored pages: a damaged one is set aside, and the
        // program catalogues the pages again at its next start.
        {SqliteCatalog::FileName, [](const QString& path) { return RepairCatalog(path); }},
        // The check status of watched addresses.
        extraTableOf(TableCheckStatus::definition()),
    };
}

} // namespace corvane::tables
