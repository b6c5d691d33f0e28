#!/usr/bin/env bash
# The page of HTML in a real browser: headless Chromium loads the pages the
# program wrote for four problems (the small known one; twelve periods with
# awkward names and wide figures; the shipped network of 60 projects,
# explained and swept; and one whose optimisation fails) and checks that
#   - the page loads and its DOM holds the expected parts;
#   - every budget chart has its axes and ticks from 0, one limit line and
#     one use bar per budget period, and the sweep's chart its two axes from
#     0 with ticks and a mark for every level;
#   - the figures on the page are the text report's (FILE in the same run):
#     each project's NPV and present values, the totals, each budget's
#     limit and use, and the network NPV; a page without a programme shows
#     none of them;
#   - no text runs out of its box or the page at A4 width (a copy of the
#     page with a checking script added; the page itself has none);
#   - it prints on A4, on as many pages as the manual says.
# A screenshot and the printout of each page are kept in ARTEFACTS.
#
#   tests/html_report_browser.sh PROGRAM ARTEFACTS
# Exits 77 (skipped) when no chromium is installed.
set -u
program=$(realpath "${1:?usage: html_report_browser.sh PROGRAM ARTEFACTS}")
artefacts=${2:?usage: html_report_browser.sh PROGRAM ARTEFACTS}
here=$(dirname "$(realpath "$0")")
. "$here/small_problem.sh"
network_file="$here/../examples/network/PMS_IN.NET"

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium is not installed: the browser checks of HTML are skipped (apt-get install chromium)"
  exit 77
fi
command -v python3 > /dev/null || { echo "python3 is not installed: skipped"; exit 77; }

mkdir -p "$artefacts"
artefacts=$(realpath "$artefacts")
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT; [ -n "${KEEP_WORK:-}" ] && echo "work: $work"
failed=0
fail() { echo "$case_name: $*"; failed=1; }

# A4 at 96 pixels per inch: 210 mm by 297 mm.
a4_width=794
a4_height=1123

run_browser() {  # arguments for chromium; a profile of its own each time
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  local options=(--headless --disable-gpu --disable-quic --no-first-run
                 --disable-background-networking --disable-component-update --disable-sync
                 --user-data-dir="$profile")
  [ "$(id -u)" -eq 0 ] && options+=(--no-sandbox)
  timeout 120 "$browser" "${options[@]}" "$@" 2> "$work/browser.err"
}

# The checking script, added to a copy of the page before </body>. It writes
# its findings into the DOM, where --dump-dom shows them.
cat > "$work/check.js" <<'JS'
<script>
(function () {
  const out = [];
  const near = 0.5;
  for (const svg of document.querySelectorAll('svg')) {
    const box = svg.getBoundingClientRect();
    const texts = [...svg.querySelectorAll('text')].map(t => [t, t.getBoundingClientRect()]);
    for (const [t, b] of texts) {
      if (b.left < box.left - near || b.right > box.right + near ||
          b.top < box.top - near || b.bottom > box.bottom + near) {
        out.push('overflow: chart text "' + t.textContent + '"');
      }
    }
    for (const [t, b] of texts) {
      for (const [u, c] of texts) {
        if (t !== u && b.top === c.top && b.left < c.left && b.right > c.left + near) {
          out.push('overlap: "' + t.textContent + '" and "' + u.textContent + '"');
        }
      }
    }
  }
  const root = document.documentElement;
  if (root.scrollWidth > root.clientWidth) {
    out.push('overflow: page ' + root.scrollWidth + ' wider than ' + root.clientWidth);
  }
  for (const e of document.body.querySelectorAll('*')) {
    if (e.closest('svg') || e.tagName === 'SCRIPT' || e.id === 'qor-check') continue;
    const style = getComputedStyle(e);
    if (style.display === 'none' || style.display === 'inline') continue;
    if (e.scrollWidth > e.clientWidth + 1) {
      out.push('overflow: ' + e.tagName + ' "' + e.textContent.trim().slice(0, 40) + '"');
    }
    if (e.getBoundingClientRect().right > root.clientWidth + near) {
      out.push('overflow: ' + e.tagName + ' past the page');
    }
  }
  out.push('checked');
  const pre = document.createElement('pre');
  pre.id = 'qor-check';
  pre.textContent = out.join('\n');
  document.body.appendChild(pre);
})();
</script>
JS

