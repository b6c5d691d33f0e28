#!/usr/bin/env bash
# The page of HTML in a real browser: headless Chromium loads the page the
# program wrote for two problems (the small known one, and twelve periods
# with awkward names and wide figures) and checks that
#   - the page loads and its DOM holds the expected parts;
#   - every chart has one limit bar and one use bar per budget period;
#   - no text runs out of its box or the page at A4 width (a copy of the
#     page with a checking script added; the page itself has none);
#   - it prints on A4.
# A screenshot of each page at A4 width is kept in ARTEFACTS.
#
#   tests/html_report_browser.sh PROGRAM ARTEFACTS
# Exits 77 (skipped) when no chromium is installed.
set -u
program=$(realpath "${1:?usage: html_report_browser.sh PROGRAM ARTEFACTS}")
artefacts=${2:?usage: html_report_browser.sh PROGRAM ARTEFACTS}
here=$(dirname "$(realpath "$0")")
. "$here/small_problem.sh"

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium is not installed: the browser checks of HTML are skipped (apt-get install chromium)"
  exit 77
fi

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
  for (const svg of document.querySelectorAll('svg.budget-chart')) {
    const periods = new Set([...svg.querySelectorAll('rect')].map(r => r.dataset.period));
    out.push('chart ' + svg.dataset.resource + ' limit ' +
             svg.querySelectorAll('rect.limit').length + ' used ' +
             svg.querySelectorAll('rect.used').length + ' periods ' + periods.size);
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

check_page() {  # case_name page resources periods
  local page=$2 resources=$3 periods=$4
  [ -s "$page" ] || { fail "the program wrote no page"; return; }

  # Loads, and the DOM holds the parts.
  if ! run_browser --dump-dom "file://$page" > "$work/dom.html"; then
    fail "chromium could not load the page"; cat "$work/browser.err"; return
  fi
  for part in 'id="problem"' 'id="status"' 'id="budgets"' 'id="binding"' 'id="programme"' \
              'id="budget-sweep"' '</html>'; do
    grep -q "$part" "$work/dom.html" || fail "the DOM has no $part"
  done
  local charts
  charts=$(grep -o '<svg class="budget-chart"' "$work/dom.html" | wc -l)
  [ "$charts" -eq "$resources" ] || fail "$charts charts, expected $resources"

  # Bars and overflow, at A4 width.
  sed 's|</body>|__CHECK__</body>|' "$page" > "$work/checked.html"
  sed -i -e "/__CHECK__/{r $work/check.js" -e 's|__CHECK__||' -e '}' "$work/checked.html"
  run_browser --window-size=$a4_width,$a4_height --dump-dom "file://$work/checked.html" \
    > "$work/checked_dom.html" || fail "chromium could not load the checked page"
  sed -n '/<pre id="qor-check">/,/<\/pre>/p' "$work/checked_dom.html" \
    | sed -e 's|.*<pre id="qor-check">||' -e 's|</pre>.*||' > "$work/findings"
  grep -q '^checked$' "$work/findings" || fail "the checking script did not run"
  local r
  for r in $(seq 1 "$resources"); do
    grep -qx "chart $r limit $periods used $periods periods $periods" "$work/findings" \
      || fail "chart $r has not $periods limit and use bars: $(grep "^chart $r " "$work/findings")"
  done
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

  # Printed: a PDF of A4 pages (595 by 842 points).
  local pdf="$artefacts/$case_name.pdf"
  rm -f "$pdf"
  run_browser --no-pdf-header-footer --print-to-pdf="$pdf" "file://$page" > /dev/null \
    || fail "chromium did not print the page"
  if [ -s "$pdf" ]; then
    head -c 5 "$pdf" | grep -q '%PDF-' || fail "the printout is not a PDF"
    grep -aq 'MediaBox \[0 0 59[45]\.[0-9]* 84[12]\.[0-9]*\]' "$pdf" \
      || fail "the printout is not on A4: $(grep -ao 'MediaBox[^]]*]' "$pdf" | head -n 1)"
  else
    fail "no printout $pdf"
  fi
}

run_program() {  # folder; the command lines on standard input
  mkdir -p "$1"
  (cd "$1" && "$program" > out.txt 2> err.txt)
}

case_name=small_problem
{ small_problem; printf 'OPTI\nHTML\nsmall.html\nBYE\n'; } | run_program "$work/small"
check_page "$case_name" "$work/small/small.html" 2 2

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
  printf 'HTML\ntwelve.html\nBYE\n'
} | run_program "$work/twelve"
check_page "$case_name" "$work/twelve/twelve.html" 2 12
grep -q '&lt;1&amp;&gt;' "$work/twelve/twelve.html" || fail "the project name is not escaped"
grep -q 'class="used over"' "$work/twelve/twelve.html" || fail "no use is marked beyond its limit"

[ "$failed" -eq 0 ] && echo "html pages checked in chromium; screenshots in $artefacts"
exit $failed
