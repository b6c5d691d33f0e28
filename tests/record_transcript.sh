#!/usr/bin/env bash
# Records what a transcript case now gives on standard error and as its exit
# status, for cases whose standard output is still the expected one:
#
#   tests/record_transcript.sh PROGRAM CASE...
#
# CASE is a folder name under tests/transcripts/. A case whose standard
# output differs is left as it is and named, so that this never hides a
# change of the output the users rely on.
set -u
# Reports that carry the date of their run (HTML, TIDY's run table) take
# this fixed moment, 2001-02-03 04:05:06 UTC, so that they compare.
export SOURCE_DATE_EPOCH=981173106
program=$(realpath "${1:?usage: record_transcript.sh PROGRAM CASE...}")
shift
here=$(cd "$(dirname "$0")" && pwd)
# The program's installed data folder, written as DATA (see run_transcript.sh).
data=$(realpath -m -s "$(dirname "$program")/${QOR_DATA_FROM_BIN:-../share/qor32}")
for c in "$@"; do
  case_dir=$here/transcripts/$c
  work=$(mktemp -d)
  [ -d "$case_dir/files" ] && cp -R "$case_dir/files/." "$work/"
  args=()
  [ -f "$case_dir/args" ] && read -r -a args < "$case_dir/args"
  input=/dev/null
  [ -f "$case_dir/stdin" ] && input="$case_dir/stdin"
  (cd "$work" && timeout 60 "$program" "${args[@]}" < "$input" > "$work/.stdout" 2> "$work/.stderr")
  status=$?
  if ! cmp -s "$work/.stdout" "$case_dir/expected_stdout"; then
    echo "$c: standard output differs; not recorded"
  else
    if [ "$status" = 0 ]; then rm -f "$case_dir/expected_status"; else echo "$status" > "$case_dir/expected_status"; fi
    sed -e "s|$work|WORK|g" -e "s|$data/|DATA/|g" "$work/.stderr" > "$case_dir/expected_stderr"
    echo "$c: status $status, $(wc -l < "$case_dir/expected_stderr") lines on standard error"
  fi
  rm -rf "$work"
done
