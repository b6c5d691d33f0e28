#!/usr/bin/env bash
# Builds the fuzz targets (clang, -DQOR_FUZZ=ON) and runs every one of them
# for the given number of seconds, all at once, each on its own corpus that
# starts from the transcript cases' inputs and files and grows from run to
# run. Exits non-zero when a target found a crash, a hang, a leak or a
# sanitizer report; the reproducer is left in the build's fuzz-findings/.
#
#   tests/run_fuzzers.sh SECONDS [BUILD_DIR]
set -euo pipefail
seconds=${1:?usage: run_fuzzers.sh SECONDS [BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${2:-$root/build-fuzz}")
targets=(fuzz_layout fuzz_session fuzz_round_trip fuzz_import_rxl fuzz_import_netw)

CXX=${CXX:-clang++-14} cmake -S "$root" -B "$build" -DQOR_FUZZ=ON -DQOR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null

# Seeds. A session seed is a transcript case as the session target reads it:
# "#ARGS n", a "#FILE name" block for each of its files, then its stdin.
corpus=$build/fuzz-corpus
seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_layout,fuzz_session,fuzz_round_trip,fuzz_import_rxl,fuzz_import_netw} "$build/fuzz-findings"
for case_dir in "$root"/tests/transcripts/*/; do
  name=$(basename "$case_dir")
  {
    if [ -f "$case_dir/args" ]; then
      read -r -a words < "$case_dir/args" || true
      echo "#ARGS ${#words[@]}"
    fi
    if [ -d "$case_dir/files" ]; then
      while IFS= read -r -d '' f; do
        echo "#FILE ${f#"$case_dir/files/"}"
        cat "$f"
        [ -n "$(tail -c1 "$f")" ] && echo
        echo "#END"
      done < <(find "$case_dir/files" -type f -print0 | sort -z)
    fi
    [ -f "$case_dir/stdin" ] && cat "$case_dir/stdin"
  } > "$seeds/fuzz_session/$name"
  # Round-trip seeds: the typed input alone builds the problem to write.
  [ -f "$case_dir/stdin" ] && cp "$case_dir/stdin" "$seeds/fuzz_round_trip/$name"
  if [ -d "$case_dir/files" ]; then
    while IFS= read -r -d '' f; do
      base=$name-$(basename "$f")
      cp "$f" "$seeds/fuzz_import_rxl/$base"
      cp "$f" "$seeds/fuzz_import_netw/$base"
    done < <(find "$case_dir/files" -type f -print0)
  fi
  # Layout seeds: each input line behind a few choices of template and targets.
  if [ -f "$case_dir/stdin" ]; then
    i=0
    while IFS= read -r line && [ $i -lt 8 ]; do
      printf "\\x$(printf %02x $((RANDOM % 256)))\\x00\\x06\\x01\\x02\\x0c\\x01\\x02\\x00%s\n" "$line" \
        > "$seeds/fuzz_layout/$name-$i"
      i=$((i + 1))
    done < "$case_dir/stdin"
  fi
done

status=0
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t"
  dict=()
  case $t in fuzz_session | fuzz_round_trip) dict=(-dict="$root/fuzz/session.dict") ;; esac
  (
    cd "$build/fuzz-findings"
    "$build/fuzz/$t" "$corpus/$t" "$seeds/$t" "${dict[@]}" -max_total_time="$seconds" \
      -timeout=60 -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-findings/$t-" > "$build/fuzz-findings/$t.log" 2>&1
  ) &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${targets[$i]}: no finding in ${seconds} s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-findings/${targets[$i]}.log" | grep -o '[0-9]*$') runs)"
  else
    echo "${targets[$i]}: FINDING, see $build/fuzz-findings/${targets[$i]}.log"
    grep -a -m5 -E 'ERROR|FINDING|runtime error|SUMMARY' "$build/fuzz-findings/${targets[$i]}.log" || true
    tail -n 40 "$build/fuzz-findings/${targets[$i]}.log"
    status=1
  fi
done
exit $status
