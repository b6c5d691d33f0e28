#!/usr/bin/env bash
# SWEE and EXPL as real processes, each case in a fresh temporary directory
# against the real program, on the generated region of 400 road links
# (examples/region): both stopped by Ctrl-C and by their time limit, saying
# so, and the planning example on that region run as examples/README.md
# says.
#
#   tests/planning_tests.sh PROGRAM CASE
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
case_name=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 2
failed=0

fail() { echo "FAIL ($case_name): $*"; failed=1; }

# wait_for FILE TEXT: until the file holds the text (at most 60 s).
wait_for() {
  for _ in $(seq 1 600); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "\"$2\" never showed in $1"
  return 1
}

# The generated region of 400 road links (examples/region), with capital
# limits at which the exact search needs minutes on one core, and the
# heuristic's programme to explain; the commands in $@ follow.
region_plan() {
  awk -f "$here/../examples/region/make_region.awk" > REGION.NET
  printf 'NETW\nREGION.NET\nDISC RATE 12\nTIME PERI 1 2 3 4 5 6 7 8\n'
  printf 'CAPI 10000 10000 10000 10000\nRECU 10400 11300 12000 12500\nSEND OUTP PRIN\nOPTI\n'
  printf '%s\n' "$@"
}

# The same for a plan the exact search takes long to prove, so that a stop
# falls while a search runs.
hard_plan() {
  awk -f "$here/hard_plan.awk" > HARD.TXT
  printf 'READ INPU\nHARD.TXT\nSEND OUTP PRIN\nOPTI\n'
  printf '%s\n' "$@"
}

# No budget row of EXPL in file $1 shows a gain below 0 (the GAIN AT 1%
# column), and every row that is not measured says what the bounds allow.
gains_honest() {
  awk '/^---------- ---------/ { inside = 1; next }
       inside && /^$/ { inside = 0 }
       inside && /^[A-Z]/ { gain = substr($0, 56, 11); if (gain ~ /-/) bad = bad $0 "\n"
                            if (gain ~ /STOPPED|UNPROVED/) { getline note
                              if (note !~ /^   GAIN (BETWEEN|AT LEAST) /) bad = bad note "\n" } }
       END { printf "%s", bad }' "$1"
}

case "$case_name" in

interrupt)
  # Ctrl-C (SIGINT) during EXPL and then during SWEE, input not a terminal:
  # each stops, says so, shows no stopped solve as a measured result, and
  # the commands after them still run.
  hard_plan "EXPL TIME 600" "SWEE CAPI 90 110 10 TIME 600" "PRIN PROB SUMM" "BYE" > p.in
  "$program" < p.in > p.out 2> p.err &
  pid=$!; pids+=("$pid")
  # Standard output is flushed before each command is read: once the
  # report of OPTI shows, EXPL is under way, and once its last line shows,
  # so is SWEE.
  wait_for p.out "NETWORK NPV AT" && sleep 1 && kill -INT "$pid"
  wait_for p.out "EXPL WAS STOPPED BY CTRL-C" && sleep 1 && kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after interrupted planning commands"
  grep -q "SOLVING AGAIN STOPPED (CTRL-C)" p.out || fail "EXPL does not say its solve stopped"
  grep -q "(1 % MORE: STOPPED (CTRL-C)" p.out || fail "EXPL does not say a raise stopped"
  grep -q "THE SWEEP WAS STOPPED BY CTRL-C" p.out || fail "SWEE does not say it was stopped"
  grep -q "STOPPED (CTRL-C): BOUND " p.out || fail "no stopped level with its bound"
  grep -q "PROVED" <(grep "^ *[0-9.]*%" p.out) && fail "a level of the stopped sweep says proved"
  grep -q "PREDETERMINED CHOICE" p.out && fail "EXPL speaks of a predetermined choice"
  bad=$(gains_honest p.out)
  [ -z "$bad" ] || fail "budget rows after the stop: $bad"
  grep -q "DISCOUNT RATE" p.out || fail "the command after the sweep did not run"
  [ -s p.err ] && fail "standard error: $(cat p.err)"
  ;;

