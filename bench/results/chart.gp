set terminal pngcairo size 1800,900 font ',11'
set output 'chart.png'
set datafile separator '\t'
set title "CPU time per call (median of 5 forks), OpenJDK 64-Bit Server VM 25.0.3+9-LTS, load average at the start: 0.87 1.11 1.75"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set logscale y
set yrange [1:*]
set grid ytics mytics
set ylabel 'ns per call (log scale)'
set xtics rotate by -35 left
set key top left horizontal
set bmargin 9
set rmargin 12
colours = '#d62728 #7f7f7f #ff9896 #1f77b4 #9467bd #2ca02c #98df8a'
plot for [i=2:8] 'chart.dat' using i:xtic(1) title columnheader(i) lc rgb word(colours, i - 1)
