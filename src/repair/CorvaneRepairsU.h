#pragma once

#include <QWidget>

namespace corvane {

// The repair tool's window.
class TForm1 : public QWidget {
public:
    TForm1();
};

} // namespace corvane
