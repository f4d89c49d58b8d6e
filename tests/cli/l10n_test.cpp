// cond with the build's message catalogues: every diagnostic in German and
// French with the languages' own quotation marks, the catalogue chosen
// through LANGUAGE, a catalogue converted to a single-byte locale, and the
// English fallback where no catalogue applies.
#include "cond_rows.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Environment = std::map<std::string, std::string>;

// The translated cond in the given locale variables (the generated locales
// are reachable through LOCPATH; nothing else is inherited).
ChildSpec translated_cond(const std::vector<std::string> &words,
                          const Environment &variables) {
  ChildSpec spec = cond_in_locale(words, "C");
  spec.program = VARDUNE_TRANSLATED_COND;
  spec.environment.erase("LC_ALL");
  for (const auto &[name, value] : variables)
    spec.environment[name] = value;
  return spec;
}

std::string show(const Environment &variables) {
  std::string text;
  for (const auto &[name, value] : variables)
    text += name + "=" + value + " ";
  return text;
}

// Runs the command and expects status 2 and exactly one diagnostic line.
void expect_diagnostic(const ChildSpec &spec, const std::string &message) {
  ChildResult r = run_child(spec);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, default_prefix(spec) + ": " + message + "\n");
  EXPECT_EQ(r.out, "");
}

const char nbsp[] = "\u00a0";

// German marks „…“; French guillemets with no-break spaces inside.
std::string de_quoted(const std::string &word) {
  return "\u201e" + word + "\u201c";
}
std::string fr_quoted(const std::string &word) {
  return "\u00ab" + std::string(nbsp) + word + nbsp + "\u00bb";
}

// Every syntax error that cond can report, with both translations.
struct MessageRow {
  const char *name;
  std::vector<std::string> words;
  std::string de, fr;
};

void PrintTo(const MessageRow &row, std::ostream *os) {
  *os << row.name;
}

std::vector<MessageRow> message_rows() {
  return {
      {"extra_argument",
       {"a", "b", "c", "d"},
       "überzähliges Argument " + de_quoted("b"),
       "argument superflu " + fr_quoted("b")},
      {"missing_argument",
       {"a", "b"},
       "fehlendes Argument nach " + de_quoted("b"),
       "argument manquant après " + fr_quoted("b")},
      {"binary_operator_expected",
       {"a", "b", "c"},
       de_quoted("b") + ": binärer Operator erwartet",
       fr_quoted("b") + nbsp + ": opérateur binaire attendu"},
      {"closing_parenthesis_expected",
       {"(", "a", "-a", "b"},
       de_quoted(")") + " erwartet",
       fr_quoted(")") + " attendu"},
      {"closing_parenthesis_expected_found",
       {"(", "a", "b", "c", "d", "e"},
       de_quoted(")") + " erwartet, " + de_quoted("b") + " gefunden",
       fr_quoted(")") + " attendu, " + fr_quoted("b") + " trouvé"},
      {"unary_operator_expected",
       {"-q", "x"},
       de_quoted("-q") + ": unärer Operator erwartet",
       fr_quoted("-q") + nbsp + ": opérateur unaire attendu"},
      {"invalid_integer",
       {"1", "-lt", "x"},
       "ungültige Ganzzahl " + de_quoted("x"),
       "entier non valide " + fr_quoted("x")},
      {"ef_with_length",
       {"-l", "a", "-ef", "b"},
       "-ef akzeptiert kein -l",
       "-ef n\u2019accepte pas -l"},
      {"nt_with_length",
       {"-l", "a", "-nt", "b"},
       "-nt akzeptiert kein -l",
       "-nt n\u2019accepte pas -l"},
      {"ot_with_length",
       {"a", "-ot", "-l", "b"},
       "-ot akzeptiert kein -l",
       "-ot n\u2019accepte pas -l"},
  };
}

class Translated : public testing::TestWithParam<MessageRow> {};

TEST_P(Translated, GermanAndFrench) {
  const MessageRow &row = GetParam();
  expect_diagnostic(translated_cond(row.words, {{"LC_ALL", "de_DE.UTF-8"}}),
                    row.de);
  expect_diagnostic(translated_cond(row.words, {{"LC_ALL", "fr_FR.UTF-8"}}),
                    row.fr);
}

INSTANTIATE_TEST_SUITE_P(Messages, Translated,
                         testing::ValuesIn(message_rows()),
                         [](const testing::TestParamInfo<MessageRow> &info) {
                           return std::string(info.param.name);
                         });

