#!/usr/bin/env bash
# The program among other processes, each case run against the real program
# in a fresh temporary directory: a second run in a folder that a first one
# holds, links under the scratch names, signals during a search and at the
# prompt, the checkpoint a stopped search leaves, the time limit of a huge
# search, kills while an export replaces a file and while the files written
# whole are written (with PRELOAD, also as on file systems without unnamed
# files), the command-line options beside a batch run's files, and the
# installed help file.
#
#   tests/process_tests.sh PROGRAM CASE [PRELOAD]
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
case_name=$2
preload=${3:+$(realpath "$3")}  # a library the program may be run with (LD_PRELOAD)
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

# The program copied into an installed tree under this folder, laid out as
# the build installs it (QOR_INSTALL_BINDIR, QOR_INSTALL_DATADIR: full
# paths, /usr/local/bin and /usr/local/share/qor32 when not given), and an
# empty working folder run/.
install_tree() {
  local root
  root=$(pwd -P)/root
  installed_program=$root${QOR_INSTALL_BINDIR:-/usr/local/bin}/qor32
  installed_data=$root${QOR_INSTALL_DATADIR:-/usr/local/share/qor32}
  mkdir -p "$(dirname "$installed_program")" "$installed_data" run
  cp "$program" "$installed_program"
}

. "$here/small_problem.sh"
problem() { small_problem; }

# A problem of many projects whose alternatives compete for budgets that
# bind, with every figure drawn at random from the seed.
enumeration_problem() {  # SEED PROJECTS ALTERNATIVES
  awk -v seed="$1" -v projects="$2" -v alternatives="$3" 'BEGIN {
    srand(seed)
    print "TIME PERI 2001 2002 2003 2004"; print "DISC RATE 5"
    printf "CAPI %d %d\n", 36 * projects, 36 * projects
    printf "RECU %d %d\n", 18 * projects, 18 * projects
    for (p = 1; p <= projects; p++) {
      printf "PROJ P%d MAIN\n", p
      for (a = 1; a <= alternatives; a++) {
        printf "ALTE A%d\n", a
        for (y = 2001; y <= 2004; y++)
          printf "ANNU VALU %d %d %d %d %d\n", y, int(rand() * 50), int(rand() * 120),
                 int(rand() * 30), int(rand() * 15)
      }
    }
  }'
}

# A total enumeration that takes hours, even on many cores: fourteen
# projects of seven alternatives.
long_problem() { enumeration_problem 7 14 7; }

# One that takes seconds on one core, less on many: twelve projects of seven.
medium_problem() { enumeration_problem 3 12 7; }

# An enumeration of 1.5E+17 combinations: eighteen projects of nine.
huge_problem() { enumeration_problem 11 18 9; }

# The answer of a run's last solution report: its selection table and the
# network NPV.
answer() {
  awk '/^------- -----------/ { table = ""; on = 1; next }
       /^ALL PROJECTS/ { on = 0 }
       on && NF { table = table $0 "\n" }
       /NETWORK NPV/ { npv = $0 }
       END { printf "%s%s\n", table, npv }' "$1"
}

kept_line='kept RCV.$$$ in'

# wait_for FILE TEXT: until the file holds the text (at most 20 s).
wait_for() {
  for _ in $(seq 1 200); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "\"$2\" never showed in $1"
  return 1
}

# Waits until the run writing $1 is inside its enumeration with recovery:
# the first checkpoint is written soon after the start.
in_search() {
  for _ in $(seq 1 300); do
    [ -s 'RCV.$$$' ] && { sleep 0.2; return 0; }
    sleep 0.1
  done
  fail "the enumeration never wrote a checkpoint ($1)"
}

# A run that waits at the prompt, its input held open by a FIFO; its pid in
# $held_pid, its output in $1.out.
start_held_run() {
  mkfifo "$1.fifo"
  "$program" < "$1.fifo" > "$1.out" 2> "$1.err" &
  held_pid=$!
  pids+=("$held_pid")
  exec 7> "$1.fifo"  # the writer end: the run waits for a line
  wait_for "$1.out" "==>"
}

