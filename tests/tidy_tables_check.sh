#!/usr/bin/env bash
# The tidy tables as a reader takes them: Python's csv module reads every
# table TIDY wrote for the shipped network of 60 projects (planned with the
# exact search and swept) and for a small network whose names are formulas
# and bytes that are not UTF-8, and checks that
#   - each table has its header and rows of as many fields, numbers where
#     numbers belong and no text cell that a spreadsheet would run;
#   - the programme, budget and yearly tables hold the figures of EXPO and
#     the run table those of DISP (each rounded as those show them), and the
#     sweep table those of SWEE;
#   - names stay names: distinct in the tables, formulas quoted.
#
#   tests/tidy_tables_check.sh PROGRAM
# Exits 77 (skipped) without python3.
set -u
program=$(realpath "${1:?usage: tidy_tables_check.sh PROGRAM}")
here=$(dirname "$(realpath "$0")")
network_file="$here/../examples/network/PMS_IN.NET"
command -v python3 > /dev/null || { echo "python3 is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

run_program() {  # folder; the command lines on standard input
  mkdir -p "$1"
  (cd "$1" && "$program" > out.txt 2> err.txt)
}

mkdir -p "$work/network"
cp "$network_file" "$work/network/PMS_IN.NET"
printf '%s\n' NETW PMS_IN.NET 'DISC RATE 12' 'TIME PERI 1 2 3 4 5 6 7 8' \
  'CAPI 6000 6000 6000 6000' 'RECU 3900 3900 3800 3900' 'OPTI TOTE' 'SEND OUTP PRIN' \
  'SWEE CAPI 60 120 20 TOTE TIME 5' DISP 'SEND OUTP TERM' EXPO export.csv TIDY plan.csv BYE \
  | run_program "$work/network"

# Names the tables must keep apart and keep from running: a formula, a
# negative-looking name, and two names in code page 437.
{
  printf 'NO. PROJECTS    4\nNO. YEARS   1\n'
  for name in '=SUM' '-A1 ' $'\x82TE ' $'\xfeTE '; do
    printf 'PROJECT %s\nLENGTH     1.00\nNO. ALTERNATIVES   2\n' "$name"
    printf 'ALTERNATIVE BASE\n    1     0.000     0.000     1.000     1.000     1.000     1.000\n'
    printf 'ALTERNATIVE @WRK\n    1    10.000     5.000     1.000     1.000     1.000     1.000\n'
  done
} > "$work/names.net"
mkdir -p "$work/names"
cp "$work/names.net" "$work/names/N.NET"
printf '%s\n' NETW N.NET 'TIME PERI 1 1' 'CAPI 100' 'RECU 100' 'OPTI' TIDY names BYE \
  | run_program "$work/names"

python3 - "$work/network" "$work/names" <<'PY' || failed=1
import csv, io, math, re, sys

network, names = sys.argv[1:3]
problems = []
def note(text): problems.append(text)

def table(path, header):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    if rows[0] != header: note(f"{path}: header {rows[0]}")
    for i, row in enumerate(rows[1:], 2):
        if len(row) != len(header): note(f"{path}: row {i} has {len(row)} fields")
        for field in row:
            if field[:1] in ("=", "+", "-", "@", "\t", "\r") and not re.fullmatch(r"-[0-9.e+-]+|-inf", field):
                note(f"{path}: row {i}: {field!r} would run as a formula")
    return [dict(zip(header, row)) for row in rows[1:]]

def shown(value, text):
    """value (a tidy table's shortest float) rounds to text as a report field does."""
    text = text.strip()
    if set(text) == {"*"}: return True
    decimals = len(text.partition(".")[2])
    shown_value = float(text) if text not in ("", ".") else 0.0
    unit = 10.0 ** -decimals
    digits = 10.0 ** (math.floor(math.log10(abs(value))) - 6) if value else 0.0
    return abs(value - shown_value) <= max(unit, digits) / 2 * (1 + 1e-6) + 1e-12

def number(field):
    return float(field)

stem = f"{network}/plan"
run = table(f"{stem}_run.csv", ["source", "date", "version", "method", "status", "best",
                                "bound", "gap_percent", "discount_rate", "periods", "projects"])
programme = table(f"{stem}_programme.csv", ["project", "alternative", "npv", "pv_capital",
                  "pv_recurrent", "road_length_km", "npv_per_km", "in_programme", "fixed"])
budgets = table(f"{stem}_budgets.csv", ["resource", "period", "first_year", "last_year", "limit",
                "used", "used_per_year", "slack"])
yearly = table(f"{stem}_yearly.csv", ["project", "alternative", "year", "quantity", "value"])
sweep = table(f"{stem}_sweep.csv", ["resource", "method", "level_percent", "total_limit",
              "network_npv", "projects_changed", "status", "gap_percent", "bound"])

# EXPO, read by the same module.
with open(f"{network}/export.csv", encoding="latin-1", newline="") as f:
    export = [row for row in csv.reader(f)]
projects = [r for r in export if len(r) == 7 and re.fullmatch(r"[A-Z]\d{3}", r[0])]
if len(projects) != len(programme): note(f"{len(programme)} projects in TIDY, {len(projects)} in EXPO")
for p, e in zip(programme, projects):
    if (p["project"], p["alternative"]) != (e[0], e[1]): note(f"{p['project']} is {e[0]} in EXPO")
    for field, text in zip(("npv", "pv_capital", "pv_recurrent"), e[2:5]):
        if not shown(number(p[field]), text): note(f"{p['project']} {field} {p[field]} against EXPO {text}")
    if not shown(number(p["road_length_km"]), e[5]): note(f"{p['project']} road length")
    if p["in_programme"] not in ("true", "false") or p["fixed"] not in ("true", "false"):
        note(f"{p['project']}: in_programme {p['in_programme']!r}, fixed {p['fixed']!r}")
    if (p["in_programme"] == "true") != (number(p["npv"]) != 0 or number(p["pv_capital"]) != 0):
        note(f"{p['project']} in_programme {p['in_programme']}")
export_budgets = [r for r in export if len(r) == 5 and " TO " in r[1]]
if len(export_budgets) != len(budgets): note("budget rows differ in number from EXPO")
for b, e in zip(budgets, export_budgets):
    for field, text in zip(("limit", "used", "used_per_year"), e[2:5]):
        if not shown(number(b[field]), text): note(f"budget {b['resource']} {b['period']} {field}")
    if f"{int(b['first_year']):4d} TO {int(b['last_year']):4d}".strip() != e[1].strip():
        note(f"budget years {e[1]}")
# The yearly blocks of EXPO, by their titles, against the long table.
titles = {"FINANCIAL CAPITAL RESOURCES": "capital", "FINANCIAL RECURRENT RESOURCES": "recurrent",
          "NET BENEFITS": "net_benefits", "ROUGHNESS": "roughness", "DAILY TRAFFIC": "daily_traffic",
          "ECONOMIC ROAD USER COSTS": "road_user_costs"}
long = {(y["project"], y["quantity"], int(y["year"])): number(y["value"]) for y in yearly}
quantity, compared = None, 0
for row in export:
    if len(row) == 3 and row[2] in titles: quantity = titles[row[2]]; continue
    if quantity and len(row) > 2 and re.fullmatch(r"[A-Z]\d{3}", row[0]):
        for year, text in enumerate(row[2:], 1):
            if not text.strip(): continue
            key = (row[0], quantity, year)
            if key not in long: note(f"no yearly row {key}"); continue
            if not shown(long[key], text): note(f"yearly {key}: {long[key]} against EXPO {text}")
            compared += 1
if compared != len(yearly): note(f"{compared} yearly values in EXPO, {len(yearly)} in TIDY")

# The run table against DISP (on standard output) and what TIDY knows.
out = open(f"{network}/out.txt", encoding="latin-1").read()
r = run[0] if len(run) == 1 else note("not one run row") or {}
m = re.search(r"NETWORK NPV AT +([\d.]+)% = +([\d.]+)", out)
if not m or not shown(number(r["best"]), m.group(2)): note(f"best {r.get('best')} against DISP")
m = re.search(r"PROJECTS +(\d+) PERIODS +(\d+)", out)
if not m or (r["projects"], r["periods"]) != m.groups(): note("projects and periods against DISP")
if "OPTIMUM PROVED" in out and (r["status"], r["gap_percent"], r["bound"]) != ("proved", "0", r["best"]):
    note(f"a proved optimum: status {r['status']!r}, gap {r['gap_percent']!r}, bound {r['bound']!r}")
if r["method"] != "TOTE" or r["version"] != "1.0" or r["discount_rate"] != "12":
    note(f"method, version, rate: {r['method']} {r['version']} {r['discount_rate']}")
if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)", r["date"]): note(f"date {r['date']!r}")
if r["source"] != "network file PMS_IN.NET (NETW); typed in": note(f"source {r['source']!r}")
total = sum(number(p["npv"]) for p in programme)
if abs(total - number(r["best"])) > 0.01: note(f"the programme's NPVs add to {total}, not {r['best']}")

