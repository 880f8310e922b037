/*
 * Builds the browser window's controls and then wires each of them to its handler. setupControls
 * makes the top strip, the browser view and its help text, then calls setupRightStrip and
 * setupBottomBar; the last of these ends in placeWide, which lays out everything made so far. The
 * positions given here are the wide layout's designed ones, which placeWide, placeLong and
 * arrangeRegions move later. connectControls uses these controls, so it runs once they exist. Most
 * command buttons come in pairs, one in the bottom bar's group and one in the right strip's upper
 * panel, and each pair shares one handler.
 */
#include "browser/BrowserU.h"

#include "browser/BrowserControls.h"
#include "browser/BrowserGeometry.h"
#include "browser/PickList.h"
#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "platform/Guard.h"
#include "platform/Shell.h"
#include "platform/WebBrowser.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>


namespace corvane {

namespace {

using namespace browser_geometry;

// Corvane's own pages, shipped in the data folder, opened in the user's
// registered browser.
QString dataPage(const AppContext& context, const char* name)
{
    // Resolves the name against the data folder, so the path is absolute whatever the working
    // directory; nothing checks that the file exists.
    return QDir(context.paths.data).absoluteFilePath(QString::fromLatin1(name));
}

// A bold label with a hand cursor that acts as a button. With hoverBlue false it passes an invalid
// QColor, as the Tag words and Find labels do. An empty geometry, as the navigation labels get,
// leaves their placing to placeWide.
LabelButton* labelButton(const QString& caption, QWidget* parent, const char* name, QRect geometry,
                         bool hoverBlue = true)
{
    auto* label = named(new LabelButton(caption, parent, hoverBlue ? QColor(Qt::blue) : QColor()), name);
    // Keeps the inherited point size and only makes it bold; callers that want a larger caption
    // change the size afterwards.
    label->setFont(boldFont(label->font(), label->font().pointSize()));
    label->setCursor(Qt::PointingHandCursor);
    label->setGeometry(geometry);
    return label;
}

// With TabFocus these buttons are reached by Tab but do not take the focus when clicked, so a
// click on a command leaves the focus where the user was typing.
QPushButton* button(const QString& caption, QWidget* parent, const char* name, QRect geometry)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

void TfmBrowser::setupControls()
{
    setWindowTitle(QStringLiteral("Corvane"));
    // The window was laid out for an 8-point sans-serif font; the desktop's
    // own sans-serif at that size fits every caption.
    QFont font(QStringLiteral("Sans Serif"));
    // The style hint lets Qt fall back to the desktop's sans-serif when no family is literally
    // called "Sans Serif".
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(silver);
    setAutoFillBackground(true);
    // clientWidth and clientHeight are the designed size; placeOnScreen later shrinks it to the
    // screen's free area and centres it.
    resize(clientWidth, clientHeight);

    pnlTop = named(new Panel(this), "pnlTop");
    pnlTop->setGeometry(0, 0, clientWidth, 25);
    lblTopGrab = labelButton(QStringLiteral("Grab Page"), pnlTop, "lblTopGrab", {8, 3, 80, 17});
    lblTopGrab->hide();
    RzURLLabel4 = named(new UrlLabel(QStringLiteral("Tutorial"), pnlTop, context_.shell), "RzURLLabel4");
    RzURLLabel4->setGeometry(110, 4, 60, 16);
    RzURLLabel4->setToolTip(QStringLiteral("Click here for support"));
    RzURLLabel4->target = dataPage(context_, "tutorial-main.html");
    RzURLLabel2 = named(new UrlLabel(QStringLiteral("Support"), pnlTop, context_.shell), "RzURLLabel2");
    RzURLLabel2->setGeometry(180, 4, 60, 16);
    RzURLLabel2->setToolTip(QStringLiteral("Click here for support"));
    RzURLLabel2->target = dataPage(context_, "support.html");

    // The window owns the browser through browser_, and Browser points to the same object for the
    // handlers. It must exist before setupBottomBar, whose placeWide reaches arrangeRegions and
    // sizes Browser->widget().
    browser_.reset(context_.makeBrowser(this));
    Browser = browser_.get();
    QWidget* view = Browser->widget();
    view->setObjectName(QStringLiteral("Browser"));
    view->setAccessibleName(QStringLiteral("Browser"));

    // Shares the browser's rectangle in arrangeRegions and starts hidden. setOpenLinks(false)
    // keeps the text browser from following links, so each click goes to the anchorClicked handler
    // in connectControls.
    memBrowserHelp = named(new QTextBrowser(this), "memBrowserHelp");
    memBrowserHelp->setAccessibleName(QStringLiteral("memBrowserHelp"));
    memBrowserHelp->setOpenLinks(false);
    memBrowserHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette help = memBrowserHelp->palette();
    help.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    memBrowserHelp->setPalette(help);
    memBrowserHelp->hide();

    // The order matters. setupRightStrip copies the Tutorial and Support targets set just above.
    // setupBottomBar ends in placeWide, which needs the regions, the browser view and the help
    // text made before it.
    setupRightStrip();
    setupBottomBar();

    memWebAddresses = named(new Memo(this), "memWebAddresses");
    memWebAddresses->setAccessibleName(QStringLiteral("memWebAddresses"));
    memWebAddresses->hide();
    // These hidden check boxes hold state and take no input. btnGoLongClick sets cbLong and
    // btnRefNarrowClick reads it; cbWide starts checked because the window opens in the wide
    // layout.
    cbPageGrab = named(new CheckBox(QStringLiteral("cbPageGrab"), this), "cbPageGrab");
    cbPageGrab->hide();
    cbLong = named(new CheckBox(QStringLiteral("cbLong"), this), "cbLong");
    cbLong->hide();
    cbWide = named(new CheckBox(QStringLiteral("cbWide"), this), "cbWide");
    cbWide->setChecked(true);
    cbWide->hide();
}

void TfmBrowser::setupRightStrip()
{
    pnlGrab = named(new Panel(this), "pnlGrab");
    pnlGrab->setFrameShape(QFrame::StyledPanel);

    lblTutorial = named(new UrlLabel(QStringLiteral("Tutorial"), pnlGrab, context_.shell), "lblTutorial");
    lblTutorial->setGeometry(8, 4, 88, 16);
    // Copies the targets of the top strip's links, so both strips open the same data pages.
    lblTutorial->target = RzURLLabel4->target;
    lblTutorial->hide();
    lblSupport = named(new UrlLabel(QStringLiteral("Support"), pnlGrab, context_.shell), "lblSupport");
    lblSupport->setGeometry(8, 22, 88, 16);
    lblSupport->target = RzURLLabel2->target;
    lblSupport->hide();
    lblCaveats = labelButton(QStringLiteral("Caveats"), pnlGrab, "lblCaveats", {8, 40, 88, 16});
    lblCaveats->hide();

    // The top of 184 here, and the Tag words tops of 364 and 392 below, are the values placeWide
    // passes to placeStrip. fitStrip therefore starts from where these controls already stand.
    lblRightGrab = labelButton(QStringLiteral("Grab Page"), pnlGrab, "lblRightGrab", {30, 184, 44, 140});
    QFont large = lblRightGrab->font();
    large.setPointSize(16);
    lblRightGrab->setFont(large);
    lblRightGrab->setVertical(true);
    lblRightGrab->setAccessibleName(QStringLiteral("Grab Page"));

    lblTagWords = labelButton(QStringLiteral("Tag words"), pnlGrab, "lblTagWords", {13, 364, 80, 17}, false);
    lblTagWords->hide();
    memTagWords = named(new Memo(pnlGrab), "memTagWords");
    memTagWords->setAccessibleName(QStringLiteral("Tag words"));
    memTagWords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // fitStrip keeps this memo at 392 only while the strip's foot, less 4, leaves its 110 pixels
    // room. Example: with a strip 450 high the foot is 446, the memo goes to 336, Tag words to
    // 308, and Grab Page to min(184, 308 - 8 - 140) = 160.
    memTagWords->setGeometry(8, 392, 88, 110);
    memTagWords->hide();

    // Holds the long layout's command buttons. It is hidden in the wide layout and shown by
    // btnLongViewClick; while shown, arrangeRegions puts it at the strip's foot and fitStrip
    // measures from its top instead.
    pnlUpper = named(new QFrame(pnlGrab), "pnlUpper");
    pnlUpper->hide();
    bgUpper = named(new QFrame(pnlUpper), "bgUpper");
    // Six buttons of 24 pixels take 144 of the group's 145.
    bgUpper->setGeometry(2, 2, 100, 145);
    QueryView = button(QStringLiteral("Query View"), bgUpper, "QueryView", {0, 0, 100, 24});
    fcShapeBtn2 = button(QStringLiteral("Automation"), bgUpper, "fcShapeBtn2", {0, 24, 100, 24});
    fcShapeBtn3 = button(QStringLiteral("Utilities"), bgUpper, "fcShapeBtn3", {0, 48, 100, 24});
    fcShapeBtn5 = button(QStringLiteral("Help"), bgUpper, "fcShapeBtn5", {0, 72, 100, 24});
    fcShapeBtn6 = button(QStringLiteral("Email"), bgUpper, "fcShapeBtn6", {0, 96, 100, 24});
    fcShapeBtn6->setToolTip(QStringLiteral("Launch email program"));
    fcShapeBtn7 = button(QStringLiteral("Exit"), bgUpper, "fcShapeBtn7", {0, 120, 100, 24});
}

void TfmBrowser::setupBottomBar()
{
    pnlBrowse = named(new Panel(this), "pnlBrowse");
    pnlBrowse->setFrameShape(QFrame::StyledPanel);

    lblURL = named(new QLabel(QStringLiteral("URL"), pnlBrowse), "lblURL");
    fldURL = named(new LineEdit(QString(), pnlBrowse), "fldURL");
    fldURL->setToolTip(QStringLiteral("Enter new URL here"));
    lblURL->setBuddy(fldURL);
    lbURL = named(new LookupComboBox(pnlBrowse), "lbURL");
    lbURL->setToolTip(QStringLiteral("Choose a URL"));
    lbURL->setAccessibleName(QStringLiteral("Choose a URL"));
    lbURL->hide();

    // Made with no geometry: placeWide gives the navigation labels their places and fitBar moves
    // them in the long layout.
    lblBack = labelButton(QStringLiteral("<"), pnlBrowse, "lblBack", {});
    lblForward = labelButton(QStringLiteral(">"), pnlBrowse, "lblForward", {});
    for (LabelButton* arrow : {lblBack, lblForward}) {
        QFont large = arrow->font();
        large.setPointSize(14);
        arrow->setFont(large);
        arrow->hide();
    }
    lblBack->setAccessibleName(QStringLiteral("Back"));
    lblForward->setAccessibleName(QStringLiteral("Forward"));
    lblHome = labelButton(QStringLiteral("Home"), pnlBrowse, "lblHome", {});
    lblHome->hide();
    lblKeep = labelButton(QStringLiteral("Keep"), pnlBrowse, "lblKeep", {});
    lblKeep->setToolTip(QStringLiteral("Click here to save URL"));
    lblKeep->hide();
    lblGoWeb = labelButton(QStringLiteral("GoWeb"), pnlBrowse, "lblGoWeb", {});
    lblGoWeb->hide();

    lblMRU = named(new QLabel(QStringLiteral("MRU"), pnlBrowse), "lblMRU");
    lblMRU->setGeometry(56, 123, 36, 17);
    lblMRU->hide();
    // Its right edge counts toward the address end in fitBar, even while it is hidden.
    fldMRU = named(new MruComboBox(pnlBrowse), "fldMRU");
    fldMRU->setToolTip(QStringLiteral("Return to one of the sites you just visited"));
    fldMRU->setAccessibleName(fldMRU->toolTip());
    fldMRU->setGeometry(96, 120, 320, 22);
    fldMRU->hide();
    lblMRU->setBuddy(fldMRU);

    // "Working..." lies under both panels of the bar and shows only while
    // neither covers it.
    lblOneMoment = named(new QLabel(QStringLiteral("Working..."), pnlBrowse), "lblOneMoment");
    lblOneMoment->setStyleSheet(QStringLiteral("color: blue"));
    // The 715 here and the panel's 712 below are the oneMomentLeft_ and regBrowseLeft_ that
    // btnGrabPageClick sets for a wide window. fitBar keeps the label 3 pixels right of the panel,
    // so the two move together.
    lblOneMoment->setGeometry(715, 76, 120, 17);
    lblOneMoment->hide();

    pnlRegBrowse = named(new Panel(pnlBrowse), "pnlRegBrowse");
    pnlRegBrowse->setFrameShape(QFrame::StyledPanel);
    pnlRegBrowse->setGeometry(712, 56, 200, 60);
    pnlRegBrowse->setCursor(Qt::PointingHandCursor);
    RzLabel1 = named(new QLabel(QStringLiteral("Click here to bring up web page in your registered browser."),
                                pnlRegBrowse),
                     "RzLabel1");
    RzLabel1->setWordWrap(true);
    // Inside the 200-pixel panel, 6 plus 188 leaves 6 pixels on each side for clicks on the
    // background.
    RzLabel1->setGeometry(6, 4, 188, 52);
    lblMainBrowser = named(new UrlLabel(QString(), pnlRegBrowse, context_.shell), "lblMainBrowser");
    lblMainBrowser->hide();
    pnlRegBrowse->hide();

    pnlRef = named(new QFrame(pnlBrowse), "pnlRef");
    // 176 matches the bar height placeWide gives pnlBrowse, so the closed panel fills the bar.
    pnlRef->resize(buttonGroupWidth, 176);
    fcButtonGroup1 = named(new QFrame(pnlRef), "fcButtonGroup1");
    // Seven buttons of 24 pixels fill the group's 168.
    fcButtonGroup1->setGeometry(2, 2, buttonGroupWidth - 4, 168);
    btnLongView = button(QStringLiteral("Longview"), fcButtonGroup1, "btnLongView", {0, 0, 96, 24});
    btnAutomation = button(QStringLiteral("Automation"), fcButtonGroup1, "btnAutomation", {0, 24, 96, 24});
    btnUtilities = button(QStringLiteral("Utilities"), fcButtonGroup1, "btnUtilities", {0, 48, 96, 24});
    btnHistory = button(QStringLiteral("Show History"), fcButtonGroup1, "btnHistory", {0, 72, 96, 24});
    btnHelp = button(QStringLiteral("Help"), fcButtonGroup1, "btnHelp", {0, 96, 96, 24});
    btnEmail = button(QStringLiteral("Email"), fcButtonGroup1, "btnEmail", {0, 120, 96, 24});
    btnEmail->setToolTip(QStringLiteral("Launch email program"));
    btnCloseAll = button(QStringLiteral("Exit"), fcButtonGroup1, "btnCloseAll", {0, 144, 96, 24});

    lbPickList = named(new PickList(pnlRef), "lbPickList");
    lbPickList->setAccessibleName(QStringLiteral("lbPickList"));
    // Starts 259 wide beside the button group. btnRefWideClick widens pnlRef to openRefWidth and
    // stretches the list over the rest; pickListFillPanel makes arrangeRegions stretch it to the
    // full bar height.
    lbPickList->setGeometry(buttonGroupWidth, 0, 259, pickListHeight);
    lbPickList->hide();
    fldSearch = named(new LineEdit(QString(), pnlRef), "fldSearch");
    fldSearch->setToolTip(QStringLiteral("Type your search items here then hit Limit"));
    fldSearch->setAccessibleName(fldSearch->toolTip());
    // The Find label starts 8 pixels past this field's 160-pixel width.
    fldSearch->setGeometry(buttonGroupWidth + 4, 124, 160, 21);
    fldSearch->hide();
    lblLimit = labelButton(QStringLiteral("Find"), pnlRef, "lblLimit", {buttonGroupWidth + 172, 126, 40, 17}, false);
    lblLimit->setToolTip(QStringLiteral("Find websnaps corresponding to your criteria"));
    lblLimit->hide();
    rgAllAny = named(new QFrame(pnlRef), "rgAllAny");
    rgAllAny->setAccessibleName(QStringLiteral("rgAllAny"));
    rgAllAny->setGeometry(buttonGroupWidth + 4, 148, 250, 22);
    rgAllAnyGroup = new QButtonGroup(rgAllAny);
    auto* all = named(new QRadioButton(QStringLiteral("All"), rgAllAny), "rgAllAnyAll");
    all->setGeometry(0, 2, 60, 18);
    auto* any = named(new QRadioButton(QStringLiteral("Any"), rgAllAny), "rgAllAnyAny");
    any->setGeometry(70, 2, 60, 18);
    // The third choice searches the stored pages' own text through the catalog.
    auto* pageText = named(new QRadioButton(QStringLiteral("Page text"), rgAllAny), "rgAllAnyPageText");
    pageText->setGeometry(140, 2, 100, 18);
    pageText->setToolTip(QStringLiteral("Find the stored pages whose text holds your words, \"phrases\" or prefixes*"));
    // These ids, 0 to 2, are what rgAllAnyGroup->checkedId() reports; Any is the starting choice.
    rgAllAnyGroup->addButton(all, 0);
    rgAllAnyGroup->addButton(any, 1);
    rgAllAnyGroup->addButton(pageText, 2);
    any->setChecked(true);

    // Below the address row, where nothing of the bar stands.
    lblCatalog = named(new QLabel(pnlBrowse), "lblCatalog");
    // 400 is catalogLineWidth, the most that fitBar allows. fitBar shortens it so that it ends a
    // gap before the reference panel.
    lblCatalog->setGeometry(56, 150, 400, 17);
    lblCatalog->hide();

    // Runs last, once every control that placeWide places or that fitBar measures exists,
    // lblCatalog included.
    placeWide();
    pnlTop->resize(pnlTop->width(), 25); // 21 once the wide layout is applied
}

void TfmBrowser::connectControls()
{
    // Each browser event runs its handler through guarded. ChooseDownloadFile calls its handler
    // directly, because its result goes back to the browser.
    Browser->NavigateComplete2 = [this](const QString& address) {
        guarded([this, address] { BrowserNavigateComplete2(this, address); })();
    };
    Browser->ChooseDownloadFile = [this](const QString& name) { return BrowserChooseDownloadFile(name); };
    Browser->DownloadFailed = [this](const QString& file, const QString& reason) {
        guarded([this, file, reason] { BrowserDownloadFailed(file, reason); })();
    };
    fldURL->onChange = [this] { fldURLChange(fldURL); };
    // Enter in the address field goes to fldURLKeyPress as character 13, the carriage return.
    connect(fldURL, &QLineEdit::returnPressed, this, guarded([this] { fldURLKeyPress(fldURL, QChar(13)); }));
    lblGoWeb->onClick = [this] { lblGoWebClick(lblGoWeb); };
    lblHome->onClick = [this] { lblHomeClick(lblHome); };
    lblBack->onClick = [this] { lblBackClick(lblBack); };
    lblForward->onClick = [this] { lblForwardClick(lblForward); };
    lblKeep->onClick = [this] { lblKeepClick(lblKeep); };
    connect(fldMRU, &QComboBox::activated, this, guarded([this] { fldMRUClick(fldMRU); }));
    // lbURL gets its rows from keptAddresses through this callback; none are copied in here.
    lbURL->rows = [this] { return keptAddresses(); };
    lbURL->onCloseUp = [this] { lbURLClick(lbURL); };
    RzLabel1->setAttribute(Qt::WA_TransparentForMouseEvents); // the panel sees the click
    pnlRegBrowse->onClick = [this] {
        // The text covers most of the panel; a click beside it is on the
        // background, which opens the page whatever the address field holds.
        const QPoint at = pnlRegBrowse->mapFromGlobal(QCursor::pos());
        // The test uses pnlRegBrowse's coordinates, the ones RzLabel1's geometry is given in.
        // RzLabel1 covers x 6 to 193 and y 4 to 55, so a click at (3, 30) goes to
        // RzBackground4Click.
        if (RzLabel1->geometry().contains(at))
            RzLabel1Click(RzLabel1);
        else
            RzBackground4Click(pnlRegBrowse);
    };
    connect(qApp, &QApplication::focusChanged, this, guarded([this](QWidget* old, QWidget* now) {
                // pnlBrowseEnter fires only when the focus comes into the bar from outside it. Tab
                // from fldURL to lbURL does not fire it; a click from the browser view into fldURL
                // does. tagWordsFollowFocus sees every change.
                if (now && pnlBrowse->isAncestorOf(now) && !(old && pnlBrowse->isAncestorOf(old)))
                    pnlBrowseEnter(pnlBrowse);
                tagWordsFollowFocus(old, now);
            }));
    connect(memBrowserHelp, &QTextBrowser::anchorClicked, this, guarded([this](const QUrl& url) {
                // The help documents link to Corvane's own pages by name.
                const QString address = url.isRelative() ? QDir(context_.paths.data).absoluteFilePath(url.toString())
                                                         : url.toString();
                // A relative link such as "support.html" becomes a path in the data folder. With
                // no shell, the link opens nothing.
                if (context_.shell)
                    context_.shell->openUrl(address);
            }));

    for (QPushButton* longView : {btnLongView})
        connect(longView, &QPushButton::clicked, this, guarded([this] { btnLongViewClick(btnLongView); }));
    // QueryView, in the long layout's upper panel, switches back to the wide layout.
    connect(QueryView, &QPushButton::clicked, this, guarded([this] { btnGoWideClick(QueryView); }));
    // Each bar button and its copy in the upper panel share one handler, and each passes itself as
    // the sender.
    for (QPushButton* b : {btnAutomation, fcShapeBtn2})
        connect(b, &QPushButton::clicked, this, guarded([this, b] { btnAutomationClick(b); }));
    for (QPushButton* b : {btnUtilities, fcShapeBtn3})
        connect(b, &QPushButton::clicked, this, guarded([this, b] { btnUtilitiesClick(b); }));
    for (QPushButton* b : {btnHelp, fcShapeBtn5})
        connect(b, &QPushButton::clicked, this, guarded([this, b] { btnHelpClick(b); }));
    for (QPushButton* b : {btnEmail, fcShapeBtn6})
        connect(b, &QPushButton::clicked, this, guarded([this, b] { btnEmailClick(b); }));
    for (QPushButton* b : {btnCloseAll, fcShapeBtn7})
        connect(b, &QPushButton::clicked, this, guarded([this, b] { btnExitClick(b); }));
    lblCaveats->onClick = [this] { lblCaveatsClick(lblCaveats); };
    // The Tag words label runs the same handler as Caveats, with itself as the sender.
    lblTagWords->onClick = [this] { lblCaveatsClick(lblTagWords); };

    // The grab and the history have units of their own.
    lblRightGrab->onClick = [this] { btnPageGrabClick(lblRightGrab); };
    // The top strip's Grab Page has its own handler, unlike the right strip's label above.
    lblTopGrab->onClick = [this] { lblTopGrabClick(lblTopGrab); };
    pnlGrab->onEnter = [this] { pnlGrabMouseEnter(pnlGrab); };
    pnlGrab->onLeave = [this] { pnlGrabMouseLeave(pnlGrab); };
    setupHistory();
    setupKeyboard();
}

// The address bar's controls in the order they stand, and the keys desktop
// users expect of a window with a browser.
void TfmBrowser::setupKeyboard()
{
    // The tab order follows the bar's left-to-right order.
    const QList<QWidget*> bar{fldURL, lbURL, lblBack, lblHome, lblKeep, lblGoWeb, lblForward, fldMRU};
    // Starting from 1, each call links a control to the one before it: eight controls take seven
    // calls.
    for (qsizetype i = 1; i < bar.size(); ++i)
        setTabOrder(bar[i - 1], bar[i]);
    // The window opens with the focus where the user types an address.
    fldURL->setFocus();

    // Each shortcut is parented to the window, so it lasts as long as the window does. In Qt's
    // default window context it fires while the window is active, whichever child has the focus.
    const auto shortcut = [this](QKeySequence keys, std::function<void()> run) {
        auto* key = new QShortcut(keys, this);
        connect(key, &QShortcut::activated, this, guarded(std::move(run)));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_L), [this] {
        fldURL->setFocus(Qt::ShortcutFocusReason);
        fldURL->selectAll();
    });
    // These keys reach the same handlers as the arrow labels, even while those labels are hidden.
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { lblBackClick(lblBack); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { lblForwardClick(lblForward); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { Browser->Reload(); });
    // Ctrl+Q goes through the Exit button's handler with btnCloseAll as the sender, so leaving by
    // key and leaving by button take one path.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { btnExitClick(btnCloseAll); });
}

} // namespace corvane
