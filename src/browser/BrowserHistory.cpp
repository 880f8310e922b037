// The pick list, "Find" and "Show History": listing the stored pages, narrowing
// the list by words, and opening a stored page again, from the archive when it
// has left the page folder.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "utilities/ArchivingU.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace corvane {

namespace {

// The path of the page file called name in folder, found without regard to
// case (an exact match first): "Find" lower-cases the entries it keeps, and
// the page file keeps its name's own case. Empty when there is no such file.
QString findPageFile(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo(exact).isFile())
        return exact;
    if (name.contains(QLatin1Char('/')))
        return {};
    const QStringList candidates = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QString lowerName = lowerAscii(name);
    for (const QString& candidate : candidates) {
        if (lowerAscii(candidate) == lowerName)
            return folder + QLatin1Char('/') + candidate;
    }
    return {};
}

} // namespace

void TfmBrowser::setupHistory()
{
    connect(btnHistory, &QPushButton::clicked, this, guarded([this] { btnHistoryClick(btnHistory); }));
    lblLimit->onClick = [this] { btnCutListClick(lblLimit); };
    connect(fldSearch, &QLineEdit::returnPressed, this,
            guarded([this] { fldSearchKeyPress(fldSearch, QChar(13)); }));
    lbPickList->onDblClick = [this] { lbPickListDblClick(lbPickList); };
}

// "Find": narrows the pick list to the entries holding all of the words, or
// any of them, and opens it.
void TfmBrowser::btnCutListClick(QObject* Sender)
{
    if (rgAllAnyGroup->checkedId() == 2) {
        findPageText();
        btnRefWideClick(Sender);
        return;
    }
    const bool all = rgAllAnyGroup->checkedId() == 0;
    const QStringList words = SearchWords(fldSearch->text());
    const QStringList before = lbPickList->lines();
    const QStringList found = FindEntries(before, words, all);
    // A search that changes nothing leaves the list alone, selection included.
    if (found != before)
        lbPickList->setLines(found);
    btnRefWideClick(Sender);
}

void TfmBrowser::fldSearchKeyPress(QObject*, QChar Key)
{
    if (Key == QChar(13))
        btnCutListClick(lblLimit);
}

// "Show History": with the pick list closed, lists every stored page and
// opens it; with the list open, closes it.
void TfmBrowser::btnHistoryClick(QObject* Sender)
{
    pnlRegBrowse->hide();
    if (!lbPickList->isHidden()) {
        btnRefNarrowClick(Sender);
        if (fldURL->text().isEmpty()) {
            btnRefNarrowClick(Sender);
            pnlRegBrowse->show();
        }
        return;
    }
    lbPickList->clear();
    tSnapShots.open();
    tSnapShots.first();
    if (tSnapShots.eof()) {
        context_.dialogs.showMessage(QStringLiteral("There is no history to show"));
        return;
    }
    // Every entry in one query, in the table's order.
    QStringList entries;
    for (const QVariantList& row : tSnapShots.readAll({QStringLiteral("SnapShot")}))
        entries << QString::fromUtf8(row.front().toByteArray());
    lbPickList->setLines(entries);
    lbPickList->show();
    lbPickList->raise();
    btnManageRefsClick(Sender);
    lblLimit->show();
    fldSearch->show();
}

// Opens the stored page of the chosen entry in the browser, bringing its file
// back from the archive first when it has left the page folder.
void TfmBrowser::lbPickListDblClick(QObject* Sender)
{
    const QString name = EntryPageFile(lbPickList->selectedLine());
    const QString folder = StartDir + QStringLiteral("/ClipDocs");
    fldURL->setTextByCode(folder + QLatin1Char('/') + name);
    if (findPageFile(folder, name).isEmpty()) {
        fmArchiving->fldExtractTargetFile = name;
        fmArchiving->ExtractNamedFile(Sender);
    }
    const QString found = findPageFile(folder, name);
    if (!found.isEmpty()) {
        // The file's own name, which may differ in case from the entry's.
        fldURL->setTextByCode(found);
        lblGoWebClick(Sender);
    } else {
        context_.dialogs.showMessage(QStringLiteral("File no longer available, even in archive"));
    }
    btnGrabPageClick(Sender);
}

} // namespace corvane
