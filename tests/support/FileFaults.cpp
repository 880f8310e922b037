/*
 * Each constructor saves or changes process or file state and its destructor puts it back: the
 * size limit and SIGXFSZ handler, or the file's immutable flag or its folder's mode.
 */
#include "support/FileFaults.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace corvane::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // Without this the signal would end the test instead of failing the write.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise it
    // back without privileges.
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

Undeletable::Undeletable(const QString& file) : file_(file), folder_(QFileInfo(file).absolutePath())
{
    if (::geteuid() == 0)
        made_ = setImmutable(true);
    else
        made_ = ::chmod(QFile::encodeName(folder_).constData(), 0555) == 0;
}

Undeletable::~Undeletable()
{
    if (::geteuid() == 0)
        setImmutable(false);
    else
        ::chmod(QFile::encodeName(folder_).constData(), 0755);
}

bool Undeletable::setImmutable(bool on)
{
    const int fd = ::open(QFile::encodeName(file_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // The other flags read from the file are kept; only the immutable bit is set or cleared.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

} // namespace corvane::test
