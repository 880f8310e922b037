#include "repair/CorvaneRepairsU.h"

#include <QLabel>

namespace corvane {

TForm1::TForm1()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("CorvaneRepairs"));
    setFixedSize(282, 199);
    auto* label = new QLabel(QStringLiteral("CorvaneRepairs"), this);
    label->setGeometry(16, 16, 250, 24);
}

} // namespace corvane
