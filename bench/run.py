#!/usr/bin/env python3
"""Start-up and scaling benchmark of cond, held to targets.

Instructions are callgrind's counts (the primary figure: they repeat
exactly for one binary, input and environment), processor and wall times
secondary, the peak memory of nesting massif's. Writes bench/results.md and
bench/scaling.png and exits 1 when a target is missed; --link-options
relinks cond with other options instead and writes bench/link-options.md.
"""

import argparse
import datetime
import os
import platform
import re
import resource
import shlex
import shutil
import statistics
import subprocess
import sys
import textwrap
import time

HERE = os.path.dirname(os.path.abspath(__file__))
QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
             stderr=subprocess.DEVNULL)
WORK = None  # build-bench/bench-profiles: valgrind's output and log
# Every run sees this environment and nothing else (and LOCPATH for the
# generated locale), so that the loader's and the locale's work do not
# depend on who runs the benchmark.
ENV = {"LC_ALL": "C.UTF-8"}
# The start-up table's columns: (heading, LC_ALL, whether the locale is
# the generated one, read through LOCPATH). Debian's users have their
# locales in the system's archive instead, which sets one far faster; its
# column is there when the archive has the locale.
LOCALES = [("C", "C", False), ("C.UTF-8", "C.UTF-8", False),
           ("en_US.UTF-8 (LOCPATH)", "en_US.UTF-8", True)]
ARCHIVE_LOCALE = ("en_US.UTF-8 (archive)", "en_US.UTF-8", False)

# The targets: what the runs of 2026-12-21 reached, with a margin. A run
# that never sets the locale costs at most this multiple of the floor
# program's instructions, in every locale (reached: 1.031, `cond a = b`).
FLOOR_LIMIT = 1.035
# Instructions per unit at every size (reached: 37.6, 19.0, 131.5, 120.2),
# and the per unit at the largest size over that at 1,000, which shows a
# cost that grows faster than the input (reached: at most 1.001).
UNIT_LIMITS = {"word": 41, "digit": 21, "byte": 145, "group": 130}
RATIO_LIMIT = 1.05
# Peak bytes of heap and stack per level of nesting (reached: 6.7, a
# record of four bytes a level in a block that doubles).
LEVEL_LIMIT = 8

START_UP_CASES = [  # (label, words, exit status, whether it sets the locale)
    ("`cond -n abc`", ["-n", "abc"], 0, False),
    ("`cond ''`", [""], 1, False),
    ("`cond a = b`", ["a", "=", "b"], 1, False),
    ("`cond 1 -lt 2`", ["1", "-lt", "2"], 0, False),
    ("`cond -f /etc/passwd`", ["-f", "/etc/passwd"], 0, False),
    ("`cond a '<' b`", ["a", "<", "b"], 0, True),
    ("`cond 1 -eq x` (diagnostic)", ["1", "-eq", "x"], 2, True),
]


def nested_groups(n):
    # Five words inside, so that no group finds its ")" among the four
    # words after its first one and each is read whole by the grammar.
    return ["("] * n + ["x", "-a", "x", "-a", "x"] + [")"] * n


