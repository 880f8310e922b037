/*
 * Records every start. A program listed as failing calls onFailed synchronously, before
 * startProgram returns.
 */
#include "support/FakeShell.h"

namespace corvane::test {

void FakeShell::startProgram(const QString& program, const QStringList&, std::function<void()> onFailed)
{
    started << program;
    if (failing.contains(program) && onFailed)
        onFailed();
}

} // namespace corvane::test
