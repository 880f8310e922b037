#include "monitor/MonitorControls.h"

#include "browser/PickList.h"
#include "platform/Guard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace corvane {

namespace {

const QColor Silver(0xC0, 0xC0, 0xC0);

// Sorts as the pick list does: A to Z without regard to case, ties with case.
class WatchListItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        return PickList::lessThan(text(), other.text());
    }
};

} // namespace

ImageButton::ImageButton(QWidget* parent) : QWidget(parent), color_(Silver)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ImageButton::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        guarded(onClick)();
}

void ImageButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onClick) {
        guarded(onClick)();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImageButton::enterEvent(QEnterEvent* event)
{
    if (onMouseEnter)
        guarded(onMouseEnter)();
    QWidget::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event)
{
    if (onMouseLeave)
        guarded(onMouseLeave)();
    QWidget::leaveEvent(event);
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, color_.lighter(130));
    shade.setColorAt(1, color_.darker(115));
    painter.setBrush(shade);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawRoundedRect(box, 3, 3);
}

CircleShape::CircleShape(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void CircleShape::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (onMouseDown)
        guarded(onMouseDown)();
}

void CircleShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 6 pixels wide, drawn inside the shape's 17 by 17 pixels.
    const qreal pen = 6;
    painter.setPen(QPen(QColor(0, 0x80, 0), pen));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
}

IntervalBox::IntervalBox(QWidget* parent) : ComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The current item follows the field's text as it changes. This also
    // keeps typed text from picking: the box activates the item that the text
    // names when Enter is pressed or the field loses the focus, but only when
    // that item is not current already. The field's own signal arrives also
    // while the box's signals are blocked for a text set by code (a restored
    // setting).
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { followText(text); });
    connect(this, &QComboBox::activated, this, guarded([this](int) {
                if (onPick)
                    onPick();
            }));
}

void IntervalBox::followText(const QString& text)
{
    const int index = findText(text);
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

CheckList::CheckList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(true);
    // A failing address's mark is no taller than a line of text, so that its
    // entry keeps the height of the others.
    const int side = fontMetrics().height();
    setIconSize(QSize(side, side));
}

void CheckList::addEntry(const QString& text)
{
    auto* item = new WatchListItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // With sorting on, the item goes straight to its place in the order.
    addItem(item);
}

QStringList CheckList::entries() const
{
    QStringList texts;
    for (int row = 0; row < count(); ++row)
        texts << item(row)->text();
    return texts;
}

bool CheckList::isChecked(int row) const
{
    return item(row)->checkState() == Qt::Checked;
}

void CheckList::setChecked(int row, bool checked)
{
    item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QString CheckList::selectedText() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void CheckList::removeSelected()
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty())
        delete takeItem(row(selected.first()));
}

QList<int> CheckList::rowsOf(const QString& text) const
{
    QList<int> rows;
    if (!isSortingEnabled()) {
        for (QListWidgetItem* found : findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive))
            rows << row(found);
        return rows;
    }
    // Entries that compare equal are equal texts, and stand side by side.
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (PickList::lessThan(item(middle)->text(), text))
            low = middle + 1;
        else
            high = middle;
    }
    for (int row = low; row < count() && item(row)->text() == text; ++row)
        rows << row;
    return rows;
}

void CheckList::markEntry(int row, bool failing, const QString& description)
{
    QListWidgetItem* entry = item(row);
    // The colour of a failing address: a dark red, readable on the list's white.
    entry->setData(Qt::ForegroundRole, failing ? QVariant(QBrush(QColor(0xB0, 0x00, 0x00))) : QVariant());
    entry->setData(Qt::DecorationRole,
                   failing ? QVariant(style()->standardIcon(QStyle::SP_MessageBoxWarning)) : QVariant());
    const QVariant text = description.isEmpty() ? QVariant() : QVariant(description);
    entry->setData(Qt::ToolTipRole, text);
    entry->setData(Qt::AccessibleDescriptionRole, text);
}

void CheckList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && onDblClick)
        guarded(onDblClick)();
}

} // namespace corvane
