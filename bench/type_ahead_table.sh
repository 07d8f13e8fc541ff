#!/usr/bin/env bash
# A table of entries typed by a quick clerk into the real program on a private X display (Xvfb, with openbox as
# window manager), each entry in one burst of keys that begins with the keys opening its window from the main
# window, and every row stored compared with what the same keys typed slowly store.
#
# usage: bench/type_ahead_table.sh [--check] [--rounds K] [--students N] [--pin CPUS] [--spinner M] [--no-wm]
#                                  [--slow MS] [--only NAMES] [--build DIR] [--keep] [--tally DIR] [--trace DIR]
#                                  [--stop-takes MS]
#   --check        one round, for the test suite: prints each entry's outcome and exits 1 when any entry's rows
#                  differ from the slow run's (77, skipped, when Xvfb, openbox, xdotool or sqlite3 is missing)
#   --rounds K     rounds of the whole table typed in bursts (default 10; 1 with --check); K is at least 1
#   --students N   the demo school's students (default 5000); made once with orchardine-demo under
#                  BUILD/demo/School<N> and reused
#   --pin CPUS     the program (and the spinner) runs on these cores only, e.g. 0,1 (taskset)
#   --spinner M    M busy processes run beside the program for the whole run (on the pinned cores)
#   --no-wm        no window manager on the display
#   --slow MS      the slow run's pause between keys (default 200)
#   --only NAMES   only the entries named (a comma-separated list of the table's names)
#   --build DIR    the build folder (default build)
#   --keep         keeps the runs' program folders, logs and a picture of the screen after each entry that
#                  differed (their folder is printed)
#   --tally DIR    types nothing: prints the counts of the rounds in DIR, the folder of a run stopped early
#   --trace DIR    the program writes its key trace (ORCH_KEY_TRACE) in each run; the trace of an entry that went
#                  otherwise than in the slow run is kept in DIR as ROUND-ENTRY.trace (the whole run's, each entry
#                  begun with a line "# entry NAME")
#   --stop-takes MS  a stopped work takes MS ms more to end (the test hook ORCH_TEST_STOP_TAKES_MS of the test
#                  build's copy of the program; default 2000): the keys typed after a stop wait for it
#
# Each run copies the school into a new program folder, starts BUILD/bin/orchardine-testhooks (the program with
# the hooks of the tests, built with them: `./build.sh build`) there with the xcb platform,
# answers the company list (Return), signs in (admin, Tab, admin, Return), waits for the main window and for the
# program to go quiet (the check after sign-in ended), and then, entry by entry: types the entry's keys with
# xdotool in one call (no pause in a burst; in the slow run the keys opening the window, a wait for the program
# to go quiet, then the rest one every MS), answers each box the entry brings with its key, closes the window
# with its keys and reads the entry's rows from the school. Among the keys, "quiet" waits for the program to go quiet,
# "sleep:S" pauses S seconds (in a burst too) and "elsewhere:X,Y" makes another program's window (xmessage) the
# active one, then clicks at X,Y of the main window, as a clerk who looked something up elsewhere and clicks back
# into a box; an entry whose keys begin with "@fresh" is typed into a program
# started anew, as soon as its main window shows (the check after sign-in still running). The slow run is made first, once: its rows are what
# every burst must store (and each must look as the table says, or the harness itself is wrong). A burst whose
# rows differ is told as: not stored (no row), lost keys (letters missing from the slow run's values), misplaced
# (the slow run's letters in other boxes) or wrong row; the program is then started anew for the next entry.
# An entry not typed (its run could not start its display, sign in, or go on) or not compared (the slow run did
# not store it as the table says) is told with its round and why; then the script exits 1, whatever the mode.
# Needs: Xvfb, xdotool, xmessage, sqlite3, ImageMagick (import, compare), openbox (unless --no-wm), taskset (with --pin).
set -u

