// Recursive descent as the rules read: the argument-count rules for one to
// four words, the grammar for the rest and for what those rules pass on,
// each group's words read by the count rules again. An error is a value
// that every step hands back up at once, never an exit.
#include "oracle.h"

#include "oracle_integers.h"
#include "oracle_quote.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace {

// Truth is held as the ints 0 and 1, so readers can return C++ comparisons directly and truth_not
// can subtract from 1. Any other value would break truth_and and truth_or, which test for TRUE
// exactly.
constexpr int FALSE = 0, TRUE = 1;

int truth_not(int v) {
  return 1 - v;
}
int truth_and(int a, int b) {
  return a == TRUE && b == TRUE ? TRUE : FALSE;
}
int truth_or(int a, int b) {
  return a == TRUE || b == TRUE ? TRUE : FALSE;
}

enum Operator {
  NOT_AN_OPERATOR,
  SAME_TEXT,
  OTHER_TEXT,
  COLLATES_BEFORE,
  COLLATES_AFTER,
  NUMBER_EQ,
  NUMBER_NE,
  NUMBER_LT,
  NUMBER_LE,
  NUMBER_GT,
  NUMBER_GE,
  SAME_FILE,
  NEWER_FILE,
  OLDER_FILE,
};

// The operators' words, which oracle_operator_words also lists.
const struct {
  const char *word;
  Operator op;
} binary_table[] = {
    {"=", SAME_TEXT},       {"==", SAME_TEXT},     {"!=", OTHER_TEXT},
    {"<", COLLATES_BEFORE}, {">", COLLATES_AFTER}, {"-eq", NUMBER_EQ},
    {"-ne", NUMBER_NE},     {"-lt", NUMBER_LT},    {"-le", NUMBER_LE},
    {"-gt", NUMBER_GT},     {"-ge", NUMBER_GE},    {"-ef", SAME_FILE},
    {"-nt", NEWER_FILE},    {"-ot", OLDER_FILE},
};
// Each entry has room for two characters and the NUL. These words are listed only for
// oracle_operator_words; the readers compare against their own literals, so a new grammar word
// must be added in both places.
const char grammar_words[][3] = {"!", "(", ")", "-a", "-o", "-l"};
// The unary operators, "-" and each of these letters.
const std::string_view unary_letters = "GLNOSbcdefghknprstuwxz";

// Matches the whole word, byte for byte. NOT_AN_OPERATOR is an ordinary answer here, which sends
// the caller on to its next rule.
Operator binary_operator(const std::string &word) {
  for (const auto &entry : binary_table)
    if (word == entry.word)
      return entry.op;
  return NOT_AN_OPERATOR;
}

// The state that every reader shares. words is a reference, so the vector must outlive the
// reading. pos moves forward only, and once failed is set the returned truth value means nothing.
struct Reading {
  const std::vector<std::string> &words;
  size_t end; // the number of words
  size_t pos = 0;
  bool failed = false;
  std::string message;
};

// The bounds test comes first, so callers may ask about a position past the last word and simply
// get false.
bool word_is(const Reading &r, size_t at, const char *text) {
  return at < r.end && r.words[at] == text;
}

// Tests the shape only: "-a" and "-q" pass too, and read_unary then rejects the letters it does
// not know.
bool looks_unary(const std::string &word) {
  return word.size() == 2 && word[0] == '-';
}

// The first failure wins. A later one, met while the callers unwind, cannot replace the message.
void fail(Reading &r, const std::string &message) {
  if (!r.failed) {
    r.failed = true;
    r.message = message;
  }
}

// Always the last word of the command line, wherever the reading stands.
void fail_missing(Reading &r) {
  // r.end - 1 needs at least one word, which holds because oracle_answer returns early on an empty
  // vector.
  fail(r, "missing argument after " + oracle_quote(r.words[r.end - 1]));
}

void require_word(Reading &r) {
  if (r.pos >= r.end)
    fail_missing(r);
}

