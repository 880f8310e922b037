#include "platform/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace corvane {

namespace {

// The notification's only action: choosing the notification itself.
const QString DefaultAction = QStringLiteral("default");

} // namespace

DBusNotifier::DBusNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus)
{
    if (!bus_.isConnected())
        return;
    bus_.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void DBusNotifier::notify(const QString& title, const QString& body)
{
    if (!bus_.isConnected())
        return;
    if (markup_) {
        send(title, body);
        return;
    }
    // Bodies may be read as markup, and an address may hold "&" or "<": the
    // service says whether it reads markup before the first notification.
    const QDBusMessage question =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(question, TimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, title, body] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError())
            return; // no service: nothing to show, nothing to report
        markup_ = reply.value().contains(QStringLiteral("body-markup"));
        send(title, body);
    });
}

void DBusNotifier::send(const QString& title, const QString& body)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvane"));
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << QStringLiteral("Corvane") << lastId_ << QStringLiteral("corvane") << title
         << (markup_.value_or(false) ? body.toHtmlEscaped() : body)
         << QStringList{DefaultAction, QStringLiteral("Show the changes")} << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, TimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (!reply.isError())
            lastId_ = reply.value();
    });
}

void DBusNotifier::actionInvoked(uint id, const QString& action)
{
    // The signal goes to every program on the bus: only ours counts.
    if (id == 0 || id != lastId_ || action != DefaultAction)
        return;
    if (onActivated)
        onActivated();
}

void DBusNotifier::notificationClosed(uint id, uint)
{
    // A closed notification is not replaced: the next one is a new one.
    if (id != 0 && id == lastId_)
        lastId_ = 0;
}

} // namespace corvane