check=0
rounds=""
students=5000
pin=""
spinners=0
wm=1
slow=200
only=""
build=build
keep=0
tally=""
traceDir=""
stopTakes=2000
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1; shift ;;
    --rounds) rounds=$2; shift 2 ;;
    --students) students=$2; shift 2 ;;
    --pin) pin=$2; shift 2 ;;
    --spinner) spinners=$2; shift 2 ;;
    --no-wm) wm=0; shift ;;
    --slow) slow=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --tally) tally=$2; shift 2 ;;
    --trace) traceDir=$2; shift 2 ;;
    --stop-takes) stopTakes=$2; shift 2 ;;
    -h|--help) sed -n '2,43p' "$0"; exit 0 ;;
    *) echo "type_ahead_table: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$rounds" ] || rounds=$([ "$check" = 1 ] && echo 1 || echo 10)
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "type_ahead_table: --rounds takes a number of rounds, at least 1" >&2; exit 2; }
[[ $stopTakes =~ ^[0-9]+$ ]] || { echo "type_ahead_table: --stop-takes takes a number of milliseconds" >&2; exit 2; }
if [ -n "$traceDir" ]; then
  mkdir -p "$traceDir" && traceDir=$(cd "$traceDir" && pwd) || { echo "type_ahead_table: no folder $traceDir for the traces" >&2; exit 2; }
fi
[ -z "$tally" ] || [ -f "$tally/slow.rows" ] || { echo "type_ahead_table: $tally is not the folder of a run (no slow.rows)" >&2; exit 2; }

# The test suite skips the test (ctest's SKIP_RETURN_CODE) where the display's tools are not installed.
needed=(Xvfb xdotool sqlite3 import compare xmessage)
[ "$wm" = 1 ] && needed+=(openbox)
[ -n "$pin" ] && needed+=(taskset)
for t in "${needed[@]}"; do
  if ! command -v "$t" >/dev/null; then
    echo "type_ahead_table: $t is missing: skipped"
    exit 77
  fi
done
program=$build/bin/orchardine-testhooks
[ -x "$program" ] && [ -x "$build/bin/orchardine-demo" ] || { echo "type_ahead_table: no $program or orchardine-demo (build them first: ./build.sh build)" >&2; exit 2; }
build=$(cd "$build" && pwd)
bin=$build/bin
program=$bin/orchardine-testhooks

# The demo school, made once (into a folder of its own first, so that a run stopped half-way leaves none).
school=$build/demo/School$students
if [ ! -f "$school/Corebook12.mdb" ]; then
  echo "Making a demo school of $students students in $school"
  mkdir -p "$build/demo"
  rm -rf "$school.new"
  timeout 600 "$bin/orchardine-demo" "$school.new" --students "$students" >/dev/null \
    && mv "$school.new" "$school" || { echo "type_ahead_table: the demo school was not made" >&2; exit 2; }
fi
sourceDb=$school/Corebook12.mdb