// Which catalogue the locale variables select, shown with the three words
// a, b, c ("binary operator expected").
struct ChoiceRow {
  const char *name;
  Environment variables;
  std::string expected;
};

void PrintTo(const ChoiceRow &row, std::ostream *os) {
  *os << row.name;
}

class Choice : public testing::TestWithParam<ChoiceRow> {};

TEST_P(Choice, SelectsTheCatalogue) {
  const ChoiceRow &row = GetParam();
  SCOPED_TRACE(show(row.variables));
  expect_diagnostic(translated_cond({"a", "b", "c"}, row.variables),
                    row.expected);
}

const std::string german_line = de_quoted("b") + ": binärer Operator erwartet";
const std::string french_line =
    fr_quoted("b") + nbsp + ": opérateur binaire attendu";
const std::string english_line = "\u2018b\u2019: binary operator expected";

INSTANTIATE_TEST_SUITE_P(
    Locales, Choice,
    testing::Values(
        ChoiceRow{"lang_alone", {{"LANG", "de_DE.UTF-8"}}, german_line},
        ChoiceRow{"lc_messages_over_lang",
                  {{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}},
                  german_line},
        ChoiceRow{"language_over_locale",
                  {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "fr"}},
                  french_line},
        // The first entry with a catalogue wins; "it" has none.
        ChoiceRow{"first_listed_catalogue",
                  {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "it:fr:de"}},
                  french_line},
        ChoiceRow{"language_order",
                  {{"LC_ALL", "fr_FR.UTF-8"}, {"LANGUAGE", "de:fr"}},
                  german_line},
        // fr_CA has no catalogue of its own; the language's serves.
        ChoiceRow{"territory_falls_back_to_language",
                  {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "fr_CA"}},
                  french_line},
        ChoiceRow{"empty_language_is_ignored",
                  {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", ""}},
                  german_line},
        // LANGUAGE replaces the locale's name: with no catalogue among
        // its entries the messages stay English, in the locale's marks.
        ChoiceRow{"no_listed_catalogue",
                  {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "it:pt"}},
                  english_line},
        ChoiceRow{"locale_without_catalogue",
                  {{"LC_ALL", "en_US.UTF-8"}},
                  english_line},
        // The "C" locale translates nothing, whatever LANGUAGE says.
        ChoiceRow{"c_locale_ignores_language",
                  {{"LC_ALL", "C"}, {"LANGUAGE", "de"}},
                  "'b': binary operator expected"},
        ChoiceRow{"latin1_locale_without_catalogue",
                  {{"LC_ALL", latin1_locale}},
                  "'b': binary operator expected"},
        // The catalogues are UTF-8; the C library converts them to the
        // locale's encoding. French fits into ISO-8859-1 whole, the
        // typographic apostrophe aside, which it transliterates.
        ChoiceRow{"french_converted_to_latin1",
                  {{"LC_ALL", latin1_locale}, {"LANGUAGE", "fr"}},
                  "\xab\xa0"
                  "b\xa0\xbb\xa0: op\xe9rateur binaire attendu"},
        // The German marks are not in ISO-8859-1: the C library's
        // transliteration gives ",," and a double quotation mark, and
        // the umlaut comes through as the Latin-1 letter.
        ChoiceRow{"german_converted_to_latin1",
                  {{"LC_ALL", latin1_locale}, {"LANGUAGE", "de"}},
                  ",,b\": bin\xe4rer Operator erwartet"}),
    [](const testing::TestParamInfo<ChoiceRow> &info) {
      return std::string(info.param.name);
    });

TEST(Converted, ApostropheTransliteratedInLatin1) {
  expect_diagnostic(
      translated_cond({"-l", "a", "-ef", "b"},
                      {{"LC_ALL", latin1_locale}, {"LANGUAGE", "fr"}}),
      "-ef n'accepte pas -l");
}

