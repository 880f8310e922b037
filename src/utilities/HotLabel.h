#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace corvane {

// A label that acts as a button: a left click runs onClick (through the error
// guard), and its text takes hoverColor while the mouse pointer is over it.
// Its text may stand out of the background (raised) or be pressed into it
// (recessed), drawn with a light and a dark edge.
class HotLabel : public QLabel {
public:
    enum class Relief { Flat, Raised, Recessed };

    HotLabel(const QString& caption, QWidget* parent, QColor hoverColor = QColor(),
             Relief relief = Relief::Flat);
    std::function<void()> onClick;

    bool isHot() const { return hot_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHot(bool hot);

    QColor hoverColor_;
    Relief relief_;
    bool hot_ = false;
};

// A panel whose background runs from silver at the top to white at the foot.
class GradientPanel : public QWidget {
public:
    explicit GradientPanel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane
