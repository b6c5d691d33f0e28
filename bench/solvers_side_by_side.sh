#!/usr/bin/env bash
# Runs the exact search of OPTI TOTE beside three open MIP solvers on the
# same problems and prints one table: for each instance and solver the best
# NPV found, the bound (no programme within the limits has a higher NPV),
# the gap between them in percent of the best, and the time to the proof
# ("-" when the time limit came first).
#
#   bench/solvers_side_by_side.sh [build-dir] [seconds] [instances] [cores]
#
# seconds: the time limit of every solve (default 10); instances: seeds
# 1..n of each family (default 2); cores: qor32's CORE and CBC's threads
# (default every core; HiGHS's WebAssembly build and GLPK use one).
# FAMILIES, when set, names the families to run (default all of them).
#
# The families are road, road_loose, uncorrelated, tight, tight100,
# classical and correlated100; their shapes are told in bench/solvers/write_instance.cpp,
# which writes each instance as a CPLEX LP file for the solvers and as a
# command file for qor32 with the very same whole-number figures. The solvers are only yardsticks: one
# that is missing is left out of the table. HiGHS is the npm package
# `highs`, run through node; the script finds it under NODE_PATH, the
# global node modules or bench/node_modules. CBC is Debian's coinor-cbc,
# GLPK glpk-utils' glpsol.
#
# qor32's time to the proof is the time of its run less that of the same
# run without OPTI, so typing the problem in does not count.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
seconds=${2:-10}
instances=${3:-2}
cores=${4:-$(nproc)}
program=$build/qor32
[ -x "$program" ] || { echo "no program at $program (build first)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 -I"$here/../src" "$here/solvers/write_instance.cpp" "$build/libqor_base.a" \
  -o "$work/write_instance" || { echo "cannot build the instance writer"; exit 2; }

have() { command -v "$1" > /dev/null 2>&1; }
highs_path=""
if have node; then
  for dir in ${NODE_PATH:-} "$(npm root -g 2> /dev/null || true)" "$here/node_modules"; do
    if [ -n "$dir" ] && [ -d "$dir/highs" ]; then highs_path=$dir; break; fi
  done
fi
solvers=(qor32)
[ -n "$highs_path" ] && solvers+=(highs) || echo "HiGHS (npm package highs) not found: left out"
have cbc && solvers+=(cbc) || echo "CBC (cbc) not found: left out"
have glpsol && solvers+=(glpk) || echo "GLPK (glpsol) not found: left out"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# Each solver prints "status best bound seconds"; status is proved or
# stopped, best and bound "-" when unknown.
run_qor32() {  # prefix
  local dir=$work/q
  rm -rf "$dir" && mkdir "$dir"
  { cat "$1.txt"; echo BYE; } > "$dir/enter"
  { cat "$1.txt"; echo "OPTI TOTE TIME $seconds CORE $cores"; echo BYE; } > "$dir/solve"
  local t0 t1 t2
  t0=$(now)
  (cd "$dir" && "$program" < enter > /dev/null 2>&1)
  t1=$(now)
  rm -f "$dir"/*.\$\$\$
  (cd "$dir" && "$program" < solve > out 2> /dev/null)
  t2=$(now)
  awk -v entry="$(elapsed "$t0" "$t1")" -v total="$(elapsed "$t1" "$t2")" '
    /^OPTIMUM PROVED AFTER/ { status = "proved" }
    /^SEARCH STOPPED: BEST NPV/ {
      status = "stopped"; split($0, f, /[=,]/); best = f[2] + 0; bound = f[4] + 0
    }
    /^SEARCH STOPPED BEFORE/ { status = "stopped"; best = "-"; bound = "-" }
    /^NETWORK NPV AT/ { npv = $NF }
    END {
      if (status == "proved") { best = npv; bound = npv }
      t = total - entry; if (t < 0) t = 0
      printf "%s %s %s %.2f\n", status == "" ? "failed" : status, best, bound, t
    }' "$dir/out"
}

run_highs() {
  NODE_PATH=$highs_path node "$here/solvers/highs_solve.js" "$1.lp" "$seconds"
}

run_cbc() {
  local t0 t1
  t0=$(now)
  cbc "$1.lp" threads "$cores" sec "$seconds" solve > "$work/cbc.log" 2>&1 || true
  t1=$(now)
  awk -v t="$(elapsed "$t0" "$t1")" '
    /^Result - Optimal solution found/ { status = "proved" }
    /^Result - Stopped/ { status = "stopped" }
    /^Objective value:/ { best = $3 }
    /^Upper bound:/ { bound = $3 }
    END {
      if (best == "") best = "-"
      if (status == "proved") bound = best
      if (bound == "") bound = "-"
      printf "%s %s %s %s\n", status == "" ? "failed" : status, best, bound, t
    }' "$work/cbc.log"
}

run_glpk() {
  local t0 t1
  t0=$(now)
  glpsol --lp "$1.lp" --tmlim "$seconds" > "$work/glpk.log" 2>&1 || true
  t1=$(now)
  awk -v t="$(elapsed "$t0" "$t1")" '
    /INTEGER OPTIMAL SOLUTION FOUND/ { status = "proved" }
    /TIME LIMIT EXCEEDED/ { status = "stopped" }
    /mip =/ {
      line = $0; sub(/.*mip = */, "", line)
      split(line, f, /<=/); gsub(/ /, "", f[1]); split(f[2], g, " ")
      best = f[1] == "notfoundyet" ? "-" : f[1] + 0; bound = g[1] == "tree" ? best : g[1] + 0
    }
    END {
      if (best == "") best = "-"
      if (status == "proved") bound = best
      if (bound == "") bound = "-"
      printf "%s %s %s %s\n", status == "" ? "failed" : status, best, bound, t
    }' "$work/glpk.log"
}

echo "time limit ${seconds} s, qor32 and CBC on ${cores} cores, nproc $(nproc)"
printf '%-16s %-6s %9s %13s %13s %8s %8s\n' instance solver size best bound gap% proof_s
for family in ${FAMILIES:-road road_loose uncorrelated tight tight100 classical correlated100}; do
  for seed in $(seq 1 "$instances"); do
    prefix=$work/$family$seed
    size=$("$work/write_instance" "$family" "$seed" "$prefix" | awk '{ print $1 "x" $2 }')
    for solver in "${solvers[@]}"; do
      read -r status best bound secs < <("run_$solver" "$prefix")
      awk -v i="$family-$seed" -v s="$solver" -v z="$size" -v st="$status" -v b="$best" \
          -v u="$bound" -v t="$secs" 'BEGIN {
        gap = (b != "-" && u != "-" && b + 0 != 0) ? sprintf("%.3f", 100 * (u - b) / (b < 0 ? -b : b)) : "-"
        if (st == "proved") gap = "0"
        printf "%-16s %-6s %9s %13s %13s %8s %8s\n", i, s, z,
               b == "-" ? "-" : sprintf("%.2f", b), u == "-" ? "-" : sprintf("%.2f", u), gap,
               st == "proved" ? sprintf("%.2f", t) : (st == "failed" ? "failed" : "-")
      }'
    done
  done
done