. "$(dirname "$0")/type_ahead_common.sh"
if [ -n "$tally" ]; then work=$tally; else work=$(mktemp -d "${TMPDIR:-/tmp}/type-ahead-table-XXXXXX"); fi
xpid=""
wmpid=""
apid=""
stopProgram() {
  [ -n "$apid" ] || return 0
  kill "$apid" 2>/dev/null
  local i
  for ((i = 0; i < 50; i++)); do kill -0 "$apid" 2>/dev/null || break; pause 0.1; done
  kill -9 "$apid" 2>/dev/null
  wait "$apid" 2>/dev/null
  apid=""
}
stopDisplay() {
  stopProgram
  [ -n "$wmpid" ] && { kill "$wmpid" 2>/dev/null; wait "$wmpid" 2>/dev/null; }
  [ -n "$xpid" ] && { kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; }
  wmpid=""
  xpid=""
}
stopAll() {
  stopDisplay
  stopSpinners
  wait 2>/dev/null
  if [ -n "$tally" ]; then :; elif [ "$keep" = 1 ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap stopAll EXIT
trap 'exit 130' INT TERM

startSpinners

# ---- the school's values the entries use ----------------------------------------------------------------

q() { sqlite3 -cmd '.timeout 5000' "$1" "$2"; }
# The highest ids of the copied school: an entry's rows are those above them.
maxVoucher=$(q "$sourceDb" "SELECT COALESCE(MAX(VoucherID), 0) FROM FeesVoucher")
maxTranVoucher=$(q "$sourceDb" "SELECT COALESCE(MAX(VoucherID), 0) FROM Voucher")
# An active student of a class with a fee plan, with no receipt yet: the first month is still due.
receiptRegn=$(receiptlessStudent "$sourceDb")
# An active student with no concession.
concessionRegn=$(q "$sourceDb" "SELECT s.RegnNo FROM Student s WHERE s.OT1 = 'Active' AND s.RegnNo <> ''
                  AND NOT EXISTS (SELECT 1 FROM FeesConcession c WHERE c.StudentID = s.StudentID)
                  ORDER BY s.StudentID DESC LIMIT 1")
[ -n "$receiptRegn" ] && [ -n "$concessionRegn" ] || { echo "type_ahead_table: no student without a receipt or a concession in $sourceDb" >&2; exit 2; }

# ---- typing ------------------------------------------------------------------------------------------------

# The key names of a text, letter by letter.
keysOf() {
  local s=$1 out=() c i
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    case "$c" in
      " ") out+=(space) ;;
      -) out+=(minus) ;;
      /) out+=(slash) ;;
      .) out+=(period) ;;
      _) out+=(underscore) ;;
      *) out+=("$c") ;;
    esac
  done
  echo "${out[*]}"
}
# `repeated N KEY`: the key N times.
repeated() { local out=() i; for ((i = 0; i < $1; i++)); do out+=("$2"); done; echo "${out[*]}"; }