// After this call a reader must test r.failed before it touches r.words[r.pos], since pos may
// equal end.
void step_over_checked(Reading &r) {
  ++r.pos;
  require_word(r);
}

// Declared ahead because the grammar is circular: read_by_count leads to read_expression, then
// read_term, then read_group, which calls read_by_count again for the words inside the
// parentheses.
int read_by_count(Reading &r, size_t count);
int read_expression(Reading &r);

// Files: a status query, an access check or a link probe that fails is
// simply false.

bool file_status(const std::string &name, struct stat &st) {
  // stat follows symbolic links, so the tests built on this describe the target. For a dangling
  // link -e is false while -h is true.
  return stat(name.c_str(), &st) == 0;
}

bool file_type_is(const std::string &name, mode_t type) {
  struct stat st;
  return file_status(name, st) && (st.st_mode & S_IFMT) == type;
}

bool mode_bit_set(const std::string &name, mode_t bit) {
  struct stat st;
  return file_status(name, st) && (st.st_mode & bit) != 0;
}

bool is_symbolic_link(const std::string &name) {
  char first;
  // One byte of buffer is enough: readlink cuts a longer target short and still returns a count,
  // while a name that is not a link gives -1.
  return readlink(name.c_str(), &first, 1) >= 0;
}

bool accessible(const std::string &name, int mode) {
  return euidaccess(name.c_str(), mode) == 0;
}

// Only the effective identifiers count.
bool owned_by_effective_user(const std::string &name, bool group) {
  struct stat st;
  if (!file_status(name, st))
    return false;
  // Cleared so that an errno left by an earlier call cannot make an identifier of UINT32_MAX look
  // like a failed query below.
  errno = 0;
  const uint32_t id = group ? getegid() : geteuid();
  if (id == UINT32_MAX && errno != 0)
    return false;
  return id == (group ? st.st_gid : st.st_uid);
}

// Seconds first, then nanoseconds.
int compare_times(const timespec &a, const timespec &b) {
  if (a.tv_sec != b.tv_sec)
    return a.tv_sec < b.tv_sec ? -1 : 1;
  if (a.tv_nsec != b.tv_nsec)
    return a.tv_nsec < b.tv_nsec ? -1 : 1;
  return 0;
}

// A file that cannot be examined is older than every file that can.
timespec modification_time(const std::string &name) {
  struct stat st;
  // The nanoseconds of -1 sort below even a real time with the same seconds. Two files that both
  // cannot be examined compare equal, so -nt and -ot are both false for them.
  if (!file_status(name, st))
    return {INT64_MIN, -1};
  return st.st_mtim;
}

int read_descriptor_check(Reading &r, const std::string &operand) {
  Decimal number;
  if (!read_decimal(operand, number)) {
    fail(r, "invalid integer " + oracle_quote(operand));
    return FALSE;
  }
  const int fd = descriptor_number(number);
  // A negative number is answered as false without asking isatty. Only a word that is no integer
  // at all is an error.
  return fd >= 0 && isatty(fd);
}

