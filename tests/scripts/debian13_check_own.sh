#!/usr/bin/env bash
# The Debian 13 check (tools/debian13-check.sh) touches only what it made. It is run, in place of the build and the
# tests, with a command that starts a service of its own (one that leaves its process group and session, as the
# print service does) and waits, in a scratch system (a tmpfs with the machine's /usr, read-only). Beside it stand a
# stranger's process whose root is that system and a stranger's mounts: one beside the check's, one already at a
# place the check mounts (/sys, as a killed run would leave it), and one made at another of those places (/proc)
# while the check runs. However the check ends (by itself, its command failing, TERM, an interrupt to its process
# group, killed outright, by itself with its file written over meanwhile), afterwards the stranger's process and mounts are there as they were, nothing the check
# started is left, no mount of its own is left, its clone is gone and its lock is free; inside, each of its places
# held its own mount alone. And a check started while one runs waits for it, saying so, and runs after it, also when
# it names the system through a link; given TERM while it waits, it ends at once, the running one untouched. And
# --fresh refuses to delete a system a process runs in, naming the process. And a package set-up in the system that
# asks a service on the machine's localhost for a password reaches none, has no terminal to ask on, and the check ends.
# Skipped (77) when not root, or where what the check needs (git, unshare, flock, mount, ip) is missing.
# usage: tests/scripts/debian13_check_own.sh SOURCE_DIR
set -u
src=$(cd "$1" && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: the check mounts and enters a system with chroot, which needs root"; exit 77; }
for tool in git unshare flock mount umount mountpoint chroot setsid ip perl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
git -C "$src" rev-parse -q --verify HEAD >/dev/null || { echo "SKIP: $src is not a git clone"; exit 77; }
for d in bin sbin lib lib64; do
  [ ! -e "/$d" ] || [ -L "/$d" ] || { echo "SKIP: /$d is not a link into /usr (the scratch system takes /usr only)"; exit 77; }
done
# Each check started here leads a process group of its own, as a command typed at a terminal does.
set -m

top=$(mktemp -d "${TMPDIR:-/tmp}/debian13-check-own-XXXXXX")
mount -t tmpfs debian13-check-test "$top" || { rmdir "$top"; echo "SKIP: no tmpfs can be mounted here"; exit 77; }
s=$top/debian13
token=own-service-$$
stranger=
inside=
asker=
# What a faulty check left running in the scratch system (everything there is this test's), so that the next run
# starts clean.
# (One scan of /proc for all of them: a command per process would take minutes on a busy machine.)
sweep() {
  find /proc/[0-9]*/root -maxdepth 0 -printf '%h\t%l\n' 2>/dev/null |
    awk -F'\t' -v s="$s" -v a="$top/asked/debian13" '$2 == s || $2 == a {sub("/proc/", "", $1); print $1}' |
    xargs -r kill -KILL 2>/dev/null
  own_left | xargs -r kill -KILL 2>/dev/null
}
finish() {
  set +m
  [ -z "$stranger" ] || kill -KILL "$stranger" 2>/dev/null
  [ -z "$inside" ] || kill -KILL "$inside" 2>/dev/null
  [ -z "$asker" ] || kill -KILL "$asker" 2>/dev/null
  sweep
  umount -R "$top" 2>/dev/null || umount -R -l "$top"
  rmdir "$top"
}
trap finish EXIT

# The check is run from a copy in a repository of its own that holds it alone: each check clones its repository,
# and a clone of the whole source takes seconds on a busy machine.
check=$top/repo/tools/debian13-check.sh
mkdir -p "$top/repo/tools"
cp "$src/tools/debian13-check.sh" "$check"
git -C "$top/repo" init -q && git -C "$top/repo" add -A &&
  git -C "$top/repo" -c user.name=test -c user.email=test@localhost commit -qm copy ||
  { echo "FAIL: no repository for the check's copy"; exit 1; }

# The pids of the processes the check's command started as its service.
own_left() {
  # (The pattern in brackets, so that the grep does not find itself.)
  grep -lxz -e "[${token:0:1}]${token:1}" /proc/[0-9]*/cmdline 2>/dev/null | sed 's|^/proc/||; s|/cmdline$||'
  return 0
}
# `alive PID`: a process that has not ended.
alive() { [ -r "/proc/$1/stat" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat")" != Z ]; }
mounts() {
  awk -v t="$top" '$5 == t || index($5, t "/") == 1 {print $5}' /proc/self/mountinfo | sort
}

mkdir -p "$s"/{usr,etc,chan,proc,sys,dev,src,var/tmp,mnt/stranger}
for d in bin sbin lib lib64; do [ -L "/$d" ] && ln -s "usr/$d" "$s/$d"; done
mount --bind -o ro /usr "$s/usr"
cp /etc/ld.so.cache "$s/etc/" 2>/dev/null
echo scratch >"$s/etc/debian_version"
touch "$s/.orchardine-made"
mkfifo "$s/chan/hold" "$s/chan/go" "$top/out" "$top/out2" "$top/out3"
exec 8<>"$s/chan/hold"   # held open: the readers of /chan/hold wait on it until they are ended

# A stranger's process in the system (one for each check run here), and a stranger's mounts beside the check's and
# at one of its places.
strangerStarts() {
  chroot "$s" /usr/bin/cat /chan/hold >/dev/null &
  stranger=$!
}
strangerEnds() {
  kill -KILL "$stranger" 2>/dev/null
  wait "$stranger" 2>/dev/null
  stranger=
}
mount -t tmpfs stranger "$s/mnt/stranger" && touch "$s/mnt/stranger/stranger's"
mount -t tmpfs stranger "$s/sys" && touch "$s/sys/stranger's"

# What the check runs in the system: tells how many mounts each of its places holds, starts a service that leaves
# its session (named by the token in its command line) and waits for it to be up, says it is ready and waits to be
# told the exit code it ends with.
inner='
for p in /proc /sys /dev /src; do echo "$p $(grep -cE "^([^ ]+ ){4}$p " /proc/self/mountinfo)"; done >/chan/seen
read -r up < <(setsid -f bash -c "echo up; exec -a \$0 cat /chan/hold" '"$token"' </dev/null 2>/dev/null)
echo "inner: ready"
read -r code </chan/go
exit "$code"'
export ORCH_DEBIAN13_ROOT=$s ORCH_DEBIAN13_RUN=$inner
expected_mounts=$(printf '%s\n' "$top" "$s/usr" "$s/mnt/stranger" "$s/sys" "$s/proc" | sort)

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# `readUntil FD PATTERN LOG`: the check's lines from FD into LOG until one matches PATTERN (status 0) or its output
# ends (1; with an empty PATTERN, to its end); a line not come within 120 s ends it too (2), so that a faulty check is told rather than waited on.
readUntil() {
  local line
  while :; do
    IFS= read -r -t 120 -u "$1" line
    case $? in
      0) echo "$line" >>"$3"; [ -n "$2" ] && [[ "$line" =~ $2 ]] && return 0 ;;
      1) return 1 ;;
      *) echo "(no line for 120 s)" >>"$3"; return 2 ;;
    esac
  done
}

