/*
 * Each question is recorded, with its default, before an answer is taken. A test can therefore
 * still check what was asked when the script ran out and the call gave false or an empty path
 * (Cancel).
 */
#include "support/FakeDialogs.h"

#include <gtest/gtest.h>

namespace corvane::test {

bool FakeDialogs::askYesNo(const QString& text, bool defaultYes)
{
    questions << text;
    questionDefaults << defaultYes;
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

QString FakeDialogs::askSaveFile(const QString& suggested)
{
    saveQuestions << suggested;
    if (saveAnswers.empty()) {
        ADD_FAILURE() << "unexpected question where to save " << suggested.toStdString();
        return {};
    }
    const QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

// Swapping with an empty list returns everything shown so far and leaves the record empty, so a
// later call sees only newer messages.
QStringList FakeDialogs::takeMessages()
{
    QStringList taken;
    taken.swap(messages);
    return taken;
}

QStringList FakeDialogs::takeErrors()
{
    QStringList taken;
    taken.swap(errors);
    return taken;
}

} // namespace corvane::test
