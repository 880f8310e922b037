#include "frame/SingleInstance.h"

#include "browser/BrowserU.h"
#include "frame/Form.h"
#include "frame/Program.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane {

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");

// A starting program takes the lock a moment before it listens: a second start
// in that moment waits for it this long.
constexpr int connectAttempts = 20;
constexpr int connectPauseMs = 100;

QString canonical(const QString& folder)
{
    const QString path = QFileInfo(folder).canonicalFilePath();
    return path.isEmpty() ? QDir(folder).absolutePath() : path;
}

// The user's runtime folder is private to the user; without one the socket
// goes to the shared temporary folder, with the user's id in its name.
QString socketFolder(QString& userTag)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime;
    userTag = QStringLiteral("-%1").arg(::getuid());
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder_(canonical(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close(); // removes the socket file
    if (lockFd_ >= 0)
        ::close(lockFd_); // releases the lock
}

QString SingleInstance::lockFileName()
{
    return QStringLiteral("Corvane.lock");
}

QString SingleInstance::serverName(const QString& canonicalFolder)
{
    QString userTag;
    const QString where = socketFolder(userTag);
    const QByteArray hash = QCryptographicHash::hash(canonicalFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return where + QStringLiteral("/corvane-") + QString::fromLatin1(hash.left(32)) + userTag;
}

bool SingleInstance::claim()
{
    // Close-on-exec: a browser or mail program started by Corvane must not
    // keep the folder locked after Corvane has ended.
    const QByteArray lockPath = QFile::encodeName(folder_ + QLatin1Char('/') + lockFileName());
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0)
        lockFd_ = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    bool locked = false;
    if (lockFd_ >= 0) {
        int status;
        while ((status = ::flock(lockFd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (status != 0 && errno == EWOULDBLOCK) {
            ::close(lockFd_);
            lockFd_ = -1;
            return false;
        }
        locked = status == 0;
    }

    const QString name = serverName(folder_);
    if (!locked) {
        // Without the lock, a program that answers on the socket is the only
        // sign of another Corvane here.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(connectPauseMs))
            return false;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a program that crashed answers no one; this
    // program holds the folder, so the file is no other's.
    if (!server_->listen(name) && server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    if (server_->isListening())
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == showRequest && show_)
                    show_();
            }
        });
    }
}

bool SingleInstance::askRunningToShow()
{
    const QString name = serverName(folder_);
    QLocalSocket socket;
    for (int attempt = 0; attempt < connectAttempts; ++attempt) {
        socket.connectToServer(name);
        if (socket.waitForConnected(connectPauseMs))
            break;
        socket.abort();
        QThread::msleep(connectPauseMs);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        return false;
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
}

// The folder on a line of its own: a long path would otherwise break anywhere.
QString alreadyRunningText(const QString& folder)
{
    return QStringLiteral("Corvane is already running for the folder\n%1\n\nIts window comes to the front.").arg(folder);
}

QString alreadyRunningLine(const QString& folder)
{
    return QStringLiteral("Corvane is already running for the folder %1; its window comes to the front.").arg(folder);
}

void bringProgramToFront()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = fmBrowser;
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (auto* form = dynamic_cast<Form*>(window)) {
        form->showAndActivate();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace corvane
