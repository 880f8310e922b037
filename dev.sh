#!/usr/bin/env bash
# Sets up, builds, and runs Corvane or its tests on Debian 12.
#   ./dev.sh run    install what is missing, build, start Corvane in ~/Corvane
#   ./dev.sh test   install what is missing, build, run the whole test suite
#   ./dev.sh build  install what is missing and build
#   ./dev.sh fuzz   build the fuzz targets with clang and run each over its seeds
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

configure_and_build() {
    local werror=${CORVANE_WERROR:-OFF}
    local launcher=()
    # A compiler cache, where one is installed, makes rebuilds of other checkouts cheap.
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR="$werror" "${launcher[@]}" >/dev/null
    cmake --build "$build" -j "$jobs"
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
    for label in unit window net; do
        if has_label "$label"; then
            run_label "$label" || status=1
        fi
    done
    if has_label e2e; then
        run_label e2e xvfb-run -a -s "-screen 0 1280x1024x24" || status=1
    fi
    rm -rf "$tmp"
    return $status
}

build_fuzz() {
    local fuzz_build="$build-fuzz"
    CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORVANE_CONVERSION_ONLY=ON -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
    cmake --build "$fuzz_build" -j "$jobs"
    for target in "$fuzz_build"/fuzz/corvane_fuzz_*; do
        [ -x "$target" ] || continue
        local name seeds
        name=$(basename "$target")
        seeds="$here/fuzz/corpus"
        say "running $name over its seeds"
        "$target" -runs=0 "$seeds" >/dev/null 2>&1 || { say "$name failed on its seeds"; return 1; }
    done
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
    echo "usage: $0 run|test|build|fuzz|package" >&2
    exit 2
    ;;
esac
