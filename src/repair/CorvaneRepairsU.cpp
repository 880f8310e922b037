#include "repair/CorvaneRepairsU.h"

#include "frame/Controls.h"
#include "frame/LabelButton.h"
#include "frame/Tables.h"
#include "platform/Catalog.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace corvane {

namespace {

constexpr int clientWidth = 282;
constexpr int clientHeight = 199;
constexpr int topBandHeight = 30;
constexpr int bottomBandHeight = 41;
constexpr int middleBandHeight = clientHeight - topBandHeight - bottomBandHeight;

} // namespace

// The tool names two of the files in lower case; tables are found whatever
// the case of their file names.
TForm1::TForm1(Dialogs& dialogs)
    : tClips(tables::clips(), QStringLiteral("clips.dat")),
      tFollowClips(tables::followClips(), QStringLiteral("FollowClips.dat")),
      tSnapshots(tables::snapShots(), QStringLiteral("SnapShots.DAT")),
      tURL(tables::url(), QStringLiteral("URL.DAT")),
      dialogs_(dialogs)
{
    setObjectName(QStringLiteral("Form1"));
    setupControls();
}

void TForm1::setupControls()
{
    setWindowTitle(QStringLiteral("CorvaneRepairs"));
    // No border. Set before the window is first shown, the flag hides nothing.
    setWindowFlag(Qt::FramelessWindowHint, true);
    setFixedSize(clientWidth, clientHeight);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    pnlTop = named(new GradientPanel(this), "pnlTop");
    pnlTop->setGeometry(0, 0, clientWidth, topBandHeight);
    lblTitle = named(new LabelButton(QStringLiteral("Corvane Table Repairs"), pnlTop, QColor(),
                                  LabelButton::Relief::Recessed),
                     "lblTitle");
    lblTitle->setFont(boldFont(font, 11));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setGeometry(0, 0, clientWidth, topBandHeight);

    pnlMiddle = named(new GradientPanel(this), "pnlMiddle");
    pnlMiddle->setGeometry(0, topBandHeight, clientWidth, middleBandHeight);
    lblText = named(new LabelButton(QStringLiteral("Occasionally tables may cease to function properly. If you have "
                                                "received a message about this, then just hit the repair button "
                                                "below. If this fails to fix the problem, then you will need to "
                                                "reinstall Corvane. Normally, repairing the tables should get things "
                                                "working again. Just restart Corvane."),
                                 pnlMiddle, QColor()),
                    "lblText");
    lblText->setWordWrap(true);
    lblText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblText->setGeometry(12, 4, clientWidth - 24, middleBandHeight - 8);

    pnlBottom = named(new GradientPanel(this), "pnlBottom");
    pnlBottom->setGeometry(0, topBandHeight + middleBandHeight, clientWidth, bottomBandHeight);
    RzLabel3 = named(new LabelButton(QStringLiteral("Repairs"), pnlBottom, QColor(Qt::blue), LabelButton::Relief::Raised),
                     "RzLabel3");
    RzLabel4 = named(new LabelButton(QStringLiteral("Cancel"), pnlBottom, QColor(Qt::blue), LabelButton::Relief::Raised),
                     "RzLabel4");
    for (LabelButton* label : {RzLabel3, RzLabel4}) {
        label->setFont(boldFont(font, 11));
        label->setAlignment(Qt::AlignCenter);
    }
    RzLabel3->setGeometry(30, 8, 100, 24);
    RzLabel4->setGeometry(clientWidth - 130, 8, 100, 24);
    RzLabel3->onClick = [this] { btnRepairClick(RzLabel3); };
    RzLabel4->onClick = [this] { RzLabel4Click(RzLabel4); };

    btnRepair = named(new QPushButton(QStringLiteral("btnRepair"), pnlBottom), "btnRepair");
    btnRepair->setGeometry(4, 4, 60, 25);
    btnRepair->hide();
    connect(btnRepair, &QPushButton::clicked, this, guarded([this] { btnRepairClick(btnRepair); }));
}

void TForm1::btnRepairClick(QObject*)
{
    for (Table* table : {&tClips, &tFollowClips, &tSnapshots, &tURL})
        table->close();
    tClips.repair();
    tFollowClips.repair();
    tSnapshots.repair();
    tURL.repair();
    repairOwnTables();
    dialogs_.showMessage(QStringLiteral("Corvane tables repaired and optimized"));
    close();
}

void TForm1::repairOwnTables()
{
    // The program's own tables come after the four described ones, and a
    // failure among them never stops the tool: the program rebuilds what it
    // cannot use. What was done, or what failed, is told before the closing
    // message.
    QString note;
    try {
        note = RepairCatalog(QDir::currentPath());
    } catch (const CorvaneError& e) {
        note = e.message();
    }
    if (!note.isEmpty())
        dialogs_.showMessage(note);
}

void TForm1::RzLabel4Click(QObject*)
{
    close();
}

} // namespace corvane
