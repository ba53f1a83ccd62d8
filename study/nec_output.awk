# Reads nec2c's output and prints what the study uses, one record a line:
#   Z index resistance reactance     the feed impedance, in ohms
#   G index theta phi gain field     total power gain in dBi, and the far
#                                    field's |E|^2 (V^2/m^2), which has five
#                                    digits where the gain has two decimals
# where index counts the frequencies from 0 in the order of the deck.
# Fails when a frequency has no impedance or the output has an error in it.
BEGIN { index_now = -1; failed = 0 }

function numeric(text) { return text ~ /^[-+]?[0-9]+(\.[0-9]*)?([Ee][-+]?[0-9]+)?$/ }

/ERROR/ { print "nec2c: " $0 > "/dev/stderr"; failed = 1 }

/FREQUENCY :/ {
  if (index_now >= 0 && !impedance_seen) missing = 1
  index_now++; impedance_seen = 0; in_input = 0; in_pattern = 0
  next
}

/ANTENNA INPUT PARAMETERS/ { in_input = 1; next }
# The feed's row: tag, segment, then voltage, current and impedance pairs.
in_input && NF >= 11 && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ && numeric($7) && numeric($8) {
  printf "Z %d %s %s\n", index_now, $7, $8
  impedance_seen = 1; in_input = 0
  next
}

/RADIATION PATTERNS/ { in_pattern = 1; rows = 0; next }
# theta, phi, vertical, horizontal and total gain in dB, polarization (three
# columns), then the magnitude and phase of E(theta) and of E(phi).
in_pattern && NF >= 12 && numeric($1) && numeric($2) && numeric($5) && numeric($9) && numeric($11) {
  printf "G %d %s %s %s %.5e\n", index_now, $1, $2, $5, $9 * $9 + $11 * $11
  rows++
  next
}
in_pattern && rows > 0 && NF == 0 { in_pattern = 0 }

END {
  if (index_now >= 0 && !impedance_seen) missing = 1
  if (index_now < 0) { print "nec2c's output has no frequency in it" > "/dev/stderr"; failed = 1 }
  if (missing) { print "nec2c's output lacks a feed impedance" > "/dev/stderr"; failed = 1 }
  exit failed
}
