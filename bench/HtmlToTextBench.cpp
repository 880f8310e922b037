// Throughput of HtmlToText on real pages repeated to size and on inputs built to
// hit the conversion's worst cases. The conversion must stay linear: a 10 MB page
// should take about ten times as long as a 1 MB one. Rates are per CPU second,
// which stays meaningful on a machine shared with other work.

#include "capture/SMUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadPage(const char *name)
{
    std::ifstream in(std::string(CORVANE_BENCH_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample pages one after another, repeated until the text has `size` bytes.
std::string PagesOfSize(std::size_t size)
{
    static const std::string pages = ReadPage("dropbox-blog.html") + ReadPage("001.html")
        + ReadPage("comment-inside-script-parsing.html");
    std::string text;
    text.reserve(size);
    while (text.size() < size)
        text.append(pages, 0, std::min(pages.size(), size - text.size()));
    return text;
}

std::string Repeated(const std::string &head, const std::string &piece, std::size_t size,
                     const std::string &tail = {})
{
    std::string text = head;
    while (text.size() < size)
        text += piece;
    return text + tail;
}

void Run(benchmark::State &state, const std::string &input)
{
    if (input.size() < 1000)
        state.SkipWithError("sample pages not found");
    for (auto _ : state) {
        std::string text = corvane::HtmlToText(input);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations())
                            * static_cast<std::int64_t>(input.size()));
}

void BM_Pages(benchmark::State &state)
{
    Run(state, PagesOfSize(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_Pages)
    ->Arg(10 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond);

constexpr std::size_t kMiB = 1 << 20;

void BM_UnorderedListItems(benchmark::State &state)
{
    std::string text = "<html><body><ul>";
    for (int k = 0; k < 100000; ++k)
        text += "<li>item " + std::to_string(k) + "</li>\r\n";
    Run(state, text + "</ul></body></html>");
}
BENCHMARK(BM_UnorderedListItems)->Unit(benchmark::kMillisecond);

void BM_OrderedListItems(benchmark::State &state)
{
    std::string text = "<html><body><ol start=1 >";
    for (int k = 0; k < 100000; ++k)
        text += "<li>item</li>\n";
    Run(state, text + "</ol></body></html>");
}
BENCHMARK(BM_OrderedListItems)->Unit(benchmark::kMillisecond);

// Many list ends with no start value left to find.
void BM_ManyListEnds(benchmark::State &state)
{
    Run(state, Repeated("<html><ol start=1 ><ul>", "<li>a</li></ol></ul>", kMiB));
}
BENCHMARK(BM_ManyListEnds)->Unit(benchmark::kMillisecond);

void BM_UnclosedTagOpeners(benchmark::State &state)
{
    Run(state, Repeated("<html>", "<", kMiB));
}
BENCHMARK(BM_UnclosedTagOpeners)->Unit(benchmark::kMillisecond);

void BM_Blanks(benchmark::State &state)
{
    Run(state, Repeated("<html>", " ", kMiB, "x"));
}
BENCHMARK(BM_Blanks)->Unit(benchmark::kMillisecond);

void BM_RepeatedParagraphEnds(benchmark::State &state)
{
    Run(state, Repeated("<html>", "</p>", kMiB));
}
BENCHMARK(BM_RepeatedParagraphEnds)->Unit(benchmark::kMillisecond);

void BM_PlainTextLines(benchmark::State &state)
{
    Run(state, Repeated("", "a line of plain running text\r\n", kMiB));
}
BENCHMARK(BM_PlainTextLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
