#pragma once

#include "frame/Form.h"
#include "platform/FormState.h"
#include "platform/IniFile.h"
#include "platform/Table.h"

namespace corvane {

class CheckBox;
class ComboBox;
class LineEdit;
class Memo;

// The page-change monitor: the watch list, the check cycle and the timer.
class TfmControl : public Form {
public:
    explicit TfmControl(AppContext& context);
    ~TfmControl() override;

    // Shared members.
    CheckBox* cbGrabChanges;       // "Grab Changes": changed pages are saved as page files
    CheckBox* cbShowWeb;           // take the user to a changed site
    CheckBox* cbShowImportantOnly; // ... only to one with a point of interest
    Memo* memWebChanges;           // the change list
    LineEdit* fldSoFar;            // internal: a copy of the capture window's page counter
    // Kept between runs.
    LineEdit* fldMilliseconds;     // internal: the check interval in milliseconds
    Memo* memImportant;            // the search words
    ComboBox* cbTimeIntervals;
    Table tURL;

    // The change list and the pick list: every change of the change list
    // replaces the main window's pick list with its lines.
    void memWebChangesChange(QObject* Sender);

    // Writes the window's settings now (the program does so when it ends).
    void saveSettings() { state_.save(); }
    void discardSettings() { discardSettings_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupControls();

    IniFile OvcIniFileStore1;
    FormState state_;
    bool discardSettings_ = false;
};

} // namespace corvane
