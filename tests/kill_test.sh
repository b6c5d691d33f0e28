#!/usr/bin/env bash
# Surviving a kill: runs a long total enumeration with recovery on (OPTI
# TOTE RECO), kills the program with SIGKILL at a random instant, starts it
# again in the same directory with the same commands, and checks that the
# resumed run reports the same selection and network NPV as a run that was
# never interrupted. The checkpoint in "RCV.$$$" is what carries the
# progress over; a kill before the first checkpoint, or during a write of
# one, must still give the right answer.
#
#   tests/kill_test.sh PROGRAM [INSTANTS] [PROJECTS] [SEED]
# INSTANTS kills (default 5; a few hundred for a long run), on a problem of
# PROJECTS projects of 8 alternatives each (default 10). Runs several
# instants at once.
set -u
program=$(realpath "${1:?usage: kill_test.sh PROGRAM [INSTANTS] [PROJECTS] [SEED]}")
instants=${2:-5}
projects=${3:-10}
seed=${4:-$RANDOM}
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
{ cat "$work/problem"; echo "OPTI TOTE RECO"; echo "BYE"; } > "$work/commands"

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

# One instant: kill after ms milliseconds, then resume.
one() {
  local i=$1 ms=$2 dir=$work/run$1
  mkdir "$dir"
  (cd "$dir" && exec "$program" < "$work/commands" > first 2>&1) &
  local pid=$!
  sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  (cd "$dir" && "$program" < "$work/commands" > second 2>&1)
  if ! answer "$dir/second" | cmp -s - "$work/expected"; then
    echo "kill test: instant $i (killed after $ms ms) resumed to a different answer:"
    diff <(answer "$dir/second") "$work/expected" | head -n 20
    grep -m2 "RECOVERY" "$dir/second"
    return 1
  fi
  if ls "$dir"/*.'$$$' >/dev/null 2>&1; then
    echo "kill test: instant $i left scratch files: $(cd "$dir" && ls ./*.'$$$')"; return 1
  fi
  grep -q "RECOVERY FROM DATA POINT" "$dir/second" && echo resumed > "$dir/resumed"
  rm -f "$dir/first" "$dir/second"
  return 0
}

jobs=$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))
failed=0
pids=()
for i in $(seq 1 "$instants"); do
  ms=$(awk -v seed="$seed" -v i="$i" -v t="$elapsed_ms" 'BEGIN { srand(seed * 1000 + i); printf "%d", 1 + rand() * t }')
  one "$i" "$ms" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
resumed=$(ls "$work"/run*/resumed 2>/dev/null | wc -l)
echo "kill test (seed $seed): $instants kills within ${elapsed_ms} ms runs, $resumed resumed from a checkpoint; $([ $failed -eq 0 ] && echo passed || echo FAILED)"
exit $failed
