// The locale is set up only when a run can show its effect: a run that
// depends on it in no way opens no locale file, and one that does still
// follows the locale. The locale files of each run are a private copy
// watched for opens of its files.
#include "cond_rows.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Its white space includes the no-break space, the byte A0 ("\240" in the
// words below).
const char nbsp_locale[] = "nbsp.ISO-8859-1";

struct LocaleRow {
  const char *name;
  std::vector<std::string> words;
  int status;
  bool needs_locale;
  const char *locale = nbsp_locale;
};

void PrintTo(const LocaleRow &row, std::ostream *os) {
  *os << show_words(row.words);
}

const LocaleRow locale_rows[] = {
    {"non_empty", {"-n", "abc"}, 0, false},
    {"empty_word", {""}, 1, false},
    {"equal", {"a", "=", "b"}, 1, false},
    {"unequal", {"a", "!=", "b"}, 0, false},
    {"integers", {"1", "-lt", "2"}, 0, false},
    {"c_blanks_around_integer", {" 7\t", "-eq", "7"}, 0, false},
    // The "C" locale's white space needs no locale, whichever one is set.
    {"carriage_return_in_German", {"1", "-eq", "1\r"}, 0, false, "de_DE.UTF-8"},
    {"tab_in_German", {"1", "-eq", "1\t"}, 0, false, "de_DE.UTF-8"},
    {"newline_in_German", {"1", "-eq", "1\n"}, 0, false, "de_DE.UTF-8"},
    {"vertical_tab_in_German", {"\v1", "-eq", "1"}, 0, false, "de_DE.UTF-8"},
    {"form_feed_in_German", {"\f1", "-eq", "1"}, 0, false, "de_DE.UTF-8"},
    {"length", {"-l", "abc", "-eq", "3"}, 0, false},
    {"directory", {"-d", "/"}, 0, false},
    {"terminal", {"-t", "9"}, 1, false},
    {"groups", {"x", "-a", "(", "y", "-o", "", ")", "-a", "!", ""}, 0, false},
    {"no_words", {}, 1, false},
    // Collation, the locale's white space, and every diagnostic.
    {"collation", {"a", "<", "b"}, 0, true},
    {"locale_blank_before_integer", {"\2407", "-eq", "7"}, 0, true},
    {"invalid_integer", {"1", "-eq", "x"}, 2, true},
    {"missing_argument", {"a", "b"}, 2, true},
    {"extra_argument", {"a", "b", "c", "d"}, 2, true},
};

// A copy of a generated locale in a directory of its own, so that the runs
// of other suites do not show up in its watch. Only opens of files count:
// loading a locale opens its category files, while whatever walks the
// tree meanwhile (find, an indexer listing it) opens directories, which
// inotify reports without saying who opened them. The directory is closed
// to other users, whose readers of files would count too.
class LocaleFiles {
public:
  explicit LocaleFiles(const char *locale) {
    std::string pattern = VARDUNE_BINARY_DIR "/locale-watch-XXXXXX";
    if (!mkdtemp(pattern.data()))
      ADD_FAILURE() << "mkdtemp: " << strerror(errno); // made with mode 0700
    dir_ = pattern;
    fs::copy(fs::path(test_locpath()) / locale, fs::path(dir_) / locale,
             fs::copy_options::recursive);
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const auto &entry :
         fs::recursive_directory_iterator(fs::path(dir_) / locale))
      if (entry.is_directory())
        add_watch(entry.path());
    add_watch(fs::path(dir_) / locale);
    opens(); // the walk above opened the directories
  }
  ~LocaleFiles() {
    close(watch_);
    fs::remove_all(dir_);
  }
  const std::string &dir() const {
    return dir_;
  }
  // The files opened since the last call, by path.
  std::vector<std::string> opens() {
    std::vector<std::string> opened;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(watch_, buffer, sizeof buffer);
      if (n <= 0)
        break;
      for (ssize_t at = 0; at < n;) {
        const auto *event =
            reinterpret_cast<const inotify_event *>(buffer + at);
        if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR))
          opened.push_back(watched_[event->wd] + "/" + event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return opened;
  }

private:
  void add_watch(const fs::path &path) {
    const int wd = inotify_add_watch(watch_, path.c_str(), IN_OPEN);
    if (wd < 0)
      ADD_FAILURE() << "inotify_add_watch " << path << ": " << strerror(errno);
    else
      watched_[wd] = path.string();
  }
  std::string dir_;
  int watch_ = -1;
  std::map<int, std::string> watched_;
};

class LocaleOnDemand : public testing::TestWithParam<LocaleRow> {};

TEST_P(LocaleOnDemand, FilesOpened) {
  const LocaleRow &row = GetParam();
  LocaleFiles files(row.locale);
  ChildSpec spec = cond_in_locale(row.words, row.locale);
  spec.environment["LOCPATH"] = files.dir();
  const ChildResult r = run_child(spec);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, row.status) << r.err;
  EXPECT_EQ(r.err.empty(), row.status != 2) << r.err;
  const std::vector<std::string> opened = files.opens();
  std::string names;
  for (const std::string &name : opened)
    names += "\n  " + name;
  if (row.needs_locale)
    EXPECT_FALSE(opened.empty()) << "no locale file opened";
  else
    EXPECT_TRUE(opened.empty()) << "locale files opened:" << names;
}

