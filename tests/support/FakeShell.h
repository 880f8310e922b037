#pragma once

#include "platform/Shell.h"

#include <QSet>
#include <QStringList>

namespace corvane::test {

// Records the addresses opened and the programs started. A program named in
// failing fails at once, as a start that went wrong would report later.
class FakeShell : public Shell {
public:
    void openUrl(const QString& address) override { opened << address; }
    void startProgram(const QString& program, const QStringList& arguments,
                      std::function<void()> onFailed) override;

    QStringList opened;
    QStringList started;
    QSet<QString> failing;
};

} // namespace corvane::test
