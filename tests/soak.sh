#!/usr/bin/env bash
# Soak run: drives the program with a long stream of random but mostly
# valid command lines (data entry, definitions, OPTI, listings, exports,
# routing, transcripts, command files, some garbage) and checks that it
# ends normally: exit status 0 (1 after numbered errors), the stop line
# last, nothing on standard error but the program's own diagnostics (so no
# sanitizer report when the program is a sanitizer build), no
# scratch file left, and nothing written outside its working directory.
#
#   tests/soak.sh PROGRAM [LINES] [SEED]
# PROGRAM is best the sanitizer build (cmake -DQOR_SANITIZE=ON).
set -euo pipefail
program=$(realpath "${1:?usage: soak.sh PROGRAM [LINES] [SEED]}")
lines=${2:-100000}
seed=${3:-$RANDOM}

# The run's own files in io/; outer/ holds only the working directory and an
# empty HOME, so anything else appearing there was written outside.
io=$(mktemp -d)
trap '[ -n "${SOAK_KEEP:-}" ] || rm -rf "$io"' EXIT
outer=$io/outer
work=$outer/work
mkdir -p "$work" "$outer/home"
printf '* a command file of the soak run\nDISC RATE 4\nPRIN PROB\nEND INPU\n' > "$work/CMDS.TXT"
for i in $(seq 1 30); do echo "HELP TEXT LINE $i"; done > "$work/QORHELP.DAT"
printf 'DISC RATE 3\n' > "$work/QORSTD.TXT"

awk -v n="$lines" -v seed="$seed" '
function r(k) { return int(rand() * k) }
function pick(list,   a, m) { m = split(list, a, " "); return a[1 + r(m)] }
function year() { return 2001 + r(12) }
function amount() { return (r(10) == 0 ? "-" : "") r(500) (r(2) ? "." r(100) : "") }
function proj() { return "P" r(40) }
BEGIN {
  srand(seed)
  # Listings go to files or the printer, which are not paged: a page break at
  # the terminal would take the next command line as its answer.
  print "SEND OUTP DISK"; print "LISTING.TXT"
  for (i = 0; i < n; i++) {
    k = r(100)
    if (k < 4) {
      a = 2001 + r(3); b = a + r(3); c = b + 1; d = c + r(4)
      printf "TIME PERI %d %d %d %d\n", a, b, c, d
    } else if (k < 7) { printf "CAPI %s %s\n", r(900) + 1, r(900) + 1
    } else if (k < 10) { printf "RECU %s %s\n", r(300) + 1, r(300) + 1
    } else if (k < 11) { printf "DISC RATE %d\n", r(15)
    } else if (k < 45 || k >= 80) {
      # A project block: the project, its alternatives and their years.
      type = pick("MAIN MAIN NEW ONGO")
      printf "PROJ %s %s\n", proj(), type
      if (type == "ONGO") { printf "PENA TABL %d %s %s %s\n", 1 + r(4), amount(), amount(), amount(); i++ }
      alts = 1 + r(3)
      for (x = 0; x < alts; x++) {
        printf "ALTE %s\n", pick("OVER SEAL REHB RECO WIDE"); i++
        years = 1 + r(5)
        for (z = 0; z < years; z++) {
          printf "ANNU VALU %d %s %s %s %s\n", year(), amount(), amount(), amount(), amount(); i++
        }
      }
    } else if (k < 47) { printf "PRES ALTE %s %s\n", proj(), pick("OVER SEAL REHB DONT")
    } else if (k < 48) { printf "NAME RESO %d %s\n", 1 + r(2), pick("FUNDS MONEY CASH")
    } else if (k < 52) { print pick("OPTI OPTI OPTI_VELK OPTI_5_VELK OPTI_NORE")
    } else if (k < 56) { print pick("DISP DISP PRIN_PROB PRIN_INPU_SUMM PRIN_INPU_ALL DISP PRIN_PROB DISP")
    } else if (k < 57) { printf "PRIN INPU %s\n", proj()
    } else if (k < 59) { printf "SEND OUTP DISK\nD%d.TXT\n", r(30); i++
    } else if (k < 62) { print "SEND OUTP PRIN"
    } else if (k < 66) { printf "%s\nX%d.%s\n", pick("EXPO TAB FILE"), r(20), pick("CSV TXT"); i++
    } else if (k < 67) { printf "PMS R%d\n", r(10)
    } else if (k < 68) { printf "SAVE\nS%d.TXT\n", r(20); i++
    } else if (k < 70) { print pick("KEEP BATC HELP STAN_OPTI")
    } else if (k < 71) { print "READ INPU\nCMDS.TXT"; i++
    } else if (k < 72) { print "* a comment " r(1000)
    } else if (k < 76) { print pick("Y N")
    } else if (k < 80) { printf "%s %s\n", pick("FOO ANNU CAPI PROJ OPTI SEND ALTE TIME"), pick("1E30 -1E30 ZZZ , 0 99999999 2001")
    } else { printf "ANNU VALU %d %s %s %s %s\n", year(), amount(), amount(), amount(), amount() }
  }
  # The end shows that every line was read.
  print "SEND OUTP TERM"; print "DISC RATE 77"; print "PRIN PROB"; print "BYE"
}' | tr '_' ' ' > "$io/stdin"

