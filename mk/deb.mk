# The Debian packages of cond, for this machine's architecture and for
# armhf, each built by dpkg-buildpackage from debian/ in a copy of the
# source tree (scripts/build-deb): build-deb/ARCH/vardune_*.deb.

DEB_DIR := build-deb
DEB_ARCHS := $(shell dpkg --print-architecture) armhf

.PHONY: deb check-deb check-reproducible

deb:
	@set -e; for arch in $(DEB_ARCHS); do \
	  scripts/build-deb $(DEB_DIR)/$$arch $$arch $(JOBS); done

# lintian, the checks no tool makes, installation into a scratch root, and
# the package's own test (debian/tests) through autopkgtest.
check-deb: deb
	scripts/check-deb $(DEB_DIR) $(DEB_ARCHS)

# A second build of each package elsewhere and later is bit for bit the
# same.
check-reproducible: deb
	scripts/check-reproducible $(DEB_DIR) $(JOBS) $(DEB_ARCHS)
