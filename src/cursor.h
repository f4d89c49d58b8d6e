// The argument cursor over the expression words, and the two syntax-error
// exits that every part of the evaluator shares.
#pragma once

// The argument vector as received: entry 0 is the program name, entries 1
// to arg_count - 1 the expression words, then a null pointer.
extern char **arg_vector;
extern int arg_count;
// The next unread word. It only grows, and never passes arg_count.
extern int arg_pos;

// Steps past a word that is known to exist.
void advance_cursor();
// Steps past n words that are known to exist.
void advance_cursor_by(int n);
// Steps past a word that must be followed by another.
void advance_cursor_checked();
// Fails unless a word is left to read.
void require_word();

// Prints the message (already translated) with the program-name prefix and
// exits with status 2.
[[noreturn]] void syntax_fail(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
// "missing argument after %s", naming the last word of the command line.
[[noreturn]] void fail_missing_argument();
