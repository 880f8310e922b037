#include "browser/BrowserU.h"

#include "frame/Controls.h"
#include "frame/Tables.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace corvane {

TfmBrowser::TfmBrowser(AppContext& context)
    : Form(context), tURL(tables::url()), tSnapShots(tables::snapShots())
{
    setObjectName(QStringLiteral("fmBrowser"));
    setupControls();
    // The URL table stays open from the window's creation to the program's
    // end; a table that cannot be opened keeps the program from starting.
    tURL.open();
}

TfmBrowser::~TfmBrowser() = default;

void TfmBrowser::setupControls()
{
    setWindowTitle(QStringLiteral("Corvane"));
    resize(1024, 712);

    Browser = new QFrame(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setGeometry(0, 25, 920, 712 - 25 - 176);
    Browser->setFrameShape(QFrame::StyledPanel);
    Browser->setAutoFillBackground(true);
    QPalette white = Browser->palette();
    white.setColor(QPalette::Window, Qt::white);
    Browser->setPalette(white);

    pnlBrowse = new QFrame(this);
    pnlBrowse->setObjectName(QStringLiteral("pnlBrowse"));
    pnlBrowse->setGeometry(0, 712 - 176, 1024, 176);
    pnlBrowse->setFrameShape(QFrame::StyledPanel);

    auto* lblURL = new QLabel(QStringLiteral("URL"), pnlBrowse);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    lblURL->setGeometry(8, 12, 30, 21);

    fldURL = new LineEdit(QString(), pnlBrowse);
    fldURL->setObjectName(QStringLiteral("fldURL"));
    fldURL->setToolTip(QStringLiteral("Enter new URL here"));
    fldURL->setGeometry(40, 10, 600, 24);

    lblOneMoment = new QLabel(QStringLiteral("Working..."), pnlBrowse);
    lblOneMoment->setObjectName(QStringLiteral("lblOneMoment"));
    lblOneMoment->setStyleSheet(QStringLiteral("color: blue"));
    lblOneMoment->setGeometry(40, 40, 120, 21);
    lblOneMoment->hide();

    pnlRegBrowse = new QFrame(pnlBrowse);
    pnlRegBrowse->setObjectName(QStringLiteral("pnlRegBrowse"));
    pnlRegBrowse->setGeometry(40, 70, 500, 40);
    pnlRegBrowse->hide();

    pnlRef = new QFrame(pnlBrowse);
    pnlRef->setObjectName(QStringLiteral("pnlRef"));
    pnlRef->setGeometry(1024 - 100, 0, 100, 176);

    btnHistory = new QPushButton(QStringLiteral("Show History"), pnlRef);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    btnHistory->setGeometry(4, 4, 92, 24);

    lbPickList = new QListWidget(pnlRef);
    lbPickList->setObjectName(QStringLiteral("lbPickList"));
    lbPickList->setAccessibleName(QStringLiteral("lbPickList"));
    lbPickList->setGeometry(4, 32, 92, 140);
    lbPickList->hide();

    cbPageGrab = new CheckBox(QStringLiteral("cbPageGrab"), this);
    cbPageGrab->setObjectName(QStringLiteral("cbPageGrab"));
    cbPageGrab->hide();
}

void TfmBrowser::lblGoWebClick(QObject*)
{
    // Opening an address in the embedded browser comes with the browser itself.
}

void TfmBrowser::btnRefWideClick(QObject*)
{
    // Opening the pick list comes with the main window's layouts.
}

void TfmBrowser::btnRefNarrowClick(QObject*)
{
    // Closing the pick list comes with the main window's layouts.
}

void TfmBrowser::FormActivate(QObject*)
{
    // The one-time set-up of the first activation comes with the main window.
}

void TfmBrowser::closeEvent(QCloseEvent* event)
{
    // The program ends when the main window closes, whichever window asks.
    event->accept();
    QCoreApplication::quit();
}

} // namespace corvane
