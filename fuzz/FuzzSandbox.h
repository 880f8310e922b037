#pragma once

// A private folder for fuzz targets that work on files: made once per run in
// memory (/dev/shm) where there is one, so that the thousands of files an
// hour of fuzzing writes cost no disk, and removed at exit.

#include <set>
#include <string>

namespace corvane::fuzz {

void Check(bool ok);

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + '/' + relative; }

private:
    std::string root_;
};

// The names in a folder (hidden ones too, "." and ".." not), empty when it
// cannot be read.
std::set<std::string> Names(const std::string& folder);
// Removes a file, link or whole folder; nothing when there is none.
void RemoveTree(const std::string& path);
void MakeFolder(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// The file's bytes; Check fails when it cannot be read.
std::string ReadBytes(const std::string& path);
// What a link points to; empty when path is no link.
std::string LinkTarget(const std::string& path);
bool IsRegularFile(const std::string& path);

} // namespace corvane::fuzz
