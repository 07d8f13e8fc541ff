#!/usr/bin/env bash
# The real program, started where the system gives it fewer threads than its start makes, ends by itself within
# seconds: status 71, the failure told in words on its standard error (no new thread, and what to do), and not a
# word more at every try (the allocator asking for a thread again and again wrote a line each time, without end).
# Each row lets the start have the threads before the one that fails, whichever it is: the allocator's own (made
# before the program's first line), the program's end's (a std::thread), the program's works' at the start (a
# pool's QThread). The threads of the start, in their order: the allocator's, the end's, [the window system's
# reader,] the two works', [the desktop bus's, as the first window shows].
#   memory     an address-space limit (ulimit -v) with thread stacks of 512 MB (ulimit -s): room for the program
#              and for as many threads as the row says, whatever the libraries take (far less than 512 MB)
#   processes  a limit of this user's processes (ulimit -u), counting threads, for a user of its own that runs
#              nothing else (root has no such limit: skipped, 77, when not root or without setpriv)
#   box        on a private X display (Xvfb; xdotool finds the box): the processes limit at a work of the
#              start, whose failure is told in a box too; the box waiting, a SIGTERM (a log-out) ends the program
#              at once, with the same status (skipped, 77, without root, setpriv, Xvfb or xdotool)
# usage: tests/scripts/start_without_threads.sh BUILD_DIR memory|processes|box
set -u
build=$(cd "$1" && pwd)
mode=$2
bin=$build/bin/orchardine
[ -x "$bin" ] || { echo "FAIL: no program at $bin"; exit 1; }
words="Orchardine cannot start: the system gave it no new thread"
todo="(ulimit -v, ulimit -u), then start Orchardine again."

needsUser() {
  [ "$(id -u)" = 0 ] || { echo "SKIP: a limit of processes binds only a user that is not root, and only root becomes one"; exit 77; }
  command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed"; exit 77; }
}
case $mode in
memory) ;;
processes) needsUser ;;
box)
  needsUser
  for tool in Xvfb xdotool; do command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }; done ;;
*) echo "usage: $0 BUILD_DIR memory|processes|box"; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/start-without-threads-XXXXXX")
chmod 755 "$work"
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A user of the row's own: a number no process runs as, so that its limit counts the program's threads alone.
uid=""
if [ "$mode" != memory ]; then
  for n in $(seq $((61000 + $$ % 2000)) $((63000 + $$ % 2000))); do
    if ! getent passwd "$n" >/dev/null && [ -z "$(ps -o pid= -u "$n" 2>/dev/null)" ]; then uid=$n; break; fi
  done
  [ -n "$uid" ] || { echo "FAIL: no free user number"; exit 1; }
fi

# A fresh program folder, temporary folder, home and runtime folder, the user's.
fresh() {
  rm -rf "$work/run"
  mkdir -p "$work/run/home" "$work/run/tmp" "$work/run/user" "$work/run/xdg"
  chmod 700 "$work/run/xdg"
  [ -z "$uid" ] || chown -R "$uid:$uid" "$work/run"
}

# `start LIMITS PLATFORM`: the program in the background, with the shell's limits LIMITS, on PLATFORM, its errors
# in $work/run/err; $pid is that of the `timeout` that ends it, should it run 30 s (it takes well under one).
start() {
  local limits=$1 platform=$2
  fresh
  local run=(bash -c "$limits; exec \"\$@\"" limits env ORCHARDINE_HOME="$work/run/home" TMPDIR="$work/run/tmp" HOME="$work/run/user"
             XDG_RUNTIME_DIR="$work/run/xdg" QT_QPA_PLATFORM="$platform" DISPLAY="${display:-}" "$bin")
  [ -z "$uid" ] || run=(setpriv --reuid="$uid" --regid="$uid" --clear-groups "${run[@]}")
  timeout -k 2 30 "${run[@]}" </dev/null >/dev/null 2>"$work/run/err" &
  pid=$!
}

failed=0
# `ends LABEL`: the program started has ended by itself (or at the signal it was sent), with status 71, its
# errors telling the failure and what to do, in a few lines (Qt's own line for the thread it could not start,
# ours, a note of Qt's), not one more at every try.
ends() {
  local label=$1 status
  wait "$pid"
  status=$?
  told "$label" "$status"
}

# `told LABEL STATUS`: the status and the errors of an ended program are those of a start without a thread.
told() {
  local label=$1 status=$2 ok=1
  echo "---- $label: exit $status"
  head -8 "$work/run/err" | cut -c1-300
  case $status in
  71) ;;
  124 | 137) echo "FAIL: $label: still running after 30 s (ended by the test), its errors $(stat -c %s "$work/run/err") bytes"; ok=0 ;;
  *) echo "FAIL: $label: exit status $status, not 71"; ok=0 ;;
  esac
  grep -qF "$words" "$work/run/err" || { echo "FAIL: $label: the errors do not say \"$words\""; ok=0; }
  grep -qF "$todo" "$work/run/err" || { echo "FAIL: $label: the errors do not say what to do"; ok=0; }
  [ "$(wc -l <"$work/run/err")" -le 6 ] || { echo "FAIL: $label: $(wc -l <"$work/run/err") lines of errors"; ok=0; }
  [ $ok = 1 ] || failed=1
}

# 512 MB stacks; KB of address space for the program and for 0, 1 or 3 of them.
stack="ulimit -s 524288"
case $mode in
memory)
  start "$stack; ulimit -v 400000" offscreen;  ends "memory for no thread: the allocator's"
  start "$stack; ulimit -v 1048576" offscreen; ends "memory for one thread: the end's"
  start "$stack; ulimit -v 2097152" offscreen; ends "memory for three threads: a work's" ;;
processes)
  # The program itself is one of the user's processes.
  start "ulimit -u 1" offscreen; ends "no process more: the allocator's"
  start "ulimit -u 2" offscreen; ends "one more: the end's"
  start "ulimit -u 4" offscreen; ends "three more: a work's" ;;
box)
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xpid=$!
  read -r -t 20 number <"$work/display" || { echo "FAIL: Xvfb named no display"; exit 1; }
  display=:$number
  # The allocator's, the end's, the window system's reader and one work's; the second work's fails.
  start "ulimit -u 5" xcb
  if DISPLAY=$display timeout 10 xdotool search --sync --onlyvisible --name '^Orchardine$' >/dev/null 2>&1; then
    label="a log-out at the box of a start without a work's thread"
  else
    echo "FAIL: no box within 10 s"
    failed=1
    label="a log-out with no box"
  fi
  # To the program itself (the child of `timeout`).
  pkill -TERM -P "$pid"
  ends "$label" ;;
esac
[ $failed = 0 ] && echo "PASS"
exit $failed
