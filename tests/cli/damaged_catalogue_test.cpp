// Damaged message catalogues: the check that decides whether the C library
// may load one, and cond falling back to English instead of crashing,
// hanging or losing its line. The damaged copies are made from the build's
// German catalogues in a directory that one cond reads from.
#include "catalogue_file.h"
#include "cond_rows.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

Bytes read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

Bytes german_catalogue(const char *domain) {
  const Bytes data = read_file(std::string(VARDUNE_BUILD_LOCALEDIR) +
                               "/de/LC_MESSAGES/" + domain + ".mo");
  EXPECT_GT(data.size(), 28u) << domain;
  return data;
}

uint32_t word(const Bytes &data, size_t offset) {
  if (offset + 4 > data.size()) {
    ADD_FAILURE() << "no word at " << offset;
    return 0;
  }
  uint32_t value;
  memcpy(&value, data.data() + offset, 4);
  return value;
}

void set_word(Bytes &data, size_t offset, uint32_t value) {
  if (offset + 4 > data.size()) {
    ADD_FAILURE() << "no word at " << offset;
    return;
  }
  data.replace(offset, 4, reinterpret_cast<const char *>(&value), 4);
}

// Header words of a catalogue, by offset.
enum : size_t {
  REVISION = 4,
  COUNT = 8,
  ORIGINALS = 12,
  TRANSLATIONS = 16,
  HASH_SIZE = 20,
  HASH_OFFSET = 24
};

// Sets the offset of every string in the table at header word table.
void move_strings(Bytes &data, size_t table, uint32_t offset) {
  for (uint32_t k = 0; k < word(data, COUNT); ++k)
    set_word(data, word(data, table) + 8 * k + 4, offset);
}

struct Damage {
  const char *name; // also the directory, used as a LANGUAGE entry
  std::function<Bytes(Bytes)> apply;
  // Refused outright by the C library, which then looks no further in it.
  bool refused;
};

std::vector<Damage> damages() {
  return {
      {"empty", [](Bytes) { return Bytes(); }, true},
      {"bad-magic",
       [](Bytes d) {
         d[0] ^= 0x55;
         return d;
       },
       true},
      {"unknown-revision",
       [](Bytes d) {
         set_word(d, REVISION, 7u << 16);
         return d;
       },
       true},
      // Tables or strings past the end: within the last page the C library
      // reads zeros, so the messages came out empty.
      {"header-only", [](Bytes d) { return d.substr(0, 28); }, false},
      {"truncated", [](Bytes d) { return d.substr(0, d.size() / 2); }, false},
      {"last-byte-cut", [](Bytes d) { return d.substr(0, d.size() - 1); },
       false},
      {"tables-outside",
       [](Bytes d) {
         set_word(d, ORIGINALS, 0xfffffff0);
         set_word(d, TRANSLATIONS, 0xfffffff0);
         return d;
       },
       false},
      {"count-too-large",
       [](Bytes d) {
         set_word(d, COUNT, 0x7fffffff);
         return d;
       },
       false},
      {"translations-outside",
       [](Bytes d) {
         move_strings(d, TRANSLATIONS, 0x7ffffff0);
         return d;
       },
       false},
      {"messages-outside",
       [](Bytes d) {
         move_strings(d, ORIGINALS, 0x7ffffff0);
         return d;
       },
       false},
      {"unterminated-string",
       [](Bytes d) {
         d.back() = 'x';
         return d;
       },
       false},
      {"hash-outside",
       [](Bytes d) {
         set_word(d, HASH_OFFSET, 0xfffffff0);
         return d;
       },
       false},
      // Every slot taken: a message that is not there is searched for
      // without end.
      {"hash-full",
       [](Bytes d) {
         for (uint32_t k = 0; k < word(d, HASH_SIZE); ++k)
           set_word(d, word(d, HASH_OFFSET) + 4 * k, 1);
         return d;
       },
       false},
      {"hash-slot-past-count",
       [](Bytes d) {
         set_word(d, word(d, HASH_OFFSET), word(d, COUNT) + 1);
         return d;
       },
       false},
      // A prime size lets every probe step reach the empty slots.
      {"hash-size-not-prime",
       [](Bytes d) {
         set_word(d, HASH_SIZE, word(d, HASH_SIZE) - 1);
         return d;
       },
       false},
      // The header of revision 1 is longer; its further tables are not
      // checked, so such a file is not trusted.
      {"revision-one",
       [](Bytes d) {
         set_word(d, REVISION, 1u << 16);
         return d;
       },
       false},
  };
}

void PrintTo(const Damage &damage, std::ostream *os) {
  *os << damage.name;
}

std::string damage_name(const testing::TestParamInfo<Damage> &info) {
  std::string name = info.param.name;
  for (char &c : name)
    if (c == '-')
      c = '_';
  return name;
}

