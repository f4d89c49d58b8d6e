#include "unary.h"

#include "cursor.h"
#include "integers.h"
#include "messages.h"
#include "quote_slots.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static int sign_of_order(long long a, long long b) {
  return (a > b) - (a < b);
}

int compare_timestamps(struct timespec a, struct timespec b) {
  return 2 * sign_of_order(a.tv_sec, b.tv_sec) +
         sign_of_order(a.tv_nsec, b.tv_nsec);
}

static bool file_type_is(const struct stat *st, mode_t type) {
  return (st->st_mode & S_IFMT) == type;
}

// Only the effective identifiers count. An all-ones identifier is a
// failure only when errno says so.
static int owned_by_effective_id(bool group, const struct stat *st) {
  errno = 0;
  const unsigned int id = group ? getegid() : geteuid();
  if (id == static_cast<unsigned int>(-1) && errno != 0)
    return 0;
  return id == (group ? st->st_gid : st->st_uid);
}

// The descriptor range is that of a 32-bit int on every target, so a
// 64-bit host must not wrap 4294967296 onto descriptor 0.
static int is_terminal(const char *operand) {
  const char *digits = parse_integer_operand(operand);
  errno = 0;
  const long fd = strtol(digits, nullptr, 10);
  if (errno == ERANGE || fd < 0 || fd > INT32_MAX)
    return 0;
  return isatty(static_cast<int>(fd)) != 0;
}

// "-L" and "-h" read at most one byte of the link and never stat it.
static int is_symbolic_link(const char *operand) {
  char byte;
  return readlink(operand, &byte, 1) >= 0;
}

static int check_with_stat(char letter, const char *operand) {
  struct stat st;
  if (stat(operand, &st) != 0)
    return 0;
  switch (letter) {
  case 'G':
    return owned_by_effective_id(true, &st);
  case 'O':
    return owned_by_effective_id(false, &st);
  case 'N':
    return compare_timestamps(st.st_mtim, st.st_atim) > 0;
  case 'S':
    return file_type_is(&st, S_IFSOCK);
  case 'b':
    return file_type_is(&st, S_IFBLK);
  case 'c':
    return file_type_is(&st, S_IFCHR);
  case 'd':
    return file_type_is(&st, S_IFDIR);
  case 'f':
    return file_type_is(&st, S_IFREG);
  case 'p':
    return file_type_is(&st, S_IFIFO);
  case 'g':
    return (st.st_mode & S_ISGID) != 0;
  case 'k':
    return (st.st_mode & S_ISVTX) != 0;
  case 'u':
    return (st.st_mode & S_ISUID) != 0;
  case 's':
    return st.st_size > 0;
  default: // 'e'
    return 1;
  }
}

// The operator letters as a set of bits, one for each byte from "A" to
// "z", so that a word is checked without a search.
static constexpr uint64_t letter_set(const char *letters) {
  uint64_t set = 0;
  for (; *letters; ++letters)
    set |= uint64_t{1} << (*letters - 'A');
  return set;
}

static bool is_unary_letter(char letter) {
  constexpr uint64_t operators = letter_set("GLNOSbcdefghknprstuwxz");
  return letter >= 'A' && letter <= 'z' &&
         ((operators >> (letter - 'A')) & 1) != 0;
}

int evaluate_unary() {
  const char *op = arg_vector[arg_pos];
  const char letter = op[1];
  if (!is_unary_letter(letter))
    // TRANSLATORS: %s is a word such as -q, in quotation marks, that stands
    // where an operator such as -f or -n was due.
    syntax_fail(_("%s: unary operator expected"), quote_operand(op));

  // The cursor is past the operand before any file is looked at.
  advance_cursor_checked();
  const char *operand = arg_vector[arg_pos];
  advance_cursor();

  switch (letter) {
  case 'n':
    return operand[0] != '\0';
  case 'z':
    return operand[0] == '\0';
  case 'L':
  case 'h':
    return is_symbolic_link(operand);
  case 'r':
    return euidaccess(operand, R_OK) == 0;
  case 'w':
    return euidaccess(operand, W_OK) == 0;
  case 'x':
    return euidaccess(operand, X_OK) == 0;
  case 't':
    return is_terminal(operand);
  default:
    return check_with_stat(letter, operand);
  }
}
