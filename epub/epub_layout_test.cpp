/*
 * Checks the layout of XHTML content documents end to end: markup is parsed, laid out, and the
 * resulting text is compared byte for byte or measured. The helpers form a chain, from a body
 * fragment wrapped into a document, through parsing, to the laid-out result. A parameterized table
 * pairs small fragments with their exact expected text. The separate tests after it cover what one
 * such pair can't show, such as title and anchors, damaged markup, entities, deep nesting and the
 * size limit. No state is shared between tests, and each layout here runs with an expansion budget
 * of its own.
 */
#include "charset/columns.h"
#include "epub/epub_layout.h"

#include <gtest/gtest.h>

#include <sstream>

#include "epub/epub_fill.h"
#include "epub/epub_test_maker.h"
#include "epub/epub_xml.h"

namespace books::epub {
namespace {

// A failed parse is recorded with EXPECT_TRUE, which doesn't stop the test, so an empty document
// is returned in place of passing a null pointer on to the layout. The default limit of 1 << 30
// bytes is far above what these tests produce, so a test that isn't about the limit never meets
// it.
LaidOutDocument lay_out(const std::string& markup, std::size_t max_text = 1 << 30) {
  XmlDoc doc = parse_markup(markup);
  EXPECT_TRUE(doc) << markup;
  return doc ? lay_out_document(doc.get(), max_text) : LaidOutDocument{};
}

// Takes only what goes inside <body>. A test that needs its own head, DOCTYPE or broken outer
// markup has to call lay_out directly.
std::string text_of_body(const std::string& body) { return lay_out(testing::xhtml(body)).text; }

void expect_lines_fit(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    ASSERT_LE(charset::pc_columns(line), max_line_columns) << line;
}

// `name` becomes part of the test's name, so GoogleTest needs it to be unique in the table and
// free of blanks and punctuation. `expected` is the whole text, so it includes the LF of the last
// line, and a stray blank line at either end is a failure.
struct LayoutCase {
  const char* name;
  std::string body;      // inside <body> of an XHTML document
  std::string expected;  // the laid-out text
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, LaysOutTheMarkup) {
  EXPECT_EQ(text_of_body(GetParam().body), GetParam().expected) << GetParam().body;
}

// Two cases are easier to read with their numbers. A list start of 9223372036854775807 is held to
// 1000000000, yet the next item is 1000000001: the start is clamped, not each item's number. In
// the spanning table, "wide" covers two columns, which puts "z" under "c" at offset 9. The colspan
// of 99999999999 is held to the three header columns, so "y" falls in a fourth column at offset
// 12, which is why the rule has four groups of dashes; its own colspan of -3 counts as one.
INSTANTIATE_TEST_SUITE_P(
    Markup, LayoutTest,
    ::testing::Values(
        LayoutCase{"ParagraphsApartByOneBlankLine", "<p>One.</p><div><p>Two.</p></div><p>Three.</p>",
                   "One.\n\nTwo.\n\nThree.\n"},
        LayoutCase{"WhiteSpaceCollapsed", "<p>  a \n\t b   <em> c </em>d </p>", "a b c d\n"},
        LayoutCase{"BlanksAcrossTextNodesCollapsed",
                   "<p>one<b> two </b> three<i>four</i>\tfive <em>six</em></p>", "one two threefour five six\n"},
        LayoutCase{"NoBlankStartsALineAfterABreak", "<p>word <br/>  \t next<br/>last </p>", "word\nnext\nlast\n"},
        LayoutCase{"HeadingsUnderlinedByLevel",
                   "<h1>Book</h1><h2>Part one</h2><p>Text.</p>",
                   "Book\n====\n\nPart one\n--------\n\nText.\n"},
        LayoutCase{"TopLevelIsTheHighestUsed", "<h2>Chapter</h2><h3>Scene</h3>",
                   "Chapter\n=======\n\nScene\n-----\n"},
        LayoutCase{"BulletedAndNumberedLists",
                   "<p>Before.</p><ul><li>one</li><li>two</li></ul>"
                   "<ol start=\"9\"><li>nine</li><li>ten</li></ol><p>After.</p>",
                   "Before.\n\n  * one\n  * two\n\n  9. nine\n  10. ten\n\nAfter.\n"},
        LayoutCase{"ListStartsPastTheirRangeAreClamped",
                   "<ol start=\"9223372036854775807\"><li>a</li><li>b</li></ol>"
                   "<ol start=\"-99999999999999999999\"><li>c</li></ol>",
                   "  1000000000. a\n  1000000001. b\n\n  -1000000000. c\n"},
        LayoutCase{"NestedListUnderItsItem", "<ul><li>outer<ul><li>inner</li></ul></li></ul>",
                   "  * outer\n      * inner\n"},
        LayoutCase{"BlockQuoteIndentedByFour",
                   "<p>He said:</p><blockquote><p>Quoted.</p></blockquote><p>Then.</p>",
                   "He said:\n\n    Quoted.\n\nThen.\n"},
        LayoutCase{"PreformattedKeptAsItStands", "<pre>\nint  x;\n\tif (x)\n</pre>",
                   "int  x;\n        if (x)\n"},
        LayoutCase{"LineBreaks", "<p>line one<br/>line two<br/><br/>four</p>",
                   "line one\nline two\n\nfour\n"},
        LayoutCase{"ImagesByTheirAltText",
                   "<p><img src=\"a.png\" alt=\"A map\"/></p><p><img src=\"b.png\"/>x</p>",
                   "[image: A map]\n\nx\n"},
        LayoutCase{"TableColumnsAlignedUnderTheHeaderRow",
                   "<p>Before.</p><table><caption>Ages</caption><tr><th>Name</th><th>Age</th></tr>"
                   "<tr><td><p>Ann</p></td><td>30</td></tr><tr><td>Bartholomew</td><td/></tr></table>"
                   "<p>After.</p>",
                   "Before.\n\nAges\n\nName         Age\n-----------  ---\nAnn          30\nBartholomew\n\nAfter.\n"},
        LayoutCase{"TableInATableCellIsTextOfTheCell",
                   "<table><tr><td>outer</td><td><table><tr><td>in</td><td>ner</td></tr></table></td></tr></table>",
                   "outer  in ner\n"},
        LayoutCase{"ASpanningCellKeepsTheCellsAfterItInTheirColumns",
                   "<table><tr><th>a</th><th>b</th><th>c</th></tr>"
                   "<tr><td colspan=\"2\">wide</td><td>z</td></tr>"
                   "<tr><td colspan=\"99999999999\">x</td><td colspan=\"-3\">y</td></tr></table>",
                   "a     b  c\n----  -  -  -\nwide     z\nx           y\n"},
        LayoutCase{"ATableOrCodeOpeningAListItemTakesItsMarker",
                   "<ol><li><table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table></li>"
                   "<li><pre>make\n  install</pre></li></ol>",
                   "  1. a  b\n     c\n\n  2. make\n       install\n"},
        LayoutCase{"RowsWithoutATableAreATableOfTheirOwn", "<tr><td>a</td><td>b</td></tr><p>c</p>",
                   "a  b\n\nc\n"},
        LayoutCase{"EntitiesAndCharacterReferences", "<p>a &amp; b &#233; &#x2014;</p>",
                   "a & b \u00e9 \u2014\n"},
        LayoutCase{"SoftHyphensDroppedNoBreakSpacesAsBlanks", "<p>con\u00adtent 1\u00a0km</p>",
                   "content 1 km\n"},
        LayoutCase{"SpacerParagraphsAddNoLines",
                   "<p>One.</p><p>&#160;</p><p><br/></p><p> \u00a0 </p><p>Two.</p>",
                   "One.\n\nTwo.\n"},
        LayoutCase{"LooseListAndDefinitionList",
                   "<ol><li><p>first</p><p>more</p></li><li><p>second</p></li></ol>"
                   "<dl><dt>term</dt><dd>meaning</dd></dl>",
                   "  1. first\n\n     more\n\n  2. second\n\nterm\n    meaning\n"},
        LayoutCase{"DefinitionsIndentedByFourUnderTheirTerm",
                   "<dl><dt>Apple</dt><dd>A round fruit.</dd><dt>Pear</dt>"
                   "<dd><p>Narrower at the top.</p><p>Keeps less well.</p></dd><dd>Also a shape.</dd></dl>"
                   "<dl><dt>Lone term</dt></dl><p>After.</p>",
                   "Apple\n    A round fruit.\n\nPear\n    Narrower at the top.\n\n    Keeps less well.\n\n"
                   "    Also a shape.\n\nLone term\n\nAfter.\n"},
        LayoutCase{"FootnotesAsPandocWritesThem",
                   "<p>Settings live in one file.<a href=\"#fn1\" class=\"footnote-ref\" id=\"fnref1\" "
                   "epub:type=\"noteref\">1</a> Keys too.<a href=\"#fn2\" class=\"footnote-ref\" "
                   "id=\"fnref2\" role=\"doc-noteref\"><sup>2</sup></a></p>"
                   "<section class=\"footnotes footnotes-end-of-document\" epub:type=\"footnotes\"><hr />"
                   "<ol><li id=\"fn1\" epub:type=\"footnote\"><p>The file is <code>settings.cfg</code>."
                   "<a href=\"#fnref1\" class=\"footnote-back\" role=\"doc-backlink\">\u21a9\ufe0e</a></p></li>"
                   "<li id=\"fn2\" epub:type=\"footnote\"><p>Blank lines are ignored, and a note long enough "
                   "to wrap hangs under its label.<a href=\"#fnref2\" class=\"footnote-back\">\u21a9</a></p></li>"
                   "</ol></section>",
                   "Settings live in one file.[1] Keys too.[2]\n\n[1] The file is settings.cfg.\n\n"
                   "[2] Blank lines are ignored, and a note long enough to wrap hangs under its\n"
                   "    label.\n"},
        LayoutCase{"NotesInAsidesKeptWhereTheBookPutsThem",
                   "<p>Text<a epub:type=\"noteref\" href=\"#n1\">[a]</a>.</p>"
                   "<aside epub:type=\"footnote\" id=\"n1\"><p><a href=\"#r1\">\u2191</a> The note.</p></aside>"
                   "<p>After.</p>",
                   "Text[a].\n\n[a] The note.\n\nAfter.\n"},
        LayoutCase{"ANoteLabelAboveAsciiHangsItsLinesByColumns",
                   "<p>x<a role=\"doc-noteref\" href=\"#n\">\u00e9</a></p><aside role=\"doc-footnote\" id=\"n\">"
                   "<p>word word word word word word word word word word word word word word word word</p></aside>",
                   "x[\u00e9]\n\n[\u00e9] word word word word word word word word word word word word word word word\n"
                   "    word\n"},
        LayoutCase{"NotesWithoutReferencesNumberedByTheirList",
                   "<div class=\"footnotes\"><ol start=\"3\"><li id=\"x\">First.</li><li>Second.</li></ol></div>",
                   "[3] First.\n[4] Second.\n"},
        LayoutCase{"SuperscriptLinksAreNoteReferencesButSuperscriptsAloneAreNot",
                   "<p>E = mc<sup>2</sup>, said<a href=\"notes.xhtml#n1\"><sup>1</sup></a> he"
                   "<sup> <a href=\"#n2\">[2]</a> </sup> twice<sup><a href=\"#n3\">3</a>x</sup>.</p>",
                   "E = mc2, said[1] he [2] twice3x.\n"},
        LayoutCase{"AnOrdinaryLinkStaysText",
                   "<p>See <a href=\"#fn1\">the note on page 1 of the long appendix</a> and "
                   "<a class=\"footnote-ref\" href=\"#x\">a reference whose face is a whole phrase</a>.</p>",
                   "See the note on page 1 of the long appendix and a reference whose face is a\n"
                   "whole phrase.\n"},
        LayoutCase{"ComposedForm", "<p>e\u0301t\u00e9</p>", "\u00e9t\u00e9\n"},
        LayoutCase{"ATextNodeOfOnlyASoftHyphenAddsNothing", "<p>co<b>\u00ad</b>operate</p>", "cooperate\n"},
        LayoutCase{"ScriptsStylesAndHiddenNeverShown",
                   "<script>var x = 1;</script><style>p {}</style>"
                   "<nav hidden=\"hidden\">landmarks</nav><p>Shown.</p>",
                   "Shown.\n"}),
    [](const ::testing::TestParamInfo<LayoutCase>& param_info) { return std::string(param_info.param.name); });

// The id "fn1" stands on both the reference and the note, and the note holds a link to itself, so
// following references from note to note would never end. In the expected text the first "[1]" of
// the last line is the note's label and the second is the link inside it, shown as an ordinary
// reference.
TEST(Layout, AFootnoteThatNamesItselfIsShownOnce) {
  EXPECT_EQ(text_of_body("<p>Here.<a class=\"footnote-ref\" href=\"#fn1\" id=\"fn1\">1</a></p>"
                         "<ol><li id=\"fn1\" epub:type=\"footnote\"><a class=\"footnote-ref\" "
                         "href=\"#fn1\">1</a> Names itself.</li></ol>"),
            "Here.[1]\n\n[1] [1] Names itself.\n");
}

TEST(Layout, HeadAndItsTitleAreNotTextButTheTitleIsKept) {
  // The second argument is markup for the head. Its title must come back in `title` alone, and the
  // style's "x" must not turn up anywhere in the text.
  const LaidOutDocument document =
      lay_out(testing::xhtml("<p>Body.</p>", "<title>Doc title</title><style>x</style>"));
  EXPECT_EQ(document.text, "Body.\n");
  EXPECT_EQ(document.title, "Doc title");
}

TEST(Layout, LongParagraphsAndHeadingsFitTheScreen) {
  std::string words;
  // The dash and the ellipsis take three bytes each in UTF-8, so a layout that counted bytes would
  // break lines and size the underline wrongly. The 200 repeats force the heading as well as the
  // quoted list item to wrap over many lines.
  for (int i = 0; i < 200; ++i) words += "word\u2014and\u2026 ";
  const LaidOutDocument document = lay_out(testing::xhtml(
      "<h1>" + words + "</h1><blockquote><ul><li>" + words + "</li></ul></blockquote>"));
  expect_lines_fit(document.text);
  // The underline is as wide as the heading's widest line.
  std::istringstream in(document.text);
  // The heading opens the document, so every line read before the underline belongs to it, and the
  // maximum taken so far is the heading's own width.
  std::size_t widest = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("===")) {
      EXPECT_EQ(line, std::string(widest, '='));
      return;
    }
    widest = std::max(widest, charset::pc_columns(line));
  }
  // Reached only if no line starts with "===". Without it, a heading that lost its underline would
  // leave the loop with nothing compared, and the test would pass.
  ADD_FAILURE() << "no underline in " << document.text;
}

