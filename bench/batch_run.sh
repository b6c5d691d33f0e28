#!/usr/bin/env bash
# Times a whole batch run against awk on the same data: the program imports a
# network file of 400 projects x 17 alternatives x 20 years (144,002 lines),
# optimises with the heuristic and exports; awk sums the six value columns of
# the same file. The run must stay within three times awk's time, with a peak
# resident memory under 16 MB.
#
#   bench/batch_run.sh [build-dir] [runs]
#
# Each side runs `runs` times (default 5); the fastest run of each counts.
# Exits 1 when a target is missed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
runs=${2:-5}
program=$build/qor32
[ -x "$program" ] || { echo "no program at $program (build first)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk -v projects=400 -v alternatives=17 -v years=20 -v seed=1 -f "$here/gen_network.awk" > PMS_IN.NET
# The file's years are relative years 1..20, here three budget periods (the
# heuristic by keyword takes at most six resource-periods). Without periods
# and limits OPTI would stop at its checks.
cat > PMS_IN.TXT <<'CMDS'
TIME PERI 1 7 8 14 15 20
CAPI 80000 80000 80000
RECU 50000 50000 50000
OPTI VELK
BYE
CMDS
echo "file: $(wc -l < PMS_IN.NET) lines, $(wc -c < PMS_IN.NET) bytes"

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }  # arithmetic without bc
best() {  # command...: the fastest wall time of $runs runs, in seconds
  local b="" t0 t1 t
  for _ in $(seq "$runs"); do
    t0=$(now); "$@" > /dev/null; t1=$(now)
    t=$(calc "$t1 - $t0")
    if [ -z "$b" ] || [ "$(calc "$t < $b")" = 1 ]; then b=$t; fi
  done
  printf '%.4f' "$b"
}
run_program() { rm -f PMS_OUT.TXT PMS_OUT.CSV ./*.'$$$'; "$program" a b < /dev/null; }
sum_columns() {
  awk 'length($0) >= 65 { v1 += substr($0, 6, 10); v2 += substr($0, 16, 10); v3 += substr($0, 26, 10);
       v4 += substr($0, 36, 10); v5 += substr($0, 46, 10); v6 += substr($0, 56, 10) }
       END { printf "%.3f %.3f %.3f %.3f %.3f %.3f\n", v1, v2, v3, v4, v5, v6 }' PMS_IN.NET
}

program_time=$(best run_program)
awk_time=$(best sum_columns)
ratio=$(calc "$program_time / $awk_time")
[ -s PMS_OUT.CSV ] || echo "warning: the run wrote no PMS_OUT.CSV (did OPTI succeed? see PMS_OUT.TXT)"

peak_kb=""
if [ -x /usr/bin/time ]; then
  rm -f PMS_OUT.TXT PMS_OUT.CSV ./*.'$$$'
  /usr/bin/time -v -o time.txt "$program" a b < /dev/null > /dev/null
  peak_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' time.txt)
fi

printf 'qor32 batch run: %s s\n' "$program_time"
printf 'awk column sums: %s s\n' "$awk_time"
printf 'ratio:           %.2f (target at most 3)\n' "$ratio"
if [ -n "$peak_kb" ]; then
  printf 'peak memory:     %s kB (target under 16384 kB)\n' "$peak_kb"
else
  echo "peak memory:     not measured (/usr/bin/time missing)"
fi

failed=0
[ "$(calc "$ratio <= 3")" = 1 ] || { echo "FAIL: slower than three times awk"; failed=1; }
if [ -n "$peak_kb" ] && [ "$peak_kb" -ge 16384 ]; then echo "FAIL: peak memory 16 MB or more"; failed=1; fi
exit $failed