# ---- the table ---------------------------------------------------------------------------------------------
# entry NAME KEYS ANSWERS CLOSE CHECK EXPECT
#   KEYS     the keys, the window's opening keys first, then "::", then the entry (typed in one burst; the slow
#            run waits for the program to go quiet at each "::")
#   ANSWERS  the keys answering the boxes the entry brings, one box each, in order
#   CLOSE    the keys that close the entry's window (then the main window has the keyboard)
#   CHECK    a shell command printing the entry's rows (q DB SQL with $db the run's school; $home its folder)
#   EXPECT   a pattern (bash glob) the slow run's rows must match
names=()
declare -A keysOf_ answersOf closeOf checkOf expectOf
entry() {
  [ -z "${keysOf_[$1]+set}" ] || { echo "type_ahead_table: the table has two entries named $1" >&2; exit 2; }
  names+=("$1")
  keysOf_[$1]=$2
  answersOf[$1]=$3
  closeOf[$1]=$4
  checkOf[$1]=$5
  expectOf[$1]=$6
}
. "$(dirname "$0")/type_ahead_entries.sh" || { echo "type_ahead_table: the table could not be read" >&2; exit 2; }
[ ${#names[@]} -gt 0 ] || { echo "type_ahead_table: the table has no entries" >&2; exit 2; }

if [ -n "$only" ]; then
  kept=()
  for n in "${names[@]}"; do [[ ",$only," == *",$n,"* ]] && kept+=("$n"); done
  names=("${kept[@]}")
  [ ${#names[@]} -gt 0 ] || { echo "type_ahead_table: no entry named $only" >&2; exit 2; }
fi

# ---- the program on its display ---------------------------------------------------------------------------

# The first shown window with a name other than the main window's (a box, a dialog); 1 when there is none.
boxUp() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    case "$(xdotool getwindowname "$id" 2>/dev/null)" in
      *"School Name:"*|Openbox|"") ;;
      *) echo "$id"; return 0 ;;
    esac
  done
  return 1
}
# Waits up to $1 tenths of a second for a box; prints its id.
waitBox() {
  local i
  for ((i = 0; i < $1; i++)); do
    boxUp && return 0
    kill -0 "$apid" 2>/dev/null || return 1
    pause 0.1
  done
  return 1
}
# The strip of open windows below the ribbon, as a picture: it names the program when no child window is open.
strip() { import -window root -crop 110x14+20+159 +repage "$1" 2>/dev/null; }
# Whether the strip shows as picture $1 does (the one taken after sign-in).
stripShows() {
  strip "$home/now.png"
  [ "$(compare -metric AE "$1" "$home/now.png" null: 2>&1)" -lt 20 ] 2>/dev/null
}
# Waits up to $2 tenths of a second for window $1 to be gone.
waitGone() {
  local i
  for ((i = 0; i < $2; i++)); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$1" || return 0
    pause 0.1
  done
  return 1
}
# The program's processor time so far, in ticks, into `ticks` (empty once the program has ended). Read with the
# shell's own read, as below: a command started for each sample waits for a processor on a busy machine.
readTicks() {
  local line f
  ticks=
  read -r line 2>/dev/null <"/proc/$apid/stat" || return 0
  read -r -a f <<<"${line##*) }"
  ticks=$((f[11] + f[12]))
}
# How many of the program's threads run or wait for a processor now, into `runnable` (on busy cores a thread that
# waits for one has no ticks, yet is not done).
readRunnable() {
  local t line
  runnable=0
  for t in /proc/"$apid"/task/*/stat; do
    read -r line 2>/dev/null <"$t" || continue
    line=${line##*) }
    [ "${line%% *}" = R ] && runnable=$((runnable + 1))
  done
  return 0
}
# Waits (up to $1 tenths of a second, 10 s unless given) for the program to go quiet: three samples 0.1 s apart
# with no more than a tick between and none of its threads waiting for a processor.
waitQuiet() {
  local i quiet=0 a b ticks runnable
  readTicks
  a=$ticks
  for ((i = 0; i < ${1:-100}; i++)); do
    pause 0.1
    readTicks
    b=$ticks
    [ -n "$b" ] || return 1
    readRunnable
    if [ $((b - a)) -le 1 ] && [ "$runnable" -le 0 ]; then
      quiet=$((quiet + 1))
      [ $quiet -ge 3 ] && return 0
    else
      quiet=0
    fi
    a=$b
  done
  return 1
}
# Starts the program on the display and signs in; the main window is up and the program quiet, unless $1 is
# "fresh": then at once once the main window shows (else `why` says what went wrong).
startProgram() {
  local trace=()
  [ -n "$traceDir" ] && trace=(ORCH_KEY_TRACE="$home/keys.trace")
  # In its program folder: the export dialog begins there (and with that folder as its home, whose Documents folder,
  # where the dialog would begin instead, is not there: that of the user running the test may be).
  (cd "$home" && exec env HOME="$home" ORCHARDINE_HOME="$home" QT_QPA_PLATFORM=xcb ORCH_TEST_STOP_TAKES_MS="$stopTakes" "${trace[@]}" \
     "${pinned[@]}" "$program" >>"$home/log.txt" 2>&1) &
  apid=$!
  why="no company list"
  waitWindow '^Welcome$' 600 >/dev/null || return 1
  xdotool key Return
  why="no sign-in window"
  waitWindow '^Login Here$' 600 >/dev/null || return 1
  xdotool key a d m i n Tab a d m i n Return
  why="no main window"
  waitWindow 'School Name:' 600 >/dev/null || return 1
  if [ "${1:-}" = fresh ]; then why=""; return 0; fi
  why="the program did not go quiet after sign-in"
  waitQuiet 600 || return 1
  [ -f "$home/strip.png" ] || strip "$home/strip.png"
  why=""
}
# A new program folder $home with a copy of the school, a display of its own with its window manager (else `why`
# says what went wrong).
startDisplay() {
  mkdir -p "$home/Data" "$home/export"
  cp "$bin/Companies12.mdb" "$bin/Fees.rpt" "$bin/StudentBill.rpt" "$home/"
  cp -r "$bin/DB" "$home/"
  cp -r "$school" "$home/Data/School"
  db=$home/Data/School/Corebook12.mdb
  # A fee head and a route of no plan yet, the last in their lists, for the fee plan and the route plan.
  q "$db" "INSERT INTO Fees VALUES (90, 'Zonal Fees', 'Annual', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
           INSERT INTO Route VALUES (90, 'Zone Road', 'Monthly', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"
  # Files the export's completion list offers as the file name is typed.
  touch "$home/export/fees-april.pdf" "$home/export/fees-august.pdf"
  startXvfb "$home" || return 1
  if [ "$wm" = 1 ]; then
    openbox >"$home/wm.txt" 2>&1 &
    wmpid=$!
    # openbox owns the screen's window manager selection once it runs.
    local i
    for ((i = 0; i < 100; i++)); do xdotool search --onlyvisible --name '.*' >/dev/null 2>&1 && break; pause 0.05; done
    pause 0.3
    kill -0 "$wmpid" 2>/dev/null || { why="openbox ended at once: $(tail -1 "$home/wm.txt")"; return 1; }
  fi
}

# Another program's window (xmessage) made the active one, then a click at $1 ("X,Y") of the program's main window.
# The other window goes once the click has made the program's window active again.
clickBackFromElsewhere() {
  local x=${1%,*} y=${1#*,} other="" main opid i
  xmessage -timeout 30 -geometry +640+560 -title elsewhere "looked up elsewhere" >/dev/null 2>&1 &
  opid=$!
  for ((i = 0; i < 100; i++)); do
    other=$(xdotool search --onlyvisible --name '^elsewhere$' 2>/dev/null | head -1)
    [ -n "$other" ] && break
    pause 0.05
  done
  main=$(xdotool search --onlyvisible --name 'School Name:' 2>/dev/null | head -1)
  if [ -z "$other" ] || [ -z "$main" ] || ! xdotool windowactivate --sync "$other" ||
     ! xdotool mousemove --window "$main" "$x" "$y" click 1; then
    kill "$opid" 2>/dev/null
    return 1
  fi
  for ((i = 0; i < 40; i++)); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && break; pause 0.05; done
  kill "$opid" 2>/dev/null
  wait "$opid" 2>/dev/null
  return 0
}

# Types the keys $2... with $1 ms between them (0: a burst): "quiet" waits for the program to go quiet, "sleep:S"
# pauses S seconds, "elsewhere:X,Y" clicks back from another program's window. Returns 1 when xdotool did not type
# them all.
typeKeys() {
  local delay=$1 k part=() failed=0 main="" args=() i
  shift
  # "@main" is the program's main window, found before the keys go (a search of the display's windows in the middle
  # of a burst can meet a window that is closing, and xdotool ends on it).
  for k in "$@"; do
    if [ "$k" = @main ] && [ -z "$main" ]; then
      for ((i = 0; i < 40; i++)); do
        main=$(xdotool search --onlyvisible --name 'School Name:' 2>/dev/null | head -1)
        [ -n "$main" ] && break
        pause 0.05
      done
      [ -n "$main" ] || return 1
    fi
    args+=("${k/#@main/$main}")
  done
  set -- "${args[@]}"
  for k in "$@" ""; do
    case "$k" in
      quiet|sleep:*|elsewhere:*|"")
        if [ ${#part[@]} -gt 0 ]; then
          xdotool key --delay "$delay" "${part[@]}" || failed=1
          part=()
        fi
        case "$k" in
          quiet) waitQuiet ;;
          sleep:*) pause "${k#sleep:}" ;;
          elsewhere:*) clickBackFromElsewhere "${k#elsewhere:}" || failed=1 ;;
        esac ;;
      *) part+=("$k") ;;
    esac
  done
  return $failed
}

# Types entry $1 (in a burst when $2 is 0, else with $2 ms between keys); answers its boxes, closes its window.
# Prints what went otherwise than the table says (nothing when all went as it says).
typeEntry() {
  local name=$1 delay=$2 keys part k id said=""
  keys=${keysOf_[$name]#@fresh }
  if [ "$delay" = 0 ]; then
    # shellcheck disable=SC2086
    typeKeys 0 ${keys//::/} || said+=" xdotool did not type all its keys;"
  else
    # Slowly: each part (up to a "::") one key every $delay ms, and the program quiet before the next part.
    while [ -n "$keys" ]; do
      part=${keys%%::*}
      [ "$part" = "$keys" ] && keys="" || keys=${keys#*::}
      # shellcheck disable=SC2086
      typeKeys "$delay" $part || said+=" xdotool did not type all its keys;"
      waitQuiet
    done
  fi
  for k in ${answersOf[$name]}; do
    if ! id=$(waitBox 100); then
      said+=" no box for $k;"
      break
    fi
    xdotool key "$k"
    waitGone "$id" 100 || said+=" a box stayed;"
  done
  # The closing keys wait for the entry's work to end (a long export on a loaded machine among them): an Escape
  # typed while it runs would stop it.
  waitQuiet 600 || said+=" the program did not go quiet before the closing keys;"
  # shellcheck disable=SC2086
  if [ -n "${closeOf[$name]}" ]; then
    xdotool key --delay 100 ${closeOf[$name]} || said+=" xdotool did not type all its closing keys;"
  fi
  waitQuiet
  # A box left up, or a window left open, is the entry's too.
  boxUp >/dev/null && said+=" a box is up after the entry;"
  stripShows "$home/strip.png" || said+=" its window is still open;"
  kill -0 "$xpid" 2>/dev/null || said+=" the display ended;"
  echo "$said"
}
rowsOf() { eval "${checkOf[$1]}" 2>/dev/null | paste -sd '/' -; }

# Whether each field of the burst's rows ($2) is a subsequence of the slow run's ($1); then whether they hold the
# same letters in other places.
isSubsequence() {
  local a=$1 b=$2 i=0 j=0
  while [ $i -lt ${#a} ] && [ $j -lt ${#b} ]; do
    [ "${a:i:1}" = "${b:j:1}" ] && i=$((i + 1))
    j=$((j + 1))
  done
  [ $i = ${#a} ]
}
sortedLetters() { echo -n "$1" | tr -d '|/' | fold -w1 | sort | tr -d '\n'; }
outcomeOf() {
  local slowRows=$1 fastRows=$2
  if [ "$fastRows" = "$slowRows" ]; then echo same; return; fi
  if [ -z "$fastRows" ]; then echo "not stored"; return; fi
  IFS='|/' read -r -a s <<<"$slowRows"
  IFS='|/' read -r -a f <<<"$fastRows"
  if [ ${#s[@]} = ${#f[@]} ]; then
    local i lost=1
    for ((i = 0; i < ${#s[@]}; i++)); do isSubsequence "${f[i]}" "${s[i]}" || lost=0; done
    [ $lost = 1 ] && { echo "lost keys"; return; }
  fi
  if [ "$(sortedLetters "$slowRows")" = "$(sortedLetters "$fastRows")" ]; then echo misplaced; return; fi
  echo "wrong row"
}

# ---- the runs -----------------------------------------------------------------------------------------------

# One run of the table in program folder $2 (the slow run when $1 is "slow"), each entry's rows written as a
# line "name<TAB>rows<TAB>what went otherwise<TAB>seconds" into $3. An entry whose rows are not as the table says,
# or that left a box or its window, is followed by a new program: the next entry begins from the main window. A
# run that cannot go on says why in $3.stopped (and returns 1): the entries after it were not typed. Each entry's
# end is told at once on a line of its own ("slow, NAME: ..." or "round1, NAME: ..."), so that a run stopped from
# outside has said how far it came.
runTable() {
  local pace=$1 name said rows started run=${3##*/}
  run=${run%.rows}
  home=$2
  why=""
  : >"$3"
  rm -f "$3.stopped"
  started=$SECONDS
  if ! startDisplay; then
    stopRun "$pace" "$3" "$why"
  elif ! startProgram; then
    stopRun "$pace" "$3" "the program did not sign in: $why"
  else
    echo "$run: signed in ($((SECONDS - started)) s)"
    for name in "${names[@]}"; do
      kill -0 "$xpid" 2>/dev/null || { stopRun "$pace" "$3" "the display ended before $name"; return 1; }
      if [[ ${keysOf_[$name]} == "@fresh "* ]]; then
        # Typed as soon as the main window of a program started anew shows.
        stopProgram
        startProgram fresh || { stopRun "$pace" "$3" "the program did not sign in again for $name: $why"; return 1; }
      fi
      started=$SECONDS
      [ -n "$traceDir" ] && echo "# entry $name" >>"$home/keys.trace"
      said=$(typeEntry "$name" "$([ "$pace" = slow ] && echo "$slow" || echo 0)")
      rows=$(rowsOf "$name")
      printf '%s\t%s\t%s\t%s\n' "$name" "$rows" "$said" "$((SECONDS - started))" >>"$3"
      # shellcheck disable=SC2053
      if [[ $rows == ${expectOf[$name]} ]] && [ -z "$said" ]; then
        echo "$run, $name: stored as the table says ($((SECONDS - started)) s)"
      else
        echo "$run, $name: stored \"$rows\", not as the table says;$said ($((SECONDS - started)) s)"
      fi
      # shellcheck disable=SC2053
      if [[ $rows != ${expectOf[$name]} ]] || [ -n "$said" ]; then
        [ "$keep" = 1 ] && import -window root "$home/$name.png" 2>/dev/null
        [ -n "$traceDir" ] && cp "$home/keys.trace" "$traceDir/$(basename "$3" .rows)-${name// /_}.trace" 2>/dev/null
        stopProgram
        startProgram || { stopRun "$pace" "$3" "the program did not sign in again after $name: $why"; return 1; }
      fi
    done
    stopDisplay
    return 0
  fi
  return 1
}
# Ends run $1 (its rows in $2) for reason $3.
stopRun() {
  local reason=$3
  [ -n "$apid" ] && ! kill -0 "$apid" 2>/dev/null && reason+=" (the program had ended)"
  [ -n "$xpid" ] && ! kill -0 "$xpid" 2>/dev/null && reason+=" (the display had ended)"
  echo "$1 run: $reason"
  echo "$reason" >"$2.stopped"
  stopDisplay
}
# The field $2 (1 rows, 2 what went otherwise, 3 seconds) of entry $1 in file $3.
fieldOf() { awk -F'\t' -v n="$1" -v f="$2" '$1 == n { print $(f + 1) }' "$3"; }