// The markup leaves <p> and <b> open, closes an <i> that was never opened and uses an entity that
// no DTD declares. The character must still appear, and the second <p> must start a paragraph of
// its own although the first was never closed.
TEST(Layout, NotWellFormedMarkupIsRecovered) {
  const LaidOutDocument document =
      lay_out("<html><body><p>First &eacute; <b>bold<p>Second</i></body>");
  EXPECT_EQ(document.text, "First \u00e9 bold\n\nSecond\n");
}

TEST(Layout, EntitiesOfAnUnloadedDtdOrTheInternalSubsetStillGiveTheirCharacters) {
  // The DOCTYPE only names the DTD that would declare these entities. Both still resolve, and the
  // no-break space then comes out as a plain blank.
  EXPECT_EQ(lay_out("<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                    "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\"><html "
                    "xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>caf&eacute; a&nbsp;b</p>"
                    "</body></html>")
                .text,
            "caf\u00e9 a b\n");
  // Of three entities declared in the document itself, only `mdash`, which stands for a single
  // character, gives text. `long`, with 100 characters, and `nested`, whose value is another
  // entity reference, add nothing, so "a" and "b" end up with just the dash between them.
  EXPECT_EQ(lay_out("<?xml version=\"1.0\"?><!DOCTYPE html [<!ENTITY mdash \"&#8212;\">"
                    "<!ENTITY long \"" + std::string(100, 'x') + "\"><!ENTITY nested \"&mdash;\">]>"
                    "<html><body><p>a&mdash;b&long;&nested;</p></body></html>")
                .text,
            "a\u2014b\n");
}

