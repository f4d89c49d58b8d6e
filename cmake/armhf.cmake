# Cross build for 32-bit ARM, hard-float, with Debian's arm-linux-gnueabihf
# compilers and C library. Programs built here run on this machine through
# the user-mode emulator, which is named explicitly: nothing registers it
# with the kernel, so the target's executables cannot be started directly.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(VARDUNE_ARMHF_TRIPLET arm-linux-gnueabihf)
# The compilers link with the cross packages' libraries and headers below
# this directory.
set(VARDUNE_ARMHF_SYSROOT /usr/${VARDUNE_ARMHF_TRIPLET})

set(CMAKE_C_COMPILER ${VARDUNE_ARMHF_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VARDUNE_ARMHF_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH ${VARDUNE_ARMHF_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run with the target's own C library package (libc6:armhf),
# installed beside the machine's own: its loader, /lib/ld-linux-armhf.so.3,
# finds the library, and the library its character-set converters, where a
# system of the target has them, so the emulator needs no directory of its
# own. An absolute path: the test programs start it with execve, which
# does not search PATH.
find_program(VARDUNE_QEMU_ARM qemu-arm REQUIRED NO_CMAKE_FIND_ROOT_PATH)
if(NOT EXISTS /lib/ld-linux-armhf.so.3)
  message(FATAL_ERROR
    "The armhf C library (libc6:armhf) is missing; `make deps` installs it")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VARDUNE_QEMU_ARM})
# The emulator's option that sets the argument vector's entry 0 of the
# program it runs (by default it passes the program's path).
set(VARDUNE_EMULATOR_ARGV0_OPTION -0)
