// Whether the C library can read a compiled message catalogue safely.
#pragma once

#include <stddef.h>

// 1 when the C library either refuses the catalogue image outright (too
// short, wrong magic number, unknown revision) or can look messages up in
// it without reading outside it and without searching forever; 0 when it
// would accept an image that is damaged.
int catalogue_image_is_harmless(const unsigned char *data, size_t size);

// The same for the file at path; a file that is missing or cannot be
// opened is harmless, since the C library cannot load it either.
int catalogue_file_is_harmless(const char *path);
