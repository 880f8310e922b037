#pragma once

#include "frame/Form.h"
#include "platform/FormState.h"
#include "platform/IniFile.h"
#include "platform/Table.h"

#include <memory>
#include <optional>
#include <string>

class QPushButton;

namespace corvane {

class CheckBox;
class LineEdit;
class Memo;
class TakenPageNames;

// What the last capture came to, for the check cycle's report.
struct CaptureResult {
    bool notValid = false;   // the page was "your browser sent a message"
    bool changed = false;    // it counted as changed
    std::string pageFile;    // the page file saved, without folder; empty when none was
    std::string entry;       // its snapshot entry, whole; empty when none was saved
    std::string foundWords;  // the points of interest found, separated by blanks
};

// The capture window: fetches a page, converts it, detects a change and saves
// the page. Normally hidden; the grab and the monitor drive it, and the
// monitor can show it, with its controls captioned by their own names.
class TfmScrapmill : public Form {
public:
    explicit TfmScrapmill(AppContext& context);
    ~TfmScrapmill() override;

    // Shared members.
    LineEdit* fldURL;        // the address to capture
    Memo* memImportant;      // the search words of the next captures
    LineEdit* fldClipID;     // the page counter, kept between runs
    LineEdit* fldWorkDir;    // the name of the page folder
    Memo* Memo1;             // shows the working text (see workingText)
    CheckBox* cbImportant;   // the last changed page had a point of interest
    CheckBox* cbChanged;     // the last capture counted as a change
    QPushButton* btnProcessClip;
    QPushButton* btnSquash;
    QPushButton* btnFindImportant;
    QPushButton* btnCheckWorkFile;
    QPushButton* btnSaveHTM;
    QPushButton* btnGoURL;
    Table tFollow;
    Table tClips;
    Table tSnapShots;

    // The full path of the page folder; empty until btnCheckWorkFileClick ran.
    QString PageFolder;
    // The search words found on the last changed page, lower-cased, each
    // preceded by a blank.
    std::string FoundWords;

    void btnCheckWorkFileClick(QObject* Sender);
    void btnProcessClipClick(QObject* Sender);
    void btnSquashClick(QObject* Sender);
    void btnFindImportantClick(QObject* Sender);
    void btnSaveHTMClick(QObject* Sender);
    void btnGoURLClick(QObject* Sender);
    void fldClipIDChange(QObject* Sender);

    // The captures of one check cycle, from its making to its end. The names
    // of the page files kept in the folder and the archive are read once, at
    // the cycle's first save, not at every save; and the page counter goes to
    // its settings file once, at the end, not at every check: a counter
    // behind after a crash only makes the next save pass over the names
    // taken.
    class [[nodiscard]] CycleScope {
    public:
        explicit CycleScope(TfmScrapmill& window);
        ~CycleScope();
        CycleScope(const CycleScope&) = delete;
        CycleScope& operator=(const CycleScope&) = delete;

    private:
        TfmScrapmill& window_;
    };

    // What the last btnProcessClipClick came to; reset at its start.
    const CaptureResult& lastCapture() const { return lastCapture_; }

    // The working text as bytes: the converted and squashed page text, or
    // during a save the page source. Pages are byte strings; Memo1 only shows
    // this text while the window is visible.
    const std::string& workingText() const { return workingText_; }

    void saveSettings() { state_.save(); }
    void discardSettings() { state_.discard(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupControls();
    QPushButton* addButton(const QString& name, int top, void (TfmScrapmill::*handler)(QObject*));
    void setWorkingText(std::string text);
    void showWorkingText();
    // Raises the page counter by one and returns its new value.
    int advanceClipID();
    // Sets the page counter; throws when it would not fit.
    int setClipID(long long value);
    void keepClipID();
    std::string fetch(const QString& address);
    // The page number of the file about to be saved: the counter raised by
    // one, or past it to the first number whose file is not kept already.
    int pageNumberFor(const std::string& url);

    IniFile smStore;
    FormState state_;
    std::string workingText_;
    bool restoring_ = false;
    // The body that the running capture fetched and compared: its save keeps
    // exactly this page, with no second fetch. Empty outside a capture.
    std::optional<std::string> fetchedSource_;
    CaptureResult lastCapture_;
    // Within a check cycle (CycleScope): the names taken, once read, and
    // whether the counter waits to be written.
    bool inCycle_ = false;
    std::unique_ptr<TakenPageNames> takenNames_;
    bool clipIDUnkept_ = false;
};

} // namespace corvane
