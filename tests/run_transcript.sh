#!/usr/bin/env bash
# Runs one transcript case: the program in a fresh temporary directory with
# the case's standard input, arguments and files, then compares standard
# output, the exit status and the files left behind byte for byte.
#
# A case folder holds:
#   stdin              standard input (absent: empty input)
#   args               command-line arguments, one line (absent: none)
#   files/             copied into the working directory before the run
#   expected_stdout    standard output, byte for byte
#   expected_stderr    standard error, byte for byte, the working directory's
#                      name written as WORK and the program's installed data
#                      folder as DATA (absent: not compared)
#   expected_status    exit status (absent: 0)
#   expected_files/    files that must exist afterwards with exactly this content
#   expected_absent    file names or glob patterns that must not exist afterwards
#
# The run's clock stands at SOURCE_DATE_EPOCH (below).
set -u
# Reports that carry the date of their run (HTML, TIDY's run table) take
# this fixed moment, 2001-02-03 04:05:06 UTC, so that they compare.
export SOURCE_DATE_EPOCH=981173106
program=$(realpath "$1")
case_dir=$(realpath "$2")
work=$(mktemp -d)
# The data folder the program looks in for its installed files, as it names
# it: the way the build gave it (QOR_DATA_FROM_BIN) from the program's folder.
data=$(realpath -m -s "$(dirname "$program")/${QOR_DATA_FROM_BIN:-../share/qor32}")
trap 'rm -rf "$work"' EXIT

[ -d "$case_dir/files" ] && cp -R "$case_dir/files/." "$work/"
args=()
[ -f "$case_dir/args" ] && read -r -a args < "$case_dir/args"
input=/dev/null
[ -f "$case_dir/stdin" ] && input="$case_dir/stdin"

(cd "$work" && timeout 60 "$program" "${args[@]}" < "$input" > "$work/.stdout" 2> "$work/.stderr")
status=$?
failed=0

expected_status=0
[ -f "$case_dir/expected_status" ] && expected_status=$(cat "$case_dir/expected_status")
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  cat "$work/.stderr"
  failed=1
fi

compare() {  # expected actual label
  if ! cmp -s "$1" "$2"; then
    echo "--- $3 differs (expected, then actual):"
    diff <(cat -v "$1") <(cat -v "$2") | head -n 40
    failed=1
  fi
}

if [ -f "$case_dir/expected_stdout" ]; then
  compare "$case_dir/expected_stdout" "$work/.stdout" "standard output"
fi
if [ -f "$case_dir/expected_stderr" ]; then
  sed -e "s|$work|WORK|g" -e "s|$data/|DATA/|g" "$work/.stderr" > "$work/.stderr.shown"
  compare "$case_dir/expected_stderr" "$work/.stderr.shown" "standard error"
fi
if [ -d "$case_dir/expected_files" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/expected_files/"}
    if [ ! -f "$work/$rel" ]; then
      echo "--- file $rel was not written"
      failed=1
    else
      compare "$f" "$work/$rel" "file $rel"
    fi
  done < <(find "$case_dir/expected_files" -type f -print0)
fi
if [ -f "$case_dir/expected_absent" ]; then
  while IFS= read -r pattern; do
    [ -z "$pattern" ] && continue
    for f in "$work"/$pattern; do
      if [ -e "$f" ]; then
        echo "--- ${f#"$work/"} should not exist"
        failed=1
      fi
    done
  done < "$case_dir/expected_absent"
fi
exit $failed
