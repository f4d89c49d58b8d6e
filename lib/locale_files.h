// The files that setting the locale from the environment would map, found
// without loading them.
#pragma once

#include <stddef.h>

// The bytes of the files that setlocale(LC_ALL, "") would map for the
// locale names of the environment, from the directories that the C
// library reads locales from: for each category the first file found
// among the spellings of its name, added up. 0 when no file is found,
// as for a locale that does not exist or one in the system's archive.
// Without the memory to look, "memory exhausted" ends the run.
size_t locale_file_bytes();

// Whether setlocale reads the system's locale archive: it is there, and
// no LOCPATH is read instead.
bool locale_archive_read();
