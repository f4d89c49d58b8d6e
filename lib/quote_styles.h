// Quoting style numbers and flag bits, shared by the engine and its callers.
#pragma once

enum QuotingStyle : int {
  QS_VERBATIM = 0,
  QS_SHELL_AS_NEEDED = 1,
  QS_SHELL_QUOTED = 2,
  QS_SHELL_AS_NEEDED_ESC = 3,
  QS_SHELL_QUOTED_ESC = 4,
  QS_C_STRING = 5,
  QS_C_STRING_AS_NEEDED = 6,
  QS_BACKSLASHES = 7,
  QS_MESSAGE_MARKS = 8,
  QS_MESSAGE_MARKS_DQ = 9,
  QS_CALLER_MARKS = 10,
};

enum QuotingFlag : int {
  QF_OMIT_MARKS = 2,
  QF_BREAK_TRIGRAPHS = 4,
};
