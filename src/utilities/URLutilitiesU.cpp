#include "utilities/URLutilitiesU.h"

#include "browser/BrowserU.h"
#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "platform/Error.h"
#include "platform/Guard.h"

#include <QCloseEvent>
#include <QDir>
#include <QSaveFile>

namespace corvane {

TfmURLUtilities::TfmURLUtilities(AppContext& context)
    : Form(context),
      // The file keeps its historical name, so that settings of an existing
      // installation can be read; being a bare name it lives in the settings folder.
      fs1(QStringLiteral("%systemroot%xx123p.ini"), context.paths.settings),
      state_(fs1, QStringLiteral("TfmURLUtilities"))
{
    setObjectName(QStringLiteral("fmURLUtilities"));
    setupControls();
    state_.addText(QStringLiteral("fldCorvaneLoc.Text"), [this] { return fldCorvaneLoc->text(); },
                   [this](const QString& t) { fldCorvaneLoc->setTextByCode(t); });
    state_.addChecked(QStringLiteral("cbSendToSablenote.Checked"), [this] { return cbSendToSablenote->isChecked(); },
                      [this](bool c) { cbSendToSablenote->setCheckedByCode(c); });
    state_.restore();
}

TfmURLUtilities::~TfmURLUtilities()
{
    if (discardSettings_)
        return;
    try {
        state_.saveIfUnsaved();
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TfmURLUtilities::setupControls()
{
    setWindowTitle(QStringLiteral("Corvane"));
    resize(688, 410);

    fldCorvaneLoc = new LineEdit(QString(), this);
    fldCorvaneLoc->setObjectName(QStringLiteral("fldCorvaneLoc"));
    fldCorvaneLoc->setGeometry(360, 60, 300, 24);
    fldCorvaneLoc->hide();

    cbSendToSablenote = new CheckBox(QStringLiteral("Send to Sablenote"), this);
    cbSendToSablenote->setObjectName(QStringLiteral("cbSendToSablenote"));
    cbSendToSablenote->setGeometry(360, 30, 200, 20);
    cbSendToSablenote->hide();
    cbSendToSablenote->onClick = [this] { cbSendToSablenoteClick(cbSendToSablenote); };
}

QString TfmURLUtilities::markerPath() const
{
    return QDir(context_.paths.markerFolder).filePath(QStringLiteral("xxURLS.txt"));
}

void TfmURLUtilities::cbSendToSablenoteClick(QObject*)
{
    const QString dir = QDir::currentPath();
    fldCorvaneLoc->setTextByCode(dir);
    QSaveFile marker(markerPath());
    if (!marker.open(QIODevice::WriteOnly) || marker.write(QFile::encodeName(dir)) < 0 || !marker.commit())
        throw CorvaneError(QStringLiteral("Cannot create file %1").arg(markerPath()));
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
