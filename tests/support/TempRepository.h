#pragma once

#include "platform/Paths.h"

#include <QString>
#include <QTemporaryDir>

namespace corvane::test {

// A fresh repository folder, settings folder and home folder for one test. The
// current directory is the repository folder while it lives, as it is for the
// program, and is restored afterwards.
class TempRepository {
public:
    TempRepository();
    ~TempRepository();

    Paths paths() const;
    QString repository() const { return repository_; }
    QString settings() const { return settings_; }
    QString home() const { return home_; }
    QString file(const QString& name) const { return repository_ + QLatin1Char('/') + name; }

    // Creates the four tables empty.
    void createTables() const;

private:
    QTemporaryDir root_;
    QString repository_;
    QString settings_;
    QString home_;
    QString previousDir_;
};

// Writes bytes to a file, replacing it.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace corvane::test