// unary: "-" letter operand
int read_unary(Reading &r) {
  const std::string &op = r.words[r.pos];
  const char letter = op[1];
  if (unary_letters.find(letter) == std::string_view::npos) {
    fail(r, oracle_quote(op) + ": unary operator expected");
    return FALSE;
  }
  step_over_checked(r);
  if (r.failed)
    return FALSE;
  const std::string &operand = r.words[r.pos++];
  struct stat st;
  switch (letter) {
  case 'G':
    return owned_by_effective_user(operand, true);
  case 'O':
    return owned_by_effective_user(operand, false);
  case 'L':
  case 'h':
    return is_symbolic_link(operand);
  case 'N':
    // Strictly later: a file whose modification and access times are equal gives false.
    return file_status(operand, st) &&
           compare_times(st.st_mtim, st.st_atim) > 0;
  case 'S':
    return file_type_is(operand, S_IFSOCK);
  case 'b':
    return file_type_is(operand, S_IFBLK);
  case 'c':
    return file_type_is(operand, S_IFCHR);
  case 'd':
    return file_type_is(operand, S_IFDIR);
  case 'f':
    return file_type_is(operand, S_IFREG);
  case 'p':
    return file_type_is(operand, S_IFIFO);
  case 'e':
    return file_status(operand, st);
  case 'g':
    return mode_bit_set(operand, S_ISGID);
  case 'k':
    return mode_bit_set(operand, S_ISVTX);
  case 'u':
    return mode_bit_set(operand, S_ISUID);
  case 'n':
    return !operand.empty();
  case 'z':
    return operand.empty();
  case 'r':
    return accessible(operand, R_OK);
  case 'w':
    return accessible(operand, W_OK);
  case 'x':
    return accessible(operand, X_OK);
  case 's':
    return file_status(operand, st) && st.st_size >= 1;
  case 't':
    return read_descriptor_check(r, operand);
  }
  // Reached only if a letter is added to unary_letters without a case above.
  abort();
}

bool read_integer(Reading &r, const std::string &word, Decimal &number) {
  if (read_decimal(word, number))
    return true;
  fail(r, "invalid integer " + oracle_quote(word));
  return false;
}

