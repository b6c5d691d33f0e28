# Writes a command file of a plan that the exact search takes long to
# prove: 160 projects of 10 alternatives with figures drawn apart from one
# another (no treatment is simply better than another), under tight
# capital and recurrent limits in 4 one-year periods. For the tests that
# stop a search while it runs. The random numbers come from a linear
# congruential generator written out here, so every awk writes the same
# file.
function rnd() {  # uniform in [0, 1): x = 69069 x + 1 mod 2^32, exact in doubles
  seed = (69069 * seed + 1) % 4294967296
  return seed / 4294967296
}
BEGIN {
  seed = 20270102
  print "TIME PERI 1 1 2 2 3 3 4 4"
  print "DISC RATE 0"
  print "CAPI 2400 2400 2400 2400"
  print "RECU 2400 2400 2400 2400"
  for (p = 1; p <= 160; p++) {
    printf "PROJ H%03d MAIN\n", p
    for (a = 1; a <= 10; a++) {
      printf "ALTE A%02d\n", a
      # Alternative 1 does nothing: no benefit, no cost.
      for (y = 1; y <= 4; y++)
        printf "ANNU VALU %d 0 %d %d %d\n", y, a == 1 ? 0 : int(rnd() * 100),
               a == 1 ? 0 : int(rnd() * 50), a == 1 ? 0 : int(rnd() * 40)
    }
  }
}
