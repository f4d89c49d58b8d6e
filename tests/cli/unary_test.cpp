// The unary operators on real files of every kind, for the suite's own
// user, for root and for an unprivileged user, and "-t" on a terminal.
#include "file_fixtures.h"

namespace {

// One parameterised fixture serves the whole file. The INSTANTIATE_TEST_SUITE_P blocks below
// differ in their rows and in the prefix that groups them, so a new case is a new row in one of
// them and needs no new test body. GoogleTest wants the names within one instantiation to be
// unique; the same name may come back under another prefix.
class Unary : public FileRows {};

TEST_P(Unary, Outcome) {
  // The row carries the words, the expected outcome, the user to run as and the terminal set-up,
  // so the test itself decides nothing.
  check_file_row(GetParam(), fixture);
}

// op applied to word: true or false, for whom, with which terminal.
FileRow is(const char *op, std::string word, Who who = ANYONE,
           Terminal terminal = NO_TERMINAL) {
  // The empty name is a place-holder that named() overwrites, so rows built here have to pass
  // through named() before they are instantiated. The last member of FileRow keeps its default; a
  // row that needs it, such as the "-G" one with "own_group", is written out in braces instead.
  return {yes("", {op, std::move(word)}), who, terminal};
}
// The counterpart of is() for a check that is false without being an error. Rows that expect a
// diagnostic come from failing().
FileRow isnt(const char *op, std::string word, Who who = ANYONE,
             Terminal terminal = NO_TERMINAL) {
  return {no("", {op, std::move(word)}), who, terminal};
}

// A character as it may stand in a test name.
std::string spelled_out(char c) {
  // GoogleTest takes only letters, digits and underscores in a parameter name. The cast matters
  // where char is signed: isalnum() is undefined for a negative value other than EOF.
  if (isalnum(static_cast<unsigned char>(c)) || c == '_')
    return std::string(1, c);
  // The words given here keep names readable and mostly distinct. A slash and an underscore both
  // come out as "_", so two operands that differ only there would collide if they stood in one
  // instantiation with the same operator and result.
  switch (c) {
  case '/':
    return "_";
  case '-':
    return "dash";
  case '+':
    return "plus";
  case ' ':
    return "sp";
  case '\t':
    return "tab";
  case '\n':
    return "nl";
  case '!':
    return "bang";
  case ')':
    return "rparen";
  default: {
    // Room for "x", two hexadecimal digits and the NUL: "." is 0x2e and gives "x2e". Without the
    // cast below, a negative char would be widened to an int and print eight digits, of which the
    // buffer would keep "xff" for every such byte. Returning the buffer copies it into a
    // std::string, so nothing points at the local array afterwards.
    char hex[4];
    snprintf(hex, sizeof hex, "x%02x", static_cast<unsigned char>(c));
    return hex;
  }
  }
}

// Names the rows after their words and set-up: "-f $D/reg" true is
// "f_reg_true".
std::vector<FileRow> named(std::vector<FileRow> rows) {
  // By reference, so that the names are set in the vector that is returned; the caller's vector is
  // untouched because the parameter is a copy.
  for (auto &r : rows) {
    std::string name;
    for (size_t k = 0; k < r.row.words.size(); ++k) {
      std::string w = r.row.words[k];
      // The fixture directory's prefix says nothing in a name and goes. The dash goes from the
      // first word only, where it marks the operator; in later words it is spelled out, so {"-n",
      // "-a"} becomes "n_dasha_true". A word shorter than three characters is compared as far as
      // it reaches, and w[0] of an empty word is the NUL, so neither needs a check of its own.
      if (w.compare(0, 3, "$D/") == 0)
        w = w.substr(3);
      else if (k == 0 && w[0] == '-')
        w = w.substr(1);
      // Both arms of the conditional become a std::string, a temporary that lives until the loop
      // ends. An empty word is spelled like the file "$D/empty", so one operator with the same
      // result on both would give a duplicate name.
      for (char c : w.empty() ? "empty" : w)
        name += spelled_out(c);
      // Every part but the last ends in an underscore, so the user, the terminal and the result
      // can be appended without looking at what came before.
      name += '_';
    }
    // Both tables are indexed by enumerator value, so their entries must stand in the order of Who
    // and Terminal, with the defaults first as empty strings. A new enumerator needs an entry
    // here, or the lookup reads past the end of the array.
    const char *who[] = {"", "as_root_", "as_nobody_", "as_other_ids_"};
    const char *terminal[] = {"", "tty_in_", "tty_out_", "tty_on_11_"};
    name += who[r.who];
    name += terminal[r.terminal];
    // Any status but 0 is called "false", an error too, which is why the rows of the Errors suite
    // bring names of their own. For example isnt("-r", "$D/none", AS_NOBODY) becomes
    // "r_none_as_nobody_false", and is("-t", " +1 ", ANYONE, TERMINAL_OUT) becomes
    // "t_spplus1sp_tty_out_true".
    name += r.row.status == 0 ? "true" : "false";
    r.row.name = name;
  }
  return rows;
}

// Most operators look through a symbolic link, while "-L" and "-h" look at the link itself. The
// dangling link and the loop show the difference: "-e" is false on both and "-L" is true on both.
// The false rows pair an operator with files of other types, so that a check for mere existence
// would not pass.
INSTANTIATE_TEST_SUITE_P(Types, Unary,
                         testing::ValuesIn(named({
                             is("-e", "$D/reg"),
                             is("-e", "$D/dir"),
                             is("-e", "/dev/null"),
                             isnt("-e", "$D/missing"),
                             isnt("-e", ""),
                             isnt("-e", "$D/dangling"),
                             isnt("-e", "$D/loop"),
                             is("-e", "$D/link_dir"),
                             is("-f", "$D/reg"),
                             is("-f", "$D/empty"),
                             is("-f", "$D/link_reg"),
                             isnt("-f", "$D/dangling"),
                             isnt("-f", "$D/dir"),
                             isnt("-f", "/dev/null"),
                             isnt("-f", "$D/fifo"),
                             isnt("-f", "$D/missing"),
                             is("-d", "$D/dir"),
                             is("-d", "$D/link_dir"),
                             is("-d", "$D/sticky_dir"),
                             isnt("-d", "$D/reg"),
                             isnt("-d", "$D/link_reg"),
                             isnt("-d", "$D/missing"),
                             is("-L", "$D/link_reg"),
                             is("-L", "$D/dangling"),
                             is("-L", "$D/link_dir"),
                             is("-L", "$D/loop"),
                             isnt("-L", "$D/reg"),
                             isnt("-L", "$D/dir"),
                             isnt("-L", "$D/missing"),
                             isnt("-L", ""),
                             is("-h", "$D/link_reg"),
                             is("-h", "$D/dangling"),
                             isnt("-h", "$D/reg"),
                             isnt("-h", "$D/missing"),
                             is("-p", "$D/fifo"),
                             isnt("-p", "$D/reg"),
                             isnt("-p", "$D/sock"),
                             is("-S", "$D/sock"),
                             isnt("-S", "$D/fifo"),
                             isnt("-S", "$D/reg"),
                             is("-c", "/dev/null"),
                             isnt("-c", "$D/reg"),
                             isnt("-c", "$D/blk"),
                             is("-b", "$D/blk"),
                             isnt("-b", "/dev/null"),
                             isnt("-b", "$D/dir"),
                             isnt("-b", "$D/missing"),
                         })),
                         file_row_name);

// The file with one mode bit doubles as a false row for the other bits: "$D/suid" must fail "-g"
// and "-k", "$D/sgid" must fail "-u" and "-k". An operator that tested the wrong bit would be
// caught. "-s" and "-u" also follow links, to a file's size and to its mode.
INSTANTIATE_TEST_SUITE_P(
    SizeAndBits, Unary,
    testing::ValuesIn(named({
        is("-s", "$D/reg"),        is("-s", "$D/one"),
        isnt("-s", "$D/empty"),    isnt("-s", "/dev/null"),
        isnt("-s", "$D/missing"),  is("-s", "$D/link_reg"),
        isnt("-s", "$D/dangling"), is("-u", "$D/suid"),
        is("-u", "$D/link_suid"),  isnt("-u", "$D/sgid"),
        isnt("-u", "$D/reg"),      isnt("-u", "$D/missing"),
        is("-g", "$D/sgid"),       isnt("-g", "$D/suid"),
        isnt("-g", "$D/reg"),      is("-k", "$D/sticky_dir"),
        isnt("-k", "$D/dir"),      isnt("-k", "$D/suid"),
        isnt("-k", "$D/sgid"),     isnt("-k", "$D/missing"),
    })),
    file_row_name);

// Modification against access time of one file, to the nanosecond.
INSTANTIATE_TEST_SUITE_P(Times, Unary,
                         testing::ValuesIn(named({
                             isnt("-N", "$D/same_time"),
                             is("-N", "$D/modified_1ns_later"),
                             isnt("-N", "$D/read_1ns_later"),
                             is("-N", "$D/modified_next_second"),
                             isnt("-N", "$D/read_next_second"),
                             isnt("-N", "$D/missing"),
                         })),
                         file_row_name);

// No file is involved here. The two operators ask only whether the operand has any characters, so
// a single blank counts as non-empty.
INSTANTIATE_TEST_SUITE_P(
    Strings, Unary,
    testing::ValuesIn(named({
        is("-z", ""),
        isnt("-z", "x"),
        isnt("-n", ""),
        is("-n", "x"),
        is("-n", " "),
        // The operand is taken literally, whatever it looks like.
        is("-n", "-a"),
        isnt("-z", "!"),
        is("-n", ")"),
        is("-n", "-n"),
    })),
    file_row_name);

// Permissions and ownership. Rows for anyone hold whoever runs the suite;
// root passes read and write checks regardless of the mode bits, but not an
// execute check without any execute bit.
INSTANTIATE_TEST_SUITE_P(
    Access, Unary,
    testing::ValuesIn(named({
        is("-r", "$D/reg"),
        is("-w", "$D/reg"),
        isnt("-x", "$D/reg"),
        is("-x", "$D/exec"),
        is("-x", "$D/dir"),
        isnt("-r", "$D/missing"),
        isnt("-w", "$D/missing"),
        isnt("-x", "$D/missing"),
        isnt("-r", "$D/dangling"),
        is("-r", "$D/link_reg"),
        is("-O", "$D/reg"),
        {yes("", {"-G", "$D/reg"}), ANYONE, NO_TERMINAL, {"own_group"}},
        isnt("-O", "$D/missing"),
        isnt("-G", "$D/missing"),
        is("-r", "$D/none", AS_ROOT),
        is("-w", "$D/none", AS_ROOT),
        isnt("-x", "$D/none", AS_ROOT),
        is("-w", "$D/readonly", AS_ROOT),
        is("-x", "$D/owner_exec", AS_ROOT),
        is("-e", "$D/private/inner", AS_ROOT),
        isnt("-O", "$D/owned_nobody", AS_ROOT),
        isnt("-G", "$D/owned_nobody", AS_ROOT),
        {yes("", {"-O", "/dev/null"}), AS_ROOT, NO_TERMINAL, {"root_dev_null"}},
        isnt("-r", "$D/none", AS_NOBODY),
        isnt("-w", "$D/none", AS_NOBODY),
        is("-r", "$D/readonly", AS_NOBODY),
        isnt("-w", "$D/readonly", AS_NOBODY),
        isnt("-w", "$D/reg", AS_NOBODY),
        isnt("-r", "$D/writeonly", AS_NOBODY),
        isnt("-w", "$D/writeonly", AS_NOBODY),
        is("-x", "$D/exec", AS_NOBODY),
        isnt("-x", "$D/owner_exec", AS_NOBODY),
        is("-x", "$D/dir", AS_NOBODY),
        isnt("-x", "$D/private", AS_NOBODY),
        isnt("-r", "$D/private", AS_NOBODY),
        // A directory on the way that cannot be searched hides the file.
        isnt("-e", "$D/private/inner", AS_NOBODY),
        isnt("-f", "$D/private/inner", AS_NOBODY),
        isnt("-r", "$D/private/inner", AS_NOBODY),
        is("-O", "$D/owned_nobody", AS_NOBODY),
        is("-G", "$D/owned_nobody", AS_NOBODY),
        is("-r", "$D/owned_nobody", AS_NOBODY),
        is("-w", "$D/owned_nobody", AS_NOBODY),
        isnt("-O", "$D/reg", AS_NOBODY),
        isnt("-G", "$D/reg", AS_NOBODY),
        {no("", {"-O", "/dev/null"}),
         AS_NOBODY,
         NO_TERMINAL,
         {"root_dev_null"}},
        // The supplementary group grants access, yet "-G" looks at the
        // effective group only.
        is("-r", "$D/group_read", AS_NOBODY),
        isnt("-w", "$D/group_read", AS_NOBODY),
        isnt("-G", "$D/group_read", AS_NOBODY),
        is("-w", "$D/group_write", AS_NOBODY),
        isnt("-r", "$D/group_write", AS_NOBODY),
        isnt("-G", "$D/group_write", AS_NOBODY),
        // An effective user and group that differ from each other: "-O"
        // compares the owner with the one, "-G" the group with the other.
        is("-O", "$D/ids_user_group", AS_OTHER_IDS),
        is("-G", "$D/ids_user_group", AS_OTHER_IDS),
        isnt("-O", "$D/ids_swapped", AS_OTHER_IDS),
        isnt("-G", "$D/ids_swapped", AS_OTHER_IDS),
        is("-O", "$D/ids_user_only", AS_OTHER_IDS),
        isnt("-G", "$D/ids_user_only", AS_OTHER_IDS),
    })),
    file_row_name);

// A check's truth inside the general grammar, where the value itself, not
// only whether it is zero, goes into the conjunction: each operator true
// on a fixture, after "-a", and negated before it.
std::vector<FileRow> in_grammar(const std::vector<FileRow> &true_rows) {
  // Each row given yields two, and two fixed ones follow: the 22 rows passed below make 46 tests.
  // Rows are copied whole and then only their words and outcome are replaced, so the user, the
  // terminal and any requirement stay; "-t 0" still gets its terminal.
  std::vector<FileRow> rows;
  for (const FileRow &r : true_rows) {
    // A row must be exactly an operator and its operand, and must be true: the outcomes below are
    // fixed on that assumption, and the row's own status is not looked at.
    const std::string op = r.row.words[0], word = r.row.words[1];
    rows.push_back(r);
    // "x" is true, so the result rests on the check alone.
    rows.back().row = yes("", {"x", "-a", op, word});
    rows.push_back(r);
    // The check is true, its negation false, and the true "x" after "-a" cannot make up for it.
    // The name for "-f $D/reg" is "bang_dashf_reg_dasha_x_false".
    rows.back().row = no("", {"!", op, word, "-a", "x"});
  }
  // The first term of a conjunction and of a disjunction.
  rows.push_back({yes("", {"-e", "$D/reg", "-a", "x"})});
  // The second term is the empty string, which is false, so the truth can come only from the check
  // in front.
  rows.push_back({yes("", {"-e", "$D/reg", "-o", ""})});
  // Naming comes last because the words have changed: a name made from the original rows would not
  // tell the two forms apart.
  return named(rows);
}

// Only rows that are true belong in this list; a false one would get the wrong expectations from
// in_grammar().
INSTANTIATE_TEST_SUITE_P(
    InGrammar, Unary,
    testing::ValuesIn(in_grammar({
        is("-e", "$D/reg"),
        is("-f", "$D/reg"),
        is("-d", "$D/dir"),
        is("-L", "$D/link_reg"),
        is("-h", "$D/link_reg"),
        is("-p", "$D/fifo"),
        is("-S", "$D/sock"),
        is("-c", "/dev/null"),
        is("-b", "$D/blk"),
        is("-s", "$D/reg"),
        is("-u", "$D/suid"),
        is("-g", "$D/sgid"),
        is("-k", "$D/sticky_dir"),
        is("-N", "$D/modified_1ns_later"),
        is("-r", "$D/reg"),
        is("-w", "$D/reg"),
        is("-x", "$D/exec"),
        is("-O", "$D/reg"),
        {yes("", {"-G", "$D/reg"}), ANYONE, NO_TERMINAL, {"own_group"}},
        is("-n", "x"),
        is("-z", ""),
        is("-t", "0", ANYONE, TERMINAL_IN),
    })),
    file_row_name);

// "-t": the operand is an integer; a 32-bit descriptor range everywhere.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Unary,
    testing::ValuesIn(named({
        isnt("-t", "0"),
        is("-t", "0", ANYONE, TERMINAL_IN),
        is("-t", " 0 ", ANYONE, TERMINAL_IN),
        is("-t", "+0", ANYONE, TERMINAL_IN),
        is("-t", "-0", ANYONE, TERMINAL_IN),
        is("-t", "000", ANYONE, TERMINAL_IN),
        is("-t", "\t+0\n", ANYONE, TERMINAL_IN),
        is("-t", "1", ANYONE, TERMINAL_OUT),
        is("-t", " +1 ", ANYONE, TERMINAL_OUT),
        isnt("-t", "1"), // a pipe
        isnt("-t", "2"), // a pipe
        // Descriptors of two digits: the operand is read in base 10.
        isnt("-t", "10", ANYONE, TERMINAL_ON_11),
        is("-t", "11", ANYONE, TERMINAL_ON_11),
        isnt("-t", "1", ANYONE, TERMINAL_IN),
        isnt("-t", "-1", ANYONE, TERMINAL_IN),
        isnt("-t", "2147483647", ANYONE, TERMINAL_IN),
        // Out of range: never wrapped onto a small descriptor.
        isnt("-t", "2147483648", ANYONE, TERMINAL_IN),
        isnt("-t", "4294967296", ANYONE, TERMINAL_IN),
        isnt("-t", "4294967297", ANYONE, TERMINAL_OUT),
        isnt("-t", "-4294967296", ANYONE, TERMINAL_IN),
        isnt("-t", "-2147483649", ANYONE, TERMINAL_IN),
        isnt("-t", "18446744073709551616", ANYONE, TERMINAL_IN),
        isnt("-t", "99999999999999999999999999", ANYONE, TERMINAL_IN),
    })),
    file_row_name);

