# The tables of docs/performance.md from performance.tsv (see study.sh for
# its columns). Variables: segments (the study's count on the driven
# element), converged (the doubled count of the convergence check), diameter
# (the study's wire, mm; the other diameters are the 14.2 MHz rows with
# another).
BEGIN { FS = "\t" }
NR == 1 { next }
$20 == segments && $21 == diameter { rows[$2] = rows[$2] row($0); if ($1 + 0 <= 51) { sum += $12; cases++; low = cases == 1 || $12 < low ? $12 : low; high = cases == 1 || $12 > high ? $12 : high } }
$20 == segments && $21 == diameter && $1 == "14.2" && $2 == "free" { split($0, coarse, FS) }
$20 == converged && $21 == diameter && $1 == "14.2" && $2 == "free" { split($0, fine, FS) }
$20 == segments && $21 != diameter { wires = wires sprintf("| %s mm | %s %s | %.3f | **%+.1f %%** | %.2f | %.1f | %.1f |\n", $21, \
  ohms($7, $8), "Ω", $11, $12, $13, $16, $17) }

function ohms(r, x) { return sprintf("%.1f %s j%.1f", r, x < 0 ? "−" : "+", x < 0 ? -x : x) }
function span(from, to) { return from == "-" ? "none" : sprintf("%s–%s", from, to) }
function row(line,   f) {
  split(line, f, FS)
  return sprintf("| %s | %.1f | %.1f | %d° / %d° | %s | %.2f | %.2f | **%.3f** | **%+.1f %%** | %.2f | %s | %.1f | %.1f | %s |\n",
    f[1], f[3], f[4], f[6], f[5], ohms(f[7], f[8]), f[9], f[10], f[11], f[12], f[13], ohms(f[14], f[15]),
    f[16], f[17], span(f[18], f[19]))
}
function table(environment, title) {
  print ""
  print "#### " title
  print ""
  print "| Design (MHz) | Gain (dBi) | F/B (dB) | Lobe (az / el) | Feed Z (Ω) | SWR 50 Ω | SWR 70 Ω | SWR minimum at (MHz) | Offset | SWR there | Z there (Ω) | Gain there (dBi) | F/B there (dB) | SWR < 2:1 (MHz) |"
  print "|---:|---:|---:|:---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|:---:|"
  printf "%s", rows[environment]
}
END {
  mean = sum / cases
  printf "At **14.2 MHz in free space** the beam has a forward gain of %.1f dBi (%.1f dBd), a front-to-back\n", coarse[3], coarse[3] - 2.15
  printf "ratio of %.1f dB and a feed impedance of %s Ω: SWR %.2f against 50 Ω and %.2f against\n", coarse[4], ohms(coarse[7], coarse[8]), coarse[9], coarse[10]
  printf "70 Ω. Its SWR minimum, %.2f (%s Ω, %.1f dBi, F/B %.1f dB), lies at %.3f MHz, %.1f %%\n", coarse[13], ohms(coarse[14], coarse[15]), coarse[16], coarse[17], coarse[11], coarse[12]
  printf "higher; the SWR is below 2:1 from %s to %s MHz, %s.\n", coarse[18], coarse[19], \
    coarse[18] + 0 <= 14.2 && 14.2 <= coarse[19] + 0 ? "which takes in the design frequency" : "which leaves the design frequency outside"
  table("free", "Free space")
  table("0.5", "Half a wavelength over average ground")
  table("1", "One wavelength over average ground")
  print ""
  printf "Over the %d cases from 1.9 to 50.1 MHz the SWR minimum lies %.1f %% to %.1f %% above the design\n", cases, low, high
  printf "frequency, %.1f %% on average; to put the minimum on a frequency F, design for F / %.3f,\n", mean, 1 + mean / 100
  printf "about %.1f %% below F.\n", 100 * mean / (100 + mean)
  print ""
  print "#### Other wire (14.2 MHz, free space)"
  print ""
  print "| Wire diameter | Feed Z at 14.2 MHz | SWR minimum at (MHz) | Offset | SWR there | Gain there (dBi) | F/B there (dB) |"
  print "|---:|---:|---:|---:|---:|---:|---:|"
  printf "| %s mm | %s Ω | %.3f | **%+.1f %%** | %.2f | %.1f | %.1f |\n", diameter, ohms(coarse[7], coarse[8]), coarse[11], coarse[12], coarse[13], coarse[16], coarse[17]
  printf "%s", wires
  print ""
  print "#### Convergence (14.2 MHz, free space)"
  print ""
  print "| Segments (driven / director) | R (Ω) | X (Ω) | Gain (dBi) | F/B (dB) | SWR minimum at (MHz) |"
  print "|---|---:|---:|---:|---:|---:|"
  printf "| %d / %d | %.2f | %.2f | %.2f | %.2f | %.3f |\n", segments, director(segments), coarse[7], coarse[8], coarse[3], coarse[4], coarse[11]
  printf "| %d / %d | %.2f | %.2f | %.2f | %.2f | %.3f |\n", converged, director(converged), fine[7], fine[8], fine[3], fine[4], fine[11]
  dr = abs(fine[7] - coarse[7]); dx = abs(fine[8] - coarse[8]); dg = abs(fine[3] - coarse[3]); df = abs(fine[4] - coarse[4])
  printf "| difference | %.2f | %.2f | %.2f | %.2f | %.3f |\n", dr, dx, dg, df, abs(fine[11] - coarse[11])
  print ""
  converges = dr < 0.5 && dx < 0.5 && dg < 0.05 && df < 0.05
  printf "Doubling the segments moves the impedance by less than %s and the gain and F/B by less than %s: %s.\n",
    "0.5 Ω", "0.05 dB", converges ? "the model has converged" : "**the model has NOT converged**"
  if (!converges) exit 1
}
function abs(v) { return v < 0 ? -v : v }
# The deck's count on the director: the odd count nearest 95 per cent.
function director(n) { return 2 * int((n * 0.95 - 1) / 2 + 0.5) + 1 }
