#!/bin/sh
# The sheath as nec_deck models it, against a deck this test writes itself
# from the design's figures (its own wires, segments and LD 2 inductance,
# mu0/2pi (1 - 1/er) ln(b/a) per metre), both run by Debian's nec2c: at
# 7.1, 14.2 and 21.2 MHz the SWR minimum of each sheath moves from bare
# wire's by the same per cent, to 0.05 %. The presets' shifts stay where
# hams measure them (THHN about 2 %, the 0.05 in PVC sheath 4.3 % at
# 21.2 MHz), and other sheaths where the same model has put them before
# (0.38 mm at er 3.5 some 1.3 to 1.5 %, 1.27 mm at er 3.5 some 3.3 to 3.8 %).
#
#   wire_shift_test.sh NEC_DECK NEC2C
tool=$1 nec2c=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

# The deck's first frequency and step in MHz, from its FR card.
sweep_of() { awk '$1 == "FR" { print $6, $7 }' "$1"; }

# The SWR minimum on 50 ohms of a nec2c output of the sweep FIRST STEP (in
# MHz): the vertex of the parabola through |reflection|^2 at the lowest
# point and its two neighbours; "edge" when the lowest point ends the sweep.
minimum_of() {
  awk -v first="$2" -v step="$3" '
    /ANTENNA INPUT PARAMETERS/ { getline; getline; getline
      r = $7; x = $8; g[n++] = ((r - 50) ^ 2 + x ^ 2) / ((r + 50) ^ 2 + x ^ 2) }
    END {
      low = 0
      for (i = 1; i < n; i++) if (g[i] < g[low]) low = i
      if (low == 0 || low == n - 1) { print "edge"; exit }
      bend = g[low - 1] - 2 * g[low] + g[low + 1]
      printf "%.9g\n", first + step * (low - (g[low + 1] - g[low - 1]) / (2 * bend))
    }' "$1"
}

# nec2c over DECK; the minimum as minimum_of gives it.
run() {
  # A run takes a tenth of a second; a minute means it hangs.
  timeout 60 "$nec2c" -i"$1" -o"$1.out" >/dev/null 2>&1 || { echo "nec2c failed on $1" >&2; return 1; }
  set -- "$1" $(sweep_of "$1")
  minimum_of "$1.out" "$2" "$3"
}

# This test's deck for the design whose nec_deck deck is DECK, with a
# sheath of MM at ER (0 0 for bare), over COUNT frequencies from FIRST in
# steps of STEP MHz: the driven element on 51 segments, the director on 49,
# 2 mm copper, the feed at the driven element's middle.
own_deck() {
  awk -v mm="$2" -v er="$3" -v first="$4" -v step="$5" -v count="$6" '
    $1 == "CM" && $2 == "driven" { legs = $6 * 0.3048; director = $9 * 0.3048; spacing = $12 * 0.3048 }
    END {
      if (!(legs > 0 && director > 0 && spacing > 0)) exit 1
      a = 0.001
      print "CM the same beam, written apart from nec_deck"
      print "CE"
      printf "GW 1 51 0 %.12g 0 0 %.12g 0 %.12g\n", -legs, legs, a
      printf "GW 2 49 %.12g %.12g 0 %.12g %.12g 0 %.12g\n", spacing, -director / 2, spacing, director / 2, a
      print "GE 0"
      print "LD 5 0 0 0 5.8E7"
      if (mm > 0) printf "LD 2 0 0 0 0 %.12g 0\n", 2e-7 * (1 - 1 / er) * log((a + mm / 1000) / a)
      print "EX 0 1 26 0 1 0"
      printf "FR 0 %d 0 0 %.12g %.12g\n", count, first, step
      print "XQ"
      print "EN"
    }' "$1"
}

design_of() { sed -n 's/^CM quentravolis two-element beam for .* MHz (\(.*\) as read)$/\1/p' "$1"; }
percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", (a / b - 1) * 100 }'; }

