# `make coverage`: line and branch coverage of src/ and lib/ by the native
# suites, counted in build-coverage/ (the preset "coverage"), cond's runs
# as the suites' child processes included: each instrumented program adds
# its counts to the build tree's files when it exits. A map for finding
# behaviour that no test reaches, not a target to meet, so not part of
# `make check`. Runs that end without exit (_exit, a signal) add nothing.
# The report, in build-coverage/coverage/: lines.txt and branches.txt, a
# line for each file, and index.html with each file's lines and branches.

COVERAGE_DIR := build-coverage/coverage
# One pass over the counts, then each report from its result; CMake's
# own compiler probes are no part of the project.
GCOVR_SCAN := --root . --object-directory build-coverage \
  --filter 'src/' --filter 'lib/' \
  --exclude-directories 'build-coverage/CMakeFiles$$' \
  --exclude-unreachable-branches --exclude-throw-branches

.PHONY: coverage
coverage:
	@scripts/install-deps build test valgrind coverage
	$(call configure_and_build,coverage,)
	find build-coverage -name '*.gcda' -delete
	@status=0; \
	  ctest --preset coverage -j $(JOBS) >build-coverage/ctest.log || status=$$?; \
	  tail -n 3 build-coverage/ctest.log; \
	  rm -rf $(COVERAGE_DIR); mkdir -p $(COVERAGE_DIR); \
	  gcovr $(GCOVR_SCAN) --json $(COVERAGE_DIR)/coverage.json && \
	  gcovr -a $(COVERAGE_DIR)/coverage.json --txt $(COVERAGE_DIR)/lines.txt && \
	  gcovr -a $(COVERAGE_DIR)/coverage.json --branches \
	    --txt $(COVERAGE_DIR)/branches.txt && \
	  gcovr -a $(COVERAGE_DIR)/coverage.json --print-summary \
	    --html-details $(COVERAGE_DIR)/index.html || status=$$?; \
	  echo "coverage: $(COVERAGE_DIR)/lines.txt, branches.txt, index.html"; \
	  exit $$status
