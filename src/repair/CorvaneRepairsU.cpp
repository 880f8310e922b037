/*
 * Builds the repair tool's fixed-size, borderless window from three stacked bands and runs the
 * table repairs when "Repairs" is clicked. The click handler closes the four named tables and
 * repairs each in turn through repairTable. It then repairs the extra tables through
 * repairExtraTables, reports every damaged table through dialogs_, and closes the window. If one
 * of the four is missing, repairTable throws and the handler ends before any later table is
 * touched. A missing extra table is skipped, and an exception from an extra table's repair is
 * shown instead of thrown. All tables are looked up in the current directory at the moment of the
 * click.
 */
#include "repair/CorvaneRepairsU.h"

#include "frame/Controls.h"
#include "frame/LabelButton.h"
#include "frame/Tables.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <exception>

namespace corvane {

namespace {

constexpr int clientWidth = 282;
constexpr int clientHeight = 199;
constexpr int topBandHeight = 30;
constexpr int bottomBandHeight = 41;
// 199 - 30 - 41 = 128, so the top, middle and bottom bands fill the client area exactly, with no
// gap or overlap.
constexpr int middleBandHeight = clientHeight - topBandHeight - bottomBandHeight;
constexpr int folderLineHeight = 18;

// Only a count of exactly one is singular, so zero would read "0 rows"; for the copied count,
// damageText says "No row" instead.
QString rowsText(long long count)
{
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(count);
}

// Names a table that was damaged, says what came back, and where the damaged
// file is, so that nothing lost goes unsaid.
QString damageText(const QString& table, const RebuildReport& report)
{
    // For example, 40 rows copied and 2 skipped from URL.DAT give "Table URL.DAT was damaged. 40
    // rows came back from it; 2 rows could not be read. The damaged file is kept as ", followed by
    // the backup path in native separators.
    QString text = QStringLiteral("Table %1 was damaged. %2 came back from it")
                       .arg(table, report.rowsCopied == 0 ? QStringLiteral("No row") : rowsText(report.rowsCopied));
    // Unreadable rows are mentioned only when there was at least one.
    if (report.rowsSkipped > 0)
        text += QStringLiteral("; %1 could not be read").arg(rowsText(report.rowsSkipped));
    return text + QStringLiteral(". The damaged file is kept as %1.").arg(QDir::toNativeSeparators(report.backupPath));
}

// A tool started in the wrong folder finds no tables: say where it looked,
// and where it must be started.
QString missingTableText(const QString& table, const QString& folder)
{
    return QStringLiteral("Cannot open table %1: there is no such file in the folder %2.\n"
                          "CorvaneRepairs repairs the tables of the folder in which it is started: start it in the "
                          "folder of your Corvane collection (the menu entry \"Corvane Repairs\" does that).")
        .arg(table, QDir::toNativeSeparators(folder));
}

} // namespace

// The tool names two of the files in lower case; tables are found whatever
// the case of their file names.
TForm1::TForm1(Dialogs& dialogs, std::vector<tables::ExtraTable> extraTables)
    : tClips(tables::clips(), QStringLiteral("clips.dat")),
      tFollowClips(tables::followClips(), QStringLiteral("FollowClips.dat")),
      tSnapshots(tables::snapShots(), QStringLiteral("SnapShots.DAT")),
      tURL(tables::url(), QStringLiteral("URL.DAT")),
      dialogs_(dialogs),
      extraTables_(std::move(extraTables))
{
    setObjectName(QStringLiteral("Form1"));
    setupControls();
}

void TForm1::setupControls()
{
    setWindowTitle(QStringLiteral("CorvaneRepairs"));
    // No border. Set before the window is first shown, the flag hides nothing.
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Every child below is placed at absolute coordinates inside this 282 by 199 area, so the
    // window size cannot change.
    setFixedSize(clientWidth, clientHeight);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    // The window is centred in the primary screen's available area; with no primary screen it
    // stays where the system puts it.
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
    // The text fills the middle band above the folder line: 128 - 18 - 4 = 106 pixels high, with a
    // 12-pixel margin on each side.
    lblText->setGeometry(12, 2, clientWidth - 24, middleBandHeight - folderLineHeight - 4);

    // The tables are those of the current directory: show which folder that
    // is, its middle left out when it is too long for the line.
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    const QString prefix = QStringLiteral("Folder: ");
    lblFolder = named(new QLabel(pnlMiddle), "lblFolder");
    // The folder line sits at y = 128 - 18 - 2 = 108, leaving 2 pixels below it within the middle
    // band.
    lblFolder->setGeometry(12, middleBandHeight - folderLineHeight - 2, clientWidth - 24, folderLineHeight);
    const QFontMetrics metrics(lblFolder->font());
    // The path gets the label width (282 - 24 = 258) minus the width of the prefix, so the prefix
    // and the shortened path fit on one line while both ends of the path stay visible.
    lblFolder->setText(prefix + metrics.elidedText(folder, Qt::ElideMiddle,
                                                   lblFolder->width() - metrics.horizontalAdvance(prefix)));
    // The tooltip and the accessible name carry the full path, because the visible text may be
    // shortened.
    lblFolder->setToolTip(folder);
    lblFolder->setAccessibleName(prefix + folder);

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
    // Cancel starts at x = 282 - 130 = 152, so its right edge is 30 pixels from the window's edge,
    // mirroring Repairs on the left.
    RzLabel4->setGeometry(clientWidth - 130, 8, 100, 24);
    // The two labels act as the visible buttons and call the handlers directly.
    RzLabel3->onClick = [this] { btnRepairClick(RzLabel3); };
    RzLabel4->onClick = [this] { RzLabel4Click(RzLabel4); };

    // Although it is hidden, this button is still connected: a click on it runs btnRepairClick
    // wrapped by guarded.
    btnRepair = named(new QPushButton(QStringLiteral("btnRepair"), pnlBottom), "btnRepair");
    btnRepair->setGeometry(4, 4, 60, 25);
    btnRepair->hide();
    connect(btnRepair, &QPushButton::clicked, this, guarded([this] { btnRepairClick(btnRepair); }));
}

void TForm1::btnRepairClick(QObject*)
{
    for (Table* table : {&tClips, &tFollowClips, &tSnapshots, &tURL})
        table->close();
    repairTable(tClips);
    repairTable(tFollowClips);
    repairTable(tSnapshots);
    repairTable(tURL);
    // The extra tables are reached only when none of the four threw.
    repairExtraTables();
    // The success message and the close are reached only after every repair above has returned.
    dialogs_.showMessage(QStringLiteral("Corvane tables repaired and optimized"));
    close();
}

void TForm1::repairTable(Table& table)
{
    // The folder is read at each call, so it is the current directory at the time of the click.
    const QString folder = QDir::currentPath();
    // An empty result means no file in the folder matched the table's name.
    if (Table::resolve(folder, table.fileName()).isEmpty())
        throw CorvaneError(missingTableText(table.fileName(), folder));
    // repair returns a report only for a damaged table. The name shown is taken from the table's
    // file path, not from fileName().
    if (const std::optional<RebuildReport> report = table.repair())
        dialogs_.showMessage(damageText(QFileInfo(table.filePath()).fileName(), *report));
}

// Corvane's own tables come after the four and never stop their repair: a
// missing one is left missing, and one that cannot be repaired is reported.
void TForm1::repairExtraTables()
{
    for (const tables::ExtraTable& extra : extraTables_) {
        // A missing extra table is skipped without a message.
        const QString path = Table::resolve(QDir::currentPath(), extra.fileName);
        if (path.isEmpty())
            continue;
        const QFileInfo file(path);
        // The try covers one table only, so after a failure the loop goes on to the next table.
        try {
            if (const std::optional<RebuildReport> report = extra.repair(file.absoluteFilePath()))
                dialogs_.showMessage(damageText(file.fileName(), *report));
        } catch (const std::exception& e) {
            // Only std::exception and types derived from it are caught here.
            dialogs_.showError(QString::fromUtf8(e.what()));
        }
    }
}

void TForm1::RzLabel4Click(QObject*)
{
    close();
}

} // namespace corvane