# `tell CODE`: tells the check's command (waiting on /chan/go) to end with CODE. A check whose command is not there
# to be told within 120 s is told.
tell() {
  timeout 120 sh -c 'echo "$1" >"$2"' tell "$1" "$s/chan/go" || fail "no check's command was there to be told to end"
}

# `ended PID FD LOG`: the rest of the check's output, then its exit code in `rc`. A check whose output does not end
# (something of it still holds it) is killed, with its process group, and told.
ended() {
  readUntil "$2" '' "$3"
  if [ $? = 2 ]; then
    fail "$(basename "$3"): the check's output did not end"
    kill -KILL -- "-$1" 2>/dev/null
  fi
  wait "$1"
  rc=$?
}

# `oneRun LABEL END EXPECTED_EXIT`: one check, ended by END (go:CODE tells its command to end with CODE; a signal
# name is sent to the check, INT to its whole process group, as a terminal does).
oneRun() {
  local label=$1 end=$2 want=$3 log=$top/log.$1 pid rc own
  echo "---- $label"
  : >"$log"
  strangerStarts
  "$check" >"$top/out" 2>&1 &
  pid=$!
  exec 5<"$top/out"
  if ! readUntil 5 '^inner: ready$' "$log"; then
    fail "$label: the check's command did not start"; cat "$log"
    exec 5<&-; kill -KILL "$pid" 2>/dev/null; wait "$pid"
    strangerEnds
    return
  fi
  own=$(own_left)
  [ -n "$own" ] || fail "$label: the service the check's command started is not running"
  mount -t tmpfs stranger "$s/proc" && touch "$s/proc/stranger's"
  case $end in
    go:*) tell "${end#go:}" ;;
    edit) { printf '#%.0s' {1..300}; echo; cat "$check"; } >"$top/edited"
          cat "$top/edited" >"$check"
          tell "$want" ;;
    INT) kill -INT -- "-$pid" ;;
    *) kill "-$end" "$pid" ;;
  esac
  if [ "$end" = KILL ]; then
    wait "$pid"
    rc=$?
  else
    ended "$pid" 5 "$log"
  fi
  exec 5<&-
  # The lock goes with the last of the check's processes.
  flock -w 120 "$s.lock" true || fail "$label: the lock is still held 120 s after the check ended"
  [ "$rc" = "$want" ] || fail "$label: the check exited $rc, not $want"
  case $end in
    go:*|edit) grep -q "^build.sh test exit code: $want; took" "$log" || fail "$label: the check did not tell how it ended" ;;
  esac
  alive "$stranger" || fail "$label: the stranger's process in the system was ended"
  own=$(own_left)
  [ -z "$own" ] || fail "$label: the service the check's command started is still running (pid $own)"
  [ "$(mounts)" = "$expected_mounts" ] ||
    fail "$label: the mounts below the scratch folder are, before and after:"$'\n'"$expected_mounts"$'\n--\n'"$(mounts)"
  local m
  for m in mnt/stranger sys proc; do
    [ -e "$s/$m/stranger's" ] || fail "$label: the stranger's mount on $s/$m is gone"
  done
  [ "$(cat "$s/chan/seen" 2>/dev/null)" = $'/proc 1\n/sys 1\n/dev 1\n/src 1' ] ||
    fail "$label: inside, the check's places held, by number of mounts: $(cat "$s/chan/seen" 2>/dev/null | tr '\n' ' ')"
  [ -z "$(ls -A "$s/src")" ] || fail "$label: the check's clone is left in $s/src"
  umount "$s/proc"
  rm -f "$s/chan/seen"
  strangerEnds
  sweep
  [ $failed = 0 ] || { echo "the check's output:"; tail -15 "$log"; }
}

