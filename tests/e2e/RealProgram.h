#pragma once

#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Form.h"
#include "frame/WindowSet.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <ostream>

class QListWidget;

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace corvane::test {

// The program as a user runs it, in this process: the real window set with
// the real embedded browser, the real HTTP client and the real clock, in the
// repository and settings folders it is given. Message boxes and the desktop's
// browser would wait for a user or leave the test, so those two are the
// test's: dialogs answer from a script, the shell records what it was asked.
class RealProgram {
public:
    RealProgram(const Paths& paths, FakeDialogs& dialogs, FakeShell& shell);
    ~RealProgram();

    // Starts as the program does: the tables made where missing, the windows
    // created (each restoring its settings), the main window shown; returns
    // once the main window's first activation has run, as a user waits for
    // the window before typing. False when it never came.
    bool start();
    // What the program does once its event loop has ended: every window
    // destroyed, each saving its settings.
    void end();
    bool started() const { return windows_ != nullptr; }

    Busy& busy() { return *busy_; }

    QtHttpClient http;
    LocaleClock clock;

private:
    FakeDialogs& dialogs_;
    std::unique_ptr<Busy> busy_;
    std::optional<AppContext> context_;
    ActivationTracker activation_;
    std::unique_ptr<WindowSet> windows_;
};

// Key and mouse events as a user gives them: the widget is found by its
// name, among the program's windows, and must be shown.
QWidget* control(const QString& objectName);
template <typename W>
W* control(const QString& objectName)
{
    return qobject_cast<W*>(control(objectName));
}
void click(const QString& objectName);
void click(QWidget* widget);
// Replaces the text of a line or text field by typing: select all, then type.
void typeInto(const QString& objectName, const QString& text, bool pressEnter = false);
// Double-clicks the list's row that holds text; false when no row does.
bool doubleClickRow(QListWidget* list, const QString& text);
// Every line of a list widget.
QStringList rows(const QListWidget* list);

// Reads one column of a table file with the sqlite3 library, in row order.
QStringList column(const QString& tableFile, const QString& sql);
long long number(const QString& tableFile, const QString& sql);

} // namespace corvane::test
