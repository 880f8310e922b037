// The conversion of each page of a folder of saved pages, in this process:
// what corvane-text spends converting, apart from starting and reading. The
// script corvane-text-processes.sh takes it off the time of whole processes.
//
//   corvane_corpus_bench FOLDER [--benchmark_... options]

#include "capture/SMUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--benchmark_... options]\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> pages;
    for (const auto &entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file() && entry.path().extension() == ".html")
            pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    if (pages.empty()) {
        std::fprintf(stderr, "%s: no .html pages in %s\n", argv[0], argv[1]);
        return 1;
    }
    for (const auto &page : pages) {
        benchmark::RegisterBenchmark(("convert/" + page.filename().string()).c_str(),
                                     [source = ReadFile(page)](benchmark::State &state) {
                                         for (auto _ : state) {
                                             std::string text = corvane::HtmlToText(source);
                                             benchmark::DoNotOptimize(text);
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
