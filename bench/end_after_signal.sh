#!/usr/bin/env bash
# Times the end of the real program after SIGTERM: seconds from the signal to the process gone, in a state a
# clerk brings it to by keys, on a private X display, pinned to two cores beside a spinner (two busy loops per
# core) as on a busy office computer.
#
# usage: bench/end_after_signal.sh BIN_DIR HOME_DIR STATE [ROUNDS]
#   BIN_DIR   the folder of the program (build/bin)
#   HOME_DIR  a program folder with a school in Data/ (the first on the company list), made with
#             orchardine-demo; it is copied afresh for every round. The states backup, refresh and workbook
#             want a large school (orchardine-demo --students 20000) for their work to be under way still
#             when the signal comes (END_SHOT shows the progress box up).
#   STATE     check    : the signal the moment the main window is up after sign-in (the school's check runs)
#             list     : the Fees Register's OK pressed (its list read as a task)
#             print    : the Fees Register's OK, then its Print (the viewer laying out the pages)
#             backup   : on the company list, More, Backup My Data, the school selected, a folder typed into
#                        the folder chooser and Create Backup pressed (the backup packing), over an earlier
#                        good backup of the same name
#             refresh  : on the company list, F7 on the school and Yes (the refresh checking and rewriting it)
#             workbook : the Fees Day Book's OK, then its Print (the workbook laid out and written)
#   ROUNDS    how many times (3)
# Environment:
#   END_CORES   the cores the program and the spinner are pinned to (0,1)
#   END_BUSY    how many busy loops share those cores with the program (4)
#   END_SIGNAL  the signal sent: TERM (the desktop's log-out), HUP (a closed terminal) or KILL (TERM)
#   END_RESTART 1: after the end the program is started again in the same temporary folder, left on its company
#               list for two seconds and ended with SIGTERM; the line then says what of ours the temporary folder
#               held after the end and after that start
#   END_SHOT    a path prefix: a picture of the screen just before the signal, PREFIX.STATE.ROUND.png
#   END_BACKUP_AFTER, END_REFRESH_AFTER, END_WORKBOOK_AFTER, END_PRINT_AFTER
#               the seconds from the press that starts the work to the signal (2; a print 8), for a later step of it
# Prints one line a round: the state, the signal, the seconds to the end, the exit code, how many private folders
# of the program were left in the temporary folder, whether the school's file is whole (PRAGMA integrity_check)
# with no journal beside it, and for a backup what the backup folder holds (every backup file unpacked whole, no
# work file), for a workbook what the workbook folder holds (every workbook whole, no part file).
set -u
bin=${1:?BIN_DIR}; home=${2:?HOME_DIR}; state=${3:?STATE}; rounds=${4:-3}
cores=${END_CORES:-0,1}
signal=${END_SIGNAL:-TERM}
case $state in check | list | print | backup | refresh | workbook) ;; *) echo "unknown state: $state" >&2; exit 2 ;; esac
case $signal in TERM | HUP | KILL) ;; *) echo "END_SIGNAL is TERM, HUP or KILL" >&2; exit 2 ;; esac
work=$(mktemp -d)
spinners=()
for _ in $(seq "${END_BUSY:-4}"); do
    taskset -c "$cores" bash -c 'while :; do :; done' >/dev/null 2>&1 &
    spinners+=($!)
done
disp=:$(( 500 + RANDOM % 400 ))
Xvfb "$disp" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 1
keys() { for k in "$@"; do DISPLAY=$disp xdotool key "$k"; sleep 0.4; done; }
typed() { DISPLAY=$disp xdotool type --delay 60 "$1"; sleep 0.4; }
waitFor() { DISPLAY=$disp timeout 60 xdotool search --sync --onlyvisible --name "$1" >/dev/null; sleep 1; }

# Whether the SQLite file $1 is whole: "whole", or what is wrong with it. A journal beside it is told first (it
# would be rolled back by the check's opening).
dbWhole() {
    local db=$1 said=""
    for side in "$db-journal" "$db-wal"; do
        [ -s "$side" ] && said+="${side##*-} left, "
    done
    local check
    check=$(sqlite3 -readonly "$db" 'PRAGMA integrity_check' 2>&1 | head -3 | tr '\n' ' ')
    [ "$check" = "ok " ] && echo "${said}whole" || echo "${said}NOT whole: $check"
}

# What the backup folder $1 holds: each backup file unpacked and checked, anything else named.
backupsState() {
    local dir=$1 out="" f
    for f in "$dir"/* "$dir"/.[!.]*; do
        [ -e "$f" ] || continue
        case $f in
        *_Backup.bk)
            rm -f "$work/unpacked"
            if "$bin/orchardine-pack" unpack "$f" "$work/unpacked" >/dev/null 2>&1; then
                local w; w=$(dbWhole "$work/unpacked")
                cmp -s "$f" "$work/earlier.bk" && out+="the earlier backup $w; " || out+="a new backup $w; "
            else
                out+="a backup file that does NOT unpack; "
            fi ;;
        *) out+="work file left: ${f##*/}; " ;;
        esac
    done
    echo "${out:-no backup file}"
}

# What the workbook folder $1 holds: each workbook checked as a zip, anything else named.
workbooksState() {
    local dir=$1 out="" f
    for f in "$dir"/* "$dir"/.[!.]*; do
        [ -e "$f" ] || continue
        case $f in
        *.xlsx) unzip -tq "$f" >/dev/null 2>&1 && out+="a workbook, whole; " || out+="a workbook NOT whole; " ;;
        *) out+="file left: ${f##*/}; " ;;
        esac
    done
    echo "${out:-no workbook}"
}

