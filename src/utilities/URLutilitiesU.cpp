/*
 * Builds and runs a fixed-size, frameless utilities window split into two panes: the left holds
 * the two jobs (showing the Sablenote export controls and emptying the web archive), the right
 * holds the hidden Sablenote settings, a help viewer and a bottom bar with two links and "Done".
 * The constructor builds the controls, then binds the folder text and the check box to the saved
 * state and restores them; the destructor saves them. Minimum pane widths come from the measured
 * captions, and event filters on both panes lay each pane out again when it is resized. Emptying
 * removes the archive file first, then the snapshot history, then the follow table.
 */
#include "utilities/URLutilitiesU.h"

#include "browser/BrowserU.h"
#include "capture/ScrapmillU.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/LabelButton.h"
#include "frame/Program.h"
#include "frame/TableOps.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/RichText.h"
#include "platform/Shell.h"
#include "utilities/ArchivingU.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>

namespace corvane {

namespace {

constexpr int clientWidth = 688;
constexpr int clientHeight = 410;
constexpr int leftPaneWidth = 341;
constexpr int splitterBar = 4;
// 688 - 341 - 4 = 343, the designed width that layoutRightPane keeps.
constexpr int rightPaneWidth = clientWidth - leftPaneWidth - splitterBar;
constexpr int sablenotePanelHeight = 188;
constexpr int bottomBarHeight = 26;
// With the 26-pixel bottom bar below it, the help starts at 410 - 26 - 174 = 210.
constexpr int helpHeight = 174;

} // namespace

TfmURLUtilities::TfmURLUtilities(AppContext& context)
    : Form(context),
      // The file keeps its historical name, so that settings of an existing
      // installation can be read; being a bare name it lives in the settings folder.
      fs1(QStringLiteral("%systemroot%xx123p.ini"), context.paths.settings),
      state_(fs1, QStringLiteral("TfmURLUtilities"))
{
    setObjectName(QStringLiteral("fmURLUtilities"));
    setupControls();
    // Bound only after setupControls, since the getters and setters reach the controls; restore
    // then fills them from the settings file.
    state_.addText(QStringLiteral("fldCorvaneLoc.Text"), [this] { return fldCorvaneLoc->text(); },
                   [this](const QString& t) { fldCorvaneLoc->setTextByCode(t); });
    state_.addChecked(QStringLiteral("cbSendToSablenote.Checked"), [this] { return cbSendToSablenote->isChecked(); },
                      [this](bool c) { cbSendToSablenote->setCheckedByCode(c); });
    state_.restore();
}

TfmURLUtilities::~TfmURLUtilities()
{
    // Runs before QWidget's destructor deletes the child controls, so the getters still find them.
    state_.saveAtDestruction();
}

void TfmURLUtilities::setupControls()
{
    setWindowTitle(QStringLiteral("Corvane"));
    // The window has no border of its own. Set before it is first shown, the
    // flag hides nothing.
    setWindowFlag(Qt::FramelessWindowHint, true);
    setFixedSize(clientWidth, clientHeight);
    // setFixedSize has to come first: the centring uses rect(), and the window's centre is moved
    // onto the centre of the screen's free area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Laid out for an 8-point sans-serif font; the desktop's own sans-serif
    // at that size fits every caption.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);

    Splitter = named(new QSplitter(Qt::Horizontal, this), "Splitter");
    // The splitter covers the whole client area; both panes are its children.
    Splitter->setGeometry(0, 0, clientWidth, clientHeight);
    Splitter->setHandleWidth(splitterBar);
    Splitter->setChildrenCollapsible(false);

    // Left pane: the two jobs.
    pnlLeft = named(new QWidget(Splitter), "pnlLeft");
    auto* left = pnlLeft;
    pnlSablenote = named(new GradientPanel(left), "pnlSablenote");
    pnlSablenote->setGeometry(0, 0, leftPaneWidth, sablenotePanelHeight);
    lblSablenote = named(new LabelButton(QStringLiteral("Export web pages to Sablenote"), pnlSablenote,
                                      QColor(0x00, 0x60, 0xC0), LabelButton::Relief::Raised),
                         "lblSablenote");
    lblSablenote->setFont(boldFont(font, 16));
    lblSablenote->setAlignment(Qt::AlignCenter);
    lblSablenote->setWordWrap(true);
    // 20 pixels on each side: 341 - 40 = 301 wide, the same rectangle layoutLeftPane gives at the
    // designed width.
    lblSablenote->setGeometry(20, 40, leftPaneWidth - 40, 108);
    lblSablenote->onClick = [this] { lblSablenoteClick(lblSablenote); };

    pnlEmptyWeb = named(new GradientPanel(left), "pnlEmptyWeb");
    // The emptying panel takes what the Sablenote panel leaves: 410 - 188 = 222 pixels.
    pnlEmptyWeb->setGeometry(0, sablenotePanelHeight, leftPaneWidth, clientHeight - sablenotePanelHeight);
    lblEmptyWeb = named(new LabelButton(QStringLiteral("Empty Web Archive"), pnlEmptyWeb, QColor(Qt::red),
                                     LabelButton::Relief::Raised),
                        "lblEmptyWeb");
    lblEmptyWeb->setFont(boldFont(font, 14));
    lblEmptyWeb->setAlignment(Qt::AlignCenter);
    lblEmptyWeb->setWordWrap(true);
    lblEmptyWeb->setGeometry(20, 80, leftPaneWidth - 40, 50);
    lblEmptyWeb->onClick = [this] { btnEmptyArchivesClick(lblEmptyWeb); };

    // Kept hidden; its click runs the same emptying as lblEmptyWeb, wrapped in guarded.
    btnEmptyArchives = named(new QPushButton(QStringLiteral("btnEmptyArchives"), pnlEmptyWeb), "btnEmptyArchives");
    btnEmptyArchives->setGeometry(8, 8, 100, 25);
    btnEmptyArchives->hide();
    connect(btnEmptyArchives, &QPushButton::clicked, this,
            guarded([this] { btnEmptyArchivesClick(btnEmptyArchives); }));

    // Right pane: the Sablenote settings, the help text and the bottom bar.
    pnlRight = named(new GradientPanel(Splitter), "pnlRight");

    cbSendToSablenote = named(new CheckBox(QStringLiteral("Send to Sablenote"), pnlRight), "cbSendToSablenote");
    cbSendToSablenote->setGeometry(16, 16, 200, 20);
    // Stays hidden until lblSablenoteClick finds text in the folder field.
    cbSendToSablenote->hide();
    cbSendToSablenote->onClick = [this] { cbSendToSablenoteClick(cbSendToSablenote); };

    lblExportAllWebSnaps = named(new LabelButton(QStringLiteral("Export All Archived WebSnaps to Sablenote"), pnlRight,
                                              QColor(Qt::blue), LabelButton::Relief::Raised),
                                 "lblExportAllWebSnaps");
    lblExportAllWebSnaps->setFont(boldFont(font, 9));
    lblExportAllWebSnaps->setWordWrap(true);
    lblExportAllWebSnaps->setGeometry(16, 48, rightPaneWidth - 32, 20);
    lblExportAllWebSnaps->hide();
    lblExportAllWebSnaps->onClick = [this] { lblExportAllWebSnapsClick(lblExportAllWebSnaps); };

    // Hidden; cbSendToSablenoteClick fills it with the working folder, and the saved state
    // restores it at start.
    fldCorvaneLoc = named(new LineEdit(QString(), pnlRight), "fldCorvaneLoc");
    fldCorvaneLoc->setGeometry(16, 80, rightPaneWidth - 32, 21);
    fldCorvaneLoc->setAccessibleName(QStringLiteral("fldCorvaneLoc"));
    fldCorvaneLoc->hide();

    Memo1 = named(new Memo(pnlRight), "Memo1");
    Memo1->setGeometry(16, 110, rightPaneWidth - 32, 60);
    Memo1->setAccessibleName(QStringLiteral("Memo1"));
    Memo1->hide();

    memHelp = named(new QTextBrowser(pnlRight), "memHelp");
    // Full pane width, placed directly above the bottom bar.
    memHelp->setGeometry(0, clientHeight - bottomBarHeight - helpHeight, rightPaneWidth, helpHeight);
    memHelp->setReadOnly(true);
    memHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memHelp->setAccessibleName(QStringLiteral("memHelp"));
    // Links in the help open in the user's registered browser, not in the viewer.
    memHelp->setOpenLinks(false);
    // With setOpenLinks(false) the viewer only reports the link; when no shell is present, a click
    // does nothing.
    connect(memHelp, &QTextBrowser::anchorClicked, this, guarded([this](const QUrl& url) {
                if (context_.shell)
                    context_.shell->openUrl(url.toString());
            }));

    pnlBottom = named(new GradientPanel(pnlRight), "pnlBottom");
    pnlBottom->setGeometry(0, clientHeight - bottomBarHeight, rightPaneWidth, bottomBarHeight);
    RzLabel1 = named(new LabelButton(QStringLiteral("Done"), pnlBottom, QColor(Qt::blue), LabelButton::Relief::Raised),
                     "RzLabel1");
    RzLabel1->setFont(boldFont(font, 9));
    // 343 - 60 = 283: the right edge of "Done" lies 10 pixels inside the pane, as layoutRightPane
    // keeps it.
    RzLabel1->setGeometry(rightPaneWidth - 60, 4, 50, 18);
    RzLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RzLabel1->onClick = [this] { RzLabel1Click(RzLabel1); };

    // The two web links open Corvane's own pages in the registered browser.
    const QString data = context_.paths.data;
    // font is captured by reference, which holds only because the lambda runs within this
    // function; each label's target is fixed at once, e.g. "support.html" in the data folder.
    const auto link = [this, data, &font](const char* caption, const char* name, const char* page, int x) {
        auto* label = named(new LabelButton(QString::fromLatin1(caption), pnlBottom, QColor(Qt::red)), name);
        QFont underlined = font;
        underlined.setUnderline(true);
        label->setFont(underlined);
        QPalette blue = label->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(blue);
        label->setGeometry(x, 5, 60, 16);
        const QString target = QDir(data).absoluteFilePath(QString::fromLatin1(page));
        label->onClick = [this, target] {
            if (context_.shell)
                context_.shell->openUrl(target);
        };
        return label;
    };
    RzURLLabel4 = link("Tutorial", "RzURLLabel4", "tutorial-utilities.html", 10);
    RzURLLabel2 = link("Support", "RzURLLabel2", "support.html", 80);

    // Computed only now: narrowestFit uses each label's height, and captionWidth uses the fonts
    // and texts set above. The filters go in after, so later resizes lay the panes out again.
    pnlLeft->setMinimumWidth(leftPaneMinimum());
    pnlRight->setMinimumWidth(rightPaneMinimum());
    pnlLeft->installEventFilter(this);
    pnlRight->installEventFilter(this);
    Splitter->setSizes({leftPaneWidth, rightPaneWidth});
}

namespace {

// The width of the widest word of a label's caption.
int widestWord(const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The narrowest width at which a word-wrapped label shows its whole caption
// within height.
int narrowestFit(const QLabel* label, int height)
{
    // Starts just past the widest word, since wrapping never breaks a word, and widens in steps of
    // 4: a widest word of 120 tries 122, 126, 130 until the wrapped text fits.
    int width = widestWord(label) + 2;
    while (label->heightForWidth(width) > height)
        width += 4;
    return width;
}

int captionWidth(const QLabel* label)
{
    // One line, unwrapped, plus 4 pixels of slack.
    return QFontMetrics(label->font()).horizontalAdvance(label->text()) + 4;
}

constexpr int paneMargin = 20;
constexpr int rightMargin = 16;
constexpr int linkGap = 10;

} // namespace

int TfmURLUtilities::leftPaneMinimum() const
{
    // The wider of the two big labels' fits, plus the 20-pixel margin that layoutLeftPane leaves
    // on each side.
    return std::max(narrowestFit(lblSablenote, lblSablenote->height()), narrowestFit(lblEmptyWeb, lblEmptyWeb->height()))
        + 2 * paneMargin;
}

int TfmURLUtilities::rightPaneMinimum() const
{
    // Four 10-pixel gaps and three labels of at least 60, 60 and 50 pixels give a floor of 210.
    const int bottomBar = linkGap + std::max(60, captionWidth(RzURLLabel4)) + linkGap
        + std::max(60, captionWidth(RzURLLabel2)) + linkGap + std::max(50, captionWidth(RzLabel1)) + linkGap;
    // The export may take two lines, above the folder field.
    const int export2Lines = narrowestFit(lblExportAllWebSnaps, 2 * QFontMetrics(lblExportAllWebSnaps->font()).height());
    // The widest of the bottom bar, the export label on two lines and the check box, each of the
    // latter two with 16 pixels on each side.
    return std::max({bottomBar, export2Lines + 2 * rightMargin, cbSendToSablenote->sizeHint().width() + 2 * rightMargin});
}

// At the designed width (341) every control keeps its designed place.
void TfmURLUtilities::layoutLeftPane()
{
    const int w = pnlLeft->width();
    // Only the widths follow the pane; the heights and tops stay as designed.
    pnlSablenote->setGeometry(0, 0, w, sablenotePanelHeight);
    lblSablenote->setGeometry(paneMargin, 40, w - 2 * paneMargin, 108);
    pnlEmptyWeb->setGeometry(0, sablenotePanelHeight, w, clientHeight - sablenotePanelHeight);
    lblEmptyWeb->setGeometry(paneMargin, 80, w - 2 * paneMargin, 50);
}

// At the designed width (343) every control keeps its designed place; the
// links stay at the left, "Done" at the right.
void TfmURLUtilities::layoutRightPane()
{
    const int w = pnlRight->width();
    const int inner = w - 2 * rightMargin;
    cbSendToSablenote->setGeometry(rightMargin, 16, std::min(200, inner), 20);
    // At least one 20-pixel line; when a narrow pane wraps the caption, the label grows downward.
    const int exportHeight = std::max(20, lblExportAllWebSnaps->heightForWidth(inner));
    lblExportAllWebSnaps->setGeometry(rightMargin, 48, inner, exportHeight);
    // The folder field moves down only when the export label runs past 76: a height of 20 keeps
    // 80, one of 34 gives 48 + 34 + 4 = 86, and Memo1 follows 30 below.
    const int folderTop = std::max(80, 48 + exportHeight + 4);
    fldCorvaneLoc->setGeometry(rightMargin, folderTop, inner, 21);
    Memo1->setGeometry(rightMargin, folderTop + 30, inner, 60);
    memHelp->setGeometry(0, clientHeight - bottomBarHeight - helpHeight, w, helpHeight);
    pnlBottom->setGeometry(0, clientHeight - bottomBarHeight, w, bottomBarHeight);
    const int tutorialWidth = std::max(60, captionWidth(RzURLLabel4));
    RzURLLabel4->setGeometry(linkGap, 5, tutorialWidth, 16);
    RzURLLabel2->setGeometry(linkGap + tutorialWidth + linkGap, 5, std::max(60, captionWidth(RzURLLabel2)), 16);
    const int doneWidth = std::max(50, captionWidth(RzLabel1));
    // Measured from the right edge: at 343 wide with a width of 50 this gives x = 283.
    RzLabel1->setGeometry(w - linkGap - doneWidth, 4, doneWidth, 18);
}

bool TfmURLUtilities::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the two panes are acted on; every event goes on to Form::eventFilter.
    if (event->type() == QEvent::Resize) {
        if (watched == pnlLeft)
            layoutLeftPane();
        else if (watched == pnlRight)
            layoutRightPane();
    }
    return Form::eventFilter(watched, event);
}

QString TfmURLUtilities::markerPath() const
{
    return QDir(context_.paths.markerFolder).filePath(QStringLiteral("xxURLS.txt"));
}

QString TfmURLUtilities::helpFile() const
{
    const QString name = QStringLiteral("CorvaneUtilitiesDoc.rtf");
    // A copy in the working folder takes precedence over the one in the data folder.
    const QString local = QDir::current().absoluteFilePath(name);
    if (QFileInfo::exists(local))
        return local;
    return QDir(context_.paths.data).absoluteFilePath(name);
}

void TfmURLUtilities::FormActivate(QObject*)
{
    // Loaded again at each activation, so the viewer shows the file as it is now.
    RichText::loadFile(helpFile(), memHelp->document());
}

void TfmURLUtilities::FormClick(QObject*)
{
    // The export label stays shown, and a later click on lblSablenote can show the check box
    // again.
    cbSendToSablenote->hide();
    fldCorvaneLoc->hide();
}

void TfmURLUtilities::lblSablenoteClick(QObject*)
{
    cbSendToSablenote->hide();
    // The check box and the export label appear only when a folder is already known; the folder
    // field itself stays hidden.
    if (!fldCorvaneLoc->text().isEmpty()) {
        cbSendToSablenote->show();
        lblExportAllWebSnaps->show();
    }
}

void TfmURLUtilities::cbSendToSablenoteClick(QObject*)
{
    // The field takes the working folder before the marker is written, so it keeps that text even
    // when the write throws. QSaveFile replaces the marker only on commit, so a failure leaves any
    // earlier marker as it was.
    const QString dir = QDir::currentPath();
    fldCorvaneLoc->setTextByCode(dir);
    QSaveFile marker(markerPath());
    if (!marker.open(QIODevice::WriteOnly) || marker.write(QFile::encodeName(dir)) < 0 || !marker.commit())
        throw CorvaneError(QStringLiteral("Cannot create file %1").arg(markerPath()));
}

void TfmURLUtilities::btnEmptyArchivesClick(QObject* Sender)
{
    // A capture or check cycle under way works on these very tables.
    if (context_.busy && context_.busy->refuseEmptying())
        return;
    // No is the default, so that a stray Enter deletes nothing.
    if (!context_.dialogs.askYesNo(
            QStringLiteral("Are you sure you want to empty all your stored webpages and tables pertaining to them?"),
            false))
        return;
    // The archive is removed before the history is examined, so when the history is empty the
    // message says there is nothing to delete while the archive is gone already.
    fmArchiving->btnEmptyArchivesClick(Sender);

    Table& history = fmBrowser->tSnapShots;
    history.open();
    if (history.recordCount() == 0) {
        context_.dialogs.showMessage(QStringLiteral("There is nothing to delete"));
        return;
    }
    DeleteAllRows(history);

    // The pick list is cleared, and the narrowing is run again over the emptied history.
    fmBrowser->lbPickList->setLines({});
    fmBrowser->btnRefNarrowClick(Sender);

    // Without the texts last seen, the next check of each address counts as a first one.
    Table& follow = fmScrapmill->tFollow;
    follow.open();
    // Opened, emptied and closed here.
    DeleteAllRows(follow);
    follow.close();

    context_.dialogs.showMessage(QStringLiteral("File deletion complete."));
}

void TfmURLUtilities::lblExportAllWebSnapsClick(QObject* Sender)
{
    // btnExtractClick reads this as a mask, so every entry that matches "*.*" is written into the
    // extraction folder; before set-up, or with no archive file, nothing is written, yet the
    // message below appears.
    fmArchiving->fldExtractTargetFile = QStringLiteral("*.*");
    fmArchiving->btnExtractClick(Sender);
    context_.dialogs.showMessage(QStringLiteral("All archived websnaps have been exported for Sablenote"));
}

void TfmURLUtilities::RzLabel1Click(QObject*)
{
    // The browser is shown first, so some Corvane window stays visible.
    fmBrowser->showAndActivate();
    hide();
}

void TfmURLUtilities::mousePressEvent(QMouseEvent* event)
{
    // The press is taken, so the release comes back to this window.
    event->accept();
}

void TfmURLUtilities::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release inside the window counts as a click on its background.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        guarded([this] { FormClick(this); })();
}

void TfmURLUtilities::closeEvent(QCloseEvent* event)
{
    // As "Done": hide this window and bring back the main window.
    event->ignore();
    hide();
    if (fmBrowser)
        fmBrowser->showAndActivate();
}

} // namespace corvane
