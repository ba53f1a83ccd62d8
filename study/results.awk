# One case of the study from nec_output.awk's records: first the design
# frequency's hemisphere, then the sweep (forward and back at the main lobe's
# elevation). Variables: band (the text typed), environment, theta and phi
# (the main lobe, from lobe.awk), start and step
# (the sweep deck's FR card, MHz), from and by (the sweep in per cent of the design frequency),
# segments, diameter (mm), and curve (a file for each sweep point's MHz, SWR 50 and SWR 70).
# Prints one tab-separated line; the columns are named in the header that
# study.sh writes.
function swr(r, x, z0,   g) {
  g = sqrt(((r - z0) ^ 2 + x ^ 2) / ((r + z0) ^ 2 + x ^ 2))
  return (1 + g) / (1 - g)
}
# Where SWR 50 crosses 2 between two sweep points, by linear interpolation.
function crossing(i, j) { return mhz(i) + (2 - s50[i]) / (s50[j] - s50[i]) * (mhz(j) - mhz(i)) }
function mhz(i) { return start + i * step }

FNR == NR && $1 == "Z" { r0 = $3; x0 = $4 }
FNR == NR && $1 == "G" { gain[($3 + 0) " " ($4 + 0)] = $5 }
FNR != NR && $1 == "Z" { n = $2 + 1; r[$2] = $3; x[$2] = $4; s50[$2] = swr($3, $4, 50); s70[$2] = swr($3, $4, 70) }
FNR != NR && $1 == "G" { if ($4 + 0 == 0) forward[$2] = $5; else back[$2] = $5 }

END {
  best = gain[theta " " phi]
  backward = gain[theta " " (phi + 180) % 360]
  if (n < 3 || best == "") { print "results: incomplete records for " band > "/dev/stderr"; exit 1 }
  if (backward == "") { print "results: no gain opposite the main lobe for " band > "/dev/stderr"; exit 1 }
  lowest = 0
  for (i = 1; i < n; i++) if (s50[i] < s50[lowest]) lowest = i
  # The span below 2:1 around the minimum; open at an end of the sweep.
  low = "-"; high = "-"
  if (s50[lowest] < 2) {
    for (i = lowest; i > 0 && s50[i - 1] < 2; i--) ;
    low = i > 0 ? sprintf("%.3f", crossing(i - 1, i)) : sprintf("<%.3f", mhz(0))
    for (i = lowest; i < n - 1 && s50[i + 1] < 2; i++) ;
    high = i < n - 1 ? sprintf("%.3f", crossing(i, i + 1)) : sprintf(">%.3f", mhz(n - 1))
  }
  printf "%s\t%s\t%.2f\t%.2f\t%d\t%d\t%.2f\t%.2f\t%.2f\t%.2f\t%.3f\t%.1f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%s\t%s",
    band, environment, best, best - backward, 90 - theta, phi, r0, x0, swr(r0, x0, 50), swr(r0, x0, 70),
    mhz(lowest), from + lowest * by, s50[lowest], r[lowest], x[lowest],
    forward[lowest], forward[lowest] - back[lowest], low, high
  printf "\t%d\t%s\n", segments, diameter
  for (i = 0; i < n; i++) printf "%.4f %.4f %.4f\n", mhz(i), s50[i], s70[i] > curve
}
