#!/usr/bin/env bash
# Builds and tests the current commit on Debian 13 (trixie, Qt 6.8) as a fresh machine would: in a Debian 13 system
# of its own made with debootstrap, entered with chroot, the README's test command (./build.sh test) on a clean
# clone of the commit. Says at the end how many tests passed, which failed, the real-program key test's table and how
# long it took. Run as root from a clone of the repository (any release that has debootstrap):
#
#   tools/debian13-check.sh [--fresh]
#
# The made system is kept (ORCH_DEBIAN13_ROOT, default /var/cache/orchardine/debian13) with the packages build.sh
# installed in it and its own compiler cache, so a rerun takes the build and the tests only; --fresh makes it anew,
# and refuses while something is mounted in it or a process runs in it (its root, working folder or program there),
# naming them.
# The build folder inside it is made anew each time. ORCH_JOBS (default 4) is the number of compile jobs,
# ORCH_TEST_JOBS (default 3) the number of tests run at once; ORCH_DEBIAN_MIRROR the mirror debootstrap and apt use.
# The whole output is kept in the file named at the end. Exit code: that of ./build.sh test.
#
# The check touches only what it made. One check at a time uses the system and its build folder: a second one waits
# for the first to end, saying so (a lock on the file ROOT.lock beside the system, ROOT its real path: a link
# naming the same system, or a folder above it, takes the same lock). What it starts in the system
# runs in a process namespace of its own, the print service build.sh starts included, and ends with the check however
# the check ends (at its end, on an error, an interrupt, TERM or HUP, and when the check itself is killed); no other
# process is signalled. Its mounts (/proc, /sys, /dev, and a tmpfs holding the clone as /src) are made in a mount
# namespace of its own: the machine's mounts are neither added to nor taken away, and nothing is left mounted (or
# cloned) to be stacked on later.
# Nothing run in the system reaches a service of the machine (its print service, say) or waits for an answer no one
# can give: the system is set up, and everything runs in it, in a network namespace of its own (a localhost of its
# own, no other network), in a session with no terminal and nothing to read, and apt there gives dpkg no terminal of
# its own. The packages are fetched with the machine's network first, by debootstrap and apt alone, which run nothing
# of a package: those of the system, and those the clone's build.sh installs and the system lacks.
# ORCH_DEBIAN13_RUN, for the check's own test: a command run in the system in place of the build and the tests.
set -euo pipefail
# The whole script is read before it runs (braces to its end): a check takes many minutes, and its file may be
# written over meanwhile.
{
repo=$(cd "$(dirname "$0")/.." && pwd)
# The system by its real path, whatever links name it (the folder of a system not made yet resolved as far as it
# exists): its lock, its mounts and the processes in it are known by that path alone.
named=${ORCH_DEBIAN13_ROOT:-/var/cache/orchardine/debian13}
root=$(realpath -m -- "$named") || { echo "debian13-check: $named cannot be resolved to a folder" >&2; exit 2; }
[ "$root" != / ] || { echo "debian13-check: the system cannot be the machine's own root folder" >&2; exit 2; }
mirror=${ORCH_DEBIAN_MIRROR:-http://deb.debian.org/debian}
jobs=${ORCH_JOBS:-4}
test_jobs=${ORCH_TEST_JOBS:-3}
command=${ORCH_DEBIAN13_RUN:-cd /src && ./build.sh test}
fresh=0
for a in "$@"; do
  case "$a" in
    --fresh) fresh=1 ;;
    -h|--help) awk 'NR > 1 && !/^#/ {exit} NR > 1 {sub(/^# ?/, ""); print}' "$0"; exit 0 ;;
    *) echo "usage: $0 [--fresh]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "debian13-check: run as root (debootstrap, mount and chroot need it)" >&2; exit 2; }
commit=$(git -C "$repo" rev-parse HEAD)
start=$(date +%s)
log="$(dirname "$root")/debian13-check.log"
say() { echo "debian13-check: $*" | tee -a "$log"; }

# Whatever way the check ends, what it started ends with it (its clone included); the lock goes with the last of its
# processes.
run=
waiter=
running() { [ -n "$run" ] && [ -r "/proc/$run/stat" ] && [ "$(cut -d' ' -f3 "/proc/$run/stat" 2>/dev/null)" != Z ]; }
end_run() {
  running || return 0
  # The namespace's first process passes TERM on to every process of the namespace (this run's and no other), and
  # the namespace ends with it; whatever is still there after 10 s is killed with the namespace.
  local first i
  first=$(cat "/proc/$run/task/$run/children" 2>/dev/null || true)
  if [ -n "$first" ] && kill -TERM $first 2>/dev/null; then
    for ((i = 0; i < 100; i++)); do running || break; sleep 0.1; done
  fi
  kill -KILL "$run" 2>/dev/null || true
  wait "$run" 2>/dev/null || true
}
trap '[ -z "$waiter" ] || kill "$waiter" 2>/dev/null; end_run' EXIT
stopped() { echo "debian13-check: stopped by $1; what the check started is ended" >&2; exit "$2"; }
trap "stopped 'an interrupt' 130" INT
trap 'stopped TERM 143' TERM
trap 'stopped HUP 129' HUP

