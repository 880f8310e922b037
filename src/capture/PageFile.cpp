#include "capture/PageFile.h"

#include "platform/Error.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFileInfo>

#include <QSaveFile>

namespace corvane {

namespace {

// Page names longer than this are refused: with the counter and ".htm" the
// name must stay within what file systems hold (255 bytes).
constexpr std::size_t MaxPageNameBytes = 200;

QString shown(const std::string& fileName)
{
    QString text = QString::fromUtf8(fileName);
    text.replace(QChar(0), QStringLiteral("\\0"));
    return text;
}

} // namespace

QString PageFileNameProblem(const std::string& fileName)
{
    if (fileName.find('/') != std::string::npos)
        return QStringLiteral("a page file's name cannot hold \"/\"");
    if (fileName.find('\\') != std::string::npos)
        return QStringLiteral("a page file's name cannot hold \"\\\"");
    if (fileName.find('\0') != std::string::npos)
        return QStringLiteral("a page file's name cannot hold a NUL byte");
    const std::size_t bracket = fileName.rfind('[');
    const std::size_t nameBytes = bracket == std::string::npos ? fileName.size() : bracket;
    if (nameBytes > MaxPageNameBytes)
        return QStringLiteral("the page name is longer than %1 bytes").arg(MaxPageNameBytes);
    return {};
}

void WritePageFile(const QString& folder, const std::string& fileName, const std::string& content)
{
    const QString path = folder + QLatin1Char('/') + shown(fileName);
    const QString problem = PageFileNameProblem(fileName);
    if (!problem.isEmpty())
        throw CorvaneError(QStringLiteral("Cannot create file %1: %2").arg(path, problem));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CorvaneError(QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
    const auto size = static_cast<qint64>(content.size());
    if (file.write(content.data(), size) != size || !file.commit())
        throw CorvaneError(QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
}

} // namespace corvane

namespace corvane {

bool PageFileTaken(const QString& folder, const QString& archivePath, const std::string& fileName)
{
    const QString name = QString::fromStdString(fileName);
    const QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : present) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (!QFileInfo::exists(archivePath))
        return false;
    QStringList archived;
    try {
        archived = ZipArchive(archivePath).entryNames();
    } catch (const CorvaneError&) {
        return false;
    }
    for (const QString& entry : archived) {
        const QString bare = entry.mid(qMax(entry.lastIndexOf(QLatin1Char('/')), entry.lastIndexOf(QLatin1Char('\\'))) + 1);
        if (bare.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace corvane
