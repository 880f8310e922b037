#pragma once

#include "frame/Form.h"
#include "platform/FormState.h"
#include "platform/IniFile.h"

namespace corvane {

class CheckBox;
class LineEdit;

// The utilities window: emptying and exporting the stored pages, and the
// marker file that tells Sablenote where the repository is.
class TfmURLUtilities : public Form {
public:
    explicit TfmURLUtilities(AppContext& context);
    ~TfmURLUtilities() override;

    // Shared members.
    LineEdit* fldCorvaneLoc;    // the repository folder as last written to the marker file
    CheckBox* cbSendToSablenote; // keep the page files in the page folder at exit

    // Writes the marker file naming the repository folder; the box's state
    // does not matter.
    void cbSendToSablenoteClick(QObject* Sender);

    // The marker file's full path.
    QString markerPath() const;

    void saveSettings() { state_.save(); }
    void discardSettings() { discardSettings_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupControls();

    IniFile fs1;
    FormState state_;
    bool discardSettings_ = false;
};

} // namespace corvane
