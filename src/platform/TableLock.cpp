#include "platform/TableLock.h"

#include "platform/Error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane {

TableLock::TableLock(const QString& tablePath, Flock flock)
    : tablePath_(tablePath), flock_(flock ? std::move(flock) : Flock(::flock))
{
    const QString lockPath = tablePath + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lockPath);
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC); // a read-only folder with the lock file in place
    if (fd_ < 0)
        throw CorvaneError(QStringLiteral("Cannot use table %1: cannot create its lock file %2 (%3)")
                               .arg(tablePath, lockPath, QString::fromLocal8Bit(std::strerror(errno))));
}

TableLock::~TableLock()
{
    ::close(fd_); // releases the flock
}

bool TableLock::lock(int operation)
{
    while (flock_(fd_, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool TableLock::share()
{
    if (hold_ == Hold::Shared)
        return true;
    hold_ = lock(LOCK_SH) ? Hold::Shared : Hold::None;
    return hold_ == Hold::Shared;
}

bool TableLock::takeAlone()
{
    if (hold_ == Hold::Alone)
        return true;
    if (lock(LOCK_EX)) {
        hold_ = Hold::Alone;
        return true;
    }
    // The refused conversion dropped the shared hold: take it back, and say
    // so when another program got in first.
    const bool wasShared = hold_ == Hold::Shared;
    hold_ = Hold::None;
    if (wasShared)
        share();
    return false;
}

} // namespace corvane
