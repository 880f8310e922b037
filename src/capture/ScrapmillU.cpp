#include "capture/ScrapmillU.h"

#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "monitor/SMControlU.h"
#include "platform/Guard.h"

#include <QLabel>

namespace corvane {

TfmScrapmill::TfmScrapmill(AppContext& context)
    : Form(context),
      tFollow(tables::followClips()),
      tClips(tables::clips()),
      tSnapShots(tables::snapShots()),
      smStore(context.paths.settings + QStringLiteral("/xxclipid.ini"), context.paths.settings),
      state_(smStore, QStringLiteral("TfmScrapmill"))
{
    setObjectName(QStringLiteral("fmScrapmill"));
    setupControls();
    state_.addText(QStringLiteral("fldClipID.Text"), [this] { return fldClipID->text(); },
                   [this](const QString& t) { fldClipID->setTextByCode(t); });
    state_.restore();
}

TfmScrapmill::~TfmScrapmill()
{
    if (discardSettings_)
        return;
    try {
        state_.saveIfUnsaved();
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TfmScrapmill::setupControls()
{
    setWindowTitle(QStringLiteral("fmScrapmill"));
    resize(640, 420);

    fldURL = new LineEdit(QStringLiteral("http://www.npr.org/"), this);
    fldURL->setObjectName(QStringLiteral("fldURL"));
    fldURL->setGeometry(8, 8, 500, 24);

    Memo1 = new Memo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 40, 400, 300);

    memImportant = new Memo(this);
    memImportant->setObjectName(QStringLiteral("memImportant"));
    memImportant->setGeometry(416, 40, 200, 120);

    cbImportant = new CheckBox(QStringLiteral("cbImportant"), this);
    cbImportant->setObjectName(QStringLiteral("cbImportant"));
    cbImportant->setGeometry(416, 170, 200, 20);

    cbChanged = new CheckBox(QStringLiteral("cbChanged"), this);
    cbChanged->setObjectName(QStringLiteral("cbChanged"));
    cbChanged->setGeometry(416, 194, 200, 20);

    fldWorkDir = new LineEdit(QStringLiteral("ClipDocs"), this);
    fldWorkDir->setObjectName(QStringLiteral("fldWorkDir"));
    fldWorkDir->setGeometry(416, 220, 200, 24);

    fldClipID = new LineEdit(QStringLiteral("0"), this);
    fldClipID->setObjectName(QStringLiteral("fldClipID"));
    fldClipID->setGeometry(416, 250, 200, 24);
    fldClipID->onChange = [this] { fldClipIDChange(fldClipID); };
}

void TfmScrapmill::fldClipIDChange(QObject*)
{
    fmControl->fldSoFar->setTextByCode(fldClipID->text());
}

void TfmScrapmill::btnCheckWorkFileClick(QObject*)
{
    // Preparing the page folder comes with the capture pipeline.
}

void TfmScrapmill::btnProcessClipClick(QObject*)
{
    // The capture itself comes with the capture pipeline.
}

} // namespace corvane
