# Cross build for 32-bit ARM, hard-float, with Debian's arm-linux-gnueabihf
# compilers and C library. Programs built here run on this machine through
# the user-mode emulator, which is named explicitly: nothing registers it
# with the kernel, so the target's executables cannot be started directly.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(VARDUNE_ARMHF_TRIPLET arm-linux-gnueabihf)
# The target's libraries and headers; the compilers find them by themselves,
# the emulator needs to be told (for the dynamic loader and libc).
set(VARDUNE_ARMHF_SYSROOT /usr/${VARDUNE_ARMHF_TRIPLET})

set(CMAKE_C_COMPILER ${VARDUNE_ARMHF_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VARDUNE_ARMHF_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH ${VARDUNE_ARMHF_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# An absolute path: the test programs start it with execve, which does not
# search PATH.
find_program(VARDUNE_QEMU_ARM qemu-arm REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${VARDUNE_QEMU_ARM} -L ${VARDUNE_ARMHF_SYSROOT})
# The emulator's option that sets the argument vector's entry 0 of the
# program it runs (by default it passes the program's path).
set(VARDUNE_EMULATOR_ARGV0_OPTION -0)
# Its option that sets a variable in the environment of the program it runs.
set(VARDUNE_EMULATOR_ENV_OPTION -E)