WORKLOADS = [  # (key, title, unit, words of size n, smallest n, status, step)
    ("a", "N words `x -a x -a ... x`", "word",
     lambda n: ["x"] + ["-a", "x"] * ((n - 1) // 2), 1, 0, 2),
    ("b", "two integers of N digits, `-eq`", "digit",
     lambda n: ["1" * n, "-eq", "1" * n], 1, 0, 1),
    ("c", "\"invalid integer\" for a word of N bytes", "byte",
     lambda n: ["1" * (n - 1) + "x", "-eq", "1"], 1, 2, 1),
    ("d", "N nested groups `( ( ... x -a x -a x ... ) )`", "group",
     nested_groups, 0, 0, 1),
]
MASSIF_OPTIONS = ["--stacks=yes", "--peak-inaccuracy=0.1"]


def fail(message):
    sys.exit("bench: " + message)


def num(n):
    return f"{n:,}"


def valgrind(tool, argv=None, status=0, env=ENV, options=()):
    """The tool's output of a run of argv, which must exit with status;
    without argv, the command prefix. It is the same in every run: its
    length moves the client's stack, and with it the instructions that
    the C library's string functions take."""
    out = WORK + ("/last.cg" if tool == "callgrind" else "/last.ms")
    prefix = [shutil.which("valgrind") or fail("valgrind is missing"),
              "--tool=" + tool, "--%s-out-file=%s" % (tool, out),
              "--log-file=%s/valgrind.log" % WORK, *options]
    if argv is None:
        return prefix
    code = subprocess.run(prefix + argv, env=env, **QUIET).returncode
    if code != status:
        fail("%s exited with %d under %s, expected %d; see %s/valgrind.log"
             % (" ".join(argv[:4])[:60], code, tool, status, WORK))
    with open(out) as f:
        return f.read()


def instructions(argv, status=0, env=ENV):
    out = valgrind("callgrind", argv, status, env)
    return int(re.search(r"^summary: (\d+)$", out, re.M).group(1))


def peak_memory(argv):
    """Bytes of heap blocks and stack at the peak: the recursion takes
    stack, an explicit stack of groups heap. A child's maximum resident
    size would not do: it starts from the high-water mark of the process
    that spawned it, and counts the command line's own pages."""
    out = valgrind("massif", argv, options=MASSIF_OPTIONS)
    return max(sum(map(int, snapshot)) for snapshot in re.findall(
        r"mem_heap_B=(\d+)\nmem_heap_extra_B=(\d+)\nmem_stacks_B=(\d+)", out))


def spawn(argv, status=None):
    """The processor time (user and system) in µs that the kernel accounts
    to a run of argv: a wall clock would include the driver's own work on
    long argument lists."""
    null = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0)
            for fd in (1, 2)]
    pid = os.posix_spawn(argv[0], argv, ENV, file_actions=null)
    _, wait_status, usage = os.wait4(pid, 0)
    code = os.waitstatus_to_exitcode(wait_status)
    if status is not None and code != status:
        fail("%s exited with %d" % (" ".join(argv[:4])[:60], code))
    return (usage.ru_utime + usage.ru_stime) * 1e6


def wall_clock(commands, rounds, per_round=10):
    """Median wall time per run, in µs, of commands run in alternating
    rounds, so that a change in the machine's load falls on all alike."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for argv, out in zip(commands, times):
            start = time.perf_counter_ns()
            for _ in range(per_round):
                spawn(argv)
            out.append((time.perf_counter_ns() - start) / per_round / 1000)
    return [statistics.median(t) for t in times]


def in_archive(name):
    """Whether the system's locale archive has the locale name."""
    listed = subprocess.run(["locale", "-a"], capture_output=True,
                            text=True).stdout.split()
    normal = name.lower().replace("-", "")
    return any(entry.lower().replace("-", "") == normal for entry in listed)


def start_up(cond, empty, floor, locale_dir):
    def counts(argv, status=0):
        return [instructions(argv, status, dict(
            LC_ALL=locale, **{"LOCPATH": locale_dir} if generated else {}))
            for _, locale, generated in LOCALES]

    floors = counts([floor, "-n", "abc"])
    rows = [("empty program (`empty`)", counts([empty]), ""),
            ("floor program (`floor -n abc`)", floors, "")]
    for label, words, status, sets_locale in START_UP_CASES:
        measured = counts([cond] + words, status)
        ok = all(c <= FLOOR_LIMIT * f for c, f in zip(measured, floors))
        rows.append((label, measured, "(sets the locale)" if sets_locale else
                     "≤ %.3f × floor: %s" % (FLOOR_LIMIT,
                                             "met" if ok else "MISSED")))
    return ["| run | %s | target |" % " | ".join(
        heading + " | × floor" for heading, _, _ in LOCALES),
        "|---|" + "--:|--:|" * len(LOCALES) + "---|"] + [
        "| %s | %s | %s |" % (label, " | ".join(
            "%s | %.4f" % (num(c), c / f) for c, f in zip(measured, floors)),
            target) for label, measured, target in rows]


def fits(argv):
    """Whether the kernel takes argv: 6 MiB for its strings, their NULs and
    pointers (under a stack limit of 24 MiB or more), each word under
    128 KiB, and room for what valgrind adds when it execs its tool."""
    return (max(map(len, argv)) < 128 << 10 and
            sum(len(word) + 9 for word in argv) <= (6 << 20) - 4096)


def sizes(prefix, words, smallest, step):
    """1,000, 2,000, 5,000, 10,000 ... on the grid smallest + k * step, up
    to the largest size whose command line fits after prefix, and that."""
    low, high = 0, 1
    while fits(prefix + words(smallest + high * step)):
        low, high = high, 2 * high
    while high - low > 1:
        middle = (low + high) // 2
        if fits(prefix + words(smallest + middle * step)):
            low = middle
        else:
            high = middle
    largest = smallest + low * step
    grid = (n + (n - smallest) % step for e in range(3, 9)
            for n in (10 ** e, 2 * 10 ** e, 5 * 10 ** e))
    return [n for n in grid if n < largest] + [largest]


