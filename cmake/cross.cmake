# Cross build with Debian's cross compilers and C library for one target,
# named by the preset (CMakePresets.json):
#   VARDUNE_TARGET_ARCH       the Debian architecture, e.g. arm64
#   VARDUNE_TARGET_TRIPLET    the compilers' prefix, e.g. aarch64-linux-gnu
#   VARDUNE_TARGET_PROCESSOR  CMAKE_SYSTEM_PROCESSOR, e.g. aarch64
#   VARDUNE_TARGET_EMULATOR   the user-mode emulator that runs the target's
#                             programs, e.g. qemu-aarch64; none where this
#                             machine's kernel runs them itself (i386)
#   VARDUNE_TARGET_SYSROOT    ON where the target's C library cannot be
#                             installed beside the machine's own: the build
#                             downloads it into its tree (tests/)
# Nothing registers an emulator with the kernel, so the emulated target's
# executables cannot be started directly.
set(CMAKE_SYSTEM_NAME Linux)
# The compiler checks configure projects of their own, which see only
# these of the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
  VARDUNE_TARGET_ARCH VARDUNE_TARGET_TRIPLET VARDUNE_TARGET_PROCESSOR
  VARDUNE_TARGET_EMULATOR VARDUNE_TARGET_SYSROOT)
foreach(setting ARCH TRIPLET PROCESSOR)
  if(NOT VARDUNE_TARGET_${setting})
    message(FATAL_ERROR "cmake/cross.cmake needs VARDUNE_TARGET_${setting}")
  endif()
endforeach()
set(CMAKE_SYSTEM_PROCESSOR ${VARDUNE_TARGET_PROCESSOR})

set(CMAKE_C_COMPILER ${VARDUNE_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VARDUNE_TARGET_TRIPLET}-g++)
# The compilers link with the cross packages' libraries and headers below
# this directory.
set(CMAKE_FIND_ROOT_PATH /usr/${VARDUNE_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Unless VARDUNE_TARGET_SYSROOT is set, the programs run with the target's
# own C and C++ library packages (libc6:ARCH, libstdc++6:ARCH), installed
# beside the machine's own: the target's loader finds its libraries, and
# the C library its character-set converters, where a system of the
# target has them, so the emulator needs no directory of its own.
if(NOT VARDUNE_TARGET_SYSROOT)
  execute_process(
    COMMAND dpkg-query -W -f=\${db:Status-Status} libc6:${VARDUNE_TARGET_ARCH}
    OUTPUT_VARIABLE status ERROR_QUIET)
  if(NOT status STREQUAL "installed")
    message(FATAL_ERROR "The ${VARDUNE_TARGET_ARCH} C library "
      "(libc6:${VARDUNE_TARGET_ARCH}) is missing; `make deps` installs it")
  endif()
endif()

if(VARDUNE_TARGET_EMULATOR)
  # An absolute path: the test programs start it with execve, which does
  # not search PATH.
  find_program(VARDUNE_EMULATOR_PATH ${VARDUNE_TARGET_EMULATOR} REQUIRED
               NO_CMAKE_FIND_ROOT_PATH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARDUNE_EMULATOR_PATH})
  # The emulator's option that sets the argument vector's entry 0 of the
  # program it runs (by default it passes the program's path), and the one
  # that names the directory it takes the target's absolute paths from.
  set(VARDUNE_EMULATOR_ARGV0_OPTION -0)
  set(VARDUNE_EMULATOR_PREFIX_OPTION -L)
endif()
