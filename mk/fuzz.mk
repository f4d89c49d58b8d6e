# libFuzzer harnesses of tests/fuzz, built with clang into build-fuzz/.
# `make fuzz` runs each for FUZZ_SECONDS, keeping what it learns in
# build-fuzz/corpus/; `make check-fuzz` runs each for FUZZ_CHECK_SECONDS
# from the committed seeds in tests/fuzz/corpus/<harness>/. A finding
# stops the run, leaves its input in build-fuzz/artifacts/ and fails the
# target; each one becomes a regression test and a seed. `make
# fuzz-campaign` runs one harness (FUZZ_CAMPAIGN_HARNESS) for
# FUZZ_CAMPAIGN_RUNS executions in all, on FUZZ_WORKERS processes at once
# (scripts/fuzz-campaign), and prints the executions and the findings.

# The build directory of the preset "fuzz".
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_CHECK_SECONDS ?= 20
FUZZ_HARNESSES := quote_buffer integers command
FUZZ_CAMPAIGN_HARNESS ?= command
FUZZ_CAMPAIGN_RUNS ?= 100000000
FUZZ_WORKERS ?= $(shell nproc)

.PHONY: fuzz-build fuzz check-fuzz fuzz-campaign

# The harnesses only: cond links with the C driver, which leaves out the
# C++ part of clang's undefined-behaviour runtime.
fuzz-build:
	cmake --preset fuzz $(CMAKE_ARGS)
	cmake --build --preset fuzz -j $(JOBS) \
	  $(addprefix --target fuzz_,$(FUZZ_HARNESSES))

# fuzz_run(<seconds>, <extra options>): each harness in turn, new inputs
# going to the first corpus directory, the seeds read from the second.
define fuzz_run
	@set -e; for h in $(FUZZ_HARNESSES); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$h $(FUZZ_DIR)/artifacts; \
	  dict=; [ -f tests/fuzz/$$h.dict ] && dict=-dict=tests/fuzz/$$h.dict; \
	  echo "fuzz: $$h for $(1) s"; \
	  $(FUZZ_DIR)/fuzz/fuzz_$$h -max_total_time=$(1) -timeout=10 \
	    -rss_limit_mb=2048 -print_final_stats=1 $(2) $$dict \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$h- \
	    $(FUZZ_DIR)/corpus/$$h tests/fuzz/corpus/$$h; \
	done
endef

fuzz: fuzz-build
	$(call fuzz_run,$(FUZZ_SECONDS),)

check-fuzz: fuzz-build
	$(call fuzz_run,$(FUZZ_CHECK_SECONDS),-seed=1)

fuzz-campaign: fuzz-build
	scripts/fuzz-campaign $(FUZZ_DIR) $(FUZZ_CAMPAIGN_HARNESS) \
	  $(FUZZ_CAMPAIGN_RUNS) $(FUZZ_WORKERS)
