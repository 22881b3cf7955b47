# gnuplot -e "data='growth.dat'; svg='growth.svg'" growth.gp
# Instructions per element against n, log-log, one line per family.
set terminal svg size 960,600 dynamic font "sans,12"
set output svg
set title "Instructions per element of each family, counted by callgrind"
set logscale xy 2
set format x "2^{%L}"
set xlabel "n"
set ylabel "instructions / n"
set key outside right top noenhanced
set grid
# Twelve colours, so that no two families share one.
array colours[12] = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", \
                     "#e377c2", "#7f7f7f", "#bcbd22", "#17becf", "#000000", "#aec7e8"]
do for [i = 1:12] { set linetype i linecolor rgb colours[i] pointtype i }
plot for [i = 0:*] data index i using 1:2 with linespoints title columnheader(1)