TEST(Layout, AnchorsMarkTheStartOfTheirBlock) {
  const LaidOutDocument document = lay_out(testing::xhtml(
      "<p>Opening.</p><h2 id=\"c2\">Two</h2><p>Some <a id=\"mid\">inline</a> text.</p>"));
  // These are ASSERTs because at() below throws on a missing key.
  ASSERT_TRUE(document.anchors.count("c2"));
  ASSERT_TRUE(document.anchors.count("mid"));
  // The offset lies before the blank line that separates the blocks: "Opening.\n" is 9 bytes, so
  // "c2" is at 9 and the text from there starts with that blank line's LF.
  EXPECT_EQ(document.text.substr(document.anchors.at("c2")), "\nTwo\n===\n\nSome inline text.\n");
  // An id in the middle of a paragraph maps to the start of the paragraph, not to its own word.
  // Here that is 18: the 9 bytes before the heading, then 5 for "\nTwo\n" and 4 for "===\n".
  EXPECT_EQ(document.text.substr(document.anchors.at("mid")), "\nSome inline text.\n");
  EXPECT_EQ(document.first_heading, "Two");
}

// `close` must hold the end tags of `open` in reverse order. The paragraphs on both sides show
// whether text before the nesting is kept and whether layout carries on properly once it has
// closed.
std::string nested(const std::string& open, const std::string& close, int depth) {
  std::string markup = "<p>before</p>";
  for (int i = 0; i < depth; ++i) markup += open;
  markup += "deep text";
  for (int i = 0; i < depth; ++i) markup += close;
  return testing::xhtml(markup + "<p>after</p>");
}

