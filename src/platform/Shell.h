#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

// What the program asks of the desktop: showing an address in the user's
// registered browser and starting another program.
class Shell {
public:
    virtual ~Shell() = default;

    // Hands the address (a web address or a local file's path) to the
    // user's registered browser; does not wait for it.
    virtual void openUrl(const QString& address) = 0;

    // Starts a program without waiting for it. onFailed runs later, on the
    // user-interface thread, when the program could not be started or ended
    // with a non-zero exit status (xdg-email nearly always starts; its
    // failure shows only in its exit status).
    virtual void startProgram(const QString& program, const QStringList& arguments,
                              std::function<void()> onFailed) = 0;
};

// The desktop's own services: QDesktopServices and QProcess.
class DesktopShell : public Shell {
public:
    DesktopShell();
    ~DesktopShell() override;
    void openUrl(const QString& address) override;
    void startProgram(const QString& program, const QStringList& arguments,
                      std::function<void()> onFailed) override;
};

} // namespace corvane
