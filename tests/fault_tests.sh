#!/usr/bin/env bash
# Faults of the environment, each run against the real program in a fresh
# temporary directory: a working directory where nothing can be made,
# output targets that exist, are directories or cannot be created, a full
# disk (/dev/full behind the file's name), standard input ending or closed
# at a question, help or command files that cannot be read, and the files
# written whole meeting a folder where no new file can be made, read-only
# targets, a table of TIDY that fails, a file-size limit and full file
# systems. In every case the program must say what went wrong, keep its
# data, its routing and the old files, go on, and end normally.
#
#   tests/fault_tests.sh PROGRAM CASE
#
# Root ignores permission bits, so where a case needs a place that cannot be
# written or a file that cannot be read it uses what stops root too: a
# working directory that was removed, a path below a regular file, a
# symbolic link that loops; or it runs the program as the user nobody. A
# case that cannot be set up here says so and exits with status 77.
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
case_name=$2
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 2
failed=0
is_root=0
[ "$(id -u)" -eq 0 ] && is_root=1

fail() { echo "FAIL ($case_name): $*"; failed=1; }
# run NAME: runs the program on ./NAME.in (standard input), output in NAME.out.
run() {
  local name=$1; shift
  "$program" "$@" < "$name.in" > "$name.out" 2> "$name.err"
  echo $? > "$name.status"
}
expect() {  # NAME TEXT: the output holds TEXT
  grep -qF -- "$2" "$1.out" || fail "$1: missing \"$2\""
}
expect_count() {  # NAME COUNT TEXT
  local n
  n=$(grep -cF -- "$3" "$1.out")
  [ "$n" -eq "$2" ] || fail "$1: \"$3\" shown $n times, expected $2"
}
expect_not() {
  if grep -qF -- "$2" "$1.out"; then fail "$1: unexpected \"$2\""; fi
}
# Standard error may hold the program's own diagnostics (qor32: ...); any
# other line there (a sanitizer's report) is a fault. Piped input that
# reported numbered errors ends with status 1.
ends_normally() {  # NAME [STATUS]
  local expected=${2:-0}
  if [ "$expected" = 0 ] && grep -q '^qor32: [0-9]* errors\{0,1\} w[a-z]* reported' "$1.err"; then
    expected=1
  fi
  [ "$(cat "$1.status")" = "$expected" ] || fail "$1: exit status $(cat "$1.status")"
  case "$(tail -n 1 "$1.out")" in
    *"Stop - Program terminated.") ;;
    *) fail "$1: did not end with the stop line" ;;
  esac
  grep -v '^qor32: ' "$1.err" > "$1.err.other"
  [ -s "$1.err.other" ] && fail "$1: standard error: $(head -c 300 "$1.err.other")"
  return 0
}

# A small problem whose optimum is known, solved.
. "$here/small_problem.sh"
problem() { small_problem; echo OPTI; }

# A problem of one project of 17 alternatives over 20 years, solved: its
# problem file (WRIT PROB, 15.8 KB) is larger than its record in the project
# store (14200 bytes).
big_problem() {
  awk 'BEGIN {
    print "TIME PERI 2001 2005 2006 2010 2011 2020"; print "DISC RATE 5"
    print "CAPI 500000 500000 500000"; print "RECU 300000 300000 300000"
    print "PROJ P1 MAIN"
    for (a = 1; a <= 17; a++) {
      printf "ALTE A%d\n", a
      for (y = 2001; y <= 2020; y++)
        printf "ANNU VALU %d %d.371 %d.123 %d.917 %d.33\n", y, -1000 - a * 7, -20000 - a * 3,
               -1000 - y % 7, -3000 - a
    }
    print "OPTI"
  }'
}

# Permission bits bind every user but root. As root, the cases that need
# them run the program as the user nobody (setpriv); where that cannot be,
# the case is skipped. bound_run NAME runs ./NAME.in in ./wd as that user.
as_bound_user=()
need_bound_user() {
  [ $is_root -eq 0 ] && return 0
  if ! command -v setpriv > /dev/null || ! id nobody > /dev/null 2>&1; then
    echo "SKIP ($case_name): running as root, with no setpriv or no user nobody to run as"
    exit 77
  fi
  as_bound_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  chmod 755 "$work"
  if ! "${as_bound_user[@]}" test -x "$program"; then
    echo "SKIP ($case_name): the user nobody cannot run $program"
    exit 77
  fi
}
bound_run() {
  (cd wd && "${as_bound_user[@]}" "$program" < "../$1.in" > "../$1.out" 2> "../$1.err"
   echo $? > "../$1.status")
}
# A working folder that the bound user may write in.
make_bound_folder() {
  mkdir wd
  [ $is_root -eq 1 ] && chown nobody wd
  return 0
}
# Kills (SIGKILL) at many instants a run of ./NAME.in in ./wd, as the bound
# user, calling CHECK after each.
kill_bound_runs() {
  local i
  for i in $(seq 1 30); do
    (cd wd && exec "${as_bound_user[@]}" "$program" < "../$1.in" > /dev/null 2>&1) &
    local pid=$!
    sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
    kill -9 "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    "$2" "kill $i"
  done
}
# No new file of a file written whole is left in the folder.
no_temporaries() {  # FOLDER WHEN
  local left
  left=$(ls -A "$1" | grep -F '.qor32tmp.')
  [ -z "$left" ] || fail "$2: temporaries left in $1: $left"
}

