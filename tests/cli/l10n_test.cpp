// cond with the build's message catalogues: every diagnostic in German and
// French with the languages' own quotation marks, each kind of diagnostic
// in the other languages and in the legacy encodings of their locales, the
// catalogue chosen through LANGUAGE, a catalogue converted to a single-byte
// locale, the English fallback where no catalogue applies, and the order
// of Turkish words.
#include "child_setup.h"
#include "cond_rows.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <locale.h>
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
        // The first entry with a catalogue wins; "fi" has none.
        ChoiceRow{"first_listed_catalogue",
                  {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "fi:fr:de"}},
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
                  {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "fi:pt"}},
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
                  ",,b\": bin\xe4rer Operator erwartet"},
        // For a character without a transliteration the C library puts a
        // question mark: a translation so converted is not used, so that
        // the message is English and the marks are the locale's own ...
        ChoiceRow{"japanese_not_in_latin1",
                  {{"LC_ALL", latin1_locale}, {"LANGUAGE", "ja"}},
                  "'b': binary operator expected"},
        // ... or the catalogue's, where they come through.
        ChoiceRow{"russian_not_in_latin1",
                  {{"LC_ALL", latin1_locale}, {"LANGUAGE", "ru"}},
                  "\xab"
                  "b\xbb: binary operator expected"}),
    [](const testing::TestParamInfo<ChoiceRow> &info) {
      return std::string(info.param.name);
    });

TEST(Converted, ApostropheTransliteratedInLatin1) {
  expect_diagnostic(
      translated_cond({"-l", "a", "-ef", "b"},
                      {{"LC_ALL", latin1_locale}, {"LANGUAGE", "fr"}}),
      "-ef n'accepte pas -l");
}

// The other languages. In each one's UTF-8 locale, one diagnostic of each
// kind: one quoted word, two, the extra argument, memory exhausted while
// a word is quoted, and the write error at exit. In the legacy encodings
// of its users' locales, the line as the C library converts the catalogue
// into them, transliterating the marks that an encoding lacks, with the
// word escaped as the quoting does in that encoding.
enum Shape { ONE_WORD, TWO_WORDS, EXTRA_ARGUMENT, OUT_OF_MEMORY, WRITE_ERROR };

struct LanguageRow {
  const char *name;
  const char *locale;
  Shape shape;
  // The diagnostic after the prefix, in UTF-8 (the write error up to the
  // system's text for the cause), and the word of ONE_WORD in the
  // locale's encoding.
  std::string line;
  std::string word = "x";
};

void PrintTo(const LanguageRow &row, std::ostream *os) {
  *os << row.name;
}

// The quoted form of a word of this length, a control character each byte,
// takes four times as many bytes: the one allocation of that size.
const size_t long_word_size = 64 * 1024;

std::vector<std::string> shape_words(const LanguageRow &row) {
  switch (row.shape) {
  case ONE_WORD:
    return {"1", "-eq", row.word};
  case TWO_WORDS:
    return {"(", "a", "b", "c", "d", "e"};
  case EXTRA_ARGUMENT:
    return {"a", "b", "c", "d"};
  case OUT_OF_MEMORY:
    return {"1", "-eq", std::string(long_word_size, '\x01')};
  case WRITE_ERROR:
    return {"x"};
  }
  return {};
}

