// cond against the oracle: every vector of up to seven words over sets of
// tokens that reach every rule, and deep nests of groups around small
// vectors. Each case stops at the first vector on which the two differ and
// shows both answers.
//
// VARDUNE_ORACLE_SETS chooses how much is run: "full" (the default of the
// native build), "sampled" (a fixed subset of each set, the default of the
// cross builds and the sanitizer build), or "wide" (larger sets, for long
// runs by hand).

#include "compare.h"
#include "oracle.h"
#include "run_cond.h"
#include "word_vectors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

enum Sets { SAMPLED, FULL, WIDE };

Sets chosen_sets() {
  const char *v = getenv("VARDUNE_ORACLE_SETS");
  if (v && strcmp(v, "sampled") == 0)
    return SAMPLED;
  if (v && strcmp(v, "full") == 0)
    return FULL;
  if (v && strcmp(v, "wide") == 0)
    return WIDE;
  return VARDUNE_ORACLE_SAMPLED ? SAMPLED : FULL;
}

// Read before the fixture clears the environment.
const Sets sets = chosen_sets();

// Vectors of one to three words, in every locale of the suite: every
// operator word, from the oracle's own tables, so that a new operator is
// compared as soon as the oracle reads it; a word that only looks like
// one; and operands that are integers in every form (007 against 10
// tells leading zeros from digits), invalid ones, texts the locales
// collate and quote differently, and the fixture's files.
Tokens every_word_set() {
  Tokens tokens = oracle_operator_words();
  const char *const operands[] = {
      "-q",   "x",    "",     "0",        "-0",           "1",        "-1",
      "007",  "10",   "+1",   " 2 ",      "12a",          "a",        "B",
      "it's", "\x01", "\xff", "\xc3\xa9", "\xe2\x80\x99", "/dev/null"};
  tokens.insert(tokens.end(), std::begin(operands), std::end(operands));
  return tokens;
}
const Tokens every_word = every_word_set();

// Four words: the operators of each family, the integers and the files.
const Tokens four_word_set = {
    "!",   "(", ")",  "-a", "-o", "-l",  "-n",  "-z",  "-f",  "-t",
    "-q",  "=", "!=", "<",  ">",  "-eq", "-ne", "-lt", "-ge", "-ef",
    "-nt", "x", "",   "0",  "-0", "1",   "-1",  "007", "10",  "+1"};

// Five words: every rule of the grammar and of each operator family.
const Tokens five_word_set = {"!",  "(", ")",  "-a", "-o",  "-n",  "-z",
                              "-l", "=", "!=", "<",  "-lt", "-eq", "-f",
                              "x",  "",  "0",  "-0", "1",   "-1",  "007"};

// Six words: the grammar, the length forms and integer order.
const Tokens six_word_set = {"!", "(",   ")",   "-a", "-o", "-l", "-n", "=",
                             "<", "-lt", "-eq", "x",  "",   "0",  "-1", "007"};

// Seven words: groups, negations and the connectives.
const Tokens seven_word_set = {"!", "(", ")", "-a", "-o", "-n", "=", "x", ""};

struct Slice {
  std::string name;
  size_t length;
  const Tokens *tokens, *wide_tokens;
  std::string locale;
  size_t part, parts;
};

void PrintTo(const Slice &s, std::ostream *os) {
  *os << s.name;
}

std::vector<Slice> slices() {
  std::vector<Slice> all = {
      {"0_words", 0, &every_word, &every_word, "C", 0, 1}};
  for (const char *locale :
       {"C", "C.UTF-8", "en_US.UTF-8", "en_US.ISO-8859-1"}) {
    std::string suffix = locale;
    for (char &c : suffix)
      if (c == '.' || c == '-')
        c = '_';
    for (size_t length = 1; length <= 3; ++length)
      all.push_back({std::to_string(length) + "_words_" + suffix, length,
                     &every_word, &every_word, locale, 0, 1});
  }
  all.push_back({"4_words", 4, &four_word_set, &every_word, "C", 0, 1});
  all.push_back({"5_words", 5, &five_word_set, &four_word_set, "C", 0, 1});
  for (size_t part = 0; part < 4; ++part)
    all.push_back({"6_words_part" + std::to_string(part + 1), 6, &six_word_set,
                   &five_word_set, "C", part, 4});
  for (size_t part = 0; part < 2; ++part)
    all.push_back({"7_words_part" + std::to_string(part + 1), 7,
                   &seven_word_set, &six_word_set, "C", part, 2});
  return all;
}

