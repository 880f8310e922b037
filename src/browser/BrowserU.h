#pragma once

#include "browser/PickList.h"
#include "frame/Form.h"
#include "platform/Table.h"

#include <memory>

class QButtonGroup;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextBrowser;

namespace corvane {

class ChangesWindow;
class CheckBox;
class LabelButton;
class LineEdit;
class LookupComboBox;
class Memo;
class MruComboBox;
class Panel;
class UrlLabel;
class WebBrowser;

// The main window: the embedded browser, the address bar, the pick list of
// stored pages and the commands.
class TfmBrowser : public Form {
public:
    explicit TfmBrowser(AppContext& context);
    ~TfmBrowser() override;

    // Shared members, used by the other windows.
    LineEdit* fldURL;
    CheckBox* cbPageGrab;    // hidden: checked while a grab from the browser runs
    PickList* lbPickList;    // the pick list of snapshot entries, kept sorted
    Panel* pnlRegBrowse;     // the registered-browser panel
    QLabel* lblOneMoment;
    QPushButton* btnHistory;
    Panel* pnlBrowse;
    QFrame* pnlRef;
    WebBrowser* Browser;     // the embedded browser
    Table tURL;
    Table tSnapShots;

    // The other controls, in their regions.
    Panel* pnlTop;
    LabelButton* lblTopGrab;
    UrlLabel* RzURLLabel2;   // "Support"
    UrlLabel* RzURLLabel4;   // "Tutorial"
    QTextBrowser* memBrowserHelp;
    Panel* pnlGrab;
    LabelButton* lblRightGrab;
    LabelButton* lblCaveats;
    LabelButton* lblTagWords;
    Memo* memTagWords;
    UrlLabel* lblTutorial;
    UrlLabel* lblSupport;
    QFrame* pnlUpper;
    QFrame* bgUpper;
    QPushButton* QueryView;
    QPushButton* fcShapeBtn2;
    QPushButton* fcShapeBtn3;
    QPushButton* fcShapeBtn5;
    QPushButton* fcShapeBtn6;
    QPushButton* fcShapeBtn7;
    QLabel* lblURL;
    LookupComboBox* lbURL;
    LabelButton* lblGoWeb;
    LabelButton* lblHome;
    LabelButton* lblBack;
    LabelButton* lblKeep;
    LabelButton* lblForward;
    QLabel* lblMRU;
    MruComboBox* fldMRU;
    QLabel* RzLabel1;
    UrlLabel* lblMainBrowser; // hidden: its target opens in the registered browser
    QFrame* fcButtonGroup1;
    QPushButton* btnLongView;
    QPushButton* btnAutomation;
    QPushButton* btnUtilities;
    QPushButton* btnHelp;
    QPushButton* btnEmail;
    QPushButton* btnCloseAll;
    LineEdit* fldSearch;
    LabelButton* lblLimit;    // "Find"
    QFrame* rgAllAny;         // "All" (index 0), "Any" (index 1), "Page text" (index 2)
    QButtonGroup* rgAllAnyGroup;
    QLabel* lblCatalog;       // how the catalog of stored pages is coming along
    Memo* memWebAddresses;    // hidden: the kept addresses known in this run
    CheckBox* cbLong;         // hidden: the long layout is in force
    CheckBox* cbWide;         // hidden: activation applies the wide layout

    // True until the first activation has run its one-time set-up.
    bool FirstActivation = true;

    // The designed size where the screen has room for it, else the screen's
    // free area, centred on the screen: before the window is first shown, so
    // that its first activation sees the width the screen allows.
    void placeOnScreen();

    // Activation, opening addresses, home, help, mail (BrowserU.cpp).
    void FormActivate(QObject* Sender) override;
    void lblGoWebClick(QObject* Sender);
    void btnIncSearchClick(QObject* Sender);
    void fldURLChange(QObject* Sender);
    void fldURLKeyPress(QObject* Sender, QChar Key);
    void btnHomeClick(QObject* Sender);
    void lblHomeClick(QObject* Sender);
    void btnExitClick(QObject* Sender);
    void btnAutomationClick(QObject* Sender);
    void btnUtilitiesClick(QObject* Sender);
    void btnHelpClick(QObject* Sender);
    void lblCaveatsClick(QObject* Sender);
    void btnEmailClick(QObject* Sender);
    void launcherError(QObject* Sender, int ErrorCode);
    // The program the mail command starts; the fallback replaces it for the
    // rest of the run once the first has failed.
    QString launcherProgram() const { return launcherProgram_; }

