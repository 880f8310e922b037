#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace corvane {

// Every failure of a platform service is a CorvaneError whose message is the
// text the user sees in the general error report. Handlers let it pass; the
// guard at the edge of the event loop shows it.
class CorvaneError : public std::runtime_error {
public:
    explicit CorvaneError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    explicit CorvaneError(const std::string& message) : std::runtime_error(message) {}

    QString message() const { return QString::fromUtf8(what()); }
};

// A fetch that the program itself ended because the user closed the program
// while it waited. It ends the capture or cycle like any error, but it is no
// fault: the general error report does not show it.
class FetchCancelled : public CorvaneError {
public:
    using CorvaneError::CorvaneError;
};

} // namespace corvane
