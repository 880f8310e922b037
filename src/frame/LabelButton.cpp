#include "frame/LabelButton.h"

#include "platform/Guard.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace corvane {

namespace {
const QColor Silver(0xC0, 0xC0, 0xC0);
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
    if (hot_ && hoverColor_.isValid() && isEnabled())
        return hoverColor_;
    return restColor_.isValid() ? restColor_ : palette().color(QPalette::WindowText);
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
    if (relief_ == Relief::Raised || relief_ == Relief::Recessed) {
        const int light = relief_ == Relief::Raised ? -1 : 1;
        painter.setPen(Qt::white);
        painter.drawText(area.translated(light, light), flags, text());
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawText(area.translated(-light, -light), flags, text());
    } else if (relief_ == Relief::Shadowed) {
        painter.setPen(QColor(0x30, 0x30, 0x30));
        painter.drawText(area.translated(1, 1), flags, text());
    }
    painter.setPen(textColor());
    painter.drawText(area, flags, text());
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
