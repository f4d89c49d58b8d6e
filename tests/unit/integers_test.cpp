// Integer operands against independent references: exact machine arithmetic
// on numbers that fit, and numbers of hundreds of digits built so that
// their order is known by construction.
#include "integers.h"

#include "expected_text.h"

#include <errno.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The array serves twice: white_space() indexes it with below(6), which leaves out the terminating
// null, and reference_accepts() searches with it as a set. A byte added here needs a larger bound
// there.
const char c_white_space[] = " \t\n\v\f\r";

class Integers : public testing::Test {
public:
  void SetUp() override {
    setlocale(LC_ALL, "C");
  }
  // The seed is fixed and the framework builds a new fixture for each test, so a test's values
  // don't depend on which tests ran before it. An added draw changes every later value in the same
  // test.
  std::mt19937_64 random{20240611};

  // Draws from 0 to n - 1. n must not be 0, because n - 1 would wrap to the largest size_t.
  size_t below(size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  }
  std::string white_space(size_t max) {
    std::string text;
    for (size_t n = below(max + 1); n > 0; --n)
      text += c_white_space[below(6)];
    return text;
  }
  // With nonzero_first the text has no leading zero, so its length alone ranks it against numbers
  // of other lengths.
  std::string digits(size_t n, bool nonzero_first) {
    std::string text;
    for (size_t k = 0; k < n; ++k)
      text += static_cast<char>(
          '0' + (k == 0 && nonzero_first ? 1 + below(9) : below(10)));
    return text;
  }
};

// Comparing instead of subtracting can't overflow, whatever the two values are.
int sign(long long a, long long b) {
  return (a > b) - (a < b);
}

// Reduces a comparison result to -1, 0 or 1, so the tests rely on its sign and not on its size.
int sign(int c) {
  return (c > 0) - (c < 0);
}

// The reference validation: white space, an optional sign, digits, white
// space; and where the integer text starts.
bool reference_accepts(const std::string &word, size_t *start) {
  size_t p = word.find_first_not_of(c_white_space);
  if (p == std::string::npos)
    return false;
  *start = word[p] == '+' ? p + 1 : p;
  // A plus is skipped in both positions, but a minus stays in the text that *start marks. For "
  // +12 " both are 2; for "-7" *start is 0 and q is 1.
  size_t q = word[p] == '+' || word[p] == '-' ? p + 1 : p;
  // The search gives npos when the digits run to the end of the word; the minimum turns that into
  // the word's size. A lone "+" then has end equal to q and is rejected as having no digits.
  const size_t end =
      std::min(word.find_first_not_of("0123456789", q), word.size());
  if (end == q)
    return false;
  return word.find_first_not_of(c_white_space, end) == std::string::npos;
}

std::string expected_rejection(const std::string &word) {
  return std::string(program_invocation_short_name) + ": invalid integer " +
         quoted(word, "C") + "\n";
}

TEST_F(Integers, ParseMatchesReferenceOnGeneratedWords) {
  // Words over the bytes that matter to the rule, and a few that must not.
  static const char *const pieces[] = {
      " ", "\t", "\n", "\v", "\f", "\r", "+",        "-",    "0",
      "1", "5",  "9",  "a",  "x",  ".",  "\xd9\xa1", "\xa0", "e"};
  int accepted = 0;
  // Each rejected word costs a child process, since the call exits, so distinct ones are gathered
  // up to 150 and run after the loop.
  std::vector<std::string> rejected;
  for (int round = 0; round < 20000; ++round) {
    std::string word;
    for (size_t n = below(7); n > 0; --n)
      word += pieces[below(sizeof pieces / sizeof *pieces)];
    size_t start;
    if (reference_accepts(word, &start)) {
      ++accepted;
      // This compares addresses, not text: the result must point into the caller's own word.
      EXPECT_EQ(parse_integer_operand(word.c_str()), word.c_str() + start)
          << show_words({word});
    } else if (rejected.size() < 150 &&
               std::find(rejected.begin(), rejected.end(), word) ==
                   rejected.end()) {
      rejected.push_back(word);
    }
  }
  EXPECT_GT(accepted, 1000); // the generator reaches both outcomes
  ASSERT_EQ(rejected.size(), 150u);
  for (const auto &word : rejected) {
    SCOPED_TRACE(show_words({word}));
    EXPECT_EXIT(parse_integer_operand(word.c_str()), testing::ExitedWithCode(2),
                testing::AllOf(testing::StartsWith(
                                   std::string(program_invocation_short_name) +
                                   ": invalid integer '"),
                               testing::EndsWith("'\n")));
  }
}