before=$(cd "$outer" && ls -A)
start=$(date +%s)
set +e
(cd "$work" && HOME=$outer/home "$program" < "$io/stdin" > "$io/stdout" 2> "$io/stderr")
status=$?
set -e
elapsed=$(( $(date +%s) - start ))
failed=0
fail() { echo "soak (seed $seed): $*"; failed=1; }

# Input that is not a terminal and reported numbered errors ends with 1.
expected_status=0
grep -q '^qor32: [0-9]* errors\{0,1\} w[a-z]* reported' "$io/stderr" && expected_status=1
[ "$status" -eq "$expected_status" ] || fail "exit status $status"
case "$(tail -n 1 "$io/stdout")" in
  *"Stop - Program terminated.") ;;
  *) fail "the run did not end with the stop line" ;;
esac
grep -q "DISCOUNT RATE =  77.0 %" "$io/stdout" || fail "the run ended before the last command"
# Only the program's own diagnostics: anything else (a sanitizer's report)
# is a fault.
if grep -v '^qor32: ' "$io/stderr" > "$io/stderr.other"; then
  fail "standard error holds more than diagnostics:"; head -n 30 "$io/stderr.other"
fi
if grep -q "INTERNAL ERROR\|INPUT/OUTPUT ERROR" "$io/stdout"; then
  fail "internal or input/output error:"; grep -m3 -A1 "INTERNAL ERROR\|INPUT/OUTPUT ERROR" "$io/stdout"
fi
for f in "$work"/*.'$$$'; do
  [ -e "$f" ] || continue
  fail "scratch file left: $(basename "$f")"
done
after=$(cd "$outer" && ls -A)
[ "$before" = "$after" ] || fail "files written beside the working directory: $after"
[ -z "$(ls -A "$outer/home")" ] || fail "files written into HOME"
if [ -n "$(find "$work" -mindepth 1 -type d)" ]; then fail "a directory was made"; fi
unexpected=$(cd "$work" && ls -A | grep -Ev '^(CMDS\.TXT|QORHELP\.DAT|QORSTD\.TXT|LISTING\.TXT|COM\.DAT|COM\.\$\$\$|[DXS][0-9]+\.(TXT|CSV)|R[0-9]+\.CSV)$' || true)
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

echo "soak (seed $seed): $lines lines in ${elapsed} s, $(wc -c < "$io/stdout") bytes of output, $(ls "$work" | wc -l) files; $([ $failed -eq 0 ] && echo passed || echo FAILED)"
exit $failed
