/*
 * Implements the main window's small widgets. These are a blue underlined link label that opens
 * its target through the shell, and a panel that reports pointer enter, leave and click through
 * optional callbacks. There is also a combo box that refills its rows each time it drops down and
 * reports only the user's own close-up, and a history combo whose context menus remove an entry.
 * Callbacks started from events run through guarded, and every handler still passes its event on
 * to the Qt base class.
 */
#include "browser/BrowserControls.h"

#include "platform/Guard.h"
#include "platform/Shell.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace corvane {

UrlLabel::UrlLabel(const QString& caption, QWidget* parent, Shell* shell) : QLabel(caption, parent), shell_(shell)
{
    QFont link = font();
    link.setUnderline(true);
    setFont(link);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
}

void UrlLabel::open()
{
    // The target is trimmed before the check and before opening, so a target of blanks opens
    // nothing; without a shell nothing opens either.
    if (target.trimmed().isEmpty() || shell_ == nullptr)
        return;
    shell_->openUrl(target.trimmed());
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Opens only on a left-button release still inside the label, so dragging off the label before
    // releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        guarded([this] { open(); })();
    QLabel::mouseReleaseEvent(event);
}

Panel::Panel(QWidget* parent) : QFrame(parent) {}

void Panel::enterEvent(QEnterEvent* event)
{
    if (onEnter)
        guarded(onEnter)();
    QFrame::enterEvent(event);
}

void Panel::leaveEvent(QEvent* event)
{
    if (onLeave)
        guarded(onLeave)();
    QFrame::leaveEvent(event);
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick)
        guarded(onClick)();
    QFrame::mouseReleaseEvent(event);
}

LookupComboBox::LookupComboBox(QWidget* parent) : QComboBox(parent)
{
    setMaxVisibleItems(6);
    // Styles that drop a list down as a pop-up menu (Fusion, the desktop's
    // usual one) ignore the row count unless told otherwise.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

void LookupComboBox::reload()
{
    if (!rows)
        return;
    const QString shown = currentText();
    // Signals are blocked while the rows are replaced, so clearing and refilling report no index
    // change. The text shown before is selected again, or no row (-1) when the new rows lack it.
    const QSignalBlocker blocker(this);
    clear();
    addItems(rows());
    setCurrentIndex(findText(shown));
}

void LookupComboBox::showPopup()
{
    guarded([this] { reload(); })();
    QComboBox::showPopup();
}

void LookupComboBox::hidePopup()
{
    // Read before the base call hides the view. Only a list that was actually open, and not closed
    // by the window hiding or an enabled change, counts as a close-up.
    const bool closeUp = view()->isVisible() && !closingWithWindow_;
    QComboBox::hidePopup();
    // The chosen row becomes current only after the list has closed.
    if (closeUp && onCloseUp)
        QMetaObject::invokeMethod(this, guarded(onCloseUp), Qt::QueuedConnection);
}

void LookupComboBox::hideEvent(QHideEvent* event)
{
    // The flag stays set only while the base hide runs, during which Qt may call hidePopup.
    closingWithWindow_ = true;
    QComboBox::hideEvent(event);
    closingWithWindow_ = false;
}

void LookupComboBox::changeEvent(QEvent* event)
{
    // Of all change events, only an enabled change is treated like the window closing the list.
    closingWithWindow_ = event->type() == QEvent::EnabledChange;
    QComboBox::changeEvent(event);
    closingWithWindow_ = false;
}

MruComboBox::MruComboBox(QWidget* parent) : QComboBox(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The box's own menu removes the current item, and offers nothing when no item is current.
        if (currentIndex() < 0)
            return;
        QMenu menu(this);
        QAction* remove = menu.addAction(removeCaption());
        if (menu.exec(mapToGlobal(at)) == remove)
            removeItem(currentIndex());
    });
    view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The dropped-down list's menu removes the row under the pointer, which may differ from
        // the current item.
        const QModelIndex index = view()->indexAt(at);
        if (!index.isValid())
            return;
        QMenu menu(view());
        QAction* remove = menu.addAction(removeCaption());
        if (menu.exec(view()->viewport()->mapToGlobal(at)) == remove)
            removeItem(index.row());
    });
}

QString MruComboBox::removeCaption()
{
    return QStringLiteral("&Remove item from history list");
}

} // namespace corvane
