# Test setup for a cross build whose programs run under an emulator
# (CMAKE_CROSSCOMPILING_EMULATOR). Included by tests/ before its test
# programs are defined: it changes the emulator they are run with.

# The target C library's character-set converters, which the cross
# packages leave out, for the emulated programs to find through GCONV_PATH.
set(VARDUNE_TARGET_GCONV ${CMAKE_BINARY_DIR}/gconv)
add_custom_command(
  OUTPUT ${VARDUNE_TARGET_GCONV}/gconv-modules
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/armhf-gconv ${VARDUNE_TARGET_GCONV}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/armhf-gconv
  COMMENT "Fetching the target C library's character-set converters"
  VERBATIM)
add_custom_target(target_gconv ALL DEPENDS ${VARDUNE_TARGET_GCONV}/gconv-modules)
# Every test program links the support library, defined later on.
cmake_language(DEFER CALL add_dependencies vardune_test_support target_gconv)

# The suites start cond through the emulator as well, with the emulator's
# option that hands cond its entry 0. The suites give cond an exact
# environment of their own, so the converters' path goes to it through the
# emulator.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " cond_launcher)
string(APPEND cond_launcher
       " ${VARDUNE_EMULATOR_ENV_OPTION} GCONV_PATH=${VARDUNE_TARGET_GCONV}")

# The test programs get their environment from the command that starts
# them, the emulator: a ctest property would have to name every discovered
# case, and the names of some cannot be listed.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
    GCONV_PATH=${VARDUNE_TARGET_GCONV}
    "COND_LAUNCHER=${cond_launcher}"
    COND_LAUNCHER_ARGV0=${VARDUNE_EMULATOR_ARGV0_OPTION}
    ${CMAKE_CROSSCOMPILING_EMULATOR})
