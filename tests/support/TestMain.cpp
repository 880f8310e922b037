#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the tests at build time, without the test environment and
    // without a display: no QApplication for that.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // End-to-end tests use the display they are given (Xvfb in CI); every
    // other test, and an end-to-end test without a display, runs offscreen.
    const bool onDisplay = qEnvironmentVariableIsSet("CORVANE_E2E") && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !onDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // ctest passes only the first variable of the registration's environment
    // list (gtest_discover_tests splits it into separate properties), so the
    // rest have their defaults here.
    if (qEnvironmentVariableIsEmpty("CORVANE_SOURCE_DIR"))
        qputenv("CORVANE_SOURCE_DIR", CORVANE_SOURCE_DIR_DEFAULT);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
