#include "browser/PickList.h"

#include "frame/Text.h"
#include "platform/Guard.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <utility>
#include <vector>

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
        // Every entry is one line as wide as the list scrolls: laying out the
        // text of each of 100,000 entries to learn its size took a second.
        if (role == Qt::SizeHintRole) {
            if (const auto* list = static_cast<const PickList*>(listWidget()))
                return list->rowSize();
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
    setUniformItemSizes(true);
    const auto changed = [this] { ++revision_; };
    connect(model(), &QAbstractItemModel::rowsInserted, this, changed);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model(), &QAbstractItemModel::modelReset, this, changed);
    connect(model(), &QAbstractItemModel::dataChanged, this, changed);
}

// The list's model is destroyed by the list widget's own destructor, after
// this one has run: its last signals must not reach a list that is gone.
PickList::~PickList()
{
    disconnect(model(), nullptr, this, nullptr);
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
    // The lines are sorted before they go in, each compared by a key made
    // once: the items' own comparison lower-cases both texts at every one of
    // the million comparisons a long history takes.
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(std::size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        keys.emplace_back(lowerAscii(lines[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [&lines](const auto& a, const auto& b) {
        const int folded = QString::compare(a.first, b.first, Qt::CaseSensitive);
        if (folded != 0)
            return folded < 0;
        return QString::compare(lines[a.second], lines[b.second], Qt::CaseSensitive) < 0;
    });
    setSortingEnabled(false);
    clear();
    for (const auto& key : keys)
        addItem(new PickListItem(lines[key.second]));
    // In order already: switching sorting on sorts nothing, and later entries
    // go straight to their places.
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
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        event->accept();
        if (onWhatChanged)
            guarded(onWhatChanged)();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void PickList::contextMenuEvent(QContextMenuEvent* event)
{
    QListWidgetItem* entry = event->reason() == QContextMenuEvent::Mouse ? itemAt(event->pos()) : currentItem();
    if (!entry) {
        event->ignore();
        return;
    }
    setCurrentItem(entry);
    QMenu menu(this);
    QAction* whatChanged = menu.addAction(QStringLiteral("What changed"));
    whatChanged->setObjectName(QStringLiteral("actWhatChanged"));
    whatChanged->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return));
    whatChanged->setShortcutVisibleInContextMenu(true);
    connect(whatChanged, &QAction::triggered, this, [this] {
        if (onWhatChanged)
            guarded(onWhatChanged)();
    });
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                  : viewport()->mapToGlobal(visualItemRect(entry).center());
    menu.exec(at);
}

void PickList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (onDblClick)
        guarded(onDblClick)();
}

QSize PickList::rowSize() const
{
    if (!rowSize_.isValid()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("Xg[0].htm *");
        const QSize natural = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
        rowSize_ = QSize(ScrollWidth, natural.height());
    }
    return rowSize_;
}

void PickList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        rowSize_ = QSize();
    QListWidget::changeEvent(event);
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
    if (words.isEmpty())
        return all ? entries : QStringList();
    // Each entry is lower-cased once, not once for every word: on a long
    // history that was most of a search's time.
    QStringList lowered;
    lowered.reserve(entries.size());
    for (const QString& entry : entries)
        lowered << lowerAscii(entry);
    QStringList result;
    QSet<QString> inResult;
    const auto take = [&](const QString& lower) {
        if (!inResult.contains(lower)) {
            inResult.insert(lower);
            result << lower;
        }
    };
    if (all) {
        // The entries holding every word, in their order.
        for (const QString& lower : std::as_const(lowered)) {
            if (std::all_of(words.cbegin(), words.cend(), [&lower](const QString& word) { return lower.contains(word); }))
                take(lower);
        }
        return result;
    }
    // The entries holding the first word, then those holding the second, ...
    for (const QString& word : words) {
        for (const QString& lower : std::as_const(lowered)) {
            if (lower.contains(word))
                take(lower);
        }
    }
    return result;
}

} // namespace corvane