// binary: [ "-l" ] left op [ "-l" ] right
int read_binary(Reading &r, bool left_is_length, Operator op) {
  const size_t i = r.pos + (left_is_length ? 1 : 0);
  // "-l" is a length mark only when a word follows it. In "3 -eq -l abc" it is, and 3 is compared
  // with 3; in "a = -l" it is the text on the right.
  const bool right_is_length = i + 3 < r.end && r.words[i + 2] == "-l";
  r.pos = i + (right_is_length ? 4 : 3);
  const std::string &left = r.words[i], &right = r.words[i + 2];
  // The rules leave the string comparisons under the right length form
  // open; cond compares the word after "-l", as the left form compares
  // its word, and that is the answer held here.
  const std::string &right_text = right_is_length ? r.words[i + 3] : right;
  switch (op) {
  case SAME_TEXT:
  case OTHER_TEXT:
    // One comparison serves both operators: for "!=" the second part is false, which inverts the
    // result.
    return (left == right_text) == (op == SAME_TEXT);
  case COLLATES_BEFORE:
  case COLLATES_AFTER: {
    const int order = strcoll(left.c_str(), right_text.c_str());
    return op == COLLATES_BEFORE ? order < 0 : order > 0;
  }
  case NUMBER_EQ:
  case NUMBER_NE:
  case NUMBER_LT:
  case NUMBER_LE:
  case NUMBER_GT:
  case NUMBER_GE: {
    Decimal a, b;
    // The left side is read first, so "x -eq y" reports x. A length never fails to read.
    if (left_is_length)
      a = length_decimal(left.size());
    else if (!read_integer(r, left, a))
      return FALSE;
    if (right_is_length)
      b = length_decimal(r.words[i + 3].size());
    else if (!read_integer(r, right, b))
      return FALSE;
    const int c = compare_decimals(a, b);
    switch (op) {
    case NUMBER_EQ:
      return c == 0;
    case NUMBER_NE:
      return c != 0;
    case NUMBER_LT:
      return c < 0;
    case NUMBER_LE:
      return c <= 0;
    case NUMBER_GT:
      return c > 0;
    default:
      return c >= 0;
    }
  }
  case SAME_FILE: {
    if (left_is_length || right_is_length) {
      fail(r, "-ef does not accept -l");
      return FALSE;
    }
    struct stat a, b;
    // Both numbers must match, because an inode number is unique only within its device.
    return file_status(left, a) && file_status(right, b) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  case NEWER_FILE:
  case OLDER_FILE: {
    if (left_is_length || right_is_length) {
      fail(r, r.words[i + 1] + " does not accept -l");
      return FALSE;
    }
    const int order =
        compare_times(modification_time(left), modification_time(right));
    return op == NEWER_FILE ? order > 0 : order < 0;
  }
  case NOT_AN_OPERATOR:
    break;
  }
  abort();
}

// group: "(" words ")", the words counted up to the first ")" among the
// four after the first one, else all that remain
int read_group(Reading &r) {
  step_over_checked(r);
  if (r.failed)
    return FALSE;
  const size_t first = r.pos, remaining = r.end - first;
  size_t count = remaining;
  // The search starts one word after first, so a ")" directly after "(" counts as an operand and
  // count is never 0. In "( x ) y z" count is 1. With the first ")" further off, as in "( a -a b
  // -a c )", count is all that remain, and read_expression stops at the ")" by itself.
  for (size_t k = 1; k <= 4 && k < remaining; ++k) {
    if (r.words[first + k] == ")") {
      count = k;
      break;
    }
  }
  const int v = read_by_count(r, count);
  if (r.failed)
    return FALSE;
  if (r.pos == r.end) {
    fail(r, oracle_quote(")") + " expected");
    return FALSE;
  }
  if (r.words[r.pos] != ")") {
    fail(r, oracle_quote(")") + " expected, found " +
                oracle_quote(r.words[r.pos]));
    return FALSE;
  }
  ++r.pos;
  return v;
}

// term: group | "-l" word binop word | word binop word | unop word | word
int read_term(Reading &r) {
  const size_t remaining = r.end - r.pos;
  const std::string &w = r.words[r.pos];
  if (w == "(")
    return read_group(r);
  if (remaining >= 4 && w == "-l") {
    const Operator op = binary_operator(r.words[r.pos + 2]);
    if (op != NOT_AN_OPERATOR)
      return read_binary(r, true, op);
  }
  if (remaining >= 3) {
    const Operator op = binary_operator(r.words[r.pos + 1]);
    if (op != NOT_AN_OPERATOR)
      return read_binary(r, false, op);
  }
  if (looks_unary(w))
    return read_unary(r);
  ++r.pos;
  return w.empty() ? FALSE : TRUE;
}

// expression: conjunction { "-o" conjunction }
// conjunction: negated { "-a" negated }
// negated: { "!" } term
// Every term is read, whatever the value so far.
int read_expression(Reading &r) {
  require_word(r);
  if (r.failed)
    return FALSE;
  int disjunction = FALSE;
  for (;;) {
    int conjunction = TRUE;
    for (;;) {
      bool negated = false;
      while (word_is(r, r.pos, "!")) {
        step_over_checked(r);
        if (r.failed)
          return FALSE;
        negated = !negated;
      }
      const int v = read_term(r);
      if (r.failed)
        return FALSE;
      conjunction = truth_and(conjunction, negated ? truth_not(v) : v);
      if (r.pos == r.end)
        return truth_or(disjunction, conjunction);
      if (!word_is(r, r.pos, "-a"))
        break;
      step_over_checked(r);
      if (r.failed)
        return FALSE;
    }
    disjunction = truth_or(disjunction, conjunction);
    // Any other word ends the expression and is left at r.pos. The caller judges it: read_group
    // wants a ")", oracle_answer calls it an extra argument.
    if (!word_is(r, r.pos, "-o"))
      return disjunction;
    step_over_checked(r);
    if (r.failed)
      return FALSE;
  }
}

// two: "!" word | unop word
int read_two(Reading &r) {
  if (word_is(r, r.pos, "!")) {
    const bool empty = r.words[r.pos + 1].empty();
    r.pos += 2;
    return empty ? TRUE : FALSE;
  }
  if (looks_unary(r.words[r.pos]))
    return read_unary(r);
  fail_missing(r);
  return FALSE;
}

// three: word binop word | "!" two | "(" word ")" | word ("-a"|"-o") word
int read_three(Reading &r) {
  const Operator op = binary_operator(r.words[r.pos + 1]);
  if (op != NOT_AN_OPERATOR)
    return read_binary(r, false, op);
  if (word_is(r, r.pos, "!")) {
    step_over_checked(r);
    if (r.failed)
      return FALSE;
    const int v = read_two(r);
    return r.failed ? FALSE : truth_not(v);
  }
  if (word_is(r, r.pos, "(") && word_is(r, r.pos + 2, ")")) {
    const bool empty = r.words[r.pos + 1].empty();
    r.pos += 3;
    return empty ? FALSE : TRUE;
  }
  if (word_is(r, r.pos + 1, "-a") || word_is(r, r.pos + 1, "-o")) {
    require_word(r);
    return r.failed ? FALSE : read_expression(r);
  }
  fail(r, oracle_quote(r.words[r.pos + 1]) + ": binary operator expected");
  return FALSE;
}

// four: "!" three | "(" two ")" | expression
int read_four(Reading &r) {
  if (word_is(r, r.pos, "!")) {
    step_over_checked(r);
    if (r.failed)
      return FALSE;
    const int v = read_three(r);
    return r.failed ? FALSE : truth_not(v);
  }
  if (word_is(r, r.pos, "(") && word_is(r, r.pos + 3, ")")) {
    ++r.pos;
    const int v = read_two(r);
    if (r.failed)
      return FALSE;
    // read_two has consumed exactly two words, so r.pos stands on the ")" that was checked above.
    ++r.pos;
    return v;
  }
  require_word(r);
  return r.failed ? FALSE : read_expression(r);
}

// The count words that start at r.pos, which all exist.
int read_by_count(Reading &r, size_t count) {
  switch (count) {
  case 0:
    abort();
  case 1:
    return r.words[r.pos++].empty() ? FALSE : TRUE;
  case 2:
    return read_two(r);
  case 3:
    return read_three(r);
  case 4:
    return read_four(r);
  default:
    require_word(r);
    return r.failed ? FALSE : read_expression(r);
  }
}

} // namespace

