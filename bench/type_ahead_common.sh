# Pieces shared by the scripts that type into the real program on a private X display (bench/type_ahead_receipt.sh,
# bench/type_ahead_table.sh), sourced by them: the busy processes beside the program, their display and the wait
# for a window.
# shellcheck shell=bash

# With $pin (cores, e.g. "0,1"), `pinned` is the command prefix that runs a program on them only; $spinners busy
# processes run on them until stopSpinners.
pinned=()
spinnerPids=()
startSpinners() {
  local i
  [ -n "$pin" ] && pinned=(taskset -c "$pin")
  for ((i = 0; i < spinners; i++)); do
    "${pinned[@]}" sh -c 'while :; do :; done' &
    spinnerPids+=($!)
  done
}
stopSpinners() {
  local p
  for p in "${spinnerPids[@]}"; do kill "$p" 2>/dev/null; done
}

# `pause S`: waits S seconds (a fraction too) without starting a process: the read of a pipe that nothing writes
# times out. On a busy machine each process started waits for a processor, so that a "sleep 0.1" polled in a loop
# took over a second.
exec {pauseFd}<> <(:)
pause() { read -r -t "$1" -u "$pauseFd" _; return 0; }

# Waits up to $2 tenths of a second for a shown window whose name matches $1 and prints its id; gives up at once
# when the program ($apid) has ended.
waitWindow() {
  local i id
  for ((i = 0; i < $2; i++)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$apid" 2>/dev/null || return 1
    pause 0.1
  done
  return 1
}

# Starts Xvfb on a display of its own (it picks a free number and writes it into $1/display once it is ready) and
# exports DISPLAY; `xpid` is its process. Else returns 1 with `why` saying what went wrong, Xvfb's last words too.
startXvfb() {
  local dir=$1 i status said
  Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp >"$dir/display" 2>"$dir/xvfb.txt" &
  xpid=$!
  for ((i = 0; i < 200; i++)); do
    [ -s "$dir/display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    pause 0.05
  done
  if [ -s "$dir/display" ]; then
    DISPLAY=:$(head -1 "$dir/display")
    export DISPLAY
    return 0
  fi
  said=$(grep -v '^[[:space:]]*$' "$dir/xvfb.txt" 2>/dev/null | tail -1)
  if kill -0 "$xpid" 2>/dev/null; then
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    why="Xvfb named no display in 10 s"
  else
    wait "$xpid" 2>/dev/null
    status=$?
    why="Xvfb ended before it named a display (exit status $status)"
  fi
  xpid=""
  [ -n "$said" ] && why+=": $said"
  return 1
}

# The registration number of an active student of a class with a fee plan who has no receipt yet (the first month
# still due) in school file $1: the first such, or the one $2 places after it.
receiptlessStudent() {
  sqlite3 -cmd '.timeout 5000' "$1" "SELECT s.RegnNo FROM Student s WHERE s.OT1 = 'Active' AND s.RegnNo <> ''
      AND NOT EXISTS (SELECT 1 FROM FeesVoucher v WHERE v.StudentID = s.StudentID)
      AND EXISTS (SELECT 1 FROM FeesPlan p WHERE p.ClassID = s.ClassID AND p.CategoryID = s.CategoryID)
      ORDER BY s.StudentID LIMIT 1 OFFSET ${2:-0}"
}
