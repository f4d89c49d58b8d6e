// The program's name for the prefix of its diagnostics.
#pragma once

// Points program_invocation_name and program_invocation_short_name into
// argv0, seeing through the wrappers of an uninstalled libtool build.
void record_program_name(char *argv0);
