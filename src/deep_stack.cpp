#include "deep_stack.h"

#include "stream_check.h"

#include <pthread.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/resource.h>

// What stays free below a floor: one level of the recursion, from one
// group to the next, and the deepest call that a level makes. That is a
// diagnostic, which sets up the locale the first time, looks up its
// message, may load a character-set converter for it, formats a long
// quoted word and runs the exit handlers, or else the start of a new
// stack. Each takes less than 16 KiB in the optimised, the sanitized and
// the 32-bit ARM builds alike; the reserve leaves four times as much.
static const uintptr_t stack_reserve = 64 * 1024;

// The stacks of a deep evaluation double in size, so that a few of them
// hold any nesting, up to a size past which a new thread costs little
// against the levels that fill it. (AddressSanitizer declines to clean up
// more than 64 MiB of stack before a function that does not return, and
// says so on standard error.)
static const size_t first_segment_bytes = 256 * 1024;
static const size_t largest_segment_bytes = 32 * 1024 * 1024;

// Of the main stack no more than this is used, whatever its limit. With
// no limit the kernel lays out the address space the legacy way, where
// mappings may come to lie anywhere below the stack; and a user-mode
// emulator or an instrumenting tool may run the program on a stack of its
// own, as large as the smaller of the limit and this, or a little larger,
// while the program is told the limit.
static const rlim_t largest_main_stack_bytes = 8 * 1024 * 1024;

StackRoom stack_room = {UINTPTR_MAX, 0};

static rlim_t smaller(rlim_t a, rlim_t b) {
  return a < b ? a : b;
}

// Under a limit of the address space the main stack may find no room to
// grow, and a plain access there faults. A system call that writes there
// makes the kernel grow the stack at once, or report that it cannot. Only
// addresses far below the caller's frame, where nothing lives even while
// the call runs, are written; a floor nearer than that is above the frame
// anyway.
static bool main_stack_grows_to(uintptr_t address) {
  if (address + stack_reserve >=
      reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))
    return true;
  struct rlimit *scratch = reinterpret_cast<struct rlimit *>(
      address & ~uintptr_t{alignof(struct rlimit) - 1});
  return getrlimit(RLIMIT_STACK, scratch) == 0;
}

// The kernel copies the program's file name to the top of the main stack,
// and the stack may grow down from there by its limit. UINTPTR_MAX when
// that is unknown.
static uintptr_t main_stack_floor() {
  const uintptr_t file_name = getauxval(AT_EXECFN);
  struct rlimit limit, address_space;
  if (file_name == 0 || getrlimit(RLIMIT_STACK, &limit) != 0 ||
      getrlimit(RLIMIT_AS, &address_space) != 0)
    return UINTPTR_MAX;
  const uintptr_t top =
      file_name + strlen(reinterpret_cast<const char *>(file_name)) + 1;
  rlim_t span = smaller(limit.rlim_cur, largest_main_stack_bytes);
  // Grown now as far as it can be, the stack never needs to grow later.
  if (address_space.rlim_cur != RLIM_INFINITY)
    while (span > 2 * stack_reserve && !main_stack_grows_to(top - span))
      span /= 2;
  if (span <= stack_reserve)
    return top;
  return top - span + stack_reserve;
}

struct Segment {
  int nargs;
  StackRoom room;
  int value;
};

static void *evaluate_on_segment(void *arg) {
  Segment *segment = static_cast<Segment *>(arg);
  stack_room = segment->room;
  segment->value = evaluate_by_count(segment->nargs);
  return nullptr;
}

// The evaluation goes on on a thread of its own, whose stack is twice the
// size of the one it leaves, with an inaccessible page below it; this
// thread only waits for it. Its diagnostics and its exits run there too. A
// stack or a thread that cannot be had is memory that cannot be had.
static int evaluate_on_new_stack(int nargs) {
  const StackRoom left = stack_room;
  Segment segment = {nargs, {0, first_segment_bytes}, 0};
  if (left.bytes != 0)
    segment.room.bytes = left.bytes < largest_segment_bytes / 2
                             ? 2 * left.bytes
                             : largest_segment_bytes;
  const size_t page = getauxval(AT_PAGESZ);
  const size_t mapped = page + segment.room.bytes;
  char *block =
      static_cast<char *>(mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0));
  if (block == MAP_FAILED)
    die_out_of_memory();
  segment.room.floor =
      reinterpret_cast<uintptr_t>(block) + page + stack_reserve;
  pthread_attr_t attributes;
  pthread_t thread;
  if (mprotect(block, page, PROT_NONE) != 0 ||
      pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstack(&attributes, block + page, segment.room.bytes) !=
          0 ||
      pthread_create(&thread, &attributes, evaluate_on_segment, &segment) != 0)
    die_out_of_memory();
  pthread_join(thread, nullptr);
  munmap(block, mapped);
  stack_room = left;
  return segment.value;
}

int evaluate_by_count_elsewhere(int nargs) {
  // Only the main thread comes here unmeasured: the others start after it.
  if (stack_room.floor == UINTPTR_MAX) {
    stack_room.floor = main_stack_floor();
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) >=
        stack_room.floor)
      return evaluate_by_count(nargs);
  }
  return evaluate_on_new_stack(nargs);
}
