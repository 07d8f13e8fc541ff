#!/usr/bin/env bash
# Times the end of the real program after SIGTERM: seconds from the signal to the process gone, in a state a
# clerk brings it to by keys, on a private X display, pinned to two cores beside a spinner (two busy loops per
# core) as on a busy office computer.
#
# usage: bench/end_after_signal.sh BIN_DIR HOME_DIR STATE [ROUNDS]
#   BIN_DIR   the folder of the program (build/bin)
#   HOME_DIR  a program folder with a school in Data/ (the first on the company list), made with
#             orchardine-demo; it is copied afresh for every round
#   STATE     check  : the signal the moment the main window is up after sign-in (the school's check runs)
#             list   : the Fees Register's OK pressed (its list read as a task)
#             print  : the Fees Register's Print pressed, its viewer laying out the pages
#   ROUNDS    how many times (3)
# Prints one line a round: the state, the seconds to the end, the exit code and whether a private folder of
# the program was left in the temporary folder.
set -u
bin=${1:?BIN_DIR}; home=${2:?HOME_DIR}; state=${3:?STATE}; rounds=${4:-3}
cores=0,1
work=$(mktemp -d)
spinners=()
for _ in 1 2 3 4; do
    taskset -c $cores bash -c 'while :; do :; done' >/dev/null 2>&1 &
    spinners+=($!)
done
disp=:$(( 500 + RANDOM % 400 ))
Xvfb "$disp" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 1
keys() { for k in "$@"; do DISPLAY=$disp xdotool key "$k"; sleep 0.4; done; }
for ((r = 1; r <= rounds; ++r)); do
    rm -rf "$work/home" "$work/tmp"; cp -r "$home" "$work/home"; mkdir -p "$work/tmp"
    DISPLAY=$disp QT_QPA_PLATFORM=xcb ORCHARDINE_HOME="$work/home" TMPDIR="$work/tmp" \
        taskset -c $cores "$bin/orchardine" >/dev/null 2>&1 &
    app=$!
    waitFor() { DISPLAY=$disp timeout 60 xdotool search --sync --onlyvisible --name "$1" >/dev/null; sleep 1; }
    waitFor Welcome                # the company list, after the splash
    DISPLAY=$disp xdotool mousemove 431 136 click --repeat 2 --delay 80 1   # the first school opened: the sign-in
    waitFor 'Login Here'
    keys Tab a d m i n Return      # signed in
    case $state in
    check) sleep 0.5 ;;
    list) sleep 3; keys ctrl+r; sleep 3; keys alt+o; sleep 1 ;;
    print) sleep 3; keys ctrl+r; sleep 3; keys alt+p; sleep 8 ;;
    esac
    [ -n "${END_SHOT:-}" ] && DISPLAY=$disp import -window root "$END_SHOT.$state.$r.png"
    start=$(date +%s.%N)
    kill -TERM $app
    wait $app; code=$?
    end=$(date +%s.%N)
    left=$(find "$work/tmp" -maxdepth 1 -name 'orchardine*' | wc -l)
    printf '%s round %d: %.2f s to the end, exit %d, %d private folder(s) left\n' "$state" $r "$(echo "$end - $start" | bc)" $code $left
done
kill "${spinners[@]}" $xpid 2>/dev/null
wait 2>/dev/null
rm -rf "$work"
