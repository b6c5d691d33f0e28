#!/usr/bin/env bash
# File names as the real program takes them, each case in a fresh temporary
# directory: names of 60 and of 200 characters at every question for a file
# name and on the command lines that take one, and imports of files that
# are not of their kind.
#
#   tests/file_name_tests.sh PROGRAM CASE
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failed=0

fail() { echo "FAIL ($case_name): $*"; failed=1; }

. "$here/small_problem.sh"

# A name of exactly n characters, in mixed case and with blanks, that no
# field of 30, 35 or 40 columns holds.
long_name() {  # n stem
  local name="$2 Of The Council"
  while [ ${#name} -lt "$1" ]; do name="${name}_x"; done
  printf '%s' "${name:0:$1}"
}

expect_file() {  # name what
  [ -f "$1" ] || fail "$2: no file named \"$1\" (${#1} characters); files: $(ls)"
}

case "$case_name" in
names_at_questions)
  # Every writer asked for its name, and every reader, with names of 60 and
  # of 200 characters: the file is written (or read) under the whole name,
  # and the terminal or standard error names it whole.
  for n in 60 200; do
    mkdir "n$n" && cd "n$n" || exit 2
    save=$(long_name "$n" Save)
    disk=$(long_name "$n" Disk)
    file=$(long_name "$n" File)
    expo=$(long_name "$n" Expo)
    tab=$(long_name "$n" Tab)
    tidy=$(long_name $((n - 14)) Tidy)  # with _programme.csv: n characters
    html=$(long_name $((n - 5)) Html).html  # an extension: taken as it is
    writ=$(long_name "$n" Writ)
    cmds=$(long_name "$n" Commands)
    rxl=$(long_name "$n" Results)
    netw=$(long_name "$n" Network)
    printf 'DISC RATE 0\n' > "$cmds"
    printf ' R      IMP1\n L          A\n    1            1.0000             1.0000             1.0000\n' > "$rxl"
    printf 'PROJECTS:       1\nYEARS:      1\nPROJECT NET1\nLENGTH:    2.50\nALTERNATIVES:      1\nALTERNATIVE A\n    1     1.000     2.000     3.000     4.000     5.000     6.000\n' > "$netw"
    {
      printf 'READ INPU\n%s\n' "$cmds"
      printf 'RXL\n%s\n' "$rxl"
      printf 'NETW\n%s\n' "$netw"
      small_problem
      printf 'OPTI\n'
      printf 'SAVE\n%s\n' "$save"
      printf 'FILE\n%s\n' "$file"
      printf 'EXPO\n%s\n' "$expo"
      printf 'TAB\n%s\n' "$tab"
      printf 'TIDY\n%s\n' "$tidy"
      printf 'HTML\n%s\n' "$html"
      printf 'WRIT PROB\n%s\n' "$writ"
      printf 'SAVE\n'
      printf 'SEND OUTP DISK\n%s\n' "$disk"
      printf 'DISP\nBYE\n'
    } > input
    "$program" < input > out 2> err
    status=$?
    [ $status -eq 0 ] || fail "$n: exit status $status: $(cat err)"
    for f in "$save" "$disk" "$file" "$expo" "$tab" "${tidy}_programme.csv" \
             "${tidy}_budgets.csv" "${tidy}_yearly.csv" "$html" "$writ"; do
      expect_file "$f" "$n"
    done
    grep -qF "Reading file: $cmds" out || fail "$n: READ INPU did not name $cmds whole"
    grep -qF "Reading file: $rxl" out || fail "$n: RXL did not name $rxl whole"
    grep -qF "Project NET1" out || fail "$n: NETW did not read $netw"
    grep -qF "Saving screen outputs in file $save" out || fail "$n: SAVE did not name its file whole"
    grep -qF "Stopped saving screen outputs in file $save" out ||
      fail "$n: SAVE did not name its file whole when it stopped"
    grep -qF "Output will be sent to disk file $disk" out ||
      fail "$n: SEND OUTP DISK did not name its file whole"
    grep -qF "File ${tidy}_yearly.csv written." out || fail "$n: TIDY did not name its files"
    grep -qF "File $html written." out || fail "$n: HTML did not name its file"
    grep -qF "Problem written to file $writ" out || fail "$n: WRIT PROB did not name its file"
    for f in "$file" "$expo" "$tab"; do
      grep -qxF "qor32: wrote $f" err || fail "$n: no note on standard error of $f: $(cat err)"
    done
    grep -q "NETWORK NPV" "$disk" || fail "$n: the disk file holds no report"
    grep -q "NETWORK NPV" "$file" || fail "$n: the report file holds no report"
    cd ..
  done
  ;;

names_on_command_lines)
  # TIDY, HTML, WRIT PROB, NETW and RXL take the rest of their line, in the
  # case it was typed, from a command file: nothing is asked, and no answer
  # is taken from standard input.
  for n in 60 200; do
    mkdir "n$n" && cd "n$n" || exit 2
    tidy=$(long_name $((n - 14)) Tidy)
    html=$(long_name $((n - 5)) Html).html  # an extension: taken as it is
    writ=$(long_name "$n" Writ)
    rxl=$(long_name "$n" Results)
    netw=$(long_name "$n" Network)
    printf ' R      IMP1\n' > "$rxl"
    printf 'PROJECTS:       1\nYEARS:      0\nPROJECT NET1\nLENGTH:    2.50\nALTERNATIVES:      0\n' > "$netw"
    {
      printf 'RXL %s\n' "$rxl"
      printf 'NETW   %s\n' "$netw"
      small_problem
      printf 'OPTI\n'
      printf 'TIDY %s\n' "$tidy"
      printf 'HTML %s\n' "$html"
      printf 'WRIT PROB %s\n' "$writ"
      printf 'END INPU\n'
    } > "Plan.Txt"
    printf 'READ INPU\nPlan.Txt\nBYE\n' | "$program" > out 2> err
    status=$?
    [ $status -eq 0 ] || fail "$n: exit status $status: $(cat err)"
    for f in "${tidy}_programme.csv" "${tidy}_budgets.csv" "${tidy}_yearly.csv" "$html" "$writ"; do
      expect_file "$f" "$n"
    done
    # READ INPU's is the only question.
    [ "$(grep -c "Enter filename" out)" -eq 1 ] || fail "$n: a command with a name on its line asked for one"
    grep -qF "Project IMP1" out || fail "$n: RXL did not read $rxl"
    grep -qF "Project NET1" out || fail "$n: NETW did not read $netw"
    [ -s err ] && fail "$n: standard error: $(cat err)"
    cd ..
  done
  ;;

