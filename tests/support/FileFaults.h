#pragma once

#include <QString>

#include <sys/resource.h>

namespace corvane::test {

// Faults of the file system that a test brings about without mounting
// anything, each for as long as its object lives.

// A file size limit: every write beyond it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// A file that cannot be deleted: immutable for root, whom folder permissions
// do not stop; in a read-only folder for anyone else.
class Undeletable {
public:
    explicit Undeletable(const QString& file);
    ~Undeletable();
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;

    // False when the file system allows no immutable file (tmpfs).
    bool made() const { return made_; }

private:
    bool setImmutable(bool on);

    QString file_;
    QString folder_;
    bool made_ = false;
};

} // namespace corvane::test