oneRun ends go:0 0
oneRun fails go:3 3
oneRun term TERM 143
oneRun interrupt INT 130
oneRun killed KILL 137
# Its file written over in place while it runs (the lines shifted); then as it was again.
oneRun edited edit 0
cp "$src/tools/debian13-check.sh" "$check"

# A package set-up in the system that asks a service of the machine, as the PDF printer's does of the print service
# on localhost: the service (here one on a free port of the machine's localhost) asks for a password and never hears
# an answer. The set-up is run by the check as a step of making the system (as debootstrap's second stage, the fake
# debootstrap's system a copy of bash and env) and as its command in the scratch system. Either way it reaches no
# service of the machine and has no terminal to be asked on (and apt in the system gives dpkg none of its own), so
# it ends, and the check with it.
echo "---- a set-up asking a service of the machine"
coproc ASKER {
  exec perl -MIO::Socket::INET -e '
    $| = 1;
    my $l = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5) or die "no port: $!\n";
    print $l->sockport, "\n";
    my @held;
    while (my $c = $l->accept) {
      open(my $f, ">>", $ARGV[0]) or die "$ARGV[0]: $!\n";
      print $f "reached\n";
      close $f;
      print $c "Password for root on localhost?\n";
      push @held, $c;
    }' "$top/reached"
}
asker=$ASKER_PID
port=
read -r -t 120 -u "${ASKER[0]}" port
asking='
(: </dev/tty) && echo "set-up: a terminal to be asked on"
command -v apt-config >/dev/null && echo "set-up: apt: $(apt-config dump Dpkg::Use-Pty 2>&1)"
if exec 3<>/dev/tcp/127.0.0.1/'"$port"'; then
  read -r question <&3
  echo "set-up: asked \"$question\", waiting for the answer"
  read -r answer <&3
  exit 1
fi
echo "set-up: no service on localhost:'"$port"'"'
# The fake debootstrap: `debootstrap [--foreign] SUITE TARGET MIRROR` unpacks the system; without --foreign it sets
# it up there and then (its second stage), as debootstrap does.
mkdir -p "$top/askbin" "$top/asktemplate/debootstrap" "$top/asktemplate/etc/apt"
for f in /usr/bin/bash /usr/bin/env $(ldd /usr/bin/bash /usr/bin/env | grep -o '/[^ :]*' | sort -u); do
  mkdir -p "$top/asktemplate$(dirname "$f")" && cp -L "$f" "$top/asktemplate$f"
