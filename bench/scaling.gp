# Instructions per unit against size, one line per workload. Called by
# bench/run.py with the variables data (blocks of "size per-unit", one per
# workload, each headed by its title) and output (the PNG).
set terminal pngcairo size 900,560 font "sans,11"
set output output
set title "cond: instructions per unit of input (start-up subtracted)"
set logscale x 10
set xrange [500:*]
set logscale y 10
set format x "10^{%L}"
set xlabel "size N (words, digits, bytes, groups)"
set ylabel "instructions per unit"
set yrange [5:1000]
set grid xtics ytics mxtics mytics
set key top left inside box opaque
stats data using 1 nooutput
plot for [i=0:STATS_blocks-1] data index i using 1:2 with linespoints \
     linewidth 2 pointsize 1.2 title columnheader(1)
