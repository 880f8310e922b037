#pragma once

#include "platform/Notifier.h"

#include <QList>
#include <QString>

namespace corvane::test {

// Records every notification instead of showing it; choose() stands for the
// user choosing the last one.
class FakeNotifier : public Notifier {
public:
    struct Shown {
        QString title;
        QString body;
    };
    void notify(const QString& title, const QString& body) override { shown.append({title, body}); }
    void choose()
    {
        if (onActivated)
            onActivated();
    }

    QList<Shown> shown;
};

} // namespace corvane::test
