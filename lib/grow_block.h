// Growing a heap block that a module keeps for the rest of the run.
#pragma once

#include <stddef.h>

// realloc(block, bytes), or "memory exhausted" and the end of the run. A
// block that cannot grow is released before the report: when the address
// space is used up, the report needs room of its own, for the locale and
// the catalogue that its text comes from.
void *grow_block(void *block, size_t bytes);
