# Front end to CMake. Every build directory is a preset of
# CMakePresets.json, which holds each configuration once; the targets here
# only configure, build and test those presets. `make` builds build/cond
# and its catalogues; `make check` installs what the tests need, builds,
# and runs every suite in the order of CHECKS below.

JOBS ?= $(shell nproc)
# Extra configure arguments for every preset, e.g. -DVARDUNE_WERROR=ON.
CMAKE_ARGS ?=

# The GNU installation directories. Each is handed to CMake on every
# configuration of build/, so that none stays behind in its cache from an
# earlier one. The catalogue directory is compiled into cond.
PREFIX ?= /usr/local
prefix ?= $(PREFIX)
exec_prefix ?= $(prefix)
bindir ?= $(exec_prefix)/bin
datarootdir ?= $(prefix)/share
mandir ?= $(datarootdir)/man
localedir ?= $(datarootdir)/locale
DESTDIR ?=
INSTALL_DIRS = -DCMAKE_INSTALL_PREFIX='$(prefix)' \
  -DCMAKE_INSTALL_BINDIR='$(bindir)' -DCMAKE_INSTALL_MANDIR='$(mandir)' \
  -DCMAKE_INSTALL_LOCALEDIR='$(localedir)'

# The checks of `make check` are the rows of mk/checks.tsv, in its order:
# the layout of the sources, the release's version and tarball, the
# native build's ctest suites, the same with clang, the manual page's
# lint, the installation, the cross builds' suites, the sanitizers, the
# Debian packages, their Build-Depends, the completeness of
# scripts/packages/, the packages' reproducibility, and the fuzzing
# harnesses. scripts/checks says which of them run on this machine's
# Debian release (its VERSION_ID; unstable has none). A check that cannot
# run here, or a part of one (without root, outside a git checkout, on a
# release that lacks its architecture), says so through scripts/not-run,
# and the last line of `make check` counts them.
DEBIAN_RELEASE := $(or $(shell sed -n 's/^VERSION_ID="*\([0-9]*\).*/\1/p' \
  /etc/os-release 2>/dev/null),unstable)
# Architectures whose cross suites `make check` leaves out, e.g. where the
# mirror does not serve their C library: SKIP_CROSS="ppc64el s390x".
SKIP_CROSS ?=
CHECKOUT := $(and $(wildcard .git),$(wildcard debian/control))
CHECKS_QUERY = scripts/checks '$(DEBIAN_RELEASE)' '$(if $(CHECKOUT),checkout)' \
  '$(SKIP_CROSS)'
CHECKS := $(shell $(CHECKS_QUERY) targets)
CHECKS_NOT_RUN := $(shell $(CHECKS_QUERY) not-run)
# The lists that `make check` installs, and check-lists proves complete.
CHECK_LISTS := $(shell $(CHECKS_QUERY) lists)

# The cross builds for Debian release architectures, run under the
# user-mode emulator or (i386) natively; each is a preset of that name.
CROSS_ARCHS := $(shell sed -n \
  's/.*"VARDUNE_TARGET_ARCH": "\([a-z0-9]*\)".*/\1/p' CMakePresets.json)

# configure_and_build(<preset>, <configure arguments>)
define configure_and_build
	cmake --preset $(1) $(2) $(CMAKE_ARGS)
	cmake --build --preset $(1) -j $(JOBS)
endef

.PHONY: all build build-tests check check-native check-clang deps deps-check \
  install format check-format checks-doc check-release check-releases \
  uninstall check-install check-manual $(CROSS_ARCHS) \
  $(addprefix check-,$(CROSS_ARCHS)) asan check-asan clean
all: build

# The preset that `make`, `make install` and `make uninstall` use, and
# its directory (as CMakePresets.json names it).
BUILD_PRESET ?= default
BUILD_DIR = $(if $(filter install-check,$(BUILD_PRESET)),build-install/build,build)

# cond and its catalogues only: a C++ compiler, CMake and gettext.
build:
	$(call configure_and_build,$(BUILD_PRESET),$(INSTALL_DIRS))

# The same build/ with the test programs (BUILD_TESTING).
build-tests:
	$(call configure_and_build,check,$(INSTALL_DIRS))

# After each ctest run, the cases skipped for want of root are named.
check-native: build-tests
	ctest --preset check -j $(JOBS)
	@scripts/skipped-cases build $@

# The native suites of a build with clang in build-clang/: what one
# compiler lets pass, such as a missed warning or a layout it happens to
# give, the other may not.
check-clang:
	$(call configure_and_build,clang,)
	ctest --preset clang -j $(JOBS)
	@scripts/skipped-cases build-clang $@

