#include "monitor/SMControlU.h"

#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "platform/Guard.h"

#include <QCloseEvent>
#include <QLabel>

namespace corvane {

TfmControl::TfmControl(AppContext& context)
    : Form(context),
      tURL(tables::url()),
      OvcIniFileStore1(context.paths.settings + QStringLiteral("/smtimeint.ini"), context.paths.settings),
      state_(OvcIniFileStore1, QStringLiteral("TfmControl"))
{
    setObjectName(QStringLiteral("fmControl"));
    setupControls();

    state_.addText(QStringLiteral("fldMilliseconds.Text"), [this] { return fldMilliseconds->text(); },
                   [this](const QString& t) { fldMilliseconds->setTextByCode(t); });
    state_.addLines(QStringLiteral("memImportant.Lines"), [this] { return memImportant->lines(); },
                    [this](const QStringList& l) { memImportant->setLinesByCode(l); });
    state_.addText(QStringLiteral("cbTimeIntervals.Text"), [this] { return cbTimeIntervals->currentText(); },
                   [this](const QString& t) { cbTimeIntervals->setTextByCode(t); });
    state_.addChecked(QStringLiteral("cbGrabChanges.Checked"), [this] { return cbGrabChanges->isChecked(); },
                      [this](bool c) { cbGrabChanges->setCheckedByCode(c); });
    state_.restore();
}

TfmControl::~TfmControl()
{
    if (discardSettings_)
        return;
    try {
        state_.saveIfUnsaved();
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TfmControl::setupControls()
{
    setWindowTitle(QStringLiteral("Corvane"));
    resize(680, 305);

    cbGrabChanges = new CheckBox(QStringLiteral("Grab Changes"), this);
    cbGrabChanges->setObjectName(QStringLiteral("cbGrabChanges"));
    cbGrabChanges->setChecked(true);
    cbGrabChanges->setGeometry(16, 200, 120, 20);

    cbShowWeb = new CheckBox(QStringLiteral("cbShowWeb"), this);
    cbShowWeb->setObjectName(QStringLiteral("cbShowWeb"));
    cbShowWeb->setGeometry(16, 224, 200, 20);

    cbShowImportantOnly = new CheckBox(QStringLiteral("cbShowImportantOnly"), this);
    cbShowImportantOnly->setObjectName(QStringLiteral("cbShowImportantOnly"));
    cbShowImportantOnly->setGeometry(16, 248, 200, 20);

    memWebChanges = new Memo(this);
    memWebChanges->setObjectName(QStringLiteral("memWebChanges"));
    memWebChanges->setAccessibleName(QStringLiteral("memWebChanges"));
    memWebChanges->setPlainText(QStringLiteral("\n")); // one empty line
    memWebChanges->hide();
    memWebChanges->onChange = [this] { memWebChangesChange(memWebChanges); };

    fldSoFar = new LineEdit(QStringLiteral("fldSoFar"), this);
    fldSoFar->setObjectName(QStringLiteral("fldSoFar"));
    fldSoFar->hide();

    fldMilliseconds = new LineEdit(QStringLiteral("fldMilliseconds"), this);
    fldMilliseconds->setObjectName(QStringLiteral("fldMilliseconds"));
    fldMilliseconds->hide();

    auto* RzLabel1 = new QLabel(QStringLiteral("Check Every:"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel1->setGeometry(240, 200, 80, 21);

    cbTimeIntervals = new ComboBox(this);
    cbTimeIntervals->setObjectName(QStringLiteral("cbTimeIntervals"));
    cbTimeIntervals->setEditable(true);
    cbTimeIntervals->setMaxVisibleItems(12);
    cbTimeIntervals->addItems({QStringLiteral("1 min"), QStringLiteral("5 min"), QStringLiteral("10 min"),
                               QStringLiteral("15 min"), QStringLiteral("30 min"), QStringLiteral("45 min"),
                               QStringLiteral("60 min"), QStringLiteral("2 hrs"), QStringLiteral("3 hrs"),
                               QStringLiteral("4 hrs"), QStringLiteral("6 hrs"), QStringLiteral("8 hrs"),
                               QStringLiteral("12 hrs"), QStringLiteral("24 hrs")});
    cbTimeIntervals->setCurrentText(QStringLiteral("60 min"));
    cbTimeIntervals->setAccessibleName(QStringLiteral("Check Every:"));
    cbTimeIntervals->setGeometry(324, 200, 90, 22);

    memImportant = new Memo(this);
    memImportant->setObjectName(QStringLiteral("memImportant"));
    memImportant->setAccessibleName(QStringLiteral("memImportant"));
    memImportant->setGeometry(440, 40, 153, 150);
}

void TfmControl::memWebChangesChange(QObject*)
{
    // The first, empty line goes along: the pick list shows it too.
    fmBrowser->lbPickList->setLines(memWebChanges->lines());
}

void TfmControl::closeEvent(QCloseEvent* event)
{
    // The window manager's close hides the monitor and brings back the main
    // window; only the main window's closing ends the program.
    event->ignore();
    hide();
    if (fmBrowser)
        fmBrowser->showAndActivate();
}

} // namespace corvane