def scaling(cond, quick):
    # The kernel gives a command line a quarter of the stack limit, up to
    # 6 MiB. No limit at all would change how it lays out the address space.
    soft, hard = resource.getrlimit(resource.RLIMIT_STACK)
    wanted = 64 << 20
    if hard != resource.RLIM_INFINITY:
        wanted = min(wanted, hard)
    if soft != resource.RLIM_INFINITY and soft < wanted:
        resource.setrlimit(resource.RLIMIT_STACK, (wanted, hard))
    summary = ["| workload | start-up (size) | per unit at 1,000 | per unit "
               "at largest (size) | ratio | target |",
               "|---|--:|--:|--:|--:|---|"]
    detail = ["| workload | N | instructions | per unit | processor time |",
              "|---|--:|--:|--:|--:|"]
    plotted = []
    prefix = valgrind("massif", options=MASSIF_OPTIONS) + [cond]  # longest
    for key, title, unit, words, smallest, status, step in WORKLOADS:
        base = instructions([cond] + words(smallest), status)
        grid = sizes(prefix, words, smallest, step)
        points = []
        for n in [grid[0], grid[-1]] if quick else grid:
            count = instructions([cond] + words(n), status)
            cpu = statistics.median(spawn([cond] + words(n), status)
                                    for _ in range(3 if quick else 5))
            points.append((n, (count - base) / n))
            detail.append("| (%s) | %s | %s | %.1f | %.0f µs |" % (
                key, num(n), num(count), points[-1][1], cpu))
        ratio = points[-1][1] / points[0][1]
        ok = (ratio <= RATIO_LIMIT and
              all(u <= UNIT_LIMITS[unit] for _, u in points))
        summary.append(
            "| (%s) %s | %s (N = %d) | %.1f per %s | %.1f (N = %s) | %.3f | "
            "≤ %d per %s, ratio ≤ %.2f: %s |" % (
                key, title, num(base), smallest, points[0][1], unit,
                points[-1][1], num(points[-1][0]), ratio, UNIT_LIMITS[unit],
                unit, RATIO_LIMIT, "met" if ok else "MISSED"))
        plotted.append(('"(%s) per %s, ×%.2f at the largest"'
                        % (key, unit, ratio), points))
    # The memory of nesting, from its growth between the first and the
    # largest size of (d), the last workload. Against no group at all it
    # would not do: there the peak is in the C library's set-up or exit.
    first, largest = points[0][0], points[-1][0]
    low, high = (peak_memory([cond] + nested_groups(n))
                 for n in (first, largest))
    per_level = (high - low) / (largest - first)
    summary.append(
        "| (d) peak memory, heap and stack | %s B (N = %s) | | %.1f B per "
        "level (N = %s) | | ≤ %d B per level: %s |" % (
            num(low), num(first), per_level, num(largest), LEVEL_LIMIT,
            "met" if per_level <= LEVEL_LIMIT else "MISSED"))

    # Blocks of "size per-unit" headed by their titles for scaling.gp; two
    # blank lines end a block, as gnuplot's index counts them.
    with open(WORK + "/scaling.dat", "w") as f:
        f.write("\n\n".join(title + "\n" + "".join(
            "%d %.3f\n" % point for point in points)
            for title, points in plotted))
    subprocess.run(["gnuplot", "-e", "data='%s/scaling.dat'; output='%s'"
                    % (WORK, HERE + "/scaling.png"), HERE + "/scaling.gp"],
                   check=True)
    return summary + [""] + detail


