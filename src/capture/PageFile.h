#pragma once

#include <QSet>
#include <QString>

#include <string>

namespace corvane {

// Why fileName cannot be a page file's name in the page folder, or empty when
// it can. A page name is used as the address gives it, so it may hold a path
// separator: "/" would reach another folder, and "\" is refused too because
// archive entries are cut at either separator.
QString PageFileNameProblem(const std::string& fileName);

// Writes a page file whole: into a temporary file in the folder, renamed over
// the page file's name once complete, so that a crash never leaves half a
// page under that name. Throws "Cannot create file ..." naming the file.
void WritePageFile(const QString& folder, const std::string& fileName, const std::string& content);

// The names of the page files kept already, in the page folder or in the
// archive, compared without regard to case, as stored pages are looked up.
// Emptying the monitor's tables sets the page counter back to 0 while the
// history still lists the older pages by name, and after a crash the counter
// on disk may be behind: a new page must never take such a name, or opening
// an old entry would show the new page and the archive would lose the old
// one. The folder is listed once and the archive read once when this is
// made; a check cycle makes one for all its saves and notes each page it
// writes. An archive that cannot be read hides nothing here; archiving
// reports it.
class TakenPageNames {
public:
    TakenPageNames(const QString& folder, const QString& archivePath);

    // The first page number from `from` on whose page file (pageName + "[" +
    // n + "].htm") is not kept already.
    long long firstFree(const std::string& pageName, long long from) const;
    // A page file written since this was made.
    void add(const std::string& fileName);

private:
    QSet<QString> names_; // case-folded
};

// The first free page number as above, reading the folder and the archive now.
long long FirstFreePageNumber(const QString& folder, const QString& archivePath, const std::string& pageName,
                              long long from);

} // namespace corvane
