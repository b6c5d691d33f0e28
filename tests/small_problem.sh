# Sourced by the script tests: a small problem whose optimum is known, and
# the report line that shows it (network NPV 160.00).
small_problem() {
  cat <<'P'
TIME PERI 2001 2002 2003 2003
DISC RATE 0
CAPI 100 50
RECU 20 10
PROJ A MAIN
ALTE OVER
ANNU VALU 2002 0 50 20 5
ANNU VALU 2001 0 30 40 5
ANNU VALU 2003 0 60 10 4
ALTE SEAL
ANNU VALU 2001 0 10 10 2
PROJ B NEW
ALTE SEAL
ANNU VALU 2002 0 20 30 3
P
}
npv_line="NETWORK NPV AT   .0% =      160.00"
