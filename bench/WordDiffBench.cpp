// The word-by-word comparison behind "What changed", on readable text of 1 MB
// (target: under 0.5 s for a page that changed in places) and on larger and
// wholly different texts, which the window compares off its own thread.
//
//   corvane_word_diff_bench [megabytes] [folder-of-html ...]
//
// The text is the readable text of real pages (the shared corpus,
// CORVANE_CORPUS, default shared/corpus/web beside the source tree's folder,
// and the test pages in the source tree), repeated until it is large enough,
// as the catalog keeps it.
// Each case reports the median of five runs, in CPU time and wall time.

#include "platform/PageText.h"
#include "platform/WordDiff.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace corvane;

namespace {

QString readableText(const QStringList& folders)
{
    QString text;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            text += QString::fromStdString(ReadPageText(file.readAll().toStdString()).text);
            text += QLatin1Char('\n');
        }
    }
    return text;
}

// At least this many UTF-8 bytes of text, from the pages' text repeated.
QString sized(const QString& pages, qsizetype bytes)
{
    QString text;
    while (text.toUtf8().size() < bytes)
        text += pages;
    while (text.toUtf8().size() > bytes)
        text.chop(std::max<qsizetype>(1, (text.toUtf8().size() - bytes) / 2));
    return text;
}

// A copy with one word in every `every` replaced and a short sentence added
// in as many places: a page whose prices, dates and headlines changed.
QString edited(const QString& text, int every)
{
    QStringList words = text.split(QLatin1Char(' '));
    std::mt19937 rng(16);
    for (qsizetype i = qsizetype(rng() % unsigned(every)); i < words.size(); i += every) {
        words[i] = (rng() % 2) ? QStringLiteral("%1.99").arg(rng() % 100)
                               : words[i] + QStringLiteral(" new sentence here %1").arg(rng() % 1000);
    }
    return words.join(QLatin1Char(' '));
}

// Words that share nothing with the original.
QString unrelated(const QString& text)
{
    QString other = text;
    for (QChar& c : other) {
        if (c.isLetter())
            c = QChar(c.unicode() ^ 0x20);
    }
    std::mt19937 rng(7);
    QStringList words = other.split(QLatin1Char(' '));
    std::shuffle(words.begin(), words.end(), rng);
    return words.join(QLatin1Char(' '));
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long maxResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void run(const char* what, const QString& older, const QString& newer, int runs = 5)
{
    std::vector<double> cpu;
    std::vector<double> wall;
    WordDiff diff;
    for (int i = 0; i < runs; ++i) {
        const double before = cpuSeconds();
        QElapsedTimer t;
        t.start();
        diff = DiffWords(older, newer);
        wall.push_back(double(t.nsecsElapsed()) / 1e9);
        cpu.push_back(cpuSeconds() - before);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    std::printf("%-44s %7.2f MB %7.2f MB %8d %8d %8.3f %8.3f %6ld\n", what, double(older.toUtf8().size()) / 1e6,
                double(newer.toUtf8().size()) / 1e6, diff.removedWords, diff.addedWords, cpu[cpu.size() / 2],
                wall[wall.size() / 2], maxResidentMB());
}

} // namespace

int main(int argc, char** argv)
{
    double megabytes = 1.0;
    QStringList folders;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const double n = QString::fromLocal8Bit(argv[i]).toDouble(&ok);
        if (ok)
            megabytes = n;
        else
            folders << QString::fromLocal8Bit(argv[i]);
    }
    if (folders.isEmpty())
        folders = {qEnvironmentVariable("CORVANE_CORPUS", QDir::cleanPath(QStringLiteral(CORVANE_BENCH_DATA "/../../../shared/corpus/web"))),
                   QStringLiteral(CORVANE_BENCH_DATA)};
    InitPageTextParser();
    const QString pages = readableText(folders);
    if (pages.trimmed().isEmpty()) {
        std::fprintf(stderr, "no pages to read\n");
        return 1;
    }
    const QString text = sized(pages, qsizetype(megabytes * 1e6));

    std::printf("%-44s %10s %10s %8s %8s %8s %8s %6s\n", "case", "older", "newer", "removed", "added", "cpu s",
                "wall s", "max MB");
    run("same text", text, text);
    run("one word in 1000 changed", text, edited(text, 1000));
    run("one word in 100 changed (target < 0.5 s)", text, edited(text, 100));
    run("one word in 20 changed", text, edited(text, 20));
    run("text doubled", text, text + text);
    run("first half removed", text, text.mid(text.size() / 2));
    run("nothing in common (worst case)", text, unrelated(text), 1);
    const QString larger = sized(pages, qsizetype(4 * megabytes * 1e6));
    run("4 times larger, one word in 100 changed", larger, edited(larger, 100), 3);
    return 0;
}
