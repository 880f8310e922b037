/*
 * Writes page files whole and finds page numbers whose file names are not yet taken in the page
 * folder or the archive. PageFileNameProblem checks a name before WritePageFile touches the disk.
 * TakenPageNames gathers the case-folded names of the folder's files and the archive's entries
 * once; firstFree then tries name[n].htm upward, and add records each file written later so that
 * later lookups skip it.
 */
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

// NUL characters become the two characters "\0", so that an error message shows where they were.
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
    // Only the bytes before the last "[" count toward the limit: for "news[12].htm" that is 4.
    const std::size_t bracket = fileName.rfind('[');
    const std::size_t nameBytes = bracket == std::string::npos ? fileName.size() : bracket;
    if (nameBytes > MaxPageNameBytes)
        return QStringLiteral("the page name is longer than %1 bytes").arg(MaxPageNameBytes);
    return {};
}

void WritePageFile(const QString& folder, const std::string& fileName, const std::string& content)
{
    // The path is built before the check so that even a refused name appears in the error.
    const QString path = folder + QLatin1Char('/') + shown(fileName);
    const QString problem = PageFileNameProblem(fileName);
    if (!problem.isEmpty())
        throw CorvaneError(QStringLiteral("Cannot create file %1: %2").arg(path, problem));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CorvaneError(QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
    const auto size = static_cast<qint64>(content.size());
    // A short write and a failed commit both throw. An uncommitted QSaveFile discards its
    // temporary file, so the old page stays.
    if (file.write(content.data(), size) != size || !file.commit())
        throw CorvaneError(QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
}

TakenPageNames::TakenPageNames(const QString& folder, const QString& archivePath)
{
    // Hidden and system files are listed too, so their names are never reused.
    for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        names_.insert(file.toCaseFolded());
    if (QFileInfo::exists(archivePath)) {
        try {
            for (const QString& entry : ZipArchive(archivePath).entryNames())
                names_.insert(EntryBareName(entry).toCaseFolded());
        } catch (const CorvaneError&) {
            // Archiving reports a damaged archive; the pages it could name
            // are beyond reach here anyway.
        }
    }
}

long long TakenPageNames::firstFree(const std::string& pageName, long long from) const
{
    // Only the name the number gives counts: "example[07].htm" is not page 7.
    const QString prefix = QString::fromStdString(pageName) + QLatin1Char('[');
    const QString suffix = QStringLiteral("].htm");
    long long n = from;
    // With "a[3].htm" and "A[4].htm" taken and from 3, this returns 5, since names compare
    // case-folded.
    while (names_.contains((prefix + QString::number(n) + suffix).toCaseFolded()))
        ++n;
    return n;
}

void TakenPageNames::add(const std::string& fileName)
{
    names_.insert(QString::fromStdString(fileName).toCaseFolded());
}

long long FirstFreePageNumber(const QString& folder, const QString& archivePath, const std::string& pageName,
                              long long from)
{
    // Lists the folder and reads the archive again on every call.
    return TakenPageNames(folder, archivePath).firstFree(pageName, from);
}

} // namespace corvane