declare -A count
kinds=("same" "not stored" "lost keys" "misplaced" "wrong row")
echo "school: $sourceDb ($students students); window manager: $([ "$wm" = 1 ] && echo openbox || echo none);" \
     "pin: ${pin:-none}, spinners: $spinners; slow run: $slow ms a key; entries: ${#names[@]}, rounds: $rounds"

if [ -n "$tally" ]; then
  rounds=$(find "$work" -maxdepth 1 -name 'round*.rows' | wc -l)
  echo "the rounds in $work: $rounds"
  [ "$rounds" -gt 0 ] || { echo "FAILED: no round was begun in $work"; exit 1; }
else
  # The slow run: what every entry must store. For the test suite it runs beside the round, on a display of its
  # own; for the rounds, first.
  started=$SECONDS
  ( trap stopDisplay EXIT; trap 'exit 130' TERM; runTable slow "$work/slow" "$work/slow.rows" ) &
  slowPid=$!
  stopSlow() { kill "$slowPid" 2>/dev/null; wait "$slowPid" 2>/dev/null; stopAll; }
  trap stopSlow EXIT
  [ "$check" = 1 ] || wait "$slowPid"

  for ((round = 1; round <= rounds; round++)); do
    runTable burst "$work/round$round" "$work/round$round.rows"
    [ "$keep" = 1 ] || rm -rf "$work/round$round"
  done
  wait "$slowPid"
  [ "$keep" = 1 ] || rm -rf "$work/slow"
  echo "time: $((SECONDS - started)) s"