bool image_is_harmless(const Bytes &data) {
  return catalogue_image_is_harmless(
      reinterpret_cast<const unsigned char *>(data.data()), data.size());
}

TEST(CatalogueImage, IntactCataloguesAreHarmless) {
  EXPECT_TRUE(image_is_harmless(german_catalogue("vardune")));
  EXPECT_TRUE(image_is_harmless(german_catalogue("oxbase")));
}

TEST(CatalogueImage, ByteSwappedIntactCatalogueIsHarmless) {
  Bytes data = german_catalogue("vardune");
  // Every word of the header and of the tables in the other byte order.
  const uint32_t count = word(data, COUNT);
  const size_t tables_end = word(data, HASH_OFFSET) + 4 * word(data, HASH_SIZE);
  ASSERT_EQ(word(data, ORIGINALS), 28u);
  ASSERT_EQ(word(data, TRANSLATIONS), 28u + 8 * count);
  ASSERT_EQ(word(data, HASH_OFFSET), 28u + 16 * count);
  for (size_t offset = 0; offset < tables_end; offset += 4)
    set_word(data, offset, __builtin_bswap32(word(data, offset)));
  EXPECT_TRUE(image_is_harmless(data));
  set_word(data, COUNT, __builtin_bswap32(count + 1000));
  EXPECT_FALSE(image_is_harmless(data));
}

class DamagedImage : public testing::TestWithParam<Damage> {};

TEST_P(DamagedImage, HarmlessOnlyWhenRefused) {
  const Damage &damage = GetParam();
  EXPECT_EQ(image_is_harmless(damage.apply(german_catalogue("vardune"))),
            damage.refused);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedImage, testing::ValuesIn(damages()),
                         damage_name);

// Writes through a temporary name and a rename, since the cases of this
// program run in parallel processes that all set up the same files.
void put_file(const std::string &path, const Bytes &data) {
  const std::string temporary = path + ".new." + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << data;
    ASSERT_TRUE(out.good()) << temporary;
  }
  ASSERT_EQ(rename(temporary.c_str(), path.c_str()), 0) << path;
}

// dir/LC_MESSAGES under the damaged catalogue directory, created.
std::string messages_dir(const std::string &name) {
  std::string path = VARDUNE_DAMAGED_LOCALEDIR;
  mkdir(path.c_str(), 0755);
  path += "/" + name;
  mkdir(path.c_str(), 0755);
  path += "/LC_MESSAGES";
  mkdir(path.c_str(), 0755);
  return path;
}

// A language directory with the given catalogues.
void put_language(const std::string &name, const Bytes &vardune,
                  const Bytes &oxbase) {
  const std::string dir = messages_dir(name);
  put_file(dir + "/vardune.mo", vardune);
  put_file(dir + "/oxbase.mo", oxbase);
}

ChildSpec damaged_cond(const std::vector<std::string> &words,
                       const char *locale, const std::string &language) {
  ChildSpec spec = cond_in_locale(words, locale);
  spec.program = VARDUNE_DAMAGED_COND;
  if (!language.empty())
    spec.environment["LANGUAGE"] = language;
  spec.timeout_seconds = 20; // a lookup that never ends shows as a failure
  return spec;
}

void expect_line(const ChildSpec &spec, const std::string &message) {
  ChildResult r = run_child(spec);
  ASSERT_FALSE(r.timed_out);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, default_prefix(spec) + ": " + message + "\n");
}

const std::string german_marked_english =
    "\u201eb\u201c: binary operator expected";

// The program's catalogue damaged, the marks' catalogue intact: English
// text between German marks.
class DamagedCatalogue : public testing::TestWithParam<Damage> {};

TEST_P(DamagedCatalogue, MessagesFallBackToEnglish) {
  const Damage &damage = GetParam();
  put_language(damage.name, damage.apply(german_catalogue("vardune")),
               german_catalogue("oxbase"));
  expect_line(damaged_cond({"a", "b", "c"}, "de_DE.UTF-8", damage.name),
              german_marked_english);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedCatalogue,
                         testing::ValuesIn(damages()), damage_name);

// The same directory and program with intact catalogues translate: the
// fallback above is the damage's doing.
TEST(DamagedCatalogueDir, IntactCopyTranslates) {
  put_language("intact", german_catalogue("vardune"),
               german_catalogue("oxbase"));
  expect_line(damaged_cond({"a", "b", "c"}, "de_DE.UTF-8", "intact"),
              "\u201eb\u201c: binärer Operator erwartet");
}

// Each domain falls back on its own: German text, the marks of a UTF-8
// locale without a catalogue.
TEST(DamagedCatalogueDir, DamagedMarksCatalogueLeavesTheText) {
  put_language("marks-truncated", german_catalogue("vardune"),
               german_catalogue("oxbase").substr(0, 100));
  expect_line(damaged_cond({"a", "b", "c"}, "de_DE.UTF-8", "marks-truncated"),
              "\u2018b\u2019: binärer Operator erwartet");
}