imports_of_random_bytes)
  # Two megabytes of random bytes given to RXL and to NETW: error 2.4 names
  # the file, and the four projects typed before stay.
  LC_ALL=C awk 'BEGIN { srand(11); for (i = 0; i < 2097152; i++) printf "%c", int(rand() * 256) }' > noise.bin
  [ "$(wc -c < noise.bin)" -eq 2097152 ] || fail "the random file has $(wc -c < noise.bin) bytes"
  for command in RXL NETW; do
    printf 'PROJ BRG1 NEW\nALTE A\nPROJ BRG2 NEW\nALTE B\nPROJ ROAD MAIN\nALTE C\nPROJ LANE NEW\nALTE D\n%s noise.bin\nPRIN PROB\nBYE\n' \
      "$command" | "$program" > out 2> err
    status=$?
    [ $status -eq 1 ] || fail "$command: exit status $status, expected 1"
    grep -q "\*\*\* ERROR (2. 4) :" out || fail "$command: no error 2.4"
    grep -qF '"noise.bin"' err || fail "$command: the diagnostic does not name the file: $(cat err)"
    grep -qF "the 4 projects in memory are kept" err || fail "$command: $(cat err)"
    for p in BRG1 BRG2 ROAD LANE; do
      grep -q "^  $p " out || fail "$command: project $p is gone"
    done
    grep -q "^Project " out && fail "$command: projects were imported"
  done
  ;;

*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
exit $failed
