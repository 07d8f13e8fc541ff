#!/usr/bin/env bash
# The real-program key test (bench/type_ahead_table.sh --check) fails, naming each entry of its table and why, when
# it could type none of them: once with a display server that ends at once (an Xvfb first on PATH that exits 1),
# once with a program that ends at once (a build folder whose orchardine-testhooks, the program the key test runs,
# exits 3). And its count of the runs' rows (--tally, on rows written here: the slow run stored every entry as the
# table says) fails when a round stopped before an entry, or a round has no rows, and passes only when every entry
# of every round was compared. Skipped (77) where the key test itself would be.
# usage: tests/scripts/type_ahead_untyped.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/type-ahead-untyped-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The table's names, whatever rows it holds, and the rows the first two must store (in `expect`).
declare -A expect
while IFS=$'\t' read -r name pattern; do
  names+=("$name")
  expect[$name]=$pattern
done < <(
  set +u
  entry() { printf '%s\t%s\n' "$1" "$6"; }
  keysOf() { :; }
  repeated() { :; }
  . "$src/bench/type_ahead_entries.sh"
)
[ ${#names[@]} -ge 2 ] || { echo "no entries read from the table"; exit 1; }

failed=0
# `expectUntyped LABEL REASON COMMAND...`: the command exits 1 and tells every entry not typed, for REASON.
expectUntyped() {
  local label=$1 reason=$2 out status name
  shift 2
  out=$("$@" 2>&1)
  status=$?
  [ $status = 77 ] && { echo "$out"; exit 77; }
  echo "---- $label: exit $status"
  echo "$out" | tail -4
  if [ $status != 1 ]; then
    echo "FAIL: $label: exit $status, not 1"
    failed=1
  fi
  for name in "${names[@]}"; do
    if ! grep -qxF -- "$name: not typed in the slow run: $reason" <<<"$out"; then
      echo "FAIL: $label: entry \"$name\" is not told as not typed ($reason)"
      failed=1
    fi
  done
  if ! grep -qx "FAILED: ${#names[@]} of ${#names[@]} entries (${#names[@]} in each of 1 rounds) were not typed and compared" <<<"$out"; then
    echo "FAIL: $label: the summary does not say that none of the ${#names[@]} entries was compared"
    failed=1
  fi
}

# An Xvfb that exits at once, first on PATH.
mkdir -p "$work/path"
printf '#!/bin/sh\necho "no screens here" >&2\nexit 1\n' >"$work/path/Xvfb"
chmod +x "$work/path/Xvfb"
expectUntyped "Xvfb that exits at once" "Xvfb ended before it named a display (exit status 1): no screens here" \
  env PATH="$work/path:$PATH" "$src/bench/type_ahead_table.sh" --check --students 50 --build "$build"

# A program that ends at once: a build folder of the real one's files but for the program.
mkdir -p "$work/build/bin"
for f in "$build"/bin/*; do ln -s "$f" "$work/build/bin/"; done
ln -s "$build/demo" "$work/build/demo" 2>/dev/null || true
rm "$work/build/bin/orchardine-testhooks"
printf '#!/bin/sh\nexit 3\n' >"$work/build/bin/orchardine-testhooks"
chmod +x "$work/build/bin/orchardine-testhooks"
expectUntyped "program that ends at once" "the program did not sign in: no company list (the program had ended)" \
  "$src/bench/type_ahead_table.sh" --check --students 50 --build "$work/build"

# `tally LABEL STATUS LINES...`: the count of the runs' rows in $work/runs (of the first two entries) exits STATUS
# and prints each of LINES.
tally() {
  local label=$1 want=$2 out status line
  shift 2
  out=$("$src/bench/type_ahead_table.sh" --check --tally "$work/runs" --only "$first,$second" --students 50 --build "$build" 2>&1)
  status=$?
  [ $status = 77 ] && { echo "$out"; exit 77; }
  echo "---- $label: exit $status"
  echo "$out" | tail -3
  [ $status = "$want" ] || { echo "FAIL: $label: exit $status, not $want"; failed=1; }
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$out" || { echo "FAIL: $label: no line \"$line\""; failed=1; }
  done
}
first=${names[0]}
second=${names[1]}
mkdir -p "$work/runs"
printf '%s\t%s\t\t1\n' "$first" "${expect[$first]}" "$second" "${expect[$second]}" >"$work/runs/slow.rows"
head -1 "$work/runs/slow.rows" >"$work/runs/round1.rows"
echo "the display ended before $second" >"$work/runs/round1.rows.stopped"
tally "a round stopped before its second entry" 1 \
  "round 1, $second: not typed: the display ended before $second" \
  "FAILED: 1 of 2 entries (2 in each of 1 rounds) were not typed and compared"
cp "$work/runs/slow.rows" "$work/runs/round1.rows"
rm "$work/runs/round1.rows.stopped"
tally "every entry of the round typed" 0 \
  "every entry typed and compared: 2 in each of 1 rounds, 2 stored as in the slow run"
: >"$work/runs/round2.rows"
tally "a second round with no rows" 1 \
  "round 2, $first: not typed: the run was stopped before it" \
  "round 2, $second: not typed: the run was stopped before it" \
  "FAILED: 2 of 4 entries (2 in each of 2 rounds) were not typed and compared"

[ $failed = 0 ] && echo "every entry not typed was told, and the test failed each time; it passed with every entry compared"
exit $failed
