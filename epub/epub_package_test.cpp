/*
 * Checks how names and metadata are read out of an EPUB's container and package document, using
 * XML held in string literals and no ZIP file. The lower steps come first: hrefs resolved against
 * the document that holds them, then the package path taken from the container. After them, whole
 * packages go through parse_package, which either fills a Package or leaves it unset and gives a
 * one-line error. The tests share no state, so they can run in any order.
 */
#include "epub/epub_package.h"

#include <gtest/gtest.h>

namespace books::epub {
namespace {

// The base is the name of the document holding the href, not of its folder: resolve_href cuts it
// after its last slash, and a base without a slash stands for the ZIP's root.
struct HrefCase {
  const char* base;
  const char* href;
  const char* resolved;
};

class ResolveHrefTest : public ::testing::TestWithParam<HrefCase> {};

TEST_P(ResolveHrefTest, ResolvesTextuallyInsideTheZip) {
  EXPECT_EQ(resolve_href(GetParam().base, GetParam().href), GetParam().resolved)
      << GetParam().base << " + " << GetParam().href;
}

// For "../../etc/passwd" the joined name is "OEBPS/../../etc/passwd": the first ".." removes
// "OEBPS", the second finds nothing left to remove and is kept. "%20" becomes a blank (2 * 16 + 0
// = 32), while "%zz" has no hex digits and is copied as it stands.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveHrefTest,
    ::testing::Values(HrefCase{"OEBPS/content.opf", "text/ch1.xhtml", "OEBPS/text/ch1.xhtml"},
                      HrefCase{"content.opf", "ch1.xhtml#part2", "ch1.xhtml"},
                      HrefCase{"OEBPS/text/nav.xhtml", "../ch%201.xhtml", "OEBPS/ch 1.xhtml"},
                      HrefCase{"OEBPS/content.opf", "./a/./b/../c.xhtml", "OEBPS/a/c.xhtml"},
                      HrefCase{"OEBPS/content.opf", "/root.xhtml", "root.xhtml"},
                      // A ".." that cannot fold stays: it only names an entry.
                      HrefCase{"OEBPS/content.opf", "../../etc/passwd", "../etc/passwd"},
                      HrefCase{"content.opf", "%zz.xhtml", "%zz.xhtml"}));

TEST(Href, FragmentIsThePartAfterTheHash) {
  // A percent sign takes exactly two digits, so "%202" is a blank followed by "2".
  EXPECT_EQ(fragment_of("ch1.xhtml#sec%202"), "sec 2");
  EXPECT_EQ(fragment_of("ch1.xhtml"), "");
}

TEST(Container, NamesThePackageDocument) {
  // The first rootfile has another media type, so it is held only as a fallback; the later one
  // with the package type wins.
  EXPECT_EQ(package_path_from_container(
                "<container><rootfiles><rootfile full-path=\"x/other.xml\" media-type=\"text/x\"/>"
                "<rootfile full-path=\"OPS/book.opf\" media-type=\"application/oebps-package+xml\"/>"
                "</rootfiles></container>"),
            "OPS/book.opf");
  EXPECT_EQ(package_path_from_container("<container><rootfiles/></container>"), "");
  // Unclosed elements make the XML not well-formed, which gives "" whatever was found before.
  EXPECT_EQ(package_path_from_container("<container><rootfiles>"), "");
}

TEST(Package, ReadsMetadataManifestAndSpine) {
  // The manifest lists b before a and the spine the other way round, so the expected order can
  // only come from the spine. "scripted nav" needs a match by word, not by the whole attribute.
  const PackageResult result = parse_package(
      "<package xmlns=\"http://www.idpf.org/2007/opf\"><metadata "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>  A\n Title </dc:title>"
      "<dc:creator>Ann</dc:creator><dc:creator>Bob</dc:creator><dc:creator>Cy</dc:creator>"
      "</metadata><manifest>"
      "<item id=\"cover\" href=\"cover.jpg\" media-type=\"image/jpeg\"/>"
      "<item id=\"n\" href=\"nav.xhtml\" properties=\"scripted nav\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"t\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
      "<item id=\"b\" href=\"text/b.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"a\" href=\"text/a.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
      "<spine toc=\"t\"><itemref idref=\"cover\"/><itemref idref=\"a\"/><itemref idref=\"gone\"/><itemref idref=\"b\"/>"
      "</spine></package>",
      "OPS/content.opf");
  // An assertion that stops the test, because the next line dereferences the package.
  ASSERT_TRUE(result.package) << result.error;
  const Package& package = *result.package;
  EXPECT_EQ(package.title, "A Title");
  EXPECT_EQ(package.author, "Ann, Bob and Cy");
  EXPECT_EQ(package.nav_path, "OPS/nav.xhtml");
  EXPECT_EQ(package.ncx_path, "OPS/toc.ncx");
  // The cover image and the unknown id have no text: only the documents are read.
  EXPECT_EQ(package.spine, (std::vector<std::string>{"OPS/text/a.xhtml", "OPS/text/b.xhtml"}));
}

TEST(Package, TheFirstTitleWithTextIsTheBooksAndEmptyCreatorsAreLeftOut) {
  struct Case {
    const char* name;
    const char* metadata;
    const char* title;
    const char* author;
  };
  const Case cases[] = {
      {"an empty title first", "<dc:title> </dc:title><dc:title>Second</dc:title><dc:title>Third</dc:title>",
       "Second", ""},
      {"only empty titles", "<dc:title/><dc:title>\n</dc:title>", "", ""},
      {"a title of markup", "<dc:title>The <i>Long</i>\n  Way</dc:title>", "The Long Way", ""},
      {"empty creators", "<dc:creator/><dc:creator>Ann</dc:creator><dc:creator> </dc:creator>"
                         "<dc:creator>Bob</dc:creator>", "", "Ann and Bob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The one readable spine document is needed in each case: with an empty spine, parse_package
    // would return an error and no metadata.
    const PackageResult result = parse_package(
        std::string("<package><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">") + c.metadata +
            "</metadata><manifest><item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "</manifest><spine><itemref idref=\"a\"/></spine></package>",
        "content.opf");
    ASSERT_TRUE(result.package) << result.error;
    EXPECT_EQ(result.package->title, c.title);
    EXPECT_EQ(result.package->author, c.author);
  }
}

TEST(Package, RefusesWhatItCannotRead) {
  EXPECT_EQ(parse_package("<package><spine>", "p.opf").error,
            "the package document p.opf is not well-formed XML");
  EXPECT_EQ(parse_package("<package><manifest/><spine/></package>", "p.opf").error,
            "the package document p.opf has an empty spine");
  // libxml2 checks each attribute of a tag against every one before it.
  std::string tag = "<item";
  // 257 is one past the limit. The names a0 to a256 differ because a repeated attribute would
  // itself make the XML not well-formed.
  for (int i = 0; i < 257; ++i) tag += " a" + std::to_string(i) + "=\"\"";
  // This spine is empty too, but the refusal while streaming is reported before the spine is
  // resolved.
  EXPECT_EQ(parse_package("<package><manifest>" + tag + "/></manifest><spine/></package>", "p.opf").error,
            "the package document p.opf is not read: an element has more than 256 attributes");
}

}  // namespace
}  // namespace books::epub
