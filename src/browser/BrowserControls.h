#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include "frame/LabelButton.h"

#include <functional>

namespace corvane {

class Shell;

// A web link: clicking it opens its target in the user's registered browser.
// A link without a target does nothing.
class UrlLabel : public QLabel {
public:
    UrlLabel(const QString& caption, QWidget* parent, Shell* shell);
    QString target;
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Shell* shell_;
};

// A panel that tells when the mouse pointer enters and leaves it, and when it
// is clicked on its background.
class Panel : public QFrame {
public:
    explicit Panel(QWidget* parent);
    std::function<void()> onEnter;
    std::function<void()> onLeave;
    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The drop-down list over the URL table: reloads its rows each time it drops
// down, and runs onCloseUp when the user closes the open list, chosen or not.
// Qt closes the list also when the window hides, is minimised, loses its
// border or is disabled, and calls hidePopup then whether or not the list was
// open: none of that is the user's close-up.
class LookupComboBox : public QComboBox {
public:
    explicit LookupComboBox(QWidget* parent);
    std::function<QStringList()> rows;
    std::function<void()> onCloseUp;
    void reload();
    void showPopup() override;
    void hidePopup() override;

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool closingWithWindow_ = false;
};

// The most-recently-used list: entries are appended in the order visited;
// its context menu (on the box and on the dropped-down list) removes one.
class MruComboBox : public QComboBox {
public:
    explicit MruComboBox(QWidget* parent);
    static QString removeCaption();
};

} // namespace corvane
