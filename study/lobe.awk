# The main lobe in nec_output.awk's records of one frequency: prints its
# theta and phi. nec2c gives the field with five digits, so neighbouring
# degrees can tie; a tie goes to the direction nearer the horizon, then to
# the one nearer the director (azimuth 0).
function off_axis(phi) { return phi > 180 ? 360 - phi : phi }
$1 == "G" {
  if (!seen || $6 + 0 > field ||
      ($6 + 0 == field && ($3 + 0 > theta || ($3 + 0 == theta && off_axis($4 + 0) < off_axis(phi))))) {
    field = $6 + 0; theta = $3 + 0; phi = $4 + 0; seen = 1
  }
}
END {
  if (!seen) { print "lobe: no radiation pattern in the records" > "/dev/stderr"; exit 1 }
  print theta, phi
}