std::vector<std::string> oracle_operator_words() {
  std::vector<std::string> words(std::begin(grammar_words),
                                 std::end(grammar_words));
  for (const auto &entry : binary_table)
    words.push_back(entry.word);
  for (const char letter : unary_letters)
    words.push_back(std::string("-") + letter);
  return words;
}

// Status 0 is true, 1 is false and 2 is an error. No words at all is false. Words left over become
// an error only when nothing failed before, as with y in "( x ) y z".
Answer oracle_answer(const std::vector<std::string> &words) {
  if (words.empty())
    return {1, ""};
  Reading r{words, words.size(), 0, false, {}};
  const int v = read_by_count(r, words.size());
  if (!r.failed && r.pos != r.end)
    fail(r, "extra argument " + oracle_quote(words[r.pos]));
  if (r.failed)
    return {2, "cond: " + r.message + "\n"};
  return {v == TRUE ? 0 : 1, ""};
}

bool answer_accepts(const Answer &expected, int status,
                    const std::string &err) {
  return status == expected.status && err == expected.err;
}

namespace {

std::string readable(const std::string &text) {
  std::string out;
  // The unsigned type keeps bytes from 0x80 up positive, so that each fits the three octal digits:
  // 0xff gives \377. The fixed width keeps a digit that follows distinct from the escape.
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      char octal[5];
      snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string show_answer(int status, const std::string &err) {
  return "status " + std::to_string(status) + ", standard error \"" +
         readable(err) + "\"";
}

} // namespace

std::string show_difference(const std::vector<std::string> &words,
                            const Answer &expected, int status,
                            const std::string &err) {
  std::string text = "words";
  for (const auto &w : words)
    text += " \"" + readable(w) + "\"";
  return text + "\n  the rules: " + show_answer(expected.status, expected.err) +
         "\n  cond:      " + show_answer(status, err);
}
