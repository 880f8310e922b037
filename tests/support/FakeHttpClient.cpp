/*
 * Serves fake fetches. fetchNow turns the failure and page maps into one result, prefetch keeps
 * such results ahead, and get either claims a kept result or fetches anew once whileWaiting has
 * run.
 */
#include "support/FakeHttpClient.h"

#include "platform/Error.h"

#include <optional>

namespace corvane::test {

FakeHttpClient::Result FakeHttpClient::fetchNow(const QString& address)
{
    requests << address;
    // A failure set for an address wins over a page set for it, and an address in neither map
    // answers 404.
    if (failures.contains(address))
        return {address, {}, failures.value(address)};
    const auto page = pages.constFind(address);
    if (page == pages.constEnd())
        return {address, {},
                QStringLiteral("Could not fetch %1: the server answered 404 Not Found and sent no page.").arg(address)};
    return {address, *page, {}};
}

void FakeHttpClient::prefetch(const QStringList& addresses)
{
    for (const QString& address : addresses) {
        if (ahead().contains(address))
            continue;
        prefetched << address;
        ahead_.append(fetchNow(address));
    }
}

void FakeHttpClient::cancel()
{
    cancelled_ = true;
    ahead_.clear();
}

QStringList FakeHttpClient::ahead() const
{
    QStringList addresses;
    for (const Result& result : ahead_)
        addresses << result.address;
    return addresses;
}

std::string FakeHttpClient::get(const QString& address)
{
    fetched << address;
    // Once a get() has claimed the page fetched ahead, dropping what is
    // ahead no longer touches it; a cancel() still does.
    const qsizetype taken = ahead().indexOf(address);
    const std::optional<Result> claimed = taken >= 0 ? std::optional(ahead_.takeAt(taken)) : std::nullopt;
    // Clearing the flag here means only a cancel() made during this wait, not an earlier one,
    // makes this get() throw.
    cancelled_ = false;
    ++depth;
    try {
        if (whileWaiting)
            whileWaiting();
    } catch (...) {
        // The waiting count is restored before the exception goes on, so a throwing whileWaiting
        // leaves depth as it was.
        --depth;
        throw;
    }
    --depth;
    if (cancelled_) {
        cancelled_ = false;
        throw FetchCancelled(QStringLiteral("The fetch of %1 was cancelled.").arg(address));
    }
    // A claimed result is used as it stood when fetched ahead, even if the maps changed since.
    // Otherwise a new request is recorded.
    const Result result = claimed ? *claimed : fetchNow(address);
    if (!result.failure.isEmpty())
        throw CorvaneError(result.failure);
    return result.page;
}

} // namespace corvane::test
