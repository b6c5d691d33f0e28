# Writes the network file of a generated region of 400 road links, in the
# fixed columns the network import (NETW) reads:
#   awk -f make_region.awk > REGION.NET
# 60 trunk roads (T001-T060), 200 regional paved roads (R061-R260) and 140
# gravel roads (G261-G400), each with its length and 4 or 5 alternatives of
# 8 years: net benefits (road user costs saved against BASE, less the
# capital spent), capital and recurrent costs, roughness, daily traffic and
# road user costs, from the same simple model of wear and vehicle costs as
# the 60 links of ../network/PMS_IN.NET. The random numbers come from a
# linear congruential generator written out here, so every awk writes the
# same file.
function rnd() {  # uniform in [0, 1): x = 69069 x + 1 mod 2^32, exact in doubles
  seed = (69069 * seed + 1) % 4294967296
  return seed / 4294967296
}
function between(lo, hi) { return lo + (hi - lo) * rnd() }
# One year of an alternative: the costs it saves against BASE this year.
function year_line(y, capital, recurrent, iri, ruc) {
  printf "%5d%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f\n", 2026 + y, base_ruc[y] - ruc - capital,
         capital, recurrent, iri, traffic[y], ruc
}
# Road user costs of a year at roughness iri: thousands per vehicle-km
# rising with roughness, for the year's traffic over the link.
function ruc_at(y, iri) { return traffic[y] * 365 * km * (0.21 + 0.018 * iri) / 1000 }
# An alternative that does works of the given capital per km in year w,
# bringing the roughness to reset and its wear to rate from then on;
# routine costs per km rise with roughness.
function works(name, w, per_km, reset, rate,    y, iri, capital) {
  printf "ALTERNATIVE %s\n", name
  iri = iri0
  for (y = 1; y <= years; y++) {
    capital = 0
    if (y == w) { capital = per_km * km; iri = reset }
    else if (y > 1) iri = iri + (y > w ? rate : wear)
    if (iri > 16) iri = 16
    year_line(y, capital, km * (routine + 0.06 * iri), iri, ruc_at(y, iri))
  }
}
BEGIN {
  seed = 20270101
  years = 8
  printf "NO. PROJECTS  400\n"
  printf "NO. YEARS   %d\n", years
  for (p = 1; p <= 400; p++) {
    kind = p <= 60 ? "T" : (p <= 260 ? "R" : "G")
    if (kind == "T") { km = between(3, 24); aadt = between(700, 2400); iri0 = between(2.5, 6.5) }
    if (kind == "R") { km = between(3, 30); aadt = between(300, 1500); iri0 = between(3, 8) }
    if (kind == "G") { km = between(3, 30); aadt = between(40, 400); iri0 = between(7, 13) }
    if (kind == "G") { wear = between(0.9, 1.6); routine = 0.30 } else { wear = between(0.15, 0.45); routine = 0.45 }
    growth = between(0.02, 0.06)
    printf "PROJECT %s%03d\n", kind, p
    printf "LENGTH %8.2f\n", km
    # BASE: routine upkeep only, the roughness grows by its wear each year.
    iri = iri0
    for (y = 1; y <= years; y++) {
      traffic[y] = aadt * (1 + growth) ^ (y - 1)
      if (y > 1) iri = iri + wear
      if (iri > 16) iri = 16
      base_iri[y] = iri
      base_ruc[y] = ruc_at(y, iri)
    }
    rough = iri0 > (kind == "G" ? 11 : 6)
    printf "NO. ALTERNATIVES   %d\n", (kind != "G" && rough) ? 5 : 4
    printf "ALTERNATIVE BASE\n"
    for (y = 1; y <= years; y++)
      year_line(y, 0, km * (routine + 0.06 * base_iri[y]), base_iri[y], base_ruc[y])
    if (kind == "G") {
      works("REGR", 1, between(14, 22), between(5.5, 7), wear * 0.8)
      works("REG5", 5, between(14, 22), between(5.5, 7), wear * 0.8)
      works("UPGR", 2, between(150, 240), 2.5, 0.12)
    } else {
      works("RESE", 2, between(6, 10), iri0 > 4 ? iri0 - 1 : 3, wear * 0.7)
      works("OVLY", 1, between(25, 45), 2.2, wear * 0.6)
      works("OVL4", 4, between(25, 45), 2.2, wear * 0.6)
      if (rough) works("REHB", 1, between(70, 110), 1.8, wear * 0.4)
    }
  }
}
