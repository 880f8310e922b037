#include "capture/ScrapmillU.h"

#include "browser/BrowserU.h"
#include "capture/PageFile.h"
#include "capture/SMUtils.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Cataloguing.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Repository.h"
#include "frame/TableOps.h"
#include "frame/Tables.h"
#include "monitor/SMControlU.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/HttpClient.h"

#include <QDir>
#include <QPushButton>

#include <climits>

namespace corvane {

namespace {

// Memo1 shows at most this much of the working text: a whole page of many
// megabytes would make the window unusable, and the capture never reads the
// control back.
constexpr std::size_t ShownTextBytes = 256 * 1024;

// The page-source marker of an answer that is an error notice, not the page.
constexpr std::string_view BrowserMessage = "your browser sent a message";

std::vector<std::string> ToBytes(const QStringList& lines)
{
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines)
        bytes.push_back(line.toStdString());
    return bytes;
}

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

TfmScrapmill::TfmScrapmill(AppContext& context)
    : Form(context),
      tFollow(tables::followClips()),
      tClips(tables::clips()),
      tSnapShots(tables::snapShots()),
      smStore(context.paths.settings + QStringLiteral("/xxclipid.ini"), context.paths.settings),
      state_(smStore, QStringLiteral("TfmScrapmill"))
{
    setObjectName(QStringLiteral("fmScrapmill"));
    // The counter is written at every capture (keepClipID); a value lost to
    // a power cut only leaves it behind, which the next save passes over.
    smStore.setDurable(false);
    setupControls();
    state_.addText(QStringLiteral("fldClipID.Text"), [this] { return fldClipID->text(); },
                   [this](const QString& t) { fldClipID->setTextByCode(t); });
    restoring_ = true;
    state_.restore();
    restoring_ = false;
}

TfmScrapmill::~TfmScrapmill()
{
    state_.saveAtDestruction();
}

void TfmScrapmill::setupControls()
{
    setWindowTitle(QStringLiteral("fmScrapmill"));
    resize(640, 420);

    fldURL = new LineEdit(QStringLiteral("http://www.npr.org/"), this);
    fldURL->setObjectName(QStringLiteral("fldURL"));
    fldURL->setAccessibleName(QStringLiteral("fldURL"));
    fldURL->setGeometry(8, 8, 400, 24);

    Memo1 = new Memo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 40, 400, 372);
    Memo1->setReadOnly(true);
    setWorkingText("Memo1");

    memImportant = new Memo(this);
    memImportant->setObjectName(QStringLiteral("memImportant"));
    memImportant->setAccessibleName(QStringLiteral("memImportant"));
    memImportant->setGeometry(416, 8, 209, 100);

    cbImportant = new CheckBox(QStringLiteral("cbImportant"), this);
    cbImportant->setObjectName(QStringLiteral("cbImportant"));
    cbImportant->setGeometry(416, 114, 100, 20);

    cbChanged = new CheckBox(QStringLiteral("cbChanged"), this);
    cbChanged->setObjectName(QStringLiteral("cbChanged"));
    cbChanged->setGeometry(524, 114, 100, 20);

    fldWorkDir = new LineEdit(QStringLiteral("ClipDocs"), this);
    fldWorkDir->setObjectName(QStringLiteral("fldWorkDir"));
    fldWorkDir->setAccessibleName(QStringLiteral("fldWorkDir"));
    fldWorkDir->setGeometry(416, 140, 100, 24);

    fldClipID = new LineEdit(QStringLiteral("0"), this);
    fldClipID->setObjectName(QStringLiteral("fldClipID"));
    fldClipID->setAccessibleName(QStringLiteral("fldClipID"));
    fldClipID->setGeometry(524, 140, 100, 24);
    fldClipID->onChange = [this] { fldClipIDChange(fldClipID); };

    btnProcessClip = addButton(QStringLiteral("btnProcessClip"), 176, &TfmScrapmill::btnProcessClipClick);
    btnSquash = addButton(QStringLiteral("btnSquash"), 206, &TfmScrapmill::btnSquashClick);
    btnFindImportant = addButton(QStringLiteral("btnFindImportant"), 236, &TfmScrapmill::btnFindImportantClick);
    btnCheckWorkFile = addButton(QStringLiteral("btnCheckWorkFile"), 266, &TfmScrapmill::btnCheckWorkFileClick);
    btnSaveHTM = addButton(QStringLiteral("btnSaveHTM"), 296, &TfmScrapmill::btnSaveHTMClick);
    btnGoURL = addButton(QStringLiteral("btnGoURL"), 326, &TfmScrapmill::btnGoURLClick);
}

