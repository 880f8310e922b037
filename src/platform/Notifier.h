#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// Tells the user something on the desktop, outside the program's windows.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows a notification with a title and a body of plain text, in place
    // of the one this notifier showed before, so that a day of unattended
    // checking leaves one notification rather than a pile. Returns at once
    // and never throws: where the desktop has no notification service,
    // nothing is shown.
    virtual void notify(const QString& title, const QString& body) = 0;
    // Runs on the user-interface thread when the user chooses the last
    // notification (its default action).
    std::function<void()> onActivated;
};

// Freedesktop notifications (org.freedesktop.Notifications) over D-Bus. The
// calls are asynchronous: a missing or slow service never holds up the
// windows, and its errors are dropped.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString Interface = QStringLiteral("org.freedesktop.Notifications");
    // The longest wait for the service's answer.
    static constexpr int TimeoutMs = 5000;

    explicit DBusNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void notify(const QString& title, const QString& body) override;

    // The service's number of the last notification shown; 0 before the
    // first one was acknowledged.
    uint lastId() const { return lastId_; }

private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void send(const QString& title, const QString& body);

    QDBusConnection bus_;
    uint lastId_ = 0;
    // Whether the service reads markup in bodies; asked once it answers.
    std::optional<bool> markup_;
};

} // namespace corvane
