// The tables of contents read from their markup: streamed where it is
// well-formed XML, walked on the HTML parser's tree where it is not, with
// the same entries either way.

#include "epub/epub_toc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epub/epub_xml.h"
#include "testkit/case_name.h"

namespace books::epub {
namespace {

struct TocCase {
  const char* name;
  bool ncx;                      // an NCX rather than a navigation document
  std::string inside;            // the markup inside <body> or <ncx>
  std::vector<TocEntry> entries;  // what it reads as
};

std::string document(const TocCase& c, bool broken) {
  // An unclosed <br> makes the markup no XML; the HTML parser reads it.
  const std::string tail = broken ? "<br>" : "";
  if (c.ncx)
    return "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\">" + c.inside + tail +
           "</ncx>";
  return "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
         "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>" + c.inside + tail + "</body></html>";
}

std::vector<TocEntry> read(const TocCase& c, bool broken) {
  return c.ncx ? ncx_toc(document(c, broken), "OEBPS/toc.ncx") : nav_toc(document(c, broken), "OEBPS/nav.xhtml");
}

void expect_entries(const std::vector<TocEntry>& got, const std::vector<TocEntry>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(got[i].title, want[i].title);
    EXPECT_EQ(got[i].path, want[i].path);
    EXPECT_EQ(got[i].fragment, want[i].fragment);
    EXPECT_EQ(got[i].depth, want[i].depth);
  }
}

class TocTest : public ::testing::TestWithParam<TocCase> {};

TEST_P(TocTest, ReadsTheSameEntriesAsXmlAndAsHtml) {
  {
    SCOPED_TRACE("as XML");
    expect_entries(read(GetParam(), false), GetParam().entries);
  }
  {
    SCOPED_TRACE("as HTML");
    expect_entries(read(GetParam(), true), GetParam().entries);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TocTest,
    ::testing::Values(
        TocCase{"nested list items are levels", false,
                "<nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml\">One</a><ol><li><a href=\"a.xhtml#s\">One "
                "point <i>one</i></a></li></ol></li><li><a href=\"text/b.xhtml\">Two</a></li></ol></nav>",
                {{"One", "OEBPS/a.xhtml", "", 0}, {"One point one", "OEBPS/a.xhtml", "s", 1},
                 {"Two", "OEBPS/text/b.xhtml", "", 0}}},
        TocCase{"only the first toc nav, after the landmarks", false,
                "<nav epub:type=\"landmarks\"><a href=\"cover.xhtml\">Cover</a></nav>"
                "<nav role=\"doc-toc\"><a href=\"a.xhtml\">  Spaced\n  out  </a><a>no link</a></nav>"
                "<nav epub:type=\"toc\"><a href=\"b.xhtml\">Later</a></nav>",
                {{"Spaced out", "OEBPS/a.xhtml", "", 0}}},
        TocCase{"a label's markup and character references", false,
                "<nav epub:type=\"toc\"><ol><li><span><a href=\"a%20b.xhtml\"><b>Q</b> &amp; "
                "<em>A</em>&#x2014;</a></span></li></ol></nav>",
                {{"Q & A\u2014", "OEBPS/a b.xhtml", "", 0}}},
        TocCase{"no toc nav", false, "<nav><a href=\"a.xhtml\">A</a></nav>", {}},
        TocCase{"nested points are levels", true,
                "<navMap><navPoint><navLabel><text>Part</text></navLabel><content src=\"p.xhtml\"/>"
                "<navPoint><content src=\"c.xhtml#x\"/><navLabel><text>Chapter</text> one</navLabel>"
                "</navPoint></navPoint></navMap>",
                {{"Part", "OEBPS/p.xhtml", "", 0}, {"Chapter one", "OEBPS/c.xhtml", "x", 1}}},
        TocCase{"a point without a src, and only the first map", true,
                "<navMap><navPoint><navLabel><text>None</text></navLabel><content/></navPoint>"
                "<navPoint><navLabel><text>First</text></navLabel><navLabel><text>second</text></navLabel>"
                "<content src=\"a.xhtml\"/><content src=\"b.xhtml\"/></navPoint></navMap>"
                "<navMap><navPoint><navLabel><text>Other</text></navLabel><content src=\"o.xhtml\"/>"
                "</navPoint></navMap>",
                {{"First", "OEBPS/a.xhtml", "", 0}}},
        TocCase{"a label only a grandchild holds is none", true,
                "<navMap><navPoint><div><navLabel><text>Deep</text></navLabel></div><content src=\"a.xhtml\"/>"
                "</navPoint></navMap>",
                {{"", "OEBPS/a.xhtml", "", 0}}}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

// Labels around the same text are each kept to a label's size: 150 links,
// one inside the other, around 8 MiB of text once took 2.4 GB to open.
// (The HTML parser does not nest links, so the navigation document is read
// as XML here; the NCX's points nest either way, 80 of them, within the
// nesting the parsers are given.)
TEST(TocLabelsTest, NestedLabelsAroundMuchTextAreEachKeptShort) {
  std::string words;
  while (words.size() < (1 << 20)) words += "word ";
  std::string links, points;
  for (int i = 0; i < 150; ++i) links += "<a href=\"a.xhtml#n" + std::to_string(i) + "\">";
  for (int i = 0; i < 80; ++i) points += "<navPoint><navLabel>";
  links += words;
  points += words;
  for (int i = 0; i < 150; ++i) links += "</a>";
  for (int i = 0; i < 80; ++i) points += "</navLabel><content src=\"a.xhtml#n" + std::to_string(i) + "\"/></navPoint>";
  const struct {
    const char* name;
    TocCase toc;
    bool broken;
    std::size_t entries;
  } cases[] = {
      {"navigation document", {"links", false, "<nav epub:type=\"toc\">" + links + "</nav>", {}}, false, 150},
      {"NCX", {"points", true, "<navMap>" + points + "</navMap>", {}}, false, 80},
      {"NCX as HTML", {"points", true, "<navMap>" + points + "</navMap>", {}}, true, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TocEntry> entries = read(c.toc, c.broken);
    ASSERT_EQ(entries.size(), c.entries);
    for (const TocEntry& entry : entries) {
      EXPECT_EQ(entry.title.size(), GatheredText::kMostBytes);
      EXPECT_TRUE(words.starts_with(entry.title)) << entry.title.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace books::epub
