#pragma once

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

} // namespace corvane