# The checks' notes of what they did not run go to build-check/not-run.
check: deps-check
	@set -e; mkdir -p build-check; : >build-check/not-run; \
	  export VARDUNE_NOT_RUN='$(CURDIR)/build-check/not-run'; \
	  for target in $(CHECKS); do \
	  echo "== make $$target"; $(MAKE) --no-print-directory $$target; done; \
	  scripts/not-run --summary

# The installation: cond, its manual page and its catalogues. DESTDIR goes
# in front of every path; cond reads its catalogues without it. A relative
# DESTDIR is taken from here, not from the build directory.
install: build
	DESTDIR='$(if $(DESTDIR),$(abspath $(DESTDIR)))' \
	  cmake --build --preset $(BUILD_PRESET) --target install

# Removes the files that the last `make install` wrote, where it wrote
# them: the build tree's install_manifest.txt below the DESTDIR that the
# installation recorded beside it. The DESTDIR of this command is not used.
# Without that list there is nothing to remove, which is said in one line.
uninstall:
	$(if $(wildcard $(BUILD_DIR)/install_manifest.txt),,$(error nothing is \
	  installed from this tree: $(BUILD_DIR)/ holds no install_manifest.txt))
	cmake --build --preset $(BUILD_PRESET) --target uninstall

# The C and C++ sources in the layout of .clang-format, on which the
# clang-format of Debian 12, 13 and unstable (14, 19, 21) agree, and
# check-releases holds them to it: `make format` rewrites them, `make
# check-format` fails on any that differs.
FORMAT_SOURCES = $(sort $(shell find src lib tests bench \
  -name '*.cpp' -o -name '*.h' -o -name '*.c'))
format:
	clang-format -i $(FORMAT_SOURCES)
check-format:
	clang-format --dry-run --Werror $(FORMAT_SOURCES)
	@$(CHECKS_QUERY) doc HACKING.md | cmp -s - HACKING.md || { echo \
	  "check-format: HACKING.md's table of checks is not mk/checks.tsv's; make checks-doc writes it" >&2; \
	  exit 1; }

# HACKING.md's table of checks, from mk/checks.tsv.
checks-doc:
	$(CHECKS_QUERY) doc HACKING.md >HACKING.md.new
	mv HACKING.md.new HACKING.md

# `make install` and `make uninstall` into prefixes inside build-install/
# (the preset "install-check"), each installed cond run in German.
check-install:
	scripts/check-install

# The manual page formats without a warning, lists every message, and
# its escapes and examples are those of build/cond.
check-manual: build
	scripts/check-manual doc/cond.1 build/cond po/vardune.pot po/oxbase.pot

# CMakeLists.txt, NEWS and debian/changelog name one version; make dist
# survives a touched tree and says in one line when there is no checkout.
check-release:
	scripts/check-release build-check

# A cross build, e.g. build-arm64/ (`make arm64`), and its suites
# (`make check-arm64`), run under the user-mode emulator that its preset
# names for cmake/cross.cmake.
$(CROSS_ARCHS):
	$(call configure_and_build,$@,)

$(filter-out $(CHECKS_NOT_RUN),$(addprefix check-,$(CROSS_ARCHS))): check-%: %
	ctest --preset $* -j $(JOBS)
	@scripts/skipped-cases build-$* $@

# cond and every test with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/. The programs carry their own report options
# (tests/sanitize/report_options.c): any report ends its process with
# status 86 or 87, which no test accepts, also in the child processes that
# the suites start with an environment of their own.
asan:
	$(call configure_and_build,asan,)

check-asan: asan
	ctest --preset asan -j $(JOBS)
	@scripts/skipped-cases build-asan $@

# The Debian packages that the targets need, from the lists in
# scripts/packages/: those of `make check` on this release, and those of
# make bench and make coverage. Only root installs, and only what is
# missing.
deps:
	@scripts/install-deps $(CHECK_LISTS) bench coverage
deps-check:
	@scripts/install-deps --native $(CHECK_LISTS)

# The other Debian releases, each with the cross builds whose suites run
# in it: Debian 13's armhf has its 64-bit time ABI, unstable's ppc64el the
# IEEE 128-bit long double. scripts/check-releases makes their minimal
# systems from this machine's mirror, as root.
RELEASES_CHECKED := trixie:armhf,riscv64 sid:ppc64el
ifeq ($(CHECKOUT),)
check-releases:
	@scripts/not-run $@ "outside a git checkout" \
	  "the suites in Debian 13 and unstable" \
	  "the package built there needs debian/, which the release tarball leaves out"
else
check-releases:
	scripts/check-releases build-check/releases $(JOBS) $(RELEASES_CHECKED)
endif

# A check that does not run here says why.
$(CHECKS_NOT_RUN):
	@$(CHECKS_QUERY) not-run $@

include mk/coverage.mk mk/deb.mk mk/fuzz.mk mk/po.mk mk/bench.mk

clean:
	rm -rf build build-*