done
echo scratch >"$top/asktemplate/etc/debian_version"
printf '#!/usr/bin/bash\n%s\n' "$asking" >"$top/asktemplate/debootstrap/debootstrap"
chmod +x "$top/asktemplate/debootstrap/debootstrap"
printf '#!/bin/sh\nforeign=\n[ "$1" = --foreign ] && { foreign=1; shift; }\ncp -a %q/. "$2" || exit 1\n[ -n "$foreign" ] || chroot "$2" /debootstrap/debootstrap --second-stage\n' \
  "$top/asktemplate" >"$top/askbin/debootstrap"
# (Its system's /proc a link to /proc, as debootstrap's first stage leaves it in a container.)
ln -s /proc "$top/asktemplate/proc"
chmod +x "$top/askbin/debootstrap"
# `askedRow LABEL`: the check with the set-up in it, LABEL "making" (the system made anew) or "command".
askedRow() {
  local label=$1 rc before=$failed log
  : >"$top/reached"
  if [ "$label" = making ]; then
    log=$top/asked/debian13-check.log
    PATH=$top/askbin:$PATH ORCH_DEBIAN13_ROOT=$top/asked/debian13 ORCH_DEBIAN13_RUN='test -r /proc/self/status' \
      timeout 120 "$check" --fresh >"$top/log.asked" 2>&1
  else
    log=$top/debian13-check.log
    ORCH_DEBIAN13_RUN=$asking timeout 120 "$check" >"$top/log.asked" 2>&1
  fi
  rc=$?
  [ $rc = 0 ] || fail "asked, $label: the check exited $rc, not 0 (124: it did not end within 120 s)"
  [ ! -s "$top/reached" ] || fail "asked, $label: the set-up in the system reached the service on the machine's localhost"
  grep -q "^set-up: no service on localhost:$port$" "$log" ||
    fail "asked, $label: the set-up did not find its own localhost free of the machine's service"
  grep -q "^set-up: a terminal" "$log" && fail "asked, $label: the set-up had a terminal to be asked on"
  if [ "$label" = command ]; then
    grep -qix 'set-up: apt: Dpkg::Use-Pty "0";' "$log" || fail "asked, $label: apt in the system gives dpkg a terminal of its own"
  fi
  sweep
  [ $failed = "$before" ] || { echo "asked, $label: the check's output:"; tail -15 "$log"; }
}
if [ -z "$port" ]; then
  fail "no service could be started on the machine's localhost"
else
  mkdir -p "$top/asked"
  askedRow making
  askedRow command
fi
kill -KILL "$asker" 2>/dev/null
wait "$asker" 2>/dev/null
asker=
rm -rf --one-file-system "$top/asked"

# A second and a third check while one runs, the third naming the system through a link: each waits, saying for
# whom; the second, given TERM while it waits, ends at once and leaves the first as it was; the third runs its
# command after the first has ended.
echo "---- more checks while one runs"
ln -s "$s" "$top/linked"
strangerStarts
for n in first second third; do : >"$top/log.$n"; done
"$check" >"$top/out" 2>&1 &
first=$!
exec 5<"$top/out"
if readUntil 5 '^inner: ready$' "$top/log.first"; then
  ORCH_DEBIAN13_RUN='echo ran >/chan/second' "$check" >"$top/out2" 2>&1 &
  second=$!
  exec 6<"$top/out2"
  ORCH_DEBIAN13_ROOT=$top/linked ORCH_DEBIAN13_RUN='echo ran >/chan/third' "$check" >"$top/out3" 2>&1 &
  third=$!
  exec 7<"$top/out3"
  for n in second third; do
    fd=6; [ $n = third ] && fd=7
    if readUntil $fd 'waiting for it to end' "$top/log.$n"; then
      grep -q "another check (pid $first," "$top/log.$n" || fail "the $n check does not name the first"
    else
      fail "the $n check did not wait for the first"
    fi
  done
  kill -TERM "$second"
  ended "$second" 6 "$top/log.second"
  [ $rc = 143 ] || fail "the second check, given TERM while it waited, exited $rc, not 143"
  [ ! -e "$s/chan/second" ] || fail "the second check ran its command while the first ran"
  [ ! -e "$s/chan/third" ] || fail "the third check ran its command while the first ran"
  alive "$first" || fail "the first check ended with the second"
  [ -n "$(own_left)" ] || fail "the service the first check's command started ended with the second check"
  tell 0
  ended "$first" 5 "$top/log.first"
  [ $rc = 0 ] || fail "the first check exited $rc"
  ended "$third" 7 "$top/log.third"
  [ $rc = 0 ] || fail "the third check exited $rc"
  [ -e "$s/chan/third" ] || fail "the third check did not run its command after the first ended"
  exec 6<&- 7<&-