QPushButton* TfmScrapmill::addButton(const QString& name, int top, void (TfmScrapmill::*handler)(QObject*))
{
    auto* button = new QPushButton(name, this);
    button->setObjectName(name);
    button->setGeometry(416, top, 209, 26);
    // Every button works on the state the captures share: a click while a
    // capture, grab or cycle runs is refused.
    connect(button, &QPushButton::clicked, this, guarded([this, button, handler] {
                const Busy::Run run = context_.busy->start();
                if (run)
                    (this->*handler)(button);
            }));
    return button;
}

void TfmScrapmill::setWorkingText(std::string text)
{
    workingText_ = std::move(text);
    if (isVisible())
        showWorkingText();
}

void TfmScrapmill::showWorkingText()
{
    Memo1->setPlainText(QString::fromUtf8(workingText_.data(),
                                          static_cast<qsizetype>(std::min(workingText_.size(), ShownTextBytes))));
}

void TfmScrapmill::showEvent(QShowEvent* event)
{
    showWorkingText();
    Form::showEvent(event);
}

void TfmScrapmill::fldClipIDChange(QObject*)
{
    fmControl->fldSoFar->setTextByCode(fldClipID->text());
    keepClipID();
}

// The counter goes to its settings file as it changes, not only at an
// orderly end: after a crash it would otherwise start far behind the pages
// already kept. A write that fails stops no capture; the save at the
// program's end tries again and reports it.
void TfmScrapmill::keepClipID()
{
    if (restoring_)
        return;
    if (inCycle_) {
        clipIDUnkept_ = true;
        return;
    }
    try {
        state_.save();
    } catch (const CorvaneError&) {
    }
}

int TfmScrapmill::advanceClipID()
{
    bool ok = false;
    const int value = fldClipID->text().trimmed().toInt(&ok);
    if (!ok)
        throw CorvaneError(QStringLiteral("'%1' is not a valid page counter (a whole number)").arg(fldClipID->text()));
    return setClipID(static_cast<long long>(value) + 1);
}

int TfmScrapmill::setClipID(long long value)
{
    if (value > INT_MAX)
        throw CorvaneError(QStringLiteral("The page counter %1 cannot grow any further").arg(INT_MAX));
    fldClipID->setTextByCode(QString::number(value));
    return static_cast<int>(value);
}

TfmScrapmill::CycleScope::CycleScope(TfmScrapmill& window) : window_(window)
{
    window_.inCycle_ = true;
}

TfmScrapmill::CycleScope::~CycleScope()
{
    window_.inCycle_ = false;
    window_.takenNames_.reset();
    if (window_.clipIDUnkept_) {
        window_.clipIDUnkept_ = false;
        window_.keepClipID();
    }
}

std::string TfmScrapmill::fetch(const QString& address)
{
    if (!context_.http)
        throw CorvaneError(QStringLiteral("Could not fetch %1: no HTTP client is available.").arg(address));
    return context_.http->get(address);
}

void TfmScrapmill::btnCheckWorkFileClick(QObject*)
{
    const QString folder = QDir::currentPath();
    for (Table* table : {&tFollow, &tClips}) {
        // They stay open between captures; the folder never changes in a run.
        if (table->folder() != folder) {
            table->close();
            table->setFolder(folder);
        }
    }
    PageFolder = folder + QLatin1Char('/') + fldWorkDir->text();
    // One level, unchecked: a folder that cannot be made shows as the page
    // file's error when the page is saved.
    QDir().mkdir(PageFolder);
}

