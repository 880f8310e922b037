/*
 * Shows, in a window of its own, how a stored page's readable text differs from the previous
 * stored copy of the same address. showPage looks both copies up in the catalog and runs DiffWords
 * and ShortenUnchanged on a worker thread; the watcher's finished handler hands the result to
 * showDifference, which colours the pieces and records where each change starts. A generation
 * counter lets a newer showPage make a result still arriving for an older page be dropped. The
 * buttons, F3 and Shift+F3 step through the recorded change starts with moveToChange.
 */
#include "browser/ChangesWindow.h"

#include "frame/Controls.h"
#include "platform/Catalog.h"
#include "platform/Clock.h"
#include "platform/Error.h"

#include <QBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>

namespace corvane {

namespace {

// Picks the singular only for exactly one: wordCount(1, "removed") gives "1 word removed",
// wordCount(0, "added") gives "0 words added".
QString wordCount(int n, const char* what)
{
    return QStringLiteral("%1 %2 %3").arg(n).arg(n == 1 ? QStringLiteral("word") : QStringLiteral("words"),
                                                 QLatin1String(what));
}

QString summaryOf(const WordDiff& diff)
{
    if (diff.unchanged())
        return QStringLiteral("The readable text is the same in both copies.");
    return wordCount(diff.removedWords, "removed") + QStringLiteral(", ") + wordCount(diff.addedWords, "added");
}

// A word is counted at its first non-blank character after a blank or the start, so "  a bc "
// counts 2 and an empty or all-blank text counts 0.
qsizetype countWords(QStringView text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool blank = c.isSpace();
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

} // namespace

// Returns at once when the pieces' characters together fit in maxCharacters. Otherwise each
// unchanged piece longer than 2 * context + 200 keeps up to context characters at an end that
// touches a change and has its middle replaced by a note giving how many words were left out; the
// first piece keeps no head and the last no tail, since nothing is beside them.
void ShortenUnchanged(WordDiff& diff, qsizetype maxCharacters, qsizetype context)
{
    qsizetype total = 0;
    for (const DiffPiece& piece : diff.pieces)
        total += piece.text.size();
    if (total <= maxCharacters)
        return;
    const std::size_t last = diff.pieces.size() - 1;
    for (std::size_t i = 0; i < diff.pieces.size(); ++i) {
        DiffPiece& piece = diff.pieces[i];
        if (piece.kind != DiffPiece::Kind::Same || piece.text.size() <= 2 * context + 200)
            continue;
        const QString& text = piece.text;
        // The head ends and the tail starts at a blank, never inside a word.
        qsizetype headEnd = 0;
        // The length check above makes index context valid. Walking back from it stops at a blank;
        // with no blank in the head, headEnd reaches 0 and the whole head goes into the note.
        if (i > 0) {
            headEnd = context;
            while (headEnd > 0 && !text.at(headEnd).isSpace())
                --headEnd;
        }
        qsizetype tailStart = text.size();
        // Likewise forward: with context 2000 and a 5000-character piece, the tail starts at the
        // first blank at or after 3000, or keeps nothing.
        if (i < last) {
            tailStart = text.size() - context;
            while (tailStart < text.size() && !text.at(tailStart).isSpace())
                ++tailStart;
        }
        // Counts only the part being left out, so the note's number matches what the reader does
        // not see.
        const qsizetype left = countWords(QStringView(text).mid(headEnd, tailStart - headEnd));
        piece.text = text.left(headEnd) + QStringLiteral("\n\n[… %1 unchanged words left out …]\n\n").arg(left)
                     + text.mid(tailStart);
    }
}

ChangesWindow::ChangesWindow(Clock& clock, QWidget* parent) : QWidget(parent, Qt::Window), clock_(clock)
{
    setObjectName(QStringLiteral("fmChanges"));
    setupControls();
    // The result of a comparison started for an earlier showPage call is ignored, and comparing_
    // stays as that newer call set it.
    connect(&watcher_, &QFutureWatcher<WordDiff>::finished, this, [this] {
        // A page asked for since then has the window now.
        if (comparedGeneration_ != generation_)
            return;
        comparing_ = false;
        WordDiff diff;
        try {
            // An exception thrown on the worker thread comes out of result() here and is shown in
            // the summary instead of the text.
            diff = watcher_.result();
        } catch (const std::exception& e) {
            lblSummary->setText(QStringLiteral("The comparison failed: %1").arg(QString::fromUtf8(e.what())));
            return;
        }
        showDifference(diff);
    });
}

ChangesWindow::~ChangesWindow() = default;

void ChangesWindow::setupControls()
{
    setWindowTitle(QStringLiteral("What changed"));
    resize(760, 560);
    setMinimumSize(420, 300);

    lblPages = named(new QLabel(this), "lblPages");
    lblPages->setWordWrap(true);
    lblPages->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblPages->setTextFormat(Qt::PlainText);
    lblSummary = named(new QLabel(this), "lblSummary");
    lblSummary->setWordWrap(true);
    lblSummary->setTextFormat(Qt::PlainText);
    lblSummary->setFont(boldFont(lblSummary->font(), lblSummary->font().pointSize()));

    memChanges = named(new QTextBrowser(this), "memChanges");
    memChanges->setAccessibleName(QStringLiteral("What changed"));
    memChanges->setAccessibleDescription(
        QStringLiteral("The page's text; removed words are struck through, added words are marked green"));
    // The caret moves through the text, so that a screen reader reads it.
    memChanges->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memChanges->setOpenLinks(false);
    // The view is rebuilt by inserts for each page, so keeping undo steps would only hold old
    // text.
    memChanges->document()->setUndoRedoEnabled(false);

    auto* legend = named(new QLabel(QStringLiteral("Removed words are struck through on red; added words are on "
                                                   "green."),
                                    this),
                         "lblLegend");
    legend->setWordWrap(true);

    btnPrevious = named(new QPushButton(QStringLiteral("&Previous change"), this), "btnPrevious");
    btnNext = named(new QPushButton(QStringLiteral("&Next change"), this), "btnNext");
    btnClose = named(new QPushButton(QStringLiteral("Close"), this), "btnClose");
    connect(btnPrevious, &QPushButton::clicked, this, [this] { previousChange(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { nextChange(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] { nextChange(); });
    auto* shiftF3 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(shiftF3, &QShortcut::activated, this, [this] { previousChange(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPages);
    layout->addWidget(lblSummary);
    layout->addWidget(memChanges, 1);
    layout->addWidget(legend);
    layout->addLayout(buttons);
    setTabOrder(memChanges, btnPrevious);
    setTabOrder(btnPrevious, btnNext);
    setTabOrder(btnNext, btnClose);
}

QString ChangesWindow::savedText(const QDateTime& saved) const
{
    return clock_.shortDateText(saved.date()) + QLatin1Char(' ') + clock_.longTimeText(saved.time());
}

// The view is emptied and the window raised before any lookup, so a failing lookup never leaves
// the previous page's difference under the new title.
void ChangesWindow::showPage(Catalog* catalog, const QString& fileName)
{
    // A comparison still running for another page is no longer waited for.
    ++generation_;
    comparing_ = false;
    changeStarts_.clear();
    memChanges->clear();
    btnPrevious->setEnabled(false);
    btnNext->setEnabled(false);
    lblPages->setText(fileName);
    setWindowTitle(QStringLiteral("What changed: %1").arg(fileName));
    show();
    raise();
    activateWindow();

    // Without a catalog, with a catalog error or with no record for the page, only the summary
    // explains why and the text view stays empty.
    if (!catalog) {
        lblSummary->setText(QStringLiteral("The page catalog is not available in this run."));
        return;
    }
    std::optional<PageRecord> page;
    std::optional<PageRecord> earlier;
    try {
        page = catalog->pageText(fileName);
        // The earlier copy is looked up only for a page the catalog knows.
        if (page)
            earlier = catalog->previousPage(fileName);
    } catch (const CorvaneError& e) {
        lblSummary->setText(e.message());
        return;
    }
    if (!page) {
        // An empty name means nothing was selected in the pick list.
        lblSummary->setText(
            fileName.isEmpty()
                ? QStringLiteral("Choose a stored page in the list first.")
                : QStringLiteral("%1 is not in the page catalog yet, so it cannot be compared.").arg(fileName));
        return;
    }
    const QString address = page->address.isEmpty() ? QStringLiteral("(address not known)") : page->address;
    if (!earlier) {
        lblPages->setText(QStringLiteral("%1\nThis copy: %2, saved %3").arg(address, fileName, savedText(page->saved)));
        lblSummary->setText(QStringLiteral("no earlier copy of this address"));
        showText(page->text);
        return;
    }
    lblPages->setText(QStringLiteral("%1\nEarlier copy: %2, saved %3\nThis copy: %4, saved %5")
                          .arg(address, earlier->fileName, savedText(earlier->saved), fileName,
                               savedText(page->saved)));
    lblSummary->setText(QStringLiteral("Comparing the two copies…"));
    comparing_ = true;
    comparedGeneration_ = generation_;
    // The init-captures copy both texts into the task, so the worker does not depend on the local
    // records, which end with this call. Changes keep up to 2000 characters of unchanged text on
    // each side.
    watcher_.setFuture(QtConcurrent::run([older = earlier->text, newer = page->text] {
        WordDiff diff = DiffWords(older, newer);
        ShortenUnchanged(diff, MaxShownCharacters, 2000);
        return diff;
    }));
}

// A page with no earlier copy is shown as one unchanged piece, limited by ShortenUnchanged; an
// empty text leaves the view empty.
void ChangesWindow::showText(const QString& text)
{
    WordDiff same;
    if (!text.isEmpty())
        same.pieces.push_back({DiffPiece::Kind::Same, text});
    ShortenUnchanged(same, MaxShownCharacters, MaxShownCharacters / 2);
    memChanges->setPlainText(same.pieces.empty() ? QString() : same.pieces.front().text);
}

void ChangesWindow::showDifference(const WordDiff& diff)
{
    lblSummary->setText(summaryOf(diff));
    QTextCharFormat same;
    QTextCharFormat removed;
    removed.setBackground(QColor(0xFF, 0xD4, 0xD4));
    removed.setForeground(QColor(0x8B, 0x00, 0x00));
    removed.setFontStrikeOut(true);
    QTextCharFormat added;
    added.setBackground(QColor(0xCC, 0xF2, 0xCC));
    added.setForeground(QColor(0x00, 0x5A, 0x00));

    // Clearing here as well as in showPage keeps changeStarts_ in step with this document only.
    memChanges->clear();
    changeStarts_.clear();
    QTextCursor cursor(memChanges->document());
    cursor.beginEditBlock();
    const std::vector<DiffPiece>& pieces = diff.pieces;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const DiffPiece& piece = pieces[i];
        if (piece.kind == DiffPiece::Kind::Same) {
            cursor.insertText(piece.text, same);
            continue;
        }
        // Removed words and the added ones after them (one blank between)
        // are one change.
        const bool sameChange = piece.kind == DiffPiece::Kind::Added && i >= 2
                                && pieces[i - 1].text == QStringLiteral(" ")
                                && pieces[i - 2].kind == DiffPiece::Kind::Removed;
        if (!sameChange)
            changeStarts_.push_back(cursor.position());
        cursor.insertText(piece.text, piece.kind == DiffPiece::Kind::Removed ? removed : added);
    }
    cursor.endEditBlock();
    // With no changes the buttons stay disabled as showPage left them, and the caret goes to the
    // start.
    if (changeStarts_.empty()) {
        memChanges->moveCursor(QTextCursor::Start);
        return;
    }
    moveToChange(0);
}

// Out-of-range indexes, such as any index when there are no changes, are ignored.
void ChangesWindow::moveToChange(std::size_t index)
{
    if (index >= changeStarts_.size())
        return;
    currentChange_ = index;
    QTextCursor cursor(memChanges->document());
    cursor.setPosition(changeStarts_[index]);
    memChanges->setTextCursor(cursor);
    // The change a third of the way down, with what leads to it above.
    QScrollBar* bar = memChanges->verticalScrollBar();
    // cursorRect is relative to the viewport, so adding it scrolls the change's line to a third of
    // the height: with a 300-pixel viewport and the line at 500, the value grows by 400 and the
    // line sits at 100.
    bar->setValue(bar->value() + memChanges->cursorRect().top() - memChanges->viewport()->height() / 3);
    memChanges->ensureCursorVisible();
    btnPrevious->setEnabled(index > 0);
    btnNext->setEnabled(index + 1 < changeStarts_.size());
}

void ChangesWindow::nextChange()
{
    // The index is clamped at the last change, so pressing Next there only moves back to it.
    if (!changeStarts_.empty())
        moveToChange(std::min(currentChange_ + 1, changeStarts_.size() - 1));
}

void ChangesWindow::previousChange()
{
    // Stops at the first change; at index 0 nothing happens.
    if (currentChange_ > 0)
        moveToChange(currentChange_ - 1);
}

} // namespace corvane
