# Front end to CMake. `make` builds build/cond; `make check` installs what
# the tests need, builds, and runs every suite.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=

# Each mk/*.mk adds its targets and may append to CHECKS the suites that
# `make check` runs after the native one.
CHECKS := check-native

.PHONY: all build configure check check-native deps clean
all: build

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

deps:
	@scripts/install-deps

check-native: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

include $(wildcard mk/*.mk)

# The suites run one after another, so that a failure is easy to read.
check: deps
	@set -e; for target in $(CHECKS); do $(MAKE) --no-print-directory $$target; done

clean:
	rm -rf $(BUILD_DIR) build-*
