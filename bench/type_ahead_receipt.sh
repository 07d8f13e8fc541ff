#!/usr/bin/env bash
# A fee receipt typed at once right after sign-in, as a quick clerk types it, on a large demo school under a
# private X display (Xvfb), K times; prints how many of the receipts were stored right.
#
# usage: bench/type_ahead_receipt.sh [K] [--students N] [--pin CPUS] [--spinner M] [--delay MS]
#                                    [--sign-in-ahead] [--wait-main] [--build DIR] [--keep]
#   K                 runs (default 10)
#   --students N      the demo school's students (default 20000); made once with orchardine-demo under
#                     BUILD/demo/School<N> and reused
#   --pin CPUS        the program (and the spinner) runs on these cores only, e.g. 0,1 (taskset)
#   --spinner M       M busy processes run beside the program for the whole run (on the pinned cores)
#   --delay MS        xdotool's pause between keys (default 0: no pause)
#   --sign-in-ahead   the sign-in is typed right after the company list's Return, without waiting for the
#                     sign-in window
#   --wait-main       the receipt is typed once the main window shows, not right after the sign-in's Return
#   --build DIR       the build folder (default build)
#   --keep            keeps each run's program folder, log and a picture of the screen before the boxes are
#                     answered (their folder is printed)
#
# Each run copies the school into a new program folder, starts build/bin/orchardine there, waits for the
# company list, presses Return, waits for the sign-in window, and then types with no pause: admin, Tab,
# admin, Return, F5, Return x3, the admission number of a student with no receipt yet, Return, Space (the
# first month due), Return, Return (OK), Return x5 (on to Receipt Amt), the amount, Alt+S. Once the
# receipt is in the school (or after a time-out) it answers the two boxes (Return, then Alt+N for the slip),
# ends the program and reads the school: stored right is one new receipt, of that student and that amount. A run
# that could not type the receipt (no company list, sign-in window or main window) is told as not typed, and then
# the script exits 1 (so does a display that cannot start).
# Needs: Xvfb, xdotool, sqlite3, taskset (util-linux).
set -u

runs=10
students=20000
pin=""
spinners=0
delay=0
signInAhead=0
waitMain=0
build=build
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --students) students=$2; shift 2 ;;
    --pin) pin=$2; shift 2 ;;
    --spinner) spinners=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --sign-in-ahead) signInAhead=1; shift ;;
    --wait-main) waitMain=1; shift ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    [0-9]*) runs=$1; shift ;;
    *) echo "type_ahead_receipt: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "type_ahead_receipt: K is a number of runs, at least 1" >&2; exit 2; }
for t in Xvfb xdotool sqlite3 taskset; do
  command -v $t >/dev/null || { echo "type_ahead_receipt: $t is missing" >&2; exit 2; }
done
program=$build/bin/orchardine
[ -x "$program" ] || { echo "type_ahead_receipt: no $program (build it first)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/orchardine
bin=$(dirname "$program")

school=$build/demo/School$students
if [ ! -f "$school/Corebook12.mdb" ]; then
  echo "Making a demo school of $students students in $school"
  mkdir -p "$build/demo"
  "$bin/orchardine-demo" "$school" --students "$students" >/dev/null || { echo "type_ahead_receipt: the demo school was not made" >&2; exit 1; }
fi
db=$school/Corebook12.mdb
. "$(dirname "$0")/type_ahead_common.sh"
# An active student of a class with a fee plan, who has no receipt yet: the first month is still due.
regn=$(receiptlessStudent "$db")
[ -n "$regn" ] || { echo "type_ahead_receipt: no student without a receipt in $db" >&2; exit 1; }
amount=500

work=$(mktemp -d "${TMPDIR:-/tmp}/type-ahead-XXXXXX")
xpid=""
apid=""
stopAll() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  stopSpinners
  wait 2>/dev/null
  [ "$keep" = 1 ] || rm -rf "$work"
}
trap stopAll EXIT
trap 'exit 130' INT TERM

startSpinners