case "$case_name" in

unwritable_working_directory)
  # Nothing can be made in the working directory: the first scratch file
  # is named, the run stops with status 1 and leaves nothing behind.
  mkdir wd
  if [ $is_root -eq 1 ]; then
    (cd wd && rmdir ../wd && echo BYE | "$program" > ../w.out 2> ../w.err; echo $? > ../w.status)
  else
    chmod a-w wd
    (cd wd && echo BYE | "$program" > ../w.out 2> ../w.err; echo $? > ../w.status)
  fi
  expect w 'Error: Cannot open scratch file FCVT.$$$ in the working directory'
  ends_normally w 1
  [ -d wd ] && [ -n "$(ls -A wd)" ] && fail "files were made: $(ls -A wd)"
  ;;

refused_targets)
  # Every target that exists, is a directory or cannot be created (a path
  # below a regular file) is refused with a message; the solution, the
  # routing to the disk file and the save transcript stay as they were.
  mkdir DIR
  echo "kept" > EXISTS
  { problem
    printf 'SAVE\nGOOD.SAV\nSEND OUTP DISK\nGOOD.LST\n'
    for target in DIR EXISTS EXISTS/X; do printf 'SEND OUTP DISK\n%s\n' "$target"; done
    printf 'SAVE\nSAVE\nDIR\nSAVE\nEXISTS\nSAVE\nEXISTS/X\n'
    for cmd in FILE EXPO TAB; do printf '%s\nDIR\n%s\nEXISTS/X\n' "$cmd" "$cmd"; done
    printf 'PMS DIR\nDISP\nBYE\n'
  } > r.in
  mkdir DIR.CSV
  run r
  # Once for SEND OUTP DISK, once for SAVE.
  expect_count r 2 '*** Error: File DIR is a directory ***'
  expect_count r 2 '*** Error: File EXISTS exists already ***'
  expect_count r 2 '*** Error: File EXISTS/X cannot be created ***'
  expect_count r 3 '*** Output will still be sent where it was ***'
  expect_count r 3 '*** Screen outputs are not being saved ***'
  expect_count r 3 'Error: Cannot open file DIR: is a directory.'
  expect_count r 3 'Error: Cannot open file EXISTS/X: Not a directory.'
  expect r 'Error: Cannot open file DIR.CSV: is a directory.'
  ends_normally r
  [ "$(cat EXISTS)" = "kept" ] || fail "EXISTS was changed"
  # The refused names did not move the report channel: DISP went to GOOD.LST.
  grep -qF "$npv_line" GOOD.LST || fail "the solution did not reach the disk file"
  [ "$(grep -cF "$npv_line" GOOD.LST)" -eq 1 ] || fail "GOOD.LST holds the report $(grep -cF "$npv_line" GOOD.LST) times"
  [ -s GOOD.SAV ] || fail "the first save transcript is empty"
  ;;

full_disk_exports)
  # Each export and the report file meet a full disk: each says so, none is
  # reported as written, and the data are intact for the good export after.
  for f in FULL.CSV FULL.TXT FULL.TAB PART.CSV; do ln -s /dev/full "$f"; done
  { problem
    printf 'EXPO\nFULL.CSV\nTAB\nFULL.TAB\nFILE\nFULL.TXT\nPMS PART\nEXPO\nGOOD.CSV\nDISP\nBYE\n'; } > d.in
  run d
  for f in FULL.CSV FULL.TAB FULL.TXT PART.CSV; do
    expect_count d 1 "Error: Writing file $f failed; what it holds is incomplete."
  done
  expect_not d "Writing file GOOD.CSV failed"
  grep -q '"ALL PROJECTS","",' GOOD.CSV || fail "the export after the faults is incomplete"
  [ "$(grep -cF "$npv_line" d.out)" -eq 2 ] || fail "the solution was not shown again intact"
  ends_normally d
  ;;

