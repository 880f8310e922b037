// Stored pages in the browser: a page file opens as its complete copy when
// the grab made one, else with the address it was fetched from as the base of
// its relative addresses; and the grab's own part in it, the complete copy of
// the page the browser shows.

#include "browser/BrowserU.h"

#include "frame/AppContext.h"
#include "frame/Cataloguing.h"
#include "frame/CompleteCopy.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "frame/Text.h"
#include "frame/Busy.h"
#include "platform/Error.h"
#include "platform/WebBrowser.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace corvane {

// What a grab's complete copy has come to while the grab goes on.
struct TfmBrowser::PendingCopy {
    QString temporary;        // where the browser writes it, in the page folder
    bool finished = false;
    QString failure;          // why it was not written, once finished
    QEventLoop* waiter = nullptr;
};

namespace {

// The local file an address names, when it names one: a full path, or a
// file address as the browser reports it.
QString localFile(const QString& address)
{
    if (address.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QUrl(address).toLocalFile();
    return QFileInfo(address).isAbsolute() ? address : QString();
}

bool samePath(const QString& a, const QString& b)
{
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString TfmBrowser::pageFolder() const
{
    return StartDir + QStringLiteral("/ClipDocs");
}

void TfmBrowser::showAddress(const QString& address)
{
    const QString file = localFile(address);
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || !MaskMatches(QStringLiteral("*.htm"), info.fileName())
        || !samePath(info.absolutePath(), pageFolder())) {
        Browser->Navigate(address);
        return;
    }
    const QString copy = findPageFile(info.absolutePath(), CompleteCopyName(info.fileName()));
    Browser->ShowStoredPage(info.absoluteFilePath(), copy, copy.isEmpty() ? storedPageAddress(info.fileName()) : QString());
}

// The catalog knows the address of every page saved since it exists;
// Clips.DAT names the first page of each address, also from before.
QString TfmBrowser::storedPageAddress(const QString& fileName)
{
    if (context_.cataloguing) {
        try {
            if (const std::optional<PageRecord> record = context_.cataloguing->catalog().record(fileName);
                record && !record->address.isEmpty())
                return record->address;
        } catch (const CorvaneError&) {
            // A damaged catalog costs the page only its base address.
        }
    }
    try {
        Table clips(tables::clips());
        clips.setFolder(StartDir);
        if (Table::resolve(StartDir, clips.fileName()).isEmpty())
            return {};
        clips.open();
        const QString wanted = lowerAscii(fileName);
        for (clips.first(); !clips.eof(); clips.next()) {
            const QString path = QString::fromUtf8(clips.fieldString(QStringLiteral("clipfile")));
            if (lowerAscii(EntryBareName(path)) == wanted)
                return QString::fromUtf8(clips.fieldString(QStringLiteral("url")));
        }
    } catch (const CorvaneError&) {
    }
    return {};
}

// Begun before the capture fetches the page, so that the browser writes the
// copy while the page is fetched: the grab waits only for what is left.
void TfmBrowser::beginCompleteCopy(const QString& folder)
{
    dropCompleteCopy();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // What a grab cut short by a crash left: one program works in a folder,
    // and it grabs one page at a time, so no other grab is writing these.
    const QDir pages(folder);
    for (const QString& left : pages.entryList({QStringLiteral(".copy-*.part")}, QDir::Files | QDir::Hidden))
        QFile::remove(pages.filePath(left));
    auto copy = std::make_shared<PendingCopy>();
    // Hidden and named like no stored page, so that a copy never finished
    // is neither archived nor taken for a page.
    copy->temporary = folder + QStringLiteral("/.copy-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128));
    pendingCopy_ = copy;
    Browser->SavePage(copy->temporary, [copy](const QString& failure) {
        copy->finished = true;
        copy->failure = failure;
        if (copy->waiter)
            copy->waiter->quit();
    });
}

void TfmBrowser::dropCompleteCopy()
{
    const std::shared_ptr<PendingCopy> copy = std::exchange(pendingCopy_, nullptr);
    if (!copy)
        return;
    if (!copy->finished)
        Browser->CancelSavePage();
    QFile::remove(copy->temporary);
}

QString TfmBrowser::keepCompleteCopy(const QString& pageFile)
{
    const std::shared_ptr<PendingCopy> copy = pendingCopy_;
    if (!copy)
        return {};
    if (pageFile.isEmpty()) {
        // The capture saved no page: there is nothing to keep a copy of.
        dropCompleteCopy();
        return {};
    }
    if (!copy->finished) {
        QEventLoop loop;
        copy->waiter = &loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(completeCopyWaitMs);
        // A program closing meanwhile waits for the grab: it need not wait
        // for the copy too.
        QTimer closing;
        QObject::connect(&closing, &QTimer::timeout, &loop, [this, &loop] {
            if (context_.busy && context_.busy->isClosing())
                loop.quit();
        });
        closing.start(100);
        loop.exec();
        copy->waiter = nullptr;
    }
    if (!copy->finished) {
        dropCompleteCopy();
        return QStringLiteral("the browser had not written it after %1 seconds").arg(completeCopyWaitMs / 1000.0);
    }
    pendingCopy_.reset();
    const auto discard = [&copy](const QString& why) {
        QFile::remove(copy->temporary);
        return why;
    };
    if (!copy->failure.isEmpty())
        return discard(copy->failure);
    const QFileInfo written(copy->temporary);
    if (!written.isFile())
        return discard(QStringLiteral("the browser wrote no file"));
    // The archive brings back no file larger than a page may be.
    if (written.size() > ZipArchive::MaxEntrySize)
        return discard(QStringLiteral("it is larger than the %1 MB a stored file may be")
                           .arg(ZipArchive::MaxEntrySize / (1024 * 1024)));
    const QFileInfo page(pageFile);
    const QString target = page.absolutePath() + QLatin1Char('/') + CompleteCopyName(page.fileName());
    if (std::rename(QFile::encodeName(copy->temporary).constData(), QFile::encodeName(target).constData()) != 0)
        return discard(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace corvane
