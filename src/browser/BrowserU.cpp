#include "browser/BrowserU.h"

#include "browser/BrowserControls.h"
#include "browser/PickList.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "monitor/SMControlU.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/RichText.h"
#include "platform/Shell.h"
#include "platform/WebBrowser.h"
#include "utilities/ArchivingU.h"
#include "utilities/URLutilitiesU.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

namespace corvane {

namespace {

const QString mailProgram = QStringLiteral("xdg-email");
const QString mailFallback = QStringLiteral("thunderbird");

} // namespace

TfmBrowser::TfmBrowser(AppContext& context)
    : Form(context), tURL(tables::url()), tSnapShots(tables::snapShots()), launcherProgram_(mailProgram)
{
    setObjectName(QStringLiteral("fmBrowser"));
    if (!context_.makeBrowser)
        throw CorvaneError(QStringLiteral("The embedded web browser is not available"));
    setupControls();
    connectControls();
    setupCatalog();
    arrangeRegions();
    // The URL table stays open from the window's creation to the program's
    // end; a table that cannot be opened keeps the program from starting.
    tURL.open();
}

TfmBrowser::~TfmBrowser()
{
    // The base class's destructor closes the window, which moves the focus:
    // the program-wide focus signal must no longer reach this window's
    // handler, whose members are gone by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    releaseCatalog();
}

// Activation runs at start and each time the user comes back from another of
// the program's windows: it reopens the history table that the utilities
// window closes, and re-applies the layout.
void TfmBrowser::FormActivate(QObject*)
{
    btnLongView->show();
    if (width() < 1000) {
        if (!grabInRightStrip(1000)) {
            pnlGrab->hide();
            lblTopGrab->show();
        }
        btnLongView->hide();
        arrangeRegions();
    }
    tSnapShots.open();
    btnHistory->setEnabled(tSnapShots.recordCount() > 0);
    btnManageRefsClick(this);
    fmURLUtilities->fldCorvaneLoc->setTextByCode(QDir::currentPath());
    if (FirstActivation) {
        // Not guarded: a failing step leaves FirstActivation true, so the
        // next activation runs the whole set-up again.
        fmArchiving->btnInitArchiveClick(this);
        fmURLUtilities->cbSendToSablenoteClick(this);
        tURL.open();
        btnHomeClick(this);
        FirstActivation = false;
        memWebAddresses->setLinesByCode(keptAddresses());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    tSnapShots.open();
    if (cbWide->isChecked())
        btnGoWideClick(this);
}

// The one way every part of the program opens an address in the browser.
void TfmBrowser::lblGoWebClick(QObject* Sender)
{
    if (!memBrowserHelp->isHidden())
        btnHelpClick(Sender);
    if (fldURL->text().isEmpty())
        return;
    btnIncSearchClick(Sender);
    showAddress(fldURL->text());
    reached_ = Reached::Unknown;
    fldMRU->addItem(fldURL->text());
    btnGrabPageClick(Sender);
    lblBack->show();
    lblMRU->show();
    fldMRU->show();
    if (tURL.recordCount() > 0)
        lbURL->show();
    fldURLChange(Sender);
    btnRefNarrowClick(Sender);
    if (!cbLong->isChecked())
        pnlRegBrowse->show();
}

// Completes a fragment from the kept addresses: the first one that contains
// it, letters compared as they are.
void TfmBrowser::btnIncSearchClick(QObject*)
{
    const QString typed = fldURL->text();
    const QStringList kept = memWebAddresses->lines();
    if (kept.isEmpty()) {
        context_.dialogs.showMessage(QStringLiteral("You have not stored any webpages yet"));
        return;
    }
    for (const QString& address : kept) {
        if (address.contains(typed, Qt::CaseSensitive)) {
            fldURL->setTextByCode(address);
            return;
        }
    }
}

void TfmBrowser::fldURLChange(QObject*)
{
    if (fldURL->text().isEmpty())
        pnlRegBrowse->hide();
    tURL.open();
    lblGoWeb->show();
    lblHome->show();
    lblKeep->show();
}

void TfmBrowser::fldURLKeyPress(QObject* Sender, QChar Key)
{
    if (Key == QChar(13))
        lblGoWebClick(Sender);
}

void TfmBrowser::btnHomeClick(QObject*)
{
    memBrowserHelp->hide();
    Browser->GoHome();
}

void TfmBrowser::lblHomeClick(QObject* Sender)
{
    btnHomeClick(Sender);
}

// "Exit": the page files go into the archive first when changes are grabbed,
// and leave the page folder unless they are kept for Sablenote.
void TfmBrowser::btnExitClick(QObject* Sender)
{
    // Exit during a capture, grab or cycle: that run ends first, its fetch
    // cancelled, and the exit's steps come back once it has returned, so the
    // archive is not written under it nor the windows destroyed.
    if (context_.busy->deferClose(context_.http, [this] { btnExitClick(this); }))
        return;
    if (fmControl->cbGrabChanges->isChecked()) {
        fmArchiving->btnLoadArchiveClick(Sender);
        if (!fmURLUtilities->cbSendToSablenote->isChecked())
            fmArchiving->btnEmptyRepositoryClick(Sender);
    }
    close();
}

void TfmBrowser::btnAutomationClick(QObject*)
{
    fldSearch->hide();
    pickListFillPanel();
    lbPickList->clear();
    fmControl->showAndActivate();
    hide();
}

// The utilities window may empty the history table, so the main window lets
// go of it; activation opens it again.
void TfmBrowser::btnUtilitiesClick(QObject*)
{
    tSnapShots.close();
    hide();
    fmURLUtilities->showAndActivate();
}

// Help documents are read from the repository folder when the user keeps a
// copy there, else from the installed data folder.
QString TfmBrowser::helpFile(const QString& name) const
{
    const QString local = QDir::current().absoluteFilePath(name);
    if (QFileInfo::exists(local))
        return local;
    return QDir(context_.paths.data).absoluteFilePath(name);
}

void TfmBrowser::loadHelp(const QString& name)
{
    RichText::loadFile(helpFile(name), memBrowserHelp->document());
    // The viewer's cursor was pushed along by the text inserted before it;
    // a guide is read from its start.
    memBrowserHelp->moveCursor(QTextCursor::Start);
}

// The guide is read again on every press, also the one that hides it.
void TfmBrowser::btnHelpClick(QObject*)
{
    loadHelp(QStringLiteral("URLBrowseHelp.rtf"));
    memBrowserHelp->setVisible(memBrowserHelp->isHidden());
    memBrowserHelp->raise();
}

void TfmBrowser::lblCaveatsClick(QObject*)
{
    if (!memBrowserHelp->isHidden()) {
        memBrowserHelp->hide();
        return;
    }
    loadHelp(QStringLiteral("URLcaveats.rtf"));
    memBrowserHelp->show();
    memBrowserHelp->raise();
}

void TfmBrowser::btnEmailClick(QObject*)
{
    if (context_.shell == nullptr)
        throw CorvaneError(QStringLiteral("No mail program could be started."));
    context_.shell->startProgram(launcherProgram_, {}, [this] { launcherError(this, 0); });
}

// The user's default mail program failed: the fallback takes its place for
// the rest of the run. When the fallback fails too, the user is told.
void TfmBrowser::launcherError(QObject*, int)
{
    if (launcherProgram_ == mailFallback) {
        context_.dialogs.showMessage(QStringLiteral("No mail program could be started."));
        return;
    }
    launcherProgram_ = mailFallback;
    context_.shell->startProgram(launcherProgram_, {}, [this] { launcherError(this, 0); });
}

void TfmBrowser::closeEvent(QCloseEvent* event)
{
    // A capture, grab or cycle running under this close ends first, its fetch
    // cancelled; the close comes back once it has returned.
    if (context_.busy && context_.busy->deferClose(context_.http, [this] { close(); })) {
        event->ignore();
        return;
    }
    // The program ends when the main window closes, whichever window asks.
    event->accept();
    QCoreApplication::quit();
}

void TfmBrowser::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    arrangeRegions();
    guarded([this] { btnGrabPageClick(this); })();
}

} // namespace corvane