// Makes close(1) fail with EIO in this process and in what it executes.
// Ends the process with status 125 when the platform cannot do that.
void make_closing_stdout_fail() {
#if defined(__x86_64__)
  const uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  const uint32_t arch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
  const uint32_t arch = AUDIT_ARCH_ARM;
#elif defined(__i386__)
  const uint32_t arch = AUDIT_ARCH_I386;
#elif defined(__s390x__)
  const uint32_t arch = AUDIT_ARCH_S390X;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint32_t arch = AUDIT_ARCH_PPC64LE;
#elif defined(__mips64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && \
    _MIPS_SIM == _ABI64
  const uint32_t arch = AUDIT_ARCH_MIPSEL64;
#elif defined(__mips__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && \
    _MIPS_SIM == _ABIO32
  const uint32_t arch = AUDIT_ARCH_MIPSEL;
#else
  // No filter for an architecture not named here.
  const uint32_t arch = 0;
  _exit(125);
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint32_t fd_word = offsetof(seccomp_data, args[0]);
#else
  const uint32_t fd_word = offsetof(seccomp_data, args[0]) + 4;
#endif
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, fd_word),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    _exit(125);
  // Proof that it works: descriptor 1 must survive this.
  if (close(1) == 0 || errno != EIO)
    _exit(125);
}

// Standard output whose close fails at exit: the exit-time check reports
// it in the catalogue's language, after any syntax error.
struct WriteErrorRow {
  const char *name;
  std::vector<std::string> words;
  const char *locale;
  std::string lines; // the expected standard error up to that text
};

void PrintTo(const WriteErrorRow &row, std::ostream *os) {
  *os << row.name;
}

class WriteError : public testing::TestWithParam<WriteErrorRow> {};

TEST_P(WriteError, ReportedTranslated) {
  const WriteErrorRow &row = GetParam();
  ChildSpec spec = translated_cond(row.words, {{"LC_ALL", row.locale}});
  if (!spec.launcher.empty())
    GTEST_SKIP() << "the filter would apply to the launcher";
  spec.out = {FdSetup::OPEN, "/dev/null", O_WRONLY, -1};
  spec.before_exec = make_closing_stdout_fail;
  ChildResult r = run_child(spec);
  ASSERT_TRUE(r.exited);
  if (r.status == 125)
    GTEST_SKIP() << "closing a descriptor cannot be made to fail here";
  EXPECT_EQ(r.status, 2);
  const std::string &expected = row.lines;
  ASSERT_EQ(r.err.compare(0, expected.size(), expected), 0) << r.err;
  // The C library's text for EIO, in that locale's language when the
  // system has the C library's own catalogue for it: one line.
  const std::string cause = r.err.substr(expected.size());
  EXPECT_GT(cause.size(), 1u) << r.err;
  EXPECT_EQ(cause.find('\n'), cause.size() - 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Close, WriteError,
    testing::Values(WriteErrorRow{"german_true_expression",
                                  {"x"},
                                  "de_DE.UTF-8",
                                  "cond: Schreibfehler: "},
                    WriteErrorRow{"french_true_expression",
                                  {"x"},
                                  "fr_FR.UTF-8",
                                  "cond: erreur d\u2019écriture: "},
                    WriteErrorRow{"german_after_syntax_error",
                                  {"a", "b", "c"},
                                  "de_DE.UTF-8",
                                  "cond: " + german_line +
                                      "\ncond: Schreibfehler: "}),
    [](const testing::TestParamInfo<WriteErrorRow> &info) {
      return std::string(info.param.name);
    });

// Quoting the longest word the kernel takes, of a byte whose quoted form
// is four bytes, needs half a megabyte; with the data segment limited to
// less, that allocation fails.
TEST(MemoryExhausted, ReportedTranslated) {
  const std::string word(128 * 1024 - 1, '\x01');
  auto limited = [](ChildSpec spec) {
    spec.before_exec = [] {
      const rlimit limit = {400 * 1024, 400 * 1024};
      if (setrlimit(RLIMIT_DATA, &limit) != 0)
        _exit(125);
    };
    return spec;
  };
  for (const auto &[locale, message] :
       {std::pair<const char *, const char *>{"de_DE.UTF-8",
                                              "Speicher erschöpft"},
        {"fr_FR.UTF-8", "mémoire épuisée"}}) {
    SCOPED_TRACE(locale);
    const Environment variables = {{"LC_ALL", locale}};
    if (!cond_spec({}).launcher.empty())
      GTEST_SKIP() << "an emulator's guest memory is not bounded by the limit";
    // The same words without a quoted form must run under the limit; a
    // program that cannot (a sanitizer's) proves nothing.
    const ChildResult control =
        run_child(limited(translated_cond({"-n", word}, variables)));
    if (!control.exited || control.status != 0)
      GTEST_SKIP() << "cond does not start under the limit here";
    expect_diagnostic(limited(translated_cond({"1", "-lt", word}, variables)),
                      message);
  }
}

} // namespace
