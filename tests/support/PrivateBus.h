#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

namespace corvane::test {

// A session bus of the test's own: dbus-daemon with a configuration in a
// temporary folder that starts no service by itself, so that a test decides
// whether a notification service is there. Stopped when destroyed.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start; error() says why.
    QString address() const { return address_; }
    QString error() const { return error_; }

    // A new connection to the bus under this name; disconnected with the bus.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QString error_;
    QStringList names_;
};

// A notification service as a desktop runs it, on a connection of its own:
// answers GetCapabilities and Notify, records each notification, and sends
// ActionInvoked when the test chooses one.
class FakeNotificationService : public QDBusVirtualObject {
public:
    struct Received {
        QString appName;
        uint replacesId = 0;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0; // the number the service gave it
    };

    // Takes the service's name on the connection; false when it could not.
    bool start(QDBusConnection connection);

    // The user chooses the notification: its default action.
    void choose(uint id);

    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    QList<Received> received;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection connection_{QString()};
    uint nextId_ = 1;
};

} // namespace corvane::test
