# `make bench`: instruction counts and timings of cond against an empty
# program and a floor program, link options compared, and scaling with the
# input, written to bench/results.md and bench/scaling.png. Not part of
# `make check`: it measures, it does not test.

# For example --quick, or --label to name the source measured.
BENCH_ARGS ?=

.PHONY: bench
bench:
	$(call configure_and_build,bench,)
	python3 bench/run.py --build-dir build-bench --jobs $(JOBS) $(BENCH_ARGS)