// The fixture: a fresh directory in the build tree, the tests' working
// directory, with files under some of the tokens' names; and an
// environment of the locale variables alone, as a child of the other
// suites gets it.
class OracleEnvironment : public testing::Environment {
public:
  void SetUp() override {
    clearenv();
    setenv("LOCPATH", VARDUNE_TEST_LOCPATH, 1);
    ASSERT_EQ(getcwd(previous_dir, sizeof previous_dir), previous_dir);
    std::string templ = VARDUNE_ORACLE_DIR "/fixture-XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << templ;
    dir = templ;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Modification times in the order 007, x, 1; x modified after it was
    // read; 0 a link to x; a a named pipe; B with both set-ID bits.
    file("007", "", 0644, 1000000000);
    file("x", "text", 0644, 1000000100);
    ASSERT_EQ(mkdir("1", 01755), 0);
    set_times("1", 1000000200, 1000000200);
    set_times("x", 1000000000, 1000000100);
    ASSERT_EQ(symlink("x", "0"), 0);
    ASSERT_EQ(mkfifo("a", 0644), 0);
    file("B", "b", 06755, 1000000300);
  }

  void TearDown() override {
    ASSERT_EQ(chdir(previous_dir), 0);
    nftw(
        dir.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) {
          remove(p);
          return 0;
        },
        8, FTW_DEPTH | FTW_PHYS);
  }

private:
  static void set_times(const char *name, time_t atime, time_t mtime) {
    const timespec times[2] = {{atime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0) << name;
  }

  static void file(const char *name, const std::string &content, mode_t mode,
                   time_t mtime) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(write(fd, content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    close(fd);
    chmod(name, mode); // a set-ID bit refused makes only a different file
    set_times(name, mtime, mtime);
  }

  char previous_dir[4096];
  std::string dir;
};

const auto *const environment =
    testing::AddGlobalTestEnvironment(new OracleEnvironment);

// The locale that cond takes from LC_ALL and the oracle reads in; false
// when it is missing.
bool use_locale(const std::string &name) {
  setenv("LC_ALL", name.c_str(), 1);
  return setlocale(LC_ALL, name.c_str()) != nullptr;
}

class Exhaustive : public testing::TestWithParam<Slice> {};

TEST_P(Exhaustive, AgreesWithTheRules) {
  const Slice &slice = GetParam();
  ASSERT_TRUE(use_locale(slice.locale)) << "locale missing";
  const Tokens &tokens = sets == WIDE ? *slice.wide_tokens : *slice.tokens;
  VectorRange range(tokens, slice.length, slice.part, slice.parts);
  const size_t stride = sets == SAMPLED ? range.sample(5000) : 1;
  size_t compared = 0;
  for (std::vector<std::string> words; range.next(words); ++compared) {
    const std::string difference =
        oracle_difference(words, slice.locale.c_str(), run_cond(words));
    if (!difference.empty())
      FAIL() << "LC_ALL=" << slice.locale << ": " << difference;
  }
  if (stride == 1)
    printf("oracle: %zu vectors of %zu words over %zu tokens agree\n", compared,
           slice.length, tokens.size());
  else
    printf("oracle: %zu vectors of %zu words over %zu tokens agree, a fixed "
           "sample of one in %zu (VARDUNE_ORACLE_SETS=full runs them all)\n",
           compared, slice.length, tokens.size(), stride);
}

std::string slice_name(const testing::TestParamInfo<Slice> &info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Words, Exhaustive, testing::ValuesIn(slices()),
                         slice_name);

// Deep nests: the oracle reads them by recursion, on a stack of its own.
void on_large_stack(const std::function<void()> &body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{512} << 20);
  pthread_t thread;
  auto *call = new std::function<void()>(body);
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void *p) -> void * {
                  (*static_cast<std::function<void()> *>(p))();
                  return nullptr;
                },
                call),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  delete call;
}

class Nested : public testing::TestWithParam<int> {};

TEST_P(Nested, AgreesWithTheRules) {
  const int depth = GetParam();
  ASSERT_TRUE(use_locale("C"));
  const int vectors = sets == SAMPLED ? 50 : 200;
  std::mt19937 random(depth);
  std::string difference;
  int compared = 0;
  on_large_stack([&] {
    for (; compared < vectors && difference.empty(); ++compared) {
      const std::vector<std::string> words = nested_vector(random, depth);
      difference = oracle_difference(words, "C", run_cond(words));
    }
  });
  if (!difference.empty())
    FAIL() << depth << " levels: " << difference;
  printf("oracle: %d vectors nested %d deep agree\n", compared, depth);
}

INSTANTIATE_TEST_SUITE_P(Groups, Nested, testing::Values(1000, 3000, 6000),
                         [](const testing::TestParamInfo<int> &info) {
                           return std::to_string(info.param) + "_levels";
                         });

} // namespace
