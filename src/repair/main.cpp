#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "repair/CorvaneRepairsU.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CorvaneRepairs"));
    QApplication::setApplicationDisplayName(QStringLiteral("CorvaneRepairs"));
    corvane::MessageBoxDialogs dialogs;
    corvane::setErrorReporter([&dialogs](const QString& text) { dialogs.showError(text); });
    corvane::TForm1 form(dialogs);
    form.show();
    return QApplication::exec();
}
