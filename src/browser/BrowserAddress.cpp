#include "browser/BrowserU.h"

#include "browser/BrowserControls.h"
#include "frame/AppContext.h"
#include "frame/Controls.h"
#include "frame/Text.h"
#include "platform/Dialogs.h"
#include "platform/WebBrowser.h"

#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QUrl>

namespace corvane {

void TfmBrowser::lblBackClick(QObject* Sender)
{
    btnBackClick(Sender);
    lblForward->show();
}

void TfmBrowser::lblForwardClick(QObject* Sender)
{
    btnForwardClick(Sender);
}

void TfmBrowser::btnBackClick(QObject*)
{
    Browser->GoBack();
}

void TfmBrowser::btnForwardClick(QObject*)
{
    Browser->GoForward();
}

// An empty entry, or one that is only a blank, opens nothing.
void TfmBrowser::fldMRUClick(QObject* Sender)
{
    const QString chosen = fldMRU->currentText();
    if (chosen > QStringLiteral(" ")) {
        fldURL->setTextByCode(chosen);
        lblGoWebClick(Sender);
    }
}

void TfmBrowser::lbURLClick(QObject* Sender)
{
    pnlRegBrowse->hide();
    fldURL->setTextByCode(lbURL->currentText());
    lblGoWebClick(Sender);
    tURL.open();
    lblGoWeb->show();
    btnRefNarrowClick(Sender);
    if (!cbLong->isChecked())
        pnlRegBrowse->show();
}

// Called once for every completed navigation of the page and its frames.
void TfmBrowser::BrowserNavigateComplete2(QObject*, const QString& URL)
{
    // The page the browser shows, not a frame inside it, is what a grab
    // would fetch.
    const QUrl shown(Browser->LocationURL());
    reached_ = shown.isLocalFile() ? Reached::LocalFile : Reached::WebPage;
    if (fldMRU->count() > 0) {
        lblBack->show();
        lblHome->show();
        lblGoWeb->show();
        lblMRU->show();
        fldMRU->show();
        fldURL->setFocus();
        if (fldURL->text().isEmpty())
            pnlRegBrowse->hide();
        // A stored page is never offered for a grab: the grab would fetch its
        // local path over HTTP.
        if (showsStoredPage()) {
            lblRightGrab->hide();
            lblTopGrab->hide();
        } else if (grabInRightStrip(900)) {
            lblRightGrab->show();
        } else {
            lblTopGrab->show();
        }
    }
    fldMRU->addItem(URL);
    if (tURL.recordCount() > 0)
        lbURL->show();
    lblMainBrowser->target = fldURL->text();
}

QString TfmBrowser::BrowserChooseDownloadFile(const QString& suggestedName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return context_.dialogs.askSaveFile(QDir(folder).absoluteFilePath(suggestedName));
}

void TfmBrowser::BrowserDownloadFailed(const QString& file, const QString& reason)
{
    context_.dialogs.showMessage(QStringLiteral("The file %1 was not saved: %2").arg(file, reason));
}

// Kept addresses are stored in lower case, once each; a stored page's path
// is never kept in the table, though this run remembers it.
void TfmBrowser::lblKeepClick(QObject*)
{
    if (fldURL->text().isEmpty())
        return;
    const QString address = lowerAscii(fldURL->text());
    memWebAddresses->appendLine(address);
    const std::string key = address.toStdString();
    if (!tURL.findKey(key) && !address.contains(QStringLiteral("clipdoc"))) {
        tURL.insert();
        tURL.setField(QStringLiteral("url"), key);
        tURL.post();
    }
}

void TfmBrowser::RzLabel1Click(QObject*)
{
    if (!fldURL->text().isEmpty())
        lblMainBrowser->open();
}

void TfmBrowser::RzBackground4Click(QObject*)
{
    lblMainBrowser->open();
}

void TfmBrowser::pnlBrowseEnter(QObject*)
{
    tURL.open();
}

QStringList TfmBrowser::keptAddresses()
{
    QStringList addresses;
    tURL.open();
    for (tURL.first(); !tURL.eof(); tURL.next())
        addresses << QString::fromStdString(tURL.fieldString(QStringLiteral("url")));
    return addresses;
}

} // namespace corvane