TEST_F(Integers, ParseReturnsTheTextAfterBlanksAndPlus) {
  struct Case {
    const char *word;
    // Offset in word where the returned text must begin. Leading zeros and trailing white space
    // stay in that text.
    size_t start;
  };
  for (const Case &c : {Case{"0", 0}, Case{"+0", 1}, Case{"-0", 0},
                        Case{"  12", 2}, Case{" +12 ", 2}, Case{"\t-7\n", 1},
                        Case{"007", 0}, Case{"-007  ", 0}}) {
    EXPECT_EQ(parse_integer_operand(c.word), c.word + c.start) << c.word;
  }
  const std::string huge = " +" + std::string(5000, '9') + " ";
  EXPECT_EQ(parse_integer_operand(huge.c_str()), huge.c_str() + 2);
}

TEST_F(Integers, ParseRejectsWithOneMessage) {
  for (const char *word : {"",    " ",   "+",   "-",   "- 1",  "+-1", "--1",
                           "-+1", "++1", "1 2", "12a", "1-",   "1+",  "0x10",
                           "1e3", "1.0", "abc", "\t",  "1\t2", " - ", "1 -"}) {
    SCOPED_TRACE(show_words({word}));
    // The whole of the child's standard error must equal the message, so additional output fails
    // too.
    EXPECT_EXIT(parse_integer_operand(word), testing::ExitedWithCode(2),
                testing::Eq(expected_rejection(word)));
  }
}

// A text for value with some leading zeros, an optional "+", white space
// around, all of which must not change the number.
std::string spelled(Integers &t, long long value, std::string *word) {
  std::string sign_text = value < 0 ? "-" : (t.below(3) == 0 ? "+" : "");
  if (value == 0 && t.below(3) == 0)
    sign_text = "-";
  // Negating in unsigned arithmetic is defined for every long long. For -5 the cast gives 2^64 -
  // 5, and 0 minus that wraps to 5.
  unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
  *word = t.white_space(2) + sign_text + std::string(t.below(4), '0') +
          std::to_string(magnitude) + t.white_space(2);
  return *word;
}

TEST_F(Integers, CompareMatchesMachineArithmetic) {
  for (int round = 0; round < 20000; ++round) {
    // Lengths from 1 to 18 digits, so that the values fit in 64 bits.
    auto value = [&] {
      const int length = 1 + below(18);
      // Leading zeros are allowed here, so the value may have fewer digits than length. Eighteen
      // nines still fit in a long long.
      long long v = std::stoll(digits(length, false));
      if (below(8) == 0)
        v = below(3); // small values and zero come up often
      return below(2) ? -v : v;
    };
    const long long a = value();
    // Two independent draws are seldom equal, so a quarter of the rounds reuse a and compare two
    // spellings of one number.
    const long long b = below(4) == 0 ? a : value();
    std::string left, right;
    spelled(*this, a, &left);
    spelled(*this, b, &right);
    const char *x = parse_integer_operand(left.c_str());
    const char *y = parse_integer_operand(right.c_str());
    ASSERT_EQ(sign(compare_decimal_strings(x, y)), sign(a, b))
        << show_words({left, right});
  }
}

TEST_F(Integers, CompareLongNumbersByConstruction) {
  for (int round = 0; round < 3000; ++round) {
    // From 20 to 319 digits. With a nonzero first digit even the shortest exceeds a long long.
    const size_t n = 20 + below(300);
    const std::string d = digits(n, true);
    // bigger: d with one digit raised, so bigger > d with as many digits.
    std::string bigger = d;
    size_t k = below(n);
    // A 9 can't be raised, and below() would get 0 for it, so another position is drawn.
    while (bigger[k] == '9')
      k = below(n);
    // Adds at least 1 and stops at '9': a '7' becomes '8' or '9'.
    bigger[k] = static_cast<char>(bigger[k] + 1 + below('9' - bigger[k]));
    // A prefix of 1 to n - 1 digits: for n = 20, below(19) gives 0 to 18 and the length runs from
    // 19 down to 1.
    const std::string shorter = d.substr(0, n - 1 - below(n - 1));
    const std::string longer = d + digits(1 + below(3), false);

    // Up to four leading zeros and the white space keep the length of the raw text from hinting at
    // the size of the number.
    auto word = [&](const std::string &digit_run, bool negative) {
      return white_space(2) + (negative ? "-" : (below(2) ? "+" : "")) +
             std::string(below(5), '0') + digit_run + white_space(2);
    };
    struct Pair {
      std::string left, right;
      // Expected sign of comparing left with right. It flips when both numbers are negative, as
      // the larger magnitude is then the smaller number.
      int order;
    };
    const std::vector<Pair> pairs = {
        {word(d, false), word(d, false), 0},
        {word(d, true), word(d, true), 0},
        {word(d, false), word(bigger, false), -1},
        {word(d, true), word(bigger, true), 1},
        {word(shorter, false), word(d, false), -1},
        {word(shorter, true), word(d, true), 1},
        {word(longer, false), word(d, false), 1},
        {word(longer, true), word(d, true), -1},
        {word(d, true), word(shorter, false), -1},
        {word(d, true), word("0", false), -1},
        {word("0", true), word(d, false), -1},
        {word(d, false), word("0", true), 1},
        {word(d, false), word(std::to_string(below(1000000)), below(2)), 1},
        {word(d, true), word(std::to_string(below(1000000)), below(2)), -1},
    };
    for (const Pair &p : pairs) {
      const char *x = parse_integer_operand(p.left.c_str());
      const char *y = parse_integer_operand(p.right.c_str());
      ASSERT_EQ(sign(compare_decimal_strings(x, y)), p.order)
          << show_words({p.left, p.right});
      // Swapping the operands must give the opposite sign, which also covers each pair's mirror
      // image.
      ASSERT_EQ(sign(compare_decimal_strings(y, x)), -p.order)
          << show_words({p.right, p.left});
    }
  }
}