// The name is given by hand, as these rows do not pass through named(). The words that fill the
// "%s" of the format are passed apart from it. User and terminal keep their defaults, so the "-t"
// rows are refused for the text of their operand, with no terminal set up.
FileRow failing(std::string name, std::vector<std::string> words,
                std::string format, std::vector<std::string> quoted_words) {
  return {fails(std::move(name), std::move(words), std::move(format),
                std::move(quoted_words))};
}

FileRow not_unary(std::string name, std::string op) {
  // The operand "x" is present, so the complaint is about the operator and not about a missing
  // argument. op is copied both times: the order in which arguments are initialised is not fixed,
  // and moving it into one could leave the other empty.
  return failing(std::move(name), {op, "x"}, "%s: unary operator expected",
                 {op});
}

// The bytes beside the letters are "@" (0x40) before "A", "[" (0x5b) after "Z", "`" (0x60) before
// "a" and "{" (0x7b) after "z"; a range check off by one would let them in. An unknown operator is
// reported as such even where its operand is missing too, as "-q" against "-d" shows. For "-t",
// text that is no integer is an error, whereas an integer beyond the descriptor range is merely
// false, as in the Terminals rows.
INSTANTIATE_TEST_SUITE_P(
    Errors, Unary,
    testing::Values(
        not_unary("and", "-a"), not_unary("length", "-l"),
        not_unary("or", "-o"), not_unary("q", "-q"), not_unary("digit", "-1"),
        not_unary("capital_e", "-E"), not_unary("double_dash", "--"),
        not_unary("capital_f", "-F"), not_unary("capital_t", "-T"),
        not_unary("bang", "-!"), not_unary("paren", "-("),
        // The letters beside each operator letter, and the bytes beside
        // the ranges of letters, are no operators.
        not_unary("capital_a", "-A"), not_unary("capital_z", "-Z"),
        not_unary("capital_h", "-H"), not_unary("capital_k", "-K"),
        not_unary("capital_m", "-M"), not_unary("capital_p", "-P"),
        not_unary("capital_r", "-R"), not_unary("i", "-i"),
        not_unary("j", "-j"), not_unary("m", "-m"), not_unary("v", "-v"),
        not_unary("y", "-y"), not_unary("at", "-@"), not_unary("bracket", "-["),
        not_unary("grave", "-`"), not_unary("brace", "-{"),
        failing("unknown_in_longer_expression", {"x", "-a", "-q", "y"},
                "%s: unary operator expected", {"-q"}),
        failing("unknown_even_without_operand", {"x", "-a", "-q"},
                "%s: unary operator expected", {"-q"}),
        failing("missing_operand", {"x", "-a", "-d"},
                "missing argument after %s", {"-d"}),
        failing("missing_operand_of_tty", {"x", "-o", "y", "-a", "-t"},
                "missing argument after %s", {"-t"}),
        failing("tty_letters", {"-t", "x"}, "invalid integer %s", {"x"}),
        failing("tty_empty", {"-t", ""}, "invalid integer %s", {""}),
        failing("tty_blank_inside", {"-t", "1 2"}, "invalid integer %s",
                {"1 2"}),
        failing("tty_hex", {"-t", "0x0"}, "invalid integer %s", {"0x0"}),
        failing("tty_sign_only", {"-t", "-"}, "invalid integer %s", {"-"}),
        failing("tty_fraction", {"-t", "0.0"}, "invalid integer %s", {"0.0"})),
    file_row_name);

} // namespace
