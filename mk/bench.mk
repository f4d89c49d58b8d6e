# `make bench`: instruction counts and timings of cond against an empty
# program and a floor program, and scaling with the input, held to the
# targets of bench/run.py and written to bench/results.md and
# bench/scaling.png; it fails when a target is missed. Not part of
# `make check`: it measures, it does not test. It installs what it runs
# (scripts/packages/bench.txt) as `make check` does.

# --quick: two sizes per workload; --link-options: the link-option study
# instead, written to bench/link-options.md.
BENCH_ARGS ?=

.PHONY: bench
bench:
	@scripts/install-deps build bench
	$(call configure_and_build,bench,)
	python3 bench/run.py --build-dir build-bench $(BENCH_ARGS)