# The sweep table against SWEE's.
swept = re.findall(r"^ +([\d.]+)% +([\d.]+) +([\d.]+)?", out, re.M)
if len(swept) != len(sweep): note(f"{len(sweep)} sweep rows, {len(swept)} in SWEE")
for s, (level, limit, npv) in zip(sweep, swept):
    if not shown(number(s["level_percent"]), level) or not shown(number(s["total_limit"]), limit):
        note(f"sweep level {level}")
    if npv and not shown(number(s["network_npv"]), npv): note(f"sweep level {level} NPV")
    if s["status"].startswith("PROVED") and s["network_npv"] and s["gap_percent"] != "0":
        note(f"sweep level {level}: proved with gap {s['gap_percent']!r}")

# Names: formulas quoted, code page 437 read, all distinct.
named = table(f"{names}/names_programme.csv", ["project", "alternative", "npv", "pv_capital",
              "pv_recurrent", "road_length_km", "npv_per_km", "in_programme", "fixed"])
keys = [p["project"] for p in named]
if keys != ["'=SUM", "'-A1", "\u00e9TE", "\u25a0TE"]: note(f"names read as {keys}")
if len(set(keys)) != len(keys): note("two projects share a name")
if any(p["alternative"] not in ("BASE", "'@WRK") for p in named): note("alternatives as formulas")

if problems:
    print("\n".join(problems[:20]))
    sys.exit(1)
PY
[ "$failed" -eq 0 ] && echo "tidy tables read with the csv module and agree with EXPO, DISP and SWEE"
exit $failed
