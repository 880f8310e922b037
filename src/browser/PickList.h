#pragma once

#include <QListWidget>
#include <QStringList>

#include <functional>

namespace corvane {

// The pick list of snapshot entries. It keeps its entries in ascending order
// with the letters A to Z compared without regard to case (entries that differ
// only in case follow each other, capitals first), whatever order they arrive
// in: QListWidget's own sorting compares with regard to case. Entries enter
// only through setLines and addLine, which make items of the kind that sorts
// this way.
class PickList : public QListWidget {
public:
    explicit PickList(QWidget* parent = nullptr);

    // Replaces every entry.
    void setLines(const QStringList& lines);
    void addLine(const QString& line);
    // The entries in the list's order.
    QStringList lines() const;
    // The selected entry; empty with none selected.
    QString selectedLine() const;

    // Entries sort as this compares.
    static bool lessThan(const QString& a, const QString& b);

    // Counts every change of the entries, whoever makes it (setLines,
    // addLine, the Delete key, clear): one who filled the list can tell
    // later whether it still holds what they put there.
    quint64 revision() const { return revision_; }

    // The size of every entry: one line of the list's font, as wide as the
    // list scrolls sideways.
    QSize rowSize() const;

    // Runs on a double click anywhere in the list, also below the last entry
    // (through the error guard).
    std::function<void()> onDblClick;

    // "What changed" for the selected entry: the context menu's command and
    // Shift+Enter (through the error guard).
    std::function<void()> onWhatChanged;

    // The tooltip of an entry, asked for each time one is shown, so that it
    // follows the catalog as it fills. Empty: no tooltip.
    std::function<QString(const QString& entry)> describe;

    // A line shown in the empty list (and given to screen readers) to say why
    // it is empty; gone as soon as the entries change.
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Delete removes the selected entry from the list only; Shift+Enter asks
    // what changed on it.
    void keyPressEvent(QKeyEvent* event) override;
    // The entry under the pointer (or the selected one, from the keyboard's
    // menu key) becomes the selected one, and the menu offers "What changed".
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The list scrolls sideways over a fixed width, however long its entries.
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;

private:
    QString emptyText_;
    quint64 revision_ = 0;
    mutable QSize rowSize_;
};

// The page file's name at the start of a snapshot entry: the text before its
// first " *"; an entry without that pair names no file.
QString EntryPageFile(const QString& entry);

// The search words of a "Find" text: split at blanks only; a word counts once
// it compares greater than a single blank (so neither an empty word nor one
// that begins with a control character ends at a blank: it keeps growing).
// Each word is lower-cased (A to Z) and kept once.
QStringList SearchWords(const QString& text);

// The entries, lower-cased, that contain all of the words (all) or any of
// them. With all and no words the entries come back unchanged, with any and
// no words none come back. Each resulting entry is kept once.
QStringList FindEntries(const QStringList& entries, const QStringList& words, bool all);

} // namespace corvane
