// The states that no input can reach end the process abnormally, with the
// platform's assertion message naming the condition that does not hold,
// in every build: NDEBUG switches none of the checks off.
#include "binary.h"
#include "cursor.h"
#include "evaluate.h"
#include "quote_slots.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

namespace {

// The words "1 x 2" at the cursor, for an operator kind that is none.
void evaluate_no_kind() {
  static char program[] = "cond", one[] = "1", x[] = "x", two[] = "2";
  static char *words[] = {program, one, x, two, nullptr};
  arg_vector = words;
  arg_count = 4;
  arg_pos = 1;
  evaluate_binary(false, NO_BINARY_OP);
}

struct Unreachable {
  const char *name;
  void (*reach)();
  const char *condition;
};

const Unreachable unreachable[] = {
    {"no_words_to_count", [] { read_by_count(0); }, "0 < nargs"},
    {"negative_word_count", [] { read_by_count(-1); }, "0 < nargs"},
    {"negative_slot", [] { quote_operand_n(-1, "x", &operand_quoting); },
     "n >= 0"},
    {"binary_without_kind", evaluate_no_kind, "unreachable"},
};

class InvariantDeathTest : public testing::TestWithParam<Unreachable> {};

TEST_P(InvariantDeathTest, AbortsNamingTheCondition) {
  EXPECT_EXIT(GetParam().reach(), testing::KilledBySignal(SIGABRT),
              std::string("Assertion `") + GetParam().condition + "' failed");
}

INSTANTIATE_TEST_SUITE_P(States, InvariantDeathTest,
                         testing::ValuesIn(unreachable),
                         [](const testing::TestParamInfo<Unreachable> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