fi

# Whether file $2 (a run's rows) has a line of entry $1; else why not.
hasEntry() { awk -F'\t' -v n="$1" '$1 == n { found = 1 } END { exit !found }' "$2" 2>/dev/null; }
whyNotTyped() {
  if [ -s "$1.stopped" ]; then cat "$1.stopped"
  elif [ -f "$1" ]; then echo "the run was stopped before it"
  else echo "no such run ($1)"
  fi
}

# Every entry of every round is compared with the slow run, or said to be not compared and why.
badOracle=0
differed=0
for name in "${names[@]}"; do
  if ! hasEntry "$name" "$work/slow.rows"; then
    echo "$name: not typed in the slow run: $(whyNotTyped "$work/slow.rows")"
    badOracle=$((badOracle + 1))
    continue
  fi
  slowRows=$(fieldOf "$name" 1 "$work/slow.rows")
  slowSaid=$(fieldOf "$name" 2 "$work/slow.rows")
  # shellcheck disable=SC2053
  if [[ $slowRows != ${expectOf[$name]} ]] || [ -n "$slowSaid" ]; then
    echo "$name: the slow run stored \"$slowRows\", not as the table says (${expectOf[$name]});$slowSaid"
    badOracle=$((badOracle + 1))
    continue
  fi
  for ((round = 1; round <= rounds; round++)); do
    if ! hasEntry "$name" "$work/round$round.rows"; then
      echo "round $round, $name: not typed: $(whyNotTyped "$work/round$round.rows")"
      continue
    fi
    rows=$(fieldOf "$name" 1 "$work/round$round.rows")
    said=$(fieldOf "$name" 2 "$work/round$round.rows")
    outcome=$(outcomeOf "$slowRows" "$rows")
    count[$name,typed]=$((${count[$name,typed]:-0} + 1))
    count[$name,$outcome]=$((${count[$name,$outcome]:-0} + 1))
    if [ "$outcome" = same ] && [ -z "$said" ]; then
      [ "$check" = 1 ] && echo "$name: same: \"$rows\" ($(fieldOf "$name" 3 "$work/round$round.rows") s; slow $(fieldOf "$name" 3 "$work/slow.rows") s)"
      continue
    fi
    differed=$((differed + 1))
    echo "round $round, $name: $outcome;$said"
    echo "    burst: \"$rows\""
    echo "    slow:  \"$slowRows\""
  done
