// The catalog of stored pages at the size of a large collection: N stored pages
// (default 10,000, about 1 GB of source) made from real pages, catalogued as
// the background cataloguing does it (readable text from the HTML parser, then
// stored in batches), then searched.
//
// Reports: cataloguing speed in MB of page source per second (target: at
// least 20), the time of each page-text search over the whole catalog
// (target: under 100 ms), and the catalog's size against the sources' (target:
// at most half).
//
//   corvane_catalog_bench [pages] [folder-of-html ...]
//
// The pages come from the folders given, or else from the shared corpus
// (CORVANE_CORPUS, default shared/corpus/web beside the source tree's folder),
// python3-doc's pages
// (/usr/share/doc/python3.11/html, after apt-get install python3-doc) and the
// test pages in the source tree.
// Each stored page is one of them with a paragraph of its own added, so that
// no two are the same and a word can be made to stand on one page only. The
// pages are made one at a time while cataloguing: 1 GB is never held, nor
// written anywhere but into the catalog.

#include "platform/Catalog.h"
#include "platform/PageText.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane;

namespace {

QStringList sourceFolders(const QStringList& given)
{
    if (!given.isEmpty())
        return given;
    // tests/capture/data sits two levels below the source tree; the shared
    // corpus is kept beside the source tree's folder.
    const QString besideSources = QDir::cleanPath(QStringLiteral(CORVANE_BENCH_DATA "/../../../shared/corpus/web"));
    const QString corpus = qEnvironmentVariable("CORVANE_CORPUS", besideSources);
    return {corpus, QStringLiteral("/usr/share/doc/python3.11/html"), QStringLiteral(CORVANE_BENCH_DATA)};
}

std::vector<QByteArray> loadPages(const QStringList& folders)
{
    std::vector<QByteArray> pages;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.size() >= 1024 && file.open(QIODevice::ReadOnly))
                pages.push_back(file.readAll());
        }
        std::printf("%-45s %zu pages so far\n", qPrintable(folder), pages.size());
    }
    return pages;
}

// Page n: a real page with a paragraph that only it has, inserted where its
// body ends.
std::string makePage(const std::vector<QByteArray>& pages, int n)
{
    QByteArray page = pages[std::size_t(n) % pages.size()];
    const QByteArray own = "<p>Stored page number" + QByteArray::number(n) + " kept by the bench, zebra"
                           + QByteArray::number(n) + " and crème brûlée " + QByteArray::number(n % 97) + "</p>";
    const qsizetype body = page.lastIndexOf("</body>");
    page.insert(body < 0 ? page.size() : body, own);
    return page.toStdString();
}

// CPU time of this process so far: on a shared machine the wall clock also
// counts the time others had the processor.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int count = 10000;
    QStringList folders;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (ok)
            count = n;
        else
            folders << QString::fromLocal8Bit(argv[i]);
    }
    const std::vector<QByteArray> pages = loadPages(sourceFolders(folders));
    if (pages.empty()) {
        std::fprintf(stderr, "no pages to catalogue\n");
        return 1;
    }
    InitPageTextParser();
    QTemporaryDir dir;
    SqliteCatalog catalog(dir.path());
    catalog.open();

    // Cataloguing: parsing and storing, timed together, as the background does it.
    qint64 sourceBytes = 0;
    qint64 parseNs = 0;
    QElapsedTimer total;
    total.start();
    const double cpuAtStart = cpuSeconds();
    std::vector<PageRecord> batch;
    const QDateTime saved = QDateTime::currentDateTime();
    for (int n = 0; n < count; ++n) {
        const std::string source = makePage(pages, n);
        sourceBytes += qint64(source.size());
        QElapsedTimer parse;
        parse.start();
        batch.push_back(MakePageRecord(QStringLiteral("page[%1].htm").arg(n), QStringLiteral("http://www.site%1.example/page").arg(n % 300),
                                       saved.addSecs(n), source));
        parseNs += parse.nsecsElapsed();
        if (batch.size() == 200 || n + 1 == count) {
            catalog.store(batch, true);
            batch.clear();
        }
        if ((n + 1) % 1000 == 0)
            std::printf("  %d pages, %.0f MB so far\n", n + 1, double(sourceBytes) / 1e6);
    }
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuAtStart;
    const double megabytes = double(sourceBytes) / 1e6;
    std::printf("\ncatalogued %d pages, %.1f MB of source in %.1f s: %.1f MB/s (target >= 20); "
                "of which reading the HTML %.1f s\n"
                "CPU time %.1f s: %.1f MB per CPU second (what one free core gives)\n",
                count, megabytes, seconds, megabytes / seconds, double(parseNs) / 1e9, cpu, megabytes / cpu);

    // Searches over the whole catalog; each is run several times, the first
    // (cold) run reported apart.
    struct Query {
        const char* typed;
        const char* what;
    };
    const Query queries[] = {
        {"the", "a word on nearly every page"},
        {"function return", "two common words"},
        {"zebra4242", "a word on one page"},
        {"\"kept by the bench\"", "a phrase on every page"},
        {"\"the standard library\"", "a phrase on some pages"},
        {"pars*", "a prefix"},
        {"CREME brulee", "accents and case folded"},
        {"site17.example", "an address"},
        {"nosuchwordanywhere", "no match"},
    };
    std::printf("\n%-28s %-28s %8s %10s %10s\n", "search", "", "pages", "cold ms", "median ms");
    double worst = 0;
    for (const Query& q : queries) {
        std::vector<double> times;
        qsizetype found = 0;
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer t;
            t.start();
            found = catalog.search(QString::fromUtf8(q.typed)).size();
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const double cold = times.front();
        const double typical = median(times);
        worst = std::max(worst, typical);
        std::printf("%-28s %-28s %8lld %10.1f %10.1f\n", q.typed, q.what, static_cast<long long>(found), cold, typical);
    }
    std::printf("slowest median search: %.1f ms (target < 100)\n", worst);

    const qint64 size = QFileInfo(catalog.path()).size();
    std::printf("\ncatalog %.1f MB for %.1f MB of source: %.2f of the sources (target <= 0.50)\n", double(size) / 1e6,
                megabytes, double(size) / double(sourceBytes));
    return 0;
}
