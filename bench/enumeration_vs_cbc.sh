#!/usr/bin/env bash
# Times a whole batch run of the total enumeration beside CBC's solve of the
# same problem: 20 projects, 13 of 3 alternatives and 7 of 2 (204,073,344
# combinations), two resources over 12 one-year periods, one capital limit
# binding. The data are whole numbers with no discounting, so the NPVs and
# uses are exact in binary32 and CBC sees the very figures the enumeration
# sums. The batch run imports a network file of one fixed project (no use),
# and its commands type the 20 projects in.
#
#   bench/enumeration_vs_cbc.sh [build-dir] [runs] [cores...]
#
# The batch run is timed on each given number of cores (default 1, 2, 4, 8
# and every core), CBC once per run; the fastest of `runs` (default 3)
# counts. CBC (Debian's coinor-cbc) is only a yardstick: without it the
# batch runs are timed alone. Exits 1 when the run on every core of a
# machine with 8 or more takes more than twice CBC's time.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
runs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
all=$(nproc)
cores=("$@")
[ ${#cores[@]} -gt 0 ] || cores=(1 2 4 8 "$all")
program=$build/qor32
[ -x "$program" ] || { echo "no program at $program (build first)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'PROJECTS        1\nYEARS       1\nPROJECT Z000\nLENGTH     1.00\nALTERNATIVES       1\nALTERNATIVE A001\n%5d%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f\n' \
  1 0 0 0 0 0 0 > PMS_IN.NET

# problem.txt: the commands; model.lp: the same problem for CBC.
awk -v seed=7 'BEGIN {
  srand(seed)
  periods = 12; projects = 20
  for (p = 1; p <= projects; p++) {
    n[p] = p <= 13 ? 3 : 2
    for (a = 1; a <= n[p]; a++) {
      npv[p, a] = 0
      for (y = 1; y <= periods; y++) {
        b[p, a, y] = int(rand() * 9); cap[p, a, y] = int(rand() * 11); rec[p, a, y] = int(rand() * 11)
        npv[p, a] += b[p, a, y]
      }
      mean7 += cap[p, a, 7] / n[p]
    }
  }
  limit7 = int(mean7)
  line = "TIME PERI"
  for (y = 1; y <= periods; y++) line = line " " y " " y
  print line > "problem.txt"
  print "DISC RATE 0" > "problem.txt"
  capi = "CAPI"; recu = "RECU"
  for (y = 1; y <= periods; y++) { capi = capi " " (y == 7 ? limit7 : 1000); recu = recu " 1000" }
  print capi > "problem.txt"; print recu > "problem.txt"
  for (p = 1; p <= projects; p++) {
    printf "PROJ P%03d MAIN\n", p > "problem.txt"
    for (a = 1; a <= n[p]; a++) {
      printf "ALTE A%03d\nANNU VALU\n", a > "problem.txt"
      for (y = 1; y <= periods; y++)
        printf "%d 0 %d %d %d\n", y, b[p, a, y], cap[p, a, y], rec[p, a, y] > "problem.txt"
    }
  }

  print "Maximize" > "model.lp"
  obj = " npv:"
  for (p = 1; p <= projects; p++) for (a = 1; a <= n[p]; a++) obj = obj " + " npv[p, a] " x" p "_" a
  print obj > "model.lp"
  print "Subject To" > "model.lp"
  for (p = 1; p <= projects; p++) {
    row = " one" p ":"
    for (a = 1; a <= n[p]; a++) row = row " + x" p "_" a
    print row " = 1" > "model.lp"
  }
  for (y = 1; y <= periods; y++) {
    c = " cap" y ":"; r = " rec" y ":"
    for (p = 1; p <= projects; p++) for (a = 1; a <= n[p]; a++) {
      c = c " + " cap[p, a, y] " x" p "_" a; r = r " + " rec[p, a, y] " x" p "_" a
    }
    print c " <= " (y == 7 ? limit7 : 1000) > "model.lp"; print r " <= 1000" > "model.lp"
  }
  print "Binary" > "model.lp"
  for (p = 1; p <= projects; p++) for (a = 1; a <= n[p]; a++) print " x" p "_" a > "model.lp"
  print "End" > "model.lp"
}'

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
best() {  # command...: the fastest wall time of $runs runs, in seconds
  local b="" t0 t1 t
  for _ in $(seq "$runs"); do
    t0=$(now); "$@" > /dev/null; t1=$(now)
    t=$(calc "$t1 - $t0")
    if [ -z "$b" ] || [ "$(calc "$t < $b")" = 1 ]; then b=$t; fi
  done
  printf '%.4f' "$b"
}
batch() {  # cores
  rm -f PMS_OUT.TXT PMS_OUT.CSV ./*.'$$$'
  { cat problem.txt; echo "OPTI TOTE CORE $1"; echo "BYE"; } > PMS_IN.TXT
  "$program" a b < /dev/null
}

echo "machine: $all cores"
declare -A seconds
reference=""
for c in "${cores[@]}"; do
  seconds[$c]=$(best batch "$c")
  result=$(grep -E "DATA POINTS CHECKED|NETWORK NPV" PMS_OUT.TXT | tr -s ' ')
  [ -n "$reference" ] || reference=$result
  [ "$result" = "$reference" ] || { echo "FAIL: the run on $c cores gave: $result"; exit 1; }
  printf 'batch run on %3s cores: %s s  (speed-up %.2f)\n' "$c" "${seconds[$c]}" \
    "$(calc "${seconds[${cores[0]}]} / ${seconds[$c]}")"
done
echo "answer: $reference"

if ! command -v cbc > /dev/null; then
  echo "CBC not found (Debian coinor-cbc): no comparison"
  exit 0
fi
cbc_solve() { cbc model.lp solve solu cbc.sol quit; }
cbc_time=$(best cbc_solve)
printf 'CBC solve:               %s s  (objective %s)\n' "$cbc_time" \
  "$(awk 'NR == 1 { print $NF }' cbc.sol)"
last=${cores[${#cores[@]}-1]}
ratio=$(calc "${seconds[$last]} / $cbc_time")
printf 'batch run on %s cores / CBC: %.2f (target at most 2 with 8 or more cores)\n' "$last" "$ratio"
if [ "$all" -ge 8 ] && [ "$last" -ge 8 ] && [ "$(calc "$ratio > 2")" = 1 ]; then
  echo "FAIL: more than twice CBC's time"
  exit 1
fi
exit 0