TEST(Layout, NestedQuotesStopIndentingAtTheCap) {
  const LaidOutDocument document = lay_out(nested("<blockquote>", "</blockquote>", 100));
  // At 4 columns a level, 100 quotes would ask for 400. The indent stops at 40, which the tenth
  // quote reaches, and "after" must be back at the left margin, so leaving the capped levels has
  // to undo exactly what entering them added.
  EXPECT_EQ(document.text, "before\n\n" + std::string(40, ' ') + "deep text\n\nafter\n");
}

// Past libxml2's depth limit (no XML_PARSE_HUGE) the nesting is capped
// before parsing: all the text is read, in bounded time, and the walk needs
// no deep stack.
TEST(Layout, MarkupNestedPastTheDepthLimitKeepsAllItsText) {
  // Each repeat opens three elements, which makes 300000 in all.
  const LaidOutDocument document = lay_out(nested("<blockquote><ul><li>", "</li></ul></blockquote>",
                                                  100000));
  expect_lines_fit(document.text);
  EXPECT_EQ(document.text.substr(0, 7), "before\n");
  EXPECT_NE(document.text.find("deep text"), std::string::npos);
  // Shows that the text after the nesting survives. Unlike the test of the cap above, it doesn't
  // check the margin, since an indented "after" would match too.
  EXPECT_TRUE(document.text.ends_with("after\n"));
}

