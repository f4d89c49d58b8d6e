# The release tarball (`make dist`), and the Debian source package built
# from it with its binary packages for this machine's architecture, armhf,
# arm64 and i386 (`make deb`, scripts/build-deb): build-deb/source/ and
# build-deb/ARCH/.

DIST_DIR := build-dist
DEB_DIR := build-deb
# Expanded only by the targets that use it: a plain `make` needs no dpkg.
DEB_HOST_ARCH = $(shell dpkg --print-architecture)
DEB_ARCHS = $(DEB_HOST_ARCH) $(filter-out $(DEB_HOST_ARCH),armhf arm64 i386)

.PHONY: dist deb check-deb check-build-depends check-lists check-reproducible

# The release tarball is made from the git checkout, and the packages from
# it with debian/, which the tarball leaves out: unpacked from it, the
# checks of the packages say that they need the checkout, and pass.
NO_CHECKOUT = is no git checkout: the release tarball is made from one, \
  and the packages with debian/, which it leaves out
ifeq ($(CHECKOUT),)
dist deb:
	$(error $(CURDIR) $(NO_CHECKOUT))
else
# build-dist/vardune-VERSION.tar.gz: the tracked files without debian/.
dist:
	scripts/dist $(DIST_DIR)

deb:
	tarball=$$(scripts/dist $(DIST_DIR)) && \
	  scripts/build-deb "$$tarball" $(DEB_DIR) $(JOBS) $(DEB_ARCHS)

# lintian on the source package and every binary package, the package
# test (tests/installed/expressions) on each package, and installation,
# removal and purge by piuparts.
check-deb: deb
	scripts/check-deb $(DEB_DIR) $(DEB_ARCHS)

# The source package builds, with its suites, in a minimal Debian that
# holds only its Build-Depends.
check-build-depends: deb
	scripts/check-build-depends $(DEB_DIR) $(JOBS)

# In a minimal Debian with the packages of scripts/packages/ alone, the
# Build-Depends are met and every program of `make check` is there.
check-lists:
	scripts/check-lists build-check '$(shell $(CHECKS_QUERY) programs)' \
	  $(CHECK_LISTS)

# The release tarball and every package made a second time elsewhere are
# bit for bit the same.
check-reproducible: deb
	scripts/check-reproducible $(DEB_DIR) $(JOBS) $(DEB_ARCHS)
endif
