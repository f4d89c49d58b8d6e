# `make asan` builds cond and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/; `make check-asan` runs the
# whole suite, unit and command-line, against that build. The programs
# carry their own report options (tests/sanitize/report_options.c): any
# report ends its process with status 86 or 87, which no test accepts,
# also in the child processes that the suites start with an environment
# of their own.

ASAN_DIR ?= build-asan

.PHONY: asan check-asan
CHECKS += check-asan

asan:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVARDUNE_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)

check-asan: asan
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)
