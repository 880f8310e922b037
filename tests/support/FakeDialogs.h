#pragma once

#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace corvane::test {

// Records every message instead of showing it and answers questions from a
// script. A question with no scripted answer fails the test.
class FakeDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override
    {
        messages << text;
        if (onShow)
            onShow(text);
    }
    void showError(const QString& text) override
    {
        errors << text;
        if (onShow)
            onShow(text);
    }
    bool askYesNo(const QString& text, bool defaultYes) override;
    // Answers from saveAnswers; an unscripted one fails the test.
    QString askSaveFile(const QString& suggested) override;
    void beep() override { ++beeps; }
    bool isShowing() const override { return showing; }

    // Returns and forgets what was shown so far.
    QStringList takeMessages();
    QStringList takeErrors();

    QStringList messages;
    QStringList errors;
    QStringList questions;
    QList<bool> questionDefaults; // per question: whether Enter would answer Yes
    std::deque<bool> answers;
    QStringList saveQuestions;      // the suggested paths, in order
    std::deque<QString> saveAnswers; // an empty answer stands for Cancel
    int beeps = 0;
    std::function<void(const QString&)> onShow; // runs after each message or error is recorded
    bool showing = false; // stands for a message box the user has not closed yet
};

// A fixed moment with fixed formats: "HH:mm:ss" and "dd/MM/yyyy".
class FakeClock : public Clock {
public:
    QDateTime now() const override { return moment; }
    QString longTimeText(const QTime& t) const override { return t.toString(QStringLiteral("HH:mm:ss")); }
    QString shortDateText(const QDate& d) const override { return d.toString(QStringLiteral("dd/MM/yyyy")); }
    QDateTime moment{QDate(2026, 3, 14), QTime(9, 26, 53)};
};

} // namespace corvane::test