done

# An entry's "typed" counts its rounds compared with the slow run; "not compared" the rest.
echo
row() { printf '%-22s %6s %6s %10s %10s %10s %10s %12s\n' "$@"; }
row entry typed right "not stored" "lost keys" misplaced "wrong row" "not compared"
total=()
for name in "${names[@]}"; do
  line=("${count[$name,typed]:-0}")
  for k in "${kinds[@]}"; do line+=("${count[$name,$k]:-0}"); done
  line+=($((rounds - ${count[$name,typed]:-0})))
  row "$name" "${line[@]}"
  for i in "${!line[@]}"; do total[i]=$((${total[i]:-0} + line[i])); done
done
row all "${total[@]}"
[ $badOracle -gt 0 ] && echo "the slow run did not type, or did not store as the table says, $badOracle entries: those were not compared"
notCompared=${total[${#total[@]} - 1]}
if [ "$notCompared" -gt 0 ]; then
  echo "FAILED: $notCompared of $((${#names[@]} * rounds)) entries (${#names[@]} in each of $rounds rounds) were not typed and compared"
  exit 1
fi
echo "every entry typed and compared: ${#names[@]} in each of $rounds rounds, ${total[1]} stored as in the slow run"
if [ "$check" = 1 ] && [ $differed -gt 0 ]; then
  echo "FAILED: $differed entries went otherwise than in the slow run"
  exit 1
fi
exit 0