case "$case_name" in

second_run_refused)
  # A run holds the folder: a second one there, interactive or batch, says
  # so on standard error, touches nothing and fails; the first run's answer
  # is its own.
  start_held_run first
  problem > PMS_IN.TXT
  echo "OPTI" >> PMS_IN.TXT
  echo "BYE" >> PMS_IN.TXT
  : > PMS_IN.QOR
  listing() { ls -l --time-style=full-iso --ignore='second.*' --ignore='batch.*' | md5sum; }
  before=$(listing)
  echo BYE | "$program" > second.out 2> second.err
  [ $? -eq 75 ] || fail "the second interactive run did not exit with status 75"
  "$program" batch < /dev/null > batch.out 2> batch.err
  [ $? -eq 75 ] || fail "the second batch run did not exit with status 75"
  for f in second batch; do
    [ -s "$f.out" ] && fail "$f run wrote on standard output: $(head -c 200 "$f.out")"
    grep -q "another run of qor32 is using it" "$f.err" || fail "$f run: no clear refusal: $(cat "$f.err")"
    [ "$(wc -l < "$f.err")" -eq 1 ] || fail "$f run: more than one line on standard error"
  done
  grep -qF "$work" second.err || fail "the refusal does not name the folder"
  [ "$before" = "$(listing)" ] || fail "the refused runs touched the folder"
  [ -e PMS_OUT.TXT ] && fail "the refused batch run made PMS_OUT.TXT"
  { problem; echo OPTI; echo BYE; } >&7
  exec 7>&-
  wait "$held_pid"
  [ $? -eq 0 ] || fail "the first run did not end normally"
  grep -qF "$npv_line" first.out || fail "the first run's answer changed"
  # The folder is free again, also after a run killed with -9.
  start_held_run killed
  kill -9 "$held_pid"; wait "$held_pid" 2>/dev/null
  exec 7>&-
  echo BYE | "$program" > third.out 2> third.err
  [ $? -eq 0 ] || fail "a run after a killed one did not start: $(cat third.err)"
  ;;