time_limit)
  # TIME n stops every solve of EXPL and SWEE after n seconds: each says
  # so, with its bound, and no gain is shown as measured.
  hard_plan "EXPL TIME 0.2" "SWEE CAPI 90 110 10 TIME 0.2" "BYE" > t.in
  "$program" < t.in > t.out 2> t.err
  [ $? -eq 0 ] || fail "exit status $?: $(cat t.err)"
  grep -q "EVERY SOLVE BELOW: THE EXACT METHOD (TOTE), AT MOST 0.2 SECONDS EACH" t.out ||
    fail "EXPL does not give its time limit"
  grep -q "SOLVING AGAIN STOPPED (TIME LIMIT): NO PROGRAMME WITHIN THE LIMITS HAS AN NPV ABOVE " t.out ||
    fail "EXPL does not say its solve stopped at the time limit"
  # Whether the stopped search found a better programme in its time depends
  # on the machine; either way EXPL says how it stands against it.
  grep -q "THE SOLUTION CAME FROM THE HEURISTIC: THE EXACT SEARCH\( FINDS \|, STOPPED, FOUND NO BETTER\)" t.out ||
    fail "EXPL does not set the heuristic against the exact search"
  grep -q "(1 % MORE: STOPPED (TIME LIMIT), GAP " t.out || fail "no raise stopped at the time limit"
  bad=$(gains_honest t.out)
  [ -z "$bad" ] || fail "budget rows: $bad"
  [ "$(grep -c "STOPPED (TIME LIMIT): BOUND " t.out)" -eq 3 ] || fail "not every level stopped with its bound"
  grep -q "   3 LEVELS STOPPED AT THE TIME LIMIT" t.out || fail "SWEE does not count its stopped levels"
  grep -q "EACH LEVEL IS SEARCHED FOR AT MOST 0.2 SECONDS" t.out || fail "SWEE does not give its time limit"
  [ -s t.err ] && fail "standard error: $(cat t.err)"
  ;;

example_region)
  # The second planning example, run as examples/README.md says: every
  # level of its sweep is proved or stopped at its 5 seconds with its
  # bound (which, depends on the machine), the explanation's gains are
  # honest, and the tidy tables and the report are written.
  cp "$here/../examples/region/make_region.awk" "$here/../examples/region/region.txt" .
  awk -f make_region.awk > REGION.NET
  printf 'READ INPU\nregion.txt\n' | "$program" > r.out 2> r.err
  [ $? -eq 0 ] || fail "exit status $?: $(cat r.err)"
  grep -q "OPTIMUM PROVED: NO PROGRAMME WITHIN THE LIMITS HAS A HIGHER NPV" r.out ||
    fail "OPTI TOTE did not prove the region's programme"
  rows=$(grep -cE '^ *[0-9]+\.0% ' r.out)
  [ "$rows" -eq 11 ] || fail "$rows levels in the sweep, expected 11"
  odd=$(grep -E '^ *[0-9]+\.0% ' r.out | grep -vE '  (PROVED|STOPPED \(TIME LIMIT\): BOUND [0-9.]+, GAP [0-9.]+%)$')
  [ -z "$odd" ] || fail "levels neither proved nor stopped with a bound: $odd"
  grep -q "EACH LEVEL IS SEARCHED FOR AT MOST 5 SECONDS" r.out || fail "no time limit stated"
  bad=$(gains_honest r.out)
  [ -z "$bad" ] || fail "budget rows: $bad"
  for f in REGION_programme.csv REGION_budgets.csv REGION_yearly.csv REGION_sweep.csv REGION.HTML; do
    [ -s "$f" ] || fail "$f was not written"
  done
  grep -q "End reading file.   0 errors found." r.out || fail "the command file reported errors"
  [ -s r.err ] && fail "standard error: $(cat r.err)"
  ;;

*)
  echo "unknown case $case_name"; exit 2 ;;
esac
exit $failed