TEST_F(Integers, EveryZeroIsEqual) {
  const std::vector<std::string> zeros = {
      "0", "00", "-0", "-000", "+0", " 0 ", "-" + std::string(300, '0')};
  // Every ordered pair is tried, so neither a minus sign nor 300 digits may make one zero differ
  // from another.
  for (const auto &a : zeros)
    for (const auto &b : zeros)
      EXPECT_EQ(compare_decimal_strings(parse_integer_operand(a.c_str()),
                                        parse_integer_operand(b.c_str())),
                0)
          << a << " vs " << b;
  // ...and no zero is equal to one, on either side of it.
  for (const auto &z : zeros) {
    const char *t = parse_integer_operand(z.c_str());
    EXPECT_LT(compare_decimal_strings(t, "1"), 0) << z;
    EXPECT_GT(compare_decimal_strings(t, "-1"), 0) << z;
    EXPECT_GT(compare_decimal_strings("1", t), 0) << z;
    EXPECT_LT(compare_decimal_strings("-1", t), 0) << z;
  }
}

TEST_F(Integers, CompareStopsAtTheFirstNonDigit) {
  EXPECT_EQ(compare_decimal_strings("12 ", "12"), 0);
  // The leading zero and the differing white space are both ignored, though neither text went
  // through the parser.
  EXPECT_EQ(compare_decimal_strings("12\t\n", "012 "), 0);
  EXPECT_LT(compare_decimal_strings("12  ", "13"), 0);
  EXPECT_GT(compare_decimal_strings("-12 ", "-13\v"), 0);
}

TEST_F(Integers, LengthTextIsTheByteCount) {
  // Many of these sit on either side of a power of ten, where the text gains a digit.
  std::vector<size_t> lengths = {0,     1,     9,     10,     11,     99,
                                 100,   101,   999,   1000,   4095,   4096,
                                 65535, 65536, 99999, 100000, 1000000};
  for (int k = 0; k < 200; ++k)
    lengths.push_back(below(200000));
  for (size_t n : lengths) {
    const std::string word(n, 'w');
    char buffer[LENGTH_TEXT_SIZE];
    // The filler is neither a digit nor a null, so a missing terminator or a stray byte would show
    // in the text.
    memset(buffer, 'X', sizeof buffer);
    // The result points into buffer, at the first digit: for 10 it starts two bytes before the
    // final null.
    const char *text = length_operand_text(word.c_str(), buffer);
    ASSERT_EQ(std::string(text), std::to_string(n));
    // The digits end at the end of the buffer.
    ASSERT_EQ(text + strlen(text), buffer + LENGTH_TEXT_SIZE - 1);
    // A length compares with the same number written as an operand.
    const std::string spelled_n = " +0" + std::to_string(n) + " ";
    ASSERT_EQ(
        compare_decimal_strings(text, parse_integer_operand(spelled_n.c_str())),
        0);
    // For 9 or 99 the successor has one more digit, so comparing the texts byte by byte would give
    // the wrong order.
    ASSERT_LT(compare_decimal_strings(text, std::to_string(n + 1).c_str()), 0);
    ASSERT_GT(compare_decimal_strings(text, "-1"), 0);
  }
}

TEST_F(Integers, LengthCountsBytesAndNeverValidates) {
  // The calls share one buffer, so each result is checked before the next call writes over it.
  char buffer[LENGTH_TEXT_SIZE];
  EXPECT_STREQ(length_operand_text("\xc3\xa9", buffer), "2");
  // The operand looks like a number, but its two bytes are counted and its value is not read.
  EXPECT_STREQ(length_operand_text("-5", buffer), "2");
  EXPECT_STREQ(length_operand_text(" x\t", buffer), "3");
  EXPECT_STREQ(length_operand_text("", buffer), "0");
}

} // namespace
