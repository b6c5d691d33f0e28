# Writes a network file of P projects, A alternatives each and Y years per
# alternative, in the fixed columns the network import reads. Seeded, so one
# awk gives the same file every time:
#   awk -v projects=400 -v alternatives=17 -v years=20 -v seed=1 -f gen_network.awk
# Values stay below 10000 so that every field keeps a blank before it and
# awk's field splitting sees the same numbers as the fixed columns.
BEGIN {
  if (projects == "") projects = 400
  if (alternatives == "") alternatives = 17
  if (years == "") years = 20
  if (seed == "") seed = 1
  srand(seed)
  printf "PROJECTS     %4d\n", projects
  printf "YEARS    %4d\n", years
  for (p = 1; p <= projects; p++) {
    printf "PROJECT R%03d\n", p % 1000
    printf "LENGTH %8.2f\n", 1 + rand() * 80
    printf "ALTERNATIVES    %4d\n", alternatives
    for (a = 1; a <= alternatives; a++) {
      printf "ALTERNATIVE A%03d\n", a
      # Alternative 1 does the least: no works, the smallest benefits.
      scale = (a - 1) / alternatives
      work = 1 + int(rand() * years)
      for (y = 1; y <= years; y++) {
        capital = (a > 1 && y == work) ? 200 + rand() * 3000 * scale : 0
        recurrent = (a > 1) ? 5 + rand() * 40 : 2
        benefits = scale * (100 + rand() * 900) - recurrent
        printf "%5d%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f\n", 2000 + y, benefits, capital, \
               recurrent, 2 + rand() * 10, 100 + rand() * 9000, 50 + rand() * 900
      }
    }
  }
}