# The minimum of nec_deck's deck for BAND with the wire's OPTIONS (as one
# word), found on a coarse sweep, then on five points around it.
writer_minimum() {
  band=$1 options=$2 name=$3
  # shellcheck disable=SC2086
  "$tool" $options --frequencies -7 0.5 25 "$band" >"$dir/$name.nec" || return 1
  coarse=$(run "$dir/$name.nec") || return 1
  [ "$coarse" = edge ] && { echo edge; return; }
  design=$(design_of "$dir/$name.nec")
  from=$(awk -v c="$coarse" -v d="$design" 'BEGIN { printf "%.6f", (c / d - 1) * 100 - 0.1 }')
  # shellcheck disable=SC2086
  "$tool" $options --frequencies "$from" 0.05 5 "$band" >"$dir/$name.nec" || return 1
  run "$dir/$name.nec"
}

# The same for this test's own deck, with a sheath of MM at ER.
own_minimum() {
  band=$1 mm=$2 er=$3 name=$4
  "$tool" --frequencies 0 0 1 "$band" >"$dir/$name.design" || return 1
  design=$(design_of "$dir/$name.design")
  set -- $(awk -v d="$design" 'BEGIN { printf "%.12g %.12g", d * 0.93, d * 0.005 }')
  own_deck "$dir/$name.design" "$mm" "$er" "$1" "$2" 25 >"$dir/$name.nec" || return 1
  coarse=$(run "$dir/$name.nec") || return 1
  [ "$coarse" = edge ] && { echo edge; return; }
  set -- $(awk -v c="$coarse" -v d="$design" 'BEGIN { printf "%.12g %.12g", c - d * 0.001, d * 0.0005 }')
  own_deck "$dir/$name.design" "$mm" "$er" "$1" "$2" 5 >"$dir/$name.nec" || return 1
  run "$dir/$name.nec"
}

printf 'band\tsheath\tnec_deck %%\tits own %%\n'
for band in 7.1 14.2 21.2; do
  writer_bare=$(writer_minimum "$band" "" bare) || fail "$band: nec_deck's bare deck did not run"
  own_bare=$(own_minimum "$band" 0 0 own-bare) || fail "$band: the test's bare deck did not run"
  # NAME OPTIONS MM ER, and the shift's published range in per cent.
  while read -r name options mm er low high; do
    options=$(echo "$options" | tr , ' ')
    writer=$(writer_minimum "$band" "$options" "$name") || { fail "$band $name: nec_deck's deck did not run"; continue; }
    own=$(own_minimum "$band" "$mm" "$er" "own-$name") || { fail "$band $name: the test's deck did not run"; continue; }
    case "$writer_bare $own_bare $writer $own" in
      *edge*) fail "$band $name: a minimum at the sweep's edge"; continue ;;
    esac
    writer_shift=$(percent "$writer" "$writer_bare")
    own_shift=$(percent "$own" "$own_bare")
    printf '%s\t%s\t%s\t%s\n' "$band" "$name" "$writer_shift" "$own_shift"
    [ "$band $name" = "21.2 pvc" ] && pvc_shift=$writer_shift
    awk -v a="$writer_shift" -v b="$own_shift" 'BEGIN { exit !(a - b <= 0.05 && b - a <= 0.05) }' ||
      fail "$band $name: nec_deck shifts the minimum by $writer_shift %, the test's own deck by $own_shift %"
    awk -v s="$writer_shift" -v low="$low" -v high="$high" 'BEGIN { exit !(-s >= low && -s <= high) }' ||
      fail "$band $name: a shift of $writer_shift %, not $low to $high % short"
  done <<EOF
thhn --insulation,thhn 0.48 5 1.5 2.5
pvc --insulation,pvc 1.27 5.5 3.6 4.5
custom --insulation-mm,0.8,--insulation-er,3.5 0.8 3.5 2.2 3
thin --insulation-mm,0.38,--insulation-er,3.5 0.38 3.5 1.2 1.6
thick --insulation-mm,1.27,--insulation-er,3.5 1.27 3.5 3.2 3.9
EOF
done
# The published model's 4.3 % for the PVC sheath at 21.2 MHz.
awk -v s="${pvc_shift:-0}" 'BEGIN { exit !(s >= -4.4 && s <= -4.2) }' ||
  fail "21.2 pvc: not about 4.3 % short"
[ "$failed" = 0 ] && echo "wire_shift: each sheath moves the minimum as the test's own deck does"
exit "$failed"