links_under_scratch_names)
  # Each scratch name is a link to a file of the user's: the link is
  # removed, the file it names stays as it was, and the run is right.
  mkdir target
  for name in 'FCVT.$$$' 'PRJ.$$$' 'RCV.$$$' 'SCRATCH.$$$' 'COM.$$$' 'LOCK.$$$'; do
    echo "precious $name" > "target/$name"
    ln -s "target/$name" "$name"
  done
  ln -s target/missing 'COM.DAT'  # a dangling link where SHOW COMM makes its log
  { problem; printf 'KEEP\nOPTI\nSHOW COMM\nBYE\n'; } > l.in
  "$program" < l.in > l.out 2> l.err
  [ $? -eq 0 ] || fail "exit status $?: $(cat l.err)"
  grep -qF "$npv_line" l.out || fail "wrong answer with links under the scratch names"
  for name in 'FCVT.$$$' 'PRJ.$$$' 'RCV.$$$' 'SCRATCH.$$$' 'COM.$$$' 'LOCK.$$$'; do
    [ "$(tr -d '\0' < "target/$name")" = "precious $name" ] || fail "target/$name was changed"
  done
  [ -e target/missing ] && fail "the dangling link's target was created"
  ls ./*'.$$$' 2>/dev/null && fail "scratch files left behind"
  ;;

interrupt_in_search)
  # Ctrl-C (SIGINT) during a total enumeration, input not a terminal: the
  # enumeration stops, its best so far is reported, and the commands after
  # it still run.
  { long_problem; echo "OPTI TOTE RECO"; echo "PRIN PROB"; echo "BYE"; } > i.in
  "$program" < i.in > i.out 2> i.err &
  pid=$!; pids+=("$pid")
  in_search i.out
  kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after an interrupted search"
  grep -q "ENUMERATION STOPPED BEFORE ITS END" i.out || fail "no stopped status"
  grep -q "THE RECOVERY CHECKPOINT IS KEPT" i.out || fail "the checkpoint was not kept"
  grep -q "NETWORK NPV" i.out || fail "no report of the best programme"
  grep -q "DISCOUNT RATE" i.out || fail "the command after the search did not run"
  grep -q "Stop - Program terminated." i.out || fail "the run did not end normally"
  ;;

terminate_in_search)
  # SIGTERM during an enumeration with recovery: the run ends with status
  # 143, and of its files only the checkpoint stays, which a second run
  # resumes.
  { long_problem; echo "OPTI TOTE RECO"; echo "BYE"; } > t.in
  "$program" < t.in > t.out 2> t.err &
  pid=$!; pids+=("$pid")
  in_search t.out
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 143 ] || fail "exit status $status after SIGTERM, expected 143"
  left=$(ls -A | grep -v '^t\.')
  [ "$left" = 'RCV.$$$' ] || fail "files left after SIGTERM: $left"
  # SIGHUP at the prompt: status 129, nothing left but the checkpoint.
  start_held_run h
  kill -HUP "$held_pid"
  wait "$held_pid"
  status=$?
  exec 7>&-
  [ "$status" -eq 129 ] || fail "exit status $status after SIGHUP, expected 129"
  left=$(ls -A | grep -v '^[th]\.')
  [ "$left" = 'RCV.$$$' ] || fail "files left after SIGHUP: $left"
  # SIGINT at the prompt with input that is not a terminal ends the run.
  rm -f 'RCV.$$$'
  start_held_run n
  kill -INT "$held_pid"
  wait "$held_pid"
  status=$?
  exec 7>&-
  [ "$status" -eq 130 ] || fail "exit status $status after SIGINT at the prompt, expected 130"
  left=$(ls -A | grep -v '^[thn]\.')
  [ -z "$left" ] && true || fail "files left after SIGINT at the prompt: $left"
  ;;

interrupt_then_bye_keeps_checkpoint)
  # Ctrl-C during an enumeration with recovery, then BYE: the checkpoint
  # that the stop promised stays in RCV.$$$ (standard error says so), and a
  # new run's OPTI TOTE RECO resumes it to the answer of an uninterrupted
  # run, then removes it at its own end.
  medium_problem > m.txt
  { cat m.txt; echo "OPTI TOTE RECO"; echo "BYE"; } > ref.in
  mkdir ref && (cd ref && "$program" < ../ref.in > out 2> err)
  answer ref/out > expected
  grep -q "NETWORK NPV" expected || fail "the uninterrupted run gave no solution"
  # One core, so that the stop falls well before the end.
  { cat m.txt; echo "OPTI TOTE RECO CORE 1"; echo "BYE"; } > i.in
  "$program" < i.in > i.out 2> i.err &
  pid=$!; pids+=("$pid")
  in_search i.out
  kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after an interrupted search and BYE"
  grep -q "ENUMERATION STOPPED BEFORE ITS END" i.out || fail "no stopped status"
  grep -q "THE RECOVERY CHECKPOINT IS KEPT" i.out || fail "the stop did not keep the checkpoint"
  [ -s 'RCV.$$$' ] || fail "BYE did not keep RCV.\$\$\$"
  grep -qF "$kept_line $work: the enumeration stopped before its end, and OPTI TOTE RECO resumes it" i.err ||
    fail "standard error does not say that the checkpoint is kept: $(cat i.err)"
  left=$(ls -A | grep -v -e '^[im]\.' -e '^ref' -e '^expected$')
  [ "$left" = 'RCV.$$$' ] || fail "files left besides the checkpoint: $left"
  { cat m.txt; echo "OPTI TOTE RECO"; echo "BYE"; } > r.in
  "$program" < r.in > r.out 2> r.err
  [ $? -eq 0 ] || fail "the resumed run failed: $(cat r.err)"
  grep -q "RECOVERY FROM DATA POINT" r.out || fail "the new run did not resume the checkpoint"
  answer r.out | cmp -s - expected || fail "the resumed run's answer differs: $(answer r.out | diff - expected)"
  [ -e 'RCV.$$$' ] && fail "the completed run kept RCV.\$\$\$"
  grep -qF "$kept_line" r.err && fail "the completed run says it kept the checkpoint"
  ;;

time_limit_on_huge_enumeration)
  # TIME on an enumeration of 1.5E+17 combinations: it stops, reports the
  # best so far and says that it stopped at the limit, keeps its checkpoint
  # with RECO, and the next run resumes it. The timeout only keeps a run
  # that ignores TIME from holding the suite for years.
  huge_problem > h.txt
  { cat h.txt; echo "OPTI TOTE RECO TIME 3"; echo "BYE"; } > t.in
  timeout 60 "$program" < t.in > t.out 2> t.err
  status=$?
  [ "$status" -eq 124 ] && fail "TIME 3 did not stop the enumeration within 60 s"
  [ "$status" -eq 0 ] || fail "exit status $status after an enumeration stopped by TIME"
  grep -q "ENUMERATION STOPPED AT ITS TIME LIMIT" t.out || fail "the stop is not said"
  grep -q "THE RECOVERY CHECKPOINT IS KEPT" t.out || fail "the checkpoint is not kept"
  grep -q "NETWORK NPV" t.out || fail "no report of the best programme so far"
  # The fixed fields hold a count up to the product the method choice keeps;
  # one past it (a fast machine in 3 s) is given in words with the real total.
  grep -q "OUT OF ABOUT 1.50E+17\|OUT OF      387420500\." t.out ||
    fail "the closing line: $(grep -A1 'DATA POINTS' t.out)"
  [ -s 'RCV.$$$' ] || fail "the end of the run did not keep RCV.\$\$\$"
  grep -qF "$kept_line" t.err || fail "standard error does not say that the checkpoint is kept"
  { cat h.txt; echo "OPTI TOTE RECO TIME 1"; } > u.in
  timeout 60 "$program" < u.in > u.out 2> u.err
  grep -q "RECOVERY FROM DATA POINT" u.out || fail "the next run did not resume the checkpoint"
  ;;

kill_during_export)
  # Killed with -9 at random instants of a run that exports the same file
  # again and again: the file is always the old one or a whole export.
  problem > p.in
  { cat p.in; echo OPTI; echo EXPO; echo OUT.CSV; echo BYE; } > ref.in
  mkdir ref && (cd ref && "$program" < ../ref.in > /dev/null 2>&1)
  [ -s ref/OUT.CSV ] || { fail "the reference export is empty"; exit 1; }
  { cat p.in; echo OPTI
    for _ in $(seq 1 3000); do echo EXPO; echo OUT.CSV; echo TAB; echo OUT.TAB; done
    echo BYE; } > k.in
  (cd ref && "$program" < ../k.in > /dev/null 2>&1)
  for i in $(seq 1 20); do
    mkdir "k$i"
    echo "old content" > "k$i/OUT.CSV"
    (cd "k$i" && exec "$program" < ../k.in > /dev/null 2>&1) &
    pid=$!
    sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if ! cmp -s "k$i/OUT.CSV" ref/OUT.CSV && [ "$(cat "k$i/OUT.CSV")" != "old content" ]; then
      fail "kill $i left a cut OUT.CSV ($(wc -c < "k$i/OUT.CSV") bytes)"
    fi
    if [ -e "k$i/OUT.TAB" ] && ! cmp -s "k$i/OUT.TAB" ref/OUT.TAB; then
      fail "kill $i left a cut OUT.TAB"
    fi
  done
  ;;

kill_during_whole_files)
  # Killed with -9 at many instants of a run that writes the report file,
  # the HTML report, the problem file and the tidy tables again and again:
  # each file is the old one or a whole new one, and the next run in the
  # folder leaves no new file of the killed run behind. Then the same with
  # $3 preloaded, so that the new files are hidden named ones, as on file
  # systems without unnamed files: the kills leave some, the next run
  # removes them.
  # The page and the run table carry the run's date: every run at one.
  export SOURCE_DATE_EPOCH=981173106
  problem > p.in
  writes() { printf 'FILE\nW.TXT\nHTML\nW.HTML\nWRIT PROB\nW.PRB\nTIDY\nT\n'; }
  { cat p.in; echo OPTI; writes; echo BYE; } > ref.in
  mkdir ref && (cd ref && "$program" < ../ref.in > /dev/null 2>&1)
  names="W.TXT W.HTML W.PRB T_programme.csv T_budgets.csv T_yearly.csv T_run.csv"
  for f in $names; do
    [ -s "ref/$f" ] || { fail "the reference $f is empty"; exit 1; }
  done
  { cat p.in; echo OPTI; for _ in $(seq 1 2000); do writes; done; echo BYE; } > k.in
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  for mode in unnamed named; do
    left_some=0
    for i in $(seq 1 30); do
      d=$mode$i
      mkdir "$d"
      for f in $names; do echo "old $f" > "$d/$f"; done
      if [ $mode = named ]; then
        (cd "$d" && LD_PRELOAD=$preload exec "$program" < ../k.in > /dev/null 2>&1) &
      else
        (cd "$d" && exec "$program" < ../k.in > /dev/null 2>&1) &
      fi
      pid=$!
      sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
      kill -9 "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      for f in $names; do
        if ! cmp -s "$d/$f" "ref/$f" && [ "$(cat "$d/$f")" != "old $f" ]; then
          fail "$mode kill $i left a cut $f ($(wc -c < "$d/$f") bytes)"
        fi
      done
      ls -A "$d" | grep -q '^\.' && left_some=1
      (cd "$d" && echo BYE | "$program" > /dev/null 2>&1)
      left=$(ls -A "$d" | grep -vxF "$(printf '%s\n' $names)")
      [ -z "$left" ] || fail "$mode kill $i: after the next run the folder holds" $left
    done
    [ $mode = named ] && [ $left_some -eq 0 ] &&
      fail "no kill left a named new file: the preloaded $preload had no effect"
  done
  ;;

options_touch_nothing)
  # --help and --version answer on standard output with status 0 beside a
  # batch run's files, and touch none of them.
  mkdir batch && cd batch
  problem > PMS_IN.TXT
  echo "kept" > PMS_OUT.TXT
  echo "kept" > PMS_OUT.CSV
  echo " R      P1" > PMS_IN.QOR
  before=$(ls -lA --time-style=full-iso | md5sum)
  for option in --help -h --version -V; do
    "$program" "$option" > ../o.out 2> ../o.err < /dev/null
    [ $? -eq 0 ] || fail "$option: exit status not 0"
    [ -s ../o.err ] && fail "$option: standard error: $(cat ../o.err)"
    case $option in
      --help|-h) grep -q "^Usage: qor32" ../o.out || fail "$option: no usage" ;;
      *) [ "$(cat ../o.out)" = "qor32 1.0" ] || fail "$option: version shown as $(cat ../o.out)" ;;
    esac
  done
  after=$(ls -lA --time-style=full-iso | md5sum)
  [ "$before" = "$after" ] || fail "the options touched the folder"
  # A batch run with errors ends with status 1 and names the first one.
  printf 'FOO\nDISC RATE X\nBYE\n' > PMS_IN.TXT
  "$program" batch < /dev/null > ../b.out 2> ../b.err
  [ $? -eq 1 ] || fail "a batch run with errors did not exit with status 1"
  grep -qF '2 errors were reported; the first: PMS_IN.TXT:1: error (0.1): UNRECOGNIZABLE COMMAND' ../b.err ||
    fail "batch errors line: $(cat ../b.err)"
  ;;

help_from_installed_folder)
  # Without a help file in the working folder, HELP lists the one installed
  # beside the program (share/qor32/ of its prefix, or wherever the build put
  # the data folder); the folder's own comes first.
  install_tree
  echo "INSTALLED HELP TEXT" > "$installed_data/QORHELP.DAT"
  (cd run && printf 'HELP\nBYE\n' | "$installed_program" > ../h.out 2> ../h.err)
  grep -q "INSTALLED HELP TEXT" h.out || fail "the installed help file was not listed"
  echo "LOCAL HELP TEXT" > run/QORHELP.DAT
  (cd run && printf 'HELP\nBYE\n' | "$installed_program" > ../h.out 2> ../h.err)
  grep -q "LOCAL HELP TEXT" h.out || fail "the working folder's help file was not listed"
  grep -q "INSTALLED HELP TEXT" h.out && fail "the installed help file was listed too"
  ;;

help_missing_names_folders)
  # With no help file in either place, standard error names both files it
  # looked for, the installed one where the program is installed.
  install_tree
  (cd run && printf 'HELP\nBYE\n' | "$installed_program" > ../h.out 2> ../h.err)
  grep -q "File QORHELP.DAT not found" h.out || fail "no 'not found' report"
  expected="qor32: <stdin>:1: warning: no readable help file: looked for $(cd run && pwd -P)/QORHELP.DAT (the working folder) and $installed_data/QORHELP.DAT (the installed data folder)"
  grep -qxF "$expected" h.err || fail "standard error does not name both folders: $(cat h.err)"
;;

address_space_limit)
  # Under a limit on the address space that leaves no room for a thread per
  # core, the exact search (40 candidates) and the total enumeration (nine)
  # go on with the threads they can have, or the command ends with an error:
  # the run goes on to its end and leaves no scratch file. A build with the
  # address sanitizer cannot start under such a limit at all: skipped.
  if ! (ulimit -v 400000 && "$program" --version > /dev/null 2>&1); then
    echo "the program does not start under a limit on the address space: skipped"
    exit 77
  fi
  awk 'BEGIN {
    srand(11)
    print "TIME PERI 2001 2002 2003 2004"; print "DISC RATE 5"
    print "CAPI 700 700"; print "RECU 300 300"
    for (p = 1; p <= 40; p++) {
      printf "PROJ P%d MAIN\n", p
      print "ALTE NONE"; print "ANNU VALU 2001 0 0 0 0"
      for (a = 1; a <= 4; a++) {
        printf "ALTE A%d\n", a
        for (y = 2001; y <= 2004; y++)
          printf "ANNU VALU %d %d %d %d %d\n", y, int(rand() * 50), int(rand() * 120),
                 int(rand() * 30), int(rand() * 15)
      }
    }
  }' > exact.in
  long_problem | awk '/^PROJ P10 /{exit} {print}' > enumerated.in
  for problem_file in exact enumerated; do
    { cat "$problem_file.in"; echo "OPTI TOTE CORE 15"; echo "PRIN PROB"; echo "BYE"; } \
      > "$problem_file.run"
    mkdir "free.$problem_file"
    (cd "free.$problem_file" && "$program" < "../$problem_file.run" > ../free.out 2> ../free.err)
    answer=$(grep "NETWORK NPV" free.out)
    [ -n "$answer" ] || { fail "$problem_file: no answer without a limit"; continue; }
    for limit in 400000 150000 60000; do
      mkdir "limit.$problem_file.$limit"
      (cd "limit.$problem_file.$limit" && ulimit -v "$limit" &&
       exec "$program" < "../$problem_file.run" > ../l.out 2> ../l.err)
      status=$?
      what="$problem_file under $limit KB"
      grep -q "terminate called" l.err && fail "$what: the run was ended: $(head -c 300 l.err)"
      if grep -q "OUT OF MEMORY" l.out; then
        [ "$status" -eq 1 ] || fail "$what: exit status $status after an error"
        grep -q "error: out of memory: the command was not completed" l.err ||
          fail "$what: no diagnostic: $(head -c 300 l.err)"
      else
        [ "$status" -eq 0 ] || fail "$what: exit status $status: $(head -c 300 l.err)"
        [ "$(grep "NETWORK NPV" l.out)" = "$answer" ] || fail "$what: another answer"
      fi
      grep -q "DISCOUNT RATE" l.out || fail "$what: the command after OPTI did not run"
      grep -q "Stop - Program terminated." l.out || fail "$what: the run did not end normally"
      ls "limit.$problem_file.$limit" | grep -q '\$\$\$' && fail "$what: scratch files left"
    done
  done
  ;;

*)
  echo "unknown case $case_name"; exit 2 ;;
esac
exit $failed