mkdir -p "$(dirname "$root")"
exec {lock}<>"$root.lock"
if ! flock -n "$lock"; then
  holder=$(cat "$root.lock" 2>/dev/null || true)
  echo "debian13-check: another check (${holder:-just begun}) is using $root; waiting for it to end"
  # Waited for in the background, so that an interrupt or TERM ends the wait at once; the lock taken by the waiter
  # is this script's, on the file both share.
  flock "$lock" &
  waiter=$!
  wait "$waiter"
  waiter=
fi
echo "pid $$, commit $commit, since $(date '+%F %T')" >"$root.lock"
: >"$log"
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  say "the worktree has changes not committed; the check builds the commit $commit without them."

# Mounts in the system that are not this check's (another's, or what a check of an older version left when killed)
# are told and left where they are.
others=$(awk -v r="$root" '$5 == r || index($5, r "/") == 1 {print $5}' /proc/self/mountinfo)
[ -z "$others" ] || say "mounted in $root, not by this check, left as they are: ${others//$'\n'/ }"

# `processes_in DIR`: the processes whose root, working folder or program lies in DIR, one a line ("pid N (NAME,
# its root)"), this script and the scan (run from /) left out. The kernel names each of those places by its real
# path, as seen from here.
processes_in() (
  cd / || exit 1
  # (Some of them cannot be read, nor can a process that ends meanwhile: find says so and fails; those are left out.)
  { find /proc/[0-9]*/root /proc/[0-9]*/cwd /proc/[0-9]*/exe -maxdepth 0 -printf '%h\t%f\t%l\n' 2>/dev/null || :; } |
    awk -F'\t' -v d="$1" -v self="/proc/$$" '$1 != self && ($3 == d || index($3, d "/") == 1) && !seen[$1]++ {print $1 "\t" $2}' |
    while IFS=$'\t' read -r pid what; do
      name=$(cat "$pid/comm" 2>/dev/null) || continue
      case $what in root) what="its root" ;; cwd) what="its working folder" ;; exe) what="its program" ;; esac
      echo "pid ${pid#/proc/} ($name, $what)"
    done
)

# The system, made once: its packages are fetched and unpacked here (debootstrap's first stage) and set up in the
# run's namespaces (its second stage, below), where no service of the machine can be reached.
making=0
if [ "$fresh" = 1 ] || [ ! -e "$root/.orchardine-made" ]; then
  [ -z "$others" ] || { say "cannot make $root anew while something is mounted in it: unmount it first"; exit 1; }
  inside=$(processes_in "$root")
  [ -z "$inside" ] ||
    { say "cannot make $root anew while processes run in it: ${inside//$'\n'/, }; end them first"; exit 1; }
  if ! command -v debootstrap >/dev/null; then
    say "installing debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
  fi
  say "making a Debian 13 system in $root (a few minutes, once)"
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
  debootstrap --foreign trixie "$root" "$mirror" >>"$log" 2>&1 || { say "debootstrap failed (see $log)"; exit 1; }
  echo "deb $mirror trixie main" >"$root/etc/apt/sources.list"
  making=1
fi
if ! command -v ip >/dev/null; then
  say "installing iproute2 (ip, to start the run's own network)"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends iproute2
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# apt in the system gives dpkg no terminal of its own (by default it does, and a package's set-up script would wait on
# it for an answer no one gives): with no terminal, what asks is told no, and goes on.
mkdir -p "$root/etc/apt/apt.conf.d"
echo 'Dpkg::Use-Pty "0";' >"$root/etc/apt/apt.conf.d/90orchardine-check"