TEST(Layout, StopsOnceTheTextPassesItsLimit) {
  std::string body;
  for (int i = 0; i < 100; ++i) body += "<p>paragraph " + std::to_string(i) + "</p>";
  // The first ten paragraphs take 129 bytes with their blank lines and each later one 14, so
  // fifteen come to 199 and the sixteenth passes 200 at 213. The bound of 250 leaves room for that
  // overshoot but not for many more paragraphs.
  const LaidOutDocument document = lay_out(testing::xhtml(body), 200);
  EXPECT_TRUE(document.too_long);
  EXPECT_LT(document.text.size(), 250u);
  // The same body under the default limit must not be marked, so the flag above comes from the
  // limit and not from the markup.
  EXPECT_FALSE(lay_out(testing::xhtml(body)).too_long);
}

// Whatever kind of block makes a document's text, a layout that did not
// stop (too_long) holds no more than its limit, and one that stopped holds
// no more than the limit and one row past it: a <pre> of tabs, each eight
// blanks once laid out, stops within its one line.
TEST(Layout, NoKindOfBlockPassesTheLimitUnseen) {
  struct Case {
    const char* name;
    std::string body;
  };
  std::string headings, rows, items, tabs_lines;
  for (int i = 0; i < 100; ++i) {
    headings += "<h2>Heading " + std::to_string(i) + "</h2>";
    rows += "<tr><td>cell " + std::to_string(i) + "</td><td>more</td></tr>";
    items += "<li>item " + std::to_string(i) + "</li>";
    // Ten tabs at eight blanks each make 80 columns, one more than a line may hold, so every one
    // of these source lines has to go on after a marker.
    tabs_lines += "\t\t\t\t\t\t\t\t\t\t\n";
  }
  const std::vector<Case> cases = {
      {"headings", headings},
      {"a table", "<table>" + rows + "</table>"},
      {"a list", "<ul>" + items + "</ul>"},
      {"a <pre> of one line of tabs", "<pre>" + std::string(100000, '\t') + "</pre>"},
      {"a <pre> of many lines of tabs", "<pre>" + tabs_lines + "</pre>"},
  };
  constexpr std::size_t kLimit = 300;
  // With 79 columns to a line this is 158 bytes, so a cut text may hold at most 458.
  constexpr std::size_t kRow = 2 * max_line_columns;  // one row, its margin and marker
  for (const Case& c : cases) {
    const LaidOutDocument whole = lay_out(testing::xhtml(c.body));
    // If the uncut text were within the limit, nothing would be cut and the checks below would say
    // nothing about stopping. Being an ASSERT, it ends the whole test, so later cases are not run.
    ASSERT_GT(whole.text.size(), kLimit) << c.name;
    const LaidOutDocument cut = lay_out(testing::xhtml(c.body), kLimit);
    EXPECT_TRUE(cut.too_long) << c.name;
    EXPECT_LE(cut.text.size(), kLimit + kRow) << c.name;
    // At exactly its own size the document fits.
    const LaidOutDocument exact = lay_out(testing::xhtml(c.body), whole.text.size());
    // The limit is passed only by going beyond it, so a text of exactly `max_text` bytes is
    // complete. Comparing it with `whole` also catches a layout that drops its end without setting
    // the flag.
    EXPECT_FALSE(exact.too_long) << c.name;
    EXPECT_EQ(exact.text, whole.text) << c.name;
  }
}

}  // namespace
}  // namespace books::epub