# The page's structure and figures against the text report, from the DOM as
# the browser built it. Prints one line per finding; nothing when all agree.
cat > "$work/figures.py" <<'PY'
import re, sys
from decimal import Decimal
from html.parser import HTMLParser

dom_file, report_file, resources, periods, levels, programme = sys.argv[1:7]
resources, periods, levels = int(resources), int(periods), int(levels)
programme = programme == "yes"

class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children, self.text = tag, dict(attrs), parent, [], ""
    def classes(self): return self.attrs.get("class", "").split()
    def walk(self):
        yield self
        for c in self.children: yield from c.walk()
    def all_text(self):
        return self.text + "".join(c.all_text() + c.tail for c in self.children)
    def find(self, tag=None, cls=None, **attrs):
        return [n for n in self.walk() if (tag is None or n.tag == tag)
                and (cls is None or cls in n.classes())
                and all(n.attrs.get(k) == v for k, v in attrs.items())]

VOID = {"meta", "br", "col", "img", "link", "hr", "input"}
class Tree(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#root", [], None); self.at = self.root; self.root.tail = ""
    def handle_starttag(self, tag, attrs):
        n = Node(tag, attrs, self.at); n.tail = ""; self.at.children.append(n)
        if tag not in VOID: self.at = n
    def handle_startendtag(self, tag, attrs):
        n = Node(tag, attrs, self.at); n.tail = ""; self.at.children.append(n)
    def handle_endtag(self, tag):
        n = self.at
        while n is not self.root and n.tag != tag: n = n.parent
        if n is not self.root: self.at = n.parent
    def handle_data(self, data):
        if self.at.children: self.at.children[-1].tail += data
        else: self.at.text += data

tree = Tree(); tree.feed(open(dom_file, encoding="utf-8").read()); root = tree.root
out = []
def same(page, report, what):
    p = page.strip().replace(",", "")
    r = report.strip()
    if r and set(r) == {"*"}: return  # too wide for the report's field: the page has room
    try:
        ok = Decimal(p) == Decimal(r) and len(p.partition(".")[2]) == len(r.partition(".")[2])
    except Exception:
        ok = False
    if not ok: out.append(f"{what}: page {page.strip()!r}, text report {r!r}")

report = open(report_file, encoding="latin-1").read().split("\n")
# The solution report: project lines after the dashes, the totals, the
# budget table and the network NPV.
dash = next(i for i, l in enumerate(report) if l.startswith(" -------"))
projects = []
for line in report[dash + 1:]:
    if not line.strip(): break
    projects.append((line[2:6].strip(), line[11:15].strip(), line[20:].split()))
totals = next(l for l in report if l.startswith(" ALL PROJECTS")).split()[2:]
# (' ',2A4,A2,1X,I4,' TO',I4,2(F12.2),F12.4): the limit and the use by column,
# as wide figures fill their fields.
budgets = [(l[23:35], l[35:47]) for l in report if re.match(r"^ .{10} [ \d]{4} TO[ \d]{4}", l)]
network = re.search(r"NETWORK NPV AT .*= *(\S+)", "\n".join(report)).group(1)

# Every chart: axes, ticks from 0, a limit line and a use bar per period.
charts = root.find("svg", "budget-chart")
if len(charts) != resources: out.append(f"{len(charts)} budget charts, expected {resources}")
for svg in charts:
    r = svg.attrs.get("data-resource")
    limits = [n for n in svg.find("line", "limit") if "key" not in n.classes()]
    used = [n for n in svg.find("rect", "used") if "key" not in n.classes()]
    if len(limits) != periods or len(used) != periods:
        out.append(f"chart {r}: {len(limits)} limit lines and {len(used)} use bars, expected {periods}")
    if {n.attrs.get("data-period") for n in limits + used} != {str(k) for k in range(1, periods + 1)}:
        out.append(f"chart {r}: the bars do not name each period once")
    if len(svg.find("line", "axis")) != 2: out.append(f"chart {r}: not two axes")
    ticks = [t.all_text() for t in svg.find("text", "tick")]
    if len(svg.find("line", "tick")) < 2 or "0" not in ticks:
        out.append(f"chart {r}: ticks {ticks}, none at 0")
    if not {"Used", "Limit"} <= {t.all_text() for t in svg.find("text", "row")}:
        out.append(f"chart {r}: no rows of figures")
    legend = {t.all_text() for t in svg.find("text", "legend")}
    if not {"used", "limit"} <= legend: out.append(f"chart {r}: legend {legend}")
# The charts' figures, resource by resource, are the budget table's.
values = [t.all_text() for svg in charts for t in svg.find("text", "value")]
for k, (limit, use) in enumerate(budgets if programme else []):
    if 2 * k + 1 >= len(values): out.append("fewer chart figures than budgets"); break
    same(values[2 * k], use, f"budget {k + 1} used")
    same(values[2 * k + 1], limit, f"budget {k + 1} limit")

sweeps = root.find("svg", "sweep-chart")
if levels:
    if len(sweeps) != 1: out.append("no sweep chart")
    for svg in sweeps:
        marks = svg.find("g", "level")
        if len(marks) != levels: out.append(f"sweep: {len(marks)} marks, expected {levels}")
        ticks = [t.all_text() for t in svg.find("text", "tick")]
        if ticks.count("0") < 2: out.append(f"sweep: both axes should start at 0: {ticks}")
        if len(svg.find("line", "axis")) != 2: out.append("sweep: not two axes")
        if not svg.find("line", "current"): out.append("sweep: the current limits are not marked")
elif sweeps:
    out.append("a sweep chart without a sweep")

# The network NPV and the programme with its totals.
dd = [d for d in root.find("div") if d.find("dt") and d.find("dt")[0].all_text() == "Network NPV"]
section = root.find("section", id="programme")
if programme:
    if not dd: out.append("no network NPV")
    else: same(dd[0].find("dd")[0].text, network, "network NPV")
    rows = [tr for tr in section[0].find("tr") if tr.parent.tag == "tbody"] if section else []
    body = [r for r in rows if "total" not in r.classes()]
    total = [r for r in rows if "total" in r.classes()]
    if len(body) != len(projects): out.append(f"{len(body)} projects on the page, {len(projects)} in the report")
    for tr, (name, alt, figures) in zip(body, projects):
        cells = [td.all_text() for td in tr.find("td")]
        if cells[0] != name or cells[1] != alt: out.append(f"project {cells[:2]} is {name} {alt} in the report")
        if cells[2] not in ("works", "no works", "works, fixed", "no works, fixed"):
            out.append(f"project {name}: works column {cells[2]!r}")
        for i, what in enumerate(("NPV", "PV of capital", "PV of recurrent")):
            same(cells[3 + i], figures[i], f"{name} {what}")
    if len(total) != 1: out.append("not one total row")
    else:
        cells = [td.all_text() for td in total[0].find("td")]
        for i, what in enumerate(("NPV", "PV of capital", "PV of recurrent")):
            same(cells[1 + i], totals[i], f"total {what}")
    if root.find("tfoot"): out.append("a table foot, which print repeats on every page")
else:
    if dd and dd[0].find("dd")[0].text.strip() != "none": out.append("a network NPV without a programme")
    if root.find("tr", "total") or root.find("svg", "budget-chart"): out.append("figures of a programme that is not there")
if out: print("\n".join(out))
PY

check_page() {  # page report resources periods levels programme pages
  local page=$1 report=$2 resources=$3 periods=$4 levels=$5 programme=$6 pages=$7
  [ -s "$page" ] || { fail "the program wrote no page"; return; }

  # Loads, and the DOM holds the parts.
  if ! run_browser --dump-dom "file://$page" > "$work/dom.html"; then
    fail "chromium could not load the page"; cat "$work/browser.err"; return
  fi
  local parts=('id="problem"' 'id="status"' 'id="programme"' 'id="budget-sweep"' '</html>')
  [ "$programme" = yes ] && parts+=('id="budgets"' 'id="binding"' 'id="explanation"')
  for part in "${parts[@]}"; do
    grep -q "$part" "$work/dom.html" || fail "the DOM has no $part"
  done
  python3 "$work/figures.py" "$work/dom.html" "$report" "$resources" "$periods" "$levels" \
    "$programme" > "$work/figures" 2>&1 || fail "the figures could not be checked"
  if [ -s "$work/figures" ]; then
    fail "the page against the text report:"; head -n 10 "$work/figures"
  fi

  # Overflow, at A4 width.
  sed 's|</body>|__CHECK__</body>|' "$page" > "$work/checked.html"
  sed -i -e "/__CHECK__/{r $work/check.js" -e 's|__CHECK__||' -e '}' "$work/checked.html"
  run_browser --window-size=$a4_width,$a4_height --dump-dom "file://$work/checked.html" \
    > "$work/checked_dom.html" || fail "chromium could not load the checked page"
  sed -n '/<pre id="qor-check">/,/<\/pre>/p' "$work/checked_dom.html" \
    | sed -e 's|.*<pre id="qor-check">||' -e 's|</pre>.*||' > "$work/findings"
  grep -q '^checked$' "$work/findings" || fail "the checking script did not run"
  if grep -q '^overflow\|^overlap' "$work/findings"; then
    fail "text out of its place:"; grep '^overflow\|^overlap' "$work/findings" | head -n 10
  fi

  # The screenshot, kept; a PNG as wide as A4.
  local shot="$artefacts/$case_name.png"
  rm -f "$shot"
  run_browser --window-size=$a4_width,$a4_height --screenshot="$shot" "file://$page" \
    > /dev/null || fail "chromium made no screenshot"
  if [ -s "$shot" ]; then
    local width
    width=$(od -An -tu1 -j16 -N4 "$shot" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}')
    [ "$width" = "$a4_width" ] || fail "the screenshot is $width pixels wide, not $a4_width"
  else
    fail "no screenshot $shot"
  fi

  # Printed: a PDF of A4 pages (595 by 842 points), as many as the manual
  # says (doc/qor32.1, HTML).
  local pdf="$artefacts/$case_name.pdf"
  rm -f "$pdf"
  run_browser --no-pdf-header-footer --print-to-pdf="$pdf" "file://$page" > /dev/null \
    || fail "chromium did not print the page"
  if [ -s "$pdf" ]; then
    head -c 5 "$pdf" | grep -q '%PDF-' || fail "the printout is not a PDF"
    grep -aq 'MediaBox \[0 0 59[45]\.[0-9]* 84[12]\.[0-9]*\]' "$pdf" \
      || fail "the printout is not on A4: $(grep -ao 'MediaBox[^]]*]' "$pdf" | head -n 1)"
    local printed
    printed=$(grep -ac '/Type /Page\b' "$pdf")
    [ "$printed" = "$pages" ] || fail "printed on $printed pages, not $pages"
  else
    fail "no printout $pdf"
  fi
}

run_program() {  # folder; the command lines on standard input
  mkdir -p "$1"
  (cd "$1" && "$program" > out.txt 2> err.txt)
}

# The small problem: the problem and its charts on page 1, the binding
# budgets on page 2, the programme on page 3.
case_name=small_problem
{ small_problem; printf 'OPTI\nFILE\nreport.txt\nHTML\nsmall\nBYE\n'; } | run_program "$work/small"
check_page "$work/small/small.html" "$work/small/report.txt" 2 2 0 yes 3

# Twelve periods of one year, names the page must escape, figures with many
# digits, a use beyond its limit after the limit was lowered. A command
# line holds 72 columns: the numbers go on on lines of their own.
case_name=twelve_periods
six_times() { for k in 1 2 3 4 5 6; do printf ' %s' "$1"; done; echo; }
{
  printf 'TIME PERI'; for y in 2001 2002 2003; do printf ' %d %d' "$y" "$y"; done; echo
  for y in 2004 2005 2006; do printf ' %d %d' "$y" "$y"; done; echo
  for y in 2007 2008 2009; do printf ' %d %d' "$y" "$y"; done; echo
  for y in 2010 2011 2012; do printf ' %d %d' "$y" "$y"; done; echo
  echo 'DISC RATE 12.5'
  printf 'CAPI'; six_times 123456789; six_times 123456789
  printf 'RECU'; six_times 98765432; six_times 98765432
  for p in 1 2 3 4 5 6; do
    echo "PROJ <$p&> MAIN"
    echo "ALTE \"A'$p"
    for y in $(seq 2001 2012); do echo "ANNU VALU $y 0 9999999 $((p * 1000000)) 777777"; done
    echo 'ALTE SEAL'
    echo "ANNU VALU 2001 0 500 $p 1"
  done
  echo 'OPTI'
  printf 'RECU'; six_times 1000; six_times 1000
  # Renaming resource 1 renames its command too: last.
  echo 'NAME RESO 1 <B>&AMP;"X ROADWORKS  CAPITAL'
  printf 'FILE\nreport.txt\nHTML\ntwelve.html\nBYE\n'
} | run_program "$work/twelve"
check_page "$work/twelve/twelve.html" "$work/twelve/report.txt" 2 12 0 yes 3
grep -q '&lt;1&amp;&gt;' "$work/twelve/twelve.html" || fail "the project name is not escaped"
grep -q 'class="used over"' "$work/twelve/twelve.html" || fail "no use is marked beyond its limit"

# The shipped network of 60 projects, planned as a council would see it:
# the exact search, EXPL and a sweep of the capital budget. Five pages: the
# problem, EXPL's findings, the sweep, and the programme on two.
case_name=network_planned
mkdir -p "$work/network"
cp "$network_file" "$work/network/PMS_IN.NET"
printf '%s\n' NETW PMS_IN.NET 'DISC RATE 12' 'TIME PERI 1 2 3 4 5 6 7 8' \
  'CAPI 6000 6000 6000 6000' 'RECU 3900 3900 3800 3900' 'OPTI TOTE' 'SEND OUTP PRIN' EXPL \
  'SWEE CAPI 50 150 10 TOTE TIME 5' 'SEND OUTP TERM' FILE report.txt HTML plan BYE \
  | run_program "$work/network"
check_page "$work/network/plan.html" "$work/network/report.txt" 2 4 11 yes 5
grep -q 'data-outcome="proved"' "$work/network/plan.html" || fail "the exact search is not said to have proved"
grep -q 'Gain at 1 % more' "$work/network/plan.html" || fail "EXPL's marginal values are not on the page"

# An optimisation that fails (4.2): the page says so and shows no programme,
# on one page.
case_name=failed_optimisation
{ small_problem; printf 'CAPI 1 1\nOPTI\nFILE\nreport.txt\nHTML\nfailed\nBYE\n'; } \
  | run_program "$work/failed"
check_page "$work/failed/failed.html" "$work/failed/report.txt" 0 2 0 no 1
grep -q 'data-outcome="failed"' "$work/failed/failed.html" || fail "the failure is not said"
grep -q 'failed with error (4.2)' "$work/failed/failed.html" || fail "the error is not named"

[ "$failed" -eq 0 ] && echo "html pages checked in chromium; screenshots in $artefacts"
exit $failed
