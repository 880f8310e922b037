#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace corvane {

// A label that acts as a button, as the windows use them everywhere: a left
// click runs onClick (through the error guard), and the text takes its hover
// colour while the mouse pointer is over it (an invalid colour: it keeps its
// colour). A label with an onClick is a button for the keyboard too: Tab
// reaches it, it shows a focus frame, and Enter or Space runs it. The text may
// be drawn raised out of the background or pressed into it, with a light
// highlight along one side of the letters, and running upwards.
class LabelButton : public QLabel {
public:
    enum class Relief { Flat, Raised, Recessed };

    LabelButton(const QString& caption, QWidget* parent, QColor hoverColor = QColor(Qt::blue),
                Relief relief = Relief::Flat);
    std::function<void()> onClick;

    void setVertical(bool vertical);
    // The text's colour at rest; invalid: black. The label lies on the
    // windows' own silver and white panels, whatever the desktop's colours.
    void setRestColor(const QColor& color);
    bool isHot() const { return hot_; }
    // The colour the text is drawn in now.
    QColor textColor() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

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