# The first process of the run's namespaces, a network one among them: the system has a localhost of its own there
# and no other network, so that nothing run in it (a package's set-up script, a service it starts, a test) reaches a
# service of the machine or waits on one. It makes a clean clone of the commit in a tmpfs seen in the system as /src,
# which goes with the run, mounts what the system needs, sets up a system just unpacked, installs what the clone's
# build.sh installs and is missing, fetched first with the machine's network (by apt alone, that step only), and runs
# the command. A mount already at one of those places (seen here as a copy of the machine's: another's, or one an
# older check left when killed) is taken off in this namespace only, so that each place holds this run's mount alone;
# the machine's stays as it is. On TERM or HUP it passes the signal on to every process of its namespace, which are
# this run's and no other's.
first=$(cat <<'FIRST'
set -eu
root=$1 repo=$2 commit=$3 making=$4 log=$5 machine=$6 command=$7
shift 7
vars=("$@")
ended=
trap 'ended=1; kill -TERM -1 2>/dev/null' TERM HUP
ip link set lo up
# (A place that is a link is made a folder of the system's own, so that nothing is mounted or unmounted through it:
# debootstrap's first stage, in a container, links the system's /proc to /proc.)
for p in /proc /sys /dev /src; do
  if [ -L "$root$p" ]; then rm -f "$root$p"; fi
  mkdir -p "$root$p"
  if mountpoint -q "$root$p"; then umount -R "$root$p"; fi
done
mount -t tmpfs orchardine-src "$root/src"
git clone -q --no-checkout "$repo" "$root/src"
git -C "$root/src" checkout -q --detach "$commit"

# `in_system [--machine-network | --own-mounts] COMMAND...`: COMMAND run in the system, with the run's environment
# alone, in a session of its own (no terminal: nothing there can stop the check to ask) with nothing to read; with the
# machine's network (that of the check's process MACHINE), or with mounts of its own, when told. Waited for in the
# background, so that a TERM or HUP is taken at once. Its exit code.
in_system() {
  local via=()
  case $1 in
    --machine-network) via=(nsenter "--net=/proc/$machine/ns/net" --); shift ;;
    --own-mounts) via=(unshare --mount --); shift ;;
  esac
  "${via[@]}" setsid -w chroot "$root" /usr/bin/env -i "${vars[@]}" "$@" </dev/null &
  local child=$! rc=0
  wait $child || rc=$?
  if [ -n "$ended" ]; then wait $child || :; exit 143; fi
  return $rc
}
say() { echo "debian13-check: $*"; }

# A system just unpacked is set up (debootstrap's second stage) as debootstrap sets it up: on its own device files,
# with the mounts it makes, which are its own.
if [ "$making" = 1 ]; then
  say "setting the system up"
  in_system --own-mounts /debootstrap/debootstrap --second-stage >>"$log" 2>&1 ||
    { say "debootstrap's second stage failed (see $log)"; exit 1; }
  touch "$root/.orchardine-made"
fi
mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --bind /dev/shm "$root/dev/shm"
[ -z "$ended" ] || exit 143

# What the clone's build.sh installs (its lists, read as the system's release decides them) and the system lacks:
# the line of those it needs, then the line of those for its print test. Nothing for a clone without build.sh.
lists=$(in_system bash -c '
  cd /src && [ -e build.sh ] || exit 0
  eval "$(sed -n "/^PACKAGES=(/,/^esac\$/p" build.sh)" >&2
  [ "${#PACKAGES[@]}" -gt 0 ] || exit 1
  lacking() {
    for p in "$@"; do
      dpkg-query -W -f="\${Status}" "$p" 2>/dev/null | grep -q "install ok installed" || printf "%s " "$p"
    done
    echo
  }
  lacking "${PACKAGES[@]}"
  lacking "${TEST_PACKAGES[@]}"') || { [ -z "$ended" ] || exit 143; say "the package lists of build.sh cannot be read"; exit 1; }
{ read -r needed || :; read -r printing || :; } <<<"$lists"
if [ -n "$needed$printing" ]; then
  # Fetched with the machine's network, by apt, which runs nothing of a package; installed with the run's.
  say "fetching what build.sh installs: $needed $printing"
  in_system --machine-network apt-get update -qq || { say "apt cannot read the mirror's package lists"; exit 1; }
  if [ -n "$needed" ]; then
    in_system --machine-network apt-get install -y -qq --no-install-recommends --download-only $needed &&
      in_system apt-get install -y -qq --no-install-recommends $needed ||
      { say "the packages build.sh needs cannot be installed"; exit 1; }
  fi
  if [ -n "$printing" ]; then
    # As build.sh has it: where the print service cannot be installed, the print test says so and is skipped.
    in_system --machine-network apt-get install -y -qq --no-install-recommends --download-only $printing &&
      in_system apt-get install -y -qq --no-install-recommends $printing ||
      say "the print service cannot be installed: the print test will be skipped"
  fi
fi

rc=0
in_system bash -c "$command" || rc=$?
exit $rc
FIRST
)
# The run dies with this script even when the script is killed outright (setpriv's parent-death signal).
orphan_guard=()
command -v setpriv >/dev/null && orphan_guard=(setpriv --pdeathsig KILL --)

say "commit $commit, Debian $(cat "$root/etc/debian_version"), jobs $jobs, tests at once $test_jobs"
build=/var/tmp/orchardine-build
rm -rf --one-file-system "$root$build"
exec {out}> >(tee -a "$log")
printer=$!
"${orphan_guard[@]}" unshare --mount --pid --net --fork --kill-child -- bash -c "$first" first \
  "$root" "$repo" "$commit" "$making" "$log" "$$" "$command" \
  HOME=/root LANG=C.UTF-8 TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  DEBIAN_FRONTEND=noninteractive CUPS_SERVER=/run/cups/cups.sock BUILD_DIR=$build CCACHE_DIR=/var/cache/ccache \
  ORCH_JOBS="$jobs" ORCH_TEST_JOBS="$test_jobs" >&"$out" 2>&1 &
run=$!
rc=0
wait "$run" || rc=$?
exec {out}>&-
wait "$printer" 2>/dev/null || true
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
}
