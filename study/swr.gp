# SWR against frequency for the 14.2 MHz design, from the cases' curves
# (MHz, SWR 50, SWR 70; see nec_results.cpp). Set before: free, half, one (files), design,
# minimum (MHz) and lowest (the SWR there).
set terminal svg size 720,440 font "sans,12" background "white"
set encoding utf8
set title "Simulated SWR of the 14.2 MHz design (nec2c, 2 mm copper)"
set xlabel "frequency (MHz)"
set ylabel "SWR"
set xrange [12.78:15.62]
set yrange [1:5]
set ytics 1,0.5,5
set grid xtics ytics lc rgb "#dddddd"
set key bottom left box opaque
set arrow 1 from design,1 to design,5 nohead lc rgb "#b03030" dt 2
set label 1 sprintf("design %.1f MHz", design) at design,1.15 left offset 0.5,0 tc rgb "#b03030"
set arrow 2 from 12.78,2 to 15.62,2 nohead lc rgb "#808080" dt 3
set label 2 "2:1" at 15.6,2.1 right tc rgb "#808080"
set label 3 sprintf("minimum %.2f at %.2f MHz", lowest, minimum) at minimum,lowest point pt 7 ps 1 \
  offset 1,-0.6 tc rgb "#1f4e9a"
plot free using 1:2 with lines lw 2.5 lc rgb "#1f4e9a" title "free space, 50 Ω", \
     free using 1:3 with lines lw 1.5 lc rgb "#1f4e9a" dt 2 title "free space, 70 Ω", \
     half using 1:2 with lines lw 1.5 lc rgb "#2e8b57" title "0.5 λ over ground, 50 Ω", \
     one using 1:2 with lines lw 1.5 lc rgb "#c07000" title "1 λ over ground, 50 Ω"
