#pragma once

#include "frame/Form.h"
#include "platform/FormState.h"
#include "platform/IniFile.h"
#include "platform/Table.h"

#include <string>

class QPushButton;

namespace corvane {

class CheckBox;
class LineEdit;
class Memo;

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

    IniFile smStore;
    FormState state_;
    std::string workingText_;
    bool restoring_ = false;
};

} // namespace corvane
