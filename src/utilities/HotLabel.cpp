/*
 * Implements HotLabel's clicks, hover and drawing, and GradientPanel's background. Entering and
 * leaving set the hot flag and repaint, and paintEvent then draws the caption itself: first the
 * light and dark relief copies one pixel apart, then the caption in the hover colour or the
 * palette's text colour. While onClick is set, the label takes the press, and a left release
 * inside it runs onClick; without onClick both events go to QLabel.
 */
#include "utilities/HotLabel.h"

#include "platform/Guard.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace corvane {

HotLabel::HotLabel(const QString& caption, QWidget* parent, QColor hoverColor, Relief relief)
    : QLabel(caption, parent), hoverColor_(hoverColor), relief_(relief)
{
    // The pointing hand appears only when a valid hover colour was given; the default QColor() is
    // invalid, so such a label keeps the usual cursor.
    if (hoverColor.isValid())
        setCursor(Qt::PointingHandCursor);
}

void HotLabel::mousePressEvent(QMouseEvent* event)
{
    // A label that acts as a button takes the press, so that it does not
    // count as a click on the window behind it.
    if (onClick)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void HotLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!onClick) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A release outside the label's rectangle cancels the click, as on a push button, although the
    // event is still taken.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        guarded(onClick)();
}

void HotLabel::enterEvent(QEnterEvent* event)
{
    setHot(true);
    QLabel::enterEvent(event);
}

void HotLabel::leaveEvent(QEvent* event)
{
    setHot(false);
    QLabel::leaveEvent(event);
}

void HotLabel::setHot(bool hot)
{
    hot_ = hot;
    update();
}

void HotLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    if (relief_ != Relief::Flat) {
        // Raised draws white at (-1,-1) and grey at (+1,+1), lit from the top left; Recessed swaps
        // the offsets, so the text looks pressed in.
        const int light = relief_ == Relief::Raised ? -1 : 1;
        painter.setPen(Qt::white);
        painter.drawText(area.translated(light, light), flags, text());
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawText(area.translated(-light, -light), flags, text());
    }
    // A disabled label, or one without a valid hover colour, keeps the palette's text colour even
    // under the pointer.
    const bool showHot = hot_ && hoverColor_.isValid() && isEnabled();
    painter.setPen(showHot ? hoverColor_ : palette().color(QPalette::WindowText));
    painter.drawText(area, flags, text());
}

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {}

void GradientPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0xC0, 0xC0, 0xC0));
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(rect(), gradient);
}

} // namespace corvane
