#!/usr/bin/env bash
# Sets up, builds, and runs Corvane or its tests on Debian 12.
#   ./dev.sh run    install what is missing, build, start Corvane in ~/Corvane
#   ./dev.sh test   install what is missing, build, run the whole test suite
#   ./dev.sh build  install what is missing and build
#   ./dev.sh asan   build the unit, window and net tests with AddressSanitizer and UBSan
#                   in build-asan and run them there
#   ./dev.sh fuzz   build the fuzz targets with clang and the sanitizers, run each
#                   over its seeds and then fuzz with each for 60 s
#   ./dev.sh package  build the Debian package and check it, its menu entries and
#                     its metadata (lintian, desktop-file-validate, appstreamcli)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${CORVANE_BUILD_DIR:-$here/build}
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin libgl-dev
    libsqlite3-dev sqlite3 libzip-dev libxml2-dev libcurl4-openssl-dev libdtl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdg-utils zip unzip util-linux fonts-dejavu-core xdotool dbus
)
# What building and checking the Debian package needs besides.
package_tools=(dpkg-dev file lintian desktop-file-utils appstream mmdebstrap)

say() { printf 'dev.sh: %s\n' "$*" >&2; }

install_missing() {
    local missing=()
    for p in "${packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Further arguments go to cmake's configuration. Builds everything, or only
# the targets named in the array build_targets.
build_targets=()
configure_and_build() {
    local werror=${CORVANE_WERROR:-OFF}
    local launcher=()
    # A compiler cache, where one is installed, makes rebuilds of other checkouts cheap.
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR="$werror" \
        "${launcher[@]}" "$@" >/dev/null
    local targets=()
    [ ${#build_targets[@]} -eq 0 ] || targets=(--target "${build_targets[@]}")
    cmake --build "$build" -j "$jobs" "${targets[@]}"
}

# Runs ctest on one label; fails when the label ran no test, when a test
# failed, or when a test was skipped (every test here is meant to run).
run_label() {
    local label=$1
    shift
    local log
    log=$(mktemp)
    set +e
    "$@" ctest --test-dir "$build" -L "^${label}\$" -j "$jobs" --output-on-failure --no-tests=error \
        --timeout 600 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -ne 0 ]; then
        say "tests labelled $label failed"
        rm -f "$log"
        return 1
    fi
    if grep -Eq '\*\*\*Skipped|\*\*\*Not Run|Not Run ' "$log"; then
        say "tests labelled $label were skipped; every test must run"
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

has_label() {
    ctest --test-dir "$build" -N -L "^$1\$" 2>/dev/null | grep -Eq 'Total Tests: [1-9]'
}

run_tests() {
    # Tests get private runtime and settings folders, never the user's.
    local tmp
    tmp=$(mktemp -d)
    mkdir -m 700 "$tmp/runtime"
    export XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/config"
    local status=0
    local labels=("$@")
    [ ${#labels[@]} -gt 0 ] || labels=(unit window net crash e2e)
    for label in "${labels[@]}"; do
        has_label "$label" || continue
        if [ "$label" = e2e ]; then
            run_label e2e xvfb-run -a -s "-screen 0 1280x1024x24" || status=1
        else
            run_label "$label" || status=1
        fi
    done
    rm -rf "$tmp"
    return $status
}

# The fuzz targets, built with clang and the sanitizers in their own folder.
# Each runs over its seeds (fuzz/corpus/<name>), then fuzzes for
# CORVANE_FUZZ_SECONDS (60 by default) with new inputs kept in a scratch
# folder, never in the repository. An input that fails is kept in
# build-fuzz/artifacts; rerun it with `build-fuzz/fuzz/corvane_fuzz_<name> FILE`.
build_fuzz() {
    local fuzz_build="$build-fuzz"
    local seconds=${CORVANE_FUZZ_SECONDS:-60}
    local launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORVANE_FUZZ=ON -DCORVANE_CONVERSION_ONLY=OFF -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF \
        "${launcher[@]}" >/dev/null
    cmake --build "$fuzz_build" -j "$jobs" --target corvane_fuzzers
    local artifacts="$fuzz_build/artifacts"
    mkdir -p "$artifacts"
    local log scratch status=0
    log=$(mktemp)
    # The font stack's caches, kept for the whole run, are no leaks.
    export LSAN_OPTIONS="suppressions=$here/fuzz/lsan.supp:print_suppressions=0"
    for target in "$fuzz_build"/fuzz/corvane_fuzz_*; do
        [ -x "$target" ] || continue
        local name=${target##*/corvane_fuzz_}
        local seeds="$here/fuzz/corpus/$name"
        if [ ! -d "$seeds" ]; then
            say "corvane_fuzz_$name has no seeds in fuzz/corpus/$name"
            status=1
            continue
        fi
        local options=(-timeout=25 -artifact_prefix="$artifacts/$name-")
        [ -f "$here/fuzz/$name.dict" ] && options+=(-dict="$here/fuzz/$name.dict")
        say "running corvane_fuzz_$name over its seeds"
        if ! "$target" "${options[@]}" -runs=0 "$seeds" >"$log" 2>&1; then
            tail -n 40 "$log" >&2
            say "corvane_fuzz_$name failed on its seeds"
            status=1
            continue
        fi
        [ "$seconds" -gt 0 ] || continue
        say "fuzzing corvane_fuzz_$name for $seconds s"
        scratch=$(mktemp -d)
        if ! "$target" "${options[@]}" -max_total_time="$seconds" "$scratch" "$seeds" >"$log" 2>&1; then
            tail -n 40 "$log" >&2
            say "corvane_fuzz_$name found a failing input; it is kept in $artifacts"
            status=1
        else
            say "corvane_fuzz_$name: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)s"
        fi
        rm -rf "$scratch"
    done
    rm -f "$log"
    return $status
}

# Makes build/corvane_<version>_amd64.deb and checks it: lintian with no error
# or warning, and the menu entries and metadata as the package installs them.
build_package() {
    (cd "$build" && rm -f corvane_*.deb && cpack -G DEB >/dev/null)
    local deb
    deb=$(ls "$build"/corvane_*_amd64.deb)
    local tree
    tree=$(mktemp -d)
    dpkg-deb -x "$deb" "$tree"
    local status=0
    desktop-file-validate "$tree"/usr/share/applications/*.desktop || status=1
    appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
        { appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml; status=1; }
    lintian --fail-on error,warning "$deb" 2>/dev/null || status=1
    rm -rf "$tree"
    [ "$status" -eq 0 ] || { say "the package $deb failed its checks"; return 1; }
    say "built and checked $deb"
}

case "${1:-}" in
run)
    install_missing
    configure_and_build
    mkdir -p "$HOME/Corvane"
    cd "$HOME/Corvane"
    exec "$build/src/corvane"
    ;;
test)
    install_missing
    configure_and_build
    run_tests
    ;;
asan)
    # Memory errors and undefined behaviour end the test that meets them. The
    # unit, window and net tests (about 12 min on two cores from an empty
    # compiler cache); the e2e and crash tests run the real engine and kill
    # programs, which the sanitizers only slow down.
    install_missing
    build="$build-asan"
    build_targets=(corvane_unit_tests corvane_window_tests corvane_net_tests)
    configure_and_build -DCORVANE_ASAN=ON -DCORVANE_BENCH=OFF
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    run_tests unit window net
    ;;
build)
    install_missing
    configure_and_build
    ;;
fuzz)
    install_missing
    build_fuzz
    ;;
package)
    install_missing "${package_tools[@]}"
    configure_and_build
    build_package
    ;;
*)
    echo "usage: $0 run|test|build|asan|fuzz|package" >&2
    exit 2
    ;;
esac
