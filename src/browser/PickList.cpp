#include "browser/PickList.h"

#include "frame/Text.h"
#include "platform/Guard.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

namespace corvane {

namespace {

// The width over which the list scrolls sideways.
constexpr int ScrollWidth = 500;

class PickListItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        return PickList::lessThan(text(), other.text());
    }
    QVariant data(int role) const override
    {
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
            const auto* list = static_cast<const PickList*>(listWidget());
            if (list && list->describe) {
                const QString tip = list->describe(text());
                return tip.isEmpty() ? QVariant() : QVariant(tip);
            }
        }
        return QListWidgetItem::data(role);
    }
};

void appendOnce(QStringList& list, const QString& text)
{
    if (!list.contains(text))
        list << text;
}

} // namespace

PickList::PickList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Always shown: a bar that came and went with the range would change the
    // viewport's width, which changes the range again, and the list would
    // relayout itself without end, flooding the event loop.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSortingEnabled(true);
}

bool PickList::lessThan(const QString& a, const QString& b)
{
    const int folded = QString::compare(lowerAscii(a), lowerAscii(b), Qt::CaseSensitive);
    if (folded != 0)
        return folded < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

void PickList::setEmptyText(const QString& text)
{
    emptyText_ = text;
    setAccessibleDescription(text);
    viewport()->update();
}

void PickList::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (count() > 0 || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     emptyText_);
}

void PickList::setLines(const QStringList& lines)
{
    if (!emptyText_.isEmpty())
        setEmptyText({});
    // Sorting once after filling is much faster than a sorted insertion per
    // entry for a long history.
    setSortingEnabled(false);
    clear();
    for (const QString& line : lines)
        addItem(new PickListItem(line));
    sortItems(Qt::AscendingOrder);
    setSortingEnabled(true);
}

void PickList::addLine(const QString& line)
{
    if (!emptyText_.isEmpty())
        setEmptyText({});
    addItem(new PickListItem(line));
}

QStringList PickList::lines() const
{
    QStringList result;
    result.reserve(count());
    for (int i = 0; i < count(); ++i)
        result << item(i)->text();
    return result;
}

QString PickList::selectedLine() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void PickList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        const QList<QListWidgetItem*> selected = selectedItems();
        if (!selected.isEmpty())
            delete selected.first();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void PickList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (onDblClick)
        guarded(onDblClick)();
}

void PickList::updateGeometries()
{
    QListWidget::updateGeometries();
    horizontalScrollBar()->setRange(0, qMax(0, ScrollWidth - viewport()->width()));
}

QString EntryPageFile(const QString& entry)
{
    const qsizetype star = entry.indexOf(QStringLiteral(" *"));
    return star < 0 ? QString() : entry.left(star);
}

QStringList SearchWords(const QString& text)
{
    const QString blank = QStringLiteral(" ");
    QStringList words;
    QString word;
    for (const QChar c : text + blank) {
        if (c == QLatin1Char(' ')) {
            if (word > blank) {
                appendOnce(words, lowerAscii(word));
                word.clear();
            }
        } else {
            word += c;
        }
    }
    return words;
}

QStringList FindEntries(const QStringList& entries, const QStringList& words, bool all)
{
    QStringList list = entries;
    QStringList result;
    QSet<QString> inResult;
    for (const QString& word : words) {
        for (const QString& entry : std::as_const(list)) {
            const QString lower = lowerAscii(entry);
            if (lower.contains(word) && !inResult.contains(lower)) {
                inResult.insert(lower);
                result << lower;
            }
        }
        if (all) {
            list = result;
            result.clear();
            inResult.clear();
        }
    }
    return all ? list : result;
}

} // namespace corvane
