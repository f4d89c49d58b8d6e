# `make bench`: instruction counts and timings of cond against an empty
# program and a floor program, link options compared, and scaling with the
# input, written to bench/results.md and bench/scaling.png. Not part of
# `make check`: it measures, it does not test. It installs what it runs
# (scripts/packages/bench.txt) as `make check` does.

# For example --quick, or --label to name the source measured.
BENCH_ARGS ?=

.PHONY: bench
bench:
	@scripts/install-deps build bench
	$(call configure_and_build,bench,)
	python3 bench/run.py --build-dir build-bench --jobs $(JOBS) $(BENCH_ARGS)
