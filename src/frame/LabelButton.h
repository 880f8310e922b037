#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace corvane {

// A label that acts as a button, as the windows use them everywhere: a left
// click runs onClick (through the error guard), and the text takes its hover
// colour while the mouse pointer is over it (an invalid colour: it keeps its
// colour). The text may be drawn raised out of the background or pressed into
// it (a light and a dark edge), with a dark shadow that keeps a light text
// readable on a light panel, and running upwards.
class LabelButton : public QLabel {
public:
    enum class Relief { Flat, Raised, Recessed, Shadowed };

    LabelButton(const QString& caption, QWidget* parent, QColor hoverColor = QColor(Qt::blue),
                Relief relief = Relief::Flat);
    std::function<void()> onClick;

    void setVertical(bool vertical);
    // The text's colour at rest; invalid: the palette's text colour.
    void setRestColor(const QColor& color);
    bool isHot() const { return hot_; }
    // The colour the text is drawn in now.
    QColor textColor() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHot(bool hot);

    QColor hoverColor_;
    QColor restColor_;
    Relief relief_;
    bool vertical_ = false;
    bool hot_ = false;
};

// A panel whose background runs from silver to white: Qt::Vertical from silver
// at the top to white at the foot; Qt::Horizontal silver at both sides and
// white in the middle.
class GradientPanel : public QWidget {
public:
    explicit GradientPanel(QWidget* parent, Qt::Orientation orientation = Qt::Vertical);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
};

} // namespace corvane
