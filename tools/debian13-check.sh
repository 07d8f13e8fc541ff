#!/usr/bin/env bash
# Builds and tests the current commit on Debian 13 (trixie, Qt 6.8) as a fresh machine would: in a Debian 13 system
# of its own made with debootstrap, entered with chroot, the README's test command (./build.sh test) on a clean
# clone of the commit. Says at the end how many tests passed, which failed, the real-program key test's table and how
# long it took. Run as root from a clone of the repository (any release that has debootstrap):
#
#   tools/debian13-check.sh [--fresh]
#
# The made system is kept (ORCH_DEBIAN13_ROOT, default /var/cache/orchardine/debian13) with the packages build.sh
# installed in it and its own compiler cache, so a rerun takes the build and the tests only; --fresh makes it anew.
# The build folder inside it is made anew each time. ORCH_JOBS (default 4) is the number of compile jobs,
# ORCH_TEST_JOBS (default 3) the number of tests run at once; ORCH_DEBIAN_MIRROR the mirror debootstrap and apt use.
# The whole output is kept in the file named at the end. Exit code: that of ./build.sh test.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${ORCH_DEBIAN13_ROOT:-/var/cache/orchardine/debian13}
mirror=${ORCH_DEBIAN_MIRROR:-http://deb.debian.org/debian}
jobs=${ORCH_JOBS:-4}
test_jobs=${ORCH_TEST_JOBS:-3}
fresh=0
for a in "$@"; do
  case "$a" in
    --fresh) fresh=1 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: $0 [--fresh]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "debian13-check: run as root (debootstrap, mount and chroot need it)" >&2; exit 2; }
commit=$(git -C "$repo" rev-parse HEAD)
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  echo "debian13-check: the worktree has changes not committed; the check builds the commit $commit without them."
start=$(date +%s)
log="$(dirname "$root")/debian13-check.log"
mkdir -p "$(dirname "$root")"
: >"$log"
say() { echo "debian13-check: $*" | tee -a "$log"; }

# The system, made once.
if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi
if [ "$fresh" = 1 ] || [ ! -e "$root/.orchardine-made" ]; then
  say "making a Debian 13 system in $root (a few minutes, once)"
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
  debootstrap trixie "$root" "$mirror" >>"$log" 2>&1 || { say "debootstrap failed (see $log)"; exit 1; }
  echo "deb $mirror trixie main" >"$root/etc/apt/sources.list"
  touch "$root/.orchardine-made"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A clean clone of the commit, outside the made system, seen inside it as /src.
work=$(mktemp -d /tmp/orchardine-debian13.XXXXXX)
mounted=()
cleanup() {
  # What this check started inside the system (the print service build.sh starts) ends with it.
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill "${p#/proc/}" 2>/dev/null || true
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
git clone -q --no-checkout "$repo" "$work/src"
git -C "$work/src" checkout -q --detach "$commit"

bind() {
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
  mount --make-private "$root$2"
}
mount -t proc proc "$root/proc"; mounted+=("$root/proc")
bind /sys /sys
bind /dev /dev
bind /dev/pts /dev/pts
bind /dev/shm /dev/shm
bind "$work/src" /src

say "commit $commit, Debian $(cat "$root/etc/debian_version"), jobs $jobs, tests at once $test_jobs"
build=/var/tmp/orchardine-build
rm -rf --one-file-system "$root$build"
set +e
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  BUILD_DIR=$build CCACHE_DIR=/var/cache/ccache ORCH_JOBS="$jobs" ORCH_TEST_JOBS="$test_jobs" \
  bash -c 'cd /src && ./build.sh test' 2>&1 | tee -a "$log"
rc=${PIPESTATUS[0]}
set -e
took=$(($(date +%s) - start))

{
  echo
  echo "==== Debian 13 check of $commit"
  echo "Qt: $(chroot "$root" dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo '?')"
  grep -E '^[0-9]+% tests passed' "$log" | tail -1 || echo "no test ran"
  sed -n '/^The following tests FAILED:/,/^Errors while running/p' "$log"
  # The real-program key test's table, from ctest's record of every test's output.
  last=$root$build/Testing/Temporary/LastTest.log
  if [ -f "$last" ]; then
    echo "real_keys_type_ahead:"
    awk '/^[0-9]+\/[0-9]+ Test: real_keys_type_ahead$/ {on = 1} on && /^<end of output>/ {exit} on' "$last" |
      sed -n '/^Output:/,$p' | tail -n +3
  fi
  echo "build.sh test exit code: $rc; took $((took / 60)) min $((took % 60)) s (whole output: $log)"
} 2>&1 | tee -a "$log"
exit "$rc"