// text, in UTF-8, in the encoding of locale.
std::string in_encoding(const std::string &text, const char *locale) {
  // The locale's codeset through setlocale: newlocale keeps a copy of
  // LOCPATH that it never releases, which the leak checker reports.
  const std::string saved = setlocale(LC_CTYPE, nullptr);
  const bool known = setlocale(LC_CTYPE, locale) != nullptr;
  EXPECT_TRUE(known) << locale;
  const std::string codeset = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, saved.c_str());
  if (!known)
    return text;
  const iconv_t cd = iconv_open(codeset.c_str(), "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << locale;
  if (cd == reinterpret_cast<iconv_t>(-1))
    return text;
  std::string in = text, out(4 * text.size(), '\0');
  char *from = in.data(), *to = out.data();
  size_t left = in.size(), room = out.size();
  EXPECT_NE(iconv(cd, &from, &left, &to, &room), static_cast<size_t>(-1))
      << "not in the encoding of " << locale << ": " << text;
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

class Language : public testing::TestWithParam<LanguageRow> {};

TEST_P(Language, Diagnostic) {
  const LanguageRow &row = GetParam();
  if (!VARDUNE_LANGUAGE_LOCALES)
    GTEST_SKIP() << "their locales are generated in the native and the "
                    "big-endian builds";
  ChildSpec spec = translated_cond(shape_words(row), {{"LC_ALL", row.locale}});
  const std::string line = in_encoding(row.line, row.locale);
  switch (row.shape) {
  case OUT_OF_MEMORY:
    if (!spec.launcher.empty())
      GTEST_SKIP() << "the emulator would load the allocator itself";
    if (sanitized(spec.program))
      GTEST_SKIP() << "the sanitizer's allocator takes the C library's place";
    spec.environment["LD_PRELOAD"] = VARDUNE_FAILING_ALLOCATION;
    spec.environment["FAILING_ALLOCATION_SIZE"] =
        std::to_string(4 * long_word_size);
    break;
  case WRITE_ERROR: {
    spec.program = VARDUNE_PENDING_OUTPUT_COND;
    spec.out = {FdSetup::OPEN, "/dev/full", O_WRONLY, -1};
    const ChildResult r = run_child(spec);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 2);
    // The system's text for ENOSPC follows, in the language where the
    // system has the C library's own catalogue for it: one line.
    const std::string expected = default_prefix(spec) + ": " + line + ": ";
    ASSERT_EQ(r.err.compare(0, expected.size(), expected), 0) << r.err;
    const std::string cause = r.err.substr(expected.size());
    EXPECT_GT(cause.size(), 1u) << r.err;
    EXPECT_EQ(cause.find('\n'), cause.size() - 1) << r.err;
    return;
  }
  default:
    break;
  }
  expect_diagnostic(spec, line);
}

// The Arabic and Hebrew marks hold a LEFT-TO-RIGHT MARK (U+200E) on the
// side of the word, invisible here.
std::string ar_quoted(const std::string &word) {
  return "\u00ab\u200e" + word + "\u200e\u00bb";
}
std::string he_quoted(const std::string &word) {
  return "\u201d\u200e" + word + "\u200e\u201d";
}

