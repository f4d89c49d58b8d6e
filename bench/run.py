#!/usr/bin/env python3
"""Start-up and scaling benchmark of cond.

Counts instructions with callgrind (the primary figure: it repeats to a few
hundred instructions on a busy machine) and times with hyperfine (the
secondary one). Writes the tables as Markdown to bench/results.md, draws
bench/scaling.png with gnuplot and prints the tables.

    make bench                     # configures and builds build-bench first
    python3 bench/run.py --build-dir build-bench
"""

import argparse
import datetime
import errno
import json
import os
import platform
import re
import resource
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

# Every run sees this environment and nothing else, so that the loader's and
# the locale's work do not depend on who runs the benchmark.
ENV = {"LC_ALL": "C.UTF-8"}

START_UP_LIMIT = 1.05
SCALING_LIMIT = 1.2

# The link options that src/CMakeLists.txt gives cond and the floor. The
# comparison of link options takes them out again to start from the
# toolchain's defaults.
CHOSEN_LINK_OPTIONS = ["-Wl,-O1", "-Wl,--hash-style=gnu"]


def fail(message):
    sys.exit("bench: " + message)


# ---- Measuring ----

class Callgrind:
    def __init__(self, work_dir):
        self.work_dir = work_dir
        self.valgrind = shutil.which("valgrind") or fail("valgrind not found")

    def prefix(self, out_file):
        return [self.valgrind, "--tool=callgrind",
                "--callgrind-out-file=" + out_file,
                "--log-file=" + os.path.join(self.work_dir, "valgrind.log")]

    def count(self, argv, status, keep_as=None):
        """Instructions of one run of argv, which must exit with status."""
        out_file = os.path.join(self.work_dir, keep_as or "last.cg")
        result = subprocess.run(self.prefix(out_file) + argv, env=ENV,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        if result.returncode != status:
            fail("%s exited with %d under callgrind, expected %d; see %s"
                 % (describe(argv), result.returncode, status,
                    os.path.join(self.work_dir, "valgrind.log")))
        with open(out_file) as profile:
            for line in profile:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
        fail("no instruction total in " + out_file)

    def median(self, argv, status, runs):
        return int(statistics.median(self.count(argv, status)
                                     for _ in range(runs)))


def describe(argv, limit=60):
    text = " ".join(shlex.quote(word) for word in argv[:6])
    if len(argv) > 6:
        text += " ... (%d words)" % (len(argv) - 1)
    return text if len(text) <= limit else text[:limit] + "..."


def hyperfine(commands, runs, work_dir):
    """Wall times of the command lines (a list of argv), in microseconds:
    (median, mean, standard deviation) for each."""
    tool = shutil.which("hyperfine") or fail("hyperfine not found")
    export = os.path.join(work_dir, "hyperfine.json")
    lines = [" ".join(shlex.quote(word) for word in argv) for argv in commands]
    # Its warnings about outliers and exit statuses are expected here.
    result = subprocess.run(
        [tool, "--shell=none", "--ignore-failure", "--style=none",
         "--warmup", str(max(runs // 10, 3)), "--runs", str(runs),
         "--export-json", export] + lines,
        env=dict(ENV, PATH=os.environ.get("PATH", "/usr/bin:/bin")),
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        fail("hyperfine failed:\n" + result.stderr)
    with open(export) as data:
        results = json.load(data)["results"]
    return [(r["median"] * 1e6, r["mean"] * 1e6, r["stddev"] * 1e6)
            for r in results]


def child_cpu_time(argv, status, runs):
    """Median processor time (user and system) in microseconds of runs of
    argv, as the kernel accounts it to the child. hyperfine takes a command
    as one word, which the kernel limits to 128 KiB, and a wall clock here
    would include the driver's own work on the long argument lists."""
    times = []
    for _ in range(runs):
        pid = os.posix_spawn(argv[0], argv, ENV,
                             file_actions=[(os.POSIX_SPAWN_OPEN, 1,
                                            os.devnull, os.O_WRONLY, 0),
                                           (os.POSIX_SPAWN_OPEN, 2,
                                            os.devnull, os.O_WRONLY, 0)])
        _, wait_status, usage = os.wait4(pid, 0)
        times.append(usage.ru_utime + usage.ru_stime)
        code = os.waitstatus_to_exitcode(wait_status)
        if code != status:
            fail("%s exited with %d, expected %d"
                 % (describe(argv), code, status))
    return statistics.median(times) * 1e6


# ---- Start-up against the floor ----

START_UP_CASES = [
    # (label, words, exit status, compared with the floor)
    ("`cond -n abc`", ["-n", "abc"], 0, True),
    ("`cond ''`", [""], 1, True),
    ("`cond 1 -eq x` (diagnostic)", ["1", "-eq", "x"], 2, False),
]


def start_up(cond, floor, callgrind, runs, wall_runs, work_dir):
    floor_argv = [floor, "-n", "abc"]
    rows = [("floor program (`floor -n abc`)", floor_argv,
             callgrind.median(floor_argv, 0, runs), None)]
    for label, words, status, compared in START_UP_CASES:
        argv = [cond] + words
        rows.append((label, argv, callgrind.median(argv, status, runs),
                     compared))
    walls = hyperfine([row[1] for row in rows], wall_runs, work_dir)

    floor_count = rows[0][2]
    table = ["| run | instructions | × floor | target | wall median "
             "(mean ± σ) |", "|---|--:|--:|---|--:|"]
    verdicts = []
    for (label, _, count, compared), (median, mean, sd) in zip(rows, walls):
        ratio = count / floor_count
        if compared is None:
            target = "(the floor)"
        elif compared:
            ok = ratio <= START_UP_LIMIT
            verdicts.append(ok)
            target = "≤ %.2f: %s" % (START_UP_LIMIT,
                                     "met" if ok else "MISSED")
        else:
            target = "reported"
        table.append("| %s | %s | %.4f | %s | %.0f µs (%.0f ± %.0f) |"
                     % (label, f"{count:,}", ratio, target, median, mean, sd))
    return table, all(verdicts)


# ---- Link options ----

# (what is added to the toolchain's defaults, compile options, link
# options, what the option does)
LINK_VARIANTS = [
    ("toolchain defaults", "", "",
     "PIE, lazy binding, GNU hash, --as-needed as the compiler driver "
     "passes them"),
    ("-Wl,--no-as-needed", "", "-Wl,--no-as-needed",
     "the C++ driver's libstdc++ and libm become needed libraries and are "
     "loaded and relocated at every start"),
    ("-Wl,-z,now", "", "-Wl,-z,now",
     "eager binding: every imported function is looked up at start-up, "
     "where a run calls only a few of them; it would make the whole GOT "
     "read-only after start-up (full RELRO), lazy binding leaves the "
     "PLT's part writable"),
    ("-fno-plt", "-fno-plt", "",
     "calls go through GOT entries that are bound at start-up: eager "
     "binding again"),
    ("-no-pie", "", "-no-pie",
     "a fixed-address executable: the loader has less to relocate and "
     "look up for it; its own image is no longer placed at a random "
     "address (the C library's still is)"),
    ("-Wl,--hash-style=sysv", "", "-Wl,--hash-style=sysv",
     "the old hash table instead of the GNU one: each of the C library's "
     "own symbol lookups, which search the executable first, walks a "
     "chain where the GNU table's Bloom filter rejects at once"),
    ("-Wl,-O1", "", "-Wl,-O1",
     "the linker sizes the GNU hash table for short chains"),
    ("-Wl,-z,pack-relative-relocs", "",
     "-Wl,-z,pack-relative-relocs",
     "relative relocations packed as a bitmap; the executable has a "
     "handful, and none without PIE: not kept"),
    ("-mno-direct-extern-access", "-mno-direct-extern-access", "",
     "no copy relocations for stdout, stderr and the program-name "
     "variables: reached through the GOT instead; x86 only, a compile "
     "option for all of cond's code, so not kept for its small gain"),
    ("-Wl,-z,norelro", "", "-Wl,-z,norelro",
     "no read-only relocation segment: one mprotect less; gives up a "
     "hardening, so not kept"),
]


def link_command(link_txt, extra, output):
    """The link command CMake wrote for a target, without the chosen
    start-up options, with extra options and another output file."""
    with open(link_txt) as f:
        words = shlex.split(f.read())
    for option in CHOSEN_LINK_OPTIONS:
        if option not in words:
            fail("%s lacks %s: CHOSEN_LINK_OPTIONS in %s is out of date"
                 % (link_txt, option, __file__))
        words.remove(option)
    at = words.index("-o")
    words[at + 1] = output
    return words[:at] + shlex.split(extra) + words[at:]


def compiler_accepts(compiler, option):
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "probe.c")
        with open(source, "w") as f:
            f.write("int main(void) { return 0; }\n")
        return subprocess.run([compiler, option, "-Werror", "-c", source,
                               "-o", os.path.join(scratch, "probe.o")],
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0


def build_tree(build_dir, compile_options, jobs):
    """A build of cond and the floor whose code is compiled with extra
    options; cached under build_dir."""
    tree = os.path.join(build_dir, "bench-trees",
                        re.sub(r"[^A-Za-z0-9]+", "_", compile_options))
    subprocess.run(["cmake", "-S", SOURCE, "-B", tree,
                    "-DCMAKE_BUILD_TYPE=Release", "-DVARDUNE_TESTS=OFF",
                    "-DCMAKE_C_FLAGS=" + compile_options,
                    "-DCMAKE_CXX_FLAGS=" + compile_options],
                   stdout=subprocess.DEVNULL, check=True)
    subprocess.run(["cmake", "--build", tree, "-j", str(jobs), "--target",
                    "cond", "floor"], stdout=subprocess.DEVNULL, check=True)
    return tree


def needed_libraries(binary):
    out = subprocess.run(["readelf", "-d", binary], capture_output=True,
                         text=True, check=True).stdout
    return re.findall(r"\(NEEDED\).*\[(.*)\]", out)


def link_options(build_dir, cond, floor, callgrind, jobs):
    variants_dir = os.path.join(build_dir, "bench-variants")
    os.makedirs(variants_dir, exist_ok=True)
    compiler = shlex.split(open(os.path.join(
        build_dir, "bench", "CMakeFiles", "floor.dir", "link.txt")).read())[0]

    measured = []
    for number, (added, compile_options, link_extra, effect) in enumerate(
            LINK_VARIANTS):
        if compile_options and not compiler_accepts(compiler,
                                                    compile_options):
            measured.append((added, None, effect))
            continue
        tree = (build_tree(build_dir, compile_options, jobs)
                if compile_options else build_dir)
        # Names of one length, so that argv[0] costs every variant alike.
        out = os.path.join(variants_dir, "v%02d" % number)
        os.makedirs(out, exist_ok=True)
        for target, subdir in (("cond", "src"), ("floor", "bench")):
            link_dir = os.path.join(tree, subdir)
            command = link_command(
                os.path.join(link_dir, "CMakeFiles", target + ".dir",
                             "link.txt"),
                link_extra, os.path.join(out, target))
            subprocess.run(command, cwd=link_dir, check=True)
        measured.append((added, measure_pair(os.path.join(out, "cond"),
                                             os.path.join(out, "floor"),
                                             callgrind), effect))
    measured.append(("chosen: " + " ".join(CHOSEN_LINK_OPTIONS),
                     measure_pair(cond, floor, callgrind),
                     "what src/CMakeLists.txt keeps: -Wl,-O1 and the GNU "
                     "hash table made explicit; the executable stays "
                     "position-independent, since address randomisation "
                     "is worth more than the under 1% that -no-pie saves, "
                     "and the binding mode is left to the toolchain (lazy "
                     "here), so that a packager may still choose "
                     "immediate binding"))

    base = measured[0][1]
    table = ["| link | floor | `cond -n abc` | Δ from defaults | × floor "
             "| `cond 1 -eq x` | needed | what it does |",
             "|---|--:|--:|--:|--:|--:|---|---|"]
    for added, counts, effect in measured:
        if counts is None:
            table.append("| %s | | | | | | | not supported by this "
                         "compiler |" % added)
            continue
        table.append("| %s | %s | %s | %s | %.4f | %s | %s | %s |" % (
            added.replace("|", "\\|"), f"{counts['floor']:,}",
            f"{counts['cond']:,}", f"{counts['cond'] - base['cond']:+,}",
            counts["cond"] / counts["floor"], f"{counts['diag']:,}",
            ", ".join(counts["needed"]), effect))
    return table


def measure_pair(cond, floor, callgrind):
    return {"floor": callgrind.count([floor, "-n", "abc"], 0),
            "cond": callgrind.count([cond, "-n", "abc"], 0),
            "diag": callgrind.count([cond, "1", "-eq", "x"], 2),
            "needed": needed_libraries(cond)}


# ---- Scaling ----

def words_chain(n):
    return ["x"] + ["-a", "x"] * ((n - 1) // 2)


def digits_pair(n):
    return ["1" * n, "-eq", "1" * n]


def invalid_integer(n):
    return ["1" * (n - 1) + "x", "-eq", "1"]


def nested_groups(n):
    # Five words inside, so that no group finds its ")" among the four
    # words after its first one and each is read whole by the grammar.
    return ["("] * n + ["x", "-a", "x", "-a", "x"] + [")"] * n


# (key, title, unit, words for size n, smallest size, exit status, step)
WORKLOADS = [
    ("a", "N words `x -a x -a ... x`", "word", words_chain, 1, 0, 2),
    ("b", "two integers of N digits, `-eq`", "digit", digits_pair, 1, 0, 1),
    ("c", "\"invalid integer\" for a word of N bytes", "byte",
     invalid_integer, 1, 2, 1),
    ("d", "N nested groups `( ( ... x -a x -a x ... ) )`", "group",
     nested_groups, 0, 0, 1),
]

# Room left for what valgrind adds to the command line it execs.
EXEC_MARGIN = 4096


def execs(argv):
    """Whether the kernel takes argv, with valgrind's margin."""
    env = dict(ENV, BENCH_MARGIN="x" * EXEC_MARGIN)
    try:
        pid = os.posix_spawn(argv[0], argv, env)
    except OSError as e:
        if e.errno == errno.E2BIG:
            return False
        raise
    os.waitpid(pid, 0)
    return True


def largest_size(prefix, words, smallest, step):
    """The largest size on the grid smallest + k * step whose command line
    the kernel accepts."""
    low, high = 0, 1
    while execs(prefix + words(smallest + high * step)):
        low, high = high, high * 2
    while high - low > 1:
        middle = (low + high) // 2
        if execs(prefix + words(smallest + middle * step)):
            low = middle
        else:
            high = middle
    return smallest + low * step


def sizes_up_to(largest, smallest, step):
    sizes = []
    decade = 1000
    while decade < largest:
        for factor in (1, 2, 5):
            n = decade * factor
            n += (n - smallest) % step  # onto the grid (odd word counts)
            if n < largest:
                sizes.append(n)
        decade *= 10
    return sizes + [largest]


def raise_stack_limit():
    # The kernel lets arguments take a quarter of the stack limit, up to
    # 6 MiB; 24 MiB of stack lets them reach that cap.
    soft, hard = resource.getrlimit(resource.RLIMIT_STACK)
    wanted = 64 << 20
    if soft != resource.RLIM_INFINITY and soft < wanted:
        if hard != resource.RLIM_INFINITY:
            wanted = min(wanted, hard)
        resource.setrlimit(resource.RLIMIT_STACK, (wanted, hard))


def scaling(cond, floor, callgrind, cpu_runs, quick):
    raise_stack_limit()
    probe_prefix = [floor] + callgrind.prefix("x" * 256) + [cond]
    results = []
    for key, title, unit, words, smallest, status, step in WORKLOADS:
        largest = largest_size(probe_prefix, words, smallest, step)
        sizes = sizes_up_to(largest, smallest, step)
        if quick:
            sizes = [sizes[0], sizes[-1]]
        base = callgrind.count([cond] + words(smallest), status)
        points = []
        for n in sizes:
            argv = [cond] + words(n)
            count = callgrind.count(argv, status,
                                    keep_as="%s-%d.cg" % (key, n))
            cpu = child_cpu_time(argv, status, cpu_runs)
            points.append((n, count, (count - base) / n, cpu))
        results.append((key, title, unit, smallest, base, points))
    return results


def scaling_tables(results):
    summary = ["| workload | start-up (size) | per unit at %s | per unit at "
               "largest (size) | ratio | target |" % f"{1000:,}",
               "|---|--:|--:|--:|--:|---|"]
    detail = ["| workload | N | instructions | per unit | processor time |",
              "|---|--:|--:|--:|--:|"]
    verdicts = []
    for key, title, unit, smallest, base, points in results:
        first, last = points[0], points[-1]
        ratio = last[2] / first[2]
        ok = ratio <= SCALING_LIMIT
        verdicts.append(ok)
        summary.append("| (%s) %s | %s (N = %d) | %.1f per %s | %.1f (N = %s)"
                       " | %.3f | ≤ %.1f: %s |" % (
                           key, title, f"{base:,}", smallest, first[2], unit,
                           last[2], f"{last[0]:,}", ratio, SCALING_LIMIT,
                           "met" if ok else "MISSED"))
        for n, count, per_unit, cpu in points:
            detail.append("| (%s) | %s | %s | %.1f | %.0f µs |" % (
                key, f"{n:,}", f"{count:,}", per_unit, cpu))
    return summary, detail, all(verdicts)


def plot(results, work_dir, png):
    data = os.path.join(work_dir, "scaling.dat")
    blocks = []
    for key, title, unit, _, _, points in results:
        ratio = points[-1][2] / points[0][2]
        lines = ['"(%s) per %s, ×%.2f at the largest"' % (key, unit, ratio)]
        lines += ["%d %.3f" % (n, per_unit) for n, _, per_unit, _ in points]
        blocks.append("\n".join(lines) + "\n")
    # Two blank lines end a block: gnuplot's index counts them.
    with open(data, "w") as f:
        f.write("\n\n".join(blocks))
    subprocess.run(["gnuplot", "-e", "data='%s'; output='%s'" % (data, png),
                    os.path.join(HERE, "scaling.gp")], check=True)


# ---- Report ----

def tool_version(argv):
    try:
        out = subprocess.run(argv, capture_output=True, text=True).stdout
    except OSError:
        return "?"
    return out.splitlines()[0].strip() if out else "?"


def machine(source_label):
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return [
        "- date %s, source %s" % (datetime.date.today().isoformat(),
                                  source_label),
        "- %s, %d CPUs, Linux %s, %s" % (cpu, os.cpu_count(),
                                         platform.release(),
                                         os.confstr("CS_GNU_LIBC_VERSION")),
        "- %s; %s; %s" % (tool_version(["cc", "--version"]),
                          tool_version(["valgrind", "--version"]),
                          tool_version(["hyperfine", "--version"])),
    ]


def source_revision():
    return subprocess.run(["git", "-C", SOURCE, "describe", "--always",
                           "--dirty"], capture_output=True,
                          text=True).stdout.strip() or "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build-bench",
                        help="a Release build of cond and the floor program")
    parser.add_argument("--out-dir", default=HERE,
                        help="where results.md and scaling.png go")
    parser.add_argument("--runs", type=int, default=3,
                        help="callgrind runs per start-up figure (median)")
    parser.add_argument("--wall-runs", type=int, default=1000,
                        help="hyperfine runs per start-up command")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--label", help="names the source measured "
                        "(default: git describe)")
    parser.add_argument("--quick", action="store_true",
                        help="two sizes per workload and few timing runs")
    args = parser.parse_args()

    build_dir = os.path.abspath(args.build_dir)
    cond = os.path.join(build_dir, "cond")
    floor = os.path.join(build_dir, "bench", "floor")
    for program in (cond, floor):
        if not os.access(program, os.X_OK):
            fail(program + " is missing: build " + build_dir + " first")
    work_dir = os.path.join(build_dir, "bench-profiles")
    os.makedirs(work_dir, exist_ok=True)
    os.makedirs(args.out_dir, exist_ok=True)
    callgrind = Callgrind(work_dir)
    wall_runs = 50 if args.quick else args.wall_runs

    print("bench: start-up against the floor", file=sys.stderr)
    start_table, start_ok = start_up(cond, floor, callgrind, args.runs,
                                     wall_runs, work_dir)
    print("bench: link options", file=sys.stderr)
    link_table = link_options(build_dir, cond, floor, callgrind, args.jobs)
    print("bench: scaling", file=sys.stderr)
    results = scaling(cond, floor, callgrind, 3 if args.quick else 5,
                      args.quick)
    summary, detail, scaling_ok = scaling_tables(results)
    plot(results, work_dir, os.path.join(args.out_dir, "scaling.png"))

    command = "make bench"
    if os.path.relpath(build_dir, SOURCE) != "build-bench":
        command = "python3 bench/run.py --build-dir " + args.build_dir
    lines = [
        "# Benchmark results",
        "",
        "Reproduce with `%s` (it configures a Release build in "
        "build-bench/ and runs `python3 bench/run.py --build-dir "
        "build-bench`). Instructions are callgrind's counts of the whole "
        "process, dynamic loader included, in the environment `LC_ALL=C.UTF-8`"
        " and nothing else; wall times are secondary." % command,
        "",
    ] + machine(args.label or source_revision()) + [
        "",
        "## Start-up against the floor",
        "",
        "The floor program (bench/floor.c) makes the start-up calls that "
        "cond's main must make (setlocale, bindtextdomain for \"vardune\" "
        "and \"oxbase\", textdomain, atexit with a handler), looks at its "
        "first word and exits; it links with cond's link options. "
        "Instructions are the median of %d callgrind runs; wall times are "
        "hyperfine's over %d runs." % (args.runs, wall_runs),
        "",
    ] + start_table + [
        "",
        "## Link options",
        "",
        "Each row adds one option to the toolchain's defaults (the floor is "
        "linked the same way); the last row is the set that "
        "src/CMakeLists.txt keeps. One callgrind run each: differences "
        "below a few hundred instructions are noise.",
        "",
    ] + link_table + [
        "",
        "## Scaling",
        "",
        "Each workload from %s to the largest size that the kernel takes "
        "(the whole command line within its limit, one word at most "
        "128 KiB). Per unit = (instructions − start-up) / N, the start-up "
        "being the count at the smallest size shown. Where cond evaluates "
        "on a thread of its own (src/deep_stack.cpp), the thread's start "
        "counts in the per-unit figures. Processor times (user and system, "
        "median of direct runs) stand in for hyperfine's wall times, since "
        "hyperfine takes a command as one word of at most 128 KiB. The curves "
        "are in scaling.png." % f"{1000:,}",
        "",
    ] + summary + ["", ] + detail + [""]
    text = "\n".join(lines)
    with open(os.path.join(args.out_dir, "results.md"), "w") as f:
        f.write(text)
    print(text)
    if not (start_ok and scaling_ok):
        print("bench: a target was missed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
