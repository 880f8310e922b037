#!/usr/bin/env bash
# Times corvane-text as whole processes, one per page, over a folder of saved
# pages, against /bin/true (what starting any program costs) and Debian's
# html2text, and measures the conversion alone in-process. What corvane-text
# costs beyond /bin/true and the conversion is its own start-up and reading.
#
#   bench/corvane-text-processes.sh [CORPUS [BUILD]]
#
# CORPUS: a folder of .html pages (default: tests/capture/data, the three
# sample pages in this repository); BUILD: the build folder (default: build).
# Needs hyperfine and html2text (apt-get install hyperfine html2text).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
corpus=$(cd "${1:-$here/tests/capture/data}" && pwd)
build=$(cd "${2:-${CORVANE_BUILD_DIR:-$here/build}}" && pwd)
tool=$build/src/tools/corvane-text
converter=$build/bench/corvane_corpus_bench
runs=${RUNS:-20}

for needed in hyperfine html2text; do
    command -v "$needed" >/dev/null || { echo "$0: $needed is missing (apt-get install $needed)" >&2; exit 2; }
done
for built in "$tool" "$converter"; do
    [ -x "$built" ] || { echo "$0: $built is missing; build first (./dev.sh build)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$corpus" -maxdepth 1 -type f -name '*.html' -print0 | sort -z >"$work/pages"
pages=$(tr -cd '\0' <"$work/pages" | wc -c)
[ "$pages" -gt 0 ] || { echo "$0: no .html pages in $corpus" >&2; exit 2; }
bytes=$(xargs -0 -a "$work/pages" cat | wc -c)

# One sweep runs each program once per page, as a user's loop over files
# would; xargs' own cost is the same in every sweep and drops out.
hyperfine --shell=none --warmup 2 --runs "$runs" --ignore-failure --style none \
    --export-csv "$work/sweeps.csv" \
    --command-name true "xargs -0 -n1 -a $work/pages /bin/true" \
    --command-name corvane-text "xargs -0 -n1 -a $work/pages $tool" \
    --command-name html2text "xargs -0 -n1 -a $work/pages html2text" >/dev/null

# A page with one line: starting the program and reading its file, with next
# to no conversion.
printf '<html><body><p>One line.</p></body></html>\n' >"$work/small.html"
hyperfine --shell=none --warmup 20 --runs $((runs * 15)) --ignore-failure --style none \
    --export-csv "$work/start.csv" \
    --command-name true "/bin/true $work/small.html" \
    --command-name corvane-text "$tool $work/small.html" \
    --command-name html2text "html2text $work/small.html" >/dev/null

"$converter" "$corpus" --benchmark_format=csv --benchmark_min_time=0.2 2>/dev/null >"$work/convert.csv"

# sweeps.csv, start.csv: command,mean,stddev,median,user,system,min,max (seconds);
# convert.csv: name,iterations,real_time,cpu_time,time_unit,... (microseconds).
awk -F, -v pages="$pages" -v bytes="$bytes" -v corpus="$corpus" -v runs="$runs" '
    FNR == 1 { next }
    FILENAME ~ /sweeps/ { median[$1] = $4 * 1000 / pages; cpu[$1] = ($5 + $6) * 1000 / pages; low[$1] = $7 * 1000 / pages }
    FILENAME ~ /start/ { startMedian[$1] = $4 * 1000; startCpu[$1] = ($5 + $6) * 1000 }
    FILENAME ~ /convert/ { convWall += $3 / 1000 / pages; convCpu += $4 / 1000 / pages }
    END {
        printf "%d pages, %.1f MB, from %s; %d sweeps, one process per page\n\n", pages, bytes / 1e6, corpus, runs
        printf "ms per page                   wall (median)  wall (best)  CPU (user+system)\n"
        split("true corvane-text html2text", order, " ")
        for (k = 1; k <= 3; ++k) {
            c = order[k]
            printf "%-30s %12.3f %12.3f %12.3f\n", (c == "true" ? "/bin/true" : c), median[c], low[c], cpu[c]
        }
        printf "%-30s %12.3f %12s %12.3f\n", "conversion alone, in process", convWall, "", convCpu
        beyondWall = median["corvane-text"] - median["true"] - convWall
        beyondCpu = cpu["corvane-text"] - cpu["true"] - convCpu
        printf "\ncorvane-text beyond /bin/true and the conversion: %.3f ms wall, %.3f ms CPU per page (target: at most 0.5 ms)\n", beyondWall, beyondCpu
        printf "\none small page, ms          wall (median)  CPU (user+system)\n"
        for (k = 1; k <= 3; ++k) {
            c = order[k]
            printf "%-30s %12.3f %12.3f\n", (c == "true" ? "/bin/true" : c), startMedian[c], startCpu[c]
        }
        printf "corvane-text start-up beyond /bin/true: %.3f ms wall, %.3f ms CPU\n\n", startMedian["corvane-text"] - startMedian["true"], startCpu["corvane-text"] - startCpu["true"]
        printf "corvane-text against html2text: %.2f times the wall time per page\n", median["corvane-text"] / median["html2text"]
    }' "$work/sweeps.csv" "$work/start.csv" "$work/convert.csv"
