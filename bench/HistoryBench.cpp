// The history at its largest: "Show History" filling the pick list with
// every entry, "Find" with two words (All and Any) over the full list, and
// the cost of storing one more entry with an empty history and with a full
// one, which must be the same: the entry's lookup goes through the index,
// and the table is not checked again at every opening.
//
//   corvane_history_bench [ENTRIES]     (default: 100000)

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "capture/ScrapmillU.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/TableOps.h"
#include "frame/Tables.h"
#include "frame/WindowSet.h"
#include "platform/Guard.h"
#include "platform/Table.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/FakeWebBrowser.h"
#include "support/TempRepository.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

const char* const Words[] = {"council", "budget", "harbour", "market", "weather", "festival", "library", "bridge"};
const char* const Names[] = {"nytimes", "Example", "bbc", "lemonde", "Heise", "arstechnica", "wikipedia", "gitlab"};

// An entry as a capture makes it, with found words or tag words.
std::string entry(int n)
{
    std::string text = std::string(Names[n % 8]) + "[" + std::to_string(2 * n + 2) + "].htm *"
                       + std::to_string(10 + n % 12) + ":" + std::to_string(10 + n % 50) + ":" + std::to_string(10 + n % 49);
    if (n % 3 == 0)
        return text + "]," + std::to_string(10 + n % 18) + "/03/2026 (" + Words[n % 8] + " " + Words[(n / 8) % 8] + ")";
    return text + "," + std::to_string(10 + n % 18) + "/03/2026";
}

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median time of storing one more entry, over a number of stores.
double storeEntryMs(int stores, int from)
{
    std::vector<double> times;
    for (int i = 0; i < stores; ++i) {
        QElapsedTimer timer;
        timer.start();
        StoreSnapshotEntry(fmScrapmill->tSnapShots, entry(from + i) + " stored");
        times.push_back(milliseconds(timer));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Program {
    Program()
    {
        repo.createTables();
        StartDir = QDir::currentPath();
        context.shell = &shell;
        context.busy = &busy;
        context.makeBrowser = [](QWidget* parent) -> WebBrowser* { return new FakeWebBrowser(parent); };
    }
    void start()
    {
        windows = std::make_unique<WindowSet>(context);
        fmBrowser->resize(1024, 768);
        fmBrowser->show();
        // The main window holds the history open from its first activation on.
        fmBrowser->tSnapShots.open();
        fmScrapmill->btnCheckWorkFileClick(nullptr);
    }

    TempRepository repo;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeShell shell;
    Busy busy{dialogs};
    AppContext context{dialogs, clock, repo.paths()};
    std::unique_ptr<WindowSet> windows;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    setErrorReporter([](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });

    constexpr int Stores = 200;
    double emptyStore = 0;
    {
        Program empty;
        empty.start();
        emptyStore = storeEntryMs(Stores, 0);
    }

    Program full;
    {
        Table history(tables::snapShots());
        history.open();
        history.startTransaction();
        for (int i = 0; i < n; ++i) {
            history.insert();
            history.setField(QStringLiteral("SnapShot"), entry(i));
            history.post();
        }
        history.commit();
    }
    full.start();

    QElapsedTimer timer;
    timer.start();
    fmBrowser->btnHistoryClick(fmBrowser->btnHistory);
    const double showMs = milliseconds(timer);
    const int listed = fmBrowser->lbPickList->count();

    double findMs[2] = {};
    int found[2] = {};
    for (const int choice : {0, 1}) {
        if (!fmBrowser->lbPickList->isHidden())
            fmBrowser->btnHistoryClick(fmBrowser->btnHistory);
        fmBrowser->btnHistoryClick(fmBrowser->btnHistory);
        fmBrowser->rgAllAnyGroup->button(choice)->setChecked(true);
        fmBrowser->fldSearch->setText(QStringLiteral("Harbour budget"));
        timer.restart();
        fmBrowser->btnCutListClick(fmBrowser->lblLimit);
        findMs[choice] = milliseconds(timer);
        found[choice] = fmBrowser->lbPickList->count();
    }
    const double fullStore = storeEntryMs(Stores, n);

    std::printf("%d history entries\n", n);
    std::printf("  Show History: %8.1f ms, %d entries listed\n", showMs, listed);
    std::printf("  Find, All of two words: %8.1f ms, %d found\n", findMs[0], found[0]);
    std::printf("  Find, Any of two words: %8.1f ms, %d found\n", findMs[1], found[1]);
    std::printf("  storing an entry (median of %d): %.2f ms with an empty history, %.2f ms with %d entries "
                "(%.2fx)\n",
                Stores, emptyStore, fullStore, n, fullStore / emptyStore);
    setErrorReporter({});
    return 0;
}
