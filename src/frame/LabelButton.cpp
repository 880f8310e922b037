#include "frame/LabelButton.h"

#include "platform/Guard.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace corvane {

namespace {
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Grey(0x80, 0x80, 0x80);
} // namespace

LabelButton::LabelButton(const QString& caption, QWidget* parent, QColor hoverColor, Relief relief)
    : QLabel(caption, parent), hoverColor_(hoverColor), relief_(relief)
{
    if (hoverColor.isValid())
        setCursor(Qt::PointingHandCursor);
}

void LabelButton::setVertical(bool vertical)
{
    vertical_ = vertical;
    update();
}

void LabelButton::setRestColor(const QColor& color)
{
    restColor_ = color;
    update();
}

QColor LabelButton::textColor() const
{
    if (!isEnabled())
        return Grey;
    if (hot_ && hoverColor_.isValid())
        return hoverColor_;
    return restColor_.isValid() ? restColor_ : QColor(Qt::black);
}

bool LabelButton::event(QEvent* event)
{
    // The handlers are connected when the window is built, before it is first
    // shown: by then a label knows whether it acts as a button.
    if (event->type() == QEvent::Polish)
        setFocusPolicy(onClick ? Qt::TabFocus : Qt::NoFocus);
    return QLabel::event(event);
}

void LabelButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (onClick && !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        guarded(onClick)();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LabelButton::mousePressEvent(QMouseEvent* event)
{
    // A label that acts as a button takes the press, so that it does not
    // count as a click on the window behind it.
    if (onClick)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!onClick) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        guarded(onClick)();
}

void LabelButton::enterEvent(QEnterEvent* event)
{
    setHot(true);
    QLabel::enterEvent(event);
}

void LabelButton::leaveEvent(QEvent* event)
{
    setHot(false);
    QLabel::leaveEvent(event);
}

void LabelButton::setHot(bool hot)
{
    hot_ = hot;
    update();
}

void LabelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    if (vertical_) {
        painter.translate(0, height());
        painter.rotate(-90);
        area = QRect(0, 0, height(), width());
        flags = Qt::AlignCenter;
    }
    // The relief is a white highlight beside the letters, lit from the top
    // left: above them for raised text, below for recessed. The letters keep
    // their own dark colour, so that a command never reads as disabled.
    if (relief_ != Relief::Flat && isEnabled()) {
        const int light = relief_ == Relief::Raised ? -1 : 1;
        painter.setPen(Qt::white);
        painter.drawText(area.translated(light, light), flags, text());
    }
    painter.setPen(textColor());
    QRect drawn;
    painter.drawText(area, flags, text(), &drawn);
    if (hasFocus()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = drawn.adjusted(-2, -1, 2, 1) & (vertical_ ? QRect(0, 0, height(), width()) : rect());
        frame.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

void LabelButton::focusInEvent(QFocusEvent* event)
{
    update();
    QLabel::focusInEvent(event);
}

void LabelButton::focusOutEvent(QFocusEvent* event)
{
    update();
    QLabel::focusOutEvent(event);
}

GradientPanel::GradientPanel(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), orientation_(orientation)
{
}

void GradientPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (orientation_ == Qt::Vertical) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Silver);
        gradient.setColorAt(1, Qt::white);
        painter.fillRect(rect(), gradient);
    } else {
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, Silver);
        gradient.setColorAt(0.5, Qt::white);
        gradient.setColorAt(1, Silver);
        painter.fillRect(rect(), gradient);
    }
}

} // namespace corvane
