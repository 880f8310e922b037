#include "repair/CorvaneRepairsU.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CorvaneRepairs"));
    corvane::TForm1 form;
    form.show();
    return QApplication::exec();
}
