// The nodes a document's markup asks for, counted before it is parsed, and
// the caps on them: attributes of one start tag, nodes of one document, and
// nodes of the whole book against the file's size.

#include "epub/markup_count.h"

#include <gtest/gtest.h>

#include <string>

#include "epub/epub_book.h"
#include "epub/epub_test_maker.h"
#include "testkit/case_name.h"
#include "testkit/temp_dir.h"

namespace books::epub {
namespace {

using testing::EpubResult;

struct CountCase {
  const char* name;
  std::string markup;
  std::size_t nodes;
  std::size_t most_attributes;
};

class MarkupCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(MarkupCountTest, CountsWhatTheParserWouldBuild) {
  const MarkupCount count = count_markup(GetParam().markup);
  EXPECT_EQ(count.nodes, GetParam().nodes);
  EXPECT_EQ(count.most_attributes, GetParam().most_attributes);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MarkupCountTest,
    ::testing::Values(
        CountCase{"tiny elements", "<b/><b/><b/>", 3, 0},
        CountCase{"a paragraph and its text", "<p>a</p>", 2, 0},
        CountCase{"end tags build nothing", "</p></div>", 0, 0},
        // Two nodes an attribute; a '>' or a name in a quoted value is neither.
        CountCase{"quoted values", "<a href=\"x>y\" id='z w=1'>t</a>", 6, 2},
        CountCase{"unquoted values and a bare name", "<input type=text disabled><br>", 6, 2},
        CountCase{"the tag with the most attributes",
                  "<p a=\"1\"><i b=\"1\" c=\"2\" d=\"3\"/></p>", 10, 3},
        CountCase{"comment, CDATA and instruction hide their tags",
                  "<?xml version=\"1.0\"?><!-- <b a=1> --><![CDATA[<x y=2>]]>", 3, 0}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

class MarkupCapTest : public ::testing::Test {
 protected:
  // Opens an EPUB of the documents, each in the spine, with `limits`.
  EpubResult read(const std::vector<std::string>& bodies, const EpubLimits& limits = {}) {
    testing::EpubMaker maker;
    for (std::size_t i = 0; i < bodies.size(); ++i)
      maker.document("d" + std::to_string(i) + ".xhtml", testing::xhtml(bodies[i]));
    return read(maker, limits);
  }
  // Opens the EPUB `maker` makes with `limits`.
  EpubResult read(const testing::EpubMaker& maker, const EpubLimits& limits) {
    const auto path = dir_.path() / "book.epub";
    maker.write(path);
    return testing::read_epub_file(path, limits);
  }

  testkit::TempDir dir_;
};

std::string attributes(std::size_t count) {
  std::string tag = "<p";
  for (std::size_t i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=\"\"";
  return tag + ">x</p>";
}

TEST_F(MarkupCapTest, AStartTagOfTooManyAttributesIsRefused) {
  // libxml2 checks each attribute against every one before it: 100,000 on
  // one element once took 18 s of a 227 KB file.
  EXPECT_TRUE(read({attributes(kMostAttributes)}).book);
  const EpubResult refused = read({attributes(kMostAttributes + 1)});
  EXPECT_FALSE(refused.book);
  EXPECT_EQ(refused.error, "an element has more than 256 attributes");
}

TEST_F(MarkupCapTest, ADocumentOfTooManyNodesIsRefusedBeforeItIsParsed) {
  // Deflated, this is a few KB; parsed, its tree would take 150 MB.
  std::string paragraphs;
  for (std::size_t i = 0; i < kMostDocumentNodes / 2; ++i) paragraphs += "<p>a</p>";
  EpubLimits limits;
  limits.least_nodes = 4 * kMostDocumentNodes;  // the book's allowance is not what refuses it
  limits.zip.max_ratio = 10000;                 // nor the ZIP's ratio guard
  const EpubResult refused = read({paragraphs}, limits);
  EXPECT_FALSE(refused.book);
  EXPECT_EQ(refused.error, "a document asks for more than 1048576 elements, attributes and texts");
}

// `count` tiny elements: four bytes of markup, over a hundred of tree each.
std::string tiny_elements(std::size_t count) {
  std::string elements;
  elements.reserve(4 * count);
  for (std::size_t i = 0; i < count; ++i) elements += "<b/>";
  return elements;
}

// A few hundred KB of deflated markup made a tree of over 1 GB when the
// package or a table of contents was parsed. Well-formed, they are read in
// a streamed walk that keeps no tree, so no cap on nodes stands in their
// way (their memory is the benchmark's to show); a table of contents only
// the HTML parser can read is parsed into a tree, and keeps to its cap.
TEST_F(MarkupCapTest, APackageOfMoreNodesThanATreeMayHoldIsReadWithoutOne) {
  EpubLimits limits;
  limits.zip.max_ratio = 10000;
  testing::EpubMaker maker;
  maker.title("Title" + tiny_elements(kMostDocumentNodes + 1)).document("a.xhtml", testing::xhtml("<p>x</p>"));
  const EpubResult opened = read(maker, limits);
  ASSERT_TRUE(opened.book) << opened.error;
  EXPECT_EQ(opened.book->title, "Title");
}

TEST_F(MarkupCapTest, ATableOfContentsPastATreesCapIsReadUnlessOnlyTheHtmlParserCanReadIt) {
  struct Case {
    const char* name;
    bool ncx;
    const char* broken;    // markup in the label that makes it no XML ("" for none)
    std::size_t elements;  // tiny elements in the label
    const char* chapter;   // the chapter's title: the entry's label, or the document's heading
  };
  const Case cases[] = {
      {"navigation document past the cap", false, "", kMostDocumentNodes, "Named"},
      {"NCX past the cap", true, "", kMostDocumentNodes, "Named"},
      {"HTML navigation document within the cap", false, "<br>", 1000, "Named"},
      {"HTML navigation document past the cap", false, "<br>", kMostDocumentNodes, "Start"},
      {"HTML NCX past the cap", true, "<br>", kMostDocumentNodes, "Start"},
  };
  EpubLimits limits;
  limits.zip.max_ratio = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::EpubMaker maker;
    maker.document("a.xhtml", testing::xhtml("<h1>Start</h1><p>Text.</p>"));
    const std::vector<std::pair<std::string, std::string>> entries{
        {"Named" + std::string(c.broken) + tiny_elements(c.elements), "a.xhtml"}};
    if (c.ncx) maker.ncx(entries); else maker.nav(entries);
    const EpubResult result = read(maker, limits);
    ASSERT_TRUE(result.book) << result.error;
    ASSERT_EQ(result.book->chapters.size(), 1u);
    EXPECT_EQ(result.book->chapters[0].title, c.chapter);
  }
}

TEST_F(MarkupCapTest, TheBooksNodesTogetherKeepToTheFilesSize) {
  std::string elements;
  for (int i = 0; i < 2000; ++i) elements += "<b/>";
  // The file is some 2 KB, so this is its allowance: two documents of some
  // 2,000 nodes, not three.
  EpubLimits limits;
  limits.least_nodes = 5000;
  const EpubResult opened = read({elements, elements}, limits);
  ASSERT_TRUE(opened.book) << opened.error;
  const EpubResult refused = read({elements, elements, elements}, limits);
  EXPECT_FALSE(refused.book);
  EXPECT_EQ(refused.error, "the documents' markup is too large for the file's size");
}

}  // namespace
}  // namespace books::epub
