# `make bench`: instruction counts and timings of cond against an empty
# program and a floor program, link options compared, and scaling with the
# input, written to bench/results.md and bench/scaling.png. Not part of
# `make check`: it measures, it does not test.

BENCH_BUILD_DIR ?= build-bench
# For example --quick, or --label to name the source measured.
BENCH_ARGS ?=

.PHONY: bench
bench:
	cmake -S . -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVARDUNE_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS) --target cond empty floor
	python3 bench/run.py --build-dir $(BENCH_BUILD_DIR) --jobs $(JOBS) $(BENCH_ARGS)