void TfmScrapmill::btnProcessClipClick(QObject* Sender)
{
    lastCapture_ = {};
    advanceClipID();
    cbChanged->setCheckedByCode(false);
    cbImportant->setCheckedByCode(false);
    setWorkingText({});

    const QString address = fldURL->text();
    // The page saved is the page compared: one fetch per capture.
    struct Forget {
        std::optional<std::string>& source;
        ~Forget() { source.reset(); }
    } forget{fetchedSource_};
    fetchedSource_ = fetch(address);
    const std::string& source = *fetchedSource_;
    if (LowerAscii(source).find(BrowserMessage) != std::string::npos) {
        lastCapture_.notValid = true;
        context_.dialogs.showMessage(QStringLiteral("URL is currently not valid"));
        return;
    }
    setWorkingText(HtmlToText(source));
    btnSquashClick(Sender);
    const std::string text = workingText_;

    // The change rule: a new address, a grab, or a text of another length
    // (or any other text, when the monitor compares the whole text).
    const std::string url = address.toStdString();
    const bool grabbing = fmBrowser->cbPageGrab->isChecked();
    const bool wholeText = fmControl->cbCompareWholeText->isChecked();
    const bool changed = StorePageText(tFollow, url, text, [&](const std::string& old) {
        return grabbing || TextCountsAsChanged(old, text, wholeText);
    });
    if (changed) {
        btnFindImportantClick(Sender);
        cbChanged->setCheckedByCode(true);
        lastCapture_.changed = true;
        lastCapture_.foundWords = TrimBlanks(FoundWords);
        btnSaveHTMClick(Sender);
    }

    if (cbChanged->isChecked()
        && (fmControl->cbShowWeb->isChecked()
            || (fmControl->cbShowImportantOnly->isChecked() && cbImportant->isChecked())))
        btnGoURLClick(Sender);
}

void TfmScrapmill::btnSquashClick(QObject*)
{
    setWorkingText(SquashText(workingText_));
}

void TfmScrapmill::btnFindImportantClick(QObject*)
{
    // The search words are the lines as typed, not as the control wraps them.
    const ImportantWords found = FindImportantWords(workingText_, ToBytes(memImportant->lines()));
    FoundWords = found.foundWords;
    cbImportant->setCheckedByCode(found.found);
}

void TfmScrapmill::btnSaveHTMClick(QObject*)
{
    if (!fmControl->cbGrabChanges->isChecked())
        return;
    // Before btnCheckWorkFileClick (this window's own buttons may be pressed
    // in any order) there is no page folder, and the page would be written
    // into the root folder.
    if (PageFolder.isEmpty())
        throw CorvaneError(QStringLiteral("There is no page folder yet: press btnCheckWorkFile before saving a page"));
    const QString address = fldURL->text();
    const std::string url = address.toStdString();
    // Within a capture, the body it compared; run on its own (the button of
    // this window), a fetch of its own.
    setWorkingText((fetchedSource_ ? *fetchedSource_ : fetch(address)) + "\r\n");

    const int id = pageNumberFor(url);
    const std::string fileName = PageFileName(url, id);
    WritePageFile(PageFolder, fileName, workingText_);
    if (takenNames_)
        takenNames_->add(fileName);
    const QString filePath = PageFolder + QLatin1Char('/') + QString::fromStdString(fileName);

    const QDateTime now = context_.clock.now();
    // Never fails the save: a page the catalog missed is catalogued at the next start.
    if (context_.cataloguing)
        context_.cataloguing->pageSaved(QString::fromStdString(fileName), address, now, workingText_);
    const std::string foundWords = TrimBlanks(FoundWords);
    const std::string entry = SnapshotEntry(fileName, context_.clock.longTimeText(now.time()).toStdString(),
                                            context_.clock.shortDateText(now.date()).toStdString(), foundWords,
                                            TagWords);
    // The change list and the pick list show the whole entry; only the
    // stored one is cut to the table's 240 bytes.
    lastCapture_.pageFile = fileName;
    lastCapture_.entry = entry;
    fmControl->memWebChanges->appendLineByCode(QString::fromStdString(entry));

    StoreSnapshotEntry(tSnapShots, entry);
    AddIfAbsent(tClips, url,
                {{QStringLiteral("url"), QByteArray::fromStdString(url)},
                 {QStringLiteral("id"), id},
                 {QStringLiteral("date"), now.date()},
                 {QStringLiteral("time"), now.time()},
                 {QStringLiteral("clipfile"), filePath.toUtf8()}});
}

int TfmScrapmill::pageNumberFor(const std::string& url)
{
    const int id = advanceClipID();
    const QString archive = QDir::currentPath() + QStringLiteral("/snaparchives.zip");
    std::unique_ptr<TakenPageNames> once;
    TakenPageNames* taken = takenNames_.get();
    if (!taken) {
        (inCycle_ ? takenNames_ : once) = std::make_unique<TakenPageNames>(PageFolder, archive);
        taken = inCycle_ ? takenNames_.get() : once.get();
    }
    const long long free = taken->firstFree(PageName(url), id);
    return free == id ? id : setClipID(free);
}

void TfmScrapmill::btnGoURLClick(QObject* Sender)
{
    fmBrowser->fldURL->setTextByCode(fldURL->text());
    fmBrowser->showAndActivate();
    fmBrowser->lblGoWebClick(Sender);
}

} // namespace corvane
