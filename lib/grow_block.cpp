#include "grow_block.h"

#include "stream_check.h"

#include <malloc.h>
#include <stdlib.h>

void *grow_block(void *block, size_t bytes) {
  void *grown = realloc(block, bytes);
  if (!grown) {
    free(block);
    // What the heap no longer uses goes back to the system, so that the
    // address space the block took is there again.
    malloc_trim(0);
    die_out_of_memory();
  }
  return grown;
}