// „ (U+201E) and « » (U+00AB, U+00BB), where the encoding lacks them,
// become ",," and "<<" ">>"; ” and “ (U+201D, U+201C) a double quotation
// mark. A locale with neither those transliterations nor a "?" for what
// it lacks (tr_TR) leaves the marks untranslated: the locale's own.
const LanguageRow language_rows[] = {
    {"es_integer", "es_ES.UTF-8", ONE_WORD, "entero no válido «x»"},
    {"es_found", "es_ES.UTF-8", TWO_WORDS, "se esperaba «)», se encontró «b»"},
    {"es_extra", "es_ES.UTF-8", EXTRA_ARGUMENT, "argumento sobrante «b»"},
    {"es_memory", "es_ES.UTF-8", OUT_OF_MEMORY, "memoria agotada"},
    {"es_write", "es_ES.UTF-8", WRITE_ERROR, "error de escritura"},
    // ñ is F1 in ISO-8859-1.
    {"es_latin1", "es_ES", ONE_WORD, "entero no válido «año»", "a\xf1o"},

    {"it_integer", "it_IT.UTF-8", ONE_WORD, "intero non valido «x»"},
    {"it_found", "it_IT.UTF-8", TWO_WORDS, "atteso «)», trovato «b»"},
    {"it_extra", "it_IT.UTF-8", EXTRA_ARGUMENT, "argomento in eccesso «b»"},
    {"it_memory", "it_IT.UTF-8", OUT_OF_MEMORY, "memoria esaurita"},
    {"it_write", "it_IT.UTF-8", WRITE_ERROR, "errore di scrittura"},

    {"pt_BR_integer", "pt_BR.UTF-8", ONE_WORD, "inteiro inválido “x”"},
    {"pt_BR_found", "pt_BR.UTF-8", TWO_WORDS, "“)” esperado, “b” encontrado"},
    {"pt_BR_extra", "pt_BR.UTF-8", EXTRA_ARGUMENT, "argumento extra “b”"},
    {"pt_BR_memory", "pt_BR.UTF-8", OUT_OF_MEMORY, "memória esgotada"},
    {"pt_BR_write", "pt_BR.UTF-8", WRITE_ERROR, "erro de escrita"},

    {"pl_integer", "pl_PL.UTF-8", ONE_WORD,
     "nieprawidłowa liczba całkowita „x”"},
    {"pl_found", "pl_PL.UTF-8", TWO_WORDS, "oczekiwano „)”, znaleziono „b”"},
    {"pl_extra", "pl_PL.UTF-8", EXTRA_ARGUMENT, "nadmiarowy argument „b”"},
    {"pl_memory", "pl_PL.UTF-8", OUT_OF_MEMORY, "pamięć wyczerpana"},
    {"pl_write", "pl_PL.UTF-8", WRITE_ERROR, "błąd zapisu"},
    {"pl_latin2", "pl_PL", ONE_WORD, "nieprawidłowa liczba całkowita ,,x\""},
    // ż (BF) is a letter of ISO-8859-2, 85 a control character; the
    // closing mark inside the word gets its backslash.
    {"pl_latin2_escapes", "pl_PL", ONE_WORD,
     "nieprawidłowa liczba całkowita ,,ż\\205\\\"\"", "\xbf\x85\""},

    {"cs_integer", "cs_CZ.UTF-8", ONE_WORD, "neplatné celé číslo „x“"},
    {"cs_found", "cs_CZ.UTF-8", TWO_WORDS, "očekáváno „)“, nalezeno „b“"},
    {"cs_extra", "cs_CZ.UTF-8", EXTRA_ARGUMENT, "nadbytečný argument „b“"},
    {"cs_memory", "cs_CZ.UTF-8", OUT_OF_MEMORY, "paměť vyčerpána"},
    {"cs_write", "cs_CZ.UTF-8", WRITE_ERROR, "chyba zápisu"},
    {"cs_latin2", "cs_CZ", ONE_WORD, "neplatné celé číslo ,,x\""},

    {"ru_integer", "ru_RU.UTF-8", ONE_WORD, "недопустимое целое число «x»"},
    {"ru_found", "ru_RU.UTF-8", TWO_WORDS, "ожидалось «)», найдено «b»"},
    {"ru_extra", "ru_RU.UTF-8", EXTRA_ARGUMENT, "лишний аргумент «b»"},
    {"ru_memory", "ru_RU.UTF-8", OUT_OF_MEMORY, "память исчерпана"},
    {"ru_write", "ru_RU.UTF-8", WRITE_ERROR, "ошибка записи"},
    // The closing mark ">>" inside the word: a backslash before it.
    {"ru_koi8r", "ru_RU.KOI8-R", ONE_WORD,
     "недопустимое целое число <<a\\>>b>>", "a>>b"},
    // » is BB in CP1251.
    {"ru_cp1251", "ru_RU.CP1251", ONE_WORD, "недопустимое целое число «a\\»»",
     "a\xbb"},

    {"uk_integer", "uk_UA.UTF-8", ONE_WORD, "неприпустиме ціле число «x»"},
    {"uk_found", "uk_UA.UTF-8", TWO_WORDS, "очікувалося «)», знайдено «b»"},
    {"uk_extra", "uk_UA.UTF-8", EXTRA_ARGUMENT, "зайвий аргумент «b»"},
    {"uk_memory", "uk_UA.UTF-8", OUT_OF_MEMORY, "пам’ять вичерпано"},
    {"uk_write", "uk_UA.UTF-8", WRITE_ERROR, "помилка запису"},
    {"uk_koi8u", "uk_UA", ONE_WORD, "неприпустиме ціле число <<x>>"},

    {"ja_integer", "ja_JP.UTF-8", ONE_WORD, "無効な整数「x」"},
    {"ja_found", "ja_JP.UTF-8", TWO_WORDS,
     "「)」が必要ですが、「b」がありました"},
    {"ja_extra", "ja_JP.UTF-8", EXTRA_ARGUMENT, "余分な引数「b」"},
    {"ja_memory", "ja_JP.UTF-8", OUT_OF_MEMORY, "メモリを使い果たしました"},
    {"ja_write", "ja_JP.UTF-8", WRITE_ERROR, "書き込みエラー"},
    {"ja_eucjp", "ja_JP.EUC-JP", ONE_WORD, "無効な整数「x」"},
    // あ (A4 A2), then FF, which begins no character, and A4, which ends
    // the word inside one.
    {"ja_eucjp_escapes", "ja_JP.EUC-JP", ONE_WORD,
     "無効な整数「あ\\377a\\244」", "\xa4\xa2\377a\xa4"},

    {"zh_CN_integer", "zh_CN.UTF-8", ONE_WORD, "无效的整数“x”"},
    {"zh_CN_found", "zh_CN.UTF-8", TWO_WORDS, "应为“)”，但找到“b”"},
    {"zh_CN_extra", "zh_CN.UTF-8", EXTRA_ARGUMENT, "多余的参数“b”"},
    {"zh_CN_memory", "zh_CN.UTF-8", OUT_OF_MEMORY, "内存耗尽"},
    {"zh_CN_write", "zh_CN.UTF-8", WRITE_ERROR, "写入错误"},
    // 乗 is 81 5C in GB18030: its second byte, a backslash on its own, is
    // not doubled.
    {"zh_CN_gb18030", "zh_CN.GB18030", ONE_WORD, "无效的整数“乗”", "\x81\x5c"},
    {"zh_CN_gb2312", "zh_CN", ONE_WORD, "无效的整数“x”"},

    {"zh_TW_integer", "zh_TW.UTF-8", ONE_WORD, "無效的整數「x」"},
    {"zh_TW_found", "zh_TW.UTF-8", TWO_WORDS, "應為「)」，但找到「b」"},
    {"zh_TW_extra", "zh_TW.UTF-8", EXTRA_ARGUMENT, "多餘的引數「b」"},
    {"zh_TW_memory", "zh_TW.UTF-8", OUT_OF_MEMORY, "記憶體耗盡"},
    {"zh_TW_write", "zh_TW.UTF-8", WRITE_ERROR, "寫入錯誤"},
    // In BIG5 許 is B3 5C, whose backslash is not doubled, and 丑 A4 A1,
    // whose second byte and a "v" after it are the bytes of 」 (A1 76),
    // but not a character: no backslash either.
    {"zh_TW_big5", "zh_TW", ONE_WORD, "無效的整數「許丑v」",
     "\xb3\x5c\xa4\xa1v"},

    {"ko_integer", "ko_KR.UTF-8", ONE_WORD, "잘못된 정수 ‘x’"},
    {"ko_found", "ko_KR.UTF-8", TWO_WORDS,
     "‘)’이(가) 와야 하는데 ‘b’이(가) 있습니다"},
    {"ko_extra", "ko_KR.UTF-8", EXTRA_ARGUMENT, "여분의 인수 ‘b’"},
    {"ko_memory", "ko_KR.UTF-8", OUT_OF_MEMORY, "메모리 부족"},
    {"ko_write", "ko_KR.UTF-8", WRITE_ERROR, "쓰기 오류"},
    // ‘ ’ are A1 AE and A1 AF in EUC-KR, 한 C7 D1.
    {"ko_euckr", "ko_KR.EUC-KR", ONE_WORD, "잘못된 정수 ‘한’", "\xc7\xd1"},

    {"nl_integer", "nl_NL.UTF-8", ONE_WORD, "ongeldig geheel getal ‘x’"},
    {"nl_found", "nl_NL.UTF-8", TWO_WORDS, "‘)’ verwacht, ‘b’ gevonden"},
    {"nl_extra", "nl_NL.UTF-8", EXTRA_ARGUMENT, "overtollig argument ‘b’"},
    {"nl_memory", "nl_NL.UTF-8", OUT_OF_MEMORY, "geheugen uitgeput"},
    {"nl_write", "nl_NL.UTF-8", WRITE_ERROR, "schrijffout"},

    {"sv_integer", "sv_SE.UTF-8", ONE_WORD, "ogiltigt heltal ”x”"},
    {"sv_found", "sv_SE.UTF-8", TWO_WORDS, "”)” förväntades, ”b” hittades"},
    {"sv_extra", "sv_SE.UTF-8", EXTRA_ARGUMENT, "överflödigt argument ”b”"},
    {"sv_memory", "sv_SE.UTF-8", OUT_OF_MEMORY, "minnet är slut"},
    {"sv_write", "sv_SE.UTF-8", WRITE_ERROR, "skrivfel"},
    // å is E5 in ISO-8859-1.
    {"sv_latin1", "sv_SE", ONE_WORD, "ogiltigt heltal \"å\"", "\xe5"},

    {"tr_integer", "tr_TR.UTF-8", ONE_WORD, "geçersiz tamsayı “x”"},
    {"tr_found", "tr_TR.UTF-8", TWO_WORDS, "“)” bekleniyordu, “b” bulundu"},
    {"tr_extra", "tr_TR.UTF-8", EXTRA_ARGUMENT, "fazladan argüman “b”"},
    {"tr_memory", "tr_TR.UTF-8", OUT_OF_MEMORY, "bellek tükendi"},
    {"tr_write", "tr_TR.UTF-8", WRITE_ERROR, "yazma hatası"},
    // ı is FD in ISO-8859-9.
    {"tr_latin5", "tr_TR", ONE_WORD, "geçersiz tamsayı 'kız'", "k\xfdz"},

    {"vi_integer", "vi_VN.UTF-8", ONE_WORD, "số nguyên không hợp lệ “x”"},
    {"vi_found", "vi_VN.UTF-8", TWO_WORDS, "cần “)”, nhưng gặp “b”"},
    {"vi_extra", "vi_VN.UTF-8", EXTRA_ARGUMENT, "đối số thừa “b”"},
    {"vi_memory", "vi_VN.UTF-8", OUT_OF_MEMORY, "hết bộ nhớ"},
    {"vi_write", "vi_VN.UTF-8", WRITE_ERROR, "lỗi ghi"},
    // A word of combining marks, each after its letter, comes through as
    // it stands.
    {"vi_combining", "vi_VN.UTF-8", ONE_WORD,
     "số nguyên không hợp lệ “Vie\u0323\u0302t”", "Vie\u0323\u0302t"},

    {"el_integer", "el_GR.UTF-8", ONE_WORD, "μη έγκυρος ακέραιος «x»"},
    {"el_found", "el_GR.UTF-8", TWO_WORDS, "αναμενόταν «)», βρέθηκε «b»"},
    {"el_extra", "el_GR.UTF-8", EXTRA_ARGUMENT, "περιττό όρισμα «b»"},
    {"el_memory", "el_GR.UTF-8", OUT_OF_MEMORY, "η μνήμη εξαντλήθηκε"},
    {"el_write", "el_GR.UTF-8", WRITE_ERROR, "σφάλμα εγγραφής"},
    // « » are AB and BB in ISO-8859-7, λ EB.
    {"el_greek", "el_GR", ONE_WORD, "μη έγκυρος ακέραιος «λ»", "\xeb"},

    {"hu_integer", "hu_HU.UTF-8", ONE_WORD, "érvénytelen egész szám: „x”"},
    {"hu_found", "hu_HU.UTF-8", TWO_WORDS,
     "„)” szükséges, de „b” áll a helyén"},
    {"hu_extra", "hu_HU.UTF-8", EXTRA_ARGUMENT, "felesleges argumentum: „b”"},
    {"hu_memory", "hu_HU.UTF-8", OUT_OF_MEMORY, "elfogyott a memória"},
    {"hu_write", "hu_HU.UTF-8", WRITE_ERROR, "írási hiba"},
    // ő is F5 in ISO-8859-2.
    {"hu_latin2", "hu_HU", ONE_WORD, "érvénytelen egész szám: ,,ő\"", "\xf5"},

    {"ar_integer", "ar_SA.UTF-8", ONE_WORD,
     "عدد صحيح غير صالح " + ar_quoted("x")},
    {"ar_found", "ar_SA.UTF-8", TWO_WORDS,
     "المتوقع " + ar_quoted(")") + "، والموجود " + ar_quoted("b")},
    {"ar_extra", "ar_SA.UTF-8", EXTRA_ARGUMENT, "وسيط زائد " + ar_quoted("b")},
    {"ar_memory", "ar_SA.UTF-8", OUT_OF_MEMORY, "نفدت الذاكرة"},
    {"ar_write", "ar_SA.UTF-8", WRITE_ERROR, "خطأ في الكتابة"},
    // ISO-8859-6 has neither « » nor the LEFT-TO-RIGHT MARK, which
    // becomes a "?": the locale's own marks. ك is E3.
    {"ar_arabic", "ar_SA", ONE_WORD, "عدد صحيح غير صالح 'ك'", "\xe3"},

    {"he_integer", "he_IL.UTF-8", ONE_WORD,
     "מספר שלם לא תקין " + he_quoted("x")},
    {"he_found", "he_IL.UTF-8", TWO_WORDS,
     "נדרש " + he_quoted(")") + ", נמצא " + he_quoted("b")},
    {"he_extra", "he_IL.UTF-8", EXTRA_ARGUMENT,
     "ארגומנט עודף " + he_quoted("b")},
    {"he_memory", "he_IL.UTF-8", OUT_OF_MEMORY, "הזיכרון אזל"},
    {"he_write", "he_IL.UTF-8", WRITE_ERROR, "שגיאת כתיבה"},
    // ISO-8859-8 has the LEFT-TO-RIGHT MARK (FD), not ”, which becomes a
    // double quotation mark. ש is F9.
    {"he_hebrew", "he_IL", ONE_WORD, "מספר שלם לא תקין \"\u200eש\u200e\"",
     "\xf9"},
};

