// The tables of contents read from their markup: streamed where it is
// well-formed XML, walked on the HTML parser's tree where it is not, with
// the same entries either way.

#include "books/epub_toc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/case_name.h"

namespace books {
namespace {

// One table of contents and the entries that both readings of it must give. It holds only the
// inner markup, so that document() can wrap the same case once as well-formed XML and once broken.
struct TocCase {
  // Becomes the test's name through case_name; GoogleTest wants these unique within a suite, so
  // two cases must not share one.
  const char* name;
  bool ncx;                      // an NCX rather than a navigation document
  std::string inside;            // the markup inside <body> or <ncx>
  // Paths are whole ZIP names, with the fragment split off and percent escapes decoded:
  // "a%20b.xhtml" is expected as "OEBPS/a b.xhtml".
  std::vector<TocEntry> entries;  // what it reads as
};

// The wrapped case. The unclosed tag goes in after the case's own markup, so the expected entries
// are the same with it or without.
std::string document(const TocCase& c, bool broken) {
  // An unclosed <br> makes the markup no XML; the HTML parser reads it.
  const std::string tail = broken ? "<br>" : "";
  if (c.ncx)
    return "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\">" + c.inside + tail +
           "</ncx>";
  // The cases write epub:type, so the root has to bind that prefix; left unbound, it would be a
  // namespace error even in the reading meant to be good XML.
  return "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
         "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>" + c.inside + tail + "</body></html>";
}

std::vector<TocEntry> read(const TocCase& c, bool broken) {
  // The second argument is the ZIP name of the table itself, against which links are resolved:
  // "text/b.xhtml" in OEBPS/nav.xhtml gives "OEBPS/text/b.xhtml".
  return c.ncx ? ncx_toc(document(c, broken), "OEBPS/toc.ncx") : nav_toc(document(c, broken), "OEBPS/nav.xhtml");
}

void expect_entries(const std::vector<TocEntry>& got, const std::vector<TocEntry>& want) {
  // A fatal assertion leaves only this function. That keeps the loop from indexing past the end of
  // a shorter `got`, while the calling test still goes on to its other reading.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(got[i].title, want[i].title);
    EXPECT_EQ(got[i].path, want[i].path);
    EXPECT_EQ(got[i].fragment, want[i].fragment);
    // Depth counts from 0 at the outermost level, so a point nested in another has 1.
    EXPECT_EQ(got[i].depth, want[i].depth);
  }
}

class TocTest : public ::testing::TestWithParam<TocCase> {};

// Each reading has its own block, so that its trace ends with it and a failure names the right
// one.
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

// Each case pins one rule by its expected list. In the second, the landmarks nav is passed over,
// the doc-toc nav is read, its link without an href gives nothing, and the later toc nav is
// ignored, which leaves one entry.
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
    [](const auto& info) { return testkit::case_name(info.param.name); });

}  // namespace
}  // namespace books
