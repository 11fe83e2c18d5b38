// Encodings judged from samples made at test time: the same prose written
// in each encoding a user's text files come in.

#include "text/encoding.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>

#include "testkit/case_name.h"
#include "testkit/corpus_novel.h"

namespace text {
namespace {

// Prose with the accents that tell the encodings apart (UTF-8 here).
constexpr const char* kProse =
    "Le cœur a ses raisons que la raison ne connaît point. Déjà l'été était passé, "
    "et la forêt était déjà froide. Maître, ça suffit; où est le garçon? ";
constexpr const char* kPortuguese =
    "A nação e as mãos, os corações e os irmãos; não há pão sem tão pouco. ";

// `utf8` repeated, in the named encoding (characters it lacks dropped).
std::string encoded(const std::string& utf8, const char* encoding, int times = 20) {
  std::string whole;
  for (int i = 0; i < times; ++i) whole += utf8;
  iconv_t converter = iconv_open((std::string(encoding) + "//TRANSLIT").c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) ADD_FAILURE() << "iconv lacks " << encoding;
  std::string out(whole.size() * 2, '\0');
  char* in_at = whole.data();
  char* out_at = out.data();
  std::size_t in_left = whole.size();
  std::size_t out_left = out.size();
  iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  out.resize(out.size() - out_left);
  return out;
}

struct DetectCase {
  const char* name;
  std::string sample;
  Encoding::Kind kind;
  const char* encoding;  // the table's encoding, checked by what one byte becomes
  char32_t check_from;   // a character of the prose...
  char check_byte;       // ...and the byte it has in that encoding
};

std::ostream& operator<<(std::ostream& out, const DetectCase& c) { return out << c.name; }

class DetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, FindsTheEncodingTheTextWasWrittenIn) {
  const DetectCase& c = GetParam();
  const Encoding found = detect_encoding(c.sample);
  EXPECT_EQ(found.kind, c.kind) << "named " << found.name;
  if (c.kind == Encoding::Kind::kSingleByte) {
    ASSERT_NE(found.table, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>((*found.table)[static_cast<std::uint8_t>(c.check_byte)]),
              static_cast<std::uint32_t>(c.check_from))
        << "named " << found.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, DetectTest,
    ::testing::Values(
        DetectCase{"Utf8", encoded(kProse, "UTF-8"), Encoding::Kind::kUtf8, "", 0, 0},
        DetectCase{"Ascii", std::string(500, 'a'), Encoding::Kind::kUtf8, "", 0, 0},
        DetectCase{"Utf8CutInsideACharacter", encoded(kProse, "UTF-8") + "\xC3", Encoding::Kind::kUtf8, "", 0, 0},
        DetectCase{"Windows1252", encoded(std::string(kProse) + "\xE2\x80\x9Cquoted\xE2\x80\x9D ", "WINDOWS-1252"),
                   Encoding::Kind::kSingleByte, "", U'\u201C', '\x93'},
        DetectCase{"Latin1", encoded(kProse, "ISO-8859-1"), Encoding::Kind::kSingleByte, "", U'\u00E9', '\xE9'},
        DetectCase{"Latin9", encoded(kProse, "ISO-8859-15"), Encoding::Kind::kSingleByte, "", U'\u0153', '\xBD'},
        DetectCase{"CodePage437", encoded(kProse, "IBM437"), Encoding::Kind::kPc, "", 0, 0},
        DetectCase{"CodePage850", encoded(kPortuguese, "IBM850"), Encoding::Kind::kSingleByte, "", U'\u00E3',
                   '\xC6'}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ByteCodeTableTest, ASingleByteEncodingGivesEveryByteItsCharacter) {
  const auto table = byte_code_table("ISO-8859-15");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>((*table)['A']), std::uint32_t{'A'});
  EXPECT_EQ(static_cast<std::uint32_t>((*table)[0xA4]), 0x20ACu);  // the euro sign
}

TEST(ByteCodeTableTest, AMultiByteOrUnknownEncodingGivesNoTable) {
  EXPECT_EQ(byte_code_table("SHIFT_JIS"), nullptr);
  EXPECT_EQ(byte_code_table("NO-SUCH-ENCODING"), nullptr);
}

TEST(ApplyEncodingTest, CodePage437ReadsAsPcBytesAndOthersThroughTheirTable) {
  LineRules rules;
  apply_encoding(detect_encoding(encoded(kProse, "IBM437")), rules);
  EXPECT_TRUE(rules.pc_bytes);
  EXPECT_EQ(rules.code, nullptr);
  apply_encoding(detect_encoding(encoded(kProse, "ISO-8859-1")), rules);
  EXPECT_FALSE(rules.pc_bytes);
  EXPECT_NE(rules.code, nullptr);
}

// ---- Every letter back: texts written in each encoding a user's files come
// in, read back to UTF-8 as the book reads them.

// `utf8` in `encoding`, every character converted (the case fails when the
// encoding lacks one).
std::string exactly_in(const std::string& utf8, const std::string& encoding) {
  iconv_t converter = iconv_open(encoding.c_str(), "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv lacks " << encoding;
  std::string out(utf8.size() * 4 + 8, '\0');
  char* in_at = const_cast<char*>(utf8.data());
  char* out_at = out.data();
  std::size_t in_left = utf8.size();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  EXPECT_NE(done, static_cast<std::size_t>(-1)) << encoding << " lacks a character at byte " << utf8.size() - in_left;
  iconv_close(converter);
  out.resize(out.size() - out_left);
  return out;
}

// The novel's text without its byte-order mark and CRs, or "" without it.
std::string novel() {
  std::string text = testkit::corpus_novel_text().value_or("");
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::erase(text, '\r');
  return text;
}

// The novel as a Windows user's copy has it: curly apostrophes inside
// words, curly double quotes, em dashes for its double hyphens.
std::string novel_typeset() {
  std::string text = std::regex_replace(novel(), std::regex("(\\w)'(\\w)"), "$1\u2019$2");
  text = std::regex_replace(text, std::regex("\"(\\w)"), "\u201C$1");
  text = std::regex_replace(text, std::regex("\""), "\u201D");
  return std::regex_replace(text, std::regex("--"), "\u2014");
}

// The novel with a few Western accented names among its English, as an
// ISO-8859-1 copy might have them.
std::string novel_accented() {
  const std::string text = std::regex_replace(novel(), std::regex("Kitty"), "K\u00EFtty");
  return std::regex_replace(text, std::regex("manner"), "ma\u00F1ner");
}

// The novel with accents the detector takes for Central European letters
// (ï, è and ã read as ď, č and ă in Windows-1250), too rare for a Central
// European text.
std::string novel_sparse_accents(const char* word, const char* accented) {
  const std::string text = std::regex_replace(novel(), std::regex("Kitty"), "K\u00EFtty");
  return std::regex_replace(text, std::regex(word), accented);
}

// French and German prose with the accents each language writes, every one
// of them in the PC code pages too.
constexpr const char* kFrench =
    "No\u00EBl a d\u00EEn\u00E9 \u00E0 la fen\u00EAtre; l\u2019\u00E9t\u00E9 \u00E9tait "
    "pass\u00E9 et la for\u00EAt d\u00E9j\u00E0 froide.\n"
    "Le gar\u00E7on na\u00EFf, tr\u00E8s s\u00FBr de lui, o\u00F9 qu\u2019il f\u00FBt, "
    "r\u00E9p\u00E9tait sa le\u00E7on \u00E0 l\u2019\u00E2ne.\n"
    "H\u00E9l\u00E8ne pr\u00E9f\u00E8re le th\u00E9\u00E2tre, la c\u00F4te et l\u2019\u00EEle; "
    "\u00E7a lui pla\u00EEt.\n";
constexpr const char* kGerman =
    "\u00DCber die Br\u00FCcke gehen wir; Fr\u00E4ulein M\u00FCller a\u00DF s\u00FC\u00DFe "
    "\u00C4pfel.\n"
    "Die Gr\u00F6\u00DFe der Stra\u00DFe, sch\u00F6ne T\u00FCren und h\u00F6here Geb\u00E4ude "
    "w\u00E4hlen wir gem\u00E4\u00DF.\n"
    "\u00D6l und K\u00E4se, M\u00E4rchen und M\u00F6bel: f\u00FCr uns w\u00E4re das sch\u00F6n.\n";

// The same prose, several times over, as a file of it would be.
std::string repeated(const char* prose) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += prose;
  return text;
}

// The PC code pages lack the curly apostrophe: the French sample there
// has a straight one.
std::string straight_apostrophes(std::string text) {
  return std::regex_replace(text, std::regex("\u2019"), "'");
}

// A short note typed on Windows: 200 bytes in Windows-1252.
std::string short_note() {
  std::string text =
      "\u201CIs he married or single?\u201D \u201COh! single, my dear, to be sure!\u201D "
      "She won\u2019t say; you\u2014how can you\u2014know it? It\u2019s Bingley\u2019s.\n";
  while (exactly_in(text, "WINDOWS-1252").size() < 200) text += "Yes.\n";
  return text;
}

struct RoundTripCase {
  std::string name;
  std::function<std::string()> text;  // the UTF-8 text
  std::string encoding;               // the encoding it is written in, as iconv names it
  std::string mark = "";              // a byte-order mark written before it
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& c) { return out << c.name; }

// The file's bytes as the book reads them back: a wide text converted to
// UTF-8, any other judged by its sample and read line by line.
std::string read_back(const std::string& bytes) {
  if (const std::optional<WideText> wide = wide_text(bytes.substr(0, 8192))) {
    const int from = memfd_create("from", MFD_CLOEXEC);
    const int to = memfd_create("to", MFD_CLOEXEC);
    EXPECT_EQ(::write(from, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(convert_wide_text(from, *wide, to), 0);
    std::string out(static_cast<std::size_t>(::lseek(to, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(to, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
    ::close(from);
    ::close(to);
    return out;
  }
  LineRules rules;
  apply_encoding(detect_encoding(bytes), rules);
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    out += utf8_of_line(std::string_view(bytes).substr(at, end - at), rules);
    if (end < bytes.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, EveryLetterComesBack) {
  const RoundTripCase& c = GetParam();
  const std::string text = c.text();
  if (text.empty()) GTEST_SKIP() << "the novel is not at " << testkit::corpus_novel();
  const std::string bytes = c.mark + exactly_in(text, c.encoding);
  const std::string back = read_back(bytes);
  if (back == text) return;
  std::size_t at = 0;
  while (at < back.size() && at < text.size() && back[at] == text[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  FAIL() << "read back differs at byte " << at << " of " << text.size() << ": \"" << back.substr(from, 80)
         << "\" against \"" << text.substr(from, 80) << "\"";
}

const std::string kUtf16LeMark = "\xFF\xFE";
const std::string kUtf16BeMark = "\xFE\xFF";
const std::string kUtf32LeMark = std::string("\xFF\xFE\0\0", 4);
const std::string kUtf32BeMark = std::string("\0\0\xFE\xFF", 4);

std::vector<RoundTripCase> round_trip_cases() {
  std::vector<RoundTripCase> cases = {
      {"NovelTypesetUtf8", novel_typeset, "UTF-8"},
      {"NovelTypesetWindows1252", novel_typeset, "WINDOWS-1252"},
      {"NovelTypesetUtf16LeWithMark", novel_typeset, "UTF-16LE", kUtf16LeMark},
      {"NovelTypesetUtf16BeWithMark", novel_typeset, "UTF-16BE", kUtf16BeMark},
      {"NovelTypesetUtf16LeWithoutMark", novel_typeset, "UTF-16LE"},
      {"NovelTypesetUtf16BeWithoutMark", novel_typeset, "UTF-16BE"},
      {"NovelTypesetUtf32LeWithMark", novel_typeset, "UTF-32LE", kUtf32LeMark},
      {"NovelTypesetUtf32BeWithMark", novel_typeset, "UTF-32BE", kUtf32BeMark},
      {"ShortNoteWindows1252", short_note, "WINDOWS-1252"},
      {"NovelSparseAccentsTakenForWindows1250", [] { return novel_sparse_accents("very", "v\u00E8ry"); }, "ISO-8859-1"},
      {"NovelSparseAccentsTakenForWindows1250Too", [] { return novel_sparse_accents("than", "th\u00E3n"); },
       "ISO-8859-1"},
      {"ShortNoteUtf16Le", short_note, "UTF-16LE", kUtf16LeMark},
  };
  for (const std::string encoding : {"ISO-8859-1", "ISO-8859-15", "WINDOWS-1252", "IBM850", "IBM437"}) {
    std::string name = encoding;
    std::erase(name, '-');
    cases.push_back({"NovelAccented" + name, novel_accented, encoding});
    cases.push_back({"French" + name, [] { return straight_apostrophes(repeated(kFrench)); }, encoding});
    cases.push_back({"German" + name, [] { return repeated(kGerman); }, encoding});
  }
  for (const std::string encoding : {"UTF-8", "WINDOWS-1252", "UTF-16LE", "UTF-16BE"}) {
    std::string name = encoding;
    std::erase(name, '-');
    cases.push_back({"FrenchCurly" + name, [] { return repeated(kFrench); }, encoding});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Texts, RoundTripTest, ::testing::ValuesIn(round_trip_cases()),
                         [](const auto& test_case) { return testkit::case_name(test_case.param.name); });

TEST(WideTextTest, ByItsMarkOrItsNulPattern) {
  using namespace std::string_view_literals;
  EXPECT_STREQ(wide_text("\xFF\xFEH\0"sv)->encoding, "UTF-16LE");
  EXPECT_EQ(wide_text("\xFF\xFEH\0"sv)->mark_bytes, 2u);
  EXPECT_STREQ(wide_text("\xFF\xFE\0\0H\0\0\0"sv)->encoding, "UTF-32LE");
  EXPECT_STREQ(wide_text("H\0e\0l\0l\0o\0"sv)->encoding, "UTF-16LE");
  EXPECT_EQ(wide_text("H\0e\0l\0l\0o\0"sv)->mark_bytes, 0u);
  EXPECT_STREQ(wide_text("\0H\0e\0l\0l\0o"sv)->encoding, "UTF-16BE");
  EXPECT_FALSE(wide_text("Hello, plain text."sv)) << "no NUL: a byte encoding";
  EXPECT_FALSE(wide_text("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0"sv)) << "a NUL character: binary";
  EXPECT_FALSE(wide_text("H\0e\0l\0\0\0o\0"sv)) << "a NUL character inside is no text either";
}

TEST(WideTextTest, ALoneSurrogateAndACutEndBecomeReplacementCharacters) {
  using namespace std::string_literals;
  const std::string bytes = "\xFF\xFE" "A\0"s + "\x00\xD8"s + "B\0"s + "C";  // lone high surrogate, then a cut unit
  const int from = memfd_create("from", MFD_CLOEXEC);
  const int to = memfd_create("to", MFD_CLOEXEC);
  ASSERT_EQ(::write(from, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(convert_wide_text(from, *wide_text(bytes), to), 0);
  std::string out(64, '\0');
  out.resize(static_cast<std::size_t>(::pread(to, out.data(), out.size(), 0)));
  EXPECT_EQ(out, "A\xEF\xBF\xBD" "B\xEF\xBF\xBD");
  ::close(from);
  ::close(to);
}

}  // namespace
}  // namespace text
