#!/usr/bin/env bash
# Faults of the environment, each run against the real program in a fresh
# temporary directory: a working directory where nothing can be made,
# output targets that exist, are directories or cannot be created, a full
# disk (/dev/full behind the file's name), standard input ending or closed
# at a question, and help or command files that cannot be read. In every
# case the program must say what went wrong, keep its data and its routing,
# go on, and end normally.
#
#   tests/fault_tests.sh PROGRAM CASE
#
# Root ignores permission bits, so where a case needs a place that cannot be
# written or a file that cannot be read it uses what stops root too: a
# working directory that was removed, a path below a regular file, a
# symbolic link that loops.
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

*)
  echo "unknown case $case_name"; exit 2 ;;
esac
exit $failed
