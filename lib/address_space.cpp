#include "address_space.h"

#include <sys/mman.h>

// Inaccessible and unreserved, the mapping counts against the limit on
// the address space and nothing else.
bool address_space_has_room(size_t bytes) {
  void *probe = mmap(nullptr, bytes, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED)
    return false;
  munmap(probe, bytes);
  return true;
}
