#include "platform/Shell.h"

#include "platform/Guard.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <memory>

namespace corvane {

DesktopShell::DesktopShell() = default;

// Programs still running stay running: a QProcess that is destroyed kills
// its program, so the processes are never deleted before they finish.
DesktopShell::~DesktopShell() = default;

void DesktopShell::openUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromUserInput(trimmed));
}

void DesktopShell::startProgram(const QString& program, const QStringList& arguments,
                                std::function<void()> onFailed)
{
    auto* process = new QProcess;
    // The program shares the terminal's output instead of pipes that would
    // break when Corvane ends before it.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    auto failed = std::make_shared<bool>(false);
    auto report = [failed, onFailed] {
        if (*failed)
            return;
        *failed = true;
        if (onFailed)
            guarded(onFailed)();
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            report();
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             report();
                         process->deleteLater();
                     });
    process->start(program, arguments);
}

} // namespace corvane
