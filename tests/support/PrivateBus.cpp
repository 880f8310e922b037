/*
 * Runs a private dbus-daemon for one test and a scripted notification service on it. PrivateBus
 * writes a bus configuration into its temporary folder, starts the daemon and reads the address it
 * prints; connect() opens named connections that the destructor closes before stopping the daemon.
 * FakeNotificationService is a virtual object: start() puts it on one of those connections under
 * the service name, handleMessage() answers the client's calls and records them in received, and
 * choose() sends the signals a user's click would.
 */
#include "support/PrivateBus.h"

#include "platform/Notifier.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QFile>

namespace corvane::test {

PrivateBus::PrivateBus()
{
    // The daemon is told to make its socket in this same folder, so the configuration and the
    // socket share the folder's lifetime.
    const QString config = folder_.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    // On every failure below, error_ says why and address_ stays empty, which is what address()
    // gives the test.
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write %1").arg(config);
        return;
    }
    // No <servicedir>: nothing is started on demand, whatever is installed.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:dir=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(folder_.path())
                   .toUtf8());
    file.close();
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // --print-address=1 makes the daemon write its bus address as one line to standard output,
    // read below; --nofork keeps it as the process QProcess controls.
    daemon_.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    daemon_.start();
    if (!daemon_.waitForStarted(10000)) {
        error_ = QStringLiteral("dbus-daemon did not start: %1").arg(daemon_.errorString());
        return;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls in 100 ms steps for up to 10 seconds until a whole line is there, so half an address
    // is never read.
    while (!daemon_.canReadLine() && waited.elapsed() < 10000)
        daemon_.waitForReadyRead(100);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty())
        error_ = QStringLiteral("dbus-daemon gave no address: %1").arg(QString::fromUtf8(daemon_.readAllStandardError()));
}

PrivateBus::~PrivateBus()
{
    // Connections are closed while the daemon is still running.
    for (const QString& name : std::as_const(names_))
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    // The daemon gets 5 seconds to end after terminate, then is killed and waited for again.
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

bool FakeNotificationService::start(QDBusConnection connection)
{
    connection_ = connection;
    // && stops at the first failure: the service name is claimed only once the object sits at its
    // path, so a client that finds the name also finds the object.
    return connection_.registerVirtualObject(DBusNotifier::Path, this, QDBusConnection::SingleNode)
           && connection_.registerService(DBusNotifier::Service);
}

void FakeNotificationService::choose(uint id)
{
    // ActionInvoked with the action key "default" goes first, then NotificationClosed with reason
    // code 2, both for the same id.
    QDBusMessage invoked =
        QDBusMessage::createSignal(DBusNotifier::Path, DBusNotifier::Interface, QStringLiteral("ActionInvoked"));
    invoked << id << QStringLiteral("default");
    connection_.send(invoked);
    QDBusMessage closed =
        QDBusMessage::createSignal(DBusNotifier::Path, DBusNotifier::Interface, QStringLiteral("NotificationClosed"));
    closed << id << uint(2);
    connection_.send(closed);
}

QString FakeNotificationService::introspect(const QString&) const
{
    // One description for every path: GetCapabilities returns a string list, Notify takes eight
    // arguments and returns an unsigned id.
    return QStringLiteral("<interface name=\"org.freedesktop.Notifications\">"
                          "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
                          "<method name=\"Notify\"><arg type=\"s\"/><arg type=\"u\"/><arg type=\"s\"/>"
                          "<arg type=\"s\"/><arg type=\"s\"/><arg type=\"as\"/><arg type=\"a{sv}\"/>"
                          "<arg type=\"i\"/><arg type=\"u\" direction=\"out\"/></method>"
                          "</interface>");
}

bool FakeNotificationService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Returning false leaves messages of other interfaces unanswered by this object.
    if (message.interface() != DBusNotifier::Interface)
        return false;
    if (message.member() == QStringLiteral("GetCapabilities")) {
        // Replies with the public capabilities list as it is now, so a test may change it before
        // the client asks.
        connection.send(message.createReply(QVariant(capabilities)));
        return true;
    }
    if (message.member() == QStringLiteral("Notify")) {
        const QList<QVariant> args = message.arguments();
        // Only the count is checked; eight arguments of other types are recorded as the
        // conversions give them, and argument 2 is not kept.
        if (args.size() != 8) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Notify takes 8 arguments")));
            return true;
        }
        Received notification;
        notification.appName = args[0].toString();
        notification.replacesId = args[1].toUInt();
        notification.title = args[3].toString();
        notification.body = args[4].toString();
        notification.actions = args[5].toStringList();
        notification.hints = qdbus_cast<QVariantMap>(args[6]);
        notification.timeout = args[7].toInt();
        // A nonzero replacesId is reused and leaves the counter alone; otherwise ids count up from
        // 1. Two new notifications get 1 and 2, one replacing 1 gets 1 again, and the next new one
        // gets 3.
        notification.id = notification.replacesId != 0 ? notification.replacesId : nextId_++;
        received << notification;
        connection.send(message.createReply(QVariant::fromValue(notification.id)));
        return true;
    }
    return false;
}

} // namespace corvane::test