// Both damaged: English throughout, in the locale's own marks.
TEST(DamagedCatalogueDir, BothDamaged) {
  const Bytes vardune = german_catalogue("vardune");
  const Bytes oxbase = german_catalogue("oxbase");
  put_language("both-truncated", vardune.substr(0, vardune.size() - 3),
               oxbase.substr(0, oxbase.size() - 3));
  expect_line(damaged_cond({"1", "-lt", "x"}, "de_DE.UTF-8", "both-truncated"),
              "invalid integer \u2018x\u2019");
}

// A pipe where the catalogue should be: opening it would wait for a writer
// for ever.
TEST(DamagedCatalogueDir, PipeInsteadOfCatalogue) {
  const std::string dir = messages_dir("pipe");
  put_file(dir + "/oxbase.mo", german_catalogue("oxbase"));
  const std::string temporary =
      dir + "/vardune.mo.new." + std::to_string(getpid());
  ASSERT_EQ(mkfifo(temporary.c_str(), 0644), 0) << strerror(errno);
  ASSERT_EQ(rename(temporary.c_str(), (dir + "/vardune.mo").c_str()), 0);
  expect_line(damaged_cond({"a", "b", "c"}, "de_DE.UTF-8", "pipe"),
              german_marked_english);
}

// Found through the locale's name, without LANGUAGE: fr_FR.UTF-8 reaches
// fr/. French marks, English text.
TEST(DamagedCatalogueDir, FoundThroughTheLocaleName) {
  Bytes vardune = read_file(std::string(VARDUNE_BUILD_LOCALEDIR) +
                            "/fr/LC_MESSAGES/vardune.mo");
  ASSERT_GT(vardune.size(), 28u);
  set_word(vardune, ORIGINALS, 0xfffffff0);
  put_language("fr", vardune,
               read_file(std::string(VARDUNE_BUILD_LOCALEDIR) +
                         "/fr/LC_MESSAGES/oxbase.mo"));
  expect_line(damaged_cond({"a", "b", "c"}, "fr_FR.UTF-8", ""),
              "\u00ab\u00a0b\u00a0\u00bb: binary operator expected");
}

// The C library also tries shorter forms of a name, and the codeset in a
// normalised spelling: lower case, punctuation dropped, "iso" before
// digits alone.
struct FormRow {
  const char *dir;      // where the damaged catalogue lies
  const char *language; // the LANGUAGE entry that reaches it
};

void PrintTo(const FormRow &row, std::ostream *os) {
  *os << row.language;
}

class ShorterForm : public testing::TestWithParam<FormRow> {};

// Only the program's catalogue: the C library finds a catalogue under the
// normalised codeset for the first lookup of a domain but not for the
// next, so the two marks would come from different languages.
TEST_P(ShorterForm, IsCheckedToo) {
  Bytes vardune = german_catalogue("vardune");
  set_word(vardune, ORIGINALS, 0xfffffff0);
  const std::string dir = messages_dir(GetParam().dir);
  put_file(dir + "/vardune.mo", vardune);
  unlink((dir + "/oxbase.mo").c_str());
  expect_line(damaged_cond({"a", "b", "c"}, "de_DE.UTF-8", GetParam().language),
              "\u2018b\u2019: binary operator expected");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ShorterForm,
    testing::Values(FormRow{"normalised.utf8", "normalised.UTF-8"},
                    FormRow{"digits.iso88591", "digits.8859-1"},
                    FormRow{"modifier@euro", "modifier_XX.UTF-8@euro"},
                    FormRow{"territory_XX", "territory_XX.UTF-8@euro"},
                    FormRow{"language", "language_XX.UTF-8@euro"}),
    [](const testing::TestParamInfo<FormRow> &info) {
      std::string name = info.param.dir;
      for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
          c = '_';
      return name;
    });

// The C library replaces a name from its alias file by the listed value
// ("bokmal" by nb_NO.ISO-8859-1) and then looks in nb/.
TEST(DamagedCatalogueDir, FoundThroughAnAlias) {
  std::istringstream aliases(read_file("/usr/share/locale/locale.alias"));
  std::string alias, value;
  bool listed = false;
  for (std::string line; std::getline(aliases, line);) {
    std::istringstream fields(line);
    if (fields >> alias >> value && alias == "bokmal" &&
        value.compare(0, 3, "nb_") == 0)
      listed = true;
  }
  if (!listed)
    GTEST_SKIP() << "no alias bokmal for nb_NO in the alias file";
  Bytes vardune = german_catalogue("vardune");
  set_word(vardune, TRANSLATIONS, 0xfffffff0);
  put_language("nb", vardune, german_catalogue("oxbase"));
  expect_line(damaged_cond({"a", "b", "c"}, "en_US.UTF-8", "bokmal"),
              german_marked_english);
}

} // namespace
