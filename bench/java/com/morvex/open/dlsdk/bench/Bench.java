// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.PrintWriter;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.ZonedDateTime;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;

/**
 * The benchmark's driver: runs {@link Harness} in several JVM forks (same java, same JVM options as
 * this one), gathers their figures and writes results.md (tables, ratios, targets), results.tsv (every
 * line the forks printed) and chart.png (drawn by gnuplot) into the output folder.
 *
 * <p>Options: --quick, --forks N, --thread-forks N, --out DIR, --rows LIST, --contenders LIST,
 * --no-threads.
 */
public final class Bench {
    private static final String[] ORDER = {"ours", "layer", "empty", "contract", "jna", "jnr", "ffm", "ffm-critical"};
    /** One colour per contender, the same in every chart. */
    private static final String[] COLOURS =
        {"#d62728", "#8c564b", "#7f7f7f", "#ff9896", "#1f77b4", "#9467bd", "#2ca02c", "#98df8a"};
    /** The client layer's contender: its wrapped calls against ours, not against the other bindings. */
    private static final String LAYER = "layer";
    /** At most this times the raw call it makes, for every wrapped call. */
    private static final double LAYER_LIMIT = 1.10;
    private static final Row[] THREAD_ROWS = {Row.START_TASK, Row.GET_TASK_STATE, Row.GET_TASK_INFO_URL};
    private static final String THREAD_CONTENDERS = "ours,contract,empty,ffm";

    private boolean quick;
    private int forks = 5;
    private int threadForks = 3;
    private boolean withThreads = true;
    private boolean withCalls = true;
    private Path out = Path.of("bench-results");
    private String rows = "all";
    private String contenderList = "all";

    /** row \t contender -> one {wall, cpu} per fork. */
    private final Map<String, List<double[]>> calls = new LinkedHashMap<>();
    /** row \t contender -> one {one-thread rate, two-thread rate, cpu 1, cpu 2} per round and fork. */
    private final Map<String, List<double[]>> threads = new LinkedHashMap<>();
    private final Set<String> notes = new LinkedHashSet<>();
    private final List<String> loads = new ArrayList<>();
    private final List<String> raw = new ArrayList<>();
    private String jvm = "?";
    private String engine = "?";
    private int batchesPerFigure;
    private final List<Double> warmBatches = new ArrayList<>();
    private int threadRounds;
    private String othersOfFork = "?";
    private int disturbedRounds;

    public static void main(String[] args) throws Exception {
        Bench b = new Bench();
        for (int i = 0; i < args.length; i++) {
            switch (args[i]) {
                case "--quick": b.quick = true; b.forks = 1; b.threadForks = 1; break;
                case "--forks": b.forks = Integer.parseInt(args[++i]); break;
                case "--thread-forks": b.threadForks = Integer.parseInt(args[++i]); break;
                case "--out": b.out = Path.of(args[++i]); break;
                case "--rows": b.rows = args[++i]; break;
                case "--contenders": b.contenderList = args[++i]; break;
                case "--no-threads": b.withThreads = false; break;
                case "--no-calls": b.withCalls = false; break;
                default: throw new IllegalArgumentException("unknown option " + args[i]);
            }
        }
        b.run();
    }

    private void run() throws Exception {
        Files.createDirectories(out);
        loads.add("start: " + loadAverage());
        for (int fork = 1; withCalls && fork <= forks; fork++) {
            System.err.printf("fork %d/%d (per-call figures), load %s%n", fork, forks, loadAverage());
            fork("calls", fork, rows, contenderList);
        }
        if (withThreads) {
            StringBuilder threadRows = new StringBuilder();
            for (Row r : THREAD_ROWS) threadRows.append(threadRows.length() == 0 ? "" : ",").append(r.name());
            for (int fork = 1; fork <= threadForks; fork++) {
                System.err.printf("fork %d/%d (one and two threads), load %s%n", fork, threadForks, loadAverage());
                fork("threads", fork, threadRows.toString(), THREAD_CONTENDERS);
            }
        }
        loads.add("end: " + loadAverage());
        Files.write(out.resolve("results.tsv"), raw, StandardCharsets.UTF_8);
        String report = report();
        Files.writeString(out.resolve("results.md"), report, StandardCharsets.UTF_8);
        if (!calls.isEmpty()) Files.writeString(out.resolve("summary.md"), summary(), StandardCharsets.UTF_8);
        if (!calls.isEmpty()) chart();
        System.out.print(report);
    }

    // --- forks ----------------------------------------------------------------------------------------

