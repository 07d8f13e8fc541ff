# Pieces shared by the scripts that type into the real program on a private X display (bench/type_ahead_receipt.sh,
# bench/type_ahead_table.sh), sourced by them: the busy processes beside the program and the wait for a window.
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

# Waits up to $2 tenths of a second for a shown window whose name matches $1 and prints its id; gives up at once
# when the program ($apid) has ended.
waitWindow() {
  local i id
  for ((i = 0; i < $2; i++)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$apid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
