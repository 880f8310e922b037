/*
 * Makes a throwaway folder tree for each test and reads and writes whole files. The constructor
 * creates repo, config/corvane and home under one temporary folder and makes repo the current
 * directory; the destructor restores the previous one.
 */
#include "support/TempRepository.h"

#include "frame/Tables.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace corvane::test {

TempRepository::TempRepository()
{
    // The failure is non-fatal: construction goes on with paths inside the invalid folder.
    if (!root_.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
    QDir root(root_.path());
    root.mkpath(QStringLiteral("repo"));
    root.mkpath(QStringLiteral("config/corvane"));
    root.mkpath(QStringLiteral("home"));
    repository_ = root.filePath(QStringLiteral("repo"));
    settings_ = root.filePath(QStringLiteral("config/corvane"));
    home_ = root.filePath(QStringLiteral("home"));
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(repository_);
}

TempRepository::~TempRepository()
{
    QDir::setCurrent(previousDir_);
}

Paths TempRepository::paths() const
{
    Paths paths;
    paths.repository = repository_;
    paths.settings = settings_;
    paths.markerFolder = home_;
    // With CORVANE_SOURCE_DIR unset this would be "/data"; TestMain gives the variable a default
    // before any test runs.
    paths.data = qEnvironmentVariable("CORVANE_SOURCE_DIR") + QStringLiteral("/data");
    return paths;
}

void TempRepository::createTables() const
{
    tables::createMissing(repository_);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace corvane::test
