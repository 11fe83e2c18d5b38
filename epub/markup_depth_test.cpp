// Markup nested past the parsers' depth keeps all its text in reading
// order and its deep table-of-contents entries; a document the HTML parser
// recovers never shows its DTD's declarations.

#include "epub/markup_depth.h"

#include <gtest/gtest.h>

#include <string>

#include "epub/epub_layout.h"
#include "epub/epub_test_maker.h"
#include "epub/epub_toc.h"
#include "epub/epub_xml.h"

namespace books::epub {
namespace {

std::string laid_out(const std::string& markup) {
  const XmlDoc doc = parse_markup(markup);
  EXPECT_TRUE(doc);
  return doc ? lay_out_document(doc.get(), 1 << 30).text : "";
}

// Each div has its own text before the next one opens, so text lost at any depth shows up as a
// missing number.
std::string nested_divs(int depth) {
  std::string body = "<p>before</p>";
  for (int i = 0; i < depth; ++i) body += "<div class=\"d\">level " + std::to_string(i) + " ";
  for (int i = 0; i < depth; ++i) body += "</div>";
  return testing::xhtml(body + "<p>after</p>");
}

TEST(MarkupDepthTest, ShallowMarkupIsLeftAsItStands) {
  EXPECT_FALSE(capped_nesting(nested_divs(150)));
  // A third open element would trip this cap. Only the outer element counts: the comment and CDATA
  // are stepped over whole, br is void, and the quoted '>' does not end the img tag before its
  // "/>".
  EXPECT_FALSE(capped_nesting("<a><!-- <b><c> --><![CDATA[<d><e>]]><br><img src='x>y'/></a>",
                              DepthCaps{2, 1, 1}));
}

TEST(MarkupDepthTest, TextNestedPastTheParsersDepthIsAllKeptInOrder) {
  const std::string text = laid_out(nested_divs(3000));
  std::string expected = "before\n\n";
  std::size_t at = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string word = "level " + std::to_string(i) + "\n";
    // The search resumes from the last match, so a level out of order is not found; the newline in
    // the word keeps "level 1" from matching "level 10".
    at = text.find(word, at);
    ASSERT_NE(at, std::string::npos) << "lost: " << word;
  }
  EXPECT_TRUE(text.starts_with("before\n")) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with("\nafter\n")) << text.substr(text.size() - 40);
}

TEST(MarkupDepthTest, CappedMarkupStaysWellFormed) {
  const std::optional<std::string> capped =
      capped_nesting("<r><a x=\"1\"><b><c><d>text</d></c></b></a><e>more</e></r>", DepthCaps{3, 1, 1});
  ASSERT_TRUE(capped);
  // Opening c with r, a and b open closes b and a, keeps r and opens b again; opening d does the
  // same to b and c, with c opened again. The source's end tags for b and a then write nothing, as
  // neither is open in the output.
  EXPECT_EQ(*capped, "<r><a x=\"1\"><b></b></a><b><c></c></b><c><d>text</d></c><e>more</e></r>");
  EXPECT_TRUE(parse_xml(*capped));
}

TEST(MarkupDepthTest, EveryEntryOfADeepNcxIsKept) {
  std::string points;
  const int depth = 400;
  for (int i = 0; i < depth; ++i)
    points += "<navPoint id=\"p" + std::to_string(i) + "\"><navLabel><text>Entry " + std::to_string(i) +
              "</text></navLabel><content src=\"a.xhtml#e" + std::to_string(i) + "\"/>";
  for (int i = 0; i < depth; ++i) points += "</navPoint>";
  const std::string ncx = "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>" +
                          points + "</navMap></ncx>";
  const std::vector<TocEntry> entries = ncx_toc(ncx, "OEBPS/toc.ncx");
  // Capping repeats the start tags of some navPoints without their labels, so the exact count also
  // shows that those copies add no entries.
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(depth));
  EXPECT_EQ(entries[0].title, "Entry 0");
  EXPECT_EQ(entries[depth - 1].title, "Entry " + std::to_string(depth - 1));
  EXPECT_EQ(entries[depth - 1].fragment, "e" + std::to_string(depth - 1));
}

TEST(MarkupDepthTest, ABillionLaughsDocumentShowsNoDeclarations) {
  std::string doctype = "<!DOCTYPE html [<!ENTITY lol0 \"lol\">";
  for (int i = 1; i <= 9; ++i)
    doctype += "<!ENTITY lol" + std::to_string(i) + " \"" + [&] {
      std::string refs;
      // Ten references to the entity before it at each of nine levels: lol9 in full would be 10^9
      // copies of "lol".
      for (int j = 0; j < 10; ++j) refs += "&lol" + std::to_string(i - 1) + ";";
      return refs;
    }() + "\">";
  doctype += "]>";
  const std::string text = laid_out("<?xml version=\"1.0\"?>" + doctype +
                                    "<html><body><p>Real text &lol9;</p></body></html>");
  // Not expanded, and none of the declarations: the reference stays as HTML
  // shows an unknown one.
  EXPECT_EQ(text, "Real text &lol9;\n");
}

TEST(MarkupDepthTest, TheInternalSubsetIsCutWithItsBrackets) {
  // The "]>" inside the quoted entity value does not end the subset. The blank before '[' stays,
  // hence "html >".
  EXPECT_EQ(without_internal_subset("<!DOCTYPE html [<!ENTITY a \"]>\">]><p>x</p>"), "<!DOCTYPE html ><p>x</p>");
  EXPECT_FALSE(without_internal_subset("<!DOCTYPE html><p>x</p>"));
}

}  // namespace
}  // namespace books::epub
