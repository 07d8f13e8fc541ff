#!/usr/bin/env bash
# Orchardine set-up, build, run and test on Debian 12 (Qt 6.4) and Debian 13 (Qt 6.8).
#   ./build.sh run        install what is missing, build, start the program
#   ./build.sh test       install what is missing, build, run every test (offscreen)
#   ./build.sh build      install what is missing and build only
#   ./build.sh sanitize   build with AddressSanitizer + UndefinedBehaviorSanitizer and run every test
#   ./build.sh bench      build the benchmarks (bench/) in build-bench/
# BUILD_DIR overrides the build folder (default build/, build-asan/ for sanitize); ORCH_JOBS the number of
# compile jobs (default: every core), ORCH_TEST_JOBS the number of tests run at once (default: ORCH_JOBS).
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}

PACKAGES=(g++ cmake ninja-build pkg-config ccache qt6-base-dev qt6-base-private-dev libqt6sql6-sqlite libxcb1-dev qt6-charts-dev qt6-svg-dev
          libgl-dev libjemalloc-dev libsqlite3-dev libxlsxwriter-dev libbenchmark-dev zlib1g-dev libssl-dev fonts-liberation fonts-dejavu-core fonts-lohit-deva fonts-lohit-beng-bengali
          fonts-lohit-gujr fonts-lohit-guru fonts-lohit-taml fonts-lohit-telu fonts-lohit-knda fonts-lohit-mlym fonts-lohit-orya
          xvfb openbox x11-utils imagemagick xdotool sqlite3 unzip poppler-utils libcups2-dev)
# The print test hands jobs to a real print service with a queue of its own.
TEST_PACKAGES=(cups cups-client printer-driver-cups-pdf)
# What one release needs besides: Debian 12 has Qt's OpenGL module apart (Debian 13's qt6-base-dev holds it);
# Debian 13's libxlsxwriter-dev asks for minizip (its xlsxwriter.pc) without bringing it.
release=$( (. /etc/os-release 2>/dev/null && echo "${ID:-}-${VERSION_ID:-}") || true)
case "$release" in
  debian-12) PACKAGES+=(libqt6opengl6-dev) ;;
  debian-13) PACKAGES+=(libminizip-dev) ;;
  *) echo "This is not Debian 12 or 13, the releases the program is built and tested on: trying Debian 13's packages."
     PACKAGES+=(libminizip-dev) ;;
esac

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Starts the print service when it is not running (a fresh machine or container starts none), waiting only
# until its socket is there. Without the right to start it, the print test says it is skipped.
start_print_service() {
  LC_ALL=C lpstat -r 2>/dev/null | grep -q "scheduler is running" && return 0
  [ "$(id -u)" -eq 0 ] || { echo "The print service is not running: the print test will be skipped."; return 0; }
  mkdir -p /run/cups
  cupsd || return 0
  for _ in $(seq 200); do
    [ -S /run/cups/cups.sock ] && return 0
    sleep 0.05
  done
}

jobs=${ORCH_JOBS:-$(nproc 2>/dev/null || echo 2)}
test_jobs=${ORCH_TEST_JOBS:-$jobs}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=1
# Paths below the source folder are hashed relative to it, so another checkout of the tree shares the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}

configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}

# The program and the files of its program folder only: no test, benchmark or tool it does not need.
configure_and_build_program() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs" --target orchardine
}

case "$mode" in
  run)
    install_missing
    configure_and_build_program "${BUILD_DIR:-build}"
    exec "${BUILD_DIR:-build}/bin/orchardine"
    ;;
  build)
    install_missing
    configure_and_build "${BUILD_DIR:-build}"
    ;;
  test)
    install_missing
    # The print service is for one test only: where it cannot be installed, that test says so and is skipped.
    (install_missing "${TEST_PACKAGES[@]}") || echo "The print service could not be installed: the print test will be skipped."
    start_print_service
    configure_and_build "${BUILD_DIR:-build}"
    QT_QPA_PLATFORM=offscreen ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$test_jobs"
    ;;
  sanitize)
    install_missing
    configure_and_build "${BUILD_DIR:-build-asan}" -DORCH_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # Leaks are reported (and fail the test that leaked); the toolkit's own one-time allocations are
    # suppressed by cmake/lsan.supp.
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp:print_suppressions=0" \
      ctest --test-dir "${BUILD_DIR:-build-asan}" --output-on-failure -j "$test_jobs"
    ;;
  bench)
    install_missing
    configure_and_build "${BUILD_DIR:-build-bench}" -DORCH_BENCH=ON -DCMAKE_BUILD_TYPE=Release
    ;;
  *)
    echo "usage: $0 run|test|build|sanitize|bench" >&2; exit 2 ;;
esac
