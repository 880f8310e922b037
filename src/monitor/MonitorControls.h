#pragma once

#include <QColor>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <functional>

namespace corvane {

// The monitor's panel: a gradient from silver at both sides to white at the
// centre.
class SideGradientPanel : public QWidget {
public:
    explicit SideGradientPanel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A bold label that acts as a button: a left click runs onClick (through the
// error guard); its text is silver at rest and takes hoverColor while the
// mouse pointer is over it. A dark edge under the text keeps silver readable
// where the panel behind it is silver too.
class MonitorLabelButton : public QLabel {
public:
    MonitorLabelButton(const QString& caption, QWidget* parent, QColor hoverColor);
    std::function<void()> onClick;
    // The colour the text is drawn in now.
    QColor textColor() const { return hot_ ? hoverColor_ : restColor(); }
    static QColor restColor() { return QColor(0xC0, 0xC0, 0xC0); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor hoverColor_;
    bool hot_ = false;
};

// A small square button drawn in one colour, which its handlers change as
// the mouse pointer enters and leaves it.
class ImageButton : public QWidget {
public:
    explicit ImageButton(QWidget* parent);
    void setColor(const QColor& color);
    QColor color() const { return color_; }

    std::function<void()> onClick;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseLeave;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// A green circle; a press of any mouse button on it runs onMouseDown.
class CircleShape : public QWidget {
public:
    explicit CircleShape(QWidget* parent);
    std::function<void()> onMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The watch list: addresses with check boxes, kept in ascending order with
// the letters A to Z compared without regard to case, as the pick list sorts
// (QListWidget's own order would put "Zeta" before "alpha"). A double click
// anywhere in the list runs onDblClick.
class CheckList : public QListWidget {
public:
    explicit CheckList(QWidget* parent);

    void addEntry(const QString& text);
    QStringList entries() const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    // The selected entry's text; empty with none selected.
    QString selectedText() const;
    void removeSelected();

    std::function<void()> onDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace corvane
