# Test setup for a cross build whose programs run under an emulator
# (CMAKE_CROSSCOMPILING_EMULATOR). Included by tests/ before its test
# programs are defined: it changes the emulator they are run with.

# A target whose C library cannot be installed beside the machine's own
# (VARDUNE_TARGET_SYSROOT, see cmake/cross.cmake) runs with that library's
# packages unpacked into the build tree, in which the emulator looks up the
# absolute paths of the target's programs first: their loader and
# libraries, the C library's character-set converters (which unstable has
# moved partly into libc-gconv-modules-extra), and its C.UTF-8 locale,
# which only the target's own C library package has in the target's byte
# order.
if(VARDUNE_TARGET_SYSROOT)
  set(sysroot ${CMAKE_BINARY_DIR}/sysroot)
  set(sysroot_script ${PROJECT_SOURCE_DIR}/scripts/target-sysroot)
  add_custom_command(
    OUTPUT ${sysroot}/usr/lib/locale/C.utf8/LC_CTYPE
    COMMAND ${sysroot_script} ${sysroot} ${VARDUNE_TARGET_ARCH}
            libc6 libc-bin libstdc++6 libgcc-s1 libc-gconv-modules-extra?
    DEPENDS ${sysroot_script}
    COMMENT "Downloading the ${VARDUNE_TARGET_ARCH} C and C++ libraries"
    VERBATIM)
  add_custom_target(target_sysroot ALL
    DEPENDS ${sysroot}/usr/lib/locale/C.utf8/LC_CTYPE)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR
       ${VARDUNE_EMULATOR_PREFIX_OPTION} ${sysroot})
endif()

# The suites start cond through the emulator as well, with the emulator's
# option that hands cond its entry 0. The test programs get these settings
# from the environment of the command that starts them, the emulator,
# however their cases are registered with ctest.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " cond_launcher)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
    "COND_LAUNCHER=${cond_launcher}"
    COND_LAUNCHER_ARGV0=${VARDUNE_EMULATOR_ARGV0_OPTION}
    ${CMAKE_CROSSCOMPILING_EMULATOR})

# Each start of a test program under the emulator costs about as much as
# the cases of a small program take, so a ctest test per case would spend
# half of the suites' time starting programs: each program is one test
# that runs all its cases. When it fails, ctest shows its output, in which
# GoogleTest names every failed case; GTEST_FILTER picks cases to run.
set(VARDUNE_TEST_PER_PROGRAM ON)
