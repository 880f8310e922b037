#pragma once

#include "frame/Controls.h"

#include <QColor>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <functional>

namespace corvane {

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

// "Check Every:": an editable list of intervals. Only a pick sets the
// interval: an item chosen from the list, or moved to with the arrow keys or
// the wheel; each runs onPick. Text typed into the field stays there and
// picks nothing, also when it names an item and Enter follows or the focus
// moves on. The current item follows the text shown, so that Down or the
// wheel goes on from what the user sees.
class IntervalBox : public ComboBox {
public:
    explicit IntervalBox(QWidget* parent);
    std::function<void()> onPick;

private:
    void followText(const QString& text);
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
    // The rows whose entry is exactly text, in order. The entries are kept
    // sorted, so this looks in a few rows, not in all of them: the status of
    // every checked address is shown as the cycle goes on.
    QList<int> rowsOf(const QString& text) const;
    // Marks an entry as failing (colour and icon) or not, and gives it a
    // description (its tooltip, also read by screen readers); an empty one
    // leaves the list's own hint. The entry's text stays as it is.
    void markEntry(int row, bool failing, const QString& description);

    std::function<void()> onDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace corvane
