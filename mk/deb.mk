# `make deb`: the Debian packages of cond, built by CPack from the install
# rules, for amd64 from a release build of its own and for armhf from the
# cross build. `make check-deb` inspects them and runs the amd64 one.

DEB_DIR ?= build-deb
DEB_AMD64_BUILD_DIR ?= $(DEB_DIR)/amd64
ARMHF_BUILD_DIR ?= build-armhf

.PHONY: deb deb-amd64 deb-armhf check-deb

deb: deb-amd64 deb-armhf

# Fixed settings, whatever the developer's CMAKE_ARGS: a package installs
# under /usr and reads its catalogues from /usr/share/locale.
deb-amd64:
	cmake -S . -B $(DEB_AMD64_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DVARDUNE_TESTS=OFF -DVARDUNE_LOCALEDIR=/usr/share/locale
	cmake --build $(DEB_AMD64_BUILD_DIR) -j $(JOBS)
	cpack --config $(DEB_AMD64_BUILD_DIR)/CPackConfig.cmake -B $(CURDIR)/$(DEB_DIR)

deb-armhf: armhf
	cpack --config $(ARMHF_BUILD_DIR)/CPackConfig.cmake -B $(CURDIR)/$(DEB_DIR)

check-deb: deb
	scripts/check-deb $(DEB_DIR) amd64 armhf

CHECKS += check-deb