full_disk_batch_files)
  # A batch run whose transcript and export files meet a full disk: the run
  # names each file once and goes on to its end.
  ln -s /dev/full PMS_OUT.TXT
  ln -s /dev/full PMS_OUT.CSV
  : > PMS_IN.QOR
  { problem; printf 'DISP\nBYE\n'; } > PMS_IN.TXT
  : > b.in
  run b x
  expect_count b 1 "Error: Writing file PMS_OUT.TXT failed"
  expect_count b 1 "Error: Writing file PMS_OUT.CSV failed"
  [ "$(grep -cF "$npv_line" b.out)" -ge 2 ] || fail "the solution was not shown"
  ends_normally b
  ;;

input_ends_at_questions)
  # Standard input ends (or is closed) at a page break, at a see-more
  # question and at a file-name prompt: the run ends normally, and what the
  # save transcript and a disk file already hold is on disk.
  for i in $(seq 1 60); do echo "HELP TEXT LINE $i"; done > QORHELP.DAT
  { printf 'SAVE\nT1.SAV\n'; problem; printf 'DISP\n'; } > page.in    # DISP pauses after 17 lines
  { printf 'SAVE\nT2.SAV\n'; problem; printf 'HELP\n'; } > more.in    # HELP asks after 22 lines
  { printf 'SAVE\nT3.SAV\n'; problem; printf 'EXPO\n'; } > prompt.in  # EXPO asks for a name
  for name in page more prompt; do
    run "$name"
    ends_normally "$name"
  done
  expect page 'Press <Enter> to continue'
  expect more 'Do you wish to see more? (Y/N)'
  expect prompt 'Error: No file name given; nothing was written.'
  for t in T1 T2 T3; do grep -qF "$npv_line" $t.SAV || fail "$t.SAV lacks the solution"; done
  # The same with standard input closed, not just at its end: at start-up,
  # and in a batch run whose commands come from PMS_IN.TXT while the
  # questions read the keyboard.
  "$program" > closed0.out 2> closed0.err <&-; echo $? > closed0.status
  ends_normally closed0
  mkdir batch && : > batch/PMS_IN.QOR && cp QORHELP.DAT batch/
  { problem; printf 'DISP\nEXPO\nHELP\nSEND OUTP DISK\nFILE\nDISP\n'; } > batch/PMS_IN.TXT
  (cd batch && "$program" x > ../closed.out 2> ../closed.err <&-; echo $? > ../closed.status)
  ends_normally closed
  expect closed 'Press <Enter> to continue'
  expect closed 'Do you wish to see more? (Y/N)'
  expect_count closed 1 'Error: No file name given; nothing was written.'  # FILE; EXPO writes the batch CSV
  [ "$(grep -cF "$npv_line" closed.out)" -eq 3 ] || fail "closed: the solution was not shown three times"
  grep -qF "$npv_line" batch/PMS_OUT.TXT || fail "PMS_OUT.TXT lacks the solution"
  ;;

unreadable_help_and_command_files)
  # A help file or command file that is a directory or cannot be read is
  # reported and the run goes on: the DISC RATE after them is taken.
  mkdir CMDDIR
  if [ $is_root -eq 1 ]; then
    ln -s LOOP LOOP
    ln -s HELPLOOP QORHELP.DAT; ln -s QORHELP.DAT HELPLOOP
  else
    echo "DISC RATE 9" > LOOP; chmod 000 LOOP
    echo "HELP" > QORHELP.DAT; chmod 000 QORHELP.DAT
  fi
  printf 'HELP\nREAD INPU\nCMDDIR\nREAD INPU\nLOOP\nDISC RATE 7\nPRIN PROB\nBYE\n' > u.in
  run u
  expect_count u 1 '*** Error: File QORHELP.DAT not found ***'
  expect_count u 2 '*** Error: File not found ***'
  expect u 'DISCOUNT RATE =   7.0 %'
  ends_normally u
  rm -f QORHELP.DAT HELPLOOP
  mkdir QORHELP.DAT
  printf 'HELP\nDISC RATE 8\nPRIN PROB\nBYE\n' > h.in
  run h
  expect h '*** Error: File QORHELP.DAT not found ***'
  expect h 'DISCOUNT RATE =   8.0 %'
  ends_normally h
  ;;