else
  fail "the first check's command did not start"
fi
exec 5<&-
alive "$stranger" || fail "the stranger's process in the system was ended"
strangerEnds
sweep
[ $failed = 0 ] || for n in first second third; do echo "the $n check's output:"; cat "$top/log.$n"; done

# --fresh, which deletes the system to make it anew, refuses while a process runs in it, naming it: a process whose
# root is there, one whose working folder is there, one whose program is there, one in it by a link's name; and goes
# on with one beside it, in a folder whose name begins alike. A system with nothing mounted (mounts refuse on their
# own) made of a copy of cat and its libraries, and a debootstrap that says how it was called and fails.
echo "---- --fresh with a process in the system"
t=$top/made
mkdir -p "$top/fakebin" "$t.old/var"
printf '#!/bin/sh\necho "$*" >>%q\nexit 1\n' "$top/debootstrap.calls" >"$top/fakebin/debootstrap"
chmod +x "$top/fakebin/debootstrap"
ln -s "$t" "$top/made-linked"
mkdir -p "$top/template/var"
for f in /usr/bin/cat $(ldd /usr/bin/cat | grep -o '/[^ ]*'); do
  mkdir -p "$top/template$(dirname "$f")" && cp -L "$f" "$top/template$f"
done
touch "$top/template/.orchardine-made"
madeSystem() { rm -rf "$t" && cp -a "$top/template" "$t"; }
# `inSystem WAY DIR`: starts cat with its root, its working folder (DIR/var) or its program in DIR; `inside` is its
# pid once it runs there (it has echoed a line back).
inSystem() {
  case $1 in
    root) coproc STRANGE { exec chroot "$2" /usr/bin/cat; } ;;
    cwd) coproc STRANGE { cd "$2/var" && exec cat; } ;;
    exe) coproc STRANGE { exec "$2/usr/bin/cat"; } ;;
  esac
  inside=$STRANGE_PID
  local line=
  echo up >&"${STRANGE[1]}"
  read -r -t 120 -u "${STRANGE[0]}" line
  [ "$line" = up ]
}
# `freshRow LABEL WAY DIR NAMED REFUSED`: --fresh on the system named NAMED, with cat in DIR by WAY.
freshRow() {
  local label=$1 way=$2 dir=$3 named=$4 refused=$5 out rc before=$failed
  madeSystem
  : >"$top/debootstrap.calls"
  inSystem "$way" "$dir" || { fail "fresh, $label: cat did not start in $dir"; kill -KILL "$inside"; inside=; return; }
  out=$(PATH=$top/fakebin:$PATH ORCH_DEBIAN13_ROOT=$named "$check" --fresh 2>&1)
  rc=$?
  if [ "$refused" = yes ]; then
    [ $rc = 1 ] || fail "fresh, $label: the check exited $rc, not 1"
    grep -q "pid $inside (cat," <<<"$out" || fail "fresh, $label: the check did not name the process in the system"
    [ -e "$t/.orchardine-made" ] || fail "fresh, $label: the system was deleted"
    [ ! -s "$top/debootstrap.calls" ] || fail "fresh, $label: debootstrap was run"
    alive "$inside" || fail "fresh, $label: the process in the system was ended"
  else
    grep -q "pid $inside " <<<"$out" && fail "fresh, $label: the check named a process outside the system"
    [[ $(cat "$top/debootstrap.calls") == "--foreign trixie $t "* ]] ||
      fail "fresh, $label: debootstrap was not run on $t, but: $(cat "$top/debootstrap.calls")"
    [ ! -e "$t/.orchardine-made" ] || fail "fresh, $label: the old system was not deleted"
  fi
  kill -KILL "$inside"
  wait "$inside" 2>/dev/null
  inside=
  [ $failed = "$before" ] || { echo "fresh, $label: the check's output:"; echo "$out"; }
}
freshRow "its root" root "$t" "$t" yes
freshRow "its working folder" cwd "$t" "$t" yes
freshRow "its program" exe "$t" "$t" yes
freshRow "named through a link" cwd "$t" "$top/made-linked" yes
freshRow "beside it" cwd "$t.old" "$t" no

[ $failed = 0 ] && echo "PASS: the check touched only what it made, however it ended, one ran at a time, and --fresh spared a system in use"
exit $failed