# What src/CMakeLists.txt gives cond and the references. The link study
# takes them out, so that each row adds one option to the toolchain's
# defaults; a compile option needs a tree of its own.
CHOSEN_LINK_OPTIONS = ["-Wl,-O1", "-Wl,--hash-style=gnu"]
LINK_VARIANTS = [  # (option, whether a compile option, what it does)
    ("", 0, "the toolchain's: PIE, lazy binding, GNU hash, --as-needed"),
    ("-Wl,--no-as-needed", 0, "libstdc++ and libm loaded at every start"),
    ("-Wl,-z,now", 0, "eager binding, every import looked up at start-up; "
     "full RELRO"),
    ("-fno-plt", 1, "calls through GOT entries bound at start-up: eager"),
    ("-no-pie", 0, "a fixed address: less to relocate, no randomisation"),
    ("-Wl,--hash-style=sysv", 0, "the C library's own lookups, which search "
     "the executable first, walk chains a Bloom filter would skip"),
    ("-Wl,-O1", 0, "the GNU hash table sized for short chains"),
    ("-Wl,-z,pack-relative-relocs", 0, "a handful packed: not kept"),
    ("-mno-direct-extern-access", 1, "no copy relocations; x86 only: not "
     "kept"),
    ("-Wl,-z,norelro", 0, "one mprotect less, a hardening lost: not kept"),
    ("-D_FORTIFY_SOURCE=0", 1, "no fortified calls; they cost start-up "
     "nothing: kept"),
    ("-fstack-protector-strong", 1, "canaries in functions with arrays; "
     "the distribution's flags give them to the package build"),
    (" ".join(CHOSEN_LINK_OPTIONS), 0, "kept: -no-pie saves under 1%, less "
     "than randomisation is worth; binding is the packager's choice"),
]


def link_variant(build_dir, number, option, compile_option):
    """cond and the empty program linked with option, in a directory whose
    path is as long as every other variant's."""
    out = tree = "%s/link-study/%02d" % (build_dir, number)
    if compile_option:
        for command in (["cmake", "--preset", "bench", "-B", tree,
                         "-DCMAKE_C_FLAGS=" + option,
                         "-DCMAKE_CXX_FLAGS=" + option],
                        ["cmake", "--build", tree, "--target", "cond",
                         "empty"]):
            subprocess.run(command, cwd=os.path.dirname(HERE), check=True,
                           **QUIET)
    else:
        tree = build_dir
        os.makedirs(out, exist_ok=True)
    for target, subdir in (("cond", "src"), ("empty", "bench")):
        with open("%s/%s/CMakeFiles/%s.dir/link.txt"
                  % (tree, subdir, target)) as f:
            words = shlex.split(f.read())
        if not set(CHOSEN_LINK_OPTIONS) <= set(words):
            fail("CHOSEN_LINK_OPTIONS are no longer those of " + target)
        words = [word for word in words if word not in CHOSEN_LINK_OPTIONS]
        at = words.index("-o")
        words[at:at + 2] = ([] if compile_option else shlex.split(option)) + [
            "-o", "%s/%s.variant" % (out, target)]
        subprocess.run(words, cwd=tree + "/" + subdir, check=True)
    return out + "/cond.variant", out + "/empty.variant"


def link_study(build_dir):
    table = ["| link | empty | `cond -n abc` | Δ from defaults | × empty | "
             "`cond 1 -eq x` | needed | what it does |",
             "|---|--:|--:|--:|--:|--:|---|---|"]
    for number, (option, compile_option, effect) in enumerate(LINK_VARIANTS):
        try:
            cond, empty = link_variant(build_dir, number, option,
                                       compile_option)
        except subprocess.CalledProcessError:
            table.append("| %s | | | | | | | not built: %s |" % (option,
                                                                 effect))
            continue
        e, c = instructions([empty]), instructions([cond, "-n", "abc"])
        if number == 0:
            default = c
        needed = re.findall(r"\(NEEDED\).*\[(.*)\]", subprocess.run(
            ["readelf", "-d", cond], capture_output=True, text=True).stdout)
        table.append("| %s | %s | %s | %s | %.4f | %s | %s | %s |" % (
            option or "(none)", num(e), num(c), f"{c - default:+,}", c / e,
            num(instructions([cond, "1", "-eq", "x"], 2)),
            ", ".join(needed), effect))
    return table


def prose(line):
    """A paragraph in lines of 76 columns, as the rest of the tree keeps
    its text (and lintian its source files); tables, headings and list
    items stay as they are."""
    if line[:1] in ("|", "#", "-", " ") or len(line) <= 76:
        return line
    return textwrap.fill(line, 76, break_long_words=False,
                         break_on_hyphens=False)


def header(title, command):
    def first_line(*argv):
        return subprocess.run(argv, capture_output=True,
                              text=True).stdout.partition("\n")[0]

    with open("/proc/cpuinfo") as f:
        cpu = re.findall(r"^model name\s*: (.*)$", f.read(), re.M) + ["?"]
    return [
        "# " + title, "",
        "Reproduce with `%s`. Instructions are callgrind's counts of the "
        "whole process, dynamic loader included, in an environment of "
        "`LC_ALL` and nothing else (and `LOCPATH` for the generated "
        "locale); times are secondary." % command, "",
        "- date %s, source %s" % (datetime.date.today(), first_line(
            "git", "-C", HERE, "describe", "--always", "--dirty")),
        "- %s, %s, %d CPUs, Linux %s, glibc %s" % (
            platform.machine(), cpu[0], os.cpu_count(), platform.release(),
            platform.libc_ver()[1]),
        "- %s; %s" % (first_line("cc", "--version"),
                      first_line("valgrind", "--version")), ""]


