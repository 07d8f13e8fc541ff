#!/usr/bin/env bash
# The real-program key test (bench/type_ahead_table.sh --check) fails, naming each entry of its table and why, when
# it could type none of them: once with a display server that ends at once (an Xvfb first on PATH that exits 1),
# once with a program that ends at once (a build folder whose orchardine exits 3). Skipped (77) where the key test
# itself would be.
# usage: tests/scripts/type_ahead_untyped.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/type-ahead-untyped-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The table's names, whatever rows it holds.
mapfile -t names < <(
  entry() { echo "$1"; }
  keysOf() { :; }
  repeated() { :; }
  . "$src/bench/type_ahead_entries.sh"
)
[ ${#names[@]} -gt 0 ] || { echo "no entries read from the table"; exit 1; }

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
rm "$work/build/bin/orchardine"
printf '#!/bin/sh\nexit 3\n' >"$work/build/bin/orchardine"
chmod +x "$work/build/bin/orchardine"
expectUntyped "program that ends at once" "the program did not sign in: no company list (the program had ended)" \
  "$src/bench/type_ahead_table.sh" --check --students 50 --build "$work/build"

[ $failed = 0 ] && echo "every entry told as not typed, and the test failed, both times"
exit $failed
