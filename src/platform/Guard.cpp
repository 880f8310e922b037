/*
 * Holds one process-wide error reporter and turns any caught exception into text for it, writing a
 * warning to the log instead when no reporter is set.
 */
#include "platform/Guard.h"

#include "platform/Error.h"

#include <QDebug>

namespace corvane {

namespace {
ErrorReporter& reporter()
{
    static ErrorReporter current;
    return current;
}
} // namespace

void setErrorReporter(ErrorReporter r)
{
    reporter() = std::move(r);
}

void reportError(const QString& text)
{
    if (reporter())
        reporter()(text);
    else
        qWarning().noquote() << text;
}

void reportException(std::exception_ptr error)
{
    try {
        // Rethrowing sorts the exception by type; FetchCancelled is caught before its base
        // CorvaneError so that it stays silent.
        std::rethrow_exception(error);
    } catch (const FetchCancelled&) {
        // The user closed the program under the fetch; nothing failed.
    } catch (const CorvaneError& e) {
        reportError(e.message());
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("An unknown error occurred"));
    }
}

} // namespace corvane
