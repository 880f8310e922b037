/*
 * Runs the real program inside the test process and gives tests user-like input and read-only
 * table queries. The constructor fills the AppContext with the fake dialogs and shell, the real
 * HTTP client, clock and embedded-browser factory, and installs the activation tracker on the
 * whole application. start() must run before any control helper: it makes a fresh Busy guard,
 * routes errors to the fake dialogs, creates missing tables, builds and shows the windows and
 * waits for the first activation. end() destroys the windows, so start() can be called again on
 * the same object. The destructor calls end() and undoes the global hooks.
 */
#include "e2e/RealProgram.h"

#include "browser/BrowserU.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "platform/Guard.h"
#include "platform/WebEngineBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace corvane::test {

namespace {
constexpr int ActivationWait = 10000; // ms
} // namespace

RealProgram::RealProgram(const Paths& paths, FakeDialogs& dialogs, FakeShell& shell) : dialogs_(dialogs)
{
    WebEngineBrowser::prepareEnvironment();
    context_.emplace(AppContext{dialogs, clock, paths});
    context_->shell = &shell;
    context_->http = &http;
    // The browser factory is given a start page in the data folder and the HTTP client's cookie
    // jar.
    context_->makeBrowser = webEngineBrowserFactory(paths.data + QStringLiteral("/start.html"), &http.cookieJar());
    context_->activation = &activation_;
    // Filtering the whole application lets the tracker see events of every window; the destructor
    // removes the filter again.
    qApp->installEventFilter(&activation_);
}

RealProgram::~RealProgram()
{
    end();
    qApp->removeEventFilter(&activation_);
    // Clears the reporter, whose lambda captures this, so it cannot run after the object is gone.
    setErrorReporter({});
}

bool RealProgram::start()
{
    // Each run of the program has its own guard: the last run ended closing.
    busy_ = std::make_unique<Busy>(dialogs_);
    // The context keeps only a raw pointer; busy_ owns the guard until the next start replaces it.
    context_->busy = busy_.get();
    setErrorReporter([this](const QString& text) { dialogs_.showError(text); });
    StartDir = QDir::currentPath();
    tables::createMissing(StartDir);
    windows_ = std::make_unique<WindowSet>(*context_);
    windows_->showMain();
    // False when the main window is not exposed, or when FirstActivation is still set after
    // ActivationWait (10 s).
    return QTest::qWaitForWindowExposed(fmBrowser)
           && QTest::qWaitFor([] { return !fmBrowser->FirstActivation; }, ActivationWait);
}

void RealProgram::end()
{
    windows_.reset();
    // TagWords is cleared so a later start begins without the previous run's tag words.
    TagWords.clear();
}

QWidget* control(const QString& objectName)
{
    QWidget* found = nullptr;
    // found keeps the last match even when hidden; the first visible match is returned at once.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == objectName)
            found = top;
        else if (auto* child = top->findChild<QWidget*>(objectName))
            found = child;
        if (found && found->isVisible())
            return found;
    }
    // Reached when no match is visible; a hidden match is still returned, otherwise null.
    ADD_FAILURE() << "no control " << objectName.toStdString() << (found ? " on screen" : "");
    return found;
}

void click(QWidget* widget)
{
    if (!widget)
        return;
    // The click still goes ahead after this failure is recorded.
    EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString() << " is not on screen";
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void click(const QString& objectName)
{
    click(control(objectName));
}

void typeInto(const QString& objectName, const QString& text, bool pressEnter)
{
    QWidget* field = control(objectName);
    if (!field)
        return;
    field->activateWindow();
    field->setFocus(Qt::MouseFocusReason);
    // Ctrl+A then Delete empties the field before typing.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    // A line break in a text field is typed as Enter.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // "harbour\nweekly" becomes: type "harbour", Return, type "weekly".
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, lines[i]);
    }
    if (pressEnter)
        QTest::keyClick(field, Qt::Key_Return);
}

bool doubleClickRow(QListWidget* list, const QString& text)
{
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->text() != text)
            continue;
        // Scrolling first keeps the item's rectangle inside the viewport; the single click selects
        // the row before the double click.
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return true;
    }
    return false;
}

QStringList rows(const QListWidget* list)
{
    QStringList lines;
    for (int row = 0; row < list->count(); ++row)
        lines << list->item(row)->text();
    return lines;
}

namespace {

template <typename F>
void query(const QString& tableFile, const QString& sql, F eachRow)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(tableFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << tableFile.toStdString();
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here too.
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.toStdString();
    } else {
        // Stops at the first result other than SQLITE_ROW; an error while stepping is not
        // reported.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            eachRow(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace

QStringList column(const QString& tableFile, const QString& sql)
{
    QStringList values;
    query(tableFile, sql, [&](sqlite3_stmt* stmt) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // A NULL column gives an empty string.
        values << QString::fromUtf8(text ? text : "");
    });
    return values;
}

long long number(const QString& tableFile, const QString& sql)
{
    // Stays -1 when no row comes or the query fails; with several rows the last one wins.
    long long value = -1;
    query(tableFile, sql, [&](sqlite3_stmt* stmt) { value = sqlite3_column_int64(stmt, 0); });
    return value;
}

} // namespace corvane::test