# The earlier good backup the backup state starts from: the school packed by the program's packer, under the name
# the window gives a backup of a school outside the register ("0_", its name, its folder's name in brackets).
if [ "$state" = backup ]; then
    first=$(ls -d "$home"/Data/*/ | head -1); first=${first%/}
    name=$(sqlite3 -readonly "$first/Corebook12.mdb" 'SELECT CompanyName FROM Company LIMIT 1')
    echo "0_$name (${first##*/})_Backup.bk" >"$work/earlier.name"
    "$bin/orchardine-pack" pack "$first/Corebook12.mdb" "$work/earlier.bk" >/dev/null || { echo "no earlier backup made" >&2; exit 1; }
fi

for ((r = 1; r <= rounds; ++r)); do
    rm -rf "$work/home" "$work/tmp" "$work/user" "$work/backups"
    cp -r "$home" "$work/home"; mkdir -p "$work/tmp" "$work/user/Documents" "$work/backups"
    school=$(ls -d "$work"/home/Data/*/ | head -1)
    school=${school%/}/Corebook12.mdb
    DISPLAY=$disp QT_QPA_PLATFORM=xcb ORCHARDINE_HOME="$work/home" TMPDIR="$work/tmp" HOME="$work/user" taskset -c "$cores" "$bin/orchardine" >/dev/null 2>&1 &
    app=$!
    waitFor Welcome                # the company list, after the splash
    case $state in
    backup)
        # An earlier good backup of the school stands under the name the new one takes: it must stay whole
        # whatever the end does.
        cp "$work/earlier.bk" "$work/backups/$(cat "$work/earlier.name")"
        keys Tab Tab Tab Tab Tab space     # More
        keys Tab space                     # Backup My Data
        waitFor Backup
        keys alt+s; sleep 2; keys Return   # Select Company: the first school
        sleep 1; keys Return               # ... (the folder chooser)
        sleep 2; typed "$work/backups"; keys Return
        sleep 1; keys Return               # Create Backup
        sleep "${END_BACKUP_AFTER:-2}" ;;  # END_BACKUP_AFTER: later steps
    refresh)
        keys F7; sleep 2; keys alt+y; sleep "${END_REFRESH_AFTER:-2}" ;;   # END_REFRESH_AFTER: later steps
    *)
        DISPLAY=$disp xdotool mousemove 431 136 click --repeat 2 --delay 80 1   # the first school opened: the sign-in
        waitFor 'Login Here'
        keys Tab a d m i n Return      # signed in
        case $state in
        check) sleep 0.5 ;;
        list) sleep 3; keys ctrl+r; sleep 3; keys alt+o; sleep 1 ;;
        print)
            # Print prints what the list shows: the list is read first (its progress box, titled as the window, gone).
            sleep 3; keys ctrl+r; sleep 3; keys alt+o; sleep 2
            for _ in $(seq 600); do DISPLAY=$disp xdotool search --onlyvisible --name '^FEES REGISTER$' >/dev/null 2>&1 || break; sleep 0.2; done
            sleep 1; keys alt+p; sleep "${END_PRINT_AFTER:-8}" ;;
        workbook)
            sleep 3; keys ctrl+y; sleep 3; keys alt+o; sleep 2
            # The list read: its progress box (titled as the window) gone.
            for _ in $(seq 600); do DISPLAY=$disp xdotool search --onlyvisible --name '^FEES DAY BOOK$' >/dev/null 2>&1 || break; sleep 0.2; done
            sleep 1; keys alt+p; sleep "${END_WORKBOOK_AFTER:-2}" ;;
        esac ;;
    esac
    [ -n "${END_SHOT:-}" ] && DISPLAY=$disp import -window root "$END_SHOT.$state.$r.png"
    start=$(date +%s.%N)
    kill -"$signal" $app
    wait $app; code=$?
    end=$(date +%s.%N)
    left=$(find "$work/tmp" -maxdepth 1 -name 'orchardine*' | wc -l)
    line=$(printf '%s round %d (SIG%s): %.2f s to the end, exit %d, %d private folder(s) left, school %s' "$state" $r "$signal" \
        "$(echo "$end - $start" | bc)" $code $left "$(dbWhole "$school")")
    if [ "${END_RESTART:-0}" = 1 ]; then
        ours() { (cd "$work/tmp" && find . -mindepth 1 -path './orchardine*' -printf '%P ' | sort); }
        line+=", left: [$(ours)]"
        DISPLAY=$disp QT_QPA_PLATFORM=xcb ORCHARDINE_HOME="$work/home" TMPDIR="$work/tmp" HOME="$work/user" taskset -c "$cores" "$bin/orchardine" >/dev/null 2>&1 &
        again=$!
        waitFor Welcome
        sleep 2
        kill -TERM $again
        wait $again
        line+=", after a start: [$(ours)]"
    fi
    case $state in
    backup) line+=", backups: $(backupsState "$work/backups")" ;;
    workbook) line+=", workbooks: $(workbooksState "$work/user/Documents")" ;;
    esac
    echo "$line"
done
kill "${spinners[@]}" $xpid 2>/dev/null
wait 2>/dev/null
rm -rf "$work"
