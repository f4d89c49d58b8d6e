// The stack that nested groups take. The evaluator recurses only through
// parenthesised groups. Each group, before its words are evaluated, checks
// that the stack it runs on still has room for one more level and for the
// deepest call that a level makes; where it has not, the group goes on on
// a larger stack of its own. So the stack taken follows the depth that the
// words reach, whatever their number.
#pragma once

#include "evaluate.h"

#include <stddef.h>
#include <stdint.h>

// The stack that the evaluation runs on.
struct StackRoom {
  // Below this address there is no room for another level. Above every
  // address until the first group measures the main stack.
  uintptr_t floor;
  // The stack's size; 0 for the main stack.
  size_t bytes;
};
extern StackRoom stack_room;

// evaluate_by_count below the floor: on the main stack when its first
// measurement finds room, else on a new stack.
int evaluate_by_count_elsewhere(int nargs);

// evaluate_by_count for the words of a group, one level deeper.
inline int evaluate_by_count_nested(int nargs) {
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) <
      stack_room.floor)
    return evaluate_by_count_elsewhere(nargs);
  return evaluate_by_count(nargs);
}