    private void fork(String mode, int fork, String rowList, String contenders) throws IOException, InterruptedException {
        List<String> cmd = new ArrayList<>();
        cmd.add(ProcessHandle.current().info().command().orElse("java"));
        cmd.addAll(ManagementFactory.getRuntimeMXBean().getInputArguments());
        cmd.add("-cp");
        cmd.add(System.getProperty("java.class.path"));
        cmd.add(Harness.class.getName());
        cmd.add(mode);
        cmd.add(Integer.toString(fork));
        cmd.add(Boolean.toString(quick));
        cmd.add(rowList);
        cmd.add(contenders);
        String before = loadAverage();
        Process p = new ProcessBuilder(cmd).redirectError(ProcessBuilder.Redirect.INHERIT).start();
        try (BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8))) {
            for (String line; (line = r.readLine()) != null; ) {
                raw.add(mode + "\t" + fork + "\t" + line);
                take(line);
            }
        }
        if (p.waitFor() != 0) throw new IllegalStateException("fork " + fork + " (" + mode + ") failed");
        loads.add(mode + " fork " + fork + ": " + before + " before, " + loadAverage() + " after; other processes used "
                + othersOfFork + " CPUs on average meanwhile");
    }

    private void take(String line) {
        String[] f = line.split("\t");
        switch (f[0]) {
            case "calls":
                calls.computeIfAbsent(f[1] + "\t" + f[2], k -> new ArrayList<>())
                        .add(new double[] {Double.parseDouble(f[3]), Double.parseDouble(f[4])});
                batchesPerFigure = Integer.parseInt(f[5]);
                warmBatches.add(Double.parseDouble(f[7]));
                break;
            case "threads":
                threadRounds++;
                if (Integer.parseInt(f[7]) != 0) {
                    disturbedRounds++;
                    break;
                }
                threads.computeIfAbsent(f[1] + "\t" + f[2], k -> new ArrayList<>()).add(new double[] {
                        Double.parseDouble(f[3]), Double.parseDouble(f[4]), Double.parseDouble(f[5]),
                        Double.parseDouble(f[6])});
                break;
            case "jvm": jvm = f[1]; break;
            case "engine": engine = f[1]; break;
            case "others": othersOfFork = f[1]; break;
            case "note": case "mismatch": notes.add(line.replace('\t', ' ')); break;
            default: break;
        }
    }

    static String loadAverage() {
        try {
            String[] f = Files.readString(Path.of("/proc/loadavg")).trim().split(" ");
            return f[0] + " " + f[1] + " " + f[2];
        } catch (IOException e) {
            return "unknown";
        }
    }

    // --- statistics -----------------------------------------------------------------------------------

    /** {median, min, max}. */
    static double[] stats(List<Double> values) {
        double[] v = values.stream().mapToDouble(Double::doubleValue).sorted().toArray();
        if (v.length == 0) return null;
        return new double[] {Harness.median(values), v[0], v[v.length - 1]};
    }

    private List<Double> perFork(Row row, String contender, int what) {
        List<Double> v = new ArrayList<>();
        for (double[] d : calls.getOrDefault(row.label + "\t" + contender, List.of())) v.add(d[what]);
        return v;
    }

    /** ours / other, fork by fork (both measured in the same fork), CPU time. */
    private double[] ratio(Row row, String other) {
        return ratio(row, "ours", other);
    }

    private double[] ratio(Row row, String one, String other) {
        List<Double> a = perFork(row, one, 1);
        List<Double> b = perFork(row, other, 1);
        List<Double> r = new ArrayList<>();
        for (int i = 0; i < Math.min(a.size(), b.size()); i++) r.add(a.get(i) / b.get(i));
        return stats(r);
    }

    /** Two threads over one thread, round by round. */
    private double[] threadRatio(Row row, String contender) {
        List<Double> r = new ArrayList<>();
        for (double[] d : threads.getOrDefault(row.label + "\t" + contender, List.of())) r.add(d[1] / d[0]);
        return stats(r);
    }

    private double[] threadStat(Row row, String contender, int what) {
        List<Double> r = new ArrayList<>();
        for (double[] d : threads.getOrDefault(row.label + "\t" + contender, List.of())) r.add(d[what]);
        return stats(r);
    }

    // --- report ---------------------------------------------------------------------------------------

    private List<String> present() {
        List<String> p = new ArrayList<>();
        for (String c : ORDER) {
            for (String k : calls.keySet()) {
                if (k.endsWith("\t" + c)) {
                    p.add(c);
                    break;
                }
            }
        }
        return p;
    }

    /** The contenders of CS that ours is compared with: all but ours and the layer over it. */
    private static List<String> bindingsBesideOurs(List<String> cs) {
        List<String> others = new ArrayList<>(cs);
        others.removeIf(c -> c.equals("ours") || c.equals(LAYER));
        return others;
    }

    private List<Row> rowsPresent() {
        List<Row> p = new ArrayList<>();
        for (Row r : Row.values()) {
            if (calls.containsKey(r.label + "\tours")) p.add(r);
        }
        return p;
    }

    static String ns(double v) {
        return v < 100 ? String.format(Locale.ROOT, "%.1f", v) : String.format(Locale.ROOT, "%.0f", v);
    }

    static String spread(double[] s, boolean ratio) {
        if (s == null) return "–";
        if (ratio) return String.format(Locale.ROOT, "%.2f (%.2f–%.2f)", s[0], s[1], s[2]);
        return ns(s[0]) + " (" + ns(s[1]) + "–" + ns(s[2]) + ")";
    }

    private static String cpuModel() {
        try {
            for (String line : Files.readAllLines(Path.of("/proc/cpuinfo"))) {
                if (line.startsWith("model name")) return line.substring(line.indexOf(':') + 1).trim();
            }
        } catch (IOException e) {
            // fall through
        }
        return "unknown";
    }

    private String report() {
        StringBuilder b = new StringBuilder();
        List<String> cs = present();
        List<Row> rs = rowsPresent();
        b.append("# Per-call cost: results\n\n");
        b.append("- run: ").append(ZonedDateTime.now().format(DateTimeFormatter.ISO_OFFSET_DATE_TIME))
                .append(quick ? " (--quick: a sanity run, not for publishing)" : "").append('\n');
        b.append("- JVM: ").append(jvm).append('\n');
        b.append("- engine: ").append(engine).append('\n');
        b.append("- machine: ").append(cpuModel()).append(", ").append(Runtime.getRuntime().availableProcessors())
                .append(" CPUs\n");
        if (!calls.isEmpty()) b.append("- per-call figures: ").append(forks).append(" forks, ").append(batchesPerFigure)
                .append(" timed batches per figure and fork (median per fork); shown: median over forks (min–max)\n");
        double[] warm = stats(warmBatches);
        if (warm != null) {
            b.append(String.format(Locale.ROOT,
                    "- warm-up: until the JIT finished nothing new for 3 batches whose times agreed within 5%%;"
                            + " median %.0f batches per figure, at most %.0f (cap %d)%n",
                    warm[0], warm[2], quick ? 60 : 300));
        }
        b.append("- load average (1, 5, 15 min; the benchmark's own threads count in it) and what other processes"
                + " used of the 2 CPUs (from /proc/stat, the fork's own CPU time taken off):\n");
        for (String l : loads) b.append("  - ").append(l).append('\n');
        for (String n : notes) b.append("- ").append(n).append('\n');

        if (!calls.isEmpty()) perCall(b, cs, rs);

        if (threadRounds > 0) {
            b.append("\n## One thread and two threads at once (throughput, millions of calls per second)\n\n");
            b.append(String.format(Locale.ROOT, "%d forks; %d rounds (one thread, then two, %.0f ms each) of which %d kept:"
                            + " a round in which other processes used more than a quarter of a CPU (/proc/stat) is left"
                            + " out. Median of the kept rounds (min–max).%n%n",
                    threadForks, threadRounds, quick ? 40.0 : 200.0, threadRounds - disturbedRounds));
            b.append("| method | contender | 1 thread | 2 threads | 2 / 1 | CPU ns/call, 1 thread | CPU ns/call, 2 threads |\n");
            b.append("|---|---|---|---|---|---|---|\n");
            for (Row r : THREAD_ROWS) {
                for (String c : THREAD_CONTENDERS.split(",")) {
                    double[] ratio = threadRatio(r, c);
                    if (ratio == null) continue;
                    b.append("| ").append(r.label).append(" | ").append(c).append(" | ")
                            .append(String.format(Locale.ROOT, "%.2f", threadStat(r, c, 0)[0] / 1e6)).append(" | ")
                            .append(String.format(Locale.ROOT, "%.2f", threadStat(r, c, 1)[0] / 1e6)).append(" | ")
                            .append(spread(ratio, true)).append(" | ").append(ns(threadStat(r, c, 2)[0])).append(" | ")
                            .append(ns(threadStat(r, c, 3)[0])).append(" |\n");
                }
            }
        }

        b.append("\n## Targets\n\n");
        for (Row r : rs) {
            if (r.scalar) {
                target(b, r.label + ": ours/empty <= 1.15", ratio(r, "empty"), 1.15);
                target(b, r.label + ": ours/ffm <= 1.10", ratio(r, "ffm"), 1.10);
                double[] jniOverFfm = ratio(r, "empty", "ffm");
                if (jniOverFfm != null) {
                    b.append(String.format(Locale.ROOT, "  - for comparison, the empty JNI method / ffm: %.2f (forks %.2f–%.2f)%n",
                            jniOverFfm[0], jniOverFfm[1], jniOverFfm[2]));
                }
                target(b, r.label + ": ours/jna < 1", ratio(r, "jna"), 0.9999);
            } else {
                double limit = r.label.startsWith("getTaskInfo") ? 1.25 : 1.10;
                target(b, r.label + ": ours/contract <= " + limit, ratio(r, "contract"), limit);
            }
        }
        for (Row r : rs) {
            double[] layer = ratio(r, LAYER, "ours");
            if (layer != null) target(b, r.label + ": layer/ours <= " + LAYER_LIMIT, layer, LAYER_LIMIT);
        }
        for (Row r : THREAD_ROWS) {
            double[] ours = threadRatio(r, "ours");
            if (ours == null) continue;
            if (r.scalar) {
                b.append(ours[0] >= 1.8 ? "- pass: " : "- FAIL: ").append(r.label)
                        .append(String.format(Locale.ROOT, ": two threads %.2fx one (>= 1.8)%n", ours[0]));
            } else {
                double[] floor = threadRatio(r, "contract");
                if (floor == null) continue;
                double rel = ours[0] / floor[0];
                b.append(Math.abs(rel - 1) <= 0.10 ? "- pass: " : "- FAIL: ").append(r.label)
                        .append(String.format(Locale.ROOT,
                                ": two threads %.2fx one, contract floor %.2fx (ours/floor %.2f, within 10%%)%n",
                                ours[0], floor[0], rel));
            }
        }
        return b.toString();
    }

    /** The two short tables of bench/README.md: medians, and ratios with the forks' range where it decides. */
    private String summary() {
        List<String> cs = present();
        StringBuilder b = new StringBuilder("| method |");
        for (String c : cs) b.append(' ').append(c).append(" |");
        b.append("\n|---|");
        for (int i = 0; i < cs.size(); i++) b.append("---|");
        b.append('\n');
        for (Row r : rowsPresent()) {
            b.append("| ").append(r.label).append(" |");
            for (String c : cs) {
                double[] v = stats(perFork(r, c, 1));
                b.append(' ').append(v == null ? "–" : ns(v[0])).append(" |");
            }
            b.append('\n');
        }
        List<String> others = bindingsBesideOurs(cs);
        b.append("\n| method |");
        for (String c : others) b.append(" / ").append(c).append(" |");
        b.append("\n|---|");
        for (int i = 0; i < others.size(); i++) b.append("---|");
        b.append('\n');
        for (Row r : rowsPresent()) {
            b.append("| ").append(r.label).append(" |");
            for (String c : others) {
                double[] v = ratio(r, c);
                boolean decides = c.equals("contract") || (r.scalar && (c.equals("empty") || c.equals("ffm")));
                b.append(' ').append(v == null ? "–" : decides ? spread(v, true)
                        : String.format(Locale.ROOT, v[0] < 10 ? "%.2f" : "%.1f", v[0])).append(" |");
            }
            b.append('\n');
        }
        layerTable(b);
        return b.toString();
    }

    /**
     * The client layer's wrapped calls against the raw call each makes (ours, same row), CPU time, fork by
     * fork: median (range over the forks).
     */
    private void layerTable(StringBuilder b) {
        if (!present().contains(LAYER)) return;
        b.append("\n| method | raw (ours), ns | layer, ns | layer / raw |\n|---|---|---|---|\n");
        for (Row r : rowsPresent()) {
            double[] layer = stats(perFork(r, LAYER, 1));
            if (layer == null) continue;
            b.append("| ").append(r.label).append(" | ").append(ns(stats(perFork(r, "ours", 1))[0])).append(" | ")
                    .append(ns(layer[0])).append(" | ").append(spread(ratio(r, LAYER, "ours"), true)).append(" |\n");
        }
    }

    private void perCall(StringBuilder b, List<String> cs, List<Row> rs) {
        b.append("\n## CPU time per call, ns (process CPU time / calls)\n\n");
        table(b, cs, rs, 1);
        b.append("\n## Wall time per call, ns\n\n");
        table(b, cs, rs, 0);

        b.append("\n## The client layer: each wrapped call against the raw call it makes (CPU time, fork by fork)\n\n");
        layerTable(b);

        b.append("\n## Ratios of ours to each contender (CPU time, fork by fork)\n\n");
        List<String> others = bindingsBesideOurs(cs);
        b.append("| method |");
        for (String c : others) b.append(" ours/").append(c).append(" |");
        b.append("\n|---|");
        for (int i = 0; i < others.size(); i++) b.append("---|");
        b.append('\n');
        for (Row r : rs) {
            b.append("| ").append(r.label).append(r.scalar ? " (scalar)" : "").append(" |");
            for (String c : others) b.append(' ').append(spread(ratio(r, c), true)).append(" |");
            b.append('\n');
        }
    }

    private void table(StringBuilder b, List<String> cs, List<Row> rs, int what) {
        b.append("| method |");
        for (String c : cs) b.append(' ').append(c).append(" |");
        b.append("\n|---|");
        for (int i = 0; i < cs.size(); i++) b.append("---|");
        b.append('\n');
        for (Row r : rs) {
            b.append("| ").append(r.label).append(r.scalar ? " (scalar)" : "").append(" |");
            for (String c : cs) b.append(' ').append(spread(stats(perFork(r, c, what)), false)).append(" |");
            b.append('\n');
        }
    }

    private static void target(StringBuilder b, String what, double[] ratio, double limit) {
        if (ratio == null) {
            b.append("- n/a: ").append(what).append('\n');
            return;
        }
        b.append(ratio[0] <= limit ? "- pass: " : "- FAIL: ").append(what)
                .append(String.format(Locale.ROOT, " (%.2f, forks %.2f–%.2f)%n", ratio[0], ratio[1], ratio[2]));
    }

    // --- chart ----------------------------------------------------------------------------------------

    private static String colours(List<String> cs) {
        StringBuilder b = new StringBuilder();
        for (String c : cs) {
            for (int i = 0; i < ORDER.length; i++) if (ORDER[i].equals(c)) b.append(b.length() == 0 ? "" : " ").append(COLOURS[i]);
        }
        return b.toString();
    }

    private void chart() throws IOException, InterruptedException {
        List<String> cs = present();
        List<Row> rs = rowsPresent();
        try (PrintWriter w = new PrintWriter(Files.newBufferedWriter(out.resolve("chart.dat")))) {
            w.print("method");
            for (String c : cs) w.print("\t" + c);
            w.println();
            for (Row r : rs) {
                w.print(r.label);
                for (String c : cs) {
                    double[] s = stats(perFork(r, c, 1));
                    w.print("\t" + (s == null ? "NaN" : String.format(Locale.ROOT, "%.2f", s[0])));
                }
                w.println();
            }
        }
        String title = "CPU time per call (median of " + forks + " forks), " + jvm.replace('"', '\'')
                + ", " + loads.get(0).replace("start", "load average at the start") + (quick ? ", QUICK RUN" : "");
        String script = String.join("\n",
                "set terminal pngcairo size 1800,900 font ',11'",
                "set output 'chart.png'",
                "set datafile separator '\\t'",
                "set title \"" + title + "\"",
                "set style data histograms",
                "set style histogram clustered gap 1",
                "set style fill solid 0.85 border -1",
                "set boxwidth 0.9",
                "set logscale y",
                "set yrange [1:*]",
                "set grid ytics mytics",
                "set ylabel 'ns per call (log scale)'",
                "set xtics rotate by -35 left",
                "set key top left horizontal",
                "set bmargin 9",
                "set rmargin 12",
                "colours = '" + colours(cs) + "'",
                "plot for [i=2:" + (cs.size() + 1) + "] 'chart.dat' using i:xtic(1) title columnheader(i) lc rgb word(colours, i - 1)",
                "");
        Files.writeString(out.resolve("chart.gp"), script);
        try {
            Process p = new ProcessBuilder("gnuplot", "chart.gp").directory(out.toFile()).inheritIO().start();
            if (p.waitFor() != 0) System.err.println("gnuplot failed; chart.dat and chart.gp are in " + out);
        } catch (IOException e) {
            System.err.println("gnuplot not found; chart.dat and chart.gp are in " + out);
        }
    }
}
