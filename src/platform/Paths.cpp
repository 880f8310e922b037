#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane {

Paths Paths::fromEnvironment(const QString& applicationDir)
{
    Paths paths;
    paths.repository = QDir::currentPath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    paths.settings = config + QStringLiteral("/corvane");
    paths.markerFolder = QDir::homePath();

    // An installed program finds its data beside it in ../share/corvane; one
    // run from the build tree uses the sources' data folder.
    const QString installed = QDir(applicationDir).absoluteFilePath(QStringLiteral("../share/corvane"));
    if (QFileInfo::exists(installed))
        paths.data = QDir::cleanPath(installed);
    else
        paths.data = QStringLiteral(CORVANE_SOURCE_DATA_DIR);
    return paths;
}

} // namespace corvane
