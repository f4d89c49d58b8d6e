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

# fuzz_run(<seconds>, <extra options>, <output>): each harness in turn,
# new inputs going to the first corpus directory, the seeds read from the
# second; <output> is a redirection of libFuzzer's output, or empty. The
# first finding ends it with libFuzzer's status.
define fuzz_run
	for h in $(FUZZ_HARNESSES); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$h $(FUZZ_DIR)/artifacts; \
	  dict=; [ -f tests/fuzz/$$h.dict ] && dict=-dict=tests/fuzz/$$h.dict; \
	  echo "fuzz: $$h for $(1) s" $(3); \
	  $(FUZZ_DIR)/fuzz/fuzz_$$h -max_total_time=$(1) -timeout=10 \
	    -rss_limit_mb=2048 -print_final_stats=1 $(2) $$dict \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$h- \
	    $(FUZZ_DIR)/corpus/$$h tests/fuzz/corpus/$$h $(3) || exit $$?; \
	done
endef

fuzz: fuzz-build
	@$(call fuzz_run,$(FUZZ_SECONDS),,)

# libFuzzer's dictionary and statistics go to the log; what is printed is
# one line, or the log's end and where the finding is.
FUZZ_LOG := $(FUZZ_DIR)/check-fuzz.log
check-fuzz: fuzz-build
	@: >$(FUZZ_LOG); status=0; \
	  ( $(call fuzz_run,$(FUZZ_CHECK_SECONDS),-seed=1,>>$(FUZZ_LOG) 2>&1); \
	  runs=$$(awk '/^fuzz: / { h = $$2 } \
	    /^stat::number_of_executed_units:/ { printf "%s%s %s", s, h, $$2; s = ", " }' \
	    $(FUZZ_LOG)); \
	  echo "check-fuzz: $$runs executions in $(FUZZ_CHECK_SECONDS) s each," \
	    "no finding; log in $(FUZZ_LOG)" ) || status=$$?; \
	  [ $$status = 0 ] || { tail -n 30 $(FUZZ_LOG) >&2; \
	    echo "check-fuzz: a finding (status $$status), its input in" \
	      "$(FUZZ_DIR)/artifacts/; log in $(FUZZ_LOG)" >&2; exit 1; }

fuzz-campaign: fuzz-build
	scripts/fuzz-campaign $(FUZZ_DIR) $(FUZZ_CAMPAIGN_HARNESS) \
	  $(FUZZ_CAMPAIGN_RUNS) $(FUZZ_WORKERS)
