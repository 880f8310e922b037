/*
 * Checks the frame's controls and window activation. Code-side setters of check boxes and line
 * edits run their handlers only on a real change, while a memo's setter runs its handler every
 * time. An exception thrown by a handler reaches the code that set the control. The memo's line
 * helpers tell no lines from one empty line, and appending a line reports which line was added
 * while the handler runs. Label buttons change colour under hover and click only with the left
 * button. The ActivationTracker runs FormActivate only when the focus comes from another of the
 * program's forms, so those tests build an AppContext from a temporary repository, fake dialogs
 * and a fake clock.
 */
#include "frame/Controls.h"
#include "frame/Form.h"
#include "frame/LabelButton.h"
#include "frame/AppContext.h"
#include "support/FakeDialogs.h"
#include "support/TempRepository.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A new CheckBox starts unchecked, so setting it to false changes nothing and the count stays 0.
// Only the step from false to true counts, and setting true a second time is again no change.
TEST(Controls, CodeSideSettersRunTheirHandlerOnlyOnAChange)
{
    int clicks = 0;
    CheckBox box(QStringLiteral("box"));
    box.onClick = [&] { ++clicks; };
    box.setCheckedByCode(false);
    EXPECT_EQ(clicks, 0) << "already unchecked";
    box.setCheckedByCode(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box.isChecked());
    box.setCheckedByCode(true);
    EXPECT_EQ(clicks, 1);

    int changes = 0;
    // The field starts with the text "0", so setting "0" again fires nothing; "1" fires once.
    LineEdit field(QStringLiteral("0"));
    field.onChange = [&] { ++changes; };
    field.setTextByCode(QStringLiteral("0"));
    EXPECT_EQ(changes, 0);
    field.setTextByCode(QStringLiteral("1"));
    EXPECT_EQ(changes, 1);
}

TEST(Controls, AnErrorInTheSideEffectReachesTheCodeThatSetTheControl)
{
    // The checked state is stored before the handler runs: the handler's exception leaves
    // setCheckedByCode, yet the box stays checked.
    CheckBox box(QStringLiteral("box"));
    box.onClick = [] { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(box.setCheckedByCode(true), std::runtime_error);
    EXPECT_TRUE(box.isChecked()) << "steps already done stay done";
}

TEST(Controls, AUsersClickRunsTheHandlerThroughTheGuard)
{
    int clicks = 0;
    CheckBox box(QStringLiteral("box"));
    // The resize gives the box a known area, so the click point (8, 10) lands inside it.
    box.resize(100, 20);
    box.onClick = [&] { ++clicks; };
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box.isChecked());
}

