#include "unary.h"

#include "cursor.h"
#include "integers.h"
#include "invariant.h"
#include "messages.h"
#include "quote_slots.h"
#include "timestamps.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static int file_type_is(const char *operand, mode_t type) {
  struct stat st;
  return stat(operand, &st) == 0 && (st.st_mode & S_IFMT) == type;
}

static int mode_bit_is_set(const char *operand, mode_t bit) {
  struct stat st;
  return stat(operand, &st) == 0 && (st.st_mode & bit) != 0;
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

// What an operator checks, by family: the operand as a string, a symbolic
// link, an access check, a descriptor, and the file's status.
enum UnaryCheck {
  NO_UNARY_CHECK,
  STR_NON_EMPTY,
  STR_EMPTY,
  LINK_EXISTS,
  ACCESS_READ,
  ACCESS_WRITE,
  ACCESS_EXECUTE,
  FD_TERMINAL,
  STAT_EXISTS,
  STAT_GROUP_OWNER,
  STAT_USER_OWNER,
  STAT_MODIFIED_SINCE_READ,
  STAT_SOCKET,
  STAT_BLOCK_SPECIAL,
  STAT_CHARACTER_SPECIAL,
  STAT_DIRECTORY,
  STAT_REGULAR_FILE,
  STAT_NAMED_PIPE,
  STAT_SET_GROUP_ID,
  STAT_STICKY,
  STAT_SET_USER_ID,
  STAT_NOT_EMPTY,
};

// The operators: each letter and its check, the one table of them. A
// letter that is not here is no operator.
static UnaryCheck check_of_letter(char letter) {
  switch (letter) {
  case 'G':
    return STAT_GROUP_OWNER;
  case 'L':
    return LINK_EXISTS;
  case 'N':
    return STAT_MODIFIED_SINCE_READ;
  case 'O':
    return STAT_USER_OWNER;
  case 'S':
    return STAT_SOCKET;
  case 'b':
    return STAT_BLOCK_SPECIAL;
  case 'c':
    return STAT_CHARACTER_SPECIAL;
  case 'd':
    return STAT_DIRECTORY;
  case 'e':
    return STAT_EXISTS;
  case 'f':
    return STAT_REGULAR_FILE;
  case 'g':
    return STAT_SET_GROUP_ID;
  case 'h':
    return LINK_EXISTS;
  case 'k':
    return STAT_STICKY;
  case 'n':
    return STR_NON_EMPTY;
  case 'p':
    return STAT_NAMED_PIPE;
  case 'r':
    return ACCESS_READ;
  case 's':
    return STAT_NOT_EMPTY;
  case 't':
    return FD_TERMINAL;
  case 'u':
    return STAT_SET_USER_ID;
  case 'w':
    return ACCESS_WRITE;
  case 'x':
    return ACCESS_EXECUTE;
  case 'z':
    return STR_EMPTY;
  default:
    return NO_UNARY_CHECK;
  }
}

// Every check is named here, so that the compiler reports one that is not.
static int apply_check(UnaryCheck check, const char *operand) {
  struct stat st;
  switch (check) {
  case STR_NON_EMPTY:
    return operand[0] != '\0';
  case STR_EMPTY:
    return operand[0] == '\0';
  case LINK_EXISTS:
    return is_symbolic_link(operand);
  case ACCESS_READ:
    return euidaccess(operand, R_OK) == 0;
  case ACCESS_WRITE:
    return euidaccess(operand, W_OK) == 0;
  case ACCESS_EXECUTE:
    return euidaccess(operand, X_OK) == 0;
  case FD_TERMINAL:
    return is_terminal(operand);
  case STAT_EXISTS:
    return stat(operand, &st) == 0;
  case STAT_GROUP_OWNER:
    return stat(operand, &st) == 0 && owned_by_effective_id(true, &st);
  case STAT_USER_OWNER:
    return stat(operand, &st) == 0 && owned_by_effective_id(false, &st);
  case STAT_MODIFIED_SINCE_READ:
    return stat(operand, &st) == 0 &&
           compare_timestamps(st.st_mtim, st.st_atim) > 0;
  case STAT_SOCKET:
    return file_type_is(operand, S_IFSOCK);
  case STAT_BLOCK_SPECIAL:
    return file_type_is(operand, S_IFBLK);
  case STAT_CHARACTER_SPECIAL:
    return file_type_is(operand, S_IFCHR);
  case STAT_DIRECTORY:
    return file_type_is(operand, S_IFDIR);
  case STAT_REGULAR_FILE:
    return file_type_is(operand, S_IFREG);
  case STAT_NAMED_PIPE:
    return file_type_is(operand, S_IFIFO);
  case STAT_SET_GROUP_ID:
    return mode_bit_is_set(operand, S_ISGID);
  case STAT_STICKY:
    return mode_bit_is_set(operand, S_ISVTX);
  case STAT_SET_USER_ID:
    return mode_bit_is_set(operand, S_ISUID);
  case STAT_NOT_EMPTY:
    return stat(operand, &st) == 0 && st.st_size > 0;
  case NO_UNARY_CHECK:
    break;
  }
  invariant_unreachable();
}

int evaluate_unary() {
  const char *op = arg_vector[arg_pos];
  const UnaryCheck check = check_of_letter(op[1]);
  if (check == NO_UNARY_CHECK)
    // TRANSLATORS: %s is a word such as -q, in quotation marks, that stands
    // where an operator such as -f or -n was due. Keep the %s as it is;
    // %1$s is not accepted.
    syntax_fail(_("%s: unary operator expected"), quote_operand(op));

  // The cursor is past the operand before any file is looked at.
  advance_cursor_checked();
  const char *operand = arg_vector[arg_pos];
  advance_cursor();
  return apply_check(check, operand);
}
