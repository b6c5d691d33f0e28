#!/usr/bin/env bash
# Surviving a kill: runs a long total enumeration with recovery on (OPTI
# TOTE RECO), kills the program with SIGKILL at a random instant, starts it
# again in the same directory with the same commands, and checks that the
# resumed run reports the same selection and network NPV as a run that was
# never interrupted. The checkpoint in "RCV.$$$" is what carries the
# progress over; a kill before the first checkpoint, or during a write of
# one, must still give the right answer.
#
# The uninterrupted answer is that of one core (CORE 1); each killed run
# and each resumed one runs on a number of cores drawn from 1 to CORES, so
# checkpoints made on one number resume on another.
#
#   tests/kill_test.sh PROGRAM [INSTANTS] [PROJECTS] [SEED] [CORES]
# INSTANTS kills (default 5; a few hundred for a long run), on a problem of
# PROJECTS projects of 8 alternatives each (default 10), on up to CORES
# cores (default every one). Runs several instants at once.
set -u
program=$(realpath "${1:?usage: kill_test.sh PROGRAM [INSTANTS] [PROJECTS] [SEED] [CORES]}")
instants=${2:-5}
projects=${3:-10}
seed=${4:-$RANDOM}
cores=${5:-$(nproc)}
work=$(mktemp -d)
trap '[ -n "${KILL_KEEP:-}" ] || rm -rf "$work"' EXIT

# Seven alternatives and "do nothing" per project, over two budget periods
# that bind, so the search cannot cut much away.
awk -v n="$projects" -v seed="$seed" 'BEGIN {
  srand(seed)
  print "TIME PERI 2001 2002 2003 2004"; print "DISC RATE 5"
  printf "CAPI %d %d\nRECU %d %d\n", 36 * n, 36 * n, 18 * n, 18 * n
  for (p = 1; p <= n; p++) {
    printf "PROJ P%d MAIN\n", p
    for (a = 1; a <= 7; a++) {
      printf "ALTE A%d\n", a
      for (y = 2001; y <= 2004; y++)
        printf "ANNU VALU %d %d %d %d %d\n", y, int(rand() * 50), int(rand() * 120),
               int(rand() * 30), int(rand() * 15)
    }
  }
}' > "$work/problem"
# commands N: the problem, then the enumeration on at most N cores.
commands() { cat "$work/problem"; echo "OPTI TOTE RECO CORE $1"; echo "BYE"; }
commands 1 > "$work/commands"
commands "$cores" > "$work/commands.all"

# The answer: the selection table and the network NPV of the last report.
answer() {
  awk '/^------- -----------/ { table = ""; on = 1; next }
       /^ALL PROJECTS/ { on = 0 }
       on && NF { table = table $0 "\n" }
       /NETWORK NPV/ { npv = $0 }
       END { printf "%s%s\n", table, npv }' "$1"
}

mkdir "$work/reference"
start=$(date +%s%N)
(cd "$work/reference" && "$program" < "$work/commands" > out 2>&1)
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
answer "$work/reference/out" > "$work/expected"
if ! grep -q "NETWORK NPV" "$work/expected"; then
  echo "kill test: the reference run gave no solution"; tail -n 20 "$work/reference/out"; exit 1
fi
# The same on every core, timed too: the kills fall within the longer run.
mkdir "$work/threaded"
start=$(date +%s%N)
(cd "$work/threaded" && "$program" < "$work/commands.all" > out 2>&1)
threaded_ms=$(( ($(date +%s%N) - start) / 1000000 ))
if ! answer "$work/threaded/out" | cmp -s - "$work/expected" ||
   [ "$(grep "DATA POINTS CHECKED" "$work/threaded/out")" != "$(grep "DATA POINTS CHECKED" "$work/reference/out")" ]; then
  echo "kill test: the run on $cores cores differs from the one on one core:"
  diff "$work/threaded/out" "$work/reference/out" | head -n 20
  exit 1
fi

# One instant: kill after ms milliseconds of a run on c1 cores, then resume
# on c2.
one() {
  local i=$1 ms=$2 c1=$3 c2=$4 dir=$work/run$1
  mkdir "$dir"
  commands "$c1" > "$dir/first.in"
  commands "$c2" > "$dir/second.in"
  (cd "$dir" && exec "$program" < first.in > first 2>&1) &
  local pid=$!
  sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  (cd "$dir" && "$program" < second.in > second 2>&1)
  if ! answer "$dir/second" | cmp -s - "$work/expected"; then
    echo "kill test: instant $i (killed after $ms ms on $c1 cores, resumed on $c2) resumed to a different answer:"
    diff <(answer "$dir/second") "$work/expected" | head -n 20
    grep -m2 "RECOVERY" "$dir/second"
    return 1
  fi
  if ls "$dir"/*.'$$$' >/dev/null 2>&1; then
    echo "kill test: instant $i left scratch files: $(cd "$dir" && ls ./*.'$$$')"; return 1
  fi
  grep -q "RECOVERY FROM DATA POINT" "$dir/second" && echo resumed > "$dir/resumed"
  rm -f "$dir/first" "$dir/second" "$dir/first.in" "$dir/second.in"
  return 0
}

jobs=$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))
failed=0
pids=()
for i in $(seq 1 "$instants"); do
  set -- $(awk -v seed="$seed" -v i="$i" -v t="$elapsed_ms" -v u="$threaded_ms" -v n="$cores" 'BEGIN {
    srand(seed * 1000 + i); c1 = 1 + int(rand() * n); c2 = 1 + int(rand() * n)
    d = c1 == 1 ? t : (c1 == n ? u : (u > t / c1 ? u : t / c1) * 1.2)
    printf "%d %d %d", 1 + rand() * d, c1, c2 }')
  one "$i" "$1" "$2" "$3" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
resumed=$(ls "$work"/run*/resumed 2>/dev/null | wc -l)
echo "kill test (seed $seed): $instants kills within runs of ${elapsed_ms} ms on one core, ${threaded_ms} ms on $cores, $resumed resumed from a checkpoint; $([ $failed -eq 0 ] && echo passed || echo FAILED)"
exit $failed
