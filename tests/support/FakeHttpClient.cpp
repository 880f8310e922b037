#include "support/FakeHttpClient.h"

#include "platform/Error.h"

namespace corvane::test {

std::string FakeHttpClient::get(const QString& address)
{
    fetched << address;
    cancelled_ = false;
    ++depth;
    try {
        if (whileWaiting)
            whileWaiting();
    } catch (...) {
        --depth;
        throw;
    }
    --depth;
    if (cancelled_) {
        cancelled_ = false;
        throw FetchCancelled(QStringLiteral("The fetch of %1 was cancelled.").arg(address));
    }
    if (failures.contains(address))
        throw CorvaneError(failures.value(address));
    const auto page = pages.constFind(address);
    if (page == pages.constEnd())
        throw CorvaneError(QStringLiteral("Could not fetch %1: the server answered 404 Not Found and sent no page.")
                               .arg(address));
    return *page;
}

} // namespace corvane::test
