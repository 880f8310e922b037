#pragma once

#include "platform/WordDiff.h"

#include <QFutureWatcher>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace corvane {

class Catalog;
class Clock;

// "What changed": the readable text of a stored page with the words removed
// since the previous stored page of the same address struck through and the
// words added marked, in a read-only text view that screen readers read as
// running text. The texts come from the page catalog, so a page that has left
// the page folder for the archive compares as well. The comparison runs off
// the user-interface thread: a page of many megabytes never freezes the
// windows.
class ChangesWindow : public QWidget {
public:
    explicit ChangesWindow(Clock& clock, QWidget* parent = nullptr);
    ~ChangesWindow() override;

    // Shows the window for the page file: the two copies and their save
    // times at once, the difference when the comparison is done. Errors of
    // the catalog are shown in the window, never thrown.
    void showPage(Catalog* catalog, const QString& fileName);

    // The comparison of the last page asked for is still running.
    bool comparing() const { return comparing_; }

    QLabel* lblPages;        // which two copies are compared, with their save times
    QLabel* lblSummary;      // what the comparison found, or why there is none
    QTextBrowser* memChanges;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnClose;

    // Moves to the next or previous changed stretch of the text.
    void nextChange();
    void previousChange();

    // The most text the view shows: beyond it, long unchanged stretches are
    // shortened to their ends around a note of what was left out.
    static constexpr qsizetype MaxShownCharacters = 1000000;

private:
    void setupControls();
    void showText(const QString& text);
    void showDifference(const WordDiff& diff);
    void moveToChange(std::size_t index);
    QString savedText(const QDateTime& saved) const;

    Clock& clock_;
    QFutureWatcher<WordDiff> watcher_;
    int generation_ = 0;         // raised for every page asked for
    int comparedGeneration_ = -1; // the one the running comparison is for
    bool comparing_ = false;
    std::vector<int> changeStarts_; // document positions of the changed stretches
    std::size_t currentChange_ = 0;
};

// Shortens the unchanged pieces of a difference whose text is longer than
// maxCharacters: each Same piece longer than twice context keeps its first
// and last context characters (cut at a blank) around a note saying how many
// words were left out. Changed pieces are never shortened.
void ShortenUnchanged(WordDiff& diff, qsizetype maxCharacters, qsizetype context);

} // namespace corvane
