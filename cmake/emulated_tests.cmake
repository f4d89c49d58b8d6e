# Test setup for a cross build whose programs run under an emulator
# (CMAKE_CROSSCOMPILING_EMULATOR). Included by tests/ before its test
# programs are defined: it changes the emulator they are run with.

# The suites start cond through the emulator as well, with the emulator's
# option that hands cond its entry 0. The test programs get these settings
# from the environment of the command that starts them, the emulator: a
# ctest property would have to name every discovered case, and the names
# of some cannot be listed.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " cond_launcher)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
    "COND_LAUNCHER=${cond_launcher}"
    COND_LAUNCHER_ARGV0=${VARDUNE_EMULATOR_ARGV0_OPTION}
    ${CMAKE_CROSSCOMPILING_EMULATOR})
