// Whether the address space has room, told without keeping any of it.
#pragma once

#include <stddef.h>

// Whether a mapping of bytes can be made now. It is made and undone: what
// the stack or the C library maps next takes room from the same limit.
bool address_space_has_room(size_t bytes);
