// Hostile EPUBs cost what they weigh: entities in attributes expand no
// further than in text, all expansion shares one budget, and the structures
// that grow with the file (manifest, spine, encryption list, table of
// contents, case-blind names) are looked up once each. The big inputs are
// made here, at sizes a quadratic opening would take minutes over.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "epub/epub_book.h"
#include "epub/epub_xml.h"
#include "epub/epub_test_maker.h"
#include "testkit/temp_dir.h"

namespace books::epub {
namespace {

using testing::EpubResult;
using books::testing::LaidOutBook;
using books::testing::LaidOutChapter;
using testing::EpubMaker;
using testing::ZipEntry;
using testing::xhtml;

class EpubCostTest : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_.path() / "book.epub"; }
  EpubResult read(const std::vector<ZipEntry>& entries, const EpubLimits& limits = {}) {
    testing::write_zip(path(), entries);
    return testing::read_epub_file(path(), limits);
  }
  EpubResult read(const EpubMaker& maker, const EpubLimits& limits = {}) { return read(maker.entries(), limits); }

  testkit::TempDir dir_;
};

std::string all_text(const LaidOutBook& book) {
  std::string text;
  for (const LaidOutChapter& chapter : book.chapters) text += chapter.text;
  return text;
}

// A document declaring the entity `e` as `replacement` around `body`.
std::string with_entity(const std::string& replacement, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html [<!ENTITY e \"" + replacement +
         "\">]><html xmlns=\"http://www.w3.org/1999/xhtml\"><head></head><body>" + body + "</body></html>";
}

TEST_F(EpubCostTest, ALongEntityInAttributesExpandsToNothing) {
  // A 30 KB entity in 2,000 ids and alt texts once needed gigabytes.
  std::string body;
  for (int i = 0; i < 2000; ++i) body += "<b id=\"&e;" + std::to_string(i) + "\">x</b><img alt=\"&e;&e;\"/>";
  EpubMaker maker;
  maker.document("a.xhtml", with_entity(std::string(30000, 'E'), "<p>" + body + "</p>"));
  const EpubResult result = read(maker);
  ASSERT_TRUE(result.book) << result.error;
  const std::string text = all_text(*result.book);
  EXPECT_EQ(text.find("EEEE"), std::string::npos);
  EXPECT_LT(text.size(), 10000u);
}

TEST_F(EpubCostTest, AShortEntityInAnAttributeReadsAsInText) {
  EpubMaker maker;
  maker.document("a.xhtml", with_entity("ab", "<p><img alt=\"x&e;y\"/> and &e;</p>"));
  const EpubResult result = read(maker);
  ASSERT_TRUE(result.book) << result.error;
  EXPECT_EQ(all_text(*result.book), "[image: xaby] and ab\n");
}

TEST_F(EpubCostTest, ExpansionPastTheBudgetIsRefused) {
  const std::string entity(64, 'w');
  std::string refs;
  for (int i = 0; i < 2000; ++i) refs += "&e; ";
  EpubMaker maker;
  maker.document("a.xhtml", with_entity(entity, "<p>" + refs + "</p>"));
  EpubLimits limits;
  limits.least_expansion = 64 * 1000;  // less than 2,000 references of 64 bytes
  const EpubResult refused = read(maker, limits);
  EXPECT_FALSE(refused.book);
  EXPECT_EQ(refused.error, "entity expansion too large");
  // Each reference costs a parsed node too.
  limits.least_expansion = 2000 * (64 + 2 * sizeof(xmlNode));
  EXPECT_TRUE(read(maker, limits).book) << "within the budget the same book opens";
}

TEST_F(EpubCostTest, ReferencesToADeclaredEntityCostTheirNodesWhileParsing) {
  // One byte each in the text, but a parsed node each: 200,000 of them would
  // take some 24 MB before any layout.
  std::string refs;
  for (int i = 0; i < 200000; ++i) refs += "&e;";
  EpubMaker maker;
  maker.document("a.xhtml", with_entity("x", "<p>" + refs + "</p>"));
  EpubLimits limits;
  limits.least_expansion = 1 << 20;
  EXPECT_EQ(read(maker, limits).error, "entity expansion too large");
  limits.least_expansion = 64 << 20;
  const EpubResult opened = read(maker, limits);
  ASSERT_TRUE(opened.book) << opened.error;
  const std::string text = all_text(*opened.book);
  EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), 200000) << "every reference read";
}

TEST_F(EpubCostTest, IdsAndAltTextsDrawOnTheSameBudget) {
  std::string body;
  for (int i = 0; i < 1000; ++i) body += "<b id=\"anchor-number-" + std::to_string(i) + "\">x</b> ";
  EpubMaker maker;
  maker.document("a.xhtml", xhtml("<p>" + body + "</p>"));
  EpubLimits limits;
  limits.least_expansion = 5000;  // fewer bytes than the ids hold
  EXPECT_EQ(read(maker, limits).error, "entity expansion too large");
}

// A package document of `items` manifest items and spine references, only
// the last of which the ZIP holds, with the toc's links and the encryption
// list naming documents the spine does not read.
std::vector<ZipEntry> wide_package(int items) {
  std::string manifest, spine, links, ciphers;
  for (int i = 0; i < items; ++i) {
    const std::string n = std::to_string(i);
    manifest += "<item id=\"d" + n + "\" href=\"Missing" + n + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
    spine += "<itemref idref=\"d" + n + "\"/>";
    links += "<li><a href=\"missing" + n + ".xhtml\">Lost " + n + "</a></li>";
    ciphers += "<EncryptedData><CipherData><CipherReference URI=\"OEBPS/font" + n +
               ".otf\"/></CipherData></EncryptedData>";
  }
  manifest += "<item id=\"real\" href=\"Text.XHTML\" media-type=\"application/xhtml+xml\"/>"
              "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>";
  spine += "<itemref idref=\"real\"/><itemref idref=\"real\"/>";
  links += "<li><a href=\"Text.XHTML\">The one chapter</a></li>";
  const std::string opf =
      "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Wide</dc:title></metadata><manifest>" +
      manifest + "</manifest><spine>" + spine + "</spine></package>";
  std::vector<ZipEntry> entries = EpubMaker().package_bytes(opf).entries();
  entries.push_back({"OEBPS/nav.xhtml", xhtml("<nav epub:type=\"toc\"><ol>" + links + "</ol></nav>")});
  entries.push_back({"META-INF/encryption.xml",
                     "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">" + ciphers +
                         "</encryption>"});
  // Entries whose names fold to none of the missing ones: each look-up of
  // a missing name has them all to pass.
  for (int i = 0; i < items / 4; ++i) entries.push_back({"OEBPS/other" + std::to_string(i), "", true});
  entries.push_back({"OEBPS/text.xhtml", xhtml("<p>The only text.</p>")});
  return entries;
}

TEST_F(EpubCostTest, WideManifestSpineTocAndEncryptionListOpen) {
  const EpubResult result = read(wide_package(40000));
  ASSERT_TRUE(result.book) << result.error;
  ASSERT_EQ(result.book->chapters.size(), 1u);
  EXPECT_EQ(result.book->chapters[0].title, "The one chapter");
  EXPECT_EQ(result.book->chapters[0].text, "The only text.\n") << "a document the spine names twice is read once";
}

}  // namespace
}  // namespace books::epub