# The receipts in school $1 of the student at `regn` with the amount typed, and every receipt (waiting up to
# $2 ms, 5000 unless given, for a school being written).
counts() {
  sqlite3 -cmd ".timeout ${2:-5000}" "$1" \
    "SELECT (SELECT COUNT(*) FROM FeesVoucher WHERE RegnNo = '$regn' AND ReceiptAmt = $amount), (SELECT COUNT(*) FROM FeesVoucher)"
}

before=$(counts "$db" | cut -d'|' -f2)
right=0
untyped=0
echo "school: $db ($students students), admission number $regn, amount $amount; pin: ${pin:-none}, spinners: $spinners," \
     "delay: $delay ms, sign-in typed $([ "$signInAhead" = 1 ] && echo "at once" || echo "in its window")," \
     "receipt typed $([ "$waitMain" = 1 ] && echo "in the main window" || echo "right after")"
for ((run = 1; run <= runs; run++)); do
  home=$work/run$run
  mkdir -p "$home/Data"
  cp "$bin/Companies12.mdb" "$bin/Fees.rpt" "$bin/StudentBill.rpt" "$home/"
  cp -r "$bin/DB" "$home/"
  cp -r "$school" "$home/Data/School"
  rundb=$home/Data/School/Corebook12.mdb
  startXvfb "$home" || { echo "type_ahead_receipt: run $run: $why" >&2; exit 1; }
  ORCHARDINE_HOME=$home QT_QPA_PLATFORM=xcb "${pinned[@]}" "$program" >"$home/log.txt" 2>&1 &
  apid=$!
  outcome=""
  if ! waitWindow '^Welcome$' 600 >/dev/null; then
    outcome="no company list"
  else
    xdotool key --delay "$delay" Return
    if [ "$signInAhead" = 0 ] && ! waitWindow '^Login Here$' 1200 >/dev/null; then
      outcome="no sign-in window"
    else
      xdotool type --delay "$delay" admin
      xdotool key --delay "$delay" Tab
      xdotool type --delay "$delay" admin
      xdotool key --delay "$delay" Return
      if [ "$waitMain" = 1 ] && ! waitWindow 'School Name:' 1200 >/dev/null; then
        outcome="no main window"
      fi
      xdotool key --delay "$delay" F5 Return Return Return
      xdotool type --delay "$delay" "$regn"
      xdotool key --delay "$delay" Return space Return Return Return Return Return Return Return
      xdotool type --delay "$delay" "$amount"
      xdotool key --delay "$delay" alt+s
      # The receipt is stored before its box shows: wait for it, up to 20 s.
      end=$((SECONDS + 20))
      while [ $SECONDS -lt $end ] && kill -0 "$apid" 2>/dev/null; do
        [ "$(counts "$rundb" 200 | cut -d'|' -f2)" = "$((before + 1))" ] && break
        sleep 0.2
      done
      sleep 0.5
      # What the clerk sees before answering (with --keep).
      [ "$keep" = 1 ] && command -v import >/dev/null && import -window root "$home/screen.png" 2>/dev/null
      xdotool key Return    # New Fees has been Added.
      sleep 0.5
      xdotool key alt+n     # Do you want to Print Slip: No
      sleep 0.5
    fi
  fi
  kill "$apid" 2>/dev/null
  wait "$apid" 2>/dev/null
  apid=""
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  xpid=""
  c=$(counts "$rundb")
  mine=${c%%|*}
  all=${c##*|}
  if [ -z "$outcome" ]; then
    if [ "$mine" = 1 ] && [ "$all" = $((before + 1)) ]; then
      outcome="stored right"
      right=$((right + 1))
    elif [ "$all" = "$before" ]; then
      outcome="not stored"
    else
      outcome="stored wrong: $((all - before)) new receipts, $mine of $regn for $amount"
    fi
  fi
  case "$outcome" in
    "stored right"|"not stored"|"stored wrong"*) ;;
    *) untyped=$((untyped + 1)); outcome="not typed: $outcome" ;;
  esac
  echo "run $run: $outcome"
  [ "$keep" = 1 ] || rm -rf "$home"
done
echo "stored right: $right of $runs"
[ "$keep" = 1 ] && echo "kept: $work"
if [ "$untyped" -gt 0 ]; then
  echo "FAILED: the receipt was not typed in $untyped of the $runs runs"
  exit 1
fi
exit 0
