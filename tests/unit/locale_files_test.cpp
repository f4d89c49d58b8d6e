// The files that setting the locale from the environment would map: the
// variables that name each category's locale, the spellings of a name and
// the directories, told apart by the sizes of the files found.
#include "locale_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Variables = std::vector<std::pair<const char *, const char *>>;

// One row: the variables to set, the files to make and the sum expected of them. The sizes in a
// row differ, so the sum tells which file was picked: with 300 for LC_COLLATE in xx_XX and 7 for
// LC_CTYPE in yy_YY, 307 means that each category was looked up under its own name.
struct LocaleFilesRow {
  const char *name;
  // Set on top of an environment cleared by SetUp, so a variable left out here is unset. A row
  // that wants an empty variable has to list it with "".
  Variables variables;
  // Below the directory of LOCPATH; a size of -1 makes a directory.
  std::vector<std::pair<const char *, int>> files;
  // The sum over the files found, 0 when the names or directories lead to none.
  size_t bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failing row would be shown as raw bytes.
void PrintTo(const LocaleFilesRow &row, std::ostream *os) {
  *os << row.name;
}

// Each name becomes part of a test name: it must be unique and hold nothing but letters, digits
// and underscores.
const LocaleFilesRow rows[] = {
    {"every_category_of_LC_ALL",
     {{"LC_ALL", "xx_XX.UTF-8"}},
     {{"xx_XX.UTF-8/LC_COLLATE", 9000}, {"xx_XX.UTF-8/LC_CTYPE", 100}},
     9100},
    {"messages_in_their_directory",
     {{"LC_ALL", "xx_XX"}},
     {{"xx_XX/LC_MESSAGES/SYS_LC_MESSAGES", 40}, {"xx_XX/LC_MESSAGES", -1}},
     40},
    {"LC_ALL_before_a_category",
     {{"LC_ALL", "C"}, {"LC_COLLATE", "xx_XX"}},
     {{"xx_XX/LC_COLLATE", 300}},
     0},
    {"a_category_before_LANG",
     {{"LC_COLLATE", "xx_XX"}, {"LANG", "POSIX"}},
     {{"xx_XX/LC_COLLATE", 300}, {"xx_XX/LC_CTYPE", 7}},
     300},
    {"LANG_for_the_categories_not_set",
     {{"LC_COLLATE", "xx_XX"}, {"LANG", "yy_YY"}},
     {{"xx_XX/LC_COLLATE", 300}, {"yy_YY/LC_CTYPE", 7}},
     307},
    {"empty_variables_do_not_count",
     {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "xx_XX"}},
     {{"xx_XX/LC_CTYPE", 7}},
     7},
    {"codeset_normalised",
     {{"LANG", "xx_XX.UTF-8"}},
     {{"xx_XX.utf8/LC_CTYPE", 100}},
     100},
    {"codeset_of_digits_normalised",
     {{"LANG", "xx_XX.8859-1"}},
     {{"xx_XX.iso88591/LC_CTYPE", 100}},
     100},
    {"most_specific_spelling_first",
     {{"LANG", "xx_XX.UTF-8"}},
     {{"xx/LC_CTYPE", 50}, {"xx_XX/LC_CTYPE", 100}, {"xx.utf8/LC_CTYPE", 70}},
     100},
    {"language_alone",
     {{"LANG", "xx_XX.UTF-8@mod"}},
     {{"xx/LC_CTYPE", 50}},
     50},
    {"modifier_kept_longest",
     {{"LANG", "xx_XX@mod"}},
     {{"xx@mod/LC_CTYPE", 60}, {"xx_XX/LC_CTYPE", 100}, {"xx/LC_CTYPE", 50}},
     60},
    {"missing_locale", {{"LANG", "yy_YY"}}, {{"xx_XX/LC_CTYPE", 7}}, 0},
    {"a_directory_is_no_file",
     {{"LANG", "xx_XX"}},
     {{"xx_XX/LC_CTYPE", -1}},
     0},
    {"no_name_with_a_slash", {{"LANG", "./xx_XX"}}, {{"xx_XX/LC_CTYPE", 7}}, 0},
};

// SetUp clears these and TearDown restores them. A row that sets a variable missing from this list
// would leak it into the tests that follow; LOCPATH is handled apart.
const char *const locale_variables[] = {"LC_ALL",
                                        "LC_CTYPE",
                                        "LC_NUMERIC",
                                        "LC_TIME",
                                        "LC_COLLATE",
                                        "LC_MONETARY",
                                        "LC_MESSAGES",
                                        "LC_PAPER",
                                        "LC_NAME",
                                        "LC_ADDRESS",
                                        "LC_TELEPHONE",
                                        "LC_MEASUREMENT",
                                        "LC_IDENTIFICATION",
                                        "LANG"};

class LocaleFiles : public ::testing::TestWithParam<LocaleFilesRow> {
protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "cond-locale-files-XXXXXX";
    // mkdtemp replaces the six X in place, hence the writable data(). The new directory keeps
    // files of another row out of the sum.
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    for (const char *name : locale_variables) {
      const char *value = getenv(name);
      // Copied into a string before the variable is removed, as the pointer from getenv need not
      // outlive that. Unset and empty are both saved as "".
      saved_.push_back({name, value ? value : ""});
      unsetenv(name);
    }
    const char *locpath = getenv("LOCPATH");
    saved_locpath_ = locpath ? locpath : "";
  }
  void TearDown() override {
    // An empty saved value is put back by unsetting the variable, which means the same for
    // choosing a locale.
    for (const auto &[name, value] : saved_)
      if (!value.empty())
        setenv(name, value.c_str(), 1);
      else
        unsetenv(name);
    setenv("LOCPATH", saved_locpath_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // Makes path below the temporary directory. The order of a row's files is free: making a
  // directory that an earlier file already brought along is no error.
  void make(const char *path, int size) {
    const fs::path file = fs::path(dir_) / path;
    if (size < 0) {
      fs::create_directories(file);
      return;
    }
    // An output stream creates no directories, so the parents come first.
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file has its full
    // size before anything measures it.
    std::ofstream(file) << std::string(size, 'x');
  }
  std::string dir_;

private:
  std::vector<std::pair<const char *, std::string>> saved_;
  std::string saved_locpath_;
};

TEST_P(LocaleFiles, BytesFound) {
  const LocaleFilesRow &row = GetParam();
  for (const auto &[path, size] : row.files)
    make(path, size);
  for (const auto &[name, value] : row.variables)
    setenv(name, value, 1);
  setenv("LOCPATH", dir_.c_str(), 1);
  EXPECT_EQ(locale_file_bytes(), row.bytes);
}

// The directories of LOCPATH in their order, empty entries skipped.
TEST_F(LocaleFiles, EveryDirectoryOfLOCPATH) {
  // The same file in two directories: 7 shows that the search ends at the first one that has it,
  // where 9 would mean the last and 16 both.
  make("second/xx_XX/LC_CTYPE", 7);
  make("third/xx_XX/LC_CTYPE", 9);
  setenv("LANG", "xx_XX", 1);
  const std::string locpath =
      "/nonexistent::" + dir_ + "/second:" + dir_ + "/third";
  setenv("LOCPATH", locpath.c_str(), 1);
  EXPECT_EQ(locale_file_bytes(), 7u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LocaleFiles, ::testing::ValuesIn(rows),
    [](const ::testing::TestParamInfo<LocaleFilesRow> &info) {
      return std::string(info.param.name);
    });

} // namespace
