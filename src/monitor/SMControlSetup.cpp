// The monitor's controls: their places on the 680 by 305 panel, their
// captions and hints, and the events that run the window's handlers.

#include "monitor/SMControlU.h"

#include "browser/BrowserControls.h"
#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "frame/LabelButton.h"
#include "monitor/MonitorControls.h"
#include "platform/Guard.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>

namespace corvane {

namespace {

// The window's fixed client size. Every control below is placed in absolute pixels on a panel of
// exactly this size, so any change here means moving the controls by hand.
constexpr int clientWidth = 680;
constexpr int clientHeight = 305;

// A plain text label at a fixed place, named through named() like every control in this setup.
QLabel* caption(const QString& text, QWidget* parent, const char* name, QRect geometry)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setGeometry(geometry);
    return label;
}

// Raised text that turns blue under the pointer. Silver letters on the
// silver-to-white panel would read as disabled commands; the relief's white
// highlight keeps the silver look.
LabelButton* labelButton(const QString& text, QWidget* parent, const char* name, QRect geometry,
                         QColor hover = Qt::blue)
{
    // The caption keeps the font's point size but is drawn in bold. The hover colour defaults to
    // blue; the "X" passes red.
    auto* label = named(new LabelButton(text, parent, hover, LabelButton::Relief::Raised), name);
    label->setFont(boldFont(label->font(), label->font().pointSize()));
    label->setGeometry(geometry);
    return label;
}

// The three list commands are 17 by 17 squares with no text. Their hint therefore serves as both
// tooltip and accessible name, the only words a user or screen reader gets for them.
ImageButton* imageButton(QWidget* parent, const char* name, QPoint at, const QString& hint)
{
    auto* button = named(new ImageButton(parent), name);
    button->setGeometry(at.x(), at.y(), 17, 17);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

} // namespace

void TfmControl::setupControls()
{
    // No caption and no buttons in the title bar; a fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    // With CustomizeWindowHint and only the title hint, the title bar shows no close, minimise or
    // maximise buttons. The "X" label is the window's way out.
    setWindowTitle(QString());
    // Laid out for an 8-point sans-serif font, as the main window is.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    setFixedSize(clientWidth, clientHeight);

    // The gradient panel fills the whole client area and is the parent of every visible control.
    // Its coordinates are therefore the window's own.
    RzPanel1 = named(new GradientPanel(this, Qt::Horizontal), "RzPanel1");
    RzPanel1->setGeometry(0, 0, clientWidth, clientHeight);

    RzURLLabel2 = named(new UrlLabel(QStringLiteral("Support"), RzPanel1, context_.shell), "RzURLLabel2");
    RzURLLabel2->setGeometry(10, 5, 50, 16);
    RzURLLabel2->setToolTip(QStringLiteral("Click here for support"));
    // Both link labels open local HTML pages under the program's data folder, not web addresses.
    RzURLLabel2->target = QDir(context_.paths.data).absoluteFilePath(QStringLiteral("support.html"));
    RzURLLabel4 = named(new UrlLabel(QStringLiteral("Tutorial"), RzPanel1, context_.shell), "RzURLLabel4");
    RzURLLabel4->setGeometry(66, 5, 56, 16);
    RzURLLabel4->setToolTip(QStringLiteral("Click here for support"));
    RzURLLabel4->target = QDir(context_.paths.data).absoluteFilePath(QStringLiteral("tutorial-monitor.html"));

    // The 28 pixel wide "X" sits at the top right corner, 648 + 28 = 676 of the 680 pixels. It
    // turns red under the pointer and has its font raised to 16 points.
    RzLabel4 = labelButton(QStringLiteral("X"), RzPanel1, "RzLabel4", {648, 0, 28, 30}, Qt::red);
    QFont large = RzLabel4->font();
    large.setPointSize(16);
    RzLabel4->setFont(large);
    RzLabel4->setAlignment(Qt::AlignCenter);

    // The watch list and its commands.
    clURLs = named(new CheckList(RzPanel1), "clURLs");
    clURLs->setGeometry(10, 26, 300, 174);
    clURLs->setToolTip(QStringLiteral("Search only checked items"));
    clURLs->setAccessibleName(QStringLiteral("Search only checked items"));

    // The three square buttons share the row at y = 208. Each caption starts 21 pixels to the
    // right of its square (10 → 31, 100 → 121, 190 → 211).
    squashCheckAll = imageButton(RzPanel1, "squashCheckAll", {10, 208}, QStringLiteral("Check all URLs"));
    RzLabel9 = caption(QStringLiteral("Check All"), RzPanel1, "RzLabel9", {31, 208, 62, 17});
    squashUncheckAll = imageButton(RzPanel1, "squashUncheckAll", {100, 208}, QStringLiteral("Uncheck all URLs"));
    RzLabel10 = caption(QStringLiteral("Uncheck"), RzPanel1, "RzLabel10", {121, 208, 62, 17});
    squashDeleteSelected =
        imageButton(RzPanel1, "squashDeleteSelected", {190, 208}, QStringLiteral("Delete a URL permanently"));
    RzLabel11 = caption(QStringLiteral("Delete Selected"), RzPanel1, "RzLabel11", {211, 208, 100, 17});

    fldNewURL = named(new LineEdit(QString(), RzPanel1), "fldNewURL");
    fldNewURL->setGeometry(10, 236, 206, 22);
    fldNewURL->setToolTip(QStringLiteral("Enter a new URL here then click Add..."));
    fldNewURL->setAccessibleName(QStringLiteral("Enter a new URL here then click Add..."));
    // Clicking this caption adds the typed address. Enter in the field does the same through
    // connectControls.
    RzLabel2 = labelButton(QStringLiteral("Add New URL"), RzPanel1, "RzLabel2", {222, 238, 92, 18});

    // The search words.
    RzLabel8 = caption(QStringLiteral("Search words"), RzPanel1, "RzLabel8", {326, 8, 153, 16});
    memImportant = named(new Memo(RzPanel1), "memImportant");
    memImportant->setGeometry(326, 26, 153, 174);
    memImportant->setToolTip(QStringLiteral("Type your search words or phrases on separate lines"));
    memImportant->setAccessibleName(QStringLiteral("Type your search words or phrases on separate lines"));
    // The buddy links the caption to the memo for focus and accessibility.
    RzLabel8->setBuddy(memImportant);

    // The interval and the commands.
    RzLabel1 = caption(QStringLiteral("Check Every:"), RzPanel1, "RzLabel1", {494, 30, 76, 18});
    // The box is held as an IntervalBox here because onPick is a member of that class, not of the
    // member's type. The handler is attached before the items are added.
    auto* intervals = named(new IntervalBox(RzPanel1), "cbTimeIntervals");
    // Only a pick from the list sets the interval.
    intervals->onPick = [this] { btnSetTimeIntervalClick(cbTimeIntervals); };
    cbTimeIntervals = intervals;
    // Twelve of the fourteen intervals are visible at once, so the drop-down scrolls for the last
    // two.
    cbTimeIntervals->setMaxVisibleItems(12);
    cbTimeIntervals->addItems({QStringLiteral("1 min"), QStringLiteral("5 min"), QStringLiteral("10 min"),
                               QStringLiteral("15 min"), QStringLiteral("30 min"), QStringLiteral("45 min"),
                               QStringLiteral("60 min"), QStringLiteral("2 hrs"), QStringLiteral("3 hrs"),
                               QStringLiteral("4 hrs"), QStringLiteral("6 hrs"), QStringLiteral("8 hrs"),
                               QStringLiteral("12 hrs"), QStringLiteral("24 hrs")});
    // findText returns -1 for an absent text, which would leave no current item. "60 min" is the
    // seventh item, so index 6 is shown.
    cbTimeIntervals->setCurrentIndex(cbTimeIntervals->findText(QStringLiteral("60 min")));
    cbTimeIntervals->setGeometry(574, 28, 96, 22);
    cbTimeIntervals->setAccessibleName(QStringLiteral("Check Every:"));
    RzLabel1->setBuddy(cbTimeIntervals);

    RzLabel5 = labelButton(QStringLiteral("Check for changes"), RzPanel1, "RzLabel5", {494, 72, 150, 20});
    RzLabel6 = labelButton(QStringLiteral("Check automatically"), RzPanel1, "RzLabel6", {494, 102, 150, 20});
    // The green circle sits just right of "Check automatically" (494 + 150 = 644 < 650). It stays
    // hidden until automatic checking starts, and a press on it hides it again and stops the
    // timer.
    AutoIdiot = named(new CircleShape(RzPanel1), "AutoIdiot");
    AutoIdiot->setGeometry(650, 103, 17, 17);
    AutoIdiot->setAccessibleName(QStringLiteral("AutoIdiot"));
    AutoIdiot->hide();
    RzLabel7 = labelButton(QStringLiteral("Show Browser"), RzPanel1, "RzLabel7", {494, 132, 150, 20});

    RzGroupBox1 = named(new QGroupBox(QStringLiteral("Preferences"), RzPanel1), "RzGroupBox1");
    RzGroupBox1->setGeometry(326, 206, 344, 92);
    cbShowWeb = named(new CheckBox(QStringLiteral("Take me to the site if there is a change"), RzGroupBox1),
                      "cbShowWeb");
    cbShowWeb->setGeometry(10, 20, 326, 20);
    cbShowImportantOnly = named(
        new CheckBox(QStringLiteral("Take me to the site if there is a point of interest"), RzGroupBox1),
        "cbShowImportantOnly");
    cbShowImportantOnly->setGeometry(10, 43, 326, 20);
    cbGrabChanges = named(new CheckBox(QStringLiteral("Grab Changes"), RzGroupBox1), "cbGrabChanges");
    // Both grab and notify preferences start checked; the two go-to-site boxes start unchecked.
    cbGrabChanges->setChecked(true);
    cbGrabChanges->setGeometry(10, 66, 112, 20);
    cbNotifyChanges = named(new CheckBox(QStringLiteral("Notify me of changes"), RzGroupBox1), "cbNotifyChanges");
    cbNotifyChanges->setChecked(true);
    cbNotifyChanges->setGeometry(130, 66, 206, 20);
    // The preferences' frame is full: the box stands in the free space
    // below the commands, clear of every described control.
    cbCompareWholeText =
        named(new CheckBox(QStringLiteral("Count any change of the text"), RzPanel1), "cbCompareWholeText");
    // The box's parent is the panel, not the group box. It sits below "Show Browser", which ends
    // at y = 152.
    cbCompareWholeText->setGeometry(494, 172, 180, 20);

    // How the last cycle went, in the free corner below the address field:
    // two lines at most, so that nothing described moves or is covered.
    lblCheckSummary = caption(QString(), RzPanel1, "lblCheckSummary", {10, 264, 306, 34});
    // Wrapped and top-aligned in 34 pixels, the summary that endCycle sets fits two 8-point lines.
    // Its tooltip carries any status problem.
    lblCheckSummary->setWordWrap(true);
    lblCheckSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCheckSummary->setAccessibleName(QStringLiteral("Last check"));

    // Internal state, never shown.
    memCheckTimes = named(new Memo(this), "memCheckTimes");
    memCheckTimes->setAccessibleName(QStringLiteral("Times Checked"));
    memCheckTimes->hide();
    Label1 = caption(QStringLiteral("Times Checked"), this, "Label1", {0, 0, 90, 16});
    Label1->hide();
    memWebChanges = named(new Memo(this), "memWebChanges");
    memWebChanges->setAccessibleName(QStringLiteral("memWebChanges"));
    // memWebChangesChange hands this first, empty line to the pick list together with every later
    // line.
    memWebChanges->setPlainText(QStringLiteral("\n")); // one empty line
    // It grows by a line per saved page for the whole run; nobody undoes it.
    memWebChanges->setUndoRedoEnabled(false);
    memWebChanges->hide();
    fldSoFar = named(new LineEdit(QStringLiteral("fldSoFar"), this), "fldSoFar");
    fldSoFar->hide();
    // The field starts with its own name as text, which is not a number. startCheckingTimer reads
    // that as "no interval picked yet" and takes the box's current interval instead.
    fldMilliseconds = named(new LineEdit(QStringLiteral("fldMilliseconds"), this), "fldMilliseconds");
    fldMilliseconds->hide();
}

void TfmControl::connectControls()
{
    // Each control's handler is called with the control itself as Sender. The pointers are read
    // now, so this must run after setupControls has created them.
    clURLs->onDblClick = [this] { clURLsDblClick(clURLs); };
    squashCheckAll->onClick = [this] { squashCheckAllClick(squashCheckAll); };
    squashCheckAll->onMouseEnter = [this] { squashCheckAllMouseEnter(squashCheckAll); };
    squashCheckAll->onMouseLeave = [this] { squashCheckAllMouseLeave(squashCheckAll); };
    squashUncheckAll->onClick = [this] { squashUncheckAllClick(squashUncheckAll); };
    squashUncheckAll->onMouseEnter = [this] { squashUncheckAllMouseEnter(squashUncheckAll); };
    squashUncheckAll->onMouseLeave = [this] { squashUncheckAllMouseLeave(squashUncheckAll); };
    squashDeleteSelected->onClick = [this] { squashDeleteSelectedClick(squashDeleteSelected); };
    squashDeleteSelected->onMouseEnter = [this] { squashDeleteSelectedMouseEnter(squashDeleteSelected); };
    squashDeleteSelected->onMouseLeave = [this] { squashDeleteSelectedMouseLeave(squashDeleteSelected); };

    // Enter in the field adds the address; other keys type as usual.
    connect(fldNewURL, &QLineEdit::returnPressed, this,
            guarded([this] { fldNewURLKeyPress(fldNewURL, QChar(13)); }));
    RzLabel2->onClick = [this] { btnEnterNewURLClick(RzLabel2); };

    cbShowWeb->onClick = [this] { cbShowWebClick(cbShowWeb); };
    cbShowImportantOnly->onClick = [this] { cbShowImportantOnlyClick(cbShowImportantOnly); };

    RzLabel5->onClick = [this] { RzLabel5Click(RzLabel5); };
    // "Check automatically" runs a cycle at once and then starts the timer.
    RzLabel6->onClick = [this] { btnContinuousProcessClick(RzLabel6); };
    AutoIdiot->onMouseDown = [this] { AutoIdiotMouseDown(AutoIdiot); };
    RzLabel7->onClick = [this] { RzLabel7Click(RzLabel7); };
    RzLabel4->onClick = [this] { RzLabel4Click(RzLabel4); };

    memWebChanges->onChange = [this] { memWebChangesChange(memWebChanges); };
    // Each tick goes through tmTimer, which skips the tick while a message box waits or a grab or
    // cycle runs.
    tm.onTimer = [this] { tmTimer(&tm); };
}

} // namespace corvane
