// Encodings judged from samples made at test time: the same prose written
// in each encoding a user's text files come in.

#include "text/encoding.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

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
    [](const auto& info) { return std::string(info.param.name); });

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

}  // namespace
}  // namespace text
