#include "report_stack.h"

#include "address_space.h"

#include <stdint.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/resource.h>

// A report looks its text up, which may set the locale and load a
// character-set converter. Where the address space is used up, that load
// fails, and the C library's error path binds a symbol lazily, which
// saves the processor's whole register state on the stack. The stack can
// grow only while the address space has room: a report that needs a page
// of it more than is mapped then dies of a signal instead of saying what
// happened. So the pages that a report takes are mapped first, while what
// the program gave back is still free, and stay mapped for the run.
static constexpr size_t report_stack_bytes = size_t{32} << 10;

// The bytes by which the stack may reach below sp under its limit. The
// kernel puts the executable's file name at the very top of the stack,
// one pointer below the end of its mapping.
static size_t stack_limit_room(uintptr_t sp, size_t page) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0)
    return 0;
  if (limit.rlim_cur == RLIM_INFINITY)
    return SIZE_MAX;
  const char *file_name = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
  if (!file_name)
    return 0;
  const uintptr_t end =
      reinterpret_cast<uintptr_t>(file_name) + strlen(file_name) + 1;
  const uintptr_t top = (end + sizeof(void *) + page - 1) / page * page;
  // Not the process's own stack: a tool runs the program on another.
  if (top < sp || top - sp >= limit.rlim_cur)
    return 0;
  return limit.rlim_cur - (top - sp);
}

// The smallest page of any target: a write every this many bytes reaches
// every page, whatever the page size.
static constexpr size_t smallest_page = 4096;

// A frame of a fixed size below the caller's, a write in each of its
// pages: an ordinary call maps what the report will take. The writes go
// through a pointer that the compiler cannot see through, so the frame is
// laid out whole, not cut down to the bytes written.
template <size_t bytes> [[gnu::noinline]] static void touch_frame() {
  char frame[bytes];
  volatile char *volatile pages = frame;
  for (size_t at = bytes; at > 0; at -= smallest_page)
    pages[at - 1] = 0;
  pages[0] = 0;
}

static void touch_stack(size_t bytes) {
  switch (bytes) {
  case report_stack_bytes:
    touch_frame<report_stack_bytes>();
    break;
  case report_stack_bytes / 2:
    touch_frame<report_stack_bytes / 2>();
    break;
  case report_stack_bytes / 4:
    touch_frame<report_stack_bytes / 4>();
    break;
  case report_stack_bytes / 8:
    touch_frame<report_stack_bytes / 8>();
    break;
  }
}

// The pages stay mapped: a second call, on the way from a failed
// set-up of the locale to its report, has nothing left to do.
static bool report_stack_mapped = false;

void map_report_stack() {
  if (report_stack_mapped)
    return;
  report_stack_mapped = true;
  const size_t page = getauxval(AT_PAGESZ);
  char here = 0;
  // A page is kept from the limit for the frames of these functions.
  size_t room = stack_limit_room(reinterpret_cast<uintptr_t>(&here), page);
  room = room > page ? room - page : 0;
  // Less than all of it where there is less room: every page counts.
  for (size_t bytes = report_stack_bytes; bytes >= smallest_page; bytes /= 2) {
    if (bytes <= room && address_space_has_room(bytes)) {
      touch_stack(bytes);
      return;
    }
  }
}
