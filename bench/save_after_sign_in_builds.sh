#!/usr/bin/env bash
# The first save after sign-in of two builds of the program in one run: bench_save_after_sign_in of the anchor's
# build and of this one, taken in turns (anchor, this, anchor, this, ...) on the same cores beside the same load,
# so that a busy minute of the machine or of its disk falls on both. Each round is one run of each program; at
# the end a line for each round and build, and the medians of each build.
#
# usage: bench/save_after_sign_in_builds.sh ANCHOR_BUILD THIS_BUILD [--rounds K] [--pin CPUS] [--disk] [--spinner]
#                                           [--students N] [--typing MS] [--demo DIR]
#   ANCHOR_BUILD, THIS_BUILD  build folders holding bench/bench_save_after_sign_in (./build.sh bench makes it in
#                  build-bench). The anchor's is built from its commit with this benchmark's own files, alone:
#                      git worktree add --detach ../anchor COMMIT
#                      cp bench/BenchMain.h bench/bench_save_after_sign_in.cpp ../anchor/bench/
#                      cd ../anchor && cmake -S . -B build-bench -G Ninja -DORCH_BENCH=ON -DCMAKE_BUILD_TYPE=Release \
#                        && cmake --build build-bench --target bench_save_after_sign_in orchardine-demo
#   --rounds K     rounds (default 4)
#   --pin CPUS     both programs run on these cores only, e.g. 0,1 (taskset), as on a two-core office PC
#   --disk         beside a disk load (ORCH_BENCH_DISK=1: two writers syncing large files on the schools' file
#                  system, BenchMain.h)
#   --spinner      beside a processor load (ORCH_BENCH_SPINNER=1: twice as many busy threads as cores)
#   --students N   5000 or 20000 (default 20000)
#   --typing MS    the Return MS ms after the sign-in window opened: 0 or 1500 (default 0)
#   --demo DIR     a folder whose sub-folder sN holds a demo school made by orchardine-demo (ORCH_BENCH_DEMO_DIR),
#                  copied for each run; without it each run makes its school
# Exit code: 0 when every run ended; 1 when a run failed (its output is kept and named); 2 on wrong arguments.
set -uo pipefail

usage() { sed -n '2,/^# Exit code/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
[ $# -ge 2 ] || usage
anchor=$1 this=$2
shift 2
rounds=4 pin="" disk=0 spinner=0 students=20000 typing=0 demo=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=${2:?}; shift 2 ;;
    --pin) pin=${2:?}; shift 2 ;;
    --disk) disk=1; shift ;;
    --spinner) spinner=1; shift ;;
    --students) students=${2:?}; shift 2 ;;
    --typing) typing=${2:?}; shift 2 ;;
    --demo) demo=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done
case "$rounds" in ''|*[!0-9]*|0) usage ;; esac
for b in "$anchor" "$this"; do
  [ -x "$b/bench/bench_save_after_sign_in" ] || { echo "no $b/bench/bench_save_after_sign_in: build it first" >&2; exit 2; }
done

out=$(mktemp -d "${TMPDIR:-/tmp}/save-after-sign-in-XXXXXX")
run=("$(command -v env)")
[ "$disk" = 1 ] && run+=(ORCH_BENCH_DISK=1)
[ "$spinner" = 1 ] && run+=(ORCH_BENCH_SPINNER=1)
[ -n "$demo" ] && run+=("ORCH_BENCH_DEMO_DIR=$demo")
[ -n "$pin" ] && run+=(taskset -c "$pin")
echo "beside: $([ "$disk" = 1 ] && echo "a disk load ")$([ "$spinner" = 1 ] && echo "a spinner ")$([ "$disk$spinner" = 00 ] && echo "nothing of the benchmark's own")" \
     "| cores: ${pin:-all} | $students students, Return $typing ms after the sign-in window | $rounds rounds | runs kept in $out"
failed=0
for ((i = 1; i <= rounds; i++)); do
  for who in anchor this; do
    dir=$anchor; [ "$who" = this ] && dir=$this
    load=$(cut -d' ' -f1 /proc/loadavg)
    "${run[@]}" "$dir/bench/bench_save_after_sign_in" --benchmark_filter="^BM_SaveAfterSignIn/$students/$typing/" \
        --benchmark_out="$out/$who-$i.json" --benchmark_out_format=json > "$out/$who-$i.log" 2>&1
    echo "$load" > "$out/$who-$i.load"
    if [ ! -s "$out/$who-$i.json" ] || grep -q '"error_occurred": true' "$out/$who-$i.json"; then
      echo "round $i, $who: the run failed; see $out/$who-$i.log"
      failed=1
    fi
  done
done

python3 - "$out" "$rounds" <<'EOF'
import json, os, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
keys = [("first_save_ms", "first save"), ("first_gate_ms", "of it waiting for the check"), ("first_commit_ms", "of it its own writes"),
        ("wait_ms", "window blocked"), ("answer_ms", "without an answer"), ("beside_wait_ms", "later: blocked"),
        ("longest_later_ms", "later: longest save")]
rows = {"anchor": [], "this": []}
for i in range(1, rounds + 1):
    for who in ("anchor", "this"):
        try:
            runs = json.load(open(os.path.join(out, f"{who}-{i}.json")))["benchmarks"]
            run = next(r for r in runs if not r.get("error_occurred"))
        except Exception:
            continue
        load = open(os.path.join(out, f"{who}-{i}.load")).read().strip()
        rows[who].append(run)
        print(f"round {i} {who:6} load {load:>6}: " + ", ".join(f"{label} {run.get(k, -1):.0f} ms" for k, label in keys))
print("medians (ms): goals: first save <= 1000, window blocked <= 20, without an answer <= 100")
for who in ("anchor", "this"):
    if rows[who]:
        print(f"  {who:6} ({len(rows[who])} runs): " + ", ".join(f"{label} {statistics.median(r.get(k, -1) for r in rows[who]):.0f}" for k, label in keys))
EOF
exit $failed
