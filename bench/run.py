#!/usr/bin/env python3
"""Start-up and scaling benchmark of cond.

Counts instructions with callgrind (the primary figure: it repeats exactly
for the same binary, inputs and environment) against an empty program and a
floor program built the same way, and against cond as an earlier revision
builds it; times interleaved runs (the secondary figure). Writes the tables
as Markdown to bench/results.md, draws bench/scaling.png with gnuplot and
prints the tables.

    make bench                     # configures and builds build-bench first
    python3 bench/run.py --build-dir build-bench
"""

import argparse
import datetime
import errno
import os
import platform
import re
import resource
import shlex
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

# Every run sees this environment and nothing else, so that the loader's and
# the locale's work do not depend on who runs the benchmark.
ENV = {"LC_ALL": "C.UTF-8"}

# The start-up runs are measured in these locales; the last is generated
# into the build directory and found through LOCPATH.
LOCALES = ["C", "C.UTF-8", "en_US.UTF-8"]
GENERATED_LOCALE = "en_US.UTF-8"

START_UP_LIMIT = 1.05
SCALING_LIMIT = 1.2
WORD_LIMIT = 60

# The revision that the runs which do need the locale are compared with:
# main as it was before the locale was set up on first need.
BASELINE_REVISION = "8b2db89"

