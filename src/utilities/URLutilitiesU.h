#pragma once

#include "frame/Form.h"
#include "platform/FormState.h"
#include "platform/IniFile.h"

class QPushButton;
class QSplitter;
class QTextBrowser;

namespace corvane {

class CheckBox;
class GradientPanel;
class LabelButton;
class LineEdit;
class Memo;

// The utilities window: emptying and exporting the stored pages, and the
// marker file that tells Sablenote where the repository is.
class TfmURLUtilities : public Form {
public:
    explicit TfmURLUtilities(AppContext& context);
    ~TfmURLUtilities() override;

    // Shared members.
    LineEdit* fldCorvaneLoc;    // the repository folder as last written to the marker file
    CheckBox* cbSendToSablenote; // keep the page files in the page folder at exit

    // The other controls.
    QSplitter* Splitter;
    QWidget* pnlLeft;
    GradientPanel* pnlSablenote;
    LabelButton* lblSablenote;      // "Export web pages to Sablenote"
    GradientPanel* pnlEmptyWeb;
    LabelButton* lblEmptyWeb;       // "Empty Web Archive"
    QPushButton* btnEmptyArchives; // hidden
    GradientPanel* pnlRight;
    LabelButton* lblExportAllWebSnaps;
    Memo* Memo1;                 // hidden
    QTextBrowser* memHelp;
    GradientPanel* pnlBottom;
    LabelButton* RzLabel1;          // "Done"
    LabelButton* RzURLLabel4;       // "Tutorial"
    LabelButton* RzURLLabel2;       // "Support"

    // Loads the help document, at every activation.
    void FormActivate(QObject* Sender) override;
    // Hides the box and the folder again.
    void FormClick(QObject* Sender);
    // Shows "Send to Sablenote" and the export once the repository is known.
    void lblSablenoteClick(QObject* Sender);
    // Writes the marker file naming the repository folder; the box's state
    // does not matter.
    void cbSendToSablenoteClick(QObject* Sender);
    // Deletes the archive, the history and the texts kept per address, after
    // the user confirms.
    void btnEmptyArchivesClick(QObject* Sender);
    // Brings every archived page back into the page folder.
    void lblExportAllWebSnapsClick(QObject* Sender);
    // "Done": back to the main window.
    void RzLabel1Click(QObject* Sender);

    // The marker file's full path.
    QString markerPath() const;
    // The help document: the repository folder's own copy, else the installed one.
    QString helpFile() const;

    void saveSettings() { state_.save(); }
    void discardSettings() { state_.discard(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setupControls();
    // The panes place their controls for the width the splitter gives them,
    // and never get narrower than their controls need.
    void layoutLeftPane();
    void layoutRightPane();
    int leftPaneMinimum() const;
    int rightPaneMinimum() const;

    IniFile fs1;
    FormState state_;
};

} // namespace corvane