    // Recent and kept addresses, completed navigation (BrowserAddress.cpp).
    void lblBackClick(QObject* Sender);
    void lblForwardClick(QObject* Sender);
    void btnBackClick(QObject* Sender);
    void btnForwardClick(QObject* Sender);
    void fldMRUClick(QObject* Sender);
    void lbURLClick(QObject* Sender);
    void BrowserNavigateComplete2(QObject* Sender, const QString& URL);
    // A link to a file the browser does not show: the user chooses where it
    // goes, and is told when it could not be saved.
    QString BrowserChooseDownloadFile(const QString& suggestedName);
    void BrowserDownloadFailed(const QString& file, const QString& reason);
    void lblKeepClick(QObject* Sender);
    void RzLabel1Click(QObject* Sender);
    void RzBackground4Click(QObject* Sender);
    void pnlBrowseEnter(QObject* Sender);
    // The url of every record of the URL table, in the table's order.
    QStringList keptAddresses();

    // The "Grab Page" labels, the pick list panel, the layouts (BrowserPanels.cpp).
    void btnGrabPageClick(QObject* Sender);
    void btnRefWideClick(QObject* Sender);
    void btnRefNarrowClick(QObject* Sender);
    void btnManageRefsClick(QObject* Sender);
    void btnLongViewClick(QObject* Sender);
    void btnGoLongClick(QObject* Sender);
    void btnGoWideClick(QObject* Sender);
    // Makes lbPickList fill the part of the reference panel beside the button
    // group, following the panel's size until the pick list is next opened.
    void pickListFillPanel();

    // The grab of the shown page (BrowserGrab.cpp).
    void btnPageGrabClick(QObject* Sender);
    void lblTopGrabClick(QObject* Sender);
    void pnlGrabMouseEnter(QObject* Sender);
    void pnlGrabMouseLeave(QObject* Sender);
    void tagWordsFollowFocus(QWidget* old, QWidget* now);

    // The pick list, Find and the history (BrowserHistory.cpp).
    void btnCutListClick(QObject* Sender);
    void fldSearchKeyPress(QObject* Sender, QChar Key);
    void btnHistoryClick(QObject* Sender);
    void lbPickListDblClick(QObject* Sender);
    // Connects the events of the pick list, "Find" and "Show History"; the
    // constructor runs it once, after the controls exist.
    void setupHistory();

    // The page catalog's part (BrowserCatalog.cpp).
    // "Find" with "Page text": lists the snapshot entries of the stored pages
    // whose text holds the words, or says in the list why there are none.
    void findPageText();
    // The tooltip of a pick-list entry: its page's title, address and time
    // saved, from the catalog.
    QString entryToolTip(const QString& entry);
    // "What changed" on the selected entry of the pick list: the difference
    // between its page's text and the previous stored page of its address.
    void lbPickListWhatChanged(QObject* Sender);
    ChangesWindow* fmChanges = nullptr; // made when first asked for
    // Shows the catalog's progress and troubles in lblCatalog.
    void showCatalogStatus();
    // Connects the tooltips and the progress; the constructor runs it once,
    // and the destructor disconnects the progress.
    void setupCatalog();
    void releaseCatalog();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupControls();
    void setupBottomBar();
    void setupRightStrip();
    void connectControls();
    void setupKeyboard();
    // Places the aligned regions (top strip, bottom bar, right strip, the
    // browser between them, the reference panel at the bar's right) after a
    // resize or a change of their sizes, then fits the layout's controls
    // into them (BrowserLayout.cpp).
    void arrangeRegions();
    void placeWide();
    void placeLong();
    // Where the layouts put "Grab Page" and the tag-word entry in the right
    // strip (their tops); arrangeRegions moves them up where the strip is
    // shorter than designed.
    void placeStrip(int grabTop, int tagWordsTop, int memoTop);
    void fitBar();
    void fitStrip();
    // "Grab Page" stands in the right strip, not the top strip.
    bool grabInRightStrip(int fromWidth) const;
    QString helpFile(const QString& name) const;
    void loadHelp(const QString& name);

    // Whether the browser shows a stored page, which is never offered for a
    // grab (the grab fetches the browser's page over HTTP). Until the first
    // navigation that an opening starts has completed, the address field
    // tells; after it, the page the browser reached does, since a link may
    // lead from a stored page to the web and back.
    bool showsStoredPage() const;
    enum class Reached { Unknown, LocalFile, WebPage };
    Reached reached_ = Reached::Unknown;

    std::unique_ptr<WebBrowser> browser_;
    QString launcherProgram_;
    int pnlRefShift_ = 0; // moved left of the bar's right edge in a narrow window
    bool pickListFills_ = false;
    // The layout's own positions, before fitting.
    bool longLayout_ = false;
    int regBrowseLeft_ = 712;
    int oneMomentLeft_ = 715;
    int grabTop_ = 184;
    int tagWordsTop_ = 364;
    int memoTop_ = 392;
};

} // namespace corvane
