// Files that a 32-bit target can examine only with 64-bit file sizes and
// times: modification times after January 2038, sizes beyond 4 GiB. A status
// query with 32-bit fields fails for them (EOVERFLOW), and the checks would
// take them for missing files; a query that truncated would misorder them.
// The same cases hold on every target.
#include "child.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

const int64_t two_gib = int64_t{1} << 31;
const int64_t four_gib = int64_t{1} << 32;

// Seconds past the epoch. The first second that 32 bits cannot hold is
// 2038-01-19 03:14:08 UTC; past 2106 even an unsigned 32-bit count wraps.
const int64_t after_2038 = two_gib + 100;
const int64_t after_2106 = four_gib + 7;
const int64_t in_2023 = 1700000000;
const int64_t in_2033 = 2000000000;

struct TimedFile {
  const char *name;
  timespec access, modification;
};

const TimedFile timed_files[] = {
    {"ordinary", {in_2023, 0}, {in_2023, 0}},
    // Read in 2033, written after 2038: modified since last read.
    {"after_2038", {in_2033, 0}, {after_2038, 500}},
    {"after_2038_earlier_ns", {in_2033, 0}, {after_2038, 400}},
    {"after_2106", {after_2106, 0}, {after_2106, 0}},
};

struct SizedFile {
  const char *name;
  int64_t size;
};

// Just past a signed 32-bit size, a size whose low 32 bits are all zero,
// and one well past 4 GiB. Sparse: they take no room on the disk.
const SizedFile sized_files[] = {
    {"size_2gib", two_gib},
    {"size_4gib", four_gib},
    {"size_5gib_and_1", 5 * (int64_t{1} << 30) + 1},
};

struct Row {
  std::string name;
  std::vector<std::string> words; // "@file" stands for the fixture's file
  int status;
};

void PrintTo(const Row &row, std::ostream *os) {
  for (const auto &w : row.words)
    *os << " [" << w << "]";
}

std::vector<Row> rows() {
  std::vector<Row> table = {
      {"exists_after_2038", {"-e", "@after_2038"}, 0},
      {"modified_since_read_after_2038", {"-N", "@after_2038"}, 0},
      {"after_2038_newer", {"@after_2038", "-nt", "@ordinary"}, 0},
      {"ordinary_not_newer", {"@ordinary", "-nt", "@after_2038"}, 1},
      {"after_2038_not_older", {"@after_2038", "-ot", "@ordinary"}, 1},
      {"ordinary_older", {"@ordinary", "-ot", "@after_2038"}, 0},
      {"after_2106_newer", {"@after_2106", "-nt", "@after_2038"}, 0},
      {"after_2038_older", {"@after_2038", "-ot", "@after_2106"}, 0},
      {"nanoseconds_decide_after_2038",
       {"@after_2038", "-nt", "@after_2038_earlier_ns"},
       0},
      {"same_file_after_2038", {"@after_2038", "-ef", "@after_2038"}, 0},
  };
  for (const SizedFile &file : sized_files) {
    const std::string at = std::string("@") + file.name;
    for (const char *op : {"-e", "-f", "-s"})
      table.push_back({std::string(file.name) + "_" + (op + 1), {op, at}, 0});
    table.push_back({std::string(file.name) + "_ef", {at, "-ef", at}, 0});
  }
  return table;
}

class LargeFiles : public testing::TestWithParam<Row> {
protected:
  static void SetUpTestSuite() {
    std::string name = testing::TempDir() + "cond-large-XXXXXX";
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir = new std::string(name);
    for (const TimedFile &file : timed_files) {
      const int fd = create(file.name);
      const timespec times[2] = {file.access, file.modification};
      ASSERT_EQ(futimens(fd, times), 0) << file.name;
      close(fd);
    }
    for (const SizedFile &file : sized_files) {
      const int fd = create(file.name);
      if (ftruncate(fd, file.size) != 0)
        unsupported = new std::string("no file of " +
                                      std::to_string(file.size) + " bytes");
      close(fd);
    }
    // The file system must keep what was set, or the rows prove nothing.
    for (const TimedFile &file : timed_files) {
      struct stat st;
      ASSERT_EQ(stat((*dir + "/" + file.name).c_str(), &st), 0);
      if (st.st_mtim.tv_sec != file.modification.tv_sec ||
          st.st_mtim.tv_nsec != file.modification.tv_nsec ||
          st.st_atim.tv_sec != file.access.tv_sec)
        unsupported = new std::string("the file system does not keep times "
                                      "after 2038 to the nanosecond");
    }
  }

  static int create(const char *name) {
    const std::string path = *dir + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    EXPECT_GE(fd, 0) << path;
    return fd;
  }

  static void TearDownTestSuite() {
    if (dir)
      std::filesystem::remove_all(*dir);
    delete dir;
    dir = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(dir, nullptr);
    if (unsupported)
      GTEST_SKIP() << *unsupported;
  }

  static std::string *dir;
  static std::string *unsupported;
};

std::string *LargeFiles::dir = nullptr;
std::string *LargeFiles::unsupported = nullptr;

TEST_P(LargeFiles, Outcome) {
  const Row &row = GetParam();
  std::vector<std::string> words;
  for (const auto &w : row.words)
    words.push_back(w[0] == '@' ? *dir + "/" + w.substr(1) : w);
  ChildSpec spec = cond_spec(words);
  spec.environment["LC_ALL"] = "C";
  const ChildResult r = run_child(spec);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, row.status);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Rows, LargeFiles, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row> &info) {
                           return info.param.name;
                         });

} // namespace