// An empty string yields no lines, while "\n" yields one empty line. A trailing break ends the
// last line instead of starting a new one, and CR LF pairs split like bare LF. joinLines ends
// every line with a break, so {"", "x"} becomes "\nx\n".
TEST(Controls, MemoLinesTellNoLinesFromOneEmptyLine)
{
    EXPECT_EQ(Memo::splitLines(QString()), QStringList());
    EXPECT_EQ(Memo::splitLines(QStringLiteral("\n")), QStringList{QString()});
    EXPECT_EQ(Memo::splitLines(QStringLiteral("a\nb")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Memo::splitLines(QStringLiteral("a\r\nb\r\n")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Memo::joinLines({QString(), QStringLiteral("x")}), QStringLiteral("\nx\n"));

    Memo memo;
    int changes = 0;
    memo.onChange = [&] { ++changes; };
    // Both calls pass the same lines, and the expected count of 2 shows that the memo does not
    // compare the old lines before it fires, unlike CheckBox and LineEdit.
    memo.setLinesByCode({QString(), QStringLiteral("entry")});
    memo.setLinesByCode({QString(), QStringLiteral("entry")});
    EXPECT_EQ(changes, 2) << "replacing the lines runs the change handler every time";
    EXPECT_EQ(memo.lines(), (QStringList{QString(), QStringLiteral("entry")}));
}

TEST(Controls, TabInAMultiLineTextMovesOnInsteadOfTypingATab)
{
    // Both controls share a parent, so Tab has a next widget in the focus chain. The window must
    // be exposed before focus and key events take effect.
    QWidget window;
    Memo words(&window);
    LineEdit next(QString(), &window);
    words.setGeometry(0, 0, 100, 60);
    next.setGeometry(0, 70, 100, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    words.setFocus();
    QTest::keyClicks(&words, QStringLiteral("tide"));
    // Tab must leave the typed text unchanged and move the focus to the LineEdit below; Shift+Tab
    // then has to move it back.
    QTest::keyClick(&words, Qt::Key_Tab);
    EXPECT_EQ(words.lines(), QStringList{QStringLiteral("tide")}) << "no tab character typed";
    EXPECT_TRUE(next.hasFocus());
    QTest::keyClick(&next, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(words.hasFocus()) << "and Shift+Tab comes back";
}

TEST(Controls, AppendingALineKeepsTheLinesWithoutAGap)
{
    struct Case {
        const char* name;
        QStringList before;
    };
    // Each case starts the memo from a different state. The appended lines must follow the
    // existing ones directly: {""} must become {"", "kept", "again"}, with no blank line dropped
    // or added.
    const Case cases[] = {{"no lines", {}}, {"lines set by code", {QStringLiteral("a"), QStringLiteral("b")}},
                          {"one empty line", {QString()}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memo memo;
        memo.setLinesByCode(c.before);
        memo.appendLine(QStringLiteral("kept"));
        memo.appendLine(QStringLiteral("again"));
        EXPECT_EQ(memo.lines(), QStringList(c.before) << QStringLiteral("kept") << QStringLiteral("again"));
    }
}

TEST(Controls, AMemoGrowsByALineAtTheEndAndSaysWhichLine)
{
    const struct {
        const char* name;
        QString text;
        QStringList after;
    } cases[] = {
        {"one empty line, as the change list starts", QStringLiteral("\n"), {QString(), QStringLiteral("new")}},
        {"no lines", QString(), {QStringLiteral("new")}},
        {"whole lines", QStringLiteral("a\nb\n"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("new")}},
        {"a last line without its line break", QStringLiteral("a\nb"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("new")}},
    };
    // Worked cases: "\n" holds one empty line, so the result is {"", "new"}. "a\nb" has no final
    // break, yet "new" still becomes its own third line rather than being glued to "b".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Memo memo;
        memo.setPlainText(c.text);
        QStringList seen;
        std::optional<QString> appended;
        // The handler copies lines() and appendedLine() during the change notification. This
        // proves the line is already in place and named when the handler runs.
        memo.onChange = [&] {
            seen = memo.lines();
            appended = memo.appendedLine();
        };
        memo.appendLineByCode(QStringLiteral("new"));
        EXPECT_EQ(memo.lines(), c.after);
        EXPECT_EQ(seen, c.after) << "the handler sees the line in place";
        EXPECT_EQ(memo.toPlainText(), Memo::joinLines(c.after));
        // Once the handler has returned, appendedLine() is empty again.
        EXPECT_EQ(memo.appendedLine(), std::nullopt) << "only while the handler runs";
        // A replaced text is no appended line.
        memo.setLinesByCode({QStringLiteral("x")});
        EXPECT_EQ(appended, std::nullopt);
    }
}

TEST(LabelButton, TakesItsHoverColourUnderThePointerAndRunsOnClick)
{
    QWidget panel;
    // An invalid QColor() as the hover colour keeps the black text on hover. The two-argument form
    // hovers blue. silver's rest colour is set to grey, and its hover colour is red.
    LabelButton plain(QStringLiteral("Find"), &panel, QColor());
    LabelButton blue(QStringLiteral("Keep"), &panel);
    LabelButton silver(QStringLiteral("Check for changes"), &panel, Qt::red, LabelButton::Relief::Raised);
    silver.setRestColor(QColor(0xC0, 0xC0, 0xC0));
    const QColor text(Qt::black); // on the windows' own light panels, whatever the desktop's palette

    // Enter and leave events are sent directly, so the hover state changes without a real pointer
    // and without showing the panel.
    auto hover = [](QWidget& w, bool in) {
        if (in) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(&w, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&w, &leave);
        }
    };
    const struct {
        LabelButton* label;
        QColor rest;
        QColor hot;
    } cases[] = {
        {&plain, text, text},
        {&blue, text, QColor(Qt::blue)},
        {&silver, QColor(0xC0, 0xC0, 0xC0), QColor(Qt::red)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label->text().toStdString());
        EXPECT_EQ(c.label->textColor(), c.rest);
        hover(*c.label, true);
        EXPECT_EQ(c.label->textColor(), c.hot);
        hover(*c.label, false);
        EXPECT_EQ(c.label->textColor(), c.rest);
    }

    int clicks = 0;
    blue.resize(60, 20);
    blue.onClick = [&] { ++clicks; };
    QTest::mouseClick(&blue, Qt::LeftButton, {}, QPoint(5, 5));
    // The right click comes after the left one and must leave the count at 1.
    QTest::mouseClick(&blue, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1) << "only the left button clicks";
}

// Counts its activations.
class CountingForm : public Form {
public:
    using Form::Form;
    // Only counts calls; the QObject argument is ignored.
    void FormActivate(QObject*) override { ++activations; }
    int activations = 0;
};

// eventFilter is called directly with WindowActivate events. A form counts an activation only when
// the window activated before it was another CountingForm. Its own first activation also counts,
// as nothing came before it. Returning from itself, from a QMessageBox or from a plain QWidget
// does not count.
TEST(Activation, FromAnotherWindowOfTheProgramButNotFromAMessageBox)
{
    test::TempRepository repo;
    test::FakeDialogs dialogs;
    test::FakeClock clock;
    AppContext context{dialogs, clock, repo.paths()};
    ActivationTracker tracker;
    QWidget stranger;
    CountingForm main(context);
    CountingForm monitor(context);
    QMessageBox box;

    auto activate = [&](QWidget* w) {
        QEvent activateEvent(QEvent::WindowActivate);
        tracker.eventFilter(w, &activateEvent);
    };
    activate(&main);
    EXPECT_EQ(main.activations, 1) << "the first activation at start";
    activate(&main);
    EXPECT_EQ(main.activations, 1) << "coming back from another program";
    activate(&monitor);
    activate(&main);
    EXPECT_EQ(monitor.activations, 1);
    EXPECT_EQ(main.activations, 2) << "coming back from the monitor";
    activate(&box);
    activate(&main);
    EXPECT_EQ(main.activations, 2) << "coming back from a message box is no activation";
    activate(&stranger);
    activate(&main);
    EXPECT_EQ(main.activations, 2) << "nor from a dialog that is not one of the windows";

    // On X11 the focus comes back after the message box is gone.
    {
        // The box is destroyed before main is activated. The tracker must still treat that last
        // window as a message box rather than as one of the forms.
        QMessageBox gone;
        activate(&gone);
    }
    activate(&main);
    EXPECT_EQ(main.activations, 2) << "nor from a message box destroyed in the meantime";
}

// A window the program shows from a handler is activated at that step: the
// handler goes on with the activation's work done, and the platform's own
// activation, arriving later, does not run it a second time.
TEST(Activation, AWindowShownByTheProgramIsActivatedAtOnceAndOnce)
{
    test::TempRepository repo;
    test::FakeDialogs dialogs;
    test::FakeClock clock;
    AppContext context{dialogs, clock, repo.paths()};
    ActivationTracker tracker;
    // The form reaches the tracker through context.activation, and the filter on qApp lets the
    // tracker see the WindowActivate events sent below.
    context.activation = &tracker;
    qApp->installEventFilter(&tracker);
    CountingForm main(context);
    CountingForm monitor(context);
    QEvent activate(QEvent::WindowActivate);

    QApplication::sendEvent(&monitor, &activate);
    ASSERT_EQ(monitor.activations, 1);
    // showAndActivate runs FormActivate itself before it returns, so the count is 1 at once.
    main.showAndActivate();
    EXPECT_EQ(main.activations, 1) << "activated before the caller goes on";
    // Queued events are delivered first. The explicit WindowActivate on main then acts as the
    // platform's own activation, which must not be counted a second time.
    QCoreApplication::processEvents();
    QApplication::sendEvent(&main, &activate);
    EXPECT_EQ(main.activations, 1) << "the platform's activation that follows is the same one";

    // main is already the active form, so showing it again adds nothing.
    main.showAndActivate();
    EXPECT_EQ(main.activations, 1) << "showing the active window again is no activation";
    main.hide();
    monitor.hide();
    // The tracker lives on this test's stack, so the application must stop sending events to it
    // before the test returns.
    qApp->removeEventFilter(&tracker);
}

} // namespace