INSTANTIATE_TEST_SUITE_P(Runs, LocaleOnDemand, testing::ValuesIn(locale_rows),
                         [](const testing::TestParamInfo<LocaleRow> &info) {
                           return std::string(info.param.name);
                         });

// A locale can only add white space: an operand that is an integer in the
// "C" locale is one in every locale, and one that is not may be one in a
// locale whose white space has more members.
TEST(LocaleBlanks, LocaleWhiteSpaceIsAskedForBeforeRejecting) {
  const struct {
    std::vector<std::string> words;
    const char *locale;
    int status;
    std::string err_tail; // after the prefix and ": "
  } cases[] = {
      {{"\2407", "-eq", "7"}, nbsp_locale, 0, ""},
      {{"7", "-eq", "7\240"}, nbsp_locale, 0, ""},
      {{"-t", "\2409"}, nbsp_locale, 1, ""},
      {{"\2407", "-eq", "7"}, "C", 2, "invalid integer '\\2407'\n"},
      {{"\240", "-eq", "7"}, nbsp_locale, 2, "invalid integer '\240'\n"},
      {{" 7 ", "-eq", "7"}, "C", 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + c.locale + " " + show_words(c.words));
    const ChildSpec spec = cond_in_locale(c.words, c.locale);
    expect_outcome(
        run_child(spec), c.status,
        c.err_tail.empty() ? "" : default_prefix(spec) + ": " + c.err_tail);
  }
}

// Every result as it is when the locale and the domains are set up first
// thing: the status and the exact bytes of both streams, in locales of
// every kind, for runs that need the locale and runs that do not.
struct Environment {
  const char *name;
  std::map<std::string, std::string> variables;
};

const Environment environments[] = {
    {"C", {{"LC_ALL", "C"}}},
    {"C_UTF_8", {{"LC_ALL", "C.UTF-8"}}},
    {"en_US_UTF_8", {{"LC_ALL", "en_US.UTF-8"}}},
    {"en_US_Latin1", {{"LC_ALL", "en_US.ISO-8859-1"}}},
    {"nbsp_Latin1", {{"LC_ALL", "nbsp.ISO-8859-1"}}},
    {"German", {{"LC_ALL", "de_DE.UTF-8"}}},
    {"French_in_Latin1", {{"LC_ALL", "en_US.ISO-8859-1"}, {"LANGUAGE", "fr"}}},
    {"messages_only", {{"LC_MESSAGES", "de_DE.UTF-8"}, {"LC_CTYPE", "C"}}},
};

const std::vector<std::vector<std::string>> differential_words = {
    {"-n", "abc"},
    {"a", "=", "b"},
    {"1", "-lt", "2"},
    {"a", "<", "B"},
    {"\xc3\xa9", ">", "f"},
    {"\xe9", "<", "f"},
    {"\2407", "-eq", "7"},
    {"\302\2407", "-eq", "7"},
    {"-t", "\2409"},
    {"a", "b", "c", "d"},
    {"x", "-a"},
    {"a", "b", "c"},
    {"-q", "x"},
    {"1", "-eq", "it's \xe2\x80\x99\xc2\x85\x01"},
    {"1", "-eq", "\xe9t\xe9"},
    {"x", "-a", "(", "a"},
    {"(", "a", "b", "c", "d", "e"},
    {"a", "-ef", "-l", "b"},
    {"a", "-nt", "-l", "b"},
};

void PrintTo(const Environment &environment, std::ostream *os) {
  *os << environment.name;
}

class SameAsLocaleFirst : public testing::TestWithParam<Environment> {};

TEST_P(SameAsLocaleFirst, Results) {
  if (!VARDUNE_EXHAUSTIVE_TABLES)
    GTEST_SKIP() << "compared on x86-64, i386, armhf and s390x; the "
                    "locale rows check their results here";
  for (const auto &words : differential_words) {
    SCOPED_TRACE(show_words(words));
    ChildSpec lazy = cond_in_locale(words, "C");
    lazy.environment.erase("LC_ALL");
    for (const auto &[name, value] : GetParam().variables)
      lazy.environment[name] = value;
    lazy.program = VARDUNE_TRANSLATED_COND;
    ChildSpec eager = lazy;
    eager.program = VARDUNE_EAGER_LOCALE_COND;
    const ChildResult expected = run_child(eager);
    const ChildResult r = run_child(lazy);
    ASSERT_TRUE(expected.exited && r.exited);
    EXPECT_EQ(r.status, expected.status);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(r.out, expected.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, SameAsLocaleFirst,
                         testing::ValuesIn(environments),
                         [](const testing::TestParamInfo<Environment> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
