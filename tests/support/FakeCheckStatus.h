#pragma once

#include "platform/CheckStatus.h"
#include "platform/Error.h"

namespace corvane::test {

// Keeps the check status in memory. With failure set, every load and store
// fails with that text, as a damaged or unwritable table would.
class FakeCheckStatus : public CheckStatusStore {
public:
    QHash<QString, CheckStatus> load() override
    {
        ++loads;
        if (!failure.isEmpty())
            throw CorvaneError(failure);
        return kept;
    }
    void store(const QHash<QString, CheckStatus>& statuses) override
    {
        ++stores;
        if (!failure.isEmpty())
            throw CorvaneError(failure);
        kept.insert(statuses);
    }

    QHash<QString, CheckStatus> kept;
    QString failure;
    int loads = 0;
    int stores = 0;
};

} // namespace corvane::test
