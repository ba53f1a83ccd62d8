# The tables of docs/performance.md from performance.tsv, whose columns it
# takes by the names in its header (see nec_results.cpp). Variables:
# segments (the study's count on the driven element), converged (the doubled
# count of the convergence check), diameter (the study's wire, mm; the other
# diameters are the 14.2 MHz rows with another).
BEGIN { FS = "\t" }
NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
{ for (name in column) v[name] = $(column[name]) }
v["segments"] == segments && v["diameter_mm"] == diameter && v["environment"] ~ /m$/ {
  split(v["environment"], where, "-")
  heights = heights sprintf("| %s | %s m (%.0f ft) | %d° | %.1f | %.1f | %s | %.2f | **%.3f** | **%+.1f %%** | %.2f | %.1f |\n",
    where[1], where[2] + 0, (where[2] + 0) / 0.3048, v["elevation_deg"], v["gain_dbi"], v["front_to_back_db"],
    ohms(v["r_ohm"], v["x_ohm"]), v["swr_50"], v["minimum_mhz"], v["minimum_offset_percent"], v["minimum_swr_50"],
    v["minimum_gain_dbi"])
  next
}
v["segments"] == segments && v["diameter_mm"] == diameter {
  rows[v["environment"]] = rows[v["environment"]] row()
  if (v["band_mhz"] + 0 <= 51) {
    offset = v["minimum_offset_percent"]
    sum += offset; cases++
    low = cases == 1 || offset < low ? offset : low; high = cases == 1 || offset > high ? offset : high
  }
}
v["segments"] == segments && v["diameter_mm"] == diameter && v["band_mhz"] == "14.2" && v["environment"] == "free" {
  for (name in v) coarse[name] = v[name]
}
v["segments"] == converged && v["diameter_mm"] == diameter && v["band_mhz"] == "14.2" && v["environment"] == "free" {
  for (name in v) fine[name] = v[name]
}
v["segments"] == segments && v["diameter_mm"] != diameter {
  wires = wires sprintf("| %s mm | %s %s | %.3f | **%+.1f %%** | %.2f | %.1f | %.1f |\n", v["diameter_mm"],
    ohms(v["r_ohm"], v["x_ohm"]), "Ω", v["minimum_mhz"], v["minimum_offset_percent"], v["minimum_swr_50"],
    v["minimum_gain_dbi"], v["minimum_front_to_back_db"])
}