INSTANTIATE_TEST_SUITE_P(Languages, Language, testing::ValuesIn(language_rows),
                         [](const testing::TestParamInfo<LanguageRow> &info) {
                           return std::string(info.param.name);
                         });

// Turkish orders its dotless ı before i, the capitals I and İ with them,
// and a capital before its lower-case letter: each row gives the other
// answer when the words' bytes are compared.
class TurkishCollation : public testing::TestWithParam<Row> {};

TEST_P(TurkishCollation, Order) {
  if (!VARDUNE_LANGUAGE_LOCALES)
    GTEST_SKIP() << "their locales are generated in the native and the "
                    "big-endian builds";
  Row row = GetParam();
  row.locales = {"tr_TR.UTF-8"};
  check_row(row);
}

INSTANTIATE_TEST_SUITE_P(
    Turkish, TurkishCollation,
    testing::Values(yes("dotless_before_dotted", {"ı", "<", "i"}),
                    no("dotted_not_before_dotless", {"i", "<", "ı"}),
                    yes("dotless_in_a_word", {"kız", "<", "kiz"}),
                    yes("dotted_capital_after_dotless", {"İ", ">", "ı"}),
                    yes("dotted_capital_before_j", {"İ", "<", "j"}),
                    yes("capital_before_lower", {"İ", "<", "i"}),
                    no("lower_not_before_capital", {"i", "<", "İ"})),
    row_name);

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
#elif defined(__mips64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&        \
    _MIPS_SIM == _ABI64
  const uint32_t arch = AUDIT_ARCH_MIPSEL64;
#elif defined(__mips__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&        \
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
