# The azimuth pattern in free space (the plane of the wires), gain in dBi
# against the direction, 0 degrees toward the director. Set before: design
# and minimum (files of azimuth and gain), minimum_mhz.
set terminal svg size 560,600 font "sans,12" background "white"
set encoding utf8
set title "Simulated azimuth pattern of the 14.2 MHz design in free space\ngain in dBi, 0° toward the director"
set polar
set angles degrees
set theta top clockwise
set size square
unset border
unset xtics
unset ytics
set rrange [-25:10]
set rtics -20,5,10 format "%g" scale 0
set ttics 0,30,330 format "%g°"
set grid polar 30 lc rgb "#dddddd"
set key outside bottom center horizontal
set border polar lc rgb "#999999"
clip(g) = g < -25 ? -25 : g
plot design using 1:(clip($2)) with lines lw 2.5 lc rgb "#1f4e9a" title "14.2 MHz (design)", \
     minimum using 1:(clip($2)) with lines lw 1.5 lc rgb "#2e8b57" dt 2 \
       title sprintf("%.2f MHz (SWR minimum)", minimum_mhz)