function ohms(r, x) { return sprintf("%.1f %s j%.1f", r, x < 0 ? "−" : "+", x < 0 ? -x : x) }
function span(from, to) { return from == "-" ? "none" : sprintf("%s–%s", from, to) }
function row() {
  return sprintf("| %s | %.1f | %.1f | %d° / %d° | %s | %.2f | %.2f | **%.3f** | **%+.1f %%** | %.2f | %s | %.1f | %.1f | %s |\n",
    v["band_mhz"], v["gain_dbi"], v["front_to_back_db"], v["azimuth_deg"], v["elevation_deg"], ohms(v["r_ohm"], v["x_ohm"]),
    v["swr_50"], v["swr_70"], v["minimum_mhz"], v["minimum_offset_percent"], v["minimum_swr_50"],
    ohms(v["minimum_r_ohm"], v["minimum_x_ohm"]), v["minimum_gain_dbi"], v["minimum_front_to_back_db"],
    span(v["below_2_from_mhz"], v["below_2_to_mhz"]))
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
  printf "At **14.2 MHz in free space** the beam has a forward gain of %.1f dBi (%.1f dBd), a front-to-back\n", coarse["gain_dbi"], coarse["gain_dbi"] - 2.15
  printf "ratio of %.1f dB and a feed impedance of %s Ω: SWR %.2f against 50 Ω and %.2f against\n", coarse["front_to_back_db"], ohms(coarse["r_ohm"], coarse["x_ohm"]), coarse["swr_50"], coarse["swr_70"]
  printf "70 Ω. Its SWR minimum, %.2f (%s Ω, %.1f dBi, F/B %.1f dB), lies at %.3f MHz, %.1f %%\n", coarse["minimum_swr_50"], ohms(coarse["minimum_r_ohm"], coarse["minimum_x_ohm"]), coarse["minimum_gain_dbi"], coarse["minimum_front_to_back_db"], coarse["minimum_mhz"], coarse["minimum_offset_percent"]
  printf "higher; the SWR is below 2:1 from %s to %s MHz, %s.\n", coarse["below_2_from_mhz"], coarse["below_2_to_mhz"], \
    coarse["below_2_from_mhz"] + 0 <= 14.2 && 14.2 <= coarse["below_2_to_mhz"] + 0 ? "which takes in the design frequency" : "which leaves the design frequency outside"
  table("free", "Free space")
  table("0.5", "Half a wavelength over average ground")
  table("1", "One wavelength over average ground")
  print ""
  print "#### 14.2 MHz at 10 m and 15 m over real ground"
  print ""
  print "The take-off angle is the elevation of the strongest field toward the director; the gain and F/B"
  print "are there, at the design frequency. Poor ground: εr 5, 0.001 S/m; average: εr 13, 0.005 S/m;"
  print "good: εr 20, 0.0303 S/m."
  print ""
  print "| Ground | Height | Take-off | Gain (dBi) | F/B (dB) | Feed Z (Ω) | SWR 50 Ω | SWR minimum at (MHz) | Offset | SWR there | Gain there (dBi) |"
  print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  printf "%s", heights
  print ""
  printf "Over the %d cases from 1.9 to 50.1 MHz the SWR minimum lies %.1f %% to %.1f %% above the design\n", cases, low, high
  printf "frequency, %.1f %% on average; to put the minimum on a frequency F, design for F / %.3f,\n", mean, 1 + mean / 100
  printf "about %.1f %% below F.\n", 100 * mean / (100 + mean)
  print ""
  print "#### Other wire (14.2 MHz, free space)"
  print ""
  print "| Wire diameter | Feed Z at 14.2 MHz | SWR minimum at (MHz) | Offset | SWR there | Gain there (dBi) | F/B there (dB) |"
  print "|---:|---:|---:|---:|---:|---:|---:|"
  printf "| %s mm | %s Ω | %.3f | **%+.1f %%** | %.2f | %.1f | %.1f |\n", diameter, ohms(coarse["r_ohm"], coarse["x_ohm"]), coarse["minimum_mhz"], coarse["minimum_offset_percent"], coarse["minimum_swr_50"], coarse["minimum_gain_dbi"], coarse["minimum_front_to_back_db"]
  printf "%s", wires
  print ""
  print "#### Convergence (14.2 MHz, free space)"
  print ""
  print "| Segments (driven / director) | R (Ω) | X (Ω) | Gain (dBi) | F/B (dB) | SWR minimum at (MHz) |"
  print "|---|---:|---:|---:|---:|---:|"
  printf "| %d / %d | %.2f | %.2f | %.2f | %.2f | %.3f |\n", segments, director(segments), coarse["r_ohm"], coarse["x_ohm"], coarse["gain_dbi"], coarse["front_to_back_db"], coarse["minimum_mhz"]
  printf "| %d / %d | %.2f | %.2f | %.2f | %.2f | %.3f |\n", converged, director(converged), fine["r_ohm"], fine["x_ohm"], fine["gain_dbi"], fine["front_to_back_db"], fine["minimum_mhz"]
  dr = abs(fine["r_ohm"] - coarse["r_ohm"]); dx = abs(fine["x_ohm"] - coarse["x_ohm"]); dg = abs(fine["gain_dbi"] - coarse["gain_dbi"]); df = abs(fine["front_to_back_db"] - coarse["front_to_back_db"])
  printf "| difference | %.2f | %.2f | %.2f | %.2f | %.3f |\n", dr, dx, dg, df, abs(fine["minimum_mhz"] - coarse["minimum_mhz"])
  print ""
  converges = dr < 0.5 && dx < 0.5 && dg < 0.05 && df < 0.05
  printf "Doubling the segments moves the impedance by less than %s and the gain and F/B by less than %s: %s.\n",
    "0.5 Ω", "0.05 dB", converges ? "the model has converged" : "**the model has NOT converged**"
  if (!converges) exit 1
}
function abs(v) { return v < 0 ? -v : v }
# The deck's count on the director: the odd count nearest 95 per cent.
function director(n) { return 2 * int((n * 0.95 - 1) / 2 + 0.5) + 1 }