# The link options that src/CMakeLists.txt gives cond and the references. The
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

    def count(self, argv, status, keep_as=None, env=None):
        """Instructions of one run of argv, which must exit with status."""
        out_file = os.path.join(self.work_dir, keep_as or "last.cg")
        result = subprocess.run(self.prefix(out_file) + argv, env=env or ENV,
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

    def median(self, argv, status, runs, env=None):
        return int(statistics.median(self.count(argv, status, env=env)
                                     for _ in range(runs)))


def describe(argv, limit=60):
    text = " ".join(shlex.quote(word) for word in argv[:6])
    if len(argv) > 6:
        text += " ... (%d words)" % (len(argv) - 1)
    return text if len(text) <= limit else text[:limit] + "..."


def child_cpu_time(argv, status, runs):
    """Median processor time (user and system) in microseconds of runs of
    argv, as the kernel accounts it to the child: a wall clock here would
    include the driver's own work on the long argument lists."""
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


# ---- Start-up against the empty program ----

START_UP_CASES = [
    # (label, words, exit status, compared with: "empty" or "baseline")
    ("`cond -n abc`", ["-n", "abc"], 0, "empty"),
    ("`cond ''`", [""], 1, "empty"),
    ("`cond a = b`", ["a", "=", "b"], 1, "empty"),
    ("`cond 1 -lt 2`", ["1", "-lt", "2"], 0, "empty"),
    ("`cond -f /etc/passwd`", ["-f", "/etc/passwd"], 0, "empty"),
    ("`cond a '<' b`", ["a", "<", "b"], 0, "baseline"),
    ("`cond 1 -eq x` (diagnostic)", ["1", "-eq", "x"], 2, "baseline"),
]


def locale_environment(locale, locale_dir):
    env = {"LC_ALL": locale}
    if locale == GENERATED_LOCALE:
        env["LOCPATH"] = locale_dir
    return env


def generate_locale(build_dir):
    locale_dir = os.path.join(build_dir, "bench-locales")
    target = os.path.join(locale_dir, GENERATED_LOCALE)
    if not os.path.exists(os.path.join(target, "LC_CTYPE")):
        os.makedirs(locale_dir, exist_ok=True)
        language, charmap = GENERATED_LOCALE.split(".")
        # localedef warns, and exits 1, about harmless details of sources.
        subprocess.run(["localedef", "-c", "-i", language, "-f", charmap,
                        target], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if not os.path.exists(os.path.join(target, "LC_CTYPE")):
            fail("localedef could not generate " + GENERATED_LOCALE)
    return locale_dir


def build_baseline(build_dir, revision, jobs):
    """cond as revision builds it, configured as the measured one is, at
    <build_dir>/baseline/cond."""
    source = os.path.join(build_dir, "baseline-source")
    tree = os.path.join(build_dir, "baseline")
    stamp = os.path.join(source, ".revision")
    if not (os.path.exists(stamp) and open(stamp).read() == revision):
        shutil.rmtree(source, ignore_errors=True)
        os.makedirs(source)
        archive = subprocess.run(["git", "-C", SOURCE, "archive", revision],
                                 capture_output=True, check=True).stdout
        with tempfile.TemporaryFile() as f:
            f.write(archive)
            f.seek(0)
            tarfile.open(fileobj=f).extractall(source)
        with open(stamp, "w") as f:
            f.write(revision)
    subprocess.run(["cmake", "-S", source, "-B", tree,
                    "-DCMAKE_BUILD_TYPE=Release", "-DVARDUNE_TESTS=OFF",
                    "-DBUILD_TESTING=OFF", "-DCMAKE_INSTALL_PREFIX=/usr",
                    "-DVARDUNE_LOCALEDIR=/usr/share/locale"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    subprocess.run(["cmake", "--build", tree, "-j", str(jobs), "--target",
                    "cond"], stdout=subprocess.DEVNULL, check=True)
    return os.path.join(tree, "cond")


def spawn_and_wait(argv):
    pid = os.posix_spawn(argv[0], argv, ENV,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull,
                                        os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull,
                                        os.O_WRONLY, 0)])
    os.waitpid(pid, 0)


def interleaved_wall(first, second, rounds, per_round):
    """Median wall time per run, in microseconds, of two commands run in
    alternating rounds, so that a change in the machine's load falls on
    both alike. Each time includes starting and waiting for the process."""
    times = ([], [])
    for _ in range(rounds):
        for argv, out in ((first, times[0]), (second, times[1])):
            start = time.perf_counter_ns()
            for _ in range(per_round):
                spawn_and_wait(argv)
            out.append((time.perf_counter_ns() - start) / per_round / 1000)
    return statistics.median(times[0]), statistics.median(times[1])


def start_up(cond, empty, floor, baseline, callgrind, runs, locale_dir):
    def counts(argv, status):
        return [callgrind.median(argv, status, runs,
                                 env=locale_environment(locale, locale_dir))
                for locale in LOCALES]

    empty_counts = counts([empty], 0)
    rows = [("empty program (`empty`)", empty_counts, "(the reference)"),
            ("floor program (`floor -n abc`)", counts([floor, "-n", "abc"], 0),
             "(second reference)")]
    verdicts = []
    for label, words, status, compared in START_UP_CASES:
        measured = counts([cond] + words, status)
        if compared == "empty":
            ok = all(c <= START_UP_LIMIT * e
                     for c, e in zip(measured, empty_counts))
            target = "≤ %.2f × empty: %s" % (START_UP_LIMIT,
                                             "met" if ok else "MISSED")
        else:
            before = counts([baseline] + words, status)
            ok = all(c <= b for c, b in zip(measured, before))
            target = "≤ before (%s): %s" % (
                " / ".join(f"{b:,}" for b in before),
                "met" if ok else "MISSED")
        verdicts.append(ok)
        rows.append((label, measured, target))

    table = ["| run | " + " | ".join("%s | × empty" % locale
                                     for locale in LOCALES) + " | target |",
             "|---|" + "--:|--:|" * len(LOCALES) + "---|"]
    for label, measured, target in rows:
        cells = " | ".join("%s | %.4f" % (f"{c:,}", c / e)
                           for c, e in zip(measured, empty_counts))
        table.append("| %s | %s | %s |" % (label, cells, target))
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
    """A build of cond and the empty program whose code is compiled with
    extra options; cached under build_dir."""
    tree = os.path.join(build_dir, "bench-trees",
                        re.sub(r"[^A-Za-z0-9]+", "_", compile_options))
    subprocess.run(["cmake", "-S", SOURCE, "-B", tree,
                    "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                    "-DCMAKE_INSTALL_PREFIX=/usr",
                    "-DCMAKE_C_FLAGS=" + compile_options,
                    "-DCMAKE_CXX_FLAGS=" + compile_options],
                   stdout=subprocess.DEVNULL, check=True)
    subprocess.run(["cmake", "--build", tree, "-j", str(jobs), "--target",
                    "cond", "empty"], stdout=subprocess.DEVNULL, check=True)
    return tree


def needed_libraries(binary):
    out = subprocess.run(["readelf", "-d", binary], capture_output=True,
                         text=True, check=True).stdout
    return re.findall(r"\(NEEDED\).*\[(.*)\]", out)


def link_options(build_dir, cond, empty, callgrind, jobs):
    variants_dir = os.path.join(build_dir, "bench-variants")
    os.makedirs(variants_dir, exist_ok=True)
    compiler = shlex.split(open(os.path.join(
        build_dir, "bench", "CMakeFiles", "empty.dir", "link.txt")).read())[0]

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
        for target, subdir in (("cond", "src"), ("empty", "bench")):
            link_dir = os.path.join(tree, subdir)
            command = link_command(
                os.path.join(link_dir, "CMakeFiles", target + ".dir",
                             "link.txt"),
                link_extra, os.path.join(out, target))
            subprocess.run(command, cwd=link_dir, check=True)
        measured.append((added, measure_pair(os.path.join(out, "cond"),
                                             os.path.join(out, "empty"),
                                             callgrind), effect))
    measured.append(("chosen: " + " ".join(CHOSEN_LINK_OPTIONS),
                     measure_pair(cond, empty, callgrind),
                     "what src/CMakeLists.txt keeps: -Wl,-O1 and the GNU "
                     "hash table made explicit; the executable stays "
                     "position-independent, since address randomisation "
                     "is worth more than the under 1% that -no-pie saves, "
                     "and the binding mode is left to the toolchain (lazy "
                     "here), so that a packager may still choose "
                     "immediate binding"))

    base = measured[0][1]
    table = ["| link | empty | `cond -n abc` | Δ from defaults | × empty "
             "| `cond 1 -eq x` | needed | what it does |",
             "|---|--:|--:|--:|--:|--:|---|---|"]
    for added, counts, effect in measured:
        if counts is None:
            table.append("| %s | | | | | | | not supported by this "
                         "compiler |" % added)
            continue
        table.append("| %s | %s | %s | %s | %.4f | %s | %s | %s |" % (
            added.replace("|", "\\|"), f"{counts['empty']:,}",
            f"{counts['cond']:,}", f"{counts['cond'] - base['cond']:+,}",
            counts["cond"] / counts["empty"], f"{counts['diag']:,}",
            ", ".join(counts["needed"]), effect))
    return table


def measure_pair(cond, empty, callgrind):
    return {"empty": callgrind.count([empty], 0),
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


def scaling(cond, empty, callgrind, cpu_runs, quick):
    raise_stack_limit()
    # The empty program stands in for valgrind when the kernel is asked
    # whether it takes a command line; it ignores its words.
    probe_prefix = [empty] + callgrind.prefix("x" * 256) + [cond]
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
        target = "ratio ≤ %.1f" % SCALING_LIMIT
        if unit == "word":
            ok = ok and all(p[2] <= WORD_LIMIT for p in points)
            target += ", ≤ %d per word" % WORD_LIMIT
        verdicts.append(ok)
        summary.append("| (%s) %s | %s (N = %d) | %.1f per %s | %.1f (N = %s)"
                       " | %.3f | %s: %s |" % (
                           key, title, f"{base:,}", smallest, first[2], unit,
                           last[2], f"{last[0]:,}", ratio, target,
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
        "- %s; %s" % (tool_version(["cc", "--version"]),
                      tool_version(["valgrind", "--version"])),
    ]


def source_revision():
    return subprocess.run(["git", "-C", SOURCE, "describe", "--always",
                           "--dirty"], capture_output=True,
                          text=True).stdout.strip() or "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build-bench",
                        help="a Release build of cond and the reference "
                        "programs")
    parser.add_argument("--out-dir", default=HERE,
                        help="where results.md and scaling.png go")
    parser.add_argument("--runs", type=int, default=3,
                        help="callgrind runs per start-up figure (median)")
    parser.add_argument("--wall-rounds", type=int, default=200,
                        help="interleaved rounds of the wall-clock comparison")
    parser.add_argument("--baseline", default=BASELINE_REVISION,
                        help="the revision whose cond the runs that need "
                        "the locale are compared with")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--label", help="names the source measured "
                        "(default: git describe)")
    parser.add_argument("--quick", action="store_true",
                        help="two sizes per workload and few timing runs")
    args = parser.parse_args()

    build_dir = os.path.abspath(args.build_dir)
    cond = os.path.join(build_dir, "cond")
    empty = os.path.join(build_dir, "bench", "empty")
    floor = os.path.join(build_dir, "bench", "floor")
    for program in (cond, empty, floor):
        if not os.access(program, os.X_OK):
            fail(program + " is missing: build " + build_dir + " first")
    work_dir = os.path.join(build_dir, "bench-profiles")
    os.makedirs(work_dir, exist_ok=True)
    os.makedirs(args.out_dir, exist_ok=True)
    callgrind = Callgrind(work_dir)
    wall_rounds = 20 if args.quick else args.wall_rounds

    print("bench: the baseline revision %s" % args.baseline, file=sys.stderr)
    baseline = build_baseline(build_dir, args.baseline, args.jobs)
    locale_dir = generate_locale(build_dir)
    # The two are run from paths of one length: the stack, where the kernel
    # puts the path, would otherwise be laid out differently, and the C
    # library's string functions take more or fewer instructions for the
    # same work.
    measured = os.path.join(build_dir, "measured", "cond")
    os.makedirs(os.path.dirname(measured), exist_ok=True)
    shutil.copy2(cond, measured)
    print("bench: start-up against the empty program", file=sys.stderr)
    start_table, start_ok = start_up(measured, empty, floor, baseline,
                                     callgrind, args.runs, locale_dir)
    print("bench: wall clock", file=sys.stderr)
    empty_wall, cond_wall = interleaved_wall([empty], [cond, "-n", "abc"],
                                             wall_rounds, 10)
    print("bench: link options", file=sys.stderr)
    link_table = link_options(build_dir, cond, empty, callgrind, args.jobs)
    print("bench: scaling", file=sys.stderr)
    results = scaling(cond, empty, callgrind, 3 if args.quick else 5,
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
        "process, dynamic loader included, in an environment of `LC_ALL` "
        "and nothing else (and `LOCPATH` for the generated locale); wall "
        "times are secondary." % command,
        "",
    ] + machine(args.label or source_revision()) + [
        "",
        "## Start-up against the empty program",
        "",
        "The empty program (bench/empty.c) only returns from main; the "
        "floor program (bench/floor.c) makes the start-up calls that cond "
        "must make (the program-name variables, an exit handler that closes "
        "standard output and standard error) and exits. Both link with "
        "cond's link options. The runs that depend on the locale are "
        "compared with cond as revision %s builds it, measured in the same "
        "run. Instructions are the median of %d callgrind runs; %s was "
        "generated with localedef." % (args.baseline, args.runs,
                                       GENERATED_LOCALE),
        "",
    ] + start_table + [
        "",
        "Wall clock, %d interleaved rounds of 10 runs each of the empty "
        "program and `cond -n abc` (in `LC_ALL=C.UTF-8`), each time taken "
        "from the start of the process to its end as the driver sees it: "
        "median %.0f µs and %.0f µs, ratio %.3f." % (
            wall_rounds, empty_wall, cond_wall, cond_wall / empty_wall),
        "",
        "## Link options",
        "",
        "Each row adds one option to the toolchain's defaults (the empty "
        "program is linked the same way); the last row is the set that "
        "src/CMakeLists.txt keeps. One callgrind run each, in "
        "`LC_ALL=C.UTF-8`.",
        "",
    ] + link_table + [
        "",
        "## Scaling",
        "",
        "Each workload from %s to the largest size that the kernel takes "
        "(the whole command line within its limit, one word at most "
        "128 KiB), in `LC_ALL=C.UTF-8`. Per unit = (instructions − "
        "start-up) / N, the start-up being the count at the smallest size "
        "shown. Processor times (user and system, median of direct runs) "
        "are given beside them. The curves are in scaling.png." % f"{1000:,}",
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