def main():
    global WORK
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build-bench",
                        help="the bench preset's build (default: %(default)s)")
    parser.add_argument("--quick", action="store_true",
                        help="two sizes per workload and few timing runs")
    parser.add_argument("--link-options", action="store_true",
                        help="the link-option study instead")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    cond, empty, floor = (os.path.join(build_dir, program) for program in
                          ("cond", "bench/empty", "bench/floor"))
    for program in (cond, empty, floor):
        if not os.access(program, os.X_OK):
            fail(program + " is missing: build " + build_dir + " first")
    WORK = os.path.join(build_dir, "bench-profiles")
    os.makedirs(WORK, exist_ok=True)

    # The header first: git describe is to see the tree before the plot is
    # redrawn.
    if args.link_options:
        report = "link-options.md"
        lines = header("Link options", "make bench BENCH_ARGS=--link-options")
        lines += [
            "Each row adds one option to the toolchain's defaults, for the "
            "empty program too; the last is the set that src/CMakeLists.txt "
            "keeps. In `LC_ALL=C.UTF-8`.", ""] + link_study(build_dir)
    else:
        report = "results.md"
        lines = header("Benchmark results", "make bench")
        locale_dir = os.path.join(build_dir, "bench-locales")
        locale = os.path.join(locale_dir, "en_US.UTF-8")
        if in_archive(ARCHIVE_LOCALE[1]):
            LOCALES.append(ARCHIVE_LOCALE)
        if not os.path.exists(locale + "/LC_CTYPE"):
            # localedef warns, and exits 1, about harmless details; the
            # locale is good when its files are there.
            os.makedirs(locale_dir, exist_ok=True)
            subprocess.run(["localedef", "-c", "-i", "en_US", "-f", "UTF-8",
                            locale], **QUIET)
            if not os.path.exists(locale + "/LC_CTYPE"):
                fail("localedef could not make " + locale)
        print("bench: start-up", file=sys.stderr)
        start_table = start_up(cond, empty, floor, locale_dir)
        rounds = 20 if args.quick else 200
        walls = wall_clock([[empty], [cond, "-n", "abc"]], rounds)
        print("bench: scaling", file=sys.stderr)
        scaling_tables = scaling(cond, args.quick)
        lines += [
            "## Start-up", "",
            "The empty program (bench/empty.c) only returns from main; the "
            "floor program (bench/floor.c) makes the start-up calls that "
            "cond must make (the program-name variables, an exit handler "
            "that closes standard output and standard error). Both link "
            "like cond; bench/link-options.md compares other options. "
            "The en_US.UTF-8 (LOCPATH) column reads the locale from a "
            "directory that localedef made, as the tests do; a system's "
            "locales are in its archive, from which setting one costs far "
            "less. The en_US.UTF-8 (archive) column measures that, %s."
            % ("here" if LOCALES[-1] == ARCHIVE_LOCALE else
               "on a machine whose `locale -a` lists en_US.UTF-8 (this "
               "one's does not)"), ""
        ] + start_table + [
            "", "Wall clock, %d interleaved rounds of 10 runs each of the "
            "empty program and `cond -n abc`, from the start of each "
            "process to its end: median %.0f µs and %.0f µs, ratio %.3f."
            % (rounds, walls[0], walls[1], walls[1] / walls[0]), "",
            "## Scaling", "",
            "Each workload from 1,000 to the largest command line the "
            "kernel takes (6 MiB, each word under 128 KiB), in "
            "`LC_ALL=C.UTF-8`. Per unit = (instructions − start-up) / N, "
            "the start-up being the count at the smallest size. The peak "
            "memory is massif's (`--stacks=yes`), heap blocks and stack; "
            "per level, its growth over the sizes divided by theirs. "
            "Processor times are medians of direct runs; the curves are in "
            "scaling.png.", ""] + scaling_tables
    text = "\n".join(prose(line) for line in lines) + "\n"
    with open(os.path.join(HERE, report), "w") as f:
        f.write(text)
    print(text)
    missed = text.count("MISSED")
    if missed:
        print("bench: %d target(s) missed" % missed, file=sys.stderr)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
