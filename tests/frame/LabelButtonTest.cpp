// The label buttons of every window: used from the keyboard as buttons are,
// and drawn as enabled commands whatever the desktop's colours.

#include "browser/BrowserU.h"
#include "frame/Controls.h"
#include "frame/LabelButton.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "repair/CorvaneRepairsU.h"
#include "support/WindowSetFixture.h"
#include "utilities/URLutilitiesU.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace corvane;

namespace {

// Relative luminance and contrast ratio as the common accessibility
// guidelines define them; 4.5 is their minimum for text.
double luminance(const QColor& color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(LabelButton, EnterAndSpaceRunItAsAClickDoes)
{
    QWidget window;
    LabelButton label(QStringLiteral("Keep"), &window);
    label.setGeometry(10, 10, 60, 20);
    int clicks = 0;
    label.onClick = [&] { ++clicks; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(label.focusPolicy() & Qt::TabFocus) << "reachable with Tab";
    label.setFocus();
    ASSERT_TRUE(label.hasFocus());

    struct Case {
        const char* name;
        Qt::Key key;
        int clicks;
    };
    const Case cases[] = {{"Return", Qt::Key_Return, 1}, {"Enter", Qt::Key_Enter, 1}, {"Space", Qt::Key_Space, 1},
                          {"a letter", Qt::Key_K, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        QTest::keyClick(&label, c.key);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST(LabelButton, ALabelThatRunsNothingTakesNoFocus)
{
    QWidget window;
    LineEdit before(QString(), &window);
    LabelButton title(QStringLiteral("Corvane Table Repairs"), &window, QColor(), LabelButton::Relief::Recessed);
    LineEdit after(QString(), &window);
    before.setGeometry(0, 0, 50, 20);
    title.setGeometry(0, 30, 150, 20);
    after.setGeometry(0, 60, 50, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    before.setFocus();
    QTest::keyClick(&before, Qt::Key_Tab);
    EXPECT_TRUE(after.hasFocus()) << "Tab passes over a plain caption";
}

TEST(LabelButton, TheFocusedLabelShowsAFrame)
{
    QWidget window;
    window.resize(200, 60);
    LabelButton label(QStringLiteral("GoWeb"), &window);
    label.setGeometry(10, 10, 80, 24);
    label.onClick = [] {};
    LineEdit other(QString(), &window);
    other.setGeometry(100, 10, 80, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other.setFocus();
    const QImage unfocused = label.grab().toImage();
    // The styles draw a focus frame once the keyboard has moved the focus.
    QTest::keyClick(&other, Qt::Key_Tab);
    ASSERT_TRUE(label.hasFocus());
    const QImage focused = label.grab().toImage();
    EXPECT_NE(focused, unfocused);
}

// Every label button of the monitor, the utilities window, the main window and
// the repair tool, at rest: its text must read as an enabled command on the
// silver-to-white panels it lies on, also under a dark desktop theme, whose
// text colour is light.
class LabelButtonLook : public test::WindowSetFixture {
protected:
    void SetUp() override
    {
        saved = QApplication::palette();
        if (darkTheme) {
            QPalette dark = saved;
            dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
            dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
            QApplication::setPalette(dark);
        }
        WindowSetFixture::SetUp();
        repair = std::make_unique<TForm1>(dialogs);
    }
    void TearDown() override
    {
        repair.reset();
        WindowSetFixture::TearDown();
        QApplication::setPalette(saved);
    }

    void expectLegible()
    {
        const QList<QWidget*> windows{fmControl, fmURLUtilities, fmBrowser, repair.get()};
        int checked = 0;
        for (QWidget* window : windows) {
            // Every label, picked out by its C++ type: the label control has
            // no meta-object of its own, so Qt's cast would take any label.
            for (QLabel* plain : window->findChildren<QLabel*>()) {
                auto* label = dynamic_cast<LabelButton*>(plain);
                if (label == nullptr)
                    continue;
                SCOPED_TRACE(label->objectName().toStdString() + " " + label->text().toStdString());
                const QColor text = label->textColor();
                EXPECT_GE(contrast(text, QColor(0xC0, 0xC0, 0xC0)), 4.5) << text.name().toStdString();
                EXPECT_GE(contrast(text, Qt::white), 4.5) << text.name().toStdString();
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << "the windows hold label buttons";
    }

    bool darkTheme = false;
    QPalette saved;
    std::unique_ptr<TForm1> repair;
};

TEST_F(LabelButtonLook, TextIsDarkOnTheLightPanels)
{
    expectLegible();
}

class LabelButtonLookDark : public LabelButtonLook {
protected:
    void SetUp() override
    {
        darkTheme = true;
        LabelButtonLook::SetUp();
    }
};

TEST_F(LabelButtonLookDark, TextIsDarkOnTheLightPanelsUnderADarkDesktopTheme)
{
    expectLegible();
}

} // namespace