no_new_file_beside_targets)
  # A folder where no new file can be made, holding files that may be
  # written: every writer fails with its error and leaves the old file, also
  # when the run is killed at any instant; nothing is written in place.
  need_bound_user
  make_bound_folder
  mkdir shut
  names="W.TXT W.CSV W.TAB W.HTML P.TXT T_programme.csv T_budgets.csv T_yearly.csv"
  for f in $names; do echo "old $f" > "shut/$f"; chmod 666 "shut/$f"; done
  chmod 555 shut
  writers() {
    printf 'FILE\n../shut/W.TXT\nEXPO\n../shut/W.CSV\nTAB\n../shut/W.TAB\nHTML\n../shut/W.HTML\n'
    printf 'TIDY\n../shut/T\nWRIT PROB\n../shut/P.TXT\n'
  }
  { problem; writers; echo BYE; } > n.in
  bound_run n
  for f in W.TXT W.CSV W.TAB W.HTML P.TXT T_programme.csv; do
    expect_count n 1 \
      "Error: Cannot open file ../shut/$f: cannot make a new file in its folder (Permission denied)."
  done
  ends_normally n
  all_old() {
    for f in $names; do
      [ "$(cat "shut/$f")" = "old $f" ] || fail "$1: shut/$f was changed ($(wc -c < "shut/$f") bytes)"
    done
    [ "$(ls -A shut | wc -l)" -eq 8 ] || fail "$1: files were made in shut: $(ls -A shut)"
  }
  all_old "the run"
  { problem; for _ in $(seq 1 300); do writers; done; echo BYE; } > k.in
  kill_bound_runs k all_old
  ;;

read_only_targets)
  # Files the user may not write, in a folder the user may write in: none is
  # replaced, each writer names the fault; TIDY leaves its other tables. A
  # file that is replaced keeps its mode, and its owner where it may.
  need_bound_user
  make_bound_folder
  for f in R.TXT R.CSV R.HTML R.PRB T_budgets.csv; do echo "old $f" > "wd/$f"; chmod 444 "wd/$f"; done
  echo "old T_programme.csv" > wd/T_programme.csv
  echo "old M.TXT" > wd/M.TXT
  chmod 640 wd/M.TXT
  [ $is_root -eq 1 ] && chown nobody wd/M.TXT wd/T_programme.csv
  { problem
    printf 'FILE\nR.TXT\nEXPO\nR.CSV\nHTML\nR.HTML\nWRIT PROB\nR.PRB\nTIDY\nT\nFILE\nM.TXT\nBYE\n'; } > r.in
  bound_run r
  for f in R.TXT R.CSV R.HTML R.PRB T_budgets.csv; do
    expect_count r 1 "Error: Cannot open file $f: Permission denied."
    [ "$(cat "wd/$f")" = "old $f" ] || fail "$f was replaced"
    [ "$(stat -c %a "wd/$f")" = 444 ] || fail "$f changed its mode"
  done
  [ "$(cat wd/T_programme.csv)" = "old T_programme.csv" ] || fail "TIDY replaced T_programme.csv"
  [ -e wd/T_yearly.csv ] && fail "TIDY made T_yearly.csv"
  grep -qF "$npv_line" wd/M.TXT || fail "M.TXT was not written"
  [ "$(stat -c %a wd/M.TXT)" = 640 ] || fail "M.TXT changed its mode to $(stat -c %a wd/M.TXT)"
  ends_normally r
  if [ $is_root -eq 1 ]; then
    # Root may give a replaced file back to its owner.
    echo old > wd/O.TXT
    chown nobody:"$(id -g nobody)" wd/O.TXT
    chmod 604 wd/O.TXT
    before=$(stat -c '%U:%G %a' wd/O.TXT)
    { problem; printf 'FILE\nO.TXT\nBYE\n'; } > o.in
    (cd wd && "$program" < ../o.in > ../o.out 2> ../o.err; echo $? > ../o.status)
    ends_normally o
    grep -qF "$npv_line" wd/O.TXT || fail "O.TXT was not written"
    [ "$(stat -c '%U:%G %a' wd/O.TXT)" = "$before" ] ||
      fail "O.TXT became $(stat -c '%U:%G %a' wd/O.TXT), was $before"
  fi
  no_temporaries wd "the runs"
  ;;

