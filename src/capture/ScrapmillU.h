#pragma once

#include "frame/Form.h"
#include "platform/FormState.h"
#include "platform/IniFile.h"
#include "platform/Table.h"

namespace corvane {

class CheckBox;
class LineEdit;
class Memo;

// The capture window: fetches a page, converts it, detects a change and saves
// the page. Normally hidden; the grab and the monitor drive it.
class TfmScrapmill : public Form {
public:
    explicit TfmScrapmill(AppContext& context);
    ~TfmScrapmill() override;

    // Shared members.
    LineEdit* fldURL;        // the address to capture
    Memo* memImportant;      // the search words of the next captures
    LineEdit* fldClipID;     // the page counter, kept between runs
    LineEdit* fldWorkDir;
    Memo* Memo1;
    CheckBox* cbImportant;
    CheckBox* cbChanged;
    Table tFollow;
    Table tClips;
    Table tSnapShots;

    void btnCheckWorkFileClick(QObject* Sender);
    void btnProcessClipClick(QObject* Sender);
    void fldClipIDChange(QObject* Sender);

    void saveSettings() { state_.save(); }
    void discardSettings() { discardSettings_ = true; }

private:
    void setupControls();

    IniFile smStore;
    FormState state_;
    bool discardSettings_ = false;
};

} // namespace corvane
