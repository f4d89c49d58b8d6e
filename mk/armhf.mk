# The 32-bit ARM hard-float build, cross-compiled into build-armhf/ and
# tested under the user-mode emulator that the toolchain file names.

ARMHF_BUILD_DIR ?= build-armhf

.PHONY: armhf configure-armhf check-armhf

configure-armhf:
	cmake -S . -B $(ARMHF_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/armhf.cmake $(CMAKE_ARGS)

armhf: configure-armhf
	cmake --build $(ARMHF_BUILD_DIR) -j $(JOBS)

check-armhf: armhf
	ctest --test-dir $(ARMHF_BUILD_DIR) --output-on-failure -j $(JOBS)

CHECKS += check-armhf