tidy_tables_all_or_none)
  # TIDY writes all its tables or changes none: with a folder in the way of
  # the third, or a full disk under it, the first two and an old sweep table
  # stay as they were, and standard error names them.
  for t in programme budgets yearly sweep; do echo "old $t" > "T_$t.csv"; done
  rm T_yearly.csv
  mkdir T_yearly.csv
  { problem; printf 'TIDY\nT\nBYE\n'; } > t.in
  all_old() {
    for t in programme budgets sweep; do
      [ "$(cat "T_$t.csv")" = "old $t" ] || fail "$1: T_$t.csv was changed"
    done
  }
  run t
  expect t 'Error: Cannot open file T_yearly.csv: is a directory.'
  expect_not t 'File T_'
  grep -qF 'warning: nothing was written: T_programme.csv, T_budgets.csv, finished before' t.err ||
    fail "no warning for the tables left: $(cat t.err)"
  ends_normally t
  all_old "a folder in the way"
  rmdir T_yearly.csv
  ln -s /dev/full T_yearly.csv
  cp t.in f.in && run f
  expect f 'Error: Writing file T_yearly.csv failed'
  expect_not f 'File T_'
  ends_normally f
  all_old "a full disk"
  rm T_yearly.csv
  cp t.in g.in && run g
  for t in programme budgets yearly; do
    expect g "File T_$t.csv written."
    head -n 1 "T_$t.csv" | grep -q '^[a-z_,]*$' || fail "T_$t.csv was not written"
  done
  [ "$(cat T_sweep.csv)" = "old sweep" ] || fail "T_sweep.csv was changed"
  ends_normally g
  no_temporaries . "the runs"
  ;;

file_size_limit)
  # A file-size limit (ulimit -f) fails a write as a full disk does: the old
  # file stays, the run says so and goes on to its end, and its scratch files
  # are removed. Below the project store's record, the run ends with the
  # store's message.
  echo old > P.TXT
  { big_problem; printf 'WRIT PROB\nP.TXT\nHTML\nR.HTML\nBYE\n'; } > l.in
  (ulimit -f 15 && run l)
  ends_normally l
  expect l 'Error: Writing file P.TXT failed; the file was left as it was.'
  expect l 'File R.HTML written.'
  [ "$(cat P.TXT)" = old ] || fail "P.TXT was changed"
  [ -s R.HTML ] || fail "R.HTML was not written"
  cp l.in s.in && (ulimit -f 8 && run s)
  [ "$(cat s.status)" = 1 ] || fail "a store beyond the limit: exit status $(cat s.status)"
  expect s 'INPUT/OUTPUT ERROR'
  grep -q '^qor32: the project store failed' s.err || fail "no message of the store: $(cat s.err)"
  [ "$(cat P.TXT)" = old ] || fail "P.TXT was changed"
  ls ./*'.$$$' 2> /dev/null && fail "scratch files left behind"
  no_temporaries . "the runs"
  ;;

full_file_system)
  # A file system with no free inode, and one with no free block: the old
  # files stay, and the run says why. Its own file systems, in a mount
  # namespace of its own; skipped where none can be made.
  # A user that is not root gets one through a user namespace of its own.
  namespace=(unshare -m)
  "${namespace[@]}" true 2> /dev/null || namespace=(unshare -r -m)
  if ! "${namespace[@]}" true 2> /dev/null; then
    echo "SKIP ($case_name): no mount namespace can be made here"
    exit 77
  fi
  "${namespace[@]}" -- bash "$here/fault_tests.sh" "$program" full_file_system_mounted
  exit $?
  ;;

full_file_system_mounted)
  mkdir inodes blocks
  if ! mount -t tmpfs -o size=64k,nr_inodes=3 qor32-test inodes 2> /dev/null ||
     ! mount -t tmpfs -o size=64k qor32-test blocks 2> /dev/null; then
    echo "SKIP (full_file_system): no file system can be mounted here"
    exit 77
  fi
  trap 'umount inodes blocks 2>/dev/null; rm -rf "$work"' EXIT
  echo old > inodes/R.HTML
  echo fill > inodes/F
  echo old > blocks/R.HTML
  echo old > blocks/P.TXT
  cat /dev/zero > blocks/fill 2> /dev/null
  truncate -s -4K blocks/fill
  { big_problem
    printf 'HTML\ninodes/R.HTML\nFILE\ninodes/N.TXT\nHTML\nblocks/R.HTML\nWRIT PROB\nblocks/P.TXT\nBYE\n'
  } > m.in
  run m
  for f in R.HTML N.TXT; do
    expect m "Error: Cannot open file inodes/$f: cannot make a new file in its folder (No space left on device)."
  done
  for f in R.HTML P.TXT; do
    expect m "Error: Writing file blocks/$f failed; the file was left as it was."
    [ "$(cat blocks/$f)" = old ] || fail "blocks/$f was changed"
  done
  [ "$(cat inodes/R.HTML)" = old ] || fail "inodes/R.HTML was changed"
  ends_normally m
  no_temporaries blocks "the run"
  ;;

*)
  echo "unknown case $case_name"; exit 2 ;;
esac
exit $failed
