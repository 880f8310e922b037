#pragma once

#include "frame/Form.h"
#include "platform/Table.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace corvane {

class CheckBox;
class LineEdit;

// The main window: the embedded browser, the address bar, the pick list of
// stored pages and the commands.
class TfmBrowser : public Form {
public:
    explicit TfmBrowser(AppContext& context);
    ~TfmBrowser() override;

    // Shared members, used by the other windows.
    LineEdit* fldURL;
    CheckBox* cbPageGrab;    // hidden: checked while a grab from the browser runs
    QListWidget* lbPickList; // the pick list of snapshot entries, kept sorted
    QFrame* pnlRegBrowse;
    QLabel* lblOneMoment;
    QPushButton* btnHistory;
    QFrame* pnlBrowse;
    QFrame* pnlRef;
    QFrame* Browser;         // where the embedded browser sits
    Table tURL;
    Table tSnapShots;

    // Opening addresses, recent and kept addresses, layouts (BrowserU.cpp).
    void lblGoWebClick(QObject* Sender);
    void btnRefWideClick(QObject* Sender);
    void btnRefNarrowClick(QObject* Sender);
    void FormActivate(QObject* Sender) override;

    // The grab of the shown page (BrowserGrab.cpp).

    // The pick list, Find and the history (BrowserHistory.cpp).

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupControls();
};

} // namespace corvane
