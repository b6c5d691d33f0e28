#!/usr/bin/env bash
# Types a short session into the program on a real terminal (tmux) and checks
# the screen: data lines, OPTI, DISP with its page break, and the recall of an
# earlier line with the up arrow through the line editor. Not part of ctest:
# run it by hand after a build,
#     tests/terminal_session.sh [path/to/qor32]
# Skips (exit 0) with a message when tmux is not installed.
set -u
if ! command -v tmux >/dev/null 2>&1; then
  echo "terminal_session: tmux is not installed; skipped"
  exit 0
fi
program=$(realpath "${1:-build/qor32}")
if [ ! -x "$program" ]; then
  echo "terminal_session: no program at $program" >&2
  exit 1
fi

work=$(mktemp -d)
session="qor32-test-$$"
socket="$work/tmux.sock"
# A server of its own with a known configuration (not the user's): panes stay
# after the program ends, so its last screen and exit status can be read.
printf 'set -g remain-on-exit on\nset -g history-limit 5000\n' > "$work/tmux.conf"
tmux_() { tmux -S "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tmux_ kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The program's exit status goes to a file: tmux does not always report the
# status of a pane whose program has ended.
tmux_ new-session -d -s "$session" -x 100 -y 40 -c "$work" \
  "'$program'; echo \$? > '$work/status'"

failed=0
screen() { tmux_ capture-pane -t "$session" -p -S -2000; }

# Waits until the screen holds the text (fixed string), at most 10 seconds.
wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "FAIL: screen never showed: $1"
  screen | tail -n 20 | sed 's/^/  | /'
  failed=1
  return 1
}
# The last line of the screen that holds something.
last_line() { screen | grep -v '^$' | tail -n 1; }
type_line() {
  tmux_ send-keys -t "$session" -l -- "$1"
  tmux_ send-keys -t "$session" Enter
}
# Counts the lines of the screen that hold the text.
count() { screen | grep -cF -- "$1"; }

wait_for "==>"
for line in "DISC RATE 10" "TIME PERI 2027-2028 2029-2030" "CAPI 500 400" "RECU 30 30" \
    "PROJ R101 MAIN" "ALTE PATC" "ANNU VALU" "2027 40 55 40 5" "2028 40 70 40 5" \
    "ALTE RESE" "ANNU VALU" "2027 180 120 180 4" "2028 0 160 0 4"; do
  type_line "$line"
  wait_for "==>$line"
done

type_line "OPTI"
wait_for "NETWORK NPV AT 10.0% =       85.45"
wait_for " R101     RESE            85.455       180.000         7.636"

# The display pauses after a page; Enter goes on to the end of the report.
type_line "DISP"
wait_for "Press <Enter> to continue"
[ "$(last_line)" = " Press <Enter> to continue" ] ||
  { echo "FAIL: the display did not wait at its page break"; failed=1; }
tmux_ send-keys -t "$session" Enter
for _ in $(seq 1 100); do
  [ "$(count 'NETWORK NPV AT 10.0% =       85.45')" -ge 2 ] && break
  sleep 0.1
done
[ "$(count 'NETWORK NPV AT 10.0% =       85.45')" -ge 2 ] ||
  { echo "FAIL: DISP did not finish after the page break"; failed=1; }

# Up twice recalls OPTI (the empty page-break answer is not in the history);
# the prompt stays in front of the recalled line.
for _ in $(seq 1 50); do [ "$(last_line)" = "==>" ] && break; sleep 0.1; done
tmux_ send-keys -t "$session" Up Up
for _ in $(seq 1 50); do [ "$(last_line)" = "==>OPTI" ] && break; sleep 0.1; done
[ "$(last_line)" = "==>OPTI" ] ||
  { echo "FAIL: up arrow did not recall OPTI after the prompt: '$(last_line)'"; failed=1; }
tmux_ send-keys -t "$session" Enter
for _ in $(seq 1 100); do [ "$(count 'Optimizing ...')" -ge 2 ] && break; sleep 0.1; done
[ "$(count 'Optimizing ...')" -ge 2 ] ||
  { echo "FAIL: the recalled OPTI did not run"; failed=1; }

type_line "BYE"
wait_for "Stop - Program terminated."
status=""
for _ in $(seq 1 50); do
  [ -s "$work/status" ] && status=$(cat "$work/status") && break
  sleep 0.1
done
[ "$status" = 0 ] || { echo "FAIL: exit status '$status', expected 0"; failed=1; }
ls "$work"/*'.$$$' >/dev/null 2>&1 && { echo "FAIL: scratch files left behind"; failed=1; }

if [ "$failed" -eq 0 ]; then
  echo "terminal_session: passed"
else
  echo "terminal_session: FAILED"
fi
exit "$failed"
